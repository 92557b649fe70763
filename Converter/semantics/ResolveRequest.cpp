// The resolve request's construction and its error entry.
#include "Converter/semantics/ResolveRequest.h"

#include "Converter/semantics/SemContext.h"

CpppResolveRequest::CpppResolveRequest(CpppAst* n, CpppSemContext* c)
    : node(n), context(c), scope(c ? c->currentScope : nullptr) {}

CpppResolveRequest::CpppResolveRequest(CpppAst* n, CpppResolveRequest& enclosing)
    : node(n), context(enclosing.context), scope(enclosing.context ? enclosing.context->currentScope : nullptr),
      word(enclosing.word) {}

CpppDiagSink CpppResolveRequest::error() {
  CpppDiagSink sink = context->sink;
  sink.atNode(node, 3);
  return sink;
}
