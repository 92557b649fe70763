// The text view's plain rules: client mapping, caches, colours, moves,
// mouse selection, scrolling, bookmarks and go-to-line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "ViewTestUtil.h"
#include "ide/editor/core/tests/SingleByteLocale.h"

namespace {

std::vector<std::string> Numbered(int count, const std::string& prefix = "line ") {
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) lines.push_back(prefix + std::to_string(i));
  return lines;
}

}  // namespace

TEST(TextView, ClickOnTheRightHalfOfACharacterPutsTheCursorAfterIt) {
  TestView view({"abcdef"});
  const int margin = view.GetMarginWidth();
  struct { int x; int expected; } cases[] = {{margin + 8 * 2 + 1, 2}, {margin + 8 * 2 + 5, 3}, {margin + 8 * 2 + 7, 3}};
  for (auto c : cases) {
    int x = c.x, y = 3;
    view.AdjustTextPoint(x, y);
    EXPECT_EQ(view.ClientToText(x, y).x, c.expected) << c.x;
  }
  int x = 0, y = 0;
  view.TextToClient({3, 0}, x, y);
  EXPECT_EQ(x, margin + 24);
  EXPECT_EQ(view.ClientToText(-50, -50), (CTextPos{0, 0}));  // clamped to the text
  EXPECT_EQ(view.ClientToText(5000, 5000), (CTextPos{6, 0}));
}

TEST(TextView, AnEditKeepsTheCookiesAboveItsLine) {
  TestView view(Numbered(40));
  view.GetParseCookie(30);
  EXPECT_EQ(view.parseCalls, 31);
  const uint32_t cookie9 = view.GetParseCookie(9);
  int endLine = 0, endChar = 0;
  view.buffer.InsertText(&view, 10, 0, "x", endLine, endChar, CE_ACTION_TYPING);
  EXPECT_EQ(view.KnownCookies(), 10);
  view.parseCalls = 0;
  EXPECT_EQ(view.GetParseCookie(9), cookie9);
  EXPECT_EQ(view.parseCalls, 0);
  view.GetParseCookie(12);
  EXPECT_EQ(view.parseCalls, 3);  // lines 10, 11 and 12 again
}

TEST(TextView, LongestLineIsKeptThroughEdits) {
  TestView view({"ab", "abcdefgh", "abc"});
  EXPECT_EQ(view.GetMaxLineLength(), 8);
  int endLine = 0, endChar = 0;
  view.buffer.InsertText(&view, 2, 3, "123456789", endLine, endChar, CE_ACTION_TYPING);
  EXPECT_EQ(view.GetMaxLineLength(), 12);
  view.buffer.DeleteText(&view, 2, 0, 2, 12, CE_ACTION_DELETE);  // the longest shrinks
  EXPECT_EQ(view.GetMaxLineLength(), 8);
  view.buffer.InsertText(&view, 0, 1, "\r\n\t\t\t", endLine, endChar, CE_ACTION_TYPING);  // a line break
  EXPECT_EQ(view.GetLineDisplayLength(1), 13);
  EXPECT_EQ(view.GetMaxLineLength(), 13);
  EXPECT_EQ(view.GetLineDisplayLength(2), 8);  // the later lines' lengths moved with them
  view.buffer.DeleteText(&view, 0, 1, 1, 4, CE_ACTION_DELETE);  // and joined again
  EXPECT_EQ(view.GetMaxLineLength(), 8);
}

