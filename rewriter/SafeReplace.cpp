// The temporary-and-rename save, and the path helpers the passes use to
// find fix-line files beside the input file.
#include "rewriter/SafeReplace.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "rewriter/RecordText.h"

namespace {

// A save runs through WriteFileSafely: it builds the temporary's path from FolderOf and
// FileNameOf, fills the file through WriteAll and renames it over the target, so the target path
// holds either the old bytes or all the new ones. FolderIndex::Find stands apart from this: it
// asks the disk for the exact name first, then consults a lower-case index that it fills once and
// keeps. A file created after that listing is therefore found by its exact name only.
bool WriteAll(int fd, const std::vector<uint8_t>& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    done += static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace

std::string FolderOf(const std::string& path) {
  std::size_t slash = path.find_last_of("/\\");
  if (slash == std::string::npos) return ".";
  // "/a" must give "/", since the substr below would yield an empty folder.
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string FileNameOf(const std::string& path) {
  std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FolderIndex::Find(const std::string& name) {
  if (name.empty()) return {};
  std::string exact = folder_ + "/" + name;
  struct stat status;
  if (::stat(exact.c_str(), &status) == 0 && S_ISREG(status.st_mode)) return exact;
  if (!listed_) {
    listed_ = true;
    // When names differ only in case, emplace keeps the first one readdir returns. A folder that
    // cannot be opened leaves the index empty and is not tried again.
    if (DIR* dir = ::opendir(folder_.c_str())) {
      while (dirent* entry = ::readdir(dir)) byLowerName_.emplace(record_text::Lower(entry->d_name), entry->d_name);
      ::closedir(dir);
    }
  }
  auto found = byLowerName_.find(record_text::Lower(name));
  return found != byLowerName_.end() ? folder_ + "/" + found->second : std::string();
}

bool WriteFileSafely(const std::string& given, const std::vector<uint8_t>& bytes, unsigned mode) {
  // A symbolic link stays: the file it names is the one replaced (the
  // temporary beside that file, so the rename stays on its file system).
  std::string target = given;
  struct stat link;
  if (::lstat(given.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    char* resolved = ::realpath(given.c_str(), nullptr);
    if (resolved == nullptr) return false;
    target = resolved;
    ::free(resolved);
  }
  std::string temporary = FolderOf(target) + "/." + FileNameOf(target) + ".XXXXXX";
  int fd = ::mkstemp(temporary.data());
  if (fd < 0) return false;
  // mkstemp creates the file with owner-only access, so the mode is set explicitly. fsync comes
  // before the rename so that the new name does not reach the disk ahead of its bytes.
  bool ok = ::fchmod(fd, mode & 07777) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
  // close stands first in the condition so that the descriptor is released even after a failed
  // write.
  ok = ::close(fd) == 0 && ok;
  if (ok) ok = ::rename(temporary.c_str(), target.c_str()) == 0;
  if (!ok) ::unlink(temporary.c_str());
  return ok;
}
