// The run commands and the halt handler of the debug session.
#include "debug/engine/tools/RunController.h"

#include <algorithm>
#include <thread>
#include <vector>

#include "debug/engine/CallStack.h"

namespace {

// Instructions simulated per poll; the deadline is looked at between polls.
constexpr unsigned long kSimulatedPerPoll = 20000;
// On the emulator a free run is asked for its state every 50 ms.
constexpr auto kEmulatorPollInterval = std::chrono::milliseconds(50);

constexpr uint32_t kSpAddress = 0x81;
constexpr int kHaltTries = 3;
// The instructions an out steps from a place before a return through it.
constexpr int kOutSteps = 8;
constexpr unsigned char kRetOpcode = 0x22, kRetiOpcode = 0x32;  // RET, RETI


}  // namespace

const char* StopReasonText(StopReason reason) {
  switch (reason) {
    case StopReason::StartUp: return "start-up";
    case StopReason::Breakpoint: return "breakpoint";
    case StopReason::Step: return "step";
    case StopReason::RunTo: return "run-to";
    case StopReason::Halt: return "halt";
    case StopReason::Reset: return "reset";
    case StopReason::Timeout: return "timeout";
  }
  return "halt";
}

template <typename Call>
auto RunController::OverLink(Call device) {
  const uint32_t faults = debug_.LineFaults();
  const auto started = std::chrono::steady_clock::now();
  auto result = device();
  if (debug_.LineFaults() != faults) lineWait_ += std::chrono::steady_clock::now() - started;
  return result;
}

bool RunController::InSimulation() const {
  // Not the one simulated step on the emulator's memory: its instructions
  // go over the link, so it is polled one at a time.
  return tarveldevice::SimulatorTrace(debug_.GetEMUMode());
}

ERRORCODE RunController::Poll(std::chrono::steady_clock::time_point until, bool& timedOut) {
  timedOut = false;
  int halts = 0;
  unsigned long executed = 0;
  while (debug_.GetGoMode() != 0) {
    if (lineWait_ > lineWaitLimit_) {
      // The line, not the program: the command ends as the link's failure.
      OverLink([&] { return debug_.FastHalt(); });
      debug_.SetGoMode(0);
      debug_.HaltOperation();
      debug_.runState = ST_STOPPED;
      return EC_COMMFAIL;
    }
    const bool bounded = limit_ != 0 && InSimulation() && executed >= limit_;
    if (bounded || std::chrono::steady_clock::now() - lineWait_ >= until) {
      // The deadline passed: the target is halted and polled to its stop.
      // A target that does not stop after a few halts ends the command.
      timedOut = true;
      ERRORCODE e = ++halts > kHaltTries ? EC_DEVICE : OverLink([&] { return debug_.FastHalt(); });
      if (e != EC_OK) {
        // The halt failed: the target was reset or the link is gone. The
        // program's code gets its bytes back and the step breakpoints go,
        // so the next command starts from the target as it is.
        debug_.SetGoMode(0);
        debug_.HaltOperation();
        debug_.runState = ST_STOPPED;
        return e;
      }
    }
    int running = 0;
    if (InSimulation()) {
      const unsigned long left = limit_ == 0 ? kSimulatedPerPoll : limit_ - std::min(limit_, executed);
      executed += debug_.GoActions(std::max(1ul, std::min(kSimulatedPerPoll, left)), running);
    } else {
      if (debug_.runState == ST_GO && !timedOut) std::this_thread::sleep_for(kEmulatorPollInterval);
      running = OverLink([&] { return debug_.GoAction(); });
    }
    // The link failed, or the emulator stopped where the program's place is
    // lost or at its own LCALL 0 (the device error).
    if (const ERRORCODE failed = debug_.GetErrorState(); failed == EC_COMMFAIL || failed == EC_DEVICE) {
      debug_.SetGoMode(0);
      return failed;
    }
    if (running == 0) debug_.SetGoMode(0);
  }
  return EC_OK;
}

