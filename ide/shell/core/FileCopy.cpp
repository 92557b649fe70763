// File copies with POSIX calls: O_EXCL for the new twin, a temporary file,
// fsync and rename for the write-back.
#include "ide/shell/core/FileCopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace ide {
namespace {

// Both copies pass bytes between two descriptors with CopyBytes and describe a failed call with
// Fail. CopyToNewFile writes straight into a target that must not exist yet, while CopyOverAtomic
// fills a temporary file and renames it over the target. Each removes its own output when a step
// fails. Fail reads errno, so it has to run before the cleanup calls, which may change it.
bool Fail(std::string* error, const std::string& what) {
  if (error) *error = what + ": " + std::strerror(errno);
  return false;
}

// Copies every byte of `in` to `out`; retries interrupted calls.
bool CopyBytes(int in, int out) {
  std::vector<char> buffer(1 << 16);
  for (;;) {
    ssize_t got = read(in, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    // write may take less than asked: if 40000 of 65536 bytes go out, the next call starts at
    // 40000 with 25536 left.
    for (ssize_t done = 0; done < got;) {
      ssize_t put = write(out, buffer.data() + done, got - done);
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) return false;
      done += put;
    }
  }
}

}  // namespace

bool CopyToNewFile(const std::string& from, const std::string& to, std::string* error) {
  int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return Fail(error, from);
  struct stat st {};
  fstat(in, &st);
  int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777);
  if (out < 0) {
    bool r = Fail(error, to);
    close(in);
    return r;
  }
  bool ok = CopyBytes(in, out);
  if (!ok) Fail(error, to);
  close(in);
  // close can still report a failed write; an earlier error keeps its own message.
  if (close(out) != 0 && ok) ok = Fail(error, to);
  if (!ok) unlink(to.c_str());
  return ok;
}

bool CopyOverAtomic(const std::string& from, const std::string& to, std::string* error) {
  int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return Fail(error, from);
  mode_t mode = 0644;
  struct stat st {};
  if (stat(to.c_str(), &st) == 0) mode = st.st_mode & 07777;
  // Placed beside the target because rename works only within one file system.
  std::string temp = to + ".wrenfield-XXXXXX";
  std::vector<char> name(temp.begin(), temp.end());
  name.push_back('\0');
  int out = mkstemp(name.data());
  if (out < 0) {
    bool r = Fail(error, to);
    close(in);
    return r;
  }
  // mkstemp creates the file for its owner alone, so the mode is set explicitly. fsync comes
  // before the rename so that the name does not lead to data not yet written out.
  bool ok = CopyBytes(in, out) && fchmod(out, mode) == 0 && fsync(out) == 0;
  if (!ok) Fail(error, to);
  close(in);
  if (close(out) != 0 && ok) ok = Fail(error, to);
  if (ok && rename(name.data(), to.c_str()) != 0) ok = Fail(error, to);
  if (!ok) unlink(name.data());
  return ok;
}

}  // namespace ide
