// quillon: `rewriteArguments` and the version rule called directly, then
// the program run as a child over test Keil installations (a registry file
// of the test's own and a C51.EXE built as a PE file with the version the
// case needs). Whole compiles use the host back end (cc) or the 8051
// stand-in scripts (test doubles: the Keil programs cannot run here).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Converter/driver/tests/StandInTest.h"
#include "Converter/driver/tests/TestInstallation.h"
#include "cmdline/CommandLine.h"
#include "cmdline/tests/QuillonRun.h"

namespace {

using namespace tooltest;

// The expected closing text of a run. It starts with a line feed, so a search for it matches only
// where the summary stands at the start of a line. Tests that expect no other output compare the
// whole of run.out with it, the others search for it.
std::string summary(int errors, int warnings) {
  return "\nQUILLON COMPILATION COMPLETE. " + std::to_string(errors) + " ERROR(S), " + std::to_string(warnings) +
         " WARNING(S)\n";
}

// Each row compares the whole returned vector, so the order of the added arguments is tested as
// well as their presence. The rows differ from the 6.23 case in one respect each. One C source
// among the files is enough to drop both -NOHASH and -CCNOPREPROCESS, whatever the version.
TEST(RewriteArguments, CompletesTheVectorForTheInstallation) {
  const std::string bin = "/keil/C51/BIN";
  struct Row {
    const char* what;
    Args args;
    // Whether a first path counts as given. The flag alone decides: several rows pass true with no
    // -FIRSTPATH in their arguments, and none is added.
    bool firstPath;
    // In the form c51VersionOf returns. 62 brings -CCNOPREPROCESS for a translated source, 61 does
    // not.
    int version;
    Args expected;
  } rows[] = {
      {"C51 6.23", {"q", "a.cpp"}, false, 62, {"q", "a.cpp", "-NOHASH", "-FIRSTPATH:" + bin, "-CCNOPREPROCESS"}},
      {"C51 6.10", {"q", "a.cpp"}, false, 61, {"q", "a.cpp", "-NOHASH", "-FIRSTPATH:" + bin}},
      {"a C source", {"q", "a.cpp", "b.c"}, false, 62, {"q", "a.cpp", "b.c", "-FIRSTPATH:" + bin}},
      {"a C source in capitals", {"q", "B.C"}, false, 62, {"q", "B.C", "-FIRSTPATH:" + bin}},
      {"first path given", {"q", "a.cpp", "-FIRSTPATH:x"}, true, 62, {"q", "a.cpp", "-FIRSTPATH:x", "-NOHASH", "-CCNOPREPROCESS"}},
      {"listing controls", {"q", "-CCPREPRINT", "a.cpp", "-ccpp", "-CCSRC"}, true, 62,
       {"q", "a.cpp", "-SAVEPP", "-NOHASH", "-CCNOPREPROCESS"}},
      {"host back end", {"q", "a.cpp", "-BE:VC60"}, true, 62, {"q", "a.cpp", "-BE:VC60", "-NOHASH"}},
      {"C-XA", {"q", "a.cpp", "-BE:CXA"}, true, 62, {"q", "a.cpp", "-BE:CXA", "-NOHASH"}},
      {"last back end wins", {"q", "-BE:VC60", "a.cpp", "-BE:RC51", "-BE:NONE"}, true, 62,
       {"q", "-BE:VC60", "a.cpp", "-BE:RC51", "-BE:NONE", "-NOHASH", "-CCNOPREPROCESS"}},
      {"a name of one character", {"c", "x"}, true, 62, {"c", "x", "-NOHASH", "-CCNOPREPROCESS"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // In the listing row the three controls -CCPREPRINT, -ccpp and -CCSRC disappear, in either
    // case of letters, and a single -SAVEPP takes their place behind the remaining arguments and
    // ahead of -NOHASH.
    EXPECT_EQ(rewriteArguments(row.args, row.firstPath, row.version, bin), row.expected);
  }
}

// "6.23" gives 6 * 10 + 2 = 62; the second minor digit and any text after it do not count, so
// "6.19x" is 61. A missing minor part counts as 0 ("7" is 70), and text that does not begin with a
// digit gives 0.
TEST(RewriteArguments, VersionIsMajorTimesTenAndTheFirstMinorDigit) {
  struct Row {
    const char* text;
    int version;
  } rows[] = {{"6.23", 62}, {"6.10", 61}, {"6.2", 62}, {"6.19x", 61}, {"7", 70},
              {"10.01", 100}, {"v6.23", 0}, {"", 0}, {"6.", 60}};
  for (const Row& row : rows) EXPECT_EQ(c51VersionOf(row.text), row.version) << row.text;
}

// Kind 1 occurs twice and kinds 0 and 2 once each, so the expected counts of 2 and 1 hold only if
// kind 1 is the error and one of the two others is counted nowhere.
TEST(CountMessages, ErrorsWarningsAndOtherKinds) {
  ErrMsg records[4] = {};
  records[0].kind = 1;
  records[1].kind = 0;
  records[2].kind = 2;
  records[3].kind = 1;
  int errors = 0, warnings = 0;
  countMessages(records, 4, errors, warnings);
  EXPECT_EQ(errors, 2);
  EXPECT_EQ(warnings, 1);
}

// googletest builds a new fixture object for each test, so no test finds files that another one
// left in the work folder.
class QuillonTest : public ::testing::Test {
 protected:
  TestInstallation installation;
  ScratchFolder work;
};

TEST_F(QuillonTest, WithoutArgumentsTheSyntaxMessage) {
  const Outcome run = quillon(work.path(), {});
  EXPECT_EQ(run.out, "The syntax of the command is incorrect. Type 'quillon -h'\n");
  EXPECT_EQ(run.code, 1);
}

// The second vector names a source that could be compiled and puts the option last, in capitals:
// the whole command line has to be looked through for help before the first compile starts.
TEST_F(QuillonTest, HelpAnywhereStopsBeforeAnything) {
  writeFile(work / "main.c", "int main(void) { return 0; }\n");
  for (const Args& args : {Args{"-h"}, Args{"main.c", "-BE:VC60", "-H"}}) {
    const Outcome run = quillon(work.path(), args);
    EXPECT_EQ(run.out, readFile(FIXTURES_DIR "/quillon-usage.txt"));
    EXPECT_EQ(run.code, 0);
  }
  EXPECT_FALSE(fs::exists(work / "main.OBJ"));
}

// The registry variable names a file that is never written. a.cpp does not exist either, so code
// 12 also shows that the installation is looked for before the source is missed.
TEST_F(QuillonTest, NoInstallationEndsWithTwelve) {
  ScopedEnv registry("NORVANE_REGISTRY", work / "none.ini");
  const Outcome run = quillon(work.path(), {"a.cpp"});
  EXPECT_EQ(run.out,
            "No Keil uVision2 installation is detected on your PC.\n"
            "The program may not work correctly without Keil uVision2 installed.");
  EXPECT_EQ(run.code, 12);
}

TEST_F(QuillonTest, HostBackEndBuildsAProgramThatRuns) {
  writeFile(work / "main.c", "#include <stdio.h>\nint twice(int);\nint main(void) { printf(\"%d\\n\", twice(21)); return 0; }\n");
  writeFile(work / "twice.c", "int twice(int x) { return 2 * x; }\n");
  const Outcome run = quillon(work.path(), {"-BE:VC60", "main.c", "twice.c", "-LINK", "-EXE:prog"});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out, summary(0, 0));
  // The linked program is run to prove that both objects went into it: main.c prints twice(21),
  // which only twice.c defines. The quotes keep the path one word for the shell.
  EXPECT_EQ(commandOutput("'" + work / "prog" + "'"), "42\n");
}

TEST_F(QuillonTest, CompileErrorGivesExitCodeTwo) {
  writeFile(work / "bad.c", "int f( { }\n");
  const Outcome run = quillon(work.path(), {"-BE:VC60", "bad.c"});
  EXPECT_EQ(run.code, 2);
  EXPECT_NE(run.err.find("bad.c"), std::string::npos);
  // The host compiler leaves no record: the failure itself is counted.
  EXPECT_NE(run.out.find(summary(1, 0)), std::string::npos) << run.out;
}

// Every failed step of the call counts in the summary: two sources the host
// compiler refuses, and a link that finds no definition.
TEST_F(QuillonTest, TheSummaryCountsEveryFailedStep) {
  writeFile(work / "bad.c", "int f( { }\n");
  writeFile(work / "worse.c", "int g( { }\n");
  Outcome run = quillon(work.path(), {"-BE:VC60", "bad.c", "worse.c"});
  EXPECT_EQ(run.code, 2);
  EXPECT_NE(run.out.find(summary(2, 0)), std::string::npos) << run.out;
  // missing() is declared but defined nowhere, so the compile succeeds and only the link fails.
  // That gives code 6 instead of 2, and one counted error.
  writeFile(work / "main.c", "int missing(void);\nint main(void) { return missing(); }\n");
  run = quillon(work.path(), {"-BE:VC60", "main.c", "-LINK", "-EXE:prog"});
  EXPECT_EQ(run.code, 6);
  EXPECT_NE(run.out.find(summary(1, 0)), std::string::npos) << run.out;
}

// A C file the translator did not write is left as it is, and the console
// says why, not only that one error happened.
TEST_F(QuillonTest, ARefusedOutputFileIsNamedOnTheConsole) {
  // Translating main.cpp would write ./main.c, the name that the next line occupies with a file of
  // the user's. Its content is compared at the end, since an error message alone would not prove
  // that it was left untouched.
  writeFile(work / "main.cpp", "int main() { return 0; }\n");
  writeFile(work / "main.c", "/* mine */\n");
  const Outcome run = quillon(work.path(), {"-BE:VC60", "main.cpp"});
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.out.find("main.cpp: error : the file ./main.c exists and was not written by the translator"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find(summary(1, 0)), std::string::npos) << run.out;
  EXPECT_EQ(readFile(work / "main.c"), "/* mine */\n");
}

TEST_F(QuillonTest, CaseOfTheInstallationFoldersDoesNotMatter) {
  TestInstallation lower(u"6.23", "c51/bin/c51.exe");
  writeFile(work / "twice.c", "int twice(int x) { return 2 * x; }\n");
  const Outcome run = quillon(work.path(), {"-BE:VC60", "twice.c"});
  EXPECT_EQ(run.code, 0) << run.err;
}

class QuillonStandInTest : public StandInTest {
 protected:
  // The installation's registry file in place of the fixture's own.
  void SetUp() override {
    // The base SetUp has to run first: the registry file set after it replaces the one the base
    // class chose.
    StandInTest::SetUp();
    set("NORVANE_REGISTRY", installation.registryFile());
  }

  TestInstallation installation;
  ScratchFolder work;
};

TEST_F(QuillonStandInTest, StandInsGetTheToolVectorsFromQuillonItself) {
  writeFile(work / "main.c", "int main(void) { return 0; }\n");
  writeFile(work / "my file.c", "int f;\n");
  set("STANDIN_PARENT", scratch / "parents");
  ScratchFolder streams;
  const pid_t child = start(work.path(), {"main.c", "my file.c", "-LINK", "-FIRSTPATH:" + standIns()},
                            streams / "out", streams / "err");
  EXPECT_EQ(finish(child), 0) << readFile(streams / "err");
  const std::vector<Args> runs = recordedRuns(record());
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0][1], "\"main.c\"");
  EXPECT_EQ(runs[1][1], "\"my file.c\"");
  EXPECT_NE(std::find(runs[1].begin(), runs[1].end(), "OBJECT(\"./my file.OBJ\")"), runs[1].end());
  // The link gets the objects in the order of the sources, each name in quotes of its own so that
  // the space in "my file" does no harm. With no -EXE the program is called default.abs.
  EXPECT_EQ(runs[2][1], "\"./main.OBJ\",\"./my file.OBJ\"");
  EXPECT_EQ(runs[2][2], " TO \"./default.abs\"");
  // A parent equal to the child's id means that quillon started the tool itself, with no shell in
  // between.
  for (const std::string& parent : lines(readFile(scratch / "parents"))) EXPECT_EQ(parent, std::to_string(child));
}

