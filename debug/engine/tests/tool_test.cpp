// pathwise-debug as a program: its session lines, error lines, result line
// and exit status, on the fixture program, a HEX file and files it cannot
// load; and the same session over the link to the virtual emulator.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/ResultNames.h"
#include "debug/engine/tests/SimSession.h"
#include "debug/loader/tests/OmfBuilder.h"
#include "libs/evaluate/tests/PeerMemory.h"

namespace {

struct ToolRun {
  int status = -1;
  std::string out;
};

ToolRun Debug(std::vector<std::string> args) {
  TempFolder folder;
  args.insert(args.begin(), PATHWISE_DEBUG);
  ToolRun run;
  run.status = RunProgram(args, folder.path + "stdout", folder.path + "stderr");
  std::ifstream in(folder.path + "stdout");
  run.out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return run;
}

std::string Fixture() { return FixtureFolder() + "main.omf"; }

TEST(PathwiseDebugTool, UsageErrorsExitWithTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {}, {Fixture()}, {"--commands", "regs"}, {"--frob", "--commands", "regs", Fixture()},
      {"--mode", "ice", "--commands", "regs", Fixture()}, {"--script", "/no/such/script", Fixture()},
      {"--commands", "regs", "--script", "x", Fixture()}, {"--timeout", "0", "--commands", "regs", Fixture()}};
  for (const auto& args : cases) {
    ToolRun run = Debug(args);
    EXPECT_EQ(run.status, 2) << testing::PrintToString(args);
    EXPECT_EQ(run.out, "");
  }
}

TEST(PathwiseDebugTool, SessionLinesAndResult) {
  ToolRun run = Debug({"--no-startup-skip", "--commands",
                   "where 0xEC; where 0x10; line util.c:14; line nosuch.c:1; pc 0xF0; locals; "
                   "asm 0x300 MOV A,#12; mem code:0x300:2; regs; print limit; print nothing",
                   Fixture()});
  EXPECT_EQ(run.status, 1) << run.out;  // line nosuch.c:1 gave 3
  EXPECT_EQ(run.out,
            "load 0 modules 3 lines 22\n"
            "where 0x00EC util.c:12 clamp\n"
            "where 0x0010 none\n"
            "line util.c:14 0x00F7\n"
            "line nosuch.c:1 none\n"
            "pc 0x00F0\n"
            "symbol limit#unsigned char#X:0xA#\n"
            "symbol value#unsigned int#X:0xB#\n"
            "symbol result#unsigned char#X:0xD#\n"
            "symbol __xinit_scale#byte#C:0x145#\n"  // the initial value of a static in xdata, in code memory
            "asm 0x0300 result 0 (success)\n"
            "code 0300: 74 0C\n"
            "regs A=00 B=00 PSW=00 SP=07 DPTR=0000 PC=00F0 R0=00 R1=00 R2=00 R3=00 R4=00 R5=00 R6=00 R7=00\n"
            "var limit 7 xdata 0x000A 3 unsigned char = 0x0\n"
            "var nothing none 20 (no such symbol)\n"
            "result 3 (inconsistent tables)\n");
}

TEST(PathwiseDebugTool, ErrorLinesMakeTheExitStatusOne) {
  TempFolder folder;
  std::string script = folder.Write("script", "modules\nfrob 1\nline main.c\n\nprint count\n");
  ToolRun run = Debug({"--script", script, Fixture()});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("error frob 1: unknown command\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("error line main.c: expected FILE:N\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("var count 7 xdata 0x0005 3 unsigned char = 0x0\n"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.substr(run.out.size() - 19), "result 0 (success)\n");
}

TEST(PathwiseDebugTool, FilesThatDoNotLoad) {
  TempFolder folder;
  std::string garbage = folder.Write("garbage.omf", std::string(64, '\x7F'));
  struct Case {
    std::string program;
    std::string load;  // the load line's start
    int result;
  };
  const Case cases[] = {{folder.path + "missing.omf", "load 6 ", 6}, {garbage, "load 4 ", 4}};
  for (const Case& c : cases) {
    ToolRun run = Debug({"--commands", "modules; line main.c:1; print main", c.program});
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_EQ(run.out.rfind(c.load, 0), 0u) << run.out;
    EXPECT_NE(run.out.find("line main.c:1 none\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("var main none 20 (no such symbol)\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("result " + results::Text(c.result) + "\n"), std::string::npos) << run.out;
  }
}

TEST(PathwiseDebugTool, SourcePathsFindSourcesKeptApart) {
  // The program alone in a folder; its sources in "src" beside it, the
  // second module's in other letter case.
  TempFolder folder;
  std::ifstream omf(FixtureFolder() + "main.omf", std::ios::binary);
  std::string program = folder.Write("bin/main.omf", std::string(std::istreambuf_iterator<char>(omf), {}));
  for (const char* name : {"main.c", "util.c"}) {
    std::ifstream in(FixtureFolder() + name);
    folder.Write(std::string("src/") + (name == std::string("util.c") ? "Util.C" : name),
                 std::string(std::istreambuf_iterator<char>(in), {}));
  }
  struct Case {
    std::vector<std::string> options;
    const char* mainModule;
    const char* utilModule;
  };
  const Case cases[] = {
      {{}, "module 1 main main.c missing\n", "module 4 util util.c missing\n"},
      {{"--source-path", folder.path + "src"}, "module 1 main main.c found\n", "module 4 util Util.C found\n"},
      // relative to the program's folder; empty pieces skipped, leading blanks dropped
      {{"--source-path", ";;  ../src;"}, "module 1 main main.c found\n", "module 4 util Util.C found\n"},
      // a folder that is not there is named in an error line; the others still serve
      {{"--source-path", "nosuch;../src"}, "module 1 main main.c found\n", "module 4 util Util.C found\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"--commands", "modules", program});
    ToolRun run = Debug(args);
    EXPECT_NE(run.out.find(c.mainModule), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(c.utilModule), std::string::npos) << run.out;
    const bool missing = !c.options.empty() && c.options[1].find("nosuch") != std::string::npos;
    EXPECT_EQ(run.out.find("error --source-path: no folder 'nosuch'\n") != std::string::npos, missing) << run.out;
    EXPECT_EQ(run.status, missing ? 1 : 0) << run.out;
  }
  ToolRun listed = Debug({"--source-path", folder.path + "src", "--commands", "list util.c:5", program});
  EXPECT_NE(listed.out.find("source util.c:5 unsigned int add_scaled(unsigned char value) {\n"), std::string::npos)
      << listed.out;
}

TEST(PathwiseDebugTool, HexProgramLoadsWithoutSourceLevel) {
  std::string hex = std::string(NORVANE_SOURCE_DIR) + "/samples/blinky/blinky.ihx";
  ToolRun run = Debug({"--commands", "modules; mem code:0:3; symbols", hex});
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out, "load 21 modules 0 lines 0\ncode 0000: 02 00 06\nresult 0 (success)\n");
}

TEST(PathwiseDebugTool, SessionOverTheLinkToTheVirtualEmulator) {
  // The emulator hardware is not here: the virtual emulator of the tests
  // answers the link over a pseudo-terminal.
  // Its start-up code runs through the serial vector, cut by the patch
  // there: the halt without a vector.
  ToolRun run = Debug({"--mode", "emu", "--virtual-emulator", "--halt-mech", "5", "--commands",
                       "mem code:0x86:3; line main.c:18; regs", Fixture()});
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out.rfind("load 0 modules 3 lines 22\n", 0), 0u) << run.out;
  EXPECT_NE(run.out.find("line main.c:18 0x0088\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("code 0086:"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.substr(run.out.size() - 19), "result 0 (success)\n");
}

}  // namespace

namespace {

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The folder of a committed session fixture (tests/fixtures/NAME/).
std::string SessionFolder(const std::string& name) { return FixtureFolder() + "../" + name + "/"; }

TEST(PathwiseDebugRun, SessionScriptGivesTheCommittedTranscript) {
  struct Case {
    const char* folder;
    const char* program;
    int status;
  };
  const Case cases[] = {
      // The start-up skip to main, next, step into, out, a breakpoint in the
      // loop with two goes, run-to, regs, print, mem, stack, trace, clear, a
      // line without code (refused: the status is 1), an address breakpoint
      // after a reset, and the instruction steps.
      {"twomod", "main.omf", 1},
      // Nested calls stepped into and out of, a reentrant function run to
      // its deepest activation, its stack and a step out of it.
      {"recur", "recur.omf", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    const std::string folder = SessionFolder(c.folder);
    ToolRun run = Debug({"--script", folder + "session.script", folder + c.program});
    EXPECT_EQ(run.status, c.status) << run.out;
    EXPECT_EQ(run.out, ReadText(folder + "session.golden"));
  }
}

TEST(PathwiseDebugRun, BadLocationsAndCommandsArePrintedAsErrors) {
  ToolRun run = Debug({"--commands", "run-to main.c:15; break nosuch.c:3; go 1; frob; regs", Fixture()});
  EXPECT_EQ(run.status, 1) << run.out;
  // The session stays at main: the bad commands changed nothing.
  EXPECT_EQ(run.out,
            "load 0 modules 3 lines 22\n"
            "stop 0x0086 main.c:17 main reason=start-up cycles=917\n"
            "error run-to main.c:15: line 15 has no code\n"
            "error break nosuch.c:3: no module of 'nosuch.c'\n"
            "error go 1: takes no argument\n"
            "error frob: unknown command\n"
            "regs A=00 B=00 PSW=00 SP=07 DPTR=0010 PC=0086 R0=00 R1=00 R2=00 R3=00 R4=00 R5=00 R6=00 R7=00\n"
            "result 0 (success)\n");
}

TEST(PathwiseDebugRun, CodeAddressesBeyondTheCodeSpaceAreRefused) {
  // Each is refused with the reason and changes nothing: the PC stays at
  // main; the last address of the code space is taken.
  ToolRun run = Debug({"--commands",
                       "pc 0x10000; break 0x10000; clear 0x10000; run-to 0x10000; regs; pc 0xFFFF; regs", Fixture()});
  EXPECT_EQ(run.status, 1) << run.out;
  const std::string beyond = ": address 0x10000 is beyond the code space (0x0000-0xFFFF)\n";
  EXPECT_EQ(run.out,
            "load 0 modules 3 lines 22\n"
            "stop 0x0086 main.c:17 main reason=start-up cycles=917\n"
            "error pc 0x10000" + beyond + "error break 0x10000" + beyond + "error clear 0x10000" + beyond +
                "error run-to 0x10000" + beyond +
                "regs A=00 B=00 PSW=00 SP=07 DPTR=0010 PC=0086 R0=00 R1=00 R2=00 R3=00 R4=00 R5=00 R6=00 R7=00\n"
                "pc 0xFFFF\n"
                "regs A=00 B=00 PSW=00 SP=07 DPTR=0010 PC=FFFF R0=00 R1=00 R2=00 R3=00 R4=00 R5=00 R6=00 R7=00\n"
                "result 0 (success)\n");
}

TEST(PathwiseDebugRun, AProgramThatNeverReachesMainStopsAtTheDeadline) {
  // An endless jump at the reset address over the loaded program.
  TempFolder folder;
  std::string hex = folder.Write("loop.ihx", ":0200000080FE80\n:00000001FF\n");
  ToolRun run = Debug({"--timeout", "1", "--commands", "go; stepi", hex});
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out.rfind("load 21 modules 0 lines 0\nstop 0x0000 - - reason=timeout cycles=", 0), 0u) << run.out;
  EXPECT_NE(run.out.find("stop 0x0000 - - reason=step cycles="), std::string::npos) << run.out;
}

// A Go the emulator cannot halt at its deadline: emu_fptr never sets EA,
// so the serial mechanism's interrupt is never taken. The device resets
// the target (34), and the session says why before the reset's stop
// (before, only "result 34 (device error)").
TEST(PathwiseDebugRun, AHaltTheProgramDoesNotLetInSaysWhy) {
  // The serial mechanism set by the user: the device would pick one that
  // can halt the program.
  ToolRun run = Debug({"--mode", "emu", "--virtual-emulator", "--halt-mech", "0", "--timeout", "1", "--commands", "go",
                       std::string(NORVANE_SOURCE_DIR) + "/debug/emulator/tests/fixtures/emu/emu_fptr.omf"});
  EXPECT_NE(run.out.find("note the target did not stop at the halt: the halt mechanism's interrupt (serial "
                         "interrupt) was not taken, the program keeping it disabled (EA or its enable bit clear); "
                         "the device reset it (a breakpoint stops such a program)\n"
                         "stop 0x0000 - - reason=reset cycles=- result 34 (device error)\n"),
            std::string::npos)
      << run.out;
}

TEST(PathwiseDebugRun, TheStartUpStopOnTheVirtualEmulator) {
  // The emulator hardware is not here: the virtual emulator of the tests
  // answers the link over a pseudo-terminal.
  ToolRun run = Debug({"--mode", "emu", "--virtual-emulator", "--halt-mech", "5", "--commands", "next; regs", Fixture()});
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out,
            "load 0 modules 3 lines 22\n"
            "stop 0x0086 main.c:17 main reason=start-up cycles=-\n"
            "stop 0x0088 main.c:18 main reason=step cycles=-\n"
            "regs A=00 B=00 PSW=00 SP=07 DPTR=0010 PC=0088 R0=00 R1=00 R2=00 R3=00 R4=00 R5=00 R6=00 R7=00\n"
            "result 0 (success)\n");
}

}  // namespace

namespace {

// The lines of a session that do not depend on the program's data: the
// stops (without their cycles), breakpoints and frames.
std::string SimulatorFixture(const std::string& name);

std::string ControlLines(const std::string& out) {
  std::istringstream in(out);
  std::string kept;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("stop ", 0) == 0) line = line.substr(0, line.find(" cycles="));
    else if (line.rfind("break ", 0) != 0 && line.rfind("clear ", 0) != 0 && line.rfind("frame ", 0) != 0 &&
             line.rfind("result ", 0) != 0)
      continue;
    kept += line + "\n";
  }
  return kept;
}

