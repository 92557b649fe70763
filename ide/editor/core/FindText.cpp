// The plain search and the search-text escapes. The plain
// search is strstr from the current start; a rejected whole-word occurrence
// moves the start one character past its own start. Offsets and the
// character before an occurrence are taken from the whole text, so an
// occurrence found after a skip is tested against its real neighbour.
// The escapes are decoded in one pass from left to right, so the character
// a pair produces is never read again as part of another pair.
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

struct Escape {
  char letter;  // the character after the backslash
  char value;   // what the pair stands for
};

constexpr Escape kEscapes[] = {
    {'\\', '\\'}, {'a', '\x07'}, {'b', '\x08'}, {'f', '\x0C'}, {'n', '\x0A'},
    {'r', '\x0D'}, {'t', '\x09'}, {'v', '\x0B'}, {'"', '"'},    {'\'', '\''},
};

}  // namespace

std::string UnescapeSearchText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\\' && i + 1 < text.size()) {
      for (const Escape& e : kEscapes)
        if (e.letter == text[i + 1]) {
          c = e.value;
          ++i;
          break;
        }
    }
    out += c;
  }
  return out;
}
