// The next event of the units a fast run counts in bulk: the PCA, the
// 80C552-style capture/compare unit, the PWM prescalers, the watchdog, the
// A/D converter, the further interrupt inputs of some families and the
// compare-timer chips' timers and units (FastCompare.cpp). From the state before a
// step, PlanUnitHorizon finds
// whether each unit would do nothing in the coming steps but count (its
// latches and outputs already as the step leaves them) and how many
// cycles and steps may pass before one of them acts: a carry that sets a
// flag, a compare value reached, a PWM output that changes, an expiry, a
// prescaler that clocks. Until then HorizonTail adds the cycles (times the
// unit's rate) to the counts, as the full tail would; the event itself is
// the full tail's. A unit that acts in the next step (an edge on an input,
// a latch to clear, a restart to make) gives no horizon; the A/D
// converter's start, result bits and end are taken in the horizon's steps
// (AdcEvent). A write of the program to an SFR a plan read marks the
// horizon stale (MarkUnitSfrs): the next tail plans again from there, so
// the plan never outlives its inputs.
#include <algorithm>
#include <initializer_list>
#include <iterator>

#include "debug/simulator/SimProtocol.h"
#include "debug/simulator/SimRegs.h"
#include "debug/simulator/UnitHorizon.h"

using namespace sim;

void TSimStep::MarkUnitSfrs(uint8_t (&watched)[256]) {
  const ChipTraits& chip = CurrentChipTraits();
  auto mark = [&watched](std::initializer_list<unsigned> addresses) {
    for (unsigned a : addresses) watched[a & 0xFFu] |= TDirectView::kWatchUnits;
  };
  if (chip.pca) {
    mark({kCCON, kCMOD, kCL, kCH, kP1});
    for (unsigned i = 0; i < 5; ++i) mark({kCCAPM0 + i, kCCAP0L + i, kCCAP0H + i});
  }
  if (chip.captureCompareUnit) {
    for (unsigned a = kTM2CON; a <= kRTE; ++a) mark({a});
    for (unsigned i = 0; i < 3; ++i) mark({0xA9 + i, 0xC9 + i});
  }
  // The timers' gates where they are not the INT pins (GatedOrCounting).
  if (chip.intPort != 3 || chip.int0Bit != 2 || chip.int1Bit != 3) mark({kP3});
  if (chip.pwmKind == 2) mark({0xFE});
  if (chip.pwmKind == 1) mark({0xFE, 0x8F});
  if (chip.watchdogKind != 0) {
    if (chip.watchdogStart != WatchdogStart::FirstRefresh) mark({chip.watchdogStartSfr});
    mark({0x8E, 0x86, 0xC1});
  }
  if (chip.adcKind != 0) {
    // ADCON and 0xA2 only the converter's part of the plan reads (PCON's
    // writes are the step's).
    for (unsigned a : {static_cast<unsigned>(kADCON), 0xA2u}) watched[a] |= TDirectView::kWatchConverter;
    mark({kPCON});
  }
  if (chip.interrupts == InterruptFamily::C366) mark({0xC0, 0xC9, 0xE9});
  if (chip.compareTimerKind != 0) {
    mark({kT2CON, 0xC1, 0xDE, 0xE1, 0xF1});
    // What the plan of timer 2's channels reads (FastCompare.cpp): IRCON,
    // CC4EN, the compare registers, TL2/TH2, the ports the channels drive,
    // the 80C517's concurrent and set/clear compare registers, CTREL and P4,
    // the 8xC504/508 first unit timer's period, compare and level.
    if (chip.compareTimerKind != 6) {
      for (unsigned a = 0xC0; a <= 0xCF; ++a) mark({a});
      mark({kP1, 0xF8});
    }
    if (chip.compareTimerKind == 5 || chip.compareTimerKind == 6) mark({kP1, 0xD2, 0xD3, 0xD4, 0xD5, 0xE2});
    if (chip.compareTimerKind == 4) {
      mark({0xF6, 0xF7, 0xA1, 0xA2, 0xA3, 0xA4, 0xDF, 0xE8});
      for (unsigned a : {0xD2, 0xD4, 0xD6, 0xE2, 0xE4, 0xE6, 0xF2, 0xF4}) mark({a, a + 1});
    }
  }
}

