// The find engine, repeat find and the brace commands; FindText against
// grep on a generated file.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include "BufferTestUtil.h"
#include "ViewTestUtil.h"
#include "ide/editor/core/FindReplace.h"
#include "ide/shell/core/IPrompt.h"

namespace {

// Result of one search, so a test can check length and position from a single call. A negative
// length means no match, and then pos carries no result.
struct Found {
  int length;
  CTextPos pos;
};

// Starts from length -1 and a zero position, then takes FindText's return value as the length,
// while FindText fills pos through its last argument. Positions are {column, line}, both counted
// from zero.
Found Find(TestView& view, const std::string& text, CTextPos from, uint32_t flags, bool wrap) {
  Found f{-1, {}};
  f.length = view.FindText(text, from, flags, wrap, f.pos);
  return f;
}

}  // namespace

// Each decoy fails at one edge: "xab" has a letter before the pattern and "ab_" an underscore
// after it, which counts as a word character. Only the "ab" at column 8 stands alone.
TEST(ViewFind, WholeWordSkipsWordsThatOnlyContainThePattern) {
  TestView view({"xab ab_ ab"});
  for (uint32_t mode : {0u, FIND_REGEXP}) {
    Found f = Find(view, "ab", {0, 0}, FIND_WHOLE_WORD | mode, false);
    EXPECT_EQ(f.length, 2) << mode;
    EXPECT_EQ(f.pos, (CTextPos{8, 0})) << mode;
  }
  Found up = Find(view, "ab", {10, 0}, FIND_WHOLE_WORD | FIND_DIRECTION_UP, false);
  EXPECT_EQ(up.pos, (CTextPos{8, 0}));
}

TEST(ViewFind, WrapAndTheMessageOfRepeatFind) {
  TestView view({"needle", "hay", "hay", "more hay"});
  Found f = Find(view, "needle", {2, 2}, 0, true);
  EXPECT_EQ(f.pos, (CTextPos{0, 0}));
  EXPECT_EQ(Find(view, "needle", {2, 2}, 0, false).length, -1);
  ide::CScriptedPrompt prompt;
  view.SetPrompt(&prompt);
  // The last search is static state shared by all views, so a test sets it before a repeat command
  // and resets it at the end to keep it from reaching later tests.
  CTextViewCore::LastSearch() = {true, 0, "absent"};
  view.Cursor({0, 1});
  view.OnEditRepeat();
  ASSERT_EQ(prompt.Records().size(), 1u);
  EXPECT_EQ(prompt.Records()[0].request.text, "Cannot find the string \"absent\".");
  CTextViewCore::LastSearch() = {true, FIND_REGEXP, "x+y"};
  view.OnEditRepeat();
  EXPECT_EQ(prompt.Records().back().request.text, "Cannot find a match for the regular expression \"x+y\".");
  CTextViewCore::ResetLastSearch();
}

// A regular expression that does not compile is named with its compile
// error, by repeat find and the Find dialog alike, never as "no match".
TEST(ViewFind, ARefusedRegularExpressionSaysWhy) {
  // Each pattern breaks a different syntax rule. The last two rows repeat "(ab" with other flags,
  // since whole word, match case and direction must not change the reported error.
  const struct {
    const char* pattern;
    uint32_t flags;
    const char* error;
  } cases[] = {
      {"(ab", 0, "unterminated ()"},
      {"ab)", 0, "unmatched ()"},
      {"a**", 0, "nested *?+"},
      {"[b-a]", 0, "invalid [] range"},
      {"[ab", 0, "unmatched []"},
      {"*a", 0, "?+* follows nothing"},
      {"a\\", 0, "trailing \\"},
      {"(ab", FIND_WHOLE_WORD, "unterminated ()"},
      {"(ab", FIND_MATCH_CASE | FIND_DIRECTION_UP, "unterminated ()"},
  };
  TestView view({"ab (ab a** [b-a] *a"});
  ide::CScriptedPrompt prompt;
  view.SetPrompt(&prompt);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    const std::string expected =
        std::string("The regular expression \"") + c.pattern + "\" is not valid: " + c.error + ".";
    CTextViewCore::LastSearch() = {true, FIND_REGEXP | c.flags, c.pattern};
    view.Cursor({0, 0});
    view.OnEditRepeat();
    EXPECT_EQ(prompt.Records().back().request.text, expected);
    // The same pattern and flags now go through the dialog's path, which must return false and
    // give exactly the message that repeat find gave.
    SFindSettings settings;
    settings.text = c.pattern;
    settings.regExp = true;
    settings.wholeWord = (c.flags & FIND_WHOLE_WORD) != 0;
    settings.matchCase = (c.flags & FIND_MATCH_CASE) != 0;
    settings.up = (c.flags & FIND_DIRECTION_UP) != 0;
    CTextPos current{0, 0};
    EXPECT_FALSE(FindDialogFindNext(view, settings, current, &prompt));
    EXPECT_EQ(prompt.Records().back().request.text, expected);
  }
  CTextViewCore::ResetLastSearch();
}

