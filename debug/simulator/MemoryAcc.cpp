// TMemoryAcc: base host behaviour, construction values of the shared state,
// the code block fetch and the second data pointer test.
#include "debug/simulator/MemoryAcc.h"

#include <cstring>

#include "debug/simulator/ChipPredicates.h"

// Members absent from this list are the four with initializers in the class (directView and the
// stale marks) and the two pin arrays, which the body fills.
TMemoryAcc::TMemoryAcc()
    : accessError(EC_OK),
      bankBase(0),
      goRunning(0),
      portRowChanged{},
      interruptHold(0),
      levelInService{},
      levelRequest{},
      compareLowWritten{},
      sfrDeWritten(0),
      channelTransfer{},
      channelShadowed{},
      compareShadowCopy(1),
      channelBypass{},
      p4ChannelBypass{},
      txBitTimes(0),
      baudDivider(0),
      txDone(0),
      txBusy(0),
      txData(0),
      timer0Overflowed(0),
      timer1Overflowed(0),
      timer2Overflowed(0),
      wdtArmed(0),
      wdtResetRequest(0),
      wdtCount(0),
      wdtPrescale(0),
      wdtHold(1),
      wdtRunning(0),
      pcaLowCarry(0),
      pwmToggle{},
      compareTimerLow(0),
      compareTimerHigh(0),
      secondTimerLow(0),
      secondTimerHigh(0),
      pwmCounter(0),
      pwmOutput{},
      adcIdle(1),
      adcResult(0),
      adcCycles(0),
      adcBits(0),
      analogInput{},
      adcRefHigh(5.0f),
      adcRefLow(0.0f),
      adcTrial(0.0f),
      pcaCompareMode(1),
      portShadow{},
      cmLowShadow{},
      cmHighShadow{},
      ccLowShadow{},
      ccHighShadow{},
      sfrDeCopy(0),
      sfrDfCopy(0),
      i2cTimerRequest(0),
      pwmRequest(0) {
  std::memset(portPins, 0xFF, sizeof portPins);
  // Latches of 1 match pin images of all ones, so the first sampling of an untouched pin sees no
  // edge and requests no interrupt.
  for (int32_t& level : lastPinLevel) level = 1;
}

TMemoryAcc::~TMemoryAcc() = default;

// A host that overrides neither block call fails at its first access outside a direct view, and
// that error is then latched.
ERRORCODE TMemoryAcc::HereReadBlock(LOCATE, uint32_t, int32_t, uint8_t*) { return EC_INCONSISTENT; }
ERRORCODE TMemoryAcc::HereWriteBlock(LOCATE, uint32_t, int32_t, uint8_t*) { return EC_INCONSISTENT; }
int TMemoryAcc::HereInstExist(unsigned char*) { return 0; }
uint32_t TMemoryAcc::RetPC() { return 0xFFFFFFFFu; }
void TMemoryAcc::SetPC(uint32_t) {}
uint32_t TMemoryAcc::HereNewAddress(uint32_t, unsigned char) { return 0xFFFFFFFFu; }
int32_t TMemoryAcc::HereSizeMem(LOCATE) { return -1; }
ERRORCODE TMemoryAcc::SetExecutionControl(unsigned char, int) { return EC_INCONSISTENT; }
void TMemoryAcc::SimReset() {}
ERRORCODE TMemoryAcc::HereGetResetValue(uint32_t, uint32_t&) { return EC_FAIL; }
EMUMODE TMemoryAcc::SimGetEMUMode() { return EM_SIMULATOR; }

// The failing read itself returns what the host left in `byte`, or 0 if it stored nothing; only
// the reads after it yield the address.
uint8_t TMemoryAcc::ReadHost(LOCATE space, uint32_t address) {
  if (accessError != EC_OK) return static_cast<uint8_t>(address);
  uint8_t byte = 0;
  accessError = HereReadBlock(space, address, 1, &byte);
  return byte;
}

void TMemoryAcc::WriteHost(LOCATE space, uint32_t address, uint8_t value) {
  if (accessError != EC_OK) return;
  accessError = HereWriteBlock(space, address, 1, &value);
}

// A failed fetch decodes as opcode 0x00, which WrittenSfr takes as writing no SFR.
void TMemoryAcc::ReadCodeBlock(uint32_t address, uint16_t length, uint8_t* buffer) {
  // The program counter has 16 bits: a fetch at the top of the code space
  // goes on at 0x0000, as on the chip (the host is asked for each piece).
  if (address <= 0xFFFFu && address + length > 0x10000u) {
    // For 3 bytes at 0xFFFE, top is 2: two bytes come from 0xFFFE and one from 0x0000, stored at
    // buffer + 2.
    const uint16_t top = static_cast<uint16_t>(0x10000u - address);
    // This piece ends exactly at 0x10000 and the next starts at 0, so neither splits again.
    ReadCodeBlock(address, top, buffer);
    ReadCodeBlock(0, static_cast<uint16_t>(length - top), buffer + top);
    // A failure in the second piece clears only its own bytes, so the first piece must be cleared
    // here too.
    if (accessError != EC_OK) std::memset(buffer, 0, length);
    return;
  }
  if (accessError == EC_OK && directView != nullptr && length > 0) {
    const uint8_t* first = directView->code.At(address);
    // The block is contiguous, so both ends inside it prove the whole range is; a fetch only
    // partly inside goes entirely to the host.
    if (first != nullptr && directView->code.At(address + length - 1u) == first + length - 1u) {
      std::memcpy(buffer, first, length);
      return;
    }
  }
  if (accessError == EC_OK) accessError = HereReadBlock(LOC_CODE, address, length, buffer);
  // Bytes of a skipped or failed fetch are zero, never what the buffer held.
  if (accessError != EC_OK) std::memset(buffer, 0, length);
}

int TMemoryAcc::IsSecondDptrSelected(const unsigned char* auxr1) {
  const ChipInfo* chip = gGlimmer.chip;
  if (chip == nullptr || (chip->featureFlags & 1u) == 0) return 0;
  if (SimGetEMUMode() != EM_SIMULATOR) return 0;
  // With an error latched the skipped read yields 0x86, whose bit 0 is clear, so the first pointer
  // stays selected.
  const uint8_t value = auxr1 != nullptr ? *auxr1 : ReadRByteMem(0x86);
  return (value & 1u) != 0 ? 1 : 0;
}
