// Checked reads over the payload of one record in memory (little-endian
// words, OMF-style names and type indexes), shared by the OMF-frame readers. A read past the end of the payload sets the
// failure flag and gives 0 instead of touching the bytes beyond it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

class TRecordCursor {
 public:
  TRecordCursor(const unsigned char* bytes, uint32_t size) : bytes_(bytes), size_(size) {}
  bool Ok() const { return ok_; }
  uint32_t Size() const { return size_; }
  // The byte at an offset of the payload; 0 (and a failure) beyond it.
  uint8_t ByteAt(uint32_t offset) {
    if (offset >= size_) {
      ok_ = false;
      return 0;
    }
    return bytes_[offset];
  }
  bool AtEnd() const { return at_ >= size_; }
  uint32_t At() const { return at_; }
  void Seek(uint32_t at) {
    if (at > size_) ok_ = false;
    else at_ = at;
  }
  uint32_t Left() const { return at_ < size_ ? size_ - at_ : 0; }
  uint8_t Byte() {
    if (at_ >= size_) {
      ok_ = false;
      return 0;
    }
    return bytes_[at_++];
  }
  uint16_t Word() {
    uint8_t low = Byte();
    return static_cast<uint16_t>(low | Byte() << 8);
  }
  // An OMF type index: one byte, or the escape 0x1F and 16 bits high byte first.
  uint16_t TypeIndex() {
    uint8_t first = Byte();
    if (first != 0x1F) return first;
    uint8_t high = Byte();
    return static_cast<uint16_t>(high << 8 | Byte());
  }
  // A length byte and that many characters; a length of 255 keeps 254.
  std::string_view NameView() {
    uint8_t length = Byte();
    if (!ok_ || Left() < length) {
      ok_ = false;
      return {};
    }
    std::string_view name(reinterpret_cast<const char*>(bytes_ + at_), length == 255 ? 254 : length);
    at_ += length;
    return name;
  }
  std::string Name() { return std::string(NameView()); }
  // The next `count` bytes, which the caller made sure are left.
  const unsigned char* Take(uint32_t count) {
    const unsigned char* here = bytes_ + at_;
    at_ += count;
    return here;
  }
  void Skip(uint32_t count) {
    if (count > Left()) ok_ = false;
    else at_ += count;
  }
  const unsigned char* Here() const { return bytes_ + std::min(at_, size_); }

 private:
  const unsigned char* bytes_;
  uint32_t size_;
  uint32_t at_ = 0;
  bool ok_ = true;
};
