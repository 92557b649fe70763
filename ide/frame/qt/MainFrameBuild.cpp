// The main frame's Build menu: Compile, Build, Rebuild All and Clean hand
// the project or a file to the project builder on the build holder; the
// preparation shows the Output bar, saves or stashes the documents, stops
// the file watcher and empties the Build tab, and OnBuildFinished undoes it
// after every action and every Stop. Before the first build of a project
// that names tool folders or a linker input file of its own, the engineer
// is asked whether to build with them.
#include <strings.h>

#include <filesystem>

#include "ide/shell/core/CommandIds.h"
#include "ide/shell/core/OutputWindow.h"
#include "ide/frame/qt/MainFrame.h"

namespace ide {
namespace {

constexpr uint32_t ID_BUILD_BUILD = 32800;
constexpr uint32_t ID_BUILD_COMPILE = 32802;
constexpr uint32_t ID_BUILD_REBUILD_ALL = 32804;
constexpr uint32_t ID_BUILD_CLEAN = 33014;

enum BuildAction { kCompile = 1, kBuild = 2, kClean = 3, kRebuild = 4 };

std::string NameAndExtension(const std::string& path) {
  std::string name = path;
  const size_t slash = name.find_last_of("/\\");
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

std::string ExtensionOf(const std::string& path) {
  const std::string name = NameAndExtension(path);
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

// A file of the project, matched as the engineer would: made absolute
// against the project folder, either separator, without regard to case.
std::string NormalPath(const std::string& path, const std::string& folder) {
  std::string p = path;
  for (char& c : p)
    if (c == '\\') c = '/';
  std::filesystem::path full(p);
  if (full.is_relative() && !folder.empty()) full = std::filesystem::path(folder) / full;
  std::string normal = full.lexically_normal().string();
  for (char& c : normal) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return normal;
}

}  // namespace

std::string CMainFrame::GetFileName(const std::string& path) { return NameAndExtension(path); }

void CMainFrame::ClearBuildOutput() { output_->Window().ClearTab(0); }

int CMainFrame::FindProjectFileId(const std::string& path) const {
  CPrjInfo* record = app_.Project().ProjectRecord();
  if (!record || !IsProjectOpen()) return -1;
  // The first record of the same name and extension (any case); of
  // several such records (util.c in two folders) the one at this path.
  const std::string folder = record->GetProjectFolder();
  const std::string wanted = NormalPath(path, folder);
  const std::string name = NameAndExtension(path);
  int first = -1;
  for (const CFileInfo& file : record->files) {
    if (strcasecmp(NameAndExtension(file.GetPath()).c_str(), name.c_str()) != 0) continue;
    if (NormalPath(file.GetPath(), folder) == wanted) return file.GetId();
    if (first < 0) first = file.GetId();
  }
  return first;
}

void CMainFrame::RegisterBuildCommands() {
  buildOutput_ = std::make_unique<CBuildMessageOutput>(QtUiThread(), app_.Prompt(), [this] {
    // The translator's class browse files of the project's EC++ sources.
    CPrjInfo* record = app_.Project().ProjectRecord();
    if (!record) return;
    std::vector<std::string> browse;
    for (const CFileInfo& file : record->files) {
      if (file.GetKind() != 3) continue;
      std::filesystem::path source(NormalPath(file.GetPath(), record->GetProjectFolder()));
      const std::string name = source.stem().string() + "_browse.xml";
      for (const std::filesystem::path& folder :
           {std::filesystem::path(record->GetProjectFolder()), source.parent_path()}) {
        if (std::filesystem::exists(folder / name)) {
          browse.push_back((folder / name).string());
          break;
        }
      }
    }
    for (const std::string& message : workspace_->ClassView()->LoadBrowseFiles(browse)) msg_out(0, message);
  });
  buildDocuments_ = std::make_unique<CBuildDocuments>(QtUiThread(), app_.DocManager());
  SetBuildContextProvider([this] {
    BuildContext context;
    context.project = app_.Project().ProjectRecord();
    context.output = buildOutput_.get();
    context.documents = buildDocuments_.get();
    const COptions& options = *app_.GetOptions();
    context.folders = {options.m_strBinaries, options.m_strInclude, options.m_strLibs, options.m_strRegFiles};
    context.saveBeforeRunningTools = options.m_bSaveBeforeTools != 0;
    context.c51VersionText = app_.C51Version();
    const CProjectToolConsent* consent = app_.Project().ToolConsent();
    context.toolFoldersConsented = consent && consent->answer == CProjectToolConsent::Answer::Accepted;
    return context;
  });
  // The project builder is the build holder's task unless another was
  // registered before the frame (tests give stand-in tasks).
  if (!RegisteredTaskFactory(TaskKind::Build)) RegisterTaskFactory(TaskKind::Build, &CreateProjectBuildTask);

  CCommandMap& m = commands_;
  const auto idle = [this] { return !buildThread_.IsRunning() && !app_.Debug().IsDebugSessionActive(); };
  m.On(ID_BUILD_COMPILE, [this](uint32_t) { OnCompile(); });
  m.OnUpdate(ID_BUILD_COMPILE, [this, idle](CCmdUI& ui) { ui.Enable(idle() && ActiveDocument() != nullptr); });
  m.On(ID_BUILD_BUILD, [this](uint32_t) { OnBuild(); });
  m.On(ID_BUILD_REBUILD_ALL, [this](uint32_t) { OnRebuildAll(); });
  m.On(ID_BUILD_CLEAN, [this](uint32_t) { OnClean(); });
  for (uint32_t id : {ID_BUILD_BUILD, ID_BUILD_REBUILD_ALL, ID_BUILD_CLEAN})
    m.OnUpdate(id, [this, idle](CCmdUI& ui) { ui.Enable(idle() && IsProjectOpen() && app_.Project().ProjectRecord()); });
}

bool CMainFrame::AskToolConsent() {
  CProjectToolConsent* consent = app_.Project().ToolConsent();
  CPrjInfo* record = app_.Project().ProjectRecord();
  if (!consent || !record || consent->answer != CProjectToolConsent::Answer::NotAsked) return true;
  COptions& options = *app_.GetOptions();
  const EnvFolders own{options.m_strBinaries, options.m_strInclude, options.m_strLibs, options.m_strRegFiles};
  const EnvFolders named = consent->Folders(own);
  std::string list;
  struct Folder {
    const char* what;
    const std::string& named;
    const std::string& own;
  } folders[] = {{"Tools", named.m_strBinaries, own.m_strBinaries},
                 {"Include files", named.m_strInclude, own.m_strInclude},
                 {"Library files", named.m_strLibs, own.m_strLibs},
                 {"Register files", named.m_strRegFiles, own.m_strRegFiles}};
  // A folder line the project file writes for no folder ("\") names none.
  const auto namesNone = [](const std::string& folder) {
    return folder.find_first_not_of("\\/; ") == std::string::npos;
  };
  // The project file writes each folder with a separator at its end: a
  // folder that differs only by that one is the environment's own.
  const auto sameFolder = [](std::string a, std::string b) {
    for (std::string* s : {&a, &b})
      while (s->size() > 1 && (s->back() == '/' || s->back() == '\\')) s->pop_back();
    return a == b;
  };
  // An empty "EnvReg" text (what the writer stores for no register folder)
  // names the include folder itself: no register folder of the project's.
  const bool noRegisterFolder = consent->envReg && namesNone(*consent->envReg);
  if (consent->NamesFolders())
    for (const Folder& f : folders)
      if (!sameFolder(f.named, f.own) && !namesNone(f.named) && !(noRegisterFolder && &f == &folders[3]))
        list += std::string("\n") + f.what + ": " + f.named;
  if (consent->useLinkerInputFile && !consent->linkerInputFile.empty())
    list += "\nLinker input file: " + consent->linkerInputFile;
  // The misc controls and output paths the file gives the tools.
  for (const std::string& setting : consent->toolSettings) list += "\n" + setting;
  if (list.empty()) return true;
  const std::string text = "The project " + record->GetProjectName() + " names these tool folders and files:" +
                           list + "\nBuild with them?";
  const PromptAnswer answer = app_.Prompt().Ask({{}, text, PromptButtons::YesNo, PromptIcon::Question});
  if (answer == PromptAnswer::Yes) {
    consent->answer = CProjectToolConsent::Answer::Accepted;
    options.m_strBinaries = named.m_strBinaries;
    options.m_strInclude = named.m_strInclude;
    options.m_strLibs = named.m_strLibs;
    if (!noRegisterFolder) options.m_strRegFiles = named.m_strRegFiles;
  } else {
    consent->answer = CProjectToolConsent::Answer::Declined;
  }
  return true;
}

bool CMainFrame::PrepareBuild(bool stash) {
  // The Build tab shows the project's files relative to its folder.
  output_->Window().SetProjectFolder(IsProjectOpen() ? app_.Project().ProjectFolder() : std::string());
  if (app_.GetOptions()->m_bSaveBeforeTools && !app_.SaveModifiedDocuments()) return false;
  if (watcher_) watcher_->Stop();
  if (stash && !app_.SaveDocumentsForBuild()) {
    if (watcher_) watcher_->Start();
    return false;
  }
  output_->Window().SelectTab(0);
  ClearBuildOutput();
  return true;
}

bool CMainFrame::StartBuildAction(int action, CFileInfo* file) {
  if (!buildThread_.ReleaseTask()) return false;
  auto* task = dynamic_cast<CProjectBuildTask*>(buildThread_.GetTask());
  if (!task) return false;
  if (file) task->Builder().SetFile(file);
  else task->Builder().SetProject(app_.Project().ProjectRecord());
  const auto done = [this] { OnBuildFinished(); };
  switch (action) {
    case kCompile: return buildThread_.StartCompile(done);
    case kBuild: return buildThread_.StartBuild(done);
    case kClean: return buildThread_.StartClean(done);
    default: return buildThread_.StartRebuild(done);
  }
}

int CMainFrame::CompileSourceFile(const std::string& path, int projectFileId) {
  if (path.empty()) return 0;
  output_->show();
  const std::string extension = ExtensionOf(path);
  if (strcasecmp(extension.c_str(), ".c") != 0 && strcasecmp(extension.c_str(), ".a51") != 0 &&
      strcasecmp(extension.c_str(), ".cpp") != 0) {
    app_.Prompt().Ask({{}, "Cannot compile the file '" + path + "'!", PromptButtons::Ok, PromptIcon::Warning});
    return 0;
  }
  if (looseFile_) return -1;  // a compile without a project still runs
  AskToolConsent();
  if (!PrepareBuild(true)) return 0;
  msg_out(0, strcasecmp(extension.c_str(), ".a51") == 0 ? "Assembling..." : "Compiling...");
  CPrjInfo* record = app_.Project().ProjectRecord();
  if (IsProjectOpen() && record && !record->files.empty()) {
    const std::string folder = record->GetProjectFolder();
    for (CFileInfo& file : record->files) {
      if (file.GetId() == projectFileId && NormalPath(file.GetPath(), folder) == NormalPath(path, folder)) {
        if (!StartBuildAction(kCompile, &file)) OnBuildFinished();
        return -1;
      }
    }
    msg_out(0, path + " is not a file of the project " + record->GetProjectName() + ".");
    OnBuildFinished();
    return -1;
  }
  looseFile_ = std::make_unique<CFileInfo>();
  looseFile_->SetPath(path);
  if (!StartBuildAction(kCompile, looseFile_.get())) OnBuildFinished();
  return -1;
}

void CMainFrame::OnCompile() {
  CDocument* doc = ActiveDocument();
  if (!doc) return;
  std::string path = doc->GetPathName();
  if (path.empty()) {
    // An unsaved new document is saved under a name first.
    if (!doc->DoSave(app_.Prompt())) return;
    path = doc->GetPathName();
    if (path.empty()) return;
  }
  CompileSourceFile(path, FindProjectFileId(path));
}

// The start Build and Rebuild All share: the output shown, a project with
// files, the tool folders confirmed. False when the action does not go on.
bool CMainFrame::OpenBuildAction() {
  output_->show();
  CPrjInfo* record = app_.Project().ProjectRecord();
  if (!record) return false;
  if (record->files.empty()) {
    app_.Prompt().Ask({{}, "No files to be compiled!", PromptButtons::Ok, PromptIcon::None});
    return false;
  }
  AskToolConsent();
  return true;
}

void CMainFrame::OnBuild() {
  if (!OpenBuildAction()) return;
  if (app_.GetOptions()->m_bSaveBeforeTools) {
    if (!app_.SaveModifiedDocuments()) return;
    app_.Project().SaveProject();
  }
  if (!PrepareBuild(true)) return;
  if (!StartBuildAction(kBuild, nullptr)) OnBuildFinished();
}

void CMainFrame::OnRebuildAll() {
  if (!OpenBuildAction()) return;
  if (!PrepareBuild(true)) return;
  if (!StartBuildAction(kRebuild, nullptr)) OnBuildFinished();
}

void CMainFrame::OnClean() {
  output_->show();
  output_->Window().SetProjectFolder(app_.Project().ProjectFolder());
  if (watcher_) watcher_->Stop();
  // The clean lines follow what the Build tab shows, which comes forward.
  output_->Window().SelectTab(0);
  if (!StartBuildAction(kClean, nullptr)) OnBuildFinished();
}

void CMainFrame::OnBuildFinished() {
  app_.RestoreTempCopies();
  app_.DeleteTempCopies();
  if (watcher_) watcher_->Start();
  looseFile_.reset();
  ScheduleUpdate();
}

}  // namespace ide
