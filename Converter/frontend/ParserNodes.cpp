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

CpppAst* operatorName(const char* spelling) {
  if (!spelling) return nullptr;
  for (int i = 0; i < 48; ++i)
    if (kOperatorSpellings[i][0] == spelling[0] && std::strcmp(kOperatorSpellings[i], spelling) == 0)
      return operatorNodes[i];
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
