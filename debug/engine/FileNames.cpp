// File-name texts: splitting recorded names at either separator, joining a
// folder and a name, and the literal, case-blind lookup of a name in a
// folder (the exact name by one stat, otherwise through the folder's
// entries by their lower-case names, read once per cache).
#include "debug/engine/FileNames.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cctype>

namespace pathwise {

// The colon counts only when there is no separator: "C:\SRC\A.C" is cut at its last backslash and
// "C:A.C" at the colon, both giving "A.C". The result views the caller's text and must not outlive
// it.
std::string_view FileNamePart(std::string_view path) {
  std::size_t cut = path.find_last_of("\\/");
  if (cut == std::string_view::npos) cut = path.rfind(':');
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

void SplitPath(std::string_view path, std::string& folder, std::string& name) {
  std::string_view file = FileNamePart(path);
  // The name is the tail of path, so the difference in length is the folder. path must not view
  // the folder string, which is overwritten before the name is copied.
  folder.assign(path.substr(0, path.size() - file.size()));
  name.assign(file);
}

std::string JoinPath(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (!path.empty() && !IsSeparator(path.back())) path += kSeparator;
  path += name;
  return path;
}

bool SameNameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // tolower is undefined for negative values other than EOF, so each char is made unsigned
    // first.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

namespace {

std::string LowerCase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

bool IsFileOrLink(const std::string& path) {
  // stat follows links, so a link to a directory is refused, as is one whose target is gone.
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

}  // namespace

std::string FindInFolder(const std::string& folder, std::string_view name) {
  FolderCache once;
  return once.Find(folder, name);
}

std::string FolderCache::Find(const std::string& folder, std::string_view name) {
  if (name.empty() || name.find('/') != std::string_view::npos || name == "." || name == "..") return {};
  const std::string base = folder.empty() ? std::string("./") : folder;
  if (IsFileOrLink(JoinPath(base, name))) return std::string(name);
  const Listing& listing = ListingOf(base);
  auto found = listing.find(LowerCase(name));
  if (found == listing.end()) return {};
  // Names differing only in case share one list; the first non-directory in readdir order wins.
  for (const std::string& entry : found->second)
    if (IsFileOrLink(JoinPath(base, entry))) return entry;
  return {};
}

const FolderCache::Listing& FolderCache::ListingOf(const std::string& folder) {
  // The empty listing is stored before the folder is read, so one that cannot be opened is not
  // tried again. Files added later are found by exact name only.
  auto [at, added] = folders_.try_emplace(folder);
  if (!added) return at->second;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* entry = ::readdir(dir)) at->second[LowerCase(entry->d_name)].push_back(entry->d_name);
    ::closedir(dir);
  }
  return at->second;
}

}  // namespace pathwise
