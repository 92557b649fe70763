// A docking bar of the main frame (QDockWidget named as the bar) with its
// stored state under "Bars\<name>": placement, style, dock side, visibility.
#pragma once

#include <QDockWidget>
#include <QMainWindow>

#include "ide/shell/core/BarState.h"

namespace ide {

// Control-bar style bits kept in "style".
enum : uint32_t {
  CBRS_ALIGN_LEFT = 0x1000,
  CBRS_ALIGN_TOP = 0x2000,
  CBRS_ALIGN_RIGHT = 0x4000,
  CBRS_ALIGN_BOTTOM = 0x8000,
  CBRS_FLOATING = 0x0001,
  CBRS_GRIPPER = 0x00400000,
};

Qt::DockWidgetArea AreaOfDockBar(int dockBarId);
int DockBarOfArea(Qt::DockWidgetArea area);

class CSizingBar : public QDockWidget {
  Q_OBJECT
 public:
  CSizingBar(const QString& name, uint32_t id, QMainWindow* frame);
  uint32_t GetId() const { return id_; }

  // The bar's state now, as it would be stored.
  CBarState CurrentState() const;
  void SaveState(IProfile& profile) const;
  // Reads the stored state and applies what reads: the dock side (a floating
  // bar gets its stored rectangle) and the visibility.
  void LoadState(IProfile& profile);
  // The same under another bar name than the object name.
  void SaveStateAs(IProfile& profile, const std::string& barName) const;
  void LoadStateFrom(IProfile& profile, const std::string& barName, const CBarDefaults& defaults = {});

 protected:
  // Closing the bar first leaves context-help mode.
  void closeEvent(QCloseEvent* event) override;

 private:
  QMainWindow* frame_;
  uint32_t id_;
};

}  // namespace ide
