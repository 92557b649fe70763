// The edit view's operations: typing, Enter and auto-indent, Tab and
// Shift+Tab, Delete and Backspace, Cut and Paste, Undo and Redo with their
// texts, and drops.
#include <gtest/gtest.h>

#include "ViewTestUtil.h"

using Text = std::vector<std::string>;

// Drives the edit view's command handlers directly on small texts and compares the lines, the
// cursor and the buffer's undo state afterwards. Positions are {column, line}, both from 0, and a
// column counts bytes. A handler acts on the current cursor or selection, so each test places that
// first. Undo is checked through the text it restores, which shows where one step ends and the
// next begins. The drop test replaces the drag loop with a direct drop, so a press and a small
// mouse move run the whole operation in one call.
TEST(EditView, EdgesChangeNothingAndRecordNoStep) {
  TestView view({"ab", "cd"});
  view.Cursor({0, 0});
  view.OnEditDeleteBack();
  view.Cursor({2, 1});
  view.OnEditDelete();
  EXPECT_EQ(view.Lines(), (Text{"ab", "cd"}));
  EXPECT_FALSE(view.buffer.CanUndo());
}

TEST(EditView, TypingGroupsWordsForUndo) {
  TestView view({""});
  // The space starts a new undo step and the "b" joins it, so the first undo takes back " b" and
  // the second the "a".
  for (const char* c : {"a", " ", "b"}) view.OnChar(c);
  EXPECT_EQ(view.Lines(), (Text{"a b"}));
  view.OnEditUndo();
  EXPECT_EQ(view.Lines(), (Text{"a"}));
  view.OnEditUndo();
  EXPECT_EQ(view.Lines(), (Text{""}));
  // Redo brings back one step, the "a" alone; " b" would need another.
  view.OnEditRedo();
  EXPECT_EQ(view.Lines(), (Text{"a"}));
  view.OnChar("\x01");  // a control character is ignored
  EXPECT_EQ(view.Lines(), (Text{"a"}));
}

TEST(EditView, EnterIndentsAsAStepOfItsOwn) {
  TestView view({"\t  x"});
  // The tab counts as one column, so 4 is the end of "\t  x" and the copied indent ends at column
  // 3.
  view.Cursor({4, 0});
  view.OnChar("\r");
  EXPECT_EQ(view.Lines(), (Text{"\t  x", "\t  "}));
  EXPECT_EQ(view.GetCursorPos(), (CTextPos{3, 1}));
  std::string description;
  view.buffer.GetUndoDescription(description);
  EXPECT_EQ(description, "Auto Indent");
  // The indent is undone first and leaves the new line empty; the second undo removes the line
  // break itself.
  view.OnEditUndo();
  EXPECT_EQ(view.Lines(), (Text{"\t  x", ""}));
  view.OnEditUndo();
  EXPECT_EQ(view.Lines(), (Text{"\t  x"}));
}

TEST(EditView, OverwriteModeEnterAndTabOnlyMove) {
  TestView view({"abcdefgh", "xyz"});
  view.OnEditSwitchOvrMode();
  // In overwrite mode Enter goes to the start of the next line and splits nothing; the line count
  // grows only on the last line.
  view.Cursor({2, 0});
  view.OnChar("\r");
  EXPECT_EQ(view.GetCursorPos(), (CTextPos{0, 1}));
  // Stops lie every 4 columns, so Tab goes from 1 to 4 without inserting. The "Z" typed there then
  // replaces the "e".
  view.Cursor({1, 0});
  view.OnEditTab();
  EXPECT_EQ(view.GetCursorPos(), (CTextPos{4, 0}));
  view.OnChar("Z");  // replaces the character under the cursor
  EXPECT_EQ(view.Lines(), (Text{"abcdZfgh", "xyz"}));
  view.Cursor({3, 1});
  view.OnChar("\r");  // on the last line Enter inserts
  EXPECT_EQ(view.buffer.GetLineCount(), 3);
}

TEST(EditView, TabIndentsTheLinesOfABlock) {
  TestView view({"l0", "l1", "l2", "l3", "l4", "l5", "l6"});
  view.Select({2, 3}, {0, 6});
  view.OnEditTab();
  EXPECT_EQ(view.Lines(), (Text{"l0", "l1", "l2", "\tl3", "\tl4", "\tl5", "l6"}));
  EXPECT_EQ(view.SelStart(), (CTextPos{0, 3}));
  EXPECT_EQ(view.SelEnd(), (CTextPos{0, 6}));
  view.OnEditUndo();  // one step
  EXPECT_EQ(view.Lines(), (Text{"l0", "l1", "l2", "l3", "l4", "l5", "l6"}));
}

TEST(EditView, ShiftTabUnindentsByOneStop) {
  // Six spaces lose four. In the second line a space and a tab together fill one stop and both go.
  // The third has no leading blanks and stays as it is.
  TestView view({"      six", " \tmix", "x letter"});
  view.Select({0, 0}, {3, 2});
  view.OnEditUntab();
  EXPECT_EQ(view.Lines(), (Text{"  six", "mix", "x letter"}));
  // Without a block it moves back to the previous stop.
  TestView line({"abcdefghij"});
  // A cursor already on a stop goes to the one before it: 4 goes to 0, while 6 goes to 4 and 9 to
  // 8.
  struct { int from, to; } cases[] = {{6, 4}, {4, 0}, {2, 0}, {9, 8}};
  for (auto c : cases) {
    line.Cursor({c.from, 0});
    line.OnEditUntab();
    EXPECT_EQ(line.GetCursorPos().x, c.to) << c.from;
  }
}

