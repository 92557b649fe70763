// The debugger windows the halt handler refreshes after every stop that
// stands, and the stored state of the debug bars.
//
// A window (a bar, the register list, a source or CPU view) registers
// itself with the frame's registry under its kind; the registry refreshes
// each registered window that is visible, in a fixed order: the register
// list (while a session exists), variables, watch, stack, trace, then the
// memory windows (the tabbed bar or the per-space bars, as the debug
// options choose), the target windows (likewise), and last every source
// and CPU view, visible or not (their PC and breakpoint marks).
//
// Every debug bar keeps its own state under "Bars\BCGSizingControlBar" and
// its name (the title; for per-space and per-category bars their window
// text), with the keys "style", "DockBarID" and "Visibility".
#pragma once

#include <string>
#include <vector>

#include "ide/shell/core/BarState.h"
#include "ide/shell/core/IProfile.h"

namespace ide {

class CDebugOptions;

enum class DebugWindowKind {
  Registers,       // the workspace bar's "Registers" tab
  Variables,       // CVariablesBar
  Watch,           // CWatchBar
  Stack,           // CStackBar
  Trace,           // CTraceBar
  Memory,          // CMemoryBar, the tabbed memory bar
  MemorySingle,    // a CMemorySingleBar, one per space and copy
  Target,          // CTargetBar, the tabbed target bar
  TargetCategory,  // a CTargetCategoryBar, one per register category
  View,            // a source view or a CPU view
};

class IDebugWindow {
 public:
  virtual ~IDebugWindow() = default;
  // Shown on the screen (a hidden bar is not refreshed).
  virtual bool IsDebugWindowVisible() const = 0;
  // Reads the target again and redraws.
  virtual void RefreshDebugWindow() = 0;
};

class CDebugWindowRegistry {
 public:
  // A window is registered once; it unregisters itself before it goes.
  void Register(DebugWindowKind kind, IDebugWindow* window);
  void Unregister(IDebugWindow* window);
  // The refresh after a stop (and at the end of a session). A refresh
  // neither registers nor unregisters a window.
  void RefreshDebugWindows(bool sessionActive, const CDebugOptions& options);
  std::size_t Count() const { return windows_.size(); }

 private:
  struct Entry {
    DebugWindowKind kind;
    IDebugWindow* window;
  };
  std::vector<Entry> windows_;
};

// "BCGSizingControlBar" + name: the bar name under "Bars\".
std::string DebugBarName(const std::string& name);
// A debug bar's keys when they are missing, by its kind: at a first session
// only the variables bar shows; the watch bar docks at the bottom, the stack
// and trace bars at the top; memory and target bars stay floated.
CBarDefaults DebugBarDefaults(DebugWindowKind kind);
// The one helper of the debug bars' keys.
CBarState LoadDebugBarState(IProfile& profile, const std::string& name, DebugWindowKind kind);
void SaveDebugBarState(IProfile& profile, const std::string& name, const CBarState& state);

}  // namespace ide
