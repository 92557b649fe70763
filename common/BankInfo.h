// The code-bank layout of a loaded program. The loader fills it from the
// program file (or from the compiler's run-time symbols) and hands it to the
// CPU memory model; the emulator library reads the same record later.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/DebugRecords.h"

struct BankEntry {
  int32_t present;         // nonzero when the bank exists
  uint32_t switchAddress;  // entry address of the bank's switch routine
};

struct BankInfoStruct {
  // Banking and the bank register.
  int32_t banking;          // nonzero when the program uses code banking
  uint8_t mode;             // 0 bank switched through an SFR, else through xdata
  uint8_t userBankCount;
  uint8_t selectMask;       // bits of the bank register that hold the bank number
  uint8_t maskShift;        // index of the lowest set bit of the mask
  uint32_t registerAddress; // SFR address, or the run-time variable's address
  LOCATE registerSpace;
  uint32_t switchAddress;
  LOCATE switchSpace;       // 10 (SFR) for mode 0, 7 (xdata) otherwise
  // The banked address window.
  uint32_t areaStart;
  LOCATE areaStartSpace;    // 13
  uint32_t areaStop;        // inclusive
  LOCATE areaStopSpace;     // 13
  // The bank-switch routines.
  uint32_t routineStart;
  uint16_t routineEntrySize;
  uint16_t routineEntryCount;
  BankEntry banks[16];
};

static_assert(sizeof(BankEntry) == 8);
static_assert(sizeof(BankInfoStruct) == 176 && offsetof(BankInfoStruct, banks) == 48);
