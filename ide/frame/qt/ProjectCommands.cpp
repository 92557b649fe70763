// The main frame's project commands (New, Open, Save and Close Project, Add
// to and Remove from Project) and the workspace tree's file commands, over
// the workspace tree's core; and the frame's side of the tree
// (CFrameWorkspaceUi): the title, the workspace bar, the Build tab, the
// environment folders and the dialogs. The build commands (Compile, Build,
// Rebuild All, Clean, Stop) are the builder's and are registered beside it.
#include <QFileDialog>
#include <filesystem>

#include "ide/project/qt/ProjectDialogs.h"
#include "ide/res/ResourceAccess.h"
#include "ide/shell/core/CommandIds.h"
#include "ide/frame/qt/FrameWorkspaceUi.h"
#include "ide/frame/qt/MainFrame.h"

namespace ide {

CWorkspaceTree* CMainFrame::ProjectTree() const { return dynamic_cast<CWorkspaceTree*>(&app_.Project()); }

bool CMainFrame::IsProjectOpen() const { return app_.Project().IsProjectOpen(); }

void CMainFrame::OnNewProject() {
  if (CWorkspaceTree* tree = ProjectTree()) tree->OnNewProject();
  workspace_->RefreshProject();
}

void CMainFrame::OnOpenProject() {
  if (CWorkspaceTree* tree = ProjectTree()) tree->BrowseAndOpenProject();
  workspace_->RefreshProject();
}

void CMainFrame::OnSaveProject() {
  if (CWorkspaceTree* tree = ProjectTree()) tree->SaveProject();
}

void CMainFrame::OnCloseProject() {
  CWorkspaceTree* tree = ProjectTree();
  if (!tree || !tree->CloseProject()) return;
  tree->ClearProjectRecord();
  ClearBuildOutput();
  workspace_->RefreshProject();
}

void CMainFrame::OnAddToProject() {
  CWorkspaceTree* tree = ProjectTree();
  if (!tree || !tree->IsGroupSelected()) return;
  const TreeItem* group = tree->items.Get(tree->items.selected);
  // Files of the project folder itself are stored as .\NAME.
  tree->AddFiles(group->text, tree->ProjectFolder());
}

void CMainFrame::OnRemoveFromProject() {
  CWorkspaceTree* tree = ProjectTree();
  if (!tree || !tree->IsGroupSelected()) return;
  tree->RemoveFiles(tree->items.Get(tree->items.selected)->text);
}

void CMainFrame::RegisterProjectCommands() {
  CWorkspaceTree* tree = ProjectTree();
  if (!tree) return;
  workspaceUi_ = std::make_unique<CFrameWorkspaceUi>(*this, app_);
  tree->SetUi(workspaceUi_.get());
  // The tree's Compile and its build test go through the build holder.
  tree->buildRunning = [this] { return buildThread_.IsRunning(); };
  tree->compileSourceFile = [this](const std::string& path, int fileId) { CompileSourceFile(path, fileId); };
  CCommandMap& m = commands_;
  // New and Open wait for the debug session's end and the build's.
  auto idle = [this] { return !app_.Debug().IsDebugSessionActive() && !app_.Project().IsBuildRunning(); };
  m.On(ID_PROJECT_NEW, [this](uint32_t) { OnNewProject(); });
  m.OnUpdate(ID_PROJECT_NEW, [idle](CCmdUI& ui) { ui.Enable(idle()); });
  m.On(ID_PROJECT_OPEN, [this](uint32_t) { OnOpenProject(); });
  m.OnUpdate(ID_PROJECT_OPEN, [idle](CCmdUI& ui) { ui.Enable(idle()); });
  m.On(ID_PROJECT_SAVE, [this](uint32_t) { OnSaveProject(); });
  m.OnUpdate(ID_PROJECT_SAVE, [this, idle](CCmdUI& ui) { ui.Enable(IsProjectOpen() && idle()); });
  m.On(ID_PROJECT_CLOSE, [this](uint32_t) { OnCloseProject(); });
  m.OnUpdate(ID_PROJECT_CLOSE, [this, idle](CCmdUI& ui) { ui.Enable(IsProjectOpen() && idle()); });
  auto groupSelected = [this, tree] { return tree->IsGroupSelected() && !app_.Project().IsBuildRunning(); };
  m.On(ID_PROJECT_ADD, [this](uint32_t) { OnAddToProject(); });
  m.OnUpdate(ID_PROJECT_ADD, [groupSelected](CCmdUI& ui) { ui.Enable(groupSelected()); });
  m.On(ID_PROJECT_REMOVE, [this](uint32_t) { OnRemoveFromProject(); });
  m.OnUpdate(ID_PROJECT_REMOVE, [groupSelected](CCmdUI& ui) { ui.Enable(groupSelected()); });

  // The tree's own commands while it has the focus: Open, Compile and
  // Remove of the selected file item, File Settings always off.
  CWorkspaceTreeView* view = workspace_->Tree();
  view->onOpenItem = [tree](int id) { tree->OpenItem(id); };
  CCommandMap& t = view->Commands();
  auto fileSelected = [tree] { return !tree->ItemPath(tree->items.selected).empty(); };
  t.On(ID_TREE_OPEN, [tree](uint32_t) { tree->OpenItem(tree->items.selected); });
  t.OnUpdate(ID_TREE_OPEN, [](CCmdUI& ui) { ui.Enable(); });
  t.On(ID_TREE_REMOVE, [this, tree, fileSelected](uint32_t) {
    if (fileSelected() && !app_.Project().IsBuildRunning()) tree->OnRemove();
  });
  t.OnUpdate(ID_TREE_REMOVE, [this, fileSelected](CCmdUI& ui) {
    ui.Enable(fileSelected() && !app_.Project().IsBuildRunning());
  });
  t.OnUpdate(ID_TREE_FILE_SETTINGS, [](CCmdUI& ui) { ui.Enable(false); });
  // Compile of the selected file item, not of the active document.
  t.On(ID_TREE_COMPILE, [tree](uint32_t) { tree->OnCompile(); });
  t.OnUpdate(ID_TREE_COMPILE, [this, fileSelected](CCmdUI& ui) {
    ui.Enable(fileSelected() && !buildThread_.IsRunning() && !app_.Debug().IsDebugSessionActive());
  });
}

}  // namespace ide
