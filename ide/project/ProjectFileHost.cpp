// The shell's project host: the tree of a µVision2 project file, read by
// the project file reader.
#include "ide/project/ProjectFileHost.h"

#include "ide/project/WorkspaceTreeCore.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace ide {

// Opens a project file, builds the flat list of tree items for the shell and keeps the settings
// record that goes with it. OpenProject reads the text through ReadProjectTree for the tree, then
// sets path_ and lets ReadRecord read the same path again, this time with the files beside it. A
// refused text ends the opening before a member changes, so a project open until then stays.
// CloseProject resets the project's members but keeps the Keil root and the build query.
bool ReadProjectTree(const std::string& text, const std::string& fallbackName,
                     std::vector<ProjectTreeItem>& items) {
  // The project file reader gives the table; the options it also reads are
  // not needed for the tree.
  CWorkspaceTreeCore tree;
  CCommonPrjSettings settings;
  std::string message;
  if (!tree.ReadProjectTexts(text, "", std::nullopt, "", settings, message)) return false;
  const ProjectFileTable& table = tree.table;
  items.clear();
  items.push_back({ProjectTreeItem::Kind::Root, table.targetName.empty() ? fallbackName : table.targetName, 0});
  for (std::size_t g = 0; g < table.groups.size(); ++g) {
    items.push_back({ProjectTreeItem::Kind::Group, table.groups[g], 1});
    // A file of a group the file does not name shows nowhere.
    for (const ProjectFileEntry& e : table.entries) {
      // Entries number their groups from 1, the table's vector from 0: an entry with group 2
      // belongs under groups[1].
      if (e.group != static_cast<int>(g) + 1) continue;
      std::string path = e.path;
      // On POSIX a backslash is no path separator: without this, ".\src\a.c" would be shown whole
      // instead of as "a.c".
      for (char& c : path)
        if (c == '\\') c = '/';
      items.push_back({ProjectTreeItem::Kind::File, std::filesystem::path(path).filename().string(), 2});
    }
  }
  return true;
}

bool CProjectFileHost::OpenProject(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  std::vector<ProjectTreeItem> items;
  if (!in || !ReadProjectTree(text.str(), std::filesystem::path(path).stem().string(), items))
    return false;
  open_ = true;
  path_ = std::filesystem::absolute(path).lexically_normal().string();
  items_ = std::move(items);
  ReadRecord();
  return true;
}

void CProjectFileHost::ReadRecord() {
  record_ = CPrjInfo();
  tree_ = CWorkspaceTreeCore();
  modified_ = false;
  std::filesystem::path p(path_);
  const std::string stem = p.stem().string();
  record_.SetProjectFolder(p.parent_path().string());
  record_.SetProjectPath(path_);
  record_.SetProjectFileName(stem, "uv2");
  record_.SetProjectName(stem);
  std::string message;
  // A failure here does not undo the opening: with the .opt missing, say, the tree is still shown
  // and the record takes defaults.
  if (!tree_.ReadProjectFiles(path_, record_.settings, message))
    tree_.SetNewProjectDefaults(stem, record_.settings, !keilRoot_.empty());
  if (record_.settings.sdccOutputName.empty()) record_.settings.sdccOutputName = stem;
}

void CProjectFileHost::CloseProject() {
  open_ = false;
  path_.clear();
  items_.clear();
  record_ = CPrjInfo();
  tree_ = CWorkspaceTreeCore();
  modified_ = false;
}

std::string CProjectFileHost::ProjectFolder() const {
  if (!open_) return {};
  return std::filesystem::path(path_).parent_path().string() + "/";
}

std::string CProjectFileHost::GetOpenFileFilter() const {
  return "Sources (*.c *.cpp *.h *.a51 *.asm);;Projects (*.uv2 *.prj);;All files (*)";
}

}  // namespace ide
