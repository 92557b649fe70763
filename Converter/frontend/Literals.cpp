// Literal nodes from their spelling: the values the scanner's literal
// tokens carry. Integer spellings take their base from the prefix and read
// every hexadecimal digit whatever the base (a decimal digit not below the
// base is an illegal octal digit); character and string spellings decode
// escapes one character at a time. An integer literal whose value does not
// fit in 32 bits (unsigned long, the widest integral type of the target) is
// an error on its line; character escapes wrap in 32 bits without a message.
// Each literal gets its type as son 0 through the type stage's hooks: the
// suffix rules for integers, const types, the null-constant twin for a
// value 0, unsigned short for a single wide character, an array of char or
// unsigned short with room for the terminator for strings. Strings have no
// length limit; a wide string keeps two bytes a character, high byte first.
#include <cstdint>
#include <cstdlib>
#include <new>

#include "Converter/frontend/Library.h"
#include "Converter/frontend/MessageCatalogue.h"
#include "Converter/frontend/ParserNodes.h"
#include "Converter/frontend/Scanner.h"

namespace CpppParserNodes {

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool isOctal(char c) { return c >= '0' && c <= '7'; }

// One character of a character or string literal at text[i], escapes
// decoded; i moves past it.
int32_t decodeCharEscape(const std::string& text, std::size_t& i) {
  char c = text[i++];
  if (c != '\\' || i >= text.size()) return static_cast<signed char>(c);
  char e = text[i++];
  if (isOctal(e)) {
    int32_t value = e - '0';
    for (int n = 1; n < 3 && i < text.size() && isOctal(text[i]); ++n) value = value * 8 + (text[i++] - '0');
    return value;
  }
  if (e == 'x') {
    uint32_t value = 0;
    while (i < text.size() && hexValue(text[i]) >= 0) value = value * 16 + static_cast<uint32_t>(hexValue(text[i++]));
    return static_cast<int32_t>(value);
  }
  switch (e) {
    case 'a': return 7;
    case 'b': return 8;
    case 'f': return 12;
    case 'n': return 10;
    case 'r': return 13;
    case 't': return 9;
    case 'v': return 11;
    default: return static_cast<signed char>(e);
  }
}

template <class T>
T* positioned(T* node) {
  if (node) node->setPosition(cpppState().tokenPosition);
  return node;
}

// Adds the const type the keyword names (its null form when asked) as son 0.
void addLiteralType(CpppAst* node, const char* keyword, bool nullForm) {
  if (auto make = cpppState().hooks.literalType)
    if (CpppAst* type = make(keyword, nullForm)) node->addSon(type);
}

void addStringType(CpppAst_String* node) {
  if (auto make = cpppState().hooks.stringType)
    if (CpppAst* typeNode = make(node->wide != 0, node->characterCount())) {
      if (node->sonCount() > 0)
        node->setSon(0, typeNode);
      else
        node->addSon(typeNode);
    }
}

// The type keyword of an integer literal: from the suffixes, then from bit
// 31 of the value (a decimal value stays unsigned int without L, an octal
// or hexadecimal one becomes unsigned long).
const char* integerKeyword(uint32_t value, bool decimal, bool isLong, bool isUnsigned) {
  if ((value & 0x80000000u) == 0) {
    if (isLong) return isUnsigned ? "unsigned long" : "long";
    return isUnsigned ? "unsigned int" : "int";
  }
  if (decimal && !isLong) return "unsigned int";
  return "unsigned long";
}

// A character code as the two bytes of a wide character, high byte first.
void appendWide(std::string& bytes, int32_t code) {
  bytes += static_cast<char>((static_cast<uint32_t>(code) >> 8) & 0xFF);
  bytes += static_cast<char>(static_cast<uint32_t>(code) & 0xFF);
}

}  // namespace

