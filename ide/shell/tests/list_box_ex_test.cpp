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

CtrlMsgInfo Key(int key) { return {CtrlMsgInfo::kEdit, CtrlMsgInfo::kKey, key, 0, 0}; }
CtrlMsgInfo FocusTo(int to) { return {CtrlMsgInfo::kEdit, CtrlMsgInfo::kFocusLost, to, 0, 0}; }

struct Chooser : IFolderChooser {
  std::string path = "/picked";
  bool answer = true;
  int asked = 0;
  bool ChooseFolder(const std::string&, const std::string&, std::string& p, std::string&) override {
    ++asked;
    p = path;
    return answer;
  }
};

class DirList : public ::testing::Test {
 protected:
  CScriptedPrompt prompt;
  Chooser chooser;
  std::set<std::string> existing{"/a", "/b", "/c"};
  CDirListBox list{prompt, chooser, [this](const std::string& p) { return existing.count(p) > 0; }};
  void Fill(const Strings& texts) {
    for (const auto& t : texts) list.items.push_back({t, 7});
  }
};

TEST_F(DirList, EnterOnANewItemKeepsItAndSelectsIt) {
  Fill({"/a"});
  list.BeginEdit(1);
  EXPECT_EQ(list.Edited(), 1);
  EXPECT_TRUE(list.editShown);
  EXPECT_TRUE(list.buttonShown);
  list.editText = "/b";
  EXPECT_EQ(list.OnCtrlMsg(Key(CListBoxEx::kEnter)), 1);
  EXPECT_EQ(Texts(list), (Strings{"/a", "/b"}));
  EXPECT_EQ(list.selection, 1);
  EXPECT_EQ(list.Edited(), -1);
  EXPECT_FALSE(list.editShown);
  EXPECT_TRUE(prompt.Records().empty());
}

TEST_F(DirList, EscapeRemovesANewItemAndKeepsAnExistingOneWithoutAsking) {
  Fill({"/a", "/b"});
  list.BeginEdit(2);
  list.editText = "/typed";  // typed, then cancelled: the new item goes
  list.OnCtrlMsg(Key(CListBoxEx::kEscape));
  EXPECT_EQ(Texts(list), (Strings{"/a", "/b"}));
  list.BeginEdit(2);  // still empty
  list.OnCtrlMsg(Key(CListBoxEx::kEscape));
  EXPECT_EQ(Texts(list), (Strings{"/a", "/b"}));
  list.BeginEdit(0);
  list.editText = "";
  list.OnCtrlMsg(Key(CListBoxEx::kEscape));
  EXPECT_EQ(Texts(list), (Strings{"/a", "/b"}));
  EXPECT_TRUE(prompt.Records().empty());
}

TEST_F(DirList, EnterOrFocusLossWithAnEmptyTextRemovesTheItem) {
  Fill({"/a", "/b"});
  list.BeginEdit(0);
  list.editText = "";
  list.OnCtrlMsg(Key(CListBoxEx::kEnter));
  EXPECT_EQ(Texts(list), Strings{"/b"});
  list.BeginEdit(0);
  list.editText = "";
  list.OnCtrlMsg(FocusTo(0));  // to another application
  EXPECT_TRUE(list.items.empty());
  EXPECT_TRUE(prompt.Records().empty());
}

TEST_F(DirList, AMissingPathAsksAndNoGivesBackThePreviousText) {
  Fill({"/a"});
  prompt.QueueAnswer(PromptAnswer::No);
  list.BeginEdit(0);
  list.editText = "/missing";
  list.OnCtrlMsg(Key(CListBoxEx::kEnter));
  ASSERT_EQ(prompt.Records().size(), 1u);
  EXPECT_EQ(prompt.Records()[0].request.text, "The path not found!Do you want save it anyway?");
  EXPECT_EQ(prompt.Records()[0].request.buttons, PromptButtons::YesNo);
  EXPECT_EQ(Texts(list), Strings{"/a"});
  EXPECT_EQ(list.items[0].data, 7);
  prompt.QueueAnswer(PromptAnswer::No);
  list.BeginEdit(1);
  list.editText = "/missing";
  list.OnCtrlMsg(Key(CListBoxEx::kEnter));
  EXPECT_EQ(Texts(list), Strings{"/a"});  // a new item goes
  prompt.QueueAnswer(PromptAnswer::Yes);
  list.BeginEdit(0);
  list.editText = "/missing";
  list.OnCtrlMsg(FocusTo(0));
  EXPECT_EQ(Texts(list), Strings{"/missing"});
  EXPECT_EQ(list.items[0].data, 7);  // item data kept
}

