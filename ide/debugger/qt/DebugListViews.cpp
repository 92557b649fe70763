// The Qt list controls over the plain rows; they hold no rule of their
// own beyond mapping keys, mouse and drops onto the plain operations.
#include "ide/debugger/qt/DebugListViews.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <map>
#include <set>

#include "debug/engine/DebugClass.h"
#include "ide/debugger/WatchBars.h"
#include "ide/res/ResourceAccess.h"
#include "ide/shell/core/ResourceTables.h"

namespace ide {

namespace {

constexpr int kDeleteKey = 0x2E;
// The longest dragged text in UTF-8 bytes, as counted by Acceptable.
constexpr int kDraggedLimit = 254;

// The length is passed along, so a text with a zero byte inside is not cut there. The bytes are
// read as UTF-8.
QString Text(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

const ResourceTables& Resources() { return IdeResources(); }

// Bitmaps 4190 (the fold state: a boxed plus, a boxed minus) and 4189
// (the root, a register and a flag), drawn here 16 pixels square.
void DrawStateImage(QPainter& p, int x, int state) {
  p.setPen(QColor(128, 128, 128));
  p.setBrush(Qt::white);
  p.drawRect(x + 3, 3, 9, 9);
  p.setPen(Qt::black);
  p.drawLine(x + 5, 7, x + 10, 7);
  // The upright stroke turns the minus into a plus, for state 1 only. State 0 has no box at all:
  // RowDecoration does not call this function for it.
  if (state == 1) p.drawLine(x + 7, 5, x + 7, 10);
}

void DrawRowImage(QPainter& p, int x, int image) {
  // Without a pen a rectangle covers exactly its width and height. This also drops the pen that
  // DrawStateImage left in the same painter.
  p.setPen(Qt::NoPen);
  switch (image) {
    case 0:  // the root: a chip
      p.setBrush(QColor(40, 40, 40));
      p.drawRect(x + 3, 3, 10, 10);
      p.setBrush(QColor(200, 200, 200));
      // Three pins on each side, at y = 4, 7 and 10.
      for (int i = 0; i < 3; ++i) {
        p.drawRect(x + 1, 4 + 3 * i, 2, 1);
        p.drawRect(x + 13, 4 + 3 * i, 2, 1);
      }
      break;
    case 1:  // a register
      p.setBrush(QColor(30, 90, 200));
      p.drawRect(x + 3, 5, 10, 6);
      break;
    default:  // a flag
      p.setBrush(QColor(200, 60, 40));
      p.drawRect(x + 5, 4, 6, 4);
      p.setBrush(QColor(60, 60, 60));
      p.drawRect(x + 4, 4, 1, 9);
      break;
  }
}

// Builds indent, fold box and row image as one picture, since the tree itself is flat. At depth 2
// the pixmap is 64 wide: 32 of indent, the box from 32 and the image from 48. Each combination is
// drawn once and kept for the life of the program.
QPixmap RowDecoration(int depth, int state, int image) {
  static std::map<std::tuple<int, int, int>, QPixmap> cache;
  auto key = std::make_tuple(depth, state, image);
  auto found = cache.find(key);
  if (found != cache.end()) return found->second;
  QPixmap pixmap(depth * 16 + 32, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  if (state != 0) DrawStateImage(p, depth * 16, state);
  DrawRowImage(p, depth * 16 + 16, image);
  // The painter must let go of the pixmap before it is copied into the cache.
  p.end();
  return cache.emplace(key, pixmap).first->second;
}

// A report view: rows of cells, whole rows selected one at a time, no editing.
void SetUpReportView(QTreeView& view, QAbstractItemModel& model) {
  view.setModel(&model);
  // The models have no child rows, so the tree's own branch marks and expanding are turned off.
  // Folding, where there is any, is done by the plain list.
  view.setRootIsDecorated(false);
  view.setUniformRowHeights(true);
  view.setItemsExpandable(false);
  view.setAllColumnsShowFocus(true);
  view.setSelectionBehavior(QAbstractItemView::SelectRows);
  view.setSelectionMode(QAbstractItemView::SingleSelection);
  view.setEditTriggers(QAbstractItemView::NoEditTriggers);
}

}  // namespace

// Shows the first popup of a menu resource and waits for the choice. Returns the chosen item's id,
// or 0 when the menu is unknown or empty or the user dismisses it. Node 0 is the root, and its
// first child is the popup. Nodes that are neither items nor separators, such as nested popups,
// are left out.
int RunResourceMenu(int menuId, const QPoint& where, QWidget* owner, const std::set<int>& checked,
                    const std::set<int>& disabled) {
  auto menu = Resources().menus.find(static_cast<uint32_t>(menuId));
  if (menu == Resources().menus.end() || menu->second.nodes.empty() || menu->second.nodes[0].children.empty())
    return 0;
  const MenuResource& resource = menu->second;
  const MenuNode& popup = resource.nodes[static_cast<std::size_t>(resource.nodes[0].children[0])];
  QMenu qmenu(owner);
  for (int child : popup.children) {
    const MenuNode& node = resource.nodes[static_cast<std::size_t>(child)];
    if (node.kind == MenuNode::Kind::Separator) {
      qmenu.addSeparator();
      continue;
    }
    if (node.kind != MenuNode::Kind::Item) continue;
    // The text after a tab, the shortcut, is cut off: "Copy\tCtrl+C" shows as "Copy". Without a
    // tab find gives npos and the whole text stays.
    QAction* action = qmenu.addAction(Text(node.text.substr(0, node.text.find('\t'))));
    action->setData(static_cast<int>(node.id));
    if (checked.count(static_cast<int>(node.id)) != 0) {
      action->setCheckable(true);
      action->setChecked(true);
    }
    action->setEnabled(disabled.count(static_cast<int>(node.id)) == 0);
  }
  QAction* chosen = qmenu.exec(where);
  // The action belongs to qmenu, so its id is read before the menu goes out of scope.
  return chosen != nullptr ? chosen->data().toInt() : 0;
}

// ---- CWatchListModel ----

int CWatchListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : list_.RowCount(); }
// A valid parent is a row, and rows have no children in this flat table.
int CWatchListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(list_.Columns().size());
}
QVariant CWatchListModel::data(const QModelIndex& index, int role) const {
  // The tool tip repeats the cell's text, which gives the whole of it where the view has elided
  // it.
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
  return Text(list_.CellText(index.row(), index.column()));
}
QVariant CWatchListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
      section >= static_cast<int>(list_.Columns().size()))
    return {};
  return Text(list_.Columns()[static_cast<std::size_t>(section)].title);
}
// Announces that anything may have changed in the plain list. Views drop their current index and
// selection on this, so CWatchListView::Reset sets them again.
void CWatchListModel::Reset() {
  beginResetModel();
  endResetModel();
}