// The longest line follows every edit without a rescan: random insertions
// (with line breaks and tabs), deletions across lines, undo, redo and flag
// changes, each checked against the lengths computed afresh.
TEST(TextView, LongestLineFollowsRandomEdits) {
  TestView view({"ab", "abcdefgh", "abcdefgh", "\tx", ""});
  uint32_t seed = 11;
  auto next = [&](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) % n);
  };
  const char* const kTexts[] = {"x", "longer text", "\t\t", "a\r\nb", "\r\n", "12345678901234567890\r\n\r\nz"};
  ASSERT_EQ(view.GetMaxLineLength(), 8);
  for (int step = 0; step < 400; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    CLucidTextBuffer& b = view.buffer;
    const int line = next(static_cast<uint32_t>(b.GetLineCount()));
    int endLine = 0, endChar = 0;
    CTextPos cursor;
    switch (next(5)) {
      case 0:
      case 1:
        b.InsertText(&view, line, next(static_cast<uint32_t>(b.GetLineLength(line)) + 1), kTexts[next(6)], endLine,
                     endChar, CE_ACTION_TYPING);
        break;
      case 2: {
        const int last = std::min(b.GetLineCount() - 1, line + next(3));
        const int startChar = next(static_cast<uint32_t>(b.GetLineLength(line)) + 1);
        int endCharDel = next(static_cast<uint32_t>(b.GetLineLength(last)) + 1);
        if (last == line) endCharDel = std::max(endCharDel, startChar);
        b.DeleteText(&view, line, startChar, last, endCharDel, CE_ACTION_DELETE);
        break;
      }
      case 3:
        if (next(2) == 0) b.Undo(cursor);
        else b.Redo(cursor);
        break;
      default:
        b.SetLineFlag(line, LF_BOOKMARK, next(2) == 0);
        break;
    }
    int longest = 0;
    for (int i = 0; i < b.GetLineCount(); ++i) longest = std::max(longest, GetDisplayLength(b.GetLine(i), view.GetTabSize()));
    ASSERT_EQ(view.GetMaxLineLength(), longest);
  }
}

TEST(TextView, LineColoursAndMarginFollowTheFlags) {
  TestView view({"a", "b", "c", "d"});
  view.buffer.SetLineFlag(1, LF_BOOKMARK_FIRST, true);
  struct { int line; uint32_t flag; uint32_t background; } cases[] = {
      {0, LF_EXECUTION, 0x008000}, {2, LF_BREAKPOINT, 0x0000FF}, {3, LF_DARK_YELLOW, 0x008080}};
  // The default view has no breakpoint flags of its own; a subclass reports them.
  struct Flags : TestView {
    using TestView::TestView;
    uint32_t GetLineFlags(int line) override {
      static const uint32_t f[] = {LF_EXECUTION, LF_BREAKPOINT | LF_BOOKMARK_FIRST, LF_BREAKPOINT, LF_DARK_YELLOW};
      return f[line];
    }
  } flagged({"a", "b", "c", "d"});
  for (auto c : cases) {
    uint32_t back = 0, text = 0;
    bool fill = false;
    flagged.GetLineColors(c.line, back, text, fill);
    EXPECT_EQ(back, c.background);
    EXPECT_EQ(text, 0xFFFFFFu);
    EXPECT_TRUE(fill);
  }
  uint32_t back = 0, text = 0;
  bool fill = true;
  view.GetLineColors(1, back, text, fill);  // a bookmark alone colours nothing
  EXPECT_EQ(back, kNoColor);
  EXPECT_FALSE(fill);
  EXPECT_EQ(view.GetMarginWidth(), 20);
  CTextViewCore::SetSelectionMarginSwitch(false);
  EXPECT_EQ(view.GetMarginWidth(), 1);
  CTextViewCore::SetSelectionMarginSwitch(true);
}

TEST(TextView, LeftAndShiftLeftWithASelection) {
  TestView view(Numbered(6, "abcdefgh "));
  view.Select({2, 1}, {5, 3});
  view.MoveLeft(false);
  EXPECT_EQ(view.GetCursorPos(), (CTextPos{2, 1}));
  EXPECT_FALSE(view.HasSelection());
  view.Select({2, 1}, {5, 3});
  view.MoveLeft(true);
  EXPECT_EQ(view.GetCursorPos(), (CTextPos{4, 3}));
  EXPECT_EQ(view.SelStart(), (CTextPos{2, 1}));
  EXPECT_EQ(view.SelEnd(), (CTextPos{4, 3}));
  view.Cursor({0, 0});
  view.MoveLeft(false);  // the text's start
  EXPECT_EQ(view.GetCursorPos(), (CTextPos{0, 0}));
  view.Cursor({0, 2});
  view.MoveLeft(false);
  EXPECT_EQ(view.GetCursorPos(), (CTextPos{10, 1}));
}

