// The source window's 2 x 2 splitter: a vertical splitter of two rows, each
// a horizontal splitter of two slots. A slot holds a view when its row and
// column are open and an empty placeholder otherwise, so that the splitter
// bars stay at the edges to be dragged out.
#include "ide/editor/ChildFrame.h"

#include <QEvent>
#include <QSplitter>
#include <QVBoxLayout>

#include "ide/editor/SampleView.h"

namespace ide {

namespace {

// The minimum size of 0 lets the slot shrink to nothing while it still keeps its index in the
// splitter. The splitter that takes the widget becomes its owner.
QWidget* MakePlaceholder() {
  auto* placeholder = new QWidget;
  placeholder->setMinimumSize(0, 0);
  return placeholder;
}

}  // namespace

CChildFrame::CChildFrame(ViewFactory factory, QWidget* parent) : QWidget(parent), factory_(std::move(factory)) {
  rowSplitter_ = new QSplitter(Qt::Vertical, this);
  rowSplitter_->setChildrenCollapsible(true);
  for (int row = 0; row < kMaxRows; ++row) {
    auto* columns = new QSplitter(Qt::Horizontal);
    columns->setChildrenCollapsible(true);
    for (int column = 0; column < kMaxColumns; ++column) columns->addWidget(MakePlaceholder());
    // The first column never closes: its pane is the window's own.
    columns->setCollapsible(0, false);
    columnSplitters_[row] = columns;
    rowSplitter_->addWidget(columns);
    connect(columns, &QSplitter::splitterMoved, this, [this, row] { OnColumnsMoved(row); });
  }
  // The first row cannot be collapsed either, so pane (0, 0) stays open for as long as the frame
  // lives.
  rowSplitter_->setCollapsible(0, false);
  connect(rowSplitter_, &QSplitter::splitterMoved, this, [this] { OnRowsMoved(); });
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(rowSplitter_);
  // Needs columnSplitters_ to be filled, since it swaps the view for a placeholder there. If the
  // factory returns null, active_ stays null, which the command methods allow for.
  OpenPane(0, 0);
  // A second size of 0 is what ApplySizes reads as closed.
  rowSplitter_->setSizes({1, 0});
  for (QSplitter* columns : columnSplitters_) columns->setSizes({1, 0});
  active_ = panes_[0][0];
  setFocusProxy(active_);
}

CChildFrame::~CChildFrame() {
  // The views leave the document before the widgets go.
  for (auto& row : panes_)
    for (CSampleView*& view : row) {
      // Deleting a view also takes it out of its splitter, so Qt does not delete it a second time
      // with the child widgets.
      delete view;
      view = nullptr;
    }
  active_ = nullptr;
}

CSampleView* CChildFrame::GetPane(int row, int column) const {
  // Checks against the open counts, not the maximum, which also keeps the array index in range.
  if (row < 0 || row >= rows_ || column < 0 || column >= columns_) return nullptr;
  return panes_[row][column];
}

std::vector<CSampleView*> CChildFrame::Views() const {
  std::vector<CSampleView*> views;
  for (const auto& row : panes_)
    for (CSampleView* view : row)
      if (view != nullptr) views.push_back(view);
  return views;
}

void CChildFrame::SplitPanes(int rows, int columns) {
  rows = std::clamp(rows, 1, kMaxRows);
  columns = std::clamp(columns, 1, kMaxColumns);
  // Before the first layout the splitter may be tiny. The floor of 4 * 30 = 120 gives each half
  // 60, above the least pane size.
  const int height = std::max(rowSplitter_->height(), 4 * kMinPaneSize);
  const int width = std::max(rowSplitter_->width(), 4 * kMinPaneSize);
  syncing_ = true;
  // The second half is the remainder, so no pixel is lost: 301 becomes 150 and 151.
  rowSplitter_->setSizes(rows == 2 ? QList<int>{height / 2, height - height / 2} : QList<int>{height, 0});
  for (QSplitter* splitter : columnSplitters_)
    splitter->setSizes(columns == 2 ? QList<int>{width / 2, width - width / 2} : QList<int>{width, 0});
  syncing_ = false;
  // setSizes does not emit splitterMoved, so the panes have to be brought into line here.
  ApplySizes();
}

void CChildFrame::OnRowsMoved() { ApplySizes(); }

void CChildFrame::OnColumnsMoved(int row) {
  // Skips moves reported while the code itself is setting sizes, when the two rows may still
  // differ.
  if (syncing_) return;
  // Both rows keep one column boundary, as the panes of a grid do.
  syncing_ = true;
  // 1 - row is the other row only because there are exactly two.
  columnSplitters_[1 - row]->setSizes(columnSplitters_[row]->sizes());
  syncing_ = false;
  ApplySizes();
}

void CChildFrame::ApplySizes() {
  const QList<int> rowSizes = rowSplitter_->sizes();
  // Row 0 can speak for both rows because OnColumnsMoved and SplitPanes keep their columns equal.
  const QList<int> columnSizes = columnSplitters_[0]->sizes();
  const int rows = rowSizes.size() > 1 && rowSizes[1] > 0 ? 2 : 1;
  const int columns = columnSizes.size() > 1 && columnSizes[1] > 0 ? 2 : 1;
  // Closing first, so that a new pane's neighbours are the remaining ones.
  for (int row = 0; row < kMaxRows; ++row)
    for (int column = 0; column < kMaxColumns; ++column)
      if ((row >= rows || column >= columns) && panes_[row][column] != nullptr) ClosePane(row, column);
  // Set before the opening loop, so that GetPane already covers a new pane while OpenPane
  // initialises it.
  rows_ = rows;
  columns_ = columns;
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < columns; ++column)
      if (panes_[row][column] == nullptr) OpenPane(row, column);
}