// The pins are the host's images, which stand through a fast run: an input
// whose latch holds its pin's level samples no edge.
bool TSimStep::ExtraInputsQuiet(const ChipTraits& chip) const {
  using F = InterruptFamily;
  auto still = [this](unsigned latch, unsigned port, uint8_t bit) {
    return lastPinLevel[latch] == ReadPortBit(portPins[port], bit);
  };
  switch (chip.interrupts) {
    case F::C515: return still(kLatchCapture, 1, 4);
    case F::C508: return still(kLatchCapture, 5, 4) && still(kLatchP57, 5, 7);
    case F::C504: return still(kLatchP36, 3, 6);
    case F::Dallas:
    case F::Dallas320:
      for (uint8_t k = 0; k < 4; ++k)
        if (!still(kLatchDallas + k, 1, static_cast<uint8_t>(4 + k))) return false;
      return true;
    case F::C366: {
      // Level inputs: a pin at its polarity sets its flag at every step;
      // with the flag set already that changes nothing.
      const uint8_t* const sfr = directView->sfr.bytes;
      const uint8_t polarity = sfr[0xE9 - 0x80], flags = sfr[0xC0 - 0x80];
      for (uint8_t b : {0, 1, 2, 3, 4, 7})
        if (ReadPortBit(portPins[1], b) == ReadPortBit(polarity, b) && ReadPortBit(flags, b) == 0) return false;
      return lastPinLevel[kLatchC9] == ReadPortBit(sfr[0xC9 - 0x80], 0);
    }
    default: return true;
  }
}

