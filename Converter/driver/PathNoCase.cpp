// The exact spelling is probed first with one stat; only when that misses
// is the folder read, once.
#include "Converter/driver/PathNoCase.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

namespace tools {

std::string joinPath(const std::string& folder, const std::string& name) {
  if (!folder.empty() && folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

std::string findEntryNoCase(const std::string& folder, const std::string& name) {
  const std::string exact = joinPath(folder, name);
  struct stat info;
  if (::stat(exact.c_str(), &info) == 0) return exact;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return {};
  std::string best;
  while (const dirent* entry = ::readdir(dir)) {
    if (::strcasecmp(entry->d_name, name.c_str()) != 0) continue;
    if (best.empty() || entry->d_name < best) best = entry->d_name;
  }
  ::closedir(dir);
  return best.empty() ? std::string() : joinPath(folder, best);
}

}  // namespace tools
