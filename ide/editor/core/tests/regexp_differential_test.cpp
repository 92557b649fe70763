// A seeded differential test of the regular-expression engine against GNU grep -E and
// sed -E (C locale) on random patterns of the common dialect: literals over a
// small alphabet, ".", bracket sets, groups, alternation, "*", "+" and "?"
// on pieces that cannot match the empty string, "^" first and "$" last.
// Both must agree on whether each subject line matches, and on where the
// match starts: the backtracking engine takes the first alternative that
// succeeds and grep the longest, but both start at the leftmost position
// where any match exists, so only the match lengths may differ. grep gives
// the matching lines (-n), sed marks each line's first match start with "#".
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "ide/editor/core/EditorCore.h"

namespace {

// Runs a program with an argument vector (no shell), its standard output
// into a string; returns false when it cannot be started.
bool RunProgram(const std::vector<std::string>& argv, std::string& out, int& status) {
  char tmpl[] = "/tmp/regexp-diff-XXXXXX";
  int fd = mkstemp(tmpl);
  if (fd < 0) return false;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(fd, 1);
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, 2);
    setenv("LC_ALL", "C", 1);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  close(fd);
  if (pid < 0 || waitpid(pid, &status, 0) != pid) {
    unlink(tmpl);
    return false;
  }
  std::ifstream in(tmpl, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  unlink(tmpl);
  return WIFEXITED(status) && WEXITSTATUS(status) != 127;
}

class PatternMaker {
 public:
  explicit PatternMaker(uint32_t seed) : m_rng(seed) {}

  std::string Pattern() {
    std::string p;
    if (Chance(5)) p += '^';
    p += Alternatives(0);
    if (Chance(5)) p += '$';
    return p;
  }

  std::string Subject() {
    static const char kLetters[] = "abcx";
    int n = Range(0, 12);
    std::string s;
    for (int i = 0; i < n; ++i) s += kLetters[Range(0, 3)];
    return s;
  }

 private:
  int Range(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }
  bool Chance(int oneIn) { return Range(1, oneIn) == 1; }

  std::string Alternatives(int depth) {
    std::string p = Sequence(depth);
    while (depth < 2 && Chance(4)) p += "|" + Sequence(depth);
    return p;
  }

  // One or more pieces; every piece here has width, so it can be repeated.
  std::string Sequence(int depth) {
    std::string p;
    int n = Range(1, 3);
    for (int i = 0; i < n; ++i) {
      p += Atom(depth);
      switch (Range(0, 5)) {
        case 0: p += '*'; break;
        case 1: p += '+'; break;
        case 2: p += '?'; break;
        default: break;
      }
    }
    return p;
  }

  std::string Atom(int depth) {
    switch (Range(0, 7)) {
      case 0: return ".";
      case 1: {
        static const char* kSets[] = {"[ab]", "[^a]", "[a-c]", "[^bc]", "[xa]"};
        return kSets[Range(0, 4)];
      }
      case 2:
        if (depth < 2) return "(" + Alternatives(depth + 1) + ")";
        return "a";
      default: {
        static const char kLetters[] = "abcx";
        return std::string(1, kLetters[Range(0, 3)]);
      }
    }
  }

  std::mt19937 m_rng;
};

// A piece repeated by "*" or "+" must have width in our engine; a group
// whose alternatives all carry "?" or "*" pieces only would not. Such
// patterns give error 16 here and are valid ERE, so they are left out.
bool CompilesHere(const std::string& pattern) {
  CRegExpProgram program;
  return program.Compile(pattern.c_str());
}

TEST(RegExpDifferential, AgreesWithGrepAndSed) {
  std::string probe;
  int status = 0;
  if (!RunProgram({"grep", "--version"}, probe, status) || !RunProgram({"sed", "--version"}, probe, status))
    GTEST_SKIP() << "grep or sed is not installed";
  PatternMaker maker(20261219);
  char subjectsPath[] = "/tmp/regexp-subjects-XXXXXX";
  int fd = mkstemp(subjectsPath);
  ASSERT_GE(fd, 0);
  close(fd);
  int compared = 0, lines = 0;
  for (int round = 0; round < 250; ++round) {
    std::string pattern = maker.Pattern();
    if (!CompilesHere(pattern)) continue;
    std::vector<std::string> subjects;
    for (int i = 0; i < 30; ++i) subjects.push_back(maker.Subject());
    {
      std::ofstream out(subjectsPath, std::ios::binary | std::ios::trunc);
      for (const std::string& s : subjects) out << s << '\n';
    }
    std::string grepOut, sedOut;
    ASSERT_TRUE(RunProgram({"grep", "-nE", "--", pattern, subjectsPath}, grepOut, status));
    ASSERT_TRUE(RunProgram({"sed", "-E", "s/" + pattern + "/#&/", subjectsPath}, sedOut, status));
    std::vector<bool> grepMatched(subjects.size(), false);
    std::istringstream grepLines(grepOut);
    for (std::string line; std::getline(grepLines, line);) {
      size_t colon = line.find(':');
      int number = std::atoi(line.substr(0, colon).c_str());
      if (number >= 1 && number <= static_cast<int>(subjects.size())) grepMatched[number - 1] = true;
    }
    std::vector<std::string> sedLines;
    std::istringstream sedStream(sedOut);
    for (std::string line; std::getline(sedStream, line);) sedLines.push_back(line);
    ASSERT_EQ(sedLines.size(), subjects.size()) << pattern;
    CRegExp re(pattern.c_str(), false);
    for (size_t i = 0; i < subjects.size(); ++i) {
      SCOPED_TRACE("pattern '" + pattern + "' subject '" + subjects[i] + "'");
      bool found = re.Match(subjects[i].c_str());
      EXPECT_EQ(found, grepMatched[i]);
      size_t mark = sedLines[i].find('#');
      EXPECT_EQ(found, mark != std::string::npos);
      if (found && mark != std::string::npos) {
        EXPECT_EQ(re.MatchStart(0), static_cast<int>(mark));
      }
      ++lines;
    }
    ++compared;
  }
  unlink(subjectsPath);
  EXPECT_GT(compared, 150);
  RecordProperty("patterns", compared);
  RecordProperty("lines", lines);
}

}  // namespace
