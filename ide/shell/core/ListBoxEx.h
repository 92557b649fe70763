// The list with in-place editing, as a plain model: the items, the current
// and the edited item, the in-place edit's text and shown state, and the
// header strip's buttons. The Qt list shows the model and feeds it keys,
// clicks and focus changes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ide/shell/core/IFolderChooser.h"
#include "ide/shell/core/IPrompt.h"

namespace ide {

struct ListRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool IsEmpty() const { return right <= left || bottom <= top; }
  bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

// What an in-place control reports to its list.
struct CtrlMsgInfo {
  enum Code : int32_t { kKey = 1, kButton = 2, kFocusLost = 3 };
  enum Sender : int32_t { kNone = 0, kEdit = 1, kBrowseButton = 2 };
  int32_t sender = kNone;  // the in-place control, or 0
  int32_t code = 0;
  // kKey: the key (27 Escape, 13 Enter); kButton: the control id;
  // kFocusLost: the control that gets the focus (kEdit, kBrowseButton), or 0.
  int32_t value = 0;
  int32_t x = 0, y = 0;
};

class CListBoxEx {
 public:
  enum Key { kEscape = 27, kEnter = 13, kF2 = 113, kDelete = 46, kUp = 38, kDown = 40,
             kLeft = 37, kRight = 39 };
  struct Item {
    std::string text;
    intptr_t data = 0;
  };

  virtual ~CListBoxEx() = default;
  virtual bool CanEdit(int) { return true; }
  // Whether the edit's text is taken.
  virtual bool EndEdit(int, bool) { return true; }
  virtual void OnBrowse(int) {}

  void BeginEdit(int index);
  void FinishEdit(bool cancelled);
  // Answers non-zero when the sender is to hide.
  int OnCtrlMsg(const CtrlMsgInfo& info);
  void SetBrowseStyle(bool browse);
  void MoveUp(int index);
  void MoveDown(int index);
  void SwapItems(int a, int b);
  void ReplaceItem(int index, const std::string& text, intptr_t data);
  void SetEditText(const std::string& text);
  void DeleteItem(int index);

  // Keys and mouse of the list itself.
  void OnKeyDown(int key);
  void OnAltKey(int key);
  void OnLButtonDown(int index);
  void OnDoubleClick(int index);
  // A drag-list notification; false: refused.
  bool OnBeginDrag() const { return edited_ < 0 && moving; }
  // The end of an accepted drag: the selected item moves above item `to`
  // (the item count: to the end).
  void Drop(int to);

  // Item geometry for the edit rectangles: item i spans [i*h, (i+1)*h).
  void SetGeometry(int width, int itemHeight) { width_ = width; itemHeight_ = itemHeight; }

  std::vector<Item> items;
  int selection = -1;
  std::string editText;
  bool editShown = false, buttonShown = false;
  ListRect editRect, buttonRect;
  bool editing = true;  // editing allowed
  bool moving = true;   // moving allowed
  int Current() const { return current_; }
  int Edited() const { return edited_; }
  bool Browse() const { return browse_; }
  // Called when the edit should take the focus (the Qt list focuses it).
  std::function<void()> onEditShown;

 private:
  int Count() const { return static_cast<int>(items.size()); }
  bool browse_ = true;
  int current_ = -1;
  int edited_ = -1;
  int width_ = 200, itemHeight_ = 16;
};

// The folder list: a path that does not exist asks before it is kept; the
// "..." button opens the folder picker.
class CDirListBox : public CListBoxEx {
 public:
  CDirListBox(IPrompt& prompt, IFolderChooser& chooser,
              std::function<bool(const std::string&)> exists)
      : prompt_(prompt), chooser_(chooser), exists_(std::move(exists)) {}
  bool EndEdit(int index, bool cancelled) override;
  void OnBrowse(int index) override;
  void SetReadOnly(bool readOnly) { editing = moving = !readOnly; }

 private:
  IPrompt& prompt_;
  IFolderChooser& chooser_;
  std::function<bool(const std::string&)> exists_;
};

// The header strip: a caption and four buttons ("New", "Delete",
// "Move Up", "Move Down") that drive the attached list.
class CListBoxExHeader {
 public:
  static constexpr int kNone = 4;
  static constexpr int kButton = 22, kStripWidth = 88, kStripHeight = 20;
  static const char* Tooltip(int id);  // ids 1 to 4

  void Attach(CListBoxEx* list) { list_ = list; }
  void OnSize(int width, int height);
  int HitTest(int x, int y) const;
  void OnMouseMove(int x, int y);
  void OnLButtonDown(int x, int y);
  // Runs the hot button's command when the pointer is still over it.
  void OnLButtonUp(int x, int y);
  void DoButton(int button);
  int Hot() const { return hot_; }
  bool Pressed() const { return pressed_; }
  const ListRect& Button(int i) const { return buttons_[i]; }

 private:
  CListBoxEx* list_ = nullptr;
  ListRect buttons_[4];
  int hot_ = kNone;
  bool pressed_ = false;
};

}  // namespace ide
