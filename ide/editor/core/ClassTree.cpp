/*
 * Flattens the classes of a list of browse files into rows, where a member row refers to its class
 * row by index. Load reads each file and drops repeated classes, sorts what is left and then emits
 * the rows; between these stages it passes pointers into the readers' records, so the readers must
 * live until the last row is made. Rows keep file names as the browse files wrote them.
 * ResolveDefinitionFile turns such a name into an existing path, trying the project folder before
 * the browse folder.
 */
#include "ide/editor/core/ClassTree.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <tuple>

#include "ide/shell/core/IdeApp.h"

namespace {

bool IsFile(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// info points into the multimap of one of Load's readers. Multimap nodes stay put, and the vector
// of readers gets its full size at once, so the pointer holds until Load returns.
struct LoadedClass {
  const CClassInfo* info;
  std::string folder;
};

}  // namespace

std::vector<std::string> CClassBrowseSet::Load(const std::vector<std::string>& paths) {
  std::vector<std::string> messages;
  items_.clear();
  // A reader per file, so that a malformed file stops only itself; the
  // classes are merged by the reader's own rule (one record per key, file
  // and line), so a header's class read from two sources is one row.
  std::vector<ClassInfoReader> readers(paths.size());
  std::vector<LoadedClass> classes;
  std::set<std::tuple<std::string, std::string, int32_t>> seen;
  for (size_t i = 0; i < paths.size(); ++i) {
    std::string message;
    // A malformed file keeps what was stored before the fault; the class it
    // was in the middle of is not completed.
    if (ReadClassBrowseFile(paths[i], readers[i], message)) readers[i].Finish();
    else messages.push_back(message);
    // A class found in several files keeps the folder of the first path that supplied it, since
    // later copies fail the seen test.
    const std::string folder = std::filesystem::path(paths[i]).parent_path().string();
    for (const auto& [key, info] : readers[i].Classes())
      if (seen.emplace(info.key, info.file, info.line).second) classes.push_back({&info, folder});
  }
  // Names that differ only in case, such as "Foo" and "foo", tie here and are ordered by key, file
  // and line, which are unique together after the seen test.
  std::stable_sort(classes.begin(), classes.end(), [](const LoadedClass& a, const LoadedClass& b) {
    const int byName = strcasecmp(a.info->name.c_str(), b.info->name.c_str());
    if (byName != 0) return byName < 0;
    return std::tie(a.info->key, a.info->file, a.info->line) < std::tie(b.info->key, b.info->file, b.info->line);
  });
  for (const LoadedClass& loaded : classes) {
    const CClassInfo& info = *loaded.info;
    // The index the class row is about to get, so it must be taken before the first add.
    const int parent = static_cast<int>(items_.size());
    // The returned pointer is good only until the next add, because push_back may move the rows;
    // callers use it at once.
    auto add = [&](ClassTreeItem::Kind kind, const std::string& caption, const std::string& file, int32_t line) {
      ClassTreeItem row;
      row.kind = kind;
      row.parent = kind == ClassTreeItem::kClass ? -1 : parent;
      row.caption = caption;
      row.file = file;
      row.line = line;
      row.browseFolder = loaded.folder;
      items_.push_back(row);
      return &items_.back();
    };
    add(ClassTreeItem::kClass, info.name, info.file, info.line)->classType = info.type;
    for (const CMemberFunctionInfo& f : info.memberFunctions)
      add(ClassTreeItem::kMemberFunction, f.prototype, f.file, f.line)->protection = f.protection;
    for (const CDataMemberInfo& d : info.dataMembers) {
      ClassTreeItem* row = add(ClassTreeItem::kDataMember, d.name, d.file, d.line);
      row->tooltip = d.type;
      row->protection = d.protection;
    }
  }
  return messages;
}

std::string ResolveDefinitionFile(const std::string& file, const std::string& projectFolder,
                                  const std::string& browseFolder) {
  if (file.empty()) return {};
  std::string path = file;
  std::replace(path.begin(), path.end(), '\\', '/');
  // An absolute path is looked up from the root only and never falls back to the two folders.
  if (path.front() == '/') {
    const std::string found = ide::FindPathNoCase("/", path.substr(1));
    return IsFile(found) ? found : std::string();
  }
  for (const std::string& base : {projectFolder, browseFolder}) {
    if (base.empty()) continue;
    const std::string found = ide::FindPathNoCase(base, path);
    if (IsFile(found)) return std::filesystem::path(found).lexically_normal().string();
  }
  return {};
}
