// The project tree's context-menu choice.
#include "ide/shell/core/WorkspaceMenu.h"

#include "ide/shell/core/AppPaths.h"

namespace ide {

// Maps the tree item under the pointer to a popup menu id: the kind settles groups and the root at
// once, and only a file goes on to have its name tested.
uint32_t ChooseWorkspaceMenu(bool projectOpen, int activeTab, const ProjectTreeItem* item) {
  if (activeTab < 0 || !projectOpen || activeTab != 0 || !item) return 0;
  switch (item->kind) {
    case ProjectTreeItem::Kind::Group: return IDR_POPUP_GROUP;
    case ProjectTreeItem::Kind::Root: return IDR_POPUP_PROJECT;
    case ProjectTreeItem::Kind::File: break;
  }
  if (item->text.empty()) return 0;
  return IsCompilableName(item->text) ? IDR_POPUP_SOURCE : IDR_POPUP_FILE;
}

}  // namespace ide