// A session's lines without the cycles of its stops and without the trace
// lines (the emulator's trace is not read here).
std::string WithoutCycles(const std::string& out) {
  std::istringstream in(out);
  std::string kept;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("trace ", 0) == 0) continue;
    const std::size_t cycles = line.find(" cycles=");
    if (line.rfind("stop ", 0) == 0 && cycles != std::string::npos) {
      const std::size_t end = line.find(' ', cycles + 1);
      line.replace(cycles, end == std::string::npos ? std::string::npos : end - cycles, " cycles=-");
    }
    kept += line + "\n";
  }
  return kept;
}

TEST(PathwiseDebugRun, TheSessionOnTheVirtualEmulatorEqualsSimulation) {
  // The emulator hardware is not here: the virtual emulator of the tests
  // answers the link over a pseudo-terminal. The programs have an
  // interrupt-4 handler, so the serial halt mechanism has its vector:
  // stops, registers, variables, memory and stacks are those of simulation.
  const std::string sample = std::string(NORVANE_SOURCE_DIR) + "/samples/pulse/";
  struct Case {
    std::string folder;
    const char* program;
  };
  const Case cases[] = {{SessionFolder("recur"), "recur.omf"}, {sample, "pulse.omf"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    ToolRun simulated = Debug({"--script", c.folder + "session.script", c.folder + c.program});
    ToolRun emulated = Debug(
        {"--mode", "emu", "--virtual-emulator", "--script", c.folder + "session.script", c.folder + c.program});
    EXPECT_EQ(simulated.status, 0) << simulated.out;
    EXPECT_EQ(emulated.status, 0) << emulated.out;
    EXPECT_NE(emulated.out.find(" reason=step cycles=-\n"), std::string::npos) << emulated.out;
    EXPECT_EQ(WithoutCycles(emulated.out), WithoutCycles(simulated.out));
  }
}

TEST(PathwiseDebugRun, StepsStopAtTheSameLinesOnTheVirtualEmulator) {
  // The emulator hardware is not here: the virtual emulator of the tests
  // answers the link over a pseudo-terminal. This program has no
  // interrupt-4 handler and its start-up code runs through the serial
  // vector (the default mechanism refuses it): the halt without a vector.
  struct Case {
    const char* name;
    std::vector<std::string> script;
    std::string program;
    int status;  // the committed session breaks on a line without code, which is refused
  };
  const std::string emuFolder = std::string(NORVANE_SOURCE_DIR) + "/debug/emulator/tests/fixtures/emu/";
  std::string lineSteps = "next";
  for (int i = 0; i < 40; ++i) lineSteps += "; next";
  const Case cases[] = {
      {"the committed session", {"--script", FixtureFolder() + "session.script"}, Fixture(), 1},
      // Steps that start on a breakpoint first step off it, then run to the
      // step's own breakpoints.
      {"steps from a breakpoint",
       {"--commands", "break main.c:19; go; next; go; step; out; go; nexti; go; stepi; clear main.c:19; next"},
       Fixture(), 0},
      // Line steps through a loop whose step breakpoints' patches would
      // cross (the loop's last line and its increment), and steps into and
      // out of a recursion.
      {"the CRC loop", {"--commands", lineSteps + "; step; step; step; step; out; next"}, emuFolder + "emu_crc.omf", 0},
      {"into the recursion", {"--commands", "step; step; step; step; step; step; out; out; next"},
       emuFolder + "emu_recur.omf", 0},
      // Line steps through main's loop while the timer 0 handler and the
      // timer 1 handler nested in it interrupt: every stop a line of main,
      // none inside the handlers or their callee.
      {"over nested handlers", {"--chip", "4", "--commands", lineSteps}, SimulatorFixture("nest.omf"), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> sim = c.script, emu = {"--mode", "emu", "--virtual-emulator", "--halt-mech", "5"};
    sim.push_back(c.program);
    emu.insert(emu.end(), sim.begin(), sim.end());
    ToolRun simulated = Debug(sim);
    ToolRun emulated = Debug(emu);
    EXPECT_EQ(simulated.status, c.status) << simulated.out;
    EXPECT_EQ(emulated.status, c.status) << emulated.out;
    EXPECT_NE(ControlLines(simulated.out).find("reason=step"), std::string::npos) << simulated.out;
    EXPECT_EQ(ControlLines(emulated.out), ControlLines(simulated.out)) << emulated.out;
  }
}

// A CRC over the first 4 KB of code memory, vectors included, on the
// virtual emulator (the hardware is not here): whatever breakpoints the
// session places and whichever halt mechanism patches a vector, the
// program's MOVC reads give its own bytes, so every stop, register and
// memory line equals simulation's; before, each set of breakpoints gave a
// CRC of its own. The sets: the halt loop only; crc_step's line, hit twice
// and cleared, then main's last line (its patch in place for the whole
// loop); one on the start-up code after the reset vector too; one on the
// MOVC's line. One case a set: each runs the CRC's half million
// instructions on the virtual emulator's simulator three times.
class PathwiseDebugCrc : public testing::TestWithParam<const char*> {};

TEST_P(PathwiseDebugCrc, ACrcOverCodeMemoryIsTheSameForEverySetOfBreakpoints) {
  const std::string program = std::string(NORVANE_SOURCE_DIR) + "/debug/emulator/tests/fixtures/emu/emu_crc.omf";
  const char* const set = GetParam();
  // None set: the session takes a mechanism the program leaves free, as a
  // new user's first session on the emulator does.
  const std::vector<std::string> mechanisms[] = {
      {"--halt-mech", "5"}, {"--halt-mech", "1", "--halt-variant", "0"}, {}};
  ToolRun simulated = Debug({"--commands", set, program});
  EXPECT_EQ(simulated.status, 0) << simulated.out;
  EXPECT_NE(simulated.out.find("data 0008: A2 A8\n"), std::string::npos) << "the CRC s51 gives\n" << simulated.out;
  for (const std::vector<std::string>& mechanism : mechanisms) {
    SCOPED_TRACE(mechanism.empty() ? "none set" : mechanism[1]);
    std::vector<std::string> args = {"--mode", "emu", "--virtual-emulator"};
    args.insert(args.end(), mechanism.begin(), mechanism.end());
    args.insert(args.end(), {"--commands", set, program});
    ToolRun emulated = Debug(args);
    EXPECT_EQ(emulated.status, 0) << emulated.out;
    std::string kept;
    std::istringstream in(emulated.out);
    for (std::string line; std::getline(in, line);)
      if (line.rfind("warning ", 0) != 0) kept += line + "\n";  // the chained vector's warning
    EXPECT_EQ(WithoutCycles(kept), WithoutCycles(simulated.out));
  }
}

std::string CrcSetName(const testing::TestParamInfo<const char*>& info) {
  static const char* const names[] = {"HaltLoop", "LineHitTwiceThenCleared", "StartUpCode", "MovcLine"};
  return names[info.index];
}

INSTANTIATE_TEST_SUITE_P(
    BreakpointSets, PathwiseDebugCrc,
    testing::Values("break 0xC7; go; mem data:8:2; regs",
                    "break emu_crc.c:7; go; go; regs; clear emu_crc.c:7; break emu_crc.c:20; go; mem data:8:2; "
                    "break 0xC7; go; mem data:8:2",
                    "break 0x06; break 0xC7; go; mem data:8:2; regs",
                    // On the MOVC's line: each run starts by stepping off the
                    // breakpoint (the covered MOVC simulated over the target),
                    // then instruction steps through it; the reads of 0x00-0x03
                    // hit the reset and the vector jumps.
                    "break 0xA2; go; go; go; go; stepi; stepi; stepi; regs; clear 0xA2; break 0xC7; go; mem data:8:2"),
    CrcSetName);

}  // namespace

namespace {

TEST(PathwiseDebugTool, TheChipIsProgrammedAfterALoadOnly) {
  // The emulator hardware is not here: the virtual emulator of the tests
  // logs the records its relayed boot loader accepted.
  TempFolder folder;
  std::string hex = folder.Write("p.ihx", ":0500000002000380FE78\n:00000001FF\n");
  struct Case {
    std::string program;
    std::string load;       // the load line
    std::string firstData;  // the first data record programmed, "" none
  };
  const Case cases[] = {
      {Fixture(), "load 0 modules 3 lines 22\n", ":1000000002140C020086758107120141E58260032B"},
      {hex, "load 21 modules 0 lines 0\n", ":1000000002140C80FEFFFFFFFFFFFFFFFFFFFFFF5B"},
      {folder.path + "missing.omf", "load 6 modules 0 lines 0\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    const std::string log = folder.path + "virtual.log";
    std::filesystem::remove(log);
    ToolRun run = Debug({"--mode", "emu", "--virtual-emulator", "--virtual-option", "log=" + log,
                         "--no-startup-skip", "--commands", "mem code:3:2", c.program});
    EXPECT_EQ(run.out.rfind(c.load, 0), 0u) << run.out;
    std::vector<std::string> records;
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);)
      if (line.rfind("isp relay :10", 0) == 0) records.push_back(line.substr(10));
    if (c.firstData.empty()) {
      EXPECT_TRUE(records.empty()) << records.size();
      continue;
    }
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records[0], c.firstData);
    EXPECT_EQ(run.status, 0) << run.out;
    // The link serves the firmware again after the programming.
    EXPECT_NE(run.out.find("code 0003: "), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("code 0003: 00 00"), std::string::npos) << run.out;
  }
}

}  // namespace

