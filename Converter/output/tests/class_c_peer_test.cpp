// Golden C of built class units, checked by the two compilers the
// translated C meets: the host cc (with "-std=c89", as the host back end
// passes it; "reentrant" defined away as the host has no such word) and
// sdcc through the sdcc-backed C51 stand-in of the driver's tests (a test
// double: Keil C51 cannot run here; its filter and prelude map the Keil
// forms). Each unit is written with "-STRIP", so that the golden files
// read line by line.
//
// NORVANE_UPDATE_GOLDEN=1 rewrites the golden files from this build.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>

#include "Converter/output/tests/ClassTreeBuilder.h"
#include "Converter/output/tests/ClassUnits.h"
#include "Converter/output/tests/RunTool.h"
#include "Converter/output/tests/TempFolder.h"

namespace {

class ClassGolden : public ClassUnits, public ::testing::WithParamInterface<const char*> {};

// The units that return a class object (_opconstr_) or take one by value.
bool usesStructValues(const std::string& name) {
  return name == "helpers" || name == "implicit_members" || name == "special_members" || name == "counter";
}

std::string goldenPath(const std::string& name) { return std::string(CLASS_GOLDEN_DIR) + "/" + name + ".c"; }

TEST_P(ClassGolden, MatchesAndCompilesWithCcAndSdcc) {
  const std::string name = GetParam();
  const std::string text = unitText(name);
  ASSERT_FALSE(text.empty());
  if (std::getenv("NORVANE_UPDATE_GOLDEN")) TempFolder::write(goldenPath(name), text);
  EXPECT_EQ(text, TempFolder::read(goldenPath(name)));

  TempFolder folder;
  const std::string file = folder.file(name + ".c");
  TempFolder::write(file, text);
  ToolRun cc = runTool({"cc", "-std=c89", "-Dreentrant=", "-c", file, "-o", folder.file(name + ".o")},
                       folder.file("cc.txt"));
  ASSERT_TRUE(cc.started) << cc.output;
  EXPECT_EQ(cc.code, 0) << cc.output;

  // The stand-in exits 0 when clean, 1 with warnings only, 2 on errors.
  ToolRun c51 = runTool({"sh", std::string(SDCC51_DIR) + "/c51.exe", "\"" + file + "\"",
                         "OBJECT(\"" + folder.file(name + ".obj") + "\")"},
                        folder.file("c51.txt"));
  ASSERT_TRUE(c51.started) << c51.output;
  if (!usesStructValues(name)) {
    EXPECT_LE(c51.code, 1) << c51.output;
    return;
  }
  // sdcc (unlike C51) cannot return a struct or pass one by value: the
  // _opconstr_ helpers and by-value class parameters are its only errors.
  std::istringstream lines(c51.output);
  int limits = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("*** ERROR", 0) != 0) continue;
    const bool limit = line.find("cannot return aggregate") != std::string::npos ||
                       line.find("cannot pass structure") != std::string::npos;
    EXPECT_TRUE(limit) << line;
    limits += limit;
  }
  EXPECT_GT(limits, 0) << c51.output;
}

INSTANTIATE_TEST_SUITE_P(Units, ClassGolden, ::testing::ValuesIn(ClassUnits::kUnitNames),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