TEST(TextView, DownKeepsTheIdealColumnAndEntersTabsByTheHalfTabRule) {
  TestView view({"0123456789abc", "abc", "0123456789xyz", "\t\t\tx", "012345678\tx"});
  view.Cursor({10, 0});
  view.MoveDown(false);
  EXPECT_EQ(view.GetCursorPos(), (CTextPos{3, 1}));
  view.MoveDown(false);
  EXPECT_EQ(view.GetCursorPos(), (CTextPos{10, 2}));
  view.MoveDown(false);  // column 10 on tabs of 4: the third tab ends at 12, 12 - 2 < 10 fails
  EXPECT_EQ(view.GetCursorPos(), (CTextPos{2, 3}));
  view.MoveDown(false);  // the tab of line 4 spans 9..12: 12 - 2 = 10 is not below 10
  EXPECT_EQ(view.GetCursorPos(), (CTextPos{9, 4}));
  EXPECT_EQ(view.IdealColumn(), 10);
}

TEST(TextView, HomeTogglesBetweenTheFirstNonBlankAndColumnZero) {
  TestView view({"    x", "    "});
  view.Cursor({5, 0});
  int expected[] = {4, 0, 4};
  for (int e : expected) {
    view.MoveHome(false);
    EXPECT_EQ(view.GetCursorPos().x, e);
  }
  view.Cursor({3, 1});
  view.MoveHome(false);  // all blanks
  EXPECT_EQ(view.GetCursorPos().x, 0);
}

TEST(TextView, WordMoves) {
  TestView view({"a", "b", "c", "d", "int value = other_name", "next"});
  view.Cursor({0, 5});
  view.MoveWordLeft(false);
  EXPECT_EQ(view.GetCursorPos(), (CTextPos{12, 4}));
  view.MoveWordLeft(false);  // over " = " to before "="
  EXPECT_EQ(view.GetCursorPos(), (CTextPos{10, 4}));
  view.Cursor({0, 4});
  view.MoveWordRight(false);
  EXPECT_EQ(view.GetCursorPos(), (CTextPos{4, 4}));
  view.Cursor({22, 4});
  view.MoveWordRight(false);  // over the line break, then over "next"
  EXPECT_EQ(view.GetCursorPos(), (CTextPos{4, 5}));
}

// Words are the C locale's whatever the process locale: under Latin-1
// <cctype> would make e-acute (0xE9) a letter and join it to the word.
TEST(TextView, WordRulesIgnoreTheLocale) {
  const std::string locale = SetSingleByteLocale();
  RecordProperty("locale", locale);
  TestView view({"ab\xE9\xE9 cd\xC9x"});
  view.Cursor({0, 0});
  view.MoveWordRight(false);  // "ab" ends before the first 0xE9
  EXPECT_EQ(view.GetCursorPos(), (CTextPos{2, 0}));
  view.MoveWordRight(false);  // the two bytes and the blank
  EXPECT_EQ(view.GetCursorPos(), (CTextPos{5, 0}));
  view.Cursor({9, 0});
  view.MoveWordLeft(false);  // "x" alone: 0xC9 is no letter
  EXPECT_EQ(view.GetCursorPos(), (CTextPos{8, 0}));
  view.OnLButtonDblClk(view.GetMarginWidth() + 8 * 5 + 2, 4);  // on "c"
  EXPECT_EQ(view.SelStart(), (CTextPos{5, 0}));
  EXPECT_EQ(view.SelEnd(), (CTextPos{7, 0}));
  view.OnLButtonUp(view.GetMarginWidth() + 8 * 5 + 2, 4);
  std::setlocale(LC_ALL, "C");
}

TEST(TextView, MarginClicksSelectWholeLines) {
  TestView view(Numbered(8));
  view.OnLButtonDown(5, 16 * 2 + 3, {true, false});
  EXPECT_EQ(view.SelStart(), (CTextPos{0, 0}));
  EXPECT_EQ(view.SelEnd(), (CTextPos{6, 7}));
  view.OnLButtonDown(5, 16 * 2 + 3, {});
  view.OnLButtonUp(5, 16 * 2 + 3);
  EXPECT_EQ(view.SelStart(), (CTextPos{0, 2}));
  EXPECT_EQ(view.SelEnd(), (CTextPos{0, 3}));
  view.OnLButtonDown(5, 16 * 5 + 3, {false, true});  // Shift: from the anchor's line
  view.OnLButtonUp(5, 16 * 5 + 3);
  EXPECT_EQ(view.SelStart(), (CTextPos{0, 2}));
  EXPECT_EQ(view.SelEnd(), (CTextPos{0, 6}));
  EXPECT_EQ(view.GetCursorPos(), (CTextPos{0, 5}));
  EXPECT_FALSE(view.IsMouseSelecting());
}

