// The fix-up file: the maps of one program's modules, kept beside its
// absolute file as "<absolute file>.rwf". The file records the absolute
// file's size and modification time and the symbol table's vendor format,
// so a file left from another build counts as absent.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "libs/rowmend/Rowmend.h"

namespace rowmend {

constexpr uint32_t kFixupVersion = 1;

struct SavedModule {
  ModuleInfo info;             // as saved, its map id cleared
  int32_t count;               // the map's entry count, -1 for none
  std::vector<uint8_t> map;    // the map block's bytes
};

struct FixupContents {
  int32_t vendorFormat = 0;
  uint64_t absoluteSize = 0;
  int64_t absoluteTime = 0;  // modification time in nanoseconds
  std::vector<SavedModule> modules;
};

// CRC-32 (the polynomial of zip and PNG) of the file's body.
uint32_t Crc32(const uint8_t* data, std::size_t size);

std::string FixupPathOf(const std::string& absolutePath);

// Size and modification time of the absolute file; false when it has none.
bool AbsoluteStamp(const std::string& absolutePath, uint64_t& size, int64_t& time);

std::vector<uint8_t> EncodeFixup(const FixupContents& contents);
// False for bytes that are not a whole, undamaged file of this version.
bool DecodeFixup(const std::vector<uint8_t>& bytes, FixupContents& contents);

// Writes through a temporary file in the same folder that is flushed and
// renamed over the target; on any failure the old file stays.
bool WriteFileReplacing(const std::string& target, const std::vector<uint8_t>& bytes);

}  // namespace rowmend
