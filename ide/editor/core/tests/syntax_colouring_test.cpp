// The source view's C colouring: blocks and cookies line by line, the word
// tests, and the comments it finds against the C preprocessor's own.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "ide/editor/core/SyntaxColouring.h"
#include "ide/editor/core/tests/SingleByteLocale.h"
#include <unistd.h>

namespace {

// "pos:colour pos:colour ..." of a line parsed with a block buffer.
std::string Blocks(uint32_t cookie, const std::string& line, uint32_t* after = nullptr) {
  std::vector<TEXTBLOCK> blocks(line.size() * 3 + 3);
  int count = 0;
  const uint32_t next = ParseCLine(cookie, line, blocks.data(), count);
  if (after != nullptr) *after = next;
  std::string text;
  for (int i = 0; i < count; ++i)
    text += (i ? " " : "") + std::to_string(blocks[i].charPos) + ":" + std::to_string(blocks[i].colorIndex);
  return text;
}

uint32_t CookieOnly(uint32_t cookie, const std::string& line) {
  int count = 0;
  return ParseCLine(cookie, line, nullptr, count);
}

TEST(SyntaxColouring, BlocksAndCookiesOfOneLine) {
  struct Case {
    uint32_t cookie;
    const char* line;
    const char* blocks;
    uint32_t after;
  } cases[] = {
      {0, "int x;", "0:2 0:6 3:2 5:2", 0},  // every word end redefines, a keyword or not
      {0, "return 0x1f;", "0:2 0:6 6:2 7:8 11:2", 0},
      {0, "x = 0x1fU;", "0:2 1:2 9:2", 0},  // U is no hex digit: 0x1fU is no number
      {0, "a = 1.5e+3;", "0:2 1:2 4:8 8:2 9:8 10:2", 0},  // "+" ends the word 1.5e
      {0, "data_ data Data", "0:2 5:2 6:6 10:2", 0},
      {0, "/*", "0:2 0:7", COOKIE_COMMENT},
      {COOKIE_COMMENT, "still inside", "0:7", COOKIE_COMMENT},
      {COOKIE_COMMENT, "end */ int", "0:7 6:2 7:6", 0},
      {0, "/*/ open", "0:2 0:7", COOKIE_COMMENT},           // the star opens, it does not close
      {COOKIE_COMMENT, "*// x", "0:7 2:2", 0},            // the closing slash starts no line comment
      {0, "/**/int", "0:2 0:7 4:2 4:6", 0},
      {0, "a // note", "0:2 1:2 2:7", 0},
      {0, "  #define N 3 /* c */", "0:2 2:11 14:7 21:11", 0},   // a directive, a comment inside it
      {0, "x #y", "0:2 1:2", 0},                           // # after text is normal text
      {0, "s = \"a\\\"b\";", "0:2 1:2 4:10 10:2", 0},      // an escaped quote stays inside
      {0, "c = '\\\\';", "0:2 1:2 4:10 8:2", 0},           // '\\' closes
      {0, "s = \"open\\", "0:2 1:2 4:10", COOKIE_STRING},  // a trailing backslash continues it
      {0, "s = \"open", "0:2 1:2 4:10", 0},                // without one the next line is normal
      {COOKIE_STRING, "tail\" x", "0:10 5:2", 0},
      {0, "// a \\", "0:2 0:7", COOKIE_LINE_COMMENT},
      {COOKIE_LINE_COMMENT, "more", "0:7 0:7", 0},
      {COOKIE_DIRECTIVE | COOKIE_COMMENT, "", "", COOKIE_COMMENT},  // an empty line keeps 0x04 alone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    uint32_t after = 0xFFFFFFFFu;
    EXPECT_EQ(Blocks(c.cookie, c.line, &after), c.blocks);
    EXPECT_EQ(after, c.after);
    // The state alone is the same without a block buffer.
    EXPECT_EQ(CookieOnly(c.cookie, c.line), c.after);
  }
}

TEST(SyntaxColouring, ACommentOpenedOnALineColoursTheLinesUntilItsEnd) {
  const char* lines[] = {"/*", "int x;", "  \"not a string", "*/ int y;"};
  uint32_t cookie = 0;
  std::vector<uint32_t> cookies;
  for (const char* line : lines) {
    cookie = CookieOnly(cookie, line);
    cookies.push_back(cookie);
  }
  EXPECT_EQ(cookies, (std::vector<uint32_t>{COOKIE_COMMENT, COOKIE_COMMENT, COOKIE_COMMENT, 0}));
  EXPECT_EQ(Blocks(COOKIE_COMMENT, "int x;"), "0:7");
}

// The state alone (the quick walk that skips to the next character that
// can change it) equals the state of the walk with blocks, for every line
// of up to five characters over the characters that matter, from every
// starting cookie.
TEST(SyntaxColouring, TheStateAloneEqualsTheStateWithBlocks) {
  const char alphabet[] = {'/', '*', '"', '\'', '\\', '#', ' ', 'a'};
  constexpr int kSize = sizeof alphabet;
  std::vector<TEXTBLOCK> blocks(64);
  int mismatches = 0;
  for (int length = 1; length <= 5; ++length) {
    int total = 1;
    for (int i = 0; i < length; ++i) total *= kSize;
    std::string line(static_cast<size_t>(length), ' ');
    for (int n = 0; n < total; ++n) {
      for (int i = 0, rest = n; i < length; ++i, rest /= kSize) line[static_cast<size_t>(i)] = alphabet[rest % kSize];
      for (uint32_t cookie = 0; cookie < 0x20; ++cookie) {
        int count = 0;
        const uint32_t drawn = ParseCLine(cookie, line, blocks.data(), count);
        const uint32_t alone = CookieOnly(cookie, line);
        if (drawn != alone && ++mismatches <= 5)
          ADD_FAILURE() << "\"" << line << "\" from cookie " << cookie << ": " << drawn << " with blocks, " << alone
                        << " alone";
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(SyntaxColouring, WordTests) {
  struct Case {
    const char* word;
    bool keyword;
    bool number;
  } cases[] = {
      {"data", true, false},   {"Data", false, false},  {"_at_", true, false},   {"saveregbank", true, false},
      {"asm", true, false},    {"enum", true, false},   {"0x1f", false, true},   {"0x1fU", false, false},
      {"0X1F", false, false},  {"0x", false, false},     {"10UL", false, false},  {"0FFH", false, false},
      {"1.5e", false, true},   {"12", false, true},     {"x1", false, false},    {"", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    const int length = static_cast<int>(std::string(c.word).size());
    EXPECT_EQ(IsCKeyword(c.word, length), c.keyword);
    EXPECT_EQ(IsCNumber(c.word, length), c.number);
  }
  // The length decides: "int" is a keyword, its first two letters are not.
  EXPECT_FALSE(IsCKeyword("int", 2));
  EXPECT_TRUE(IsCKeyword("intx", 3));
}

// Words are the C locale's whatever the process locale: a byte from 0x80
// ends a word, so "int" before e-acute (0xE9) is still the keyword, as it
// is in the C locale, and so is a number before 0xC9.
TEST(SyntaxColouring, WordsIgnoreTheLocale) {
  const std::string inC = Blocks(0, "int\xE9 x = 12\xC9;");
  const std::string locale = SetSingleByteLocale();
  RecordProperty("locale", locale);
  EXPECT_EQ(Blocks(0, "int\xE9 x = 12\xC9;"), inC);
  EXPECT_EQ(Blocks(0, "int\xE9"), Blocks(0, "int-"));
  EXPECT_EQ(Blocks(0, "x = 12\xC9;"), Blocks(0, "x = 12;;"));
  std::setlocale(LC_ALL, "C");
}

TEST(SyntaxColouring, OnlyCSourcesAreColoured) {
  for (const char* path : {"a.c", "A.C", "b.h", "x/y.cpp", "z.HPP"}) EXPECT_TRUE(IsCSourceFile(path)) << path;
  for (const char* path : {"a.a51", "b.asm", "readme", "c.cc", "d.hh", "c", ".", ""})
    EXPECT_FALSE(IsCSourceFile(path)) << path;
}

// A random C text without directives: names, keywords, numbers, strings and
// character constants with escapes, both comment kinds and backslash-newlines
// where they join no characters the colouring reads in pairs.
std::string RandomCText(std::mt19937& random) {
  const char* pieces[] = {"int",     "x",      "data",   "0x1f",     "12",     "1.5e",   "+",      "-",
                          ";",       "(",      ")",      "=",        "*",      "/",      "\"s\"",  "\"a\\\"b\"",
                          "\"\\\\\"", "'c'",   "'\\''",  "'\\\\'",   "'\"'",   "\"'\"",  "/* c */", "/* a\nb */",
                          "/**/",    "/*/ x */", "// line", "// more \\\ncontinued", "\"x\\\ny\"", "a \\\nb",
                          "\"/* no */\"", "'/'", "x/y",  "a*/b",     " ",      "\n",     "\t"};
  std::uniform_int_distribution<size_t> pick(0, sizeof pieces / sizeof pieces[0] - 1);
  std::string text;
  for (int i = 0; i < 60; ++i) {
    std::string piece = pieces[pick(random)];
    // A comment ends its line, so that no text follows a "//".
    if (piece.rfind("//", 0) == 0) piece += "\n";
    text += piece + " ";
  }
  return text + "\n";
}

// Every run of blanks made one space, none at the ends.
std::string Collapsed(const std::string& text) {
  std::string collapsed;
  for (char c : text) {
    const bool blank = c == ' ' || c == '\t' || c == '\n';
    if (blank && (collapsed.empty() || collapsed.back() == ' ')) continue;
    collapsed += blank ? ' ' : c;
  }
  while (!collapsed.empty() && collapsed.back() == ' ') collapsed.pop_back();
  return collapsed;
}

// The text outside comments, each comment a blank and backslash-newlines
// removed, with every run of blanks made one space.
std::string WithoutComments(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::string kept;
  uint32_t cookie = 0;
  for (const std::string& line : lines) {
    std::vector<TEXTBLOCK> blocks(line.size() * 3 + 3);
    int count = 0;
    const uint32_t next = ParseCLine(cookie, line, blocks.data(), count);
    std::string own = line;
    const bool spliced = !own.empty() && own.back() == '\\';
    if (spliced) own.pop_back();
    // Each character takes the colour of the last block at or before it.
    int block = -1;
    bool inComment = false;
    for (size_t i = 0; i < own.size(); ++i) {
      while (block + 1 < count && blocks[block + 1].charPos <= static_cast<int>(i)) ++block;
      const bool comment = block >= 0 && blocks[block].colorIndex == COLORINDEX_COMMENT;
      if (comment && !inComment) kept += ' ';
      if (!comment) kept += own[i];
      inComment = comment;
    }
    if (!spliced) kept += '\n';
    cookie = next;
  }
  return Collapsed(kept);
}

// gcc's preprocessor output of text (no directives, no predefined macros).
std::string Preprocessed(const std::string& text) {
  char path[] = "/tmp/syntax-colouring-XXXXXX";
  const int fd = mkstemp(path);
  EXPECT_GE(fd, 0);
  if (fd < 0) return {};
  EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  close(fd);
  std::string output;
  FILE* pipe = popen((std::string("gcc -E -P -undef -nostdinc -x c ") + path + " 2>/dev/null").c_str(), "r");
  EXPECT_NE(pipe, nullptr);
  if (pipe != nullptr) {
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    EXPECT_EQ(pclose(pipe), 0);
  }
  unlink(path);
  return output;
}

TEST(SyntaxColouring, FindsTheCommentsTheCPreprocessorRemoves) {
  std::mt19937 random(124);
  for (int round = 0; round < 40; ++round) {
    const std::string text = RandomCText(random);
    SCOPED_TRACE(text);
    EXPECT_EQ(WithoutComments(text), Collapsed(Preprocessed(text)));
  }
}

}  // namespace
