// Timers and counters 0, 1 and 2: the scheduling of UpdateTimers, the gate
// and counter inputs of EnableClock and the counting of ClockTimer in modes
// 0 to 3, the 8052 timer 2 (capture, auto-reload, down-count, baud-rate
// generator, clock-out) and the compare-timer variant of timer 2.
//
// A step adds all its ticks at once. In modes 0, 1 and 3 a counter passes
// at most one overflow per step. In mode 2 (8-bit auto-reload) a step of n
// ticks advances the count by n: each carry reloads from TH and the count
// goes on from there with the remaining ticks, so a short reload period
// (TH1 = 0xFD, three cycles) carries as often as on the chip, and timer 1
// hands every carry to the serial port's baud clock.
// An instruction's write to TCON, TMOD, a count or T2CON lands at the end of
// its last machine cycle, as on the chip (the step holds it back until the
// timers have counted, SimStep.cpp): the instruction that starts a timer is
// not counted, the one that stops it is, and a loaded count goes on from
// the next instruction.
// TMOD is read only when timer 0 or timer 1 runs, and once in a step: a
// timer that is off changes nothing, so the common idle case costs a single
// TCON read.
// The 80C517 compare timer (counter 3) and the PWM counter (counter 5) are
// scheduled here and counted in Compare.cpp; the two timers of the 8xC504
// and 8xC508 unit (counters 3 and 4 of kinds 5 and 6) in CaptureCompare504.cpp.
#include "debug/simulator/SimRegs.h"
#include "debug/simulator/SimStep.h"

using namespace sim;

void TSimStep::UpdateTimers(uint8_t cycles) {
  stepCycles = cycles;
  const ChipTraits& chip = CurrentChipTraits();
  const unsigned timers = RegisteredTimerCount();
  const uint8_t tcon = ReadRByteMem(kTCON);
  // Timers 0 and 1 off on a chip without PWM unit or timer 2: nothing runs.
  // Returning here, before the frame the counting needs, keeps the common
  // case to the TCON read (with the same split of the external inputs and
  // the latch-rule table, callgrind: 815 to 741 instructions a step).
  if ((tcon & (timers > 1 ? 0x50u : 0x10u)) == 0 && chip.pwmKind == 0 && timers <= 2) return;
  ScheduleTimers(chip, timers, tcon, cycles);
}