TEST_F(DirList, BrowseDuringAnEditKeepsItAndTakesTheChosenFolder) {
  Fill({"/a"});
  list.BeginEdit(0);
  // The edit loses the focus to its own button: the edit goes on.
  EXPECT_EQ(list.OnCtrlMsg(FocusTo(CtrlMsgInfo::kBrowseButton)), 0);
  EXPECT_EQ(list.Edited(), 0);
  EXPECT_EQ(list.OnCtrlMsg({0, CtrlMsgInfo::kButton, 2, 0, 0}), 0);
  EXPECT_EQ(chooser.asked, 1);
  EXPECT_EQ(list.editText, "/picked");
  EXPECT_EQ(list.Edited(), 0);
  chooser.answer = false;  // cancelled picker: the text stays
  list.editText = "/b";
  list.OnCtrlMsg({0, CtrlMsgInfo::kButton, 2, 0, 0});
  EXPECT_EQ(list.editText, "/b");
  EXPECT_EQ(list.OnCtrlMsg({0, CtrlMsgInfo::kFocusLost, 0, 0, 0}), 1);  // button loses focus away
  EXPECT_EQ(Texts(list), Strings{"/b"});
  EXPECT_EQ(list.OnCtrlMsg({0, 9, 0, 0, 0}), 1);  // an unknown code
}

TEST_F(DirList, KeysWithoutACurrentItemOrAtTheEndsDoNothing) {
  Fill({"/a", "/b", "/c"});
  list.OnKeyDown(CListBoxEx::kF2);
  EXPECT_EQ(list.Edited(), -1);
  list.OnKeyDown(CListBoxEx::kDelete);
  list.MoveUp(0);
  list.MoveDown(2);
  list.MoveUp(-1);
  list.MoveDown(7);
  EXPECT_EQ(Texts(list), (Strings{"/a", "/b", "/c"}));
  list.OnLButtonDown(1);
  list.OnAltKey(CListBoxEx::kUp);
  EXPECT_EQ(Texts(list), (Strings{"/b", "/a", "/c"}));
  EXPECT_EQ(list.selection, 0);
  list.OnAltKey(CListBoxEx::kDown);  // Alt+Down moves as Alt+Up does
  list.OnAltKey(CListBoxEx::kRight);
  EXPECT_EQ(Texts(list), (Strings{"/a", "/c", "/b"}));
  EXPECT_EQ(list.selection, 2);
  list.OnKeyDown(CListBoxEx::kF2);  // the current item is still 1
  EXPECT_EQ(list.Edited(), 1);
  list.OnCtrlMsg(Key(CListBoxEx::kEscape));
  list.OnKeyDown(CListBoxEx::kDelete);
  EXPECT_EQ(Texts(list), (Strings{"/a", "/b"}));
  list.OnDoubleClick(0);
  EXPECT_EQ(list.Edited(), 0);
}

TEST_F(DirList, DragsAreRefusedDuringAnEdit) {
  Fill({"/a", "/b", "/c"});
  list.OnLButtonDown(0);
  EXPECT_TRUE(list.OnBeginDrag());
  list.Drop(3);
  EXPECT_EQ(Texts(list), (Strings{"/b", "/c", "/a"}));
  list.BeginEdit(1);
  EXPECT_FALSE(list.OnBeginDrag());
  list.Drop(0);
  EXPECT_EQ(Texts(list), (Strings{"/b", "/c", "/a"}));
  list.OnAltKey(CListBoxEx::kUp);
  EXPECT_EQ(Texts(list), (Strings{"/b", "/c", "/a"}));
}

TEST_F(DirList, EditRectanglesFollowTheItemAndTheBrowseFlag) {
  Fill({"/a", "/b"});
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
  EXPECT_EQ(list.editRect.right, 195);
  EXPECT_FALSE(list.buttonShown);
  list.SetEditText("/c");
  EXPECT_EQ(list.editText, "/c");
}

TEST_F(DirList, HeaderButtonsDriveTheList) {
  CListBoxExHeader header;
  header.Attach(&list);
  header.OnSize(300, 24);
  EXPECT_EQ(header.Button(0).left, 212);
  EXPECT_EQ(header.Button(3).right, 300);
  EXPECT_EQ(header.Button(0).top, 2);
  EXPECT_EQ(header.Hot(), CListBoxExHeader::kNone);
  // New on an empty list appends item 0 and edits it.
  header.OnLButtonDown(215, 10);
  EXPECT_TRUE(header.Pressed());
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
  list.selection = 1;
  header.DoButton(2);
  EXPECT_EQ(Texts(list), (Strings{"/b", "/a"}));
  header.DoButton(3);
  EXPECT_EQ(Texts(list), (Strings{"/a", "/b"}));
  header.DoButton(1);
  EXPECT_EQ(Texts(list), Strings{"/a"});
  EXPECT_STREQ(CListBoxExHeader::Tooltip(1), "New");
  EXPECT_STREQ(CListBoxExHeader::Tooltip(4), "Move Down");
}

TEST_F(DirList, AReadOnlyListStartsNoEditAndMovesNothing) {
  Fill({"/a", "/b"});
  list.SetReadOnly(true);
  list.OnLButtonDown(1);
  list.OnKeyDown(CListBoxEx::kF2);
  list.OnDoubleClick(1);
  list.OnAltKey(CListBoxEx::kUp);
  list.OnKeyDown(CListBoxEx::kDelete);
  CListBoxExHeader header;
  header.Attach(&list);
  header.DoButton(0);
  header.DoButton(1);
  EXPECT_EQ(list.Edited(), -1);
  EXPECT_FALSE(list.OnBeginDrag());
  EXPECT_EQ(Texts(list), (Strings{"/a", "/b"}));
}

}  // namespace
}  // namespace ide
