// The tool runner through CProjectBuilder::RunTool: real child processes
// (small shell scripts written by each test, sleep, cat), a real pipe, real
// signals and process groups.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Converter/driver/tests/ToolTestUtil.h"
#include "ide/project/ProjectBuilder.h"
#include "ide/project/tests/BuildTestOutput.h"
#include "platform/Registry.h"

namespace ide {
namespace {

using tooltest::readFile;
using tooltest::writeFile;

// Each test gets its own scratch folder as project folder. The setup only points at project, out
// and token, so they must outlive any builder made from it.
class ToolRunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    project.SetProjectPath(scratch / "p.uv2");
    project.SetProjectFolder(scratch.path());
    setup.project = &project;
    setup.output = &out;
    setup.cancel = &token;
  }

  // A tool made of a shell script's body.
  std::string Tool(const std::string& body, const std::string& name = "tool") {
    // The script needs mode 0755 to be started directly. A second call with the same name replaces
    // the first script, as the table test does for each case.
    const std::string path = scratch / name;
    writeFile(path, "#!/bin/sh\n" + body + "\n", 0755);
    return path;
  }

  // A new builder for each run starts the counts afresh. They are copied to the fixture because
  // the builder ends with this function.
  int Run(const std::string& tool, CToolLineCollector& filter, bool keil = true, std::vector<std::string> args = {}) {
    CProjectBuilder builder(setup);
    const int result = builder.RunTool(tool, args, filter, keil);
    errors = builder.GetErrorCount();
    warnings = builder.GetWarningCount();
    return result;
  }

  tooltest::ScratchFolder scratch;
  // Puts the registry into a scratch file, so launcher settings written by a test stay there. It
  // must be declared after scratch, whose path it uses, as members are built in that order.
  tooltest::ScopedEnv registry{"NORVANE_REGISTRY", scratch / "registry.ini"};
  CPrjInfo project;
  test::RecordingOutput out;
  CBuildCancelToken token;
  BuildSetup setup;
  int errors = 0, warnings = 0;
};

