// The fast run's plan of the compare-timer chips (80C515, 80C517, 8xC504,
// 8xC508): how their timer 2 and its compare channels count in bulk up to
// the next event. Each clock of timer 2 clears the channel flags
// (channelShadowed, channelTransfer) and the channels' evaluation sets them
// again from the configuration, rewrites outputs that a set TF2 holds low
// and tests each compare against the count. Between events that changes
// nothing: the flags are those of the configuration, each compare lies
// ahead of the count with its latch clear or behind it with its latch set,
// no output is to be cleared, no capture input moves, no bypass ends. The
// plan tests exactly that, from the state as the last step left it, and
// bounds the count by the next match and the overflow (the reload, TF2),
// which are the full tail's.
#include "debug/simulator/SimProtocol.h"
#include "debug/simulator/SimRegs.h"
#include "debug/simulator/UnitHorizon.h"

using namespace sim;

namespace {

constexpr uint8_t kIRCON = 0xC0, kCCEN = 0xC1, kCC4EN = 0xC9, kCMEN = 0xF6, kCMSEL = 0xF7;
constexpr uint8_t kChannelLow[5] = {0xCA, 0xC2, 0xC4, 0xC6, 0xCE};
constexpr uint8_t kCmLow[8] = {0xD2, 0xD4, 0xD6, 0xE2, 0xE4, 0xE6, 0xF2, 0xF4};

}  // namespace

bool TSimStep::Timer2ChannelsQuiet(const ChipTraits& chip, uint32_t& ticks, unsigned& shadowed, unsigned& transfer) {
  const uint8_t* const sfr = directView->sfr.bytes;  // SFR 0x80 first (RunFast checked)
  auto at = [sfr](uint8_t address) { return sfr[address - 0x80u]; };
  auto word = [&at](uint8_t low) { return static_cast<unsigned>(at(static_cast<uint8_t>(low + 1))) << 8 | at(low); };
  const uint8_t kind = chip.compareTimerKind;
  const unsigned channels = kind == 4 ? 5 : 4;
  const unsigned count = word(kTL2);
  const uint8_t t2con = at(kT2CON), ccen = at(kCCEN), cc4en = kind == 4 ? at(kCC4EN) : 0;
  const uint8_t ircon = at(kIRCON), port = at(kind == 5 ? 0xF8 : kP1);
  const bool tf2 = (ircon & 0x40u) != 0;
  const int32_t* const matched = gGlimmer.compareMatched;
  for (unsigned i = 0; i < channels; ++i) {
    const unsigned mode = i < 4 ? (ccen >> (2 * i)) & 3u : (cc4en >> 1) & 3u;
    if (mode == 1) {  // capture on an edge: the pin stands
      const int pin = ReadPortBit(portPins[kind == 5 ? 5 : 1], static_cast<uint8_t>(i));
      if (lastPinLevel[kLatchCompareCapture + i] != pin) return false;
    } else if (mode == 3) {  // capture on a write of the low register
      if (compareLowWritten[i] != 0) return false;
    } else if (mode == 2) {
      if (!CompareQuiet(count, word(kChannelLow[i]), matched[i], 1, ticks)) return false;
      const unsigned nibble = cc4en & 0x0Fu;
      if ((i == 4 && nibble == 0x0D) || (i < 4 && (t2con & 0x04u)) || (i == 4 && nibble == 0x05)) {
        // Compare mode 1 (and channel 4 on P1.4/P5): the bypass of a match
        // ends at the next clock.
        shadowed |= 1u << i;
        if (channelBypass[i] != 0) return false;
      } else {
        // Compare mode 0: while TF2 is set each clock clears the output and
        // sets the end flags, which must be so already.
        transfer |= 1u << i;
        if (tf2) {
          if ((port >> i & 1u) != 0) return false;
          if (i == 0 && !(t2con & 0x40u) && !(ircon & 0x04u)) return false;
          if (i == 4 && !(t2con & 0x20u) && !(ircon & 0x02u)) return false;
        }
      }
    }
  }
  if (kind != 4) return true;
  // The concurrent compare registers on timer 2: with TF2 set each clock
  // loads them from their shadows and leaves compareShadowCopy set, else clear.
  const uint8_t cmen = at(kCMEN), cmsel = at(kCMSEL);
  bool anyOnTimer2 = false;
  for (unsigned k = 0; k < 8; ++k) {
    if (!(cmen >> k & 1u) || (cmsel >> k & 1u)) continue;
    anyOnTimer2 = true;
    shadowed |= 1u << k;
    const unsigned compare = word(kCmLow[k]);
    if (count < compare && p4ChannelBypass[k] != 0) return false;
    if (!CompareQuiet(count, compare, gGlimmer.cmMatched[k], 1, ticks)) return false;
    if (tf2 && (at(kCmLow[k]) != cmLowShadow[k] || at(static_cast<uint8_t>(kCmLow[k] + 1)) != cmHighShadow[k]))
      return false;
  }
  if (anyOnTimer2 && compareShadowCopy != (tf2 ? 1 : 0)) return false;
  // The set/clear compare.
  if (cc4en & 0x01u) {
    if (!CompareQuiet(count, word(0xA1), gGlimmer.comSetMatched, 1, ticks)) return false;
    if (!CompareQuiet(count, word(0xA3), gGlimmer.comClrMatched, 1, ticks)) return false;
  }
  return true;
}

