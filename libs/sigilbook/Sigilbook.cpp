// The exported queries of the register database over the generated tables.
// The chip table is sorted by type code, so a chip is found by binary
// search; index lists are copied into new movable blocks on every query.
#include "libs/sigilbook/Sigilbook.h"

#include <algorithm>
#include <cstring>

#include "platform/MovableMemory.h"

namespace sigilbook {

const ChipEntry* FindChip(uint16_t chipType) {
  const ChipEntry* end = kChips + kChipCount;
  // lower_bound gives the first entry whose code is not below chipType. For an unknown code that
  // is the next higher chip or the table's end, hence both tests below.
  const ChipEntry* at = std::lower_bound(kChips, end, chipType,
                                         [](const ChipEntry& e, uint16_t code) { return e.chipType < code; });
  return at != end && at->chipType == chipType ? at : nullptr;
}

}  // namespace sigilbook

namespace {

// The library's one piece of process-wide state: the chip of the last query.
struct QueryState {
  // Points into the constant table kChips, so it needs no freeing. Null before the first query,
  // after a reset and after a query for an unknown chip.
  const sigilbook::ChipEntry* chip = nullptr;
};

QueryState& State() {
  static QueryState state;
  return state;
}

// An unknown code replaces the remembered chip with null, so FillCatts then refuses every category
// instead of answering for the chip before.
const sigilbook::ChipEntry* Remember(unsigned short chipType) {
  State().chip = sigilbook::FindChip(chipType);
  return State().chip;
}

// Writes `block` and `bytes` only once the copy is complete, so a failed call leaves both as they
// were. An empty list counts as failure: a chip without bits gives 0 just as an unknown chip does.
int HandOut(const uint16_t* indexes, unsigned count, void** block, unsigned short* bytes) {
  if (block == nullptr || bytes == nullptr || count == 0) return 0;
  std::size_t size = count * sizeof(uint16_t);
  platform::HGLOBAL handle = platform::GlobalAlloc(size);
  if (handle == nullptr) return 0;
  void* data = platform::GlobalLock(handle);
  std::memcpy(data, indexes, size);
  // Unlocked before it is handed out, so the caller locks it to read and does not inherit this
  // lock.
  platform::GlobalUnlock(handle);
  *block = handle;
  *bytes = static_cast<unsigned short>(size);
  return 1;
}

}  // namespace

int QueryCategories(unsigned short chipType, unsigned short* mask, int size) {
  // Comes before the argument checks, so even a call refused for a null mask or a small size
  // changes the remembered chip.
  const sigilbook::ChipEntry* chip = Remember(chipType);
  if (chip == nullptr || mask == nullptr || size < 8) return 0;
  *mask = chip->categoryMask;
  return 1;
}

int QueryRegsIndex(unsigned short chipType, void** block, unsigned short* bytes) {
  const sigilbook::ChipEntry* chip = Remember(chipType);
  if (chip == nullptr) return 0;
  // The chip's indexes are one run in the shared table, from firstRegister on for registerCount
  // entries.
  return HandOut(sigilbook::kChipRegisterIndexes + chip->firstRegister, chip->registerCount, block, bytes);
}

int QueryBitsIndex(unsigned short chipType, void** block, unsigned short* bytes) {
  const sigilbook::ChipEntry* chip = Remember(chipType);
  if (chip == nullptr) return 0;
  return HandOut(sigilbook::kChipBitIndexes + chip->firstBit, chip->bitCount, block, bytes);
}

int FillRegs(unsigned short index, void* record) {
  // Indexes count from 1. Refusing 0 here keeps index - 1 from reaching in front of the table.
  if (record == nullptr || index == 0 || index > sigilbook::kRegisterCount) return 0;
  std::memcpy(record, &sigilbook::kRegisters[index - 1], sizeof(sigilbook::RegisterRecord));
  return 1;
}

int FillBits(unsigned short index, void* record) {
  if (record == nullptr || index == 0 || index > sigilbook::kBitCount) return 0;
  std::memcpy(record, &sigilbook::kBits[index - 1], sizeof(sigilbook::BitRecord));
  return 1;
}

int FillCatts(unsigned short n, char* buffer) {
  // The range check has to come before the table access and the shift below. n counts from 1, so n
  // = 6 reads name 5 and tests mask bit 5.
  if (buffer == nullptr || n == 0 || n > sigilbook::kCategoryCount) return 0;
  const char* name = sigilbook::kCategoryNames[n - 1];
  const sigilbook::ChipEntry* chip = State().chip;
  if (name == nullptr || chip == nullptr || (chip->categoryMask & (1u << (n - 1))) == 0) return 0;
  // strncpy fills the rest of the 49 bytes with zeros, so a success writes all 50 bytes, however
  // short the name is.
  std::strncpy(buffer, name, sigilbook::kCategoryNameSize - 1);
  buffer[sigilbook::kCategoryNameSize - 1] = '\0';
  return 1;
}

void ResetSigilbook() { State() = QueryState{}; }
