// The object-file input stream on a POSIX file descriptor, with its own
// read buffer. A file of up to kWholeFileLimit bytes is read whole when it
// is opened, in one read call, and every later read, view and seek is
// served from memory; a larger one is read in pieces of kBufferSize. A
// synthetic OMF file of 235 KB took seven reads of 64 KB and two stat calls
// through stdio, and one read and one fstat here: its load ran 7% faster
// (bench/loader_load_bench).
#include "debug/loader/ObjFileStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

namespace {

constexpr std::size_t kBufferSize = 64 * 1024;

// Up to `count` bytes at `to`; fewer only at the end of the file. -1 on an
// error. An interrupted call is repeated.
ssize_t ReadSome(int fd, unsigned char* to, std::size_t count) {
  for (;;) {
    ssize_t n = ::read(fd, to, count);
    if (n >= 0 || errno != EINTR) return n;
  }
}

}  // namespace

bool TObjFileStream::Open(const char* path) {
  position = 0;
  next_ = filled_ = 0;
  wholeFile_ = false;
  if (fd_ >= 0 || path == nullptr) {
    failed_ = true;
    return false;
  }
  failed_ = false;
  fileSize = 0;
  fd_ = ::open(path, O_RDONLY | O_CLOEXEC);
  struct stat status {};
  // A folder or a device is no object file: it is not read at all.
  if (fd_ >= 0 && (::fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > 0xFFFFFFFF)) {
    ::close(fd_);
    fd_ = -1;
  }
  if (fd_ < 0) {
    failed_ = true;
    return false;
  }
  fileSize = static_cast<uint32_t>(status.st_size);
  bool whole = fileSize <= kWholeFileLimit;
  std::size_t capacity = whole ? std::max<std::size_t>(fileSize, 1) : kBufferSize;
  if (capacity_ < capacity && !Grow(capacity)) {
    Close();
    failed_ = true;
    return false;
  }
  if (whole) {
    // The whole file now; a file that shrank meanwhile ends where it ends.
    while (filled_ < fileSize) {
      ssize_t n = ReadSome(fd_, buffer_.get() + filled_, fileSize - filled_);
      if (n <= 0) break;
      filled_ += static_cast<std::size_t>(n);
    }
    wholeFile_ = true;
  }
  return true;
}

bool TObjFileStream::Grow(std::size_t capacity) {
  std::unique_ptr<unsigned char[]> bigger(new (std::nothrow) unsigned char[capacity]);
  if (bigger == nullptr) return false;
  if (filled_ != 0) std::memcpy(bigger.get(), buffer_.get(), filled_);
  buffer_ = std::move(bigger);
  capacity_ = capacity;
  return true;
}

bool TObjFileStream::Refill() {
  if (fd_ < 0 || wholeFile_) return false;  // a whole file has nothing more to give
  next_ = 0;
  ssize_t n = ReadSome(fd_, buffer_.get(), capacity_);
  filled_ = n > 0 ? static_cast<std::size_t>(n) : 0;
  return filled_ != 0;
}

// Moves the unread bytes to the front and reads on until `count` are there.
bool TObjFileStream::FillFor(std::size_t count) {
  if (fd_ < 0 || wholeFile_) return false;
  std::size_t left = filled_ - next_;
  if (next_ != 0 && left != 0) std::memmove(buffer_.get(), buffer_.get() + next_, left);
  next_ = 0;
  filled_ = left;
  if (count > capacity_ && !Grow(count)) return false;
  while (filled_ < count) {
    ssize_t n = ReadSome(fd_, buffer_.get() + filled_, capacity_ - filled_);
    if (n <= 0) return false;
    filled_ += static_cast<std::size_t>(n);
  }
  return true;
}

const unsigned char* TObjFileStream::View(uint32_t count) {
  position += count;
  if (filled_ - next_ < count && !FillFor(count)) {
    failed_ = true;
    return nullptr;
  }
  const unsigned char* here = buffer_.get() + next_;
  next_ += count;
  return here;
}

int TObjFileStream::GetSlow() {
  if (!Refill()) {
    failed_ = true;
    return -1;
  }
  ++position;
  return buffer_[next_++];
}

bool TObjFileStream::Read(void* buffer, uint32_t count) {
  position += count;
  auto* out = static_cast<unsigned char*>(buffer);
  while (count > 0) {
    if (next_ == filled_ && !Refill()) {
      failed_ = true;
      break;
    }
    std::size_t n = std::min<std::size_t>(count, filled_ - next_);
    std::memcpy(out, buffer_.get() + next_, n);
    next_ += n;
    out += n;
    count -= static_cast<uint32_t>(n);
  }
  return Good();
}

bool TObjFileStream::Seek(uint32_t offset) {
  position = offset;
  if (fd_ < 0) {
    next_ = filled_ = 0;
    failed_ = true;
  } else if (wholeFile_) {
    next_ = std::min<std::size_t>(offset, filled_);  // past the end every read fails
  } else {
    next_ = filled_ = 0;
    if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) failed_ = true;
  }
  return Good();
}

bool TObjFileStream::Skip(uint32_t count) { return Seek(position + count); }

bool TObjFileStream::Unget(unsigned char byte) {
  position -= 1;
  if (fd_ < 0) {
    failed_ = true;
  } else if (next_ > 0) {
    // A byte other than the file's changes the buffer: a whole file then
    // seeks through the descriptor again, so the change never outlives it.
    if (buffer_[next_ - 1] != byte) LeaveWholeFile();
    buffer_[--next_] = byte;
  } else {
    // Nothing buffered before it: the unread bytes move up by one.
    LeaveWholeFile();
    if (filled_ == capacity_ && !Grow(capacity_ * 2)) {
      failed_ = true;
      return false;
    }
    std::memmove(buffer_.get() + 1, buffer_.get(), filled_);
    buffer_[0] = byte;
    ++filled_;
  }
  return Good();
}

// From here on the buffer is an ordinary piece of the file: the descriptor
// stands at the end of what it holds.
void TObjFileStream::LeaveWholeFile() {
  if (!wholeFile_) return;
  wholeFile_ = false;
  if (::lseek(fd_, static_cast<off_t>(filled_), SEEK_SET) < 0) failed_ = true;
}

bool TObjFileStream::Close() {
  next_ = filled_ = 0;
  wholeFile_ = false;
  if (fd_ < 0) return Good();
  if (::close(fd_) != 0) failed_ = true;
  fd_ = -1;
  return Good();
}