bool TSimStep::PlanUnitHorizon(TimerHorizon& h) {
  const ChipTraits& chip = CurrentChipTraits();
  const uint8_t* const sfr = directView->sfr.bytes;  // SFR 0x80 first (RunFast checked)
  auto at = [sfr](uint8_t address) { return sfr[address - 0x80u]; };
  uint32_t cycles = h.cycles;
  auto counter = [&h](uint8_t* low, uint8_t* high, unsigned rate) {
    if (h.count >= std::size(h.counter)) return false;
    TimerHorizon::Counter& c = h.counter[h.count++];
    c.low = low;
    c.high = high;
    c.limit = 256;
    c.rate = static_cast<uint8_t>(rate);
    return true;
  };
  auto byteAt = [this](uint8_t address) { return directView->sfr.bytes + (address - 0x80u); };
  const int32_t* const matched = gGlimmer.captureCompareMatched;

  if (chip.extraInputs && !ExtraInputsQuiet(chip)) return false;
  if (chip.watchdogKind != 0 && wdtResetRequest != 0) return false;  // the restart
  if (chip.watchdogKind != 0 && chip.watchdogKind != 6) {  // kind 6 never counts
    bool started = false;
    switch (chip.watchdogStart) {
      case WatchdogStart::FirstRefresh: started = wdtRunning != 0; break;
      case WatchdogStart::StartBit:
        started = (at(chip.watchdogStartSfr) >> chip.watchdogStartBit & 1u) != 0;
        if (started && wdtRunning == 0) return false;  // the step starts it
        started = started || wdtRunning != 0;
        break;
      case WatchdogStart::EnableBit: started = (at(chip.watchdogStartSfr) >> chip.watchdogStartBit & 1u) != 0; break;
    }
    if (started) {
      uint16_t* const count = &wdtCount;
      uint16_t* const prescale = &wdtPrescale;
      switch (chip.watchdogKind) {
        case 1:  // the count expires above 0x3FFF
          if (wdtCount > 0x3FFF) return false;
          cycles = std::min<uint32_t>(cycles, 0x4000u - wdtCount);
          h.wide = count;
          break;
        case 2:  // the prescaler carries into the count every 0x800 cycles
        case 7:
          if (wdtPrescale > 0x7FF || wdtCount > (chip.watchdogKind == 2 ? 0xFFu : 0u)) return false;
          cycles = std::min<uint32_t>(cycles, 0x800u - wdtPrescale);
          h.wide = prescale;
          break;
        case 3:
          if (wdtCount > at(0xC1)) return false;
          if (wdtPrescale < 32) {  // from 32 cycles on the count grows a step
            cycles = std::min<uint32_t>(cycles, 32u - wdtPrescale);
          } else {
            cycles = std::min<uint32_t>(cycles, 0x10000u - wdtPrescale);
            h.steps = std::min<uint32_t>(h.steps, at(0xC1) - wdtCount);
            h.stepWord = count;
          }
          h.wide = prescale;
          break;
        case 4: {
          const uint32_t limit = WatchdogTimeLimit(at(0x8E));
          if (limit <= 0xFFFFu) {
            if (wdtCount > limit) return false;
            cycles = std::min<uint32_t>(cycles, limit + 1 - wdtCount);
          }
          h.wide = count;
          break;
        }
        case 5: {
          const uint32_t limit = 256u * at(0x86);
          if (wdtCount > limit) return false;
          cycles = std::min<uint32_t>(cycles, limit + 1 - wdtCount);
          h.wide = count;
          break;
        }
        default: return false;
      }
    }
  }

  // The PWM prescaler counts steps; with 0 in its register (0xFE, on the
  // 8xC752 0x8F, which counts only while PWENA enables the PWM) it clocks
  // the PWM counter at 255, with any other value never.
  if (chip.pwmKind == 2 || (chip.pwmKind == 1 && (at(0xFE) & 0x01u) != 0)) {
    uint8_t* const prescale = &gGlimmer.pwmPrescale;
    if (at(chip.pwmKind == 1 ? 0x8F : 0xFE) == 0) {
      if (*prescale == 255) return false;
      h.steps = std::min<uint32_t>(h.steps, 255u - *prescale);
    }
    h.stepByte = prescale;
  }

  if (chip.compareTimerKind != 0 && !PlanCompareUnits(chip, h, cycles)) return false;

  if (chip.captureCompareUnit) {
    const uint8_t tm2con = at(kTM2CON);
    if (lastPinLevel[kLatchUnitReset] != ReadPortBit(portPins[1], 5)) return false;
    const unsigned mode = tm2con & 3u;
    if (mode != 0) {
      unsigned rate = 0;
      // Prescale 11 counts three a cycle in every second step: the bound
      // below takes every step's cycles, so it holds.
      bool everySecond = false;
      if (mode == 3) {
        if (lastPinLevel[kLatchUnitCount] != ReadPortBit(portPins[1], 4)) return false;
      } else {
        static constexpr uint8_t kRates[4] = {1, 6, 3, 3};
        rate = kRates[(tm2con >> 2) & 3u];
        everySecond = ((tm2con >> 2) & 3u) == 3;
      }
      if (gGlimmer.unitPrescale != 0 && !everySecond) return false;
      const unsigned low = at(kTML2), count = static_cast<unsigned>(at(kTMH2)) << 8 | low;
      uint32_t ticks = 0x10000u - count;                          // T2OV
      if ((tm2con & 0x10u) == 0) ticks = std::min(ticks, 0x100u - low);  // the carry sets TM2CON bit 4
      const uint8_t ctcon = at(kCTCON);
      for (uint8_t i = 0; i < 4; ++i) {
        if ((ctcon >> (2 * i) & 3u) != 0 && lastPinLevel[kLatchUnitCapture + i] != ReadPortBit(portPins[1], i))
          return false;
        if (i == 3) break;
        const unsigned compare = static_cast<unsigned>(at(static_cast<uint8_t>(0xC9 + i))) << 8 | at(static_cast<uint8_t>(0xA9 + i));
        if (!CompareQuiet(count, compare, matched[i], rate, ticks)) return false;
      }
      if (rate != 0) {
        cycles = std::min(cycles, CyclesFor(ticks, rate));
        if (!counter(byteAt(kTML2), byteAt(kTMH2), rate)) return false;
        if (everySecond) {  // counted beside the others, in every second step
          h.slow = h.counter[--h.count];
          h.slowPrescale = &gGlimmer.unitPrescale;
        }
      }
    }
  } else if (chip.pca && (at(kCCON) & 0x40u) != 0) {
    const uint8_t cmod = at(kCMOD);
    unsigned rate = 0;
    switch ((cmod >> 1) & 3u) {
      case 0: rate = 1; break;
      case 1: rate = 3; break;
      case 2:
        if (timer0Overflowed != 0) return false;  // counted in the next step
        break;
      default:
        if (lastPinLevel[kLatchPcaCount] != ReadPortBit(portPins[1], 2)) return false;
        break;
    }
    const unsigned low = at(kCL), count = static_cast<unsigned>(at(kCH)) << 8 | low;
    uint32_t ticks = 0x10000u - count;  // CF
    bool pwm = false;
    const uint8_t p1 = at(kP1);
    for (uint8_t i = 0; i < 5; ++i) {
      const uint8_t mode = at(static_cast<uint8_t>(kCCAPM0 + i));
      const uint8_t pin = static_cast<uint8_t>(3 + i);
      if (mode & 0x30u) {
        if (lastPinLevel[kLatchPcaModule + i] != ReadPortBit(portPins[1], pin)) return false;
      } else if (mode & 0x48u) {
        if (pcaCompareMode != 1) continue;
        const unsigned compare = static_cast<unsigned>(at(static_cast<uint8_t>(kCCAP0H + i))) << 8 |
                                 at(static_cast<uint8_t>(kCCAP0L + i));
        if (!CompareQuiet(count, compare, matched[4 + i], rate, ticks)) return false;
      } else if (mode & 0x02u) {
        // The output follows CL against the duty byte at every step, and
        // each carry of CL reloads the duty.
        pwm = true;
        const unsigned duty = at(static_cast<uint8_t>(kCCAP0L + i));
        if (pcaLowCarry != 0 || portRowChanged[1] == 0) return false;
        if (ReadPortBit(p1, pin) != (low >= duty ? 1 : 0)) return false;
        if (low < duty && rate != 0) ticks = std::min(ticks, duty - low);
      }
    }
    // A carry of CL sets pcaLowCarry, which a PWM module consumes.
    if ((pwm || pcaLowCarry == 0) && rate != 0) ticks = std::min(ticks, 0x100u - low);
    if (rate != 0) {
      cycles = std::min(cycles, CyclesFor(ticks, rate));
      if (!counter(byteAt(kCL), byteAt(kCH), rate)) return false;
    }
  }

  if (chip.adcKind != 0) PlanConverter(chip, h);

  h.cycles = cycles;
  h.units = true;
  h.NotePerStep();
  return true;
}

