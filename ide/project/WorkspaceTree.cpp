// The workspace tree's project operations. Opening reads into a scratch
// table and settings first, so a failed read leaves nothing half-open; a
// failed save is reported and keeps the modified flag; the process's current
// folder is never changed.
#include "ide/project/WorkspaceTree.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>
#include <system_error>

#include "ide/project/PathParts.h"

namespace ide {
namespace {

// Lower case and with its dot, the form that the comparisons below expect.
std::string ExtensionOf(const std::string& path) { return Lower(SplitPath(path).ext); }

// These extensions get the source image in the tree and have their module loaded when opened
// during a debug session.
bool IsSourceExt(const std::string& ext) { return ext == ".c" || ext == ".cpp" || ext == ".a51"; }

std::string FileNameOf(const std::string& path) {
  PathParts p = SplitPath(path);
  return p.name + p.ext;
}

// Only the first %s is replaced and the value goes in as plain text, so a percent sign in a path
// does no harm.
std::string Format1(const std::string& pattern, const std::string& value) {
  std::string out = pattern;
  std::size_t at = out.find("%s");
  if (at != std::string::npos) out.replace(at, 2, value);
  return out;
}

// The path of a file without its extension.
std::string WithoutExtension(const std::string& path) {
  // The parts are joined without a separator, because the folder part carries its own at the end.
  PathParts p = SplitPath(path);
  return p.drive + p.folder + p.name;
}

}  // namespace

const char kProjectFileFilter[] = "Project Files (*.uv2)|*.uv2||";
const char kAddFilesFilter[] =
    "C/C++ Files (*.cpp;*.c;*.h;*.hpp)|*.cpp;*.c; *.h;*.hpp|Assembly Files (*.a51;*.inc)|*.a51;*.inc|"
    "Text Files (*.txt)|*.txt|Listing (*.lst;*.m*)|*.lst; *.m*|Object Files (*.obj)|*.obj|"
    "All Files (*.*)|*.*||";

std::string GetOpenFileFilter() {
  return "C/C++ Files (*.cpp;*.c;*.h;*.hpp)|*.cpp;*.c; *.h;*.hpp|Assembly Files (*.asm;*.inc)|*.asm;*.inc|"
         "Text Files (*.txt)|*.txt|Listing (*.lst;*.m*)|*.lst; *.m*|Object Files (*.obj)|*.obj|"
         "Libraries(*.lib)|*.lib|All Files (*.*)|*.*||";
}

// Turns a list of the form above into Qt's: "Project Files (*.uv2)|*.uv2||" becomes "Project Files
// (*.uv2)", and several entries are joined by two semicolons.
std::string DialogFilter(const std::string& filter) {
  // Pairs of label and patterns, separated by '|'; an empty label ends the list.
  std::vector<std::string> parts;
  std::string cur;
  for (char c : filter) {
    if (c == '|') {
      parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) parts.push_back(cur);
  std::string out;
  // A label without a pattern part behind it is dropped.
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].empty()) break;
    // The label's own pattern list is cut off, since the bracket is built anew from the pattern
    // part.
    std::string label = parts[i].substr(0, parts[i].find('('));
    while (!label.empty() && label.back() == ' ') label.pop_back();
    std::string patterns;
    std::string one;
    // Adds one pattern without its outer blanks, so "*.c; *.h" gives "*.c *.h". The pattern *.*
    // becomes *, which also matches names without a dot.
    auto flush = [&] {
      std::size_t a = one.find_first_not_of(' '), b = one.find_last_not_of(' ');
      if (a != std::string::npos) {
        std::string p = one.substr(a, b - a + 1);
        if (p == "*.*") p = "*";
        patterns += (patterns.empty() ? "" : " ") + p;
      }
      one.clear();
    };
    for (char c : parts[i + 1]) {
      if (c == ';') flush();
      else one += c;
    }
    // The last pattern has no semicolon behind it and is added here.
    flush();
    if (!out.empty()) out += ";;";
    out += label + " (" + patterns + ")";
  }
  return out;
}

// Returns the message to show, or an empty text for a usable name. The name is later joined to the
// location to form the project's paths, so a separator in it would lead to another folder.
std::string CheckProjectName(const std::string& name) {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
      name.find('\\') != std::string::npos)
    return "The project name must be a file name.";
  return {};
}

std::string NewProjectLocation(const std::string& base, const std::string& name) {
  if (base.empty()) return {};
  // The base may end in a separator or not: /home/u and /home/u/ both give /home/u/blink for the
  // name blink.
  return base + (IsSeparator(base.back()) ? "" : "/") + name;
}

