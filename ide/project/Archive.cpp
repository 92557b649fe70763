// Archive encodings of the project record (see Archive.h).
#include "ide/project/Archive.h"

namespace ide {

// Turns numbers, strings and string lists into a growing byte vector and reads them back from a
// bounded buffer. The wider forms are built on the narrower ones, so the low-byte-first order is
// settled in the word routines and every length or count goes through them. Once a read has failed
// the reader stays failed, so a caller can read a whole record and test for failure once at the
// end.
void CArchiveWriter::WriteWord(std::uint16_t w) {
  bytes_.push_back(static_cast<std::uint8_t>(w));
  bytes_.push_back(static_cast<std::uint8_t>(w >> 8));
}

void CArchiveWriter::WriteDword(std::uint32_t d) {
  WriteWord(static_cast<std::uint16_t>(d));
  WriteWord(static_cast<std::uint16_t>(d >> 16));
}

void CArchiveWriter::WriteString(const std::string& s) {
  if (s.size() < 0xFF) {
    WriteByte(static_cast<std::uint8_t>(s.size()));
  } else if (s.size() < 0xFFFE) {
    WriteByte(0xFF);
    WriteWord(static_cast<std::uint16_t>(s.size()));
  } else {
    // The reader takes the word 0xFFFE as the mark of a wide string, so a length of 65534 already
    // needs this form: FF FF FF FE FF 00 00.
    WriteByte(0xFF);
    WriteWord(0xFFFF);
    WriteDword(static_cast<std::uint32_t>(s.size()));
  }
  bytes_.insert(bytes_.end(), s.begin(), s.end());
}

void CArchiveWriter::WriteCount(std::uint32_t n) {
  if (n < 0xFFFF) {
    WriteWord(static_cast<std::uint16_t>(n));
  } else {
    WriteWord(0xFFFF);
    WriteDword(n);
  }
}

void CArchiveWriter::WriteStringList(const std::vector<std::string>& list) {
  WriteCount(static_cast<std::uint32_t>(list.size()));
  for (const std::string& s : list) WriteString(s);
}

// Keeps the first reason, since the reads that fail afterwards are only consequences of it.
void CArchiveReader::Fail(const std::string& reason) {
  if (!failed_) reason_ = reason;
  failed_ = true;
}

std::uint8_t CArchiveReader::ReadByte() {
  if (failed_ || pos_ >= size_) {
    Fail("the archive ends early");
    return 0;
  }
  return data_[pos_++];
}

std::uint16_t CArchiveReader::ReadWord() {
  // Separate statements fix the order of the two reads; as operands of one expression they could
  // run in either order and swap the bytes.
  std::uint16_t lo = ReadByte();
  std::uint16_t hi = ReadByte();
  return failed_ ? 0 : static_cast<std::uint16_t>(lo | hi << 8);
}

std::uint32_t CArchiveReader::ReadDword() {
  std::uint32_t lo = ReadWord();
  std::uint32_t hi = ReadWord();
  return failed_ ? 0 : lo | hi << 16;
}

std::string CArchiveReader::ReadString(std::size_t maxLength) {
  std::uint32_t n = ReadByte();
  if (n == 0xFF) {
    n = ReadWord();
    if (n == 0xFFFE) {
      Fail("the archive holds a wide string");
      return {};
    }
    if (n == 0xFFFF) n = ReadDword();
  }
  if (failed_) return {};
  if (n > maxLength) {
    Fail("a string of the archive is too long");
    return {};
  }
  // pos_ never passes size_, so this subtraction cannot wrap.
  if (n > size_ - pos_) {
    Fail("the archive ends early");
    return {};
  }
  std::string s(reinterpret_cast<const char*>(data_ + pos_), n);
  pos_ += n;
  return s;
}

std::uint32_t CArchiveReader::ReadCount() {
  std::uint32_t n = ReadWord();
  if (n == 0xFFFF) n = ReadDword();
  return failed_ ? 0 : n;
}

std::vector<std::string> CArchiveReader::ReadStringList() {
  std::uint32_t n = ReadCount();
  std::vector<std::string> list;
  // Each string takes at least one byte, so the count cannot exceed what is left.
  if (n > Remaining()) {
    Fail("a list of the archive is longer than the archive");
    return list;
  }
  for (std::uint32_t i = 0; i < n && !failed_; ++i) list.push_back(ReadString());
  // A failure part-way drops the strings already read, so no partial list gets out.
  if (failed_) list.clear();
  return list;
}

}  // namespace ide
