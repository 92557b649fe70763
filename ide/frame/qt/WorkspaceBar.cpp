// The workspace bar, its project tree and its context menus.
#include "ide/frame/qt/WorkspaceBar.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <optional>

#include "ide/shell/core/CommandIds.h"
#include "ide/shell/core/WorkspaceMenu.h"
#include "ide/shell/qt/OutputBar.h"

namespace ide {

// Builds a dock bar whose stack holds two pages: a panel for when no project is open, and a tab
// window with the project tree. Refreshing picks the tree's items and then the page, from the
// project host's state at that moment. Register and class view tabs are added on request to the
// same tab window. A context menu request is caught at the tree's viewport, turned into a menu id
// from the item and tab shown, and handed to the onContextMenu callback.
CWorkspaceBar::CWorkspaceBar(QMainWindow* frame, IProjectHost& project, const COptions& options)
    : CSizingBar("Project Space", ID_VIEW_WORKSPACE, frame), project_(project), options_(options) {
  stack_ = new QStackedWidget(this);
  panel_ = new CFramedBitmapButton(stack_);
  tabs_ = new QTabWidget(stack_);
  tabs_->setObjectName("1");
  tabs_->setTabPosition(QTabWidget::South);
  tree_ = new CWorkspaceTreeView(tabs_);
  tree_->setFont(WindowFont(options_, kWorkspaceWindow));
  tree_->viewport()->installEventFilter(this);
  tabs_->addTab(tree_, GlyphFor(kTreeGroupGlyph), "FileView");
  stack_->addWidget(panel_);
  stack_->addWidget(tabs_);
  setWidget(stack_);
  // Must come last: the refresh uses the stack, both pages and the tree.
  RefreshProject();
}

// A host with its own item model has it shown directly; otherwise hostItems_ is rebuilt from the
// host's flat records on each call.
void CWorkspaceBar::RefreshProject() {
  bool open = project_.IsProjectOpen();
  if (CTreeItems* own = project_.TreeModel()) {
    if (tree_->Items() != own) tree_->SetItems(own);
    tree_->setEnabled(open && own->enabled);
  } else {
    // Parents come before their children: a stack of the open parents by depth.
    tree_->SetItems(nullptr);
    // The tree has let go of hostItems_ by now, so it does not point at items while they are
    // deleted and refilled.
    hostItems_.DeleteAll();
    std::vector<int> parents;
    for (const ProjectTreeItem& rec : open ? project_.TreeItems() : std::vector<ProjectTreeItem>{}) {
      int depth = std::max(rec.depth, 0);
      // Cuts the stack so that its last entry is the parent. For depths 0, 1, 2, 1 the fourth
      // record finds three entries, keeps one and goes under the root.
      if (static_cast<int>(parents.size()) > depth) parents.resize(depth);
      int image = rec.kind == ProjectTreeItem::Kind::File    ? kImageSource
                  : rec.kind == ProjectTreeItem::Kind::Group ? kImageGroupClosed
                                                             : kImageRoot;
      int id = hostItems_.Insert(parents.empty() ? CTreeItems::kNone : parents.back(), rec.text, image);
      hostItems_.SetExpanded(id, true);
      parents.push_back(id);
    }
    hostItems_.enabled = open;
    tree_->SetItems(&hostItems_);
  }
  stack_->setCurrentWidget(open ? static_cast<QWidget*>(tabs_) : panel_);
}

void CWorkspaceBar::UpdateRegistersTab(bool sessionActive) {
  QFont font = WindowFont(options_, kWorkspaceWindow);
  tree_->setFont(font);
  if (classView_) classView_->setFont(font);
  if (!sessionActive) {
    if (registers_) {
      tabs_->removeTab(tabs_->indexOf(registers_));
      // removeTab only takes the page out of the tab window and does not delete it.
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

CClassView* CWorkspaceBar::AttachClassView(IPrompt& prompt) {
  if (classView_) return classView_;
  classView_ = new CClassView(prompt, tabs_);
  classView_->setFont(WindowFont(options_, kWorkspaceWindow));
  // Index 1 keeps the tab directly after "FileView", even when "Registers" is already there.
  tabs_->insertTab(1, classView_, GlyphFor(kTreeGroupGlyph), "ClassView");
  return classView_;
}

uint32_t CWorkspaceBar::ContextMenuAt(const QPoint& pos) {
  int item = tree_->ItemAt(pos);
  if (item != CTreeItems::kNone) tree_->SelectItem(item);
  bool tabShown = stack_->currentWidget() == tabs_;
  const TreeItem* shown = tree_->Items() ? tree_->Items()->Get(item) : nullptr;
  std::optional<ProjectTreeItem> record;
  if (shown) {
    int depth = tree_->Depth(item);
    // The kind comes from depth alone: 0 is the root, 1 a group, anything deeper a file.
    record = ProjectTreeItem{depth == 0   ? ProjectTreeItem::Kind::Root
                             : depth == 1 ? ProjectTreeItem::Kind::Group
                                          : ProjectTreeItem::Kind::File,
                             shown->text, depth};
  }
  return ChooseWorkspaceMenu(project_.IsProjectOpen(), tabShown ? tabs_->currentIndex() : -1,
                             record ? &*record : nullptr);
}

bool CWorkspaceBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == tree_->viewport() && event->type() == QEvent::ContextMenu) {
    auto* e = static_cast<QContextMenuEvent*>(event);
    // A menu key press has no useful mouse position, so the menu opens at the selected item's
    // centre.
    QPoint pos = e->reason() == QContextMenuEvent::Keyboard && tree_->SelectedItem() != CTreeItems::kNone
                     ? tree_->ItemRect(tree_->SelectedItem()).center()
                     : e->pos();
    uint32_t menu = ContextMenuAt(pos);
    if (menu && onContextMenu) onContextMenu(menu, tree_->viewport()->mapToGlobal(pos));
    tree_->setFocus(Qt::PopupFocusReason);
    // The event is consumed even when no menu was chosen, so the tree does not handle it as well.
    return true;
  }
  return CSizingBar::eventFilter(watched, event);
}

}  // namespace ide
