// A frame for the controller's tests: it records what the controller asks
// of the main frame (menus, toolbar, output lines, boxes, documents) and
// answers the view questions as the test sets them. The posted commands
// wait in a queue until the test runs them, as the event loop would after
// the command returned.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "ide/debugger/DebugController.h"

namespace ide {

struct FakeDebugFrame : IDebugFrame {
  bool EditorMenuInPlace() const override { return editorMenu; }
  void InstallMenu(uint32_t id) override { menus.push_back(id); }
  void ShowDebugToolbar(bool show) override { toolbar = show; }
  void UpdateRegistersTab(bool session) override { registersTab = session; }
  int SwitchToDebugLayout() override {
    ++debugLayouts;
    return 1;
  }
  void SwitchToEditLayout() override { ++editLayouts; }
  void SelectOutputTab(int tab) override { outputTab = tab; }
  void AddOutputText(int tab, const std::string& line) override {
    if (tab == 1) debugTab.push_back(line);
  }
  void SetSourceDocsReadOnly(bool readOnly) override { sourcesReadOnly = readOnly; }
  void OpenCpuWindow() override { ++cpuOpened; }
  void CloseCpuWindows() override { ++cpuClosed; }
  void RedrawCpuWindow() override {}
  void ShowErrorBox(const std::string& text) override { boxes.push_back(text); }
  void SetMessageText(const std::string& text) override { message = text; }
  ActiveViewKind GetActiveViewKind() const override { return view; }
  std::optional<unsigned long> CpuSelectedAddress() const override { return cpuAddress; }
  std::optional<int> SourceClickedLine() const override { return clickedLine; }
  std::string SourceViewPath() const override { return sourcePath; }
  void OpenDocumentFile(const std::string& path) override { opened.push_back(path); }
  void ShowPCInViews() override { ++pcShown; }
  void SendOrigin() override { ++origins; }
  void RefreshBreakpointMarks() override { ++markRefreshes; }
  void RedrawFrame() override {}
  void PostCommand(uint32_t id) override { posted.push_back(id); }
  bool IsBuildRunning() const override { return buildRunning; }
  void DebugStateChanged() override {}

  // Runs the posted commands through the controller.
  void RunPosted(CDebugController& controller) {
    while (!posted.empty()) {
      uint32_t id = posted.front();
      posted.pop_front();
      controller.ExecuteCommand(id);
    }
  }

  bool editorMenu = false;
  std::vector<uint32_t> menus;
  bool toolbar = false, registersTab = false, sourcesReadOnly = false, buildRunning = false;
  int debugLayouts = 0, editLayouts = 0, outputTab = -1, cpuOpened = 0, cpuClosed = 0;
  int pcShown = 0, origins = 0, markRefreshes = 0;
  std::vector<std::string> debugTab, boxes, opened;
  std::string message;
  ActiveViewKind view = kNoDebugView;
  std::optional<unsigned long> cpuAddress;
  std::optional<int> clickedLine;
  std::string sourcePath;
  std::deque<uint32_t> posted;
};

// Runs the idle passes of a running target as the application's idle
// handler does; false when it still ran after the limit (then it is
// broken off with Break and polled to its stop).
inline bool RunIdle(CDebugController& c, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  const auto until = std::chrono::steady_clock::now() + limit;
  bool broke = false;
  while (c.IsDebugSessionActive() && c.IsProgramRunning()) {
    if (!broke && std::chrono::steady_clock::now() > until) {
      c.OnBreak();
      broke = true;
    }
    if (!c.PollRunningProgram()) c.OnDebugHalt();
  }
  return !broke;
}

}  // namespace ide
