// The plain search and the search-text escapes. The plain
// search is strstr from the current start; a rejected whole-word occurrence
// moves the start one character past its own start. Offsets and the
// character before an occurrence are taken from the whole text, so an
// occurrence found after a skip is tested against its real neighbour.
#include "ide/editor/core/FindText.h"

#include <cctype>
#include <cstring>

bool IsSearchWordChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

int FindStringInLine(const char* text, const char* pattern, bool wholeWord) {
  if (text == nullptr || pattern == nullptr) return -1;
  const size_t textLength = std::strlen(text);
  const size_t patternLength = std::strlen(pattern);
  size_t from = 0;
  while (from <= textLength) {
    const char* hit = std::strstr(text + from, pattern);
    if (hit == nullptr) return -1;
    const size_t at = static_cast<size_t>(hit - text);
    if (!wholeWord) return static_cast<int>(at);
    bool wordBefore = at > 0 && IsSearchWordChar(text[at - 1]);
    bool wordAfter = IsSearchWordChar(text[at + patternLength]);
    if (!wordBefore && !wordAfter) return static_cast<int>(at);
    from = at + 1;
  }
  return -1;
}

namespace {

void ReplaceAll(std::string& text, const char* from, const std::string& to) {
  const size_t fromLength = std::strlen(from);
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  for (size_t hit; (hit = text.find(from, pos)) != std::string::npos; pos = hit + fromLength) {
    out.append(text, pos, hit - pos);
    out += to;
  }
  out.append(text, pos, std::string::npos);
  text.swap(out);
}

struct Escape {
  const char* sequence;  // as typed
  char value;            // what it stands for
};

constexpr Escape kEscapes[] = {
    {"\\\\", '\\'}, {"\\a", '\x07'}, {"\\b", '\x08'}, {"\\f", '\x0C'}, {"\\n", '\x0A'},
    {"\\r", '\x0D'}, {"\\t", '\x09'}, {"\\v", '\x0B'}, {"\\\"", '"'},  {"\\'", '\''},
};

}  // namespace

std::string UnescapeSearchText(const std::string& text) {
  std::string out = text;
  if (out.find('\\') == std::string::npos) return out;
  for (const Escape& e : kEscapes) ReplaceAll(out, e.sequence, std::string(1, e.value));
  return out;
}
