// librowmend.so: the line fix-up library. For modules written in assembler
// (and PL/M) it reads the module's listing and builds a line map in a movable
// block, which the debugger engine reads through the block's 32-bit id.
// This header holds the record exchanged with the engine and the two map
// layouts; every offset is pinned, since the engine reads them as bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rowmend {

// Call-backs of the engine: a code symbol's address (1 when the name is a
// code symbol) and the folder that holds a file (0 when found).
using SegmentFindProc = int (*)(const char* name, uint16_t* address);
using FileFindProc = int32_t (*)(const char* fileName, char* folder);

constexpr std::size_t kFileNameSize = 260;    // terminated, at most 259 characters
constexpr std::size_t kModuleNameSize = 255;  // terminated, at most 254 characters
constexpr std::size_t kFolderSize = 260;      // terminated, at most 259 characters

#pragma pack(push, 1)
// One module, as the engine hands it over; zero-filled before use.
struct ModuleInfo {
  char language;                   // 'A' assembler, 'P' PL/M; others get no map
  char fileName[kFileNameSize];    // listing's source file name
  char moduleName[kModuleNameSize];
  char folder[kFolderSize];        // folder that holds the file
  uint32_t mapId;                  // id of the line map block (in and out)
  uint32_t reserved;               // not set by the engine
  int32_t fixedLocation;           // the file stays in its recorded folder (in and out)
  int32_t fileFound;               // the file was found (in and out)
  int32_t hasLineList;             // the module has line records
};

// Assembler line map: this header, then the line records, then at
// `segmentOffset` the segment records.
struct AsmMapHeader {
  uint32_t lineCount;
  uint32_t segmentCount;
  uint32_t segmentOffset;  // from the start of the block
};

struct AsmLineRecord {
  uint16_t line;     // source line number
  uint16_t offset;   // from the segment's start
  uint16_t segment;  // 1-based
};

struct AsmSegmentRecord {
  uint32_t areaIndex;  // position of the area in the listing
  uint16_t start;      // lowest offset of code in the area
  uint16_t end;        // offset of its last code byte
  uint16_t base;       // the area's address
  char areaName[34];   // terminated, cut to fit
};

// PL/M line map entry k belongs to source line k + 1.
struct PlmEntry {
  uint16_t a;  // source line - 1
  uint16_t b;  // listing line, 0 when the source line has none
};
#pragma pack(pop)

static_assert(offsetof(ModuleInfo, language) == 0x000);
static_assert(offsetof(ModuleInfo, fileName) == 0x001);
static_assert(offsetof(ModuleInfo, moduleName) == 0x105);
static_assert(offsetof(ModuleInfo, folder) == 0x204);
static_assert(offsetof(ModuleInfo, mapId) == 0x308);
static_assert(offsetof(ModuleInfo, reserved) == 0x30C);
static_assert(offsetof(ModuleInfo, fixedLocation) == 0x310);
static_assert(offsetof(ModuleInfo, fileFound) == 0x314);
static_assert(offsetof(ModuleInfo, hasLineList) == 0x318);
static_assert(sizeof(ModuleInfo) == 0x31C);

static_assert(offsetof(AsmMapHeader, lineCount) == 0);
static_assert(offsetof(AsmMapHeader, segmentCount) == 4);
static_assert(offsetof(AsmMapHeader, segmentOffset) == 8);
static_assert(sizeof(AsmMapHeader) == 12);
static_assert(offsetof(AsmLineRecord, line) == 0);
static_assert(offsetof(AsmLineRecord, offset) == 2);
static_assert(offsetof(AsmLineRecord, segment) == 4);
static_assert(sizeof(AsmLineRecord) == 6);
static_assert(offsetof(AsmSegmentRecord, start) == 4);
static_assert(offsetof(AsmSegmentRecord, end) == 6);
static_assert(offsetof(AsmSegmentRecord, base) == 8);
static_assert(sizeof(AsmSegmentRecord) == 44);
static_assert(offsetof(PlmEntry, a) == 0);
static_assert(offsetof(PlmEntry, b) == 2);
static_assert(sizeof(PlmEntry) == 4);

// Calls of the engine, in the order it makes them: FixupBegin, then
// IsFixupFileExist and for each module UpdateModuleInfo (when a file exists)
// or CreateModuleInfo, then CloseFixup; to save, CreateFixupFile, one
// SaveModuleInfo per module, CloseFixupFile.

// Starts reading fix-up information with the engine's call-backs.
void FixupBegin(SegmentFindProc segmentFind, FileFindProc fileFind);
// 1 when a sound fix-up file of this absolute file and vendor format exists
// (it is then read for UpdateModuleInfo), else 0.
int IsFixupFileExist(const char* absolutePath, int32_t vendorFormat);
// Builds the module's map from its listing: the entry count and the map's id
// in the record, or -1 (and id 0) when there is no map.
int32_t CreateModuleInfo(ModuleInfo* info);
// The module's map from the fix-up file read by IsFixupFileExist, with the
// saved file name, folder and flags; a module the file does not hold is made
// from its listing as by CreateModuleInfo.
int32_t UpdateModuleInfo(ModuleInfo* info);
// Ends the reading and drops what was read.
void CloseFixup();

// Opens a new fix-up file for the absolute file; 0 when it has no stamp.
int CreateFixupFile(const char* absolutePath, SegmentFindProc segmentFind, FileFindProc fileFind,
                    int32_t vendorFormat);
// Adds one module and its map; 0 for a record with unterminated names, a
// count that its map cannot hold, or an id that names no block.
int SaveModuleInfo(const ModuleInfo* info, int32_t count);
// Writes the file; 1 on success. After a failed SaveModuleInfo, or when the
// write fails, the old file stays and the result is 0.
int CloseFixupFile();

// Forgets all state of the calls above (for tests).
void ResetFixupState();

}  // namespace rowmend
