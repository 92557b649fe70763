// The plain search and the search-text escapes. The plain
// search is memmem from the current start, over the line's length (NUL
// bytes included); a rejected whole-word occurrence
// moves the start one character past its own start. Offsets and the
// character before an occurrence are taken from the whole text, so an
// occurrence found after a skip is tested against its real neighbour.
// The escapes are decoded in one pass from left to right, so the character
// a pair produces is never read again as part of another pair.
#include "ide/editor/core/FindText.h"

#include <cstring>

#include "ide/editor/core/AsciiChar.h"

bool IsSearchWordChar(char c) { return AsciiIsWordChar(c); }

int FindStringInLine(const char* text, const char* pattern, bool wholeWord) {
  if (text == nullptr) return -1;
  return FindStringInLine(text, std::strlen(text), pattern, wholeWord);
}

int FindStringInLine(const char* text, size_t textLength, const char* pattern, bool wholeWord) {
  if (text == nullptr || pattern == nullptr) return -1;
  const size_t patternLength = std::strlen(pattern);
  size_t from = 0;
  while (from <= textLength) {
    const void* hit = memmem(text + from, textLength - from, pattern, patternLength);
    if (hit == nullptr) return -1;
    const size_t at = static_cast<size_t>(static_cast<const char*>(hit) - text);
    if (!wholeWord) return static_cast<int>(at);
    const size_t after = at + patternLength;
    const bool wordBefore = at > 0 && IsSearchWordChar(text[at - 1]);
    const bool wordAfter = after < textLength && IsSearchWordChar(text[after]);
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

std::string RefusedRegExpMessage(const std::string& text, const std::string& error) {
  return "The regular expression \"" + text + "\" is not valid: " + error + ".";
}
