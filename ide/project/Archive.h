// The byte encodings of the class library's archives that the project
// record uses: little-endian 32-bit words, strings as a length (one byte
// below 255, else 0xFF and a 16-bit word, else 0xFF 0xFFFF and a 32-bit
// word) followed by the characters, and string lists as a count (a 16-bit
// word, or 0xFFFF and a 32-bit word) followed by the strings.
// The reader never reads past its input: a short or malformed archive sets
// its failure state and every later read gives zero or empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ide {

class CArchiveWriter {
 public:
  void WriteByte(std::uint8_t b) { bytes_.push_back(b); }
  void WriteWord(std::uint16_t w);
  void WriteDword(std::uint32_t d);
  void WriteString(const std::string& s);
  void WriteCount(std::uint32_t n);
  void WriteStringList(const std::vector<std::string>& list);
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

class CArchiveReader {
 public:
  CArchiveReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  explicit CArchiveReader(const std::vector<std::uint8_t>& bytes)
      : CArchiveReader(bytes.data(), bytes.size()) {}
  std::uint8_t ReadByte();
  std::uint16_t ReadWord();
  std::uint32_t ReadDword();
  // A string longer than maxLength is a failure (the archive is damaged).
  std::string ReadString(std::size_t maxLength = 1u << 20);
  std::uint32_t ReadCount();
  std::vector<std::string> ReadStringList();
  bool Failed() const { return failed_; }
  bool AtEnd() const { return pos_ == size_; }
  std::size_t Remaining() const { return size_ - pos_; }
  const std::string& Reason() const { return reason_; }
  void Fail(const std::string& reason);

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
  bool failed_ = false;
  std::string reason_;
};

}  // namespace ide
