// The output bar and its lists. The model appends rows as lines arrive and
// resets when a list is cleared.
#include "ide/shell/qt/OutputBar.h"

#include <algorithm>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>

#include "ide/shell/core/CommandIds.h"
#include "ide/shell/qt/QtUiThread.h"

namespace ide {

// Shows the lines of each output tab and carries them from the window's queue to the screen. A
// queued line makes the bar schedule a drain; the flush moves it into its tab's line store, whose
// listener in the model announces the rows that the table view paints. WindowFont supplies the
// font, which also fixes the row height. The model keeps its own row count, so Qt sees a change
// only between the begin and end calls. Menu commands of a list work on the line store directly.
QFont WindowFont(const COptions& options, int category) {
  LOGFONT lf;
  options.GetWindowFont(lf, category);
  return FontFromLogFont(lf);
}

QFont FontFromLogFont(const LOGFONT& lf) {
  // The stored family when the machine has it, else the system's fixed
  // font. QFontInfo matches this one font; asking the font database for its
  // families would read every font of the machine (tens of milliseconds at
  // start-up, measured by bench/ide_startup).
  QString family = QString::fromUtf8(lf.lfFaceName);
  QFont font(family);
  // QFontInfo reports the font Qt would really use, so a substituted family fails the exact match
  // and the fixed font replaces it. This comes before size and weight, which would be lost with
  // the replaced font.
  if (family.isEmpty() || !QFontInfo(font).exactMatch())
    font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  // The sign of the height is dropped: -13 and 13 both give 13 pixels. A height of 0 keeps the
  // size the font already has.
  if (lf.lfHeight != 0) font.setPixelSize(std::abs(lf.lfHeight));
  if (lf.lfWeight >= 700) font.setBold(true);
  font.setItalic(lf.lfItalic != 0);
  return font;
}

COutputModel::COutputModel(COutputLines& lines, QObject* parent)
    : QAbstractListModel(parent), lines_(lines) {
  // The store has already changed when this runs, while shown_ still holds the count last
  // announced to the views; the difference between the two tells which rows came.
  lines_.SetListener([this](const OutputChange& change) {
    int now = static_cast<int>(lines_.Lines().size());
    if (change.reset) {
      beginResetModel();
      shown_ = now;
      endResetModel();
      return;
    }
    // Removal is announced before insertion, because the new rows are numbered after the shift.
    // With 1000 rows shown, 3 removed in front and 1000 lines now, rows 0 to 2 go, shown_ drops to
    // 997, and rows 997 to 999 are inserted.
    if (change.removedFront > 0) {
      beginRemoveRows({}, 0, static_cast<int>(change.removedFront) - 1);
      shown_ -= static_cast<int>(change.removedFront);
      endRemoveRows();
    }
    if (now > shown_) {
      beginInsertRows({}, shown_, now - 1);
      shown_ = now;
      endInsertRows();
    }
  });
}

// Answers from shown_ rather than from the store, so the count agrees with what was announced. A
// valid parent has no children in a flat list.
int COutputModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : shown_;
}

// Only the text is supplied; for other roles the empty variant lets the view fall back on its own
// font and colours.
QVariant COutputModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= shown_) return {};
  if (role == Qt::DisplayRole) return QString::fromStdString(lines_.Lines()[index.row()].text);
  return {};
}

COutputList::COutputList(int tab, COutputLines& lines, QWidget* parent)
    : QTableView(parent), tab_(tab), lines_(lines) {
  setObjectName(QString::number(tab + 1));
  // The model is a child of the list and goes with it. It must be set before the connections
  // below, which attach to model().
  setModel(new COutputModel(lines, this));
  horizontalHeader()->hide();
  horizontalHeader()->setStretchLastSection(true);
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  setShowGrid(false);
  setWordWrap(false);
  setCornerButtonEnabled(false);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  // The lists never scroll sideways; a long line is cut by the view.
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setTextElideMode(Qt::ElideRight);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  auto hasLines = [this](CCmdUI& ui) { ui.Enable(!lines_.Lines().empty()); };
  auto clear = [this](uint32_t) { lines_.Clear(); };
  auto copyLine = [this](uint32_t) {
    // Copies the current row, or the first one when no row is current. In an empty list index(0,
    // 0) is invalid and the clipboard stays as it was.
    QModelIndex at = currentIndex().isValid() ? currentIndex() : model()->index(0, 0);
    if (!at.isValid()) return;
    QApplication::clipboard()->setText(
        QString::fromStdString(LinesWithCrLf(lines_, static_cast<std::size_t>(at.row()), 1)));
  };
  commands_.On(ID_OUTPUT_CLEAR, clear);
  commands_.On(ID_OUTPUT_CLEAR_LINES, clear);
  commands_.OnUpdate(ID_OUTPUT_CLEAR, hasLines);
  commands_.OnUpdate(ID_OUTPUT_CLEAR_LINES, hasLines);
  commands_.On(ID_OUTPUT_COPY, copyLine);
  commands_.On(ID_OUTPUT_COPY_LINE, copyLine);
  commands_.OnUpdate(ID_OUTPUT_COPY, hasLines);
  commands_.OnUpdate(ID_OUTPUT_COPY_LINE, hasLines);
  commands_.On(ID_OUTPUT_COPY_ALL, [this](uint32_t) {
    QApplication::clipboard()->setText(
        QString::fromStdString(LinesWithCrLf(lines_, 0, lines_.Lines().size())));
  });
  commands_.OnUpdate(ID_OUTPUT_COPY_ALL, hasLines);
  commands_.On(ID_OUTPUT_SAVE, [this](uint32_t) { SaveTo(); });
  commands_.OnUpdate(ID_OUTPUT_SAVE, hasLines);
  // A list at its end follows its newest line; one scrolled back stays.
  connect(model(), &QAbstractItemModel::rowsAboutToBeInserted, this, [this] {
    // Read before the insertion, while the scroll range still covers only the old rows; afterwards
    // the maximum may have grown and a list at its end would look scrolled back. With a maximum of
    // 40, a value of 40 follows and 35 stays.
    followEnd_ = verticalScrollBar()->value() >= verticalScrollBar()->maximum();
  });
  connect(model(), &QAbstractItemModel::rowsInserted, this, [this] {
    if (followEnd_) scrollToBottom();
  });
  connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
    if (index.isValid() && onOpenLine && static_cast<std::size_t>(index.row()) < lines_.Lines().size())
      onOpenLine(tab_, lines_.Lines()[index.row()]);
  });
}