void TSimStep::ScheduleTimers(const ChipTraits& chip, unsigned timers, uint8_t tcon, uint8_t cycles) {
  const bool tr0 = (tcon & 0x10u) != 0;
  const bool tr1 = timers > 1 && (tcon & 0x40u) != 0;
  if (tr0 || tr1) {
    int32_t gate0, counter0;
    uint8_t tmod = 0;
    if (timers > 1) {
      tmod = ReadRByteMem(kTMOD);
      stepTmod = tmod;
      gate0 = (tmod >> 3) & 1;
      counter0 = (tmod >> 2) & 1;
    } else {  // one timer: its controls are in TCON
      gate0 = (tcon >> 3) & 1;
      counter0 = (tcon >> 2) & 1;
    }
    if (tr0) EnableClock(0, gate0, counter0, cycles);
    ClockPwmPrescaler(chip, cycles);
    if (tr1) EnableClock(1, (tmod >> 7) & 1, (tmod >> 6) & 1, cycles);
    stepTmod = -1;
  } else {
    ClockPwmPrescaler(chip, cycles);
  }
  // The 80C552 family counts three timers, but its third is the capture/
  // compare unit's own timer (Pca.cpp, where it is modelled): its SFRs sit
  // where an 8052 keeps T2CON, TL2/TH2 and RCAP2 (TM2IR, CTH0/CTH1,
  // CMH0-CMH2), so no 8052 timer 2 may run over them.
  if (timers <= 2 || HasTm2irAtT2con(chip)) return;

  uint8_t ticks = cycles;
  int32_t gated = 0, counting = 0;
  const uint8_t t2con = ReadRByteMem(kT2CON);
  const uint8_t kind = chip.compareTimerKind;
  bool run = false;
  if (kind == 3 || kind == 4 || kind == 5) {
    const unsigned t2i = t2con & 3u;
    const bool t2ps = (t2con & 0x80u) != 0;
    run = t2i != 0;
    if (t2i == 3) gated = 1;
    if (t2i == 2) counting = 1;
    if (t2i == 1) {
      if (kind == 3) {
        const uint16_t code = gGlimmer.chip->chipType;
        if (code == 33 || code == 34) {
          ticks = static_cast<uint8_t>(t2ps ? cycles : cycles * 2);
        } else if (t2ps) {
          // Every second step only.
          if (++gGlimmer.timer2Prescale >= 2) {
            gGlimmer.timer2Prescale = 0;
          } else {
            run = false;
          }
        }
      } else if (kind == 5) {
        ticks = static_cast<uint8_t>(cycles * (t2ps ? 2 : 4));
      }
      // Kind 4 counts undivided: the prescaler selector the model expects
      // is never formed (see the timers' documentation); approximate.
    }
    if (kind == 3 || kind == 4) {
      // External reload on a falling edge of P1.5 while 0xB8 bit 7 is set.
      const int pin = ReadPortBit(portPins[1], 5);
      const bool falling = lastPinLevel[kLatchReload] == 1 && pin == 0;
      lastPinLevel[kLatchReload] = pin;
      if (falling && (ReadRByteMem(0xB8) & 0x80u)) {
        WriteRByteMem(kTL2, ReadRByteMem(0xCA));
        WriteRByteMem(kTH2, ReadRByteMem(0xCB));
        WriteRBitMem(0xC7, 1);
      }
    }
  } else {
    // 8052 timer 2.
    const uint8_t t2mod = ReadRByteMem(kT2MOD);
    run = (t2con & 0x04u) != 0;
    counting = (t2con >> 1) & 1;
    const int pin = ReadPortBit(portPins[1], 1);
    const bool falling = lastPinLevel[kLatchT2ex] == 1 && pin == 0;
    lastPinLevel[kLatchT2ex] = pin;
    if ((t2con & 0x08u) && falling) {
      if (t2con & 0x30u) {
        WriteRBitMem(0xCE, 1);
      } else if (t2con & 0x01u) {
        WriteRByteMem(kRCAP2L, ReadRByteMem(kTL2));
        WriteRByteMem(kRCAP2H, ReadRByteMem(kTH2));
        WriteRBitMem(0xCE, 1);
      } else if ((t2mod & 0x01u) == 0) {
        WriteRByteMem(kTL2, ReadRByteMem(kRCAP2L));
        WriteRByteMem(kTH2, ReadRByteMem(kRCAP2H));
        WriteRBitMem(0xCE, 1);
      }
    }
  }
  if (kind == 4) {
    // The 80C517 compare timer, clock select CTCON bits 2-0: s 0 six ticks a
    // cycle, s 1 three, s 2-7 three in every 2nd, 4th, ... 64th step. It
    // counts in steps of its own (timer 2 in timer function keeps its own).
    const unsigned select = ReadRByteMem(0xE1) & 7u;
    bool runs = true;
    uint8_t compareTicks = static_cast<uint8_t>(cycles * (select == 0 ? 6 : 3));
    if (select >= 2) runs = ++gGlimmer.compareTimerPrescale >= (1u << (select - 1));
    if (runs && sfrDeWritten) {
      gGlimmer.compareTimerPrescale = 0;
      EnableClock(3, 0, 0, compareTicks);
    }
  }
  if (kind == 5 || kind == 6) ScheduleUnitTimers(kind, cycles);
  if (run) EnableClock(2, gated, counting, ticks);
}

