// The CPU window's MDI child frame: it shows its view, comes up maximised
// when no other child is active, installs the CPU document's menu when it
// is activated (the debugging menu 4150 when the last child closes during a
// session) and has the debug-window menu entries rebuilt then. Closing it
// closes its document.
#pragma once

#include <QMdiSubWindow>
#include <functional>

#include "ide/debugger/CpuDoc.h"

namespace ide {

class CMainFrame;

class CCpuFrame : public QMdiSubWindow {
  Q_OBJECT
 public:
  // `sessionActive` tells whether a debug session exists; `onActivated`
  // rebuilds the main frame's debug-window menu entries.
  CCpuFrame(CCpuDoc& document, CMainFrame& mainFrame, std::function<bool()> sessionActive,
            std::function<void()> onActivated);
  ~CCpuFrame() override;
  CCpuDoc& Document() { return document_; }

  // Shows the frame: maximised (show command 3) when the main frame has no
  // active child, else with `showCommand` (1: normal).
  void ActivateFrame(int showCommand = 1);
  // The menu step of an activation or deactivation; `alternative` 0: none.
  void OnUpdateFrameMenu(bool activate, uint32_t alternative = 0);
  void OnMDIActivate(bool activate);
  // The document closes the frame itself: no second close through it.
  void Detach() { detached_ = true; }
  // The frame is about to go (its document closed): the menu when it was
  // the last child.
  void OnClosed();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  CCpuDoc& document_;
  CMainFrame& main_;
  std::function<bool()> sessionActive_;
  std::function<void()> onActivated_;
  bool detached_ = false;
};

}  // namespace ide