int FileTypeOf(const std::string& path) {
  const std::string ext = ExtensionOf(path);
  if (ext == ".cpp" || ext == ".c") return 1;
  if (ext == ".a51") return 2;
  if (ext == ".obj") return 3;
  if (ext == ".lib") return 4;
  if (ext == ".txt") return 5;
  // Headers and unknown extensions share this last type.
  return 6;
}

// Makes a key for comparing paths, not a path to open, as the case is lost. With the folder
// /home/u/p, .\Main.c and /home/u/p/sub/../main.c both give /home/u/p/main.c. The work is done on
// the text alone, so the file need not exist, and two names that differ only in case count as one
// file.
std::string NormalizedPath(const std::string& path, const std::string& folder) {
  std::string p = path;
  for (char& c : p)
    if (c == '\\') c = '/';
  std::filesystem::path fp(p);
  if (fp.is_relative()) {
    std::string f = folder;
    for (char& c : f)
      if (c == '\\') c = '/';
    fp = std::filesystem::path(f) / fp;
  }
  return Lower(fp.lexically_normal().generic_string());
}

// The reader below takes the two values in this same order.
void CNote::Serialize(CArchiveWriter& ar) const {
  ar.WriteDword(static_cast<std::uint32_t>(first));
  ar.WriteDword(static_cast<std::uint32_t>(second));
}

bool CNote::Serialize(CArchiveReader& ar) {
  first = static_cast<std::int32_t>(ar.ReadDword());
  second = static_cast<std::int32_t>(ar.ReadDword());
  // Failure is asked for once, after both reads; the fields are of use only when this is true.
  return !ar.Failed();
}

// Keeps the address of the record, which must therefore outlive the tree. `ui` may be null. The
// hook captures `this`, so the object must stay where it was built.
CWorkspaceTree::CWorkspaceTree(CPrjInfo& record, IWorkspaceUi* ui) : m_pPrjInfo(&record), ui_(ui) {
  for (int& g : m_hGroups) g = kNoItem;
  // Collapsing or expanding a group changes its image; the root keeps its own.
  items.onExpanded = [this](int id) {
    if (items.Parent(id) == CTreeItems::kNone) return;
    const TreeItem* item = items.Get(id);
    if (item) items.SetImage(id, item->expanded ? kImageGroupOpen : kImageGroupClosed);
  };
}

void CWorkspaceTree::Message(const std::string& text, PromptIcon icon) {
  if (ui_) ui_->Prompt().Ask({{}, text, PromptButtons::Ok, icon});
}

// Empty while no project is open, although the member keeps the last folder after a close.
std::string CWorkspaceTree::ProjectFolder() const {
  return m_bProjectOpen ? m_strProjectFolder : std::string();
}

// Unlike `NormalizedPath` this keeps the case, so the result can be used to open the file. Without
// a project folder a relative path stays relative.
std::string CWorkspaceTree::AbsolutePath(const std::string& path) const {
  std::string p = path;
  for (char& c : p)
    if (c == '\\') c = '/';
  std::filesystem::path fp(p);
  if (fp.is_relative() && !m_strProjectFolder.empty()) fp = std::filesystem::path(m_strProjectFolder) / fp;
  return fp.lexically_normal().string();
}

// --- Project operations ---------------------------------------------------

bool CWorkspaceTree::OpenProject(const std::string& path) {
  // The open project is closed before the new one is read. A Cancel or a failed save stops here
  // with it still open, but a read that fails later leaves no project open.
  if (m_bProjectOpen && !CloseProject()) return false;
  // The files are read into a scratch table and settings: a failed read
  // changes nothing.
  CWorkspaceTreeCore scratch;
  CCommonPrjSettings settings = m_pPrjInfo->settings;
  settings.Reset();
  std::string message;
  struct stat st {};
  bool ok = false;
  if (stat(path.c_str(), &st) != 0) {
    message = std::strerror(errno);
  } else if (!S_ISREG(st.st_mode)) {
    message = "not a file";
  } else {
    ok = scratch.ReadProjectFiles(path, settings, message) != 0;
    struct stat opt {};
    // Only a missing .opt leads to this second attempt; when the file is there, the failure of the
    // first read stands.
    if (!ok && stat(SiblingPath(path, ".opt").c_str(), &opt) != 0) {
      // A project file without its .opt: the tree from the .uv2, the
      // settings of a new project.
      std::string text;
      ok = ReadProjectText(path, true, text, message) &&
           scratch.ReadProjectTexts(text, "", std::nullopt, ProjectFolderOf(path), settings, message) != 0;
      if (ok) {
        // The table and the foreign flag just read are set aside and put back, so that they win
        // over the defaults of a new project.
        const ProjectFileTable read = scratch.table;
        const bool wasForeign = scratch.foreign;
        scratch.SetNewProjectDefaults(SplitPath(path).name, settings, !keilRoot_.empty());
        scratch.table = read;
        scratch.foreign = wasForeign;
      }
    }
  }
  if (!ok) {
    Message("Failed to open " + path + "\n" + message, PromptIcon::Warning);
    return false;
  }
  // The members take over the scratch values only from here on, after the read has succeeded.
  table = std::move(scratch.table);
  consent = std::move(scratch.consent);
  foreign = scratch.foreign;
  // A No given for the previous project does not count for this one.
  foreignDeclined_ = false;
  // Read, but not whole (a damaged .sdcc): said at once.
  if (!message.empty()) Message(message, PromptIcon::Warning);
  m_pPrjInfo->Clear();
  m_pPrjInfo->settings = settings;
  // Empties the path list and the tree but leaves `table`, from which `TakeOpenedProject` fills
  // them again.
  ClearProject();
  return TakeOpenedProject(path);
}

