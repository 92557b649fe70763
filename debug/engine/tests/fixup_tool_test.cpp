// pathwise-debug on a program with assembler modules whose listings lie
// beside their sources: `line` gives the address the .cdb records for every
// source line of the modules, `list` shows the source lines, not the
// listing's, and `where` finds the module of each of its areas.
#include <gtest/gtest.h>

#include <iterator>

#include "debug/engine/tests/AsmProgram.h"
#include "debug/engine/tests/CdbRecords.h"
#include "debug/engine/tests/TempFolder.h"
#include "debug/loader/tests/RunProgram.h"

namespace {

using namespace asmprogram;

std::string Hex4(uint32_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%04X", value);
  return text;
}

TEST(PathwiseDebugFixup, LinesOfFixedUpModulesAreTheCdbLines) {
  TempFolder dir;
  WriteProgram(dir.path + "prog.omf");
  CopySources(dir.path);
  const CdbRecords cdb = CdbRecords::Read(RowmendFixture("main.cdb"));
  std::string commands, expected;
  for (const auto& [key, addresses] : cdb.asmLines) {
    if (key.first == "main") continue;
    std::string where = key.first + ".asm:" + std::to_string(key.second);
    commands += "line " + where + "; ";
    expected += "line " + where + " " + Hex4(*addresses.begin()) + "\n";
  }
  ASSERT_FALSE(commands.empty());
  // Line 5 holds a label and no code: no line record after the fix-up.
  commands += "line tw.asm:5; list tw.asm:11-12; where 0x94; where 0x8B";
  expected +=
      "line tw.asm:5 none\n"
      "source tw.asm:11 _thrice:\n"
      "source tw.asm:12         mov a,dpl\n"
      "where 0x0094 tw.asm:13 -\n"
      "where 0x008B one.asm:9 -\n";
  std::vector<std::string> args = {PATHWISE_DEBUG, "--vendor", "7", "--no-startup-skip", "--commands", commands,
                                   dir.path + "prog.omf"};
  int status = RunProgram(args, dir.path + "stdout", dir.path + "stderr");
  std::string out = ReadText(dir.path + "stdout");
  EXPECT_EQ(status, 0) << out;
  ASSERT_EQ(out.rfind("load 0 modules 3 ", 0), 0u) << out;
  EXPECT_EQ(out.substr(out.find('\n') + 1), expected + "result 0 (success)\n");
}

}  // namespace

namespace {

TEST(PathwiseDebugFixup, StepsThroughFixedUpModulesStopAtTheCdbLines) {
  TempFolder dir;
  WriteProgram(dir.path + "prog.omf");
  CopySources(dir.path);
  const CdbRecords cdb = CdbRecords::Read(RowmendFixture("main.cdb"));
  std::map<uint32_t, std::string> lineAt;  // address -> "tw.asm:7"
  std::size_t asmLines = 0;
  for (const auto& [key, addresses] : cdb.asmLines) {
    if (key.first == "main") continue;
    ++asmLines;
    for (uint32_t address : addresses) lineAt[address] = key.first + ".asm:" + std::to_string(key.second);
  }
  // Into twice, through its lines, on into thrice and four (main has no
  // line records, so a line step goes on through it to the next line).
  const std::string commands = "run-to tw.asm:6; next; next; next; step; next; next; next; next; step; next; next";
  std::vector<std::string> args = {PATHWISE_DEBUG, "--vendor", "7", "--no-startup-skip", "--timeout", "5",
                                   "--commands", commands, dir.path + "prog.omf"};
  int status = RunProgram(args, dir.path + "stdout", dir.path + "stderr");
  std::string out = ReadText(dir.path + "stdout");
  EXPECT_EQ(status, 0) << out;
  // The load counts the source lines that kept a line record.
  EXPECT_EQ(out.rfind("load 0 modules 3 lines " + std::to_string(asmLines) + "\n", 0), 0u) << out;
  std::istringstream lines(out);
  std::vector<std::string> places;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("stop ", 0) != 0) continue;
    const uint32_t pc = static_cast<uint32_t>(std::stoul(line.substr(5, 6), nullptr, 16));
    SCOPED_TRACE(line);
    ASSERT_EQ(lineAt.count(pc), 1u) << "a stop at an address without a line";
    EXPECT_EQ(line.substr(12, line.find(' ', 12) - 12), lineAt[pc]);
    EXPECT_EQ(line.find("reason=timeout"), std::string::npos);
    places.push_back(lineAt[pc]);
  }
  EXPECT_EQ(places, (std::vector<std::string>{"tw.asm:6", "tw.asm:7", "tw.asm:8", "tw.asm:9", "tw.asm:12", "tw.asm:13",
                                              "tw.asm:14", "tw.asm:15", "tw.asm:16", "one.asm:5", "one.asm:6",
                                              "one.asm:7"}))
      << out;
}

}  // namespace
