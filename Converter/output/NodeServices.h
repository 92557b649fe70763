// Small node questions the writer's families share.
#pragma once

#include <cstring>
#include <string>

#include "Converter/frontend/Ast.h"

// The node has the kind name (kind names are static texts).
inline bool isKind(const CpppAst* node, const char* kind) {
  return node && (node->kindName == kind || std::strcmp(node->kindName, kind) == 0);
}

// The shared empty node or the empty expression (an omitted expression).
inline bool isEmptyExpression(const CpppAst* node) {
  return !node || node == EMPTY || isKind(node, "EmptyExpr");
}

// The expression is written in C operator form (a builtin binary operator
// or the conditional) with parentheses of its own, which a caller that
// encloses it in parentheses anyway may ask it to leave out
// (CpppOutput::writeOperand).
bool hasOperatorForm(CpppAst* node);

// The C literal of a string's decoded bytes (two a character, high byte
// first, when wide): quoted, '"' and '\' escaped, every byte that is not
// printable as an octal escape, "??" written "?\?".
std::string cStringLiteral(const std::string& text, bool wide);