// Idle without a start to make or with one (ADCS set, ADCI clear: the next
// step starts), a finished conversion not yet taken, or a conversion under
// way: its cycles grow, and a step that begins with them at or past the
// next bit's takes that bit (PerformADC's rule, so a long instruction skips
// a bit as there), the last one ending it. This part bounds neither the
// horizon's cycles nor its steps, so it may be planned again alone.
void TSimStep::PlanConverter(const ChipTraits& chip, TimerHorizon& h) {
  const uint8_t* const sfr = directView->sfr.bytes;  // SFR 0x80 first (RunFast checked)
  const uint8_t adcon = sfr[kADCON - 0x80u];
  const bool start = adcIdle != 0 && (adcon & 0x18u) == 0x08u;
  h.adcCycles = nullptr;
  if (start || (adcIdle == 0 && (adcon & 0x10u) == 0)) {
    const int kind = chip.adcKind;
    const bool eightBit = kind == 1 || kind == 2 || (kind == 3 && (sfr[0xA2 - 0x80u] & 0x80u));
    const unsigned cyclesPerBit = (kind == 2 || (kind == 3 && eightBit)) ? 2 : 4;
    h.adcCycles = &adcCycles;
    h.adcStart = start;
    h.adcThreshold = start ? 0 : static_cast<uint8_t>(10u + cyclesPerBit * (adcBits + 1u));
    h.adcCyclesPerBit = static_cast<uint8_t>(cyclesPerBit);
    h.adcEightBit = eightBit;
  }
  h.NotePerStep();
}

