// The output bar and its lists. The model appends rows as lines arrive and
// resets when a list is cleared.
#include "ide/shell/qt/OutputBar.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontDatabase>

#include "ide/shell/core/CommandIds.h"

namespace ide {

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
  if (family.isEmpty() || !QFontInfo(font).exactMatch())
    font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  if (lf.lfHeight != 0) font.setPixelSize(std::abs(lf.lfHeight));
  if (lf.lfWeight >= 700) font.setBold(true);
  font.setItalic(lf.lfItalic != 0);
  return font;
}

COutputModel::COutputModel(COutputLines& lines, QObject* parent)
    : QAbstractListModel(parent), lines_(lines) {
  lines_.SetListener([this] {
    int now = static_cast<int>(lines_.Lines().size());
    if (now > shown_) {
      beginInsertRows({}, shown_, now - 1);
      shown_ = now;
      endInsertRows();
    } else {
      beginResetModel();
      shown_ = now;
      endResetModel();
    }
  });
}

int COutputModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : shown_;
}

QVariant COutputModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= shown_) return {};
  if (role == Qt::DisplayRole) return QString::fromStdString(lines_.Lines()[index.row()].text);
  return {};
}

COutputList::COutputList(int tab, COutputLines& lines, QWidget* parent)
    : QListView(parent), tab_(tab), lines_(lines) {
  setObjectName(QString::number(tab + 1));
  setModel(new COutputModel(lines, this));
  setUniformItemSizes(true);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  commands_.On(ID_OUTPUT_CLEAR, [this](uint32_t) { lines_.Clear(); });
  commands_.On(ID_OUTPUT_COPY, [this](uint32_t) {
    QStringList texts;
    for (const QModelIndex& i : selectionModel()->selectedRows())
      texts << QString::fromStdString(lines_.Lines()[i.row()].text);
    QApplication::clipboard()->setText(texts.join('\n'));
  });
  commands_.OnUpdate(ID_OUTPUT_COPY, [this](CCmdUI& ui) { ui.Enable(selectionModel()->hasSelection()); });
  commands_.OnUpdate(ID_OUTPUT_CLEAR, [this](CCmdUI& ui) { ui.Enable(!lines_.Lines().empty()); });
}

bool COutputList::AddLine(const std::string& text, const std::string& file, int line) {
  lines_.AddLine(text, file, line);
  return true;
}

void COutputList::contextMenuEvent(QContextMenuEvent* event) {
  setFocus(Qt::MouseFocusReason);
  if (onContextMenu) onContextMenu(4139, event->globalPos());
}

COutputBar::COutputBar(QMainWindow* frame, const COptions& options)
    : CSizingBar("Output", ID_VIEW_OUTPUT, frame), options_(options) {
  tabs_ = new QTabWidget(this);
  tabs_->setObjectName("101");
  tabs_->setTabPosition(QTabWidget::South);
  for (int tab = 0; tab < kOutputTabs; ++tab) {
    lists_[tab] = new COutputList(tab, lines_[tab], tabs_);
    tabs_->addTab(lists_[tab], OutputTabName(tab));
  }
  setWidget(tabs_);
  UpdateFont();
}

int COutputBar::AddText(int tab, const std::string& text) { return AddTextToTab(lines_, tab, text); }

void COutputBar::SelectTab(int tab) {
  if (tab >= 0 && tab < kOutputTabs) tabs_->setCurrentIndex(tab);
}

int COutputBar::CurrentTab() const { return tabs_->currentIndex(); }

void COutputBar::UpdateFont() {
  QFont font = WindowFont(options_, kOutputWindow);
  for (COutputList* l : lists_) {
    l->setFont(font);
    l->viewport()->update();
  }
}

}  // namespace ide
