// The base of every debug bar: a docking bar of the main frame (objectName
// the bar's name) that keeps its state under "Bars\BCGSizingControlBar" and
// its name, and that the halt handler refreshes through the frame's
// registry while it is visible. A bar's content sets RefreshDebugWindow.
#pragma once

#include <functional>

#include "ide/debugger/DebugWindows.h"
#include "ide/shell/qt/SizingBar.h"

namespace ide {

class CDebugBar : public CSizingBar, public IDebugWindow {
  Q_OBJECT
 public:
  // Registers itself under `kind` with the registry (when given) and
  // unregisters in its destructor.
  CDebugBar(const QString& name, uint32_t id, DebugWindowKind kind, QMainWindow* frame,
            CDebugWindowRegistry* registry);
  ~CDebugBar() override;

  // The content's own keys first (the watch bar's saving empties the
  // section), then the bar's.
  void SaveDebugState(IProfile& profile) const;
  // With the defaults of its kind; a variables bar whose "Place" was never
  // stored keeps its defaults (docked at the bottom, shown).
  void LoadDebugState(IProfile& profile);

  bool IsDebugWindowVisible() const override { return isVisible(); }
  void RefreshDebugWindow() override {
    if (onRefresh) onRefresh();
  }
  // The content's refresh, set by whoever fills the bar.
  std::function<void()> onRefresh;
  // The content takes its font (and colours) from the options again.
  std::function<void()> onFont;
  // The content's own keys under the bar's stored name (the watch
  // expressions, the variables bar's placement).
  std::function<void(IProfile&, const std::string&)> onLoadState, onSaveState;
  DebugWindowKind Kind() const { return kind_; }

 private:
  DebugWindowKind kind_;
  CDebugWindowRegistry* registry_;
};

}  // namespace ide
