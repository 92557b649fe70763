// The watchdog timers of seven groups of derivatives. Each kind has its own
// counting, period and expiry; every kind restarts on the sequence 0x1E,
// 0xE1 written to 0xA6. A watchdog counts only once the chip's own start
// rule has started it (the first restart sequence, a start bit such as
// SWDT, or an enable bit such as EWT): an unstarted watchdog must not reset
// a program that never asked for one. Expiry resets the chip through the
// virtual SimReset, which also stops the watchdog again, as a chip reset
// does.
#include "debug/simulator/SimRegs.h"
#include "debug/simulator/SimStep.h"

using namespace sim;

void TSimStep::ResetWatchdog() {
  const ChipTraits& chip = CurrentChipTraits();
  wdtCount = 0;
  wdtResetRequest = 0;
  // Kind 7 expires at the first increment: with the prescaler kept, a
  // restart could not delay the reset at all, so it restarts the prescaler.
  if (chip.watchdogKind == 7) wdtPrescale = 0;
  if (chip.watchdogStart == WatchdogStart::FirstRefresh) wdtRunning = 1;
}

bool TSimStep::WatchdogStarted(const ChipTraits& chip) {
  switch (chip.watchdogStart) {
    case WatchdogStart::FirstRefresh:
      return wdtRunning != 0;
    case WatchdogStart::StartBit:
      if (!wdtRunning && (ReadRByteMem(chip.watchdogStartSfr) >> chip.watchdogStartBit & 1u)) wdtRunning = 1;
      return wdtRunning != 0;
    case WatchdogStart::EnableBit:
      return (ReadRByteMem(chip.watchdogStartSfr) >> chip.watchdogStartBit & 1u) != 0;
  }
  return false;
}

void TSimStep::WatchdogExpired(bool clearCount) {
  if (clearCount) wdtCount = 0;
  wdtRunning = 0;
  SimReset();
}

// (2^n - 1 + 512) / 4 machine cycles, n = 17, 20, 23, 26 by CKCON bits 7-6;
// with a 16-bit count only the first can be reached.
uint32_t TSimStep::WatchdogTimeLimit(uint8_t ckcon) {
  static constexpr uint32_t kLimits[4] = {((1u << 17) - 1 + 512) / 4, ((1u << 20) - 1 + 512) / 4,
                                          ((1u << 23) - 1 + 512) / 4, ((1u << 26) - 1 + 512) / 4};
  return kLimits[ckcon >> 6];
}

void TSimStep::UpdateWatchdog(uint8_t cycles, int kind) {
  if (!WatchdogStarted(CurrentChipTraits())) return;
  switch (kind) {
    case 1:
      wdtCount = static_cast<uint16_t>(wdtCount + cycles);
      if (wdtCount > 0x3FFF) {
        wdtCount = static_cast<uint16_t>(wdtCount - 0x4000);  // the count keeps the excess
        WatchdogExpired(false);
      }
      break;
    case 2:
      wdtPrescale = static_cast<uint16_t>(wdtPrescale + cycles);
      if (wdtPrescale > 0x7FF) {
        wdtPrescale = static_cast<uint16_t>(wdtPrescale - 0x800);
        ++wdtCount;
      }
      if (wdtCount > 0xFF) WatchdogExpired(true);
      break;
    case 3: {
      const uint8_t limit = ReadRByteMem(0xC1);
      wdtPrescale = static_cast<uint16_t>(wdtPrescale + cycles);
      if (wdtPrescale >= 32) ++wdtCount;  // the prescaler is not restarted (approximate)
      if (wdtCount > limit) {
        const uint16_t code = gGlimmer.chip->chipType;
        if (code == 71 || code == 102 || code == 114) WriteRByteMem(0xC0, 0xC2);
        WatchdogExpired(true);
      }
      break;
    }
    case 4: {
      const uint32_t limit = WatchdogTimeLimit(ReadRByteMem(0x8E));
      wdtCount = static_cast<uint16_t>(wdtCount + cycles);
      if (wdtCount > limit) {
        WriteRByteMem(0xD8, 0xD8);
        WatchdogExpired(true);
      }
      break;
    }
    case 5: {
      const uint32_t limit = 256u * ReadRByteMem(0x86);  // WDTREL
      wdtCount = static_cast<uint16_t>(wdtCount + cycles);
      if (wdtCount > limit) WatchdogExpired(true);
      break;
    }
    case 6:
      // The 80C552 watchdog: held (nothing enables it here).
      break;
    case 7:
      // The limit derived from WDTPRG is 0 for every value: the chip resets at
      // the first increment, at most 2048 cycles after a restart (approximate).
      wdtPrescale = static_cast<uint16_t>(wdtPrescale + cycles);
      if (wdtPrescale > 0x7FF) {
        wdtPrescale = 0;
        ++wdtCount;
      }
      if (wdtCount > 0) WatchdogExpired(true);
      break;
    default:
      break;
  }
}