void CChildFrame::OpenPane(int row, int column) {
  CSampleView* view = factory_();
  // The placeholder stays and the slot stays null, so the next ApplySizes tries again.
  if (view == nullptr) return;
  view->setMinimumSize(kMinPaneSize, kMinPaneSize);
  QSplitter* columns = columnSplitters_[row];
  // replaceWidget hands back the old widget without a parent, so it has to be deleted here.
  QWidget* placeholder = columns->replaceWidget(column, view);
  delete placeholder;
  panes_[row][column] = view;
  view->installEventFilter(this);
  view->OnInitialUpdate();
  // The new pane shows its row's first line and its column's offset.
  if (CSampleView* left = panes_[row][0]; left != nullptr && left != view) view->OnUpdateSibling(left, true);
  // Pane (1, 1) takes its first line from (1, 0) and its offset from (0, 1). In row 0 the pane
  // above is the view itself and is skipped.
  if (CSampleView* above = panes_[0][column]; above != nullptr && above != view) view->OnUpdateSibling(above, false);
}

// Clears the slot and moves active_ to pane (0, 0) before the view is deleted, so neither is left
// pointing at a dead view. ApplySizes keeps at least one row and one column, so (0, 0) is not
// closed this way.
void CChildFrame::ClosePane(int row, int column) {
  CSampleView* view = panes_[row][column];
  panes_[row][column] = nullptr;
  if (active_ == view) {
    active_ = panes_[0][0];
    setFocusProxy(active_);
  }
  columnSplitters_[row]->replaceWidget(column, MakePlaceholder());
  delete view;
}

void CChildFrame::UpdateSiblings(CSampleView& source, bool vertical) {
  for (int row = 0; row < kMaxRows; ++row)
    for (int column = 0; column < kMaxColumns; ++column) {
      // Finds the source's slot by its address; a view that is no pane of this frame changes
      // nothing. From (0, 1), vertical reaches (0, 0) and horizontal reaches (1, 1).
      if (panes_[row][column] != &source) continue;
      for (int other = 0; other < (vertical ? kMaxColumns : kMaxRows); ++other) {
        CSampleView* pane = vertical ? panes_[row][other] : panes_[other][column];
        if (pane != nullptr && pane != &source) pane->OnUpdateSibling(&source, vertical);
      }
      return;
    }
}

bool CChildFrame::OnCmdMsg(uint32_t id, CmdMsg kind, CCmdUI* ui) {
  return active_ != nullptr && active_->OnCmdMsg(id, kind, ui);
}

void CChildFrame::GoToLine(int line, bool mark) {
  if (active_ != nullptr) active_->GoToLine(line, mark);
}

bool CChildFrame::eventFilter(QObject* watched, QEvent* event) {
  // Only notes which pane got the focus. The event is passed on, so the view still handles it.
  if (event->type() == QEvent::FocusIn) {
    for (CSampleView* view : Views())
      if (view == watched) {
        active_ = view;
        setFocusProxy(view);
      }
  }
  return QWidget::eventFilter(watched, event);
}

CChildFrame* CChildFrame::FrameOf(const QWidget* view) {
  // The search starts at the parent because splitters lie between a view and its frame. A null
  // view gives null.
  for (QWidget* w = view != nullptr ? view->parentWidget() : nullptr; w != nullptr; w = w->parentWidget())
    if (auto* frame = qobject_cast<CChildFrame*>(w)) return frame;
  return nullptr;
}

CSampleView* CChildFrame::ActiveViewOf(QWidget* window) {
  if (auto* frame = qobject_cast<CChildFrame*>(window)) return frame->GetActiveView();
  return qobject_cast<CSampleView*>(window);
}

std::vector<CSampleView*> CChildFrame::ViewsOf(QWidget* window) {
  if (auto* frame = qobject_cast<CChildFrame*>(window)) return frame->Views();
  if (auto* view = qobject_cast<CSampleView*>(window)) return {view};
  return {};
}

}  // namespace ide
