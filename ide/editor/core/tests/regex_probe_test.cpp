// The regex-probe tool: its output lines, exit status, error report, the
// substitution, the program dump and the plain search.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "ide/editor/core/tests/BufferTestUtil.h"

namespace {

// Runs the regex-probe program as a child process and checks its exit status and printed text.
// Input and output go through files in a temporary folder. The status is 0 for a match, 1 for none
// and 2 for an error, and it stays -1 if the child could not be started or did not exit normally.
struct ProbeRun {
  int status = -1;
  std::string out;
};

ProbeRun Probe(std::vector<std::string> args, const std::string& input) {
  TempFolder folder;
  std::string in = folder.File("in"), out = folder.File("out");
  WriteBytes(in, input);
  args.insert(args.begin(), REGEX_PROBE_PATH);
  pid_t pid = fork();
  if (pid == 0) {
    int i = open(in.c_str(), O_RDONLY), o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(i, 0);
    dup2(o, 1);
    // Standard error goes to the same file, so error reports can be compared too.
    dup2(o, 2);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    // execv needs a null pointer after the last argument.
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached only if execv fails; _exit ends the child without running the test program's exit
    // handlers.
    _exit(127);
  }
  ProbeRun run;
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.status = WEXITSTATUS(status);
  run.out = ReadBytes(out);
  return run;
}

TEST(RegexProbe, PrintsMatches) {
  ProbeRun r = Probe({"b+"}, "abbc\nxyz\r\nbb\n");
  EXPECT_EQ(r.status, 0);
  // Line from 1, start from 0, length, then the text.
  EXPECT_EQ(r.out, "1:1:2:bb\n3:0:2:bb\n");
}

TEST(RegexProbe, NoMatchAndErrors) {
  EXPECT_EQ(Probe({"q"}, "abc\n").status, 1);
  ProbeRun bad = Probe({"a**"}, "");
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.out, "regex-probe: error 17: nested *?+\n");
  EXPECT_EQ(Probe({}, "").status, 2);
}

TEST(RegexProbe, SubstituteIgnoreCaseAndUnescape) {
  EXPECT_EQ(Probe({"--sub", "\\1-&", "(a+)b"}, "aab\n").out, "1:0:3:aab:aa-aab\n");
  EXPECT_EQ(Probe({"-i", "AB"}, "xaB\n").out, "1:1:2:aB\n");
  // A tab in the match is printed as \x09.
  EXPECT_EQ(Probe({"--unescape", "a\\tb"}, "a\tb\n").out, "1:0:3:a\\x09b\n");
}

TEST(RegexProbe, DumpAndPlain) {
  ProbeRun d = Probe({"--dump", "ab*c"}, "");
  // The empty input has no match, hence 1 although the dump succeeded.
  EXPECT_EQ(d.status, 1);
  EXPECT_NE(d.out.find("start character a, anchored no"), std::string::npos) << d.out;
  EXPECT_NE(d.out.find("STAR"), std::string::npos);
  EXPECT_EQ(Probe({"--plain", "-w", "in"}, "pin in\n").out, "1:4:2:in\n");
  EXPECT_EQ(Probe({"--plain", "a.b"}, "axb a.b\n").out, "1:4:3:a.b\n");
}

}  // namespace
