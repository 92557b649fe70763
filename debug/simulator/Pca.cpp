// The programmable counter array (five modules: capture, compare with
// toggle, PWM) and the 80C552-style capture/compare unit (timer T2 with four
// capture and three compare channels driving P4). Both advance their
// counter first; in a step in which it is stopped nothing else happens.
// Match latches are module-wide: a compare fires once per pass of the count
// over its value. A compare match never reads a stray SFR or resets the
// chip by itself.
#include "debug/simulator/SimRegs.h"
#include "debug/simulator/SimStep.h"

using namespace sim;

namespace {

constexpr uint8_t kP4 = 0xC0;  // the unit's port P4

// Result of one pin sample. At most one of the two is set, and neither is when the level stayed
// the same.
struct Edges {
  bool rising, falling;
};

// Compares the pin with the level stored at the previous sample, then stores the new level, so
// each edge is reported to one caller only: latch 0 and pin 1 give rising, and a second call at
// the same level gives nothing. A latch holding neither 0 nor 1 yields no edge.
Edges SampleLatch(int32_t& latch, int pin) {
  const Edges e{latch == 0 && pin == 1, latch == 1 && pin == 0};
  latch = pin;
  return e;
}

}  // namespace

// Returns 0 when the counter is stopped, which makes UpdatePCA skip all channels. Returns 1 when
// it runs, even if no count was added in this step.
int TSimStep::ClockPCACounter(uint8_t cycles) {
  if (CurrentChipTraits().captureCompareUnit) {
    uint8_t tm2con = ReadRByteMem(kTM2CON);
    // Sampled before the mode is looked at, so that the latch follows the pin while the timer is
    // stopped or the reset is disabled and no stale edge turns up later.
    const Edges reset = SampleLatch(lastPinLevel[kLatchUnitReset], ReadPortBit(portPins[1], 5));
    uint8_t low = ReadRByteMem(kTML2), high = ReadRByteMem(kTMH2);
    if (reset.rising && (tm2con & 0x20u)) low = high = 0;
    const unsigned mode = tm2con & 3u;
    if (mode == 0) {
      if (reset.rising && (tm2con & 0x20u)) {
        WriteRByteMem(kTML2, 0);
        WriteRByteMem(kTMH2, 0);
      }
      return 0;
    }
    unsigned count = 0;
    if (mode == 3) {
      count = SampleLatch(lastPinLevel[kLatchUnitCount], ReadPortBit(portPins[1], 4)).rising ? 1 : 0;
    } else {
      switch ((tm2con >> 2) & 3u) {
        case 0: count = cycles; break;
        case 1: count = cycles * 6u; break;
        case 2: count = cycles * 3u; break;
        default:  // every second step only
          // The first step of each pair leaves the count alone but still returns 1, so captures
          // and compares run on the old count.
          if (++gGlimmer.unitPrescale < 2) return 1;
          count = cycles * 3u;
          break;
      }
    }
    gGlimmer.unitPrescale = 0;
    // One carry at most goes into the high byte, which is exact as long as count is no more than
    // 256. Example: 0xFFFE plus 6 gives sum 0x104, so low becomes 0x04, high wraps to 0 and
    // overflow is set.
    const unsigned sum = low + count;
    bool overflow = false;
    low = static_cast<uint8_t>(sum);
    if (sum > 0xFFu) {
      high = static_cast<uint8_t>(high + 1);
      tm2con |= 0x10u;
      overflow = high == 0;
    }
    WriteRByteMem(kTML2, low);
    WriteRByteMem(kTMH2, high);
    WriteRByteMem(kTM2CON, tm2con);
    if (overflow) WriteRBitMem(0xCF, 1);  // T2OV
    return 1;
  }

  const uint8_t cmod = ReadRByteMem(kCMOD), ccon = ReadRByteMem(kCCON);
  // Stopped either by a clear run bit in CCON, or by bit 7 of CMOD while bit 0 of PCON is set.
  if (((cmod & 0x80u) && (ReadRByteMem(kPCON) & 0x01u)) || !(ccon & 0x40u)) return 0;
  unsigned count = 0;
  switch ((cmod >> 1) & 3u) {
    case 0: count = cycles; break;
    case 1: count = cycles * 3u; break;
    case 2:
      count = static_cast<unsigned>(timer0Overflowed);  // every carry of timer 0 in this step
      // Cleared once taken, otherwise the same carries would be counted again in the next step.
      timer0Overflowed = 0;
      break;
    default:
      count = SampleLatch(lastPinLevel[kLatchPcaCount], ReadPortBit(portPins[1], 2)).falling ? 1 : 0;
      break;
  }
  uint8_t low = ReadRByteMem(kCL), high = ReadRByteMem(kCH);
  const unsigned sum = low + count;
  low = static_cast<uint8_t>(sum);
  bool overflow = false;
  if (sum > 0xFFu) {
    pcaLowCarry = 1;
    high = static_cast<uint8_t>(high + 1);
    overflow = high == 0;
  }
  WriteRByteMem(kCL, low);
  WriteRByteMem(kCH, high);
  if (overflow) WriteRBitMem(0xDF, 1);  // CF
  return 1;
}