// ---- CWatchListView ----

CWatchListView::CWatchListView(CWatchList& list, DebugWindowsHost& host, QWidget* parent)
    : QTreeView(parent), model_(list, this), host_(host) {
  SetUpReportView(*this, model_);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setTextElideMode(Qt::ElideRight);
  header()->setStretchLastSection(true);
  header()->setSectionsMovable(false);
  // The header's mouse events go to its viewport, so that is where eventFilter has to listen.
  header()->viewport()->installEventFilter(this);
  setAcceptDrops(list.acceptsDrops);
  // Drag events of a scroll area arrive through the viewport, which needs the flag as well.
  viewport()->setAcceptDrops(list.acceptsDrops);
  setDropIndicatorShown(false);
  Reset();
}

// Call this after the plain rows change. The selected row is taken from the plain list, as the
// model's reset clears the view's own, and it is restored only if that row still exists.
void CWatchListView::Reset() {
  const int selected = List().Selected();
  model_.Reset();
  FitColumns();
  if (selected >= 0 && selected < List().RowCount()) setCurrentIndex(model_.index(selected, 0));
}

void CWatchListView::FitColumns() {
  const auto& columns = List().Columns();
  for (std::size_t c = 0; c < columns.size(); ++c) {
    const bool last = c + 1 == columns.size();
    header()->setSectionResizeMode(static_cast<int>(c), last ? QHeaderView::Fixed : QHeaderView::Interactive);
    // A column narrower than its texts widens to them, up to half the view.
    if (!last)
      setColumnWidth(static_cast<int>(c),
                     std::max(columns[c].width, std::min(sizeHintForColumn(static_cast<int>(c)), viewport()->width() / 2)));
  }
}

void CWatchListView::showEvent(QShowEvent* event) {
  QTreeView::showEvent(event);
  // The limit of half the view depends on the viewport's width, which may not be final before the
  // view is shown.
  FitColumns();
}

// Hands the view's selection to the plain list, whose operations work on its own selected row. A
// current row that is not selected counts as none, -1.
void CWatchListView::SyncSelection() {
  const QModelIndex current = currentIndex();
  List().Select(current.isValid() && selectionModel()->isSelected(current) ? current.row() : -1);
}

