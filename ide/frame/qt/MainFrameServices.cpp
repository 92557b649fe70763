// The main frame's shell services: the build and debug holders' Stop and
// status text, the file watcher over the open documents, Find in Files
// (the dialog, the save question, the search on its worker, Escape in its
// tab) and the double click on an output line, which opens the file
// through the document layer and moves to the line.
#include <QStatusBar>

#include "ide/editor/ChildFrame.h"
#include "ide/editor/SampleView.h"
#include "ide/shell/core/CommandIds.h"
#include "ide/shell/core/IGoToLine.h"
#include "ide/frame/qt/FindInFilesDlg.h"
#include "ide/frame/qt/MainFrame.h"

namespace ide {

void CMainFrame::CreateServices() {
  watchedDocuments_ = std::make_unique<CWatchedDocManager>(app_.DocManager());
  watcher_ = std::make_unique<CFileWatcher>(QtUiThread(), app_.Prompt());
  watcher_->SetDocuments(watchedDocuments_.get());
  watcher_->SetAutoReload([this] { return app_.GetOptions()->m_bAutoReload != 0; });
  app_.SetFileWatcherStop([this] {
    if (watcher_) watcher_->Stop();
  });
  findRunner_ = std::make_unique<CFindInFilesRunner>(QtUiThread(), output_->Window());
  output_->SetPrompt(&app_.Prompt());
  auto status = [this](const std::string& text) {
    if (text.empty()) {
      statusBar()->clearMessage();
    } else {
      statusBar()->showMessage(QString::fromStdString(text));
    }
  };
  buildThread_.onStatus = status;
  debugThread_.onStatus = status;
  // A search's progress stands in the status bar until it ends.
  findRunner_->onProgress = [status](const FindInFilesProgress& progress) { status(FindProgressText(progress)); };
  findRunner_->onEnded = [status](int) { status({}); };
  for (int tab = 0; tab < kOutputTabs; ++tab) {
    output_->List(tab)->onOpenLine = [this](int t, const OutputLine& line) { OpenOutputLine(t, line); };
    output_->List(tab)->onEscape = [this](int t) {
      if (t >= 2) findRunner_->Cancel();
    };
  }
  // The lists show the shell services' menu.
  for (int tab = 0; tab < kOutputTabs; ++tab)
    output_->List(tab)->onContextMenu = [this](uint32_t, QPoint at) { ShowContextMenu(IDR_OUTPUT_MENU, at); };

  CCommandMap& m = commands_;
  m.On(ID_FIND_IN_FILES, [this](uint32_t) { OnFindInFiles(); });
  m.OnUpdate(ID_FIND_IN_FILES, [](CCmdUI& ui) { ui.Enable(); });
  m.On(ID_BUILD_STOP, [this](uint32_t) {
    if (buildThread_.IsRunning()) buildThread_.Stop();
  });
  // Disabled while a Stop waits for the worker (its event loop runs user input).
  m.OnUpdate(ID_BUILD_STOP, [this](CCmdUI& ui) { ui.Enable(buildThread_.IsRunning() && !buildThread_.IsStopping()); });
}

std::optional<std::string> CMainFrame::ServicesCloseRefusal() const {
  if (buildThread_.IsRunning()) return std::string("Can't close while compiling!");
  return std::nullopt;
}

void CMainFrame::StopServices() {
  if (findRunner_) findRunner_->Cancel();
  buildThread_.Stop();
  debugThread_.Stop();
  buildThread_.ReleaseTask();
  app_.SetFileWatcherStop(nullptr);
  if (watcher_) watcher_->Stop();
}

void CMainFrame::OnFindInFiles() {
  if (findDialog_) return;
  // Step 1: a selection within one line is the text to find; the folder is
  // the project's, else the installation's.
  std::string selected;
  if (QMdiSubWindow* sub = mdi_->activeSubWindow()) {
    if (auto* view = CChildFrame::ActiveViewOf(sub->widget())) {
      CTextPos start, end;
      view->GetSelection(start, end);
      if (start.y == end.y && start.x != end.x) view->GetText(start, end, selected);
    }
  }
  IProjectHost& project = app_.Project();
  std::string folder = project.IsProjectOpen() ? project.ProjectFolder() : std::string();
  if (folder.empty()) folder = app_.GetInstallFolder();
  CFindInFilesDlgModel model(app_.Profile(), findHistories_);
  model.Open(selected, folder);
  // Step 2.
  CFindInFilesDlg dialog(model, this);
  if (chooseFindFolder) dialog.chooseFolder = chooseFindFolder;
  findDialog_ = &dialog;
  int result = dialog.exec();
  findDialog_ = nullptr;
  if (result != QDialog::Accepted) return;
  // Step 3: the save question; Cancel there starts no search.
  if (app_.GetOptions()->m_bSaveBeforeTools && !app_.SaveModifiedDocuments()) return;
  // Steps 4 to 7.
  FindInFiles(model.Query());
}

void CMainFrame::FindInFiles(const FindInFilesQuery& query) {
  output_->show();
  output_->SelectTab(query.secondTab ? 3 : 2);
  findRunner_->Start(query);
}

void CMainFrame::OpenOutputLine(int tab, const OutputLine& line) {
  IProjectHost& project = app_.Project();
  std::string folder = project.IsProjectOpen() ? project.ProjectFolder() : std::string();
  std::optional<OutputTarget> target = OutputLineTarget(line, tab, folder);
  if (!target) return;
  CDocument* doc = app_.OpenDocumentFile(target->path);
  if (!doc || !target->goToLine) return;
  QMdiSubWindow* sub = mdi_->activeSubWindow();
  QWidget* view = sub ? sub->widget() : nullptr;
  if (auto* go = dynamic_cast<IGoToLine*>(view)) go->GoToLine(target->line, target->mark);
}

}  // namespace ide
