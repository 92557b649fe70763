// Paging of listing lines; see ListingPager.h.
#include "Converter/output/ListingPager.h"

#include <algorithm>

// Both sizes are raised to at least 1: a width of 0 would keep emitLine's loop from advancing, and
// a height of 0 would divide by zero in its modulo.
ListingPager::ListingPager(std::ostream& out, std::string headerLine, int width, int height)
    : out_(out), headerLine_(std::move(headerLine)), width_(std::max(width, 1)), height_(std::max(height, 1)) {}

void ListingPager::flush() {
  std::string_view text = buffer_;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    emitLine(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  buffer_.clear();
}

void ListingPager::emitLine(std::string_view text) {
  auto width = static_cast<std::size_t>(width_);
  // At width 79, 100 characters become pieces of 79 and 21, each counting as a page line; empty
  // text writes nothing.
  for (std::size_t at = 0; at < text.size(); at += width) {
    if (lineInPage_ == 0) {
      out_ << headerLine_;
      std::string_view label = "Page nr.";
      if (label.size() < width) out_ << std::string(width - label.size(), ' ');
      out_ << label << pageNumber_ << '\n';
      ++pageNumber_;
    }
    lineInPage_ = (lineInPage_ + 1) % height_;
    out_ << text.substr(at, width) << '\n';
  }
}
