// The fast run: RunFast's loop and the common instructions on the direct
// view's arrays.
//
// RunFast takes an instruction only where the step's front would do
// nothing (no idle or power-down, no request found by the poll, a defined
// opcode) and then does what the step does from there: the instruction,
// its predicted SFR write with the latch rules and the port-row mark, and
// the peripheral tail. The common instructions run here on the arrays,
// each decided before it writes (a direct operand, @Ri target, stack byte
// or external byte outside the view, a predicted write with an effect, the
// second data pointer: the step's own instruction path instead); writes of
// SFRs the poll reads mark it stale. The result is the step's because each
// host of a view stores and loads exactly these bytes (see TDirectView).
#include <algorithm>
#include <new>
#include <type_traits>

#include "common/Opcodes8051.h"
#include "debug/simulator/InterruptTables.h"
#include "debug/simulator/SimProtocol.h"
#include "debug/simulator/SimRegs.h"

using namespace sim;

namespace {
// The latch of a port without one: its pins alone decide.
constexpr uint8_t kNoLatch = 0xFF;

// The parity flag P is put in place lazily: PSW's bit 0 is made the parity
// of A only where something reads PSW (a fast instruction's direct or bit
// operand, the step's own paths, the poll and the host after the run), not
// after every instruction. Nothing else can see it: the tail writes P from A
// alone, and no interrupt family polls PSW (so a changed P never makes the
// poll stale).
constexpr bool NoFamilyPollsPsw() {
  for (const irq::PolledFamily& family : irq::kPolledFamilies)
    for (unsigned slot = 0; slot < family.sfrCount; ++slot)
      if (family.sfr[slot] == kPSW) return false;
  return true;
}
static_assert(NoFamilyPollsPsw(), "a poll of PSW needs the parity flag after every instruction");

[[gnu::always_inline]] inline void PutParity(uint8_t* sfr) {
  uint8_t& psw = sfr[kPSW - 0x80u];
  psw = static_cast<uint8_t>((psw & 0xFEu) | static_cast<unsigned>(__builtin_parity(sfr[kACC - 0x80u])));
}

// UpdateCycle's bank on the arrays, then the cycles: the bank and the cycle
// count are the fast loop's registers.
[[gnu::always_inline]] inline void BankCycles(const uint8_t* sfr, uint32_t& cycleCount, uint8_t& bank,
                                              uint8_t cycles) {
  bank = static_cast<uint8_t>(sfr[kPSW - 0x80u] & 0x18u);
  cycleCount += cycles;
}

// The opcode table's existence, length and cycles in a table of this file:
// the loop reads them without the shared table's indirection through the
// library's global offsets and its 24-byte rows.
struct FastOpcode {
  uint8_t exists, length, cycles, unused;  // four bytes: a row is found by a scaled index
};

constexpr std::array<FastOpcode, 256> BuildFastOpcodes() {
  std::array<FastOpcode, 256> table{};
  for (unsigned op = 0; op < 256; ++op)
    table[op] = {static_cast<uint8_t>(i8051::kOpcodes[op].exists ? 1 : 0), i8051::kOpcodes[op].length,
                 i8051::kOpcodes[op].cycles, 0};
  return table;
}

constexpr std::array<FastOpcode, 256> kFastOpcodes = BuildFastOpcodes();

// The one undefined opcode is 0xA5, which FastInstruction does not serve:
// a stretch leaves it to the loop's path without testing `exists`.
constexpr bool OnlyA5Undefined() {
  for (unsigned op = 0; op < 256; ++op)
    if ((kFastOpcodes[op].exists == 0) != (op == 0xA5)) return false;
  return true;
}
static_assert(OnlyA5Undefined(), "a stretch relies on FastInstruction refusing the undefined opcode");

// The timers' count registers, which a stretch counts only at its end.
[[gnu::always_inline]] constexpr bool IsCountRegister(uint8_t address) {
  return (address >= kTL0 && address <= kTH1) || address == kTL2 || address == kTH2;
}

// A horizon's count after `ticks` of its input at once, as its steps one by
// one would leave it: no count passes its top within a horizon.
template <class Counter>
[[gnu::always_inline]] inline void AddTicks(const Counter& counter, uint64_t ticks) {
  const uint64_t value = *counter.low + ticks * counter.rate;
  if (counter.high != nullptr) {
    *counter.low = static_cast<uint8_t>(value % counter.limit);
    *counter.high = static_cast<uint8_t>(*counter.high + value / counter.limit);
  } else {
    *counter.low = static_cast<uint8_t>(value);
  }
}

// A units' horizon after `steps` steps of `ticks` cycles in all, as
// AdvanceHorizon takes them one by one, but for the converter's and the
// slow count, which take no steps in bulk.
template <class Horizon>
[[gnu::always_inline]] inline void AddUnitSteps(Horizon& h, uint32_t steps, uint64_t ticks) {
  h.steps -= steps;
  if (h.wide != nullptr) *h.wide = static_cast<uint16_t>(*h.wide + ticks);
  if (h.stepWord != nullptr) *h.stepWord = static_cast<uint16_t>(*h.stepWord + steps);
  if (h.stepByte != nullptr) *h.stepByte = static_cast<uint8_t>(*h.stepByte + steps);
}

// A run without stop addresses reads this empty map.
constexpr uint64_t kNoStops[0x10000 / 64] = {};

// How an 8052's timer 2 counts in a fast run, by T2CON, T2MOD and the T2EX pin.
enum class Timer2Count : uint8_t {
  Off,
  Up,     // machine cycles, up to the overflow (auto-reload or capture mode)
  Baud,   // six ticks a cycle, reloaded from RCAP2 at each overflow (RCLK, TCLK)
  Down,   // machine cycles down, DCEN with T2EX high, to the wrap through 0xFFFF
  Pin,    // falling edges of the T2 pin (C/T2)
  Clock,  // the clock output: six ticks a cycle, each overflow (reload, P1.0 toggled) the full tail's
  Other,  // the clock output counting the T2 pin: the full tail's
};

// In the order the step tests them: DCEN with T2EX high counts down also
// under RCLK, TCLK or the clock output.
Timer2Count Timer2CountOf(uint8_t t2con, uint8_t t2mod, int t2exPin) {
  if ((t2con & 0x04u) == 0) return Timer2Count::Off;
  if ((t2con & 0x02u) != 0) return (t2mod & 0x02u) != 0 ? Timer2Count::Other : Timer2Count::Pin;
  if ((t2con & 0x01u) == 0 && (t2mod & 0x01u) != 0 && t2exPin == 1) return Timer2Count::Down;
  if ((t2mod & 0x02u) != 0) return Timer2Count::Clock;
  if ((t2con & 0x30u) != 0) return Timer2Count::Baud;
  return Timer2Count::Up;
}
}  // namespace

TSimStep::QuickTailPlan TSimStep::PlanQuickTail(const ChipTraits& chip) const {
  QuickTailPlan plan{};
  plan.unitsIdle = chip.watchdogKind == 0 && !chip.pca && !chip.captureCompareUnit && chip.adcKind == 0 &&
                   chip.pwmKind == 0 && !chip.extraInputs && chip.compareTimerKind == 0;
  plan.pca = chip.pca != 0;
  plan.gatesOnIntPins = chip.intPort == 3 && chip.int0Bit == 2 && chip.int1Bit == 3;
  const unsigned timers = RegisteredTimerCount();
  plan.oneTimer = timers < 2;
  // The compare-timer variants' timer 2 (kinds 3 to 5) is the units' plan's.
  plan.timer2 = Has8052T2con(chip, timers);
  plan.timer2Baud = Has8052T2con(chip, timers);
  plan.pins = &portPins[chip.intPort];
  plan.latch = chip.intPort < 4 ? directView->sfr.bytes + 0x10u * chip.intPort : &kNoLatch;  // SFR 0x80 first
  plan.int0Bit = chip.int0Bit;
  plan.int1Bit = chip.int1Bit;
  plan.intEdgesOnly = chip.interrupts == InterruptFamily::C366;
  return plan;
}

// What only the full step (its instruction path or Peripherals) and the
// host change: RunFast tests it again after each of those. TCON's run bits,
// TMOD and T2CON are among it: the fast run leaves every write of a timer
// register to the step's own path.
TSimStep::TailState TSimStep::QuietTailState(const QuickTailPlan& plan) {
  intLevelsHeld = false;
  if (txDone || timer1Overflowed || timer2Overflowed)
    return TailState::Full;
  const uint8_t* sfr = directView->sfr.bytes;  // SFR 0x80 first (RunFast checked)
  // An INT input standing low in level mode sets its flag at every step:
  // with the flag set already that changes only intRaisedAt (the loop's
  // write-back); an interrupt entry or the step's own path that clears it
  // finds the state again. Edge-triggered, it sets nothing while its level
  // stands (QuickTail tests the levels against these latches).
  if (!plan.intEdgesOnly) {
    const uint8_t tcon = sfr[kTCON - 0x80u];
    const bool low0 = lastPinLevel[kLatchInt0] != 1 && (tcon & 0x01u) == 0;
    const bool low1 = lastPinLevel[kLatchInt1] != 1 && (tcon & 0x04u) == 0;
    if (low0 || low1) {
      if ((low0 && (tcon & 0x02u) == 0) || (low1 && (tcon & 0x08u) == 0)) return TailState::Full;
      intLevelsHeld = true;
    }
  }
  bool timer2Runs = false;
  if (plan.timer2) {
    const uint8_t t2con = sfr[kT2CON - 0x80u];
    timer2Runs = (t2con & 0x04u) != 0;
    // Counting the T2 pin, timer 2 stands still while the pin is as its
    // latch. (The 8xC504's timer 2 is an 8052's: its clock clears channel
    // flags that nothing on that chip sets.)
    if (ReadPortBit(portPins[1], 1) != lastPinLevel[kLatchT2ex]) return TailState::Full;
    if (timer2Runs && (t2con & 0x02u) != 0 && ReadPortBit(portPins[1], 0) != lastPinLevel[kLatchT2])
      return TailState::Full;
  }
  if (!plan.unitsIdle) return TailState::Units;
  if ((sfr[kTCON - 0x80u] & (plan.oneTimer ? 0x10u : 0x50u)) == 0 && !timer2Runs)
    return txBusy ? TailState::Full : TailState::TimersStopped;
  return TailState::TimersRun;
}