void TSimStep::UpdatePCA(uint8_t cycles) {
  if (!ClockPCACounter(cycles)) return;
  int32_t* matched = gGlimmer.captureCompareMatched;

  if (CurrentChipTraits().captureCompareUnit) {
    const uint8_t ctcon = ReadRByteMem(kCTCON);
    const uint8_t low = ReadRByteMem(kTML2), high = ReadRByteMem(kTMH2);
    const unsigned count = static_cast<unsigned>(high << 8 | low);
    for (uint8_t i = 0; i < 4; ++i) {
      // Two enable bits per channel, rising then falling: channel 2 uses bits 4 and 5 of CTCON.
      const bool onRising = ctcon >> (2 * i) & 1u, onFalling = ctcon >> (2 * i + 1) & 1u;
      if (onRising || onFalling) {
        const Edges e = SampleLatch(lastPinLevel[kLatchUnitCapture + i], ReadPortBit(portPins[1], i));
        if (onFalling ? e.falling : e.rising) {
          WriteRByteMem(static_cast<uint8_t>(0xAC + i), low);
          WriteRByteMem(static_cast<uint8_t>(0xCC + i), high);
          WriteRBitMem(static_cast<uint8_t>(0xC8 + i), 1);  // CTIi
        }
      }
      if (i == 3) continue;  // channel 3 captures only
      const unsigned compare =
          static_cast<unsigned>(ReadRByteMem(static_cast<uint8_t>(0xC9 + i)) << 8 | ReadRByteMem(static_cast<uint8_t>(0xA9 + i)));
      // The latch rearms only while the count is below the compare value. The test is not for
      // equality because a step can jump over the value: with compare 0x0100, going from 0x00FE to
      // 0x0104 still fires, once.
      if (count < compare) {
        matched[i] = 0;
        continue;
      }
      if (matched[i]) continue;
      matched[i] = 1;
      const uint8_t ste = ReadRByteMem(kSTE), rte = ReadRByteMem(kRTE);
      if (rte != 0 || (ste & 0x3Fu) != 0) {
        uint8_t p4 = ReadRByteMem(kP4);
        // Channel 0 sets the P4 pins selected in STE, channel 1 clears those selected in RTE, and
        // channel 2 toggles P4.6 and P4.7 below.
        if (i == 0) p4 = static_cast<uint8_t>(p4 | (ste & 0x3Fu));
        if (i == 1) p4 = static_cast<uint8_t>(p4 & ~(rte & 0x3Fu));
        if (i != 2) WriteRByteMem(kP4, p4);
        for (uint8_t k = 0; i == 2 && k < 2; ++k) {
          if (rte >> (6 + k) & 1u) {
            // The level comes from pwmToggle, not from the port, and is inverted afterwards for
            // the next match.
            WriteRBitMem(static_cast<uint8_t>(0xC6 + k), static_cast<uint8_t>(pwmToggle[k]));
            pwmToggle[k] ^= 1;
          }
        }
        portRowChanged[4] = 1;
      }
      // Set on every match, even if no pin is enabled. This is a bit address; the capture above
      // uses the same numbers as byte addresses.
      WriteRBitMem(static_cast<uint8_t>(0xCC + i), 1);  // CMIi
    }
    return;
  }

  for (uint8_t i = 0; i < 5; ++i) {
    const uint8_t mode = ReadRByteMem(static_cast<uint8_t>(kCCAPM0 + i));
    // Modules use entries 4 to 8; the capture/compare unit uses the ones from 0.
    int32_t& latch = matched[4 + i];
    if (mode & 0x30u) {  // capture: CAPN falling edges, else CAPP rising
      const Edges e = SampleLatch(lastPinLevel[kLatchPcaModule + i], ReadPortBit(portPins[1], static_cast<uint8_t>(3 + i)));
      if ((mode & 0x10u) ? e.falling : e.rising) {
        WriteRByteMem(static_cast<uint8_t>(kCCAP0L + i), ReadRByteMem(kCL));
        WriteRByteMem(static_cast<uint8_t>(kCCAP0H + i), ReadRByteMem(kCH));
        WriteRBitMem(static_cast<uint8_t>(0xD8 + i), 1);  // CCFi
      }
    } else if (mode & 0x48u) {  // compare (ECOM or MAT), while compares are enabled
      // While compares are disabled the latch keeps its state.
      if (pcaCompareMode != 1) continue;
      const unsigned count = static_cast<unsigned>(ReadRByteMem(kCH) << 8 | ReadRByteMem(kCL));
      const unsigned compare = static_cast<unsigned>(ReadRByteMem(static_cast<uint8_t>(kCCAP0H + i)) << 8 |
                                                     ReadRByteMem(static_cast<uint8_t>(kCCAP0L + i)));
      if (count < compare) {
        latch = 0;
      } else if (!latch) {
        latch = 1;
        WriteRBitMem(static_cast<uint8_t>(0xD8 + i), 1);
        if (mode & 0x04u) {  // TOG
          // Bit address 0x93 + i is P1.3 + i, the pin that is read here and written back inverted.
          WriteRBitMem(static_cast<uint8_t>(0x93 + i), static_cast<uint8_t>(ReadPortBit(portPins[1], static_cast<uint8_t>(3 + i)) ^ 1));
          portRowChanged[1] = 1;
        }
      }
    } else if (mode & 0x02u) {  // PWM
      // The duty is read before the reload, so the step that sees the carry still compares with
      // the old value.
      const uint8_t cl = ReadRByteMem(kCL);
      const uint8_t duty = ReadRByteMem(static_cast<uint8_t>(kCCAP0L + i));
      if (pcaLowCarry) {
        WriteRByteMem(static_cast<uint8_t>(kCCAP0L + i), ReadRByteMem(static_cast<uint8_t>(kCCAP0H + i)));
        pcaLowCarry = 0;
      }
      // Low while CL is below the duty, high from there on: duty 0x40 gives 64 counts low and 192
      // high, and duty 0 keeps the pin high.
      WriteRBitMem(static_cast<uint8_t>(0x93 + i), cl >= duty ? 1 : 0);
      portRowChanged[1] = 1;
    }
  }
}
