// The object-file input stream on C stdio, with its own read buffer.
#include "debug/loader/ObjFileStream.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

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
  if (file_ == nullptr) failed_ = true;
  else buffer_.resize(kBufferSize);
  return Good();
}

bool TObjFileStream::Refill() {
  if (file_ == nullptr) return false;
  next_ = 0;
  filled_ = std::fread(buffer_.data(), 1, buffer_.size(), file_);
  return filled_ != 0;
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
    std::memcpy(out, buffer_.data() + next_, n);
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
    // Nothing buffered before it: the buffer grows by the byte in front.
    buffer_.insert(buffer_.begin(), byte);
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
