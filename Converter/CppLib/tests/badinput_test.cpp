// Bad input: unterminated constructs at the end of a file, deep recursion,
// huge lines, NUL bytes and bytes above 0x7F. Each gives its message and
// status 33, or passes through unchanged, and never crashes.
#include "Converter/CppLib/tests/PpTestUtil.h"

using namespace pptest;

namespace {

TEST(BadInput, UnterminatedConstructsAtEndOfFile) {
  struct Case {
    std::string text;
    std::string message;
  } cases[] = {
      {"a\n/* open\n\n", "x.c:2: unterminated comment\n"},
      // The newline added at the end of the file continues the string.
      {"a \"open", "x.c:2: unterminated string or character constant\n"
                   "x.c:1: possible real start of unterminated constant\n"},
      {"'x\n", "x.c:1: unterminated character constant\n"},
      {"\"runs\npast\n", "x.c:3: unterminated string or character constant\n"
                       "x.c:1: possible real start of unterminated constant\n"},
      {"#define f(x) x\nf(1,\n2\n", "x.c:2: unterminated macro call\n"},
      {"#ifdef X\n", "x.c:1: unterminated `#if' conditional\n"},
  };
  for (const Case& c : cases) {
    Scratch sc;
    Result r = runText(sc, c.text);
    EXPECT_EQ(r.err, c.message) << c.text;
    EXPECT_EQ(r.status, 33) << c.text;
    EXPECT_FALSE(r.records.empty());
  }
}

TEST(BadInput, MacroRecursionIsStopped) {
  Scratch sc;
  std::string text = "#define M0 end\n";
  for (int i = 1; i < 450; i++)
    text += "#define M" + std::to_string(i) + " M" + std::to_string(i - 1) + "\n";
  text += "M449\n";
  Result r = runText(sc, text);
  EXPECT_EQ(r.status, 33);
  EXPECT_NE(r.err.find("macro or `#include' recursion too deep"), std::string::npos);
  // Nested calls 450 deep: argument pre-expansion recursion is bounded too.
  std::string call;
  for (int i = 0; i < 450; i++) call += "f(";
  call += "1";
  for (int i = 0; i < 450; i++) call += ")";
  r = runText(sc, "#define f(x) x\n" + call + "\n");
  EXPECT_EQ(r.status, 33);
  EXPECT_NE(r.err.find("macro or `#include' recursion too deep"), std::string::npos);
  // 300 deep is fine.
  std::string ok;
  for (int i = 0; i < 300; i++) ok += "f(";
  ok += "1";
  for (int i = 0; i < 300; i++) ok += ")";
  r = runText(sc, "#define f(x) x\n" + ok + "\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(tokenText(r.out), "1");
}

TEST(BadInput, AMegabyteLine) {
  Scratch sc;
  std::string line;
  while (line.size() < (1u << 20)) line += "word +";
  Result r = runText(sc, "#define word W\n" + line + "\n\"" + std::string(1 << 20, 's') + "\"\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_GT(r.out.size(), 1700000u);
  EXPECT_EQ(r.out.find("word"), std::string::npos);
}

// Files from 256 KB on are mapped: a page-aligned size without a final
// newline still gets one, and CR LF still becomes LF.
TEST(BadInput, LargeMappedFilesAreFinishedLikeReadOnes) {
  Scratch sc;
  std::string text;
  while (text.size() < 262144 - 16) text += "x = 1;\r\n";
  text += std::string(262144 - text.size() - 1, ' ') + "y";
  ASSERT_EQ(text.size(), 262144u);
  Result r = runText(sc, text, {"-pedantic"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("warning: file does not end in newline"), std::string::npos);
  EXPECT_EQ(r.out.find('\r'), std::string::npos);
  EXPECT_EQ(r.out.substr(r.out.size() - 2), "y\n");
}

// A small source whose output grows far past its own size: the buffer moves
// from the heap to its own mapping and is grown there again and again.
TEST(BadInput, OutputGrowsFarBeyondTheSource) {
  Scratch sc;
  std::string text = "#define K \"" + std::string(1000, 'k') + "\"\n#define L K K K K K K K K K K\n";
  for (int i = 0; i < 2000; i++) text += "L\n";
  Result r = runText(sc, text);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_GT(r.out.size(), 20000000u);
  EXPECT_EQ(r.out.substr(r.out.size() - 6), "kkkk\"\n");
}

TEST(BadInput, NulAndHighBytesPassThrough) {
  Scratch sc;
  static const char kText[] = "a\0b \xE9t\xC3\xA9 \"\xFF\" '\x80'\n";
  std::string text(kText, sizeof kText - 1);
  Result r = runText(sc, text);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "# 1 \"x.c\"\n" + text);
  // Inside a condition they are invalid tokens.
  static const char kCond[] = "#if 1\0 2\n#endif\n#if \xE9\n#endif\n";
  r = runText(sc, std::string(kCond, sizeof kCond - 1));
  EXPECT_EQ(r.err, "x.c:1: Invalid token in expression\nx.c:3: Invalid token in expression\n");
  EXPECT_EQ(r.status, 33);
}

TEST(BadInput, InputFileProblemsAreFatal) {
  Scratch sc;
  sc.write("d/keep", "");
  Result r = run(sc, {sc.path("d")}, "");
  EXPECT_EQ(r.status, 33);
  EXPECT_EQ(r.err, "ecpp: Input file `d' is a directory\n");
  r = run(sc, {sc.path("none.c")}, "");
  EXPECT_EQ(r.status, 33);
  EXPECT_EQ(r.err, "ecpp: none.c: No such file or directory\n");
  ASSERT_EQ(r.records.size(), 1u);
  EXPECT_EQ(r.records[0].text, "none.c: No such file or directory");
}

TEST(BadInput, LongNamesAndTextsAreCutInRecords) {
  Scratch sc;
  std::string name(300, 'n');
  std::string text(1500, 't');
  Result r = runText(sc, "#line 1 \"" + name + "\"\n#error " + text + "\n");
  ASSERT_EQ(r.records.size(), 1u);
  EXPECT_EQ(r.records[0].file, name.substr(0, 259));
  EXPECT_EQ(r.records[0].text, ("#error " + text).substr(0, 1023));
  EXPECT_NE(r.err.find(name + ":1: #error " + text + "\n"), std::string::npos);
}

}  // namespace
