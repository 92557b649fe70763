// The debug controller's rules on real sessions: enabling, the start
// report, what the start opens, stop, the run-control guards, polling,
// the halt handler's choices, breakpoint commands and bad input.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>

#include "debug/emulator/tests/virtual/VirtualEmulator.h"
#include "debug/engine/tests/SimSession.h"
#include "debug/engine/tests/TempFolder.h"
#include "debug/serial/COMDriver.h"
#include "ide/debugger/DebugDialogs.h"
#include "ide/debugger/DebugErrors.h"
#include "ide/debugger/UnweaveLine.h"
#include "ide/debugger/WatchList.h"
#include "ide/debugger/tests/QueueDebugWorker.h"
#include "ide/debugger/tests/FakeDebugFrame.h"
#include "platform/Process.h"
#include "platform/Registry.h"

namespace ide {
namespace {

std::string Source(const std::string& relative) {
  return std::string(NORVANE_SOURCE_DIR) + "/" + relative;
}

// A project folder holding pulse as its OMF-51 output "pulse" (and
// pulse.ihx as its HEX file) with its source.
struct PulseProject {
  TempFolder folder;
  DebugProject project;
  PulseProject() {
    std::filesystem::copy_file(Source("samples/pulse/pulse.omf"), folder.path + "pulse");
    std::filesystem::copy_file(Source("samples/pulse/pulse.ihx"), folder.path + "pulse.hex");
    std::filesystem::copy_file(Source("samples/pulse/pulse.c"), folder.path + "pulse.c");
    project.open = true;
    project.folder = folder.path;
    project.outputFile = "pulse";
    project.hexFile = "pulse.hex";
    project.files = {folder.path + "pulse.c"};
  }
};

struct Ide {
  QueueDebugWorker worker;
  CDebugOptions options;
  FakeDebugFrame frame;
  CDebugController controller{frame, worker.worker, options};
  DebugProject project;
  explicit Ide(const DebugProject& p) : project(p) {
    controller.SetProjectSource([this] { return project; });
  }
  ~Ide() {
    if (controller.IsDebugSessionActive()) controller.OnStopDebug();
  }
  // Start, the posted command, and its run.
  void Start() {
    controller.OnStartDebug();
    frame.RunPosted(controller);
    RunIdle(controller);
  }
  unsigned Pc() { return controller.Debugger()->RetPCCounter(); }
  // The next start on the emulator hardware at COM1, without autodetection.
  void OnEmulatorAtCom1() {
    options.SetCommunication(false, 0, 0);
    controller.SetStartMode(EM_EMULATOR);
  }
};

// A stand-in build task (the project builder needs the tools): its
// compile holds the global lock, as the builder's actions do, until the
// test opens the gate.
struct LockingBuild : CBackgroundTask {
  static inline CCancelToken* gate = nullptr;
  static inline std::promise<void>* held = nullptr;
  int Action1() override {
    std::lock_guard<std::mutex> hold(GlobalLock());
    held->set_value();
    gate->WaitFor(std::chrono::seconds(60));
    return 0;
  }
};

// A build holding the lock, and the session of a debug start on the
// shell's debug thread.
struct LockedStart {
  PulseProject pulse;
  QueueDebugWorker debug;
  CBuildThread build{debug.ui};
  CCancelToken gate;
  std::promise<void> held;
  CDebugSession* session = nullptr;
  LockedStart() {
    LockingBuild::gate = &gate;
    LockingBuild::held = &held;
    RegisterTaskFactory(TaskKind::Build, [] { return static_cast<CBackgroundTask*>(new LockingBuild); });
    RegisterTaskFactory(TaskKind::Debug, &CreateDebugSession);
    build.GetTask();
    EXPECT_TRUE(build.StartCompile(nullptr));
    held.get_future().wait();
    session = debug.worker.Session();
    session->SetStart(ProgramOf(pulse.project), true, EM_SIMULATOR);
    EXPECT_TRUE(debug.worker.Start());
  }
  ~LockedStart() {
    gate.Cancel();
    build.Wait();
    build.ReleaseTask();
    debug.worker.Stop();
    RegisterTaskFactory(TaskKind::Build, nullptr);
  }
};

TEST(DebugWorker, ADebugStartWaitsWhileABuildHoldsTheGlobalLock) {
  LockedStart start;
  EXPECT_FALSE(start.debug.worker.Wait(std::chrono::milliseconds(300)));
  EXPECT_TRUE(start.debug.thread.IsRunning());
  start.gate.Cancel();
  ASSERT_TRUE(start.debug.worker.Wait(std::chrono::seconds(30)));
  EXPECT_EQ(start.debug.thread.LastResult(), 0);
  EXPECT_TRUE(start.session->StartResult().loaded);
  EXPECT_EQ(start.session->StartResult().command, ID_DBG_GO);
  // The start left the lock free.
  ASSERT_TRUE(GlobalLock().try_lock());
  GlobalLock().unlock();
  // Stop after the end: the release deletes the session once.
  start.debug.worker.Stop();
  EXPECT_EQ(CurrentDebugSession(), nullptr);
  // The holder forgot it: its next task is a fresh one from the factory.
  CBackgroundTask* next = start.debug.thread.GetTask();
  EXPECT_EQ(next, static_cast<CBackgroundTask*>(CurrentDebugSession()));
}

TEST(DebugWorker, StopWhileTheStartWaitsForTheLockEndsItAndReleasesTheSessionOnce) {
  LockedStart start;
  // The build lets go only once Stop waits on the user-interface thread,
  // by then the start's run is cancelled.
  start.debug.ui.Post([&start] { start.gate.Cancel(); });
  start.debug.worker.Stop();
  EXPECT_FALSE(start.debug.thread.IsRunning());
  EXPECT_EQ(start.debug.thread.LastResult(), -1);
  EXPECT_EQ(CurrentDebugSession(), nullptr);
  // The cancelled start took nothing: once the build has let go, the lock
  // is free (the build thread may still be on its way out when Stop returns).
  start.build.Wait();
  ASSERT_TRUE(GlobalLock().try_lock());
  GlobalLock().unlock();
}

// A session made without a trace folder (no controller gave it one) writes
// no serial trace into the process's current folder, which is a source
// folder when the tests run.
TEST(DebugWorker, ASessionWithoutATraceFolderWritesNothingIntoTheCurrentFolder) {
  TempFolder cwd;
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(cwd.path);
  SetDebugTraceFolder("");
  {
    LockedStart start;
    start.gate.Cancel();
    EXPECT_TRUE(start.debug.worker.Wait(std::chrono::seconds(30)));
    EXPECT_TRUE(start.session->StartResult().loaded);
  }
  std::filesystem::current_path(before);
  EXPECT_TRUE(std::filesystem::is_empty(cwd.path));
}

TEST(DebugWorker, TheControllerStartsAndStopsTheSessionOnTheDebugThread) {
  PulseProject pulse;
  Ide ide(pulse.project);
  ide.controller.OnStartDebug();
  ASSERT_NE(ide.controller.Debugger(), nullptr);
  EXPECT_EQ(ide.worker.thread.GetTask(), static_cast<CBackgroundTask*>(CurrentDebugSession()));
  EXPECT_EQ(ide.worker.thread.LastResult(), 0);
  ide.controller.OnStopDebug();
  EXPECT_EQ(CurrentDebugSession(), nullptr);
  // A second start makes a new session through the factory.
  ide.controller.OnStartDebug();
  ASSERT_NE(ide.controller.Debugger(), nullptr);
  EXPECT_EQ(ide.frame.posted.back(), ID_DBG_GO);
}

TEST(DebugStart, EnabledOnlyWithTheProgramAndNoBuildOrSession) {
  PulseProject pulse;
  struct Case {
    const char* name;
    bool open;
    int format;
    const char* output;
    const char* hex;
    bool build;
    bool enabled;
    const char* refusal;  // what the status pane says (a part of it)
  } cases[] = {
      {"omf", true, 1, "pulse", "missing.hex", false, true, ""},
      {"hex", true, 0, "missing", "pulse.hex", false, true, ""},
      {"no project", false, 1, "pulse", "pulse.hex", false, false, "no project is open"},
      {"omf missing", true, 1, "missing", "pulse.hex", false, false, "build the project first (the OMF-51 output "},
      {"hex missing", true, 0, "pulse", "missing.hex", false, false, "missing.hex does not exist"},
      {"a folder", true, 0, "pulse", "", false, false, "build the project first"},
      {"in a build", true, 1, "pulse", "pulse.hex", true, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DebugProject p = pulse.project;
    p.open = c.open;
    p.sdccOutputFormat = c.format;
    p.outputFile = c.output;
    p.hexFile = c.hex;
    Ide ide(p);
    ide.frame.buildRunning = c.build;
    EXPECT_EQ(ide.controller.OnUpdateStartDebug(), c.enabled);
    EXPECT_EQ(ide.controller.CommandEnabled(ID_DBG_START), c.enabled);
    const std::string refusal = StartDebugRefusal(p);
    if (*c.refusal == 0)
      EXPECT_EQ(refusal, "");
    else
      EXPECT_NE(refusal.find(c.refusal), std::string::npos) << refusal;
  }
  Ide ide(pulse.project);
  ide.Start();
  EXPECT_FALSE(ide.controller.OnUpdateStartDebug());  // a session exists
}

TEST(DebugStart, TheProgramFileCutsOnlyTheLastDotOfTheName) {
  struct Case {
    const char* output;
    const char* folder;
    const char* path;
  } cases[] = {
      {"prog", "/p/", "/p/prog"},
      {"prog.omf", "/p/", "/p/prog"},
      {"prog.v1.omf", "/p/", "/p/prog.v1"},
      {"out.d/prog", "/p/", "/p/out.d/prog"},
      {"/abs/out.d/prog", "/p/", "/abs/out.d/prog"},
      {"/abs/Prog.OMF", "/p/", "/abs/Prog"},
      {"prog.", "/p/", "/p/prog"},
  };
  for (const Case& c : cases) {
    DebugProject p;
    p.open = true;
    p.folder = c.folder;
    p.outputFile = c.output;
    p.files = {"/p/Src/Main.C"};
    DebugProgram program = ProgramOf(p);
    EXPECT_EQ(program.path, c.path) << c.output;
    EXPECT_EQ(program.vendor, VF_KEIL);
    // Source paths pass as they are: Linux names keep their case.
    EXPECT_EQ(program.sourcePaths, (std::vector<std::string>{"/p/", "/p/Src/Main.C"}));
  }
  DebugProject hex;
  hex.sdccOutputFormat = 0;
  hex.folder = "/p/";
  hex.hexFile = "prog.hex";
  EXPECT_EQ(ProgramOf(hex).path, "/p/prog.hex");
  EXPECT_EQ(ProgramOf(hex).vendor, VF_INTELHEX);
}

TEST(DebugStart, SimulationReportsThreeLinesAndRunsToMain) {
  PulseProject pulse;
  Ide ide(pulse.project);
  ide.controller.OnStartDebug();
  EXPECT_TRUE(ide.controller.IsDebugSessionActive());
  EXPECT_EQ(ide.frame.menus, std::vector<uint32_t>{4150});
  EXPECT_TRUE(ide.frame.toolbar);
  EXPECT_TRUE(ide.frame.registersTab);
  EXPECT_EQ(ide.frame.debugLayouts, 1);
  EXPECT_EQ(ide.frame.outputTab, 1);
  const std::string chip = ide.controller.Debugger()->ChipName();
  EXPECT_FALSE(chip.empty());
  EXPECT_EQ(ide.frame.debugTab, (std::vector<std::string>{"Start debug session!", "Mode: simulation", "Chip: " + chip}));
  // "&Go" waits until the start returned; the first stop opens pulse.c read-only.
  ASSERT_EQ(ide.frame.posted, std::deque<uint32_t>{ID_DBG_GO});
  EXPECT_FALSE(ide.controller.IsProgramRunning());
  ide.frame.RunPosted(ide.controller);
  EXPECT_TRUE(ide.controller.IsProgramRunning());
  RunIdle(ide.controller);
  EXPECT_EQ(ide.Pc(), ide.controller.Debugger()->FindStartupSkip());
  EXPECT_EQ(ide.frame.opened, std::vector<std::string>{pulse.folder.path + "pulse.c"});
  EXPECT_TRUE(ide.frame.sourcesReadOnly);
  EXPECT_EQ(ide.frame.cpuOpened, 0);
  EXPECT_TRUE(ide.frame.boxes.empty());
  // The panes of a stopped simulation.
  EXPECT_EQ(ide.controller.ModePaneText(), "SIM");
  EXPECT_EQ(ide.controller.RunStatePaneText(), "Ready");
  EXPECT_EQ(ide.controller.ChipPaneText(), chip);
  EXPECT_EQ(ide.controller.PCPaneText(), "0x36D");  // 877 cycles
  EXPECT_EQ(ide.controller.ReadOnlyPaneText(true), "Read Only");
  EXPECT_EQ(ide.controller.ReadOnlyPaneText(false), "");
}

TEST(DebugStart, WithTheEditorsMenuTheSourceMenusAreInstalled) {
  PulseProject pulse;
  Ide ide(pulse.project);
  ide.frame.editorMenu = true;
  ide.Start();
  ide.controller.OnStopDebug();
  EXPECT_EQ(ide.frame.menus, (std::vector<uint32_t>{4151, 4010}));
}

TEST(DebugStart, SkipOffHexLoadsAndFailedLoadsOpenTheCpuWindow) {
  PulseProject pulse;
  {
    SCOPED_TRACE("skip off");
    Ide ide(pulse.project);
    ide.options.skipStartupCode = false;
    ide.controller.OnStartDebug();
    EXPECT_EQ(ide.frame.posted, std::deque<uint32_t>{ID_DBG_VIEW_CPU});
    ide.frame.RunPosted(ide.controller);
    EXPECT_FALSE(ide.controller.IsProgramRunning());
    EXPECT_EQ(ide.Pc(), 0u);
    EXPECT_EQ(ide.frame.cpuOpened, 1);
    EXPECT_TRUE(ide.controller.IsCpuWindowOpen());
    // Stop closes the CPU window and makes the sources editable.
    ide.frame.sourcesReadOnly = true;
    ide.controller.OnStopDebug();
    EXPECT_EQ(ide.frame.cpuClosed, 1);
    EXPECT_FALSE(ide.frame.sourcesReadOnly);
    EXPECT_FALSE(ide.frame.toolbar);
    EXPECT_FALSE(ide.frame.registersTab);
    EXPECT_EQ(ide.frame.editLayouts, 1);
    EXPECT_EQ(ide.frame.menus.back(), 4002u);
    EXPECT_EQ(ide.frame.debugTab.back(), "End debug session!");
    EXPECT_FALSE(ide.controller.IsDebugSessionActive());
    EXPECT_EQ(CurrentDebugSession(), nullptr);
  }
  {
    SCOPED_TRACE("hex");
    DebugProject p = pulse.project;
    p.sdccOutputFormat = 0;
    Ide ide(p);
    ide.controller.OnStartDebug();
    EXPECT_EQ(ide.frame.posted, std::deque<uint32_t>{ID_DBG_VIEW_CPU});
    EXPECT_EQ(ide.controller.Debugger()->langState, LS_ASM);
    EXPECT_EQ(ide.frame.debugTab.size(), 3u);
  }
  struct Bad {
    const char* name;
    std::string bytes;
  } bad[] = {
      {"truncated omf", std::string("\x02\x10\x00", 3)},
      {"bad hex record", ":10000000ZZ\n"},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.name);
    TempFolder folder;
    folder.Write("prog", b.bytes);
    DebugProject p;
    p.open = true;
    p.folder = folder.path;
    p.outputFile = "prog";
    p.hexFile = "prog";
    p.sdccOutputFormat = b.bytes[0] == ':' ? 0 : 1;
    Ide ide(p);
    ide.controller.OnStartDebug();
    EXPECT_EQ(ide.frame.posted, std::deque<uint32_t>{ID_DBG_VIEW_CPU});
    ASSERT_EQ(ide.frame.debugTab.size(), 4u);
    EXPECT_EQ(ide.frame.debugTab[3].rfind("Program load failed: ", 0), 0u) << ide.frame.debugTab[3];
    ide.frame.RunPosted(ide.controller);
    EXPECT_EQ(ide.frame.cpuOpened, 1);
    // The session stays usable: a CPU step runs one instruction.
    ide.frame.view = kCpuView;
    ide.controller.OnStepInto();
    RunIdle(ide.controller);
    EXPECT_TRUE(ide.controller.IsDebugSessionActive());
    EXPECT_FALSE(ide.controller.IsProgramRunning());
  }
  {
    SCOPED_TRACE("program deleted after the enable test");
    TempFolder folder;
    folder.Write("prog", "x");
    DebugProject p;
    p.open = true;
    p.folder = folder.path;
    p.outputFile = "prog";
    Ide ide(p);
    EXPECT_TRUE(ide.controller.OnUpdateStartDebug());
    std::filesystem::remove(folder.path + "prog");
    ide.controller.OnStartDebug();
    ASSERT_EQ(ide.frame.debugTab.size(), 4u);
    EXPECT_EQ(ide.frame.debugTab[3], "Program load failed: file cannot be opened (result 6)");
    EXPECT_EQ(ide.frame.posted, std::deque<uint32_t>{ID_DBG_VIEW_CPU});
    EXPECT_TRUE(ide.frame.boxes.empty());
  }
}

// The virtual emulator on a pseudo-terminal that the registry names COM1
// (the emulator hardware is not here); COM2 to COM4 lead nowhere.
struct VirtualCom1 {
  TempFolder folder;
  std::unique_ptr<tarvel::VirtualEmulator> emulator;
  explicit VirtualCom1(bool answering = true, int at = 1) {
    setenv("NORVANE_REGISTRY", (folder.path + "registry.ini").c_str(), 1);
    if (answering) {
      emulator = std::make_unique<tarvel::VirtualEmulator>(tarvel::VirtualOptions{});
      EXPECT_TRUE(emulator->Start());
    }
    for (int port = 1; port <= 4; ++port)
      platform::RegistryWrite(portwell::kPortKey, "COM" + std::to_string(port),
                              port == at && answering ? emulator->SlavePath() : folder.path + "no-such-tty");
  }
  ~VirtualCom1() { unsetenv("NORVANE_REGISTRY"); }
};

TEST(DebugStart, EmulationReportsFiveLinesAndStopsAlikeOnTheVirtualEmulator) {
  PulseProject pulse;
  VirtualCom1 com1;
  Ide ide(pulse.project);
  ide.OnEmulatorAtCom1();
  ide.controller.OnStartDebug();
  ASSERT_TRUE(ide.frame.boxes.empty()) << ide.frame.boxes.front();
  const std::string chip = ide.controller.Debugger()->ChipName();
  EXPECT_EQ(ide.frame.debugTab, (std::vector<std::string>{"Start debug session!", "Mode: emulation", "ComPort: 1",
                                                          "Baudrate: 9600", "Chip: " + chip}));
  EXPECT_EQ(ide.controller.PollInterval(), 50);
  EXPECT_EQ(ide.controller.ModePaneText(), "EMU");
  EXPECT_EQ(ide.controller.PCPaneText(), "");
  ide.frame.RunPosted(ide.controller);
  RunIdle(ide.controller);
  EXPECT_EQ(ide.Pc(), ide.controller.Debugger()->FindStartupSkip());
  ide.frame.view = kSourceView;
  ide.controller.OnStepOver();
  RunIdle(ide.controller);
  EXPECT_EQ(ide.Pc(), 0xC2u);  // pulse.c:23, as in simulation
  EXPECT_EQ(ide.controller.OnUpdateCommunication(), true);
  EXPECT_TRUE(ide.frame.boxes.empty());
}

// On the emulator the start programs the chip and resets the emulator
// after the load, whatever the load gave: a program that failed to load
// leaves a chip reset into the monitor, not one running the last program.
TEST(DebugStart, TheEmulatorIsProgrammedAndResetWhateverTheLoadGave) {
  struct Case {
    const char* name;
    bool deleteProgram;
  };
  for (const Case& c : {Case{"loaded", false}, Case{"load failed", true}}) {
    SCOPED_TRACE(c.name);
    PulseProject pulse;
    VirtualCom1 com1;
    Ide ide(pulse.project);
    ide.OnEmulatorAtCom1();
    ASSERT_TRUE(ide.controller.OnUpdateStartDebug());
    if (c.deleteProgram) std::filesystem::remove(pulse.folder.path + "pulse");
    ide.controller.OnStartDebug();
    ASSERT_TRUE(ide.frame.boxes.empty()) << ide.frame.boxes.front();
    const bool failed = std::any_of(ide.frame.debugTab.begin(), ide.frame.debugTab.end(), [](const std::string& l) {
      return l.rfind("Program load failed: ", 0) == 0;
    });
    EXPECT_EQ(failed, c.deleteProgram);
    // The boot loader took the code's 16-byte records (the log-in's own
    // record is a 3-byte one), then the firmware came back and a reset
    // order followed.
    const std::vector<std::string> log = com1.emulator->Log();
    const auto records = std::find_if(log.begin(), log.end(), [](const std::string& l) {
      return l.rfind("isp relay :10", 0) == 0;
    });
    ASSERT_NE(records, log.end());
    const auto firmware = std::find(records, log.end(), "mode firmware");
    ASSERT_NE(firmware, log.end());
    EXPECT_NE(std::find(firmware, log.end(), "> 83"), log.end());
    ide.frame.RunPosted(ide.controller);
    RunIdle(ide.controller);
    EXPECT_TRUE(ide.controller.IsDebugSessionActive());
  }
}

// Every session of one run of the IDE evaluates watches over its own
// tables: twenty starts and stops show the first session's values.
TEST(DebugStop, TwentySessionsShowTheFirstSessionsWatchValues) {
  PulseProject pulse;
  Ide ide(pulse.project);
  const std::vector<std::string> expressions = {"level", "received", "history[1]", "slot", "P1", "SP"};
  std::vector<std::string> first;
  for (int session = 0; session < 20; ++session) {
    SCOPED_TRACE(session);
    ide.Start();
    ide.controller.ToggleBreakpointAt(0xE6, false);
    ide.controller.OnGo();
    RunIdle(ide.controller);
    ASSERT_EQ(ide.Pc(), 0xE6u);
    std::vector<std::string> values;
    for (const std::string& e : expressions) values.push_back(EvaluateText(e));
    if (session == 0) first = values;
    EXPECT_EQ(values, first);
    ide.controller.OnStopDebug();
  }
  EXPECT_NE(first[0].find("0x"), std::string::npos) << first[0];
}

TEST(DebugStart, ASilentEmulatorGivesOneBoxAndSimulation) {
  PulseProject pulse;
  VirtualCom1 nobody(false);
  Ide ide(pulse.project);
  ide.options.SetCommunication(false, 1, 0);
  ide.controller.SetStartMode(EM_EMULATOR);
  ide.controller.OnStartDebug();
  ASSERT_EQ(ide.frame.boxes.size(), 1u);
  EXPECT_NE(ide.frame.boxes[0].find(" (code "), std::string::npos);
  EXPECT_EQ(ide.frame.debugTab[1], "Mode: simulation");
  EXPECT_EQ(ide.frame.debugTab.size(), 3u);
  ide.frame.RunPosted(ide.controller);
  RunIdle(ide.controller);
  EXPECT_EQ(ide.Pc(), ide.controller.Debugger()->FindStartupSkip());
  EXPECT_EQ(ide.frame.boxes.size(), 1u);
}

TEST(DebugStart, Com2WithoutAutodetectionIsThePortOfTheNextStart) {
  PulseProject pulse;
  VirtualCom1 com2(true, 2);
  Ide ide(pulse.project);
  CCommunicationDlg dialog;
  dialog.OnAutodetection();
  dialog.comPort = 1;
  ide.controller.ApplyCommunication(dialog.autodetect, dialog.comPort, dialog.baudRate);
  ide.controller.SetStartMode(EM_EMULATOR);
  ide.controller.OnStartDebug();
  ASSERT_TRUE(ide.frame.boxes.empty()) << ide.frame.boxes.front();
  ASSERT_EQ(ide.frame.debugTab.size(), 5u);
  EXPECT_EQ(ide.frame.debugTab[2], "ComPort: 2");
  EXPECT_EQ(ide.controller.Debugger()->SavedPort(), 2);
}

TEST(DebugRun, AnEmulatorHangingUpMidRunGivesOneBoxAndStops) {
  PulseProject pulse;
  VirtualCom1 com1;
  Ide ide(pulse.project);
  ide.OnEmulatorAtCom1();
  ide.Start();
  ASSERT_TRUE(ide.frame.boxes.empty());
  ide.controller.OnGo();  // pulse loops for ever
  ASSERT_TRUE(ide.controller.IsProgramRunning());
  com1.emulator->AddFault({tarvel::Fault::HangUp, 0});
  RunIdle(ide.controller, std::chrono::seconds(20));
  EXPECT_FALSE(ide.controller.IsProgramRunning());
  ASSERT_EQ(ide.frame.boxes.size(), 1u);
  EXPECT_EQ(ide.frame.boxes[0], DebugErrorText(EC_COMMFAIL));
  EXPECT_EQ(ide.controller.Debugger()->runState, ST_STOPPED);
  EXPECT_TRUE(ide.controller.IsDebugSessionActive());
}

TEST(DebugOptionsCommands, DebuggerModeShowsAFailingResetAndStaysInSimulation) {
  PulseProject pulse;
  VirtualCom1 nobody(false);
  Ide ide(pulse.project);
  ide.options.SetCommunication(false, 0, 0);
  ide.Start();
  CDebugModeDlg dialog;
  dialog.mode = 1;
  dialog.device = CDebugModeDlg::Devices()[0];
  ide.controller.ApplyDebugMode(dialog.mode == 1, dialog.DeviceKind());
  ASSERT_EQ(ide.frame.boxes.size(), 1u);
  EXPECT_EQ(ide.controller.Debugger()->GetEMUMode(), EM_SIMULATOR);
  EXPECT_EQ(ide.controller.StartMode(), EM_SIMULATOR);
  EXPECT_EQ(ide.controller.ModePaneText(), "SIM");
  // Back to simulation: no box; the session goes on from the reset.
  ide.controller.ApplyDebugMode(false, 10);
  EXPECT_EQ(ide.frame.boxes.size(), 1u);
  EXPECT_EQ(ide.Pc(), 0u);
}

TEST(DebugStop, StopsARunningTargetFirst) {
  PulseProject pulse;
  Ide ide(pulse.project);
  ide.Start();
  ide.controller.OnGo();
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(ide.controller.PollRunningProgram());
  ide.controller.OnStopDebug();
  EXPECT_FALSE(ide.controller.IsDebugSessionActive());
  EXPECT_FALSE(ide.controller.IsProgramRunning());
  EXPECT_EQ(CurrentDebugSession(), nullptr);
  EXPECT_TRUE(ide.frame.boxes.empty());
  EXPECT_EQ(ide.frame.debugTab.back(), "End debug session!");
  // A new session is fresh: it starts at main again.
  ide.frame.debugTab.clear();
  ide.Start();
  EXPECT_EQ(ide.Pc(), ide.controller.Debugger()->FindStartupSkip());
  EXPECT_EQ(ide.frame.debugTab.size(), 3u);
}

TEST(DebugRun, ViewKindsChooseTheStepsRunState) {
  PulseProject pulse;
  struct Case {
    ActiveViewKind view;
    bool into;
    STATE state;
  } cases[] = {
      {kCpuView, true, ST_STEP_INSTR},     {kSourceView, true, ST_STEP_INTO},  {kNoDebugView, true, ST_STEP_INTO},
      {kCpuView, false, ST_STEP_ASM_OVER}, {kSourceView, false, ST_STEP_OVER}, {kNoDebugView, false, ST_STEP_OVER},
  };
  Ide ide(pulse.project);
  ide.Start();
  for (const Case& c : cases) {
    ide.frame.view = c.view;
    if (c.into) ide.controller.OnStepInto();
    else ide.controller.OnStepOver();
    EXPECT_EQ(ide.controller.Debugger()->runState, c.state) << c.view << " " << c.into;
    RunIdle(ide.controller);
    EXPECT_EQ(ide.controller.Debugger()->runState, ST_STOPPED);
  }
  // Step Out's id acts as Step Over and is never enabled.
  EXPECT_EQ(ide.controller.CommandEnabled(ID_DBG_STEP_OUT), false);
  ide.frame.view = kSourceView;
  ide.controller.ExecuteCommand(ID_DBG_STEP_OUT);
  EXPECT_EQ(ide.controller.Debugger()->runState, ST_STEP_OVER);
  RunIdle(ide.controller);
}

TEST(DebugRun, NothingStartsWhileTheTargetRuns) {
  PulseProject pulse;
  Ide ide(pulse.project);
  ide.Start();
  ide.controller.OnGo();
  ASSERT_TRUE(ide.controller.IsProgramRunning());
  EXPECT_EQ(ide.controller.RunStatePaneText(), "Running...");
  const STATE state = ide.controller.Debugger()->runState;
  ide.controller.OnStepInto();
  ide.controller.OnStepOver();
  ide.controller.OnGo();
  ide.controller.OnRunToCursor();
  EXPECT_EQ(ide.controller.StartRun(ST_STEP_INTO), static_cast<ERRORCODE>(33));
  EXPECT_EQ(ide.controller.Debugger()->runState, state);
  EXPECT_FALSE(ide.controller.OnUpdateGo());
  EXPECT_TRUE(ide.controller.OnUpdateBreak());
  ide.controller.OnBreak();
  RunIdle(ide.controller);
  EXPECT_TRUE(ide.controller.OnUpdateGo());
  EXPECT_FALSE(ide.controller.OnUpdateBreak());
  EXPECT_TRUE(ide.frame.boxes.empty());
}

// A window that counts its refreshes.
struct CountingWindow : IDebugWindow {
  bool IsDebugWindowVisible() const override { return true; }
  void RefreshDebugWindow() override { ++refreshes; }
  int refreshes = 0;
};

TEST(DebugRun, OneRefreshPerStopThatStands) {
  PulseProject pulse;
  Ide ide(pulse.project);
  CountingWindow watch;
  ide.controller.Windows().Register(DebugWindowKind::Watch, &watch);
  ide.Start();
  EXPECT_EQ(watch.refreshes, 1);
  // A line step over a call (several internal stops): one refresh.
  ide.frame.view = kSourceView;
  for (int i = 0; i < 3; ++i) {
    ide.controller.OnStepOver();
    RunIdle(ide.controller);
  }
  EXPECT_EQ(ide.Pc(), 0xC6u);
  ide.controller.OnStepOver();  // line 26 calls smooth
  RunIdle(ide.controller);
  EXPECT_EQ(watch.refreshes, 5);
  // A go from a breakpoint steps off it without a stop of its own.
  ide.frame.sourcePath = pulse.folder.path + "pulse.c";
  ide.frame.clickedLine = 26;  // line 27
  ide.controller.OnToggleBreakpoint();
  ide.controller.OnGo();
  RunIdle(ide.controller);
  const unsigned at = ide.Pc();
  ide.controller.OnGo();
  RunIdle(ide.controller);
  EXPECT_EQ(ide.Pc(), at);
  EXPECT_EQ(watch.refreshes, 7);
  EXPECT_EQ(ide.controller.StopsHandled(), 7u);
  ide.controller.Windows().Unregister(&watch);
}

TEST(DebugRun, TheEmulatorsFreeRunIsAskedOncePer50Ms) {
  PulseProject pulse;
  VirtualCom1 com1;
  Ide ide(pulse.project);
  ide.OnEmulatorAtCom1();
  auto now = std::chrono::steady_clock::now();
  ide.controller.SetClock([&now] { return now; });
  ide.controller.OnStartDebug();
  ASSERT_TRUE(ide.frame.boxes.empty());
  ide.frame.RunPosted(ide.controller);  // the go to main
  ASSERT_TRUE(ide.controller.IsProgramRunning());
  const std::size_t before = com1.emulator->Log().size();
  // The first poll starts the interval; polls within 50 ms ask nothing.
  EXPECT_TRUE(ide.controller.PollRunningProgram());
  now += std::chrono::milliseconds(20);
  EXPECT_TRUE(ide.controller.PollRunningProgram());
  now += std::chrono::milliseconds(20);
  EXPECT_TRUE(ide.controller.PollRunningProgram());
  EXPECT_EQ(com1.emulator->Log().size(), before);
  now += std::chrono::milliseconds(20);
  for (int i = 0; i < 400 && ide.controller.PollRunningProgram(); ++i) now += std::chrono::milliseconds(60);
  EXPECT_GT(com1.emulator->Log().size(), before);
  ide.controller.OnDebugHalt();
  EXPECT_EQ(ide.Pc(), ide.controller.Debugger()->FindStartupSkip());
}

TEST(DebugRun, AStopOutsideTheModulesOpensTheCpuWindowAndTriesAgain) {
  PulseProject pulse;
  Ide ide(pulse.project);
  ide.options.skipStartupCode = false;
  ide.controller.OnStartDebug();
  ide.frame.posted.clear();  // "&CPU" not run: the CPU window stays closed
  ide.frame.view = kCpuView;
  ide.controller.OnStepInto();  // one instruction of the start-up code
  RunIdle(ide.controller);
  EXPECT_EQ(ide.frame.cpuOpened, 1);
  EXPECT_TRUE(ide.frame.opened.empty());
  EXPECT_FALSE(ide.frame.sourcesReadOnly);
  // A run to main, in a module: its source opens read-only, once.
  ide.frame.cpuAddress = 0xBD;  // main's first line (pathwise-debug's start-up stop)
  ide.controller.OnRunToCursor();
  RunIdle(ide.controller);
  EXPECT_EQ(ide.Pc(), *ide.frame.cpuAddress);
  EXPECT_EQ(ide.frame.opened.size(), 1u);
  EXPECT_TRUE(ide.frame.sourcesReadOnly);
  ide.frame.view = kSourceView;
  ide.controller.OnStepOver();
  RunIdle(ide.controller);
  EXPECT_EQ(ide.frame.opened.size(), 1u);
}

// Two modules built with sdcc: main.c (a timer-0 handler, a global array)
// calls add() of util.c.
struct TwoModules {
  TempFolder folder;
  DebugProject project;
  TwoModules() {
    folder.Write("main.c",
                 "#include <8051.h>\n"
                 "int total;\n"
                 "unsigned char samples[4];\n"
                 "int add(int a, int b);\n"
                 "void timer0(void) __interrupt(1) { samples[0]++; }\n"
                 "void main(void) {\n"
                 "  int i = 3;\n"
                 "  TMOD = 1; ET0 = 1; EA = 1; TR0 = 1;\n"
                 "  for (;;) {\n"
                 "    total = add(total, i);\n"
                 "    samples[1] = (unsigned char)total;\n"
                 "  }\n"
                 "}\n");
    folder.Write("util.c",
                 "int add(int a, int b) {\n"
                 "  int s = a + b;\n"
                 "  return s;\n"
                 "}\n");
    const std::string omf = SdccBuild(folder, {"main.c", "util.c"});
    if (!omf.empty()) std::filesystem::rename(omf, folder.path + "two");
    project.open = true;
    project.folder = folder.path;
    project.outputFile = "two";
    project.files = {folder.path + "main.c", folder.path + "util.c"};
  }
};

// The source follows the PC: a stop in another module opens (or brings
// forward) that module's source, read-only; stops in the same module open
// nothing again.
TEST(DebugRun, AStopInAnotherModuleOpensItsSource) {
  TwoModules two;
  ASSERT_TRUE(CanStartDebug(two.project));
  Ide ide(two.project);
  ide.Start();
  ASSERT_EQ(ide.frame.opened.size(), 1u);
  EXPECT_EQ(std::filesystem::path(ide.frame.opened[0]).filename(), "main.c");
  ide.frame.view = kSourceView;
  for (int i = 0; i < 10 && ide.frame.opened.size() < 2; ++i) {
    ide.controller.OnStepInto();
    RunIdle(ide.controller);
  }
  ASSERT_EQ(ide.frame.opened.size(), 2u);
  EXPECT_EQ(std::filesystem::path(ide.frame.opened[1]).filename(), "util.c");
  EXPECT_TRUE(ide.frame.sourcesReadOnly);
  ide.controller.OnStepInto();  // still in add()
  RunIdle(ide.controller);
  EXPECT_EQ(ide.frame.opened.size(), 2u);
  for (int i = 0; i < 10 && ide.frame.opened.size() < 3; ++i) {
    ide.controller.OnStepInto();
    RunIdle(ide.controller);
  }
  ASSERT_EQ(ide.frame.opened.size(), 3u);  // back in main
  EXPECT_EQ(std::filesystem::path(ide.frame.opened[2]).filename(), "main.c");
}

// Stop Debug empties the address titles' slot before the debugger object
// goes: a line titled afterwards reads no freed session.
TEST(DebugStop, TheTitlesSlotIsEmptiedBeforeTheDebuggerGoes) {
  PulseProject pulse;
  Ide ide(pulse.project);
  ide.Start();
  TUnweaveCont lines;
  lines.SetPDebug(ide.controller.Debugger());
  ASSERT_EQ(UnweaveSlotDebug(), ide.controller.Debugger());
  ide.controller.OnStopDebug();
  EXPECT_EQ(UnweaveSlotDebug(), nullptr);
  EXPECT_EQ(FormatAddressTitle(0x0123), "");
}

TEST(DebugRun, RunToCursorNeedsCodeAtTheLineAndRestartStopsAtReset) {
  PulseProject pulse;
  Ide ide(pulse.project);
  ide.Start();
  ide.frame.view = kSourceView;
  ide.frame.sourcePath = pulse.folder.path + "pulse.c";
  ide.frame.clickedLine = 29;  // line 30: a brace, no code
  ide.controller.OnRunToCursor();
  EXPECT_FALSE(ide.controller.IsProgramRunning());
  EXPECT_EQ(ide.frame.message, "No code at line 30");
  ide.frame.view = kNoDebugView;
  ide.controller.OnRunToCursor();
  EXPECT_FALSE(ide.controller.IsProgramRunning());
  ide.frame.view = kSourceView;
  ide.frame.clickedLine = 16;  // line 17, in smooth
  ide.controller.OnRunToCursor();
  RunIdle(ide.controller);
  EXPECT_EQ(ide.Pc(), 0xA3u);
  // The run's breakpoint went with its stop: a further run to line 28 passes 17.
  ide.frame.clickedLine = 27;
  ide.controller.OnRunToCursor();
  RunIdle(ide.controller);
  EXPECT_EQ(ide.frame.boxes.size(), 0u);
  const unsigned line28 = ide.Pc();
  EXPECT_NE(line28, 0xA3u);
  const int origins = ide.frame.origins;
  ide.controller.OnRestart();
  EXPECT_EQ(ide.Pc(), 0u);
  EXPECT_EQ(ide.frame.origins, origins + 1);
  EXPECT_EQ(ide.controller.Debugger()->runState, ST_STOPPED);
}

TEST(DebugBreakpoints, ToggleAtDeleteAllAndMarks) {
  PulseProject pulse;
  Ide ide(pulse.project);
  ide.Start();
  TDebugClass& d = *ide.controller.Debugger();
  auto count = [&d] {
    int n = 0;
    for (int i = d.GetBPLineIndx(BPKIND(0)); d.GetToggleBPAddr(i, BPKIND(0)) != -1; ++i) ++n;
    return n;
  };
  // F2 with no view: nothing, but the marks are redrawn.
  int marks = ide.frame.markRefreshes;
  ide.controller.OnToggleBreakpoint();
  EXPECT_EQ(count(), 0);
  EXPECT_EQ(ide.frame.markRefreshes, ++marks);
  // F2 in the source view at its tenth line... of pulse.c: line 27 (clicked 26).
  ide.frame.view = kSourceView;
  ide.frame.sourcePath = pulse.folder.path + "pulse.c";
  ide.frame.clickedLine = 26;
  ide.controller.OnToggleBreakpoint();
  EXPECT_EQ(count(), 1);
  ide.controller.OnToggleBreakpoint();  // twice: gone
  EXPECT_EQ(count(), 0);
  // F2 in the CPU view at its selected address.
  ide.frame.view = kCpuView;
  ide.frame.cpuAddress = 0xA3;
  ide.controller.OnToggleBreakpoint();
  EXPECT_EQ(count(), 1);
  EXPECT_NE(d.IsAddrInBP(0xA3), 0);
  // "At...": an address and a line; the same again removes them.
  ide.controller.ToggleBreakpointAt(ReadBreakAt("0xC6", BreakAtKind::Address)->value, false);
  EXPECT_NE(d.IsAddrInBP(0xC6), 0);
  ide.controller.ToggleBreakpointAt(ReadBreakAt("29", BreakAtKind::Line)->value, true);
  EXPECT_EQ(count(), 3);
  ide.controller.ToggleBreakpointAt(0xC6, false);
  EXPECT_EQ(d.IsAddrInBP(0xC6), 0);
  EXPECT_EQ(count(), 2);
  marks = ide.frame.markRefreshes;
  ide.controller.OnDeleteAllBreakpoints();
  EXPECT_EQ(count(), 0);
  EXPECT_EQ(ide.frame.markRefreshes, marks + 1);
}

TEST(DebugErrors, TextsEndWithTheirCodes) {
  EXPECT_EQ(DebugErrorText(EC_OK), "");
  EXPECT_EQ(DebugErrorText(static_cast<ERRORCODE>(13)), "Stopped in the emulator's monitor area (code 13)");
  EXPECT_EQ(DebugErrorText(static_cast<ERRORCODE>(3), "Unknown run state 12"), "Unknown run state 12 (code 3)");
  EXPECT_EQ(DebugErrorText(static_cast<ERRORCODE>(3)), "The debugger object refused the command (code 3)");
  for (int code : {1, 2, 4, 5, 6, 7, 11, 15, 16, 17, 18, 20, 24, 26, 27, 28, 30, 34, 99}) {
    const std::string text = DebugErrorText(static_cast<ERRORCODE>(code));
    const std::string end = " (code " + std::to_string(code) + ")";
    ASSERT_GT(text.size(), end.size());
    EXPECT_EQ(text.substr(text.size() - end.size()), end) << code;
    EXPECT_LE(text.size(), 255u);
  }
  EXPECT_LE(DebugErrorText(static_cast<ERRORCODE>(3), std::string(400, 'x')).size(), 255u);
}

TEST(DebugOptionsCommands, CommunicationAndRestoreDefaults) {
  PulseProject pulse;
  Ide ide(pulse.project);
  EXPECT_EQ(ide.controller.CommandEnabled(ID_OPT_CHIP), false);
  EXPECT_EQ(ide.controller.CommandEnabled(ID_OPT_DEBUG_MODE), true);
  ide.Start();
  EXPECT_EQ(ide.controller.CommandEnabled(ID_OPT_CHIP), true);
  EXPECT_EQ(ide.controller.CommandEnabled(ID_OPT_COMMUNICATION), false);  // simulation
  ide.controller.ApplyCommunication(false, 1, 4);
  EXPECT_EQ(ide.controller.Debugger()->SavedPort(), 2);
  EXPECT_EQ(ide.controller.Debugger()->SearchAllPorts(), 0);
  EXPECT_EQ(ide.controller.Debugger()->GetBaudChoice(), 4);
  EXPECT_EQ(ide.options.comPort, 1);
  ide.options.skipStartupCode = false;
  ide.controller.ExecuteCommand(ID_OPT_RESTORE_DEFAULTS);
  EXPECT_EQ(ide.options.comPort, 0);
  EXPECT_TRUE(ide.options.autodetect);
  EXPECT_FALSE(ide.options.skipStartupCode);
}


// ---- Cancel: Stop and the start's deadline against a device that stops answering ----

// tarvel-virtual as a process of its own on a pseudo-terminal that the
// registry names COM1 (the emulator hardware is not here). Pause stops the
// process (SIGSTOP): the port stays open and nothing answers any more, as
// an emulator that hangs. A separate process, so that the session's
// simulator never shares its registrations with the emulated target.
class PausableEmulator {
 public:
  explicit PausableEmulator(std::vector<std::string> args = {}) {
    setenv("NORVANE_REGISTRY", (folder.path + "registry.ini").c_str(), 1);
    log = folder.path + "virtual.log";
    args.insert(args.end(), {"--log", log});
    // It serves until its standard input ends: our ends of the pipes are
    // not inherited, so it ends with the test even when the test is killed.
    int in[2], out[2];
    EXPECT_EQ(pipe2(in, O_CLOEXEC), 0);
    EXPECT_EQ(pipe2(out, O_CLOEXEC), 0);
    platform::ProcessStart request;
    request.program = TARVEL_VIRTUAL;
    request.arguments = {"tarvel-virtual"};
    request.arguments.insert(request.arguments.end(), args.begin(), args.end());
    request.standardInput = in[0];
    request.standardOutput = out[1];
    std::string error;
    EXPECT_TRUE(child_.start(request, &error)) << error;
    close(in[0]), close(out[1]);
    stdin_ = in[1];
    FILE* lines = fdopen(out[0], "r");
    char buffer[512] = {};
    std::string first = fgets(buffer, sizeof buffer, lines) != nullptr ? buffer : "";
    fclose(lines);
    EXPECT_EQ(first.rfind("pty ", 0), 0u) << first;
    const std::string slave = first.size() > 4 ? first.substr(4, first.find_last_not_of('\n') - 3) : "";
    for (int port = 1; port <= 4; ++port)
      platform::RegistryWrite(portwell::kPortKey, "COM" + std::to_string(port),
                              port == 1 ? slave : folder.path + "no-such-tty");
  }
  ~PausableEmulator() {
    child_.endGroup(SIGCONT);
    child_.endGroup(SIGTERM);
    close(stdin_);
    child_.wait();
    unsetenv("NORVANE_REGISTRY");
  }
  void Pause() { child_.endGroup(SIGSTOP); }
  // Memory-write frames the emulator has taken so far.
  std::size_t WriteFrames() const {
    std::ifstream in(log);
    std::size_t n = 0;
    for (std::string line; std::getline(in, line);) n += line.rfind("> 02 ", 0) == 0;
    return n;
  }

