// FindStringInLine and UnescapeSearchText by tables.
#include <gtest/gtest.h>

#include <string>

#include "ide/editor/core/EditorCore.h"

namespace {

struct FindCase {
  const char* text;
  const char* pattern;
  bool wholeWord;
  int offset;
};

constexpr FindCase kFindCases[] = {
    {"hello world", "world", false, 6},
    {"hello world", "World", false, -1},          // exact bytes
    {"hello world", "", false, 0},
    {"", "a", false, -1},
    {"abcabc", "cab", false, 2},
    {"int pint int_x int", "int", false, 0},
    {"pint int", "int", true, 5},                 // the one in pint is skipped
    {"int_x int", "int", true, 6},                // "_" after: skipped
    {"xint9 int2 (int)", "int", true, 12},
    {"aint int", "int", true, 5},
    {"iii i", "i", true, 4},                      // skips step one character each
    {"ab ab", "ab", true, 0},
    {"zab", "ab", true, -1},
    {"a.b", ".", true, -1},                       // the neighbours decide, not the pattern
    {"a . b", ".", true, 2},
    {"x\xe9y y", "y", true, 2},                   // bytes above 127 are not word characters
};

TEST(FindStringInLine, CaseTable) {
  for (const FindCase& c : kFindCases) {
    EXPECT_EQ(FindStringInLine(c.text, c.pattern, c.wholeWord), c.offset)
        << "text '" << c.text << "' pattern '" << c.pattern << "' whole word " << c.wholeWord;
  }
  EXPECT_EQ(FindStringInLine(nullptr, "a", false), -1);
  EXPECT_EQ(FindStringInLine("a", nullptr, false), -1);
}

// The occurrence after a skipped one is tested against its real neighbour
// and reported at its offset in the whole text.
TEST(FindStringInLine, OffsetsAfterASkipCountFromTheTextStart) {
  EXPECT_EQ(FindStringInLine("aaa a", "a", true), 4);
  EXPECT_EQ(FindStringInLine("xab ab", "ab", true), 4);
  EXPECT_EQ(FindStringInLine("aa", "a", true), -1);  // the second a follows a word character
}

// The length-carrying search sees past NUL bytes and reads no byte after
// the length (the buffer goes on with "xx").
TEST(FindStringInLine, SubjectsCarryTheirLength) {
  using namespace std::string_literals;
  const struct {
    std::string text;
    const char* pattern;
    bool wholeWord;
    int offset;
  } cases[] = {
      {"a\0int"s, "int", false, 2},
      {"a\0int"s, "int", true, 2},       // a NUL is no word character
      {"int\0x"s, "int", true, 0},
      {"\0\0b"s, "b", false, 2},
      {"ab"s, "abx", false, -1},          // the "x" after the length is not read
      {"a"s, "a", true, 0},               // nor is it the character after the word
      {""s, "", false, 0},
  };
  for (const auto& c : cases) {
    const std::string buffer = c.text + "xx";
    EXPECT_EQ(FindStringInLine(buffer.data(), c.text.size(), c.pattern, c.wholeWord), c.offset)
        << "pattern '" << c.pattern << "' whole word " << c.wholeWord;
  }
  EXPECT_EQ(FindStringInLine(nullptr, 0, "a", false), -1);
}

struct UnescapeCase {
  const char* typed;
  std::string searched;
};

TEST(UnescapeSearchText, CaseTable) {
  const UnescapeCase cases[] = {
      {"plain", "plain"},
      {"a\\tb", "a\tb"},
      {"\\n", "\n"},                        // in every mode a typed \n is a line feed
      {"\\a\\b\\f\\r\\v", "\x07\x08\x0C\x0D\x0B"},
      {"say \\\"hi\\\"", "say \"hi\""},
      {"it\\'s", "it's"},
      {"c:\\\\dir", "c:\\dir"},
      {"\\\\\\\\", "\\\\"},                 // four backslashes: two
      {"\\\\n", "\\n"},                     // one pass: a backslash, then n
      {"\\\\t", "\\t"},
      {"\\\\\\n", "\\\n"},                  // a backslash, then a line feed
      {"\\\\\"", "\\\""},                   // a backslash, then a quote
      {"\\\\\\", "\\\\"},                   // a backslash, then the trailing one
      {"\\q", "\\q"},                       // an unknown escape stays
      {"end\\", "end\\"},
  };
  for (const UnescapeCase& c : cases) EXPECT_EQ(UnescapeSearchText(c.typed), c.searched) << c.typed;
}

TEST(UnescapeSearchText, FeedsTheRegularExpression) {
  CRegExp re(UnescapeSearchText("a\\tb+").c_str(), false);
  ASSERT_TRUE(re.Match("x\ta\tbbb"));
  EXPECT_EQ(re.MatchStart(0), 2);
  EXPECT_EQ(re.MatchLength(0), 5);
}

}  // namespace
