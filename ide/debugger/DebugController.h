// The main frame's side of a debug session, without Qt: start and stop on
// the debug worker, the run commands, the idle-time polling of a running
// target, the halt handler, the breakpoint commands, the entries' states
// and the status panes. The frame (IDebugFrame) and the worker
// (IDebugWorker) are seams; the shell's idle loop drives the target
// through IDebugHost.
//
// Polling: in simulation (modes 1 and 2) each poll runs the device's
// many-instructions call for about 10 ms (the count adapts between 1 000
// and 2 000 000, starting at 20 000); mode 3 runs one instruction a poll;
// on the emulator (mode 0) the target is asked at most every 50 ms, steps
// too. With SetOneInstructionPerPoll every poll runs one instruction.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "debug/engine/tools/RunController.h"
#include "ide/debugger/DebugFrame.h"
#include "ide/shell/core/DebugOptions.h"
#include "ide/debugger/DebugProgram.h"
#include "ide/debugger/DebugSession.h"
#include "ide/debugger/DebugWindows.h"
#include "ide/shell/core/IDebugHost.h"

namespace ide {

// Command ids of the debugger.
enum DebugCommandId : uint32_t {
  ID_DBG_GO = 32775,
  ID_DBG_STEP_INTO = 32772,
  ID_DBG_STEP_OVER = 32773,
  ID_DBG_STEP_OUT = 32774,
  ID_DBG_RUN_TO_CURSOR = 32776,
  ID_DBG_RESTART = 32780,
  ID_DBG_BREAK = 33077,
  ID_DBG_START = 33017,
  ID_DBG_STOP = 34108,
  ID_DBG_VIEW_CPU = 33086,
  ID_DBG_ORIGIN = 33069,
  ID_BP_TOGGLE = 33088,
  ID_BP_AT = 33089,
  ID_BP_DELETE_ALL = 33090,
  ID_OPT_COMMUNICATION = 33079,
  ID_OPT_DEBUG_MODE = 33081,
  ID_OPT_CHIP = 33091,
  ID_OPT_SAVE = 33082,
  ID_OPT_RESTORE_DEFAULTS = 33083,
};

class CDebugController : public IDebugHost {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  CDebugController(IDebugFrame& frame, IDebugWorker& worker, CDebugOptions& options);
  ~CDebugController() override;

  // The project the next start loads (read by CanStartDebug as well).
  void SetProjectSource(std::function<DebugProject()> project) { project_ = std::move(project); }
  void SetStatusText(IStatusText* status) { status_ = status; }
  // The mode the next session starts in (the Debugger Mode dialog's choice).
  void SetStartMode(EMUMODE mode) { startMode_ = mode; }
  EMUMODE StartMode() const { return startMode_; }
  void SetStartDeadline(std::chrono::milliseconds deadline) { startDeadline_ = deadline; }
  // Tests: the time source, and one instruction per poll.
  void SetClock(Clock clock) { clock_ = std::move(clock); }
  void SetOneInstructionPerPoll(bool on) { onePerPoll_ = on; }
  CDebugWindowRegistry& Windows() { return windows_; }

  // ---- start and stop ----
  bool CanStartDebug() const;
  bool OnUpdateStartDebug() const;
  void OnStartDebug();
  void OnStopDebug();
  void ShowDebugError(ERRORCODE code);

  // ---- run control ----
  void OnGo();
  void OnStepInto();
  void OnStepOver();  // also Step Out's id
  void OnRunToCursor();
  void OnBreak();
  void OnRestart();
  ERRORCODE StartRun(STATE state);

  // IDebugHost
  bool IsDebugSessionActive() const override;
  bool IsProgramRunning() const override;
  bool PollRunningProgram() override;
  void OnDebugHalt() override;
  int PollInterval() const override;
  // Also while a halt on the emulator has the link: the UI serves events
  // meanwhile and a script's next command waits for it.
  bool IsStarting() const override { return starting_ || halting_; }