namespace {

TEST(PathwiseDebugRun, AnEmulatorThatHangsUpDuringTheStepsEndsTheSessionWithSeventeen) {
  // The emulator hardware is not here: the virtual emulator of the tests
  // closes its side of the pseudo-terminal after 6000 requests, past the
  // log-in, the programming and the start-up skip, within the steps.
  const std::string program = std::string(NORVANE_SOURCE_DIR) + "/samples/pulse/pulse.omf";
  std::string steps = "next";
  for (int i = 0; i < 60; ++i) steps += "; next";
  ToolRun run = Debug({"--mode", "emu", "--virtual-emulator", "--virtual-option", "fault=hangup:12000", "--timeout", "5",
                       "--commands", steps, program});
  EXPECT_EQ(run.status, 1) << run.out;
  std::istringstream lines(run.out);
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line, "load 0 modules 2 lines 18");
  std::getline(lines, line);
  EXPECT_EQ(line, "stop 0x00BD pulse.c:22 main reason=start-up cycles=-");
  // Steps that stop at lines until the link goes; from then on every
  // command ends with 17 at once, and so does the session.
  int good = 0, failed = 0;
  while (std::getline(lines, line) && line.rfind("stop ", 0) == 0) {
    const bool broken = line.size() > 34 && line.compare(line.size() - 34, 34, " result 17 (communication failure)") == 0;
    if (!broken) {
      EXPECT_EQ(failed, 0) << line;
      ++good;
    } else {
      ++failed;
    }
  }
  EXPECT_GT(good, 0) << run.out;
  EXPECT_GT(failed, 0) << run.out;
  EXPECT_EQ(good + failed, 61) << run.out;
  EXPECT_EQ(line, "result 17 (communication failure)");
}

}  // namespace

namespace {

TEST(PathwiseDebugRun, AHexProgramStepsByInstructionAndStopsAtAddressBreakpoints) {
  // No debug records: instruction steps, address breakpoints, the stack by
  // return addresses and a step out to one; the source commands answer
  // none or an error line, and change nothing.
  const std::string hex = std::string(NORVANE_SOURCE_DIR) + "/samples/blinky/blinky.ihx";
  ToolRun run = Debug({"--commands",
                       "stepi; nexti; break 0x62; go; stack; line blinky.c:14; where 0x78; print ticks; break 14; "
                       "next; step; run-to 14; regs; out; clear 0x62; stepi",
                       hex});
  EXPECT_EQ(run.status, 1) << run.out;
  EXPECT_EQ(run.out,
            "load 21 modules 0 lines 0\n"
            "stop 0x0006 - - reason=step cycles=2\n"
            "stop 0x0009 - - reason=step cycles=4\n"
            "break 0x0062 - result 0 (success)\n"
            "stop 0x0062 - - reason=breakpoint cycles=863\n"
            "frame 0 0x0062 - -\n"
            "frame 1 0x00A1 - -\n"
            "line blinky.c:14 none\n"
            "where 0x0078 none\n"
            "var ticks none 20 (no such symbol)\n"
            "error break 14: no current module\n"
            "error next: no source level\n"
            "error step: no source level\n"
            "error run-to 14: no current module\n"
            "regs A=00 B=00 PSW=00 SP=0A DPTR=03E8 PC=0062 R0=00 R1=00 R2=00 R3=00 R4=00 R5=00 R6=01 R7=00\n"
            // out: to the return address of frame 1, the caller's loop
            "stop 0x00A1 - - reason=step cycles=14884\n"
            "clear 0x0062 - result 0 (success)\n"
            "stop 0x007D - - reason=step cycles=14886\n"
            "result 3 (inconsistent tables)\n");
}

}  // namespace

namespace {

// The committed timer-interrupt program (tests/fixtures/sess_isr): a timer 0
// handler entered every 64 machine cycles, a serial handler (so the
// emulator's halt has its vector), bits and multi-byte globals.
std::string IsrFixture() { return FixtureFolder() + "../sess_isr/sess_isr.omf"; }

// The frames of each stack command, a stack a vector.
std::vector<std::vector<std::string>> Stacks(const std::string& out) {
  std::istringstream in(out);
  std::vector<std::vector<std::string>> stacks;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("frame 0 ", 0) == 0) stacks.emplace_back();
    if (line.rfind("frame ", 0) == 0) stacks.back().push_back(line);
  }
  return stacks;
}

std::vector<std::string> Lines(const std::string& out, const std::string& start) {
  std::istringstream in(out);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    if (line.rfind(start, 0) == 0) lines.push_back(line);
  return lines;
}

// "N" commands of one kind, separated for --commands.
std::string Repeat(const std::string& command, int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += command + "; ";
  return text;
}

TEST(PathwiseDebugSession, StackAndOutInAnInterruptHandler) {
  // The emulator hardware is not here: the virtual emulator of the tests
  // answers the link over a pseudo-terminal.
  const std::vector<std::vector<std::string>> modes = {{}, {"--mode", "emu", "--virtual-emulator"}};
  for (const auto& mode : modes) {
    SCOPED_TRACE(mode.empty() ? "simulation" : "emulator");
    std::vector<std::string> args = mode;
    args.insert(args.end(), {"--commands", "break 13; go; stack; out; stack; go; stack; out", IsrFixture()});
    ToolRun run = Debug(args);
    EXPECT_EQ(run.status, 0) << run.out;
    std::vector<std::string> stops = Lines(run.out, "stop ");
    std::vector<std::vector<std::string>> stacks = Stacks(run.out);
    ASSERT_EQ(stops.size(), 5u) << run.out;
    ASSERT_EQ(stacks.size(), 3u) << run.out;
    // Each stop in the handler: frame 1 is the interrupted instruction, in
    // work or main, never the handler; main is the outermost frame; out
    // returns to that instruction (the interrupted line), not past it.
    for (int k : {0, 2}) {
      const std::vector<std::string>& frames = stacks[static_cast<std::size_t>(k)];
      const std::string& inHandler = stops[static_cast<std::size_t>(k) + 1];
      const std::string& out = stops[static_cast<std::size_t>(k) + 2];
      EXPECT_NE(inHandler.find(" sess_isr.c:13 timer0_isr reason=breakpoint"), std::string::npos) << run.out;
      ASSERT_GE(frames.size(), 2u) << run.out;
      EXPECT_EQ(frames[0].substr(0, 25), "frame 0 0x009B timer0_isr");
      EXPECT_NE(frames.back().find(" main "), std::string::npos) << "main is the outermost frame\n" << run.out;
      unsigned index = 0, address = 0;
      char function[32] = {};
      ASSERT_EQ(std::sscanf(frames[1].c_str(), "frame %u 0x%X %31s", &index, &address, function), 3);
      EXPECT_TRUE(std::string(function) == "work" || std::string(function) == "main") << frames[1];
      char expected[16];
      std::snprintf(expected, sizeof expected, "stop 0x%04X ", address);
      EXPECT_EQ(out.rfind(expected, 0), 0u) << out << "\n" << run.out;
      EXPECT_NE(out.find(std::string(function) + " reason=step"), std::string::npos) << out;
    }
    // The first entry interrupts work at its second instruction (timer 0
    // overflows in the last cycle of main's call of work, so the hardware
    // call follows work's first instruction), which follows no call: the
    // frame below the handler is work, then main.
    EXPECT_EQ(stacks[0], (std::vector<std::string>{"frame 0 0x009B timer0_isr sess_isr.c:13",
                                                   "frame 1 0x00A8 work sess_isr.c:24",
                                                   "frame 2 0x00D9 main sess_isr.c:38"}));
    EXPECT_EQ(stops[2].rfind("stop 0x00A8 sess_isr.c:24 work reason=step", 0), 0u) << stops[2];
    // The stack after the first out: the interrupted function on top.
    EXPECT_EQ(stacks[1].size() + 1, stacks[0].size()) << run.out;
    EXPECT_EQ(stacks[1][0].substr(8, 6), stacks[0][1].substr(8, 6)) << run.out;
  }
}

TEST(PathwiseDebugSession, LineStepsDoNotStopInAHandlerTheyEntered) {
  // 200 steps of a loop the timer interrupts every 64 cycles: the handler
  // runs inside the steps and no step stops in it; with a breakpoint in the
  // handler a step stops there as at a breakpoint.
  // The same on the (virtual) emulator, whose steps run on the target with
  // the chip's own interrupts: without a breakpoint in the handler its stops
  // are the simulation's; with one, the handler is entered where the chip's
  // timer says, which need not be where the simulator's does.
  struct Case {
    const char* command;
    const char* breakpoint;
    bool stopsInHandler;
    bool emulator;
  } cases[] = {{"next", "", false, false},        {"step", "", false, false},        {"next", "break 13; ", true, false},
               {"step", "break 13; ", true, false}, {"next", "", false, true},         {"step", "", false, true},
               {"step", "break 13; ", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.breakpoint) + c.command + (c.emulator ? " on the emulator" : ""));
    std::vector<std::string> arguments = {"--commands", c.breakpoint + Repeat(c.command, 200), IsrFixture()};
    if (c.emulator) arguments.insert(arguments.begin(), {"--mode", "emu", "--virtual-emulator"});
    ToolRun run = Debug(arguments);
    EXPECT_EQ(run.status, 0) << run.out;
    if (c.emulator && !c.stopsInHandler) {
      ToolRun simulated = Debug({"--commands", c.breakpoint + Repeat(c.command, 200), IsrFixture()});
      EXPECT_EQ(ControlLines(run.out), ControlLines(simulated.out)) << run.out;
    }
    std::vector<std::string> stops = Lines(run.out, "stop ");
    EXPECT_EQ(stops.size(), 201u);
    int inHandler = 0, atBreakpoint = 0, atVector = 0;
    for (const std::string& stop : stops) {
      if (stop.find(" timer0_isr ") != std::string::npos) ++inHandler;
      if (stop.find(" sess_isr.c:13 timer0_isr ") != std::string::npos) ++atBreakpoint;
      if (stop.rfind("stop 0x000B ", 0) == 0) ++atVector;
    }
    EXPECT_EQ(atVector, 0) << run.out;
    if (c.stopsInHandler) {
      EXPECT_GT(atBreakpoint, 0) << run.out;
    } else {
      EXPECT_EQ(inHandler, 0) << run.out;
    }
    // The loop's lines in main and work, each reached.
    for (const char* line : {"sess_isr.c:38 main", "sess_isr.c:39 main", "sess_isr.c:40 main"})
      EXPECT_NE(run.out.find(line), std::string::npos) << line;
    if (std::string(c.command) == "step") {
      EXPECT_NE(run.out.find("sess_isr.c:24 work"), std::string::npos);
    }
  }
}

// The interrupt programs of the simulator's tests (debug/simulator/tests/fixtures).
std::string SimulatorFixture(const std::string& name) {
  return FixtureFolder() + "../../../../simulator/tests/fixtures/" + name;
}

TEST(PathwiseDebugSession, ALineStepThatEntersAHandlerStopsAtTheBreakpointInIt) {
  // A line step runs a handler it enters as part of the instruction it
  // interrupted, unless a breakpoint lies in the handler: then the step
  // stops there, as Go does, reason=breakpoint, and not one instruction
  // past it. t2: the handler interrupts main's long multiplication (a
  // call that next steps over); nest: the timer 1 handler nests in the
  // timer 0 handler's loop as well as interrupting main.
  struct Case {
    const char* program;
    const char* chip;
    const char* setUp;     // commands before the steps
    const char* handler;   // the handler with the breakpoint
    const char* breakAt;   // its line, "FILE:LINE"
  } cases[] = {
      {"t2.omf", "5", "run-to 41; break 16; ", "timer2_isr", "t2.c:16"},
      {"nest.omf", "4", "run-to 55; break 28; ", "timer1_isr", "nest.c:28"},
      {"nest.omf", "4", "break 21; go; clear 21; break 28; ", "timer1_isr", "nest.c:28"},
  };
  for (const Case& c : cases) {
    for (const char* command : {"next", "step"}) {
      SCOPED_TRACE(std::string(c.program) + ": " + c.setUp + command);
      ToolRun run = Debug({"--chip", c.chip, "--commands", c.setUp + Repeat(command, 150), SimulatorFixture(c.program)});
      EXPECT_EQ(run.status, 0) << run.out;
      const std::string address = Lines(run.out, "break 0x").back().substr(6, 6);
      std::string previous;
      int entered = 0;
      for (const std::string& stop : Lines(run.out, "stop ")) {
        char at[16] = {}, line[64] = {}, function[64] = {}, reason[32] = {};
        ASSERT_EQ(std::sscanf(stop.c_str(), "stop %15s %63s %63s %31s", at, line, function, reason), 4) << stop;
        if (function == std::string(c.handler) && previous != c.handler) {
          ++entered;
          EXPECT_EQ(std::string(at) + " " + line + " " + reason, address + " " + c.breakAt + " reason=breakpoint")
              << run.out;
        }
        previous = function;
      }
      EXPECT_GT(entered, 0) << run.out;
    }
  }
}