// The common tail of a fast run, decided before anything is written. On a
// chip with units (state Units: a PCA, capture/compare unit, PWM, watchdog,
// A/D converter, compare timers or further inputs) the units count in bulk
// up to their next event, which is the full tail's, and the timers with
// them or, where the horizon cannot count them (ownTimers), on the path
// below. Otherwise: no unit that acts at every step, the INT inputs and their latches high,
// timers 0 and 1 either off or counting machine cycles in modes 0 to 2, an
// 8052's timer 2 off or counting machine cycles up without reaching its
// overflow, and a transmission in mode 1 or 3 on timer 1's baud clock that
// does not end in this step; QuietTailState has tested what only the full
// step changes and found `state`. Then the tail is the parity, the bank,
// the cycle count, the counts of the running timers with their overflows
// (the flags, the notes of the response time, the carries to the baud
// clock: a reload period of one cycle, TH1 = 0xFF, gives a carry every
// cycle and stays here) and the transmitter's bit times, as Peripherals
// gives them; false, with nothing changed, for any other case.
[[gnu::always_inline]] inline bool TSimStep::QuickTail(uint8_t cycles, const QuickTailPlan& plan, TailState state,
                                                       TimerHorizon& horizon, TMemoryAcc& core, uint8_t* sfr,
                                                       FastRegisters& regs) {
  if (state == TailState::Full) return false;
  // Tested again only after the step's own path (its host accesses, a
  // failed one giving the tail's reads their placeholders, as Peripherals
  // has them) and after a write to the INT pins' port latch: the pins'
  // levels (PinLevels on the arrays, the host's image and the latch) as
  // their edge latches hold them, so the inputs sample no edge.
  if (core.pinsStale != 0) {
    if (core.accessError != EC_OK) return false;
    const uint8_t levels = *plan.pins & *plan.latch;
    if (ReadPortBit(levels, plan.int0Bit) != core.lastPinLevel[kLatchInt0] ||
        ReadPortBit(levels, plan.int1Bit) != core.lastPinLevel[kLatchInt1])
      return false;
    core.pinsStale = 0;
  }
  auto at = [sfr](uint8_t address) { return sfr[address - 0x80u]; };
  if (state == TailState::TimersStopped) {
    BankCycles(sfr, regs.cycles, regs.bank, cycles);
    return true;
  }
  if (HorizonTail(cycles, horizon, core, sfr, regs)) return true;
  // On a unit chip the timers take this path only beside the units' own
  // horizon (ownTimers: a short reload period, a timer the horizon cannot
  // count), which the step must leave before its end.
  const bool units = state == TailState::Units;
  if (units && (!horizon.ownTimers || !UnitsWithin(cycles, horizon, core)))
    return (core.unitsStale != 0 || horizon.steps == 0) && ReplannedTail(cycles, plan, state, horizon, core, sfr, regs);
  // The one-timer chips' timer (16 bits, reloaded at its overflow) counts
  // in the horizon only.
  if (plan.oneTimer) return false;
  // Past the horizon: the next is planned after this step's counts.
  if (!units) horizon.cycles = 0;
  const uint8_t tcon = at(kTCON);
  struct Count {
    bool runs;
    uint8_t low, high;
    bool highChanged;
    unsigned carries;    // overflows in this step, 0 for none
    unsigned carryTick;  // the tick of the step at which TL carried
  } counts[2];  // filled only where the timers run
  bool timer2Counts = false;
  unsigned timer2Value = 0;
  unsigned timer2Carries = 0;  // its overflows as a baud clock
  unsigned baudEvents = 0;  // timer 1's carries in mode 2, the baud clock's input
  bool serial = false;      // the baud clock or a transmission moves
  uint16_t bitTimes = 0;
  uint8_t divider = 0;
  {
    const uint8_t tmod = at(kTMOD);
    // One timer's count, its index a constant so that each is code of its own.
    auto countTimer = [&](auto indexConstant) __attribute__((always_inline)) {
      constexpr unsigned index = decltype(indexConstant)::value;
      Count& c = counts[index];
      c = Count{false, 0, 0, false, 0, 0};
      if ((tcon & (index == 0 ? 0x10u : 0x40u)) == 0) return true;
      const unsigned control = tmod >> (4 * index);
      if ((control & 0x0Cu) != 0) {  // gated or counting pin edges
        const TimerInput input = GatedOrCounting(plan, control, index);
        if (input == TimerInput::Stands) return true;
        if (input == TimerInput::Step) return false;
      }
      const uint8_t low = at(index == 0 ? kTL0 : kTL1), high = at(index == 0 ? kTH0 : kTH1);
      c.runs = true;
      c.high = high;
      switch (control & 3u) {
        case 0: {  // 13 bits: five of TL, eight of TH
          const unsigned sum = (low + cycles) & 0xFFu;
          c.carryTick = low < 32 ? 32u - low : 1u;
          if (sum > 31) {
            c.low = static_cast<uint8_t>(sum & 0x1Fu);
            c.high = static_cast<uint8_t>(high + 1);
            c.carries = c.high == 0 ? 1 : 0;
          } else {
            c.low = static_cast<uint8_t>(sum);
          }
          break;
        }
        case 1: {
          const unsigned sum = low + cycles;
          c.carryTick = 0x100u - low;
          if (sum > 0xFFu) {
            c.high = static_cast<uint8_t>(high + 1);
            c.carries = c.high == 0 ? 1 : 0;
          }
          c.low = static_cast<uint8_t>(sum);
          break;
        }
        case 2: {
          // Each carry reloads from TH; the rest of the ticks count on.
          const unsigned sum = low + cycles;
          c.carryTick = 0x100u - low;
          if (sum > 0xFFu) {
            const unsigned period = 0x100u - high, beyond = sum - 0x100u;
            c.carries = 1 + beyond / period;
            c.low = static_cast<uint8_t>(high + beyond % period);
            if (index == 1) baudEvents = c.carries;
          } else {
            c.low = static_cast<uint8_t>(sum);
          }
          break;
        }
        default:
          if (index == 0) return false;  // timer 0 in mode 3 counts both halves
          c.runs = false;                // timer 1 in mode 3 holds its count
          break;
      }
      c.highChanged = c.high != high;
      return true;
    };
    if (!countTimer(std::integral_constant<unsigned, 0>{}) || !countTimer(std::integral_constant<unsigned, 1>{}))
      return false;
    // Timer 0's carries may clock the PCA: its step is the full tail's.
    if (units && plan.pca && counts[0].carries != 0) return false;
    if (plan.timer2) {
      // An overflow with its flag (and reload) is the full step's, as is
      // the clock output; as a baud clock each carry reloads from RCAP2.
      const unsigned value = static_cast<unsigned>(at(kTH2)) << 8 | at(kTL2);
      switch (Timer2CountOf(at(kT2CON), at(kT2MOD), ReadPortBit(core.portPins[1], 1))) {
        case Timer2Count::Off:
        case Timer2Count::Pin:  // no edge (QuietTailState)
          break;
        case Timer2Count::Other: return false;
        case Timer2Count::Clock:
          timer2Value = value + cycles * 6u;
          if (timer2Value > 0xFFFFu) return false;
          timer2Counts = true;
          break;
        case Timer2Count::Up:
          timer2Value = value + cycles;
          if (timer2Value > 0xFFFFu) return false;
          timer2Counts = true;
          break;
        case Timer2Count::Down:
          if (value < cycles) return false;
          timer2Value = value - cycles;
          timer2Counts = true;
          break;
        case Timer2Count::Baud: {
          timer2Value = value + cycles * 6u;
          if (timer2Value > 0xFFFFu) {
            const unsigned reload = static_cast<unsigned>(at(kRCAP2H)) << 8 | at(kRCAP2L);
            const unsigned period = 0x10000u - reload, beyond = timer2Value - 0x10000u;
            timer2Carries = 1 + beyond / period;
            timer2Value = reload + beyond % period;
          }
          timer2Counts = true;
          break;
        }
      }
    }
    // The serial port's divide-by-16 (32 without SMOD on timer 1) counter
    // takes every carry of its baud clock, timer 1 or, with TCLK, timer 2;
    // a transmission in mode 1 or 3 counts its rollovers as bit times, and
    // the step that ends it is the full step's.
    // (The shared state through `core`: a member of the virtual base
    // reached through this object costs a look-up of its offset.)
    const bool tclk = plan.timer2Baud && (at(kT2CON) & 0x10u) != 0;
    if (tclk) baudEvents = timer2Carries;
    if (baudEvents != 0 || core.txBusy) {
      serial = true;
      bitTimes = core.txBitTimes;
      divider = core.baudDivider;
      const unsigned divide = tclk || (at(kPCON) & 0x80u) != 0 ? 16u : 32u;
      const unsigned rollovers = ((divider & (divide - 1u)) + baudEvents) / divide;
      divider = static_cast<uint8_t>((divider + baudEvents) & 31u);
      if (core.txBusy) {
        const unsigned mode = at(kSCON) >> 6;
        if (mode == 0 || mode == 2) return false;
        bitTimes = static_cast<uint16_t>(bitTimes + rollovers);
        if (bitTimes >= (mode == 1 ? 10u : 11u)) return false;
      }
    }
  }
  BankCycles(sfr, regs.cycles, regs.bank, cycles);
  if (units) AdvanceHorizon(cycles, horizon);
  // WriteRByteMem on the arrays (the view holds every SFR, no error latched).
  auto put = [&](uint8_t address, uint8_t value) __attribute__((always_inline)) {
    sfr[address - 0x80u] = value;
    if (core.directView->watched[address] & TDirectView::kWatchPoll) core.pollStale = 1;
  };
  stepCycles = cycles;
  bool noted = false;
  auto commitTimer = [&](auto indexConstant) __attribute__((always_inline)) {
    constexpr unsigned index = decltype(indexConstant)::value;
    const Count& c = counts[index];
    if (!c.runs) return;
    put(index == 0 ? kTL0 : kTL1, c.low);
    if (c.highChanged) put(index == 0 ? kTH0 : kTH1, c.high);
    if (c.carries == 0) return;
    // The overflow flag, noted for the response time as the full step notes it.
    constexpr uint8_t flag = index == 0 ? 0x20u : 0x80u;
    if ((at(kTCON) & flag) == 0) put(kTCON, static_cast<uint8_t>(at(kTCON) | flag));
    if (!noted) {
      lateCount = earlyCount = 0;
      noted = true;
    }
    NoteTimerFlag(index == 0 ? 0x8D : 0x8F, c.carryTick);
    if (index == 0) core.timer0Overflowed = static_cast<int32_t>(c.carries);
  };
  commitTimer(std::integral_constant<unsigned, 0>{});
  commitTimer(std::integral_constant<unsigned, 1>{});
  if (noted) timerFlagsAt = regs.cycles;
  if (timer2Counts) {
    put(kTL2, static_cast<uint8_t>(timer2Value));
    put(kTH2, static_cast<uint8_t>(timer2Value >> 8));
  }
  if (serial) {
    core.baudDivider = divider;
    core.txBitTimes = bitTimes;
  }
  if (horizon.worthwhile) PlanTimerHorizon(plan, state, horizon);  // past an overflow: the next one
  return true;
}

// A write of the program to an SFR a unit's plan read (only a unit chip,
// whose state is Units, has such SFRs): planned again from the state the
// instruction left, which is the state this tail starts from; where a unit
// acts in this step the plan gives no horizon and the tail is the full one.
// Where only the A/D converter's SFRs were written, only its part of the
// horizon, which bounds nothing else, is planned again (callgrind, the
// 8xC562's converter restarted by its interrupt: a whole plan was 285 host
// instructions). (Out of the quick tail's path: a test of unitsStale at
// every tail cost 1.4 host instructions a simulated instruction on the PCA
// and 80C552 kinds.)
// With nothing written, the horizon's steps are used up: where that is the
// step in which the 80C552 family's PWM prescaler (0 in 0xFE) reaches 255,
// the step takes the horizon's counts (the prescaler's wraps to 0, as the
// step sets it), clocks the PWM counter (ClockPwm, whose counter and
// outputs no other unit reads) and plans the next period (callgrind, the
// 8xC562's converter: the full tail and the plan every 256th step were
// ~3 host instructions a simulated one); any other bound is the full tail's.
[[gnu::noinline]] bool TSimStep::ReplannedTail(uint8_t cycles, const QuickTailPlan& plan, TailState state,
                                               TimerHorizon& horizon, TMemoryAcc& core, uint8_t* sfr,
                                               FastRegisters& regs) {
  if (core.unitsStale == 0) {
    const ChipTraits& chip = CurrentChipTraits();
    if (!horizon.units || horizon.ownTimers || chip.pwmKind != 2 || chip.compareTimerKind != 0 ||
        horizon.stepByte != &gGlimmer.pwmPrescale || gGlimmer.pwmPrescale != 255 || sfr[0xFE - 0x80u] != 0)
      return false;
    horizon.steps = 1;
    if (!HorizonTail(cycles, horizon, core, sfr, regs)) {
      horizon.steps = 0;
      return false;
    }
    ClockPwm(chip);
    PlanTimerHorizon(plan, state, horizon);
    return true;
  }
  if (core.unitsStale == 2 && horizon.units) {
    core.unitsStale = 0;
    PlanConverter(CurrentChipTraits(), horizon);
  } else {
    PlanTimerHorizon(plan, state, horizon);
  }
  return QuickTail(cycles, plan, state, horizon, core, sfr, regs);
}

// A gate on the INT pins is as their edge latches hold it wherever the
// quick tail runs (it tests the levels against them); on a chip whose INT
// pins are elsewhere (8xC752, 8xC366) the gates P3.2 and P3.3 are read
// from the host's image and the P3 latch, which the units' plan watches
// (those chips have units). A T0 or T1 count input is the host's pin
// image, which stands through a fast run, so without an edge pending the
// count stands, in mode 3 both halves.
TSimStep::TimerInput TSimStep::GatedOrCounting(const QuickTailPlan& plan, unsigned control, unsigned index) const {
  if ((control & 0x0Cu) == 0) return TimerInput::Cycles;
  if ((control & 0x08u) != 0) {
    int level;
    if (plan.gatesOnIntPins) {
      level = lastPinLevel[index == 0 ? kLatchInt0 : kLatchInt1];
    } else if (!plan.unitsIdle) {
      level = ReadPortBit(portPins[3] & directView->sfr.bytes[kP3 - 0x80u], index == 0 ? 2 : 3);
    } else {
      return TimerInput::Step;
    }
    if (level == 0) return TimerInput::Stands;
  }
  if ((control & 0x04u) == 0) return TimerInput::Cycles;
  const int pin = ReadPortBit(portPins[3], index == 0 ? 4 : 5);
  return lastPinLevel[index == 0 ? kLatchT0 : kLatchT1] == pin ? TimerInput::Stands : TimerInput::Step;
}

namespace {
// A plan that gives no horizon leaves none.
template <class Horizon>
[[gnu::always_inline]] inline void NoHorizon(Horizon& h) {
  h = Horizon{};
}
// A plan starts from the members' defaults, the counters left unset (a
// plan fills those it counts).
template <class Horizon>
[[gnu::always_inline]] inline void FreshHorizon(Horizon& h) {
  static_assert(std::is_trivially_destructible_v<Horizon>);
  ::new (static_cast<void*>(&h)) Horizon;
}
}  // namespace

