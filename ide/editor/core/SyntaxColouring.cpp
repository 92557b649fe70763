#include "ide/editor/core/SyntaxColouring.h"

#include <array>
#include <cstring>
#include <string_view>
#include <vector>

#include "ide/editor/core/AsciiChar.h"

namespace {

// The keyword table, in its order; compared exactly, with a linear scan.
constexpr const char* kKeywords[] = {
    "enum",     "template", "auto",     "this",        "bool",     "extern",   "throw",    "break",
    "false",    "true",     "case",     "try",         "catch",    "new",      "float",    "operator",
    "typedef",  "char",     "for",      "private",     "class",    "friend",   "protected", "const",
    "goto",     "public",   "union",    "if",          "register", "unsigned", "continue", "inline",
    "return",   "default",  "int",      "short",       "delete",   "signed",   "virtual",  "sizeof",
    "void",     "static",   "volatile", "do",          "double",   "while",    "long",     "struct",
    "else",     "switch",   "bit",      "sfr",         "interrupt", "using",   "priority", "saveregbank",
    "system",   "user",     "saveregs", "code",        "data",     "ddata",    "xdata",    "bdata",
    "_at_",     "far",      "near",     "small",       "large",    "asm",
};
static_assert(sizeof kKeywords / sizeof kKeywords[0] == 70, "the keyword table has 70 words");

bool IsWordChar(char c) {
  return AsciiIsAlnum(c) || c == '_' || c == '.';
}

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool EndsWithNoCase(std::string_view text, std::string_view tail) {
  if (text.size() < tail.size()) return false;
  const std::string_view end = text.substr(text.size() - tail.size());
  for (size_t i = 0; i < tail.size(); ++i)
    if (AsciiLower(end[i]) != tail[i]) return false;
  return true;
}

// The colour of a block that starts where the state changes.
int ColourOf(uint32_t cookie) {
  if ((cookie & (COOKIE_LINE_COMMENT | COOKIE_COMMENT)) != 0) return COLORINDEX_COMMENT;
  if ((cookie & (COOKIE_STRING | COOKIE_CHAR)) != 0) return COLORINDEX_STRING;
  if ((cookie & COOKIE_DIRECTIVE) != 0) return COLORINDEX_PREPROCESSOR;
  return COLORINDEX_NORMALTEXT;
}

// Appends a block unless it would stand before the last one.
class BlockWriter {
 public:
  BlockWriter(TEXTBLOCK* blocks, int& count) : blocks_(blocks), count_(count) {}
  bool On() const { return blocks_ != nullptr; }
  void Add(int position, int colour) {
    if (blocks_ == nullptr) return;
    if (count_ > 0 && position < blocks_[count_ - 1].charPos) return;
    blocks_[count_++] = TEXTBLOCK{position, colour};
  }

