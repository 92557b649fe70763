// The nine exported functions of the chip database: each runs the query of
// ChipDatabase over the string table compiled into the library.
#include "debug/chipdb/Ledgerly.h"

// Declared outside the namespace, so the generated definition must be at global scope too.
const platform::StringTable& LedgerlyStrings();  // generated from data/chips.txt

namespace ledgerly {
const platform::StringTable& BuiltInTable() { return LedgerlyStrings(); }
}  // namespace ledgerly

namespace {
// A new database object is built for each call, so no query state carries over between exports.
ledgerly::ChipDatabase BuiltIn() { return ledgerly::ChipDatabase(ledgerly::BuiltInTable()); }
}  // namespace

int QueryGroups(unsigned char probeId, unsigned short& mask) {
  return BuiltIn().QueryGroups(probeId, mask);
}
// On success the caller owns the movable block, and size is in bytes: three matching chips give 6.
// When the result is 0, block and size are left as they were.
int QueryChipIndex(unsigned short group, unsigned char probeId, void** block, unsigned short& size) {
  return BuiltIn().QueryChipIndex(group, probeId, block, size);
}
int FillChipInfo(unsigned short chipIndex, void** block, unsigned short& size) {
  return BuiltIn().FillChipInfo(chipIndex, block, size);
}
// The buffer needs room for 16 characters, the limit the query passes to the string loader.
int FillChipName(unsigned short chipIndex, char* buffer) { return BuiltIn().FillChipName(chipIndex, buffer); }
int FillQuickChipInfo(unsigned short chipIndex, QuickChipInfo* info) {
  return BuiltIn().FillQuickChipInfo(chipIndex, info);
}
int FillGroup(unsigned short group, char* buffer) { return BuiltIn().FillGroup(group, buffer); }
int FillProbeInfo(unsigned short probeIndex, void** block, unsigned short& size) {
  return BuiltIn().FillProbeInfo(probeIndex, block, size);
}
// index is written only when a match is found.
int ReturnChipIndex(unsigned short chipType, unsigned short& index) {
  return BuiltIn().ReturnChipIndex(chipType, index);
}
int ReturnProbeIndex(unsigned short probeId, unsigned short& index) {
  return BuiltIn().ReturnProbeIndex(probeId, index);
}
