// The main window: menus and toolbars from the resources, the MDI area of
// the documents, the workspace and output bars, the status panes; its
// placement and bar layout in the profile; command routing and the
// coalesced update of every entry's state.
#pragma once

#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <functional>
#include <list>
#include <map>
#include <memory>

#include "ide/shell/core/BackgroundTask.h"
#include "ide/project/Tools.h"
#include "ide/shell/core/CommandRouter.h"
#include "ide/shell/core/FileWatcher.h"
#include "ide/frame/core/FindInFilesDlgModel.h"
#include "ide/shell/core/IdeApp.h"
#include "ide/shell/core/OptionsPages.h"
#include "ide/shell/core/ResourceTables.h"
#include "ide/frame/qt/BuildTask.h"
#include "ide/shell/qt/OutputBar.h"
#include "ide/shell/qt/QtUiThread.h"
#include "ide/shell/qt/SmallControls.h"
#include "ide/frame/qt/WorkspaceBar.h"

namespace ide {

class COptionsPropertySheet;
class CProjectPropertiesSheet;
class CFrameWorkspaceUi;
class CToolRun;
class CToolsDlg;
class CWorkspaceTree;

class ISourceDebugger;

class CMainFrame : public QMainWindow, public CCommandTarget {
  Q_OBJECT
 public:
  CMainFrame(CIdeApp& app, const ResourceTables& resources);
  ~CMainFrame() override;

  // The creation steps: toolbars, bars, status bar, docking, stored layout.
  bool Create();
  // Before the window shows: the stored placement, when it fits a screen.
  void ApplyStoredPlacement();
  // Shows the window normal or maximised as the stored placement says.
  void ShowFrame();

  // Routing
  bool ExecuteCommand(uint32_t id);
  CCmdUI CommandState(uint32_t id) const { return router_.Update(id); }
  QAction* Action(uint32_t id) const;
  // The id of the entry whose text, without '&' and key, is `text`; 0 for none.
  uint32_t FindCommandByText(const QString& text) const;
  void ScheduleUpdate();
  void UpdateAllCommands();  // the coalesced pass, run at once
  // The debugger's and the workers' notifications.
  void NotifyDebugStateChanged();
  void NotifyWorkerEnded() { ScheduleUpdate(); }

  // Parts of the frame
  COutputBar* OutputBar() { return output_; }
  CWorkspaceBar* WorkspaceBar() { return workspace_; }
  CFlatToolBar* ToolBar(const QString& name) const;
  QMdiArea* MdiArea() { return mdi_; }
  // Where a new child window of that size goes: cascaded below and right of
  // the windows already open, back at the corner when it would not fit.
  QPoint CascadePosition(const QSize& size) const;
  QLabel* StatusPane(uint32_t id) const;
  uint32_t CurrentMenu() const { return currentMenu_; }
  CDocument* ActiveDocument() const;

  // Window and document services
  // Loads the bar layout stored under `section` ("State", "BarNames");
  // false, and nothing loaded, when it names a bar the frame does not have
  // or does not restore.
  bool VerifyBarState(const std::string& section);
  void DockControlBarLeftOf(QToolBar* bar, QToolBar* leftOf);
  void RefreshWindowFonts();
  // The Environment command: the options sheet, then Save and the new
  // fonts on OK, Load on Cancel.
  void OnEnvironment();
  // The open options sheet (script verbs), or null.
  COptionsPropertySheet* OptionsSheet() const { return optionsSheet_; }
  // Project Settings (Alt+F7): the project settings sheet on the open
  // project's record; OK marks the project modified.
  void OnProjectSettings();
  // The open project settings sheet (script verbs), or null.
  CProjectPropertiesSheet* ProjectSheet() const { return projectSheet_; }
  // The folder dialog the sheet uses (tests give their own).
  void SetFolderChooser(IFolderChooser* chooser) { folderChooser_ = chooser; }
  IFolderChooser* FolderChooser() const { return folderChooser_; }

  // Project commands (ProjectCommands.cpp), over the workspace tree.
  CWorkspaceTree* ProjectTree() const;  // null when the project host is another
  bool IsProjectOpen() const;
  void ClearBuildOutput();
  void OnNewProject();
  void OnOpenProject();
  void OnSaveProject();
  void OnCloseProject();
  void OnAddToProject();
  void OnRemoveFromProject();
  // User tools (ToolCommands.cpp): the list lives as long as the frame, in
  // memory only.
  CTools& Tools() { return tools_; }
  void OnCustomizeTools();
  void UpdateToolsMenu();
  void OnRunTool(uint32_t id);
  // A background tool's line into the Build tab.
  void WriteToolLine(const std::string& line);
  // The open Tools dialog (script verbs), or null.
  CToolsDlg* ToolsDialog() const { return toolsDialog_; }
  const std::vector<QAction*>& ToolActions() const { return toolActions_; }
  // The running debug session loads a module's source (set by the debugger).
  std::function<void(const std::string& path)> loadModuleFile;
  void SetSourceDocsReadOnly(bool readOnly);
  // Opens a file as a source document with the cursor at the start of a
  // 1-based line; false when it cannot be opened.
  bool OpenAtLine(const std::string& path, int line);
  // The debugger's answers for the source views' margins; null: no marks.
  void SetSourceDebugger(ISourceDebugger* debugger) { sourceDebugger_ = debugger; }
  void ShowContextMenu(uint32_t menuId, const QPoint& globalPos);
  // What the last context menu was (tests; the menu itself shows modelessly).
  uint32_t LastContextMenu() const { return lastContextMenu_; }