TEST(ViewFind, UpwardSearchFindsTheLaterOfTwoMatches) {
  TestView view({"ab ab x", "^x x"});
  for (uint32_t mode : {0u, FIND_REGEXP, FIND_CHARSET}) {
    // Upwards from the end of "ab ab x", the string "ab" is met first at column 3. As a character
    // set, "ba" matches any single b or a, so the nearest hit is the b at column 4.
    Found f = Find(view, mode == FIND_CHARSET ? "ba" : "ab", {7, 0}, FIND_DIRECTION_UP | mode, false);
    EXPECT_EQ(f.pos.x, mode == FIND_CHARSET ? 4 : 3) << mode;
  }
  // "^" keeps its meaning upwards: only the line's start matches.
  Found anchored = Find(view, "^x", {4, 1}, FIND_DIRECTION_UP | FIND_REGEXP | FIND_MATCH_CASE, false);
  EXPECT_EQ(anchored.length, -1);
  Found word = Find(view, "\\<x", {4, 1}, FIND_DIRECTION_UP | FIND_REGEXP, false);
  EXPECT_EQ(word.pos, (CTextPos{3, 1}));
}

TEST(ViewFind, FindPreviousThenRepeatGoesDownAgain) {
  TestView view({"one x", "two x", "three x"});
  CTextViewCore::LastSearch() = {true, 0, "x"};
  view.Cursor({0, 1});
  view.OnEditRepeat();
  EXPECT_EQ(view.SelStart(), (CTextPos{4, 1}));
  view.OnEditFindPrevious();
  EXPECT_EQ(view.SelStart(), (CTextPos{4, 0}));
  view.OnEditRepeat();
  EXPECT_EQ(view.SelStart(), (CTextPos{4, 1}));
  EXPECT_EQ(CTextViewCore::LastSearch().flags, 0u);
  CTextViewCore::ResetLastSearch();
}

TEST(ViewFind, EscapedTabIsFoundInEveryMode) {
  TestView view({"no tab", "a\tb"});
  for (uint32_t mode : {0u, FIND_REGEXP, FIND_CHARSET, FIND_MATCH_CASE, FIND_REGEXP | FIND_MATCH_CASE}) {
    // The pattern is a backslash and a t, not a tab character. A character set that took them
    // literally would stop at the t of "no tab", at {3, 0}.
    Found f = Find(view, "\\t", {0, 0}, mode, false);
    EXPECT_EQ(f.pos, (CTextPos{1, 1})) << mode;
  }
}

TEST(ViewFind, CaseFoldingAndBlocks) {
  TestView view({"Alpha alpha ALPHA"});
  EXPECT_EQ(Find(view, "alpha", {1, 0}, 0, false).pos.x, 6);
  EXPECT_EQ(Find(view, "ALPHA", {1, 0}, FIND_MATCH_CASE, false).pos.x, 12);
  CTextPos found;
  EXPECT_EQ(view.FindTextInBlock("ALPHA", {0, 0}, {0, 0}, {10, 0}, FIND_MATCH_CASE, false, found), -1);
  // The block's end is exclusive: "ALPHA" covers columns 12 to 16, so an end of 17 just contains
  // it and an end of 10 does not. An empty block matches nothing.
  EXPECT_EQ(view.FindTextInBlock("ALPHA", {0, 0}, {0, 0}, {17, 0}, FIND_MATCH_CASE, false, found), 5);
  EXPECT_EQ(view.FindTextInBlock("alpha", {0, 0}, {0, 0}, {0, 0}, 0, false, found), -1);
  EXPECT_EQ(Find(view, "[", {0, 0}, FIND_REGEXP, false).length, -1);  // does not compile
}

