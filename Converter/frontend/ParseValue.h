// CpppParseValue: the value word of a token and of a reduced rule. Names,
// literals and text tokens carry the tree node the scanner made; keywords
// and punctuators carry the source position of the token; a reduced rule
// leaves its tree node (or nothing, for the marker rules).
#pragma once

#include "Converter/frontend/Position.h"

class CpppAst;

struct CpppParseValue {
  CpppAst* node = nullptr;  // tree node, specifier or operator-name node
  CpppPosition pos;         // source position of a keyword or punctuator
};
