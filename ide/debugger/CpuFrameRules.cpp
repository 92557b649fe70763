/*
 * Chooses the CPU window's title and menu from the arguments and the debugger object, keeping no
 * state of its own.
 */
#include "ide/debugger/CpuFrameRules.h"

#include "debug/engine/DebugClass.h"

namespace ide {

std::string CpuDocTitle(TDebugClass* debug, const std::string& current) {
  if (debug == nullptr) return current;
  const char* name = debug->ChipName();
  // The test matters because a std::string must not be built from a null pointer.
  return name != nullptr ? std::string(name) : current;
}

FrameMenuChoice CpuFrameMenu(bool activate, uint32_t alternative, uint32_t documentMenu, bool lastChildClosed,
                             bool sessionActive) {
  FrameMenuChoice choice;
  if (activate) {
    choice.install = true;
    // First nonzero wins: alternative 0 with document menu 4150 installs 4150, and 0 with 0
    // installs 4151.
    choice.menu = alternative != 0 ? alternative : documentMenu != 0 ? documentMenu : kDebugMenuWithEdit;
    return choice;
  }
  if (lastChildClosed) {
    // During a session the debugging menu stays; outside one the frame's own.
    choice.install = true;
    choice.menu = sessionActive ? kDebugMenu : 0;
  }
  return choice;
}

}  // namespace ide
