// The resolve request's construction and its error entry.
#include "Converter/semantics/ResolveRequest.h"

#include "Converter/semantics/SemContext.h"

// A null context is accepted and leaves the scope null, but error() needs a context.
CpppResolveRequest::CpppResolveRequest(CpppAst* n, CpppSemContext* c)
    : node(n), context(c), scope(c ? c->currentScope : nullptr) {}

// The scope comes from the context, not from enclosing.scope, so a scope narrowed by
// resolveSonInScope does not carry over; the flags start at their defaults.
CpppResolveRequest::CpppResolveRequest(CpppAst* n, CpppResolveRequest& enclosing)
    : node(n), context(enclosing.context), scope(enclosing.context ? enclosing.context->currentScope : nullptr),
      word(enclosing.word) {}

CpppDiagSink CpppResolveRequest::error() {
  CpppDiagSink sink = context->sink;
  sink.atNode(node, 3);
  return sink;
}

// The same request is passed down, so other fields the son's resolution changes, such as
// resolvedObject, stay changed for the caller.
CpppTypeInfo* resolveSonInScope(CpppAst* node, int32_t son, CpppResolveRequest& request, CpppScope* scope) {
  CpppScope* savedScope = request.scope;
  uint8_t savedOuter = request.outerLookup;
  request.scope = scope;
  request.outerLookup = 0;
  CpppTypeInfo* type = node->resolveSon(son, request);
  request.scope = savedScope;
  request.outerLookup = savedOuter;
  return type;
}
