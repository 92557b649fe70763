// The block search of the regular expressions (CRegExp::MatchLine): it
// must find exactly the lines, match starts and lengths that one Match per
// line finds, although it passes over the lines without the literal it
// scans for; and the line bounds: a last line without a line feed, no line
// after a final one, a CR dropped before a line feed, starts in mid-block.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ide/editor/core/EditorCore.h"

namespace {

struct SLineHit {
  size_t line;  // offset of the line in the block
  size_t contentEnd;
  int start;
  int length;
  friend bool operator==(const SLineHit&, const SLineHit&) = default;
};

// Every hit of MatchLine over the block, from its start.
std::vector<SLineHit> BlockHits(CRegExp& re, const std::string& block, bool dropCR) {
  std::vector<SLineHit> hits;
  size_t contentEnd = 0;
  for (long at = 0; (at = re.MatchLine(block.data(), block.size(), static_cast<size_t>(at), contentEnd, dropCR)) >= 0;
       at = static_cast<long>(contentEnd) + 1) {
    hits.push_back({static_cast<size_t>(at), contentEnd, re.MatchStart(0), re.MatchLength(0)});
    // A dropped CR stands between the content and its line feed.
    if (dropCR && contentEnd < block.size() && block[contentEnd] == '\r') ++contentEnd;
  }
  return hits;
}

// The same found by one Match call per line.
std::vector<SLineHit> LineByLineHits(CRegExp& re, const std::string& block, bool dropCR) {
  std::vector<SLineHit> hits;
  for (size_t line = 0; line < block.size();) {
    size_t nl = block.find('\n', line);
    size_t end = nl == std::string::npos ? block.size() : nl;
    size_t content = dropCR && end > line && block[end - 1] == '\r' ? end - 1 : end;
    if (re.Match(block.data() + line, content - line, 0))
      hits.push_back({line, content, re.MatchStart(0), re.MatchLength(0)});
    if (nl == std::string::npos) break;
    line = nl + 1;
  }
  return hits;
}

// Patterns of every search plan: a lead literal, a literal after an
// unbounded part, several literals, an anchored literal, an anchor alone,
// no literal, a first set, alternatives, word tests, ignore case, a literal
// whose neighbours are sets.
struct SPattern {
  const char* text;
  bool ignoreCase;
};
constexpr SPattern kPatterns[] = {
    {"ab", false},        {"a[bc]*ca", false},   {"[a-c]*_b", false}, {"b.*c.*a", false}, {"^ab", false},
    {"^[ab]+$", false},   {"^$", false},         {"[bc]+", false},    {"(ab|ca)c", false}, {"\\<ab", false},
    {"ca\\>", false},     {"AB", true},          {"^C[AB]", true},    {"a_?c", false},     {"c$", false},
    {"x*", false},        {"(a)(b)c", false},    {"abcabcab", false}, {"b\r", false},  {"_\r*c", false},
    // Literals with a one-character neighbour every match gives them.
    {"[ab]+_c", false},   {"a[bc]", false},      {"[^a]b", false},    {"_[^c]+", false},   {"b[ \r]", false},
    {"[a_]c[b_]+", false}, {"[AB]+_C", true},    {"^a[bc]", false},
};

TEST(RegExpLines, EqualsOneMatchPerLine) {
  uint32_t seed = 58;
  auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
  const char kAlphabet[] = "abc_ \r";
  for (int round = 0; round < 200; ++round) {
    std::string block;
    const int lines = 1 + static_cast<int>(next() % 12);
    for (int l = 0; l < lines; ++l) {
      const int width = static_cast<int>(next() % 9);
      for (int i = 0; i < width; ++i) block += kAlphabet[next() % (sizeof kAlphabet - 1)];
      if (l + 1 < lines || next() % 2 == 0) block += '\n';
    }
    for (const SPattern& p : kPatterns) {
      for (bool dropCR : {false, true}) {
        CRegExp re(p.text, p.ignoreCase);
        ASSERT_EQ(re.ErrorCode(), 0) << p.text;
        std::vector<SLineHit> expected = LineByLineHits(re, block, dropCR);
        std::vector<SLineHit> got = BlockHits(re, block, dropCR);
        ASSERT_EQ(got, expected) << "pattern " << p.text << " dropCR " << dropCR << " block \"" << block << "\"";
      }
    }
  }
}

struct SBoundsCase {
  const char* pattern;
  const char* block;
  size_t from;
  bool dropCR;
  long line;  // -1: none
  size_t contentEnd;
  int start;
};

constexpr SBoundsCase kBoundsCases[] = {
    {"b", "a\nxb\nb", 0, false, 2, 4, 1},        // the first line holding the literal
    {"b", "a\nxb\nb", 5, false, 5, 6, 0},        // from a later line on
    {"b", "a\nxb", 2, false, 2, 4, 1},           // a last line without a line feed
    {"^$", "a\n", 0, false, -1, 0, 0},           // a final line feed starts no line
    {"^$", "a\n\nb", 0, false, 2, 2, 0},
    {"c$", "abc\r\nc", 0, true, 0, 3, 2},        // the CR is not part of the line
    {"c$", "abc\r\nc", 0, false, 5, 6, 0},       // ... unless asked
    {"^#define", "x #define\n#define A", 0, false, 10, 19, 0},  // the anchored literal mid-line is passed over
    {"^#define", "x #define", 0, false, -1, 0, 0},
    {"a\nb", "a\nb", 0, false, -1, 0, 0},        // a literal with a line feed spans no line
    {"zz", "abc\nabc", 0, false, -1, 0, 0},
    {"b", "ab", 3, false, -1, 0, 0},             // a start past the block
    {"b", "", 0, false, -1, 0, 0},
};

TEST(RegExpLines, LineBounds) {
  for (const SBoundsCase& c : kBoundsCases) {
    CRegExp re(c.pattern, false);
    const std::string block = c.block;
    size_t contentEnd = 0;
    const long line = re.MatchLine(block.data(), block.size(), c.from, contentEnd, c.dropCR);
    EXPECT_EQ(line, c.line) << c.pattern << " in \"" << c.block << "\"";
    if (line >= 0 && c.line >= 0) {
      EXPECT_EQ(contentEnd, c.contentEnd) << c.pattern << " in \"" << c.block << "\"";
      EXPECT_EQ(re.MatchStart(0), c.start) << c.pattern << " in \"" << c.block << "\"";
    }
  }
}

TEST(RegExpLines, SubMatchesCountFromTheLine) {
  CRegExp re("(b+)(c)", false);
  const std::string block = "abc\nxxabbc\n";
  size_t contentEnd = 0;
  ASSERT_EQ(re.MatchLine(block.data(), block.size(), 4, contentEnd), 4);
  EXPECT_EQ(re.MatchStart(1), 3);
  EXPECT_EQ(re.MatchText(1), "bb");
  EXPECT_EQ(re.Substitute("<\\2\\1>"), "<cbb>");
}

TEST(RegExpLines, NullBlockAndTooComplexLines) {
  CRegExp re("ab", false);
  size_t contentEnd = 0;
  EXPECT_EQ(re.MatchLine(nullptr, 0, 0, contentEnd), -1);
  EXPECT_EQ(re.ErrorCode(), REGEXP_NULL_SUBJECT);
  EXPECT_EQ(re.MatchLine("ab", 2, 0, contentEnd), 0);
  EXPECT_EQ(re.ErrorCode(), 0);  // cleared by the next search

  // A line that reaches the bound is passed over and the search goes on.
  CRegExp hard("(a|aa)*bc", false);
  hard.Program()->SetStepLimit(20000);
  const std::string block = std::string(40, 'a') + "xbc\nabc\n";
  const long line = hard.MatchLine(block.data(), block.size(), 0, contentEnd);
  EXPECT_EQ(line, 44);
  EXPECT_EQ(hard.ErrorCode(), REGEXP_TOO_COMPLEX);
  EXPECT_EQ(hard.MatchStart(0), 0);
  EXPECT_EQ(hard.MatchLength(0), 3);
}

TEST(RegExpLines, BrokenPatternFindsNothing) {
  CRegExp re("(ab", false);
  const std::string block = "ab\n(ab\n";
  size_t contentEnd = 0;
  EXPECT_EQ(re.MatchLine(block.data(), block.size(), 0, contentEnd), -1);
  EXPECT_NE(re.ErrorCode(), 0);
}

}  // namespace
