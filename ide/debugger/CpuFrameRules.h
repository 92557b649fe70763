// The CPU window's document and frame rules: the document's title (the
// chip's name during a session), its default menu, the frame's show command
// and the menu the frame installs when it is activated or the last child
// window closes.
#pragma once

#include <cstdint>
#include <string>

class TDebugClass;

namespace ide {

constexpr uint32_t kDebugMenu = 4150;          // the debugging menu without "&Edit"
constexpr uint32_t kDebugMenuWithEdit = 4151;  // the debugging menu with it
constexpr int kShowMaximized = 3;

// SetTitle and OnOpenDocument: the chip's name while a session exists,
// else the title as it is.
std::string CpuDocTitle(TDebugClass* debug, const std::string& current);
// GetDefaultMenu: 4151 when the main frame has an active frame, else 4150.
inline uint32_t CpuDocDefaultMenu(bool mainFrameHasActiveFrame) {
  return mainFrameHasActiveFrame ? kDebugMenuWithEdit : kDebugMenu;
}
// ActivateFrame: maximised when the main frame has no active child yet.
inline int CpuFrameShowCommand(bool hasActiveChild, int showCommand) {
  return hasActiveChild ? showCommand : kShowMaximized;
}

// OnUpdateFrameMenu: the menu to install (0: the frame's default menu), or
// none when the MDI menu is only refreshed.
struct FrameMenuChoice {
  bool install = false;
  uint32_t menu = 0;
};
// `alternative` and `documentMenu` are 0 when there is none.
FrameMenuChoice CpuFrameMenu(bool activate, uint32_t alternative, uint32_t documentMenu, bool lastChildClosed,
                             bool sessionActive);

}  // namespace ide
