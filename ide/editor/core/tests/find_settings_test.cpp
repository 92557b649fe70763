// What the Find and Replace dialogs open with and leave behind.
#include <gtest/gtest.h>

#include "ide/editor/core/FindSettings.h"

// Checks where the dialogs' settings come from and where they are stored. The last search is
// static state shared by all views, and while it is valid it takes precedence over the profile, so
// the test resets it before and after.
TEST(FindSettings, FromTheProfileUntilTheFirstFindThenFromTheLastSearch) {
  CTextViewCore::ResetLastSearch();
  ide::CMemoryProfile profile;
  profile.WriteProfileInt("LucidEdit\\Find", "WholeWord", 1);
  profile.WriteProfileString("LucidEdit\\Find", "FindWhat", "stored");
  SFindSettings first = LoadFindSettings(profile, "");
  EXPECT_TRUE(first.wholeWord);
  // A key missing from the profile reads as off.
  EXPECT_FALSE(first.matchCase);
  EXPECT_EQ(first.text, "stored");
  EXPECT_FALSE(first.up);
  first.up = true;
  first.regExp = true;
  first.text = "a+b";
  // Writes both places: the options and text to the profile, and the flags, direction included, to
  // the last search.
  StoreFindSettings(first, profile);
  const SLastSearch& last = CTextViewCore::LastSearch();
  EXPECT_TRUE(last.valid);
  EXPECT_EQ(last.flags, FIND_WHOLE_WORD | FIND_DIRECTION_UP | FIND_REGEXP);
  EXPECT_EQ(profile.GetProfileInt("LucidEdit\\Find", "FindRegExp", 0), 1);
  EXPECT_EQ(profile.GetProfileString("LucidEdit\\Find", "FindWhat"), "a+b");
  EXPECT_FALSE(profile.Has("LucidEdit\\Find", "Direction"));  // the direction is not kept
  // The profile holds no direction, so "up" can only come from the last search. The selected text
  // wins over the stored "a+b".
  SFindSettings again = LoadFindSettings(profile, "selected");
  EXPECT_TRUE(again.up);
  EXPECT_EQ(again.text, "selected");
  CTextViewCore::ResetLastSearch();
}

TEST(FindSettings, ReplaceRoundTrip) {
  ide::CMemoryProfile profile;
  SReplaceSettings s = LoadReplaceSettings(profile);
  EXPECT_EQ(s.findWhat, "");
  s.matchCase = true;
  s.findWhat = "old";
  s.replaceWith = "new";
  StoreReplaceSettings(s, profile);
  SReplaceSettings back = LoadReplaceSettings(profile);
  EXPECT_TRUE(back.matchCase);
  EXPECT_FALSE(back.wholeWord);
  EXPECT_EQ(back.findWhat, "old");
  EXPECT_EQ(back.replaceWith, "new");
}
