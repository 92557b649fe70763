// Format detection and value readers of the expression languages (see
// NumberFormat.h). The decimal test is a reader of decimal floating-point
// syntax of its own: the C library's strtod also reads "0X1" as a
// hexadecimal float and "INF", which are no decimal numbers here.
#include "debug/engine/NumberFormat.h"

#include <cctype>

#include "debug/engine/EngineText.h"

namespace pathwise {
namespace {

bool IsHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool AllHex(const std::string& text, std::size_t from) {
  for (std::size_t i = from; i < text.size(); ++i)
    if (!IsHex(text[i])) return false;
  return true;
}

// Digits, an optional point with digits, an optional exponent: true when
// that covers the text from `from` to its end.
bool WholeDecimalFloat(const std::string& text, std::size_t from) {
  std::size_t i = from, digits = 0;
  while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < text.size() && text[i] == 'E') {
    std::size_t e = i + 1;
    if (e < text.size() && (text[e] == '+' || text[e] == '-')) ++e;
    std::size_t exponent = e;
    while (e < text.size() && IsDigit(text[e])) ++e;
    if (e > exponent) i = e;
  }
  return i == text.size();
}

// Step 4 of the detection: a text starting with a digit is decimal when it
// is a decimal number throughout; any other text counts as decimal.
NumberFormat DecimalFormat(const std::string& text, std::size_t from) {
  if (from < text.size() && IsDigit(text[from])) return WholeDecimalFloat(text, from) ? NF_DEC : NF_NONE;
  return NF_DEC;
}

}  // namespace

NumberFormat DetectNumberFormat(int language, std::string& text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  LeftTrim(text);
  CutAfterFirstOf(text, " ,");
  if (text.empty()) return NF_NONE;
  std::size_t from = 0;
  bool signedText = text[0] == '+' || text[0] == '-';
  if (signedText) from = 1;
  // A sign leaves only the decimal test.
  if (!signedText) {
    switch (language) {
      case 0:
        if (text.size() >= 4 && text.compare(0, 2, "0X") == 0) return AllHex(text, 2) ? NF_HEX : NF_NONE;
        break;
      case 1:
      case 2:
        if (text.back() == 'H') {
          text.pop_back();
          if (text.empty() || (text[0] >= 'A' && text[0] <= 'F')) return NF_NONE;
          return AllHex(text, 0) ? NF_HEX : NF_NONE;
        }
        if (language == 2 && text.back() == 'D') text.pop_back();
        break;
      case 3:
        if (text.size() >= 3 && text[0] == '$') return AllHex(text, 1) ? NF_HEX : NF_NONE;
        break;
      default:
        return NF_NONE;
    }
  } else if (language < 0 || language > 3) {
    return NF_NONE;
  }
  return DecimalFormat(text, from);
}

std::optional<uint32_t> ReadHexDigits(const std::string& text, std::size_t from, int digits) {
  std::size_t i = from;
  while (i < text.size() && text[i] == '0') ++i;
  uint32_t value = 0;
  int count = 0;
  for (; i < text.size() && IsHex(text[i]); ++i) {
    if (++count > digits) return std::nullopt;
    char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
    value = value << 4 | static_cast<uint32_t>(IsDigit(c) ? c - '0' : c - 'A' + 10);
  }
  return value;
}

std::optional<uint32_t> ReadDecimalTail(const std::string& text, int bits) {
  std::size_t start = text.size();
  while (start > 0 && IsDigit(text[start - 1])) --start;
  while (start < text.size() && text[start] == '0') ++start;
  const uint64_t limit = bits >= 32 ? 0xFFFFFFFFull : (uint64_t{1} << bits) - 1;
  uint64_t value = 0;
  for (std::size_t i = start; i < text.size(); ++i) {
    value = value * 10 + static_cast<uint64_t>(text[i] - '0');
    if (value > limit) return std::nullopt;
  }
  return static_cast<uint32_t>(value);
}

std::optional<uint32_t> ReadNumber(int language, NumberFormat format, const std::string& text, int bits) {
  const int digits = bits >= 32 ? 8 : 4;
  switch (format) {
    case NF_NONE:
      return std::nullopt;
    case NF_DEC:
      return ReadDecimalTail(text, bits);
    case NF_HEX:
      break;
  }
  switch (language) {
    case 0:
      return text.size() < 3 ? ReadDecimalTail(text, bits) : ReadHexDigits(text, 2, digits);
    case 2: {
      std::size_t from = text.size() >= 2 && text[0] == '0' && text[1] >= 'A' && text[1] <= 'F' ? 1 : 0;
      return ReadHexDigits(text, from, digits);
    }
    case 3:
      return text.size() > 1 ? ReadHexDigits(text, 1, digits) : ReadDecimalTail(text, bits);
    default:
      return ReadHexDigits(text, 0, digits);
  }
}

std::optional<uint32_t> ParseNumber(int language, std::string text, int bits) {
  NumberFormat format = DetectNumberFormat(language, text);
  return ReadNumber(language, format, text, bits);
}

}  // namespace pathwise
