// Operator-name nodes, the primitive type lookup, the asm-in-header check
// and the two usage flags. Operator names are made afresh by every parse
// (permanent nodes: trees that use them never delete them); the lookup by
// spelling is a linear scan of 48 short texts that compares a text only
// when its first character matches (the semantic pass looks operators up
// about five times a line: comparing every text took 3 % of a whole-language
// unit).
#include "Converter/frontend/ParserNodes.h"

#include <cstring>
#include <new>
#include <ostream>

#include "Converter/frontend/Library.h"
#include "Converter/frontend/TreeHolder.h"

namespace CpppParserNodes {

const char* const kOperatorSpellings[48] = {
    "+",  "-",  "*",   "/",   "%",  "^",   "&",   "|",        "~",   "!",      "<<",           ">>",
    "=",  "+=", "-=",  "*=",  "/=", "%=",  "^=",  "&=",       "|=",  "<<=",    ">>=",          "<",
    ">",  "==", "!=",  "<=",  ">=", "&&",  "||",  "++",       "--",  "->*",    ".*",           "->",
    ",",  "[]", "()",  "new", "new_array", "delete", "delete_array", "?:", "construct", ".", "convert", "error"};

bool usesNewDelete = false;
bool usesAsm = false;
std::ostream* consoleStream = nullptr;
CpppAst* (*primitiveTypeHook)(const char* keyword) = nullptr;

namespace {

CpppAst* operatorNodes[48] = {};

bool isHeaderFile(const char* file) {
  if (!file) return false;
  const char* dot = std::strrchr(file, '.');
  return dot && std::strcmp(dot + 1, "h") == 0;
}

}  // namespace

namespace {

// The spellings by their first character: the first spelling's index for
// each character, and the next one of the same character after each (-1
// ends). The semantic pass asks for an operator's node by its spelling
// wherever it builds an expression, and "construct" and "convert" stood
// near the end of a walk over all 48.
struct SpellingChains {
  int8_t first[128];
  int8_t next[48];
};

SpellingChains makeSpellingChains() {
  SpellingChains chains{};
  for (int8_t& f : chains.first) f = -1;
  for (int i = 47; i >= 0; --i) {
    auto c = static_cast<unsigned char>(kOperatorSpellings[i][0]);
    chains.next[i] = chains.first[c];
    chains.first[c] = static_cast<int8_t>(i);
  }
  return chains;
}

const SpellingChains kSpellingChains = makeSpellingChains();

}  // namespace

CpppAst* operatorName(const char* spelling) {
  if (!spelling) return nullptr;
  const auto c = static_cast<unsigned char>(spelling[0]);
  if (c >= 128) return nullptr;
  for (int i = kSpellingChains.first[c]; i >= 0; i = kSpellingChains.next[i])
    if (std::strcmp(kOperatorSpellings[i], spelling) == 0) return operatorNodes[i];
  return nullptr;
}

CpppAst* primitiveType(const char* keyword) { return primitiveTypeHook ? primitiveTypeHook(keyword) : nullptr; }

CpppAst* makeTextNode(const std::string& text) {
  auto* node = new (std::nothrow) CpppAst_String(text);
  if (node) node->setPosition(cpppState().tokenPosition);
  return node;
}

CpppAst* makeAsmDecl(CpppAst* text) {
  auto* node = new (std::nothrow) CpppAst_AsmDecl(text);
  if (!node) return nullptr;
  const CpppPosition& where = node->beginPosition();
  if (isHeaderFile(where.file())) {
    if (consoleStream)
      *consoleStream << where.file() << ":" << where.line()
                     << ": error T422 : 'asm' keyword is not allowed in include files\n";
    node->markSemError();
    cpppState().translationError = true;
  }
  return node;
}

}  // namespace CpppParserNodes

namespace CpppParserNodes {

void releaseOperatorNames() {
  for (CpppAst*& node : operatorNodes) {
    if (node && CpppRegistry::isLive(node)) delete node;
    node = nullptr;
  }
}

}  // namespace CpppParserNodes

void CpppParser::makeOperatorNames() {
  for (int i = 0; i < 48; ++i) {
    CpppIdent ident;
    ident.setConcat("operator", CpppParserNodes::kOperatorSpellings[i]);
    auto* node = new (std::nothrow) CpppAst_OperatorName(ident);
    if (node) node->makePermanent();
    CpppParserNodes::operatorNodes[i] = node;
  }
}
