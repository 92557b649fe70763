// The list with in-place editing, its folder variant and its header strip.
#include "ide/shell/core/ListBoxEx.h"

#include <utility>

namespace ide {

// Keeps a list of text items that are edited in place, one at a time: edited_ holds the open
// edit's index, or -1, and keys, drags and header buttons are refused while it is set. BeginEdit
// opens the edit; OnCtrlMsg takes what the in-place controls report, lets EndEdit accept or change
// editText, and passes on to FinishEdit, which stores the text or removes the item. CDirListBox
// overrides EndEdit and OnBrowse for folder paths. CListBoxExHeader turns clicks on its four
// buttons into calls on the attached list.
void CListBoxEx::DeleteItem(int index) {
  if (index < 0 || index >= Count()) return;
  items.erase(items.begin() + index);
  // The selection follows its item: with 5 selected, deleting 3 makes it 4, and deleting 5 itself
  // leaves nothing selected.
  if (selection == index)
    selection = -1;
  else if (selection > index)
    --selection;
}

void CListBoxEx::BeginEdit(int index) {
  if (!editing || edited_ >= 0) return;
  if (index == -1) index = current_;
  if (index < 0) return;
  // Any index past the end means a new item: an empty one is appended first, so the edit has a
  // real item to write to.
  if (index >= Count()) {
    items.push_back({});
    index = Count() - 1;
  }
  selection = current_ = edited_ = index;
  ListRect item{0, index * itemHeight_, width_, (index + 1) * itemHeight_};
  // For item 2 at the default 200 by 16 geometry the row is 0,32 to 200,48, so the edit gets 5,30
  // to 170,50 and the browse button 170,30 to 195,50.
  editRect = {item.left + 5, item.top - 2, item.right - (browse_ ? 30 : 5), item.bottom + 2};
  if (browse_) buttonRect = {editRect.right, item.top - 2, item.right - 5, item.bottom + 2};
  editText = items[static_cast<size_t>(index)].text;
  if (!editShown && !editRect.IsEmpty()) editShown = true;
  if (browse_ && !buttonShown && !buttonRect.IsEmpty()) buttonShown = true;
  if (editShown && onEditShown) onEditShown();
}

void CListBoxEx::FinishEdit(bool cancelled) {
  editShown = buttonShown = false;
  // The index is taken and edited_ cleared before the item changes, so the list accepts keys and a
  // new edit again on every path out of here.
  int index = edited_;
  edited_ = -1;
  if (index < 0 || index >= Count()) return;
  // An empty edit removes its item, confirmed or cancelled (a new item left
  // empty goes so); otherwise a confirmed edit gives the item its text and
  // a cancelled one leaves the item as it was, a new one with its empty text.
  if (editText.empty()) {
    DeleteItem(index);
  } else if (!cancelled) {
    ReplaceItem(index, editText, items[static_cast<size_t>(index)].data);
    selection = index;
  }
}

// Escape cancels, the browse button and focus moving between the two in-place controls keep the
// edit open (0), and any other key or focus loss falls through to the confirming end.
int CListBoxEx::OnCtrlMsg(const CtrlMsgInfo& info) {
  switch (info.code) {
    case CtrlMsgInfo::kKey:
      if (info.value == kEscape) {
        // The answer of EndEdit is not used at a cancel, but the call still matters: an override
        // may clear editText, and FinishEdit then removes the item.
        EndEdit(edited_, true);
        FinishEdit(true);
        return 1;
      }
      break;
    case CtrlMsgInfo::kButton:
      OnBrowse(edited_);
      return 0;
    case CtrlMsgInfo::kFocusLost:
      if (info.value == CtrlMsgInfo::kEdit || info.value == CtrlMsgInfo::kBrowseButton) return 0;
      break;
    default:
      return 1;
  }
  if (edited_ < 0) return 1;
  bool taken = EndEdit(edited_, false);
  FinishEdit(!taken);
  return 1;
}

void CListBoxEx::SetBrowseStyle(bool browse) {
  if (browse == browse_) return;
  // An open edit is cancelled first, because its rectangles were laid out for the old style.
  if (edited_ >= 0) FinishEdit(true);
  browse_ = browse;
  editShown = buttonShown = false;
}

void CListBoxEx::SwapItems(int a, int b) {
  if (a < 0 || b < 0 || a >= Count() || b >= Count()) return;
  Item first = items[static_cast<size_t>(a)];
  Item second = items[static_cast<size_t>(b)];
  ReplaceItem(a, second.text, second.data);
  ReplaceItem(b, first.text, first.data);
}

void CListBoxEx::ReplaceItem(int index, const std::string& text, intptr_t data) {
  if (index < 0 || index >= Count()) return;
  items[static_cast<size_t>(index)] = {text, data};
}

void CListBoxEx::MoveUp(int index) {
  if (index <= 0 || index >= Count()) return;
  SwapItems(index, index - 1);
  selection = index - 1;
}

void CListBoxEx::MoveDown(int index) {
  if (index < 0 || index + 1 >= Count()) return;
  SwapItems(index, index + 1);
  selection = index + 1;
}

// The target counts positions before the removal. With A B C D, item 0 selected and to = 3,
// removing A shifts D to position 2, so to becomes 2 and the result is B C A D.
void CListBoxEx::Drop(int to) {
  if (!OnBeginDrag() || selection < 0 || selection >= Count() || to < 0 || to > Count()) return;
  Item moved = items[static_cast<size_t>(selection)];
  items.erase(items.begin() + selection);
  if (to > selection) --to;
  items.insert(items.begin() + to, moved);
  selection = to;
}

void CListBoxEx::SetEditText(const std::string& text) {
  if (!editShown) return;
  editText = text;
  // Announced again although the edit was already shown, so that the edit can take the focus back
  // after the folder picker.
  if (onEditShown) onEditShown();
}

void CListBoxEx::OnKeyDown(int key) {
  if (edited_ >= 0) return;
  if (key == kF2) {
    if (current_ >= 0 && current_ < Count() && editing && CanEdit(current_)) BeginEdit(current_);
  } else if (key == kDelete) {
    if (current_ >= 0 && current_ < Count() && editing) DeleteItem(current_);
  }
}

void CListBoxEx::OnAltKey(int key) {
  if (!moving || edited_ >= 0) return;
  // Moves act on the selection, not on current_; with nothing selected (-1) both calls return
  // without effect.
  if (key == kUp || key == kLeft) MoveUp(selection);
  if (key == kDown || key == kRight) MoveDown(selection);
}

void CListBoxEx::OnLButtonDown(int index) {
  // A click outside the items clears current_ but leaves the selection as it was.
  current_ = index >= 0 && index < Count() ? index : -1;
  if (current_ >= 0) selection = current_;
}

void CListBoxEx::OnDoubleClick(int index) {
  if (editing && index >= 0 && index < Count() && CanEdit(index)) BeginEdit(index);
}

bool CDirListBox::EndEdit(int, bool) {
  // A path that names nothing is kept only when the user says Yes, also at
  // a cancel and for an empty text (which names nothing); otherwise the
  // text is cleared, so that the end of the edit removes the item.
  if (!editText.empty() && exists_(editText)) return true;
  PromptAnswer a = prompt_.Ask({{}, "The path not found!Do you want save it anyway?",
                                PromptButtons::YesNo, PromptIcon::Question});
  if (a != PromptAnswer::Yes) editText.clear();
  return true;
}

void CDirListBox::OnBrowse(int) {
  std::string path, name;
  if (chooser_.ChooseFolder("\nPlease Select Folder:", {}, path, name) && !path.empty())
    SetEditText(path);
}

const char* CListBoxExHeader::Tooltip(int id) {
  static const char* const kTips[] = {"New", "Delete", "Move Up", "Move Down"};
  return id >= 1 && id <= 4 ? kTips[id - 1] : "";
}

void CListBoxExHeader::OnSize(int width, int height) {
  // The strip is right-aligned and centred vertically: in a 200 by 24 area y is 2 and the buttons
  // start at x = 112, 134, 156 and 178, the last ending at 200.
  int y = (height - kStripHeight) / 2;
  for (int i = 0; i < 4; ++i) {
    int x = width - kStripWidth + kButton * i;
    buttons_[i] = {x, y, x + kButton, y + kStripHeight};
  }
}

int CListBoxExHeader::HitTest(int x, int y) const {
  for (int i = 0; i < 4; ++i)
    if (buttons_[i].Contains(x, y)) return i;
  return kNone;
}

void CListBoxExHeader::OnMouseMove(int x, int y) {
  // While the mouse is down hot_ stays on the pressed button, so OnLButtonUp can tell whether the
  // release is over the same one.
  if (!pressed_) hot_ = HitTest(x, y);
}

void CListBoxExHeader::OnLButtonDown(int x, int y) {
  pressed_ = true;
  hot_ = HitTest(x, y);
}

void CListBoxExHeader::OnLButtonUp(int x, int y) {
  if (pressed_ && hot_ != kNone && HitTest(x, y) == hot_) DoButton(hot_);
  pressed_ = false;
  hot_ = HitTest(x, y);
}

void CListBoxExHeader::DoButton(int button) {
  if (!list_ || list_->Edited() >= 0 || !list_->editing) return;
  CListBoxEx& l = *list_;
  int count = static_cast<int>(l.items.size());
  switch (button) {
    // The item count is one past the last index, which makes BeginEdit append an empty item and
    // edit it.
    case 0: l.BeginEdit(count); break;
    case 1:
      l.DeleteItem(l.selection);
      break;
    case 2:
      if (l.moving && l.selection > 0 && count > 1) l.MoveUp(l.selection);
      break;
    case 3:
      if (l.moving && l.selection >= 0) l.MoveDown(l.selection);
      break;
    default: break;
  }
}

}  // namespace ide
