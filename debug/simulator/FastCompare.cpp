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
#include <iterator>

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

bool TSimStep::CompareTimerQuiet(uint32_t& ticks, unsigned& transfer, bool& any) {
  const uint8_t* const sfr = directView->sfr.bytes;  // SFR 0x80 first (RunFast checked)
  auto at = [sfr](uint8_t address) { return sfr[address - 0x80u]; };
  const unsigned count = static_cast<unsigned>(compareTimerHigh) << 8 | compareTimerLow;
  const bool overflowFlag = (at(0xE1) & 0x08u) != 0;
  const uint8_t cmen = at(kCMEN), cmsel = at(kCMSEL), p4 = at(0xE8);
  for (unsigned k = 0; k < 8; ++k) {
    if (!(cmen >> k & 1u) || !(cmsel >> k & 1u)) continue;
    any = true;
    transfer |= 1u << k;
    const uint8_t low = kCmLow[k];
    const unsigned compare = static_cast<unsigned>(at(static_cast<uint8_t>(low + 1))) << 8 | at(low);
    if (!CompareQuiet(count, compare, gGlimmer.cmMatched[k], 1, ticks)) return false;
    // With the overflow flag set each clock clears the output and loads
    // the register from its shadow.
    if (overflowFlag && ((p4 >> k & 1u) != 0 || at(low) != cmLowShadow[k] ||
                         at(static_cast<uint8_t>(low + 1)) != cmHighShadow[k]))
      return false;
  }
  return true;
}

// The 8xC504/508 unit's timers. The first (P1.0 against its period and
// compare value) counts to the next change of P1.0 or its period's end;
// its clock, as timer 0's, clears the channel flags, which timer 2 (kind 5)
// sets again after it. The second, whose every clock writes each channel's
// outputs, flags, trap and commutation state from a dozen registers and
// pins, is planned only where it is off or held at 0 (mode 2); running, its
// steps are the full tail's.
bool TSimStep::AddUnitCount(TimerHorizon& h, uint8_t* low, uint8_t* high, unsigned rate, uint8_t* prescale,
                            unsigned period) {
  const TimerHorizon::Counter c{low, high, 256, static_cast<uint8_t>(rate)};
  if (prescale == nullptr) {
    if (h.count >= std::size(h.counter)) return false;
    h.counter[h.count++] = c;
    return true;
  }
  if (h.slowPrescale != nullptr) return false;
  h.slow = c;
  h.slowPrescale = prescale;
  h.slowPeriod = static_cast<uint8_t>(period);
  return true;
}

bool TSimStep::PlanUnitTimers(int kind, TimerHorizon& h, uint32_t& cycles) {
  const uint8_t* const sfr = directView->sfr.bytes;  // SFR 0x80 first (RunFast checked)
  auto at = [sfr](uint8_t address) { return sfr[address - 0x80u]; };
  auto word = [&at](uint8_t low) { return static_cast<unsigned>(at(static_cast<uint8_t>(low + 1))) << 8 | at(low); };
  const uint8_t first = at(kind == 6 ? 0xC1 : 0xF1);
  const unsigned secondMode = at(0xE1) >> 3 & 3u;
  if (secondMode == 1 || secondMode == 3) return false;
  if (secondMode == 2 && (secondTimerLow | secondTimerHigh) != 0) return false;  // set to 0 at each step
  const unsigned value = static_cast<unsigned>(compareTimerHigh) << 8 | compareTimerLow;
  const unsigned p10 = at(kP1) & 1u;
  switch (first >> 3 & 3u) {
    case 0: return true;
    case 2:  // held at 0 with P1.0 low at each step
      return value == 0 && p10 == 0 && portRowChanged[1] != 0;
    default: break;
  }
  const unsigned period = word(0xD2), compare = word(0xD4);
  if (value >= period) return false;  // the next clock ends the period
  uint32_t ticks = period - value;
  // P1.0: the level of 0xE2 bit 6 below the compare value, its inverse
  // from there (and while the overflow flag is set), which marks P1's row.
  const unsigned level = at(0xE2) >> 6 & 1u;
  if ((first & 0x80u) != 0 || value >= compare) {
    if (p10 != (level ^ 1u) || portRowChanged[1] == 0) return false;
  } else {
    if (p10 != level) return false;
    ticks = std::min<uint32_t>(ticks, compare - value);
  }
  // Clock s: 24, 12, 6 or 3 ticks a cycle (the step count set to 0 at
  // each step), or 3 in every 2nd to 16th step.
  const unsigned select = first & 7u;
  static constexpr uint8_t kFactor[4] = {24, 12, 6, 3};
  const unsigned rate = select < 4 ? kFactor[select] : 3u;
  if (select < 4 && gGlimmer.timer2Prescale != 0) return false;
  cycles = std::min(cycles, CyclesFor(ticks, rate));
  return AddUnitCount(h, &compareTimerLow, &compareTimerHigh, rate, select < 4 ? nullptr : &gGlimmer.timer2Prescale,
                      select < 4 ? 0u : 1u << (select - 3));
}

