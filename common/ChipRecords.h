// Records of the chip database that the simulator, the emulator device and
// the IDE read: the 100-byte chip record, the 52-byte probe record and the
// short chip entry. Their layouts are the database's output format and are
// pinned here.
#pragma once

#include <cstddef>
#include <cstdint>

struct ChipInfo {
  // identity
  char name[16];            // not terminated when the name has 16 characters
  uint16_t chipType;        // chip type code; selects simulator and device models
  uint8_t descriptor2;
  // sizes
  uint32_t value3to5;       // 24-bit value of descriptor bytes 3-5 (e.g. 0x7F, 0xFF, 0x4FF)
  uint32_t codeTop;         // 24-bit value of bytes 7-9: highest on-chip code address
  uint32_t descriptor15;
  uint32_t descriptor16;
  uint32_t descriptor17;
  uint32_t descriptor18;
  uint8_t descriptor11;
  uint8_t timerCount;       // number of timers, 1 to 3
  uint32_t descriptor19;
  // optional records
  uint8_t kindRecords[9][3];  // records of kinds 1 to 9, three bytes each
  uint32_t kind10;            // record of kind 10
  uint8_t descriptor20to25[6];
  uint32_t value26to28;       // 24-bit value of descriptor bytes 26-28
  uint16_t featureFlags;      // bit 0: second data pointer
};
static_assert(sizeof(ChipInfo) == 100, "ChipInfo is a 100-byte record");
static_assert(offsetof(ChipInfo, chipType) == 16 && offsetof(ChipInfo, value3to5) == 20);
static_assert(offsetof(ChipInfo, descriptor11) == 44 && offsetof(ChipInfo, timerCount) == 45);
static_assert(offsetof(ChipInfo, descriptor19) == 48 && offsetof(ChipInfo, kindRecords) == 52);
static_assert(offsetof(ChipInfo, kind10) == 80 && offsetof(ChipInfo, descriptor20to25) == 84);
static_assert(offsetof(ChipInfo, value26to28) == 92 && offsetof(ChipInfo, featureFlags) == 96);

struct ProbeInfo {
  char name[11];              // not terminated when the name has 11 characters
  uint8_t probeId;
  uint8_t kindRecords[9][3];  // records of kinds 1 to 9
  int32_t kind10;             // single payload byte, sign-extended
  int32_t kind11;
  int32_t kind12;
};
static_assert(sizeof(ProbeInfo) == 52, "ProbeInfo is a 52-byte record");
static_assert(offsetof(ProbeInfo, kind10) == 40);

struct QuickChipInfo {
  char name[16];      // at most 15 characters and a zero
  uint16_t chipType;
};
static_assert(sizeof(QuickChipInfo) == 18);
