// The stack bar at every stop of the pulse and recur sessions: the stack
// rows against pathwise-debug's SP and internal RAM, the call chain
// against its stack frames, the walked chain against the simulator's
// record.
#include <gtest/gtest.h>

#include "ide/debugger/StackBars.h"
#include "debug/engine/CallStack.h"
#include "debug/engine/tests/EmuSession.h"
#include "ide/debugger/tests/SessionStops.h"

namespace {

using ide::CStackBar;

// The bytes of "idata 00F0: 01 02 ..." lines (mem idata:0:256).
std::vector<int> IdataOf(const ToolStop& stop) {
  std::vector<int> bytes(256, -1);
  for (const std::string& line : stop.lines) {
    if (line.rfind("idata ", 0) != 0) continue;
    std::istringstream fields(line.substr(6));
    std::string address;
    fields >> address;
    unsigned at = std::stoul(address.substr(0, address.size() - 1), nullptr, 16);
    for (std::string byte; fields >> byte && at < 256; ++at) bytes[at] = static_cast<int>(std::stoul(byte, nullptr, 16));
  }
  return bytes;
}

// The procedure of the outermost "frame N 0xADDR NAME ..." line.
std::string OutermostProcedure(const ToolStop& stop) {
  std::string name;
  std::regex frame(R"(^frame \d+ 0x[0-9A-F]+ (\S+))");
  for (const std::string& line : stop.lines) {
    std::smatch m;
    if (std::regex_search(line, m, frame)) name = m[1];
  }
  return name;
}

// The addresses of the "frame N 0xADDR ..." lines after frame 0: the return addresses.
std::vector<unsigned> ReturnAddresses(const ToolStop& stop) {
  std::vector<unsigned> addresses;
  std::regex frame(R"(^frame (\d+) 0x([0-9A-F]+) )");
  for (const std::string& line : stop.lines) {
    std::smatch m;
    if (std::regex_search(line, m, frame) && m[1] != "0") addresses.push_back(std::stoul(m[2], nullptr, 16));
  }
  return addresses;
}

unsigned CellAddress(const std::string& cell) { return std::stoul(cell.substr(2, 4), nullptr, 16); }

// The chain's first row: no caller, and the start of the outermost
// procedure (main, which no call entered) as the callee.
void ExpectOutermostRow(TDebugClass& debug, const CStackBar& bar, const std::string& procedure) {
  ASSERT_GE(bar.calls.RowCount(), 1);
  EXPECT_EQ(bar.calls.CellText(0, 0), "");
  const unsigned start = CellAddress(bar.calls.CellText(0, 1));
  EXPECT_EQ(ProcedureAt(debug, start), procedure);
  EXPECT_NE(ProcedureAt(debug, start - 1), procedure) << std::hex << start;
}

TEST(StackBar, RowsAgreeWithTheToolAtEveryStop) {
  int deepest = 0;
  for (const SessionProgram& p : SampleSessions()) {
    SCOPED_TRACE(p.source);
    TempFolder folder;
    const std::string omf = BuildFixture(folder, p.source);
    ASSERT_FALSE(omf.empty());
    const std::vector<ToolStop> tool = ToolStops(omf, p.runs, "regs; mem idata:0:256; stack", folder);
    ASSERT_EQ(tool.size(), p.runs.size() + 1);
    WatchSession session;
    ASSERT_TRUE(session.Start(omf));
    CStackBar bar;
    for (std::size_t i = 0; i < tool.size(); ++i) {
      SCOPED_TRACE("stop " + std::to_string(i));
      if (i > 0) {
        ASSERT_TRUE(RunCommand(session, p.runs[i - 1]));
      }
      bar.RefreshViews(&session.debug);
      const unsigned sp = tool[i].regs.at("SP");
      const std::vector<int> idata = IdataOf(tool[i]);
      // From SP down to the stack's base above R7 of bank 0.
      ASSERT_EQ(bar.stack.RowCount(), static_cast<int>(sp) - 7);
      for (int j = 0; j < bar.stack.RowCount(); ++j) {
        char value[8];
        std::snprintf(value, sizeof value, "0x%02X", static_cast<unsigned>(idata[sp - static_cast<unsigned>(j)]));
        EXPECT_EQ(bar.stack.CellText(j, 0), "-" + std::to_string(j));
        EXPECT_EQ(bar.stack.CellText(j, 1), value) << j;
      }
      // Each call's instruction ends at a return address of the tool's
      // frames (innermost first there, outermost first here).
      const std::vector<unsigned> returns = ReturnAddresses(tool[i]);
      ASSERT_EQ(bar.calls.RowCount(), static_cast<int>(returns.size()) + 1);
      ExpectOutermostRow(session.debug, bar, OutermostProcedure(tool[i]));
      deepest = std::max(deepest, bar.calls.RowCount() - 1);
      for (int level = 0; level + 1 < bar.calls.RowCount(); ++level) {
        const unsigned caller = CellAddress(bar.calls.CellText(level + 1, 0));
        const unsigned back = returns[returns.size() - 1 - static_cast<std::size_t>(level)];
        EXPECT_TRUE(caller + 3 == back || caller + 2 == back) << std::hex << caller << " " << back;
      }
      // The walk gives what the simulator recorded.
      const std::vector<ide::CallLevel> walked = ide::WalkedCalls(session.debug);
      ASSERT_EQ(walked.size(), static_cast<std::size_t>(session.debug.GetCallLevel()));
      for (std::size_t level = 0; level < walked.size(); ++level) {
        EXPECT_EQ(walked[level].caller, session.debug.GetCaller(static_cast<int>(level)));
        EXPECT_EQ(walked[level].callee, session.debug.GetCallee(static_cast<int>(level)));
      }
    }
  }
  EXPECT_GE(deepest, 3);  // recur's helpers nest three deep
}

TEST(StackBar, CellsColumnsAndAnEmptyStack) {
  WatchSession session;
  ASSERT_TRUE(session.Start(SourceDir() + "samples/pulse/pulse.omf"));
  CStackBar bar;
  EXPECT_EQ(bar.stack.Columns()[0].title, "Stack");
  EXPECT_EQ(bar.calls.Columns()[1].title, "Value");
  ASSERT_TRUE(session.RunToLine("pulse", 17));
  bar.RefreshViews(&session.debug);
  ASSERT_EQ(bar.calls.RowCount(), 2);
  ExpectOutermostRow(session.debug, bar, "main");
  // main's call of smooth: the caller's line and the callee's first line.
  const std::string caller = bar.calls.CellText(1, 0), callee = bar.calls.CellText(1, 1);
  EXPECT_EQ(caller.substr(6), "  #pulse#26:");
  EXPECT_EQ(callee.substr(6), "  #pulse#16:");
  EXPECT_EQ(CellAddress(callee), 0x9Du);  // smooth
  EXPECT_GT(bar.stack.RowCount(), 0);

  // An address without a line record: the address and two blanks only.
  EXPECT_EQ(ide::AddressWithLineHeader(session.debug, 0x0000), "0x0000  ");

  // Back in main the stack is empty (SP at the base) and the chain is main.
  ASSERT_TRUE(session.RunToLine("pulse", 27));
  bar.RefreshViews(&session.debug);
  EXPECT_EQ(bar.stack.RowCount(), 0);
  EXPECT_EQ(bar.calls.RowCount(), 1);
  ExpectOutermostRow(session.debug, bar, "main");

  bar.UpdateFont(&session.debug);
  EXPECT_EQ(bar.stack.Columns()[0].title, "Offset");
  EXPECT_EQ(bar.stack.Columns()[1].title, "Value");
  EXPECT_EQ(bar.calls.Columns()[0].title, "Caller");
  EXPECT_EQ(bar.calls.Columns()[1].title, "Callee");
  EXPECT_EQ(bar.stack.Columns()[0].width, 50);

  ide::CMemoryProfile profile;
  CStackBar loaded;
  loaded.LoadState(profile);
  EXPECT_EQ(loaded.keys.dockBarId, 59419);
  EXPECT_EQ(loaded.keys.visibility, 0);
}

}  // namespace

