// TSimStep: the four instruction families joined into one executor, with
// the peripheral models as members. MakeSimStep performs one simulation
// step: fetch, power-down, interrupt entry, idle, the side effects of
// writes to certain SFRs, execution, and the peripheral tail that advances
// every model by the instruction's machine cycles.
#pragma once

#include <cstdint>

#include "debug/simulator/ChipPredicates.h"
#include "debug/simulator/SimAsm.h"

class TSimStep : public TSimAsmCalc, public TSimAsmMov, public TSimAsmLog, public TSimAsmJump {
 public:
  TSimStep();

  // Machine cycles of the instruction whose opcode is code[0]; 0 in the base.
  virtual unsigned char GetOpCycle(unsigned char* code);

  // One step at `pc`; returns RetPC() afterwards.
  uint32_t MakeSimStep(uint32_t pc);

  // Parity flag from A and the register bank from PSW; first in the tail.
  void UpdateCycle();

  // Interrupt controller: the poll at the start of a step, the entry, and
  // the sampling of the external interrupt inputs after it.
  uint32_t PollInterrupt(uint32_t& priorityLow, uint32_t& priorityHigh);
  // The poll's rows, once EA is found set.
  uint32_t PollSources(uint8_t ie, uint32_t& priorityLow, uint32_t& priorityHigh);
  // The same poll in a fast run, on the view's SFR bytes (SFR 0x80 first),
  // once EA is found set; the outputs must come in as 0.
  uint32_t PollSourcesOnView(const uint8_t* sfr, uint32_t& priorityLow, uint32_t& priorityHigh);
  // Marks the SFRs the registered chip's poll reads (kWatchPoll) and the
  // latch of its INT pins (kWatchPins), and those
  // a plan of its units' next event reads (kWatchUnits, FastUnits.cpp).
  // `pollBits` takes the bits of each polled SFR that the poll reads.
  static void MarkPolledSfrs(uint8_t (&watched)[256], uint8_t (&pollBits)[256]);
  static void MarkUnitSfrs(uint8_t (&watched)[256]);
  void ServiceInterrupt(uint32_t pc, uint32_t mask, uint32_t priorityLow, uint32_t priorityHigh);
  void UpdateExtInt();
  void SampleExtInt(const ChipTraits& chip);
  static int ReadPortBit(uint8_t value, uint8_t bit) { return (value >> bit) & 1; }
  // The levels of a port's pins as the INT inputs see them: the host's pin
  // image (an outside driver pulls a pin low) and, on P0 to P3, the port
  // latch, which pulls a pin low while it holds 0. Without a driver the pin
  // follows the latch, so a program that clears P3.2 makes an INT0 edge.
  uint8_t PinLevels(unsigned port) {
    return port < 4 ? static_cast<uint8_t>(portPins[port] & ReadRByteMem(static_cast<uint8_t>(0x80u + 0x10u * port)))
                    : portPins[port];
  }

  // Timers and counters 0 to 2, advanced by the step's machine cycles.
  void UpdateTimers(uint8_t cycles);
  void ScheduleTimers(const ChipTraits& chip, unsigned timers, uint8_t tcon, uint8_t cycles);
  void EnableClock(uint8_t index, int32_t gate, int32_t counter, uint8_t ticks);
  void ClockTimer(uint8_t index, uint8_t ticks);

  // Watchdog: the restart and the count of the registered chip's kind.
  void ResetWatchdog();
  void UpdateWatchdog(uint8_t cycles, int kind);
  // The count above which a kind 4 watchdog expires, by CKCON.
  static uint32_t WatchdogTimeLimit(uint8_t ckcon);

  // Exchanges a port or compare register with its shadow latch and, with
  // `transfer`, writes the shadow to it.
  void Port_compare(int transfer, int shadowed, int bypass, unsigned char sfr, unsigned char& shadow);

  // PCA or capture/compare unit: the counter, then captures and compares.
  void UpdatePCA(uint8_t cycles);
  int ClockPCACounter(uint8_t cycles);

