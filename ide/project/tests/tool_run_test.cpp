// A user tool's run: real programs (printf, sh, sleep) as the tools, the
// lines compared with what a shell gives.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "ide/project/ToolRun.h"
#include "ide/project/tests/TestHelpers.h"

namespace ide {
namespace {

// Runs a tool to its end and collects its lines.
struct Collected {
  // Guards lines and done, which the callbacks of a run change while the test waits.
  std::mutex m;
  std::condition_variable cv;
  std::vector<std::string> lines;
  // A count instead of a flag, so a test can also check that the end was reported exactly once.
  int done = 0;
  // The predicate catches an end reported before the wait began. After 20 seconds the result is
  // false, so a hanging tool fails the test. The tests then read lines without the lock, which
  // relies on no batch coming after the end.
  bool Wait() {
    std::unique_lock<std::mutex> lock(m);
    return cv.wait_for(lock, std::chrono::seconds(20), [&] { return done > 0; });
  }
};

// The callbacks keep references to c and run, so both must live until the end has been reported.
bool StartTool(CToolRun& run, const std::string& command, bool background, Collected& c, std::string& error) {
  return run.Start(
      MakeUserToolRequest("tool", command, background),
      [&c, &run](std::vector<std::string> lines) {
        {
          std::lock_guard<std::mutex> lock(c.m);
          c.lines.insert(c.lines.end(), lines.begin(), lines.end());
        }
        // Acknowledges the batch, without which the next one is held back. The lock is already
        // released here.
        run.Consumed();
      },
      [&c] {
        std::lock_guard<std::mutex> lock(c.m);
        ++c.done;
        c.cv.notify_all();
      },
      error);
}

TEST(ToolRun, PrintfGivesTheLinesAShellGives) {
  CToolRun run;
  Collected c;
  std::string error;
  // The quotes must group words as a shell does: printf gets the format, then a b as one argument,
  // then c, and repeats the format for each.
  ASSERT_TRUE(StartTool(run, "/usr/bin/printf '%s\\n' \"a b\" c", true, c, error)) << error;
  ASSERT_TRUE(c.Wait());
  std::string shell = test::RunCommand("printf '%s\\n' \"a b\" c");
  std::vector<std::string> expected;
  std::size_t at = 0;
  // Cuts at each line end and drops it. For "a b\nc\n" the ends are at 3 and 5, so at finishes at
  // 6, the size, and no empty entry follows.
  while (at < shell.size()) {
    std::size_t end = shell.find('\n', at);
    expected.push_back(shell.substr(at, end - at));
    at = end + 1;
  }
  EXPECT_EQ(c.lines, expected);
  EXPECT_EQ(c.lines, (std::vector<std::string>{"a b", "c"}));
  EXPECT_EQ(c.done, 1);
}

TEST(ToolRun, LineEndsAndTheLastLine) {
  // A carriage return before the line end is dropped, blank lines are kept, and a last line
  // without an end still counts. No output gives no lines, not one empty line.
  struct Case {
    const char* text;  // printf's format
    std::vector<std::string> lines;
  } cases[] = {
      {"one\\r\\ntwo\\nthree", {"one", "two", "three"}},
      {"\\n\\nx\\n", {"", "", "x"}},
      {"no end", {"no end"}},
      {"", {}},
  };
  for (const Case& k : cases) {
    CToolRun run;
    Collected c;
    std::string error;
    ASSERT_TRUE(StartTool(run, std::string("/usr/bin/printf \"") + k.text + "\"", true, c, error)) << error;
    ASSERT_TRUE(c.Wait());
    EXPECT_EQ(c.lines, k.lines) << k.text;
  }
}

TEST(ToolRun, AForegroundToolWritesNothingAndStderrJoinsABackgroundOne) {
  {
    CToolRun run;
    Collected c;
    std::string error;
    ASSERT_TRUE(StartTool(run, "/bin/sh -c \"echo out; echo err >&2\"", false, c, error)) << error;
    // The end is reported for a foreground tool too, though its output is not.
    ASSERT_TRUE(c.Wait());
    EXPECT_TRUE(c.lines.empty());
  }
  CToolRun run;
  Collected c;
  std::string error;
  ASSERT_TRUE(StartTool(run, "/bin/sh -c \"echo out; echo err >&2\"", true, c, error)) << error;
  ASSERT_TRUE(c.Wait());
  EXPECT_EQ(c.lines, (std::vector<std::string>{"out", "err"}));
}

TEST(ToolRun, AToolThatCannotStartSaysWhy) {
  // An absolute path, a bare name and a relative path, none of which can be run. Start() itself
  // returns false, so there is no end to wait for.
  struct Case {
    const char* command;
  } cases[] = {{"/no/such/tool -x"}, {"no-such-tool-xyz"}, {"./relative"}};
  for (const Case& k : cases) {
    CToolRun run;
    Collected c;
    std::string error;
    EXPECT_FALSE(StartTool(run, k.command, true, c, error));
    // Searching backwards from position 0 can match only there, which makes this a test of the
    // prefix.
    EXPECT_EQ(error.rfind("Cannot run tool: ", 0), 0u) << error;
  }
}

TEST(ToolRun, StopEndsAToolThatNeverEnds) {
  CToolRun run;
  Collected c;
  std::string error;
  // Both sleeps inherit the shell's output, so ending the shell alone would leave it open for 1000
  // seconds, far beyond the limit of Wait().
  ASSERT_TRUE(StartTool(run, "/bin/sh -c \"sleep 1000 & sleep 1000\"", true, c, error)) << error;
  run.Stop();
  ASSERT_TRUE(c.Wait());
  EXPECT_TRUE(run.Finished());
}

// Many lines come in batches of at most kBatchLines, each after the one
// before was consumed, and none is lost.
TEST(ToolRun, BatchesWaitForTheReceiver) {
  CToolRun run;
  Collected c;
  std::size_t largest = 0;
  int outstanding = 0, most = 0;
  std::string error;
  // Not started through StartTool, because this receiver also measures the size of each batch.
  ASSERT_TRUE(run.Start(
      MakeUserToolRequest("seq", "seq 50000", true),
      [&](std::vector<std::string> lines) {
        {
          std::lock_guard<std::mutex> lock(c.m);
          largest = std::max(largest, lines.size());
          most = std::max(most, ++outstanding);
          c.lines.insert(c.lines.end(), lines.begin(), lines.end());
          --outstanding;
        }
        run.Consumed();
      },
      [&c] {
        std::lock_guard<std::mutex> lock(c.m);
        ++c.done;
        c.cv.notify_all();
      },
      error)) << error;
  ASSERT_TRUE(c.Wait());
  ASSERT_EQ(c.lines.size(), 50000u);
  EXPECT_EQ(c.lines.back(), "50000");
  EXPECT_LE(largest, CToolRun::kBatchLines);
  EXPECT_EQ(most, 1);
}

TEST(ToolRun, ALongLineWithoutAnEndIsCut) {
  CToolLineSplitter s;
  std::vector<std::string> lines;
  // Two chunks exceed the limit by two characters. With a limit of 1000 each has 501: the first is
  // held back, the second completes a line of 1000, and Flush() gives the remaining 2.
  std::string chunk(CToolLineSplitter::kMaxLine / 2 + 1, 'x');
  s.Feed(chunk.data(), chunk.size(), lines);
  EXPECT_TRUE(lines.empty());
  s.Feed(chunk.data(), chunk.size(), lines);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].size(), CToolLineSplitter::kMaxLine);
  s.Flush(lines);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].size(), 2u);
}

}  // namespace
}  // namespace ide
