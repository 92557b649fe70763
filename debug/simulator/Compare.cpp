// Compare and capture units attached to timers: the timer 2 channels of the
// 80C515 and 80C517 families (capture on an edge, capture on write, compare
// modes 0 and 1), the 80C517's concurrent compare registers CM0-CM7 and its
// set/clear compare, its compare timer, the PWM counters of the 80C552
// family and the 8xC752, and the step's rules for program writes to the
// compare registers and to the ports those units drive (shadow latches).
//
// A compare fires once per pass of the count over its value: a module-wide
// match latch per channel is cleared while the count is below. The per-step
// flags channelShadowed and channelTransfer tell the port-latch rule which
// channels hold a port in this step; the rule makes one exchange with the
// shadow per program write, whichever channels hold the port.
#include "debug/simulator/SimRegs.h"
#include "debug/simulator/SimStep.h"

using namespace sim;

namespace {

constexpr uint8_t kIRCON = 0xC0, kCCEN = 0xC1, kCC4EN = 0xC9, kCTCON517 = 0xE1, kCMEN = 0xF6, kCMSEL = 0xF7;
constexpr uint8_t kP4 = 0xE8, kP5 = 0xF8;
constexpr uint8_t kChannelLow[5] = {0xCA, 0xC2, 0xC4, 0xC6, 0xCE};
constexpr uint8_t kCmLow[8] = {0xD2, 0xD4, 0xD6, 0xE2, 0xE4, 0xE6, 0xF2, 0xF4};
constexpr uint8_t kCcLow[5] = {0xF2, 0xF4, 0xF6, 0xE6, 0xDE};

uint16_t Read16(TMemoryAcc& m, uint8_t low) {
  const uint8_t l = m.ReadRByteMem(low);
  return static_cast<uint16_t>(m.ReadRByteMem(static_cast<uint8_t>(low + 1)) << 8 | l);
}

void SetByteBit(TMemoryAcc& m, uint8_t sfr, unsigned bit, bool value) {
  const uint8_t old = m.ReadRByteMem(sfr);
  const uint8_t now = value ? static_cast<uint8_t>(old | (1u << bit)) : static_cast<uint8_t>(old & ~(1u << bit));
  if (now != old) m.WriteRByteMem(sfr, now);
}

}  // namespace

void TSimStep::Port_compare(int transfer, int shadowed, int bypass, unsigned char sfr, unsigned char& shadow) {
  if (shadowed && !bypass) {
    const uint8_t current = ReadRByteMem(sfr);
    WriteRByteMem(sfr, shadow);
    shadow = current;
  }
  if (transfer) WriteRByteMem(sfr, shadow);
}

