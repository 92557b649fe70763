// A hand-written longest-match scanner over the input held in memory (a pipe
// from the preprocessor is read as the parse asks for more).
// Start modes follow the text: code, line marker, directive skip, the three
// assembler modes (after "asm": start, block, one line), the three pragma
// modes (word, arguments, rest of line) and the "#pragma C" block. Rules
// that only hold at the start of a line (line markers, directives, pragma
// lines) are tried there first; among rules that match the same length the
// earlier one wins (so "true" is a literal, not a name).
//
// Identifiers that begin with "_" get one more "_" in front before the
// lookup, which keeps them apart from generated names and maps the source
// words _at_ and _task_ onto the reserved "__at_" and "__task_".
#include "Converter/frontend/Scanner.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <deque>
#include <ostream>
#include <string>
#include <string_view>
#include <unordered_set>

#include "Converter/frontend/GrammarActions.h"
#include "Converter/frontend/Ident.h"
#include "Converter/frontend/Library.h"
#include "Converter/frontend/ParserNodes.h"
#include "Converter/frontend/TokenCodes.h"

namespace CpppScanner {

std::ostream* echoStream = nullptr;
bool keepDoubledBackslashes = false;

namespace {

enum class Mode { Code, AsmStart, AsmBlock, AsmLine, PragmaWord, PragmaArgs, PragmaRest, CBlock };

struct State {
  std::string input;
  std::size_t at = 0;
  Mode mode = Mode::Code;
  int64_t line = 0;  // wide: a marker may name line 2147483647
  const char* file = "";      // cached copy, never freed
  std::string text;           // the last token's text
  std::size_t textAt = 0;     // where it starts in the input
  CpppParseValue pending;
  std::string error;
  bool ended = false;
  // The preprocessor's pipe while it is read as the parse goes on (-1 when
  // the whole input is in `input`). The caller owns and closes it.
  int fd = -1;
  // The position record of the current line, made once per line (opening an
  // input drops it, so a record of an earlier parse is never reused).
  CpppPosition linePosition;
  const char* linePositionFile = nullptr;
  int64_t linePositionLine = -1;
  // The C++ words that name a construct Embedded C++ lacks, as scanned
  // (the last few: a syntax error is reported at most a declaration's
  // lookahead behind the scanner), so that the error can name it.
  struct AbsentWord {
    const char* file;
    int64_t line;
    const char* construct;
  };
  std::deque<AbsentWord> absentWords;
};

// The construct a word of C++ that Embedded C++ lacks introduces, or null.
// Asked of every identifier: a view's comparison tests the lengths first.
const char* absentConstruct(std::string_view word) {
  static constexpr std::pair<std::string_view, const char*> kWords[] = {
      {"template", "templates"},
      {"try", "exception handling (`try')"},
      {"catch", "exception handling (`catch')"},
      {"throw", "exception handling (`throw')"},
      {"namespace", "namespaces"},
      {"using", "using-declarations and using-directives"},
      {"mutable", "`mutable'"},
      {"static_cast", "new-style casts (`static_cast')"},
      {"dynamic_cast", "new-style casts (`dynamic_cast')"},
      {"reinterpret_cast", "new-style casts (`reinterpret_cast')"},
      {"const_cast", "new-style casts (`const_cast')"},
      {"typeid", "run-time type identification (`typeid')"},
      {"wchar_t", "the type `wchar_t'"},
  };
  for (const auto& [spelling, construct] : kWords)
    if (word == spelling) return construct;
  return nullptr;
}

State& scanner() {
  static State s;
  return s;
}

// File names live as long as the library: positions point at them.
const char* cachedName(const std::string& name) {
  static std::unordered_set<std::string> names;
  return names.insert(name).first->c_str();
}

// The letters are those of the "C" locale (the translator never sets
// another), tested inline: a call of the library's isalnum per character
// cost a tenth of the scanner's own work.
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isIdentStart(char c) { return isLetter(c) || c == '_' || c == '$'; }
bool isIdentChar(char c) { return isLetter(c) || isDigit(c) || c == '_' || c == '$'; }
bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string upperCaseText(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

class Lexer {
 public:
  explicit Lexer(State& s) : s_(s), in_(s.input) {}

  int next();

 private:
  char peek(std::size_t k = 0) const { return has(s_.at + k) ? in_[s_.at + k] : '\0'; }
  bool atEnd(std::size_t k = 0) const { return !has(s_.at + k); }
  bool atLineStart() const { return s_.at == 0 || in_[s_.at - 1] == '\n'; }
  // True when the input holds a character at k, reading more of a streamed
  // input first when it does not yet.
  bool has(std::size_t k) const { return k < in_.size() || fill(k); }
  bool fill(std::size_t k) const;
  // True when the n characters of word stand at k.
  bool textAt(std::size_t k, const char* word, std::size_t n) const {
    return has(k + n - 1) && in_.compare(k, n, word) == 0;
  }

  void positionValue() { s_.pending.pos = currentSourcePosition(); s_.pending.node = nullptr; }
  void nodeValue(CpppAst* node) {
    if (node) node->setPosition(currentSourcePosition());
    s_.pending.node = node;
    s_.pending.pos = CpppPosition();
  }
  // Takes n characters as the token text; false when over the limit.
  bool take(std::size_t n) {
    n = std::min(n, in_.size() - s_.at);
    s_.text.resize(n);
    std::copy_n(in_.data() + s_.at, n, s_.text.data());
    s_.textAt = s_.at;
    s_.at += n;
    if (n > kTokenLimit) {
      // The text names the limit; the message gives the token's line.
      s_.error = "Token buffer overflow: a token is at most " + std::to_string(kTokenLimit) + " characters long";
      return false;
    }
    return true;
  }
  int overflow() {
    s_.ended = true;
    return -2;
  }

  std::size_t matchPragmaLine(std::size_t& afterWord, std::string& word) const;
  bool lineStartRules(int& code);
  void applyLineMarker();
  void skipDirective();
  int codeToken();
  int number(std::size_t& length) const;
  int fraction(std::size_t at, std::size_t& length) const;
  std::size_t quoted(std::size_t from, char quote, int& continuations) const;
  int scanIdentifier(std::size_t length);
  int operatorLength(int& code) const;
  // When only blanks follow from `from` to the end of the line, takes the
  // line with its newline as one token (a "#pragma C" or "END_C" line).
  bool takeLineEndingAfter(std::size_t from) {
    std::size_t k = from;
    while (has(k) && isBlank(in_[k])) ++k;
    if (has(k) && in_[k] != '\n') return false;
    take(k - s_.at);
    if (!atEnd()) ++s_.at;
    positionValue();  // the directive's own line, before the count moves on
    ++s_.line;
    return true;
  }
  // The end of the assembler text run at the cursor (a newline or "}").
  std::size_t runEnd() const {
    std::size_t k = s_.at;
    while (has(k) && in_[k] != '\n' && in_[k] != '}') ++k;
    return k;
  }
  // The end of the identifier that starts at the cursor.
  std::size_t identifierEnd() const {
    std::size_t k = s_.at + 1;
    while (has(k) && isIdentChar(in_[k])) ++k;
    return k;
  }
  // The newline that ends a pragma line.
  int pragmaLineEnd() {
    take(1);
    ++s_.line;
    positionValue();
    s_.mode = Mode::Code;
    return CpppTok::PragmaEnd;
  }
  // A raw text token from the cursor to end.
  int textToken(std::size_t end, int code) {
    if (!take(end - s_.at)) return overflow();
    nodeValue(CpppParserNodes::makeTextNode(s_.text));
    return code;
  }
  int asmStart();
  int asmBlock();
  int asmLine();
  int scanPragmaWord();
  void scannerWrap();
  int pragmaArgs();
  int pragmaRest();
  int cBlock();

  State& s_;
  const std::string& in_;
};

// At a line start: optional blanks, "#", optional blanks, "pragma", one or
// more blanks, then a word. Returns the length up to the word (0 when this
// is no pragma line); word and afterWord give the word and where it ends.
std::size_t Lexer::matchPragmaLine(std::size_t& afterWord, std::string& word) const {
  std::size_t k = s_.at;
  while (has(k) && isBlank(in_[k])) ++k;
  if (!has(k) || in_[k] != '#') return 0;
  ++k;
  while (has(k) && isBlank(in_[k])) ++k;
  if (!textAt(k, "pragma", 6)) return 0;
  k += 6;
  std::size_t blanks = k;
  while (has(k) && isBlank(in_[k])) ++k;
  if (k == blanks) return 0;
  std::size_t start = k;
  while (has(k) && isIdentChar(in_[k])) ++k;
  word = in_.substr(start, k - start);
  afterWord = k;
  return start - s_.at;
}

// The rules that hold only at a line start; true when one applied (code
// set to the token, or -1 when the text was consumed without a token).
bool Lexer::lineStartRules(int& code) {
  std::size_t afterWord = 0;
  std::string word;
  std::size_t toWord = matchPragmaLine(afterWord, word);
  if (toWord > 0) {
    std::string w = upperCaseText(word);
    if ((w == "C" || w == "END_C") && takeLineEndingAfter(afterWord)) {
      if (w == "C") s_.mode = Mode::CBlock;
      code = w == "C" ? CpppTok::PragmaCStart : CpppTok::PragmaCEnd;
      return true;
    }
    take(toWord);
    positionValue();
    s_.mode = Mode::PragmaWord;
    code = CpppTok::PragmaStart;
    return true;
  }
  std::size_t k = s_.at;
  while (has(k) && isBlank(in_[k])) ++k;
  if (!has(k) || in_[k] != '#') return false;
  ++k;
  while (has(k) && isBlank(in_[k])) ++k;
  bool marker = has(k) && isDigit(in_[k]);
  if (!marker && textAt(k, "line", 4) && has(k + 4) && isBlank(in_[k + 4])) {
    k += 4;
    while (has(k) && isBlank(in_[k])) ++k;
    marker = true;
  }
  s_.at = k;
  if (marker)
    applyLineMarker();
  else
    skipDirective();
  code = -1;
  return true;
}

// Digits, blanks, a quoted name, optional flags: the current line becomes
// the number minus one (the marker's own newline raises it) and the file the
// name. A marker that moves the position is told to the listing. The rest
// of the line is skipped.
void Lexer::applyLineMarker() {
  auto noteSourceLine = cpppNestingHooks.noteSourceLine;
  CpppPosition from = noteSourceLine ? currentSourcePosition() : CpppPosition();
  std::size_t k = s_.at;
  int64_t number = 0;
  bool digits = false;
  while (has(k) && isDigit(in_[k])) {
    number = number * 10 + (in_[k] - '0');
    if (number > INT32_MAX) number = INT32_MAX;
    digits = true;
    ++k;
  }
  if (digits) {
    std::size_t j = k;
    while (has(j) && isBlank(in_[j])) ++j;
    s_.line = number - 1;
    if (has(j) && in_[j] == '"' && s_.line >= 0) {
      std::size_t end = j + 1;
      std::string name;
      while (has(end) && in_[end] != '"' && in_[end] != '\n') {
        if (in_[end] == '\\' && has(end + 1) && in_[end + 1] == '\\' && !keepDoubledBackslashes) ++end;
        name += in_[end++];
      }
      if (name.size() > kFileNameLimit) name.resize(kFileNameLimit);
      s_.file = cachedName(name);
      k = end;
      if (noteSourceLine) {
        std::size_t f = has(k) && in_[k] == '"' ? k + 1 : k;
        while (has(f) && isBlank(in_[f])) ++f;
        int32_t flag = 0;
        while (has(f) && isDigit(in_[f]) && flag < 100000) flag = flag * 10 + (in_[f++] - '0');
        CpppPosition to = currentSourcePosition();
        if (s_.line > 0) to.nextLine();
        if (!(to == from)) noteSourceLine(from, to, flag);
      }
    }
  }
  s_.at = k;
  skipDirective();
}

// To the end of the line, over backslash-newline continuations.
void Lexer::skipDirective() {
  while (!atEnd()) {
    char c = peek();
    if (c == '\\' && peek(1) == '\n') {
      s_.at += 2;
      ++s_.line;
      continue;
    }
    ++s_.at;
    if (c == '\n') {
      ++s_.line;
      return;
    }
  }
}

// The operator at the cursor, longest first: its length (0: none) and its
// token code. A switch on the first characters: comparing the 25
// spellings one by one took a tenth of a parse of C-like functions.
int Lexer::operatorLength(int& code) const {
  char c0 = peek(), c1 = peek(1);
  auto two = [&code](int twoCode) {
    code = twoCode;
    return 2;
  };
  auto three = [&code](int threeCode) {
    code = threeCode;
    return 3;
  };
  switch (c0) {
    case '<':
      if (c1 == '<') return peek(2) == '=' ? three(332) : two(343);
      return c1 == '=' ? two(341) : 0;
    case '>':
      if (c1 == '>') return peek(2) == '=' ? three(333) : two(344);
      return c1 == '=' ? two(342) : 0;
    case '-':
      if (c1 == '>') return peek(2) == '*' ? three(346) : two(352);
      return c1 == '=' ? two(331) : c1 == '-' ? two(348) : 0;
    case '.':
      if (c1 == '.' && peek(2) == '.') return three(354);
      return c1 == '*' ? two(345) : 0;
    case '+': return c1 == '=' ? two(330) : c1 == '+' ? two(347) : 0;
    case '&': return c1 == '=' ? two(334) : c1 == '&' ? two(338) : 0;
    case '|': return c1 == '=' ? two(336) : c1 == '|' ? two(337) : 0;
    case '*': return c1 == '=' ? two(327) : 0;
    case '/': return c1 == '=' ? two(328) : 0;
    case '%': return c1 == '=' ? two(329) : 0;
    case '^': return c1 == '=' ? two(335) : 0;
    case '=': return c1 == '=' ? two(339) : 0;
    case '!': return c1 == '=' ? two(340) : 0;
    case ':': return c1 == ':' ? two(353) : 0;
    default: return 0;
  }
}

// An integer or floating literal at the cursor: its token code and length
// (length 0 when no number starts here).
int Lexer::number(std::size_t& length) const {
  std::size_t k = s_.at;
  length = 0;
  if (peek() == '.' && isDigit(peek(1))) return fraction(k, length);
  if (!isDigit(peek())) return 0;
  // Integer: decimal digits, or 0x and hex digits; then at most one U and one L.
  std::size_t i = k;
  if (in_[i] == '0' && has(i + 1) && (peek(1) == 'x' || peek(1) == 'X') && isHex(peek(2))) {
    i += 2;
    while (has(i) && isHex(in_[i])) ++i;
  } else {
    while (has(i) && isDigit(in_[i])) ++i;
  }
  std::size_t digitsEnd = i;
  bool u = false, l = false;
  for (int n = 0; n < 2 && has(i); ++n) {
    char c = in_[i];
    if (!u && (c == 'u' || c == 'U')) {
      u = true;
      ++i;
    } else if (!l && (c == 'l' || c == 'L')) {
      l = true;
      ++i;
    }
  }
  std::size_t integerLength = i - k;
  // Floating: digits "." digits*, or digits with an exponent; both may take
  // an exponent and then one of f F l L.
  bool hex = digitsEnd - k > 1 && (in_[k + 1] == 'x' || in_[k + 1] == 'X');
  std::size_t floatLength = 0;
  if (!hex) {
    std::size_t f = k;
    while (has(f) && isDigit(in_[f])) ++f;
    if (fraction(f, floatLength) == 0) floatLength = 0;
    else floatLength += f - k;
  }
  if (floatLength > integerLength) {
    length = floatLength;
    return CpppTok::FloatLit;
  }
  length = integerLength;
  if (integerLength == 1 && in_[k] == '0') return CpppTok::Zero;
  return CpppTok::Integer;
}

// The rest of a floating literal from `at`, after its integer digits (none
// for ".5"): "." and digits, an exponent, then one of f F l L. The token
// code and the length from `at`, or 0 when neither a point nor an exponent
// is there.
int Lexer::fraction(std::size_t at, std::size_t& length) const {
  std::size_t f = at;
  bool point = false, exponent = false;
  if (has(f) && in_[f] == '.') {
    point = true;
    ++f;
    while (has(f) && isDigit(in_[f])) ++f;
  }
  if (has(f) && (in_[f] == 'e' || in_[f] == 'E')) {
    std::size_t e = f + 1;
    if (has(e) && (in_[e] == '+' || in_[e] == '-')) ++e;
    if (has(e) && isDigit(in_[e])) {
      while (has(e) && isDigit(in_[e])) ++e;
      f = e;
      exponent = true;
    }
  }
  if (!point && !exponent) return 0;
  if (has(f) && std::strchr("fFlL", in_[f]) && in_[f] != '\0') ++f;
  length = f - at;
  return CpppTok::FloatLit;
}

// The end (one past the closing quote) of a quoted literal whose opening
// quote is at from; 0 when it is not closed on its line. Backslash-newline
// continuations are counted.
std::size_t Lexer::quoted(std::size_t from, char quote, int& continuations) const {
  continuations = 0;
  std::size_t k = from + 1;
  while (has(k)) {
    char c = in_[k];
    if (c == quote) return k + 1;
    if (c == '\n') return 0;
    if (c == '\\' && has(k + 1)) {
      if (in_[k + 1] == '\n') {
        if (quote == '\'') return 0;
        ++continuations;
      }
      k += 2;
      continue;
    }
    ++k;
  }
  return 0;
}

int Lexer::scanIdentifier(std::size_t length) {
  if (!take(length)) return overflow();
  const std::string& text = s_.text;
  std::string_view word(text);
  if (word == std::string_view("true") || word == std::string_view("false")) {
    nodeValue(CpppParserNodes::makeBooleanLiteral(text));
    return CpppTok::Boolean;
  }
  if (const char* construct = absentConstruct(word)) {
    if (s_.absentWords.size() >= 64) s_.absentWords.pop_front();
    s_.absentWords.push_back({s_.file, s_.line, construct});
  }
  CpppIdent ident(text[0] == '_' ? ("_" + text).c_str() : text.c_str());
  if (ident.isKeyword()) {
    positionValue();
    if (ident.keywordCode() == CpppTok::Asm) s_.mode = Mode::AsmStart;
    return ident.keywordCode();
  }
  // Most occurrences of a name find its output name already as written; a
  // fresh record for each cost more than the lookup of the name itself.
  const CpppName* outputName = ident.outputName();
  if (!outputName || outputName->compare(text.c_str()) != 0) ident.setOutputName(text.c_str());
  nodeValue(new (std::nothrow) CpppAst_SimpleName(ident));
  return CpppTok::Identifier;
}

int Lexer::codeToken() {
  for (;;) {
    if (atEnd()) return 0;
    if (atLineStart()) {
      int code = 0;
      if (lineStartRules(code)) {
        if (code >= 0) return code;
        continue;
      }
    }
    char c = peek();
    if (c == ' ' || c == '\t' || c == '\f') {
      ++s_.at;
      continue;
    }
    if (c == '\n') {
      ++s_.at;
      ++s_.line;
      continue;
    }
    if (c == '/' && peek(1) == '*') {
      s_.at += 2;
      while (!atEnd() && !(peek() == '*' && peek(1) == '/')) {
        if (peek() == '\n') ++s_.line;
        ++s_.at;
      }
      if (!atEnd()) s_.at += 2;
      continue;
    }
    if (c == '/' && peek(1) == '/') {
      while (!atEnd() && peek() != '\n') ++s_.at;
      continue;
    }
    // Only a digit or a point starts a number: the other tokens skip the call.
    std::size_t numberLength = 0;
    int numberCode = isDigit(c) || c == '.' ? number(numberLength) : 0;
    if (numberCode) {
      if (!take(numberLength)) return overflow();
      if (numberCode == CpppTok::FloatLit) {
        nodeValue(CpppParserNodes::makeFloatLiteral(s_.text));
      } else {
        CpppAst* literal = CpppParserNodes::makeIntegerLiteral(s_.text);
        if (literal && numberCode == CpppTok::Zero) static_cast<CpppAst_Integer*>(literal)->zeroToken = true;
        nodeValue(literal);
      }
      return numberCode;
    }
    std::size_t quote = (c == 'L' && (peek(1) == '\'' || peek(1) == '"')) ? s_.at + 1 : s_.at;
    if (in_[quote] == '\'' || in_[quote] == '"') {
      int continuations = 0;
      std::size_t end = quoted(quote, in_[quote], continuations);
      if (end) {
        if (!take(end - s_.at)) return overflow();
        s_.line += continuations;
        if (in_[quote] == '\'') {
          nodeValue(CpppParserNodes::makeCharacterLiteral(s_.text));
          return CpppTok::Character;
        }
        std::string joined;
        for (std::size_t k = 0; k < s_.text.size(); ++k) {
          if (s_.text[k] == '\\' && k + 1 < s_.text.size() && s_.text[k + 1] == '\n') {
            ++k;
            continue;
          }
          joined += s_.text[k];
        }
        nodeValue(CpppParserNodes::makeStringLiteral(joined));
        return CpppTok::String;
      }
    }
    if (isIdentStart(c)) return scanIdentifier(identifierEnd() - s_.at);
    int operatorCode = 0;
    if (int n = operatorLength(operatorCode)) {
      take(static_cast<std::size_t>(n));
      positionValue();
      return operatorCode;
    }
    unsigned char byte = static_cast<unsigned char>(c);
    take(1);
    if (byte >= 128 || byte == 0) {
      if (echoStream) *echoStream << c;
      continue;
    }
    positionValue();
    return byte;
  }
}

int Lexer::asmStart() {
  while (!atEnd() && isBlank(peek())) ++s_.at;
  if (atEnd()) return 0;
  if (peek() == '{') {
    take(1);
    s_.pending = CpppParseValue();
    s_.mode = Mode::AsmBlock;
    return '{';
  }
  if (peek() == '\n') {
    take(1);
    ++s_.line;
    s_.pending = CpppParseValue();
    s_.mode = Mode::Code;
    return '\n';
  }
  s_.mode = Mode::AsmLine;
  return asmLine();
}

int Lexer::asmBlock() {
  for (;;) {
    if (atEnd()) return 0;
    char c = peek();
    if (c == '\n') {
      ++s_.at;
      ++s_.line;
      continue;
    }
    if (c == '}') {
      take(1);
      s_.pending = CpppParseValue();
      s_.mode = Mode::Code;
      return '}';
    }
    std::size_t k = runEnd();
    bool blankRun = true;
    for (std::size_t j = s_.at; j < k; ++j) blankRun = blankRun && isBlank(in_[j]);
    if (blankRun && atLineStart()) {
      s_.at = k;
      continue;
    }
    return textToken(k, CpppTok::AsmBlock);
  }
}

int Lexer::asmLine() {
  for (;;) {
    if (atEnd()) return 0;
    char c = peek();
    if (c == '\n') {
      ++s_.at;
      ++s_.line;
      s_.mode = Mode::Code;
      return codeToken();
    }
    if (c == '}') {
      ++s_.at;
      if (echoStream) *echoStream << c;
      continue;
    }
    return textToken(runEnd(), CpppTok::AsmLine);
  }
}

int Lexer::scanPragmaWord() {
  for (;;) {
    if (atEnd()) return 0;
    char c = peek();
    if (c == '\n') return pragmaLineEnd();
    if (isIdentStart(c)) {
      if (!take(identifierEnd() - s_.at)) return overflow();
      CpppIdent written(s_.text.c_str());
      CpppIdent upperCased(upperCaseText(s_.text).c_str());
      if (upperCased.isPragmaWord()) {
        positionValue();
        s_.mode = Mode::PragmaArgs;
        return upperCased.pragmaCode();
      }
      nodeValue(new (std::nothrow) CpppAst_SimpleName(written));
      s_.mode = Mode::PragmaRest;
      return CpppTok::UnknownPragma;
    }
    ++s_.at;
    if (echoStream) *echoStream << c;
  }
}

int Lexer::pragmaArgs() {
  for (;;) {
    if (atEnd()) return 0;
    char c = peek();
    if (isBlank(c)) {
      ++s_.at;
      continue;
    }
    if (c == '\n') return pragmaLineEnd();
    std::size_t numberLength = 0;
    int numberCode = number(numberLength);
    if (numberCode == CpppTok::Integer || numberCode == CpppTok::Zero) {
      if (!take(numberLength)) return overflow();
      nodeValue(CpppParserNodes::makeIntegerLiteral(s_.text));
      return CpppTok::Integer;
    }
    if (c == '"') {
      int continuations = 0;
      std::size_t end = quoted(s_.at, '"', continuations);
      if (end) {
        if (!take(end - s_.at)) return overflow();
        s_.line += continuations;
        nodeValue(CpppParserNodes::makeStringLiteral(s_.text));
        return CpppTok::String;
      }
    }
    static const std::pair<const char*, int> kWords[] = {{"COMPACT", CpppTok::PragmaModel},
                                                         {"SMALL", CpppTok::PragmaModel},
                                                         {"LARGE", CpppTok::PragmaModel},
                                                         {"SPEED", CpppTok::PragmaEmphasis},
                                                         {"SIZE", CpppTok::PragmaEmphasis}};
    for (const auto& [word, code] : kWords) {
      std::size_t n = std::strlen(word);
      has(s_.at + n);
      if (upperCaseText(in_.substr(s_.at, n)) != word) continue;
      bool whole = !has(s_.at + n) || !isIdentChar(in_[s_.at + n]);
      if (code == CpppTok::PragmaModel && !whole) continue;
      take(n);
      nodeValue(CpppParserNodes::makeStringLiteral("\"" + s_.text + "\""));
      return code;
    }
    take(1);
    positionValue();
    return static_cast<unsigned char>(c);
  }
}

int Lexer::pragmaRest() {
  if (atEnd()) return 0;
  if (peek() == '\n') {
    return pragmaLineEnd();
  }
  std::size_t k = s_.at;
  while (has(k) && in_[k] != '\n') ++k;
  return textToken(k, CpppTok::Verbatim);
}

int Lexer::cBlock() {
  if (atEnd()) return 0;
  std::size_t afterWord = 0;
  std::string word;
  if (matchPragmaLine(afterWord, word) > 0 && upperCaseText(word) == "END_C" && takeLineEndingAfter(afterWord)) {
    s_.mode = Mode::Code;
    return CpppTok::PragmaCEnd;
  }
  std::size_t k = s_.at;
  while (has(k) && in_[k] != '\n') ++k;
  if (!take(k - s_.at)) return overflow();
  if (!atEnd()) ++s_.at;
  nodeValue(CpppParserNodes::makeTextNode(s_.text));
  ++s_.line;
  return CpppTok::Verbatim;
}

int Lexer::next() {
  if (s_.ended) return s_.error.empty() ? 0 : -2;
  int code = 0;
  switch (s_.mode) {
    case Mode::Code: code = codeToken(); break;
    case Mode::AsmStart: code = asmStart(); break;
    case Mode::AsmBlock: code = asmBlock(); break;
    case Mode::AsmLine: code = asmLine(); break;
    case Mode::PragmaWord: code = scanPragmaWord(); break;
    case Mode::PragmaArgs: code = pragmaArgs(); break;
    case Mode::PragmaRest: code = pragmaRest(); break;
    case Mode::CBlock: code = cBlock(); break;
  }
  if (code == 0) {
    scannerWrap();
    if (!s_.error.empty()) return -2;  // the input broke off
  }
  return code;
}

// Reads the streamed input until it holds position k or ends. A read error
// ends the input with a fault, so a cut-off source is never parsed as whole.
bool Lexer::fill(std::size_t k) const {
  while (s_.fd >= 0 && k >= s_.input.size()) {
    char chunk[65536];
    ssize_t n = ::read(s_.fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) s_.error = std::string("Cannot read the preprocessed input: ") + std::strerror(errno);
    if (n <= 0) {
      s_.fd = -1;
      break;
    }
    s_.input.append(chunk, static_cast<std::size_t>(n));
  }
  return k < s_.input.size();
}

// End of input: the buffer and the mode go back to their start, and every
// later call answers 0. File and line stay, so that a message at the end of
// the input still names the place where the input ended.
void Lexer::scannerWrap() {
  s_.ended = true;
  s_.mode = Mode::Code;
  s_.text.clear();
  s_.textAt = s_.input.size();
  s_.pending = CpppParseValue();
}

void resetState(State& s) {
  s.linePosition = CpppPosition();
  s.linePositionFile = nullptr;
  s.linePositionLine = -1;
  s.at = 0;
  s.mode = Mode::Code;
  s.line = 0;
  s.text.clear();
  s.pending = CpppParseValue();
  s.error.clear();
  s.ended = false;
  s.fd = -1;
  s.absentWords.clear();
}

}  // namespace

bool openScannerInput(const char* fileName, int descriptor) {
  State& s = scanner();
  resetState(s);
  s.input.clear();
  s.file = cachedName(fileName ? fileName : "");
  if (descriptor >= 0) {
    // A pipe is read as the parse asks for text, so the preprocessor and the
    // parser run side by side.
    s.fd = descriptor;
    return true;
  }
  int fd = ::open(fileName ? fileName : "", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // Sized once to the file: growing by doubling touched twice the memory.
  struct stat status {};
  if (::fstat(fd, &status) == 0 && status.st_size > 0) s.input.reserve(static_cast<std::size_t>(status.st_size));
  char chunk[65536];
  bool ok = true;
  for (;;) {
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    s.input.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return ok;
}

void closeInput() {
  State& s = scanner();
  std::string().swap(s.input);
  s.text.clear();
  s.textAt = 0;
  s.at = 0;
  s.ended = true;
  s.fd = -1;
}

void openText(const std::string& text, const char* fileName) {
  State& s = scanner();
  resetState(s);
  s.input = text;
  s.file = cachedName(fileName ? fileName : "");
}

int CPPP_real_yylex() {
  Lexer lexer(scanner());
  return lexer.next();
}

CpppParseValue takeValue() {
  CpppParseValue value = scanner().pending;
  scanner().pending = CpppParseValue();
  return value;
}

void clearValue() { scanner().pending = CpppParseValue(); }

const std::string& lastText() { return scanner().text; }

std::size_t lastTextOffset() { return scanner().textAt; }

std::string inputText(std::size_t offset, std::size_t length) {
  const std::string& in = scanner().input;
  return offset < in.size() ? in.substr(offset, length) : std::string();
}

CpppPosition currentSourcePosition() {
  State& s = scanner();
  if (s.linePositionFile != s.file || s.linePositionLine != s.line || s.linePosition.empty()) {
    s.linePosition = CpppPosition(s.file, s.line);
    s.linePositionFile = s.file;
    s.linePositionLine = s.line;
  }
  return s.linePosition;
}

int64_t currentLine() { return scanner().line; }

const char* currentFile() { return scanner().file; }

const std::string& errorText() { return scanner().error; }

const char* absentConstructOnLine(const CpppPosition& where, const std::string& spelling) {
  // "using" is also the register-bank attribute: only an error at the word
  // itself is a using-declaration or directive.
  if (spelling == "using") return absentConstruct(spelling);
  const char* file = where.file();
  const State& s = scanner();
  for (auto it = s.absentWords.rbegin(); it != s.absentWords.rend(); ++it) {
    if (it->line != where.line() || !file || std::strcmp(it->file, file) != 0) continue;
    if (std::string_view(it->construct) == absentConstruct("using")) continue;
    return it->construct;
  }
  return nullptr;
}

}  // namespace CpppScanner
