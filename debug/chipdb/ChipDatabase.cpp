// Queries of the chip database over a string table. Every call loads the
// strings it needs and decodes them; nothing is cached. A loaded record sits
// in a zero-filled buffer of 256 bytes, so the walks over optional records
// (which stop at position 255) and fixed-position reads never leave the
// buffer, and bytes the string does not reach read as zero.
//
// The chip list runs from index 1 while the chip's name exists, the probe
// list while the probe's name exists. Indexes beyond the width of their id
// range count as missing, so a large index cannot reach another record kind.
#include "debug/chipdb/Ledgerly.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "debug/chipdb/Escape.h"
#include "platform/MovableMemory.h"

namespace ledgerly {
namespace {

constexpr unsigned kMaxChipIndex = kChipDescriptorBase - 1;                    // 4999
constexpr unsigned kMaxProbeIndex = kProbeDescriptorBase - kProbeNameBase - 1;  // 499
constexpr unsigned kMaxGroup = 999;
constexpr std::size_t kWalkEnd = 255;  // optional-record walks end at this position

struct Record {
  bool present = false;
  std::size_t length = 0;   // decoded bytes
  unsigned char bytes[256] = {};

  unsigned Byte(std::size_t at) const { return at < sizeof bytes ? bytes[at] : 0; }
  uint32_t Value(std::size_t at, unsigned count) const {
    uint32_t value = 0;
    for (unsigned i = 0; i < count; ++i) value |= uint32_t(Byte(at + i)) << (8 * i);
    return value;
  }
};

Record LoadRecord(const platform::StringTable& table, uint32_t id, int bufferSize) {
  Record record;
  char* text = reinterpret_cast<char*>(record.bytes);
  int count = platform::LoadString(table, id, text, bufferSize);
  if (count <= 0) return record;
  record.present = true;
  record.length = DecodeEscapes(text, static_cast<std::size_t>(count));
  std::memset(record.bytes + record.length, 0, sizeof record.bytes - record.length);
  return record;
}

bool Exists(const platform::StringTable& table, uint32_t id) {
  const platform::StringEntry* entry = platform::FindString(table, id);
  return entry != nullptr && entry->length != 0;
}

bool ChipExists(const platform::StringTable& table, unsigned index) {
  return index >= 1 && index <= kMaxChipIndex && Exists(table, kChipNameBase + index);
}

bool ProbeExists(const platform::StringTable& table, unsigned index) {
  return index >= 1 && index <= kMaxProbeIndex && Exists(table, kProbeNameBase + index);
}

uint16_t GroupMaskOf(const platform::StringTable& table, unsigned chip) {
  Record descriptor = LoadRecord(table, kChipDescriptorBase + chip, kDescriptorBuffer);
  return static_cast<uint16_t>(descriptor.Value(13, 2));
}

bool ProbeListHolds(const platform::StringTable& table, unsigned chip, unsigned char probeId) {
  Record list = LoadRecord(table, kChipProbeListBase + chip, kRecordBuffer);
  if (!list.present || list.length == 0) return false;
  std::size_t count = std::min<std::size_t>(list.Byte(0), list.length - 1);
  for (std::size_t i = 1; i <= count; ++i)
    if (list.Byte(i) == probeId) return true;
  return false;
}

// The length of an optional record of kind `kind`, or -1 when it is missing.
int RecordLength(const platform::StringTable& table, uint32_t base, unsigned kind) {
  Record length = LoadRecord(table, base + kind, kLengthBuffer);
  return length.present ? static_cast<int>(length.Byte(0)) : -1;
}

// Walks a sequence of (kind, payload) from `start`, calling take(kind,
// payload, length) for each; false when a kind has no length string.
template <typename Take>
bool WalkRecords(const platform::StringTable& table, const Record& records, std::size_t start,
                 uint32_t lengthBase, Take take) {
  std::size_t position = start;
  while (position < kWalkEnd) {
    unsigned kind = records.Byte(position);
    if (kind == 0) break;
    int length = RecordLength(table, lengthBase, kind);
    if (length < 0) return false;
    std::size_t payload = position + 1;
    std::size_t available = payload < sizeof records.bytes ? sizeof records.bytes - payload : 0;
    take(kind, records.bytes + std::min(payload, sizeof records.bytes),
         std::min<std::size_t>(static_cast<std::size_t>(length), available));
    position += static_cast<std::size_t>(length) + 1;
  }
  return true;
}

// Copies at most `size` characters of `text` into `field`, padding with
// zeros; a text of `size` characters or more leaves the field unterminated.
void CopyName(char* field, std::size_t size, const char* text) {
  std::size_t length = strnlen(text, size);
  std::memcpy(field, text, length);
  std::memset(field + length, 0, size - length);
}

// A new movable block holding `size` bytes of `data`; null on failure.
void* CopyToBlock(const void* data, std::size_t size) {
  platform::HGLOBAL block = platform::GlobalAlloc(size);
  if (block == nullptr) return nullptr;
  void* bytes = platform::GlobalLock(block);
  if (bytes == nullptr) {
    platform::GlobalFree(block);
    return nullptr;
  }
  std::memcpy(bytes, data, size);
  platform::GlobalUnlock(block);
  return block;
}

// Hands `record` out in a new movable block; 0 when it cannot be made.
template <typename Built>
int HandOut(const Built& record, void** block, unsigned short& size) {
  void* made = CopyToBlock(&record, sizeof record);
  if (made == nullptr) return 0;
  *block = made;
  size = sizeof record;
  return 1;
}

// The first index from 1 (while `exists` holds) whose record at base + index
// starts with the 16-bit `id`.
template <typename Exists>
int FindIndexById(const platform::StringTable& table, Exists exists, uint32_t base, int buffer, unsigned id,
                  unsigned short& index) {
  for (unsigned i = 1; exists(table, i); ++i) {
    Record d = LoadRecord(table, base + i, buffer);
    if (d.present && d.Value(0, 2) == id) {
      index = static_cast<unsigned short>(i);
      return 1;
    }
  }
  return 0;
}

}  // namespace

int ChipDatabase::QueryGroups(unsigned char probeId, unsigned short& mask) const {
  if (probeId == kAnyProbe) {
    mask = 0;
    for (unsigned group = 1; group <= 16 && Exists(table_, kGroupNameBase + group); ++group)
      mask = static_cast<unsigned short>(mask | (1u << (group - 1)));
    return 1;
  }
  unsigned short result = 0;
  for (unsigned chip = 1; ChipExists(table_, chip); ++chip) {
    if (!ProbeListHolds(table_, chip, probeId)) continue;
    result = static_cast<unsigned short>(result | GroupMaskOf(table_, chip) | 1u);
  }
  mask = result;
  return 1;
}

int ChipDatabase::QueryChipIndex(unsigned short group, unsigned char probeId, void** block,
                                 unsigned short& size) const {
  if (block == nullptr) return 0;
  std::vector<uint16_t> indexes;
  for (unsigned chip = 1; ChipExists(table_, chip); ++chip) {
    if (group > 1) {
      if (group > 16 || (GroupMaskOf(table_, chip) & (1u << (group - 1))) == 0) continue;
    }
    if (probeId != kAnyProbe && !ProbeListHolds(table_, chip, probeId)) continue;
    indexes.push_back(static_cast<uint16_t>(chip));
  }
  if (indexes.empty()) return 0;
  void* made = CopyToBlock(indexes.data(), indexes.size() * sizeof(uint16_t));
  if (made == nullptr) return 0;
  *block = made;
  size = static_cast<unsigned short>(indexes.size() * sizeof(uint16_t));
  return 1;
}

bool ChipDatabase::BuildChipInfo(unsigned short chipIndex, ChipInfo& info) const {
  std::memset(&info, 0, sizeof info);
  if (chipIndex < 1 || chipIndex > kMaxChipIndex) return false;
  Record d = LoadRecord(table_, kChipDescriptorBase + chipIndex, kDescriptorBuffer);
  if (!d.present) return false;
  info.chipType = static_cast<uint16_t>(d.Value(0, 2));
  info.descriptor2 = static_cast<uint8_t>(d.Byte(2));
  info.value3to5 = d.Value(3, 3);
  info.codeTop = d.Value(7, 3);
  info.descriptor11 = static_cast<uint8_t>(d.Byte(11));
  info.timerCount = static_cast<uint8_t>(d.Byte(12));
  info.descriptor15 = d.Byte(15);
  info.descriptor16 = d.Byte(16);
  info.descriptor17 = d.Byte(17);
  info.descriptor18 = d.Byte(18);
  info.descriptor19 = d.Byte(19);
  for (unsigned i = 0; i < 6; ++i) info.descriptor20to25[i] = static_cast<uint8_t>(d.Byte(20 + i));
  info.value26to28 = d.Value(26, 3);
  info.featureFlags = static_cast<uint16_t>(d.Value(30, 2));

  char name[kRecordBuffer];
  if (platform::LoadString(table_, kChipNameBase + chipIndex, name, sizeof name) <= 0) return false;
  // At most 16 characters: a 16-character name is left unterminated.
  CopyName(info.name, sizeof info.name, name);

  Record optional = LoadRecord(table_, kChipRecordsBase + chipIndex, kRecordBuffer);
  if (!optional.present) return true;
  return WalkRecords(table_, optional, 0, kChipRecordLengthBase,
                     [&info](unsigned kind, const unsigned char* payload, std::size_t length) {
                       if (kind >= 1 && kind <= 9) {
                         std::memcpy(info.kindRecords[kind - 1], payload, std::min<std::size_t>(length, 3));
                       } else if (kind == 10) {
                         uint32_t value = 0;
                         for (std::size_t i = 0; i < std::min<std::size_t>(length, 4); ++i)
                           value |= uint32_t(payload[i]) << (8 * i);
                         info.kind10 = value;
                       }
                     });
}

int ChipDatabase::FillChipInfo(unsigned short chipIndex, void** block, unsigned short& size) const {
  if (block == nullptr) return 0;
  ChipInfo info;
  return BuildChipInfo(chipIndex, info) ? HandOut(info, block, size) : 0;
}

int ChipDatabase::FillChipName(unsigned short chipIndex, char* buffer) const {
  if (buffer == nullptr || chipIndex < 1 || chipIndex > kMaxChipIndex) return 0;
  return platform::LoadString(table_, kChipNameBase + chipIndex, buffer, 16) > 0 ? 1 : 0;
}

int ChipDatabase::FillQuickChipInfo(unsigned short chipIndex, QuickChipInfo* info) const {
  if (info == nullptr || chipIndex < 1 || chipIndex > kMaxChipIndex) return 0;
  Record d = LoadRecord(table_, kChipDescriptorBase + chipIndex, kDescriptorBuffer);
  if (!d.present) return 0;
  char name[sizeof info->name];
  if (platform::LoadString(table_, kChipNameBase + chipIndex, name, sizeof name) > 0)
    std::memcpy(info->name, name, sizeof name);
  info->chipType = static_cast<uint16_t>(d.Value(0, 2));
  return 1;
}

int ChipDatabase::FillGroup(unsigned short group, char* buffer) const {
  if (buffer == nullptr || group < 1 || group > kMaxGroup) return 0;
  return platform::LoadString(table_, kGroupNameBase + group, buffer, 16) > 0 ? 1 : 0;
}

bool ChipDatabase::BuildProbeInfo(unsigned short probeIndex, ProbeInfo& info) const {
  std::memset(&info, 0, sizeof info);
  if (probeIndex < 1 || probeIndex > kMaxProbeIndex) return false;
  char name[kRecordBuffer];
  if (platform::LoadString(table_, kProbeNameBase + probeIndex, name, sizeof name) <= 0) return false;
  // The name field holds 11 characters; a longer name is cut there so that
  // it never spills into the probe id and the kind records.
  CopyName(info.name, sizeof info.name, name);

  Record d = LoadRecord(table_, kProbeDescriptorBase + probeIndex, kDescriptorBuffer);
  if (!d.present) return true;
  info.probeId = static_cast<uint8_t>(d.Byte(0));
  return WalkRecords(table_, d, 2, kProbeRecordLengthBase,
                     [&info](unsigned kind, const unsigned char* payload, std::size_t length) {
                       if (kind >= 1 && kind <= 9) {
                         std::memcpy(info.kindRecords[kind - 1], payload, std::min<std::size_t>(length, 3));
                       } else if (kind >= 10 && kind <= 12 && length >= 1) {
                         int32_t value = static_cast<int8_t>(payload[0]);
                         if (kind == 10) info.kind10 = value;
                         if (kind == 11) info.kind11 = value;
                         if (kind == 12) info.kind12 = value;
                       }
                     });
}

int ChipDatabase::FillProbeInfo(unsigned short probeIndex, void** block, unsigned short& size) const {
  if (block == nullptr) return 0;
  ProbeInfo info;
  return BuildProbeInfo(probeIndex, info) ? HandOut(info, block, size) : 0;
}

int ChipDatabase::ReturnChipIndex(unsigned short chipType, unsigned short& index) const {
  return FindIndexById(table_, ChipExists, kChipDescriptorBase, kDescriptorBuffer, chipType, index);
}

int ChipDatabase::ReturnProbeIndex(unsigned short probeId, unsigned short& index) const {
  return FindIndexById(table_, ProbeExists, kProbeDescriptorBase, kDescriptorBuffer, probeId, index);
}

}  // namespace ledgerly
