// The input stream of every object-file reader: a binary file with its size
// taken when it is opened and a position the stream counts itself, so the
// end test needs no platform call.
#pragma once

#include <cstdint>
#include <cstdio>

class TObjFileStream {
 public:
  TObjFileStream() = default;
  TObjFileStream(const TObjFileStream&) = delete;
  TObjFileStream& operator=(const TObjFileStream&) = delete;
  ~TObjFileStream() { Close(); }

  // Each operation answers whether the stream is still good.
  bool Open(const char* path);
  bool Read(void* buffer, uint32_t count);
  bool Eof() const { return position >= fileSize; }
  bool Seek(uint32_t offset);
  bool Skip(uint32_t count);
  uint32_t Tell() const { return position; }
  bool Unget(unsigned char byte);
  bool Close();
  // One character, or -1 at the end or on a read error.
  int Get();
  bool Good() const { return !failed_; }
  bool IsOpen() const { return file_ != nullptr; }

  uint32_t fileSize = 0;
  uint32_t position = 0;

 private:
  std::FILE* file_ = nullptr;
  bool failed_ = false;
};