 private:
  TEXTBLOCK* blocks_;
  int& count_;
};

// A quote closes a constant when an even number of backslashes stands
// before it, counted back to the constant's opening (or the line's start).
bool ClosesAt(std::string_view line, int i, int opened) {
  int backslashes = 0;
  for (int j = i - 1; j > opened && line[static_cast<size_t>(j)] == '\\'; --j) ++backslashes;
  return backslashes % 2 == 0;
}

// The characters that can change the state in normal text or a directive
// (outside the line's leading blanks): a comment's slash and star, and the
// quotes, which a directive skips.
// Bit 1: in text, bit 2: in a directive; one table lookup a character.
struct StateChars {
  unsigned char bits[256] = {};
  constexpr StateChars() {
    bits[static_cast<unsigned char>('/')] = bits[static_cast<unsigned char>('*')] = 3;
    bits[static_cast<unsigned char>('"')] = bits[static_cast<unsigned char>('\'')] = 1;
  }
};
constexpr StateChars kStateChars;

bool ChangesState(char c, bool directive) {
  return (kStateChars.bits[static_cast<unsigned char>(c)] & (directive ? 2 : 1)) != 0;
}

// The cookie at the end of a non-empty line without blocks: the same walk
// as ParseCLine's, jumping over the characters that cannot change the
// state (a constant's text to its quote, a comment's to its slash), so
// that the cookies of a long file cost little more than reading it.
uint32_t CookieAfter(uint32_t cookie, std::string_view line) {
  const char* const s = line.data();
  const size_t n = line.size();
  bool atLineStart = (cookie & ~COOKIE_COMMENT) == 0;
  int opened = -1;         // where the open constant began (-1: before the line)
  bool afterPair = false;  // the character at i follows a two-character pair
  size_t i = 0;
  while (i < n) {
    if ((cookie & COOKIE_LINE_COMMENT) != 0) break;
    if ((cookie & (COOKIE_STRING | COOKIE_CHAR)) != 0) {
      const bool string = (cookie & COOKIE_STRING) != 0;
      const void* quote = std::memchr(s + i, string ? '"' : '\'', n - i);
      if (quote == nullptr) break;
      i = static_cast<size_t>(static_cast<const char*>(quote) - s);
      if (ClosesAt(line, static_cast<int>(i), opened)) cookie &= ~(string ? COOKIE_STRING : COOKIE_CHAR);
      afterPair = false;
      ++i;
      continue;
    }
    if ((cookie & COOKIE_COMMENT) != 0) {
      // A slash after a star closes, unless the star was the opening pair's.
      size_t k = i;
      for (;;) {
        const void* slash = std::memchr(s + k, '/', n - k);
        if (slash == nullptr) return s[n - 1] != '\\' ? cookie & COOKIE_COMMENT : cookie;
        k = static_cast<size_t>(static_cast<const char*>(slash) - s);
        if (k > 0 && !(k == i && afterPair) && s[k - 1] == '*') break;
        ++k;
      }
      cookie &= ~COOKIE_COMMENT;
      afterPair = true;
      i = k + 1;
      continue;
    }
    const bool directive = (cookie & COOKIE_DIRECTIVE) != 0;
    size_t k = i;
    if (!atLineStart)
      while (k < n && !ChangesState(s[k], directive)) ++k;
    if (k == n) break;
    const char c = s[k];
    const char previous = k > 0 && !(k == i && afterPair) ? s[k - 1] : '\0';
    afterPair = false;
    i = k + 1;
    if (c == '/' && previous == '/') {
      cookie |= COOKIE_LINE_COMMENT;
      break;
    }
    if (directive) {
      if (c == '*' && previous == '/') {
        cookie |= COOKIE_COMMENT;
        afterPair = true;
      }
      continue;
    }
    if (c == '"' || c == '\'') {
      cookie |= c == '"' ? COOKIE_STRING : COOKIE_CHAR;
      opened = static_cast<int>(k);
      continue;
    }
    if (c == '*' && previous == '/') {
      cookie |= COOKIE_COMMENT;
      afterPair = true;
      continue;
    }
    if (atLineStart) {
      if (c == '#') cookie |= COOKIE_DIRECTIVE;
      if (!AsciiIsSpace(c)) atLineStart = false;
    }
  }
  return s[n - 1] != '\\' ? cookie & COOKIE_COMMENT : cookie;
}

}  // namespace

bool IsCKeyword(const char* text, int length) {
  // The words grouped by their length once, so that a word of the text is
  // compared only with the keywords of its own length.
  constexpr int kLongest = 16;
  static const auto byLength = [] {
    std::array<std::vector<std::string_view>, kLongest + 1> table;
    for (const char* word : kKeywords) table[std::strlen(word)].push_back(word);
    return table;
  }();
  if (text == nullptr || length <= 0 || length > kLongest) return false;
  const std::string_view candidate(text, static_cast<size_t>(length));
  for (std::string_view word : byLength[static_cast<size_t>(length)])
    if (word == candidate) return true;
  return false;
}

bool IsCNumber(const char* text, int length) {
  if (text == nullptr || length <= 0) return false;
  if (length > 2 && text[0] == '0' && text[1] == 'x') {
    for (int i = 2; i < length; ++i)
      if (!IsHexDigit(text[i])) return false;
    return true;
  }
  if (text[0] < '0' || text[0] > '9') return false;
  for (int i = 1; i < length; ++i) {
    const char c = text[i];
    if ((c < '0' || c > '9') && c != '+' && c != '-' && c != '.' && c != 'E' && c != 'e') return false;
  }
  return true;
}

