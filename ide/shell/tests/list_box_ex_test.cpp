// The list with in-place editing: starting and ending edits through the
// in-place controls' reports, keys, moves, drags and the header strip.
#include <gtest/gtest.h>

#include <set>

#include "ide/shell/core/ListBoxEx.h"

namespace ide {
namespace {

using Strings = std::vector<std::string>;

Strings Texts(const CListBoxEx& l) {
  Strings out;
  for (const auto& i : l.items) out.push_back(i.text);
  return out;
}

// A key report as the in-place edit control sends it. The third field carries the key here and the
// receiver of the focus in a kFocusLost report.
CtrlMsgInfo Key(int key) { return {CtrlMsgInfo::kEdit, CtrlMsgInfo::kKey, key, 0, 0}; }
// `to` says who gets the focus: kBrowseButton is the list's own button and keeps the edit open,
// while 0 is anywhere else and ends it.
CtrlMsgInfo FocusTo(int to) { return {CtrlMsgInfo::kEdit, CtrlMsgInfo::kFocusLost, to, 0, 0}; }

struct Chooser : IFolderChooser {
  std::string path = "/picked";
  bool answer = true;
  int asked = 0;
  bool ChooseFolder(const std::string&, const std::string&, std::string& p, std::string&) override {
    ++asked;
    // Written even when `answer` is false, so the list has to go by the return value to leave the
    // text alone after a cancelled picker.
    p = path;
    return answer;
  }
};

class DirList : public ::testing::Test {
 protected:
  CScriptedPrompt prompt;
  Chooser chooser;
  std::set<std::string> existing{"/a", "/b", "/c"};
  // The existence check is a function over `existing`, so no test depends on folders of the
  // machine. It reads the set at each call.
  CDirListBox list{prompt, chooser, [this](const std::string& p) { return existing.count(p) > 0; }};
  void Fill(const Strings& texts) {
    // The 7 is a marker for the item data. Items go in directly, without selecting one or making
    // one current.
    for (const auto& t : texts) list.items.push_back({t, 7});
  }
};

TEST_F(DirList, EnterOnANewItemKeepsItAndSelectsIt) {
  Fill({"/a"});
  // An index equal to the number of items starts a new one; here 1 is just past "/a".
  list.BeginEdit(1);
  EXPECT_EQ(list.Edited(), 1);
  EXPECT_TRUE(list.editShown);
  EXPECT_TRUE(list.buttonShown);
  list.editText = "/b";
  // The return value is 1 when the report ended the edit and 0 when the edit goes on.
  EXPECT_EQ(list.OnCtrlMsg(Key(CListBoxEx::kEnter)), 1);
  EXPECT_EQ(Texts(list), (Strings{"/a", "/b"}));
  EXPECT_EQ(list.selection, 1);
  EXPECT_EQ(list.Edited(), -1);
  EXPECT_FALSE(list.editShown);
  EXPECT_TRUE(prompt.Records().empty());
}

// How an edit ends: a confirmed one takes its text, a cancelled one keeps
// the item as it was (a new one with its empty text), an empty text removes
// the item either way. The folder list asks about every path that names
// nothing, also at a cancel and for an empty text; anything but Yes clears
// the text, so the item goes.
TEST_F(DirList, AnEditEndsByItsTextTheKeyAndTheAnswer) {
  // The test's own names for the three endings, separate from the key codes of CListBoxEx; they
  // are turned into reports where OnCtrlMsg is called.
  enum End { kEnter, kEscape, kFocusAway };
  struct Case {
    const char* what;
    bool plain;          // the plain list, which asks nothing
    int edited;          // 2: a new item after "/a", "/b"
    const char* typed;
    End end;
    PromptAnswer answer;  // queued; asked or not is `asks`
    bool asks;
    Strings after;
  } cases[] = {
      {"new, typed, Escape (plain)", true, 2, "/typed", kEscape, PromptAnswer::No, false, {"/a", "/b", ""}},
      {"new, empty, Escape (plain)", true, 2, "", kEscape, PromptAnswer::No, false, {"/a", "/b"}},
      {"existing, emptied, Escape (plain)", true, 0, "", kEscape, PromptAnswer::No, false, {"/b"}},
      {"existing, emptied, Enter (plain)", true, 0, "", kEnter, PromptAnswer::No, false, {"/b"}},
      {"existing, typed, Escape (plain)", true, 0, "/typed", kEscape, PromptAnswer::No, false, {"/a", "/b"}},
      {"new, an existing folder, Enter", false, 2, "/c", kEnter, PromptAnswer::No, false, {"/a", "/b", "/c"}},
      {"new, an existing folder, Escape", false, 2, "/c", kEscape, PromptAnswer::No, false, {"/a", "/b", ""}},
      {"new, missing, Escape, Yes", false, 2, "/typed", kEscape, PromptAnswer::Yes, true, {"/a", "/b", ""}},
      {"new, missing, Escape, No", false, 2, "/typed", kEscape, PromptAnswer::No, true, {"/a", "/b"}},
      {"new, empty, Escape, Yes", false, 2, "", kEscape, PromptAnswer::Yes, true, {"/a", "/b"}},
      {"new, empty, Escape, No", false, 2, "", kEscape, PromptAnswer::No, true, {"/a", "/b"}},
      {"new, missing, Enter, No", false, 2, "/missing", kEnter, PromptAnswer::No, true, {"/a", "/b"}},
      {"existing, unchanged, Escape", false, 0, "/a", kEscape, PromptAnswer::No, false, {"/a", "/b"}},
      {"existing, emptied, Escape, Yes", false, 0, "", kEscape, PromptAnswer::Yes, true, {"/b"}},
      {"existing, emptied, Enter, No", false, 0, "", kEnter, PromptAnswer::No, true, {"/b"}},
      {"existing, emptied, focus away, No", false, 0, "", kFocusAway, PromptAnswer::No, true, {"/b"}},
      {"existing, missing, Enter, No", false, 0, "/missing", kEnter, PromptAnswer::No, true, {"/b"}},
      {"existing, missing, Enter, Yes", false, 0, "/missing", kEnter, PromptAnswer::Yes, true, {"/missing", "/b"}},
      {"existing, missing, focus away, Yes", false, 0, "/missing", kFocusAway, PromptAnswer::Yes, true,
       {"/missing", "/b"}},
      {"existing, missing, Escape, Yes", false, 0, "/missing", kEscape, PromptAnswer::Yes, true, {"/a", "/b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Prompt and lists are made anew for each case, so no queued answer, record or open edit is
    // carried into the next one.
    CScriptedPrompt asked;
    CDirListBox dirs{asked, chooser, [this](const std::string& p) { return existing.count(p) > 0; }};
    CListBoxEx plain;
    CListBoxEx& l = c.plain ? plain : dirs;
    l.items = {{"/a", 7}, {"/b", 7}};
    // Queued before the edit ends, because the question is asked and answered inside OnCtrlMsg.
    // Cases that ask nothing simply leave it unused.
    asked.QueueAnswer(c.answer);
    l.BeginEdit(c.edited);
    l.editText = c.typed;
    // The question comes before the cancel takes effect. For "/missing" typed over "/a" and
    // Escape, Yes keeps the text non-empty, so the cancel restores "/a"; for a new item the same
    // path leaves an empty entry. With No the text is cleared and the item is removed, even though
    // the key was Escape.
    l.OnCtrlMsg(c.end == kEnter    ? Key(CListBoxEx::kEnter)
                : c.end == kEscape ? Key(CListBoxEx::kEscape)
                                   : FocusTo(0));
    EXPECT_EQ(Texts(l), c.after);
    EXPECT_EQ(l.Edited(), -1);
    EXPECT_FALSE(l.editShown);
    // Exactly one question for an ending that asks; a second one for the same edit would fail
    // here.
    ASSERT_EQ(asked.Records().size(), c.asks ? 1u : 0u);
    if (c.asks) {
      EXPECT_EQ(asked.Records()[0].request.text, "The path not found!Do you want save it anyway?");
      EXPECT_EQ(asked.Records()[0].request.buttons, PromptButtons::YesNo);
    }
    // The emptiness test must come first, as the next part reads element 0. These cases replace
    // the text of an existing item, and its data must stay with it.
    if (!c.after.empty() && c.after[0] == "/missing") {
      EXPECT_EQ(l.items[0].data, 7);  // item data kept
    }
  }
}

TEST_F(DirList, BrowseDuringAnEditKeepsItAndTakesTheChosenFolder) {
  Fill({"/a"});
  list.BeginEdit(0);
  // The edit loses the focus to its own button: the edit goes on.
  EXPECT_EQ(list.OnCtrlMsg(FocusTo(CtrlMsgInfo::kBrowseButton)), 0);
  EXPECT_EQ(list.Edited(), 0);
  EXPECT_EQ(list.OnCtrlMsg({0, CtrlMsgInfo::kButton, 2, 0, 0}), 0);
  EXPECT_EQ(chooser.asked, 1);
  // The chosen folder goes only into the edit field. The edit is still open, and the item changes
  // when it ends.
  EXPECT_EQ(list.editText, "/picked");
  EXPECT_EQ(list.Edited(), 0);
  chooser.answer = false;  // cancelled picker: the text stays
  list.editText = "/b";
  list.OnCtrlMsg({0, CtrlMsgInfo::kButton, 2, 0, 0});
  EXPECT_EQ(list.editText, "/b");
  // The focus leaving the button ends the edit just as leaving the edit field does. "/b" exists,
  // so the text is taken without a question.
  EXPECT_EQ(list.OnCtrlMsg({0, CtrlMsgInfo::kFocusLost, 0, 0, 0}), 1);  // button loses focus away
  EXPECT_EQ(Texts(list), Strings{"/b"});
  EXPECT_EQ(list.OnCtrlMsg({0, 9, 0, 0, 0}), 1);  // an unknown code
}

TEST_F(DirList, KeysWithoutACurrentItemOrAtTheEndsDoNothing) {
  Fill({"/a", "/b", "/c"});
  // Nothing has been clicked yet, so there is no current item and both keys must do nothing.
  list.OnKeyDown(CListBoxEx::kF2);
  EXPECT_EQ(list.Edited(), -1);
  list.OnKeyDown(CListBoxEx::kDelete);
  // The four calls cover up from the first item, down from the last, and an index below and above
  // the range.
  list.MoveUp(0);
  list.MoveDown(2);
  list.MoveUp(-1);
  list.MoveDown(7);
  EXPECT_EQ(Texts(list), (Strings{"/a", "/b", "/c"}));
  // The click makes item 1 current. The Alt keys act on that index, which does not follow the
  // moved item, while `selection` does.
  list.OnLButtonDown(1);
  list.OnAltKey(CListBoxEx::kUp);
  EXPECT_EQ(Texts(list), (Strings{"/b", "/a", "/c"}));
  EXPECT_EQ(list.selection, 0);
  // Index 1 is moved up again, giving "/a", "/b", "/c"; then kRight moves index 1 down, giving
  // "/a", "/c", "/b" with the selection on 2.
  list.OnAltKey(CListBoxEx::kDown);  // Alt+Down moves as Alt+Up does
  list.OnAltKey(CListBoxEx::kRight);
  EXPECT_EQ(Texts(list), (Strings{"/a", "/c", "/b"}));
  EXPECT_EQ(list.selection, 2);
  list.OnKeyDown(CListBoxEx::kF2);  // the current item is still 1
  EXPECT_EQ(list.Edited(), 1);
  list.OnCtrlMsg(Key(CListBoxEx::kEscape));
  // Index 1 holds "/c" by now, so that is the item removed.
  list.OnKeyDown(CListBoxEx::kDelete);
  EXPECT_EQ(Texts(list), (Strings{"/a", "/b"}));
  list.OnDoubleClick(0);
  EXPECT_EQ(list.Edited(), 0);
}

TEST_F(DirList, DragsAreRefusedDuringAnEdit) {
  Fill({"/a", "/b", "/c"});
  list.OnLButtonDown(0);
  EXPECT_TRUE(list.OnBeginDrag());
  // Position 3 is one past the last item, so the dragged "/a" ends up at the end.
  list.Drop(3);
  EXPECT_EQ(Texts(list), (Strings{"/b", "/c", "/a"}));
  list.BeginEdit(1);
  EXPECT_FALSE(list.OnBeginDrag());
  // Called although the drag was refused: Drop has to check for an open edit itself, and so does
  // the Alt key below. A move would leave the edited index pointing at another item.
  list.Drop(0);
  EXPECT_EQ(Texts(list), (Strings{"/b", "/c", "/a"}));
  list.OnAltKey(CListBoxEx::kUp);
  EXPECT_EQ(Texts(list), (Strings{"/b", "/c", "/a"}));
}

TEST_F(DirList, EditRectanglesFollowTheItemAndTheBrowseFlag) {
  Fill({"/a", "/b"});
  // Width 200 and item height 16. Item 1 spans 16 to 32, and the edit field reaches 2 pixels
  // beyond it on both sides, 14 to 34. With 5 pixels kept free left and right, the button takes
  // the last 25, 170 to 195.
  list.SetGeometry(200, 16);
  list.BeginEdit(1);
  EXPECT_EQ(list.editRect.left, 5);
  EXPECT_EQ(list.editRect.right, 170);
  EXPECT_EQ(list.editRect.top, 14);
  EXPECT_EQ(list.editRect.bottom, 34);
  EXPECT_EQ(list.buttonRect.left, 170);
  EXPECT_EQ(list.buttonRect.right, 195);
  list.SetBrowseStyle(false);  // ends the edit, keeps the item
  EXPECT_EQ(list.Edited(), -1);
  EXPECT_EQ(Texts(list), (Strings{"/a", "/b"}));
  list.BeginEdit(1);
  // Without the button the edit field takes over its 25 pixels.
  EXPECT_EQ(list.editRect.right, 195);
  EXPECT_FALSE(list.buttonShown);
  list.SetEditText("/c");
  EXPECT_EQ(list.editText, "/c");
}

TEST_F(DirList, HeaderButtonsDriveTheList) {
  CListBoxExHeader header;
  header.Attach(&list);
  header.OnSize(300, 24);
  // Four buttons end at the right edge: (300 - 212) / 4 = 22 pixels each. So x = 215 lies on
  // button 0, 240 on button 1 and 280 on button 3.
  EXPECT_EQ(header.Button(0).left, 212);
  EXPECT_EQ(header.Button(3).right, 300);
  EXPECT_EQ(header.Button(0).top, 2);
  EXPECT_EQ(header.Hot(), CListBoxExHeader::kNone);
  // New on an empty list appends item 0 and edits it.
  header.OnLButtonDown(215, 10);
  EXPECT_TRUE(header.Pressed());
  // The command belongs to the release, not the press, which is what lets the user back out by
  // moving off the button.
  header.OnLButtonUp(215, 10);
  EXPECT_EQ(list.items.size(), 1u);
  EXPECT_EQ(list.Edited(), 0);
  list.editText = "/a";
  list.OnCtrlMsg(Key(CListBoxEx::kEnter));
  // Pressed on "Delete", released outside: no command.
  header.OnLButtonDown(240, 10);
  EXPECT_EQ(header.Hot(), 1);
  header.OnMouseMove(100, 10);
  EXPECT_EQ(header.Hot(), 1);  // pressed: hot stays
  header.OnLButtonUp(100, 10);
  EXPECT_EQ(header.Hot(), CListBoxExHeader::kNone);
  EXPECT_FALSE(header.Pressed());
  EXPECT_EQ(Texts(list), Strings{"/a"});
  header.OnMouseMove(280, 10);
  EXPECT_EQ(header.Hot(), 3);
  list.items.push_back({"/b", 0});
  // The header buttons work on `selection`, which has to be set by hand as the item was pushed in
  // directly. It follows "/b" up to 0 and back down to 1, so the last command deletes "/b".
  list.selection = 1;
  header.DoButton(2);
  EXPECT_EQ(Texts(list), (Strings{"/b", "/a"}));
  header.DoButton(3);
  EXPECT_EQ(Texts(list), (Strings{"/a", "/b"}));
  header.DoButton(1);
  EXPECT_EQ(Texts(list), Strings{"/a"});
  // Tooltips count from 1 while Button and DoButton count from 0: tooltip 1 belongs to button 0,
  // tooltip 4 to button 3.
  EXPECT_STREQ(CListBoxExHeader::Tooltip(1), "New");
  EXPECT_STREQ(CListBoxExHeader::Tooltip(4), "Move Down");
}

TEST_F(DirList, AReadOnlyListStartsNoEditAndMovesNothing) {
  Fill({"/a", "/b"});
  list.SetReadOnly(true);
  // A click is still allowed, so the keys that follow have an item to act on and are refused
  // because the list is read-only.
  list.OnLButtonDown(1);
  list.OnKeyDown(CListBoxEx::kF2);
  list.OnDoubleClick(1);
  list.OnAltKey(CListBoxEx::kUp);
  list.OnKeyDown(CListBoxEx::kDelete);
  CListBoxExHeader header;
  header.Attach(&list);
  // Buttons 0 and 1 are New and Delete; the header goes through the list, so they are refused as
  // the keys are.
  header.DoButton(0);
  header.DoButton(1);
  EXPECT_EQ(list.Edited(), -1);
  EXPECT_FALSE(list.OnBeginDrag());
  EXPECT_EQ(Texts(list), (Strings{"/a", "/b"}));
}

}  // namespace
}  // namespace ide
