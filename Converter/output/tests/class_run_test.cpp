// Run checks of the class lowering before the class semantics exists: the
// C of a built unit is linked with a hand-written C driver (class_run/)
// that defines the member functions and calls the generated ones in the
// order the lowering would, built by the host cc and run; what it prints
// must be what the class means.
#include <gtest/gtest.h>

#include <string>

#include "Converter/output/tests/ClassUnits.h"
#include "Converter/output/tests/RunTool.h"
#include "Converter/output/tests/TempFolder.h"

namespace {

struct RunCase {
  const char* unit;
  const char* printed;
};

class ClassRun : public ClassUnits, public ::testing::WithParamInterface<RunCase> {};

TEST_P(ClassRun, TheProgramPrintsWhatTheClassMeans) {
  const RunCase& c = GetParam();
  TempFolder folder;
  TempFolder::write(folder.file("unit.c"), unitText(c.unit));
  const std::string driver = folder.file(std::string(c.unit) + ".c");
  TempFolder::write(driver, TempFolder::read(std::string(CLASS_RUN_DIR) + "/" + c.unit + ".c"));
  const std::string program = folder.file("program");
  ToolRun cc = runTool({"cc", "-std=c89", "-Dreentrant=", "-I" + folder.path(), driver, "-o", program},
                       folder.file("cc.txt"));
  ASSERT_TRUE(cc.started) << cc.output;
  ASSERT_EQ(cc.code, 0) << cc.output;
  ToolRun run = runTool({program}, folder.file("run.txt"));
  ASSERT_TRUE(run.started) << run.output;
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.output, c.printed);
}

const RunCase kRuns[] = {
    {"counter",
     "construct 1\nconstruct 2\nvalues 1 2, live 2\ndestroy 2\ndestroy 1\nlive 0\n"},
    // The square's own area, the shape's name in slot 1, an empty slot 2.
    {"shapes", "S area -3, slot 2 empty\nS area 16, slot 2 empty\ntables 3 3\n"},
    {"cells",
     "construct 70\nconstruct 71\nconstruct 72\n"
     "copy 70 to 170\ncopy 71 to 171\ncopy 72 to 172\n"
     "destroy 172\ndestroy 171\ndestroy 170\n"
     "destroy 72\ndestroy 71\ndestroy 70\n"},
};

INSTANTIATE_TEST_SUITE_P(Units, ClassRun, ::testing::ValuesIn(kRuns),
                         [](const auto& info) { return std::string(info.param.unit); });

}  // namespace
