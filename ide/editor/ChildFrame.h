// The window of a source document: a dynamic splitter of at most two rows
// and two columns of source views over the one document. A row or column
// opens when its splitter bar is dragged out from the edge (or by
// SplitPanes) and closes when it is dragged below the least pane size.
// Panes of one row share the first visible line, panes of one column the
// horizontal offset. Commands and go-to-line go to the pane that had the
// focus last.
#pragma once

#include <QWidget>
#include <array>
#include <functional>
#include <vector>

#include "ide/shell/core/CommandRouter.h"
#include "ide/shell/core/IGoToLine.h"

class QSplitter;

namespace ide {

class CSampleView;

class CChildFrame : public QWidget, public ICommandTarget, public IGoToLine {
  Q_OBJECT
 public:
  // A pane's view, made and set up by the main frame; the frame places it
  // and runs its OnInitialUpdate.
  using ViewFactory = std::function<CSampleView*()>;
  static constexpr int kMinPaneSize = 30;
  static constexpr int kMaxRows = 2;
  static constexpr int kMaxColumns = 2;

  explicit CChildFrame(ViewFactory factory, QWidget* parent = nullptr);
  ~CChildFrame() override;

  int GetRowCount() const { return rows_; }
  int GetColumnCount() const { return columns_; }
  // The view of a pane; null outside the open rows and columns.
  CSampleView* GetPane(int row, int column) const;
  // The pane that had the focus last.
  CSampleView* GetActiveView() const { return active_; }
  std::vector<CSampleView*> Views() const;
  // Opens or closes rows and columns (1 or 2 of each); new panes take the
  // first line of their row and the offset of their column.
  void SplitPanes(int rows, int columns);
  // The sibling protocol: the other panes of the row (vertical) or the
  // column (horizontal) follow `source`.
  void UpdateSiblings(CSampleView& source, bool vertical);

  bool OnCmdMsg(uint32_t id, CmdMsg kind, CCmdUI* ui) override;
  void GoToLine(int line, bool mark) override;

  // The frame a view is a pane of; null for a view outside one.
  static CChildFrame* FrameOf(const QWidget* view);
  // The active view of a document window's widget (a frame or a bare view).
  static CSampleView* ActiveViewOf(QWidget* window);
  static std::vector<CSampleView*> ViewsOf(QWidget* window);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OnRowsMoved();
  void OnColumnsMoved(int row);
  // Puts a view into an empty slot, or the slot's placeholder back.
  void OpenPane(int row, int column);
  void ClosePane(int row, int column);
  // Row and column counts from the splitters' sizes.
  void ApplySizes();

  ViewFactory factory_;
  QSplitter* rowSplitter_;
  std::array<QSplitter*, kMaxRows> columnSplitters_{};
  std::array<std::array<CSampleView*, kMaxColumns>, kMaxRows> panes_{};
  CSampleView* active_ = nullptr;
  int rows_ = 1;
  int columns_ = 1;
  bool syncing_ = false;
};

}  // namespace ide
