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
#include <thread>
#include <chrono>
#include <cstdlib>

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
    Backdate();
  }
  // Every file a minute old: what a build writes is newer, however coarse
  // the file system's clock.
  void Backdate() {
    for (const auto& entry : fs::recursive_directory_iterator(dir))
      fs::last_write_time(entry.path(), fs::last_write_time(entry.path()) - std::chrono::minutes(1));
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
  Backdate();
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

// Names with blanks, quotes, % and non-ASCII letters go through Add
// Files, the build, a save and a reopen unchanged. sdcc's own assembler
// refuses the debug symbols of a C source whose name holds a quote, a %
// or most other signs: with debug information such a name is one clear
// error line before sdcc runs, and without it the name builds.
TEST_F(TreeBuildTest, SourceNamesWithBlanksQuotesPercentAndNonAsciiLettersBuild) {
  struct Case {
    const char* name;
    int debug;     // sdcc's --debug
    char refused;  // the sign named in the error line; 0: it builds
  } cases[] = {{"traffic lights.c", 1, 0}, {"f\xc3\xa4rg-$1.c", 1, 0}, {"it's \"lit\".c", 1, '\''},
               {"50%.c", 1, '%'},          {"it's \"lit\".c", 0, 0},   {"50%.c", 0, 0}};
  for (const Case& c : cases) {
    const std::string what = std::string(c.name) + (c.debug ? " with debug" : "");
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy(fs::path(SAMPLES_DIR) / "traffic", dir, fs::copy_options::recursive);
    fs::rename(dir / "lights.c", dir / c.name);
    Backdate();
    ASSERT_TRUE(tree.OpenProject((dir / "traffic.uv2").string())) << what;
    record.settings.sdccDebug = c.debug;
    ui.toRemove = std::vector<std::string>{".\\lights.c"};
    tree.RemoveFiles("Source Group 1");
    ui.toAdd = {(dir / c.name).string()};
    tree.AddFiles("Source Group 1", dir.string());
    const fs::path source = dir / c.name;
    const std::string text = Slurp(source);
    if (c.refused) {
      EXPECT_EQ(Build(), 0) << what;
      EXPECT_EQ(out.Matching((dir / c.name).string() + ": sdcc cannot write debug information for a name with '" +
                             std::string(1, c.refused) + "'")
                    .size(),
                1u)
          << what << testing::PrintToString(out.Lines());
      EXPECT_EQ(Slurp(source), text) << what;
      ui.prompt.QueueAnswer(PromptAnswer::No);  // the save question
      ASSERT_TRUE(tree.CloseProject()) << what;
      continue;
    }
    ASSERT_EQ(Build(), 1) << what << testing::PrintToString(out.Lines());
    EXPECT_EQ(out.Matching("announce " + source.string()).size(), 1u) << what;
    ASSERT_TRUE(tree.SaveProject()) << what;
    ASSERT_TRUE(tree.CloseProject()) << what;
    ASSERT_TRUE(tree.OpenProject((dir / "traffic.uv2").string())) << what;
    record.settings.sdccDebug = c.debug;
    ASSERT_EQ(Build(), 1) << what;
    EXPECT_TRUE(out.Matching("announce").empty()) << what << testing::PrintToString(out.Lines());
    EXPECT_EQ(Slurp(source), text) << what;
    ASSERT_TRUE(tree.CloseProject()) << what;
  }
}

// The build works from the record and settings as they were when it
// started: the settings sheet's OK and Save All change the tree's record
// on the user-interface thread while the worker builds. The stand-in sdcc
// first on PATH (a shell script) records its arguments and holds the first
// compile until the test has changed the settings; the real sdcc would end
// before the change could be made.
TEST_F(TreeBuildTest, ABuildUsesTheSettingsItStartedWith) {
  const fs::path standIns = dir / "stand-ins";
  fs::create_directories(standIns);
  const fs::path log = dir / "sdcc.log", go = dir / "go";
  Spit(standIns / "sdcc", "#!/bin/sh\necho \"$*\" >> '" + log.string() + "'\n"
                          "while [ ! -e '" + go.string() + "' ]; do sleep 0.02; done\nexit 0\n");
  fs::permissions(standIns / "sdcc", fs::perms::owner_all);
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", (standIns.string() + ":" + oldPath).c_str(), 1);
  ASSERT_TRUE(tree.OpenProject((dir / "traffic.uv2").string()));
  record.settings.sdccDefine = "STARTED";
  BuildSetup setup;
  setup.project = &record;
  setup.output = &out;
  auto builder = CreateProjectBuilder(setup);
  builder->SetProject(&record);  // as the frame starts a build, on its thread
  std::thread worker([&] { builder->BuildTarget(); });
  while (Slurp(log).empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The sheet's OK and a Save All while the first compile runs.
  record.settings.sdccDefine = "CHANGED_DURING_THE_BUILD";
  record.settings.output.objectFolder = "elsewhere\\";
  tree.SetModified();
  EXPECT_TRUE(tree.SaveProject());
  Spit(go, "");
  worker.join();
  ::setenv("PATH", oldPath.c_str(), 1);
  const std::string calls = Slurp(log);
  EXPECT_EQ(calls.find("CHANGED"), std::string::npos) << calls;
  EXPECT_EQ(calls.find("elsewhere"), std::string::npos) << calls;
  EXPECT_NE(calls.find("-DSTARTED " + std::string()), std::string::npos) << calls;
  EXPECT_NE(calls.find("lights.c"), std::string::npos) << calls;
}

// Clean deletes what the project's tools write, in the folder they wrote
// into, and nothing of the user's: an SDCC project built by sdcc, and a
// Norvane EC++ project whose tools cannot run here (its outputs are laid
// where C51 and A51 write them: the object folder).
TEST_F(TreeBuildTest, CleanDeletesOnlyWhatTheProjectsToolsWrite) {
  struct Case {
    const char* what;
    int toolSet;
    std::string objectFolder;              // the setting; empty: the project folder
    std::vector<std::string> written;      // laid by hand before the clean (tools that cannot run)
    std::vector<std::string> deleted;      // gone after the clean
    std::vector<std::string> kept;         // the user's, still there
  } cases[] = {
      {"SDCC, built", 1, "", {}, {"main.rel", "main.asm", "lights.rel", "delay.rel", "traffic.ihx", "traffic"},
       {"main.a51", "delay.asm", "main.c", "delay.a51", "notes.lst.txt"}},
      {"EC++ set, object folder apart", 0, "obj\\",
       {"obj/main.obj", "obj/main.lst", "obj/lights.obj", "obj/lights.lst", "obj/delay.obj", "obj/delay.lst",
        "obj/traffic", "obj/traffic.m51"},
       {"obj/main.obj", "obj/main.lst", "obj/lights.obj", "obj/lights.lst", "obj/delay.obj", "obj/delay.lst",
        "obj/traffic"},
       {"main.a51", "delay.asm", "main.lst", "main.c", "delay.a51"}},
  };
  for (const Case& c : cases) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy(fs::path(SAMPLES_DIR) / "traffic", dir, fs::copy_options::recursive);
    for (const char* user : {"main.a51", "delay.asm", "main.lst", "notes.lst.txt"}) Spit(dir / user, "the user's\n");
    ASSERT_TRUE(tree.OpenProject((dir / "traffic.uv2").string())) << c.what;
    record.settings.toolSet = c.toolSet;
    record.settings.output.objectFolder = c.objectFolder;
    if (c.toolSet == 1) {
      ASSERT_EQ(Build(), 1) << c.what << testing::PrintToString(out.Lines());
      fs::remove(dir / "main.lst");  // sdcc wrote its own listing over the user's
      for (const std::string& name : c.deleted) ASSERT_TRUE(fs::exists(dir / name)) << c.what << " " << name;
    }
    for (const std::string& name : c.written) {
      fs::create_directories((dir / name).parent_path());
      Spit(dir / name, "a tool's output\n");
    }
    BuildSetup setup;
    setup.project = &record;
    setup.output = &out;
    auto builder = CreateProjectBuilder(setup);
    builder->SetProject(&record);
    builder->CleanTarget();
    for (const std::string& name : c.deleted) EXPECT_FALSE(fs::exists(dir / name)) << c.what << " " << name;
    for (const std::string& name : c.kept) {
      if (c.toolSet == 1 && name == "main.lst") continue;
      EXPECT_TRUE(fs::exists(dir / name)) << c.what << " " << name;
    }
    ASSERT_TRUE(tree.CloseProject());
  }
}

}  // namespace
}  // namespace ide