bool RunController::UserBreakpointAt(uint32_t pc) {
  const uint32_t address = debug_.GetDebugInfoAddr(pc);
  if (debug_.IsAddrInBP(address) == 0) return false;
  for (int index = debug_.GetBPLineIndx(BK_TOGGLE);; ++index) {
    const int32_t at = debug_.GetToggleBPAddr(index, BK_TOGGLE);
    if (at < 0) return false;
    if (static_cast<uint32_t>(at) == address) return true;
  }
}

ERRORCODE RunController::SkipInterrupt(STATE state) {
  unsigned char sp = 0;
  unsigned char back[2] = {};
  if (ERRORCODE e = debug_.ReadBlock(LOC_SFR, kSpAddress, 1, &sp, -1); e != EC_OK) return e;
  if (ERRORCODE e = debug_.ReadBlock(LOC_IDATA, static_cast<uint8_t>(sp - 1), 2, back, -1); e != EC_OK) return e;
  const uint32_t address = uint32_t{back[1]} << 8 | back[0];
  debug_.HaltOperation();  // the step's own breakpoints go
  if (ERRORCODE e = debug_.AddInternalBP(address, debug_.GetAddressBPStyle(address, 1)); e != EC_OK) return e;
  resume_ = Resume{state, address};
  debug_.runState = ST_GO;
  debug_.clearTraceBeforeRun = 0;
  return debug_.ProgramGo();
}

ERRORCODE RunController::ResumeStep(bool& goesOn) {
  const Resume resume = *resume_;
  resume_.reset();
  debug_.runState = resume.state;
  const uint32_t pc = debug_.RetPCCounter();
  ERRORCODE result = debug_.HaltOperation();
  if (pc != resume.address || result != EC_OK) {
    breakpointStop_ = pc != resume.address;
    goesOn = false;
    debug_.runState = ST_STOPPED;
    return result;
  }
  // Back at the interrupted instruction: a line start other than the
  // step's own is the step's stop; else the step goes on from here.
  if (pc != stepStart_ && debug_.IsStopCondition() != 0) {
    goesOn = false;
    debug_.runState = ST_STOPPED;
    return EC_OK;
  }
  return debug_.ProgramGo();
}

ERRORCODE RunController::HandleHalt(bool& goesOn) {
  goesOn = true;
  const STATE state = debug_.runState;
  debug_.UserHalt();
  debug_.SetGoMode(0);
  const uint32_t pc = debug_.RetPCCounter();

  // An interrupt entered by the instruction just run (the simulator runs
  // every step, on the emulator too) leaves the PC at its vector.
  const bool entered = debug_.entryCount != entries_ && debug_.lastEntryVector == pc;
  entries_ = debug_.entryCount;
  if (resume_) return ResumeStep(goesOn);
  const bool lineStep = state == ST_STEP_INTO || state == ST_STEP_OVER;
  if (lineStep && pc != stepStart_ && UserBreakpointAt(pc)) {
    // A breakpoint of the user's that the step met (in a handler it
    // entered, in a call it steps over): the step stops there, as a go
    // would, and does not go on past it to a line of its own.
    breakpointStop_ = true;
    goesOn = false;
    ERRORCODE result = debug_.HaltOperation();
    debug_.runState = ST_STOPPED;
    return result;
  }
  if (lineStep && entered && pc != stepStart_) return SkipInterrupt(state);

  // A step that stops at its return's return address reached it in another
  // activation: it goes on with its breakpoints, off this one first.
  if (lineStep && debug_.internalBP == 0 && debug_.StepReturnOfAnotherActivation()) {
    ERRORCODE e = debug_.GoOnAfterTrapStep();
    return e == EC_OK || e == EC_FAIL ? EC_OK : e;
  }
  // The second half of a go that started on a breakpoint: the program runs on.
  if (state != ST_STOPPED && debug_.IsAsmStep() != 0 && debug_.IsTrapStep() != 0 &&
      debug_.IsAddrInBP(debug_.GetDebugInfoAddr(pc)) == 0) {
    ERRORCODE e = debug_.GoOnAfterTrapStep();
    return e == EC_OK || e == EC_FAIL ? EC_OK : e;
  }
  // The further stops of a step.
  if (state != ST_GO && state != ST_STOPPED && state != ST_STEP_INSTR) {
    if (debug_.GetBPStyle() != 0 && debug_.internalBP != 0) {
      // The stop at the step's own breakpoint: a step off a breakpoint
      // before it is over, so the instruction's stop is the step's.
      debug_.internalBP = 0;
      debug_.ClearTrapStep();
      debug_.SetGoMode(1);
      return debug_.AdditionalStep();
    }
    if ((state == ST_STEP_INTO || state == ST_STEP_OVER) && debug_.IsStopCondition() == 0) {
      // A restore that failed (a lost link) ends the step with its result.
      if (ERRORCODE e = debug_.HaltOperation(); e != EC_OK) {
        goesOn = false;
        debug_.runState = ST_STOPPED;
        return e;
      }
      return debug_.ProgramGo();
    }
  }
  // A breakpoint that only carried an action.
  if (state == ST_GO && debug_.CleanBP(pc) == 0) {
    debug_.clearTraceBeforeRun = 0;
    return debug_.ProgramGo();
  }
  goesOn = false;
  ERRORCODE result = debug_.HaltOperation();
  debug_.runState = ST_STOPPED;
  return result;
}

