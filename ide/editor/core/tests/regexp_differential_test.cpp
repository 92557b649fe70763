// A seeded differential test of the regular-expression engine against GNU grep -E and
// sed -E (C locale) on random patterns of the common dialect: literals over a
// small alphabet with "_" and a blank, escaped special characters, ".",
// bracket sets, groups, alternation, a word's start and end ("\<", "\>"),
// "*", "+" and "?" on pieces that cannot match the empty string, "^" first
// and "$" last; the subjects hold the same characters.
// Both must agree on whether each subject line matches, and on where the
// match starts: the backtracking engine takes the first alternative that
// succeeds and grep the longest, but both start at the leftmost position
// where any match exists. grep gives the matching lines (-n), sed marks each
// line's first match start with "#". For patterns without "|" and "?" the
// greedy repetitions give the longest match too, so there the whole
// substitution must agree: sed's "s/PATTERN/{TEMPLATE}/" with a template
// of "&", "\1" to "\9" (up to the group count), escapes and letters equals
// the line's text before the match, "{", Substitute, "}" and the text after
// it, which checks the span and every group used. The same runs again
// ignoring case, as the IDE's searches do: pattern and subject upper-cased
// and ignore case set here, grep -i and sed's "I" flag on the subjects as
// they are, with lower- and upper-case letters mixed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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

  // Letters, "_" and blanks (word and non-word characters), now and then
  // one of the characters the patterns escape.
  std::string Subject(bool mixedCase) {
    static const char kLetters[] = "abcx_ ABCX";
    static const char kSpecials[] = ".*+?()[^$";
    int n = Range(0, 12);
    std::string s;
    for (int i = 0; i < n; ++i)
      s += Chance(8) ? kSpecials[Range(0, 8)] : kLetters[Range(0, mixedCase ? 9 : 5)];
    return s;
  }

  // A substitution template for a pattern with `groups` groups.
  std::string Template(int groups) {
    std::string t;
    int n = Range(1, 4);
    for (int i = 0; i < n; ++i) {
      switch (Range(0, 5)) {
        case 0: t += "&"; break;
        case 1: t += "-"; break;
        case 2: t += Chance(2) ? "\\&" : "\\\\"; break;  // an escaped & or backslash
        default:
          if (groups > 0) t += "\\" + std::to_string(Range(1, groups));
          else t += "&";
          break;
      }
    }
    return t;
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
  // A word's start or end ("\<", "\>") may stand before a piece, never
  // repeated.
  std::string Sequence(int depth) {
    std::string p;
    int n = Range(1, 3);
    for (int i = 0; i < n; ++i) {
      if (Chance(8)) p += Chance(2) ? "\\<" : "\\>";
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
      case 3: {
        static const char* kEscaped[] = {"\\.", "\\*", "\\+", "\\?", "\\(", "\\)", "\\[", "\\^", "\\$"};
        if (Chance(2)) return kEscaped[Range(0, 8)];
        return "_";
      }
      default: {
        static const char kLetters[] = "abcx ";
        return std::string(1, kLetters[Range(0, 4)]);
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

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

struct DifferentialCounts {
  int compared = 0;  // patterns run
  int lines = 0;     // subject lines compared
  int spans = 0;     // lines whose substitution was compared
};

// One run of `rounds` patterns with 30 subjects each, in one case mode.
void CompareWithGrepAndSed(PatternMaker& maker, bool ignoreCase, int rounds, DifferentialCounts& counts) {
  char subjectsPath[] = "/tmp/regexp-subjects-XXXXXX";
  int fd = mkstemp(subjectsPath);
  ASSERT_GE(fd, 0);
  close(fd);
  int status = 0;
  for (int round = 0; round < rounds; ++round) {
    const std::string pattern = maker.Pattern();
    const std::string searched = ignoreCase ? Upper(pattern) : pattern;
    if (!CompilesHere(searched)) continue;
    const bool spansAgree = pattern.find_first_of("|?") == std::string::npos;
    int groups = 0;  // the "(" not escaped
    for (size_t k = 0; k < pattern.size(); ++k) {
      if (pattern[k] == '\\') ++k;
      else if (pattern[k] == '(') ++groups;
    }
    const std::string templ = maker.Template(groups < 9 ? groups : 9);
    std::vector<std::string> subjects;
    for (int i = 0; i < 30; ++i) subjects.push_back(maker.Subject(ignoreCase));
    {
      std::ofstream out(subjectsPath, std::ios::binary | std::ios::trunc);
      for (const std::string& s : subjects) out << s << '\n';
    }
    const std::string flags = ignoreCase ? "I" : "";
    std::string grepOut, sedOut, sedSubOut;
    ASSERT_TRUE(RunProgram({"grep", ignoreCase ? "-nEi" : "-nE", "--", pattern, subjectsPath}, grepOut, status));
    ASSERT_TRUE(RunProgram({"sed", "-E", "s/" + pattern + "/#&/" + flags, subjectsPath}, sedOut, status));
    ASSERT_TRUE(RunProgram({"sed", "-E", "s/" + pattern + "/{" + templ + "}/" + flags, subjectsPath}, sedSubOut, status));
    std::vector<bool> grepMatched(subjects.size(), false);
    std::istringstream grepLines(grepOut);
    for (std::string line; std::getline(grepLines, line);) {
      size_t colon = line.find(':');
      int number = std::atoi(line.substr(0, colon).c_str());
      if (number >= 1 && number <= static_cast<int>(subjects.size())) grepMatched[number - 1] = true;
    }
    std::vector<std::string> sedLines, sedSubLines;
    std::istringstream sedStream(sedOut), sedSubStream(sedSubOut);
    for (std::string line; std::getline(sedStream, line);) sedLines.push_back(line);
    for (std::string line; std::getline(sedSubStream, line);) sedSubLines.push_back(line);
    ASSERT_EQ(sedLines.size(), subjects.size()) << pattern;
    ASSERT_EQ(sedSubLines.size(), subjects.size()) << pattern << " template " << templ;
    CRegExp re(searched.c_str(), ignoreCase);
    for (size_t i = 0; i < subjects.size(); ++i) {
      const std::string subject = ignoreCase ? Upper(subjects[i]) : subjects[i];
      SCOPED_TRACE("pattern '" + searched + "' subject '" + subject + "' template '" + templ + "'" +
                   (ignoreCase ? " ignoring case" : ""));
      const bool found = re.Match(subject.data(), subject.size(), 0);
      EXPECT_EQ(found, grepMatched[i]);
      const size_t mark = sedLines[i].find('#');
      EXPECT_EQ(found, mark != std::string::npos);
      if (found && mark != std::string::npos) {
        EXPECT_EQ(re.MatchStart(0), static_cast<int>(mark));
      }
      ++counts.lines;
      if (!found || !spansAgree) continue;
      const size_t start = static_cast<size_t>(re.MatchStart(0));
      const std::string ours = subject.substr(0, start) + "{" + re.Substitute(templ.c_str()) + "}" +
                               subject.substr(start + static_cast<size_t>(re.MatchLength(0)));
      EXPECT_EQ(ours, ignoreCase ? Upper(sedSubLines[i]) : sedSubLines[i]);
      ++counts.spans;
    }
    ++counts.compared;
  }
  unlink(subjectsPath);
}

TEST(RegExpDifferential, AgreesWithGrepAndSed) {
  std::string probe;
  int status = 0;
  if (!RunProgram({"grep", "--version"}, probe, status) || !RunProgram({"sed", "--version"}, probe, status))
    GTEST_SKIP() << "grep or sed is not installed";
  PatternMaker maker(20261219);
  for (const bool ignoreCase : {false, true}) {
    SCOPED_TRACE(ignoreCase ? "ignoring case" : "matching case");
    DifferentialCounts counts;
    CompareWithGrepAndSed(maker, ignoreCase, 250, counts);
    EXPECT_GT(counts.compared, 150);
    EXPECT_GT(counts.spans, 500);
    const std::string mode = ignoreCase ? "ignore_case_" : "";
    RecordProperty(mode + "patterns", counts.compared);
    RecordProperty(mode + "lines", counts.lines);
    RecordProperty(mode + "spans", counts.spans);
  }
}

}  // namespace