TEST(TextView, DoubleClickSelectsTheWord) {
  TestView view({"x = abc_1(2);"});
  view.OnLButtonDblClk(view.GetMarginWidth() + 8 * 6 + 2, 4);
  EXPECT_EQ(view.SelStart(), (CTextPos{4, 0}));
  EXPECT_EQ(view.SelEnd(), (CTextPos{9, 0}));
  EXPECT_EQ(view.GetCursorPos(), (CTextPos{9, 0}));  // before "("
  view.OnLButtonUp(view.GetMarginWidth() + 8 * 6 + 2, 4);
}

TEST(TextView, SelectionTimerScrollsByTheMousesDistance) {
  TestView view(Numbered(100));
  view.ScrollToLine(50);
  const int x = view.GetMarginWidth() + 1;
  view.OnLButtonDown(x, 5 * 16, {});
  struct { int y; int top; } ticks[] = {{-2 * 16, 47}, {-2 * 16, 44}, {-5, 43}, {5 * 16, 43}, {10 * 16 + 20, 46}};
  for (auto t : ticks) {
    view.OnSelectionTimer(x, t.y);
    EXPECT_EQ(view.GetTopLine(), t.top) << t.y;
  }
  EXPECT_EQ(view.GetCursorPos().y, 46 + 11);
  EXPECT_EQ(view.SelStart(), (CTextPos{0, 55}));
  view.OnLButtonUp(x, 0);
}

TEST(TextView, StatusTextAndNumberedBookmarks) {
  TestView view(Numbered(5));
  EXPECT_EQ(view.GetStatusText(), "Ln 1, Col 1");
  view.OnGoBookmark(3);  // none yet
  EXPECT_EQ(view.GetCursorPos(), (CTextPos{0, 0}));
  view.Cursor({2, 3});
  view.OnToggleBookmark(3);
  view.Cursor({1, 1});
  view.OnToggleBookmark(3);  // moves from line 3 to line 1
  EXPECT_EQ(view.buffer.GetLineWithFlag(LF_BOOKMARK_FIRST << 3), 1);
  view.Cursor({0, 4});
  view.OnGoBookmark(3);
  EXPECT_EQ(view.GetCursorPos(), (CTextPos{0, 1}));
  EXPECT_EQ(view.GetStatusText(), "Ln 2, Col 1");
}

TEST(TextView, PlainBookmarksToggleCycleAndClear) {
  TestView view(Numbered(10));
  EXPECT_FALSE(view.BookmarkExists());
  for (int line : {2, 7}) {
    view.Cursor({0, line});
    view.OnToggleBookmark();
  }
  EXPECT_TRUE(view.BookmarkExists());
  view.Cursor({3, 0});
  view.OnNextBookmark();
  EXPECT_EQ(view.GetCursorPos(), (CTextPos{0, 2}));
  view.OnNextBookmark();
  EXPECT_EQ(view.GetCursorPos(), (CTextPos{0, 7}));
  view.OnPrevBookmark();
  EXPECT_EQ(view.GetCursorPos(), (CTextPos{0, 2}));
  view.OnToggleBookmark();  // off again on line 2
  EXPECT_TRUE(view.BookmarkExists());
  view.OnClearAllBookmarks();
  EXPECT_FALSE(view.BookmarkExists());
  EXPECT_EQ(view.buffer.FindNextBookmarkLine(0), -1);
}

TEST(TextView, GoToLineRefusesNumbersOutsideTheText) {
  TestView view(Numbered(30));
  for (int number : {0, -1, 31, 1000000000}) EXPECT_FALSE(view.GoToLine(number, true)) << number;
  EXPECT_EQ(view.GetCursorPos(), (CTextPos{0, 0}));
  EXPECT_TRUE(view.GoToLine(25, true));
  EXPECT_EQ(view.GetCursorPos(), (CTextPos{0, 24}));
  EXPECT_LE(view.GetTopLine(), 24);
  EXPECT_GT(view.GetTopLine() + view.GetScreenLines(), 24);
  EXPECT_EQ(view.buffer.GetLineWithFlag(LF_MARKED), 24);
  view.GoToLine(3, true);  // the mark moves
  EXPECT_EQ(view.buffer.GetLineWithFlag(LF_MARKED), 2);
}

