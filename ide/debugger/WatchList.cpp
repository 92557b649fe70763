// The list control's rows and the expression path: a row holds the
// expression in column 0 and the evaluator's value text in column 1; a
// change writes the bytes Calculate made, in the session's byte order,
// only after Calculate accepted the entry, and every row then shows its
// value read back.
#include "ide/debugger/WatchList.h"

#include <cstring>
#include <memory>

#include "libs/evaluate/Evaluate.h"

namespace ide {

namespace {

constexpr int kDeleteKey = 0x2E;  // VK_DELETE
// OnDrop makes a row of at most this many characters. A dragged text of 255 is refused, yet its
// drag still ends.
constexpr std::size_t kDraggedLimit = 254;

}  // namespace

// The evaluator takes a mutable char pointer, so it gets a copy, cut to 255 characters. The buffer
// starts zeroed and therefore always ends in a null. By default the text of FormatValue is
// returned even if SetWatchString gave 0; with onlyWhenAccepted that case gives "".
std::string EvaluateText(const std::string& expression, bool onlyWhenAccepted) {
  auto element = std::make_unique<EvalWatchInspectElement>();
  std::string copy = expression.substr(0, kValueTextLength);
  int accepted = element->SetWatchString(copy.data());
  char text[kValueTextLength + 1] = {};
  if (onlyWhenAccepted && accepted == 0) return "";
  int result = 0;
  element->FormatValue(text, &result, 0);
  return text;
}

// The width comes from `count`, but the number of columns from `titles`, so the two may differ.
// With total 0 and count 3 each column is 400 / 3 = 133 wide. Empty titles return before any field
// is changed.
bool CWatchList::CreateWithColumns(const std::vector<std::string>& titles, int count, int total) {
  if (titles.empty()) return false;
  totalWidth = total != 0 ? total : 400;
  columnCount = count;
  columns_.clear();
  const int each = count != 0 ? totalWidth / count : 0;
  for (std::size_t j = 0; j < titles.size(); ++j)
    columns_.push_back({static_cast<int>(j), titles[j], each != 0 ? each : 100});
  return true;
}

// Both halves are rounded down: a width of 401 gives two columns of 200.
bool CWatchList::CreateWithValueColumn(const std::string& firstTitle, int width) {
  totalWidth = width != 0 ? width : 400;
  columnCount = 2;
  columns_ = {{0, firstTitle, totalWidth >> 1}, {1, "Value", totalWidth >> 1}};
  return true;
}

// Widths and indexes survive and only the titles change. The cut is lasting: "Expression" is
// "Expressio" from then on.
int CWatchList::RebuildColumns() {
  std::vector<CWatchListColumn> saved = columns_;
  for (CWatchListColumn& c : saved) c.title = c.title.substr(0, 9);
  columns_ = saved;
  return 1;
}

// Column 0 always inserts and pushes the rows from `row` on down by one; replacing an expression
// in place is the work of SetCellText. A row outside the list is clamped, so -1 inserts at the top
// and a large number appends.
void CWatchList::PutCellText(int row, int column, const std::string& text, int) {
  if (column == 0) {
    const int at = row < 0 ? 0 : row > RowCount() ? RowCount() : row;
    rows_.insert(rows_.begin() + at, std::vector<std::string>{text});
    return;
  }
  SetCellText(row, column, text);
}

// A row holds only as many cells as were written: one made by AppendRow has none, and setting its
// column 1 first grows it to two. A row or column outside the range is ignored.
void CWatchList::SetCellText(int row, int column, const std::string& text) {
  if (row < 0 || row >= RowCount() || column < 0) return;
  std::vector<std::string>& cells = rows_[static_cast<std::size_t>(row)];
  if (cells.size() <= static_cast<std::size_t>(column)) cells.resize(static_cast<std::size_t>(column) + 1);
  cells[static_cast<std::size_t>(column)] = text.substr(0, kValueTextLength);
}

// A cell that was never written reads as "", the same as a row that does not exist, so callers
// need no check of their own.
std::string CWatchList::CellText(int row, int column) const {
  if (row < 0 || row >= RowCount() || column < 0) return "";
  const std::vector<std::string>& cells = rows_[static_cast<std::size_t>(row)];
  return static_cast<std::size_t>(column) < cells.size() ? cells[static_cast<std::size_t>(column)] : "";
}

void CWatchList::DeleteRow(int row) {
  if (row < 0 || row >= RowCount()) return;
  rows_.erase(rows_.begin() + row);
  // The selection keeps its number, so the row that moved up is selected next. Deleting the last
  // of three rows while it is selected selects row 1, and deleting the only row gives -1, no
  // selection.
  if (selected_ >= RowCount()) selected_ = RowCount() - 1;
}

void CWatchList::AddExpression(const std::string& text) {
  // Taken before the insert: the call for column 0 adds a row, and n is then the index of that new
  // row for the value cell.
  const int n = RowCount();
  PutCellText(n, 0, text);
  PutCellText(n, 1, EvaluateText(text));
}

// Each step can end the change with false, and the rows are rewritten only after WriteBlock
// reported EC_OK. The element stays alive for the whole method because Calculate needs it as the
// watch being changed.
bool CWatchList::ChangeValue(IValueEntry& entry, IWatchTarget* target) {
  if (selected_ < 0) return false;
  const int row = selected_;
  EvalWatchInspectElement element;
  std::string expression = CellText(row, 0);
  element.SetWatchString(expression.data());
  char current[kValueTextLength + 1] = {};
  int result = 0;
  element.FormatValue(current, &result, 0);
  // Asked before the dialog opens, so the user is never offered an entry for an expression that
  // cannot be changed.
  if (element.CanChange() == 0) return false;
  std::string entered;
  // An entry of more than 255 characters ends the change just as Cancel does.
  if (!entry.EnterValue(current, entered) || entered.size() > kValueTextLength || target == nullptr) return false;
  EvalValueStruct value{};
  AddressInfo where{};
  if (TChangeParserClass().Calculate(entered.data(), &value, &element, where) == 0) return false;
  // Value2Bytes works on the same buffer that WriteBlock sends next, so the two calls must keep
  // this order.
  if (target->Value2Bytes(where.space, where.address, value.typeIndex, value.bytes, 8) != EC_OK) return false;
  if (target->WriteBlock(where.space, where.address, value.length, value.bytes) != EC_OK) return false;
  // Every row again: another may show the same memory (TH0 beside a 16-bit
  // TIMER0, an element beside its array).
  for (int other = 0; other < RowCount(); ++other) SetCellText(other, 1, EvaluateText(CellText(other, 0)));
  return true;
}

void CWatchList::OnDrop(IDraggedText* dragged) {
  if (dragged == nullptr || !dragged->IsDragging()) return;
  const std::string text = dragged->Text();
  if (acceptsDrops && !text.empty() && text.size() <= kDraggedLimit) AddExpression(text);
  dragged->Clear();
}

// acceptsDrops also decides whether the user may remove rows: a list that takes no drops ignores
// the Delete key.
bool CWatchList::OnDeleteKey(int key) {
  if (!acceptsDrops || key != kDeleteKey || selected_ < 0) return false;
  DeleteRow(selected_);
  return true;
}

DragCursor CWatchList::OnDragCursor(bool haveFrame, IDraggedText* dragged) const {
  if (!haveFrame) return DragCursor::Unchanged;
  if (dragged == nullptr) return DragCursor::Default;
  if (!dragged->IsDragging()) return DragCursor::Arrow;
  return acceptsDrops ? DragCursor::Drop : DragCursor::NoDrop;
}

void CWatchList::SetColumnWidth(int column, int width) {
  if (column >= 0 && column < static_cast<int>(columns_.size())) columns_[static_cast<std::size_t>(column)].width = width;
}

// The position is clamped to the ends, and all columns are renumbered so that `index` equals the
// place in the vector. Inserting at 1 in a list of two moves the old column 1 to 2.
void CWatchList::InsertColumn(int index, const std::string& title, int width) {
  const int at = index < 0 ? 0 : std::min<int>(index, static_cast<int>(columns_.size()));
  columns_.insert(columns_.begin() + at, {at, title, width});
  for (std::size_t i = 0; i < columns_.size(); ++i) columns_[i].index = static_cast<int>(i);
}

void CWatchList::DeleteColumn(int index) {
  if (index < 0 || index >= static_cast<int>(columns_.size())) return;
  columns_.erase(columns_.begin() + index);
  for (std::size_t i = 0; i < columns_.size(); ++i) columns_[i].index = static_cast<int>(i);
}

// The last column gets what the others leave: 400 pixels with a first column of 150 give the
// second 250. A single column keeps its width.
void CFitHeaderCtrl::FitLastColumn(CWatchList& list, int width) {
  const auto& c = list.Columns();
  const int n = static_cast<int>(c.size());
  if (n == 0) return;
  if (n == 2) list.SetColumnWidth(1, width - c[0].width);
  else if (n == 4) list.SetColumnWidth(3, width - c[0].width - c[1].width - c[2].width);
  else if (n >= 3) list.SetColumnWidth(2, width - c[0].width - c[1].width);
}

// The divider lies at the sum of all widths and both limits are exclusive. With two columns of 200
// and a cursor width of 32, x from 385 to 415 gives false, while 384 and 416 give true.
bool CFitHeaderCtrl::CanResizeAt(const CWatchList& list, int x, int cursorWidth) {
  int sum = 0;
  const auto& c = list.Columns();
  const int h = cursorWidth / 2;
  for (std::size_t i = 0; i < c.size(); ++i) {
    sum += c[i].width;
    if (i + 1 == c.size() && sum - h < x && x < sum + h) return false;
  }
  return true;
}

}  // namespace ide