TEST_F(ToolRunnerTest, VerdictFromErrorLinesExitCodesAndSignals) {
  struct Case {
    const char* name;
    const char* body;
    bool keil;
    int result, errors, warnings;
    std::vector<std::string> lines;
  };
  // A result of 1 means the run passed. An error line fails it even with exit code 0. Without one,
  // exit code 1 passes for a Keil tool but fails for an sdcc tool, while code 2 or a signal fails
  // a Keil tool and adds a line that says why.
  const Case cases[] = {
      {"warnings only", "echo '*** WARNING C280 IN LINE 4 OF A.C: x'\necho '*** WARNING L16: UNCALLED'\nexit 1", true, 1, 0,
       2, {"*** WARNING C280 IN LINE 4 OF A.C: x -> A.C:4", "*** WARNING L16: UNCALLED"}},
      {"error line, exit 0", "echo '*** ERROR C141 IN LINE 7 OF A.C: syntax'", true, 0, 1, 0,
       {"*** ERROR C141 IN LINE 7 OF A.C: syntax -> A.C:7"}},
      {"Keil exit 1 without an error line: warnings", "exit 1", true, 1, 0, 0, {}},
      {"Keil exit 2 without an error line", "echo 'C51 COMPILER'\nexit 2", true, 0, 1, 0,
       {"tool ended with exit code 2"}},
      {"sdcc tool exit 1 without an error line", "exit 1", false, 0, 1, 0, {"tool ended with exit code 1"}},
      {"signal", "kill -s TERM $$", true, 0, 1, 0, {"tool ended by signal 15"}},
      {"nothing written", "exit 0", true, 1, 0, 0, {}},
      {"last line without an end", "printf '*** ERROR L1: last'", true, 0, 1, 0, {"*** ERROR L1: last"}},
      {"empty and line-end-only lines", "printf '\\r\\n\\n\\r\\r\\ncompiling x\\r\\n'", true, 1, 0, 0, {"compiling x"}},
      {"a line split across two reads", "printf 'compil'\nsleep 0.2\nprintf 'ing x\\n'", true, 1, 0, 0,
       {"compiling x"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one recorder, so lines of the case before would otherwise be compared again.
    out.messages.clear();
    CToolOutputFilter filter;
    EXPECT_EQ(Run(Tool(c.body), filter, c.keil), c.result);
    EXPECT_EQ(errors, c.errors);
    EXPECT_EQ(warnings, c.warnings);
    EXPECT_EQ(out.Lines(), c.lines);
  }
}

TEST_F(ToolRunnerTest, AToolThatCannotStartIsAnErrorLine) {
  CToolOutputFilter filter;
  EXPECT_EQ(Run(scratch / "nothere", filter), 0);
  // The message gives just the file name, without the folder.
  EXPECT_EQ(out.Lines(), std::vector<std::string>{"Cannot start nothere: No such file or directory"});
  EXPECT_EQ(errors, 1);
  out.messages.clear();
  // The .exe file is a script that could run by itself, so the failure shows that its extension
  // sends it through the launcher.
  ASSERT_TRUE(platform::RegistryWrite("Software\\Norvane\\Tools", "ExeLauncher", "norvane-no-launcher"));
  EXPECT_EQ(Run(Tool("exit 0", "c51.exe"), filter), 0);
  EXPECT_EQ(out.Lines(), std::vector<std::string>{"Cannot start c51.exe: the launcher norvane-no-launcher was not found"});
}

TEST_F(ToolRunnerTest, ToolsStartInTheProjectFolderWithNoInput) {
  CSdccOutputFilter filter("sdcc");
  // Prints the working folder and what standard input is connected to. The final cat ends at once
  // because /dev/null has nothing to read.
  EXPECT_EQ(Run(Tool("pwd\nreadlink /proc/self/fd/0\ncat"), filter, false), 1);
  EXPECT_EQ(out.Lines(), (std::vector<std::string>{scratch.path(), "/dev/null"}));
}

TEST_F(ToolRunnerTest, ExeToolsGoThroughTheLauncher) {
  const std::string launcher = Tool("echo \"launched $*\"", "launcher");
  ASSERT_TRUE(platform::RegistryWrite("Software\\Norvane\\Tools", "ExeLauncher", launcher));
  CSdccOutputFilter filter("sdcc");
  // The capital extension counts as well. Exit code 9 would show if the tool ran directly; the
  // launcher only echoes its arguments, the tool's path first, and ends with 0.
  const std::string tool = Tool("exit 9", "A51.EXE");
  EXPECT_EQ(Run(tool, filter, true, {"@command.txt"}), 1);
  EXPECT_EQ(out.Lines(), std::vector<std::string>{"launched " + tool + " @command.txt"});
}

TEST_F(ToolRunnerTest, KeptLinesArriveInBatchesWhileTheToolRuns) {
  CToolOutputFilter filter;
  // The pauses let the three slow lines arrive singly, and the 10000 fast ones follow, 10003 in
  // all. Four batches are thus the least possible: three slow ones and at least one block.
  EXPECT_EQ(Run(Tool("i=0\nwhile [ $i -lt 3 ]; do echo \"compiling $i\"; sleep 0.2; i=$((i+1)); done\n"
                     "yes 'linking' | head -n 10000"),
                filter),
            1);
  const std::vector<std::string> lines = out.Lines();
  ASSERT_EQ(lines.size(), 10003u);
  EXPECT_EQ(lines[0], "compiling 0");
  EXPECT_EQ(lines[2], "compiling 2");
  EXPECT_GE(out.batches, 4);  // each slow line on its own, the fast ones in blocks
}

TEST_F(ToolRunnerTest, AHundredMegabytesWithoutALineEndAreCutAndEnd) {
  CSdccOutputFilter filter("sdcc");
  // The zero bytes come out as blanks. Only the first kMaxLine characters are kept and the rest of
  // the line is dropped, so endless output does not become more lines.
  EXPECT_EQ(Run(Tool("head -c 100000000 /dev/zero"), filter, false), 1);
  ASSERT_EQ(out.messages.size(), 1u);
  EXPECT_EQ(out.messages[0].text, std::string(CLineSplitter::kMaxLine, ' '));
}

TEST_F(ToolRunnerTest, AProgramLeftHoldingThePipeIsEndedWithTheGroup) {
  const std::string pidFile = scratch / "left.pid";
  CToolOutputFilter filter;
  const auto start = std::chrono::steady_clock::now();
  // The script ends at once, but its sleep still holds the pipe. Waiting for the pipe to close
  // would take 30 seconds, so staying below 20 shows that the run ended the group itself.
  EXPECT_EQ(Run(Tool("sleep 30 &\necho $! > '" + pidFile + "'\necho 'compiling left'"), filter), 1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  const pid_t left = std::stoi(readFile(pidFile));
  EXPECT_TRUE(tooltest::processEnds(left));
  EXPECT_EQ(out.Lines(), std::vector<std::string>{"compiling left"});
}

TEST_F(ToolRunnerTest, StopEndsAHangingToolAndItsGroup) {
  const std::string pidFile = scratch / "hang.pid";
  // Made here instead of in Run(), because the second thread has to call Cancel() on the same
  // builder.
  CProjectBuilder builder(setup);
  std::thread stopper([&] {
    while (!std::filesystem::exists(pidFile)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The pid file shows that the tool is running; this pause gives it time to write its line
    // before the stop.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    builder.Cancel();
    builder.Cancel();
  });
  CToolOutputFilter filter;
  const auto start = std::chrono::steady_clock::now();
  // The pid is written under another name and then moved, so the waiting thread cannot see the
  // file before it is complete. The final wait keeps the shell alive until it is stopped.
  const int result = builder.RunTool(Tool("sleep 60 &\necho $! > '" + pidFile + ".tmp'\nmv '" + pidFile + ".tmp' '" +
                                          pidFile + "'\necho 'compiling'\nwait"),
                                     {}, filter, true);
  stopper.join();
  EXPECT_EQ(result, 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  EXPECT_TRUE(tooltest::processEnds(std::stoi(readFile(pidFile))));
  const std::vector<std::string> lines = out.Lines();
  // Two calls of Cancel() must give one message, and the line written before the stop must not be
  // lost.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Cancelled by user..."), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "compiling"), 1);
}

}  // namespace
}  // namespace ide
