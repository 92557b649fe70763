// Literal nodes from their spelling: the values the scanner's literal
// tokens carry. Integer spellings take their base from the prefix and read
// every hexadecimal digit whatever the base (a decimal digit not below the
// base is an illegal octal digit); character and string spellings decode
// escapes one character at a time; values wrap in 32 bits without a message.
// The literal types are the type stage's: no type son is added here.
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
  uint32_t value = 0;
  for (; i < text.size() && hexValue(text[i]) >= 0; ++i) {
    int digit = hexValue(text[i]);
    if (text[i] <= '9' && static_cast<uint32_t>(digit) >= base) {
      // Message 425 through the parse's sink, as an error at the scanner's
      // line (the literal's own); the node only carries the semantic-error
      // mark (the literal stays in the tree).
      CpppDiagSink sink = cpppState().parseSink;
      sink.setSeverity(3).atPosition(CpppScanner::currentSourcePosition());
      reportMessage(sink, formatMessage(425)) << endMessage;
      node->value = 0;
      node->markSemError();
      cpppState().translationError = true;
      return node;
    }
    value = value * base + static_cast<uint32_t>(digit);
  }
  node->value = static_cast<int32_t>(value);
  return node;
}

CpppAst* makeFloatLiteral(const std::string& text) {
  auto* node = positioned(new (std::nothrow) CpppAst_Float());
  if (node) node->value = std::strtod(text.c_str(), nullptr);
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
  for (int n = 0; n < 4 && i < text.size() && text[i] != '\''; ++n) {
    int32_t c = decodeCharEscape(text, i);
    value = (value << (wide ? 16 : 8)) | static_cast<uint32_t>(c);
  }
  node->value = static_cast<int32_t>(value);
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
  for (std::size_t k = 0; k < body.size();) decoded += static_cast<char>(decodeCharEscape(body, k));
  return positioned(new (std::nothrow) CpppAst_String(decoded, wide));
}

CpppAst* joinStringLiterals(CpppAst* into, CpppAst* next) {
  auto* first = dynamic_cast<CpppAst_String*>(into);
  auto* second = dynamic_cast<CpppAst_String*>(next);
  if (!first || !second) return into;
  first->text += second->text;
  if (second->wide) first->wide = 1;
  first->extendPositionFrom(second);
  CpppAst::deleteNode(second);
  return into;
}

CpppAst* makeBooleanLiteral(const std::string& text) {
  return positioned(new (std::nothrow) CpppAst_Boolean(text.c_str()));
}

}  // namespace CpppParserNodes
