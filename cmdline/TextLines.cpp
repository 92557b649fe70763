// A file is read in one go and split at LF; a CR before the LF is dropped.
#include "cmdline/TextLines.h"

#include <cctype>
#include <fstream>
#include <iterator>

namespace {

// Turns a file's bytes into lines and tidies single strings; the two trimming functions share the
// test below. Its cast matters because std::isspace does not accept negative values, which bytes
// from 0x80 up can be in a signed char.
bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

}  // namespace

bool readTextLines(const std::string& path, std::vector<std::string>& lines) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return false;
  lines.clear();
  size_t start = 0;
  // Text that ends in LF gives no extra empty line: for "a\n" the first pass sets start to 2, the
  // size, and the loop ends.
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    size_t stop = end;
    if (stop > start && text[stop - 1] == '\r') --stop;
    lines.push_back(text.substr(start, stop - start));
    start = end + 1;
  }
  return true;
}

std::string trimmedLeft(const std::string& text) {
  size_t first = 0;
  while (first < text.size() && isSpace(text[first])) ++first;
  return text.substr(first);
}

std::string trimmed(const std::string& text) {
  size_t first = 0, last = text.size();
  while (first < last && isSpace(text[first])) ++first;
  while (last > first && isSpace(text[last - 1])) --last;
  return text.substr(first, last - first);
}

std::string withSlashes(std::string text) {
  for (char& c : text)
    if (c == '\\') c = '/';
  return text;
}
