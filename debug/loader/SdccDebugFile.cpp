// One pass over the lines; a symbol record is cut at its '$' signs, its
// parenthesis and the comma after it, each found once from where the last
// one was, so the reading is linear in the line.
#include "debug/loader/SdccDebugFile.h"

#include <cctype>

#include "debug/loader/TextLines.h"

namespace {

constexpr std::size_t kLongestName = 255;

bool IsName(std::string_view text) {
  if (text.empty() || text.size() > kLongestName) return false;
  for (char c : text)
    if (std::isspace(static_cast<unsigned char>(c)) != 0 || c == '(' || c == ')' || c == ',') return false;
  return true;
}

// "S:" taken off: "<scope><owner>$<name>$<level>$<block>(<type>),<space>...".
bool ReadSymbol(std::string_view text, CdbSymbol& out) {
  if (text.empty() || (text[0] != 'G' && text[0] != 'F' && text[0] != 'L')) return false;
  out.scope = text[0];
  const std::size_t first = text.find('$');
  if (first == std::string_view::npos) return false;
  out.owner = std::string(text.substr(1, first - 1));
  if ((out.scope == 'G') != out.owner.empty() || (!out.owner.empty() && !IsName(out.owner))) return false;
  const std::size_t second = text.find('$', first + 1);
  if (second == std::string_view::npos || !IsName(text.substr(first + 1, second - first - 1))) return false;
  out.name = std::string(text.substr(first + 1, second - first - 1));
  const std::size_t open = text.find('(', second + 1), close = open == std::string_view::npos ? open : text.find(')', open);
  if (close == std::string_view::npos || close - open - 1 > kLongestName) return false;
  out.type = std::string(text.substr(open + 1, close - open - 1));
  if (close + 2 >= text.size() || text[close + 1] != ',' || std::isupper(static_cast<unsigned char>(text[close + 2])) == 0)
    return false;
  out.space = text[close + 2];
  return true;
}

// Digits of at most five places; false for none or a value past 0xFFFF.
bool Number(std::string_view text, uint32_t& value) {
  if (text.empty() || text.size() > 5) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint32_t>(c - '0');
  }
  return value <= 0xFFFF;
}

}  // namespace

bool ReadSdccDebugFile(std::string_view text, std::vector<CdbSymbol>& out, std::string& error) {
  out.clear();
  return EachLine(text, [&](std::string_view line, std::size_t number) {
    if (line.empty()) return true;
    if (line.size() < 2 || std::isupper(static_cast<unsigned char>(line[0])) == 0 || line[1] != ':')
      return LineError(error, number, "not a debug record");
    if (line[0] != 'S') return true;
    CdbSymbol symbol;
    if (!ReadSymbol(line.substr(2), symbol)) return LineError(error, number, "a symbol record out of its form");
    out.push_back(std::move(symbol));
    return true;
  });
}

bool IntegerArrayOf(const std::string& type, CdbIntegerArray& out) {
  out = CdbIntegerArray{};
  std::string_view text(type);
  const std::size_t brace = text.find('}');
  uint32_t size = 0;
  if (text.empty() || text[0] != '{' || brace == std::string_view::npos || !Number(text.substr(1, brace - 1), size))
    return false;
  text.remove_prefix(brace + 1);
  uint64_t count = 1;
  while (text.size() > 2 && text.substr(0, 2) == "DA") {
    const std::size_t d = text.find('d', 2);
    uint32_t n = 0;
    if (d == std::string_view::npos || !Number(text.substr(2, d - 2), n) || n == 0 || d + 1 >= text.size() ||
        text[d + 1] != ',' || out.dimensions.size() == 4)
      return false;
    out.dimensions.push_back(static_cast<uint16_t>(n));
    count *= n;
    if (count > 0xFFFF) return false;  // no table of code memory holds more
    text.remove_prefix(d + 2);
  }
  if (out.dimensions.empty() || text.size() != 4 || text[0] != 'S' || text[2] != ':' || (text[3] != 'U' && text[3] != 'S'))
    return false;
  switch (text[1]) {
    case 'C': out.elementSize = 1; break;
    case 'S':
    case 'I': out.elementSize = 2; break;
    case 'L': out.elementSize = 4; break;
    default: return false;
  }
  out.isSigned = text[3] == 'S';
  return count * out.elementSize == size;
}
