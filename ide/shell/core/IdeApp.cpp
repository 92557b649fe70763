// The application object's rules. Everything runs on the user-interface
// thread; the Qt layer calls in from its event loop.
#include "ide/shell/core/IdeApp.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "Converter/driver/toolinfo/ToolInfo.h"
#include "ide/shell/core/AppPaths.h"
#include "ide/shell/core/CommandIds.h"
#include "ide/shell/core/FileCopy.h"

namespace ide {
namespace {

// "&N NAME", the text of recent-list entry N (1-based) in a menu.
std::string RecentEntryText(int n, const std::string& name) {
  std::string text = "&";
  text += std::to_string(n);
  text += ' ';
  text += name;
  return text;
}

// `format` must hold exactly one conversion, a %s. Its two characters give way to the argument, so
// the two lengths plus one for the terminator are enough. A percent sign within the argument is
// copied as it stands.
std::string Format(const char* format, const std::string& arg) {
  std::vector<char> buffer(std::string(format).size() + arg.size() + 1);
  std::snprintf(buffer.data(), buffer.size(), format, arg.c_str());
  return buffer.data();
}

}  // namespace

// Resolves one path component after another against the real folder contents, for names whose case
// may differ on disk: "C51/BIN" finds "c51/Bin". A component that has no match, or whose folder
// cannot be read, keeps the spelling asked for, so the result need not exist.
std::string FindPathNoCase(const std::string& root, const std::string& relative) {
  std::filesystem::path found(root);
  for (const auto& part : std::filesystem::path(relative)) {
    std::string want = part.string();
    std::string match = want;
    if (DIR* dir = opendir(found.c_str())) {
      while (dirent* e = readdir(dir)) {
        if (strcasecmp(e->d_name, want.c_str()) == 0) {
          match = e->d_name;
          // An exact match ends the search; until one turns up, a later entry that differs only in
          // case replaces an earlier one.
          if (match == want) break;
        }
      }
      closedir(dir);
    }
    found /= match;
  }
  return found.string();
}

// The prompt and project services must be set already, since both can be used from here. Without a
// program path the construction ends early with endedAtConstruction_ set, and the Keil
// installation is not looked up.
CIdeApp::CIdeApp(AppServices services) : services_(std::move(services)) {
  RegisterCommands();
  if (services_.programPath.empty()) {
    Message("Cannot determine the application location!", PromptIcon::None);
    endedAtConstruction_ = true;
    return;
  }
  ReadInstallation();
}

void CIdeApp::Message(const std::string& text, PromptIcon icon) {
  services_.prompt->Ask({{}, text, PromptButtons::Ok, icon});
}

void CIdeApp::ReadInstallation() {
  char key[] = "Software\\Keil\\\xc2\xb5Vision2";
  char* value = nullptr;
  if (!ReadRegistry(key, value)) {
    Message("No Keil uVision2 installation is detected on your PC.\n"
            "The program may not work correctly without Keil uVision2 installed",
            PromptIcon::Warning);
    m_strC51Version.clear();
    return;
  }
  // Copied before FreeArray releases the registry's buffer.
  std::string root = value;
  FreeArray(value);
  // The stored path is a Windows one; the lookup below and the project settings get it with
  // forward slashes, as in "C:/Keil".
  for (char& c : root) {
    if (c == '\\') c = '/';
  }
  m_strKeilRoot = root;
  std::string c51 = FindPathNoCase(root, "C51/BIN/C51.EXE");
  // Cleared first, so an executable that is missing or has no readable version leaves the version
  // empty rather than stale.
  m_strC51Version.clear();
  char version[32] = {};
  if (getProductVersion(c51.data(), version) == 1) m_strC51Version = version;
  services_.project->SetKeilDirectories(root);
}

// With a count of 0 or less no project list is made and recentProjects_ stays null, which its
// users check for.
void CIdeApp::LoadProfileLists(int recentCount) {
  recentFiles_ = std::make_unique<CRecentFileList>(0, "Recent File List", "File%d", kRecentFiles, 30);
  recentFiles_->ReadList(*services_.profile);
  if (recentCount > 0) {
    recentProjects_ = std::make_unique<CRecentFileList>(0, "RecentProjectList", "Project%d",
                                                        recentCount, 30);
    recentProjects_->ReadList(*services_.profile);
  }
}

// The order matters: the options are loaded before the frame is made, and the source template is
// registered before the command line's file is opened, because OpenDocumentFile looks the template
// up. Only a failed main frame ends the start; a file that cannot be opened just gives a message.
bool CIdeApp::InitInstance(IAppUi& ui, const std::string& commandLineFile, bool splash) {
  ui_ = &ui;
  LoadProfileLists(kRecentProjects);
  options_.Load(*services_.profile, GetStdDirectory(true), GetStdDirectory(false));
  debugOptions_.Load(*services_.profile);
  auto source = std::make_unique<CDocTemplate>(IDR_SOURCETYPE, services_.sourceDocuments);
  source->SetPrompt(services_.prompt);
  docManager_.AddDocTemplate(std::move(source));
  if (!ui.CreateMainFrame()) return false;
  if (splash) ui.ShowSplash();
  if (!commandLineFile.empty()) {
    struct stat st {};
    // stat follows symbolic links, so a link to a regular file is accepted, while a folder or a
    // device is refused.
    if (stat(commandLineFile.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
      Message(Format("Cannot open %s.", commandLineFile), PromptIcon::Warning);
    } else {
      // Opened as a document first, and a project file then also as the
      // project.
      if (!OpenDocumentFile(commandLineFile)) TellOpenFailure(commandLineFile);
      if (IsProjectFile(commandLineFile)) OpenProject(commandLineFile);
    }
  }
  ui.ShowMainFrame();
  m_strHelpPath = GetHelpFilePath();
  return true;
}

// The recent lists exist only once LoadProfileLists has run, hence the null checks.
void CIdeApp::ExitInstance() {
  options_.Save(*services_.profile);
  debugOptions_.Save(*services_.profile);
  if (recentProjects_) recentProjects_->WriteList(*services_.profile);
  if (recentFiles_) recentFiles_->WriteList(*services_.profile);
}

bool CIdeApp::WantsIdle() const {
  return services_.debug->IsDebugSessionActive() && services_.debug->IsProgramRunning();
}

int CIdeApp::IdleInterval() const { return services_.debug->PollInterval(); }

// Polls a running target once. When the poll finds the program stopped, the debug windows are
// refreshed in the same call and the result is still true; false means there was no running
// session to poll.
bool CIdeApp::OnIdle() {
  if (!WantsIdle()) return false;
  if (!services_.debug->PollRunningProgram()) services_.debug->OnDebugHalt();
  return true;
}

std::string CIdeApp::GetStdDirectory(bool include) const {
  return StdDirectoryOf(services_.programPath, include);
}

std::string CIdeApp::GetInstallFolder() const { return InstallFolderOf(services_.programPath); }

std::string CIdeApp::GetHelpFilePath() const { return HelpFilePathOf(services_.programPath); }

void CIdeApp::OpenHelp() { ShowHelp([this](const std::string& path) { return ui_->OpenHelpFile(path); }); }

void CIdeApp::OpenHelpTopic(uint32_t contextId, bool contextMenu) {
  ShowHelp([&](const std::string& path) { return ui_->OpenHelpTopic(path, contextId, contextMenu); });
}

// `open` runs only when the help file is a regular file and the user interface exists, which is
// why the callers' lambdas can use ui_ unchecked. A missing file and a failed open end in the same
// message. The path is worked out here when InitInstance has not stored it yet.
void CIdeApp::ShowHelp(const std::function<bool(const std::string&)>& open) {
  std::string path = m_strHelpPath.empty() ? GetHelpFilePath() : m_strHelpPath;
  struct stat st {};
  bool opened = stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ui_ && open(path);
  if (!opened) Message(Format("Cannot open the help file %s.", path), PromptIcon::Warning);
}

// An empty path makes a new document, as the File New command does, and is not put on a recent
// list. Null when the source template is not registered or the opening failed.
CDocument* CIdeApp::OpenDocumentFile(const std::string& path) {
  CDocTemplate* source = docManager_.FindTemplate(IDR_SOURCETYPE);
  if (!source) return nullptr;
  CDocument* doc = docManager_.OpenDocumentFile(*source, path);
  // The name comes from the document rather than from the argument, so the list holds the path as
  // the document keeps it.
  if (doc && !path.empty()) AddToRecentFileList(doc->GetPathName());
  return doc;
}

bool CIdeApp::OpenProject(const std::string& path) {
  if (!services_.project->OpenProject(path)) return false;
  AddToRecentProjectList(NormalPath(path));
  return true;
}

// Project files go to the project list even when they were opened as plain documents.
void CIdeApp::AddToRecentFileList(const std::string& path) {
  if (IsProjectFile(path)) {
    AddToRecentProjectList(path);
  } else if (recentFiles_) {
    recentFiles_->Add(path);
  }
}

void CIdeApp::AddToRecentProjectList(const std::string& path) {
  if (recentProjects_) recentProjects_->Add(path);
}

void CIdeApp::OnFileOpen() {
  if (!ui_) return;
  if (auto path = ui_->ChooseFileToOpen(services_.project->GetOpenFileFilter())) {
    if (!OpenDocumentFile(*path)) TellOpenFailure(*path);
  }
}

void CIdeApp::TellOpenFailure(const std::string& path) {
  CDocTemplate* source = docManager_.FindTemplate(IDR_SOURCETYPE);
  // The reason comes from the template's last failure, so this has to be called right after the
  // failed open. "cannot open /a.c: WHY" is shown as "Cannot open /a.c: WHY."; without a reason
  // the plain text with the path is used.
  std::string reason = source ? source->LastOpenFailure() : std::string();
  // The reasons read "cannot open PATH: WHY"; the message starts a sentence.
  if (reason.rfind("cannot ", 0) == 0) reason[0] = 'C';
  Message(reason.empty() ? Format("Cannot open %s.", path) : reason + ".", PromptIcon::Warning);
}

// Only Cancel gives false, and documents saved before it stay saved. No leaves a document modified
// and goes on to the next.
bool CIdeApp::SaveModifiedDocuments() {
  for (CDocument* doc : docManager_.AllDocuments()) {
    if (!doc->IsModified()) continue;
    if (options_.m_bPromptBeforeSave) {
      PromptAnswer a = services_.prompt->Ask(
          {{}, Format("Save changes to %s?", doc->GetPathName()), PromptButtons::YesNoCancel,
           PromptIcon::Question});
      if (a == PromptAnswer::Cancel) return false;
      if (a == PromptAnswer::Yes) doc->DoSave(*services_.prompt);
    } else {
      doc->DoSave(*services_.prompt);
    }
  }
  return true;
}

void CIdeApp::OnFileSaveAll() {
  SaveModifiedDocuments();
  if (services_.project->IsProjectOpen()) services_.project->SaveProject();
}

void CIdeApp::OnCloseAll() {
  // All documents are asked about before the first is closed, so a refusal leaves every one open.
  if (!docManager_.SaveAllModified(*services_.prompt)) return;
  docManager_.CloseAllDocuments();
}

// Lets the build see edited text without making the save final: the file on disk is copied to a
// twin, the text is written over the original, and RestoreTempCopies can later put the twin's
// contents back. Documents without a file are passed over, and with m_bSaveBeforeTools set no
// twins are made.
bool CIdeApp::SaveDocumentsForBuild() {
  for (CDocument* doc : docManager_.AllDocuments()) {
    if (!doc->IsModified() || options_.m_bSaveBeforeTools || doc->GetPathName().empty()) continue;
    std::string twin = TempCopyName(doc->GetPathName());
    // Taken before DoSave, which records a new saved state; it is put back below so that the
    // document still counts as modified.
    const int saved = doc->SavedState();
    bool ok = CopyToNewFile(doc->GetPathName(), twin);
    if (ok && !doc->DoSave(*services_.prompt)) {
      // This twin is not in tempCopies_ yet, so the clean-up below would not remove it.
      unlink(twin.c_str());
      ok = false;
    }
    if (!ok) {
      services_.prompt->Ask({{}, Format("Can't create temporary file for %s?", doc->GetPathName()),
                             PromptButtons::Ok, PromptIcon::Question});
      // The earlier documents' files go back first, because deleting the twins removes the only
      // copies of their former contents.
      RestoreTempCopies();
      if (!DeleteTempCopies())
        services_.prompt->Ask({{}, "Not all temporary files were deleted", PromptButtons::Ok,
                               PromptIcon::Question});
      return false;
    }
    doc->RestoreSavedState(saved);
    tempCopies_.push_back(twin);
  }
  return true;
}

// Copies the twins back over their originals and keeps the list, which DeleteTempCopies empties;
// it must therefore run before that method.
bool CIdeApp::RestoreTempCopies() {
  for (const std::string& twin : tempCopies_) {
    std::string original = OriginalOfTempCopy(twin);
    if (original.empty() || !CopyOverAtomic(twin, original)) continue;
    // The document knows the restored file as its own, so the watcher
    // does not offer to reload it.
    for (CDocument* doc : docManager_.AllDocuments()) {
      if (doc->GetPathName() == original) doc->RememberDiskState();
    }
  }
  return true;
}

bool CIdeApp::DeleteTempCopies() {
  // The twins' removal is the IDE's own change, not one to report.
  if (stopFileWatcher_) stopFileWatcher_();
  bool all = true;
  for (const std::string& twin : tempCopies_) {
    if (unlink(twin.c_str()) != 0) all = false;
  }
  // Emptied even when a removal failed, so the next build starts with a fresh list; the false
  // result is the only trace of a twin left behind.
  tempCopies_.clear();
  return all;
}

// A running build is named ahead of a debug session when both hold. An empty result means that
// neither stands in the way of closing.
std::optional<std::string> CIdeApp::CloseRefusal() const {
  if (services_.project->IsBuildRunning()) return std::string("Can't close while compiling!");
  if (services_.debug->IsDebugSessionActive())
    return std::string("Can't close while debugger is running!");
  return std::nullopt;
}

// The handlers capture `this` and look at the state when they run. That allows registering them in
// the constructor, before the user interface and the recent lists exist, and is why many of them
// check for null.
void CIdeApp::RegisterCommands() {
  CCommandMap& m = commands_;
  m.On(ID_APP_ABOUT, [this](uint32_t) { if (ui_) ui_->ShowAbout(); });
  m.OnUpdate(ID_FILE_SAVE_ALL, [this](CCmdUI& ui) { ui.Enable(docManager_.HasDocuments()); });
  m.On(ID_FILE_OPEN, [this](uint32_t) { OnFileOpen(); });
  m.On(ID_FILE_SAVE_ALL, [this](uint32_t) { OnFileSaveAll(); });
  m.On(ID_WINDOW_CLOSE_ALL, [this](uint32_t) { OnCloseAll(); });
  m.On(ID_FILE_NEW, [this](uint32_t) { OpenDocumentFile({}); });
  m.On(ID_FILE_PRINT_SETUP, [this](uint32_t) { if (ui_) ui_->PrintSetup(); });
  m.OnRange(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE1 + kRecentFiles - 1, [this](uint32_t id) {
    int n = int(id - ID_FILE_MRU_FILE1);
    if (!recentFiles_ || n >= recentFiles_->Count()) return;
    // Copied, because a successful open adds to the recent list while the path is still in use.
    std::string path = (*recentFiles_)[n];
    // A failed open has added nothing, so n still denotes the same entry.
    if (!OpenDocumentFile(path)) recentFiles_->Remove(n);
  });
  m.OnUpdateRange(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE1 + kRecentFiles - 1, [this](CCmdUI& ui) {
    int n = int(ui.id - ID_FILE_MRU_FILE1);
    ui.Enable(recentFiles_ && n < recentFiles_->Count());
    if (recentFiles_ && n < recentFiles_->Count())
      ui.SetText(RecentEntryText(n + 1, recentFiles_->GetDisplayName(n)));
  });
  // Sixteen ids are reserved; those beyond the list's present count do nothing here and are
  // disabled below.
  m.OnRange(ID_FILE_MRU_PROJECT1, ID_FILE_MRU_PROJECT1 + 15, [this](uint32_t id) {
    int n = int(id - ID_FILE_MRU_PROJECT1);
    if (!recentProjects_ || n >= recentProjects_->Count()) return;
    // A copy again, since both Remove and Add change the list the path comes from.
    std::string path = (*recentProjects_)[n];
    if (!services_.project->OpenProject(path)) {
      recentProjects_->Remove(n);
      return;
    }
    recentProjects_->Add(path);
  });
  m.OnUpdateRange(ID_FILE_MRU_PROJECT1, ID_FILE_MRU_PROJECT1 + 15, [this](CCmdUI& ui) {
    int n = int(ui.id - ID_FILE_MRU_PROJECT1);
    bool exists = recentProjects_ && n < recentProjects_->Count();
    if (exists) ui.SetText(RecentEntryText(n + 1, recentProjects_->GetDisplayName(n)));
    // Another project cannot be chosen from the menu while a debug session is active.
    ui.Enable(exists && !services_.debug->IsDebugSessionActive());
  });
}

}  // namespace ide
