// AtomicFile: a stream buffer over the temporary file's descriptor, the
// unique temporary name (pid and a counter, created exclusively), and the
// rename that replaces the target in one step.
#include "Converter/output/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <streambuf>
#include <vector>

// Collects output in a put area of 1 << 16 = 65536 bytes and hands it to the descriptor in
// drain(). It neither closes the descriptor nor drains on destruction, so abandoning a file drops
// what is still buffered.
class AtomicFile::Buffer : public std::streambuf {
 public:
  Buffer(AtomicFile& owner, int fd) : owner_(owner), fd_(fd), data_(1 << 16) { resetPut(); }

  // Writes what is buffered; false once a write has failed.
  bool drain() {
    const char* p = pbase();
    std::size_t left = static_cast<std::size_t>(pptr() - pbase());
    while (left > 0 && !failed_) {
      ssize_t n = ::write(fd_, p, left);
      if (n < 0) {
        if (errno == EINTR) continue;
        failed_ = true;
        owner_.fail(owner_.path_, errno);
        break;
      }
      // write may take fewer bytes than asked: with 65536 left and 4096 written, the loop goes on
      // with 61440.
      p += n;
      left -= static_cast<std::size_t>(n);
    }
    resetPut();
    return !failed_;
  }
  bool failed() const { return failed_; }

 protected:
  // Runs when the put area is full; after the drain, c becomes the first byte of the emptied
  // buffer. not_eof keeps a successful call with eof from looking like a failure.
  int_type overflow(int_type c) override {
    if (!drain()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }
  int sync() override { return drain() ? 0 : -1; }

 private:
  void resetPut() { setp(data_.data(), data_.data() + data_.size()); }

  AtomicFile& owner_;
  int fd_;
  std::vector<char> data_;
  bool failed_ = false;
};

namespace {

std::atomic<unsigned> temporaryCounter{0};

}  // namespace

AtomicFile::AtomicFile(std::string path) : path_(std::move(path)) {}

AtomicFile::~AtomicFile() { abandon(); }

void AtomicFile::fail(const std::string& name, int code) {
  if (error_.empty()) error_ = name + ": " + std::strerror(code);
}

bool AtomicFile::open() {
  abandon();
  error_.clear();
  struct stat old {};
  bool hasOld = ::stat(path_.c_str(), &old) == 0;
  if (hasOld && S_ISDIR(old.st_mode)) {
    fail(path_, EISDIR);
    return false;
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    // The temporary sits beside the target, so the rename stays within one folder: "out.c" with
    // pid 42 and counter 0 gives "out.c.tmp42-0". A taken name leads to another counter value; any
    // other error ends the loop.
    temporary_ = path_ + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(temporaryCounter++);
    fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ >= 0 || errno != EEXIST) break;
  }
  if (fd_ < 0) {
    fail(path_, errno);  // the reason is the folder's, so the target is named
    // No file was created, so abandon() must find no name to unlink.
    temporary_.clear();
    return false;
  }
  // The rename replaces the old file's mode as well, so its permission bits are copied first;
  // fchmod ignores the umask.
  if (hasOld) ::fchmod(fd_, old.st_mode & 07777);
  buffer_ = std::make_unique<Buffer>(*this, fd_);
  stream_ = std::make_unique<std::ostream>(buffer_.get());
  return true;
}

std::ostream& AtomicFile::stream() {
  if (!stream_) {  // not open: a stream that drops everything
    stream_ = std::make_unique<std::ostream>(nullptr);
  }
  return *stream_;
}

bool AtomicFile::commit() {
  if (fd_ < 0) {
    if (error_.empty()) error_ = path_ + ": not open";
    return false;
  }
  bool ok = buffer_->drain() && !stream_->bad();
  // close can report a delayed write error, so it has to succeed before the rename touches the
  // target.
  if (::close(fd_) != 0 && ok) {
    fail(path_, errno);
    ok = false;
  }
  fd_ = -1;
  if (ok && ::rename(temporary_.c_str(), path_.c_str()) != 0) {
    fail(path_, errno);
    ok = false;
  }
  if (!ok) ::unlink(temporary_.c_str());
  // Once renamed, the file is the target; clearing the name keeps a later abandon() from unlinking
  // by it.
  temporary_.clear();
  stream_.reset();
  buffer_.reset();
  return ok;
}

void AtomicFile::abandon() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!temporary_.empty()) {
    ::unlink(temporary_.c_str());
    temporary_.clear();
  }
  // The stream goes first because it holds a bare pointer to the buffer.
  stream_.reset();
  buffer_.reset();
}

bool writeFileAtomically(const std::string& path, const std::string& text, std::string* error) {
  AtomicFile file(path);
  bool ok = file.open();
  if (ok) {
    file.stream().write(text.data(), static_cast<std::streamsize>(text.size()));
    ok = file.commit();
  }
  if (!ok && error) *error = file.error();
  return ok;
}