// PlanConverter reads ADCON's ADCS and ADCI alone: idle, a start is planned
// with ADCS set and ADCI clear; converting, the conversion counts while
// ADCI is clear. 0xA2 (the 8-bit and idle bits of kind 3) is planned again
// whenever it changes.
bool TSimStep::ConverterPlanChanges(const TMemoryAcc& core, uint8_t address, uint8_t old, uint8_t now) {
  if (address != kADCON) return old != now;
  if (core.adcIdle == 0) return ((old ^ now) & 0x10u) != 0;
  return (old & 0x18u) == 0x08u || (now & 0x18u) == 0x08u;
}

// The converter's event in this step as PerformADC has it: the start
// (which counts no cycles), or a result bit with ADCH and, in 10-bit
// conversions, ADCON's two low result bits written on the arrays as its
// host writes would leave them; the last bit sets ADCI, clears ADCS and
// leaves the converter idle, with nothing more for the horizon to do.
// The shared state is found once (each member reached through this object
// looked its offset up again after every byte store) and the bit index is
// a shift (2 or 4 cycles a bit): callgrind, the 8xC562's converter, 75 to
// ~50 host instructions a result bit.
[[gnu::noinline]] void TSimStep::AdcEvent(uint8_t cycles, TimerHorizon& h) {
  TMemoryAcc& core = *this;
  const TDirectView& view = *core.directView;
  uint8_t* const sfr = view.sfr.bytes;  // SFR 0x80 first (RunFast checked)
  if (h.adcStart) {
    core.adcIdle = 0;
    core.adcCycles = 0;
    core.adcResult = 0;
    core.adcBits = 0;
    h.adcStart = false;
    h.adcThreshold = static_cast<uint8_t>(10u + h.adcCyclesPerBit);
    return;
  }
  uint8_t& adcon = sfr[kADCON - 0x80u];
  const unsigned last = h.adcEightBit ? 8 : 10;
  const unsigned perBitShift = h.adcCyclesPerBit == 2 ? 1 : 2;
  const uint8_t adcCycles = core.adcCycles;
  const unsigned index = std::min((adcCycles - 10u) >> perBitShift, last);
  CompareAdcBit(core, index, core.analogInput[adcon & 7u]);
  const uint16_t result = core.adcResult;
  sfr[kADCH - 0x80u] = static_cast<uint8_t>(result >> 2);
  if ((view.watched[kADCH] & TDirectView::kWatchPoll) != 0) core.pollStale = 1;
  if (!h.adcEightBit) adcon = static_cast<uint8_t>((adcon & 0x3Fu) | ((result & 3u) << 6));
  core.adcCycles = static_cast<uint8_t>(adcCycles + cycles);
  if (index == last) {
    adcon = static_cast<uint8_t>((adcon | 0x10u) & ~0x08u);  // ADCI, then ADCS clear
    core.adcIdle = 1;
    h.adcCycles = nullptr;
  }
  if ((view.watched[kADCON] & TDirectView::kWatchPoll) != 0 && (!h.adcEightBit || index == last)) core.pollStale = 1;
  h.adcThreshold = static_cast<uint8_t>(10u + h.adcCyclesPerBit * (index + 1u));
}
