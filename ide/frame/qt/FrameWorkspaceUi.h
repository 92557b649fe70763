// The frame's side of the workspace tree: the title, the workspace bar, the
// Build tab, the environment folders, the documents and the dialogs.
#pragma once

#include <QFileDialog>
#include <filesystem>

#include "ide/project/WorkspaceTree.h"
#include "ide/project/qt/ProjectDialogs.h"
#include "ide/res/ResourceAccess.h"
#include "ide/frame/qt/MainFrame.h"

namespace ide {

// Carries the workspace tree's requests to the frame, to the application object or to a dialog
// opened over the frame. It holds two references and no state of its own, so both objects have to
// outlive it, and values such as the options are read afresh at each call. Answers from dialogs
// come back by value; a cancel is an empty optional, except when adding files, where it is an
// empty list.
class CFrameWorkspaceUi : public IWorkspaceUi {
 public:
  CFrameWorkspaceUi(CMainFrame& frame, CIdeApp& app) : frame_(frame), app_(app) {}

  IPrompt& Prompt() override { return app_.Prompt(); }
  void SetFrameTitle(const std::string& title) override { frame_.setWindowTitle(QString::fromStdString(title)); }
  std::string AppTitle() const override { return platform::LoadString(IdeStringTable(), 57344); }
  // The flag is ignored: either value refreshes the bar from the project, and the command states
  // follow in the frame's next deferred pass.
  void ShowProjectTabs(bool) override {
    frame_.WorkspaceBar()->RefreshProject();
    frame_.ScheduleUpdate();
  }
  void AddToRecentProjectList(const std::string& path) override { app_.AddToRecentProjectList(path); }
  // While the frame closes, its documents have had their question already.
  void CloseAllDocuments() override {
    if (frame_.DocumentsAnswered()) {
      // CMainFrame::closeEvent has run SaveAllModified before it closes the project. At other
      // times the close takes the same route as the Close All command of the Window menu.
      app_.DocManager().CloseAllDocuments();
    } else {
      app_.OnCloseAll();
    }
  }
  void OpenDocument(const std::string& path) override {
    if (!app_.OpenDocumentFile(path))
      app_.Prompt().Ask({{}, "Cannot open " + path + ".", PromptButtons::Ok, PromptIcon::Warning});
  }
  bool IsDebugSessionActive() const override { return app_.Debug().IsDebugSessionActive(); }
  void LoadModuleFile(const std::string& path) override {
    // The hook may be unset; the request then does nothing.
    if (frame_.loadModuleFile) frame_.loadModuleFile(path);
  }
  void WriteBuildLine(const std::string& text) override { frame_.OutputBar()->AddText(0, text); }
  EnvFolders GetEnvFolders() const override {
    const COptions& o = *app_.GetOptions();
    // The braces fill EnvFolders by position, so this order has to match the order of its members.
    return {o.m_strBinaries, o.m_strInclude, o.m_strLibs, o.m_strRegFiles};
  }
  // Changes the options in memory only; writing them to the profile takes a separate Save, as
  // OnEnvironment does after OK.
  void SetEnvFolders(const EnvFolders& f) override {
    COptions& o = *app_.GetOptions();
    o.m_strBinaries = f.m_strBinaries;
    o.m_strInclude = f.m_strInclude;
    o.m_strLibs = f.m_strLibs;
    o.m_strRegFiles = f.m_strRegFiles;
  }
  std::string KeilRoot() const override { return app_.KeilRoot(); }
  // Ends in a slash so that a file name can be appended directly: "/opt/ide/prog" gives
  // "/opt/ide/". An unknown program path gives an empty string, not "/".
  std::string ProgramFolder() const override {
    if (app_.ProgramPath().empty()) return {};
    return std::filesystem::path(app_.ProgramPath()).parent_path().string() + "/";
  }
  std::optional<std::string> ChooseProjectToOpen(const std::string& filter) override {
    QString path = QFileDialog::getOpenFileName(&frame_, "Open Project", QString(),
                                                QString::fromStdString(DialogFilter(filter)));
    if (path.isEmpty()) return std::nullopt;
    return path.toStdString();
  }
  std::optional<NewProjectChoice> ChooseNewProject() override {
    CQtFolderChooser desktop(&frame_);
    CNewProjectDlg dialog(frame_.FolderChooser() ? *frame_.FolderChooser() : desktop, &frame_);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    // The answers are copied out here because the dialog and its model end with this function.
    return NewProjectChoice{dialog.Model().name, dialog.Model().location};
  }
  // A cancel returns an empty list, which the caller cannot tell from a choice of no files.
  std::vector<std::string> ChooseFilesToAdd(const std::string& filter, const std::string& startFolder) override {
    std::vector<std::string> out;
    for (const QString& p : QFileDialog::getOpenFileNames(&frame_, "Add Files to Project", QString::fromStdString(startFolder),
                                                         QString::fromStdString(DialogFilter(filter))))
      out.push_back(p.toStdString());
    return out;
  }
  // Here a cancel is nullopt, so it stays distinct from OK with an empty choice.
  std::optional<std::vector<std::string>> ChooseFilesToRemove(const std::vector<std::string>& offered) override {
    CRemoveFilesDlg dialog(offered, &frame_);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Chosen();
  }

 private:
  CMainFrame& frame_;
  CIdeApp& app_;
};

}  // namespace ide