// In place: the horizon, some 270 bytes, was returned and copied twice a
// plan (callgrind, the timer 0 kind: PlanTimerCounts 213 host
// instructions a call).
void TSimStep::PlanTimerHorizon(const QuickTailPlan& plan, TailState state, TimerHorizon& h) {
  unitsStale = 0;
  if (state != TailState::TimersRun && state != TailState::Units) {
    h = TimerHorizon{};
    return;
  }
  PlanTimerCounts(plan, h);
  if (state != TailState::Units) return;
  if (!h.worthwhile) {
    // The timers take QuickTail's own path at each step, the units count
    // in bulk beside them.
    h = TimerHorizon{};
    h.cycles = 1u << 30;
    h.ownTimers = true;
  }
  if (!PlanUnitHorizon(h)) {
    h = TimerHorizon{};
    return;
  }
  // A slow count beside a reload counter takes the loop's path.
  h.unitsInBulk = !h.ownTimers && !(h.slowPrescale != nullptr && h.reload.low != nullptr);
  if (h.unitsInBulk) MarkLazyCounts(h);
}

// The SFRs of the horizon's counts, for a stretch on a units' horizon (the
// others live in the simulator's own state, which no instruction reads).
// None is bit-addressable (TL0-TH1, TL2/TH2, CL/CH, TML2/TMH2), so the
// stretch's bit instructions read none of them.
void TSimStep::MarkLazyCounts(TimerHorizon& h) const {
  const uintptr_t first = reinterpret_cast<uintptr_t>(directView->sfr.bytes);
  auto mark = [&](const uint8_t* byte) {
    const uintptr_t at = reinterpret_cast<uintptr_t>(byte);
    if (byte == nullptr || at < first || at - first >= 0x80u) return;
    const unsigned offset = static_cast<unsigned>(at - first);  // SFR 0x80 + offset
    h.lazy[offset >> 6] |= uint64_t{1} << (offset & 63u);
  };
  for (unsigned k = 0; k < h.count; ++k) {
    mark(h.counter[k].low);
    mark(h.counter[k].high);
  }
  if (h.slowPrescale != nullptr) {
    mark(h.slow.low);
    mark(h.slow.high);
  }
  mark(h.reload.low);
  mark(h.reload.high);
}

void TSimStep::PlanTimerCounts(const QuickTailPlan& plan, TimerHorizon& h) {
  FreshHorizon(h);
  uint8_t* const sfr = directView->sfr.bytes;  // SFR 0x80 first (RunFast checked)
  const uint8_t* const watched = directView->watched;
  auto at = [sfr](uint8_t address) { return sfr[address - 0x80u]; };
  uint32_t cycles = 1u << 30;
  bool worthwhile = true;
  auto counter = [&](uint8_t lowAddress, uint8_t highAddress, unsigned limit, bool withHigh) {
    TimerHorizon::Counter& c = h.counter[h.count++];
    c.low = sfr + (lowAddress - 0x80u);
    c.high = withHigh ? sfr + (highAddress - 0x80u) : nullptr;
    c.limit = limit;
    c.rate = 1;
    return ((watched[lowAddress] | watched[highAddress]) & TDirectView::kWatchPoll) == 0;
  };
  auto unpolled = [watched](uint8_t lowAddress, uint8_t highAddress) {
    return ((watched[lowAddress] | watched[highAddress]) & TDirectView::kWatchPoll) == 0;
  };
  // A reload period of a few cycles: the reload counter takes its carries.
  auto reloadCounter = [&](unsigned index, unsigned period, bool sixteen) {
    TimerHorizon::Reload& r = h.reload;
    r.low = sfr + ((index == 0 ? kTL0 : kTL1) - 0x80u);
    r.high = sfr + ((index == 0 ? kTH0 : kTH1) - 0x80u);
    r.period = static_cast<uint8_t>(period);
    r.index = static_cast<uint8_t>(index);
    r.flagMask = index == 0 ? 0x20u : 0x80u;
    r.flagBit = index == 0 ? 0x8Du : 0x8Fu;
    r.sixteen = sixteen;
    // With TCLK timer 2 is the baud clock.
    r.baud = index == 1 && !(plan.timer2Baud && (at(kT2CON) & 0x10u) != 0);
    const bool smod = (at(kPCON) & 0x80u) != 0;
    r.divideMask = smod ? 15 : 31;
    r.divideShift = smod ? 4 : 5;
  };
  const uint8_t tcon = at(kTCON), tmod = at(kTMOD);
  if (plan.oneTimer) {
    // The one timer counts 16 bits up to its overflow, which reloads it
    // from 0x8B/0x8D (the full tail's, or the reload counter's for a
    // period of a few cycles); its gate and counter bits are TCON's.
    if (txBusy) return NoHorizon(h);  // the transmitter's modes 0 and 2 count machine cycles
    const TimerInput input = (tcon & 0x10u) != 0 ? GatedOrCounting(plan, tcon & 0x0Cu, 0) : TimerInput::Stands;
    if (input == TimerInput::Step) return NoHorizon(h);
    if (input == TimerInput::Cycles) {
      if (!unpolled(kTL0, kTH0)) return NoHorizon(h);
      const unsigned reload = static_cast<unsigned>(at(0x8D)) << 8 | at(0x8B);
      if (0x10000u - reload < 16) {
        reloadCounter(0, 0x10000u - reload, true);
      } else {
        counter(kTL0, kTH0, 256, true);
        cycles = std::min(cycles, 0x10000u - (static_cast<unsigned>(at(kTH0)) << 8 | at(kTL0)));
      }
    }
    h.cycles = cycles;
    h.worthwhile = true;
    return;
  }
  for (unsigned index = 0; index < 2; ++index) {
    if ((tcon & (index == 0 ? 0x10u : 0x40u)) == 0) continue;
    const unsigned control = tmod >> (4 * index);
    const TimerInput input = GatedOrCounting(plan, control, index);
    if (input == TimerInput::Step) return NoHorizon(h);
    if (input == TimerInput::Stands) continue;
    const uint8_t lowAddress = index == 0 ? kTL0 : kTL1, highAddress = index == 0 ? kTH0 : kTH1;
    const unsigned low = at(lowAddress), high = at(highAddress);
    bool counted = true;
    switch (control & 3u) {
      case 0:  // 13 bits; TL's upper bits set take QuickTail's own path
        if (low >= 32) return NoHorizon(h);
        counted = counter(lowAddress, highAddress, 32, true);
        cycles = std::min(cycles, 0x2000u - (high << 5 | low));
        break;
      case 1:
        counted = counter(lowAddress, highAddress, 256, true);
        cycles = std::min(cycles, 0x10000u - (high << 8 | low));
        break;
      case 2:
        if (0x100u - high < 16) {
          // A reload period of a few cycles would end the horizon at nearly
          // every step: the reload counter takes one such timer's carries,
          // except timer 0's where they may clock the PCA.
          if (h.reload.low != nullptr || (index == 0 && plan.pca)) {
            worthwhile = false;
            break;
          }
          counted = unpolled(lowAddress, highAddress);
          reloadCounter(index, 0x100u - high, false);
          break;
        }
        counted = counter(lowAddress, highAddress, 256, false);
        cycles = std::min(cycles, 0x100u - low);
        break;
      default:
        if (index == 1) break;  // timer 1 in mode 3 holds its count
        // Timer 0's halves count the same ticks, each to its own carry.
        counted = counter(kTL0, kTL0, 256, false) && counter(kTH0, kTH0, 256, false);
        cycles = std::min({cycles, 0x100u - low, 0x100u - high});
        break;
    }
    if (!counted) return NoHorizon(h);
  }
  if (plan.timer2) {
    const uint8_t t2mod = at(kT2MOD);
    const unsigned value = static_cast<unsigned>(at(kTH2)) << 8 | at(kTL2);
    const Timer2Count mode = Timer2CountOf(at(kT2CON), t2mod, ReadPortBit(portPins[1], 1));
    switch (mode) {
      case Timer2Count::Off:
      case Timer2Count::Pin:  // no edge (QuietTailState): the count stands
        break;
      case Timer2Count::Other: return NoHorizon(h);
      case Timer2Count::Up:
        if (!counter(kTL2, kTH2, 256, true)) return NoHorizon(h);
        cycles = std::min(cycles, 0x10000u - value);
        break;
      case Timer2Count::Down:
        if (((watched[kTL2] | watched[kTH2]) & TDirectView::kWatchPoll) != 0) return NoHorizon(h);
        h.downLow = sfr + (kTL2 - 0x80u);
        h.downHigh = sfr + (kTH2 - 0x80u);
        cycles = std::min(cycles, value + 1);
        break;
      case Timer2Count::Baud:
      case Timer2Count::Clock: {
        if (!counter(kTL2, kTH2, 256, true)) return NoHorizon(h);
        h.counter[h.count - 1].rate = 6;
        cycles = std::min(cycles, (0x10000u - value + 5) / 6);
        const unsigned reload = static_cast<unsigned>(at(kRCAP2H)) << 8 | at(kRCAP2L);
        if (0x10000u - reload < 96) worthwhile = false;  // a baud clock of a few cycles
        break;
      }
    }
    if (mode != Timer2Count::Off) {
      h.watchT2mod = true;
      h.t2mod = static_cast<uint8_t>(t2mod & 0x03u);
    }
  }
  if (txBusy) {
    // No carry of timer 1 comes before the horizon, or the reload counter
    // takes them: the bit times stay, or grow short of the transmission's
    // end, if the mode stays one the tail counts them in.
    const unsigned mode = at(kSCON) >> 6;
    if (mode == 0 || mode == 2 || baudDivider > 31 ||
        txBitTimes >= (mode == 1 ? 10u : 11u))
      return NoHorizon(h);
    h.watchScon = true;
    h.sconMode = static_cast<uint8_t>(at(kSCON) & 0xC0u);
    if (h.reload.baud) h.reload.endBits = mode == 1 ? 10 : 11;
  }
  // A reload period of a few cycles would end the horizon at nearly every
  // step: QuickTail's own path counts such a timer.
  if (!worthwhile) return NoHorizon(h);
  h.cycles = cycles;
  h.worthwhile = true;
  return;
}

[[gnu::always_inline]] inline bool TSimStep::HorizonTail(uint8_t cycles, TimerHorizon& horizon, TMemoryAcc& core,
                                                         uint8_t* sfr, FastRegisters& regs) {
  if (horizon.cycles <= cycles) return false;
  if (horizon.watchScon && (sfr[kSCON - 0x80u] & 0xC0u) != horizon.sconMode) return false;
  if (horizon.watchT2mod && (sfr[kT2MOD - 0x80u] & 0x03u) != horizon.t2mod) return false;
  if (horizon.units && (horizon.ownTimers || !UnitsWithin(cycles, horizon, core))) return false;
  ReloadStep reload;
  if (horizon.reload.low != nullptr && !PlanReloadStep(cycles, horizon.reload, core, reload)) return false;
  AdvanceHorizon(cycles, horizon);
  BankCycles(sfr, regs.cycles, regs.bank, cycles);
  stepCycles = cycles;
  if (horizon.reload.low != nullptr) CommitReloadStep(horizon.reload, reload, core, sfr, regs.cycles);
  return true;
}

// As ClockTimer counts a step: in mode 2 the first carry after 256 - TL
// ticks, then one every period, the rest counting on from the reload; the
// one-timer chips' 16-bit count reloads at its overflow, the rest of the
// step's ticks dropped.
[[gnu::always_inline]] inline bool TSimStep::PlanReloadStep(uint8_t cycles, const TimerHorizon::Reload& reload,
                                                            const TMemoryAcc& core, ReloadStep& step) {
  const uint8_t low = *reload.low, high = *reload.high;
  const unsigned sum = low + cycles;
  step.high = high;
  step.carries = 0;
  if (sum <= 0xFFu) {
    step.low = static_cast<uint8_t>(sum);
    return true;
  }
  step.carryTick = 0x100u - low;
  if (reload.sixteen) {
    step.low = static_cast<uint8_t>(sum);
    step.high = static_cast<uint8_t>(high + 1);
    step.carries = step.high == 0 ? 1 : 0;
    return true;
  }
  const unsigned beyond = sum - 0x100u;
  step.carries = 1 + beyond / reload.period;
  step.low = static_cast<uint8_t>(high + beyond % reload.period);
  if (!reload.baud) return true;
  // The serial port's divide-by-16 (32) counter takes every carry; a
  // transmission counts its rollovers as bit times.
  const uint8_t divider = core.baudDivider;
  const unsigned rollovers = ((divider & reload.divideMask) + step.carries) >> reload.divideShift;
  step.divider = static_cast<uint8_t>((divider + step.carries) & 31u);
  step.bitTimes = static_cast<uint16_t>(core.txBitTimes + rollovers);
  return reload.endBits == 0 || step.bitTimes < reload.endBits;
}