void TSimStep::EvaluateTimer2Channels(const ChipTraits& chip) {
  const uint8_t kind = chip.compareTimerKind;
  const unsigned channels = kind == 4 ? 5 : 4;
  const uint8_t tl2 = ReadRByteMem(kTL2), th2 = ReadRByteMem(kTH2);
  const unsigned count = static_cast<unsigned>(th2 << 8 | tl2);
  const uint8_t t2con = ReadRByteMem(kT2CON), ccen = ReadRByteMem(kCCEN);
  const uint8_t cc4en = kind == 4 ? ReadRByteMem(kCC4EN) : 0;
  const uint8_t portSfr = kind == 5 ? kP5 : kP1;
  uint8_t& portLatch = kind == 5 ? portShadow[2] : portShadow[0];
  const int portRow = kind == 5 ? 5 : 1;
  int32_t* matched = gGlimmer.compareMatched;

  // Interrupt flags of a match: IRCON bit 2 + i, except channel 0 with
  // T2CON bit 6 clear; channel 4 with T2CON bit 5 also bit 0xC1.
  auto matchFlags = [&](unsigned i) {
    if (!(i == 0 && !(t2con & 0x40u))) WriteRBitMem(static_cast<uint8_t>(kIRCON + 2 + i), 1);
    if (i == 4 && (t2con & 0x20u)) WriteRBitMem(0xC1, 1);
  };
  // Flags of the end of a shadowed or transferred output.
  auto endFlags = [&](unsigned i) {
    if (i == 0 && !(t2con & 0x40u)) WriteRBitMem(0xC2, 1);
    if (i == 4 && !(t2con & 0x20u)) WriteRBitMem(0xC1, 1);
  };

  for (unsigned i = 0; i < channels; ++i) {
    const unsigned mode = i < 4 ? (ccen >> (2 * i)) & 3u : (cc4en >> 1) & 3u;
    const uint8_t low = kChannelLow[i], high = static_cast<uint8_t>(low + 1);
    if (mode == 1) {  // capture on an edge of the channel pin
      const int pin = ReadPortBit(portPins[kind == 5 ? 5 : 1], static_cast<uint8_t>(i));
      int32_t& latch = lastPinLevel[kLatchCompareCapture + i];
      const bool rising = latch == 0 && pin == 1, falling = latch == 1 && pin == 0;
      latch = pin;
      bool capture = rising;
      if (i == 0) capture = (t2con & 0x40u) ? rising : falling;
      if (i == 4) capture = (t2con & 0x20u) ? rising : falling;
      if (capture) {
        WriteRByteMem(low, tl2);
        WriteRByteMem(high, th2);
        WriteRBitMem(i == 4 ? 0xC1 : static_cast<uint8_t>(kIRCON + 2 + i), 1);
      }
    } else if (mode == 3) {  // capture on write of the low register
      if (compareLowWritten[i]) {
        WriteRByteMem(low, tl2);
        WriteRByteMem(high, th2);
        compareLowWritten[i] = 0;
      }
    } else if (mode == 2) {  // compare
      const unsigned compare = Read16(*this, low);
      const bool at = count >= compare;
      if (!at) matched[i] = 0;
      const unsigned nibble = cc4en & 0x0Fu;
      const uint8_t portBit = static_cast<uint8_t>(portSfr + i);
      if (i == 4 && nibble == 0x0D) {
        // 80C517 channel 4 driving P1.4 and P5.0 to P5.n from the shadows.
        channelShadowed[4] = 1;
        if (at && !matched[4]) {
          matched[4] = 1;
          WriteRBitMem(0x94, static_cast<uint8_t>(ReadPortBit(portShadow[0], 4)));
          const unsigned n = (cc4en >> 4) & 7u;
          for (unsigned k = 0; k <= n; ++k)
            WriteRBitMem(static_cast<uint8_t>(kP5 + k), static_cast<uint8_t>(ReadPortBit(portShadow[2], static_cast<uint8_t>(k))));
          portRowChanged[5] = 1;
          channelBypass[4] = 1;
          if (t2con & 0x20u) WriteRBitMem(0xC1, 1);
        } else {
          if (channelBypass[4] && !(t2con & 0x20u)) WriteRBitMem(0xC1, 1);
          channelBypass[4] = 0;
        }
      } else if ((i < 4 && (t2con & 0x04u)) || (i == 4 && nibble == 0x05)) {
        // Compare mode 1: the port bit takes the shadow's bit at the match.
        channelShadowed[i] = 1;
        if (at && !matched[i]) {
          matched[i] = 1;
          WriteRBitMem(portBit, static_cast<uint8_t>(ReadPortBit(portLatch, static_cast<uint8_t>(i))));
          portRowChanged[portRow] = 1;
          channelBypass[i] = 1;
          matchFlags(i);
        } else {
          if (channelBypass[i]) endFlags(i);
          channelBypass[i] = 0;
        }
      } else {
        // Compare mode 0: set at the match, cleared while TF2 is set.
        channelTransfer[i] = 1;
        if (at && !matched[i]) {
          matched[i] = 1;
          WriteRBitMem(portBit, 1);
          portRowChanged[portRow] = 1;
          matchFlags(i);
        }
        if (ReadRByteMem(kIRCON) & 0x40u) {
          WriteRBitMem(portBit, 0);
          endFlags(i);
        }
      }
    }
  }
}

