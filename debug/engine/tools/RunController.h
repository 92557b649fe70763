// RunController: drives the debug-session object through the run commands
// as the IDE's main frame does: it sets the run state, starts the command
// with ProgramGo, polls the device until the target stops and then runs
// the halt handler, which either keeps the stop or goes on (stepping off a
// breakpoint, the further stops of a source-line step, a breakpoint that
// only carried an action). Each command has a deadline; when it passes,
// the target is halted and the stop's reason is "timeout". The time the
// emulator's link spends on answers the line spoilt (a read that ran to its
// time-out, the repeats) is not the program's: the deadline moves on by it,
// and a line that spoils answers for longer than the line-wait limit in one
// command ends it as a communication failure.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "debug/engine/DebugClass.h"

enum class StopReason { StartUp, Breakpoint, Step, RunTo, Halt, Reset, Timeout };

// The stop's reason as the tool prints it ("start-up", "breakpoint", ...).
const char* StopReasonText(StopReason reason);

struct StopInfo {
  uint32_t pc = 0;
  StopReason reason = StopReason::Halt;
};

class RunController {
 public:
  explicit RunController(TDebugClass& debug, std::chrono::milliseconds deadline = std::chrono::seconds(10))
      : debug_(debug), deadline_(deadline) {}

  // The session's first run: the start-up skip's breakpoint at main (the
  // caller ran SetStartupSkip, which gave 0) and a go.
  ERRORCODE StartUp(StopInfo& stop) { return Run(ST_GO, StopReason::StartUp, stop); }
  ERRORCODE Go(StopInfo& stop) { return Run(ST_GO, StopReason::Halt, stop); }
  ERRORCODE StepInto(StopInfo& stop) { return Run(ST_STEP_INTO, StopReason::Step, stop); }
  ERRORCODE StepOver(StopInfo& stop) { return Run(ST_STEP_OVER, StopReason::Step, stop); }
  ERRORCODE StepInstruction(StopInfo& stop) { return Run(ST_STEP_INSTR, StopReason::Step, stop); }
  ERRORCODE StepInstructionOver(StopInfo& stop) { return Run(ST_STEP_ASM_OVER, StopReason::Step, stop); }
  // An execution breakpoint at the code address and a go; the breakpoint
  // goes again at the stop.
  ERRORCODE RunTo(unsigned long address, StopInfo& stop);
  // Runs to the return address of the current function's caller (a deeper
  // activation of the same function passes), then steps over to a line.
  ERRORCODE StepOut(StopInfo& stop);
  // Restart: the device's reset; the PC at the reset address.
  ERRORCODE Restart(StopInfo& stop);

  // The two halves of a run for a caller that polls the device itself
  // (the IDE, from idle time): Begin sets the run state and the trace flag
  // and starts the command with ProgramGo; once the device stopped,
  // HandleHalt is the halt handler (1 when the command goes on, 0 when the
  // stop stands, else the error).
  ERRORCODE Begin(STATE state);
  ERRORCODE HandleHalt(bool& goesOn);

  // The most time one command gives the line's spoilt answers (60 s).
  static constexpr std::chrono::milliseconds kLineWaitLimit = std::chrono::seconds(60);

  void SetDeadline(std::chrono::milliseconds deadline) { deadline_ = deadline; }
  void SetLineWaitLimit(std::chrono::milliseconds limit) { lineWaitLimit_ = limit; }
  // A bound of each run besides the deadline: in simulation N instructions,
  // on the emulator N microseconds; reached, it stops the run as the
  // deadline does. 0: none.
  void SetInstructionLimit(unsigned long limit) { limit_ = limit; }

 private:
  ERRORCODE Run(STATE state, StopReason reason, StopInfo& stop);
  // Polls until the target stops or the deadline passes (then breaks).
  ERRORCODE Poll(std::chrono::steady_clock::time_point until, bool& timedOut);
  bool InSimulation() const;
  // Calls `device` (orders over the link); when the line spoilt one of its
  // answers, its time counts to lineWait_.
  template <typename Call>
  auto OverLink(Call device);
  // A user's breakpoint (not a step's own) at the code address.
  bool UserBreakpointAt(uint32_t pc);
  // A line step that stopped at an interrupt vector: the interrupt was
  // taken during the step and belongs to the instruction it interrupted.
  // The handler runs to its return address, then the step goes on.
  ERRORCODE SkipInterrupt(STATE state);
  // The stop of that run: at the return address the step goes on; anywhere
  // else (a breakpoint in the handler) the stop stands.
  ERRORCODE ResumeStep(bool& goesOn);

  struct Resume {
    STATE state;       // the step's run state
    uint32_t address;  // the interrupted instruction
  };

  TDebugClass& debug_;
  std::chrono::milliseconds deadline_;
  std::chrono::milliseconds lineWaitLimit_ = kLineWaitLimit;
  std::chrono::steady_clock::duration lineWait_{};  // of the command's run so far
  std::optional<Resume> resume_;
  uint32_t stepStart_ = 0;  // the PC the command started from
  uint32_t entries_ = 0;    // the simulator's interrupt entries at the last halt
  bool breakpointStop_ = false;  // the step stopped at a user's breakpoint (in a handler or a call)
  unsigned long limit_ = 0;
};
