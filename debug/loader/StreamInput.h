// Checked reads straight from an object-file stream, for the readers whose
// files have no record frame to buffer (UBROF, IEEE-695). Numbers are big-
// endian. Every read and skip is measured against the file size first, so a
// length field that claims more than the file holds fails at once instead of
// allocating or seeking far beyond the end; after the first failure every
// read gives 0 and Ok() stays false.
#pragma once

#include <cstdint>
#include <string>

#include "debug/loader/ObjFileStream.h"

class TStreamInput {
 public:
  explicit TStreamInput(TObjFileStream& stream) : stream_(stream) {}

  bool Ok() const { return ok_ && stream_.Good(); }
  void Fail() { ok_ = false; }
  bool AtEnd() const { return stream_.Eof(); }
  uint32_t Position() const { return stream_.Tell(); }
  uint32_t Remaining() const {
    return stream_.fileSize > stream_.position ? stream_.fileSize - stream_.position : 0;
  }

  uint8_t Byte() {
    if (!Ok() || Remaining() == 0) {
      ok_ = false;
      return 0;
    }
    int c = stream_.Get();
    if (c < 0) {
      ok_ = false;
      return 0;
    }
    return static_cast<uint8_t>(c);
  }
  // n bytes (at most 4 count), most significant first.
  uint32_t BigEndian(unsigned n) {
    uint32_t value = 0;
    for (unsigned i = 0; i < n; ++i) value = value << 8 | Byte();
    return value;
  }
  uint16_t Word() { return static_cast<uint16_t>(BigEndian(2)); }
  uint32_t Long() { return BigEndian(4); }
  bool Bytes(unsigned char* buffer, uint32_t count) {
    if (!Ok() || count > Remaining()) {
      ok_ = false;
      return false;
    }
    if (count != 0 && !stream_.Read(buffer, count)) ok_ = false;
    return Ok();
  }
  // `length` characters; only the first `keep` are kept.
  std::string Text(uint32_t length, uint32_t keep = 255) {
    if (!Ok() || length > Remaining()) {
      ok_ = false;
      return {};
    }
    std::string text(length < keep ? length : keep, '\0');
    if (!text.empty()) Bytes(reinterpret_cast<unsigned char*>(text.data()), static_cast<uint32_t>(text.size()));
    if (length > text.size()) Skip(length - static_cast<uint32_t>(text.size()));
    return Ok() ? text : std::string();
  }
  bool Skip(uint32_t count) {
    if (!Ok() || count > Remaining()) {
      ok_ = false;
      return false;
    }
    if (count != 0 && !stream_.Skip(count)) ok_ = false;
    return Ok();
  }
  bool Seek(uint32_t offset) {
    if (!Ok() || offset > stream_.fileSize) {
      ok_ = false;
      return false;
    }
    if (!stream_.Seek(offset)) ok_ = false;
    return Ok();
  }
  // Puts the byte just read back.
  void Unget(uint8_t byte) {
    if (Ok() && !stream_.Unget(byte)) ok_ = false;
  }

 private:
  TObjFileStream& stream_;
  bool ok_ = true;
};