void TSimStep::EvaluateConcurrentCompare(bool byCompareTimer) {
  const uint8_t cmen = ReadRByteMem(kCMEN), cmsel = ReadRByteMem(kCMSEL);
  unsigned count;
  bool overflowFlag;
  if (byCompareTimer) {
    count = static_cast<unsigned>(compareTimerHigh << 8 | compareTimerLow);
    overflowFlag = (ReadRByteMem(kCTCON517) & 0x08u) != 0;
  } else {
    count = Read16(*this, kTL2);
    overflowFlag = (ReadRByteMem(kIRCON) & 0x40u) != 0;
  }
  for (unsigned k = 0; k < 8; ++k) {
    if (!(cmen >> k & 1u) || ((cmsel >> k & 1u) != 0) != byCompareTimer) continue;
    const uint8_t low = kCmLow[k];
    const bool at = count >= Read16(*this, low);
    int32_t& latch = gGlimmer.cmMatched[k];
    compareShadowCopy = 0;
    if (byCompareTimer) {
      channelTransfer[k] = 1;
      if (!at) {
        latch = 0;
      } else if (!latch) {
        latch = 1;
        WriteRBitMem(static_cast<uint8_t>(kP4 + k), 1);
        portRowChanged[4] = 1;
      }
      if (overflowFlag) WriteRBitMem(static_cast<uint8_t>(kP4 + k), 0);
    } else {
      channelShadowed[k] = 1;
      if (!at) {
        latch = 0;
        p4ChannelBypass[k] = 0;
      } else if (!latch) {
        latch = 1;
        WriteRBitMem(static_cast<uint8_t>(kP4 + k), static_cast<uint8_t>(ReadPortBit(portShadow[1], static_cast<uint8_t>(k))));
        SetByteBit(*this, 0xD1, k, true);
        portRowChanged[4] = 1;
        p4ChannelBypass[k] = 1;
      }
    }
    if (overflowFlag) {
      compareShadowCopy = 1;
      WriteRByteMem(low, cmLowShadow[k]);
      WriteRByteMem(static_cast<uint8_t>(low + 1), cmHighShadow[k]);
    }
  }
}

void TSimStep::EvaluateSetClearCompare() {
  const uint8_t cc4en = ReadRByteMem(kCC4EN);
  if (!(cc4en & 0x01u)) return;
  const unsigned count = Read16(*this, kTL2);
  const unsigned n = (cc4en >> 4) & 7u;
  struct Unit {
    uint8_t valueLow, mask, ctconBit;
    int32_t* matched;
    bool set;
  };
  const Unit units[2] = {{0xA1, 0xA5, 4, &gGlimmer.comSetMatched, true}, {0xA3, 0xA6, 5, &gGlimmer.comClrMatched, false}};
  for (const Unit& u : units) {
    if (count < Read16(*this, u.valueLow)) {
      *u.matched = 0;
      continue;
    }
    if (*u.matched) continue;
    *u.matched = 1;
    const uint8_t mask = ReadRByteMem(u.mask);
    for (unsigned k = 0; k <= n; ++k)
      if (mask >> k & 1u) WriteRBitMem(static_cast<uint8_t>(kP5 + k), u.set ? 1 : 0);
    portRowChanged[5] = 1;
    SetByteBit(*this, kCTCON517, u.ctconBit, true);
  }
}

void TSimStep::ClockCompareTimer(uint8_t ticks) {
  const unsigned sum = compareTimerLow + ticks;
  compareTimerLow = static_cast<uint8_t>(sum);
  if (sum > 0xFFu && ++compareTimerHigh == 0) {
    compareTimerLow = ReadRByteMem(0xDE);   // CTRELL
    compareTimerHigh = ReadRByteMem(0xDF);  // CTRELH
    SetByteBit(*this, kCTCON517, 3, true);  // overflow flag
  }
  EvaluateConcurrentCompare(true);
}