  // A/D converter of the registered chip's kind.
  void PerformADC(uint8_t cycles, int kind);
  // The comparison of result bit `index` with the channel's input voltage:
  // adcBits, adcTrial and adcResult as it leaves them.
  // (Static, on the shared state found once: the fast run's AdcEvent
  // calls it as well.)
  static void CompareAdcBit(TMemoryAcc& core, unsigned index, float input);

  // The instruction after the one at `pc` by the shared opcode table, as
  // the hosts of the direct view answer HereNewAddress.
  static uint32_t TabledNext(uint32_t pc, uint8_t opcode);

  uint32_t lastEntryVector;  // vector of the last interrupt entry (for traces)
  uint32_t entryCount;       // interrupt entries since construction

  uint32_t cycleCount;  // machine cycles simulated since reset (wraps)
  static constexpr uint32_t kNoInstruction = 0xFFFFFFFFu;  // lastInstructionPc after an entry or idle
  // The hardware call of an interrupt entry takes two machine cycles, whatever
  // the instruction it comes before (the data sheet's response time).
  static constexpr uint8_t kEntryCycles = 2;

  // Interrupt response time, as the data sheet gives it: a request is
  // latched at S5P2 of a machine cycle and polled in the next one, and the
  // hardware call follows the instruction whose last cycle that poll falls
  // in. So a timer that overflows in an instruction's last cycle is taken
  // after the next instruction, and a flag or INT pin an instruction writes
  // (its write lands at S6P2 of its last cycle) is latched in the next
  // cycle and taken one instruction later still. A request the poll finds
  // new waits until cycleCount reaches the cycle it can be polled in.
  uint32_t polledRequests = 0;       // the sources the previous step's poll found
  uint32_t youngRequests = 0;        // of those, the ones not yet polled by the chip
  uint32_t youngFrom[32] = {};       // per source: cycleCount from which it is taken
  uint32_t lastInstructionPc = kNoInstruction;  // the PC of the last instruction run (its bytes read on demand)
  uint8_t stepCycles = 0;            // the machine cycles UpdateTimers counts in this step
  uint8_t lateTimerFlags[4] = {};    // flags a timer overflow set in the step's last cycle
  uint8_t earlyTimerFlags[4] = {};   // flags a timer overflow set before it
  uint8_t lateCount = 0, earlyCount = 0;
  uint32_t timerFlagsAt = 0;         // cycleCount at the end of the step that noted those flags
  uint32_t intRaisedAt = 0xFFFFFFFFu;  // cycleCount when the INT pins last set IE0 or IE1
  int32_t stepTmod;     // TMOD as UpdateTimers read it for timers 0 and 1; -1 outside that

  // An instruction's write to a timer's count or control register lands at
  // the end of its last machine cycle, as on the chip: the timers count the
  // instruction's own cycles under the registers as they were, then the
  // held write is put over the result. Address 0: nothing held.
  uint8_t heldTimerAddress = 0;
  uint8_t heldTimerValue = 0;
  uint8_t heldTimerMask = 0;