TEST_F(QuillonStandInTest, WithoutFirstPathTheInstallationsBinFolderIsSearched) {
  const std::string bin = installation.root() + "/C51/BIN";
  // No -FIRSTPATH is passed in this test, so the path in runs[0][0] can only come from the
  // installation's root.
  fs::copy_file(standIn("c51.exe"), bin + "/c51.exe");
  fs::copy_file(standIn("standin-common.sh"), bin + "/standin-common.sh");
  writeFile(work / "main.c", "int main(void) { return 0; }\n");
  EXPECT_EQ(quillon(work.path(), {"main.c"}).code, 0);
  const std::vector<Args> runs = recordedRuns(record());
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0][0], bin + "/c51.exe");
}

TEST_F(QuillonStandInTest, RootWithBackslashesAndATrailingSeparatorFindsTheBinFolder) {
  // The registry may hold the root as Windows writes it: the bin folder is
  // still found, so C51's version is read and the tools run from there.
  const std::string bin = installation.root() + "/C51/BIN";
  fs::copy_file(standIn("c51.exe"), bin + "/c51.exe");
  fs::copy_file(standIn("standin-common.sh"), bin + "/standin-common.sh");
  writeFile(work / "main.c", "int main(void) { return 0; }\n");
  for (const char* end : {"\\", "/", "\\\\"}) {
    std::string root = installation.root() + end;
    // The separators inside the root are turned too, along with the appended one: /tmp/k with two
    // backslashes appended is stored as \tmp\k\\.
    for (char& c : root)
      if (c == '/') c = '\\';
    platform::RegistryWrite(keilKey(), "Path", root);
    // Without this the record would still hold the runs of the earlier rounds, and the count of 1
    // below would fail from the second round on.
    clearRecord();
    EXPECT_EQ(quillon(work.path(), {"main.c"}).code, 0) << root;
    const std::vector<Args> runs = recordedRuns(record());
    ASSERT_EQ(runs.size(), 1u) << root;
    EXPECT_EQ(runs[0][0], bin + "/c51.exe") << root;
  }
}