[[gnu::always_inline]] inline void TSimStep::CommitReloadStep(const TimerHorizon::Reload& reload,
                                                              const ReloadStep& step, TMemoryAcc& core,
                                                              uint8_t* sfr, uint32_t cyclesNow) {
  // The count's bytes are no poll's (the plan tested it).
  if (step.carries == 0) {
    *reload.low = step.low;
    if (step.high != *reload.high) *reload.high = step.high;
    return;
  }
  if (reload.sixteen) {
    // The overflow reloads the count from 0x8B/0x8D.
    *reload.low = sfr[0x8B - 0x80u];
    *reload.high = sfr[0x8D - 0x80u];
  } else {
    *reload.low = step.low;
  }
  // The overflow flag, noted for the response time as the full step notes it.
  uint8_t& tcon = sfr[kTCON - 0x80u];
  if ((tcon & reload.flagMask) == 0) {
    tcon = static_cast<uint8_t>(tcon | reload.flagMask);
    if (core.directView->watched[kTCON] & TDirectView::kWatchPoll) core.pollStale = 1;
  }
  lateCount = earlyCount = 0;
  NoteTimerFlag(reload.flagBit, step.carryTick);
  timerFlagsAt = cyclesNow;
  if (reload.index == 0) core.timer0Overflowed = static_cast<int32_t>(step.carries);
  if (reload.baud) {
    core.baudDivider = step.divider;
    if (core.txBusy) core.txBitTimes = step.bitTimes;
  }
}

[[gnu::always_inline]] inline bool TSimStep::UnitsWithin(uint8_t cycles, const TimerHorizon& horizon,
                                                         const TMemoryAcc& core) {
  return horizon.cycles > cycles && horizon.steps != 0 && core.unitsStale == 0;
}

[[gnu::always_inline]] inline void TSimStep::AdvanceHorizon(uint8_t cycles, TimerHorizon& horizon) {
  auto advance = [cycles](const TimerHorizon::Counter& c) __attribute__((always_inline)) {
    const unsigned value = *c.low + cycles * c.rate;
    if (c.high != nullptr && value >= c.limit) {
      *c.low = static_cast<uint8_t>(value - c.limit);
      ++*c.high;
    } else {
      *c.low = static_cast<uint8_t>(value);
    }
  };
  if (horizon.units) {
    --horizon.steps;
    // One test for the counts most horizons lack (callgrind, the 80C515's
    // timer 2 at half rate: their tests were 12 host instructions a step).
    if (horizon.perStep) {
      if (horizon.wide != nullptr) *horizon.wide = static_cast<uint16_t>(*horizon.wide + cycles);
      if (horizon.stepWord != nullptr) ++*horizon.stepWord;
      if (horizon.stepByte != nullptr) ++*horizon.stepByte;
      if (horizon.adcCycles != nullptr) {
        if (*horizon.adcCycles >= horizon.adcThreshold) AdcEvent(cycles, horizon);
        else *horizon.adcCycles = static_cast<uint8_t>(*horizon.adcCycles + cycles);
      }
    }
    if (horizon.slowPrescale != nullptr && ++*horizon.slowPrescale >= horizon.slowPeriod) {
      *horizon.slowPrescale = 0;
      advance(horizon.slow);
    }
  }
  horizon.cycles -= cycles;
  if (horizon.downLow != nullptr) {
    if (*horizon.downLow < cycles) --*horizon.downHigh;
    *horizon.downLow = static_cast<uint8_t>(*horizon.downLow - cycles);
  }
  for (unsigned i = 0; i < horizon.count; ++i) advance(horizon.counter[i]);
}