TEST(TextView, PagesAndEndsOfTheText) {
  TestView view(Numbered(100));
  view.MovePgDn(false);
  EXPECT_EQ(view.GetTopLine(), 9);
  EXPECT_EQ(view.GetCursorPos().y, 9);
  view.MoveCtrlEnd(false);
  EXPECT_EQ(view.GetCursorPos(), (CTextPos{7, 99}));
  EXPECT_EQ(view.GetTopLine(), 90);
  view.MovePgUp(true);
  EXPECT_EQ(view.GetCursorPos().y, 90);
  EXPECT_TRUE(view.HasSelection());
  view.MoveCtrlHome(false);
  EXPECT_EQ(view.GetTopLine(), 0);
  view.OnMouseWheel(-60);  // half a notch: nothing yet
  EXPECT_EQ(view.GetTopLine(), 0);
  view.OnMouseWheel(-60);
  EXPECT_EQ(view.GetTopLine(), 1);
  view.OnMouseWheel(240);
  EXPECT_EQ(view.GetTopLine(), 0);
}

TEST(TextView, LongLineScrollsSideways) {
  TestView view({std::string(200, 'x'), "short"});
  view.Cursor({0, 0});
  view.MoveEnd(false);
  EXPECT_EQ(view.GetOffsetChar(), 120);
  view.MoveDown(false);
  EXPECT_EQ(view.GetCursorPos(), (CTextPos{5, 1}));
  EXPECT_EQ(view.GetOffsetChar(), 5);
}

TEST(TextView, CtrlClickSelectsWordsAndDragsExtendThem) {
  TestView view({"alpha beta gamma delta"});
  const int m = view.GetMarginWidth();
  view.OnLButtonDown(m + 8 * 7 + 1, 4, {true, false});  // in "beta"
  EXPECT_EQ(view.SelStart(), (CTextPos{6, 0}));
  EXPECT_EQ(view.SelEnd(), (CTextPos{10, 0}));
  view.OnMouseMove(m + 8 * 18 + 1, 4);  // into "delta": whole words to its end
  EXPECT_EQ(view.SelEnd(), (CTextPos{22, 0}));
  EXPECT_EQ(view.GetCursorPos(), (CTextPos{22, 0}));
  view.OnMouseMove(m + 8 * 1 + 1, 4);  // left of the anchor: from "alpha"'s start
  EXPECT_EQ(view.SelStart(), (CTextPos{0, 0}));
  EXPECT_EQ(view.GetCursorPos(), (CTextPos{0, 0}));
  view.OnKillFocus();  // losing the focus ends the mouse selection
  EXPECT_FALSE(view.IsMouseSelecting());
}

TEST(TextView, RightClickOutsideTheSelectionMovesTheCursor) {
  TestView view({"one two three"});
  const int m = view.GetMarginWidth();
  view.Select({4, 0}, {7, 0});
  view.OnRButtonDown(m + 8 * 5 + 1, 4);  // inside: kept
  EXPECT_TRUE(view.HasSelection());
  view.OnRButtonDown(m + 8 * 10 + 1, 4);
  EXPECT_FALSE(view.HasSelection());
  EXPECT_EQ(view.GetCursorPos(), (CTextPos{10, 0}));
}

TEST(TextView, ScrollLinesAndSelectAll) {
  TestView view(Numbered(30));
  view.ScrollDown();
  view.ScrollDown();
  EXPECT_EQ(view.GetTopLine(), 2);
  EXPECT_EQ(view.GetCursorPos(), (CTextPos{0, 0}));  // the cursor stays
  view.ScrollUp();
  EXPECT_EQ(view.GetTopLine(), 1);
  view.SelectAll();
  EXPECT_EQ(view.SelStart(), (CTextPos{0, 0}));
  EXPECT_EQ(view.SelEnd(), (CTextPos{7, 29}));
  view.OnVScroll(CTextViewCore::ScrollAction::Bottom);
  EXPECT_EQ(view.GetTopLine(), 21);
  view.OnVScroll(CTextViewCore::ScrollAction::Thumb, 500);
  EXPECT_EQ(view.GetTopLine(), 29);
}