TEST_F(QuillonStandInTest, StandInMessagesBecomeRecords) {
  writeFile(work / "main.c", "int main(void) { return 0; }\n");
  set("STANDIN_MESSAGES", "1");
  Outcome run = quillon(work.path(), {"main.c", "-FIRSTPATH:" + standIns()});
  // One error is recorded, yet the code is 0: the exit code follows the status of the tool, not
  // the number of messages.
  EXPECT_EQ(run.code, 0);
  EXPECT_NE(run.out.find(summary(1, 1)), std::string::npos) << run.out;
  set("STANDIN_EXIT", "2");
  run = quillon(work.path(), {"main.c", "-FIRSTPATH:" + standIns()});
  EXPECT_EQ(run.code, 2);
  // STANDIN_MESSAGES is still set from the first run. The failed step adds nothing to the count
  // here because the tool left an error record, unlike the host compiler, whose failure is itself
  // counted.
  EXPECT_NE(run.out.find(summary(1, 1)), std::string::npos);
}

TEST_F(QuillonStandInTest, RefusedNamesEndBeforeAnyToolRuns) {
  struct Row {
    Args args;
    std::string character;
  } rows[] = {
      {{"a(1).c"}, "'('"},
      {{"main.c", "-Iinc;x"}, "';'"},
      {{"-LINK", "main.c", "-EXE:a,b"}, "','"},
      {{"main.c", "-O:o\"ut"}, "'\"'"},
      {{"-LLINK:p(1)", "main.c"}, "'('"},
  };
  writeFile(work / "main.c", "int main(void) { return 0; }\n");
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.args));
    Args args = row.args;
    args.push_back("-FIRSTPATH:" + standIns());
    const Outcome run = quillon(work.path(), args);
    EXPECT_EQ(run.code, 13);
    EXPECT_NE(run.err.find("the character " + row.character), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(record()));
  }
}

