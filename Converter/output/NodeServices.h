// Small node questions the writer's families share.
#pragma once

#include <cstring>
#include <string>

#include "Converter/frontend/Ast.h"

// The node has the kind name. The first letters decide most questions
// without a call of strcmp (a node's kind name reads as the text of its
// code in the table).
inline bool isKind(const CpppAst* node, const char* kind) {
  if (!node) return false;
  const char* name = node->kindName.c_str();
  return name == kind || (name[0] == kind[0] && std::strcmp(name, kind) == 0);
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

// A source's cast, written "(type)(operand)" without a pair of its own:
// the operand of a postfix operator (->, ., [], a call) needs one around
// it, or C applies the operator to the cast's operand alone.
bool writesBareCast(CpppAst* node);

// The scanning writer of hoisted declarations would find nothing in the
// expression (ScannedExpressions.cpp): it may be passed over there.
bool scanFindsNothingIn(CpppAst* expression);

// The C literal of a string's decoded bytes (two a character, high byte
// first, when wide): quoted, '"' and '\' escaped, every byte that is not
// printable as an octal escape, "??" written "?\?".
std::string cStringLiteral(const std::string& text, bool wide);

// Derived-to-base conversions in C. A pointer (or array) type whose class
// is a proper base of the class the source type points to.
bool pointsToBaseOf(CpppTypeInfo* target, CpppTypeInfo* source);
// A pointer type whose class is a proper base of the object type's class.
bool addressesBaseOf(CpppTypeInfo* pointer, CpppTypeInfo* object);
// "((pointee *)value)", or "((pointee *)&(value))" with addressOfValue.
void writeAddressCast(CpppOutput& out, CpppTypeInfo* pointee, CpppAst* value, bool addressOfValue);
// "((pointee *)": the caller writes the address and the closing ")".
void writeBaseCastOpening(CpppOutput& out, CpppTypeInfo* pointee);
// The address a reference is bound to: "&(" the value without its casts
// ")", cast to the referred type's pointer for an object of a derived class.
void writeReferenceAddress(CpppOutput& out, CpppAst* value, CpppTypeInfo* reference);
// A parameter list that is only an ellipsis. C takes no "..." without a
// named parameter in front of it, so such a function takes a char first,
// named kEllipsisLead in its definition, and its calls pass 0 for it.
bool takesOnlyEllipsis(CpppAst* parameterTypes);
inline constexpr const char* kEllipsisLead = "_Ellipsis_Lead";
// An argument against its parameter type: its address for a reference
// parameter, a derived object's address cast to a base pointer parameter,
// else the argument as it is.
void writeArgument(CpppOutput& out, CpppAst* argument, CpppTypeInfo* parameter);