ERRORCODE RunController::Begin(STATE state) {
  debug_.runState = state;
  debug_.clearTraceBeforeRun = state == ST_GO ? 1 : 0;
  resume_.reset();
  breakpointStop_ = false;
  stepStart_ = debug_.RetPCCounter();
  entries_ = debug_.entryCount;
  return debug_.ProgramGo();
}

ERRORCODE RunController::Run(STATE state, StopReason reason, StopInfo& stop) {
  auto until = std::chrono::steady_clock::now() + deadline_;
  if (limit_ != 0 && !InSimulation())
    until = std::min(until, std::chrono::steady_clock::now() + std::chrono::microseconds(limit_));
  lineWait_ = {};
  ERRORCODE result = OverLink([&] { return Begin(state); });
  bool timedOut = false;
  if (result == EC_OK) {
    for (bool goesOn = true; goesOn;) {
      bool late = false;
      result = Poll(until, late);
      timedOut = timedOut || late;
      if (result != EC_OK) break;
      result = OverLink([&] { return HandleHalt(goesOn); });
      if (result != EC_OK) break;
      if (timedOut && goesOn) {
        // Halted at the deadline while the command would go on: it ends here.
        debug_.FastHalt();
        Poll(std::chrono::steady_clock::time_point::max(), late);
        debug_.SetGoMode(0);
        debug_.HaltOperation();
        debug_.runState = ST_STOPPED;
        break;
      }
    }
  }
  if (debug_.GetGoMode() != 0) {
    debug_.FastHalt();
    debug_.SetGoMode(0);
  }
  debug_.runState = ST_STOPPED;
  // A command that failed because the emulator's link went (a write or a
  // read of the run's preparation) reports the lost link.
  if (result != EC_OK && result != static_cast<ERRORCODE>(3) && !InSimulation() &&
      debug_.CheckMachineState() != MS_READY)
    result = EC_COMMFAIL;
  stop.pc = debug_.RetPCCounter();
  // A halt that failed reset the target: the stop is the reset's.
  if (result == EC_DEVICE && !InSimulation() && !debug_.OwnCallOfZeroStop()) stop.reason = StopReason::Reset;
  else if (timedOut) stop.reason = StopReason::Timeout;
  else if ((reason == StopReason::Halt || breakpointStop_) && debug_.IsAddrInBP(debug_.GetDebugInfoAddr(stop.pc)) != 0)
    stop.reason = StopReason::Breakpoint;
  else stop.reason = reason;
  return result;
}

ERRORCODE RunController::RunTo(unsigned long address, StopInfo& stop) {
  debug_.DeleteNonVisibleBP();
  if (ERRORCODE e = debug_.SetExecuteBP(address, 1); e != EC_OK) return e;
  ERRORCODE result = Run(ST_GO, StopReason::Halt, stop);
  // The execution breakpoint served this command only.
  debug_.DeleteAllBPType(BK_EXECUTE);
  if (stop.reason == StopReason::Halt || stop.reason == StopReason::Breakpoint)
    stop.reason = stop.pc == address ? StopReason::RunTo : StopReason::Breakpoint;
  return result;
}

