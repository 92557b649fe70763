// Writing a file without ever losing the one it replaces: the bytes go to
// a temporary file made beside the target (mkstemp in its folder), flushed
// to disk, and renamed over the target only when everything was written.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// Writes `bytes` to `target` through a temporary beside it. The new file
// gets `mode`. False (and no temporary left behind) on any failure; the
// target is then as it was. A target that is a symbolic link stays one:
// the file it names gets the bytes.
bool WriteFileSafely(const std::string& target, const std::vector<uint8_t>& bytes, unsigned mode);

// The folder part of a path ("." when it has none), with either separator.
std::string FolderOf(const std::string& path);
// The file-name part of a path, after the last '/' or '\'.
std::string FileNameOf(const std::string& path);
// The files of a folder by their names in lower case, for finding a name
// read from an object file without regard to case. The folder is listed
// once, on the first look-up.
class FolderIndex {
 public:
  explicit FolderIndex(std::string folder) : folder_(std::move(folder)) {}
  // The path of the file whose name equals `name` (the exact name first,
  // then ignoring case); empty when there is none.
  std::string Find(const std::string& name);

 private:
  std::string folder_;
  bool listed_ = false;
  std::unordered_map<std::string, std::string> byLowerName_;
};