template <int kStretch>
[[gnu::always_inline]] inline bool TSimProtocol::FastInstruction(uint8_t opcode, const uint8_t* code,
                                                                  uint32_t& next, bool secondDptr,
                                                                  TMemoryAcc& core, const TDirectView& view,
                                                                  FastArrays arrays, uint8_t bank) {
  const uint8_t op1 = code[1], op2 = code[2];
  uint8_t* const data = arrays.data;
  const uint32_t dataSize = arrays.dataSize;
  uint8_t* const sfr = arrays.sfr;
  uint8_t& acc = sfr[kACC - 0x80];
  uint8_t& psw = sfr[kPSW - 0x80];
  auto markSfr = [&](uint8_t address) __attribute__((always_inline)) {
    if (const uint8_t watch = view.watched[address]) {
      if (watch & TDirectView::kWatchPoll) core.pollStale = 1;
      if (watch & TDirectView::kWatchUnits) core.unitsStale |= 1;
      if (watch & TDirectView::kWatchConverter) core.unitsStale |= 2;
      if (watch & TDirectView::kWatchPins) core.pinsStale = 1;
    }
  };
  // The marks of the program's write of an SFR that held `old`: the poll,
  // and the A/D converter's part of the units' plan, are stale only where
  // a bit they read changed (callgrind, the 8xC562's converter restarted
  // by its interrupt: the handler's second ADCON write, which sets ADCS
  // alone, cost a poll of ~230 host instructions, the first, which clears
  // ADCI with no conversion planned before or after, a replan of ~160).
  // Any write of IE or IP holds back the next call whatever it writes
  // (TakenRequests), which a poll blocked by a level in service must see.
  auto markWrite = [&](uint8_t address, uint8_t old) __attribute__((always_inline)) {
    if (const uint8_t watch = view.watched[address]) {
      const uint8_t now = sfr[address - 0x80];
      if ((watch & TDirectView::kWatchPoll) &&
          (((old ^ now) & view.pollBits[address]) != 0 || address == kIE || address == kIP))
        core.pollStale = 1;
      if (watch & TDirectView::kWatchUnits) core.unitsStale |= 1;
      if ((watch & TDirectView::kWatchConverter) && ConverterPlanChanges(core, address, old, now))
        core.unitsStale |= 2;
      if (watch & TDirectView::kWatchPins) core.pinsStale = 1;
    }
  };
  auto setAcc = [&](uint8_t value) __attribute__((always_inline)) {
    acc = value;
    markSfr(kACC);
  };
  auto setCarry = [&](bool carry) __attribute__((always_inline)) {
    psw = static_cast<uint8_t>(carry ? psw | 0x80u : psw & 0x7Fu);
    markSfr(kPSW);
  };
  // A direct operand's byte, or null where the view does not hold it.
  // PSW read as a byte or a bit gets its parity flag first (PutParity).
  auto direct = [&](uint8_t address) __attribute__((always_inline)) -> uint8_t* {
    if (address >= 0x80) {
      if constexpr (kStretch == kInUnitsStretch) {
        if ((arrays.lazy[(address >> 6) & 1u] >> (address & 63u) & 1u) != 0) return nullptr;
      } else if (kStretch && IsCountRegister(address)) {
        return nullptr;
      }
      if (address == kPSW) PutParity(sfr);
      return sfr + (address - 0x80);
    }
    return address < dataSize ? data + address : nullptr;
  };
  // The byte of a predicted direct write, null where the step must do it.
  // PCON's idle and power-down bits are written by the step alone: the loop
  // tests them once a stretch.
  auto writable = [&](uint8_t address) __attribute__((always_inline)) -> uint8_t* {
    if (address >= 0x80 && (address == kPCON || !WriteWithoutEffects(address))) return nullptr;
    if (kStretch && (address == kSCON || address == kT2MOD)) return nullptr;
    return direct(address);
  };
  auto afterWrite = [&](uint8_t address, uint8_t old) __attribute__((always_inline)) {
    if (address < 0x80) return;
    markWrite(address, old);
    AfterPredictedWrite(address, CurrentChipTraits());
  };
  // The register bank: in a stretch PSW's, read where a register is (each
  // instruction starts with the bank its predecessor's tail left, and no
  // instruction changes the bank before it reads a register).
  auto bankBase = [&]() __attribute__((always_inline)) -> unsigned { return kStretch ? psw & 0x18u : bank; };
  auto indirect = [&](uint8_t opcodeBit) __attribute__((always_inline)) -> uint8_t* {
    const uint8_t target = data[bankBase() + (opcodeBit & 1u)];
    return target < dataSize ? data + target : nullptr;
  };
  auto reg = [&](uint8_t op) __attribute__((always_inline)) -> uint8_t& { return data[bankBase() + (op & 7u)]; };
  auto relative = [&](uint8_t rel) __attribute__((always_inline)) {
    return next + static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(rel)));
  };
  auto bitByte = [&](uint8_t bit) __attribute__((always_inline)) -> uint8_t& {
    if ((bit & 0xF8u) == kPSW) PutParity(sfr);
    return *view.bitByte[bit];
  };
  auto readBit = [&](uint8_t bit) __attribute__((always_inline)) { return (bitByte(bit) >> (bit & 7u) & 1u) != 0; };
  auto writeBit = [&](uint8_t bit, bool value) __attribute__((always_inline)) {
    uint8_t& byte = bitByte(bit);
    const uint8_t old = byte, mask = static_cast<uint8_t>(1u << (bit & 7u));
    byte = value ? static_cast<uint8_t>(byte | mask) : static_cast<uint8_t>(byte & ~mask);
    if (bit >= 0x80) markWrite(static_cast<uint8_t>(bit & 0xF8u), old);
  };
  // A bit of TCON or T2CON: the step holds its write until the timers counted.
  // In a stretch also SCON's mode bits, which the horizon watches.
  auto timerBit = [&](uint8_t bit) __attribute__((always_inline)) {
    if (kStretch && (bit == 0x9E || bit == 0x9F)) return true;
    return bit >= 0x80 && IsTimerRegister(static_cast<uint8_t>(bit & 0xF8u));
  };
  // The operand of the "A, operand" forms: 4 #data, 5 direct, 6-7 @Ri, 8-F Rn.
  auto source = [&](uint8_t op, uint8_t operand, uint8_t& value) __attribute__((always_inline)) {
    const unsigned form = op & 0x0Fu;
    if (form == 4) {  // the operand's own byte, kept out of memory
      value = operand;
      return true;
    }
    const uint8_t* byte = form >= 8 ? &reg(op) : form >= 6 ? indirect(op) : direct(operand);
    if (byte == nullptr) return false;
    value = *byte;
    return true;
  };
  auto arithmetic = [&](uint8_t op, bool useCarry, bool subtract) __attribute__((always_inline)) {
    uint8_t b;
    if (!source(op, op1, b)) return false;
    const unsigned carry = useCarry ? psw >> 7 : 0u;
    const unsigned a = acc;
    unsigned result;
    bool cy, ac, ov;
    if (subtract) {
      const int diff = static_cast<int>(a) - b - static_cast<int>(carry);
      result = static_cast<unsigned>(diff);
      cy = diff < 0;
      ac = static_cast<int>(a & 0x0Fu) - static_cast<int>(b & 0x0Fu) - static_cast<int>(carry) < 0;
      ov = cy != (static_cast<int>(a & 0x7Fu) - static_cast<int>(b & 0x7Fu) - static_cast<int>(carry) < 0);
    } else {
      result = a + b + carry;
      cy = result > 0xFFu;
      ac = (a & 0x0Fu) + (b & 0x0Fu) + carry > 0x0Fu;
      ov = cy != ((a & 0x7Fu) + (b & 0x7Fu) + carry > 0x7Fu);
    }
    setAcc(static_cast<uint8_t>(result));
    psw = static_cast<uint8_t>((psw & 0x3Bu) | (cy ? 0x80u : 0) | (ac ? 0x40u : 0) | (ov ? 0x04u : 0));
    markSfr(kPSW);
    return true;
  };
  auto logicToA = [&](uint8_t op, int kind) __attribute__((always_inline)) {
    uint8_t b;
    if (!source(op, op1, b)) return false;
    setAcc(static_cast<uint8_t>(kind == 0 ? acc & b : kind == 1 ? acc | b : acc ^ b));
    return true;
  };
  auto logicToDirect = [&](uint8_t op, int kind) __attribute__((always_inline)) {
    uint8_t* byte = writable(op1);
    if (byte == nullptr) return false;
    const uint8_t b = (op & 0x0Fu) == 2 ? acc : op2, old = *byte;
    *byte = static_cast<uint8_t>(kind == 0 ? old & b : kind == 1 ? old | b : old ^ b);
    afterWrite(op1, old);
    return true;
  };
  auto moveToDirect = [&](uint8_t address, uint8_t value) __attribute__((always_inline)) {
    uint8_t* byte = writable(address);
    if (byte == nullptr) return false;
    const uint8_t old = *byte;
    *byte = value;
    afterWrite(address, old);
    return true;
  };
  // INC and DEC: 04 A, 05 direct (predicted), 06-07 @Ri, 08-0F Rn.
  auto step = [&](uint8_t op, int delta) __attribute__((always_inline)) {
    const unsigned form = op & 0x0Fu;
    uint8_t* byte = form >= 8 ? &reg(op) : form >= 6 ? indirect(op) : form == 5 ? writable(op1) : &acc;
    if (byte == nullptr) return false;
    const uint8_t old = *byte;
    *byte = static_cast<uint8_t>(old + delta);
    if (form == 4) markSfr(kACC);
    if (form == 5) afterWrite(op1, old);
    return true;
  };
  // The stack's bytes: the host's data size bounds SP, as StackSpace has it.
  auto stackSize = [&]() __attribute__((always_inline)) {
    return view.dataSize > 0 ? static_cast<uint32_t>(view.dataSize) : 256u;
  };
  auto stackByte = [&](uint8_t address) __attribute__((always_inline)) -> uint8_t* {
    return address < dataSize ? data + address : nullptr;
  };
  auto setSp = [&](uint8_t value) __attribute__((always_inline)) {
    sfr[kSP - 0x80] = value;
    markSfr(kSP);
  };

  switch (opcode) {
    case 0x00: return true;
    case 0x02: next = static_cast<uint32_t>(op1) << 8 | op2; return true;
    case 0x01: case 0x21: case 0x41: case 0x61: case 0x81: case 0xA1: case 0xC1: case 0xE1:
      next = (next & 0xF800u) | ((opcode & 0xE0u) << 3) | op1;
      return true;
    case 0x80: next = relative(op1); return true;
    case 0x60: if (acc == 0) next = relative(op1); return true;
    case 0x70: if (acc != 0) next = relative(op1); return true;
    case 0x40: if (psw & 0x80u) next = relative(op1); return true;
    case 0x50: if (!(psw & 0x80u)) next = relative(op1); return true;
    case 0x20: if (readBit(op1)) next = relative(op2); return true;
    case 0x30: if (!readBit(op1)) next = relative(op2); return true;
    case 0x10:
      if (readBit(op1)) {
        if (timerBit(op1)) return false;
        writeBit(op1, false);
        next = relative(op2);
      }
      return true;
    case 0xB4: case 0xB5: case 0xB6: case 0xB7:
    case 0xB8: case 0xB9: case 0xBA: case 0xBB: case 0xBC: case 0xBD: case 0xBE: case 0xBF: {
      const uint8_t* first = opcode <= 0xB5 ? &acc : opcode <= 0xB7 ? indirect(opcode) : &reg(opcode);
      const uint8_t* second = opcode == 0xB5 ? direct(op1) : &acc;  // a placeholder for #data
      if (first == nullptr || second == nullptr) return false;
      const uint8_t a = *first, b = opcode == 0xB5 ? *second : op1;
      setCarry(a < b);
      if (a != b) next = relative(op2);
      return true;
    }
    case 0xD8: case 0xD9: case 0xDA: case 0xDB: case 0xDC: case 0xDD: case 0xDE: case 0xDF: {
      uint8_t& r = reg(opcode);
      const uint8_t value = r;
      r = static_cast<uint8_t>(value - 1);
      if (value != 1) next = relative(op1);
      return true;
    }
    case 0xD5: {
      uint8_t* byte = writable(op1);
      if (byte == nullptr) return false;
      const uint8_t value = *byte;
      *byte = static_cast<uint8_t>(value - 1);
      afterWrite(op1, value);
      if (value != 1) next = relative(op2);
      return true;
    }
    case 0x04 ... 0x0F: return step(opcode, +1);
    case 0x14 ... 0x1F: return step(opcode, -1);
    case 0x24 ... 0x2F: return arithmetic(opcode, false, false);
    case 0x34 ... 0x3F: return arithmetic(opcode, true, false);
    case 0x94 ... 0x9F: return arithmetic(opcode, true, true);
    case 0x44 ... 0x4F: return logicToA(opcode, 1);
    case 0x54 ... 0x5F: return logicToA(opcode, 0);
    case 0x64 ... 0x6F: return logicToA(opcode, 2);
    case 0x42: case 0x43: return logicToDirect(opcode, 1);
    case 0x52: case 0x53: return logicToDirect(opcode, 0);
    case 0x62: case 0x63: return logicToDirect(opcode, 2);
    case 0x74: setAcc(op1); return true;
    case 0xE5 ... 0xEF: {
      uint8_t value;
      if (!source(opcode, op1, value)) return false;
      setAcc(value);
      return true;
    }
    case 0x78 ... 0x7F: reg(opcode) = op1; return true;
    case 0xF8 ... 0xFF: reg(opcode) = acc; return true;
    case 0xA8 ... 0xAF: {
      const uint8_t* byte = direct(op1);
      if (byte == nullptr) return false;
      reg(opcode) = *byte;
      return true;
    }
    case 0x76: case 0x77: case 0xF6: case 0xF7: case 0xA6: case 0xA7: {
      uint8_t* target = indirect(opcode);
      const uint8_t* value = (opcode & 0xF0u) == 0xA0 ? direct(op1) : &acc;
      if (target == nullptr || value == nullptr) return false;
      *target = (opcode & 0xF0u) == 0x70 ? op1 : *value;
      return true;
    }
    case 0x75: return moveToDirect(op1, op2);
    case 0xF5: return moveToDirect(op1, acc);
    case 0x88 ... 0x8F: return moveToDirect(op1, reg(opcode));
    case 0x85: {
      const uint8_t* from = direct(op1);
      return from != nullptr && moveToDirect(op2, *from);
    }
    case 0xE4: setAcc(0); return true;
    case 0xF4: setAcc(static_cast<uint8_t>(~acc)); return true;
    case 0x23: setAcc(static_cast<uint8_t>(acc << 1 | acc >> 7)); return true;
    case 0x03: setAcc(static_cast<uint8_t>(acc >> 1 | acc << 7)); return true;
    case 0xC4: setAcc(static_cast<uint8_t>(acc << 4 | acc >> 4)); return true;
    case 0x33: {
      const uint8_t a = acc;
      setAcc(static_cast<uint8_t>(a << 1 | psw >> 7));
      setCarry((a >> 7) != 0);
      return true;
    }
    case 0x13: {
      const uint8_t a = acc;
      setAcc(static_cast<uint8_t>(a >> 1 | (psw & 0x80u)));
      setCarry((a & 1u) != 0);
      return true;
    }
    case 0xC3: setCarry(false); return true;
    case 0xD3: setCarry(true); return true;
    case 0xB3: setCarry((psw & 0x80u) == 0); return true;
    case 0xC2: if (timerBit(op1)) return false; writeBit(op1, false); return true;
    case 0xD2: if (timerBit(op1)) return false; writeBit(op1, true); return true;
    case 0xB2: if (timerBit(op1)) return false; writeBit(op1, !readBit(op1)); return true;
    case 0xA2: setCarry(readBit(op1)); return true;
    case 0x92: if (timerBit(op1)) return false; writeBit(op1, (psw & 0x80u) != 0); return true;
    case 0x82: if (!readBit(op1)) setCarry(false); return true;
    case 0xB0: if (readBit(op1)) setCarry(false); return true;
    case 0x72: if (readBit(op1)) setCarry(true); return true;
    case 0xA0: if (!readBit(op1)) setCarry(true); return true;
    case 0xC8 ... 0xCF: {
      uint8_t& r = reg(opcode);
      const uint8_t value = r;
      r = acc;
      setAcc(value);
      return true;
    }
    // MUL AB   A4: B the high byte, OV on a product above 0xFF, CY cleared.
    case 0xA4: {
      uint8_t& b = sfr[kB - 0x80];
      const unsigned product = acc * static_cast<unsigned>(b);
      setAcc(static_cast<uint8_t>(product));
      b = static_cast<uint8_t>(product >> 8);
      markSfr(kB);
      psw = static_cast<uint8_t>((psw & 0x7Bu) | (product > 0xFFu ? 0x04u : 0));
      markSfr(kPSW);
      return true;
    }
    // DIV AB   84: by zero sets OV and leaves A and B; CY cleared.
    case 0x84: {
      uint8_t& b = sfr[kB - 0x80];
      const uint8_t divisor = b;
      if (divisor != 0) {
        const uint8_t a = acc;
        setAcc(static_cast<uint8_t>(a / divisor));
        b = static_cast<uint8_t>(a % divisor);
        markSfr(kB);
      }
      psw = static_cast<uint8_t>((psw & 0x7Bu) | (divisor == 0 ? 0x04u : 0));
      markSfr(kPSW);
      return true;
    }
    // PUSH direct   C0: SP first, then the byte at the new SP.
    case 0xC0: {
      const uint8_t* from = direct(op1);
      if (from == nullptr) return false;
      const uint8_t value = *from;
      const uint8_t sp = static_cast<uint8_t>((sfr[kSP - 0x80] + 1u) % stackSize());
      uint8_t* to = stackByte(sp);
      if (to == nullptr) return false;
      setSp(sp);
      *to = value;
      return true;
    }
    // POP direct   D0: POP SP leaves the popped value in SP.
    case 0xD0: {
      const uint8_t sp = sfr[kSP - 0x80];
      const uint8_t* from = stackByte(sp);
      uint8_t* to = writable(op1);
      if (from == nullptr || to == nullptr) return false;
      const uint8_t old = *to;
      *to = *from;
      afterWrite(op1, old);
      if (op1 != kSP) setSp(static_cast<uint8_t>(((sp - 1u) & 0xFFu) % stackSize()));
      return true;
    }
    // ACALL addr11   aaa1 0001 / LCALL addr16   12: the return address low
    // byte first, and the call trace the host shows.
    case 0x11: case 0x31: case 0x51: case 0x71: case 0x91: case 0xB1: case 0xD1: case 0xF1: case 0x12: {
      const bool isLong = opcode == 0x12;
      const uint32_t target = isLong ? (static_cast<uint32_t>(op1) << 8 | op2)
                                     : ((next & 0xF800u) | ((opcode & 0xE0u) << 3) | op1);
      const uint32_t size = stackSize();
      const uint8_t sp = sfr[kSP - 0x80];
      const uint32_t low = (sp + 1u) % size;
      uint8_t* first = stackByte(static_cast<uint8_t>(low));
      uint8_t* second = stackByte(static_cast<uint8_t>((low + 1u) % size));
      if (first == nullptr || second == nullptr) return false;
      const bool recorded = callDepth < kCallTraceSize;
      if (recorded) callers[callDepth] = static_cast<uint16_t>(next - (isLong ? 3 : 2));
      setSp(static_cast<uint8_t>((sp + 2u) % size));
      *first = static_cast<uint8_t>(next);
      *second = static_cast<uint8_t>(next >> 8);
      if (recorded) {
        callees[callDepth] = static_cast<uint16_t>(target);
        ++callDepth;
      }
      next = target & 0xFFFFu;
      return true;
    }
    // RET   22 (RETI, with its interrupt levels, stays with the step).
    case 0x22: {
      const uint32_t size = stackSize();
      const uint8_t sp = sfr[kSP - 0x80];
      const uint8_t sp1 = static_cast<uint8_t>(((sp - 1u) & 0xFFu) % size);
      const uint8_t* high = stackByte(sp);
      const uint8_t* low = stackByte(sp1);
      if (high == nullptr || low == nullptr) return false;
      setSp(static_cast<uint8_t>(((sp1 - 1u) & 0xFFu) % size));
      if (callDepth > 0) --callDepth;
      next = static_cast<uint32_t>(*high) << 8 | *low;
      return true;
    }
    default: break;
  }
  // The data pointer forms, through the pointer in use: on a chip with a
  // second one, bit 0 of SFR 0x86 selects DPL1/DPH1 (0x84/0x85), as the
  // step reads it; `secondDptr` holds only where the step honours it.
  const uint8_t dpl = static_cast<uint8_t>(kDPL + (secondDptr ? (sfr[0x86 - 0x80] & 1u) << 1 : 0u));
  const uint8_t dph = static_cast<uint8_t>(dpl + 1u);
  const uint32_t dptr = static_cast<uint32_t>(sfr[dph - 0x80] << 8 | sfr[dpl - 0x80]);
  auto setDptr = [&](uint32_t value) __attribute__((always_inline)) {
    sfr[dph - 0x80] = static_cast<uint8_t>(value >> 8);
    sfr[dpl - 0x80] = static_cast<uint8_t>(value);
    markSfr(dph);
    markSfr(dpl);
  };
  switch (opcode) {
    case 0x90: setDptr(static_cast<uint32_t>(op1) << 8 | op2); return true;
    case 0xA3: setDptr(dptr + 1u); return true;
    case 0xE0: {
      const uint8_t* byte = view.xdata.At(dptr);
      if (byte == nullptr) return false;
      setAcc(*byte);
      return true;
    }
    case 0xF0: {
      uint8_t* byte = view.xdata.At(dptr);
      if (byte == nullptr) return false;
      *byte = acc;
      return true;
    }
    case 0x93: {
      const uint8_t* byte = view.code.At(acc + dptr);
      if (byte == nullptr) return false;
      setAcc(*byte);
      return true;
    }
    case 0x73: next = (acc + dptr) & 0xFFFFu; return true;
    default: return false;
  }
}

