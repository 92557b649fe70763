// A test double of the device's physical slots: the emulator hardware
// cannot run here, so the target's memories are byte arrays in this object
// and every ReadBlockPtr, WriteBlockPtr and FillBlockPtr call is recorded.
#pragma once

#include <cstring>
#include <map>
#include <vector>

#include "libs/vaultcell/Vaultcell.h"

struct PhysicalCall {
  char kind;  // 'R', 'W', 'F'
  LOCATE space;
  uint32_t address;
  int32_t length;
  bool operator==(const PhysicalCall&) const = default;
};

class RecordingDevice : public TLogicView {
 public:
  RecordingDevice() {
    for (int s : {4, 7, 10, 13, 17, 18, 19, 20, 21, 22, 23, 24, 34}) target[s].assign(0x10000 * 2, 0);
  }

  // The target's memory of a space: internal RAM (4 and 5) is one array.
  std::vector<unsigned char>& Memory(LOCATE space) {
    int s = space == LOC_IDATA ? 4 : static_cast<int>(space);
    if (s == 16 || s == 33) s = 13;
    return target[s];
  }

  ERRORCODE ReadBlockPtr(LOCATE space, uint32_t address, int32_t length, unsigned char* buffer) override {
    calls.push_back({'R', space, address, length});
    if (failWith != EC_OK) return failWith;
    std::memcpy(buffer, &Memory(space)[address], static_cast<std::size_t>(length));
    return EC_OK;
  }
  ERRORCODE WriteBlockPtr(LOCATE space, uint32_t address, int32_t length, unsigned char* buffer) override {
    calls.push_back({'W', space, address, length});
    if (failWith != EC_OK) return failWith;
    std::memcpy(&Memory(space)[address], buffer, static_cast<std::size_t>(length));
    return EC_OK;
  }
  ERRORCODE FillBlockPtr(LOCATE space, uint32_t address, int32_t length, unsigned char value) override {
    calls.push_back({'F', space, address, length});
    if (failWith != EC_OK) return failWith;
    std::memset(&Memory(space)[address], value, static_cast<std::size_t>(length));
    return EC_OK;
  }
  ERRORCODE CommReadFastReg(unsigned char* buffer) override {
    calls.push_back({'Q', LOC_SFR, 0, 7});
    const uint8_t sfrs[7] = {0xE0, 0xF0, 0xD0, 0x81, 0x82, 0x83, 0xA0};
    for (int i = 0; i < 7; ++i) buffer[i] = Memory(LOC_SFR)[sfrs[i]];
    return EC_OK;
  }
  uint32_t TraceCycleCount() override { return cycleCount; }

  std::map<int, std::vector<unsigned char>> target;
  std::vector<PhysicalCall> calls;
  ERRORCODE failWith = EC_OK;
  uint32_t cycleCount = 0;
};

// Chip records for the tests: the fields the memory model reads.
inline ChipInfo TestChip(uint16_t type, uint32_t lastRam, uint32_t lastCode, uint32_t xram = 0, bool noXdataBus = false) {
  ChipInfo c{};
  c.chipType = type;
  c.descriptor2 = 12;
  c.value3to5 = lastRam;
  c.codeTop = lastCode;
  c.value26to28 = xram;
  c.descriptor11 = xram != 0;
  c.descriptor15 = noXdataBus;
  c.timerCount = lastRam >= 0xFF ? 3 : 2;
  return c;
}