  void RefreshDebugWindows();
  void ShowPCInViews() { frame_.ShowPCInViews(); }
  ERRORCODE OpenModuleSource(unsigned short module);
  void ShowCpuWindow();
  void OnViewCpu();
  bool IsCpuWindowOpen() const { return cpuWindowOpen_; }
  // The CPU window's documents were closed by the user.
  void CpuWindowClosed() { cpuWindowOpen_ = false; }

  // ---- breakpoint commands ----
  void OnToggleBreakpoint();
  // "At...": toggles at a line of the current module or a code address.
  void ToggleBreakpointAt(unsigned long value, bool line);
  void OnDeleteAllBreakpoints();

  // ---- options commands ----
  void OnRestoreDefaults() { options_.RestoreDefaults(); }
  // The Communication dialog's OK: the device and the options.
  void ApplyCommunication(bool autodetect, int comPort, int baudRate);
  // The Debugger Mode dialog's OK; a failing reset is shown and the device
  // goes back to simulation.
  void ApplyDebugMode(bool emulation, int deviceKind);
  // The Chip dialog's OK.
  void ApplyChip();

  // ---- entries (enabled or not) ----
  bool OnUpdateGo() const;
  bool OnUpdateDebugCommand() const;
  bool OnUpdateBreak() const;
  bool OnUpdateCommunication() const;
  // The enabled state of a debugger command id; none for ids not handled here.
  std::optional<bool> CommandEnabled(uint32_t id) const;
  // Runs a debugger command id; false for ids not handled here.
  bool ExecuteCommand(uint32_t id);

  // ---- status panes ----
  std::string ModePaneText() const;                            // 147
  std::string ReadOnlyPaneText(bool activeReadOnly) const;     // 148
  std::string ChipPaneText() const;                            // 150
  std::string RunStatePaneText() const;                        // 151
  std::string PCPaneText() const;                              // 153

  TDebugClass* Debugger() const;
  DebugProject Project() const { return project_ ? project_() : DebugProject{}; }
  // The stops that stood since the session started (each ran the refresh).
  unsigned StopsHandled() const { return stops_; }
  unsigned long SliceInstructions() const { return slice_; }
  // The instructions the polls of this session ran.
  unsigned long long InstructionsRun() const { return instructions_; }

 private:
  void WriteStartReport();
  // The target halted by Stop Debug: FastHalt, polls, HaltOperation, 1 s.
  void HaltForStop();
  // `halt` run through the frame while its events are served.
  void HaltServingEvents(const std::function<void()>& halt);
  // The source view's module made current; false without one.
  bool MakeSourceModuleCurrent();

  IDebugFrame& frame_;
  IDebugWorker& worker_;
  CDebugOptions& options_;
  CDebugWindowRegistry windows_;
  std::function<DebugProject()> project_;
  IStatusText* status_ = nullptr;
  EMUMODE startMode_ = EM_SIMULATOR;
  std::chrono::milliseconds startDeadline_ = std::chrono::seconds(120);
  Clock clock_ = [] { return std::chrono::steady_clock::now(); };
  std::unique_ptr<RunController> run_;
  bool openSourceAtFirstStop_ = false;
  unsigned short stopModule_ = 0;  // the module whose source the last stop opened
  bool cpuWindowOpen_ = false;
  bool runTo_ = false;       // the run's execution breakpoint goes at its stop
  bool commFailed_ = false;  // the link failed during the run
  bool onePerPoll_ = false;
  bool starting_ = false;  // waiting for the start's worker
  bool halting_ = false;   // a halt on the emulator has the link
  std::optional<std::chrono::steady_clock::time_point> lastPoll_;
  unsigned long slice_ = 20000;
  unsigned stops_ = 0;
  unsigned long long instructions_ = 0;
  std::string traceFolder_;
};

}  // namespace ide
