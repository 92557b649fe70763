// The workspace tree's view and its model adapter. The adapter resets when
// items are inserted or deleted (a project holds at most a hundred files) and
// reports data changes item by item; the view carries the core's expansion
// flags over a reset and reports the user's expand and collapse back.
#include "ide/project/qt/WorkspaceTreeView.h"

#include <QFont>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace ide {

namespace {

// A folder, open or closed.
void DrawFolder(QPainter& p, bool open) {
  // All the drawing here assumes the 16 by 16 pixmap of WorkspaceImage. With a one-pixel outline
  // drawRect covers one pixel more than its size: this body reaches from x 1 to 14 and from y 4 to
  // 14.
  p.setPen(QColor(128, 96, 0));
  p.setBrush(QColor(255, 214, 90));
  p.drawRect(1, 4, 13, 10);
  p.drawRect(1, 2, 5, 2);
  if (open) {
    p.setBrush(QColor(255, 236, 150));
    QPolygon flap({QPoint(3, 8), QPoint(15, 8), QPoint(13, 14), QPoint(1, 14)});
    p.drawPolygon(flap);
  }
}

// A page with lines; a source file's lines are blue.
void DrawPage(QPainter& p, const QColor& lines) {
  p.setPen(QColor(64, 64, 64));
  p.setBrush(Qt::white);
  p.drawRect(3, 1, 10, 14);
  p.setPen(lines);
  // Draws five lines, at y 4, 6, 8, 10 and 12, inside the page's outline.
  for (int y = 4; y <= 12; y += 2) p.drawLine(5, y, 11, y);
}

void DrawRoot(QPainter& p) {
  p.setPen(QColor(0, 0, 96));
  p.setBrush(QColor(64, 96, 200));
  p.drawRect(1, 3, 14, 11);
  p.setBrush(QColor(200, 220, 255));
  p.drawRect(3, 5, 10, 4);
  p.setPen(Qt::white);
  p.drawLine(4, 11, 11, 11);
}

}  // namespace

// Each image is drawn on first request and then kept for the run of the program. A number outside
// 0 to 4 gives an empty icon. The array size, the range test and the switch must change together
// when an image is added.
QIcon WorkspaceImage(int image) {
  static QIcon icons[5];
  if (image < 0 || image > 4) return {};
  if (icons[image].isNull()) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    switch (image) {
      case kImageGroupOpen: DrawFolder(p, true); break;
      case kImageGroupClosed: DrawFolder(p, false); break;
      case kImageSource: DrawPage(p, QColor(0, 0, 200)); break;
      case kImageOtherFile: DrawPage(p, QColor(150, 150, 150)); break;
      default: DrawRoot(p); break;
    }
    // Painting has to end before the pixmap is copied into the icon.
    p.end();
    icons[image] = QIcon(pixmap);
  }
  return icons[image];
}

CWorkspaceItemModel::~CWorkspaceItemModel() {
  // The items outlive the view: they stop telling it.
  if (items_) {
    // Both hooks capture this model. The destructor writes through items_, so the items must still
    // exist here, or have been detached earlier with SetItems(nullptr).
    items_->onChanged = nullptr;
    items_->onItemChanged = nullptr;
  }
}

// The whole switch lies between the begin and end of a reset, so views drop every index into the
// old items. The old items are unhooked first; passing the same items again just installs the
// hooks anew. Each hook holds one function, so a set of items can report to one model at a time.
void CWorkspaceItemModel::SetItems(CTreeItems* items) {
  beginResetModel();
  if (items_ && items_ != items) {
    items_->onChanged = nullptr;
    items_->onItemChanged = nullptr;
  }
  items_ = items;
  if (items_) {
    items_->onChanged = [this] {
      beginResetModel();
      endResetModel();
    };
    items_->onItemChanged = [this](int id) {
      // An id without a place in the tree gives an invalid index, and nothing is reported for it.
      QModelIndex i = IndexOf(id);
      if (i.isValid()) emit dataChanged(i, i);
    };
  }
  endResetModel();
}

// Resolves a parent id to its list of child ids, with kNone standing for the invisible level above
// the top items. The static empty list lets missing items or an unknown id return a valid
// reference. Do not keep the reference over a change of the items.
const std::vector<int>& CWorkspaceItemModel::Siblings(int parent) const {
  static const std::vector<int> none;
  if (!items_) return none;
  if (parent == CTreeItems::kNone) return items_->TopLevel();
  const TreeItem* p = items_->Get(parent);
  return p ? p->children : none;
}

// An index carries the item's id as its internal id, and its row is found by searching the
// siblings. For siblings 7, 9, 12 the id 9 gives row 1.
QModelIndex CWorkspaceItemModel::IndexOf(int id) const {
  if (!items_ || !items_->Exists(id)) return {};
  const std::vector<int>& siblings = Siblings(items_->Parent(id));
  for (std::size_t row = 0; row < siblings.size(); ++row)
    if (siblings[row] == id) return createIndex(static_cast<int>(row), 0, static_cast<quintptr>(id));
  return {};
}

// An invalid index becomes kNone, which Siblings reads as the top level. This is how Qt's
// convention of an invalid parent for top rows fits the core's numbering.
int CWorkspaceItemModel::IdOf(const QModelIndex& index) const {
  return index.isValid() ? static_cast<int>(index.internalId()) : CTreeItems::kNone;
}

