// A most-recently-used list of paths kept in the profile (entries
// "File1".."FileN" or "Project1".. of its section), newest first.
#pragma once

#include <string>
#include <vector>

#include "ide/shell/core/IProfile.h"

namespace ide {

class CRecentFileList {
 public:
  // `entryFormat` holds one "%d" ("File%d"); `displayLength` caps the
  // shortened names of the menu.
  CRecentFileList(int firstCommandIndex, std::string section, std::string entryFormat, int size,
                  int displayLength);

  void Add(const std::string& path);  // to the front; an equal path moves there
  void Remove(int index);
  int GetSize() const { return size_; }
  int Count() const { return static_cast<int>(paths_.size()); }
  const std::string& operator[](int index) const { return paths_[index]; }
  const std::vector<std::string>& Paths() const { return paths_; }
  int FirstCommandIndex() const { return firstCommandIndex_; }

  void ReadList(IProfile& profile);
  void WriteList(IProfile& profile) const;
  // The menu's form: the file name alone when the whole path is longer
  // than the display length, then cut with "..." at that length.
  std::string GetDisplayName(int index) const;

 private:
  std::string EntryName(int n) const;

  int firstCommandIndex_;
  std::string section_;
  std::string entryFormat_;
  int size_;
  int displayLength_;
  std::vector<std::string> paths_;
};

}  // namespace ide