// pathwise-debug's commands on the virtual emulator with a chip and the
// halt mechanism `mech` ("" for the one the session picks).
ToolRun OnEmulator(const std::string& chip, const std::string& mech, const std::string& commands,
                   const std::string& program) {
  std::vector<std::string> args = {"--mode", "emu", "--virtual-emulator", "--chip", chip};
  if (!mech.empty()) args.insert(args.end(), {"--halt-mech", mech});
  args.insert(args.end(), {"--commands", commands, program});
  return Debug(args);
}

// A session on the virtual emulator with the halt mechanism given ("" for
// the one the device picks) and the tool's further options.
ToolRun OnEmulatorWith(const std::string& mech, std::vector<std::string> options, const std::string& commands,
                       const std::string& program) {
  options.insert(options.begin(), {"--mode", "emu", "--virtual-emulator"});
  if (!mech.empty()) options.insert(options.end(), {"--halt-mech", mech});
  options.insert(options.end(), {"--commands", commands, program});
  return Debug(options);
}

TEST(PathwiseDebugSession, InstructionStepsInAHandlerOnTheEmulatorStayInIt) {
  // The emulator hardware is not here: the virtual emulator of the tests
  // answers the link over a pseudo-terminal. Stopped at the first
  // instructions of the timer 2 handler, the chip serves timer 2 and its
  // request (TF2, cleared by the handler's second line) is still set: the
  // instructions stepped there run and the handler is not entered again
  // from within itself, so the stops, the cleared TF2 and the frames (the
  // handler over main) are those of simulation. Before, the first stepi
  // stopped at the vector 0x002B and the go after it lost main's frame.
  // The RETI stepped at the handler's end releases the chip's level, so the
  // next go enters the handler again (before, the chip went on serving
  // timer 2 and the go ran to the deadline in main). On the emulator the
  // timers count on while it is halted, so where main was interrupted is
  // compared by function only.
  const std::string commands = "break 10; go; stack; stepi; stepi; stepi; print TF2; stack; clear 10; break 16; go; "
                               "stack; stepi; stack; stepi; stepi; stepi; stepi; stepi; stack; go; stack";
  auto stopsAndFrames = [](const std::string& out) {
    std::string kept;
    for (const std::string& line : Lines(out, "")) {
      if (line.rfind("stop ", 0) == 0) kept += line.substr(0, line.find(" cycles=")) + "\n";
      else if (line.rfind("frame ", 0) == 0) kept += line.substr(0, 8) + line.substr(line.find(' ', 8)) + "\n";
      else if (line.rfind("var ", 0) == 0 || line.rfind("result ", 0) == 0) kept += line + "\n";
    }
    return kept;
  };
  auto withoutMainsAddress = [](std::string text) {
    for (std::size_t at = text.find(" main t2.c:"); at != std::string::npos; at = text.find(" main t2.c:", at + 1))
      text.erase(at + 11, text.find('\n', at) - at - 11);
    return text;
  };
  ToolRun simulated = Debug({"--chip", "5", "--commands", commands, SimulatorFixture("t2.omf")});
  ASSERT_EQ(simulated.status, 0) << simulated.out;
  const std::string expected = withoutMainsAddress(stopsAndFrames(simulated.out));
  EXPECT_NE(expected.find("var TF2 3 bit 0x00CF 1 bit = 0\n"), std::string::npos) << simulated.out;
  for (const char* mech : {"", "5"}) {
    SCOPED_TRACE(std::string("halt mechanism ") + (*mech != 0 ? mech : "chosen"));
    ToolRun emulated = OnEmulator("5", mech, commands, SimulatorFixture("t2.omf"));
    EXPECT_EQ(emulated.status, 0) << emulated.out;
    EXPECT_EQ(withoutMainsAddress(stopsAndFrames(emulated.out)), expected) << emulated.out;
  }
}

// What a session on the emulator shares with simulation at each stop: the
// stop without its cycles, the registers and the frames, of which only the
// top one keeps its address and line. The timers
// count on while the emulator is halted, so where a handler interrupted the
// code below it differs.
std::string StopsRegistersAndFrames(const std::string& out) {
  std::string kept;
  for (const std::string& line : Lines(out, "")) {
    if (line.rfind("stop ", 0) == 0) {
      kept += line.substr(0, line.find(" cycles=")) + "\n";
    } else if (line.rfind("frame 0 ", 0) == 0 || line.rfind("regs ", 0) == 0 || line.rfind("result ", 0) == 0) {
      kept += line + "\n";
    } else if (line.rfind("frame ", 0) == 0) {
      char index[8] = {}, address[16] = {}, function[64] = {};
      if (std::sscanf(line.c_str(), "frame %7s %15s %63s", index, address, function) == 3)
        kept += std::string("frame ") + index + " " + function + "\n";
    }
  }
  return kept;
}

TEST(PathwiseDebugSession, LineStepsInALowPriorityHandlerKeepTheStackWhileAHighPriorityOneNestsInThem) {
  // The emulator hardware is not here: the virtual emulator of the tests
  // answers the link over a pseudo-terminal. nest: the timer 0 handler (low
  // priority) loops over a call, and the timer 1 handler (high priority)
  // interrupts it during the steps. The line after the loop is the timer 0
  // handler's RETI, which the timer 1 handler follows in code: a step's
  // breakpoint there covered the timer 1 handler's first instruction, so
  // the nested entry skipped its PUSH ACC and returned with the stack two
  // bytes short (SP 30 -> 13, main's frame gone, result 0). The steps stop
  // at the lines simulation stops at, with its registers and frames, up to
  // the RETI. And they run on the chip, as in simulation, with the timer 1
  // handler nesting in them (its count goes on), not one simulated
  // instruction after another, in which the chip takes no interrupt.
  const std::string commands =
      "break 21; go; clear 21; print fast; regs; stack; " + Repeat("next; regs; stack", 12) + "print fast";
  auto fastGrows = [](const std::string& out) {
    const std::vector<std::string> counts = Lines(out, "var fast ");
    auto value = [](const std::string& line) { return std::strtoul(line.c_str() + line.find(" = ") + 3, nullptr, 16); };
    return counts.size() == 2 && value(counts[0]) < value(counts[1]);
  };
  ToolRun simulated = Debug({"--chip", "4", "--commands", commands, SimulatorFixture("nest.omf")});
  ASSERT_EQ(simulated.status, 0) << simulated.out;
  const std::string expected = StopsRegistersAndFrames(simulated.out);
  EXPECT_NE(expected.find("stop 0x00ED nest.c:23 timer0_isr reason=step\n"), std::string::npos) << simulated.out;
  EXPECT_NE(expected.find("frame 1 main\n"), std::string::npos) << simulated.out;
  EXPECT_TRUE(fastGrows(simulated.out)) << simulated.out;
  for (const char* mech : {"", "5"}) {
    SCOPED_TRACE(std::string("halt mechanism ") + (*mech != 0 ? mech : "chosen"));
    ToolRun emulated = OnEmulator("4", mech, commands, SimulatorFixture("nest.omf"));
    EXPECT_EQ(emulated.status, 0) << emulated.out;
    EXPECT_EQ(StopsRegistersAndFrames(emulated.out), expected) << emulated.out;
    EXPECT_TRUE(fastGrows(emulated.out)) << emulated.out;
  }
}

// The functions of each stack command's frames, a stack a vector.
std::vector<std::vector<std::string>> StackFunctions(const std::string& out) {
  std::vector<std::vector<std::string>> stacks;
  for (const std::vector<std::string>& frames : Stacks(out)) {
    stacks.emplace_back();
    for (const std::string& frame : frames) {
      char function[64] = {};
      if (std::sscanf(frame.c_str(), "frame %*u %*s %63s", function) == 1) stacks.back().push_back(function);
    }
  }
  return stacks;
}

std::string NestCallFixture() { return FixtureFolder() + "../nestcall/nestcall.omf"; }

TEST(PathwiseDebugSession, TheStackThroughAHandlerCountsWhatItsBodyPushed) {
  // nest's timer 0 handler pushes R7 around its call of mix and pops its
  // registers before the RETI: the handler's return address lies below what
  // it holds at the PC, not below its prologue. Before, the stack at those
  // places ended at the handler (main's frame missing), on the emulator and
  // in simulation alike. (The emulator refuses a breakpoint on the RETI,
  // whose patch would cover the next handler; its line steps stop there,
  // see the test above.)
  struct Case {
    const char* at;
    std::vector<std::string> functions;
    bool onEmulator;
  } cases[] = {
      {"0xB8", {"timer0_isr", "main"}, true},          // after the call, R7 still pushed
      {"0x83", {"mix", "timer0_isr", "main"}, true},   // in the call
      {"0xED", {"timer0_isr", "main"}, false},         // the RETI, every register popped
      {"0xA7", {"timer0_isr", "main"}, true},          // the body's first line
  };
  for (const bool emulator : {false, true}) {
    SCOPED_TRACE(emulator ? "emulator" : "simulation");
    std::string commands;
    std::vector<std::vector<std::string>> expected;
    for (const Case& c : cases) {
      if (emulator && !c.onEmulator) continue;
      commands += std::string("break ") + c.at + "; go; stack; clear " + c.at + "; ";
      expected.push_back(c.functions);
    }
    std::vector<std::string> args = {"--chip", "4", "--commands", commands, SimulatorFixture("nest.omf")};
    if (emulator) args.insert(args.begin(), {"--mode", "emu", "--virtual-emulator"});
    ToolRun run = Debug(args);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(StackFunctions(run.out), expected) << run.out;
  }
}