bool CWorkspaceTree::TakeOpenedProject(const std::string& path) {
  // A failure from here on closes the project again; running out of memory
  // and file-system failures are shown and answer false, anything else
  // passes on.
  auto closeAgain = [this] {
    // Drops the half-open project without a question: nothing in it was changed by the user. The
    // flags go first, so `ProjectFolder` is empty at once.
    m_bProjectOpen = false;
    m_bModified = false;
    ClearProject();
    UpdateFrameTitle(false);
  };
  try {
    // Made absolute here, so the stored paths do not depend on the process's current folder later.
    const std::string full = std::filesystem::absolute(path).lexically_normal().string();
    // Must come before `LoadFileList`, which resolves relative entries against the project folder
    // set here.
    SetPathsFromProjectFile(full);
    // Cleared so that the flag, read again after `LoadFileList`, tells only whether an entry
    // failed.
    m_bModified = false;
    LoadFileList();
    const bool entryFailed = m_bModified;
    RebuildTree();
    m_bProjectOpen = true;
    // An entry that could not be loaded keeps the project marked modified.
    m_bModified = entryFailed;
    // A project without an output name gets its own name; this alone does not mark it modified.
    if (m_pPrjInfo->settings.sdccOutputName.empty()) m_pPrjInfo->settings.sdccOutputName = m_strProjectName;
    UpdateFrameTitle(true);
    if (ui_) {
      ui_->AddToRecentProjectList(full);
      ui_->ShowProjectTabs(true);
    }
    return true;
  } catch (const std::bad_alloc&) {
    // The project is closed before the message is shown, so the prompt never stands over a
    // half-open one.
    closeAgain();
    Message("Out of memory.", PromptIcon::Warning);
  } catch (const std::system_error& e) {
    closeAgain();
    Message(e.what(), PromptIcon::Warning);
  } catch (...) {
    closeAgain();
    throw;
  }
  return false;
}

// Answers true when the caller may go on. On false the modified flag is left as it was, so unsaved
// changes are still known.
bool CWorkspaceTree::SaveProject() {
  if (m_strProjectFile.empty()) return false;
  // A project file this IDE did not write (or a damaged .sdcc) is rewritten
  // only when the user agrees; after a No nothing is asked or written again
  // until the project changes.
  if (foreign) {
    // A declined project without new changes counts as handled, so the caller goes on and nothing
    // is written.
    if (foreignDeclined_ && !m_bModified) return true;
    // Lists the copies for the question: blink.uv2.bak and blink.opt.bak, and with an .sdcc beside
    // the project also blink.sdcc.bak.
    std::string kept = m_strProjectFile + ".bak";
    const std::string sdcc = SiblingPath(m_strProjectFile, ".sdcc");
    if (::access(sdcc.c_str(), F_OK) == 0) kept += ", " + SiblingPath(m_strProjectFile, ".opt") + ".bak and " + sdcc + ".bak";
    else kept += " and " + SiblingPath(m_strProjectFile, ".opt") + ".bak";
    const std::string text = "The project " + m_strProjectFile +
                             " holds lines or settings this IDE does not write back: saving rewrites its files "
                             "in this IDE's form (the old files are kept as " + kept + ").\nSave the project?";
    const PromptAnswer a =
        ui_ ? ui_->Prompt().Ask({{}, text, PromptButtons::YesNo, PromptIcon::Question}) : PromptAnswer::No;
    if (a != PromptAnswer::Yes) {
      foreignDeclined_ = true;
      return false;
    }
  }
  EnvFolders env = ui_ ? ui_->GetEnvFolders() : EnvFolders{};
  std::string message;
  // `message` serves both outcomes: the reason after a failure, a note for the Build tab after a
  // success.
  if (!WriteProjectFiles(m_strProjectFile, m_pPrjInfo->settings, env, message)) {
    Message("Cannot save the project " + m_strProjectFile + ": " + message, PromptIcon::Warning);
    return false;
  }
  // A foreign project's old pair was copied aside: the Build tab says where.
  if (!message.empty() && ui_) ui_->WriteBuildLine(message);
  m_bModified = false;
  return true;
}

