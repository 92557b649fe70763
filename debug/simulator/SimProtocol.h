// TSimProtocol: the run-control face of the simulator. It keeps the program
// counter, runs single steps and Go steps, tests whether a Go run goes on,
// resets the simulated chip and answers the identity, status and trace
// queries. A host derives from it and overrides the TMemoryAcc callbacks
// and the trace and breakpoint slots. The simulator has no thread: the host
// calls one step at a time.
//
// Go protocol: SimWritePCCounter(start); BeginGo(); then per poll
// IsGoSim(error) and, while it answers nonzero, SimGo(). HaltSim() breaks.
#pragma once

#include <cstdint>

#include "debug/simulator/SimStep.h"

class TSimProtocol : public TSimStep {
 public:
  static constexpr unsigned kInfoSize = 40;  // bytes written by ReadInfoSim

  TSimProtocol();

  // Host slots of the trace and the breakpoint test.
  virtual void ResetTraceSim();
  virtual void NewTracePointSim(unsigned char* point);
  virtual int GetTraceModeSim();
  virtual int GetTraceEnableSim();
  virtual unsigned short GetTracePointSizeSim();
  virtual unsigned short GetTracePointsNumberSim();
  virtual int IsBPSim(uint32_t pc, uint32_t prevPc);
  virtual unsigned char CycleSim(CYCLEMATCH kind);
  virtual void SetSimCurrentBank();

  uint32_t RetPC() override;
  void SetPC(uint32_t value) override;
  void SimReset() override;

  void SimStep();
  void SimGo();
  // One step as SimStep, the stepped PC handed to `trace` instead of the
  // virtual trace slot: a host that keeps its trace inline runs its loop of
  // many instructions without a call per point.
  template <typename Trace>
  void SimStepTraced(Trace&& trace) {
    const uint32_t stepped = pc;
    prevPc = pc;
    SetSimCurrentBank();
    pc = MakeSimStep(pc);
    trace(stepped);
  }
  // Fast runs. While a host's direct view is attached, every access the
  // view holds is an array access (in the full step too). RunFast then runs
  // up to `count` instructions of a Go run, each with exactly the effects
  // of SimGo's step, and returns how many it ran. It stops before an
  // instruction that needs the step's other paths or the caller's tests: a
  // PC beyond the view's code or above 0xFFFF, a reserved opcode, idle or
  // power-down, an interrupt request the poll finds, an address set in
  // `stops` (a bitmap of 65536 bits, null for none), a latched access error
  // or the end of the run. The poll runs only when an SFR it reads has been
  // written since it last found no request. `trace`, when given, is a ring
  // that gets a point for each instruction run and each entry made, in
  // order: the PC in pcs and the machine cycles after it in cycles, at slot
  // `next % kFastTraceSlots`, `next` counting on by one a point (as
  // SimStepTraced's trace sees them one at a time); so the points written
  // are RunFast's result. The points go in place rather than through a
  // call: batches handed to the trace dump cost it 16 host instructions a
  // point (callgrind, bench/simulator_kinds_instructions).
  static constexpr uint32_t kFastTraceSlots = 0x8000;
  struct FastTraceRing {
    uint32_t* pcs;
    uint32_t* cycles;
    uint32_t next;
  };
  void AttachDirectView(TDirectView* view);
  void DetachDirectView() { directView = nullptr; }
  uint32_t RunFast(uint32_t count, const uint64_t* stops, FastTraceRing* trace = nullptr);

