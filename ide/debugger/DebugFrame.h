// What the debug controller needs of the main frame and of the debug
// worker. The Qt frame implements IDebugFrame; IDebugWorker is an adapter
// over the shell's debug-thread holder (CDebugThreadWorker).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace ide {

class CDebugSession;

// The active view's kind (GetActiveViewKind).
enum ActiveViewKind : int { kNoDebugView = -1, kCpuView = 0, kSourceView = 1 };

class IDebugFrame {
 public:
  virtual ~IDebugFrame() = default;

  // Menus: the editor's menu is in place when the first item of the
  // second top-level menu is "&Undo".
  virtual bool EditorMenuInPlace() const = 0;
  virtual void InstallMenu(uint32_t menuId) = 0;
  virtual void ShowDebugToolbar(bool show) = 0;
  virtual void UpdateRegistersTab(bool session) = 0;
  // The bar layouts (the debug bars and their saved states).
  virtual int SwitchToDebugLayout() = 0;
  virtual void SwitchToEditLayout() = 0;
  // The output bar: select a tab, add a line to a tab (1 "Debug").
  virtual void SelectOutputTab(int tab) = 0;
  virtual void AddOutputText(int tab, const std::string& line) = 0;
  virtual void SetSourceDocsReadOnly(bool readOnly) = 0;
  // The CPU window's documents: open one, close them all, redraw the first view.
  virtual void OpenCpuWindow() = 0;
  virtual void CloseCpuWindows() = 0;
  virtual void RedrawCpuWindow() = 0;
  // A message box with an OK button.
  virtual void ShowErrorBox(const std::string& text) = 0;
  virtual void SetMessageText(const std::string& text) = 0;
  // The active view and what it points at.
  virtual ActiveViewKind GetActiveViewKind() const = 0;
  // The CPU view's selected address (its last clicked line).
  virtual std::optional<unsigned long> CpuSelectedAddress() const = 0;
  // The source view's last clicked line, 0-based; none without a click.
  virtual std::optional<int> SourceClickedLine() const = 0;
  // The file of the active source view ("" for none).
  virtual std::string SourceViewPath() const = 0;
  // Opens a source file as a document (or activates it).
  virtual void OpenDocumentFile(const std::string& path) = 0;
  // The Origin command (33069) of every source and CPU view: each scrolls to the PC.
  virtual void ShowPCInViews() = 0;
  // Origin sent to the frame: the active view shows the PC.
  virtual void SendOrigin() = 0;
  // Every source and CPU view rebuilds its breakpoint marks and repaints.
  virtual void RefreshBreakpointMarks() = 0;
  virtual void RedrawFrame() = 0;
  // Runs a command after the current one returned (queued).
  virtual void PostCommand(uint32_t id) = 0;
  virtual bool IsBuildRunning() const = 0;
  // The session's state changed (entries, panes, the idle timer).
  virtual void DebugStateChanged() = 0;
  // Runs `work` (a halt over the emulator's link, which may wait a second
  // or more) on a thread of its own while the user-interface thread serves
  // its events, user input held back, until the work ended. A frame
  // without an event loop runs it here.
  virtual void RunWhileServingEvents(const std::function<void()>& work) { work(); }
};

class IDebugWorker {
 public:
  virtual ~IDebugWorker() = default;
  // The session the next Start runs, made by the registered Debug task
  // factory when there is none; null when the factory makes none.
  virtual CDebugSession* Session() = 0;
  // Starts the session's start on the worker; false when one still runs
  // or there is no session.
  virtual bool Start() = 0;
  // Waits for the worker's end (the user-interface thread runs no user
  // input meanwhile); false when the deadline passed first.
  virtual bool Wait(std::chrono::milliseconds deadline) = 0;
  // Stops a start that still runs (waiting for its worker to return),
  // then deletes the session, once.
  virtual void Stop() = 0;
};

}  // namespace ide

#include "ide/shell/core/IDebugHost.h"

namespace ide {

// The application's debug host before the frame and its debugger exist:
// it answers "no session" until a host is set.
class CForwardingDebugHost : public IDebugHost {
 public:
  void SetTarget(IDebugHost* target) { target_ = target; }
  bool IsDebugSessionActive() const override { return target_ && target_->IsDebugSessionActive(); }
  bool IsProgramRunning() const override { return target_ && target_->IsProgramRunning(); }
  bool PollRunningProgram() override { return target_ && target_->PollRunningProgram(); }
  void OnDebugHalt() override {
    if (target_) target_->OnDebugHalt();
  }
  int PollInterval() const override { return target_ ? target_->PollInterval() : 0; }
  bool IsStarting() const override { return target_ && target_->IsStarting(); }

 private:
  IDebugHost* target_ = nullptr;
};

}  // namespace ide