// Answers false when the project stays open. Callers that open or create another project must stop
// then.
bool CWorkspaceTree::CloseProject() {
  // Without a user interface there is no question and unsaved changes are dropped.
  if (m_bModified && ui_) {
    PromptAnswer a = ui_->Prompt().Ask({{}, Format1("Save changes to %s ?", m_strProjectFile),
                                        PromptButtons::YesNoCancel, PromptIcon::Question});
    if (a == PromptAnswer::Cancel) return false;
    // A save that fails, or that the user declines at the question about a foreign project, keeps
    // the project open, so the changes are not lost. A No falls through and discards them.
    if (a == PromptAnswer::Yes && !SaveProject()) return false;
  }
  m_bProjectOpen = false;
  m_bModified = false;
  ClearProject();
  if (ui_) {
    ui_->CloseAllDocuments();
    ui_->ShowProjectTabs(false);
  }
  UpdateFrameTitle(false);
  return true;
}

void CWorkspaceTree::ClearProjectRecord() {
  m_pPrjInfo->Clear();
  m_pPrjInfo->settings.Reset();
}

void CWorkspaceTree::UpdateFrameTitle(bool withProject) {
  if (!ui_) return;
  const std::string title = ui_->AppTitle();
  ui_->SetFrameTitle(withProject ? m_strProjectName + " - " + title : title);
}

// Derives every project path from the project file. For /home/u/p/blink.uv2 the name is blink, the
// folder /home/u/p, the hex file /home/u/p/blink.hex and the map file /home/u/p/blink.m51.
// `SetPathsForNewProject` sets the same values from a location and a name, so a path added here
// belongs there too.
void CWorkspaceTree::SetPathsFromProjectFile(const std::string& path) {
  m_strProjectFile = path;
  m_pPrjInfo->SetProjectPath(path);
  PathParts p = SplitPath(path);
  m_strProjectName = p.name;
  std::string folder = p.drive + p.folder;
  // Built before the trailing separator is taken off the folder, as the name is appended directly.
  m_strObjectsFolder = folder + m_strObjectsName;
  while (folder.size() > 1 && IsSeparator(folder.back())) folder.pop_back();
  m_strProjectFolder = folder;
  m_pPrjInfo->SetProjectFolder(folder);
  const std::string base = WithoutExtension(path);
  m_pPrjInfo->SetHexFile(base + ".hex");
  m_pPrjInfo->SetOutputFile(base);
  m_pPrjInfo->SetMapFile(base + ".m51");
  m_pPrjInfo->SetSdccFiles(base + ".");
  m_pPrjInfo->SetProjectName(m_strProjectName);
  m_pPrjInfo->SetProjectFileName(m_strProjectName, "uv2");
}

void CWorkspaceTree::SetPathsForNewProject(const std::string& location, const std::string& name) {
  std::string folder = location;
  while (folder.size() > 1 && IsSeparator(folder.back())) folder.pop_back();
  m_strProjectFolder = folder;
  m_pPrjInfo->SetProjectFolder(folder);
  // Adds the separator that was stripped above, except for the root folder, which still ends in
  // one.
  const std::string b = folder + (!folder.empty() && IsSeparator(folder.back()) ? "" : "/");
  m_strObjectsFolder = b + m_strObjectsName;
  m_pPrjInfo->SetOutputFile(b + name);
  m_pPrjInfo->SetHexFile(b + name + ".hex");
  m_pPrjInfo->SetMapFile(b + name + ".m51");
  m_pPrjInfo->SetSdccFiles(b + name + ".");
  m_strProjectFile = b + name + ".uv2";
  m_pPrjInfo->SetProjectPath(m_strProjectFile);
  m_strProjectName = name;
  m_pPrjInfo->SetProjectFileName(name, "uv2");
  m_pPrjInfo->SetProjectName(name);
}

void CWorkspaceTree::SetDefaultGroups() { table.groups = {"Source Files", "Header Files"}; }

void CWorkspaceTree::BrowseAndOpenProject() {
  if (!ui_) return;
  // No path means the user chose none, and the open project stays as it is.
  if (auto path = ui_->ChooseProjectToOpen(kProjectFileFilter)) OpenProject(*path);
}

