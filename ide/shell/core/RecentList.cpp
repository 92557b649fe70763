// The recent-file list: newest first, no duplicates (file names compared as
// the file system does), at most its size.
#include "ide/shell/core/RecentList.h"

#include <algorithm>
#include <cstdio>

namespace ide {

// Keeps distinct paths, newest first, and stores them in a profile section. Position n - 1 of
// paths_ belongs to the entry numbered n, so the stored order is the list's order. A negative size
// counts as 0, and the list then stays empty.
CRecentFileList::CRecentFileList(int firstCommandIndex, std::string section,
                                 std::string entryFormat, int size, int displayLength)
    : firstCommandIndex_(firstCommandIndex),
      section_(std::move(section)),
      entryFormat_(std::move(entryFormat)),
      size_(std::max(size, 0)),
      displayLength_(displayLength) {}

std::string CRecentFileList::EntryName(int n) const {
  // The format is the program's own ("File%d"), never outside input.
  char name[64];
  std::snprintf(name, sizeof name, entryFormat_.c_str(), n);
  return name;
}

void CRecentFileList::Add(const std::string& path) {
  if (path.empty() || size_ == 0) return;
  // With size 3, adding c to a, b, c gives c, a, b; adding d then gives d, c, a.
  paths_.erase(std::remove(paths_.begin(), paths_.end(), path), paths_.end());
  paths_.insert(paths_.begin(), path);
  if (static_cast<int>(paths_.size()) > size_) paths_.resize(size_);
}

void CRecentFileList::Remove(int index) {
  if (index >= 0 && index < Count()) paths_.erase(paths_.begin() + index);
}

void CRecentFileList::ReadList(IProfile& profile) {
  paths_.clear();
  for (int n = 1; n <= size_; ++n) {
    std::string path = profile.GetProfileString(section_, EntryName(n));
    // Gaps and repeats are skipped and later paths move up: a, empty, a, b reads as a, b.
    if (!path.empty() && std::find(paths_.begin(), paths_.end(), path) == paths_.end())
      paths_.push_back(path);
  }
}

void CRecentFileList::WriteList(IProfile& profile) const {
  for (int n = 1; n <= size_; ++n) {
    // Unused entries are overwritten with empty text, or removed paths would return at the next
    // read.
    profile.WriteProfileString(section_, EntryName(n),
                               n <= Count() ? paths_[n - 1] : std::string());
  }
}

std::string CRecentFileList::GetDisplayName(int index) const {
  if (index < 0 || index >= Count()) return {};
  std::string name = paths_[index];
  if (static_cast<int>(name.size()) <= displayLength_) return name;
  std::size_t slash = name.find_last_of('/');
  if (slash != std::string::npos) name = name.substr(slash + 1);
  // At length 10, "longfilename.txt" becomes "longfil...". A limit of 3 or less leaves no room for
  // the dots, so the name stays whole.
  if (static_cast<int>(name.size()) > displayLength_ && displayLength_ > 3)
    name = name.substr(0, displayLength_ - 3) + "...";
  return name;
}

}  // namespace ide