TEST(PathwiseDebugSession, StepsAroundNestedHandlersOnTheEmulatorAgreeWithSimulation) {
  // The emulator hardware is not here: the virtual emulator of the tests
  // answers the link over a pseudo-terminal. Its timers count on while it
  // is halted, so where a handler comes in need not be where it does in
  // simulation: each session is compared with simulation's in what does
  // not depend on it.
  //  - out from the timer 0 handler after two steps in it (nest): the
  //    first entry interrupts main where simulation's does, and out returns
  //    there with main's registers, SP and frames. Before, the steps' patch
  //    over the timer 1 handler's entry had left SP two bytes short.
  //  - next over the call in the timer 1 handler while it interrupts the
  //    timer 0 handler (nestcall): the stops are the handler's lines, its
  //    SP falls as in simulation, and the frames below it end in main.
  //  - a breakpoint in the timer 1 handler that comes in during the steps
  //    in the timer 0 handler (nest): each entry stops there, reason
  //    breakpoint, over the frames down to main.
  struct Case {
    const char* what;
    std::string program;
    std::string commands;
    bool exact;  // the whole of StopsRegistersAndFrames equals simulation's
  } cases[] = {
      {"out of the low priority handler", SimulatorFixture("nest.omf"),
       "break 21; go; clear 21; next; next; out; regs; stack; next; regs; stack", true},
      {"next over a call in the high priority handler", NestCallFixture(),
       "break 28; go; clear 28; break 35; go; clear 35; regs; stack; next; regs; stack; next; regs; stack", false},
      {"a breakpoint in the high priority handler", SimulatorFixture("nest.omf"),
       "break 21; go; clear 21; break 28; " + Repeat("next; regs; stack", 12), false},
  };
  auto registers = [](const std::string& out) {
    std::vector<unsigned> sp;
    for (const std::string& line : Lines(out, "regs ")) sp.push_back(std::strtoul(line.c_str() + line.find("SP=") + 3, nullptr, 16));
    return sp;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ToolRun simulated = Debug({"--chip", "4", "--commands", c.commands, c.program});
    ASSERT_EQ(simulated.status, 0) << simulated.out;
    ToolRun emulated = OnEmulator("4", "", c.commands, c.program);
    ASSERT_EQ(emulated.status, 0) << emulated.out;
    if (c.exact) {
      EXPECT_EQ(StopsRegistersAndFrames(emulated.out), StopsRegistersAndFrames(simulated.out)) << emulated.out;
      continue;
    }
    for (const ToolRun* run : {&simulated, &emulated}) {
      for (const std::vector<std::string>& functions : StackFunctions(run->out)) {
        ASSERT_FALSE(functions.empty());
        EXPECT_EQ(functions.back(), "main") << run->out;
      }
    }
    const std::vector<std::string> simulatedStops = Lines(simulated.out, "stop "), emulatedStops = Lines(emulated.out, "stop ");
    if (c.program == NestCallFixture()) {
      // Stopped in the timer 1 handler over the timer 0 handler (or mix,
      // which it calls): its three lines, the same SP at the first two and
      // its registers popped at the RETI.
      for (const ToolRun* run : {&simulated, &emulated}) {
        const std::vector<std::string> stops = Lines(run->out, "stop ");
        ASSERT_EQ(stops.size(), 5u) << run->out;
        EXPECT_NE(stops[2].find(" nestcall.c:35 timer1_isr reason=breakpoint"), std::string::npos) << run->out;
        EXPECT_NE(stops[3].find(" nestcall.c:36 timer1_isr reason=step"), std::string::npos) << run->out;
        EXPECT_NE(stops[4].find(" nestcall.c:37 timer1_isr reason=step"), std::string::npos) << run->out;
        const std::vector<std::vector<std::string>> stacks = StackFunctions(run->out);
        ASSERT_EQ(stacks.size(), 3u) << run->out;
        for (const std::vector<std::string>& functions : stacks) {
          ASSERT_GE(functions.size(), 3u) << run->out;
          EXPECT_EQ(functions[0], "timer1_isr");
          EXPECT_TRUE(functions[1] == "timer0_isr" || functions[1] == "mix") << run->out;
        }
      }
      const std::vector<unsigned> sim = registers(simulated.out), emu = registers(emulated.out);
      ASSERT_EQ(sim.size(), 3u);
      ASSERT_EQ(emu.size(), 3u);
      EXPECT_EQ(emu[1], emu[0]) << emulated.out;
      EXPECT_EQ(sim[0] - sim[2], emu[0] - emu[2]) << emulated.out;
    } else {
      // Every entry of the timer 1 handler stops at its breakpoint.
      int entries = 0;
      for (const std::string& stop : emulatedStops) {
        if (stop.find(" timer1_isr ") == std::string::npos) continue;
        if (stop.find(" nest.c:28 timer1_isr reason=breakpoint") != std::string::npos) ++entries;
      }
      EXPECT_GT(entries, 0) << emulated.out;
      std::string previous;
      for (const std::string& stop : emulatedStops) {
        const bool inHandler = stop.find(" timer1_isr ") != std::string::npos;
        if (inHandler && previous.find(" timer1_isr ") == std::string::npos) {
          EXPECT_NE(stop.find(" nest.c:28 timer1_isr reason=breakpoint"), std::string::npos) << emulated.out;
        }
        previous = stop;
      }
    }
    EXPECT_EQ(emulatedStops.size(), simulatedStops.size()) << emulated.out;
  }
}

// The lines of a virtual emulator's log that are go orders.
int GoOrders(const std::string& log) {
  std::ifstream in(log);
  int orders = 0;
  for (std::string line; std::getline(in, line);)
    if (line == "> 81") ++orders;
  return orders;
}

TEST(PathwiseDebugSession, ALineStepRunsTheLinesLoopOnTheEmulatorInOneGo) {
  // The emulator hardware is not here: the virtual emulator of the tests
  // answers the link over a pseudo-terminal and logs each request. farx's
  // line 16 sums a 600-byte table in a loop (a CJNE forward and a JC back
  // within the line), line 17 scans a 19-character string. A step over or
  // into each line stops at the next line with simulation's registers and
  // sum, after one go order a step: the loop runs on the chip up to the
  // only line start it leaves for. Before, each pass stopped at both
  // branches and simulated them over the link: the first step did not
  // reach line 17 within the command's 10 s deadline (it stopped mid-line
  // 16 with reason=timeout, or with 17 when the link's wait limit ran out).
  auto kept = [](const std::string& out) {
    std::string text = StopsRegistersAndFrames(out);
    for (const std::string& line : Lines(out, "xdata ")) text += line + "\n";
    return text;
  };
  for (const char* step : {"next", "step"}) {
    SCOPED_TRACE(step);
    const std::string commands = std::string(step) + "; regs; mem xdata:0x110:2; " + step + "; regs; " + step + "; regs";
    ToolRun simulated = Debug({"--commands", commands, SimulatorFixture("farx.omf")});
    ASSERT_EQ(simulated.status, 0) << simulated.out;
    const std::string expected = kept(simulated.out);
    EXPECT_NE(expected.find("stop 0x0496 farx.LST:17 main reason=step\n"), std::string::npos) << simulated.out;
    EXPECT_NE(expected.find("xdata 0110: 86 02\n"), std::string::npos) << simulated.out;
    TempFolder folder;
    const std::string log = folder.path + "virtual.log";
    ToolRun emulated =
        Debug({"--mode", "emu", "--virtual-emulator", "--virtual-option", "log=" + log, "--commands", commands,
               SimulatorFixture("farx.omf")});
    EXPECT_EQ(emulated.status, 0) << emulated.out;
    EXPECT_EQ(kept(emulated.out), expected) << emulated.out;
    // The start-up's go and one a step.
    EXPECT_LE(GoOrders(log), 4) << emulated.out;
  }
}

// The lines of a virtual emulator's log that are requests, status reads
// (whose number follows the time a run takes) left out.
int Requests(const std::string& log) {
  std::ifstream in(log);
  int requests = 0;
  for (std::string line; std::getline(in, line);)
    if (line.rfind("> ", 0) == 0 && line != "> 80") ++requests;
  return requests;
}

TEST(PathwiseDebugSession, AnOutOfAHandlerThatReturnsOntoAReturnRunsOnTheEmulator) {
  // The emulator hardware is not here: the virtual emulator of the tests
  // answers the link over a pseudo-terminal and logs each request. retout:
  // request sets IE0 one instruction before its RET (0x006A), and the
  // handler, a loop of 40 passes, follows that RET in code, so it returns
  // onto it. A breakpoint at that return address would cover the handler's
  // PUSH ACC, and one at the handler's RETI main's first bytes. `out` from
  // the handler's first line stops at 0x006A in request with simulation's
  // registers and frames, and the session goes on as in simulation: the run
  // stops before the RETI (at POP ACC, whose patch ends with it) and steps
  // through it. Before, the run was refused and the out went by simulated
  // instructions over the link: it ran into the 10 s deadline inside the
  // handler's loop (reason=timeout at 0x0081).
  const std::string start = "break 19; go; clear 19; regs; stack";
  const std::string commands = start + "; out; regs; stack; next; regs; stack";
  const std::string program = FixtureFolder() + "../retout/retout.omf";
  ToolRun simulated = Debug({"--commands", commands, program});
  ASSERT_EQ(simulated.status, 0) << simulated.out;
  const std::string expected = StopsRegistersAndFrames(simulated.out);
  EXPECT_NE(expected.find("stop 0x006A retout.c:14 request reason=step\n"), std::string::npos) << simulated.out;
  for (const char* mech : {"", "5"}) {
    SCOPED_TRACE(std::string("halt mechanism ") + (*mech != 0 ? mech : "chosen"));
    TempFolder folder;
    auto emulated = [&](const std::string& what, const std::string& log) {
      std::vector<std::string> args = {"--mode", "emu", "--virtual-emulator", "--virtual-option", "log=" + log};
      if (*mech != 0) args.insert(args.end(), {"--halt-mech", mech});
      args.insert(args.end(), {"--commands", what, program});
      return Debug(args);
    };
    ToolRun before = emulated(start, folder.path + "start.log");
    ToolRun run = emulated(commands, folder.path + "out.log");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(StopsRegistersAndFrames(run.out), expected) << run.out;
    // The out and the next: one go each and a few instructions stepped
    // (644 requests in all with the reads of the registers and frames).
    EXPECT_LT(Requests(folder.path + "out.log") - Requests(folder.path + "start.log"), 2000) << before.out;
  }
}

TEST(PathwiseDebugSession, AGoFromABreakpointOnASerialBufferWriteSendsTheByte) {
  // The emulator hardware is not here: the virtual emulator of the tests
  // answers the link over a pseudo-terminal. put() writes SBUF (MOV
  // SBUF,DPL at 0x0062, the breakpoint) and polls TI before counting the
  // byte. A go from the breakpoint simulates that instruction over the
  // emulator's memory: the byte reaches the chip's transmitter, TI comes and
  // the next stop is the next character's, as in simulation. Before, the
  // write stayed in the host's model and the go polled TI to the deadline.
  const std::string commands = "break 0x62; go; go; print sent; go; print sent; clear 0x62; go; print sent";
  const std::string program = std::string(NORVANE_SOURCE_DIR) + "/debug/emulator/tests/fixtures/emu/emu_uart.omf";
  auto kept = [](const std::string& out) {
    std::string text;
    for (const std::string& line : Lines(out, "")) {
      if (line.rfind("stop ", 0) == 0) text += line.substr(0, line.find(" cycles=")) + "\n";
      else if (line.rfind("var ", 0) == 0 || line.rfind("result ", 0) == 0) text += line + "\n";
    }
    return text;
  };
  ToolRun simulated = Debug({"--timeout", "3", "--commands", commands, program});
  EXPECT_NE(simulated.out.find("var sent 2 data 0x0008 3 unsigned char = 0x2\n"), std::string::npos) << simulated.out;
  for (const char* mech : {"", "5"}) {
    SCOPED_TRACE(std::string("halt mechanism ") + (*mech != 0 ? mech : "chosen"));
    std::vector<std::string> args = {"--mode", "emu", "--virtual-emulator", "--timeout", "3"};
    if (*mech != 0) args.insert(args.end(), {"--halt-mech", mech});
    args.insert(args.end(), {"--commands", commands, program});
    ToolRun emulated = Debug(args);
    EXPECT_EQ(kept(emulated.out), kept(simulated.out)) << emulated.out;
  }
}

