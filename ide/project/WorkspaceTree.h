// The workspace tree: the project view's plain core. It holds the project's
// file table (from CWorkspaceTreeCore), the paths of the project's files, the
// tree items (a CTreeItems model the Qt view shows) and the project's paths,
// and carries out opening, saving, creating and closing a project and adding
// and removing its files. It is the IDE's project host.
//
// Paths: the process's current folder is never changed; relative paths are
// taken against the project folder. Files are matched by their normalized
// path (absolute against the project folder, '\' and '/' alike, without
// regard to case), so ".\main.c" and its full path are one file.
//
// What the tree needs of the frame, the application and the dialogs comes
// through IWorkspaceUi; without one, questions go nowhere and nothing is
// chosen.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ide/project/Archive.h"
#include "ide/project/PrjInfo.h"
#include "ide/project/TreeItems.h"
#include "ide/project/WorkspaceTreeCore.h"
#include "ide/shell/core/IProjectHost.h"
#include "ide/shell/core/IPrompt.h"

namespace ide {

// What the New Project dialog gives: the name and the location it formed.
struct NewProjectChoice {
  std::string name, location;
};

class IWorkspaceUi {
 public:
  virtual ~IWorkspaceUi() = default;
  virtual IPrompt& Prompt() = 0;
  // The main frame's title.
  virtual void SetFrameTitle(const std::string& title) = 0;
  // The application's title (the frame's title without a project).
  virtual std::string AppTitle() const = 0;
  // The workspace bar: the tab window (true) or the placeholder (false).
  virtual void ShowProjectTabs(bool show) = 0;
  virtual void AddToRecentProjectList(const std::string& path) = 0;
  // Close All: modified documents are offered for saving, then every
  // document closes.
  virtual void CloseAllDocuments() = 0;
  // Opens a file as a source document.
  virtual void OpenDocument(const std::string& path) = 0;
  virtual bool IsDebugSessionActive() const = 0;
  // The running debug session loads a module's source first.
  virtual void LoadModuleFile(const std::string& path) = 0;
  // A line in the output window's Build tab.
  virtual void WriteBuildLine(const std::string& text) = 0;
  // The environment options' four folders.
  virtual EnvFolders GetEnvFolders() const = 0;
  virtual void SetEnvFolders(const EnvFolders& folders) = 0;
  // The Keil root found at start-up (empty: none) and the running program's
  // folder, with its trailing separator.
  virtual std::string KeilRoot() const = 0;
  virtual std::string ProgramFolder() const = 0;
  // The dialogs: nothing when cancelled.
  virtual std::optional<std::string> ChooseProjectToOpen(const std::string& filter) = 0;
  virtual std::optional<NewProjectChoice> ChooseNewProject() = 0;
  // The dialog opens in startFolder (the project's folder).
  virtual std::vector<std::string> ChooseFilesToAdd(const std::string& filter, const std::string& startFolder) = 0;
  virtual std::optional<std::vector<std::string>> ChooseFilesToRemove(
      const std::vector<std::string>& offered) = 0;
};

// The filters of the dialogs, in the form "Name (*.a;*.b)|*.a;*.b|...||".
extern const char kProjectFileFilter[];  // Open Project
extern const char kAddFilesFilter[];     // Add Files
std::string GetOpenFileFilter();         // the application's File Open
// The same filter as a file dialog of Qt takes it: "Name (*.a *.b);;...";
// "*.*" becomes "*".
std::string DialogFilter(const std::string& filter);

// "The project name must be a file name." for an empty name, "." or ".."
// or a name holding a separator; empty when the name is good.
std::string CheckProjectName(const std::string& name);
// The New Project location: base, a separator unless base ends in one,
// name. Empty when the base is empty.
std::string NewProjectLocation(const std::string& base, const std::string& name);
// The file type of a new file entry by its extension.
int FileTypeOf(const std::string& path);
// The key files are matched by: absolute against folder, '/' separators,
// lexically normal, lower case.
std::string NormalizedPath(const std::string& path, const std::string& folder);

// The New Project dialog without its window: Create is enabled exactly when
// name and location are both non-empty; the location follows the name once
// a base folder was chosen.
struct CNewProjectModel {
  std::string name, location, base;
  bool CreateEnabled() const { return !name.empty() && !location.empty(); }
  void OnNameChange() {
    if (!base.empty()) location = NewProjectLocation(base, name);
  }
  void OnBrowse(const std::string& chosen) {
    base = chosen;
    OnNameChange();
  }
};

// Two 32-bit values with a two-word archive form; nothing else uses it.
struct CNote {
  std::int32_t first = 0, second = 0;
  void Serialize(CArchiveWriter& ar) const;
  bool Serialize(CArchiveReader& ar);
};

class CWorkspaceTree : public CWorkspaceTreeCore, public IProjectHost {
 public:
  static constexpr int kNoItem = CTreeItems::kNone;

