// Fix-line tables and their files. A fix-line file is checked whole before
// a table is made of it: the magic, a name length that fits the file,
// decimal numbers that parse and a count that the rest of the file can hold.
#include "rewriter/FixLine.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>

CFixLine::CFixLine(std::string name, int32_t count, const int32_t* numbers)
    : name_(std::move(name)), count_(count < 0 ? 0 : count) {
  table_.assign(static_cast<std::size_t>(count_) + 1, 0);
  for (int32_t i = 0; i < count_ && numbers != nullptr; ++i) table_[i] = numbers[i];
}

CFixLine::CFixLine(const char* fileName) : name_(fileName != nullptr ? fileName : "") {
  std::FILE* file = fileName != nullptr ? std::fopen(fileName, "rb") : nullptr;
  if (file != nullptr) {
    int32_t lines = 1;
    for (int c; (c = std::fgetc(file)) != EOF;)
      if (c == '\n' && lines < std::numeric_limits<int32_t>::max() - 1) ++lines;
    std::fclose(file);
    count_ = lines;
  }
  table_.assign(static_cast<std::size_t>(count_) + 1, 0);
}

int32_t CFixLine::Get(int64_t i) const { return i >= 0 && i <= count_ ? table_[i] : 0; }

void CFixLine::Set(int64_t i, int32_t value) {
  if (i >= 0 && i <= count_) table_[i] = value;
}

namespace {

constexpr char kMagic[13] = "%%__LINE__??";  // and its zero byte

// A decimal number after optional white space, as a stream extracts it.
bool Number(const std::string& bytes, std::size_t& at, int64_t& value) {
  while (at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
  bool negative = false;
  if (at < bytes.size() && (bytes[at] == '-' || bytes[at] == '+')) negative = bytes[at++] == '-';
  if (at >= bytes.size() || !std::isdigit(static_cast<unsigned char>(bytes[at]))) return false;
  value = 0;
  while (at < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[at]))) {
    value = value * 10 + (bytes[at++] - '0');
    if (value > std::numeric_limits<int32_t>::max()) return false;
  }
  if (negative) value = -value;
  return true;
}

}  // namespace

bool ReadFixLineFile(const std::string& path, std::vector<CFixLine>& into) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (bytes.size() < sizeof kMagic || bytes.compare(0, sizeof kMagic, kMagic, sizeof kMagic) != 0) return false;
  std::size_t at = sizeof kMagic;
  int64_t nameLength = 0, count = 0;
  if (!Number(bytes, at, nameLength) || nameLength < 0 || static_cast<uint64_t>(nameLength) > bytes.size() - at)
    return false;
  std::string name = bytes.substr(at, static_cast<std::size_t>(nameLength));
  at += static_cast<std::size_t>(nameLength);
  // Each number takes a digit and a separator, so the rest bounds the count.
  if (!Number(bytes, at, count) || count < 0 || static_cast<uint64_t>(count) > (bytes.size() - at + 1) / 2)
    return false;
  std::vector<int32_t> numbers(static_cast<std::size_t>(count));
  for (int32_t& number : numbers) {
    int64_t value = 0;
    if (!Number(bytes, at, value)) return false;
    number = static_cast<int32_t>(value);
  }
  into.emplace_back(std::move(name), static_cast<int32_t>(count), numbers.data());
  return true;
}
