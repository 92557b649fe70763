// The rows of the debugger's list control (CWatchList) and the rules of
// its fitted header (CFitHeaderCtrl), without a window: the Qt list shows
// these rows and passes the user's actions here.
//
// Seams this list is written against (joined with the debug session and
// the CPU window when they land): IValueEntry is the "Enter new value"
// dialog (CEnterValueDlg), IWatchTarget the session's debugger object
// (its type table's Value2Bytes and its block write), IDraggedText the
// active view's dragged-text flag and buffer (the CPU window's drag).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/DebugRecords.h"

namespace ide {

// The "Enter new value" dialog: false on Cancel.
class IValueEntry {
 public:
  virtual ~IValueEntry() = default;
  virtual bool EnterValue(const std::string& preset, std::string& entered) = 0;
};

// The session's type table and block write.
class IWatchTarget {
 public:
  virtual ~IWatchTarget() = default;
  virtual ERRORCODE Value2Bytes(LOCATE space, uint32_t address, unsigned short type, unsigned char* bytes,
                                int size) = 0;
  virtual ERRORCODE WriteBlock(LOCATE space, uint32_t address, int32_t length, unsigned char* bytes) = 0;
};

// The active view's dragged text.
class IDraggedText {
 public:
  virtual ~IDraggedText() = default;
  virtual bool IsDragging() = 0;
  virtual std::string Text() = 0;
  virtual void Clear() = 0;
};

struct CWatchListColumn {
  int index = 0;
  std::string title;
  int width = 100;
};

// The cursor the list asks for while the mouse is over it.
enum class DragCursor {
  Unchanged,  // no active frame: the cursor is left as it is
  Default,    // no active view: default processing
  Arrow,      // no drag
  Drop,       // cursor 4180: the list takes the text
  NoDrop,     // cursor 4179: the list does not
};

constexpr int kDropCursorId = 4180;
constexpr int kNoDropCursorId = 4179;
constexpr std::size_t kValueTextLength = 255;

class CWatchList {
 public:
  // Columns over the titles, each total / count wide (100 when that is 0);
  // false for no titles.
  bool CreateWithColumns(const std::vector<std::string>& titles, int columnCount, int totalWidth);
  // Column `firstTitle` and "Value", each half the width (400 when 0).
  bool CreateWithValueColumn(const std::string& firstTitle, int width);
  // Deletes and inserts the columns again (titles cut at 9 characters).
  int RebuildColumns();

  // The expression as the new last row, with its value from the evaluator.
  void AddExpression(const std::string& text);
  // Column 0 inserts a row at `row`; any other column sets that cell.
  void PutCellText(int row, int column, const std::string& text, int image = -1);
  // The double-click change of the selected row.
  // True when a value was written to the target.
  bool ChangeValue(IValueEntry& entry, IWatchTarget* target);
  // A left-button release: takes the dragged text when the list accepts
  // drops; always ends the drag. `dragged` is null without an active view.
  void OnDrop(IDraggedText* dragged);
  // A key press: in a list that accepts drops the Delete key deletes the
  // selected row.
  bool OnDeleteKey(int key);
  DragCursor OnDragCursor(bool haveFrame, IDraggedText* dragged) const;

  // ---- rows ----
  int RowCount() const { return static_cast<int>(rows_.size()); }
  std::string CellText(int row, int column) const;
  void SetCellText(int row, int column, const std::string& text);
  void DeleteRow(int row);
  void DeleteAllRows() { rows_.clear(); selected_ = -1; }
  void AppendRow() { rows_.emplace_back(); }
  int Selected() const { return selected_; }
  void Select(int row) { selected_ = row >= 0 && row < RowCount() ? row : -1; }

  // ---- columns ----
  const std::vector<CWatchListColumn>& Columns() const { return columns_; }
  void SetColumnWidth(int column, int width);
  void InsertColumn(int index, const std::string& title, int width);
  void DeleteColumn(int index);

  bool acceptsDrops = false;
  int columnCount = 0;
  int totalWidth = 400;

 private:
  std::vector<std::vector<std::string>> rows_;
  std::vector<CWatchListColumn> columns_;
  int selected_ = -1;
};

// The header rules: the last column fills the width, its divider does
// not move.
class CFitHeaderCtrl {
 public:
  // The width the last column gets in a header of `width` pixels.
  static void FitLastColumn(CWatchList& list, int width);
  // False within half a cursor width of the last divider.
  static bool CanResizeAt(const CWatchList& list, int x, int cursorWidth = 32);
};

// The value text of an expression as the evaluator writes it.
std::string EvaluateText(const std::string& expression, bool onlyWhenAccepted = false);

}  // namespace ide