TEST(ViewFind, SearchOfAllDocumentsVisitsTheOtherViewsInOrder) {
  // Replaces the list of open views with one the test sets, which fixes the order in which the
  // search visits them.
  struct Multi : TestView {
    using TestView::TestView;
    std::vector<CTextViewCore*> others;
    std::vector<CTextViewCore*> GetAllDocumentViews() override { return others; }
  };
  struct Activated : TestView {
    using TestView::TestView;
    bool active = false;
    void ActivateView() override { active = true; }
  };
  Multi view({"here target", "nothing"});
  Activated first({"nothing"}), second({"", "the target"});
  view.others = {&first, &second};
  CTextViewCore::LastSearch() = {true, FIND_ALL_DOCUMENTS, "target"};
  // Column 6 lies inside "target", which starts at column 5, so the rest of this view has no match
  // and the search must move on to the others.
  view.Cursor({6, 0});
  view.OnEditRepeat();
  EXPECT_TRUE(second.active);
  EXPECT_FALSE(first.active);
  EXPECT_EQ(second.SelStart(), (CTextPos{4, 1}));
  second.active = false;
  view.others = {&first};
  view.OnEditRepeat();  // back to this view's start
  EXPECT_EQ(view.SelStart(), (CTextPos{5, 0}));
  CTextViewCore::ResetLastSearch();
}

TEST(ViewFind, BraceMatching) {
  TestView view({"f(a)(b) {abc}", "((", "}"});
  view.Cursor({6, 0});
  view.OnMatchBrace();
  EXPECT_EQ(view.GetCursorPos(), (CTextPos{4, 0}));
  view.Cursor({1, 0});
  view.OnMatchBrace();
  EXPECT_EQ(view.GetCursorPos(), (CTextPos{3, 0}));
  view.Cursor({8, 0});
  // The extending form selects what lies between the braces, without them: columns 9 up to 12,
  // "abc".
  view.OnMatchBraceExtend();
  EXPECT_EQ(view.SelStart(), (CTextPos{9, 0}));
  EXPECT_EQ(view.SelEnd(), (CTextPos{12, 0}));
  view.Cursor({0, 1});
  view.OnMatchBrace();  // no partner: a beep
  EXPECT_EQ(view.beeps, 1);
  EXPECT_EQ(view.GetCursorPos(), (CTextPos{0, 1}));
  view.Cursor({0, 0});
  view.OnLevelDown();
  EXPECT_EQ(view.GetCursorPos(), (CTextPos{3, 0}));
  view.Cursor({0, 2});
  view.OnLevelDown();
  EXPECT_EQ(view.beeps, 2);
  // The cursor is on the "a", just right of a brace. Only the character at the cursor counts, so
  // it stays put.
  view.Cursor({2, 0});
  view.OnMatchBrace();  // not a brace
  EXPECT_EQ(view.GetCursorPos(), (CTextPos{2, 0}));
}