CpppAst* makeIntegerLiteral(const std::string& text) {
  auto* node = positioned(new (std::nothrow) CpppAst_Integer());
  if (!node) return nullptr;
  std::size_t i = 0;
  uint32_t base = 10;
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    i = 2;
  } else if (text.size() >= 2 && text[0] == '0' && text[1] >= '0' && text[1] <= '9') {
    base = 8;
    i = 1;
  }
  // An error through the parse's sink at the literal's line, without a
  // catalogue number, so the message list says why no C file came; the
  // node only carries the semantic-error mark and gets no type, so no check
  // downstream takes a value for it.
  auto refuse = [&](const std::string& why) {
    CpppDiagSink sink = cpppState().parseSink;
    sink.setSeverity(3).atPosition(CpppScanner::currentSourcePosition());
    sink << why << endMessage;
    node->value = 0;
    node->markSemError();
    cpppState().translationError = true;
    return node;
  };
  uint64_t value = 0;
  bool tooLarge = false;
  for (; i < text.size() && hexValue(text[i]) >= 0; ++i) {
    int digit = hexValue(text[i]);
    if (text[i] <= '9' && static_cast<uint32_t>(digit) >= base) return refuse("Illegal octal digit");
    value = value * base + static_cast<uint64_t>(digit);
    // Past 32 bits the value is only known to be too large; it stops
    // growing so that no spelling wraps it back into range.
    if (value > UINT32_MAX) {
      tooLarge = true;
      value = static_cast<uint64_t>(UINT32_MAX) + 1;
    }
  }
  if (tooLarge)
    return refuse("integer constant `" + text + "' is too large: it does not fit in unsigned long (32 bits)");
  bool isLong = false, isUnsigned = false;
  for (; i < text.size(); ++i) {
    if (text[i] == 'l' || text[i] == 'L') isLong = true;
    if (text[i] == 'u' || text[i] == 'U') isUnsigned = true;
  }
  auto bits = static_cast<uint32_t>(value);
  node->value = static_cast<int32_t>(bits);
  addLiteralType(node, integerKeyword(bits, base == 10, isLong, isUnsigned), bits == 0);
  return node;
}

CpppAst* makeFloatLiteral(const std::string& text) {
  auto* node = positioned(new (std::nothrow) CpppAst_Float());
  if (!node) return nullptr;
  node->value = std::strtod(text.c_str(), nullptr);
  char last = text.empty() ? '\0' : text.back();
  const char* keyword = "double";
  if (last == 'l' || last == 'L') keyword = "long double";
  if (last == 'f' || last == 'F') keyword = "float";
  addLiteralType(node, keyword, false);
  return node;
}

CpppAst* makeCharacterLiteral(const std::string& text) {
  auto* node = positioned(new (std::nothrow) CpppAst_Character());
  if (!node) return nullptr;
  std::size_t i = 0;
  bool wide = !text.empty() && text[0] == 'L';
  if (wide) ++i;
  if (i < text.size() && text[i] == '\'') ++i;
  uint32_t value = 0;
  int count = 0;
  for (; count < 4 && i < text.size() && text[i] != '\''; ++count) {
    int32_t c = decodeCharEscape(text, i);
    value = (value << (wide ? 16 : 8)) | static_cast<uint32_t>(c);
  }
  node->value = static_cast<int32_t>(value);
  addLiteralType(node, count > 1 ? "int" : wide ? "unsigned short" : "char", false);
  return node;
}

CpppAst* makeStringLiteral(const std::string& text) {
  std::size_t i = 0;
  bool wide = !text.empty() && text[0] == 'L';
  if (wide) ++i;
  if (i < text.size() && text[i] == '"') ++i;
  std::size_t end = text.size();
  if (end > i && text[end - 1] == '"') --end;
  std::string decoded;
  std::string body = text.substr(i, end - i);
  decoded.reserve(body.size() * (wide ? 2 : 1));
  for (std::size_t k = 0; k < body.size();) {
    int32_t c = decodeCharEscape(body, k);
    if (wide)
      appendWide(decoded, c);
    else
      decoded += static_cast<char>(c);
  }
  auto* node = positioned(new (std::nothrow) CpppAst_String(decoded, wide));
  if (node) addStringType(node);
  return node;
}

CpppAst* joinStringLiterals(CpppAst* into, CpppAst* next) {
  auto* first = dynamic_cast<CpppAst_String*>(into);
  auto* second = dynamic_cast<CpppAst_String*>(next);
  if (!first || !second) return into;
  // A narrow part joined to a wide one is widened first (each character
  // code as two bytes).
  auto widen = [](const std::string& narrow) {
    std::string bytes;
    for (char c : narrow) appendWide(bytes, static_cast<signed char>(c));
    return bytes;
  };
  if (first->wide == second->wide)
    first->text += second->text;
  else if (first->wide)
    first->text += widen(second->text);
  else
    first->text = widen(first->text) + second->text;
  if (second->wide) first->wide = 1;
  addStringType(first);
  first->extendPositionFrom(second);
  CpppAst::deleteNode(second);
  return into;
}

CpppAst* makeBooleanLiteral(const std::string& text) {
  return positioned(new (std::nothrow) CpppAst_Boolean(text.c_str()));
}

}  // namespace CpppParserNodes