// The units' part of the horizon on a compare-timer chip. Standing: timer 2
// (or its compare variant) stopped, the 80C517 compare timer not started
// (no write to 0xDE yet; its prescaler counts steps all the same), the
// 8xC504/508 unit's timers off, no edge on the reload input (P1.5).
// Timer 2 of kinds 3 to 5 may count machine cycles (at 1, 2 or 4 ticks a
// cycle, or a tick in every second step on the 80C515 with T2PS), and the
// 80C517's compare timer once started (6 or 3 ticks a cycle, or 3 in every
// 2nd to 64th step), their channels quiet (Timer2ChannelsQuiet,
// CompareTimerQuiet) with the flags as the last clock of the step sets
// them: timer 2's, which comes last, else the compare timer's. A step in
// which neither clocks keeps the flags unless timer 0 or 1 clocks, which
// clears them: there only all clear is steady.
bool TSimStep::PlanCompareUnits(const ChipTraits& chip, TimerHorizon& h, uint32_t& cycles) {
  uint8_t* const sfr = directView->sfr.bytes;  // SFR 0x80 first (RunFast checked)
  auto at = [sfr](uint8_t address) { return sfr[address - 0x80u]; };
  const int kind = chip.compareTimerKind;
  if (RegisteredTimerCount() <= 2) {
    // A record of at most two timers schedules neither timer 2 nor the
    // units' timers, whatever the chip: only timer 0's and 1's clocks clear
    // the channel flags, which are therefore steady only when clear.
    for (unsigned k = 0; k < 8; ++k)
      if (channelShadowed[k] != 0 || channelTransfer[k] != 0) return false;
    return true;
  }
  if ((kind == 3 || kind == 4) && lastPinLevel[kLatchReload] != ReadPortBit(portPins[1], 5)) return false;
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
    const unsigned value = static_cast<unsigned>(at(kTH2)) << 8 | at(kTL2);
    uint32_t ticks = 0x10000u - value;  // the overflow: TF2 and the reload
    if (!Timer2ChannelsQuiet(chip, ticks, shadowed, transfer)) return false;
    // Counted in every second step, bounded as if in every step.
    cycles = std::min(cycles, everySecond ? ticks : CyclesFor(ticks, rate));
    if (!AddUnitCount(h, sfr + (kTL2 - 0x80u), sfr + (kTH2 - 0x80u), rate,
                      everySecond ? &gGlimmer.timer2Prescale : nullptr, 2))
      return false;
  }
  // Steps without a clock of timer 2: those of its prescaler, or all.
  bool unclocked = rate == 0 || everySecond;
  if ((kind == 5 || kind == 6) && !PlanUnitTimers(kind, h, cycles)) return false;

  if (kind == 4) {
    const unsigned select = at(0xE1) & 7u;
    if (sfrDeWritten == 0) {
      // Not started: a divided clock's step count grows all the same.
      if (select >= 2) {
        if (h.stepByte != nullptr) return false;
        h.stepByte = &gGlimmer.compareTimerPrescale;
      }
    } else {
      // Started: each clock sets its registers' flags after clearing all;
      // an undivided clock sets the prescaler's count to 0 at every step.
      const bool divided = select >= 2;
      if (!divided && gGlimmer.compareTimerPrescale != 0) return false;
      const unsigned value = static_cast<unsigned>(compareTimerHigh) << 8 | compareTimerLow;
      uint32_t ticks = 0x10000u - value;  // the overflow: the reload from CTREL and its flag
      unsigned own = 0;
      bool any = false;
      if (!CompareTimerQuiet(ticks, own, any)) return false;
      const unsigned ctRate = select == 0 ? 6 : 3;
      cycles = std::min(cycles, CyclesFor(ticks, ctRate));
      if (!AddUnitCount(h, &compareTimerLow, &compareTimerHigh, ctRate,
                        divided ? &gGlimmer.compareTimerPrescale : nullptr, divided ? 1u << (select - 1) : 0u))
        return false;
      const bool onTimer2 = rate != 0 && (at(kCMEN) & ~at(kCMSEL)) != 0;
      if (any && !onTimer2 && compareShadowCopy != ((at(0xE1) & 0x08u) ? 1 : 0)) return false;
      if (rate == 0) {
        transfer = own;
        unclocked = divided;
      }
    }
  }
  if (unclocked && (shadowed | transfer) != 0) {
    // ClockTimer of timer 0 or 1 clears the flags in the steps between.
    const uint8_t tcon = at(kTCON), tmod = at(kTMOD);
    if (((tcon & 0x10u) && !(tmod & 0x04u)) || ((tcon & 0x40u) && !(tmod & 0x40u))) return false;
  }
  for (unsigned k = 0; k < 8; ++k)
    if (channelShadowed[k] != static_cast<int32_t>(shadowed >> k & 1u) ||
        channelTransfer[k] != static_cast<int32_t>(transfer >> k & 1u))
      return false;
  return true;
}