 protected:
  // The instruction's part of a step once it is known to run: the effects
  // of its predicted SFR write, the instruction itself and the latch rules;
  // returns the next PC.
  uint32_t ExecuteStep(uint32_t pc, uint32_t next, uint8_t opcode, uint8_t op1, uint8_t op2, const ChipTraits& chip);
  // The peripheral tail of a step, over the opcode's cycles or the given ones.
  void Peripherals(uint8_t opcode, const ChipTraits& chip);
  void PeripheralsFor(uint8_t cycles, const ChipTraits& chip);
  // The sources of `mask` the chip has polled by now (see polledRequests);
  // levelRequest is made to count only those.
  uint32_t TakenRequests(uint32_t mask, uint32_t priorityLow, uint32_t priorityHigh);
  // A timer overflow set the flag bit `bit` at tick `tick` of the step.
  [[gnu::always_inline]] void NoteTimerFlag(uint8_t bit, unsigned tick) {
    if (tick >= stepCycles) {
      if (lateCount < 4) lateTimerFlags[lateCount++] = bit;
    } else if (earlyCount < 4) {
      earlyTimerFlags[earlyCount++] = bit;
    }
  }
  // A predicted write to this SFR sets off nothing before the instruction
  // (ApplyWriteEffects would do nothing and return false).
  static bool WriteWithoutEffects(uint8_t address);
  // What the step does after a predicted SFR write: the latch rules and the
  // port-row mark.
  void AfterPredictedWrite(uint8_t address, const ChipTraits& chip) {
    ApplyLatchRules(address);
    MarkPortRow(address, chip);
  }
  // A write of the instruction to TCON, TMOD, TL0-TH1, T2CON, TL2 or TH2
  // (the byte's address, 0 for none; `predicted` the instruction's
  // PredictedWriteAddress; `mask` the bits a bit instruction writes), and a
  // test for a timer register's address.
  static uint8_t TimerRegisterWrite(uint8_t opcode, uint8_t op1, uint8_t predicted, uint8_t& mask);
  static bool IsTimerRegister(uint8_t address);
  // Holds back the write an executed instruction made to a timer register
  // (the register gets its value from before again), and puts it over the
  // timers' count after UpdateTimers.
  void HoldTimerWrite(uint8_t address, uint8_t before, uint8_t mask, uint8_t opcode);
  void ReleaseTimerWrite();
  // What QuickTail finds the same all through a fast run: the chip's units,
  // its timers and the bytes its INT pins are read from.
  struct QuickTailPlan {
    bool unitsIdle;        // no watchdog, PCA, compare unit, A/D, PWM or further inputs (else PlanUnitHorizon's)
    bool pca;              // a PCA, which timer 0's carries may clock
    bool gatesOnIntPins;   // the timers' gates are the INT pins, whose levels QuickTail tests standing
    bool oneTimer;         // the chip counts 16 bits with a reload on timer 0 alone
    bool timer2;           // an 8052-style timer 2
    bool timer2Baud;       // T2CON's TCLK makes timer 2 the serial port's baud clock
    const uint8_t* pins;   // the INT port's pin image
    const uint8_t* latch;  // its latch, or a byte of ones where the port has none
    uint8_t int0Bit, int1Bit;  // the INT0 and INT1 bits of that port
    bool intEdgesOnly;     // the INT inputs take edges alone (the 8xC366's rising ones)
  };
  QuickTailPlan PlanQuickTail(const ChipTraits& chip) const;
  // How timer 0 or 1 counts under TMOD's gate and counter bits (`control`,
  // the timer's nibble) where the quick tail runs: machine cycles, not at
  // all, or only in the full step.
  enum class TimerInput : uint8_t { Cycles, Stands, Step };
  TimerInput GatedOrCounting(const QuickTailPlan& plan, unsigned control, unsigned index) const;
  // The part of QuickTail's test only the full step or the host changes: no
  // baud-clock carries or ended transmission pending, each INT latch high,
  // its input edge-triggered or (intLevelsHeld) its flag set,
  // timer 2 off or counting machine cycles up, its T2EX input unchanged
  // (else Full); then whether any timer counts (FastRun.cpp).
  // Units: a chip whose units count in bulk until their next event, and
  // whose every event, and every timer overflow, is the full tail's.
  enum class TailState : uint8_t { Full, TimersStopped, TimersRun, Units };
  TailState QuietTailState(const QuickTailPlan& plan);
  // QuietTailState found a level-triggered INT input standing low with its
  // flag set: each step's tail sets the flag again, which changes nothing
  // but intRaisedAt, the cycle count at the tail's end, which the fast loop
  // puts in place where it writes its registers back.
  bool intLevelsHeld = false;
  // The tail of a fast run's step of `cycles` (an instruction's, or an
  // interrupt entry's) where nothing but the parity, the bank, the
  // cycles, timer counts and their overflows and a transmission's bit
  // times change; false, with
  // nothing changed, where Peripherals must run. `state`: QuietTailState's
  // answer since the full step last ran; `core`: this object's shared
  // state, found once by the caller.
  // `horizon`: the cycles the running timers may count without an overflow
  // (below), used up by this step where it lies within them.
  // `regs`: the fast loop's cycle count and register bank, which it keeps
  // in registers and writes back before the step's own paths.
  struct TimerHorizon;
  struct FastRegisters {
    uint32_t cycles;  // cycleCount
    uint8_t bank;     // bankBase
  };
  bool QuickTail(uint8_t cycles, const QuickTailPlan& plan, TailState state, TimerHorizon& horizon,
                 TMemoryAcc& core, uint8_t* sfr, FastRegisters& regs);
  // QuickTail after the units' horizon is planned again (a write to an SFR its plan read).
  bool ReplannedTail(uint8_t cycles, const QuickTailPlan& plan, TailState state, TimerHorizon& horizon,
                     TMemoryAcc& core, uint8_t* sfr, FastRegisters& regs);
  // The running timer counts, up to three, that a fast run adds the
  // instructions' cycles to until the first of them would overflow: between
  // overflows a count only grows, so the tail is an addition per counter
  // (QuickTail's counting and commit would find the same bytes). `cycles`:
  // the cycles that may pass before an overflow, 0 where each step must take
  // QuickTail's own path (a timer that is gated, counts pin edges, runs in
  // mode 3, a polled count register, a transmission's end to be seen).
  struct TimerHorizon {
    struct Counter {
      uint8_t* low;
      uint8_t* high;   // null for a mode 2 count (TL alone moves)
      unsigned limit;  // TL's range: 32 in mode 0, else 256
      uint8_t rate;    // counts a machine cycle
    };
    uint32_t cycles = 0;
    uint8_t count = 0;
    bool watchScon = false;   // a transmission under way: its mode (1 or 3) must stay
    uint8_t sconMode = 0;     // SCON's mode bits then
    bool watchT2mod = false;  // timer 2 counts: T2MOD must keep its mode bits
    uint8_t t2mod = 0;        // T2MOD's DCEN and T2OE then
    uint8_t* downLow = nullptr;   // timer 2 counting down: TL2 and TH2
    uint8_t* downHigh = nullptr;
    bool worthwhile = false;  // planned: no auto-reload period so short that each step would end it
    Counter counter[5];  // timer 0 in mode 3 counts two
    // The units' part (PlanUnitHorizon): the steps that may pass, a 16-bit
    // count that takes the cycles (the watchdog's), and counts that take
    // one a step (the watchdog's, a prescaler's); null for none.
    bool units = false;
    bool ownTimers = false;  // the timers take QuickTail's own path: `counter` holds the units' counts alone
    // The units' steps may run as a stretch (RunStretch) until a write
    // marks the units stale: the timers count in the horizon and a slow
    // count comes without a reload counter. `lazy` marks the SFRs of the
    // counts (the timers' and the units'), which the stretch adds to only
    // at its end.
    bool unitsInBulk = false;
    uint64_t lazy[2] = {};  // SFR 0x80 + 64 * i + bit
    uint32_t steps = 0xFFFFFFFFu;
    bool perStep = false;  // any of the three counts below or the converter's
    void NotePerStep() { perStep = wide != nullptr || stepWord != nullptr || stepByte != nullptr || adcCycles != nullptr; }
    uint16_t* wide = nullptr;
    uint16_t* stepWord = nullptr;
    uint8_t* stepByte = nullptr;
    // A conversion under way or to be started: its cycle count and the
    // count from which a step takes the next result bit (AdcEvent, on the
    // arrays: the start, a result bit, the last bit that ends it); null
    // for none.
    uint8_t* adcCycles = nullptr;
    uint8_t adcThreshold = 0;     // 0 with adcStart
    bool adcStart = false;        // the next step starts the conversion
    uint8_t adcCyclesPerBit = 4;
    bool adcEightBit = false;
    // A count that takes the cycles of every slowPeriod-th step only (the
    // 80C552 unit's prescale 11, the 80C515's T2PS, the 80C517 compare
    // timer's divided clocks): its prescaler's step count, null for none.
    uint8_t* slowPrescale = nullptr;
    uint8_t slowPeriod = 2;
    Counter slow{};
    // A timer whose reload period is a few cycles (TH1 = 0xFD as a baud
    // clock; the one-timer chips' 16-bit count with its reload close to
    // the top): its carries come within the horizon, each step's taken as
    // QuickTail's own path takes them, with the baud clock's rollovers and a
    // transmission's bit times; the step that ends the transmission is
    // the full tail's. Null `low` for none.
    struct Reload {
      uint8_t* low = nullptr;
      uint8_t* high = nullptr;
      uint8_t period = 0;    // 256 - TH in mode 2
      uint8_t index = 0;     // timer 0 or 1
      uint8_t flagMask = 0;  // its overflow flag in TCON
      uint8_t flagBit = 0;   // and that flag's bit address
      bool sixteen = false;  // the one-timer chips' count, reloaded from 0x8B/0x8D at its overflow
      bool baud = false;     // its carries clock the serial port's divide-by-16/32 counter
      uint8_t divideMask = 0;  // 15 or 31
      uint8_t divideShift = 0; // 4 or 5
      uint8_t endBits = 0;   // the bit times that end the transmission under way, 0 for none
    } reload;
  };
  // Planned into `h`, the horizon in use (nothing of the plan reads it).
  void PlanTimerHorizon(const QuickTailPlan& plan, TailState state, TimerHorizon& h);
  // The timers' part of it: not worthwhile where QuickTail's own path must count them.
  void PlanTimerCounts(const QuickTailPlan& plan, TimerHorizon& h);
  // Its counts' SFRs into `lazy`.
  void MarkLazyCounts(TimerHorizon& h) const;
  // The further interrupt inputs of the chip's family sample nothing new in the next step.
  bool ExtraInputsQuiet(const ChipTraits& chip) const;
  // The compare-timer chips' timers and compare units do nothing in the
  // coming steps but what the plan counts: their counts and bounds added
  // to the horizon and `cycles` (FastCompare.cpp).
  bool PlanCompareUnits(const ChipTraits& chip, TimerHorizon& h, uint32_t& cycles);
  // Timer 2's compare channels (and the 80C517's concurrent and set/clear
  // compare on it) as the next clocks of timer 2 leave them: false where
  // the next one changes a latch, an output or a flag; else `ticks` bounded
  // by the next match, and the channel flags each clock sets (bit k of
  // `shadowed` and `transfer`: channelShadowed[k], channelTransfer[k]).
  bool Timer2ChannelsQuiet(const ChipTraits& chip, uint32_t& ticks, unsigned& shadowed, unsigned& transfer);
  // The same for the 80C517's compare timer and the concurrent compare
  // registers on it: `transfer` the flags each of its clocks sets, `any`
  // whether a register is on it.
  bool CompareTimerQuiet(uint32_t& ticks, unsigned& transfer, bool& any);
  // The 8xC504/508 unit's timers, their counts added to the horizon.
  bool PlanUnitTimers(int kind, TimerHorizon& h, uint32_t& cycles);
  // A unit's count of `rate` ticks a cycle, or in every `period`-th step
  // by the step count at `prescale`; false where the horizon has no room.
  static bool AddUnitCount(TimerHorizon& h, uint8_t* low, uint8_t* high, unsigned rate, uint8_t* prescale,
                           unsigned period);
  // Adds the units' counts and limits to a planned horizon; false where a
  // unit acts in the next step (FastUnits.cpp).
  bool PlanUnitHorizon(TimerHorizon& h);
  // The A/D converter's part of a units' horizon, also planned again alone.
  void PlanConverter(const ChipTraits& chip, TimerHorizon& h);
  // Whether a write of the converter's SFR `address` from `old` to `now`
  // may change that part of the plan (PlanConverter's answer).
  static bool ConverterPlanChanges(const TMemoryAcc& core, uint8_t address, uint8_t old, uint8_t now);
  // The tail of an instruction of `cycles` within the horizon (false, nothing
  // changed, past it).
  bool HorizonTail(uint8_t cycles, TimerHorizon& horizon, TMemoryAcc& core, uint8_t* sfr, FastRegisters& regs);
  // The reload timer's part of a step of `cycles` in the horizon, decided
  // before anything is written (false where the step ends the transmission
  // under way), then put in place after the step's cycles are counted.
  struct ReloadStep {
    uint8_t low, high;
    unsigned carries;
    unsigned carryTick;
    uint8_t divider;
    uint16_t bitTimes;
  };
  static bool PlanReloadStep(uint8_t cycles, const TimerHorizon::Reload& reload, const TMemoryAcc& core,
                             ReloadStep& step);
  void CommitReloadStep(const TimerHorizon::Reload& reload, const ReloadStep& step, TMemoryAcc& core, uint8_t* sfr,
                        uint32_t cyclesNow);
  // Whether a step of `cycles` stays within the units' part of the horizon,
  // and the horizon's counts (not the parity, bank and cycles) advanced by it.
  static bool UnitsWithin(uint8_t cycles, const TimerHorizon& horizon, const TMemoryAcc& core);
  void AdvanceHorizon(uint8_t cycles, TimerHorizon& horizon);
  // The converter's part of a horizon's step of `cycles` that reaches the
  // threshold: the start, or a result bit (the last ends the conversion),
  // as PerformADC takes them, on the arrays.
  void AdcEvent(uint8_t cycles, TimerHorizon& horizon);

