// Builds through the path the menus take: a project opened, changed and
// saved by the workspace tree, built by the project builder from the
// tree's record, with the machine's sdcc, sdas8051 and sdar (the library
// input is made by sdcc and sdar in the test).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "ide/project/ProjectBuilder.h"
#include "ide/project/tests/BuildTestOutput.h"
#include "ide/project/tests/RecordingWorkspaceUi.h"
#include "ide/project/tests/TestHelpers.h"

namespace ide {
namespace {

namespace fs = std::filesystem;
using test::Slurp;
using test::Spit;

class TreeBuildTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = test::FreshFolder("treebuild-");
    fs::copy(fs::path(SAMPLES_DIR) / "traffic", dir, fs::copy_options::recursive);
  }
  void TearDown() override { fs::remove_all(dir); }

  // The builder as the frame makes it for one command: over the tree's record.
  int Build() {
    out.messages.clear();
    BuildSetup setup;
    setup.project = &record;
    setup.output = &out;
    auto builder = CreateProjectBuilder(setup);
    builder->SetProject(&record);
    return builder->BuildTarget();
  }

  // util.lib with util_twice, made by sdcc and sdar in `folder`.
  fs::path MakeLibrary(const fs::path& folder) {
    fs::create_directories(folder);
    Spit(folder / "util.c", "int util_twice(int x) { return x + x; }\n");
    const std::string made = test::RunCommand("cd '" + folder.string() + "' && sdcc -mmcs51 -c util.c 2>&1 && sdar -rc util.lib util.rel 2>&1");
    EXPECT_TRUE(fs::exists(folder / "util.lib")) << made;
    return folder / "util.lib";
  }

  fs::path dir;
  RecordingUi ui;
  CPrjInfo record;
  CWorkspaceTree tree{record, &ui};
  test::RecordingOutput out;
};

// Two C modules, an assembler module and a library added through Add
// Files: the link takes the library, kept over a save and a reopen, and a
// changed library links again.
TEST_F(TreeBuildTest, ALibraryAddedToTheProjectIsLinkedAndRelinkedWhenItChanges) {
  // main.c calls the library's function.
  Spit(dir / "main.c", Slurp(dir / "main.c") + "extern int util_twice(int);\nint twice_cycles(void) { return util_twice(cycles); }\n");
  const fs::path library = MakeLibrary(dir / "libs");
  ASSERT_TRUE(tree.OpenProject((dir / "traffic.uv2").string()));
  ui.toAdd = {library.string()};
  tree.AddFiles("Source Group 1", dir.string());
  ASSERT_EQ(Build(), 1) << testing::PrintToString(out.Lines());
  const std::string map = Slurp(dir / "traffic.map");
  EXPECT_NE(map.find("_util_twice"), std::string::npos) << map;

  // Saved and opened again: the library is still an input, and a build
  // with nothing changed links nothing.
  ASSERT_TRUE(tree.SaveProject());
  ASSERT_TRUE(tree.CloseProject());
  ASSERT_TRUE(tree.OpenProject((dir / "traffic.uv2").string()));
  ASSERT_EQ(Build(), 1);
  EXPECT_TRUE(out.Matching("Linking...").empty()) << testing::PrintToString(out.Lines());
  // The library made again (newer than the program): the program is linked again.
  struct stat program {};
  ASSERT_EQ(::stat((dir / "traffic").c_str(), &program), 0);
  const struct utimbuf later{program.st_mtime + 5, program.st_mtime + 5};
  ASSERT_EQ(::utime(library.c_str(), &later), 0);
  ASSERT_EQ(Build(), 1);
  EXPECT_EQ(out.Matching("Linking...").size(), 1u) << testing::PrintToString(out.Lines());
}

}  // namespace
}  // namespace ide