namespace {

// On the emulator (the virtual one of the tests, on a pseudo-terminal) the
// device keeps no call record: the chain is walked from the stack, and its
// callers end at the return addresses of pathwise-debug's stack there.
TEST(StackBar, OnTheEmulatorTheChainIsWalked) {
  const std::string program = SourceDir() + "samples/pulse/pulse.omf";
  TempFolder folder;
  RunProgram({PATHWISE_DEBUG, "--mode", "emu", "--virtual-emulator", "--commands",
              "run-to pulse.c:17; stack; run-to pulse.c:27; stack", program},
             folder.path + "tool", folder.path + "tool.err");
  std::vector<ToolStop> tool;
  {
    std::regex stop(R"(^stop 0x([0-9A-F]+) )");
    std::istringstream in(ReadFileText(folder.path + "tool"));
    for (std::string line; std::getline(in, line);) {
      std::smatch m;
      if (std::regex_search(line, m, stop)) tool.emplace_back();
      else if (!tool.empty()) tool.back().lines.push_back(line);
    }
  }
  ASSERT_EQ(tool.size(), 3u) << ReadFileText(folder.path + "tool");

  EmuSession emu;
  ASSERT_EQ(emu.login, EC_OK);
  ASSERT_EQ(emu.Load(program, VF_KEIL), EC_OK);
  RunController run(*emu.debug);
  StopInfo stop;
  ASSERT_EQ(emu.debug->SetStartupSkip(), EC_OK);
  ASSERT_EQ(run.StartUp(stop), EC_OK);
  CStackBar bar;
  const unsigned lines[] = {17, 27};
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(lines[i]);
    ASSERT_TRUE(RunToModuleLine(*emu.debug, run, "pulse", lines[i]));
    EXPECT_EQ(emu.debug->GetCallLevel(), 0);
    bar.RefreshViews(emu.debug.get());
    const std::vector<unsigned> returns = ReturnAddresses(tool[i + 1]);
    ASSERT_EQ(bar.calls.RowCount(), static_cast<int>(returns.size()) + 1);
    ExpectOutermostRow(*emu.debug, bar, "main");
    for (int level = 0; level + 1 < bar.calls.RowCount(); ++level) {
      const unsigned caller = CellAddress(bar.calls.CellText(level + 1, 0));
      EXPECT_EQ(caller + 3, returns[returns.size() - 1 - static_cast<std::size_t>(level)]);
    }
    if (i == 0) {
      // In smooth: main's LCALL at 0x00CC, smooth at 0x009D.
      ASSERT_EQ(bar.calls.RowCount(), 2);
      EXPECT_EQ(bar.calls.CellText(1, 0), "0x00CC  #pulse#26:");
      EXPECT_EQ(bar.calls.CellText(1, 1), "0x009D  #pulse#16:");
    } else {
      EXPECT_EQ(bar.calls.RowCount(), 1);  // back in main
    }
  }
}

}  // namespace