// A loop of one or two instructions that waits on what no quick tail or
// horizon writes (they write TCON, the timers' counts, the units' counters
// and PSW's parity, which stays with A): SJMP, JZ, JNZ, JC or JNC to
// itself, or JB or JNB to itself on a bit of internal RAM or SCON (TI and
// RI, which the full tail sets); or SJMP back to a JB, JNB, JBC, JZ, JNZ,
// JC or JNC just before it that is not taken now (JBC then writes
// nothing). `at` ran last, `next` follows it. Its instructions must lie
// in the fast run's span and be no stop.
TSimProtocol::Spin TSimProtocol::SpinOf(uint32_t at, uint32_t next, uint8_t opcode, const uint8_t* code,
                                        const TDirectView& view, const uint64_t* stops, uint32_t codeStart,
                                        uint32_t codeSpan) {
  auto safeBit = [](uint8_t bit) { return bit < 0x80 || (bit & 0xF8u) == kSCON; };
  auto bitSet = [&view](uint8_t bit) { return (*view.bitByte[bit] >> (bit & 7u) & 1u) != 0; };
  const uint8_t psw = view.sfr.bytes[kPSW - 0x80u], acc = view.sfr.bytes[kACC - 0x80u];
  auto stop = [stops](uint32_t pc) { return (stops[pc >> 6] >> (pc & 63u) & 1u) != 0; };
  Spin spin;
  if (next == at) {
    switch (opcode) {
      case 0x80: case 0x60: case 0x70: case 0x40: case 0x50: break;
      case 0x20: case 0x30: if (!safeBit(code[1])) return spin; break;
      default: return spin;
    }
    spin.length = 1;
    spin.pcs[0] = at;
    spin.opcodes[0] = opcode;
    return spin;
  }
  if (opcode != 0x80) return spin;
  // The SJMP's target, the instruction just before it.
  const uint32_t target = next;
  if (target - codeStart >= codeSpan || stop(target)) return spin;
  const uint8_t* first = code - (at - target);
  const uint8_t condition = first[0];
  bool taken;
  switch (condition) {
    case 0x20: case 0x10: case 0x30:
      if (at - target != 3 || !safeBit(first[1])) return spin;
      taken = bitSet(first[1]) == (condition != 0x30);
      break;
    case 0x60: case 0x70:
      if (at - target != 2) return spin;
      taken = (acc == 0) == (condition == 0x60);
      break;
    case 0x40: case 0x50:
      if (at - target != 2) return spin;
      taken = ((psw & 0x80u) != 0) == (condition == 0x40);
      break;
    default: return spin;
  }
  if (taken) return spin;
  spin.length = 2;
  spin.pcs[0] = target;
  spin.opcodes[0] = condition;
  spin.pcs[1] = at;
  spin.opcodes[1] = opcode;
  return spin;
}

// The front of the step in a fast run, out of line (the loop's registers
// stay its own): the poll, the requests taken by now, and the entry where
// the step would make one (MakeSimStep's; in a fast run the chip is
// neither idle nor powered down, so the poll wakes nothing).
[[gnu::noinline]] TSimProtocol::PollOutcome TSimProtocol::FastPollEnter(uint8_t ie, uint32_t at,
                                                                         const ChipTraits& chip,
                                                                         const QuickTailPlan& plan, TailState quiet,
                                                                         TimerHorizon& horizon) {
  uint32_t priorityLow = 0, priorityHigh = 0;
  const bool eaSet = (ie & 0x80u) != 0;
  const uint32_t mask = eaSet ? PollSourcesOnView(directView->sfr.bytes, priorityLow, priorityHigh) : 0;
  if (eaSet && mask == 0) pollStale = 0;
  const uint32_t taken = TakenRequests(mask, priorityLow, priorityHigh);
  if (taken == 0 || interruptHold != 0) return PollOutcome::None;
  for (int level = 3; level >= 0; --level) {
    if (levelInService[level] != 0) {
      // An equal or higher level is being served. With no young request
      // the next poll finds the same mask, levels and taken requests
      // unless a polled SFR is written (pollStale) or the step's path runs.
      if (youngRequests != 0) return PollOutcome::None;
      pollStale = 0;
      return PollOutcome::Blocked;
    }
    if (level == 0 || levelRequest[level] != 0) {
      ++levelInService[level];
      // The poll has just read its SFRs: a write of the entry (the flag it
      // clears) marks them stale again, and the loop polls. Every request
      // taken is of this level or lower, so with none young (a young one
      // may be of a higher level, taken once the chip has polled it) and
      // neither shared request flag cleared, the next poll finds the same
      // requests held back by this level.
      pollStale = 0;
      const int32_t i2cTimer = i2cTimerRequest, pwm = pwmRequest;
      ServiceInterrupt(at, taken, priorityLow, priorityHigh);
      lastInstructionPc = kNoInstruction;
      const bool held = youngRequests == 0 && i2cTimer == i2cTimerRequest && pwm == pwmRequest;
      EntryTail(chip, plan, quiet, horizon);
      return held ? PollOutcome::EnteredHeld : PollOutcome::Entered;
    }
  }
  return PollOutcome::None;
}

// The entry writes the stack, SP and the flag it clears (ServiceInterrupt):
// of them QuietTailState reads only the flag of an INT input held low
// (found again), and a flag a units' plan read marks it stale (MarkWatched). So its two cycles are a quick tail's as an
// instruction's would be (callgrind, the 8xC562's converter restarted by
// its interrupt: the full tail and the plan after it were ~900 host
// instructions an entry).
[[gnu::noinline]] void TSimProtocol::EntryTail(const ChipTraits& chip, const QuickTailPlan& plan, TailState quiet,
                                               TimerHorizon& horizon) {
  TMemoryAcc& core = *this;
  FastRegisters regs{cycleCount, core.bankBase};
  // The entry may have cleared the flag of an INT input held low.
  if (intLevelsHeld) quiet = QuietTailState(plan);
  // On a one-timer chip IE1 is also the timer's gate bit (TCON bit 3): an
  // entry that clears it changes how the timer counts, which the horizon
  // planned before it does not know.
  if (!plan.oneTimer && QuickTail(kEntryCycles, plan, quiet, horizon, core, directView->sfr.bytes, regs)) {
    cycleCount = regs.cycles;
    core.bankBase = regs.bank;
    return;
  }
  PeripheralsFor(kEntryCycles, chip);
  core.pinsStale = 1;
  PlanTimerHorizon(plan, QuietTailState(plan), horizon);
}

// RET's pops (FastInstruction) with RETI's levels and hold (DoRet): it
// writes SP alone, which no plan reads. (Callgrind, the 8xC562's converter
// restarted by its interrupt: RETI through the step's instruction path was
// ~225 host instructions.)
[[gnu::noinline]] bool TSimProtocol::FastReti(uint32_t& next, TMemoryAcc& core, const TDirectView& view,
                                              FastArrays arrays) {
  uint8_t* const sfr = arrays.sfr;
  const uint32_t size = view.dataSize > 0 ? static_cast<uint32_t>(view.dataSize) : 256u;
  const uint8_t sp = sfr[kSP - 0x80];
  const uint8_t sp1 = static_cast<uint8_t>(((sp - 1u) & 0xFFu) % size);
  if (sp >= arrays.dataSize || sp1 >= arrays.dataSize) return false;
  next = static_cast<uint32_t>(arrays.data[sp]) << 8 | arrays.data[sp1];
  sfr[kSP - 0x80] = static_cast<uint8_t>(((sp1 - 1u) & 0xFFu) % size);
  if (const uint8_t watch = view.watched[kSP]) {
    if (watch & TDirectView::kWatchPoll) core.pollStale = 1;
    if (watch & TDirectView::kWatchUnits) core.unitsStale |= 1;
    if (watch & TDirectView::kWatchConverter) core.unitsStale |= 2;
    if (watch & TDirectView::kWatchPins) core.pinsStale = 1;
  }
  for (int level = 3; level >= 0; --level) {
    if (core.levelInService[level] > 0) {
      core.SetExecutionControl(0x32, core.levelInService[level]);  // RETI's control code
      core.levelInService[level] = 0;
      break;
    }
  }
  core.interruptHold = 1;
  if (callDepth > 0) --callDepth;
  return true;
}

