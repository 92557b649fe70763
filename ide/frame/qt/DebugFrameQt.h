// The main frame's debugger: the debug controller over the Qt frame. It
// handles the debugger's commands and entries (a command target the frame
// asks before itself), swaps the menus, keys and Debug toolbar in a
// session, keeps the debug bars and their two layouts, opens the source at
// the stop line and marks the PC and breakpoints in the source views, and
// shows the debugger's dialogs.
#pragma once

#include <QObject>

#include "ide/editor/SourceDebugger.h"
#include <QPointer>
#include <map>
#include <memory>

#include "ide/debugger/DebugBars.h"
#include "ide/debugger/DebugController.h"
#include "ide/debugger/DebugWorker.h"
#include "ide/debugger/DebugWindowHost.h"
#include "ide/debugger/ExpandList.h"
#include "ide/debugger/WatchList.h"
#include "ide/debugger/qt/DebugBar.h"
#include "ide/debugger/qt/DebugListViews.h"
#include "ide/shell/core/IdeApp.h"
#include "ide/frame/qt/MainFrame.h"

namespace ide {


// The debug worker over the frame's debug thread; its wait runs the event
// loop without user input until the worker ends or the deadline passes,
// and so does a stop that waits for a start still running (a command the
// user gave meanwhile would find the session half gone).
class CQtDebugWorker : public CDebugThreadWorker {
 public:
  using CDebugThreadWorker::CDebugThreadWorker;
  bool Wait(std::chrono::milliseconds deadline) override;
  void Stop() override;
};

class CCpuView;

class CDebugFrameQt : public QObject,
                      public IDebugFrame,
                      public ICommandTarget,
                      public IStatusText,
                      public ISourceDebugger {
  Q_OBJECT
 public:
  CDebugFrameQt(CIdeApp& app, CMainFrame& frame);
  ~CDebugFrameQt() override;

  CDebugController& Controller() { return controller_; }
  // The project the session loads, from the shell's project host.
  static DebugProject ProjectOf(IProjectHost& host);

  // ICommandTarget
  bool OnCmdMsg(uint32_t id, CmdMsg kind, CCmdUI* ui) override;

  // IDebugFrame
  bool EditorMenuInPlace() const override;
  void InstallMenu(uint32_t menuId) override;
  void ShowDebugToolbar(bool show) override;
  void UpdateRegistersTab(bool session) override;
  int SwitchToDebugLayout() override;
  void SwitchToEditLayout() override;
  void SelectOutputTab(int tab) override;
  void AddOutputText(int tab, const std::string& line) override;
  void SetSourceDocsReadOnly(bool readOnly) override { frame_.SetSourceDocsReadOnly(readOnly); }
  void OpenCpuWindow() override;
  void CloseCpuWindows() override;
  void RedrawCpuWindow() override;
  void ShowErrorBox(const std::string& text) override;
  void SetMessageText(const std::string& text) override;
  ActiveViewKind GetActiveViewKind() const override;
  std::optional<unsigned long> CpuSelectedAddress() const override;
  std::optional<int> SourceClickedLine() const override;
  std::string SourceViewPath() const override;
  void OpenDocumentFile(const std::string& path) override;
  void ShowPCInViews() override;
  void SendOrigin() override { ShowPCInViews(); }
  void RefreshBreakpointMarks() override;

  // The source views' margins over the live engine.
  bool IsDebugSessionActive() override { return controller_.IsDebugSessionActive(); }
  unsigned short ModuleOf(const std::string& path) override;
  bool IsLineExecutable(int line, unsigned short module) override;
  int PCLine(unsigned short module) override;
  std::vector<int> BreakpointLines(unsigned short module) override;
  void ToggleBreakpoint(int line, unsigned short module) override;
  bool IsProgramRunning() override { return controller_.IsProgramRunning(); }
  unsigned short PCModule(int& line) override;
  void SelectModule(unsigned short module) override;
  bool FindExactExeLine(int line, unsigned short module, unsigned long& address) override;
  bool SetNewPCCounter(unsigned long address) override;
  void ShowCpuWindow() override { controller_.ShowCpuWindow(); }
  void OpenModuleSource(unsigned short module) override;
  void AddWatch(const std::string& expression) override { windowHost_.AddWatch(expression); }
  void RedrawFrame() override { frame_.update(); }
  void PostCommand(uint32_t id) override;
  void RunWhileServingEvents(const std::function<void()>& work) override;
  // The frame's build thread, or a build the project host runs itself.
  bool IsBuildRunning() const override {
    return frame_.BuildThread().IsRunning() || app_.Project().IsBuildRunning();
  }
  void DebugStateChanged() override;

  // The bars (tests and the script's layout).
  CDebugBar* Bar(const std::string& name) const;
  std::vector<CDebugBar*> Bars() const;
  // View items 6 and 10 of the View menu after the one-space options.
  void UpdateDebugMenus();
  void ArrangeDebugBars();
  void DestroyDebugBars();
  // After the environment options changed: every visible debug bar, the
  // Registers tab and the CPU views take their fonts and colours again.
  void RefreshWindowFonts();
  // The CPU window's document template (resource 4002).
  CDocTemplate* CpuTemplate() const;
  // The views of every CPU document.
  std::vector<CCpuView*> CpuViews() const;

 private:
  CDebugBar* MakeBar(const std::string& title, uint32_t id, DebugWindowKind kind, BarSide side, int w, int h);
  void ArrangeMemoryBars();
  void ArrangeTargetBars();
  // Deletes the target bars when they were made for other register
  // categories than the session's chip has (their states saved first);
  // true when it deleted some.
  bool DropTargetBarsOfAnotherChip();
  void SaveFrameLayout(const char* section);
  // The visible bars docked at the bottom get even widths.
  void ShareBottomRow();
  void SetDebugKeys(bool session);
  void ToggleBar(uint32_t id);
  // Start Debug's status text: why it is greyed, or its own prompt.
  void ShowWhyStartDebugIsGreyed();
  CDebugBar* BarById(uint32_t id) const;
  // The bar a View item shows or hides.
  CDebugBar* BarOfViewCommand(uint32_t id) const;
  void UpdatePanes();
  // The source views: each view's lines of breakpoints and the PC line,
  // the cursor moved to the PC's line with goToPc.
  void MarkSourceViews(bool goToPc = true);
  void OnBreakpointAt();
  void OnCommunication();
  void OnDebugMode();
  void OnChip();
  QMenu* ViewMenu() const;

  // What the debug windows ask of the session, the frame and the dialogs.
  class CWindowHost : public IDebugWindowHost, public IValueEntry {
   public:
    explicit CWindowHost(CDebugFrameQt& owner) : owner_(owner) {}
    TDebugClass* DebugObject() override;
    void ShowDebugError(ERRORCODE error) override;
    void ShowMessage(const std::string& text) override;
    void RefreshBreakpointMarks() override;
    void AddWatch(const std::string& text) override;
    void GetWindowColors(int category, int index, uint32_t& back, uint32_t& text) override;
    bool GetWindowFont(int category, LOGFONT& font) override;
    bool EnterValue(const std::string& preset, unsigned long& value) override;
    bool EnterValue(const std::string& preset, std::string& entered) override;

   private:
    CDebugFrameQt& owner_;
  };
  // The content of a debug bar of `kind`, with its refresh.
  void FillBar(CDebugBar* bar, DebugWindowKind kind, uint32_t id);
  // The CPU document's window: its view and frame.
  bool CreateCpuFrame(CDocument& document);
  void DestroyCpuFrame(CDocument& document);

  CIdeApp& app_;
  CMainFrame& frame_;
  CWindowHost windowHost_{*this};
  DebugWindowsHost listHost_;
  class CWatchBarWidget* watchWidget_ = nullptr;
  // The workspace bar's "Registers" tab: the CPU register list, refreshed
  // with the other debug windows after every stop.
  class CRegistersTab : public IDebugWindow {
   public:
    bool IsDebugWindowVisible() const override { return view && view->isVisible(); }
    // The rows are made at the first refresh with a loaded program.
    void RefreshDebugWindow() override {
      if (!view) return;
      if (!filled && hasProgram && hasProgram()) {
        view->Fill();
        filled = true;
      }
      view->Refresh();
    }
    CRegisterList list;
    CRegisterListView* view = nullptr;
    bool filled = false;
    std::function<bool()> hasProgram;
  };
  CRegistersTab registers_;
  CQtDebugWorker worker_{frame_.DebugThread()};
  CDebugController controller_;
  std::vector<CDebugBar*> fixed_, memorySpace_, targetCategory_;
  CDebugBar* memory_ = nullptr;
  CDebugBar* target_ = nullptr;
  // The register categories (name and id) the target bars were made for:
  // a session on a chip with others makes them again.
  std::vector<std::pair<std::string, uint32_t>> targetCategories_;
  bool workspaceShown_ = true, outputShown_ = true;
  std::map<uint32_t, QAction*> categoryActions_;
  std::map<uint32_t, QList<QKeySequence>> savedKeys_;
  QString startTip_;
  bool startTipKept_ = false;
};

}  // namespace ide
