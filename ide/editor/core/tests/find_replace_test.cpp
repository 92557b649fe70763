// The Find and Replace dialogs' steps over a real buffer and edit view,
// with a scripted prompt recording the messages.
#include <gtest/gtest.h>

#include "ViewTestUtil.h"
#include "ide/editor/core/FindReplace.h"
#include "ide/shell/core/IPrompt.h"

namespace {

// Runs the Find and Replace dialogs' logic on a real buffer and view, without any dialog. Settings
// go in, and the results are read from the view's selection, the text, the position where the next
// search starts, and the messages a scripted prompt has recorded. A failed search shows up as one
// message and a start position back at {0, 0}. The replace tests share a fixture that must open a
// view before it creates a run on it.
std::vector<std::string> Texts(const ide::CScriptedPrompt& prompt) {
  std::vector<std::string> out;
  for (const auto& r : prompt.Records()) out.push_back(r.request.text);
  return out;
}

// Settings with the text alone; the other options keep their defaults, and a test switches on the
// ones it needs.
SFindSettings Find(const std::string& text) {
  SFindSettings s;
  s.text = text;
  return s;
}

TEST(SearchHistory, KeepsOneCopyNewestFirst) {
  CSearchHistory history;
  history.Record("alpha");
  history.Record("beta");
  // Recording an entry again moves it to the front instead of adding a copy. The empty string is
  // kept as an entry like any other.
  history.Record("alpha");
  history.Record("");
  EXPECT_EQ(history.Entries(), (std::vector<std::string>{"", "alpha", "beta"}));
  history.Record("Alpha");  // exact comparison: another entry
  EXPECT_EQ(history.Entries().size(), 4u);
  // Each accessor returns the same object on every call, and the two histories are separate
  // objects.
  EXPECT_EQ(&FindTextHistory(), &FindTextHistory());
  EXPECT_NE(&FindTextHistory(), &ReplaceTextHistory());
}

TEST(PatternMenu, CommandTextsAndInsertion) {
  struct Case {
    uint32_t command;
    const char* text;
  } cases[] = {{32904, "."},          {32919, "[ \\t]+"}, {32915, "([0-9]+\\.[0-9]*|[0-9]*\\.[0-9]+|[0-9]+)"},
               {32917, "\"[^\"]*\""}, {32920, "&"},       {32921, "\\1"},
               {32929, "\\9"}};
  for (const Case& c : cases) {
    ASSERT_NE(PatternText(c.command), nullptr) << c.command;
    EXPECT_STREQ(PatternText(c.command), c.text) << c.command;
  }
  // The ids just outside 32899 to 32929 have no text; the loop below checks that the range has no
  // gaps.
  EXPECT_EQ(PatternText(32898), nullptr);
  EXPECT_EQ(PatternText(32930), nullptr);
  for (uint32_t id = 32899; id <= 32929; ++id) EXPECT_NE(PatternText(id), nullptr) << id;
  int caret = -1;
  // The text between the two positions is replaced and the caret ends behind the insertion: 1 + 2
  // = 3.
  EXPECT_EQ(InsertPattern("abcd", 1, 3, "[]", caret), "a[]d");
  EXPECT_EQ(caret, 3);
  EXPECT_EQ(InsertPattern("abcd", 4, 4, "$", caret), "abcd$");
  EXPECT_EQ(caret, 5);
  // 9 is cut to the length 2 and the ends are swapped, so 0 to 2, the whole text, is replaced.
  EXPECT_EQ(InsertPattern("ab", 9, 0, "^", caret), "^");  // reversed and clamped
  EXPECT_EQ(caret, 1);
}

TEST(FindDialogSteps, Enabling) {
  EXPECT_FALSE(FindActionsEnabled(""));
  EXPECT_TRUE(FindActionsEnabled("a"));
  EXPECT_TRUE(MarkAllEnabled("a", false));
  // With the second argument true, marking is disabled even though there is text to find.
  EXPECT_FALSE(MarkAllEnabled("a", true));
  EXPECT_FALSE(MarkAllEnabled("", false));
}

TEST(FindDialogSteps, FindNextWrapsAndResetsOnFailure) {
  TestView view({"one two", "two three"});
  ide::CScriptedPrompt prompt;
  CTextPos current{0, 1};
  SFindSettings s = Find("one");
  ASSERT_TRUE(FindDialogFindNext(view, s, current, &prompt));
  EXPECT_EQ(view.SelStart(), (CTextPos{0, 0}));  // wrapped
  EXPECT_EQ(view.GetCursorPos(), (CTextPos{3, 0}));
  current = {4, 1};
  s = Find("o+");
  s.regExp = true;
  EXPECT_FALSE(FindDialogFindNext(view, Find("absent"), current, &prompt));
  EXPECT_EQ(current, (CTextPos{0, 0}));
  // The failure before has set the position to {0, 0}, so it is set again for the next search.
  current = {4, 1};
  s.text = "q+";
  EXPECT_FALSE(FindDialogFindNext(view, s, current, &prompt));
  EXPECT_EQ(Texts(prompt), (std::vector<std::string>{"Cannot find the string \"absent\".",
                                                     "Cannot find a match for the regular expression \"q+\"."}));
  s = Find("TWO");
  s.up = true;
  current = {9, 1};
  ASSERT_TRUE(FindDialogFindNext(view, s, current, &prompt));
  EXPECT_EQ(view.SelStart(), (CTextPos{0, 1}));
}

TEST(FindDialogSteps, AllDocumentsActivatesTheOtherViewAndKeepsOurs) {
  // Stands for the view the dialog was opened on and hands out the other open documents' views.
  struct Multi : TestView {
    using TestView::TestView;
    std::vector<CTextViewCore*> others;
    std::vector<CTextViewCore*> GetAllDocumentViews() override { return others; }
  };
  // Records that the search has brought this view to the front.
  struct Activated : TestView {
    using TestView::TestView;
    bool active = false;
    void ActivateView() override { active = true; }
  };
  Multi view({"nothing here"});
  Activated other({"", "x target"});
  view.others = {&other};
  view.Select({0, 0}, {7, 0});
  SFindSettings s = Find("target");
  s.allOpenDocuments = true;
  CTextPos current{0, 0};
  ide::CScriptedPrompt prompt;
  ASSERT_TRUE(FindDialogFindNext(view, s, current, &prompt));
  EXPECT_TRUE(other.active);
  EXPECT_EQ(other.SelStart(), (CTextPos{2, 1}));
  // The match is selected in the other view only; the searching view keeps its selection of
  // "nothing".
  EXPECT_EQ(view.SelStart(), (CTextPos{0, 0}));
  EXPECT_EQ(view.SelEnd(), (CTextPos{7, 0}));
  EXPECT_TRUE(prompt.Records().empty());
}

TEST(FindDialogSteps, MarkAllBookmarksEachMatchingLineOnce) {
  TestView view({"ab ab ab", "none", "xab", "ab"});
  ide::CScriptedPrompt prompt;
  // A search without a match gives one message and sets no bookmark.
  EXPECT_FALSE(FindDialogMarkAll(view, Find("zz"), &prompt));
  EXPECT_EQ(prompt.Records().size(), 1u);
  EXPECT_FALSE(view.BookmarkExists());
  ASSERT_TRUE(FindDialogMarkAll(view, Find("ab"), &prompt));
  EXPECT_TRUE(view.BookmarkExists());
  std::vector<bool> marked;
  for (int line = 0; line < 4; ++line) marked.push_back((view.buffer.GetLineFlags(line) & LF_BOOKMARK) != 0);
  EXPECT_EQ(marked, (std::vector<bool>{true, false, true, true}));
  // Still the one message from the failed search: marking with matches reports nothing.
  EXPECT_EQ(prompt.Records().size(), 1u);
}

// Holds the view, the run on it and the prompt that records the messages. Open comes first,
// because Run dereferences the view. After a further Open the old run still refers to the former
// view, so Run has to be called again before it is used.
struct ReplaceFixture : ::testing::Test {
  void Open(const std::vector<std::string>& lines) { view = std::make_unique<TestView>(lines); }
  // Replaces any earlier run, so a reference returned before is no longer valid.
  CReplaceRun& Run(const std::string& find, const std::string& with) {
    run = std::make_unique<CReplaceRun>(*view, &prompt);
    run->settings.findWhat = find;
    run->settings.replaceWith = with;
    return *run;
  }
  std::unique_ptr<TestView> view;
  std::unique_ptr<CReplaceRun> run;
  ide::CScriptedPrompt prompt;
};

TEST_F(ReplaceFixture, ReplaceFirstSelectsThenReplacesAndSelectsTheNext) {
  Open({"cat dog cat", "cat"});
  CReplaceRun& r = Run("cat", "mouse");
  // Nothing has been found yet, so the first Replace only finds and selects; the text is
  // unchanged.
  ASSERT_TRUE(r.Replace());
  EXPECT_EQ(view->Lines()[0], "cat dog cat");
  EXPECT_EQ(view->SelStart(), (CTextPos{0, 0}));
  ASSERT_TRUE(r.Replace());
  EXPECT_EQ(view->Lines()[0], "mouse dog cat");
  // The next match stood at 8 and moves to 10, as "mouse" is two longer than "cat".
  EXPECT_EQ(view->SelStart(), (CTextPos{10, 0}));
  EXPECT_EQ(view->SelEnd(), (CTextPos{13, 0}));
}

TEST_F(ReplaceFixture, FindNextSkipsOneCharacter) {
  Open({"aaa"});
  CReplaceRun& r = Run("aa", "");
  ASSERT_TRUE(r.FindNext());
  EXPECT_EQ(r.FoundAt(), (CTextPos{0, 0}));
  // The search goes on one character after the start of the last match, not after its end, so the
  // overlapping "aa" at 1 is found.
  ASSERT_TRUE(r.FindNext());
  EXPECT_EQ(r.FoundAt(), (CTextPos{1, 0}));
  // There is no wrapping here: the third search fails, drops the found match and sets the position
  // back to the start.
  EXPECT_FALSE(r.FindNext());
  EXPECT_FALSE(r.Found());
  EXPECT_EQ(r.settings.current, (CTextPos{0, 0}));
}

TEST_F(ReplaceFixture, ReplaceAllCoversTheWholeFileFromItsStartAsOneUndoStep) {
  // The cursor stands after the first match, and a Replace had found the
  // second one: the whole file is replaced all the same, and told.
  Open({"x1 x2", "x3"});
  CReplaceRun& r = Run("x", "yy");
  // Behind the "x" at 0, so FindNext finds the one at 3. The count of 3 shows that ReplaceAll
  // still takes in the first.
  r.settings.current = {1, 0};
  ASSERT_TRUE(r.FindNext());
  EXPECT_EQ(r.FoundAt(), (CTextPos{3, 0}));
  EXPECT_EQ(r.ReplaceAll(), 3);
  EXPECT_EQ(view->Lines(), (std::vector<std::string>{"yy1 yy2", "yy3"}));
  EXPECT_EQ(Texts(prompt), (std::vector<std::string>{"3 occurrence(s) have been replaced."}));
  CTextPos cursor;
  // One undo restores all three replacements and leaves the buffer unmodified, with no step left.
  ASSERT_TRUE(view->buffer.Undo(cursor));
  EXPECT_EQ(view->Lines(), (std::vector<std::string>{"x1 x2", "x3"}));
  EXPECT_FALSE(view->buffer.CanUndo());
  EXPECT_FALSE(view->buffer.IsModified());
}

TEST_F(ReplaceFixture, ReplaceAllInSelectionMovesTheBlockEnd) {
  Open({"ab ab", "ab ab ab"});
  CReplaceRun& r = Run("ab", "long");
  r.settings.selectionScope = r.settings.selectionEnabled = true;
  r.settings.blockStart = {3, 0};
  r.settings.blockEnd = {5, 1};  // ends after the second match of line 1
  r.settings.current = {0, 1};   // the cursor inside the block: the block is replaced from its start
  EXPECT_EQ(r.ReplaceAll(), 3);
  EXPECT_EQ(Texts(prompt), (std::vector<std::string>{"3 occurrence(s) have been replaced."}));
  EXPECT_EQ(view->Lines(), (std::vector<std::string>{"ab long", "long long ab"}));
  EXPECT_EQ(r.settings.blockEnd, (CTextPos{9, 1}));
  EXPECT_EQ(r.settings.blockStart, (CTextPos{3, 0}));
  EXPECT_EQ(r.settings.current, (CTextPos{3, 0}));  // the next search starts over in the block
}

// Each row is replaced in a fresh view. In "f(12, 7)" both \1 and & stand for the whole number, so
// 12 becomes <1212>. Group 9 does not exist in "(o)" and gives nothing, which deletes the "o".
TEST_F(ReplaceFixture, RegularExpressionReplacement) {
  struct Case {
    std::vector<std::string> lines;
    std::string find, with;
    bool matchCase;
    std::vector<std::string> expected;
    int replaced;
  } cases[] = {
      {{"ABC abc"}, "abc", "x", false, {"x x"}, 2},
      {{"ABC abc"}, "abc", "x", true, {"ABC x"}, 1},
      {{"a\t \tb c"}, "[ \\t]+", "_", true, {"a_b_c"}, 2},  // unescaped as the search does
      {{"f(12, 7)"}, "([0-9]+)", "<\\1&>", true, {"f(<1212>, <77>)"}, 2},
      {{"abc"}, "x*", "-", true, {"-a-b-c"}, 3},  // empty matches end at the line's end
      {{"one"}, "(o)", "\\9", true, {"ne"}, 1},
      {{"one"}, "z+", "y", true, {"one"}, 0},
  };
  for (const Case& c : cases) {
    Open(c.lines);
    // The prompt outlives the cases, so it is emptied for the comparison with a single message to
    // hold.
    prompt.Clear();
    CReplaceRun& r = Run(c.find, c.with);
    // The switch for regular expressions sits on the run itself, while match case is among its
    // settings.
    r.regExp = true;
    r.settings.matchCase = c.matchCase;
    EXPECT_EQ(r.ReplaceAll(), c.replaced) << c.find;
    EXPECT_EQ(view->Lines(), c.expected) << c.find;
    EXPECT_EQ(Texts(prompt), std::vector<std::string>{
                                 c.replaced > 0 ? std::to_string(c.replaced) + " occurrence(s) have been replaced."
                                                : "Cannot find a match for the regular expression \"" + c.find + "\"."})
        << c.find;
  }
}

TEST_F(ReplaceFixture, EmptyMatchesWithEmptyReplacementEnd) {
  Open({"abc", "", "d"});
  // Matches the empty string on every line, and replacing it with nothing changes no text. The
  // search must still move forward, or ReplaceAll would never return.
  CReplaceRun& r = Run("x*", "");
  r.regExp = true;
  r.ReplaceAll();
  EXPECT_EQ(view->Lines(), (std::vector<std::string>{"abc", "", "d"}));
  EXPECT_FALSE(r.Found());
}

TEST_F(ReplaceFixture, NothingFoundLeavesTheText) {
  Open({"abc"});
  CReplaceRun& r = Run("zz", "y");
  EXPECT_EQ(r.ReplaceAll(), 0);
  EXPECT_EQ(view->Lines(), (std::vector<std::string>{"abc"}));
  // A replacement without matches must not leave an empty undo step behind.
  EXPECT_FALSE(view->buffer.CanUndo());
  EXPECT_EQ(prompt.Records().size(), 1u);
}

}  // namespace

namespace {

// 100 000 matches end, each replaced once (the time is the views' per-edit
// work; it is not asserted).
TEST(ReplaceAllLarge, HundredThousandMatchesAllReplaced) {
  std::string line;
  for (int i = 0; i < 100; ++i) line += "ab ";
  // 100 matches on each of 1000 lines. Every replacement shortens its line by one, so the later
  // matches on the line keep moving left, from 300 characters in total to 200.
  TestView view(std::vector<std::string>(1000, line));
  ide::CScriptedPrompt prompt;
  CReplaceRun run(view, &prompt);
  run.settings.findWhat = "ab";
  run.settings.replaceWith = "c";
  run.ReplaceAll();
  std::string expected;
  for (int i = 0; i < 100; ++i) expected += "c ";
  EXPECT_EQ(view.Lines(), std::vector<std::string>(1000, expected));
  EXPECT_EQ(Texts(prompt), std::vector<std::string>{"100000 occurrence(s) have been replaced."});
}

}  // namespace