// The stretch is a function of its own so that the few values it keeps
// stay in registers (among the values of RunFastLoop's other paths the
// compiler kept them on the stack). Each instruction's front is the loop's:
// the span, a stop, a defined opcode (FastInstruction refuses 0xA5) and
// the poll (the caller enters with no request polled, no hold and no
// request of the units, which only the paths the stretch leaves to it
// change); the instruction must fit in the horizon's cycles. Its tail is
// the cycles and the trace point (the bank is PSW's, read at each use).
// Between overflows a timer's count only grows, so the horizon's counts
// take the stretch's cycles at its end (spinInBulk's sums), where
// HorizonTail would have added them one step at a time; no instruction of
// the stretch reads them (FastInstruction<true>). With kReload the
// horizon's reload counter (a timer reloading every few cycles that is no
// baud clock: timer 0 or 1 in mode 2, the one-timer chips' 16-bit count)
// counts in the loop's registers, each step as PlanReloadStep and
// CommitReloadStep take it: its carries set the flag at once (a program
// may test it) with the note of the response time. With kUnits the
// horizon's units count beside the timers, as AdvanceHorizon counts them:
// their counts and the per-step counts at the end, the steps bounded by
// the horizon's; with kSlow a count that takes the cycles of every few
// steps has its prescaler in a register.
template <bool kTraced, bool kReload, bool kUnits, bool kSlow, bool kConverter>
[[gnu::noinline]] TSimProtocol::StretchEnd TSimProtocol::RunStretch(Stretch& s, TMemoryAcc& core,
                                                                    const TDirectView& view, FastArrays arrays,
                                                                    TimerHorizon* horizon) {
  // The loop keeps the PC, the cycles and the instructions run; the rest
  // follows from them at the end: the instructions left and the trace slot
  // from the instructions run, the horizon's cycles left from the cycle
  // count (`limit` the count at which they are used up), the bank from PSW
  // and, traced, the last PC from the ring.
  const uint32_t cyclesBefore = s.cycles, leftBefore = s.left, traceBefore = s.traceNext;
  const uint32_t limit = cyclesBefore + s.budget;
  // `serial` counts the instructions run from the trace slot counter on
  // (the slot is its low bits): one register for both. A units' horizon
  // bounds the steps.
  uint32_t nextPc = s.nextPc, lastPc = s.lastPc, cycles = cyclesBefore, serial = traceBefore;
  const uint32_t serialEnd = traceBefore + (kUnits ? std::min(leftBefore, horizon->steps) : leftBefore);
  FastArrays instructionArrays = arrays;
  if constexpr (kUnits) instructionArrays.lazy = horizon->lazy;
  const uint32_t codeStart = s.codeStart, codeSpan = s.codeSpan;
  const uint8_t* const codeBytes = s.codeBytes;
  const uint64_t* const stops = s.stops;
  uint8_t* const sfr = arrays.sfr;
  // Locals, not read through `s`: a byte store of an instruction may alias
  // it, so the compiler would read them again at every instruction.
  const bool secondDptr = s.secondDptr;
  uint32_t* const tracePcs = s.tracePcs;
  uint32_t* const traceCycles = s.traceCycles;
  // With EA clear the poll does nothing, and the program's write that sets
  // it marks the poll stale: until then the stretch tests that mark alone.
  if ((*s.ie & 0x80u) == 0) core.pollStale = 0;
  // The reload counter's count, in registers (its bytes are count
  // registers: no instruction of the stretch reads them).
  const TimerHorizon::Reload* const reload = kReload ? &horizon->reload : nullptr;
  uint8_t reloadLow = kReload ? *reload->low : 0, reloadHigh = kReload ? *reload->high : 0;
  uint8_t& tcon = sfr[kTCON - 0x80u];
  const bool tconPolled = (view.watched[kTCON] & TDirectView::kWatchPoll) != 0;
  // The slow count's prescaler, in a register, and the cycles of the steps
  // in which it clocked.
  uint8_t slowSteps = kSlow ? *horizon->slowPrescale : 0;
  const uint8_t slowPeriod = kSlow ? horizon->slowPeriod : 0;
  uint32_t slowTicks = 0;
  // The converter's cycle count is exact at the cycle count `adcBase`; the
  // step that begins at or past `adcDue` reaches its threshold (PerformADC's
  // rule, as AdvanceHorizon takes it), and AdcEvent takes it there.
  bool converting = kConverter && horizon->adcCycles != nullptr;
  uint32_t adcBase = cyclesBefore;
  uint32_t adcDue = cyclesBefore + (kConverter ? horizon->adcThreshold - core.adcCycles : 0);
  StretchEnd end = StretchEnd::Before;
  while (serial != serialEnd) {
    const uint32_t at = nextPc;
    const uint32_t codeOffset = at - codeStart;
    if (codeOffset >= codeSpan) break;
    if ((stops[at >> 6] >> (at & 63u) & 1u) != 0) break;
    const uint8_t* code = codeBytes + codeOffset;
    const uint8_t opcode = code[0];
    const FastOpcode& tabled = kFastOpcodes[opcode];
    if (core.pollStale != 0 || limit - cycles <= tabled.cycles) break;
    uint32_t next = (at + tabled.length) & 0xFFFFu;
    if (!FastInstruction<kUnits ? kInUnitsStretch : kInStretch>(opcode, code, next, secondDptr, core, view,
                                                                 instructionArrays, 0))
      break;
    // Traced, the last PC is the ring's last point, found at the end.
    if constexpr (!kTraced) lastPc = at;
    nextPc = next;
    // A write to the INT pins' latch or to what the units' plan read, or
    // a jump back that may close a spin (SpinOf's shapes): the caller
    // takes the tail.
    if (core.pinsStale != 0 || (kUnits && core.unitsStale != 0) ||
        (next <= at && (next == at || (opcode == 0x80 && at - next <= 3)))) {
      s.at = at;
      s.next = next;
      s.opcode = opcode;
      end = StretchEnd::After;
      break;
    }
    if constexpr (kConverter) {
      if (converting && static_cast<int32_t>(cycles - adcDue) >= 0) {
        core.adcCycles = static_cast<uint8_t>(core.adcCycles + (cycles - adcBase));
        AdcEvent(tabled.cycles, *horizon);
        adcBase = cycles + tabled.cycles;
        converting = horizon->adcCycles != nullptr;
        adcDue = adcBase + (horizon->adcThreshold - core.adcCycles);
      }
    }
    cycles += tabled.cycles;
    if constexpr (kSlow) {
      if (++slowSteps >= slowPeriod) {
        slowSteps = 0;
        slowTicks += tabled.cycles;
      }
    }
    if constexpr (kReload) {
      const unsigned sum = reloadLow + tabled.cycles;
      if (sum <= 0xFFu) {
        reloadLow = static_cast<uint8_t>(sum);
      } else {
        unsigned carries;
        const unsigned carryTick = 0x100u - reloadLow;
        if (reload->sixteen) {
          // The 16-bit count's overflow reloads it from 0x8B/0x8D.
          carries = ++reloadHigh == 0 ? 1 : 0;
          reloadLow = static_cast<uint8_t>(sum);
          if (carries != 0) {
            reloadLow = sfr[0x8B - 0x80u];
            reloadHigh = sfr[0x8D - 0x80u];
          }
        } else {
          const unsigned beyond = sum - 0x100u;
          carries = 1 + beyond / reload->period;
          reloadLow = static_cast<uint8_t>(reloadHigh + beyond % reload->period);
        }
        if (carries != 0) {
          if ((tcon & reload->flagMask) == 0) {
            tcon = static_cast<uint8_t>(tcon | reload->flagMask);
            if (tconPolled) core.pollStale = 1;
          }
          stepCycles = tabled.cycles;
          lateCount = earlyCount = 0;
          NoteTimerFlag(reload->flagBit, carryTick);
          timerFlagsAt = cycles;
          if (reload->index == 0) core.timer0Overflowed = static_cast<int32_t>(carries);
        }
      }
    }
    if constexpr (kTraced) {
      const uint32_t slot = serial & (kFastTraceSlots - 1);
      tracePcs[slot] = at;
      traceCycles[slot] = cycles;
    }
    ++serial;
  }
  const uint32_t ran = serial - traceBefore;
  if constexpr (kTraced) {
    if (end == StretchEnd::After)
      lastPc = s.at;
    else if (ran != 0)
      lastPc = tracePcs[(serial - 1) & (kFastTraceSlots - 1)];
  }
  if (horizon != nullptr && ran != 0) {
    const uint64_t ticks = cycles - cyclesBefore;
    for (unsigned k = 0; k < horizon->count; ++k) AddTicks(horizon->counter[k], ticks);
    horizon->cycles = limit - cycles;
    if constexpr (kUnits) AddUnitSteps(*horizon, ran, ticks);
    if constexpr (kSlow) {
      *horizon->slowPrescale = slowSteps;
      AddTicks(horizon->slow, slowTicks);
    }
    if constexpr (kConverter) {
      if (converting) core.adcCycles = static_cast<uint8_t>(core.adcCycles + (cycles - adcBase));
    }
    if constexpr (kReload) {
      *reload->low = reloadLow;
      *reload->high = reloadHigh;
    }
    // The last tail's cycles, as HorizonTail leaves them (after an
    // instruction whose tail is the caller's, that tail sets them again).
    stepCycles = kFastOpcodes[codeBytes[lastPc - codeStart]].cycles;
  }
  s.ran = ran;
  s.nextPc = nextPc;
  s.lastPc = lastPc;
  s.cycles = cycles;
  s.left = leftBefore - ran;
  s.traceNext = serial;
  // The bank PSW holds after the last tail the stretch took (an After
  // instruction's tail, the caller's, sets it again).
  if (ran != 0) s.bank = static_cast<uint8_t>(sfr[kPSW - 0x80u] & 0x18u);
  return end;
}

// Every chip's loop takes stretches: on a chip with units every quick tail
// is the units' (state Units), and a stretch runs where they count in bulk
// (TimerHorizon's unitsInBulk; callgrind, Ir a simulated instruction: the
// PCA kind 193.4 to 112.8, the 80C552 unit 195.5 to 101.3, at its prescale
// 11 193.1 to 107.5, the 80C528's watchdog 197.4 to 95.6).
uint32_t TSimProtocol::RunFast(uint32_t count, const uint64_t* stops, FastTraceRing* trace) {
  if (directView == nullptr || gGlimmer.chip == nullptr) return 0;
  return trace != nullptr ? RunFastLoop<true>(count, stops, trace) : RunFastLoop<false>(count, stops, nullptr);
}