// The two timers of the 8xC504/508 unit: control registers 0xC1 (kind 6)
// or 0xF1 (kind 5) and 0xE1, bits 4-3 the mode and bits 2-0 the clock s:
// s 0-3 give 24, 12, 6 or 3 ticks a cycle in every step, s 4-7 three ticks
// in the step in which the timer's step count reaches 2, 4, 8 or 16.
void TSimStep::ScheduleUnitTimers(uint8_t kind, uint8_t cycles) {
  auto clocked = [cycles](uint8_t control, uint8_t& stepCount, uint8_t& ticks) {
    const unsigned s = control & 7u;
    static constexpr uint8_t kFactor[4] = {24, 12, 6, 3};
    if (s < 4) {
      ticks = static_cast<uint8_t>(cycles * kFactor[s]);
      stepCount = 0;
      return true;
    }
    ticks = static_cast<uint8_t>(cycles * 3);
    if (++stepCount < (1u << (s - 3))) return false;
    stepCount = 0;
    return true;
  };
  uint8_t ticks = 0;
  const uint8_t first = ReadRByteMem(kind == 6 ? 0xC1 : 0xF1);
  const unsigned firstMode = (first >> 3) & 3u;
  if (firstMode == 1 || firstMode == 3) {
    if (clocked(first, gGlimmer.timer2Prescale, ticks)) EnableClock(3, 0, 0, ticks);
  } else if (firstMode == 2) {
    WriteRBitMem(0x90, 0);
    portRowChanged[1] = 1;
    compareTimerLow = compareTimerHigh = 0;
  }
  const uint8_t second = ReadRByteMem(0xE1);
  const unsigned secondMode = (second >> 3) & 3u;
  if (secondMode == 2) {
    secondTimerLow = secondTimerHigh = 0;
  } else if (secondMode != 0) {
    if (clocked(second, gGlimmer.pwmPrescale, ticks)) EnableClock(4, 0, 0, ticks);
  }
}

void TSimStep::ClockPwmPrescaler(const ChipTraits& chip, uint8_t cycles) {
  if (chip.pwmKind == 0) return;
  // The 8xC752 PWM runs only while PWENA (0xFE) bit 0 enables it; left on,
  // its wrap would take P0.4 from a program that uses it as a port pin and
  // raise the PWM interrupt. The 80C552 PWM always runs, as on the chip.
  if (chip.pwmKind == 1 && (ReadRByteMem(0xFE) & 0x01u) == 0) return;
  // The prescaler comparison matches only for a prescaler of 0 (once in 256
  // steps): the PWM counter is approximate.
  const unsigned prescaler = ReadRByteMem(chip.pwmKind == 1 ? 0x8F : 0xFE);
  if (gGlimmer.pwmPrescale == (prescaler + 1) * 255u) {
    gGlimmer.pwmPrescale = 0;
    EnableClock(5, 0, 0, static_cast<uint8_t>(cycles * 6));
  } else {
    ++gGlimmer.pwmPrescale;
  }
}

void TSimStep::EnableClock(uint8_t index, int32_t gate, int32_t counter, uint8_t ticks) {
  const bool compareVariant = CurrentChipTraits().compareTimerKind != 0 && CurrentChipTraits().compareTimerKind != 6;
  if (gate != 0) {
    int level = 1;
    // The gates are the INT0 and INT1 pins, as the interrupt inputs see them.
    if (index == 0) level = ReadPortBit(PinLevels(3), 2);
    else if (index == 1) level = ReadPortBit(PinLevels(3), 3);
    else if (index == 2 && compareVariant) level = ReadPortBit(portPins[1], 7);
    if (level == 0) return;
  }
  if (counter != 0 && index <= 2) {
    int pin;
    unsigned latch;
    if (index == 0) {
      pin = ReadPortBit(portPins[3], 4);
      latch = kLatchT0;
    } else if (index == 1) {
      pin = ReadPortBit(portPins[3], 5);
      latch = kLatchT1;
    } else {
      pin = ReadPortBit(portPins[1], compareVariant ? 7 : 0);
      latch = kLatchT2;
    }
    const bool falling = lastPinLevel[latch] == 1 && pin == 0;
    lastPinLevel[latch] = pin;
    if (falling) ClockTimer(index, 1);
    return;
  }
  ClockTimer(index, ticks);
}

namespace {

// Adds ticks to the low byte; true on a carry out of it.
bool AddLow(uint8_t& low, unsigned ticks) {
  const unsigned sum = low + ticks;
  low = static_cast<uint8_t>(sum);
  return sum > 0xFFu;
}

}  // namespace

