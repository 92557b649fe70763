// The choice of the project tree's context menu, by the item under the
// pointer.
#pragma once

#include <cstdint>
#include <optional>

#include "ide/shell/core/IProjectHost.h"

namespace ide {

// Menu ids of the project tree.
enum : uint32_t {
  IDR_POPUP_GROUP = 4013,    // a group of source files
  IDR_POPUP_PROJECT = 4136,  // the project (root item)
  IDR_POPUP_SOURCE = 4008,   // a file the tools compile
  IDR_POPUP_FILE = 4138,     // any other file
};

// 0 when there is no menu: no active tab, no project, a tab other than
// FileView (tab 0), no item, or an item with an empty text.
uint32_t ChooseWorkspaceMenu(bool projectOpen, int activeTab, const ProjectTreeItem* item);

}  // namespace ide
