// The chip database library (libledgerly.so): which 8051 derivatives exist,
// which maker groups they belong to, which emulator probes carry them, and
// their chip and probe records. Everything outside debug/chipdb includes only
// this header.
//
// The data lives in the library's string table, one escaped string per
// record (debug/chipdb/data/README.md gives the ids and the byte layouts).
// The nine exported functions read the built-in table on every call; the
// same queries run over any table through ChipDatabase, which tests use with
// tables of their own.
//
// Probe ids and probe indexes are the same numbers in the built-in table
// (probe p carries id p), so a caller that passes a probe index where a
// probe id is expected names the same probe.
#pragma once

#include <cstdint>

#include "common/ChipRecords.h"
#include "platform/Resources.h"

namespace ledgerly {

// String-table ids of the records.
constexpr uint32_t kChipNameBase = 0;             // + chip index: chip name
constexpr uint32_t kChipDescriptorBase = 5000;    // + chip index: 32-byte descriptor
constexpr uint32_t kChipProbeListBase = 10000;    // + chip index: probe count and ids
constexpr uint32_t kChipRecordsBase = 15000;      // + chip index: optional records
constexpr uint32_t kChipRecordLengthBase = 20000; // + kind 1..10
constexpr uint32_t kProbeNameBase = 21000;        // + probe index
constexpr uint32_t kProbeDescriptorBase = 21500;  // + probe index
constexpr uint32_t kProbeRecordLengthBase = 22000;// + kind 1..12
constexpr uint32_t kGroupNameBase = 23000;        // + group 1..6

// Load buffer sizes, terminating zero included.
constexpr int kDescriptorBuffer = 100;
constexpr int kLengthBuffer = 9;
constexpr int kRecordBuffer = 254;

constexpr unsigned char kAnyProbe = 255;  // no probe filter / all groups
constexpr unsigned kChipDescriptorBytes = 32;

// The queries over one string table. Results follow the exported functions:
// 1 for success, 0 for failure.
class ChipDatabase {
 public:
  explicit ChipDatabase(const platform::StringTable& table) : table_(table) {}

  int QueryGroups(unsigned char probeId, unsigned short& mask) const;
  int QueryChipIndex(unsigned short group, unsigned char probeId, void** block,
                     unsigned short& size) const;
  int FillChipInfo(unsigned short chipIndex, void** block, unsigned short& size) const;
  int FillChipName(unsigned short chipIndex, char* buffer) const;
  int FillQuickChipInfo(unsigned short chipIndex, QuickChipInfo* info) const;
  int FillGroup(unsigned short group, char* buffer) const;
  int FillProbeInfo(unsigned short probeIndex, void** block, unsigned short& size) const;
  int ReturnChipIndex(unsigned short chipType, unsigned short& index) const;
  int ReturnProbeIndex(unsigned short probeId, unsigned short& index) const;

  // The record built by FillChipInfo / FillProbeInfo, without a memory block.
  bool BuildChipInfo(unsigned short chipIndex, ChipInfo& info) const;
  bool BuildProbeInfo(unsigned short probeIndex, ProbeInfo& info) const;

 private:
  const platform::StringTable& table_;
};

// The table compiled into the library.
const platform::StringTable& BuiltInTable();

}  // namespace ledgerly

// The exported functions over the built-in table. Blocks are movable memory
// (platform::GlobalAlloc) that the caller locks, reads and frees.
int QueryGroups(unsigned char probeId, unsigned short& mask);
int QueryChipIndex(unsigned short group, unsigned char probeId, void** block, unsigned short& size);
int FillChipInfo(unsigned short chipIndex, void** block, unsigned short& size);
int FillChipName(unsigned short chipIndex, char* buffer);
int FillQuickChipInfo(unsigned short chipIndex, QuickChipInfo* info);
int FillGroup(unsigned short group, char* buffer);
int FillProbeInfo(unsigned short probeIndex, void** block, unsigned short& size);
int ReturnChipIndex(unsigned short chipType, unsigned short& index);
int ReturnProbeIndex(unsigned short probeId, unsigned short& index);