void TSimStep::ClockPwm(const ChipTraits& chip) {
  ++pwmCounter;
  if (chip.pwmKind == 2) {
    for (uint8_t n = 0; n < 2; ++n) pwmOutput[n] = pwmCounter >= ReadRByteMem(static_cast<uint8_t>(0xFC + n)) ? 1 : 0;
    return;
  }
  if (pwmCounter == 0) {
    WriteRBitMem(0x84, 0);  // P0.4
    pwmRequest = 1;
  }
  if (pwmCounter < ReadRByteMem(0x8E)) {
    gGlimmer.pwmPeriodMatched = 0;
  } else if (!gGlimmer.pwmPeriodMatched) {
    gGlimmer.pwmPeriodMatched = 1;
    WriteRBitMem(0x84, 1);
  }
}

namespace {

// The SFR addresses a latch rule treats: the compare registers of both
// tables, the rows of P1, P4 and P5, and 0xDE.
struct LatchAddresses {
  bool treated[256];
};

constexpr LatchAddresses BuildLatchAddresses() {
  LatchAddresses t{};
  for (uint8_t low : kCcLow) t.treated[low] = t.treated[low + 1] = true;
  for (uint8_t low : kCmLow) t.treated[low] = t.treated[low + 1] = true;
  for (unsigned a = 0; a < 8; ++a) t.treated[0x90 + a] = t.treated[0xE8 + a] = t.treated[0xF8 + a] = true;
  t.treated[0xDE] = true;
  return t;
}

constexpr LatchAddresses kLatchAddresses = BuildLatchAddresses();

}  // namespace

void TSimStep::ApplyLatchRules(uint8_t writeAddress) {
  if (!kLatchAddresses.treated[writeAddress]) return;  // most SFR writes: no rule to look through
  // Compare registers: the five capture/compare registers, then CM0-CM7.
  auto shadowRegister = [&](uint8_t address, uint8_t& shadow) {
    if (compareShadowCopy == 0) {
      Port_compare(0, 1, 0, address, shadow);
    } else {
      shadow = ReadRByteMem(address);
    }
  };
  for (unsigned i = 0; i < 5; ++i) {
    if (writeAddress == kCcLow[i]) shadowRegister(writeAddress, ccLowShadow[i]);
    if (writeAddress == kCcLow[i] + 1) shadowRegister(writeAddress, ccHighShadow[i]);
  }
  for (unsigned i = 0; i < 8; ++i) {
    if (writeAddress == kCmLow[i]) shadowRegister(writeAddress, cmLowShadow[i]);
    if (writeAddress == kCmLow[i] + 1) shadowRegister(writeAddress, cmHighShadow[i]);
  }
  // Ports driven by compare channels: while a channel holds the port, a
  // program write goes to the shadow (one exchange for the whole write, and
  // a transfer of the shadow when a channel transfers); with no channel
  // holding it, the shadow follows the port.
  const unsigned row = writeAddress & 0xF8u;
  if (row == 0x90 || row == 0xE8 || row == 0xF8) {
    const uint8_t portSfr = row == 0x90 ? kP1 : row == 0xE8 ? kP4 : kP5;
    uint8_t& shadow = row == 0x90 ? portShadow[0] : row == 0xE8 ? portShadow[1] : portShadow[2];
    const unsigned channels = row == 0xE8 ? 8 : 5;
    int shadowed = 0, transfer = 0;
    for (unsigned k = 0; k < channels; ++k) {
      int bypass = k < 5 ? channelBypass[k] : 0;
      if (row == 0xE8) bypass = bypass || p4ChannelBypass[k];
      if (channelShadowed[k] && !bypass) shadowed = 1;
      if (channelTransfer[k]) transfer = 1;
    }
    if (shadowed || transfer) {
      Port_compare(transfer, shadowed, 0, portSfr, shadow);
    } else {
      shadow = ReadRByteMem(portSfr);
    }
  }
  if (writeAddress == 0xDE) {
    sfrDeWritten = 1;
    sfrDeCopy = ReadRByteMem(0xDE);
    sfrDfCopy = ReadRByteMem(0xDF);
  }
}
