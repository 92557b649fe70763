// Start, stop, run control, halt handling and breakpoint commands of the
// debug session, over the frame and worker seams.
#include "ide/debugger/DebugController.h"

#include "ide/debugger/UnweaveLine.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "common/ResultNames.h"
#include "debug/engine/tools/SourceModule.h"
#include "ide/debugger/DebugErrors.h"

namespace ide {

namespace {

// OnStartDebug installs one of the debug pair and OnStopDebug one of the edit pair;
// EditorMenuInPlace() picks the source variant in both.
constexpr uint32_t kMenuDebugMain = 4150;
constexpr uint32_t kMenuDebugSource = 4151;
constexpr uint32_t kMenuEditMain = 4002;
constexpr uint32_t kMenuEditSource = 4010;
constexpr int kDebugTab = 1;

// A simulation slice of about 10 ms, its count kept in these bounds.
constexpr auto kSliceTarget = std::chrono::milliseconds(10);
constexpr unsigned long kSliceMin = 1000;
constexpr unsigned long kSliceMax = 2000000;
// The emulator's free run is asked at most this often.
constexpr auto kEmulatorPoll = std::chrono::milliseconds(50);

// The format must hold a single %s. Text beyond 299 characters is cut by snprintf, not overrun.
std::string Format(const char* format, const std::string& value) {
  char text[300];
  std::snprintf(text, sizeof text, format, value.c_str());
  return text;
}

std::string Format(const char* format, long value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

// The task factory is registered only if none is there yet, so a factory set beforehand stays in
// use.
CDebugController::CDebugController(IDebugFrame& frame, IDebugWorker& worker, CDebugOptions& options)
    : frame_(frame), worker_(worker), options_(options) {
  if (!RegisteredTaskFactory(TaskKind::Debug)) RegisterTaskFactory(TaskKind::Debug, &CreateDebugSession);
  // The serial trace of the sessions goes into a private temporary folder.
  std::string pattern = (std::filesystem::temp_directory_path() / "wrenfield-debug-XXXXXX").string();
  // mkdtemp writes the real name over the X characters of pattern, which is why it gets the
  // string's own buffer. If it fails, traceFolder_ stays empty and the destructor removes nothing.
  if (mkdtemp(pattern.data()) != nullptr) traceFolder_ = pattern + "/";
  SetDebugTraceFolder(traceFolder_);
}

// Ends a session that is still active without touching the frame, unlike OnStopDebug. The worker
// is stopped before the trace folder is removed, since its session may still use the folder.
CDebugController::~CDebugController() {
  if (ide::IsDebugSessionActive()) {
    run_.reset();
    worker_.Stop();
    SetDebugSessionActive(false);
  }
  if (!traceFolder_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(traceFolder_, ignored);
    SetDebugTraceFolder({});
  }
}

// Gives null unless the session is active, the worker's session exists and run_ has been made. As
// run_ appears only after a finished start and goes first at a stop, the commands that test this
// pointer do nothing during either phase.
TDebugClass* CDebugController::Debugger() const {
  CDebugSession* s = CurrentDebugSession();
  return ide::IsDebugSessionActive() && s != nullptr && run_ ? s->debugger : nullptr;
}

// ---- start and stop ----

bool CDebugController::CanStartDebug() const { return ide::CanStartDebug(Project()); }

bool CDebugController::OnUpdateStartDebug() const {
  return CanStartDebug() && !frame_.IsBuildRunning() && !ide::IsDebugSessionActive();
}

// Marks the session active first, so that a second start returns at once and OnStopDebug can undo
// a start that fails halfway. The options go to the session before the worker starts, and the
// results are read after the wait. run_ is made last of the session's parts and from then on
// Debugger() answers.
void CDebugController::OnStartDebug() {
  if (ide::IsDebugSessionActive()) return;
  SetDebugSessionActive(true);
  frame_.InstallMenu(frame_.EditorMenuInPlace() ? kMenuDebugSource : kMenuDebugMain);
  // A session left from an earlier start goes; the next one is fresh.
  worker_.Stop();
  CDebugSession* session = worker_.Session();
  if (session == nullptr) {
    frame_.ShowErrorBox("The debugger could not be started");
    OnStopDebug();
    return;
  }
  session->SetStart(ProgramOf(Project()), options_.skipStartupCode, startMode_);
  session->SetLink(options_.autodetect, options_.comPort, options_.baudRate);
  session->SetChip(options_.chip);
  session->SetStatusBar(status_);
  bool started = worker_.Start();
  // Set before the first halt can arrive: OnDebugHalt opens the source of the module where the
  // target stands and clears the flag once that worked.
  openSourceAtFirstStop_ = true;
  stopModule_ = 0;
  frame_.ShowDebugToolbar(true);
  frame_.UpdateRegistersTab(true);
  // IsStarting() is true during the wait, so whoever asks can hold back further commands until the
  // worker has ended or the deadline has passed.
  starting_ = true;
  const bool ended = !started || worker_.Wait(startDeadline_);
  starting_ = false;
  // run_ isn't made yet, so Debugger() is null and OnStopDebug skips the breakpoints and the halt
  // and goes on to stop the worker.
  if (!ended) {
    // The start is cancelled and its worker ended (the lock free again)
    // before the box is shown.
    OnStopDebug();
    frame_.ShowErrorBox("The debugger did not start within " +
                        std::to_string(startDeadline_.count() / 1000) + " seconds; the session ends");
    return;
  }
  const CDebugStartResult start = session->StartResult();
  // Must come before the errors are shown: ShowDebugError takes the engine's message from
  // Debugger(), which is null without run_.
  run_ = std::make_unique<RunController>(*session->debugger);
  lastPoll_.reset();
  // Each session finds its speed anew from 20000 instructions, as the slice of an earlier session
  // may not fit this chip or program.
  slice_ = 20000;
  stops_ = 0;
  instructions_ = 0;
  for (ERRORCODE e : start.errors) ShowDebugError(e);
  frame_.SwitchToDebugLayout();
  frame_.SelectOutputTab(kDebugTab);
  WriteStartReport();
  // EC_HEXLOADED counts as a successful load beside EC_OK, so neither writes a line.
  if (start.loaded && start.loadResult != EC_OK && start.loadResult != EC_HEXLOADED)
    frame_.AddOutputText(kDebugTab, "Program load failed: " + std::string(results::Name(start.loadResult)) +
                                        " (result " + std::to_string(static_cast<int>(start.loadResult)) + ")");
  if (start.refusedChip != 0) {
    // The chip kept from an earlier session is gone from the database:
    // the session runs on the device's own chip, which is kept instead.
    char text[300];
    std::snprintf(text, sizeof text, "Chip 0x%04X is not in the chip database: %s used instead",
                  static_cast<unsigned>(start.refusedChip), Debugger()->ChipName());
    frame_.AddOutputText(kDebugTab, text);
    // Zero drops the refused choice, so the next start does not ask for the same chip again.
    options_.chip = 0;
  }
  if (start.programResult != EC_OK)
    frame_.AddOutputText(kDebugTab, "Chip programming failed (result " +
                                        std::to_string(static_cast<int>(start.programResult)) + ")");
  // "&Go" or "&CPU" after this command returned: the layout exists by then.
  if (start.command != 0) frame_.PostCommand(start.command);
  frame_.DebugStateChanged();
}

// The first line is written even without a debugger; the rest needs one. The stored port counts
// from 0 and is shown from 1, so a stored 2 appears as port 3.
void CDebugController::WriteStartReport() {
  TDebugClass* d = Debugger();
  frame_.AddOutputText(kDebugTab, "Start debug session!");
  if (d == nullptr) return;
  const EMUMODE mode = d->GetEMUMode();
  if (mode == EM_EMULATOR || mode == EM_SIM_STEP) {
    frame_.AddOutputText(kDebugTab, Format("Mode: %s", "emulation"));
    frame_.AddOutputText(kDebugTab, Format("ComPort: %i", options_.comPort + 1));
    // The link's own rate once a port is open, else the stored choice's.
    unsigned long baud = d->LinkBaudRate();
    if (baud == 0) baud = CTarvelDevice::BaudOfChoice(options_.baudRate);
    frame_.AddOutputText(kDebugTab, Format("Baudrate: %i", static_cast<long>(baud)));
  } else {
    frame_.AddOutputText(kDebugTab, Format("Mode: %s", "simulation"));
  }
  frame_.AddOutputText(kDebugTab, Format("Chip: %s", std::string(d->ChipName())));
}

// Does nothing when the target is not running. Otherwise it asks for the halt, polls until the
// target reports its stop, and then clears the go mode whatever the outcome, so a silent target
// can't keep the session from ending.
void CDebugController::HaltForStop() {
  TDebugClass* d = Debugger();
  if (d == nullptr || d->GetGoMode() == 0) return;
  d->runState = ST_STOPPED;
  const auto halt = [this, d] {
    d->FastHalt();
    // The wait is bounded to one second. It ends earlier when the go mode drops or GoAction()
    // returns 0.
    const auto until = clock_() + std::chrono::seconds(1);
    while (d->GetGoMode() != 0 && clock_() < until) {
      if (d->GoAction() == 0) break;
      // Only a target that is not simulated gets the 10 ms pause between two polls; a simulated
      // one moves only through these calls, so sleeping would just delay it.
      if (!tarveldevice::SimulatorTrace(d->GetEMUMode())) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  };
  // The simulator stops at once; the emulator's halt goes over the link.
  if (tarveldevice::SimulatorTrace(d->GetEMUMode()))
    halt();
  else
    HaltServingEvents(halt);
  d->SetGoMode(0);
  d->HaltOperation();
}

void CDebugController::HaltServingEvents(const std::function<void()>& halt) {
  // The idle poll and the script wait while the halt has the link.
  halting_ = true;
  frame_.RunWhileServingEvents(halt);
  halting_ = false;
}

// The order matters: breakpoints and the halt need a live debugger, run_ works on that debugger
// and must go before worker_.Stop(), and the session is marked inactive last. The frame is put
// back to editing even when no session is active, which lets OnStartDebug use this method for a
// start that failed.
void CDebugController::OnStopDebug() {
  if (Debugger() != nullptr) OnDeleteAllBreakpoints();
  if (ide::IsDebugSessionActive()) {
    HaltForStop();
    run_.reset();
    ResetUnweaveSlot();  // no address title reads the debugger object that goes now
    worker_.Stop();
    SetDebugSessionActive(false);
  }
  frame_.InstallMenu(frame_.EditorMenuInPlace() ? kMenuEditSource : kMenuEditMain);
  frame_.UpdateRegistersTab(false);
  frame_.SwitchToEditLayout();
  frame_.ShowDebugToolbar(false);
  if (cpuWindowOpen_) {
    frame_.CloseCpuWindows();
    cpuWindowOpen_ = false;
  }
  frame_.SetSourceDocsReadOnly(false);
  // The session is inactive by now, so the windows are told to refresh without one.
  RefreshDebugWindows();
  frame_.AddOutputText(kDebugTab, "End debug session!");
  lastPoll_.reset();
  frame_.DebugStateChanged();
}

// The engine's own message is passed along while a debugger exists. A code for which
// DebugErrorText gives an empty text shows no box.
void CDebugController::ShowDebugError(ERRORCODE code) {
  TDebugClass* d = Debugger();
  std::string text = DebugErrorText(code, d != nullptr ? d->EngineMessage() : std::string());
  if (!text.empty()) frame_.ShowErrorBox(text);
}

// ---- run control ----

bool CDebugController::IsDebugSessionActive() const { return ide::IsDebugSessionActive(); }

bool CDebugController::IsProgramRunning() const {
  TDebugClass* d = Debugger();
  return d != nullptr && d->GetGoMode() != 0;
}

// Begins the run and returns; the target then advances through PollRunningProgram, and its stop is
// handled in OnDebugHalt. Clearing runTo_ keeps that stop from being taken for the end of a run to
// the cursor.
void CDebugController::OnGo() {
  TDebugClass* d = Debugger();
  if (d == nullptr || d->GetGoMode() != 0) return;
  runTo_ = false;
  if (ERRORCODE e = run_->Begin(ST_GO); e != EC_OK) {
    ShowDebugError(e);
    d->runState = ST_STOPPED;  // a go that did not start leaves the target stopped
  }
  // The PC is shown in hex without a prefix, so 0x1A3 appears as 1A3.
  frame_.SetMessageText(Format("%lX", static_cast<long>(d->RetPCCounter())));
  frame_.DebugStateChanged();
}

// Begins a step or run and hands the result to the caller. A target that already runs gives code
// 33 without an error box, and a missing debugger gives EC_FAIL.
ERRORCODE CDebugController::StartRun(STATE state) {
  TDebugClass* d = Debugger();
  if (d == nullptr) return EC_FAIL;
  if (d->GetGoMode() != 0) return static_cast<ERRORCODE>(33);
  runTo_ = false;
  ERRORCODE e = run_->Begin(state);
  if (e != EC_OK) {
    ShowDebugError(e);
    d->runState = ST_STOPPED;
  }
  frame_.DebugStateChanged();
  return e;
}

// Both the run state and the go mode must say stopped, since a multi-part command can still be
// under way. The active window chooses the kind of step: ST_STEP_INSTR in the CPU view,
// ST_STEP_INTO elsewhere.
void CDebugController::OnStepInto() {
  TDebugClass* d = Debugger();
  if (d == nullptr || d->runState != ST_STOPPED || d->GetGoMode() != 0) return;
  StartRun(frame_.GetActiveViewKind() == kCpuView ? ST_STEP_INSTR : ST_STEP_INTO);
}

void CDebugController::OnStepOver() {
  TDebugClass* d = Debugger();
  if (d == nullptr || d->runState != ST_STOPPED || d->GetGoMode() != 0) return;
  StartRun(frame_.GetActiveViewKind() == kCpuView ? ST_STEP_ASM_OVER : ST_STEP_OVER);
}

// Line numbers are looked up in the current module, so this must succeed before a source line is
// used for a breakpoint. It fails without SLD data or when neither form of the file's name is
// known.
bool CDebugController::MakeSourceModuleCurrent() {
  TDebugClass* d = Debugger();
  if (d == nullptr || d->IsSLDExist() == 0) return false;
  // The view's file is the module of its lines; without one the debugger's
  // current module serves.
  const std::string path = frame_.SourceViewPath();
  if (path.empty()) return true;
  unsigned short module = 0;
  if (MakeLinesCurrent(*d, path, module) == EC_OK) return true;
  // The debug records name the file as the compiler was given it: the
  // view's full path, else its name alone.
  const std::size_t slash = path.rfind('/');
  // For /work/app/main.c the second try is main.c. A path without a slash has no shorter form, so
  // the first failure stands.
  return slash != std::string::npos && MakeLinesCurrent(*d, path.substr(slash + 1), module) == EC_OK;
}

// Turns the selected address or clicked line into an execution breakpoint and then runs as Go
// does. The breakpoint is temporary: OnDebugHalt deletes it at the stop because runTo_ is set.
void CDebugController::OnRunToCursor() {
  TDebugClass* d = Debugger();
  if (d == nullptr || d->GetGoMode() != 0) return;
  d->DeleteNonVisibleBP();
  unsigned long where = 0;
  int byAddress = 1;
  const ActiveViewKind kind = frame_.GetActiveViewKind();
  if (kind == kCpuView && frame_.CpuSelectedAddress()) {
    where = *frame_.CpuSelectedAddress();
    // With banking on, the address shown in the view is turned into a full bank address first, as
    // the breakpoint has to name the bank too.
    if (d->IsBankEnable() != 0) where = d->GetFullBankAddr(static_cast<uint32_t>(where), 1);
  } else if (kind == kSourceView && frame_.SourceClickedLine()) {
    where = static_cast<unsigned long>(*frame_.SourceClickedLine() + 1);
    byAddress = 0;
    if (!MakeSourceModuleCurrent() || d->CheckModuleBP(static_cast<unsigned short>(where)) == nullptr) {
      frame_.SetMessageText("No code at line " + std::to_string(where));
      return;
    }
  } else {
    frame_.SetMessageText("Click a line of a source or CPU window first");
    return;
  }
  if (ERRORCODE e = d->SetExecuteBP(where, byAddress); e != EC_OK) {
    ShowDebugError(e);
    return;
  }
  if (ERRORCODE e = run_->Begin(ST_GO); e != EC_OK) {
    ShowDebugError(e);
    // No halt will follow a run that did not begin, so the breakpoint has to be removed here
    // instead of in OnDebugHalt.
    d->DeleteAllBPType(BK_EXECUTE);
    d->runState = ST_STOPPED;
  } else {
    runTo_ = true;
  }
  frame_.RedrawFrame();
  frame_.DebugStateChanged();
}

// Asks the target to halt but leaves the go mode alone; the stop itself is still noticed by the
// polls. Only a failed link is handled at once, through the commFailed_ branch of OnDebugHalt.
void CDebugController::OnBreak() {
  TDebugClass* d = Debugger();
  if (d == nullptr) return;
  d->runState = ST_STOPPED;
  ERRORCODE halted = EC_OK;
  if (tarveldevice::SimulatorTrace(d->GetEMUMode()))
    halted = d->FastHalt();
  else
    HaltServingEvents([d, &halted] { halted = d->FastHalt(); });
  if (halted == EC_COMMFAIL) {
    commFailed_ = true;
    OnDebugHalt();
  }
}

// Restarts through run_. On failure the error is shown and the windows keep their contents; on
// success the origin is sent to the frame before the windows are refreshed.
void CDebugController::OnRestart() {
  TDebugClass* d = Debugger();
  if (d == nullptr) return;
  runTo_ = false;
  StopInfo stop;
  if (ERRORCODE e = run_->Restart(stop); e != EC_OK) {
    ShowDebugError(e);
    frame_.DebugStateChanged();
    return;
  }
  frame_.SendOrigin();
  RefreshDebugWindows();
  frame_.DebugStateChanged();
}

// Gives 50 for the emulator, the same limit PollRunningProgram keeps, and 0 for other modes or
// without a debugger.
int CDebugController::PollInterval() const {
  TDebugClass* d = Debugger();
  return d != nullptr && d->GetEMUMode() == EM_EMULATOR ? static_cast<int>(kEmulatorPoll.count()) : 0;
}

// Advances the running target by one share and returns whether it still runs. It returns false
// when there is no debugger or nothing is running, and true without asking the device when a halt
// has the link or the emulator's 50 ms are not over.
bool CDebugController::PollRunningProgram() {
  TDebugClass* d = Debugger();
  if (d == nullptr || d->GetGoMode() == 0) return false;
  if (halting_) return true;  // the halt's thread has the link
  const auto now = clock_();
  // The first poll of a run only starts the interval, so the emulator is first asked 50 ms later.
  if (!lastPoll_) lastPoll_ = now;
  const EMUMODE mode = d->GetEMUMode();
  int running = 0;
  if (onePerPoll_) {
    running = d->GoAction();
    ++instructions_;
  } else if (tarveldevice::SimulatorTrace(mode)) {
    // The slice is timed with the real clock, not clock_, because a replaced time source would
    // give a false speed.
    const auto start = std::chrono::steady_clock::now();
    const unsigned long done = d->GoActions(slice_, running);
    instructions_ += done;
    const auto spent = std::chrono::steady_clock::now() - start;
    // The next slice aims at 10 ms from this one's speed.
    if (running != 0 && done == slice_) {
      const double ns = static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(spent).count());
      const double target = static_cast<double>(std::chrono::nanoseconds(kSliceTarget).count());
      double next = ns <= 0 ? static_cast<double>(slice_) * 2 : static_cast<double>(slice_) * target / ns;
      // One step at most halves or doubles the count. If 20000 instructions took 5 ms, the next
      // slice is 40000; at 2 ms the sum gives 100000 but is held to 40000; at 50 ms it gives 4000
      // and is raised to 10000.
      next = std::clamp(next, static_cast<double>(slice_) / 2, static_cast<double>(slice_) * 2);
      slice_ = std::clamp(static_cast<unsigned long>(next), kSliceMin, kSliceMax);
    }
  } else if (mode == EM_EMULATOR) {
    if (now - *lastPoll_ < kEmulatorPoll) return true;  // not asked yet
    running = d->GoAction();
    lastPoll_ = now;
  } else {
    running = d->GoAction();
  }
  // A lost link counts as a stop whatever the poll returned. commFailed_ makes the next
  // OnDebugHalt report the failure instead of treating it as a normal halt.
  if (d->GetErrorState() == EC_COMMFAIL) {
    commFailed_ = true;
    running = 0;
    if (CDebugSession* s = CurrentDebugSession()) s->SetLinkLost(true);
  }
  if (running == 0) {
    // Forgetting the time makes the next run begin its own interval, and clearing the go mode lets
    // the commands for a stopped target work again.
    lastPoll_.reset();
    d->SetGoMode(0);
  }
  return running != 0;
}

// Sorts a halt into three cases: a failed link, a halt inside a command that goes on, and a real
// stop. Only a real stop looks up the module, opens its source and counts in stops_.
void CDebugController::OnDebugHalt() {
  TDebugClass* d = Debugger();
  if (d == nullptr) return;
  if (commFailed_) {
    // The link is gone: the frame leaves the running state with one box.
    commFailed_ = false;
    d->UserHalt();
    d->SetGoMode(0);
    d->HaltOperation();
    d->runState = ST_STOPPED;
    runTo_ = false;
    ShowDebugError(EC_COMMFAIL);
    frame_.DebugStateChanged();
    return;
  }
  bool goesOn = false;
  const ERRORCODE result = run_->HandleHalt(goesOn);
  // The command has more to run, so the views are left as they are and polling carries on; the
  // halts in between are not shown to the user.
  if (goesOn) {
    if (result != EC_OK) {
      // The command could not go on: it ends here, stopped.
      ShowDebugError(result);
      d->SetGoMode(0);
      d->HaltOperation();
      d->runState = ST_STOPPED;
      frame_.DebugStateChanged();
    }
    return;
  }
  // The breakpoint of a run to the cursor goes at the first real stop, even if another breakpoint
  // caused it.
  if (runTo_) {
    d->DeleteAllBPType(BK_EXECUTE);
    runTo_ = false;
  }
  d->runState = ST_STOPPED;
  const uint32_t pc = d->RetPCCounter();
  // Reported only; the stop is still handled to the end.
  if (d->IsAddrInReserved(pc) != 0) ShowDebugError(static_cast<ERRORCODE>(13));
  unsigned short module = 0;
  const bool inModule = d->FindModuleOrigin(module) != 0 && d->SLDIsModuleFileListExist(module) != 0;
  if (openSourceAtFirstStop_) {
    // The flag stays set until a source was opened. If the program first stops outside a known
    // module, the CPU window serves and the next stop tries again.
    if (inModule && OpenModuleSource(module) == EC_OK) {
      frame_.SetSourceDocsReadOnly(true);
      openSourceAtFirstStop_ = false;
      stopModule_ = module;
    } else {
      ShowCpuWindow();
      ShowPCInViews();
    }
  } else if (inModule && module != stopModule_ && OpenModuleSource(module) == EC_OK) {
    // The source follows the PC into another module.
    frame_.SetSourceDocsReadOnly(true);
    stopModule_ = module;
  }
  ++stops_;
  if (result != EC_OK) {
    ShowDebugError(result);
    frame_.DebugStateChanged();
    return;
  }
  RefreshDebugWindows();
  ShowPCInViews();
  frame_.DebugStateChanged();
}

void CDebugController::RefreshDebugWindows() {
  windows_.RefreshDebugWindows(ide::IsDebugSessionActive(), options_);
}

// Loads the module's file into the debugger and then opens its document in the frame. If loading
// fails, the CPU window is shown instead and the caller gets the error.
ERRORCODE CDebugController::OpenModuleSource(unsigned short module) {
  TDebugClass* d = Debugger();
  if (d == nullptr) return EC_FAIL;
  if (ERRORCODE e = d->SLDLoadModuleFile(module); e != EC_OK) {
    ShowCpuWindow();
    return e;
  }
  std::string path;
  d->GetModulePath(module, path);
  if (path.size() > 511) path.resize(511);
  if (!path.empty()) frame_.OpenDocumentFile(path);
  return EC_OK;
}

// Makes sure the window is open and up to date, whereas OnViewCpu toggles it. cpuWindowOpen_
// decides between opening and redrawing, so CpuWindowClosed() must be called when the user closes
// the window.
void CDebugController::ShowCpuWindow() {
  if (!cpuWindowOpen_) {
    frame_.OpenCpuWindow();
    cpuWindowOpen_ = true;
  } else {
    frame_.RedrawCpuWindow();
  }
}

void CDebugController::OnViewCpu() {
  if (cpuWindowOpen_) {
    frame_.CloseCpuWindows();
    cpuWindowOpen_ = false;
  } else {
    frame_.OpenCpuWindow();
    cpuWindowOpen_ = true;
  }
}

// ---- breakpoint commands ----

void CDebugController::OnToggleBreakpoint() {
  TDebugClass* d = Debugger();
  if (d != nullptr) {
    // The CPU view gives an address with flag 1, the source view a line counted from 1 with flag
    // 0. Without a selection or a module for the source nothing is toggled, but the marks are
    // still refreshed.
    const ActiveViewKind kind = frame_.GetActiveViewKind();
    if (kind == kCpuView && frame_.CpuSelectedAddress()) {
      d->ToggleBP(*frame_.CpuSelectedAddress(), 1);
    } else if (kind == kSourceView && frame_.SourceClickedLine() && MakeSourceModuleCurrent()) {
      d->ToggleBP(static_cast<unsigned long>(*frame_.SourceClickedLine() + 1), 0);
    }
  }
  frame_.RefreshBreakpointMarks();
}

void CDebugController::ToggleBreakpointAt(unsigned long value, bool line) {
  if (TDebugClass* d = Debugger()) d->ToggleBP(value, line ? 0 : 1);
  frame_.RefreshBreakpointMarks();
}

// Works on the debugger only while a session has one, and OnStopDebug therefore calls it before
// run_ goes. The marks are refreshed in either case.
void CDebugController::OnDeleteAllBreakpoints() {
  if (TDebugClass* d = Debugger()) {
    d->FreeUserBP_Filters();
    d->FastBPUpdate();
  }
  frame_.RefreshBreakpointMarks();
}

// ---- options commands ----

void CDebugController::ApplyCommunication(bool autodetect, int comPort, int baudRate) {
  if (TDebugClass* d = Debugger()) {
    // The debugger counts ports from 1 and the options from 0: choice 2 is saved as port 3 in the
    // debugger and stays 2 in the options. Without a session only the options change.
    d->SetSavedPort(static_cast<unsigned short>(comPort + 1));
    d->SetSearchAllPorts(autodetect ? 1 : 0);
    d->SetBaudChoice(baudRate);
  }
  options_.SetCommunication(autodetect, comPort, baudRate);
}

// The choice is kept for the next start even without a session. With one, the device changes mode
// at once, and the windows are refreshed whichever mode it ends in.
void CDebugController::ApplyDebugMode(bool emulation, int deviceKind) {
  TDebugClass* d = Debugger();
  startMode_ = emulation ? EM_EMULATOR : EM_SIMULATOR;
  if (d == nullptr) return;
  if (!emulation) {
    d->SetEMUMode(EM_SIMULATOR);
    if (d->Reset() == EC_OK) d->ReadPCCounter();  // the views show the reset's PC
  } else {
    d->SetEMUMode(EM_EMULATOR);
    d->SetDeviceID(deviceKind);
    ERRORCODE e = d->InitICE();
    if (e == EC_OK) e = d->Reset();
    // Codes accepted by VectorCheck don't count as a failure here. After others both the device
    // and startMode_ return to simulation, so the next start does not try the emulator again.
    if (e != EC_OK && !tarveldevice::VectorCheck(e)) {
      ShowDebugError(e);
      d->SetEMUMode(EM_SIMULATOR);
      d->InitICE();
      startMode_ = EM_SIMULATOR;
    }
    if (d->GetEMUMode() == EM_EMULATOR) d->ReadPCCounter();
  }
  RefreshDebugWindows();
  ShowPCInViews();
  frame_.DebugStateChanged();
}

void CDebugController::ApplyChip() {
  // The new chip starts from its reset; the debugger's PC follows the
  // target's, or the windows would show the old program's place.
  // The choice is kept for the next sessions.
  if (TDebugClass* d = Debugger(); d != nullptr && d->InitNewChip() == EC_OK) {
    d->ReadPCCounter();
    options_.chip = *d->GetChip();
  }
  frame_.RedrawFrame();
}

// ---- entries ----

bool CDebugController::OnUpdateGo() const { return Debugger() != nullptr && !IsProgramRunning(); }

bool CDebugController::OnUpdateDebugCommand() const { return Debugger() != nullptr; }

bool CDebugController::OnUpdateBreak() const { return IsProgramRunning(); }

bool CDebugController::OnUpdateCommunication() const {
  TDebugClass* d = Debugger();
  return d != nullptr && d->GetEMUMode() == EM_EMULATOR;
}

// Step Out is disabled at all times, although ExecuteCommand runs it as Step Over. An unknown id
// gives no value, which differs from false: the caller must decide about it elsewhere.
std::optional<bool> CDebugController::CommandEnabled(uint32_t id) const {
  switch (id) {
    case ID_DBG_START: return OnUpdateStartDebug();
    case ID_DBG_GO: return OnUpdateGo();
    case ID_DBG_BREAK: return OnUpdateBreak();
    case ID_DBG_STEP_OUT: return false;
    case ID_OPT_COMMUNICATION: return OnUpdateCommunication();
    case ID_OPT_DEBUG_MODE:
    case ID_DBG_VIEW_CPU: return true;
    case ID_DBG_STEP_INTO:
    case ID_DBG_STEP_OVER:
    case ID_DBG_RUN_TO_CURSOR:
    case ID_DBG_RESTART:
    case ID_DBG_STOP:
    case ID_BP_TOGGLE:
    case ID_BP_AT:
    case ID_BP_DELETE_ALL:
    case ID_OPT_CHIP:
    case ID_OPT_SAVE:
    case ID_OPT_RESTORE_DEFAULTS:
    case 32778:
    case 32779: return OnUpdateDebugCommand();
  }
  return std::nullopt;
}

// True means the id was taken, not that the command had an effect; the handlers make their own
// checks. Ids such as ID_BP_AT and ID_OPT_CHIP have an enabled state in CommandEnabled but return
// false here.
bool CDebugController::ExecuteCommand(uint32_t id) {
  switch (id) {
    case ID_DBG_START: OnStartDebug(); return true;
    case ID_DBG_STOP: OnStopDebug(); return true;
    case ID_DBG_GO: OnGo(); return true;
    case ID_DBG_STEP_INTO: OnStepInto(); return true;
    case ID_DBG_STEP_OVER:
    case ID_DBG_STEP_OUT: OnStepOver(); return true;
    case ID_DBG_RUN_TO_CURSOR: OnRunToCursor(); return true;
    case ID_DBG_BREAK: OnBreak(); return true;
    case ID_DBG_RESTART: OnRestart(); return true;
    case ID_DBG_VIEW_CPU: OnViewCpu(); return true;
    case ID_BP_TOGGLE: OnToggleBreakpoint(); return true;
    case ID_BP_DELETE_ALL: OnDeleteAllBreakpoints(); return true;
    case ID_OPT_RESTORE_DEFAULTS: OnRestoreDefaults(); return true;
    case ID_OPT_SAVE: return true;
  }
  return false;
}

// ---- status panes ----

std::string CDebugController::ModePaneText() const {
  TDebugClass* d = Debugger();
  if (d == nullptr) return {};
  const EMUMODE mode = d->GetEMUMode();
  return mode == EM_EMULATOR || mode == EM_SIM_STEP ? "EMU" : "SIM";
}

std::string CDebugController::ReadOnlyPaneText(bool activeReadOnly) const {
  return activeReadOnly ? "Read Only" : std::string();
}

std::string CDebugController::ChipPaneText() const {
  TDebugClass* d = Debugger();
  return d != nullptr ? std::string(d->ChipName()) : std::string();
}

// In EM_SIMULATOR the error state is not consulted. In the other modes an error takes precedence
// over running or ready.
std::string CDebugController::RunStatePaneText() const {
  TDebugClass* d = Debugger();
  if (d == nullptr) return {};
  if (d->GetEMUMode() == EM_SIMULATOR) return d->GetGoMode() != 0 ? "Running..." : "Ready";
  if (d->GetErrorState() != EC_OK) return "Error";
  return d->GetGoMode() != 0 ? "Running..." : "Ready";
}

// Shows the device's system time in hex, not the program counter: a time of 255 appears as 0xFF.
// The pane is empty outside EM_SIMULATOR.
std::string CDebugController::PCPaneText() const {
  TDebugClass* d = Debugger();
  if (d == nullptr || d->GetEMUMode() != EM_SIMULATOR) return {};
  return Format("0x%lX", static_cast<long>(d->GetSystemTime()));
}

}  // namespace ide