 private:
  // The work of UpdateCycle.
  void ParityAndBank();
  // Executes the decoded instruction and returns the next PC.
  uint32_t Execute(uint32_t pc, uint32_t next, uint8_t opcode, uint8_t op1, uint8_t op2);
  // The SFR a direct write of this instruction reaches (0 when none).
  static uint8_t PredictedWriteAddress(uint8_t opcode, uint8_t op1, uint8_t op2);
  // The value the predicted write stores (read on demand: the serial and
  // watchdog effects are the only ones that need it).
  uint8_t PredictedWriteValue(uint8_t opcode, uint8_t op1, uint8_t op2);
  // Effects of the predicted write before the instruction runs; true when
  // the written SFR must keep its value (SBUF, 0xA6).
  bool ApplyWriteEffects(uint8_t address, uint8_t opcode, uint8_t op1, uint8_t op2);
  // Marks the port row of an SFR write in portRowChanged.
  void MarkPortRow(uint8_t address, const ChipTraits& chip);
  // Compare units clocked with their timers, and the step's latch rules.
  void EvaluateTimer2Channels(const ChipTraits& chip);
  void EvaluateConcurrentCompare(bool byCompareTimer);
  void EvaluateSetClearCompare();
  void ClockCompareTimer(uint8_t ticks);
  void ClockPwm(const ChipTraits& chip);
  void ClockPwmPrescaler(const ChipTraits& chip, uint8_t cycles);
  // The 8xC504/508 capture/compare unit.
  void ScheduleUnitTimers(uint8_t kind, uint8_t cycles);
  void ClockUnitFirstTimer(uint8_t kind, uint8_t ticks);
  void ClockUnitSecondTimer(uint8_t kind, uint8_t ticks);
  // Block commutation output of one channel: the pattern pairs (a, b) of the
  // first output and (c, d) of the second; `timerDriven` selects the test of
  // the timer-driven sources.
  void BlkComTable(uint8_t levels, unsigned& pattern, unsigned channel, unsigned a, unsigned b, unsigned c,
                   unsigned d, int timerDriven, bool modulated, bool invertModulation);
  void ApplyLatchRules(uint8_t writeAddress);
  bool WatchdogStarted(const ChipTraits& chip);
  void WatchdogExpired(bool clearCount);
  // The serial transmitter of the peripheral tail.
  void StartTransmitter();
  void UpdateTransmitter(uint8_t cycles);
  // Machine cycles from the end of a mode 2 write to SBUF at `writtenAt`
  // (cycleCount) to the first instruction that reads TI set.
  static unsigned TxMode2Cycles(uint32_t writtenAt, bool smod);
};
