// PL/M-51 listing rows: columns 0-5 the statement number (blank on a source
// line that starts no statement), 6-11 the source line number, 12-16 the
// nesting depth, the source text from column 17; numbers are right-aligned.
// A source line's listing line is the row's own line number in the listing
// file, counted from 1, and only rows that start a statement get one: the
// others (comments, continued statements) map to 0. Rows without a source
// line number (titles, page headers, messages, the module information at the
// end) are skipped. A source line listed twice keeps its first row.
#include "libs/rowmend/PlmListing.h"

#include "libs/rowmend/ListingRows.h"

#include <cctype>
#include <cstring>

namespace rowmend {
namespace {

constexpr std::size_t kStatementEnd = 6;
constexpr std::size_t kLineEnd = 12;
constexpr std::size_t kSourceStart = 17;
constexpr uint32_t kMaxLine = 0xFFFF;

// A right-aligned decimal number in [begin, end): -1 for a blank field, -2
// for a field that is no number.
long Field(std::string_view row, std::size_t begin, std::size_t end) {
  if (row.size() < end) end = row.size();
  long value = -1;
  for (std::size_t i = begin; i < end; ++i) {
    char c = row[i];
    if (c == ' ') {
      if (value >= 0) return -2;
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      value = (value < 0 ? 0 : value * 10) + (c - '0');
    } else {
      return -2;
    }
  }
  return value;
}

}  // namespace

bool ReadPlmListing(std::string_view text, PlmListing& listing) {
  listing = PlmListing{};
  std::vector<bool> seen;
  uint32_t listingLine = 0;
  std::size_t pos = 0;
  std::string_view row;
  while (NextListingRow(text, pos, row)) {
    ++listingLine;
    if (row.size() < kLineEnd || row.find('\t') < kSourceStart) continue;
    long statement = Field(row, 0, kStatementEnd);
    long line = Field(row, kStatementEnd, kLineEnd);
    if (statement == -2 || line <= 0 || line > static_cast<long>(kMaxLine) || listingLine > kMaxLine) continue;
    if (row.size() > kLineEnd && Field(row, kLineEnd, std::min(row.size(), kSourceStart)) == -2) continue;
    auto index = static_cast<std::size_t>(line - 1);
    if (index >= listing.entries.size()) {
      std::size_t old = listing.entries.size();
      listing.entries.resize(index + 1);
      seen.resize(index + 1, false);
      for (std::size_t k = old; k <= index; ++k) listing.entries[k] = PlmEntry{static_cast<uint16_t>(k), 0};
    }
    if (seen[index]) continue;
    seen[index] = true;
    if (statement > 0) listing.entries[index].b = static_cast<uint16_t>(listingLine);
    if (listing.module.empty() && statement > 0 && row.size() > kSourceStart) {
      std::string_view source = row.substr(kSourceStart);
      while (!source.empty() && source.front() == ' ') source.remove_prefix(1);
      std::size_t n = 0;
      while (n < source.size() && (std::isalnum(static_cast<unsigned char>(source[n])) || source[n] == '_' ||
                                   source[n] == '$'))
        ++n;
      if (n > 0 && n < source.size() && source[n] == ':') listing.module.assign(source.substr(0, n));
    }
  }
  return !listing.entries.empty();
}

platform::HGLOBAL StorePlmMap(const PlmListing& listing) {
  std::size_t bytes = listing.entries.size() * sizeof(PlmEntry);
  platform::HGLOBAL block = platform::GlobalAlloc(bytes);
  if (block == nullptr) return nullptr;
  if (bytes != 0) {
    std::memcpy(platform::GlobalLock(block), listing.entries.data(), bytes);
    platform::GlobalUnlock(block);
  }
  return block;
}

}  // namespace rowmend
