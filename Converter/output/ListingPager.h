// The page state while a listing file is written: listing lines go into a
// buffer, and flush() hands each buffered line to emitLine, which cuts it
// into pieces of the page width and starts a page (header line, then
// "Page nr." right-aligned in the width and the page number, from 0) before
// the first piece of every page of `height` listing lines.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

class ListingPager {
 public:
  ListingPager(std::ostream& out, std::string headerLine, int width, int height);

  std::string& buffer() { return buffer_; }
  void flush();
  void emitLine(std::string_view text);

  int pageNumber() const { return pageNumber_; }
  int lineInPage() const { return lineInPage_; }

 private:
  std::ostream& out_;
  std::string headerLine_;  // ends in its own newline
  int width_;
  int height_;
  int pageNumber_ = 0;
  int lineInPage_ = 0;
  std::string buffer_;
};
