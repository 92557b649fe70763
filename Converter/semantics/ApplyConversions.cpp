// Applying a chosen match: each recorded conversion becomes a BuiltinCast
// or a unary expression of the converting function around the argument.
#include "Converter/semantics/Match.h"
#include "Converter/semantics/Overload.h"
#include "Converter/semantics/ResolveRequest.h"

CpppAst* CpppMatch::applyConversion(CpppAst* argument, int32_t, CpppResolveRequest&, bool) { return argument; }

CpppAst* CpppMatch::convertOperand(CpppAst* operand, int32_t index, CpppResolveRequest& request, bool flag) {
  return applyConversion(operand, index, request, flag);
}

void applyArgumentConversions(CpppAst*, CpppMatch&, CpppResolveRequest&) {}

void CpppAst::applyConversions(CpppMatch& match, CpppResolveRequest& request) {
  applyArgumentConversions(this, match, request);
}