// The units' part of the horizon on a compare-timer chip. Standing: timer 2
// (or its compare variant) stopped, the 80C517 compare timer never started
// (no write to 0xDE yet; its prescaler counts steps all the same), the
// 8xC504/508 unit's two timers off, no edge on the reload input (P1.5).
// Timer 2 of kinds 3 to 5 may count machine cycles (at 1, 2 or 4 ticks a
// cycle, or a tick in every second step on the 80C515 with T2PS), its
// channels quiet (Timer2ChannelsQuiet) with their flags as its clocks set
// them. Where it stands the flags stay unless timer 0 or 1 clocks, which
// clears them: only all clear is steady. The same holds for the steps in
// which the every-second-step prescaler does not clock timer 2.
bool TSimStep::PlanCompareUnits(const ChipTraits& chip, TimerHorizon& h, uint32_t& cycles) {
  const uint8_t* const sfr = directView->sfr.bytes;  // SFR 0x80 first (RunFast checked)
  auto at = [sfr](uint8_t address) { return sfr[address - 0x80u]; };
  const int kind = chip.compareTimerKind;
  if ((kind == 3 || kind == 4) && lastPinLevel[kLatchReload] != ReadPortBit(portPins[1], 5)) return false;
  if (kind == 4) {
    if (sfrDeWritten != 0) return false;
    if ((at(0xE1) & 7u) >= 2) {
      if (h.stepByte != nullptr) return false;
      h.stepByte = &gGlimmer.compareTimerPrescale;
    }
  }
  if ((kind == 5 || kind == 6) && ((at(kind == 6 ? 0xC1 : 0xF1) >> 3 & 3u) != 0 || (at(0xE1) >> 3 & 3u) != 0))
    return false;

  // How timer 2 of kinds 3 to 5 counts: its ticks a cycle, 0 where it stands.
  unsigned rate = 0;
  bool everySecond = false;
  if (kind != 6) {
    const uint8_t t2con = at(kT2CON);
    const bool t2ps = (t2con & 0x80u) != 0;
    const int t2Pin = ReadPortBit(portPins[1], 7);
    switch (t2con & 3u) {
      case 0: break;
      case 1:
        rate = 1;
        if (kind == 3) {
          const uint16_t code = gGlimmer.chip->chipType;
          if (code == 33 || code == 34) rate = t2ps ? 1 : 2;
          else everySecond = t2ps;
        } else if (kind == 5) {
          rate = t2ps ? 2 : 4;
        }
        break;
      case 2:  // falling edges of P1.7
        if (lastPinLevel[kLatchT2] != t2Pin) return false;
        break;
      default:  // gated by P1.7
        rate = t2Pin != 0 ? 1 : 0;
        break;
    }
  }
  unsigned shadowed = 0, transfer = 0;
  if (rate != 0) {
    const unsigned count = static_cast<unsigned>(at(kTH2)) << 8 | at(kTL2);
    uint32_t ticks = 0x10000u - count;  // the overflow: TF2 and the reload
    if (!Timer2ChannelsQuiet(chip, ticks, shadowed, transfer)) return false;
    if (everySecond) {
      // The steps between the clocks keep the flags only where neither
      // timer 0 nor timer 1 clocks (ClockTimer clears them).
      const uint8_t tcon = at(kTCON), tmod = at(kTMOD);
      const bool timer0 = (tcon & 0x10u) && !(tmod & 0x04u), timer1 = (tcon & 0x40u) && !(tmod & 0x40u);
      if ((shadowed | transfer) != 0 && (timer0 || timer1)) return false;
      if (h.slowPrescale != nullptr) return false;
      // Counted in every second step, bounded as if in every step.
      cycles = std::min(cycles, ticks);
      h.slow = TimerHorizon::Counter{directView->sfr.bytes + (kTL2 - 0x80u), directView->sfr.bytes + (kTH2 - 0x80u),
                                     256, 1};
      h.slowPrescale = &gGlimmer.timer2Prescale;
    } else {
      if (h.count >= 4) return false;
      cycles = std::min(cycles, CyclesFor(ticks, rate));
      h.counter[h.count++] = TimerHorizon::Counter{directView->sfr.bytes + (kTL2 - 0x80u),
                                                   directView->sfr.bytes + (kTH2 - 0x80u), 256,
                                                   static_cast<uint8_t>(rate)};
    }
  }
  for (unsigned k = 0; k < 8; ++k)
    if (channelShadowed[k] != static_cast<int32_t>(shadowed >> k & 1u) ||
        channelTransfer[k] != static_cast<int32_t>(transfer >> k & 1u))
      return false;
  return true;
}
