// The workspace bar "Project Space": a tab window with "FileView" (the
// project tree), "ClassView" and, during a debug session, "Registers". While no project
// is open the tab window is hidden and the framed panel button 12011 shows.
#pragma once

#include <QStackedWidget>
#include <QTabWidget>
#include <QTreeWidget>

#include "ide/editor/ClassView.h"
#include "ide/project/qt/WorkspaceTreeView.h"
#include "ide/shell/core/CommandRouter.h"
#include "ide/shell/core/IProjectHost.h"
#include "ide/shell/core/Options.h"
#include "ide/shell/qt/SizingBar.h"
#include "ide/shell/qt/SmallControls.h"

namespace ide {

class CWorkspaceBar : public CSizingBar {
  Q_OBJECT
 public:
  CWorkspaceBar(QMainWindow* frame, IProjectHost& project, const COptions& options);
  // The project tree (id 12018): the host's own items, or, for a host
  // that keeps none, items made from its TreeItems().
  CWorkspaceTreeView* Tree() { return tree_; }
  QTabWidget* Tabs() { return tabs_; }
  // Shows the tab window with the project's tree, or the panel without a project.
  void RefreshProject();
  // Adds the "Registers" tab during a debug session, removes it otherwise.
  void UpdateRegistersTab(bool sessionActive);
  QTreeWidget* RegisterList() { return registers_; }
  // Makes the "ClassView" tab beside "FileView", once; the class view lives
  // as long as the bar.
  CClassView* AttachClassView(IPrompt& prompt);
  CClassView* ClassView() { return classView_; }
  // The menu the bar would show for a right click at `pos` (tree
  // coordinates); selects the item under it. 0 for none.
  uint32_t ContextMenuAt(const QPoint& pos);
  std::function<void(uint32_t menuId, QPoint globalPos)> onContextMenu;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  IProjectHost& project_;
  const COptions& options_;
  QStackedWidget* stack_;
  CFramedBitmapButton* panel_;
  QTabWidget* tabs_;
  CWorkspaceTreeView* tree_;
  CTreeItems hostItems_;  // for a host without an item model of its own
  QTreeWidget* registers_ = nullptr;
  CClassView* classView_ = nullptr;
};

}  // namespace ide