// A set chooseSavePath replaces the dialog. Either way a cancelled choice leaves path empty and
// nothing is written.
void COutputList::SaveTo() {
  std::optional<std::string> path;
  if (chooseSavePath) {
    path = chooseSavePath();
  } else {
    // The file dialog asks before it overwrites.
    QString chosen = QFileDialog::getSaveFileName(this, QString(), QString(), "All Files(*.*) (*)");
    if (!chosen.isEmpty()) path = chosen.toStdString();
  }
  if (!path) return;
  std::string error;
  if (!SaveOutputLines(lines_, *path, &error) && prompt)
    prompt->Ask({{}, "Couldn't open file: " + *path, PromptButtons::Ok, PromptIcon::Warning});
}

// Adds to the line store, not to the model; the row appears through the listener that COutputModel
// installed. The result is always true.
bool COutputList::AddLine(const std::string& text, const std::string& file, int line) {
  lines_.AddLine(text, file, line);
  return true;
}

// Focus moves here before the menu opens, so that its commands go to this list and not to the one
// focused earlier.
void COutputList::contextMenuEvent(QContextMenuEvent* event) {
  setFocus(Qt::MouseFocusReason);
  if (onContextMenu) onContextMenu(IDR_OUTPUT_MENU, event->globalPos());
}

void COutputList::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && onEscape) {
    onEscape(tab_);
    return;
  }
  QTableView::keyPressEvent(event);
}

void COutputList::SetListFont(const QFont& font) {
  setFont(font);
  // The hidden vertical header still rules the row height: a font 15 pixels high gives rows of 17.
  verticalHeader()->setDefaultSectionSize(QFontMetrics(font).height() + 2);
  viewport()->update();
}

COutputBar::COutputBar(QMainWindow* frame, const COptions& options)
    : CSizingBar("Output", ID_VIEW_OUTPUT, frame), options_(options), window_(QtUiThread()) {
  tabs_ = new QTabWidget(this);
  tabs_->setObjectName("101");
  tabs_->setTabPosition(QTabWidget::South);
  for (int tab = 0; tab < kOutputTabs; ++tab) {
    lists_[tab] = new COutputList(tab, window_.Tab(tab), tabs_);
    tabs_->addTab(lists_[tab], OutputTabName(tab));
  }
  setWidget(tabs_);
  // Needs the finished lists, since it sets the font on every entry of lists_.
  UpdateFont();
  // Lines of other threads are drained kDrainPeriod after the start of
  // the last drain, each drain for at most kDrainBudget; what a drain
  // leaves follows once the event loop has painted and served input.
  constexpr qint64 kDrainPeriod = 30;
  constexpr std::chrono::milliseconds kDrainBudget{8};
  drain_.setSingleShot(true);
  drain_.setTimerType(Qt::PreciseTimer);
  connect(&drain_, &QTimer::timeout, this, [this, kDrainBudget] {
    // Restarted before the flush, so the time spent draining counts towards the period: after a
    // drain of 8 ms the next one is due 22 ms later.
    lastDrain_.start();
    // A true result means lines are left over. A zero timeout returns to the event loop first
    // instead of draining on in this call.
    if (window_.FlushFor(kDrainBudget)) drain_.start(0);
  });
  window_.onQueued = [this] {
    // A running timer already covers the new line, so a burst of lines shares one drain and cannot
    // push it back.
    if (drain_.isActive()) return;
    // Before the first drain the clock is invalid and the full 30 ms are waited. Later, 12 ms
    // since the last start leaves 18, and 50 ms leaves 0.
    const qint64 since = lastDrain_.isValid() ? lastDrain_.elapsed() : 0;
    drain_.start(static_cast<int>(std::max<qint64>(0, kDrainPeriod - since)));
  };
  window_.onSelectTab = [this](int tab) { SelectTab(tab); };
  SetOutputWindow(&window_);
}

COutputBar::~COutputBar() {
  // Unregisters only itself; if another window has been set meanwhile, that one stays.
  if (GetOutputWindow() == &window_) SetOutputWindow(nullptr);
}

void COutputBar::SetPrompt(IPrompt* prompt) {
  for (COutputList* l : lists_) l->prompt = prompt;
}

int COutputBar::AddText(int tab, const std::string& text) { return window_.AddText(tab, text); }

void COutputBar::SelectTab(int tab) {
  if (tab >= 0 && tab < kOutputTabs) tabs_->setCurrentIndex(tab);
}

int COutputBar::CurrentTab() const { return tabs_->currentIndex(); }

// Reads the options anew at each call, so it has to be called again after the font option changes.
void COutputBar::UpdateFont() {
  QFont font = WindowFont(options_, kOutputWindow);
  for (COutputList* l : lists_) l->SetListFont(font);
}

}  // namespace ide
