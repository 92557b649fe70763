// Fix-line tables and the checks of the fix-line file reader.
#include "rewriter/FixLine.h"
#include "rewriter/Unfurl.h"
#include "rewriter/tests/RewriteFixture.h"

// Exercises fix-line tables in memory, the reader that loads them from disk, and the exported
// existence check. The table test covers both ways of building one: from an array of numbers, and
// from a source file whose lines are counted. The reader test shares one vector between good and
// bad files, so it also shows what a refused file leaves behind.
TEST_F(RewriteTest, FixLineTables) {
  int32_t numbers[] = {5, 0, 7};
  CFixLine table("a.c", 3, numbers);
  EXPECT_EQ(table.Count(), 3);
  EXPECT_EQ(table.Get(0), 5);
  EXPECT_EQ(table.Get(2), 7);
  EXPECT_EQ(table.Get(3), 0);  // the extra entry
  EXPECT_EQ(table.Get(4), 0);
  EXPECT_EQ(table.Get(-1), 0);
  table.Set(1, 9);
  table.Set(99, 9);
  // The copy must own its numbers: the original changes to 1 afterwards while the copy still gives
  // 9.
  CFixLine copy = table;
  table.Set(1, 1);
  EXPECT_EQ(copy.Get(1), 9);

  // Two newlines but three lines: the last one counts without a newline at its end.
  WriteText(Path("three.c"), "a\nb\nc");
  CFixLine counted(Path("three.c").c_str());
  EXPECT_EQ(counted.Count(), 3);
  EXPECT_EQ(counted.Get(2), 0);
  CFixLine missing(Path("none.c").c_str());
  EXPECT_EQ(missing.Count(), 0);
}

TEST_F(RewriteTest, FixLineFileReader) {
  std::vector<CFixLine> read;
  // The name holds a space, so only its length prefix, 11 here, tells the reader where it ends and
  // the count begins.
  WriteText(Path("good.cli"), FixLineFile("sub dir\\x.c", {3, 0, -1, 4}));
  ASSERT_TRUE(ReadFixLineFile(Path("good.cli"), read));
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].Name(), "sub dir\\x.c");
  EXPECT_EQ(read[0].Count(), 4);
  EXPECT_EQ(read[0].Get(2), -1);
  EXPECT_EQ(read[0].Get(3), 4);

  // The explicit length keeps the closing zero byte; built from the pointer alone, the string
  // would stop at 12 characters.
  const std::string magic("%%__LINE__??\0", 13);
  const std::string bad[] = {
      "",
      "%%__LINE__??",                        // no zero byte
      std::string("%%__LINE__?!\0", 13) + "1a 1 1",
      magic,                                 // no name length
      magic + "x",                           // not a number
      magic + "99a 1 1",                     // a name longer than the file
      magic + "1a",                          // no count
      magic + "1a 3 1 2",                    // fewer numbers than the count
      magic + "1a 999999999 1",              // a count the file cannot hold
      magic + "1a 1 99999999999",            // beyond 32 bits
      magic + "-1a 1 1",
  };
  for (const std::string& text : bad) {
    WriteText(Path("bad.cli"), text);
    EXPECT_FALSE(ReadFixLineFile(Path("bad.cli"), read)) << text.substr(13);
  }
  // Still only the good table: a refused file adds nothing to the caller's vector.
  EXPECT_EQ(read.size(), 1u);
  EXPECT_FALSE(ReadFixLineFile(Path("none.cli"), read));
}

TEST_F(RewriteTest, FixLinesTellsWhetherTheFileExists) {
  WriteText(Path("a.c"), "int x;\n");
  std::string present = Path("a.c"), absent = Path("b.c");
  EXPECT_EQ(FixLines(present.data()), 1);
  EXPECT_EQ(FixLines(absent.data()), 0);
  EXPECT_EQ(FixLines(nullptr), 0);
  EXPECT_EQ(ReadBytes(present), std::vector<uint8_t>({'i', 'n', 't', ' ', 'x', ';', '\n'}));
}