bool CWatchListView::eventFilter(QObject* watched, QEvent* event) {
  // A double-click on the header sizes no column.
  if (watched == header()->viewport() && event->type() == QEvent::MouseButtonDblClick) return true;
  return QTreeView::eventFilter(watched, event);
}

void CWatchListView::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Delete) {
    SyncSelection();
    // The plain list decides whether the key deletes anything. If not, the key goes on to the tree
    // view.
    if (List().OnDeleteKey(kDeleteKey)) {
      Reset();
      return;
    }
  }
  QTreeView::keyPressEvent(event);
}

// Lets the user change the value of the selected row. This needs both a value entry and a
// debugger, which is asked for anew each time since there may be none. The rows are reset even if
// nothing was written, but targetWritten is called only after a write, when this view is already
// up to date.
void CWatchListView::mouseDoubleClickEvent(QMouseEvent* event) {
  QTreeView::mouseDoubleClickEvent(event);
  SyncSelection();
  TDebugClass* debug = host_.debugger ? host_.debugger() : nullptr;
  if (host_.valueEntry == nullptr || debug == nullptr) return;
  CDebuggerWatchTarget target(*debug);
  const bool written = List().ChangeValue(*host_.valueEntry, &target);
  Reset();
  if (written && host_.targetWritten) host_.targetWritten();
}

bool CWatchListView::Acceptable(const QMimeData* data) const {
  if (data == nullptr || !data->hasText() || !List().acceptsDrops) return false;
  // Bytes are counted, not characters: 127 letters of two bytes each make 254 and pass, 128 make
  // 256 and are refused.
  const qsizetype length = data->text().toUtf8().size();
  return length >= 1 && length <= kDraggedLimit;
}

void CWatchListView::dragEnterEvent(QDragEnterEvent* event) {
  if (Acceptable(event->mimeData())) event->acceptProposedAction();
  else event->ignore();
}

// Repeats the test of dragEnterEvent, so the base class does not decide about the moves in
// between.
void CWatchListView::dragMoveEvent(QDragMoveEvent* event) {
  if (Acceptable(event->mimeData())) event->acceptProposedAction();
  else event->ignore();
}

void CWatchListView::dropEvent(QDropEvent* event) {
  if (!Acceptable(event->mimeData())) {
    event->ignore();
    return;
  }
  // toStdString gives UTF-8, the same bytes that Acceptable has measured.
  List().AddExpression(event->mimeData()->text().toStdString());
  Reset();
  event->acceptProposedAction();
}

// ---- CExpandListModel ----

int CExpandListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : list_.ItemCount(); }
int CExpandListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(titles_.size());
}
QVariant CExpandListModel::data(const QModelIndex& index, int role) const {
  // An index row is a position among the list's items, not an index into Rows(). ItemRow
  // translates between them and must be used before a row is looked up.
  const int position = index.row();
  if (role == Qt::DisplayRole) return Text(list_.ItemText(position, index.column()));
  if (role == Qt::DecorationRole && index.column() == 0) {
    const CExpandListRow& row = list_.Rows()[static_cast<std::size_t>(list_.ItemRow(position))];
    return RowDecoration(row.depth, list_.StateImage(position), row.image);
  }
  return {};
}
QVariant CExpandListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= titles_.size()) return {};
  return titles_[section];
}
void CExpandListModel::Reset() {
  beginResetModel();
  endResetModel();
}

// ---- CRegisterListView ----

CRegisterListView::CRegisterListView(CRegisterList& list, DebugWindowsHost& host, QWidget* parent)
    : QTreeView(parent), list_(list), model_(list, {"Register", "Address", "Value"}, this), host_(host) {
  SetUpReportView(*this, model_);
  // A decoration is depth * 16 + 32 wide, so one of depth 14 fills these 256 pixels.
  setIconSize(QSize(256, 16));  // the decoration carries the indent
  FitColumns();
}

// The list's own widths (80, 45, 45), widened where a name, address or value
// of the rows in sight would be cut (a folded flag's indent, a larger font).
// Where the widened columns do not fit the narrow Registers tab, the address
// column gives way first, then the names, so the values stay in sight.
void CRegisterListView::FitColumns() {
  static const int kListWidths[] = {80, 45, 45};
  int widths[3];
  for (int column = 0; column < 3; ++column) widths[column] = std::max(kListWidths[column], sizeHintForColumn(column));
  // Example: widths of 100, 60 and 50 in a view of 180 are 30 too many. The address gives 15 and
  // stops at its 45, the names give the other 15 and become 85, and the total is 180. If the
  // columns fit, the excess is not positive and nothing is taken. No column shrinks below its list
  // width.
  int excess = widths[0] + widths[1] + widths[2] - viewport()->width();
  for (int column : {1, 0}) {
    const int give = std::max(0, std::min(excess, widths[column] - kListWidths[column]));
    widths[column] -= give;
    excess -= give;
  }
  for (int column = 0; column < 3; ++column) setColumnWidth(column, widths[column]);
}