TEST(ViewFind, RepeatedFindVisitsWhatGrepFinds) {
  // A generated file, grep -o -b -F as the peer: every match, in order.
  TempFolder folder;
  // The fixed seed gives the same file and needles on each run.
  std::mt19937 random(59);
  const char alphabet[] = "abcde _(){};\t";
  std::vector<std::string> lines;
  std::string file;
  for (int i = 0; i < 10000; ++i) {
    std::string line;
    const int length = static_cast<int>(random() % 60);
    for (int k = 0; k < length; ++k) line += alphabet[random() % (sizeof alphabet - 1)];
    lines.push_back(line);
    file += line + "\n";
  }
  WriteBytes(folder.File("text.txt"), file);
  std::vector<int> lineStart{0};
  // Holds the byte offset of each line's start, with one for the newline, plus a final entry for
  // the end of the file. Lines of 3 and 0 characters give 0, 4, 5.
  for (const std::string& line : lines) lineStart.push_back(lineStart.back() + static_cast<int>(line.size()) + 1);
  TestView view(lines);
  for (int round = 0; round < 50; ++round) {
    std::string needle;
    const int length = 1 + static_cast<int>(random() % 3);
    for (int k = 0; k < length; ++k) needle += "abcde_("[random() % 7];
    const bool ignoreCase = round % 2 == 1;
    // The file has only lower-case letters, so a needle starting with a capital can match only
    // through case folding.
    if (ignoreCase) needle[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(needle[0])));
    // The needle goes to grep in a file, so the shell never interprets a "(" in it.
    WriteBytes(folder.File("needle"), needle);
    const std::string command = std::string("LC_ALL=C grep -o -b -F ") + (ignoreCase ? "-i " : "") + "-f '" +
                                folder.File("needle") + "' '" + folder.File("text.txt") + "'";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::vector<CTextPos> expected;
    char row[256];
    while (std::fgets(row, sizeof row, pipe) != nullptr) {
      const int offset = std::atoi(row);
      // The line is the last one starting at or before the offset. With starts 0, 4, 5 and offset
      // 4, upper_bound gives index 2, so the line is 1 and the column 0.
      const int line = static_cast<int>(std::upper_bound(lineStart.begin(), lineStart.end(), offset) - lineStart.begin()) - 1;
      expected.push_back({offset - lineStart[static_cast<size_t>(line)], line});
    }
    pclose(pipe);
    std::vector<CTextPos> got;
    CTextPos from{0, 0};
    const uint32_t flags = ignoreCase ? 0 : FIND_MATCH_CASE;
    for (;;) {
      Found f = Find(view, needle, from, flags, false);
      if (f.length < 0) break;
      got.push_back(f.pos);
      // Continues after the match because grep -o reports matches that do not overlap: "aa" in
      // "aaa" counts once. The needle is never empty, so each step advances and the loop ends.
      from = {f.pos.x + f.length, f.pos.y};
    }
    ASSERT_EQ(got.size(), expected.size()) << needle;
    EXPECT_TRUE(got == expected) << needle;
  }
}

// Patterns of 40 000 characters: a literal is found or missed in every
// mode; as a regular expression its program passes the size bound and it
// is refused, and so are groups nested that deep and a run of optional
// characters, each with its error, in bounded time and without a crash.
TEST(ViewFind, PatternsOfFortyThousandCharacters) {
  const std::string needle(40000, 'a');
  const std::string nearMiss = std::string(39999, 'a') + "b";
  TestView view({"x " + nearMiss, "y " + needle + " z"});
  for (uint32_t mode : {0u, FIND_MATCH_CASE, FIND_WHOLE_WORD, FIND_MATCH_CASE | FIND_WHOLE_WORD}) {
    Found f = Find(view, needle, {0, 0}, mode, false);
    EXPECT_EQ(f.length, 40000) << mode;
    EXPECT_EQ(f.pos, (CTextPos{2, 1})) << mode;
    EXPECT_EQ(Find(view, needle, {0, 1}, mode | FIND_DIRECTION_UP, false).length, -1) << mode;
    EXPECT_EQ(Find(view, needle + "b", {0, 0}, mode, true).length, -1) << mode;
  }
  std::string optional;
  for (int i = 0; i < 20000; ++i) optional += "a?";
  const struct {
    const char* name;
    std::string pattern;
    int error;
  } refused[] = {
      {"a literal", needle, REGEXP_TOO_BIG},
      {"nested groups", std::string(20000, '(') + "a" + std::string(20000, ')'), REGEXP_TOO_MANY_GROUPS},
      {"optional characters", optional, REGEXP_TOO_BIG},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    // The error code is read from the compiled expression itself, because FindText returns the
    // same -1 for a refused pattern as for one without a match.
    for (bool ignoreCase : {false, true}) EXPECT_EQ(CRegExp(c.pattern.c_str(), ignoreCase).ErrorCode(), c.error);
    for (uint32_t mode : {FIND_REGEXP, FIND_REGEXP | FIND_WHOLE_WORD, FIND_REGEXP | FIND_DIRECTION_UP})
      EXPECT_EQ(Find(view, c.pattern, {0, 0}, mode, true).length, -1) << mode;
  }
}