void TSimStep::ClockTimer(uint8_t index, uint8_t ticks) {
  const ChipTraits& chip = CurrentChipTraits();
  if (chip.compareTimerKind != 0) {
    // The per-step compare flags; only the compare units set them.
    for (int32_t& f : channelTransfer) f = 0;
    for (int32_t& f : channelShadowed) f = 0;
  }
  const bool oneTimer = RegisteredTimerCount() == 1;

  if (index == 0 || index == 1) {
    const uint8_t lowAddr = index == 0 ? kTL0 : kTL1, highAddr = index == 0 ? kTH0 : kTH1;
    const uint8_t tfBit = index == 0 ? 0x8D : 0x8F;
    uint8_t low = ReadRByteMem(lowAddr), high = ReadRByteMem(highAddr);
    const uint8_t highBefore = high;
    // TMOD as this step read it (no write lies between), else read here.
    const uint8_t tmod = oneTimer ? 0 : stepTmod >= 0 ? static_cast<uint8_t>(stepTmod) : ReadRByteMem(kTMOD);
    const unsigned mode = oneTimer ? 2u : (tmod >> (index == 0 ? 0 : 4)) & 3u;
    bool overflow = false, overflowHigh = false;
    unsigned carries = 1;  // overflows of this step when `overflow` is set
    // The tick of the step at which TL carries (mode 0: out of its five bits).
    const unsigned carryTick = mode == 0 ? (low < 32 ? 32u - low : 1u) : 0x100u - low;
    switch (mode) {
      case 0: {  // 13 bits: five of TL, eight of TH
        const unsigned sum = (low + ticks) & 0xFFu;
        if (sum > 31) {
          low = static_cast<uint8_t>(sum & 0x1Fu);
          high = static_cast<uint8_t>(high + 1);
          overflow = high == 0;
        } else {
          low = static_cast<uint8_t>(sum);
        }
        break;
      }
      case 1:
        if (AddLow(low, ticks)) {
          high = static_cast<uint8_t>(high + 1);
          overflow = high == 0;
        }
        break;
      case 2:
        if (oneTimer) {  // the 8xC751 timer: 16 bits, reloaded from 0x8B/0x8D
          if (AddLow(low, ticks)) {
            high = static_cast<uint8_t>(high + 1);
            if (high == 0) {
              overflow = true;
              low = ReadRByteMem(0x8B);
              high = ReadRByteMem(0x8D);
            }
          }
        } else {
          // Carries of this step: the first after 256 - TL ticks, then one
          // every 256 - TH; the rest of the ticks count on from the reload.
          const unsigned sum = low + ticks;
          if (sum > 0xFFu) {
            const unsigned period = 0x100u - high, beyond = sum - 0x100u;
            carries = 1 + beyond / period;
            low = static_cast<uint8_t>(high + beyond % period);
            overflow = true;
          } else {
            low = static_cast<uint8_t>(sum);
          }
        }
        break;
      default:  // mode 3: timer 0 splits in two; timer 1 holds its count
        if (index == 1) return;
        overflow = AddLow(low, ticks);
        overflowHigh = AddLow(high, ticks);
        break;
    }
    WriteRByteMem(lowAddr, low);
    if (high != highBefore) WriteRByteMem(highAddr, high);  // TH is written only when it changed
    if (overflow) {
      WriteRBitMem(tfBit, 1);
      NoteTimerFlag(tfBit, ticks == stepCycles ? carryTick : 0);
      // The carries of this step: the PCA's timer 0 clock and the baud clock take each one.
      if (index == 0) timer0Overflowed = static_cast<int32_t>(carries);
      if (index == 1 && mode == 2 && !oneTimer) timer1Overflowed += static_cast<int32_t>(carries);
    }
    if (overflowHigh) {
      WriteRBitMem(0x8F, 1);
      NoteTimerFlag(0x8F, ticks == stepCycles ? 0x100u - highBefore : 0);
    }
    return;
  }
  if (index == 3) {
    if (chip.compareTimerKind == 4) ClockCompareTimer(ticks);
    if (chip.compareTimerKind == 5 || chip.compareTimerKind == 6) ClockUnitFirstTimer(chip.compareTimerKind, ticks);
    return;
  }
  if (index == 4) {
    if (chip.compareTimerKind == 5 || chip.compareTimerKind == 6) ClockUnitSecondTimer(chip.compareTimerKind, ticks);
    return;
  }
  if (index == 5) {
    ClockPwm(chip);
    return;
  }
  if (index != 2) return;

  uint8_t low = ReadRByteMem(kTL2), high = ReadRByteMem(kTH2);
  if (chip.compareTimerKind != 0 && chip.compareTimerKind != 6) {
    // Compare timer 2: 16 bits; reload from CRCL/CRCH in reload mode 10.
    if (AddLow(low, ticks)) {
      high = static_cast<uint8_t>(high + 1);
      if (high == 0) {
        WriteRBitMem(0xC6, 1);
        NoteTimerFlag(0xC6, 0);
        if ((ReadRByteMem(kT2CON) & 0x18u) == 0x10u) {
          low = ReadRByteMem(0xCA);
          high = ReadRByteMem(0xCB);
        }
      }
    }
    WriteRByteMem(kTL2, low);
    WriteRByteMem(kTH2, high);
    EvaluateTimer2Channels(chip);
    if (chip.compareTimerKind == 4) {
      EvaluateConcurrentCompare(false);
      EvaluateSetClearCompare();
    }
    return;
  }

  const uint8_t t2con = ReadRByteMem(kT2CON), t2mod = ReadRByteMem(kT2MOD);
  const bool cpRl2 = (t2con & 0x01u) != 0, counterMode = (t2con & 0x02u) != 0;
  const bool baudOrClock = (t2con & 0x30u) != 0 || (t2mod & 0x02u) != 0;
  const bool dcen = (t2mod & 0x01u) != 0;
  bool setTf2 = false, toggleExf2 = false;
  unsigned tf2Tick = 0;  // the tick of the step at which TF2 is set
  const unsigned before = static_cast<unsigned>(high) << 8 | low;
  if (!cpRl2 && dcen && ReadPortBit(portPins[1], 1) == 1) {
    tf2Tick = before + 1;
    // Down-counting, no reload.
    const bool borrow = low < ticks;
    low = static_cast<uint8_t>(low - ticks);
    if (borrow) {
      high = static_cast<uint8_t>(high - 1);
      if (high == 0xFF) {
        setTf2 = true;
        toggleExf2 = true;
      }
    }
  } else {
    const unsigned count = (!counterMode && baudOrClock) ? ticks * 6u : ticks;  // fosc/2 clocking
    if (baudOrClock) {
      // Baud generator or clock output: as timer 1 in mode 2, every carry
      // of the step reloads from RCAP2 and reaches the baud clock.
      const unsigned sum = (static_cast<unsigned>(high) << 8 | low) + count;
      unsigned value = sum;
      if (sum > 0xFFFFu) {
        const unsigned reload = static_cast<unsigned>(ReadRByteMem(kRCAP2H)) << 8 | ReadRByteMem(kRCAP2L);
        const unsigned period = 0x10000u - reload, beyond = sum - 0x10000u;
        const unsigned carries = 1 + beyond / period;
        value = reload + beyond % period;
        if ((t2mod & 0x02u) && !counterMode && (carries & 1u))  // an odd number of toggles of P1.0
          WriteRBitMem(0x90, static_cast<uint8_t>(ReadPortBit(portPins[1], 0) ^ 1));
        timer2Overflowed += static_cast<int32_t>(carries);
      }
      low = static_cast<uint8_t>(value);
      high = static_cast<uint8_t>(value >> 8);
    } else if (cpRl2) {
      // Capture mode: the count wraps through 0 without a reload.
      tf2Tick = 0x10000u - before;
      if (AddLow(low, count) && (high = static_cast<uint8_t>(high + 1)) == 0) setTf2 = true;
    } else {
      // Auto-reload: RCAP2 is loaded at the overflow itself, and the ticks
      // of the step beyond it count on from there, so the period is
      // 0x10000 - RCAP2 whatever the instructions' cycles.
      const unsigned sum = before + count;
      unsigned value = sum;
      tf2Tick = 0x10000u - before;
      if (sum > 0xFFFFu) {
        const unsigned reload = static_cast<unsigned>(ReadRByteMem(kRCAP2H)) << 8 | ReadRByteMem(kRCAP2L);
        value = reload + (sum - 0x10000u) % (0x10000u - reload);
        setTf2 = true;
        toggleExf2 = dcen;
      }
      low = static_cast<uint8_t>(value);
      high = static_cast<uint8_t>(value >> 8);
    }
  }
  WriteRByteMem(kTL2, low);
  WriteRByteMem(kTH2, high);
  if (setTf2) {
    WriteRBitMem(0xCF, 1);
    NoteTimerFlag(0xCF, ticks == stepCycles ? tf2Tick : 0);
  }
  if (toggleExf2) WriteRBitMem(0xCE, static_cast<uint8_t>(((t2con >> 6) & 1u) ^ 1u));
}
