// A chip record of the shipped chip database by its index, as the emulator
// device registers it (tests that run the simulator on real chip records
// link the database library).
#pragma once

#include <algorithm>
#include <cstring>

#include "common/ChipRecords.h"
#include "debug/chipdb/Ledgerly.h"
#include "platform/MovableMemory.h"

// False past the last record.
inline bool FetchChip(unsigned short index, ChipInfo& chip) {
  void* block = nullptr;
  unsigned short size = 0;
  if (!FillChipInfo(index, &block, size)) return false;
  std::memset(&chip, 0, sizeof chip);
  if (const void* data = platform::GlobalLock(block)) {
    std::memcpy(&chip, data, std::min<std::size_t>(size, sizeof chip));
    platform::GlobalUnlock(block);
  }
  platform::GlobalFree(block);
  return true;
}
