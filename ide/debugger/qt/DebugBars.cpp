// The debugger bars' widgets: tabs of list views over the plain bars.
#include "ide/debugger/qt/DebugBars.h"

#include <QTimer>

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QVBoxLayout>

#include "debug/engine/DebugClass.h"
#include "ide/shell/core/Options.h"

namespace ide {

namespace {

// Null either when the host has no callback set or when the callback yields no debugger. Some
// callers below test the result before using it; the stack and trace widgets hand it on as it is.
TDebugClass* Debugger(DebugWindowsHost& host) { return host.debugger ? host.debugger() : nullptr; }

// The font of a window category of the options on the views; without
// options the views keep the font they have.
template <typename Views>
void ApplyCategoryFont(DebugWindowsHost& host, int category, const Views& views) {
  // Both a missing callback and an empty answer for the category leave without touching a view.
  if (!host.windowFont) return;
  const std::optional<QFont> font = host.windowFont(category);
  if (!font) return;
  for (QWidget* view : views) view->setFont(*font);
}

}  // namespace

// ---- watch ----

CWatchBarWidget::CWatchBarWidget(DebugWindowsHost& host, QWidget* parent) : QTabWidget(parent), host_(host) {
  setObjectName("Watch");
  setTabPosition(QTabWidget::South);
  // The id and the title both follow the index: i = 0 gives the object name kFirstWatchListId and
  // the tab "Watch 1". The signal is connected only after this loop, so the currentChanged that
  // QTabWidget emits for its first tab starts no refresh from a half-built widget.
  for (int i = 0; i < kWatchListCount; ++i) {
    auto* view = new CWatchListView(bar_.List(i), host_, this);
    view->setObjectName(QString::number(kFirstWatchListId + i));
    views_.push_back(view);
    addTab(view, QString("Watch %1").arg(i + 1));
  }
  // Only the active list follows the stops: a list brought to the front
  // reads its values then.
  connect(this, &QTabWidget::currentChanged, this, [this](int tab) {
    // The active tab has to be set before Refresh, which resets the view of whatever list the bar
    // holds as active. Without a debugger the tab still changes, but no values are read.
    bar_.SetActiveTab(tab);
    if (Debugger(host_) != nullptr) Refresh();
  });
  ApplyCategoryFont(host_, kWatchWindow, views_);
}

void CWatchBarWidget::ResetViews() {
  for (CWatchListView* view : views_) view->Reset();
}

void CWatchBarWidget::AddWatch(const std::string& expression) {
  bar_.AddWatch(expression);
  View(bar_.ActiveTab()).Reset();
}

// The values are read into the bar first; the reset then makes the active view show them. The
// other tabs' views are left as they are.
void CWatchBarWidget::Refresh() {
  bar_.RefreshValues();
  View(bar_.ActiveTab()).Reset();
}

void CWatchBarWidget::UpdateFont() {
  ApplyCategoryFont(host_, kWatchWindow, views_);
  bar_.UpdateFont();
  ResetViews();
}

void CWatchBarWidget::OnCommand(int id) {
  CWatchListView& view = View(bar_.ActiveTab());
  const QModelIndex current = view.currentIndex();
  // OnEditWatch and OnDeleteWatch are given no row, so the view's current row is copied into the
  // list before the switch; -1 stands for no current row.
  bar_.List(bar_.ActiveTab()).Select(current.isValid() ? current.row() : -1);
  switch (id) {
    case ID_WATCH_ADD:
      if (host_.valueEntry != nullptr) bar_.OnAddWatch(*host_.valueEntry);
      break;
    case ID_WATCH_EDIT:
      if (host_.valueEntry != nullptr) bar_.OnEditWatch(*host_.valueEntry);
      break;
    case ID_WATCH_DELETE: bar_.OnDeleteWatch(); break;
    case ID_WATCH_DELETE_ALL: bar_.OnDeleteAllWatches(); break;
    // An unknown id leaves here without a reset. Add and edit without a value entry do nothing to
    // the list but still reach the reset.
    default: return;
  }
  view.Reset();
}

void CWatchBarWidget::contextMenuEvent(QContextMenuEvent* event) {
  const int id = RunResourceMenu(kWatchMenuId, event->globalPos(), this);
  if (id != 0) OnCommand(id);
}

// ---- variables ----

CVariablesBarWidget::CVariablesBarWidget(DebugWindowsHost& host, QWidget* parent) : QTabWidget(parent), host_(host) {
  setObjectName("Variables");
  setTabPosition(QTabWidget::South);
  global_ = new CWatchListView(bar_.global, host_, this);
  local_ = new CWatchListView(bar_.local, host_, this);
  global_->setObjectName(QString::number(kGlobalListId));
  local_->setObjectName(QString::number(kLocalListId));
  addTab(global_, "Global");
  addTab(local_, "Local");
  ApplyCategoryFont(host_, kVariablesWindow, std::vector<QWidget*>{global_, local_});
}

void CVariablesBarWidget::Refresh() {
  TDebugClass* debug = Debugger(host_);
  // Without a debugger both lists keep what they last showed.
  if (debug == nullptr) return;
  CDebuggerSymbols symbols(*debug);
  bar_.RefreshSymbols(&symbols);
  global_->Reset();
  local_->Reset();
}

void CVariablesBarWidget::UpdateFont() {
  ApplyCategoryFont(host_, kVariablesWindow, std::vector<QWidget*>{global_, local_});
  bar_.UpdateFont();
  global_->Reset();
  local_->Reset();
}

// ---- target ----

CTargetBarWidget::CTargetBarWidget(DebugWindowsHost& host, const std::vector<std::pair<int, std::string>>& categories,
                                   QWidget* parent)
    : QTabWidget(parent), host_(host) {
  setObjectName("Target");
  setTabPosition(QTabWidget::South);
  // The categories must be in the bar before the loop below, which makes one view and one tab for
  // each of them.
  for (const auto& [number, name] : categories) bar_.categories.emplace_back(number, name);
  TDebugClass* debug = Debugger(host_);
  // Only reading the registers depends on a debugger; the tabs are made either way.
  if (debug != nullptr) {
    CDeviceRegisters registers(*debug);
    bar_.Create(&registers, host_.prompt);
  }
  for (CCategoryList& list : bar_.categories) {
    auto* view = new CWatchListView(list, host_, this);
    view->setObjectName(QString::number(list.categoryNumber));
    views_.push_back(view);
    QString label = QString::fromStdString(list.categoryName);
    addTab(view, label);
  }
}

void CTargetBarWidget::Refresh() {
  TDebugClass* debug = Debugger(host_);
  if (debug == nullptr) return;
  CDeviceRegisters registers(*debug);
  bar_.RefreshValues(&registers, host_.prompt);
  for (CWatchListView* view : views_) view->Reset();
}

CTargetCategoryBarWidget::CTargetCategoryBarWidget(DebugWindowsHost& host, int number, const std::string& name,
                                                   QWidget* parent)
    : QTabWidget(parent), bar_(number, name), host_(host) {
  setObjectName(QString::fromStdString(bar_.Title()));
  setWindowTitle(QString::fromStdString(bar_.Title()));
  setTabPosition(QTabWidget::South);
  TDebugClass* debug = Debugger(host_);
  // The list is filled before its view is made, so the view starts on a list that already holds
  // the registers.
  if (debug != nullptr) {
    CDeviceRegisters registers(*debug);
    bar_.FillRegisters(&registers, host_.prompt);
  }
  view_ = new CWatchListView(bar_.list, host_, this);
  view_->setObjectName(QString::number(kCategoryBarListId));
  addTab(view_, QString::fromStdString(bar_.Title()));
}

void CTargetCategoryBarWidget::Refresh() {
  TDebugClass* debug = Debugger(host_);
  if (debug == nullptr) return;
  CDeviceRegisters registers(*debug);
  bar_.RefreshValues(&registers, host_.prompt);
  view_->Reset();
}

// ---- stack ----

CStackBarWidget::CStackBarWidget(DebugWindowsHost& host, QWidget* parent) : QTabWidget(parent), host_(host) {
  setObjectName("Stack");
  setTabPosition(QTabWidget::South);
  stack_ = new CWatchListView(bar_.stack, host_, this);
  calls_ = new CWatchListView(bar_.calls, host_, this);
  stack_->setObjectName(QString::number(kStackListId));
  calls_->setObjectName(QString::number(kStackCallsListId));
  addTab(stack_, "Stack");
  addTab(calls_, "Stack Calls");
  ApplyCategoryFont(host_, kStackWindow, std::vector<QWidget*>{stack_, calls_});
}

void CStackBarWidget::Refresh() {
  // The pointer goes on even when it is null, and both views are reset in either case, unlike the
  // variables and target widgets, which return early.
  bar_.RefreshViews(Debugger(host_));
  stack_->Reset();
  calls_->Reset();
}

void CStackBarWidget::UpdateFont() {
  ApplyCategoryFont(host_, kStackWindow, std::vector<QWidget*>{stack_, calls_});
  bar_.UpdateFont(Debugger(host_));
  stack_->Reset();
  calls_->Reset();
}

// ---- trace ----

CTraceBarWidget::CTraceBarWidget(DebugWindowsHost& host, QWidget* parent) : QWidget(parent), host_(host) {
  setObjectName("Trace");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  view_ = new CWatchListView(bar_.view, host_, this);
  view_->setObjectName(QString::number(kTraceListId));
  layout->addWidget(view_);
  ApplyCategoryFont(host_, kTraceWindow, std::vector<QWidget*>{view_});
  // Scrolling past the shown records moves the window of records.
  connect(view_->verticalScrollBar(), &QScrollBar::actionTriggered, this, [this](int action) { Scroll(action); });
}

// Qt emits actionTriggered before the bar's value changes, so value() is still the position before
// the step. With a range of 0 to 20, a page step down at 19 stays an ordinary scroll of the view,
// while the same step at 20 becomes PageDown and moves the records.
void CTraceBarWidget::Scroll(int action) {
  QScrollBar* bar = view_->verticalScrollBar();
  const bool atTop = bar->value() == bar->minimum(), atBottom = bar->value() == bar->maximum();
  // EndScroll serves here as "nothing to do": steps inside the shown rows and slider drags keep it
  // and return below.
  TraceScrollCode code = TraceScrollCode::EndScroll;
  switch (action) {
    case QAbstractSlider::SliderSingleStepSub: code = atTop ? TraceScrollCode::LineUp : code; break;
    case QAbstractSlider::SliderSingleStepAdd: code = atBottom ? TraceScrollCode::LineDown : code; break;
    case QAbstractSlider::SliderPageStepSub: code = atTop ? TraceScrollCode::PageUp : code; break;
    case QAbstractSlider::SliderPageStepAdd: code = atBottom ? TraceScrollCode::PageDown : code; break;
    case QAbstractSlider::SliderToMinimum: code = TraceScrollCode::Top; break;
    case QAbstractSlider::SliderToMaximum: code = TraceScrollCode::Bottom; break;
    default: break;
  }
  if (code == TraceScrollCode::EndScroll) return;
  CTraceView& trace = bar_.view;
  // The window of records is moved first, then filled from the new place, then shown by the reset.
  trace.OnVScroll(Debugger(host_), code, 0, trace.RowsPerPage());
  trace.Fill(Debugger(host_));
  view_->Reset();
  // After a move upwards the view starts at its first row, where the next step up can move the
  // records again.
  if (code == TraceScrollCode::LineUp || code == TraceScrollCode::PageUp || code == TraceScrollCode::Top) view_->scrollToTop();
}

void CTraceBarWidget::Refresh() {
  CTraceView& trace = bar_.view;
  // Both heights are set before the refresh so that it works with the current font and size.
  trace.fontHeight = std::max(1, view_->fontMetrics().height() + 2);
  trace.clientHeight = view_->viewport()->height();
  bar_.RefreshTrace(Debugger(host_));
  view_->Reset();
  view_->scrollToBottom();
}

void CTraceBarWidget::UpdateFont() {
  // The rows per page follow the new font's height.
  ApplyCategoryFont(host_, kTraceWindow, std::vector<QWidget*>{view_});
  Refresh();
}

void CTraceBarWidget::OnCommand(int id) {
  CTraceView& trace = bar_.view;
  if (!trace.OnCommand(id, Debugger(host_))) return;
  view_->Reset();
  if (trace.scrollToLastRow) {
    view_->scrollToBottom();
    // The request to scroll is used up here; left set, it would send the view to the bottom after
    // later commands too.
    trace.scrollToLastRow = false;
  }
}

void CTraceBarWidget::contextMenuEvent(QContextMenuEvent* event) {
  CTraceView& trace = bar_.view;
  // The check marks are brought up to date first because trace.checked is passed to the menu.
  trace.UpdateMenuChecks();
  const int id = RunResourceMenu(kTraceMenuId, event->globalPos(), this, trace.checked, {ID_TRACE_GOTO});
  if (id != 0) OnCommand(id);
}

void CTraceBarWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The records are read again only for another number of rows a page,
  // once the sizes of a layout pass have settled.
  if (refillPending_) return;
  // The first resize of a burst queues the one check and the later ones return above. The zero
  // timer runs once control is back in the event loop, and having this as its context drops it if
  // the widget is destroyed before then.
  refillPending_ = true;
  QTimer::singleShot(0, this, [this] {
    // Cleared before the refresh, so a resize that follows can queue a new check.
    refillPending_ = false;
    // With a font height of 14, a row takes 16 pixels, so a viewport of 330 gives 20 rows. The
    // inner max prevents a division by zero; the outer one counts a viewport lower than one row as
    // 1.
    const int rows = std::max(1, view_->viewport()->height() / std::max(1, view_->fontMetrics().height() + 2));
    if (rows != bar_.view.RowsPerPage()) Refresh();
  });
}

}  // namespace ide