void CWorkspaceTree::OnNewProject() {
  if (!ui_) return;
  std::optional<NewProjectChoice> choice = ui_->ChooseNewProject();
  if (!choice) return;
  // The name is checked before the open project is closed, so a bad name costs the user nothing.
  if (std::string bad = CheckProjectName(choice->name); !bad.empty()) {
    Message(bad, PromptIcon::Warning);
    return;
  }
  if (m_bProjectOpen && !CloseProject()) return;
  const std::string& location = choice->location;
  SetPathsForNewProject(location, choice->name);
  const std::string keil = ui_->KeilRoot();
  if (!keil.empty()) {
    const std::string program = ui_->ProgramFolder();
    EnvFolders env;
    env.m_strBinaries = keil + "/C51/BIN";
    // The program folder is joined directly, so it must end in a separator.
    env.m_strInclude = program + "../INC";
    env.m_strLibs = keil + "/C51/LIB;" + program + "../LIB";
    ui_->SetEnvFolders(env);
  }
  // `mkdir` creates only the last folder of the path and fails when it exists, so a new project is
  // not laid over an existing folder.
  if (::mkdir(location.c_str(), 0777) != 0) {
    // The system's reason on a second line: the folder exists, its parent is missing or is a file.
    const std::string why = std::strerror(errno);
    std::string text = "Directory %1 cannot be created!";
    text.replace(text.find("%1"), 2, location);
    Message(text + "\n" + why, PromptIcon::Warning);
    return;
  }
  m_pPrjInfo->files.clear();
  m_pPrjInfo->headers.clear();
  m_pPrjInfo->textFiles.clear();
  m_pPrjInfo->libraries.clear();
  m_pPrjInfo->relocatables.clear();
  m_bProjectOpen = true;
  // Set before the save below: if that fails, the project stays open and modified, and closing it
  // asks again.
  m_bModified = true;
  table = ProjectFileTable();
  // A project made here is not foreign, so the save below does not ask for leave to rewrite it.
  foreign = false;
  // The defaults come before the target name and the groups, so that the values set below stand.
  SetNewProjectDefaults(choice->name, m_pPrjInfo->settings, !keil.empty());
  consent = CProjectToolConsent();
  consent.answer = CProjectToolConsent::Answer::Accepted;  // the user made it here
  if (m_pPrjInfo->settings.sdccOutputName.empty()) m_pPrjInfo->settings.sdccOutputName = choice->name;
  table.targetName = choice->name;
  SetDefaultGroups();
  m_paths.clear();
  // The tree takes its root text and groups from `table`, so these are set first.
  RebuildTree();
  UpdateFrameTitle(true);
  SaveProject();
  ui_->AddToRecentProjectList(m_strProjectFile);
  ui_->ShowProjectTabs(true);
}

// Adds the chosen files one by one to the path list and tree, the record and the table. Files
// added before a stop at the limit stay in the project.
void CWorkspaceTree::AddFiles(const std::string& groupName, const std::string& folder) {
  if (!ui_) return;
  // The dialog opens in the project's folder (the process's current folder
  // is never the project's).
  std::vector<std::string> chosen = ui_->ChooseFilesToAdd(kAddFilesFilter, m_strProjectFolder);
  // Files lying directly in this folder are written to the table in their short form, see the end
  // of the loop.
  const std::string folderKey = NormalizedPath(folder, m_strProjectFolder);
  for (const std::string& file : chosen) {
    if (table.entries.size() >= ProjectFileTable::kMaxEntries) {
      Message("Cannot add more files! File limit is reached.", PromptIcon::Warning);
      return;
    }
    int group = FindGroup(groupName);
    // Without the group there is no place for any of the files, so the whole call ends.
    if (group == 0) return;
    const std::string full = AbsolutePath(file);
    // A file deleted since it was chosen is not added.
    struct stat st {};
    const bool found = stat(full.c_str(), &st) == 0;
    if (!found || !S_ISREG(st.st_mode)) {
      Message("Cannot add " + full + ": " + (found ? "not a file" : std::strerror(errno)), PromptIcon::Warning);
      continue;
    }
    // A path the tree holds already adds nothing anywhere.
    if (!AddPath(full, group)) continue;
    // Every file gets a record: the builder takes its inputs (sources,
    // libraries, objects) from the record's list.
    m_pPrjInfo->AddFile(full);
    const std::string ext = ExtensionOf(full);
    // `RemoveFile` chooses the side list by the same extensions; change both together. Sources
    // have no side list and live only in the record's file list.
    if (ext == ".h" || ext == ".hpp" || ext == ".inc") {
      m_pPrjInfo->headers.push_back(full);
    } else if (ext == ".rel") {
      m_pPrjInfo->relocatables.push_back(full);
    } else if (ext == ".lib") {
      m_pPrjInfo->libraries.push_back(full);
    } else if (ext == ".txt") {
      m_pPrjInfo->textFiles.push_back(full);
    }
    PathParts p = SplitPath(full);
    std::string fileFolder = p.drive + p.folder;
    while (fileFolder.size() > 1 && IsSeparator(fileFolder.back())) fileFolder.pop_back();
    const bool inFolder = NormalizedPath(fileFolder, m_strProjectFolder) == folderKey;
    // When `folder` is the project folder /home/u/p, /home/u/p/main.c is stored as .\main.c and
    // /home/u/lib/x.c in full. The path list holds the full path in both cases, which is why
    // `FindEntry` compares normalized paths.
    table.entries.push_back({group, FileTypeOf(full), inFolder ? ".\\" + p.name + p.ext : full});
  }
}