  // Shell services (MainFrameServices.cpp): the build and debug holders,
  // the file watcher, Find in Files and the output lines' double click.
  CBuildThread& BuildThread() { return buildThread_; }
  CDebugThread& DebugThread() { return debugThread_; }
  CFileWatcher* FileWatcher() { return watcher_.get(); }
  CFindInFilesRunner* FindRunner() { return findRunner_.get(); }
  void OnFindInFiles();
  void FindInFiles(const FindInFilesQuery& query);
  void OpenOutputLine(int tab, const OutputLine& line);
  // The Find in Files dialog while it is open (script verbs), else null.
  QDialog* FindInFilesDialog() const { return findDialog_; }
  // The dialog's folder browser (tests give their own).
  std::function<std::optional<std::string>(const std::string&)> chooseFindFolder;

  // The Build menu (MainFrameBuild.cpp): Compile, Build, Rebuild All and
  // Clean on the build holder, their preparation and completion.
  // -1 when the compile got as far as its start, 0 when it was refused.
  int CompileSourceFile(const std::string& path, int projectFileId);
  int FindProjectFileId(const std::string& path) const;
  static std::string GetFileName(const std::string& path);
  void OnCompile();
  void OnBuild();
  void OnRebuildAll();
  void OnClean();
  void OnBuildFinished();
  // The debugger's additions: a command target asked before the frame, and
  // the menus it installs while a session runs.
  void AddCommandTarget(ICommandTarget* target) { extraTargets_.push_back(target); }
  void RemoveCommandTarget(ICommandTarget* target) { std::erase(extraTargets_, target); }
  void InstallMenu(uint32_t menuId) { BuildMenuBar(menuId); }
  // The Window popup's list of the open windows ("&1 title", the active one
  // checked), made each time the popup opens.
  void FillWindowList(QMenu& menu);

  // The document template's window callbacks.
  bool CreateDocumentWindow(CDocument& document);
  // After Save As: the watcher watches the new path, the recent files list it.
  void DocumentPathChanged(CDocument& document, const std::string& oldPath);
  void ActivateDocumentWindow(CDocument& document);
  void DestroyDocumentWindow(CDocument& document);
  // While the frame closes, after its documents' save questions were answered.
  bool DocumentsAnswered() const { return documentsAnswered_; }

 signals:
  // RefreshWindowFonts ran: the debugger's windows take their fonts again.
  void windowFontsRefreshed();

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CreateActions();
  void BuildMenuBar(uint32_t menuId);
  QMenu* BuildMenu(const MenuResource& menu, int node, QWidget* parent);
  CFlatToolBar* CreateToolBar(uint32_t resourceId, uint32_t id);
  void CreateStatusBar();
  void RegisterCommands();
  void RegisterProjectCommands();
  void RegisterToolCommands();
  void ApplyState(QAction* action, const CCmdUI& ui);
  std::vector<ICommandTarget*> Chain() const;
  void SaveLayout();
  void OnSubWindowActivated(QMdiSubWindow* window);
  bool DocumentWindowClosing(QMdiSubWindow* window);

  CIdeApp& app_;
  std::unique_ptr<CFrameWorkspaceUi> workspaceUi_;
  CTools tools_;
  std::vector<QAction*> toolActions_;
  std::list<std::unique_ptr<CToolRun>> toolRuns_;
  CToolsDlg* toolsDialog_ = nullptr;
  COptionsPropertySheet* optionsSheet_ = nullptr;
  CProjectPropertiesSheet* projectSheet_ = nullptr;
  IFolderChooser* folderChooser_ = nullptr;
  // The folder lists the Directories page edits beside the options' own.
  DirectorySettings directories_;
  const ResourceTables& resources_;
  CCommandRouter router_;
  std::map<uint32_t, QAction*> actions_;
  std::vector<ICommandTarget*> extraTargets_;
  QMdiArea* mdi_ = nullptr;
  CFlatToolBar* standard_ = nullptr;
  CFlatToolBar* build_ = nullptr;
  CFlatToolBar* edit_ = nullptr;
  CFlatToolBar* debug_ = nullptr;
  CWorkspaceBar* workspace_ = nullptr;
  COutputBar* output_ = nullptr;
  std::map<uint32_t, QLabel*> panes_;
  std::map<QMdiSubWindow*, CDocument*> windows_;
  QTimer updateTimer_;
  QTimer idleTimer_;
  uint32_t currentMenu_ = 0;
  uint32_t lastContextMenu_ = 0;
  bool showMaximized_ = false;
  bool closing_ = false;
  bool documentsAnswered_ = false;

  // Shell services.
  void CreateServices();
  // A message when the services refuse closing now (a build runs).
  std::optional<std::string> ServicesCloseRefusal() const;
  void StopServices();
  CBuildThread buildThread_{QtUiThread()};
  CDebugThread debugThread_{QtUiThread()};
  std::unique_ptr<IWatchedDocuments> watchedDocuments_;
  std::unique_ptr<CFileWatcher> watcher_;
  ISourceDebugger* sourceDebugger_ = nullptr;
  std::unique_ptr<CFindInFilesRunner> findRunner_;
  // The Build menu.
  void RegisterBuildCommands();
  bool OpenBuildAction();
  bool PrepareBuild(bool stash);
  bool AskToolConsent();
  bool StartBuildAction(int action, CFileInfo* file);
  std::unique_ptr<CBuildMessageOutput> buildOutput_;
  std::unique_ptr<CBuildDocuments> buildDocuments_;
  std::unique_ptr<CFileInfo> looseFile_;  // a file compiled while no project is open
  FindInFilesHistories findHistories_;
  QDialog* findDialog_ = nullptr;
};

}  // namespace ide
