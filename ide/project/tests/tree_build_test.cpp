// Builds through the path the menus take: a project opened, changed and
// saved by the workspace tree, built by the project builder from the
// tree's record, with the machine's sdcc, sdas8051 and sdar (the library
// input is made by sdcc and sdar in the test).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <utime.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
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
  void TearDown() override {
    test::RunCommand("chattr -i '" + dir.string() + "' 2>/dev/null");  // a row that stopped with it set
    fs::remove_all(dir);
  }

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
  // The library made again within the file system's time step after the
  // link (its time equal to the program's): linked again, then up to date.
  ASSERT_EQ(::stat((dir / "traffic").c_str(), &program), 0);
  const struct timespec same[2] = {program.st_mtim, program.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, library.c_str(), same, 0), 0);
  ASSERT_EQ(Build(), 1);
  EXPECT_EQ(out.Matching("Linking...").size(), 1u) << testing::PrintToString(out.Lines());
  ASSERT_EQ(Build(), 1);
  EXPECT_TRUE(out.Matching("Linking...").empty()) << testing::PrintToString(out.Lines());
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

// Bad input through the tree and the builder: each row gives a clear
// message (a refusal when the project opens, or a failed build naming the
// cause), and every file of the user's keeps its bytes. A stand-in `sdcc`
// first on PATH runs the machine's sdcc, but removes the library just
// before the link: the vanished library cannot be timed otherwise.
TEST_F(TreeBuildTest, BadInputGivesAClearMessageAndChangesNothingOfTheUsers) {
  const std::string sample = Slurp(dir / "traffic.uv2");
  const std::size_t files = sample.find("File ");
  auto withLines = [&](const std::string& line, int count) {
    std::string lines;
    for (int i = 0; i < count; ++i) {
      std::string l = line;
      const std::size_t n = l.find('#');
      if (n != std::string::npos) l.replace(n, 1, std::to_string(i));
      lines += l + "\r\n";
    }
    return sample.substr(0, files) + lines + sample.substr(files);
  };
  const std::string longName = std::string(5000, 'a') + ".c";
  const fs::path standIns = dir.parent_path() / (dir.filename().string() + "-stand-ins");
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  struct Row {
    const char* what;
    std::function<void()> prepare;  // after the sample is laid out
    bool opens;
    std::string message;  // in the refusal, else in the build's lines
    std::string path = {};  // PATH while the build runs (empty: as it is)
    bool immutable = false;  // the project folder made immutable (chattr +i): nothing can be written there
  };
  const Row rows[] = {
      {"10 000 files", [&] { Spit(dir / "traffic.uv2", withLines("File 1,1,<.\\f#.c><f#.c>", 10000)); }, false,
       "The project has more than 100 files"},
      {"1 000 groups", [&] { Spit(dir / "traffic.uv2", withLines("Group (G#)", 1000)); }, false,
       "The project has more than 10 groups"},
      {"a path of 5 000 characters",
       [&] { Spit(dir / "traffic.uv2", withLines("File 1,1,<.\\" + longName + "><" + longName + ">", 1)); }, true,
       "File name too long"},
      {"a library that vanishes before the link",
       [&] {
         MakeLibrary(dir / "libs");
         Spit(dir / "main.c", Slurp(dir / "main.c") + "extern int util_twice(int);\nint t(void) { return util_twice(cycles); }\n");
         Spit(dir / "traffic.uv2", withLines("File 1,4,<.\\libs\\util.lib><util.lib>", 1));
         fs::create_directories(standIns);
         Spit(standIns / "sdcc", "#!/bin/sh\ncase \" $* \" in *\" -c \"*) ;; *) rm -f '" + (dir / "libs/util.lib").string() +
                                     "' ;; esac\nexec /usr/bin/sdcc \"$@\"\n");
         fs::permissions(standIns / "sdcc", fs::perms::owner_all);
       },
       true, "util.lib", standIns.string() + ":" + oldPath},
      {"sdcc missing from PATH", [] {}, true, "Cannot start sdcc: it is not on PATH", (dir / "nothing-here").string()},
      {"an unwritable project folder", [] {}, true, "Operation not permitted", {}, true},
  };
  for (const Row& row : rows) {
    fs::remove_all(dir);
    fs::copy(fs::path(SAMPLES_DIR) / "traffic", dir, fs::copy_options::recursive);
    row.prepare();
    Backdate();
    std::map<fs::path, std::string> before;
    for (const auto& e : fs::recursive_directory_iterator(dir))
      if (e.is_regular_file()) before[e.path()] = Slurp(e.path());
    // The vanishing library is the stand-in's doing, not the IDE's.
    if (!row.path.empty() && row.path.find(standIns.string()) == 0) before.erase(dir / "libs/util.lib");
    ui.prompt.Clear();
    const bool opened = tree.OpenProject((dir / "traffic.uv2").string());
    const std::string folderFlag = "chattr " + std::string(row.immutable ? "+i" : "-i") + " '" + dir.string() + "' 2>&1";
    if (row.immutable) {
      ASSERT_EQ(test::RunCommand(folderFlag), "") << "chattr is needed for this row";
    }
    ASSERT_EQ(opened, row.opens) << row.what << testing::PrintToString(ui.Texts());
    if (!opened) {
      ASSERT_EQ(ui.Texts().size(), 1u) << row.what;
      EXPECT_NE(ui.Texts()[0].find(row.message), std::string::npos) << row.what << ": " << ui.Texts()[0];
    } else {
      if (!row.path.empty()) ::setenv("PATH", row.path.c_str(), 1);
      const int built = Build();
      ::setenv("PATH", oldPath.c_str(), 1);
      if (row.immutable) {
        tree.SetModified();
        EXPECT_FALSE(tree.SaveProject()) << row.what;
      }
      EXPECT_EQ(built, 0) << row.what << testing::PrintToString(out.Lines());
      std::string lines;
      for (const std::string& l : out.Lines()) lines += l + "\n";
      for (const std::string& t : ui.Texts()) lines += t + "\n";
      EXPECT_NE(lines.find(row.message), std::string::npos) << row.what << ":\n" << lines;
      std::printf("BAD %s:\n%s", row.what, lines.c_str());
      ui.prompt.QueueAnswer(PromptAnswer::No);
      ASSERT_TRUE(tree.CloseProject()) << row.what;
    }
    if (row.immutable) test::RunCommand("chattr -i '" + dir.string() + "'");
    for (const auto& [path, bytes] : before) {
      ASSERT_TRUE(fs::exists(path)) << row.what << ": " << path;
      EXPECT_EQ(Slurp(path), bytes) << row.what << ": " << path;
    }
  }
  fs::remove_all(standIns);
}

}  // namespace
}  // namespace ide