 private:
  // The instruction straight on the view's arrays, for the common
  // instructions whose every operand the view holds; `next` is the
  // fall-through address and becomes the next PC. False, with nothing
  // changed, for any other (FastRun.cpp). `secondDptr`: the chip has a
  // second data pointer and the host's mode honours it (SFR 0x86 selects it);
  // `core` and `view` are this object's shared state and direct view, as
  // RunFast found them once, with the arrays of `view` every instruction
  // reads: taken as values, a store through them cannot make the compiler
  // read them again from the view.
  struct FastArrays {
    uint8_t* data;
    uint32_t dataSize;
    uint8_t* sfr;                   // SFR 0x80 first
    const uint64_t* lazy = nullptr;  // in a units' stretch: its horizon's `lazy`
  };
  // `code`: the instruction's three bytes in the view, the operands read
  // inside (passed as values, the loop kept them for every case: callgrind,
  // 121 to 111 host instructions a simulated one on the CPU-bound program);
  // `bank`: the register bank's base, which the loop keeps in a register.
  // `kStretch`: inside RunStretch, which counts the timers only when it
  // ends, so a count register (TL0 to TH1, TL2, TH2) is not read there, nor
  // SCON's mode or T2MOD written, which the horizon watches; in a stretch
  // on a units' horizon the registers not read are the horizon's counts
  // (`arrays.lazy`).
  enum FastPath : int { kInLoop, kInStretch, kInUnitsStretch };
  template <int kStretch>
  bool FastInstruction(uint8_t opcode, const uint8_t* code, uint32_t& next, bool secondDptr, TMemoryAcc& core,
                       const TDirectView& view, FastArrays arrays, uint8_t bank);
  // The run's state RunStretch starts from and leaves, and what it reads.
  struct Stretch {
    // In and out.
    uint32_t nextPc, lastPc, cycles, left, traceNext;
    uint8_t bank;
    uint32_t budget;       // the horizon's cycles, or any number where the timers stand
    // Out: the instructions whose tails it took, and, for After, the one
    // that ran last, whose tail it left to the caller.
    uint32_t ran = 0;
    uint32_t at = 0, next = 0;
    uint8_t opcode = 0, lastCycles = 0;
    // Constants of the run.
    uint32_t codeStart, codeSpan;
    const uint8_t* codeBytes;
    const uint64_t* stops;
    const uint8_t* ie;
    uint32_t* tracePcs;
    uint32_t* traceCycles;
    bool secondDptr;
  };
  enum class StretchEnd : uint8_t { Before, After };
  // Instructions whose tails are the bank, the cycles and the counts of a
  // horizon without units, baud clock carries or count down (or no count
  // at all: the timers stand), as QuickTail takes them, until the next one is
  // not such (Before: nothing of it done) or the last one's tail may be
  // another (After: a write to the INT pins' latch, a loop that may spin).
  // The horizon's counts are added once, at the end (FastRun.cpp).
  // `kUnits`: a units' horizon (TimerHorizon's unitsInBulk): its steps
  // bound the stretch, its per-step counts and the units' counts are added
  // at the end, and a write to an SFR the units' plan reads ends it.
  // `kSlow`: with a count that takes every few steps' cycles (the horizon's
  // `slow`), whose prescaler counts in a register.
  // `kConverter`: with an A/D conversion under way or to be started, whose
  // events (AdcEvent) the stretch takes at the steps that reach them.
  template <bool kTraced, bool kReload, bool kUnits, bool kSlow, bool kConverter = false>
  StretchEnd RunStretch(Stretch& s, TMemoryAcc& core, const TDirectView& view, FastArrays arrays,
                        TimerHorizon* horizon);
  // A loop of one or two instructions whose repeats change nothing but
  // what their tails change (SpinOf: none, length 0).
  struct Spin {
    unsigned length = 0;
    uint32_t pcs[2] = {};
    uint8_t opcodes[2] = {};
  };
  static Spin SpinOf(uint32_t at, uint32_t next, uint8_t opcode, const uint8_t* code, const TDirectView& view,
                     const uint64_t* stops, uint32_t codeStart, uint32_t codeSpan);
  // RunFast's loop, with or without the trace.
  template <bool kTraced>
  uint32_t RunFastLoop(uint32_t count, const uint64_t* stops, FastTraceRing* trace);
  // The step's poll and entry inside a fast run: where the step would enter
  // an interrupt before the instruction at `at`, the entry as the step makes
  // it (the call, the flag, the entry's cycles through EntryTail): Entered,
  // or EnteredHeld where the next poll would find what this one found, now
  // held back by the level just entered (no young request, nothing the
  // poll reads written by the entry). Blocked: requests, none of them
  // young, that a level in service holds back; until the program writes an
  // SFR the poll reads or the step's own path runs (RETI among it), each
  // poll finds the same. `quiet` and `horizon`: the loop's, which the
  // entry's tail uses; after an entry the caller finds `quiet` again.
  // (`quiet` by value: its address taken, the loop kept it in memory, 4
  // host instructions a simulated one more on the PCA kind by callgrind.)
  enum class PollOutcome : uint8_t { None, Entered, EnteredHeld, Blocked };
  PollOutcome FastPollEnter(uint8_t ie, uint32_t at, const ChipTraits& chip, const QuickTailPlan& plan,
                            TailState quiet, TimerHorizon& horizon);
  // The tail of an interrupt entry's cycles: the quick tail where it may
  // take them (the entry wrote nothing but the stack, SP and the flag it
  // clears, whose marks make the poll or the units' plan stale), else the
  // full one, after which the horizon is planned again.
  void EntryTail(const ChipTraits& chip, const QuickTailPlan& plan, TailState quiet, TimerHorizon& horizon);
  // RETI on the arrays as the step makes it (the return address popped,
  // the highest level in service ended through the host's
  // SetExecutionControl, the hold for one instruction, the call trace):
  // `next` the address it returns to; false, with nothing done, where a
  // stack byte lies outside the view.
  bool FastReti(uint32_t& next, TMemoryAcc& core, const TDirectView& view, FastArrays arrays);

 public:
  void BeginGo();
  void HaltSim();
  int IsGoSim(ERRORCODE& error);
  void ReadInfoSim(char* block);
  void SimTraceReset();
  int SimTraceFull();
  unsigned short SimTracePointSize();
  unsigned short SimTraceNumber();
  void SimReadStatus(STATUSFLAG* status);
  ERRORCODE SimWritePCCounter(uint32_t value);
  uint32_t SimReadPCCounter();
  uint32_t SimPredInst();
  void SimReadFastRegister(unsigned char* regs);

  uint32_t pc;      // program counter of the next instruction
  uint32_t prevPc;  // program counter of the instruction stepped last
};
