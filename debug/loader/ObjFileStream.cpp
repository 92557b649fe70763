// The object-file input stream on C stdio, with its own read buffer.
#include "debug/loader/ObjFileStream.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr std::size_t kBufferSize = 64 * 1024;

}  // namespace

bool TObjFileStream::Open(const char* path) {
  position = 0;
  next_ = filled_ = 0;
  if (file_ != nullptr || path == nullptr) {
    failed_ = true;
    return false;
  }
  failed_ = false;
  struct stat status {};
  bool regular = ::stat(path, &status) == 0 && S_ISREG(status.st_mode);
  fileSize = regular && status.st_size <= 0xFFFFFFFF ? static_cast<uint32_t>(status.st_size) : 0;
  // A folder or a device is no object file: it is not opened at all.
  file_ = regular ? std::fopen(path, "rb") : nullptr;
  if (file_ != nullptr && capacity_ < kBufferSize && !Grow(kBufferSize)) {
    std::fclose(file_);
    file_ = nullptr;
  }
  if (file_ == nullptr) failed_ = true;
  return Good();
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
  if (file_ == nullptr) return false;
  next_ = 0;
  filled_ = std::fread(buffer_.get(), 1, capacity_, file_);
  return filled_ != 0;
}

// Moves the unread bytes to the front and reads on until `count` are there.
bool TObjFileStream::FillFor(std::size_t count) {
  if (file_ == nullptr) return false;
  std::size_t left = filled_ - next_;
  if (next_ != 0 && left != 0) std::memmove(buffer_.get(), buffer_.get() + next_, left);
  next_ = 0;
  filled_ = left;
  if (count > capacity_ && !Grow(count)) return false;
  while (filled_ < count) {
    std::size_t n = std::fread(buffer_.get() + filled_, 1, capacity_ - filled_, file_);
    if (n == 0) return false;
    filled_ += n;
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
  next_ = filled_ = 0;
  if (file_ == nullptr || std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0) failed_ = true;
  position = offset;
  return Good();
}

bool TObjFileStream::Skip(uint32_t count) { return Seek(position + count); }

bool TObjFileStream::Unget(unsigned char byte) {
  position -= 1;
  if (file_ == nullptr) {
    failed_ = true;
  } else if (next_ > 0) {
    buffer_[--next_] = byte;
  } else {
    // Nothing buffered before it: the unread bytes move up by one.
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

bool TObjFileStream::Close() {
  next_ = filled_ = 0;
  if (file_ == nullptr) return Good();
  if (std::fclose(file_) != 0) failed_ = true;
  file_ = nullptr;
  return Good();
}