TEST(EditView, UndoAndRedoMenuTexts) {
  TestView view({""});
  EXPECT_EQ(view.GetRedoMenuText(), "&Redo\tCtrl+Y");
  EXPECT_EQ(view.GetUndoMenuText(), "&Undo\tCtrl+Z");
  // The step's description goes between the verb and the shortcut; with no step to undo or redo
  // the bare verb stays.
  view.OnChar("q");
  EXPECT_EQ(view.GetUndoMenuText(), "&Undo Typing\tCtrl+Z");
  view.OnEditUndo();
  EXPECT_EQ(view.GetRedoMenuText(), "&Redo Typing\tCtrl+Y");
}

TEST(EditView, DeleteBackspaceAndWholeCharacters) {
  TestView view({"a\xC3\xA9z", "next"});
  // Columns count bytes: é fills 1 and 2, so 3 is just behind it, and Backspace must remove both
  // bytes to leave whole characters.
  view.Cursor({3, 0});
  view.OnEditDeleteBack();  // the two bytes of é
  EXPECT_EQ(view.Lines(), (Text{"az", "next"}));
  view.Cursor({2, 0});
  view.OnEditDelete();  // the line break
  EXPECT_EQ(view.Lines(), (Text{"aznext"}));
  // Selects the "zn" of "aznext". The step is described as a Delete although Backspace was
  // pressed.
  view.Select({1, 0}, {3, 0});
  view.OnEditDeleteBack();  // a selection: Delete
  EXPECT_EQ(view.Lines(), (Text{"aext"}));
  std::string description;
  view.buffer.GetUndoDescription(description);
  EXPECT_EQ(description, "Delete");
}

TEST(EditView, CutPasteAndLineEnds) {
  TestView view({"one two", "three"});
  view.Select({4, 0}, {2, 1});
  view.OnEditCut();
  // The line break inside the selection reaches the clipboard as CR LF.
  EXPECT_EQ(view.clipboard, "two\r\nth");
  EXPECT_EQ(view.Lines(), (Text{"one ree"}));
  view.clipboard = "x\ny\rz\r\nw";  // LF, lone CR and CR LF from another program
  view.OnEditPaste();
  EXPECT_EQ(view.Lines(), (Text{"one x", "y", "z", "wree"}));
  EXPECT_EQ(view.GetCursorPos(), (CTextPos{1, 3}));
  // Only the CR LF pair turns into LF; a lone CR is kept.
  EXPECT_EQ(ToClipboardLineEnds("a\r\nb\rc"), "a\nb\rc");
  // The clipboard still holds text here, so it is the read-only flag that stops the paste.
  view.buffer.SetReadOnly(true);
  view.OnChar("k");
  view.OnEditPaste();
  EXPECT_EQ(view.Lines(), (Text{"one x", "y", "z", "wree"}));
}

TEST(EditView, ReplaceSelectionSelectsTheNewText) {
  TestView view({"find me here"});
  EXPECT_FALSE(view.ReplaceSelection("x"));
  // "me" fills columns 5 to 7; the selection's end moves to 8 because "you" is one longer.
  view.Select({5, 0}, {7, 0});
  EXPECT_TRUE(view.ReplaceSelection("you"));
  EXPECT_EQ(view.Lines(), (Text{"find you here"}));
  EXPECT_EQ(view.SelStart(), (CTextPos{5, 0}));
  EXPECT_EQ(view.SelEnd(), (CTextPos{8, 0}));
}

TEST(EditView, DropOntoItsOwnSelectionChangesNothing) {
  TestView view({"drag this text"});
  view.Select({5, 0}, {9, 0});
  const int margin = view.GetMarginWidth();
  view.OnLButtonDown(margin + 8 * 6 + 1, 4, {});  // on the selection: a drag may start
  EXPECT_TRUE(view.IsPreparingToDrag());
  // Drops the dragged text at once at dropX in the same view and reports a move if the drop was
  // accepted. The source side thus finishes its drag as it would after a real one.
  struct Dropper : TestView {
    using TestView::TestView;
    int dropX = 0;
    uint32_t DoDragText(const std::string& text, uint32_t) override {
      return DoDropText(text, dropX, 4) ? DROPEFFECT_MOVE : DROPEFFECT_NONE;
    }
  } dropper({"drag this text"});
  dropper.Select({5, 0}, {9, 0});
  // Column 7 lies inside the selected 5 to 9. The drop only puts the cursor there and clears the
  // selection; deleting the source would lose the text.
  dropper.dropX = margin + 8 * 7 + 1;
  dropper.OnLButtonDown(margin + 8 * 6 + 1, 4, {});
  // The press only prepares the drag; this move of two pixels starts it.
  dropper.OnMouseMove(margin + 8 * 6 + 3, 4);
  EXPECT_EQ(dropper.Lines(), (Text{"drag this text"}));
  EXPECT_EQ(dropper.GetCursorPos(), (CTextPos{7, 0}));
  EXPECT_FALSE(dropper.HasSelection());
  // A move elsewhere inserts there and deletes the old place, as one step.
  dropper.Select({5, 0}, {10, 0});
  // Column 14 is the end of the text. "this " is inserted there and removed from columns 5 to 10,
  // and a single undo has to revert both.
  dropper.dropX = margin + 8 * 14 + 1;
  dropper.OnLButtonDown(margin + 8 * 6 + 1, 4, {});
  dropper.OnMouseMove(margin + 8 * 6 + 3, 4);
  EXPECT_EQ(dropper.Lines(), (Text{"drag textthis "}));
  dropper.OnEditUndo();
  EXPECT_EQ(dropper.Lines(), (Text{"drag this text"}));
}