QModelIndex CWorkspaceItemModel::index(int row, int column, const QModelIndex& parent) const {
  const std::vector<int>& siblings = Siblings(IdOf(parent));
  if (column != 0 || row < 0 || row >= static_cast<int>(siblings.size())) return {};
  return createIndex(row, 0, static_cast<quintptr>(siblings[row]));
}

QModelIndex CWorkspaceItemModel::parent(const QModelIndex& child) const {
  if (!items_ || !child.isValid()) return {};
  return IndexOf(items_->Parent(IdOf(child)));
}

int CWorkspaceItemModel::rowCount(const QModelIndex& parent) const {
  // Only column 0 has children, as Qt expects of tree models.
  if (parent.column() > 0) return 0;
  return static_cast<int>(Siblings(IdOf(parent)).size());
}

QVariant CWorkspaceItemModel::data(const QModelIndex& index, int role) const {
  const TreeItem* item = items_ ? items_->Get(IdOf(index)) : nullptr;
  if (!item) return {};
  switch (role) {
    case Qt::DisplayRole: return QString::fromStdString(item->text);
    case Qt::DecorationRole: return WorkspaceImage(item->image);
    case Qt::FontRole:
      if (item->bold) {
        QFont f;
        f.setBold(true);
        return f;
      }
      return {};
    default: return {};
  }
}

CWorkspaceTreeView::CWorkspaceTreeView(QWidget* parent) : QTreeView(parent) {
  setObjectName("12018");
  setHeaderHidden(true);
  setRootIsDecorated(true);
  setItemsExpandable(true);
  // A double click is used for onOpenItem, so it should not also fold or unfold a group.
  setExpandsOnDoubleClick(false);
  setDragDropMode(QAbstractItemView::NoDragDrop);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setContextMenuPolicy(Qt::DefaultContextMenu);
  model_ = new CWorkspaceItemModel(this);
  setModel(model_);
  // Connected after setModel on purpose. The view's own reset handler is then connected earlier
  // and runs first; in the other order it would discard the expansion just applied.
  connect(model_, &QAbstractItemModel::modelReset, this, [this] { ApplyExpansion(); });
  connect(this, &QTreeView::expanded, this, [this](const QModelIndex& i) {
    if (Items()) Items()->SetExpanded(model_->IdOf(i), true);
  });
  connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& i) {
    if (Items()) Items()->SetExpanded(model_->IdOf(i), false);
  });
  // The selection model is created by setModel, so this connection must follow it, and a later
  // setModel would lose it.
  connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& i) {
    if (Items()) Items()->selected = model_->IdOf(i);
  });
}

void CWorkspaceTreeView::SetItems(CTreeItems* items) {
  model_->SetItems(items);
  // Needed besides the call in ApplyExpansion, which returns early for null items and would leave
  // the view enabled.
  setEnabled(items && items->enabled);
}

void CWorkspaceTreeView::ApplyExpansion() {
  CTreeItems* items = Items();
  if (!items) return;
  setEnabled(items->enabled);
  // The root shows expanded, as the tree's own first level; groups follow the core.
  std::vector<int> work(items->TopLevel().begin(), items->TopLevel().end());
  // Done before the walk below, so that the root's flag is already true when it is copied to the
  // view.
  for (int id : items->TopLevel()) {
    const TreeItem* root = items->Get(id);
    if (root && !root->expanded && root->parent == CTreeItems::kNone) items->SetExpanded(id, true);
  }
  // setExpanded emits expanded or collapsed, and the constructor's handlers would report these to
  // the core as if the user had clicked.
  QSignalBlocker block(this);
  // Walks the tree with a stack. Children are added when their parent is taken off, so parents are
  // always handled before their children.
  while (!work.empty()) {
    int id = work.back();
    work.pop_back();
    const TreeItem* item = items->Get(id);
    if (!item) continue;
    setExpanded(model_->IndexOf(id), item->expanded);
    work.insert(work.end(), item->children.begin(), item->children.end());
  }
  // The selection model is a separate object and is not silenced by the blocker, so its handler
  // runs and stores the selected item again.
  if (items->selected != CTreeItems::kNone) setCurrentIndex(model_->IndexOf(items->selected));
}

int CWorkspaceTreeView::ItemAt(const QPoint& pos) const { return model_->IdOf(indexAt(pos)); }

QRect CWorkspaceTreeView::ItemRect(int id) const { return visualRect(model_->IndexOf(id)); }

void CWorkspaceTreeView::SelectItem(int id) {
  QModelIndex i = model_->IndexOf(id);
  if (i.isValid()) setCurrentIndex(i);
  // Also needed when the item is already current, since no change is then signalled, and when it
  // has no index.
  if (Items()) Items()->selected = id;
}

int CWorkspaceTreeView::SelectedItem() const { return model_->IdOf(currentIndex()); }

// Counts the steps up to kNone: a file in a group under the root takes two, so its depth is 2.
int CWorkspaceTreeView::Depth(int id) const {
  CTreeItems* items = Items();
  if (!items || !items->Exists(id)) return -1;
  int depth = 0;
  for (int p = items->Parent(id); p != CTreeItems::kNone; p = items->Parent(p)) ++depth;
  return depth;
}

void CWorkspaceTreeView::mouseDoubleClickEvent(QMouseEvent* event) {
  int id = ItemAt(event->position().toPoint());
  // Runs for any item, groups included, and does nothing on empty space or when no hook is set.
  // The id is passed by value, so the hook may change the tree.
  if (id != CTreeItems::kNone && onOpenItem) onOpenItem(id);
  QTreeView::mouseDoubleClickEvent(event);
}

}  // namespace ide