void CRegisterListView::resizeEvent(QResizeEvent* event) {
  QTreeView::resizeEvent(event);
  FitColumns();
}

void CRegisterListView::changeEvent(QEvent* event) {
  QTreeView::changeEvent(event);
  // The base class takes in the new font first, so the size hints are measured with it.
  if (event->type() == QEvent::FontChange) FitColumns();
}

void CRegisterListView::Reset() {
  const int selected = list_.Selected();
  model_.Reset();
  FitColumns();
  if (selected >= 0 && selected < list_.ItemCount()) setCurrentIndex(model_.index(selected, 0));
}

// Here the current row is enough. Unlike in CWatchListView, it need not be selected.
void CRegisterListView::SyncSelection() {
  const QModelIndex current = currentIndex();
  list_.Select(current.isValid() ? current.row() : -1);
}

// Builds the rows anew. With no debugger the list is given a null pointer.
void CRegisterListView::Fill() {
  list_.FillRegisters(host_.debugger ? host_.debugger() : nullptr);
  Reset();
}

// Renews the values of the existing rows and repaints them. As the model is not reset, the
// selection stays, but the number of items must not change here; where it does, Reset is needed.
void CRegisterListView::Refresh() {
  list_.RefreshValues(host_.debugger ? host_.debugger() : nullptr);
  model_.dataChanged(model_.index(0, 0), model_.index(std::max(0, list_.ItemCount() - 1), 2));
}

// Runs a command of the register menu on the current row. A value entry is required, while a null
// debugger is passed on to the list.
void CRegisterListView::Modify(int command) {
  SyncSelection();
  TDebugClass* debug = host_.debugger ? host_.debugger() : nullptr;
  if (host_.valueEntry == nullptr) return;
  list_.ModifyRegister(command, debug, *host_.valueEntry);
  Reset();
}

void CRegisterListView::mousePressEvent(QMouseEvent* event) {
  QTreeView::mousePressEvent(event);
  const QModelIndex index = indexAt(event->pos());
  if (!index.isValid() || index.column() != 0) return;
  // The fold image lies between the indent and the row's image.
  const int x = event->pos().x() - visualRect(index).left();
  const CExpandListRow& row = list_.Rows()[static_cast<std::size_t>(list_.ItemRow(index.row()))];
  list_.Select(index.row());
  if (list_.OnClick(index.row(), x, row.depth * 16 + 16)) Reset();
}

void CRegisterListView::mouseDoubleClickEvent(QMouseEvent* event) {
  QTreeView::mouseDoubleClickEvent(event);
  Modify(ID_REG_CHANGE);
}

// Translates Qt keys to the virtual key codes the plain list takes. Plus and minus count only from
// the keypad; on the main keyboard they stay 0 and go to the tree view. The asterisk is passed as
// a character from either place. Syncing first makes the list act on the view's current row.
void CRegisterListView::keyPressEvent(QKeyEvent* event) {
  SyncSelection();
  const bool keypad = (event->modifiers() & Qt::KeypadModifier) != 0;
  int key = 0;
  switch (event->key()) {
    case Qt::Key_Left: key = VK_LEFT; break;
    case Qt::Key_Right: key = VK_RIGHT; break;
    case Qt::Key_Plus: key = keypad ? VK_ADD : 0; break;
    case Qt::Key_Minus: key = keypad ? VK_SUBTRACT : 0; break;
    case Qt::Key_Asterisk:
      list_.OnChar('*');
      Reset();
      return;
    default: break;
  }
  // A key the list does not use, such as an arrow with no effect there, keeps its usual meaning in
  // the tree view.
  if (key != 0 && list_.OnKeyDown(key)) {
    Reset();
    return;
  }
  QTreeView::keyPressEvent(event);
}

void CRegisterListView::contextMenuEvent(QContextMenuEvent* event) {
  const int id = RunResourceMenu(kRegisterMenuId, event->globalPos(), this);
  // The menu's ids are the commands Modify takes, and 0 means that nothing was chosen.
  if (id != 0) Modify(id);
}

}  // namespace ide
