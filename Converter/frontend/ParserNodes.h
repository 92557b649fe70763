// The layer the grammar actions build with: the 48 permanent operator-name
// nodes made before every parse, the primitive type nodes the type keywords
// stand for, private names, the literal and text nodes of the scanner, the
// two usage flags for the C writer, and the check that refuses asm in
// header files.
//
// The primitive type nodes ("int", "char", ... and "...") are the type
// stage's load-time singletons, supplied through primitiveTypeHook.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "Converter/frontend/Nodes.h"
#include "Converter/frontend/Specifiers.h"

namespace CpppParserNodes {

// The spellings of the operator-name nodes, in the order they are made.
extern const char* const kOperatorSpellings[48];

// CpppParser::makeOperatorNames builds a new set of operator-name nodes
// (identifier "operator" + spelling, permanent); the newest set answers
// operatorName. A failed allocation leaves that spelling's pointer null.
CpppAst* operatorName(const char* spelling);  // null for an unknown spelling
// Deletes the newest set (the end of a translation: no tree uses it any
// more) and forgets it.
void releaseOperatorNames();

// The primitive type node of a type keyword ("int", "void", "sfr16", ...,
// and "..." for the ellipsis parameter); null for another word.
CpppAst* primitiveType(const char* keyword);
extern CpppAst* (*primitiveTypeHook)(const char* keyword);

// Literal nodes from their source text (decoded as the scanner's literal
// rules say); text nodes hold a raw text.
CpppAst* makeIntegerLiteral(const std::string& text);
CpppAst* makeFloatLiteral(const std::string& text);
CpppAst* makeCharacterLiteral(const std::string& text);   // with quotes, optional L
CpppAst* makeStringLiteral(const std::string& text);      // with quotes, optional L
// Adjacent string literals are one literal: the text of `next` is appended
// to `into` (wide when either is), its end position taken over, and `next`
// deleted. Returns into.
CpppAst* joinStringLiterals(CpppAst* into, CpppAst* next);
CpppAst* makeBooleanLiteral(const std::string& text);
CpppAst* makeTextNode(const std::string& text);           // raw, no decoding

// An "AsmDecl" over a text node; in a file whose extension is exactly "h"
// it writes the T422 line to the console stream and marks the node.
CpppAst* makeAsmDecl(CpppAst* text);
extern std::ostream* consoleStream;  // the translator's console (null: none)

// Raised by the actions, never lowered by the parser.
extern bool usesNewDelete;
extern bool usesAsm;

}  // namespace CpppParserNodes