// The interrupt while the stand-in compiler sleeps: the message once, the
// stand-in's group ended, quillon ended by the disposition it started with;
// started with the interrupt ignored, it ignores it and compiles on.
TEST_F(QuillonStandInTest, InterruptEndsTheToolAndTheProgram) {
  writeFile(work / "main.c", "int main(void) { return 0; }\n");
  set("STANDIN_PRINT_LATER", "late\n");
  set("STANDIN_PID", scratch / "pid");
  const std::string message = "Interrupted exception: Compilation aborted\n";
  for (const bool ignored : {false, true}) {
    SCOPED_TRACE(ignored ? "interrupt ignored" : "default disposition");
    set("STANDIN_PAUSE", ignored ? "1" : "60");
    // The file of the previous round would end the wait below at once and give the id of a process
    // that is already gone.
    fs::remove(scratch / "pid");
    ScratchFolder streams;
    const pid_t child =
        start(work.path(), {"main.c", "-FIRSTPATH:" + standIns()}, streams / "out", streams / "err", ignored);
    for (int tries = 0; !fs::exists(scratch / "pid") && tries < 1000; ++tries)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(fs::exists(scratch / "pid"));
    const pid_t standIn = std::stoi(readFile(scratch / "pid"));
    // quillon notes the stand-in's group right after starting it; on a busy
    // machine the stand-in can write its file first.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(::kill(child, SIGINT), 0);
    const int code = finish(child);
    const std::string out = readFile(streams / "out");
    if (ignored) {
      EXPECT_EQ(code, 0);
      EXPECT_EQ(out.find(message), std::string::npos);
      EXPECT_NE(out.find("late"), std::string::npos);
      continue;
    }
    // Death by the signal itself, reported as 128 + 2 = 130, and not an ordinary exit.
    EXPECT_EQ(code, 128 + SIGINT);
    ASSERT_NE(out.find(message), std::string::npos) << out;
    // The second search starts one character after the first match, so finding nothing means that
    // the message was printed once.
    EXPECT_EQ(out.find(message, out.find(message) + 1), std::string::npos);
    EXPECT_TRUE(processEnds(standIn));
  }
}

}  // namespace
