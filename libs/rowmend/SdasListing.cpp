// sdas8051 listing columns: the address in columns 0-12, code bytes (with
// relocation flag letters after -ff) and the cycle count "[nn]" up to column
// 34, the source line number right-aligned ending in column 38, and the
// source text from column 40. Bytes that do not fit one line continue on
// lines that carry no line number; they count for the line before them.
// Page headers (form feed, "ASxxxx ...", "Hexadecimal ...") and the symbol
// table at the end have no number in that field and are skipped.
// `.area`, `.module`, `.globl` and labels are taken from the source text.
#include "libs/rowmend/SdasListing.h"

#include "libs/rowmend/ListingRows.h"

#include <cctype>
#include <unordered_set>

namespace rowmend {
namespace {

constexpr std::size_t kNumberEnd = 39;   // one past the line number's last digit
constexpr std::size_t kNumberStart = 32;  // a line number has at most 6 digits
constexpr std::size_t kSourceStart = 40;
constexpr std::size_t kBytesStart = 13;

bool IsHex(char c) { return std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'F'); }
bool IsIdentChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '.';
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// The decimal line number of a listing line: the digits that end in column
// 38 (the cycle count may reach column 33), or 0 when there are none.
uint32_t LineNumber(std::string_view row) {
  if (row.size() < kNumberEnd || (row.size() > kNumberEnd && row[kNumberEnd] != ' ' && row[kNumberEnd] != '\t'))
    return 0;
  std::size_t first = kNumberEnd;
  while (first > kNumberStart && std::isdigit(static_cast<unsigned char>(row[first - 1]))) --first;
  if (first == kNumberEnd || (row[first - 1] != ' ' && row[first - 1] != ']')) return 0;
  uint32_t value = 0;
  for (std::size_t i = first; i < kNumberEnd; ++i) value = value * 10 + static_cast<uint32_t>(row[i] - '0');
  return value;
}

// The address in columns 0-12; false when the field is not a hex number.
bool Address(std::string_view row, uint32_t& address) {
  std::string_view field = Trim(row.substr(0, std::min<std::size_t>(row.size(), kBytesStart)));
  if (field.empty() || field.size() > 8) return false;
  address = 0;
  for (char c : field) {
    if (!IsHex(c)) return false;
    address = address * 16 + static_cast<uint32_t>(std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : c - 'A' + 10);
  }
  return true;
}

// Number of code bytes in the bytes columns: pairs of hex digits, with the
// cycle count left out and relocation flags skipped.
uint32_t ByteCount(std::string_view row, std::size_t end) {
  if (row.size() <= kBytesStart) return 0;
  std::string_view bytes = row.substr(kBytesStart, std::min(row.size(), end) - kBytesStart);
  uint32_t digits = 0;
  bool inCycles = false;
  for (char c : bytes) {
    if (c == '[') inCycles = true;
    else if (c == ']') inCycles = false;
    else if (!inCycles && IsHex(c)) ++digits;
  }
  return digits / 2;
}

// The word after a directive such as ".area" at the start of the text.
bool Directive(std::string_view text, std::string_view name, std::string& word) {
  if (text.size() <= name.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != name[i]) return false;
  if (text[name.size()] != ' ' && text[name.size()] != '\t') return false;
  std::string_view rest = Trim(text.substr(name.size()));
  std::size_t n = 0;
  while (n < rest.size() && IsIdentChar(rest[n])) ++n;
  if (n == 0) return false;
  word.assign(rest.substr(0, n));
  return true;
}

}  // namespace

bool ReadSdasListing(std::string_view text, SdasListing& listing) {
  listing = SdasListing{};
  std::unordered_set<std::string> globals;
  // Areas named by .area, found by name; index 0 is the unnamed default area.
  listing.areas.push_back(ListedArea{"_CODE", {}});
  uint32_t currentArea = 0;
  struct Label { uint32_t area; std::string name; bool global; uint32_t address; };
  std::vector<Label> labels;
  ListedLine* last = nullptr;

  std::size_t pos = 0;
  std::string_view row;
  while (NextListingRow(text, pos, row)) {

    uint32_t number = LineNumber(row);
    if (number == 0) {
      // Continuation of the bytes of the line before.
      if (last != nullptr && row.size() > kBytesStart && Trim(row.substr(0, kBytesStart)).empty())
        last->size += ByteCount(row, row.size());
      else
        last = nullptr;
      continue;
    }
    last = nullptr;
    std::string_view source = row.size() > kSourceStart ? Trim(row.substr(kSourceStart)) : std::string_view{};
    std::string word;
    if (Directive(source, ".area", word)) {
      uint32_t found = 0;
      while (found < listing.areas.size() && listing.areas[found].name != word) ++found;
      if (found == listing.areas.size()) listing.areas.push_back(ListedArea{word, {}});
      currentArea = found;
      continue;
    }
    if (Directive(source, ".module", word)) {
      if (listing.module.empty()) listing.module = word;
      continue;
    }
    if (Directive(source, ".globl", word)) {
      globals.insert(word);
      continue;
    }
    uint32_t address = 0;
    bool hasAddress = Address(row, address);
    // A label at the start of the text: name: or name:: (global).
    std::size_t n = 0;
    while (n < source.size() && IsIdentChar(source[n])) ++n;
    if (hasAddress && n > 0 && n < source.size() && source[n] == ':' &&
        !std::isdigit(static_cast<unsigned char>(source[0])))
      labels.push_back(Label{currentArea, std::string(source.substr(0, n)),
                             n + 1 < source.size() && source[n + 1] == ':', address});

    if (!hasAddress) continue;
    uint32_t size = ByteCount(row, kNumberStart + 1);
    if (size == 0) continue;
    listing.lines.push_back(ListedLine{number, currentArea, address, size});
    last = &listing.lines.back();
  }
  for (const Label& label : labels) {
    ListedArea& area = listing.areas[label.area];
    if (area.firstGlobal.empty() && (label.global || globals.count(label.name) != 0)) {
      area.firstGlobal = label.name;
      area.firstGlobalOffset = label.address;
    }
  }
  return !listing.lines.empty();
}

}  // namespace rowmend