TEST(PathwiseDebugSession, BreakpointsInFunctionsCalledThroughPointersAreRefusedOnOperandBytes) {
  // The emulator hardware is not here: the virtual emulator of the tests
  // answers the link over a pseudo-terminal. emu_dispatch calls add_one
  // (0x0087), shift (0x009D) and mix (0x00B3) only through a code table of
  // pointers, which no jump of the program names: their function and line
  // records show the session where their instructions begin (the line
  // records of shift and mix lie past their first instruction), so a
  // breakpoint on an operand byte there is refused with the reason, and one
  // on an instruction stops as in simulation. Before, break 0x0088 was placed
  // and the go ended at the reset with 34.
  const std::string program = std::string(NORVANE_SOURCE_DIR) + "/debug/emulator/tests/fixtures/emu/emu_dispatch.omf";
  struct Case {
    const char* address;
    const char* answer;  // the break line's end
  } cases[] = {
      {"0x88", "result 1 (failure): inside the instruction at 0x0087"},
      {"0x9E", "result 1 (failure): inside the instruction at 0x009D"},
      {"0xB5", "result 1 (failure): inside the instruction at 0x00B3"},
      {"0x87", "result 0 (success)"},
      {"0xB3", "result 0 (success)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    const std::string commands = std::string("break ") + c.address + "; go; stack; go; print steps";
    ToolRun emulated = Debug({"--mode", "emu", "--virtual-emulator", "--timeout", "3", "--commands", commands, program});
    const std::vector<std::string> breaks = Lines(emulated.out, "break ");
    ASSERT_EQ(breaks.size(), 1u) << emulated.out;
    EXPECT_NE(breaks[0].find(c.answer), std::string::npos) << emulated.out;
    if (breaks[0].find("result 0 ") == std::string::npos) continue;
    ToolRun simulated = Debug({"--timeout", "3", "--commands", commands, program});
    EXPECT_EQ(WithoutCycles(emulated.out), WithoutCycles(simulated.out));
  }
}

TEST(PathwiseDebugRun, HostileProgramsEndEachRunClearlyAndLeaveTheSessionUsable) {
  // Programs no compiler makes, in simulation: every run ends with a stop
  // the session names (a deadline, a step, a breakpoint; never a halt of the
  // simulator), and the session answers the commands after it.
  struct Case {
    const char* what;
    const char* hex;
    const char* commands;
    std::vector<std::string> expected;  // lines the output holds
  } cases[] = {
      // IE = 9Fh with every request flag set by SETB; each vector counts its
      // entries (INC 31h..36h; RETI): each handler is entered, the serial one
      // again and again (TI stays set: the program never clears it).
      {"every vector",
       ":03000000020040BB\n:0300030005313292\n:03000B0005323289\n:0300130005333280\n:03001B0005343277\n"
       ":030023000535326E\n:03002B0005363265\n:1000400075A89FD28DD28FD289D28BD2990530805C\n:01005000FCB3\n"
       ":00000001FF\n",
       "go; mem data:0x31:4; regs", {"data 0031: 01 01 01 01"}},
      // A timer 0 handler that calls itself with its request pending: the
      // stack runs through the whole internal RAM again and again.
      {"interrupts nested to the stack's end", ":0F00000075A882758902D28C80FE00D28D110BFB\n:00000001FF\n",
       "go; stepi; go; regs", {}},
      // LJMP 0FFFFh; at 0xFFFF MOV A,#data: the data byte is the one at 0x0000
      // (02), and the program counter goes on at 0x0001, as the chip's 16-bit
      // counter rolls over (the fetch at the top of the code space used to
      // stop the run with a halt and leave the PC at 0xFFFF).
      {"code at 0xFFFF", ":0300000002FFFFFD\n:01FFFF00748D\n:00000001FF\n", "stepi; stepi; regs; go",
       {"stop 0xFFFF - - reason=step cycles=2\n", "stop 0x0001 - - reason=step cycles=3\n",
        "regs A=02 B=00 PSW=01 SP=07 DPTR=0000 PC=0001"}},
      // NOP; LJMP 0100h into erased code (0xFF, MOV R7,A): the run goes
      // through the code space, over its top and on from 0x0000 to the
      // breakpoint after the NOP (it used to end with a halt at 0xFFFE).
      {"erased code to the top", ":0400000000020100F9\n:00000001FF\n", "break 0x0001; go; go; regs",
       {"stop 0x0001 - - reason=breakpoint cycles=1\n", "stop 0x0001 - - reason=breakpoint cycles=65284\n"}},
      // The same program, its breakpoint at 0x0000: reached over the top, from
      // the instruction at 0xFFFF (whose decode for the breakpoint's
      // conditions used to fail past 0xFFFF, so the runs ran to their deadline).
      {"erased code to a breakpoint at 0x0000", ":0400000000020100F9\n:00000001FF\n", "break 0x0000; go; go; regs",
       {"stop 0x0000 - - reason=breakpoint cycles=65283\n", "stop 0x0000 - - reason=breakpoint cycles=130566\n"}},
      // INC 30h; SJMP 0: the session writes the jump over while the program
      // runs between two runs; the second run takes the new code.
      {"code written between runs", ":04000000053080FC4B\n:00000001FF\n",
       "go; asm 0x0002 SJMP 0x0002; go; regs", {"reason=timeout", "PC=0002"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    const std::string hex = folder.Write("p.ihx", c.hex);
    ToolRun run = Debug({"--timeout", "1", "--commands", c.commands, hex});
    EXPECT_EQ(run.status, 0) << run.out;
    for (const std::string& stop : Lines(run.out, "stop ")) {
      EXPECT_TRUE(stop.find("reason=timeout") != std::string::npos || stop.find("reason=step") != std::string::npos ||
                  stop.find("reason=breakpoint") != std::string::npos)
          << stop;
    }
    EXPECT_EQ(Lines(run.out, "regs ").size(), 1u) << run.out;
    EXPECT_NE(run.out.find("result 0 (success)"), std::string::npos) << run.out;
    for (const std::string& line : c.expected) EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
  }
}

TEST(PathwiseDebugSession, BitsPrintTheirValue) {
  // In the handler (PSW, ACC and IE hold set bits): each bit's value against
  // the byte the same session reads.
  struct Case {
    const char* name;
    const char* byte;  // the mem command of the bit's byte
    unsigned bit;
  } cases[] = {{"P1_0", "data:0x90:1", 0}, {"LED", "data:0x90:1", 1}, {"ACC.3", "data:0xE0:1", 3},
               {"CY", "data:0xD0:1", 7},   {"EA", "data:0xA8:1", 7},  {"ET0", "data:0xA8:1", 1},
               {"B:0x00", "data:0x20:1", 0}, {"B:0x91", "data:0x90:1", 1}};
  std::string commands = "break 13; go; stepi; stepi; ";
  for (const Case& c : cases) commands += std::string("print ") + c.name + "; mem " + c.byte + "; ";
  // The emulator hardware is not here: the virtual emulator of the tests
  // answers the link over a pseudo-terminal.
  const std::vector<std::vector<std::string>> modes = {{}, {"--mode", "emu", "--virtual-emulator"}};
  for (const auto& mode : modes) {
    SCOPED_TRACE(mode.empty() ? "simulation" : "emulator");
    std::vector<std::string> args = mode;
    args.insert(args.end(), {"--commands", commands, IsrFixture()});
    ToolRun run = Debug(args);
    EXPECT_EQ(run.status, 0) << run.out;
    std::vector<std::string> vars = Lines(run.out, "var ");
    std::vector<std::string> bytes = Lines(run.out, "data ");
    ASSERT_EQ(vars.size(), std::size(cases)) << run.out;
    ASSERT_EQ(bytes.size(), std::size(cases)) << run.out;
    int ones = 0;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      const unsigned byte = static_cast<unsigned>(std::stoul(bytes[i].substr(bytes[i].size() - 2), nullptr, 16));
      const unsigned value = byte >> cases[i].bit & 1;
      ones += static_cast<int>(value);
      EXPECT_EQ(vars[i].substr(vars[i].size() - 4), " = " + std::to_string(value)) << vars[i] << " / " << bytes[i];
    }
    EXPECT_GT(ones, 0);
    EXPECT_LT(ones, static_cast<int>(std::size(cases)));
  }
}

// The bytes of each mem line of a run: "idata 0020" to its bytes.
std::map<std::string, std::vector<unsigned>> MemLines(const std::string& out) {
  std::map<std::string, std::vector<unsigned>> lines;
  for (const char* space : {"idata ", "sfr ", "code "})
    for (const std::string& line : Lines(out, space)) {
      const std::size_t colon = line.find(':');
      std::istringstream bytes(line.substr(colon + 1));
      std::vector<unsigned>& into = lines[line.substr(0, colon)];
      for (unsigned byte; bytes >> std::hex >> byte;) into.push_back(byte);
    }
  return lines;
}

// Bytes as print shows an array of them: "{0x48, 0x65}".
std::string Braced(const std::vector<unsigned>& bytes) {
  std::string text = "{";
  char one[8];
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(one, sizeof one, "%s0x%X", i == 0 ? "" : ", ", bytes[i]);
    text += one;
  }
  return text + "}";
}

TEST(PathwiseDebugSession, SdccBitsSixteenBitSfrsAndCodeTablesPrintTheirValues) {
  // Real sdcc programs (debug/emulator/tests/fixtures/emu): `__bit`
  // variables at the addresses of the modules' listings, `__sfr16` pairs
  // (the high byte's SFR in the address's high byte) and `__code` tables
  // whole, each against the bytes the same session reads.
  using Mem = std::map<std::string, std::vector<unsigned>>;
  struct Case {
    const char* program;
    const char* chip;
    const char* commands;
    std::vector<std::string> (*expected)(const Mem& mem);
  } cases[] = {
      {"emu_bits.omf", nullptr,
       "break 0x62; go; go; print flag; print other; print LED; mem idata:0x20:1; mem sfr:0x90:1",
       [](const Mem& mem) {
         const unsigned bits = mem.at("idata 0020").at(0), port = mem.at("sfr 0090").at(0);
         return std::vector<std::string>{"var flag 3 bit 0x0000 1 bit = " + std::to_string(bits & 1),
                                         "var other 3 bit 0x0001 1 bit = " + std::to_string(bits >> 1 & 1),
                                         "var LED 3 bit 0x0090 1 bit = " + std::to_string(port & 1),
                                         // toggle ran once: flag set, other read from P1.1 (0)
                                         "var flag 3 bit 0x0000 1 bit = 1", "var other 3 bit 0x0001 1 bit = 0"};
       }},
      {"emu_sfr16.omf", "5",
       "break 0x62; go; go; go; print TIMER0; print RELOAD2; print flag; print parity; mem sfr:0x8A:3; mem sfr:0xCA:2; "
       "mem idata:0x20:1",
       [](const Mem& mem) {
         const std::vector<unsigned>& timer = mem.at("sfr 008A");  // TL0, TL1, TH0
         const std::vector<unsigned>& reload = mem.at("sfr 00CA");  // RCAP2L, RCAP2H
         const unsigned bits = mem.at("idata 0020").at(0);
         char text[3][64];
         std::snprintf(text[0], sizeof text[0], "var TIMER0 2 data 0x8C8A 7 unsigned int = 0x%X", timer.at(2) << 8 | timer.at(0));
         std::snprintf(text[1], sizeof text[1], "var RELOAD2 2 data 0xCBCA 7 unsigned int = 0x%X",
                       reload.at(1) << 8 | reload.at(0));
         return std::vector<std::string>{text[0], text[1], "var RELOAD2 2 data 0xCBCA 7 unsigned int = 0xABCD",
                                         "var flag 3 bit 0x0000 1 bit = " + std::to_string(bits & 1),
                                         "var parity 3 bit 0x0001 1 bit = " + std::to_string(bits >> 1 & 1)};
       }},
      // Code tables whole, as the program's debug file types them, a table
      // of function pointers among them.
      {"emu_uart.omf", nullptr, "print text; print main; mem code:0x9B:6",
       [](const Mem& mem) {
         return std::vector<std::string>{"var text 13 code 0x009B 29 array = " + Braced(mem.at("code 009B")),
                                         "var text 13 code 0x009B 29 array = {0x48, 0x65, 0x6C, 0x6C, 0x6F, 0x0}",
                                         "var main 13 code 0x0070 16 code label = -"};
       }},
      {"emu_dispatch.omf", nullptr, "print actions; mem code:0x22B:6",
       [](const Mem& mem) {
         const std::vector<unsigned>& table = mem.at("code 022B");  // three code pointers, low byte first
         char text[96];
         std::snprintf(text, sizeof text, "var actions 13 code 0x022B 29 array = {0x%X, 0x%X, 0x%X}",
                       table.at(1) << 8 | table.at(0), table.at(3) << 8 | table.at(2), table.at(5) << 8 | table.at(4));
         // add_one, shift and mix
         return std::vector<std::string>{text, "var actions 13 code 0x022B 29 array = {0x87, 0x9D, 0xB3}"};
       }},
      // Bits of two library modules without listings, placed from the
      // program's map and the library's objects (the second module's after
      // the first's); main's own from its listing.
      {"debug/loader/tests/fixtures/sdcclib/main.omf", nullptr,
       "break 17; go; go; print busy; print spare; print late; print ready; mem idata:0x20:1",
       [](const Mem& mem) {
         const unsigned bits = mem.at("idata 0020").at(0);
         return std::vector<std::string>{"var busy 3 bit 0x0001 1 bit = " + std::to_string(bits >> 1 & 1),
                                         "var spare 3 bit 0x0002 1 bit = " + std::to_string(bits >> 2 & 1),
                                         "var late 3 bit 0x0005 1 bit = " + std::to_string(bits >> 5 & 1),
                                         "var ready 3 bit 0x0000 1 bit = " + std::to_string(bits & 1),
                                         // the second pass: work(1) left busy set, mark cleared late
                                         "var busy 3 bit 0x0001 1 bit = 1", "var late 3 bit 0x0005 1 bit = 0"};
       }},
      {"emu_strings.omf", nullptr, "print greeting; mem code:0x253:12",
       [](const Mem& mem) {
         return std::vector<std::string>{"var greeting 13 code 0x0253 29 array = " + Braced(mem.at("code 0253")),
                                         "var greeting 13 code 0x0253 29 array = {0x48, 0x65, 0x6C, 0x6C, 0x6F, 0x2C, "
                                         "0x20, 0x38, 0x30, 0x35, 0x31, 0x0}"};  // "Hello, 8051"
       }},
  };
  // The emulator hardware is not here: the virtual emulator of the tests
  // answers the link over a pseudo-terminal.
  const std::string folder = std::string(NORVANE_SOURCE_DIR) + "/debug/emulator/tests/fixtures/emu/";
  const std::vector<std::vector<std::string>> modes = {{}, {"--mode", "emu", "--virtual-emulator"}};
  for (const Case& c : cases)
    for (const auto& mode : modes) {
      SCOPED_TRACE(std::string(c.program) + (mode.empty() ? " in simulation" : " on the emulator"));
      std::vector<std::string> args = mode;
      if (c.chip != nullptr) args.insert(args.end(), {"--chip", c.chip});
      // A program named with its folder is the source tree's.
      const std::string program = std::strchr(c.program, '/') != nullptr
                                      ? std::string(NORVANE_SOURCE_DIR) + "/" + c.program
                                      : folder + c.program;
      args.insert(args.end(), {"--commands", c.commands, program});
      ToolRun run = Debug(args);
      EXPECT_EQ(run.status, 0) << run.out;
      EXPECT_TRUE(Lines(run.out, "note ").empty()) << run.out;
      const std::vector<std::string> vars = Lines(run.out, "var ");
      for (const std::string& line : c.expected(MemLines(run.out)))
        EXPECT_NE(std::find(vars.begin(), vars.end(), line), vars.end()) << line << "\n" << run.out;
    }
}

// The variables of every type of a real sdcc program (types.c in
// debug/loader/tests/fixtures/sdcctypes), printed whole at its last line:
// each value made of the bytes s51 holds at the same stop (sdcc stores
// values low byte first), as the types of the program's debug file read
// them; the same in simulation and on the virtual emulator (the hardware
// is not here: it answers the link over a pseudo-terminal).
TEST(PathwiseDebugSession, SdccVariablesOfEveryTypePrintWholeAsS51HoldsThem) {
  const std::string folderOf = std::string(NORVANE_SOURCE_DIR) + "/debug/loader/tests/fixtures/sdcctypes/";
  TempFolder folder;
  const std::vector<PeerMemory> peer = RunS51To(folderOf + "types.ihx", {0x0183}, folder, true);
  ASSERT_EQ(peer.size(), 1u);
  const PeerMemory& m = peer[0];
  const auto Le = [&m](int space, unsigned at, unsigned size) { return m.LowFirst(space, at, size); };
  const auto Hex = [&](int space, unsigned at, unsigned size) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", Le(space, at, size));
    return std::string(text);
  };
  const auto Signed = [&](int space, unsigned at, unsigned size) {
    const uint32_t raw = Le(space, at, size);
    const int64_t value = (raw >> (size * 8 - 1) & 1) != 0 ? int64_t{raw} - (int64_t{1} << (size * 8)) : raw;
    return Hex(space, at, size) + " (" + std::to_string(value) + ")";
  };
  const auto Node = [&](int space, unsigned at) {
    return "{head=" + Hex(space, at, 1) + ", count=" + Signed(space, at + 1, 2) + ", total=" + Signed(space, at + 3, 4) +
           ", name={" + Hex(space, at + 7, 1) + ", " + Hex(space, at + 8, 1) + ", " + Hex(space, at + 9, 1) + "}}";
  };
  const auto Word4 = [&](unsigned at) {
    return "{b={" + Hex(LOC_DATA, at, 1) + ", " + Hex(LOC_DATA, at + 1, 1) + ", " + Hex(LOC_DATA, at + 2, 1) + ", " +
           Hex(LOC_DATA, at + 3, 1) + "}, l=" + Signed(LOC_DATA, at, 4) + "}";
  };
  const auto Bits = [&](int space, unsigned at) {
    char text[64];
    const uint32_t low = Le(space, at, 1), high = Le(space, at + 1, 1);
    std::snprintf(text, sizeof text, "{a=0x%X, b=0x%X, c=0x%X}", low & 7, low >> 3, high & 0xF);
    return std::string(text);
  };
  const auto Pair = [&](unsigned at) {
    return "{next=" + Hex(LOC_DATA, at, 2) + ", val=" + Word4(at + 3) + ", f=" + Bits(LOC_DATA, at + 7) + "}";
  };
  const std::vector<std::string> expected = {
      "var st 2 data 0x0008 32 struct = " + Node(LOC_DATA, 0x08),
      "var st 2 data 0x0008 32 struct = {head=0x7, count=0xFED4 (-300), total=0x186A0 (100000), name={0x61, 0x62, 0x0}}",
      "var xs 7 xdata 0x0001 32 struct = " + Node(LOC_XDATA, 0x01),
      "var arr 2 data 0x0012 29 array = {" + Signed(LOC_DATA, 0x12, 2) + ", " + Signed(LOC_DATA, 0x14, 2) + ", " +
          Signed(LOC_DATA, 0x16, 2) + ", " + Signed(LOC_DATA, 0x18, 2) + "}",
      "var big 2 data 0x001A 8 long = " + Signed(LOC_DATA, 0x1A, 4),
      "var word 2 data 0x001E 7 unsigned int = " + Hex(LOC_DATA, 0x1E, 2),
      "var letter 2 data 0x0020 3 unsigned char = " + Hex(LOC_DATA, 0x20, 1),
      "var small 2 data 0x0021 2 char = " + Signed(LOC_DATA, 0x21, 1),
      "var p 2 data 0x0022 30 pointer = " + Hex(LOC_DATA, 0x22, 1),
      "var gp 2 data 0x0023 30 pointer = " + Hex(LOC_DATA, 0x23, 2),
      "var xl 7 xdata 0x000B 29 array = {" + Signed(LOC_XDATA, 0x0B, 4) + ", " + Signed(LOC_XDATA, 0x0F, 4) + "}",
      "var uu 2 data 0x0026 33 union = " + Word4(0x26),
      "var bf 2 data 0x002A 32 struct = " + Bits(LOC_DATA, 0x2A),
      "var pr 2 data 0x002C 29 array = {" + Pair(0x2C) + ", " + Pair(0x35) + "}",
      "var fl 2 data 0x003E 11 float = 1.5",
      "var iv 5 idata 0x0059 6 int = " + Signed(LOC_IDATA, 0x59, 2),
      "var calls 2 data 0x004C 6 int = " + Signed(LOC_DATA, 0x4C, 2),
      "var cb 13 code 0x0233 32 struct = {a=0x1, b=0x2, c=0x3}",
  };
  for (const std::vector<std::string>& mode : {std::vector<std::string>{}, {"--mode", "emu", "--virtual-emulator"}}) {
    SCOPED_TRACE(mode.empty() ? "in simulation" : "on the emulator");
    std::vector<std::string> args = mode;
    args.insert(args.end(), {"--commands",
                             "run-to 58; print st; print xs; print arr; print big; print word; print letter; "
                             "print small; print p; print gp; print xl; print uu; print bf; print pr; print fl; "
                             "print iv; print calls; print cb",
                             folderOf + "types.omf"});
    const ToolRun run = Debug(args);
    EXPECT_EQ(run.status, 0) << run.out;
    ASSERT_NE(run.out.find("stop 0x0183 types.c:58 main"), std::string::npos) << run.out;
    const std::vector<std::string> vars = Lines(run.out, "var ");
    for (const std::string& line : expected)
      EXPECT_NE(std::find(vars.begin(), vars.end(), line), vars.end()) << line << "\n" << run.out;
  }
}