void CWorkspaceTree::RemoveFiles(const std::string& groupName) {
  if (!ui_) return;
  int group = FindGroup(groupName);
  if (group == 0) return;
  if (m_paths.empty()) {
    Message("No files in the project!", PromptIcon::Warning);
    return;
  }
  std::vector<std::string> offered;
  // The paths are offered as the table spells them; normalizing finds the entry again whatever the
  // spelling.
  for (const ProjectFileEntry& e : table.entries)
    if (e.group == group) offered.push_back(e.path);
  std::optional<std::vector<std::string>> chosen = ui_->ChooseFilesToRemove(offered);
  if (!chosen) return;
  for (const std::string& path : *chosen) {
    int index = FindEntry(path);
    if (index < 0) continue;
    // The last entry fills the gap, so removal changes the table's order while the path list keeps
    // its own. An index from `FindEntry` is therefore good only until the next removal.
    table.entries[index] = table.entries.back();
    table.entries.pop_back();
    RemoveFile(path);
  }
}

// --- Tree operations ------------------------------------------------------

void CWorkspaceTree::LoadFileList() {
  for (const ProjectFileEntry& e : table.entries) {
    // Caught for each entry, so one that fails does not stop the rest. The modified flag is the
    // only sign of it and is read by `TakeOpenedProject`.
    try {
      LoadFileEntry(e);
    } catch (const std::exception&) {
      Message("Memory resources are low. Cannot open the workspace!", PromptIcon::None);
      m_bModified = true;
    }
  }
}

void CWorkspaceTree::LoadFileEntry(const ProjectFileEntry& entry) {
  // The path list keeps the entry's own spelling and the record gets the absolute path. The path
  // goes in first, so an entry whose record fails still shows in the tree.
  m_paths.push_back(entry.path);
  m_pPrjInfo->AddFile(AbsolutePath(entry.path));
}

// Builds the whole tree anew from `table` and `m_paths`, which must be filled before.
void CWorkspaceTree::RebuildTree() {
  items.enabled = true;
  items.DeleteAll();
  // The old handles name items just deleted, so all are reset, including those of groups that no
  // longer exist.
  for (int& g : m_hGroups) g = kNoItem;
  m_hRoot = items.Insert(CTreeItems::kNone, table.targetName + " files", kImageRoot);
  items.SetBold(m_hRoot, true);
  // Groups beyond the handle array's limit get no item, and neither do their files.
  for (std::size_t g = 0; g < table.groups.size() && g < ProjectFileTable::kMaxGroups; ++g)
    m_hGroups[g] = items.Insert(m_hRoot, table.groups[g], kImageGroupClosed);
  m_fileItems.clear();
  for (std::size_t i = 0; i < m_paths.size(); ++i) {
    // The entry of the path gives the group (after removals the two lists
    // differ in order).
    int entry = FindEntry(m_paths[i]);
    // A path without an entry gets group 0, for which `InsertFileItem` makes no item but still
    // reserves the position.
    InsertFileItem(m_paths[i], static_cast<int>(i), entry >= 0 ? table.entries[entry].group : 0);
  }
}

// `position` is the index in `m_paths`; `m_fileItems` runs parallel to it, and kNoItem marks a
// path that is not shown.
void CWorkspaceTree::InsertFileItem(const std::string& path, int position, int group) {
  if (position < 0) return;
  // Done before the checks below, so the two lists stay parallel even when no item is made.
  if (static_cast<int>(m_fileItems.size()) <= position) m_fileItems.resize(position + 1, kNoItem);
  if (group < 1 || group > static_cast<int>(ProjectFileTable::kMaxGroups)) return;
  // Groups count from 1, so group 1 has its handle at index 0.
  int groupItem = m_hGroups[group - 1];
  if (groupItem == kNoItem) return;
  int image = IsSourceExt(ExtensionOf(path)) ? kImageSource : kImageOtherFile;
  int id = items.Insert(groupItem, FileNameOf(path), image, true);
  const TreeItem* g = items.Get(groupItem);
  if (g && g->expanded) items.SetImage(groupItem, kImageGroupOpen);
  m_fileItems[position] = id;
}

