// The workspace bar, its project tree and its context menus.
#include "ide/shell/qt/WorkspaceBar.h"

#include <QContextMenuEvent>
#include <QHeaderView>

#include "ide/shell/core/CommandIds.h"
#include "ide/shell/core/WorkspaceMenu.h"
#include "ide/shell/qt/OutputBar.h"

namespace ide {

CWorkspaceTree::CWorkspaceTree(QWidget* parent) : QTreeWidget(parent) {
  setObjectName("12018");
  setHeaderHidden(true);
  setRootIsDecorated(true);
  setDragDropMode(QAbstractItemView::NoDragDrop);
  setContextMenuPolicy(Qt::DefaultContextMenu);
}

// Rebuilds the whole tree from a flat list whose nesting is given only by each record's depth. The
// list is copied into items_ because the tree items keep just an index into it, which Record turns
// back into a record.
void CWorkspaceTree::Fill(const std::vector<ProjectTreeItem>& items) {
  clear();
  items_ = items;
  // Parents come before their children: a stack of the open parents by depth.
  std::vector<QTreeWidgetItem*> parents;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    const ProjectTreeItem& rec = items_[i];
    // A negative depth counts as 0, so such a record becomes a top-level item.
    int depth = std::max(rec.depth, 0);
    // Drops the parents that are not above this record. For depths 0, 1, 2, 1 the stack holds
    // three items at the fourth record and is cut to one, so that record hangs under the first. A
    // depth that skips a level cuts nothing, and the record goes under the item just before it.
    if (static_cast<int>(parents.size()) > depth) parents.resize(depth);
    QTreeWidgetItem* item = parents.empty() ? new QTreeWidgetItem(this)
                                            : new QTreeWidgetItem(parents.back());
    item->setText(0, QString::fromStdString(rec.text));
    item->setData(0, Qt::UserRole, static_cast<int>(i));
    uint32_t icon = rec.kind == ProjectTreeItem::Kind::File    ? kTreeFileGlyph
                    : rec.kind == ProjectTreeItem::Kind::Group ? kTreeGroupGlyph
                                                               : kTreeRootGlyph;
    item->setIcon(0, GlyphFor(icon));
    parents.push_back(item);
  }
  expandAll();
}

// The pointer leads into items_, so it must not be kept across a Fill. A null item, such as a
// click below the last row, gives null.
const ProjectTreeItem* CWorkspaceTree::Record(QTreeWidgetItem* item) const {
  if (!item) return nullptr;
  int i = item->data(0, Qt::UserRole).toInt();
  return i >= 0 && i < static_cast<int>(items_.size()) ? &items_[i] : nullptr;
}

CWorkspaceBar::CWorkspaceBar(QMainWindow* frame, IProjectHost& project, const COptions& options)
    : CSizingBar("Project Space", ID_VIEW_WORKSPACE, frame), project_(project), options_(options) {
  stack_ = new QStackedWidget(this);
  panel_ = new CFramedBitmapButton(stack_);
  tabs_ = new QTabWidget(stack_);
  tabs_->setObjectName("1");
  tabs_->setTabPosition(QTabWidget::South);
  tree_ = new CWorkspaceTree(tabs_);
  tree_->setFont(WindowFont(options_, kWorkspaceWindow));
  // Qt delivers an item view's context menu events to its viewport, so the filter has to sit there
  // and not on the tree.
  tree_->viewport()->installEventFilter(this);
  tabs_->addTab(tree_, GlyphFor(kTreeGroupGlyph), "FileView");
  stack_->addWidget(panel_);
  stack_->addWidget(tabs_);
  setWidget(stack_);
  // Comes last because it uses the tree, the tabs and the stack made above.
  RefreshProject();
}

// Without an open project the tree is emptied and disabled, and the panel button takes the place
// of the tabs.
void CWorkspaceBar::RefreshProject() {
  bool open = project_.IsProjectOpen();
  tree_->Fill(open ? project_.TreeItems() : std::vector<ProjectTreeItem>{});
  tree_->setEnabled(open);
  stack_->setCurrentWidget(open ? static_cast<QWidget*>(tabs_) : panel_);
}

// Applies the current workspace font to the tree and the class view on every call, then makes the
// Registers tab follow the session.
void CWorkspaceBar::UpdateRegistersTab(bool sessionActive) {
  QFont font = WindowFont(options_, kWorkspaceWindow);
  tree_->setFont(font);
  if (classView_) classView_->setFont(font);
  if (!sessionActive) {
    if (registers_) {
      tabs_->removeTab(tabs_->indexOf(registers_));
      // removeTab takes the page out of the tabs without deleting it. The null pointer lets the
      // next session build a new one.
      delete registers_;
      registers_ = nullptr;
    }
    return;
  }
  if (registers_) return;
  registers_ = new QTreeWidget(tabs_);
  registers_->setObjectName("12017");
  registers_->setRootIsDecorated(false);
  registers_->setColumnCount(3);
  registers_->setHeaderLabels({"Register", "Address", "Value"});
  registers_->header()->setDefaultAlignment(Qt::AlignLeft);
  registers_->setColumnWidth(0, 80);
  registers_->setColumnWidth(1, 45);
  registers_->setColumnWidth(2, 45);
  registers_->setFont(font);
  tabs_->addTab(registers_, GlyphFor(33086), "Registers");  // the CPU glyph
}

// Later calls return the first view and ignore their prompt.
CClassView* CWorkspaceBar::AttachClassView(IPrompt& prompt) {
  if (classView_) return classView_;
  classView_ = new CClassView(prompt, tabs_);
  classView_->setFont(WindowFont(options_, kWorkspaceWindow));
  // Index 1 is the place right after FileView; a Registers tab already there moves one to the
  // right.
  tabs_->insertTab(1, classView_, GlyphFor(kTreeGroupGlyph), "ClassView");
  return classView_;
}

// Makes the item under pos current before the menu is chosen. On empty space the current item
// stays and the choice gets a null record. Tab index -1 says that the panel button is showing.
uint32_t CWorkspaceBar::ContextMenuAt(const QPoint& pos) {
  QTreeWidgetItem* item = tree_->itemAt(pos);
  if (item) tree_->setCurrentItem(item);
  bool tabShown = stack_->currentWidget() == tabs_;
  return ChooseWorkspaceMenu(project_.IsProjectOpen(), tabShown ? tabs_->currentIndex() : -1,
                             tree_->Record(item));
}

bool CWorkspaceBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == tree_->viewport() && event->type() == QEvent::ContextMenu) {
    auto* e = static_cast<QContextMenuEvent*>(event);
    // A menu asked for by key opens at the current item's centre. Both positions are in viewport
    // coordinates, as itemAt and mapToGlobal below expect.
    QPoint pos = e->reason() == QContextMenuEvent::Keyboard && tree_->currentItem()
                     ? tree_->visualItemRect(tree_->currentItem()).center()
                     : e->pos();
    uint32_t menu = ContextMenuAt(pos);
    // Menu 0 means that there is nothing to show here.
    if (menu && onContextMenu) onContextMenu(menu, tree_->viewport()->mapToGlobal(pos));
    tree_->setFocus(Qt::PopupFocusReason);
    // True ends the event here, so the tree does not handle it as well.
    return true;
  }
  return CSizingBar::eventFilter(watched, event);
}

}  // namespace ide