  TempFolder folder;
  std::string log;

 private:
  platform::ChildProcess child_;
  int stdin_ = -1;
};

long long MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

// Nothing of a session is left: no worker, no session, the lock free.
void ExpectTornDown(Ide& ide) {
  EXPECT_FALSE(ide.controller.IsDebugSessionActive());
  EXPECT_FALSE(ide.worker.thread.IsRunning());
  EXPECT_EQ(CurrentDebugSession(), nullptr);
  ASSERT_TRUE(GlobalLock().try_lock());
  GlobalLock().unlock();
}

// A program of about 8 KB of code (a table read in an endless loop), made
// by sdcc, as the project's OMF-51 output "big".
struct BigProject {
  TempFolder folder;
  DebugProject project;
  BigProject() {
    std::string table;
    for (int i = 0; i < 8000; ++i) table += std::to_string((i * 7 + 3) & 0xFF) + (i % 32 == 31 ? ",\n" : ",");
    std::ofstream(folder.path + "big.c") << "__code unsigned char table[8000] = {\n" << table
                                         << "};\nvolatile unsigned char sink;\n"
                                            "void main(void) {\n  unsigned int i;\n"
                                            "  for (;;) for (i = 0; i < sizeof table; ++i) sink = table[i];\n}\n";
    const std::string omf = SdccBuild(folder, {"big.c"});
    EXPECT_FALSE(omf.empty()) << "sdcc failed";
    if (!omf.empty()) std::filesystem::copy_file(omf, folder.path + "big");
    project.open = true;
    project.folder = folder.path;
    project.outputFile = "big";
    project.hexFile = "big.hex";
    project.files = {folder.path + "big.c"};
  }
};

TEST(DebugCancel, TheStartsDeadlineEndsAStartOnAnEmulatorThatStoppedAnswering) {
  PulseProject pulse;
  PausableEmulator com1;
  com1.Pause();
  Ide ide(pulse.project);
  ide.OnEmulatorAtCom1();
  ide.controller.SetStartDeadline(std::chrono::milliseconds(300));
  const auto start = std::chrono::steady_clock::now();
  ide.controller.OnStartDebug();
  const long long spent = MillisecondsSince(start);
  ExpectTornDown(ide);
  ASSERT_EQ(ide.frame.boxes.size(), 1u);
  EXPECT_EQ(ide.frame.boxes[0].rfind("The debugger did not start within ", 0), 0u) << ide.frame.boxes[0];
  EXPECT_TRUE(ide.frame.posted.empty());
  ASSERT_FALSE(ide.frame.debugTab.empty());
  EXPECT_EQ(ide.frame.debugTab.back(), "End debug session!");
  // The log-in's own time-outs and retries on a silent port run well past
  // a second; the cancelled start ends within a few of the link's 50 ms
  // slices after the deadline (bound kept loose for the sanitizer build).
  EXPECT_LT(spent, 1500) << spent;
  // A new session starts afterwards (in simulation: the emulator hangs).
  ide.controller.SetStartMode(EM_SIMULATOR);
  ide.controller.SetStartDeadline(std::chrono::seconds(120));
  ide.Start();
  ASSERT_NE(ide.controller.Debugger(), nullptr);
  EXPECT_EQ(ide.Pc(), ide.controller.Debugger()->FindStartupSkip());
  EXPECT_EQ(ide.frame.boxes.size(), 1u);
}

TEST(DebugCancel, StopEndsTheChipProgrammingOfALargeProgramOverASlowLink) {
  BigProject big;
  // 9600 baud paced: the 8 KB of code take about ten seconds to program.
  PausableEmulator com1({"--baud", "9600"});
  QueueDebugWorker debug;
  RegisterTaskFactory(TaskKind::Debug, &CreateDebugSession);
  CDebugSession* session = debug.worker.Session();
  ASSERT_NE(session, nullptr);
  session->SetStart(ProgramOf(big.project), true, EM_EMULATOR);
  session->SetLink(false, 0, 0);
  ASSERT_TRUE(debug.worker.Start());
  // Wait until the programming has begun.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (com1.WriteFrames() < 3 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_GE(com1.WriteFrames(), 3u);
  ASSERT_TRUE(debug.thread.IsRunning());
  const auto start = std::chrono::steady_clock::now();
  debug.worker.Stop();
  const long long spent = MillisecondsSince(start);
  EXPECT_FALSE(debug.thread.IsRunning());
  EXPECT_EQ(debug.thread.LastResult(), -1);
  EXPECT_EQ(CurrentDebugSession(), nullptr);
  ASSERT_TRUE(GlobalLock().try_lock());
  GlobalLock().unlock();
  // One frame in flight at most: the rest of the code never went out.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_LT(com1.WriteFrames(), 40u);
  EXPECT_LT(spent, 1500) << spent;
}

TEST(DebugCancel, StopWhileABuildStillHoldsTheLockEndsTheStart) {
  LockedStart start;
  // The build keeps the lock; the start gives up waiting for it.
  start.debug.worker.Stop();
  EXPECT_FALSE(start.debug.thread.IsRunning());
  EXPECT_EQ(start.debug.thread.LastResult(), -1);
  EXPECT_EQ(CurrentDebugSession(), nullptr);
  EXPECT_FALSE(GlobalLock().try_lock());  // still the build's
}

TEST(DebugCancel, AnEmulatorThatStopsAnsweringMidGoEndsTheRunAndStopEndsTheSession) {
  PulseProject pulse;
  PausableEmulator com1;
  Ide ide(pulse.project);
  ide.OnEmulatorAtCom1();
  ide.Start();
  ASSERT_TRUE(ide.frame.boxes.empty()) << ide.frame.boxes.front();
  ide.controller.OnGo();  // pulse loops for ever
  const auto warm = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  while (std::chrono::steady_clock::now() < warm)
    if (!ide.controller.PollRunningProgram()) ide.controller.OnDebugHalt();
  ASSERT_TRUE(ide.controller.IsProgramRunning());
  com1.Pause();
  // Each idle pass (every 50 ms, as the idle timer in mode 0) returns;
  // the run ends with the link's error.
  long long longestPass = 0;
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < limit && ide.controller.IsProgramRunning()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ide.controller.PollInterval()));
    const auto start = std::chrono::steady_clock::now();
    if (!ide.controller.PollRunningProgram()) ide.controller.OnDebugHalt();
    longestPass = std::max(longestPass, MillisecondsSince(start));
  }
  EXPECT_FALSE(ide.controller.IsProgramRunning());
  ASSERT_EQ(ide.frame.boxes.size(), 1u);
  EXPECT_EQ(ide.frame.boxes[0], DebugErrorText(EC_COMMFAIL));
  EXPECT_TRUE(ide.controller.IsDebugSessionActive());
  // One status read waits out its time-out (about 570 ms at 9600 baud);
  // the halt's clean-up after it no longer waits a whole time-out per
  // request (it took 2.3 s more over the silent link).
  EXPECT_LT(longestPass, 1500) << longestPass;
  const auto start = std::chrono::steady_clock::now();
  ide.controller.OnStopDebug();
  const long long spent = MillisecondsSince(start);
  ExpectTornDown(ide);
  EXPECT_EQ(ide.frame.boxes.size(), 1u);
  EXPECT_LT(spent, 1500) << spent;
}

}  // namespace
}  // namespace ide