TEST(PathwiseDebugSession, OneHexDigitAddressesReadAsTwo) {
  struct Case {
    const char* one;
    const char* two;
  } cases[] = {{"X:0x1", "X:0x01"}, {"D:0x8", "D:0x08"}, {"C:0x3", "C:0x03"}, {"I:0xA", "I:0x0A"}};
  std::string commands = "break 13; go; ";
  for (const Case& c : cases) commands += std::string("print ") + c.one + "; print " + c.two + "; ";
  ToolRun run = Debug({"--commands", commands, IsrFixture()});
  EXPECT_EQ(run.status, 0) << run.out;
  std::vector<std::string> vars = Lines(run.out, "var ");
  ASSERT_EQ(vars.size(), 2 * std::size(cases)) << run.out;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const std::string one = vars[2 * i].substr(4 + std::strlen(cases[i].one));
    const std::string two = vars[2 * i + 1].substr(4 + std::strlen(cases[i].two));
    EXPECT_EQ(one, two) << vars[2 * i];
    EXPECT_EQ(one.find("none"), std::string::npos) << vars[2 * i];
  }
}

TEST(PathwiseDebugSession, BreakpointCommandsAnswerWhatTheyDid) {
  struct Case {
    const char* command;
    const char* line;
  } cases[] = {
      {"break 13", "break 0x009B sess_isr.c:13 result 0 (success)"},
      {"clear 13", "clear 0x009B sess_isr.c:13 result 0 (success)"},
      {"clear sess_isr.c:13", "clear 0x009B sess_isr.c:13 result 0 (success)"},
      // a comment line and a blank line: refused, nothing set
      {"break 10", "break - sess_isr.c:10 result 1 (failure): line 10 has no code"},
      {"break sess_isr.c:16", "break - sess_isr.c:16 result 1 (failure): line 16 has no code"},
  };
  std::string commands;
  for (const Case& c : cases) commands += std::string(c.command) + "; ";
  // Nothing is left set: the run goes to its deadline.
  ToolRun run = Debug({"--timeout", "1", "--commands", commands + "go", IsrFixture()});
  EXPECT_EQ(run.status, 1) << run.out;
  std::vector<std::string> lines = Lines(run.out, "break ");
  std::vector<std::string> clears = Lines(run.out, "clear ");
  lines.insert(lines.begin() + 1, clears.begin(), clears.end());
  ASSERT_EQ(lines.size(), std::size(cases)) << run.out;
  for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(lines[i], cases[i].line);
  EXPECT_NE(run.out.find(" reason=timeout "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\nresult 1 (failure)\n"), std::string::npos) << run.out;
}

TEST(PathwiseDebugSession, LineBreakpointsWithoutTheSourceFile) {
  // The program alone in a folder: the line table serves the line commands.
  TempFolder folder;
  std::ifstream omf(IsrFixture(), std::ios::binary);
  std::string program = folder.Write("sess_isr.omf", std::string(std::istreambuf_iterator<char>(omf), {}));
  struct Case {
    const char* command;
    const char* line;
  } cases[] = {
      {"line sess_isr.c:13", "line sess_isr.c:13 0x009B"},
      {"break sess_isr.c:13", "break 0x009B sess_isr.c:13 result 0 (success)"},
      {"go", "stop 0x009B sess_isr.c:13 timer0_isr reason=breakpoint"},
      {"clear sess_isr.c:13", "clear 0x009B sess_isr.c:13 result 0 (success)"},
      {"run-to sess_isr.c:39", "stop 0x00DB sess_isr.c:39 main reason=run-to"},
      {"break 24", "break 0x00A6 sess_isr.c:24 result 0 (success)"},
      {"go", "stop 0x00A6 sess_isr.c:24 work reason=breakpoint"},
      {"list sess_isr.c:13", "source sess_isr.c:13 none"},
  };
  std::string commands;
  for (const Case& c : cases) commands += std::string(c.command) + "; ";
  // The emulator hardware is not here: the virtual emulator of the tests
  // answers the link over a pseudo-terminal.
  const std::vector<std::vector<std::string>> modes = {{}, {"--mode", "emu", "--virtual-emulator"}};
  for (const auto& mode : modes) {
    SCOPED_TRACE(mode.empty() ? "simulation" : "emulator");
    std::vector<std::string> args = mode;
    args.insert(args.end(), {"--commands", commands, program});
    ToolRun run = Debug(args);
    std::istringstream in(run.out);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line.substr(0, line.find(" cycles=")));
    ASSERT_EQ(lines.size(), std::size(cases) + 3) << run.out;  // load, start-up stop, result
    for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(lines[i + 2], cases[i].line) << cases[i].command;
    // The list of the missing source gives the session's result, named for what is missing.
    EXPECT_EQ(lines.back(), "result 23 (no program or source file loaded)");
  }
}

TEST(PathwiseDebugSession, RunCommandsAfterAFailedLoadAreRefused) {
  TempFolder folder;
  std::string garbage = folder.Write("garbage.omf", std::string(64, '\x7F'));
  ToolRun run = Debug({"--timeout", "1", "--commands", "go; step; next; stepi; run-to 0x100; reset; regs", garbage});
  EXPECT_EQ(run.status, 1) << run.out;
  EXPECT_EQ(Lines(run.out, "stop ").size(), 0u) << run.out;
  for (const char* command : {"go", "step", "next", "stepi", "run-to 0x100", "reset"})
    EXPECT_NE(run.out.find(std::string("error ") + command + ": no program, the load gave result 4 (format error)\n"),
              std::string::npos)
        << command << "\n" << run.out;
  EXPECT_NE(run.out.find("\nresult 4 (format error)\n"), std::string::npos) << run.out;
}

TEST(PathwiseDebugSession, AStartUpThatNeverReachesMainSaysSo) {
  // sdcc's start-up hook that never returns: main is never reached.
  TempFolder folder;
  folder.Write("hang.c",
               "unsigned char _sdcc_external_startup(void) { for (;;) { } }\n"
               "void main(void) { for (;;) { } }\n");
  std::string program = SdccBuild(folder, {"hang.c"});
  ASSERT_FALSE(program.empty());
  ToolRun run = Debug({"--timeout", "1", "--commands", "regs", program});
  EXPECT_EQ(run.status, 1) << run.out;
  EXPECT_NE(run.out.find(" reason=timeout "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("error start-up: main at 0x"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(" not reached\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\nresult 1 (failure)\n"), std::string::npos) << run.out;
}

TEST(PathwiseDebugSession, HelpPrintsTheUsage) {
  ToolRun run = Debug({"--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.rfind("usage: pathwise-debug ", 0), 0u) << run.out;
  EXPECT_NE(run.out.find("--help"), std::string::npos);
}

}  // namespace

namespace {

// Code the program does not load reads 0xFF, an erased EPROM, as s51 and
// loaddump --image show it, in simulation and on the emulator.
TEST(PathwiseDebugSession, UnloadedCodeReadsErased) {
  const std::vector<std::vector<std::string>> modes = {{}, {"--mode", "emu", "--virtual-emulator"}};
  for (const auto& mode : modes) {
    std::vector<std::string> args = mode;
    args.insert(args.end(), {"--no-startup-skip", "--commands", "mem code:0x3000:4; mem code:0:3", IsrFixture()});
    ToolRun run = Debug(args);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("code 3000: FF FF FF FF\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("code 0000: 02 00 "), std::string::npos) << run.out;
  }
}

}  // namespace

namespace {

// A program of the other vendors' OMF-51 (no sdcc module, so high byte
// first) with typed data: the var line names space and type in words and
// gives signed values in decimal beside the hex.
TEST(PathwiseDebugSession, TheVarLineNamesSpaceAndType) {
  TempFolder folder;
  OmfBuilder omf;
  omf.ModuleHeader("TYPED").Scope(0, "TYPED");
  // MOV 30h,#0F9h; MOV 32h,#0FFh; MOV 33h,#0FEh; MOV 34h,#12h; SJMP $
  omf.Content(0, 0, {0x75, 0x30, 0xF9, 0x75, 0x32, 0xFF, 0x75, 0x33, 0xFE, 0x75, 0x34, 0x12, 0x80, 0xFE});
  omf.Symbols(1, {{"sc", 0x02, 0x30, 0, 2}, {"si", 0x02, 0x32, 0, 4}, {"uc", 0x02, 0x34, 0, 3}}, true);
  omf.Scope(3, "TYPED").ModuleEnd("TYPED");
  const std::string program = folder.path + "typed.omf";
  ASSERT_TRUE(omf.Write(program));
  ToolRun run = Debug({"--no-startup-skip", "--commands", "stepi; stepi; stepi; stepi; print sc; print si; print uc", program});
  EXPECT_EQ(run.status, 0) << run.out;
  for (const char* line : {"var sc 2 data 0x0030 2 char = 0xF9 (-7)\n", "var si 2 data 0x0032 6 int = 0xFFFE (-2)\n",
                           "var uc 2 data 0x0034 3 unsigned char = 0x12\n"})
    EXPECT_NE(run.out.find(line), std::string::npos) << line << run.out;
}

}  // namespace

// The emulator options tarvel-run takes: --halt-mech and --halt-variant set
// the device's halt mechanism (a program whose start-up code the serial
// vector's patch would cut is refused under it, and runs under the one
// without a vector), and
// --max-instructions bounds each run (here in simulation: a go from reset
// stops after that many instructions); malformed values are usage errors.
TEST(PathwiseDebugTool, TakesTheEmulatorOptionsOfTarvelRun) {
  ToolRun refused = Debug({"--mode", "emu", "--virtual-emulator", "--halt-mech", "0", "--commands", "regs", Fixture()});
  EXPECT_NE(refused.out.find("result " + results::Text(16) + "\n"), std::string::npos) << refused.out;
  ToolRun chosen = Debug({"--mode", "emu", "--virtual-emulator", "--halt-mech", "5", "--halt-variant", "1",
                          "--commands", "regs", Fixture()});
  EXPECT_EQ(chosen.status, 0) << chosen.out;
  EXPECT_NE(chosen.out.find("reason=start-up"), std::string::npos) << chosen.out;
  ToolRun bounded = Debug({"--no-startup-skip", "--max-instructions", "50", "--commands", "go", Fixture()});
  EXPECT_NE(bounded.out.find("reason=timeout"), std::string::npos) << bounded.out;
  unsigned long cycles = 0;
  const std::size_t at = bounded.out.find("cycles=");
  ASSERT_NE(at, std::string::npos) << bounded.out;
  cycles = std::stoul(bounded.out.substr(at + 7));
  EXPECT_GT(cycles, 0u);
  EXPECT_LE(cycles, 50u * 4) << "at most four cycles an instruction";
  for (const std::vector<std::string>& bad :
       {std::vector<std::string>{"--halt-mech", "7"}, {"--halt-variant", "2"}, {"--max-instructions", "0"},
        {"--halt-mech", "x"}}) {
    std::vector<std::string> args = bad;
    args.insert(args.end(), {"--commands", "regs", Fixture()});
    ToolRun run = Debug(args);
    EXPECT_EQ(run.status, 2) << bad[0] << " " << bad[1];
  }
}

// A session's case: what it shows, and its commands.
struct CommandCase {
  const char* what;
  std::string commands;
};

TEST(PathwiseDebugSession, AnOutRunsTheRestOfTheCallersLineWhateverStepCameBefore) {
  // The emulator hardware is not here: the virtual emulator of the tests
  // answers the link over a pseudo-terminal. put() returns to 0x008F, the
  // POP after the LCALL in line 26 of main; the out runs the rest of that
  // line and stops at line 25 (0x0091), and the next after it goes on from
  // there, in simulation and on the emulator alike. Before, the out asked
  // the range of the step that came before it: after a next over put's
  // polling loop (a line that jumps back into itself) simulation stopped at
  // 0x008F, mid-line, where the emulator went on to 0x0091.
  const std::string program = std::string(NORVANE_SOURCE_DIR) + "/debug/emulator/tests/fixtures/emu/emu_uart.omf";
  const CommandCase cases[] = {
      {"after a next over the polling loop", "break 0x62; go; clear 0x62; next; next; out; regs; stack; next"},
      {"after a go to the line after the loop", "break 0x6A; go; clear 0x6A; out; regs; stack; next"},
  };
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.what);
    ToolRun simulated = Debug({"--timeout", "3", "--commands", c.commands, program});
    ASSERT_EQ(simulated.status, 0) << simulated.out;
    const std::vector<std::string> stops = Lines(simulated.out, "stop ");
    ASSERT_GE(stops.size(), 2u) << simulated.out;
    EXPECT_EQ(stops[stops.size() - 2].rfind("stop 0x0091 emu_uart.c:25 main reason=step ", 0), 0u) << simulated.out;
    EXPECT_EQ(stops.back().rfind("stop 0x0080 emu_uart.c:24 main reason=step ", 0), 0u) << simulated.out;
    for (const char* mech : {"", "2"}) {
      SCOPED_TRACE(std::string("halt mechanism ") + (*mech != 0 ? mech : "chosen"));
      ToolRun emulated = OnEmulatorWith(mech, {"--timeout", "3"}, c.commands, program);
      EXPECT_EQ(emulated.status, 0) << emulated.out;
      EXPECT_EQ(StopsRegistersAndFrames(emulated.out), StopsRegistersAndFrames(simulated.out)) << emulated.out;
    }
  }
}

TEST(PathwiseDebugSession, ALineStepThroughAnUnpatchableReturnRunsOnTheEmulator) {
  // The emulator hardware is not here: the virtual emulator of the tests
  // answers the link over a pseudo-terminal. stepreti's external interrupt
  // 0 handler is one line: a DJNZ that jumps onto its RETI, or a MOV, an
  // LCALL of bump (a 40-pass loop) and the RETI; main follows the RETI, so
  // a patch there would cover main's first bytes. A next in the handler
  // stops at main's line the RETI returns to, with simulation's registers
  // and frames: the call and the return run on the chip, the step's
  // breakpoint at the return address read from the stack. Before, the step
  // went on by simulated instructions from the PC, through bump's loop over
  // the link, and ran into the 10 s deadline (reason=timeout in bump).
  const std::string program = FixtureFolder() + "../stepreti/stepreti.omf";
  const CommandCase cases[] = {
      {"LCALL, RETI", "break 0x87; go; clear 0x87; regs; stack; next; regs; stack; next; regs"},
      {"MOV, LCALL and the RETI the DJNZ jumps to", "break 0x84; go; clear 0x84; next; regs; stack; next; regs"},
      {"from the line's start, its DJNZ jumping onto the RETI and not",
       "break 28; go; go; clear 28; next; regs; stack; next; regs; stack; next; regs; stack"},
  };
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.what);
    ToolRun simulated = Debug({"--commands", c.commands, program});
    ASSERT_EQ(simulated.status, 0) << simulated.out;
    const std::string expected = StopsRegistersAndFrames(simulated.out);
    EXPECT_NE(expected.find("stop 0x0094 stepreti.c:38 main reason=step\n"), std::string::npos) << simulated.out;
    for (const char* mech : {"", "5"}) {
      SCOPED_TRACE(std::string("halt mechanism ") + (*mech != 0 ? mech : "chosen"));
      ToolRun emulated = OnEmulatorWith(mech, {}, c.commands, program);
      EXPECT_EQ(emulated.status, 0) << emulated.out;
      EXPECT_EQ(StopsRegistersAndFrames(emulated.out), expected) << emulated.out;
    }
  }
}

TEST(PathwiseDebugRun, TheHaltMechanismPickedForAProgramWithoutInterruptsHaltsIt) {
  // The emulator hardware is not here: the virtual emulator of the tests
  // answers the link over a pseudo-terminal. emu_fptr never sets EA and
  // ends in an endless loop; with no mechanism set the session's goes end
  // at their time-out in that loop, with simulation's registers. Before,
  // the device kept the serial mechanism, whose interrupt the chip never
  // took: the halt failed and the target was reset (result 34).
  const std::string program = std::string(NORVANE_SOURCE_DIR) + "/debug/emulator/tests/fixtures/emu/emu_fptr.omf";
  const std::string commands = "go; regs; go; regs";
  ToolRun simulated = Debug({"--timeout", "1", "--commands", commands, program});
  ASSERT_EQ(simulated.status, 0) << simulated.out;
  const std::string expected = StopsRegistersAndFrames(simulated.out);
  EXPECT_NE(expected.find("stop 0x00C0 emu_fptr.c:15 main reason=timeout\n"), std::string::npos) << simulated.out;
  ToolRun emulated = Debug({"--mode", "emu", "--virtual-emulator", "--timeout", "1", "--commands", commands, program});
  EXPECT_EQ(emulated.status, 0) << emulated.out;
  EXPECT_EQ(StopsRegistersAndFrames(emulated.out), expected) << emulated.out;
}
