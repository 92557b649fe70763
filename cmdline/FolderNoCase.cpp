// One pass over the folder's entries per question; the folder of a path is
// the text before its last '/' ("." when there is none).
#include "cmdline/FolderNoCase.h"

#include <dirent.h>
#include <strings.h>
#include <unistd.h>

#include <vector>

namespace {

// The entries of `folder` equal to `name` without regard to case.
std::vector<std::string> matchesNoCase(const std::string& folder, const std::string& name) {
  std::vector<std::string> found;
  if (DIR* dir = ::opendir(folder.empty() ? "/" : folder.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      if (::strcasecmp(entry->d_name, name.c_str()) == 0) found.emplace_back(entry->d_name);
    }
    ::closedir(dir);
  }
  return found;
}

void splitPath(const std::string& path, std::string& folder, std::string& name) {
  const size_t slash = path.rfind('/');
  folder = slash == std::string::npos ? "." : path.substr(0, slash);
  name = slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string entryNoCase(const std::string& folder, const std::string& name) {
  std::string chosen;
  for (const std::string& entry : matchesNoCase(folder, name)) {
    if (entry == name) {
      chosen = entry;
      break;
    }
    if (chosen.empty() || entry < chosen) chosen = entry;
  }
  const bool separated = !folder.empty() && folder.back() == '/';
  return folder + (separated ? "" : "/") + (chosen.empty() ? name : chosen);
}

bool existsNoCase(const std::string& path) {
  std::string folder, name;
  splitPath(path, folder, name);
  return !name.empty() && !matchesNoCase(folder, name).empty();
}

void removeNoCase(const std::string& path) {
  std::string folder, name;
  splitPath(path, folder, name);
  if (name.empty()) return;
  for (const std::string& entry : matchesNoCase(folder, name)) ::unlink((folder + "/" + entry).c_str());
}