// The loop keeps the PC, the previous PC, the cycle count and the register
// bank in locals: each store of an instruction through the arrays' bytes
// would otherwise make the compiler read the members again. They are
// written back before every path that reads them from the object (the
// step's instruction path, the full tail, the poll and its entry) and read
// again after it. Between two such paths nothing but those paths and the
// host changes the run's end (accessError, goRunning), the interrupt hold
// or the requests the last poll found: a stretch of instructions tests them
// once, at its start.
template <bool kTraced>
uint32_t TSimProtocol::RunFastLoop(uint32_t count, const uint64_t* stops, FastTraceRing* trace) {
  const TDirectView* view = directView;
  if (view == nullptr || gGlimmer.chip == nullptr) return 0;
  if (view->sfr.start != 0x80 || view->sfr.size < 0x80 || view->data.start != 0 || view->data.size < 0x20) return 0;
  const uint8_t* pcon = view->sfr.At(kPCON);
  const uint8_t* ie = view->sfr.At(kIE);
  const ChipTraits& chip = CurrentChipTraits();
  // The shared state sits in a virtual base: found once.
  TMemoryAcc& core = *this;
  const QuickTailPlan plan = PlanQuickTail(chip);
  const bool secondDptr = (gGlimmer.chip->featureFlags & 1u) != 0 && core.SimGetEMUMode() == EM_SIMULATOR;
  const uint8_t* const codeBytes = view->code.bytes;
  // The instruction's three bytes in the view, at a PC up to 0xFFFF. A
  // view that ends below 0x10000 may end where the host wraps the next
  // address (a chip's smaller code space): an instruction that reaches its
  // last byte is the step's.
  const uint32_t codeStart = view->code.start;
  const uint32_t reach = codeStart + view->code.size < 0x10000u ? 3 : 2;
  const uint32_t codeSpan = std::min(view->code.size > reach ? view->code.size - reach : 0,
                                     codeStart <= 0xFFFFu ? 0x10000u - codeStart : 0u);
  if (stops == nullptr) stops = kNoStops;
  const FastArrays arrays{view->data.bytes, view->data.size, view->sfr.bytes};
  core.pinsStale = 1;  // the host may have changed the pin images
  TailState quiet = QuietTailState(plan);
  TimerHorizon horizon, noHorizon;
  PlanTimerHorizon(plan, quiet, horizon);
  uint32_t left = count;  // instructions still to run: RunFast returns count - left
  // The trace ring, its slot counter a local.
  uint32_t* const tracePcs = kTraced ? trace->pcs : nullptr;
  uint32_t* const traceCycles = kTraced ? trace->cycles : nullptr;
  uint32_t traceNext = kTraced ? trace->next : 0;
  // The loop's registers and their write-back.
  uint32_t nextPc = pc, lastPc = prevPc;
  FastRegisters regs{cycleCount, core.bankBase};
  auto writeBackRegisters = [&]() __attribute__((always_inline)) {
    pc = nextPc;
    prevPc = lastPc;
    cycleCount = regs.cycles;
    core.bankBase = regs.bank;
  };
  auto writeBack = [&]() __attribute__((always_inline)) {
    writeBackRegisters();
    PutParity(arrays.sfr);
    if (intLevelsHeld) intRaisedAt = regs.cycles;  // the last tail's end
  };
  auto readBack = [&]() __attribute__((always_inline)) {
    nextPc = pc;
    lastPc = prevPc;
    regs = FastRegisters{cycleCount, core.bankBase};
  };
  // A trace point of the instruction (or entry) at PC, in its ring slot.
  auto takeTracePoint = [&](uint32_t pcAt) __attribute__((always_inline)) {
    if constexpr (kTraced) {
      static_assert((kFastTraceSlots & (kFastTraceSlots - 1)) == 0, "slots wrap by a mask");
      const uint32_t slot = traceNext++ & (kFastTraceSlots - 1);
      tracePcs[slot] = pcAt;
      traceCycles[slot] = regs.cycles;
    }
  };
  bool afterEntry = false;  // the last step was an entry or a reset, which leave no last instruction
  // A spin's repeats within the horizon, all at once, short of its end
  // (the last step that fits, the transmission's end, a first overflow
  // flag the poll reads), as the repeats one by one give them: the cycles,
  // the horizon's counts, the reload counter's carries with the flag and
  // the note of the last step that had one, the baud clock's rollovers and
  // the bit times, and each repeat's trace point, and on a units' horizon
  // the units' counts and steps as a stretch takes them. Where its units
  // count otherwise (the converter, a slow count), or the horizon holds a
  // count down or the one-timer chips' count, none. The spin's
  // instruction at pcs[0] is the next.
  auto spinInBulk = [&](const Spin& spin) __attribute__((always_inline)) -> uint32_t {
    if (core.pinsStale != 0 || !horizon.worthwhile || horizon.downLow != nullptr) return 0;
    // A units' horizon as a stretch takes it (unitsInBulk), without its
    // slow count (each repeat's prescaler would be counted).
    const bool units = quiet == TailState::Units;
    if (units ? !horizon.unitsInBulk || horizon.adcCycles != nullptr || horizon.slowPrescale != nullptr ||
                    horizon.steps == 0 || core.unitsStale != 0
              : quiet != TailState::TimersRun || horizon.units)
      return 0;
    uint8_t* const sfr = arrays.sfr;
    if (horizon.watchScon && (sfr[kSCON - 0x80u] & 0xC0u) != horizon.sconMode) return 0;
    if (horizon.watchT2mod && (sfr[kT2MOD - 0x80u] & 0x03u) != horizon.t2mod) return 0;
    const uint32_t c = kFastOpcodes[spin.opcodes[0]].cycles;
    if (spin.length == 2 && kFastOpcodes[spin.opcodes[1]].cycles != c) return 0;
    if (horizon.cycles <= c) return 0;
    uint64_t n = std::min<uint64_t>(units ? std::min(left, horizon.steps) : left, (horizon.cycles - 1) / c);
    const TimerHorizon::Reload& r = horizon.reload;
    uint64_t toFirst = 0;  // ticks to the reload counter's first carry
    auto carriesIn = [&](uint64_t ticks) { return ticks < toFirst ? 0 : 1 + (ticks - toFirst) / r.period; };
    if (r.low != nullptr) {
      if (r.sixteen) return 0;
      toFirst = 0x100u - *r.low;
      if (r.baud && r.endBits != 0) {
        const int64_t carriesLeft = (static_cast<int64_t>(r.endBits - core.txBitTimes) << r.divideShift) -
                                    (core.baudDivider & r.divideMask) - 1;
        if (carriesLeft < 0) return 0;
        n = std::min<uint64_t>(n, (toFirst - 1 + static_cast<uint64_t>(carriesLeft) * r.period) / c);
      }
      if ((sfr[kTCON - 0x80u] & r.flagMask) == 0 && (view->watched[kTCON] & TDirectView::kWatchPoll) != 0)
        n = std::min<uint64_t>(n, (toFirst - 1) / c);
    }
    if (n == 0) return 0;
    const uint64_t ticks = n * c;
    const uint32_t cyclesBefore = regs.cycles;
    for (unsigned k = 0; k < horizon.count; ++k) AddTicks(horizon.counter[k], ticks);
    horizon.cycles -= static_cast<uint32_t>(ticks);
    if (units) AddUnitSteps(horizon, static_cast<uint32_t>(n), ticks);
    regs.cycles += static_cast<uint32_t>(ticks);
    stepCycles = static_cast<uint8_t>(c);
    if (r.low != nullptr) {
      const uint64_t carries = carriesIn(ticks);
      *r.low = static_cast<uint8_t>(carries == 0 ? 0x100u - toFirst + ticks
                                                 : *r.high + (ticks - toFirst) % r.period);
      if (carries != 0) {
        // The last step with a carry, and its first carry's tick.
        const uint64_t lastCarry = toFirst + (carries - 1) * r.period;
        const uint64_t step = (lastCarry + c - 1) / c, before = (step - 1) * c;
        const uint64_t firstInStep = toFirst > before ? toFirst : toFirst + ((before - toFirst) / r.period + 1) * r.period;
        uint8_t& tcon = sfr[kTCON - 0x80u];
        tcon = static_cast<uint8_t>(tcon | r.flagMask);
        lateCount = earlyCount = 0;
        NoteTimerFlag(r.flagBit, static_cast<unsigned>(firstInStep - before));
        timerFlagsAt = cyclesBefore + static_cast<uint32_t>(step * c);
        if (r.index == 0) core.timer0Overflowed = static_cast<int32_t>(carriesIn(before + c) - carriesIn(before));
        if (r.baud) {
          const uint64_t rollovers = ((core.baudDivider & r.divideMask) + carries) >> r.divideShift;
          core.baudDivider = static_cast<uint8_t>((core.baudDivider + carries) & 31u);
          if (core.txBusy) core.txBitTimes = static_cast<uint16_t>(core.txBitTimes + rollovers);
        }
      }
    }
    if constexpr (kTraced) {
      for (uint64_t k = n > kFastTraceSlots ? n - kFastTraceSlots : 0; k < n; ++k) {
        const uint32_t slot = static_cast<uint32_t>(traceNext + k) & (kFastTraceSlots - 1);
        tracePcs[slot] = spin.pcs[k % spin.length];
        traceCycles[slot] = cyclesBefore + static_cast<uint32_t>((k + 1) * c);
      }
      traceNext += static_cast<uint32_t>(n);
    }
    lastPc = spin.pcs[(n - 1) % spin.length];
    left -= static_cast<uint32_t>(n);
    return static_cast<uint32_t>(n);
  };
  // The full tail after an instruction at `at`, with the last instruction
  // as the step keeps it: a watchdog's reset in the tail clears it.
  auto fullTail = [&](uint32_t at, uint8_t opcode) __attribute__((always_inline)) {
    writeBack();
    lastInstructionPc = at;
    Peripherals(opcode, chip);
    core.pinsStale = 1;
    afterEntry = lastInstructionPc == kNoInstruction;
    quiet = QuietTailState(plan);
    PlanTimerHorizon(plan, quiet, horizon);
    readBack();
  };
  // The quick tail of a fast instruction at `at` that ran, its trace point,
  // and a spin's repeats after it; false where the full tail must follow.
  auto fastTail = [&](uint32_t at, uint8_t opcode, const uint8_t* code, uint32_t next, bool requests,
                      bool polled) __attribute__((always_inline)) {
    nextPc = next;
    if (!QuickTail(kFastOpcodes[opcode].cycles, plan, quiet, horizon, core, arrays.sfr, regs)) return false;
    takeTracePoint(at);
    --left;
    // A loop that waits on what no quick tail writes (a polled TI, a
    // flag in RAM, A or C) runs again as it ran until a tail is the
    // full one or the poll is due: its instructions change nothing,
    // so its repeats are their tails alone, each as the loop above
    // would take it, and their trace points.
    if (next <= at) {
      const Spin spin = SpinOf(at, next, opcode, code, *view, stops, codeStart, codeSpan);
      unsigned i = 0;
      if (spin.length != 0 && !(((*ie & 0x80u) != 0 && (core.pollStale != 0 || requests)) || polled)) {
        const uint32_t repeats = spinInBulk(spin);
        i = static_cast<unsigned>(repeats % spin.length);
        nextPc = spin.pcs[i];
      }
      while (spin.length != 0 && left != 0) {
        if (((*ie & 0x80u) != 0 && (core.pollStale != 0 || requests)) || polled) break;
        if (!QuickTail(kFastOpcodes[spin.opcodes[i]].cycles, plan, quiet, horizon, core, arrays.sfr, regs)) break;
        lastPc = spin.pcs[i];
        takeTracePoint(lastPc);
        --left;
        if (++i == spin.length) i = 0;
        nextPc = spin.pcs[i];
      }
    }
    return true;
  };
  Stretch stretch{};
  bool pending = false;  // the stretch left the tail of its last instruction to the loop
  stretch.codeStart = codeStart;
  stretch.codeSpan = codeSpan;
  stretch.codeBytes = codeBytes;
  stretch.stops = stops;
  stretch.ie = ie;
  stretch.tracePcs = tracePcs;
  stretch.traceCycles = traceCycles;
  stretch.secondDptr = secondDptr;
  while (left != 0 && core.accessError == EC_OK && core.goRunning != 0) {
    // What only the step's own paths change, for the stretch: idle or
    // power-down (a PCON write is the step's), the run's end, the hold.
    if ((*pcon & 0x03u) != 0) break;
    bool hold = core.interruptHold == 1;
    bool polled = polledRequests != 0;
    bool requests = core.i2cTimerRequest != 0 || core.pwmRequest != 0;
    do {
      uint32_t at, next;
      const uint8_t* code;
      uint8_t opcode;
      if (pending) {
        // The instruction the stretch ran last, its tail left to this loop.
        pending = false;
        at = stretch.at;
        next = stretch.next;
        opcode = stretch.opcode;
        code = codeBytes + (at - codeStart);
      } else {
        at = nextPc;
        const uint32_t codeOffset = at - codeStart;
        if (codeOffset >= codeSpan) goto end;
        if ((stops[at >> 6] >> (at & 63u) & 1u) != 0) goto end;
        code = codeBytes + codeOffset;
        opcode = code[0];
        const FastOpcode& tabled = kFastOpcodes[opcode];
        if (!tabled.exists) goto end;
        // The step's poll: with EA set it is repeated only when what it reads
        // may have changed, and at every instruction while the last poll found
        // requests (a young one, not yet polled by the chip, or one a level in
        // service blocks). Then the step's own decision: its poll and the
        // requests taken by now, with the last instruction's PC as the step
        // keeps it; an entry is left to the step, which finds the same. A
        // poll that finds nothing leaves what the step's own poll would leave
        // (levelRequest cleared).
        if (((*ie & 0x80u) != 0 && (core.pollStale != 0 || requests)) || polled) {
          if (left != count && !afterEntry) lastInstructionPc = lastPc;
          writeBack();
          const PollOutcome outcome = FastPollEnter(*ie, at, chip, plan, quiet, horizon);
          readBack();
          // Requests held back by a level in service: polled again once the
          // program writes what the poll reads, or after the step's own path
          // (the outer loop reads polledRequests again).
          polled = polledRequests != 0 && outcome != PollOutcome::Blocked && outcome != PollOutcome::EnteredHeld;
          requests = core.i2cTimerRequest != 0 || core.pwmRequest != 0;
          if (outcome == PollOutcome::Entered || outcome == PollOutcome::EnteredHeld) {
            // The entry is a step of its own, traced at the interrupted PC.
            lastPc = at;
            afterEntry = true;
            quiet = QuietTailState(plan);
            takeTracePoint(at);
            --left;
            // Held: the next poll is not due (`polled` is false), and the
            // entry changed nothing else the outer loop reads but a failed
            // host access of its call.
            if (outcome == PollOutcome::EnteredHeld && core.accessError == EC_OK) continue;
            break;
          }
        }
        if (hold) {
          core.interruptHold = 0;
          hold = false;
        }
        lastPc = at;
        afterEntry = false;
        // A stretch where each tail is the bank, the cycles and at most a
        // plain horizon's counts or a units' horizon's counts in bulk
        // (RunStretch); its first instruction is this one. Where it takes
        // none, the instruction takes the path below.
        if (core.pinsStale == 0 && !polled && !requests &&
            (quiet == TailState::TimersStopped ||
             (((quiet == TailState::TimersRun && !horizon.units) ||
               (quiet == TailState::Units && horizon.unitsInBulk &&
                (horizon.adcCycles == nullptr || (!horizon.reload.low && horizon.slowPrescale == nullptr)) &&
                horizon.steps != 0 && core.unitsStale == 0)) &&
              horizon.worthwhile && !horizon.reload.baud && horizon.downLow == nullptr))) {
          stretch.nextPc = nextPc;
          stretch.lastPc = lastPc;
          stretch.cycles = regs.cycles;
          stretch.left = left;
          stretch.traceNext = traceNext;
          stretch.bank = regs.bank;
          const bool stands = quiet == TailState::TimersStopped, reloads = horizon.reload.low != nullptr;
          stretch.budget = stands ? 1u << 30 : horizon.cycles;
          const StretchEnd stretchEnd =
              stands ? RunStretch<kTraced, false, false, false>(stretch, core, *view, arrays, nullptr)
              : quiet == TailState::Units
                  ? (reloads ? RunStretch<kTraced, true, true, false>(stretch, core, *view, arrays, &horizon)
                     : horizon.slowPrescale != nullptr
                         ? RunStretch<kTraced, false, true, true>(stretch, core, *view, arrays, &horizon)
                     : horizon.adcCycles != nullptr
                         ? RunStretch<kTraced, false, true, false, true>(stretch, core, *view, arrays, &horizon)
                         : RunStretch<kTraced, false, true, false>(stretch, core, *view, arrays, &horizon))
              : reloads ? RunStretch<kTraced, true, false, false>(stretch, core, *view, arrays, &horizon)
                        : RunStretch<kTraced, false, false, false>(stretch, core, *view, arrays, &horizon);
          nextPc = stretch.nextPc;
          lastPc = stretch.lastPc;
          regs.cycles = stretch.cycles;
          left = stretch.left;
          traceNext = stretch.traceNext;
          regs.bank = stretch.bank;
          if (stretchEnd == StretchEnd::After) {
            pending = true;
            continue;
          }
          if (stretch.ran != 0) continue;
        }
        next = (at + tabled.length) & 0xFFFFu;
        if (!FastInstruction<kInLoop>(opcode, code, next, secondDptr, core, *view, arrays, regs.bank)) {
          // RETI's tail is a fast instruction's; the outer loop takes up the
          // hold it sets.
          if (opcode == 0x32 && FastReti(next, core, *view, arrays)) {
            if (!fastTail(at, opcode, code, next, requests, polled)) {
              fullTail(at, opcode);
              takeTracePoint(at);
              --left;
            }
            break;
          }
          writeBack();
          pc = ExecuteStep(at, next, opcode, code[1], code[2], chip);
          core.pinsStale = 1;
          readBack();
          // A held timer write is put in place by the full tail only, and a
          // transmission started in mode 0 or 2 is counted there. The
          // horizon was planned before the instruction: on a chip with units
          // it is planned again from the state the instruction left, before
          // its tail; elsewhere the tail takes QuickTail's own path and the
          // horizon is planned after it. RETI writes SP alone (its levels
          // and hold are no plan's), so the horizon stands; a write of its
          // host to an SFR a plan read marks it stale (MarkWatched), and an
          // empty one (a plan of the full tail) leads to the full tail.
          // (Callgrind, the 8xC562's converter restarted by its interrupt: a
          // whole plan is ~360 host instructions.)
          if (heldTimerAddress != 0 || txBusy == kTxWritten) {
            fullTail(at, opcode);
          } else {
            quiet = QuietTailState(plan);
            const bool units = quiet == TailState::Units;
            if (units && opcode != 0x32) PlanTimerHorizon(plan, quiet, horizon);
            if (!QuickTail(kFastOpcodes[opcode].cycles, plan, quiet, units ? horizon : noHorizon, core, arrays.sfr,
                           regs))
              fullTail(at, opcode);
            else if (!units)
              PlanTimerHorizon(plan, quiet, horizon);
          }
          takeTracePoint(at);
          --left;
          break;
        }
      }
      if (fastTail(at, opcode, code, next, requests, polled)) continue;
      fullTail(at, opcode);
      takeTracePoint(at);
      --left;
      break;
    } while (left != 0);
  }
end:
  // A run that ran nothing (an idle or powered-down CPU, a stop at its
  // start) leaves PSW as the host wrote it, as the step does.
  if (left != count)
    writeBack();
  else
    writeBackRegisters();
  if constexpr (kTraced) trace->next = traceNext;
  // The last instruction run, for the response time of a request it made
  // (RunFast keeps it in prevPc only).
  if (left != count && !afterEntry) lastInstructionPc = prevPc;
  return count - left;
}
