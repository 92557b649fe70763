// glimmer-trace: its output on a fixture program and its answers to bad
// command lines and broken HEX files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "debug/simulator/tests/S51Output.h"
#include "debug/simulator/tools/TraceRunner.h"

namespace {

// A scratch file of this test process's own: ctest runs the tests of this
// binary as processes side by side, and two that wrote and removed one
// path took each other's file away.
std::string ScratchPath(const char* name) {
  return testing::TempDir() + "glimmer_trace_" + std::to_string(getpid()) + "_" + name;
}

struct Result {
  int status;
  std::string out, err;
};

Result RunTool(std::vector<std::string> args) {
  std::ostringstream out, err;
  const int status = RunGlimmerTrace(args, out, err);
  return {status, out.str(), err.str()};
}

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(TraceTool, RunsToTheUntilAddressAndPrintsTheFinalState) {
  const Result r = RunTool({"--until", "0xDE", "--dump", "data:0x30:0x20", "--dump", "xdata:0x120:4",
                        FixtureDir() + "/bcd.ihx"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> lines = LinesOf(r.out);
  ASSERT_GE(lines.size(), 8u);
  EXPECT_EQ(lines[0], "0000  02 00 48  A=00 B=00 PSW=00 SP=07 DPTR=0000 R=00 00 00 00 00 00 00 00 cycles=2");
  const size_t steps = lines.size() - 6;
  EXPECT_EQ(lines[steps], "A=23 B=00 PSW=05 SP=60 DPTR=0124 PC=00DE");
  EXPECT_EQ(lines[steps + 1], "data 0030: 70 57 04 67 45 09 92 19 C1 01 00 00 44 00 01 80");
  EXPECT_EQ(lines[steps + 2], "data 0040: F6 A7 70 55 03 C0 77 81 28 0A 23 06 05 00 00 00");
  EXPECT_EQ(lines[steps + 3], "xdata 0120: 00 00 00 66");
  EXPECT_EQ(lines[steps + 4], "instructions " + std::to_string(steps));
  EXPECT_EQ(lines[steps + 5], "cycles 234");
}

TEST(TraceTool, QuietPrintsOnlyTheSummary) {
  const Result r = RunTool({"--quiet", "--steps", "3", FixtureDir() + "/bcd.ihx"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "A=00 B=00 PSW=00 SP=60 DPTR=0000 PC=004D\ninstructions 3\ncycles 5\n");
}

TEST(TraceTool, BadCommandLinesAreRefusedWithAMessage) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--steps"},
      {"--steps", "ten", "x.ihx"},
      {"--until", "0x10000", "x.ihx"},
      {"--dump", "stack:0:1", "x.ihx"},
      {"--dump", "data:0xF0:0x20", "x.ihx"},
      {"--dump", "data:0", "x.ihx"},
      {"--frobnicate", "x.ihx"},
      {"a.ihx", "b.ihx"},
  };
  for (const auto& args : cases) {
    const Result r = RunTool(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("glimmer-trace: "), std::string::npos);
    EXPECT_NE(r.err.find("usage:"), std::string::npos);
    EXPECT_EQ(r.out, "");
  }
}

TEST(TraceTool, BrokenHexFilesAreReported) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {":03000000020048B3\n", "missing end-of-file record"},
      {":03000000020048B4\n:00000001FF\n", "checksum error"},
      {":03000000020048\n", "record length"},
      {"hello\n", "not an Intel HEX record"},
      {":0100000G02FF\n", "bad hexadecimal digit"},
      {":02FFFF000102FD\n:00000001FF\n", "beyond 0xFFFF"},
  };
  const std::string path = ScratchPath("broken.ihx");
  for (const Case& c : cases) {
    std::ofstream(path, std::ios::binary) << c.text;
    const Result r = RunTool({path});
    EXPECT_EQ(r.status, 2) << c.text;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  std::remove(path.c_str());
  const Result missing = RunTool({"/nonexistent/file.ihx"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("cannot open"), std::string::npos);
}

TEST(TraceTool, ShowsInterruptEntries) {
  const Result r = RunTool({"--chip", "4", "--steps", "3000", FixtureDir() + "/ticks.ihx"});
  ASSERT_EQ(r.status, 0) << r.err;
  size_t entries = 0;
  for (const std::string& line : LinesOf(r.out))
    if (line.find("  interrupt 000B cycles=") != std::string::npos) ++entries;
  EXPECT_GE(entries, 2u);
  // The 8xC751 (one timer) has no timer 1 and counts timer 0 in 16 bits:
  // the same program sees no entry in as many steps.
  const Result c751 = RunTool({"--chip", "21", "--steps", "3000", FixtureDir() + "/ticks.ihx"});
  ASSERT_EQ(c751.status, 0) << c751.err;
  EXPECT_EQ(c751.out.find("interrupt 000B"), std::string::npos);
}

TEST(TraceTool, HelpPrintsTheUsageAndSucceeds) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--help"}, {"--quiet", "--help", "x.ihx"}}) {
    const Result r = RunTool(args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.rfind("usage: glimmer-trace", 0), 0u);
    EXPECT_NE(r.out.find("--chip CODE"), std::string::npos);
    EXPECT_NE(r.out.find("ledgerly-dump"), std::string::npos);
    EXPECT_NE(r.out.find("--timers N"), std::string::npos);
  }
}