// The debugger's program-counter line: off the screen (above it, just
// above its first row, below it, on its last whole row) it lands on the
// third row; on the screen nothing scrolls; near the text's start the top
// stays at line 0; a window too low for three rows shows it on its last.
TEST(TextView, AnExecutionLineOffTheScreenLandsOnTheThirdRow) {
  const struct {
    const char* what;
    int screenLines, top, line, expectedTop;
  } cases[] = {
      {"far above", 10, 50, 20, 18},
      {"just above the first row", 10, 50, 49, 47},
      {"on the first row", 10, 50, 50, 50},
      {"in the middle", 10, 50, 55, 50},
      {"on the row before the last", 10, 50, 58, 50},
      {"on the last whole row", 10, 50, 59, 57},
      {"below", 10, 0, 80, 78},
      {"the second line, from below", 10, 50, 1, 0},
      {"the first line", 10, 50, 0, 0},
      {"the last line", 10, 0, 99, 97},
      {"a window of two rows", 2, 0, 80, 79},
  };
  for (const auto& c : cases) {
    TestView view(Numbered(100), c.screenLines);
    view.ScrollToLine(c.top);
    view.Cursor({3, 5});
    view.ShowExecutionLine(c.line);
    EXPECT_EQ(view.GetTopLine(), c.expectedTop) << c.what;
    EXPECT_EQ(view.GetCursorPos(), (CTextPos{0, c.line})) << c.what;
    EXPECT_FALSE(view.HasSelection()) << c.what;
    // Scrolling alone keeps the cursor where it was.
    TestView scrolled(Numbered(100), c.screenLines);
    scrolled.ScrollToLine(c.top);
    scrolled.Cursor({3, 5});
    scrolled.ScrollLineToThirdRow(c.line);
    EXPECT_EQ(scrolled.GetTopLine(), c.screenLines >= 3 ? c.expectedTop : std::max(c.line - 2, 0)) << c.what;
    EXPECT_EQ(scrolled.GetCursorPos(), (CTextPos{3, 5})) << c.what;
  }
  // A line the text does not have changes nothing.
  TestView view(Numbered(100));
  view.ScrollToLine(40);
  for (int line : {-1, 100}) {
    view.ShowExecutionLine(line);
    view.ScrollLineToThirdRow(line);
    EXPECT_EQ(view.GetTopLine(), 40) << line;
    EXPECT_EQ(view.GetCursorPos(), (CTextPos{0, 0})) << line;
  }
}

namespace {

// A line of every kind of byte the column rules treat apart: ASCII, tabs,
// two- to four-byte sequences, stray continuation bytes, cut and overlong
// sequences, control bytes.
std::string MixedLine(unsigned seed, size_t bytes) {
  static const char* pieces[] = {"a", "bc ", "\t", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80",
                                 "\x80", "\xC3", "\xE2\x82", "\xC0\xAF", "\x01", "x\ty"};
  std::string line;
  while (line.size() < bytes) {
    seed = seed * 1103515245u + 12345u;
    line += pieces[(seed >> 16) % (sizeof pieces / sizeof *pieces)];
  }
  return line;
}

}  // namespace

// The marks of a long line give what the walks from its start give, for
// every index and column and several tab sizes.
TEST(ColumnMarks, AnswerAsTheWalksFromTheLinesStart) {
  for (unsigned seed : {1u, 7u, 99u}) {
    const std::string line = MixedLine(seed, 40 * CColumnMarks::kStep + 517);
    for (int tab : {1, 4, 7}) {
      CColumnMarks marks;
      marks.Build(line, tab);
      ASSERT_EQ(marks.DisplayLength(), GetDisplayLength(line, tab));
      // Every place near a mark's step, a sample of those between.
      auto next = [](int at) { return at % CColumnMarks::kStep < 6 || at % CColumnMarks::kStep > CColumnMarks::kStep - 6 ? at + 1 : at + 7; };
      for (int i = 0; i <= static_cast<int>(line.size()) + 2; i = next(i))
        ASSERT_EQ(marks.CharToColumn(line, i), CharToColumn(line, i, tab)) << seed << " " << tab << " " << i;
      for (int column = -1; column <= marks.DisplayLength() + 2; column = next(column + 1) - 1) {
        ASSERT_EQ(marks.ColumnToChar(line, column), ColumnToChar(line, column, tab)) << tab << " " << column;
        ASSERT_EQ(marks.ColumnToCharAt(line, column), ColumnToCharAt(line, column, tab)) << tab << " " << column;
      }
    }
  }
}