// Gives the first position whose normalized path is the same, or -1.
int CWorkspaceTree::FindPath(const std::string& path) const {
  const std::string key = NormalizedPath(path, m_strProjectFolder);
  for (std::size_t i = 0; i < m_paths.size(); ++i)
    if (NormalizedPath(m_paths[i], m_strProjectFolder) == key) return static_cast<int>(i);
  return -1;
}

// Changes only the path list, the tree and the modified flag; the table and the record are left to
// the caller.
bool CWorkspaceTree::AddPath(const std::string& path, int group) {
  if (FindPath(path) >= 0) return false;
  m_paths.push_back(path);
  // The path was just pushed, so its position is the last one.
  InsertFileItem(path, static_cast<int>(m_paths.size()) - 1, group);
  m_bModified = true;
  return true;
}

// Takes a file out of the record, the path list and the tree. The callers remove its table entry
// themselves, before this call.
void CWorkspaceTree::RemoveFile(const std::string& path) {
  const std::string key = NormalizedPath(path, m_strProjectFolder);
  auto same = [&](const std::string& p) { return NormalizedPath(p, m_strProjectFolder) == key; };
  auto eraseFirst = [&](std::vector<std::string>& list) {
    for (auto it = list.begin(); it != list.end(); ++it) {
      if (same(*it)) {
        list.erase(it);
        return;
      }
    }
  };
  const std::string ext = ExtensionOf(path);
  if (ext == ".h" || ext == ".hpp" || ext == ".inc") {
    eraseFirst(m_pPrjInfo->headers);
  } else if (ext == ".rel") {
    eraseFirst(m_pPrjInfo->relocatables);
  } else if (ext == ".lib") {
    eraseFirst(m_pPrjInfo->libraries);
  } else if (ext == ".txt") {
    eraseFirst(m_pPrjInfo->textFiles);
  }
  auto& files = m_pPrjInfo->files;
  for (auto it = files.begin(); it != files.end(); ++it) {
    if (same(it->GetPath())) {
      // The loop must end here, as `erase` makes the iterator invalid.
      files.erase(it);
      break;
    }
  }
  int at = FindPath(path);
  if (at < 0) return;
  // The handle is read before the two erasures, which take out the same position in both lists to
  // keep them parallel.
  int item = at < static_cast<int>(m_fileItems.size()) ? m_fileItems[at] : kNoItem;
  m_paths.erase(m_paths.begin() + at);
  if (at < static_cast<int>(m_fileItems.size())) m_fileItems.erase(m_fileItems.begin() + at);
  if (item != kNoItem) {
    // The group is asked for before the item is deleted; afterwards its parent could not be found.
    int group = items.Parent(item);
    items.Delete(item);
    if (group != kNoItem && !items.HasChildren(group)) {
      // An emptied group is collapsed. For one already collapsed this call does nothing, so the
      // closed image is set separately.
      items.SetExpanded(group, false);
      items.SetImage(group, kImageGroupClosed);
    }
  }
  m_bModified = true;
}

// Empties the lists and the tree and turns its input off until `RebuildTree` turns it on. The
// table, the settings and the project's paths stay.
void CWorkspaceTree::ClearProject() {
  m_paths.clear();
  m_fileItems.clear();
  m_pPrjInfo->files.clear();
  m_pPrjInfo->headers.clear();
  m_pPrjInfo->textFiles.clear();
  m_pPrjInfo->libraries.clear();
  m_pPrjInfo->relocatables.clear();
  items.DeleteAll();
  m_hRoot = kNoItem;
  for (int& g : m_hGroups) g = kNoItem;
  items.enabled = false;
}

// Counts from 1, the numbering of the table's entries, with 0 for no such group. With the default
// groups, "header files" gives 2.
int CWorkspaceTree::FindGroup(const std::string& name) const {
  for (std::size_t g = 0; g < table.groups.size(); ++g)
    if (EqualNoCase(table.groups[g], name)) return static_cast<int>(g) + 1;
  return 0;
}

// Gives an index into the table, not into `m_paths`; the two can differ in order.
int CWorkspaceTree::FindEntry(const std::string& path) const {
  const std::string key = NormalizedPath(path, m_strProjectFolder);
  for (std::size_t i = 0; i < table.entries.size(); ++i)
    if (NormalizedPath(table.entries[i].path, m_strProjectFolder) == key) return static_cast<int>(i);
  return -1;
}