// An Intel HEX record with its checksum.
std::string HexRecord(uint16_t address, uint8_t type, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> bytes = {static_cast<uint8_t>(data.size()), static_cast<uint8_t>(address >> 8),
                                static_cast<uint8_t>(address), type};
  bytes.insert(bytes.end(), data.begin(), data.end());
  unsigned sum = 0;
  std::string text = ":";
  char digits[3];
  for (uint8_t b : bytes) {
    sum += b;
    std::snprintf(digits, sizeof digits, "%02X", b);
    text += digits;
  }
  std::snprintf(digits, sizeof digits, "%02X", (0x100 - (sum & 0xFF)) & 0xFF);
  return text + digits + "\n";
}

// Three nested DJNZ loops, 1052691 instructions to the SJMP $ at 0x000C:
// more than the default step limit.
std::string WriteLongLoop() {
  const std::string path = ScratchPath("long.ihx");
  std::ofstream(path, std::ios::binary) << HexRecord(0, 0, {0x7D, 0x10,    // MOV R5,#16
                                                            0x7E, 0x00,    // MOV R6,#0
                                                            0x7F, 0x00,    // MOV R7,#0
                                                            0xDF, 0xFE,    // 0006: DJNZ R7,$
                                                            0xDE, 0xFC,    // DJNZ R6,0006
                                                            0xDD, 0xFA,    // DJNZ R5,0006
                                                            0x80, 0xFE})   // 000C: SJMP $
                                        << HexRecord(0, 1, {});
  return path;
}

TEST(TraceTool, UntilWithoutStepsRunsUntilTheAddress) {
  const std::string path = WriteLongLoop();
  const Result r = RunTool({"--quiet", "--until", "0x000C", path});
  std::remove(path.c_str());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("PC=000C\n"), std::string::npos);
  EXPECT_NE(r.out.find("instructions 1052691\n"), std::string::npos) << r.out;
}

TEST(TraceTool, StepLimitBeforeTheUntilAddressIsAnError) {
  const std::string path = WriteLongLoop();
  const Result r = RunTool({"--quiet", "--steps", "1000", "--until", "0x000C", path});
  const Result plain = RunTool({"--quiet", "--steps", "1000", path});
  std::remove(path.c_str());
  EXPECT_EQ(r.status, 1);
  const std::vector<std::string> lines = LinesOf(r.err);
  ASSERT_EQ(lines.size(), 1u) << r.err;
  EXPECT_EQ(lines[0], "glimmer-trace: step limit of 1000 instructions reached before PC=000C");
  EXPECT_NE(r.out.find("instructions 1000\n"), std::string::npos);
  EXPECT_EQ(plain.status, 0) << "a step limit without --until is the run's end";
  EXPECT_EQ(plain.err, "");
}

