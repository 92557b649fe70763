// The parser engine: the LALR(1) automaton over the tables of Grammar.y,
// with one token of lookahead, default reductions and error-token recovery.
// Only one parse runs at a time: the engine's state is module-wide.
//
// A parse takes its tokens from a CpppTokenSource (the token buffer in a
// real compilation). It returns 0 when the input was accepted (also after
// syntax errors that recovery absorbed) and 1 when it was abandoned (stack
// overflow, an error recovery could not absorb, or the source asked for an
// abort with the code -2). The root holder receives the program node only
// when the whole input reduced to translation_unit.
#pragma once

#include <cstdint>
#include <string>

#include "Converter/frontend/Diag.h"
#include "Converter/frontend/ParseValue.h"
#include "Converter/frontend/TreeHolder.h"

class CpppAst;

class CpppTokenSource {
 public:
  virtual ~CpppTokenSource() = default;
  // The next token code (negative: end of input; -2: abandon the parse);
  // its value goes to value.
  virtual int nextToken(CpppParseValue& value) = 0;
  // The current token's spelling as last scanned, and its position.
  virtual std::string spelling() = 0;
  virtual CpppPosition position() = 0;
};

namespace CpppEngine {

// States a parse can hold: far beyond any real nesting, well within memory.
constexpr int kStackLimit = 100000;

// Runs the automaton over the source; messages go to the sink.
int run(CpppTokenSource& source, CpppDiagSink sink);

// CpppParser::nextToken reads the next token of the running parse's source
// (its value goes to the engine's lookahead value). CpppParser::
// reportSyntaxError is the syntax message of the engine (and of the linkage
// node): the message, " near token `", the current token's spelling and
// "'", at the current token's position; it also sets the translation's
// error flag.

int errorCount();  // fresh syntax errors of the current or last parse

// The root holder: written by the translation_unit action.
void setRoot(CpppAst* root);
CpppAst* root();
void clearRoot();

}  // namespace CpppEngine
