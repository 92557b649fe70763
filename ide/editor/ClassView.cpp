/*
 * Turns the items of the browse set into a tree of rows and leads from a row to its definition.
 * LoadBrowseFiles loads set_ and then rebuilds model_ from it; a row keeps only its index into
 * set_.Items(), so the two have to be refreshed together. Item maps a model index back to its
 * item, and both a double click and the go-to command pass through it in GoToDefinition, which
 * resolves the file and calls openAtLine. The context menu goes out through onContextMenu once the
 * clicked row is current, because the go-to command works on the current row.
 */
#include "ide/editor/ClassView.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QPainter>
#include <QPixmap>

namespace ide {
namespace {

// Holds the row's index into set_.Items() as an int.
constexpr int kRowRole = Qt::UserRole + 1;

// The small pictures of the rows: a class, struct or union box, a function
// diamond or a data bar, marked for protected (a key) and private (a lock).
QIcon DrawRowIcon(const ClassTreeItem& item) {
  QPixmap picture(16, 16);
  picture.fill(Qt::transparent);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  switch (item.kind) {
    case ClassTreeItem::kClass: {
      static const QColor kColours[] = {QColor(0xC0, 0x90, 0x20), QColor(0x30, 0x80, 0x30), QColor(0x80, 0x40, 0xA0)};
      // A class type outside 0 to 2 takes the first colour, so a value of 5 reads kColours[0] and
      // not past the array.
      const QColor colour = kColours[item.classType >= 0 && item.classType <= 2 ? item.classType : 0];
      p.setPen(colour.darker(160));
      p.setBrush(colour);
      // The rectangle is the front face, outlined from x 2 to 12 and y 4 to 12; the four lines add
      // the top and right edges that make it a box.
      p.drawRect(2, 4, 10, 8);
      p.drawLine(4, 4, 6, 2);
      p.drawLine(12, 4, 14, 2);
      p.drawLine(6, 2, 14, 2);
      p.drawLine(14, 2, 14, 10);
      break;
    }
    case ClassTreeItem::kMemberFunction: {
      const QPointF diamond[] = {{7, 2}, {12, 7}, {7, 12}, {2, 7}};
      p.setPen(QColor(0x60, 0x20, 0x80));
      p.setBrush(QColor(0xB0, 0x60, 0xE0));
      p.drawPolygon(diamond, 4);
      break;
    }
    case ClassTreeItem::kDataMember:
      p.setPen(QColor(0x10, 0x40, 0x90));
      p.setBrush(QColor(0x40, 0x90, 0xE0));
      p.drawRect(2, 5, 10, 5);
      break;
  }
  // The protection mark goes over the lower right of the finished picture, without smoothing so
  // that its thin lines stay sharp. Any other protection text leaves the picture unmarked.
  p.setRenderHint(QPainter::Antialiasing, false);
  if (item.protection == "private") {
    p.setPen(QColor(0x40, 0x40, 0x40));
    p.setBrush(QColor(0xF0, 0xD0, 0x40));
    p.drawRect(10, 11, 5, 4);
    p.setBrush(Qt::NoBrush);
    // Arc angles count in sixteenths of a degree: 180 * 16 is the upper half of the ellipse, whose
    // ends meet the lock's body at y 11.
    p.drawArc(11, 8, 3, 6, 0, 180 * 16);
  } else if (item.protection == "protected") {
    p.setPen(QColor(0x70, 0x50, 0x10));
    p.setBrush(QColor(0xF0, 0xD0, 0x40));
    p.drawEllipse(9, 10, 4, 4);
    p.drawLine(13, 12, 15, 12);
    p.drawLine(15, 12, 15, 14);
  }
  return QIcon(picture);
}

// The pictures of one load's rows, each drawn once for its kind, class
// type and protection: thousands of rows share a dozen pictures.
class RowIcons {
 public:
  // A null icon marks a slot not drawn yet. The class type counts for classes alone and folds to 0
  // when out of range, as in DrawRowIcon, so a private member function always lands in
  // [kMemberFunction][0][1]. The reference lasts as long as this object.
  const QIcon& Of(const ClassTreeItem& item) {
    const int protection = item.protection == "private" ? 1 : item.protection == "protected" ? 2 : 0;
    const int classType =
        item.kind == ClassTreeItem::kClass && item.classType >= 0 && item.classType <= 2 ? item.classType : 0;
    QIcon& icon = icons_[item.kind][classType][protection];
    if (icon.isNull()) icon = DrawRowIcon(item);
    return icon;
  }