ERRORCODE RunController::StepOut(StopInfo& stop) {
  ERRORCODE failure = EC_OK;
  std::vector<CallFrame> frames = WalkCallStack(debug_, &failure);
  if (failure != EC_OK) return failure;
  if (frames.size() < 2) return StepOver(stop);
  const uint32_t back = frames[1].address;
  const bool interrupted = frames[1].interrupted;
  // SP after the return: below the return address the call pushed.
  const unsigned spAfter = frames[1].stackIndex - 2;
  // On the emulator a return address whose patch would cover code the
  // program enters on its own stops the run at the function's returns
  // instead (or just before them); the steps from there pass the return.
  std::vector<uint32_t> places;
  const bool viaReturns = debug_.OutPlaces(back, places);
  if (!viaReturns) places = {back};
  auto isPlace = [&](uint32_t pc) { return std::find(places.begin(), places.end(), pc) != places.end(); };
  auto until = std::chrono::steady_clock::now() + deadline_;
  // A run or a step within what is left of the command's deadline.
  auto within = [&](STATE state) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    const std::chrono::milliseconds saved = deadline_;
    deadline_ = std::max(left, std::chrono::milliseconds(1));
    ERRORCODE result = Run(state, StopReason::Step, stop);
    deadline_ = saved;
    until += std::chrono::duration_cast<std::chrono::milliseconds>(lineWait_);
    return result;
  };
  for (bool first = true;; first = false) {
    if (!(viaReturns && first && isPlace(debug_.RetPCCounter()))) {
      for (const uint32_t place : places)
        if (ERRORCODE e = debug_.AddInternalBP(place, debug_.GetAddressBPStyle(place, 1)); e != EC_OK) return e;
      ERRORCODE result = within(ST_GO);
      if (result != EC_OK || stop.reason == StopReason::Timeout) return result;
      if (!isPlace(stop.pc)) {
        stop.reason =
            debug_.IsAddrInBP(debug_.GetDebugInfoAddr(stop.pc)) != 0 ? StopReason::Breakpoint : StopReason::Halt;
        return EC_OK;
      }
    }
    if (viaReturns) {
      // From the place through the RET or RETI, an instruction at a time:
      // a few at most, the place only falling through to the return.
      bool returned = false;
      for (int step = 0; step < kOutSteps && !returned; ++step) {
        unsigned char opcode = 0;
        if (ERRORCODE e = debug_.ReadCodeBlock(LOC_CODE, debug_.RetPCCounter(), 1, &opcode, DIRECT_IMAGE); e != EC_OK)
          return e;
        returned = opcode == kRetOpcode || opcode == kRetiOpcode;
        ERRORCODE result = within(ST_STEP_INSTR);
        if (result != EC_OK || stop.reason == StopReason::Timeout) return result;
      }
      if (!returned) return EC_OK;
      if (stop.pc != back) continue;  // a deeper activation returned; run again
    }
    unsigned char sp = 0;
    if (ERRORCODE e = debug_.ReadBlock(LOC_SFR, kSpAddress, 1, &sp, -1); e != EC_OK) return e;
    if (sp <= spAfter) break;  // not a deeper activation of the same function
  }
  // Without a source level the return address is the stop, and so is the
  // instruction an interrupt interrupted: its line is the one to show. A
  // return address that starts a line is the stop too; else the rest of the
  // caller's line runs. The range of the step before the out is not this
  // command's: it decides nothing here.
  if (interrupted || debug_.SLDRetLineNum() <= 0 || debug_.IsOriginSource() != 0) return EC_OK;
  return StepOver(stop);
}

ERRORCODE RunController::Restart(StopInfo& stop) {
  debug_.IsGo();
  ERRORCODE result = debug_.Reset();
  if (result == EC_OK) result = debug_.ReadPCCounter();
  if (result == EC_OK && debug_.GetGoMode() == 0) debug_.DeleteNonVisibleBP();
  debug_.SetGoMode(0);
  debug_.runState = ST_STOPPED;
  stop.pc = debug_.RetPCCounter();
  stop.reason = StopReason::Reset;
  return result;
}