bool IsCSourceFile(std::string_view path) {
  return EndsWithNoCase(path, ".cpp") || EndsWithNoCase(path, ".hpp") || EndsWithNoCase(path, ".c") ||
         EndsWithNoCase(path, ".h");
}

uint32_t ParseCLine(uint32_t cookie, std::string_view line, TEXTBLOCK* blocks, int& count) {
  const int length = static_cast<int>(line.size());
  if (length == 0) return cookie & COOKIE_COMMENT;
  if (blocks == nullptr) return CookieAfter(cookie, line);
  BlockWriter out(blocks, count);
  auto at = [&](int i) { return line[static_cast<size_t>(i)]; };

  bool atLineStart = (cookie & ~COOKIE_COMMENT) == 0;
  bool redefine = true;         // a block at this position takes the state's colour
  bool redefineAfterWord = false;  // ... at the position before it (a word just ended)
  int wordStart = -1;
  int opened = -1;              // where the open constant began (-1: before the line)
  bool pairUsed = false;        // the previous character closed a two-character pair
  auto classifyWord = [&](int end) {
    const char* word = line.data() + wordStart;
    const int size = end - wordStart;
    if (IsCKeyword(word, size)) out.Add(wordStart, COLORINDEX_KEYWORD);
    else if (IsCNumber(word, size)) out.Add(wordStart, COLORINDEX_NUMBER);
  };

  for (int i = 0;; ++i) {
    if (redefine || redefineAfterWord) {
      out.Add(redefineAfterWord && !redefine ? i - 1 : i, ColourOf(cookie));
      redefine = redefineAfterWord = false;
    }
    if (i == length) break;
    const char c = at(i);
    const bool afterPair = pairUsed;
    pairUsed = false;
    const char previous = i > 0 && !afterPair ? at(i - 1) : '\0';

    if ((cookie & COOKIE_LINE_COMMENT) != 0) {
      out.Add(i, COLORINDEX_COMMENT);
      break;
    }
    if ((cookie & (COOKIE_STRING | COOKIE_CHAR)) != 0) {
      const bool string = (cookie & COOKIE_STRING) != 0;
      if (c == (string ? '"' : '\'') && ClosesAt(line, i, opened)) {
        cookie &= ~(string ? COOKIE_STRING : COOKIE_CHAR);
        redefine = true;  // at the next character
        // The redefinition is taken at the next pass, at its position.
      }
      continue;
    }
    if ((cookie & COOKIE_COMMENT) != 0) {
      if (c == '/' && previous == '*') {
        cookie &= ~COOKIE_COMMENT;
        redefine = true;
        pairUsed = true;
      }
      continue;
    }
    if (c == '/' && previous == '/') {
      out.Add(i - 1, COLORINDEX_COMMENT);
      cookie |= COOKIE_LINE_COMMENT;
      break;
    }
    if ((cookie & COOKIE_DIRECTIVE) != 0) {
      if (c == '*' && previous == '/') {
        out.Add(i - 1, COLORINDEX_COMMENT);
        cookie |= COOKIE_COMMENT;
        pairUsed = true;
      }
      continue;
    }
    if (c == '"' || c == '\'') {
      out.Add(i, COLORINDEX_STRING);
      cookie |= c == '"' ? COOKIE_STRING : COOKIE_CHAR;
      opened = i;
      continue;
    }
    if (c == '*' && previous == '/') {
      out.Add(i - 1, COLORINDEX_COMMENT);
      cookie |= COOKIE_COMMENT;
      pairUsed = true;
      continue;
    }
    if (atLineStart) {
      if (c == '#') {
        out.Add(i, COLORINDEX_PREPROCESSOR);
        cookie |= COOKIE_DIRECTIVE;
      }
      if (!AsciiIsSpace(c)) atLineStart = false;
    }
    if (!out.On()) continue;
    if (IsWordChar(c)) {
      if (wordStart < 0) wordStart = i;
    } else if (wordStart >= 0) {
      classifyWord(i);
      redefineAfterWord = true;
      wordStart = -1;
    }
  }
  if (wordStart >= 0 && out.On()) classifyWord(length);
  if (at(length - 1) != '\\') return cookie & COOKIE_COMMENT;
  return cookie;
}