 private:
  // Indexed by kind, class type and protection; the kind's enum value is used as it is and must
  // stay within 0 to 2.
  QIcon icons_[3][3][3];
};

}  // namespace

CClassView::CClassView(IPrompt& prompt, QWidget* parent) : QTreeView(parent), prompt_(prompt) {
  setObjectName("ClassView");
  setModel(&model_);
  setHeaderHidden(true);
  // Long prototypes scroll sideways rather than being cut.
  setTextElideMode(Qt::ElideNone);
  // The hidden header still sets the column width: unstretched and sized to its contents, it can
  // grow wider than the view, which brings the sideways scrolling.
  header()->setStretchLastSection(false);
  header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The tree measures one row and uses its height for the rest, so rows must not differ in height.
  setUniformRowHeights(true);
  commands_.On(ID_CLASSVIEW_GOTO_DEFINITION, [this](uint32_t) { OnGoToDefinition(); });
  commands_.OnUpdate(ID_CLASSVIEW_GOTO_DEFINITION, [this](CCmdUI& ui) { ui.Enable(Item(currentIndex()) != nullptr); });
  commands_.On(ID_CLASSVIEW_ADD_MEMBER_FUNCTION, [this](uint32_t) { OnAddMemberFunction(); });
  // Adding a member variable and the class properties are offered and do
  // nothing.
  for (uint32_t id : {ID_CLASSVIEW_ADD_MEMBER_VARIABLE, ID_CLASSVIEW_PROPERTIES}) {
    commands_.On(id, [](uint32_t) {});
    commands_.OnUpdate(id, [](CCmdUI& ui) { ui.Enable(); });
  }
}

std::vector<std::string> CClassView::LoadBrowseFiles(const std::vector<std::string>& paths) {
  std::vector<std::string> messages = set_.Load(paths);
  model_.clear();
  std::vector<QStandardItem*> rows;
  rows.reserve(set_.Items().size());
  RowIcons icons;
  // A parent must come before its children: rows holds only the items up to i when
  // rows[item.parent] is read. Item 3 with parent 1 goes under rows[1]; a negative parent makes a
  // top-level row.
  for (size_t i = 0; i < set_.Items().size(); ++i) {
    const ClassTreeItem& item = set_.Items()[i];
    auto* row = new QStandardItem(icons.Of(item), QString::fromStdString(item.caption));
    row->setData(static_cast<int>(i), kRowRole);
    if (!item.tooltip.empty()) row->setToolTip(QString::fromStdString(item.tooltip));
    rows.push_back(row);
    // appendRow hands the row to the model or the parent row, so the pointers in rows are for
    // lookup only.
    if (item.parent < 0) model_.appendRow(row);
    else rows[static_cast<size_t>(item.parent)]->appendRow(row);
  }
  return messages;
}

// The pointer leads into set_, so use it at once and do not keep it across a load.
const ClassTreeItem* CClassView::Item(const QModelIndex& index) const {
  if (!index.isValid()) return nullptr;
  const QVariant row = index.data(kRowRole);
  // Without this test a missing value would convert to 0 and name the first item.
  if (!row.isValid()) return nullptr;
  const int i = row.toInt();
  return i >= 0 && static_cast<size_t>(i) < set_.Items().size() ? &set_.Items()[static_cast<size_t>(i)] : nullptr;
}

void CClassView::GoToDefinition(const QModelIndex& index) {
  const ClassTreeItem* item = Item(index);
  if (item == nullptr) return;
  const std::string folder = projectFolder ? projectFolder() : std::string();
  const std::string path = ResolveDefinitionFile(item->file, folder, item->browseFolder);
  // An unresolved path, an unset openAtLine and a failed opening share one message. The order
  // matters, since calling an empty std::function throws.
  if (path.empty() || !openAtLine || !openAtLine(path, item->line)) {
    prompt_.Ask({{}, "Class View Information is invalid: try to rebuild the project!!!", PromptButtons::Ok,
                 PromptIcon::None});
  }
}

void CClassView::OnAddMemberFunction() {
  prompt_.Ask({{}, "Add member function...", PromptButtons::Ok, PromptIcon::None});
}

void CClassView::mouseDoubleClickEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  if (index.isValid()) GoToDefinition(index);
  // The base class still handles the click, so a row with children also expands or collapses.
  QTreeView::mouseDoubleClickEvent(event);
}

void CClassView::contextMenuEvent(QContextMenuEvent* event) {
  QPoint at = event->pos();
  // A menu opened from the keyboard belongs at the current row, not at the mouse; visualRect and
  // indexAt both use viewport coordinates.
  if (event->reason() == QContextMenuEvent::Keyboard && currentIndex().isValid())
    at = visualRect(currentIndex()).center();
  const QModelIndex index = indexAt(at);
  // A click on empty space keeps the current row.
  if (index.isValid()) setCurrentIndex(index);
  setFocus(Qt::PopupFocusReason);
  if (onContextMenu) onContextMenu(IDR_CLASSVIEW_MENU, viewport()->mapToGlobal(at));
  event->accept();
}

}  // namespace ide
