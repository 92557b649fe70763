// The debugger windows' refresh order and the debug bars' stored state.
#include "ide/debugger/DebugWindows.h"

#include <algorithm>

#include "ide/shell/core/DebugOptions.h"

namespace ide {

// Dropping any earlier entry first keeps one entry per window, so registering again under another
// kind moves the window to the end instead of refreshing it twice.
void CDebugWindowRegistry::Register(DebugWindowKind kind, IDebugWindow* window) {
  if (window == nullptr) return;
  Unregister(window);
  windows_.push_back({kind, window});
}

// Takes the entry out by pointer alone, whatever its kind; a window that was not registered
// changes nothing. The window itself is not deleted.
void CDebugWindowRegistry::Unregister(IDebugWindow* window) {
  windows_.erase(std::remove_if(windows_.begin(), windows_.end(),
                                [window](const Entry& e) { return e.window == window; }),
                 windows_.end());
}

// Builds the list of kinds first, then scans the registry once per kind, so kinds follow the list
// and windows of one kind follow their registration order. The loops hold iterators into windows_,
// which a Register or Unregister during a refresh would invalidate.
void CDebugWindowRegistry::RefreshDebugWindows(bool sessionActive, const CDebugOptions& options) {
  std::vector<DebugWindowKind> order;
  if (sessionActive) order.push_back(DebugWindowKind::Registers);
  order.insert(order.end(), {DebugWindowKind::Variables, DebugWindowKind::Watch, DebugWindowKind::Stack,
                             DebugWindowKind::Trace});
  // Only the chosen form is listed, so a visible window of the other form is passed over.
  order.push_back(options.memoryInOneSpace ? DebugWindowKind::Memory : DebugWindowKind::MemorySingle);
  order.push_back(options.targetInOneSpace ? DebugWindowKind::Target : DebugWindowKind::TargetCategory);
  for (DebugWindowKind kind : order)
    for (const Entry& e : windows_)
      if (e.kind == kind && e.window->IsDebugWindowVisible()) e.window->RefreshDebugWindow();
  for (const Entry& e : windows_)
    if (e.kind == DebugWindowKind::View) e.window->RefreshDebugWindow();
}

std::string DebugBarName(const std::string& name) { return "BCGSizingControlBar" + name; }

CBarDefaults DebugBarDefaults(DebugWindowKind kind) {
  switch (kind) {
    case DebugWindowKind::Variables: return {AFX_IDW_DOCKBAR_BOTTOM, true};
    case DebugWindowKind::Watch: return {AFX_IDW_DOCKBAR_BOTTOM, false};
    case DebugWindowKind::Stack:
    case DebugWindowKind::Trace: return {AFX_IDW_DOCKBAR_TOP, false};
    default: return {0, false};  // memory and target bars
  }
}

// The kind only picks the defaults, which is why saving does without it.
CBarState LoadDebugBarState(IProfile& profile, const std::string& name, DebugWindowKind kind) {
  return LoadBarState(profile, DebugBarName(name), DebugBarDefaults(kind));
}

void SaveDebugBarState(IProfile& profile, const std::string& name, const CBarState& state) {
  SaveBarState(profile, DebugBarName(name), state);
}

}  // namespace ide