  explicit CWorkspaceTree(CPrjInfo& record, IWorkspaceUi* ui = nullptr);
  void SetUi(IWorkspaceUi* ui) { ui_ = ui; }

  // Project operations
  bool OpenProject(const std::string& path) override;
  bool SaveProject() override;
  bool CloseProject() override;
  void ClearProjectRecord();
  bool IsModified() const { return m_bModified; }
  void SetModified(bool value) { m_bModified = value; }
  void SetModified() override { m_bModified = true; }
  void UpdateFrameTitle(bool withProject);
  void SetPathsFromProjectFile(const std::string& path);
  void SetPathsForNewProject(const std::string& location, const std::string& name);
  void SetDefaultGroups();
  void BrowseAndOpenProject();
  void OnNewProject();
  // The given folder is the one a file must lie in to be stored as .\NAME.
  void AddFiles(const std::string& groupName, const std::string& folder);
  void RemoveFiles(const std::string& groupName);

  // Tree operations
  // Each entry's path into the path list and its record; an entry whose
  // handling fails (memory running out) is said once per entry, marks the
  // project modified and the next one is loaded.
  virtual void LoadFileList();
  void RebuildTree();
  void InsertFileItem(const std::string& path, int position, int group);
  bool AddPath(const std::string& path, int group);
  void RemoveFile(const std::string& path);
  void ClearProject();
  int FindGroup(const std::string& name) const;
  int FindEntry(const std::string& path) const;
  // The position of a path in the path list (matched by normalized path), -1 when none.
  int FindPath(const std::string& path) const;
  void OpenItem(int item);
  // The selected item's handlers.
  void OnRemove();
  // Compile of the selected file item: its path and the id of the project
  // record found by the normalized path (-1 when none) go to
  // compileSourceFile, the build commands' entry (set by them).
  void OnCompile();
  std::function<void(const std::string& path, int fileId)> compileSourceFile;
  // The id of the file record whose path is `path` (normalized); -1 when none.
  int FindProjectFileId(const std::string& path) const;
  void Serialize(CArchiveWriter& ar);
  bool Serialize(CArchiveReader& ar);

  // What the frame's commands ask.
  bool IsGroupSelected() const;
  // The path of a file item, empty for any other item.
  std::string ItemPath(int item) const;
  // The file's path made absolute against the project folder.
  std::string AbsolutePath(const std::string& path) const;

  // IProjectHost
  bool IsProjectOpen() const override { return m_bProjectOpen; }
  std::string ProjectPath() const override { return m_strProjectFile; }
  std::string ProjectFolder() const override;
  std::string ProjectName() const override { return m_strProjectName; }
  std::string ObjectsFolder() const override { return m_strObjectsFolder; }
  void SetKeilDirectories(const std::string& keilRoot) override { keilRoot_ = keilRoot; }
  std::string GetOpenFileFilter() const override { return DialogFilter(ide::GetOpenFileFilter()); }
  // The build holder's answer (joined by the builder; none: no build runs).
  bool IsBuildRunning() const override { return buildRunning && buildRunning(); }
  std::function<bool()> buildRunning;
  std::vector<ProjectTreeItem> TreeItems() const override;
  CTreeItems* TreeModel() override { return &items; }
  CPrjInfo* ProjectRecord() override { return m_bProjectOpen ? m_pPrjInfo : nullptr; }
  CProjectToolConsent* ToolConsent() override { return m_bProjectOpen ? &consent : nullptr; }

  CPrjInfo* Record() { return m_pPrjInfo; }
  CTreeItems items;  // the tree control's items

  // Fields
  CPrjInfo* m_pPrjInfo;
  int m_hRoot = kNoItem;                 // the root item
  int m_hGroups[ProjectFileTable::kMaxGroups];  // the group items, by group number - 1
  std::string m_strProjectFile;          // the .uv2
  std::string m_strProjectName;
  std::string m_strObjectsFolder;        // the project folder, "/" and "CObject"
  std::string m_strProjectFolder;        // without trailing separator
  std::vector<std::string> m_paths;      // the project's files, in the order added or loaded
  std::vector<int> m_fileItems;          // the file items, by position in m_paths
  bool m_bProjectOpen = false;
  bool m_bModified = false;
  bool foreignDeclined_ = false;  // the user said No to rewriting a foreign project
  std::string m_strObjectsName = "CObject";

 protected:
  // One entry of LoadFileList.
  virtual void LoadFileEntry(const ProjectFileEntry& entry);

 private:
  void Message(const std::string& text, PromptIcon icon);
  // After the files were read: fills the tree and the record (false when a
  // memory or file failure stopped it, the project then closed and the
  // failure shown).
  bool TakeOpenedProject(const std::string& path);
  IWorkspaceUi* ui_;
  std::string keilRoot_;
};

}  // namespace ide
