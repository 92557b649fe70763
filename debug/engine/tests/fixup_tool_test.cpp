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
  EXPECT_EQ(out.substr(out.find('\n') + 1), expected + "result 0\n");
}

}  // namespace
