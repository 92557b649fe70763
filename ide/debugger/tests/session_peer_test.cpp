// The stops of debug sessions driven as the IDE drives them (the session
// started through CDebugSession on a worker, the commands through the
// controller, the target run from idle passes) against pathwise-debug on
// the same sdcc-built program and commands: after each stop both sides
// give "stop 0xPC FILE:LINE FUNCTION cycles=N" and the registers, and the
// two lists must be equal line by line (the tool's stop reasons aside).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "debug/emulator/tests/virtual/VirtualEmulator.h"
#include "debug/engine/tests/TempFolder.h"
#include "debug/serial/COMDriver.h"
#include "platform/Registry.h"
#include "debug/engine/tools/StopText.h"
#include "debug/loader/tests/RunProgram.h"
#include "ide/debugger/tests/QueueDebugWorker.h"
#include "ide/debugger/tests/FakeDebugFrame.h"

namespace ide {
namespace {

std::string Source(const std::string& relative) {
  return std::string(NORVANE_SOURCE_DIR) + "/" + relative;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

enum class Op { Next, Step, Break, Go, RunTo, StepI, NextI, DeleteAll, Restart };

struct Command {
  Command(Op o, std::string f = {}, int l = 0) : op(o), file(std::move(f)), line(l) {}
  Op op;
  std::string file;  // Break, RunTo
  int line = 0;
};

struct Program {
  const char* name;
  std::string folder;                 // of the sources and the program
  std::string program;                // the OMF-51 file's name in it
  std::vector<std::string> sources;   // copied beside it
  unsigned short chip = 0;            // chip type code, 0 the device's own
};

// A project in a folder of its own: the program as the output file
// without an extension, and its sources.
struct Project {
  TempFolder folder;
  DebugProject project;
  explicit Project(const Program& p) {
    std::filesystem::copy_file(p.folder + p.program, folder.path + "prog");
    for (const std::string& s : p.sources) std::filesystem::copy_file(p.folder + s, folder.path + s);
    project.open = true;
    project.folder = folder.path;
    project.sdccOutputFormat = 1;
    project.outputFile = "prog";
    for (const std::string& s : p.sources) project.files.push_back(folder.path + s);
  }
};

// The IDE's side: each stop's lines.
class IdeSession {
  QueueDebugWorker worker_;
  CDebugOptions options_;
  std::string folder_;

 public:
  explicit IdeSession(const DebugProject& project, bool onePerPoll = false, unsigned short chip = 0)
      : controller_(frame_, worker_.worker, options_) {
    options_.chip = chip;
    controller_.SetProjectSource([project] { return project; });
    controller_.SetOneInstructionPerPoll(onePerPoll);
    folder_ = project.folder;
  }
  ~IdeSession() {
    if (controller_.IsDebugSessionActive()) controller_.OnStopDebug();
  }

  void Start() {
    controller_.OnStartDebug();
    frame_.RunPosted(controller_);
    RunIdle(controller_);
    Print();
  }

  void Run(const Command& c) {
    frame_.view = kSourceView;
    frame_.sourcePath = c.file.empty() ? std::string() : folder_ + c.file;
    frame_.clickedLine = c.line - 1;
    switch (c.op) {
      case Op::Next: controller_.OnStepOver(); break;
      case Op::Step: controller_.OnStepInto(); break;
      case Op::Break: controller_.OnToggleBreakpoint(); return;
      case Op::DeleteAll: controller_.OnDeleteAllBreakpoints(); return;
      case Op::Go: controller_.OnGo(); break;
      case Op::RunTo: controller_.OnRunToCursor(); break;
      case Op::StepI:
        frame_.view = kCpuView;
        controller_.OnStepInto();
        break;
      case Op::NextI:
        frame_.view = kCpuView;
        controller_.OnStepOver();
        break;
      case Op::Restart:
        controller_.OnRestart();
        Print();
        return;
    }
    RunIdle(controller_);
    Print();
  }

  void Print() {
    TDebugClass& d = *controller_.Debugger();
    char head[32];
    std::snprintf(head, sizeof head, "stop 0x%04X ", static_cast<unsigned>(d.RetPCCounter()));
    const std::string cycles =
        tarveldevice::SimulatorRuns(d.GetEMUMode()) ? std::to_string(d.GetSystemTime()) : std::string("-");
    lines.push_back(head + StopPlace(d, d.RetPCCounter()) + " cycles=" + cycles);
    ERRORCODE error = EC_OK;
    lines.push_back(RegisterLine(d, error));
  }

  std::vector<std::string> lines;
  FakeDebugFrame frame_;
  CDebugController controller_;
};

// The tool's commands for the same steps; its stop and regs lines.
std::vector<std::string> ToolStops(const std::string& program, const std::vector<Command>& commands,
                                   const std::string& folder, bool emulator = false, unsigned short chip = 0) {
  std::string script = "regs";
  std::vector<std::string> set;
  for (const Command& c : commands) {
    const std::string where = c.file + ":" + std::to_string(c.line);
    switch (c.op) {
      case Op::Next: script += "; next; regs"; break;
      case Op::Step: script += "; step; regs"; break;
      case Op::Break:
        script += "; break " + where;
        set.push_back(where);
        break;
      case Op::DeleteAll:
        for (const std::string& w : set) script += "; clear " + w;
        set.clear();
        break;
      case Op::Go: script += "; go; regs"; break;
      case Op::RunTo: script += "; run-to " + where + "; regs"; break;
      case Op::StepI: script += "; stepi; regs"; break;
      case Op::NextI: script += "; nexti; regs"; break;
      case Op::Restart: script += "; reset; regs"; break;
    }
  }
  const std::string out = folder + "tool.out";
  std::vector<std::string> args{PATHWISE_DEBUG, "--vendor", "0", "--commands", script, program};
  if (emulator) args.insert(args.begin() + 1, {"--mode", "emu", "--virtual-emulator"});
  if (chip != 0) args.insert(args.begin() + 1, {"--chip", std::to_string(chip)});
  RunProgram(args, out, folder + "tool.err");
  std::vector<std::string> lines;
  std::istringstream in(ReadAll(out));
  const std::regex reason(" reason=[^ ]+");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("stop ", 0) == 0) lines.push_back(std::regex_replace(line, reason, ""));
    if (line.rfind("regs ", 0) == 0) lines.push_back(line);
  }
  return lines;
}

struct PeerCase {
  Program program;
  std::vector<Command> commands;
};

std::vector<PeerCase> Cases() {
  const std::string pulse = Source("samples/pulse/");
  const std::string twomod = Source("debug/engine/tests/fixtures/twomod/");
  const std::string recur = Source("debug/engine/tests/fixtures/recur/");
  const std::string fixtures = Source("debug/simulator/tests/fixtures/");
  return {
      {{"pulse", pulse, "pulse.omf", {"pulse.c"}},
       {{Op::Next}, {Op::Next}, {Op::Next}, {Op::Step}, {Op::Step}, {Op::Break, "pulse.c", 27}, {Op::Go}, {Op::Go},
        {Op::RunTo, "pulse.c", 17}, {Op::StepI}, {Op::NextI}, {Op::StepI}, {Op::DeleteAll}, {Op::Restart}}},
      {{"twomod", twomod, "main.omf", {"main.c", "util.c"}},
       {{Op::Next}, {Op::Next}, {Op::Next}, {Op::Step}, {Op::Step}, {Op::Break, "main.c", 19}, {Op::Go}, {Op::Go},
        {Op::RunTo, "util.c", 8}, {Op::StepI}, {Op::NextI}, {Op::DeleteAll}, {Op::Restart}}},
      {{"recur", recur, "recur.omf", {"recur.c"}},
       {{Op::Next}, {Op::Next}, {Op::Next}, {Op::Step}, {Op::Step}, {Op::Break, "recur.c", 37}, {Op::Go},
        {Op::Go}, {Op::RunTo, "recur.c", 20}, {Op::StepI}, {Op::NextI}, {Op::DeleteAll}, {Op::Restart}}},

      // Breakpoints in interrupt handlers met by Go and by line steps (the
      // step runs the handler as part of the instruction it interrupted,
      // unless a breakpoint is in it), steps out of a handler back into
      // main and the library routine it interrupted: timer 2 of an 80C52,
      // and a high-priority handler in bank 2 nested in one in bank 1.
      {{"t2", fixtures, "t2.omf", {"t2.c"}, 5},
       {{Op::Break, "t2.c", 16}, {Op::Go}, {Op::Next}, {Op::Next}, {Op::Next}, {Op::Next}, {Op::Next}, {Op::Next},
        {Op::Go}, {Op::Step},
        {Op::Step}, {Op::DeleteAll}, {Op::RunTo, "t2.c", 44}, {Op::StepI}, {Op::Restart}}},
      {{"nest", fixtures, "nest.omf", {"nest.c"}, 4},
       {{Op::Break, "nest.c", 21}, {Op::Break, "nest.c", 27}, {Op::Go}, {Op::Go}, {Op::Go}, {Op::Go}, {Op::Step},
        {Op::Next}, {Op::Next}, {Op::Next}, {Op::NextI}, {Op::StepI}, {Op::DeleteAll}, {Op::Next}, {Op::Restart}}},
  };
}

TEST(DebugSessionPeer, StopsEqualPathwiseDebugOnTheSamePrograms) {
  for (const PeerCase& c : Cases()) {
    SCOPED_TRACE(c.program.name);
    Project project(c.program);
    IdeSession ide(project.project, false, c.program.chip);
    ide.Start();
    for (const Command& command : c.commands) ide.Run(command);
    const std::vector<std::string> tool =
        ToolStops(project.folder.path + "prog", c.commands, project.folder.path, false, c.program.chip);
    std::size_t stops = 1;  // the start's
    for (const Command& command : c.commands) stops += command.op != Op::Break && command.op != Op::DeleteAll;
    ASSERT_EQ(tool.size(), 2 * stops);  // Break and Delete All are no stops
    EXPECT_EQ(ide.lines, tool);
    // The first stop opened the module's source read-only.
    ASSERT_FALSE(ide.frame_.opened.empty());
    EXPECT_TRUE(ide.frame_.sourcesReadOnly);
    EXPECT_EQ(ide.frame_.cpuOpened, 0);
    EXPECT_TRUE(ide.frame_.boxes.empty()) << ide.frame_.boxes.front();
  }
}

// The virtual emulator on a pseudo-terminal the registry names COM1 (the
// emulator hardware is not here).
struct VirtualCom1 {
  TempFolder folder;
  tarvel::VirtualEmulator emulator{tarvel::VirtualOptions{}};
  VirtualCom1() {
    setenv("NORVANE_REGISTRY", (folder.path + "registry.ini").c_str(), 1);
    EXPECT_TRUE(emulator.Start());
    for (int port = 1; port <= 4; ++port)
      platform::RegistryWrite(portwell::kPortKey, "COM" + std::to_string(port),
                              port == 1 ? emulator.SlavePath() : folder.path + "no-such-tty");
  }
  ~VirtualCom1() { unsetenv("NORVANE_REGISTRY"); }
};

TEST(DebugSessionPeer, OnTheVirtualEmulatorStopsEqualPathwiseDebugs) {
  // pulse, and the nested handlers in banks 1 and 2 (an 80C51, the
  // virtual emulator's own chip).
  for (const PeerCase& c : {Cases()[0], Cases()[4]}) {
    SCOPED_TRACE(c.program.name);
    Project project(c.program);
    std::vector<std::string> ide;
    {
      VirtualCom1 com1;
      IdeSession s(project.project, false, c.program.chip);
      s.controller_.SetStartMode(EM_EMULATOR);
      s.Start();
      ASSERT_TRUE(s.frame_.boxes.empty()) << s.frame_.boxes.front();
      for (const Command& command : c.commands) s.Run(command);
      ide = s.lines;
    }
    const std::vector<std::string> tool =
        ToolStops(project.folder.path + "prog", c.commands, project.folder.path, true, c.program.chip);
    ASSERT_EQ(tool.size(), ide.size());
    EXPECT_EQ(ide, tool);
    EXPECT_NE(ide[0].find("cycles=-"), std::string::npos) << ide[0];
  }
}

TEST(DebugSessionPeer, SlicesAndOneInstructionPerPollGiveEqualStops) {
  const PeerCase pulse = Cases()[0];
  Project project(pulse.program);
  IdeSession slices(project.project), single(project.project, true);
  for (IdeSession* s : {&slices, &single}) {
    s->Start();
    for (const Command& command : pulse.commands) s->Run(command);
    s->controller_.OnStopDebug();
  }
  EXPECT_EQ(slices.lines, single.lines);
  EXPECT_GT(slices.lines.size(), 20u);
}

TEST(DebugSessionPeer, SlicesAndOneInstructionPerPollStopAlikeOnCpuBound) {
  // A HEX program without lines: the start opens the CPU window; a run to
  // 0x62 stops after 8 766 692 cycles.
  std::vector<std::vector<std::string>> results;
  for (bool onePerPoll : {false, true}) {
    TempFolder folder;
    std::filesystem::copy_file(Source("debug/simulator/tests/fixtures/cpubound.ihx"), folder.path + "cpubound.hex");
    DebugProject project;
    project.open = true;
    project.folder = folder.path;
    project.sdccOutputFormat = 0;
    project.hexFile = "cpubound.hex";
    IdeSession s(project, onePerPoll);
    s.controller_.OnStartDebug();
    ASSERT_EQ(s.frame_.posted, std::deque<uint32_t>{ID_DBG_VIEW_CPU});
    s.frame_.RunPosted(s.controller_);
    EXPECT_EQ(s.frame_.cpuOpened, 1);
    s.frame_.view = kCpuView;
    s.frame_.cpuAddress = 0x62;
    s.controller_.OnRunToCursor();
    RunIdle(s.controller_, std::chrono::seconds(900));  // a guard against a hang only: one instruction a poll is slow under the sanitizers
    s.Print();
    results.push_back(s.lines);
  }
  ASSERT_EQ(results[0].size(), 2u);
  EXPECT_EQ(results[0], results[1]);
  EXPECT_EQ(results[0][0], "stop 0x0062 - - cycles=8766692");
  EXPECT_NE(results[0][1].find("SP=0E"), std::string::npos) << results[0][1];
  EXPECT_NE(results[0][1].find("DPTR=2127"), std::string::npos) << results[0][1];
}

TEST(DebugSessionPeer, BreakInAnEndlessLoopGivesOneStop) {
  const PeerCase twomod = Cases()[1];
  Project project(twomod.program);
  IdeSession s(project.project);
  s.Start();
  const unsigned before = s.controller_.StopsHandled();
  s.controller_.OnGo();  // to the endless loop after the first one
  for (int i = 0; i < 50; ++i) ASSERT_TRUE(s.controller_.PollRunningProgram());
  EXPECT_TRUE(s.controller_.OnUpdateBreak());
  EXPECT_FALSE(s.controller_.OnUpdateGo());
  s.controller_.OnBreak();
  RunIdle(s.controller_);
  EXPECT_EQ(s.controller_.StopsHandled(), before + 1);
  EXPECT_FALSE(s.controller_.IsProgramRunning());
  s.Print();
  EXPECT_TRUE(s.frame_.boxes.empty());
  // The tool halted at its deadline stops in the same loop.
  const std::string out = project.folder.path + "halt.out";
  RunProgram({PATHWISE_DEBUG, "--vendor", "0", "--timeout", "1", "--commands", "go", project.folder.path + "prog"}, out);
  std::istringstream in(ReadAll(out));
  std::string last;
  for (std::string line; std::getline(in, line);)
    if (line.rfind("stop ", 0) == 0) last = line;
  auto place = [](const std::string& stop) { return stop.substr(0, stop.find(" reason=") == std::string::npos ? stop.find(" cycles=") : stop.find(" reason=")); };
  EXPECT_NE(last.find("reason=timeout"), std::string::npos) << last;
  EXPECT_EQ(place(s.lines[s.lines.size() - 2]), place(last));
}

}  // namespace
}  // namespace ide
