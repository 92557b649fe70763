// The input stream of every object-file reader: a binary file with its size
// taken when it is opened and a position the stream counts itself, so the
// end test needs no platform call. Reads are served from the stream's own
// buffer, which holds the whole file when it is not huge: the HEX readers
// take one character at a time, and a locked stdio call per character cost
// them more than the rest of the load (measured with
// bench/loader_load_bench). View hands out bytes inside the buffer, so a
// reader of whole records copies nothing; copying each OMF record out of the
// buffer cost as much as reading the file (about 12 µs for 235 KB).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class TObjFileStream {
 public:
  TObjFileStream() = default;
  TObjFileStream(const TObjFileStream&) = delete;
  TObjFileStream& operator=(const TObjFileStream&) = delete;
  ~TObjFileStream() { Close(); }

  // Files up to this size are read whole when opened; larger ones in pieces.
  static constexpr uint32_t kWholeFileLimit = 16 * 1024 * 1024;

  // Each operation answers whether the stream is still good.
  bool Open(const char* path);
  bool Read(void* buffer, uint32_t count);
  // The next `count` bytes in place, valid until the next operation on the
  // stream; null (and the stream failed) when the file has fewer left.
  const unsigned char* View(uint32_t count);
  bool Eof() const { return position >= fileSize; }
  bool Seek(uint32_t offset);
  bool Skip(uint32_t count);
  uint32_t Tell() const { return position; }
  bool Unget(unsigned char byte);
  bool Close();
  // One character, or -1 at the end or on a read error.
  int Get() {
    if (next_ < filled_) {
      ++position;
      return buffer_[next_++];
    }
    return GetSlow();
  }
  bool Good() const { return !failed_; }
  bool IsOpen() const { return fd_ >= 0; }

  uint32_t fileSize = 0;
  uint32_t position = 0;

 private:
  bool Refill();
  bool FillFor(std::size_t count);
  bool Grow(std::size_t capacity);
  int GetSlow();
  void LeaveWholeFile();

  int fd_ = -1;
  bool failed_ = false;
  bool wholeFile_ = false;  // the buffer holds the file from offset 0, its index the file offset
  // Allocated without zeroing: every byte is read before it is used.
  std::unique_ptr<unsigned char[]> buffer_;
  std::size_t capacity_ = 0;
  std::size_t next_ = 0;    // next unread byte of the buffer
  std::size_t filled_ = 0;  // bytes in the buffer
};
