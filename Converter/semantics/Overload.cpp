// Argument matching and overload choice, and the thin forms the call and
// operator resolution use.
#include "Converter/semantics/Overload.h"

#include "Converter/semantics/Objects.h"
#include "Converter/semantics/ResolveRequest.h"
#include "Converter/semantics/TypeInfo.h"

void matchArguments(CpppAst*, CpppMatch& result, CpppTypeInfo*, int32_t, CpppTypeInfo**, CpppAst*&, CpppAst*,
                    CpppResolveRequest&) {
  result.set(10);
}

void chooseOverload(CpppAst*, CpppMatch& result, CpppObjectInfo*& candidate, int32_t, CpppTypeInfo**, bool,
                    CpppAst*&, CpppResolveRequest&) {
  result.set(10);
  candidate = nullptr;
}

void CpppAst::matchCandidates(CpppMatch& match, CpppObjectInfo*& candidate, int32_t count, CpppTypeInfo** arguments,
                              bool builtin, CpppAst*& object, CpppResolveRequest& request) {
  chooseOverload(this, match, candidate, count, arguments, builtin, object, request);
}

void CpppAst::matchFunctionType(CpppMatch& match, CpppTypeInfo* function, int32_t count, CpppTypeInfo** arguments,
                                CpppAst*& object, CpppResolveRequest& request) {
  matchArguments(this, match, function, count, arguments, object, EMPTY, request);
}

CpppAst* CpppAst::thisArgument(CpppAst* object, CpppResolveRequest&) { return object; }
