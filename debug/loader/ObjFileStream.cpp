// The object-file input stream on C stdio.
#include "debug/loader/ObjFileStream.h"

#include <sys/stat.h>

bool TObjFileStream::Open(const char* path) {
  position = 0;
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
  return Good();
}

bool TObjFileStream::Read(void* buffer, uint32_t count) {
  position += count;
  if (file_ == nullptr || std::fread(buffer, 1, count, file_) != count) failed_ = true;
  return Good();
}

int TObjFileStream::Get() {
  if (file_ == nullptr) {
    failed_ = true;
    return -1;
  }
  int c = std::fgetc(file_);
  if (c == EOF) {
    failed_ = true;
    return -1;
  }
  ++position;
  return c;
}

bool TObjFileStream::Seek(uint32_t offset) {
  if (file_ == nullptr || std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0) failed_ = true;
  position = offset;
  return Good();
}

bool TObjFileStream::Skip(uint32_t count) { return Seek(position + count); }

bool TObjFileStream::Unget(unsigned char byte) {
  position -= 1;
  if (file_ == nullptr || std::ungetc(byte, file_) == EOF) failed_ = true;
  return Good();
}

bool TObjFileStream::Close() {
  if (file_ == nullptr) return Good();
  if (std::fclose(file_) != 0) failed_ = true;
  file_ = nullptr;
  return Good();
}
