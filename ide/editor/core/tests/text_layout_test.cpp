// Column rules: tabs, the half-tab rule, UTF-8 characters and the display
// form of control and stray bytes.
#include <gtest/gtest.h>

#include "ide/editor/core/TextLayout.h"

TEST(TextLayout, TabExpansionAndHalfTabRule) {
  const std::string line = "a\tb";
  EXPECT_EQ(GetDisplayLength(line, 4), 5);
  EXPECT_EQ(CharToColumn(line, 2, 4), 4);  // "b" is drawn in column 4
  struct { int column, index; } cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 3}, {9, 3}};
  for (auto c : cases) EXPECT_EQ(ColumnToChar(line, c.column, 4), c.index) << c.column;
  EXPECT_EQ(ColumnToCharAt(line, 3, 4), 1);  // column 3 lies on the tab
  EXPECT_EQ(ExpandTabs(line, 0, 3, 4), "a   b");
  EXPECT_EQ(ExpandTabs("ab\tc", 2, 2, 4), "  c");  // the tab keeps its stop from the line's start
  EXPECT_EQ(ExpandTabs(line, 3, 5, 4), "");
}

TEST(TextLayout, TabSizeOutsideItsRangeIsFour) {
  for (int tab : {0, -3, 33, 1000}) EXPECT_EQ(NormalTabSize(tab), 4) << tab;
  EXPECT_EQ(NormalTabSize(1), 1);
  EXPECT_EQ(NormalTabSize(32), 32);
  EXPECT_EQ(GetDisplayLength("\t", 0), 4);
}

TEST(TextLayout, Utf8SequencesTakeOneColumnAndStepWhole) {
  const std::string line = "a\xC3\xA9z\xE2\x82\xAC";  // a é z €
  EXPECT_EQ(GetDisplayLength(line, 4), 4);
  EXPECT_EQ(NextCharIndex(line, 1), 3);
  EXPECT_EQ(PrevCharIndex(line, 3), 1);
  EXPECT_EQ(PrevCharIndex(line, 7), 4);
  EXPECT_EQ(ColumnToCharAt(line, 1, 4), 1);
  EXPECT_EQ(ColumnToCharAt(line, 2, 4), 3);
  // Stray and cut bytes are characters of their own.
  const std::string bad = "\xFF\xC3x\xE2\x82";
  EXPECT_EQ(GetDisplayLength(bad, 4), 5);
  EXPECT_EQ(PrevCharIndex(bad, 5), 4);
  EXPECT_EQ(NextCharIndex(bad, 1), 2);
  // An overlong form and a surrogate are not valid sequences.
  EXPECT_EQ(Utf8SequenceLength("\xC0\x80", 0), 1);
  EXPECT_EQ(Utf8SequenceLength("\xED\xA0\x80", 0), 1);
}

TEST(TextLayout, DisplayTextShowsEveryByteAsOneCharacter) {
  EXPECT_EQ(DisplayText("\x01\x7F", 0, 2, 4), "\xE2\x90\x81\xE2\x90\xA1");  // control pictures
  EXPECT_EQ(DisplayText("\xE9", 0, 1, 4), "\xC3\xA9");                       // Latin-1 for a stray byte
  EXPECT_EQ(DisplayText("x\xC3\xA9\ty", 0, 5, 4), "x\xC3\xA9  y");
}