// The tool simulates the chip a debug session simulates: the chip
// database's record of the type code (the 80C51RA+, 136, has a second
// data pointer, which the 80C51, 4, lacks), and code the file leaves
// unloaded reads 0xFF. Each case runs by the fast run and step by step.
TEST(TraceTool, SimulatesTheChipOfTheChipDatabase) {
  struct Case {
    std::vector<std::string> args;
    const char* line;  // a line of the output
  };
  // MOV DPTR,#0x3000; CLR A; MOVC A,@A+DPTR; SJMP $ (0x0005)
  const std::string unloaded = ScratchPath("unloaded.ihx");
  std::ofstream(unloaded, std::ios::binary) << HexRecord(0, 0, {0x90, 0x30, 0x00, 0xE4, 0x93, 0x80, 0xFE})
                                            << HexRecord(0, 1, {});
  const std::string dptrs = FixtureDir() + "/dptrs.ihx";
  const Case cases[] = {
      // The first copy, source in one pointer and destination in the other.
      {{"--chip", "136", "--until", "0x59", "--dump", "xdata:0x1F8:16", dptrs},
       "xdata 01F8: 11 22 33 44 55 66 77 88 99 AA BB CC DD EE F0 0F"},
      // One pointer: the table is read from the unloaded code at the destination.
      {{"--chip", "4", "--until", "0x59", "--dump", "xdata:0x1F8:16", dptrs},
       "xdata 01F8: 00 FF 00 FF 00 FF 00 FF 00 FF 00 FF 00 FF 00 FF"},
      {{"--until", "0x5", unloaded}, "A=FF B=00 PSW=00 SP=07 DPTR=3000 PC=0005"},
  };
  for (const Case& c : cases) {
    for (const bool stepByStep : {false, true}) {
      std::vector<std::string> args = c.args;
      args.insert(args.begin(), "--quiet");
      if (stepByStep) args.insert(args.begin(), "--step-by-step");
      SCOPED_TRACE(args[args.size() - 3] + " " + args.back() + (stepByStep ? " step by step" : ""));
      const Result r = RunTool(args);
      ASSERT_EQ(r.status, 0) << r.err;
      const std::vector<std::string> lines = LinesOf(r.out);
      EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end()) << r.out;
    }
  }
  std::remove(unloaded.c_str());
  const Result unknown = RunTool({"--chip", "999", dptrs});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_EQ(unknown.err, "glimmer-trace: no chip of type code 999 in the chip database\n");
  EXPECT_EQ(unknown.out, "");
}

TEST(TraceTool, UnknownOpcodeStopsTheRun) {
  const std::string path = ScratchPath("a5.ihx");
  std::ofstream(path, std::ios::binary) << ":0200000000A559\n:00000001FF\n";
  const Result r = RunTool({"--quiet", path});
  std::remove(path.c_str());
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("unknown opcode A5"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("instructions 2\n"), std::string::npos);
}

}  // namespace

namespace {

// The default fast run and --step-by-step print the same lines, quiet or
// not, and stop at the same place, on programs with timers, the serial
// port, interrupts and a step limit.
TEST(TraceTool, StepByStepPrintsWhatTheFastRunPrints) {
  const std::vector<std::vector<std::string>> runs = {
      {"--until", "0x85", "--steps", "100000", FixtureDir() + "/txint.ihx"},
      {"--until", "0x6D", "--steps", "100000", "--dump", "data:0x08:4", FixtureDir() + "/ticks.ihx"},
      {"--chip", "5", "--steps", "30000", "--quiet", "--dump", "xdata:0:0x40", FixtureDir() + "/large.ihx"},
      {"--until", "0x6D", "--steps", "100000", "--quiet", "--dump", "data:0x18:2", FixtureDir() + "/banks.ihx"},
  };
  for (std::vector<std::string> args : runs) {
    const Result fast = RunTool(args);
    args.insert(args.begin(), "--step-by-step");
    const Result step = RunTool(args);
    SCOPED_TRACE(args.back());
    EXPECT_EQ(fast.status, 0) << fast.err;
    EXPECT_EQ(fast.status, step.status);
    EXPECT_EQ(fast.err, step.err);
    EXPECT_EQ(fast.out, step.out);
    EXPECT_GT(LinesOf(fast.out).size(), 3u);
  }
}

}  // namespace