std::string CWorkspaceTree::ItemPath(int item) const {
  // Paths without an item hold kNoItem in `m_fileItems`, so an empty selection would otherwise
  // match the first of them.
  if (item == kNoItem) return {};
  for (std::size_t i = 0; i < m_fileItems.size() && i < m_paths.size(); ++i)
    if (m_fileItems[i] == item) return m_paths[i];
  // The root and the groups end here with an empty path, by which the callers know that no file is
  // selected.
  return {};
}

void CWorkspaceTree::OpenItem(int item) {
  std::string path = ItemPath(item);
  if (path.empty() || !ui_) return;
  const std::string ext = ExtensionOf(path);
  static const char* const kOpened[] = {".inc", ".cpp", ".hpp", ".a51", ".h", ".c", ".txt"};
  bool opens = false;
  for (const char* e : kOpened) opens = opens || ext == e;
  // Other kinds, such as .lst or .obj, do nothing.
  if (!opens) return;
  const std::string full = AbsolutePath(path);
  // In a debug session the module of a source file is loaded before its document opens.
  if (ui_->IsDebugSessionActive() && IsSourceExt(ext)) ui_->LoadModuleFile(full);
  ui_->OpenDocument(full);
}

void CWorkspaceTree::OnRemove() {
  std::string path = ItemPath(items.selected);
  if (path.empty()) return;
  int index = FindEntry(path);
  if (index < 0) return;
  // `path` is a copy, so it stays valid for `RemoveFile` when the table entry is gone.
  table.entries[index] = table.entries.back();
  table.entries.pop_back();
  RemoveFile(path);
}

void CWorkspaceTree::OnCompile() {
  std::string path = ItemPath(items.selected);
  if (path.empty() || !compileSourceFile) return;
  // The hook gets an absolute path, since the list may hold a short one such as .\main.c. The id
  // is -1 when the record has no compilable match.
  compileSourceFile(AbsolutePath(path), FindProjectFileId(path));
}

int CWorkspaceTree::FindProjectFileId(const std::string& path) const {
  const std::string key = NormalizedPath(path, m_strProjectFolder);
  // Files of the kind kOtherFile are passed over, so they give -1 even when the record holds them.
  for (const CFileInfo& f : m_pPrjInfo->files)
    if (f.GetKind() != kOtherFile && NormalizedPath(f.GetPath(), m_strProjectFolder) == key) return f.GetId();
  return -1;
}

bool CWorkspaceTree::IsGroupSelected() const {
  int s = items.selected;
  // Groups are the direct children of the root; a file's parent is its group, so it does not pass.
  return s != kNoItem && m_hRoot != kNoItem && s != m_hRoot && items.Parent(s) == m_hRoot;
}

// Only the record is written; the reader below derives the path list from it.
void CWorkspaceTree::Serialize(CArchiveWriter& ar) { m_pPrjInfo->Serialize(ar); }

bool CWorkspaceTree::Serialize(CArchiveReader& ar) {
  if (!m_pPrjInfo->Serialize(ar)) return false;
  // Appends to `m_paths`, so the list should be empty before the call. The tree is not rebuilt
  // here.
  for (const CFileInfo& f : m_pPrjInfo->files) m_paths.push_back(f.GetPath());
  // The side lists name files the record's list holds already.
  for (auto* list : {&m_pPrjInfo->headers, &m_pPrjInfo->relocatables, &m_pPrjInfo->libraries,
                     &m_pPrjInfo->textFiles})
    for (const std::string& path : *list)
      if (FindPath(path) < 0) m_paths.push_back(path);
  return true;
}

std::vector<ProjectTreeItem> CWorkspaceTree::TreeItems() const {
  // Depth first with a work stack, parents before children.
  std::vector<ProjectTreeItem> out;
  std::vector<std::pair<int, int>> work;
  // Pushed in reverse, since the stack hands out the last one first; the items thus come out in
  // display order.
  for (auto it = items.TopLevel().rbegin(); it != items.TopLevel().rend(); ++it) work.push_back({*it, 0});
  while (!work.empty()) {
    // Taken by value, because the next line removes the element.
    auto [id, depth] = work.back();
    work.pop_back();
    const TreeItem* item = items.Get(id);
    if (!item) continue;
    // The depth alone gives the kind, so the result reads root, first group, its files, second
    // group and so on.
    ProjectTreeItem::Kind kind = depth == 0   ? ProjectTreeItem::Kind::Root
                                 : depth == 1 ? ProjectTreeItem::Kind::Group
                                              : ProjectTreeItem::Kind::File;
    out.push_back({kind, item->text, depth});
    for (auto c = item->children.rbegin(); c != item->children.rend(); ++c) work.push_back({*c, depth + 1});
  }
  return out;
}

}  // namespace ide