// The view keeps the marks of a long line (4096 bytes or more) between
// questions: an edit of the line, or a new tab size, must not leave the
// columns of the old text.
TEST(ColumnMarks, TheViewsColumnsFollowEditsOfALongLine) {
  const std::string line = MixedLine(5, 9000);
  TestView view({"short", line});
  auto check = [&](const char* when, bool edited = true) {
    const std::string now(view.buffer.GetLine(1));
    const int tab = view.GetTabSize();
    for (int i = 0; i <= static_cast<int>(now.size()); i += 37)
      ASSERT_EQ(view.CharToColumn(1, i), CharToColumn(now, i, tab)) << when << " " << i;
    for (int column = 0; column <= GetDisplayLength(now, tab); column += 41) {
      ASSERT_EQ(view.ColumnToChar(1, column), ColumnToChar(now, column, tab)) << when << " " << column;
      ASSERT_EQ(view.ColumnToCharAt(1, column), ColumnToCharAt(now, column, tab)) << when << " " << column;
    }
    // (The lengths' cache follows edits; a new tab size comes with a reset.)
    if (edited) { ASSERT_EQ(view.GetLineDisplayLength(1), GetDisplayLength(now, tab)) << when; }
    const int from = static_cast<int>(now.size()) / 2;
    ASSERT_EQ(view.DisplayTextOf(1, from, 300), DisplayText(now, from, 300, tab)) << when;
  };
  check("as loaded");
  int endLine = 0, endChar = 0;
  // A tab in front moves every later column; the line keeps its length
  // class and, in place, perhaps its bytes' address.
  ASSERT_TRUE(view.buffer.InsertText(nullptr, 1, 0, "\t", endLine, endChar));
  check("after a tab in front");
  ASSERT_TRUE(view.buffer.DeleteText(nullptr, 1, 0, 1, 2));
  check("after two bytes deleted");
  view.Cursor({0, 1});
  view.OnChar("\xC3\xA9");
  check("after a typed character");
  view.m_nTabSize = 7;
  check("with tab size 7", false);
}

// A line of 10 MB of three-byte characters: its columns, the moves to its
// end and back one character, a character typed in its middle, and a save
// that writes every byte.
TEST(ColumnMarks, ALineOfTenMegabytesOfMultiByteCharactersEditsAndSavesWhole) {
  const std::string euro = "\xE2\x82\xAC";
  std::string line;
  line.reserve(10u << 20);
  while (line.size() + euro.size() <= (10u << 20)) line += euro;
  const int chars = static_cast<int>(line.size() / euro.size());
  TestView view({line});
  ASSERT_EQ(view.CharToColumn(0, static_cast<int>(line.size())), chars);
  view.Cursor({0, 0});
  view.MoveEnd(false);
  EXPECT_EQ(view.GetCursorPos().x, static_cast<int>(line.size()));
  view.MoveLeft(false);
  EXPECT_EQ(view.GetCursorPos().x, static_cast<int>(line.size() - euro.size()));
  const int middle = chars / 2 * static_cast<int>(euro.size());
  ASSERT_EQ(view.ColumnToChar(0, chars / 2), middle);
  view.Cursor({middle, 0});
  view.OnChar("\xC3\xA9");
  const std::string edited = line.substr(0, static_cast<size_t>(middle)) + "\xC3\xA9" + line.substr(static_cast<size_t>(middle));
  ASSERT_EQ(view.buffer.GetLineLength(0), static_cast<int>(edited.size()));
  EXPECT_EQ(view.GetCursorPos().x, middle + 2);
  EXPECT_EQ(view.CharToColumn(0, middle + 2), chars / 2 + 1);
  EXPECT_EQ(view.GetLineDisplayLength(0), chars + 1);
  const std::string path = (std::filesystem::temp_directory_path() / ("ten-mb-line-" + std::to_string(getpid()) + ".c")).string();
  ASSERT_TRUE(view.buffer.SaveToFile(path, CRLF_MODE_DOS));
  std::ifstream in(path, std::ios::binary);
  const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(path);
  EXPECT_TRUE(saved == edited);
}
