// A tree of rows shown as an indented list (CExpandListCtrl) and the CPU
// register list over it (CRegisterList): the rows, the shown items and
// their fold state, without a window.
//
// Row 0 is the root: every other row is its descendant. The descendants of
// another row are the rows after it with a greater depth. An item is a row
// shown in the list; its position and the row's index agree while no row
// above it is hidden.
#pragma once

#include <string>
#include <vector>

#include "ide/debugger/WatchList.h"

class TDebugClass;

namespace ide {

constexpr int kRegisterListId = 12017;
constexpr int kRegisterMenuId = 4188;
constexpr int kStateBitmapId = 4190;     // plus and minus
constexpr int kRegisterBitmapId = 4189;  // root, register and flag images
enum : int { ID_REG_INCREMENT = 34104, ID_REG_DECREMENT = 34105, ID_REG_ZERO = 34106, ID_REG_CHANGE = 34107 };

// Virtual keys the list handles.
enum : int { VK_LEFT = 0x25, VK_RIGHT = 0x27, VK_ADD = 0x6B, VK_SUBTRACT = 0x6D };

struct CExpandListRow {
  int depth = 0;
  int image = 0;
  std::vector<std::string> cells;
  bool collapsed = true;
  bool expandable = false;
};

class CExpandListCtrl {
 public:
  explicit CExpandListCtrl(int columns = 3) : columns_(columns) {}

  int AddRow(const std::string& text, int image, int depth, bool expandable);
  bool SetCellText(unsigned row, int column, const std::string& text);
  int InsertRowItem(int position, int row);
  void DeleteAllRows();
  void CollapseRow(int row, int position);
  // Returns the first row after the row's descendants; position advances
  // past the inserted items.
  int ExpandRow(int row, bool expandAll, int& position);

  // A click on the item at x (list coordinates); iconLeft is the left edge
  // of the item's icon. True when a row was toggled.
  bool OnClick(int position, int x, int iconLeft);
  // True when the key was handled (not passed to default processing).
  bool OnKeyDown(int key);
  void OnChar(char c);

  // ---- what the list shows ----
  int ItemCount() const { return static_cast<int>(items_.size()); }
  int ItemRow(int position) const { return items_[static_cast<std::size_t>(position)]; }
  // 0 none, 1 plus (collapsed), 2 minus (expanded).
  int StateImage(int position) const;
  std::string ItemText(int position, int column) const;
  int Selected() const { return selected_; }
  void Select(int position) { selected_ = position >= 0 && position < ItemCount() ? position : -1; }
  const std::vector<CExpandListRow>& Rows() const { return rows_; }

 private:
  bool Deeper(int row, int than) const;
  void Toggle(int position);

  int columns_;
  std::vector<CExpandListRow> rows_;
  std::vector<int> items_;  // the row of each shown item
  int selected_ = -1;
};

class CRegisterList : public CExpandListCtrl {
 public:
  CRegisterList() : CExpandListCtrl(3) {}

  // Without a session (null) nothing happens.
  void FillRegisters(TDebugClass* debug);
  void RefreshValues(TDebugClass* debug);
  // The operation of a menu command (ID_REG_*) on the selected register.
  void ModifyRegister(int command, TDebugClass* debug, IValueEntry& entry);

  bool pswSeen = false;
};

}  // namespace ide
