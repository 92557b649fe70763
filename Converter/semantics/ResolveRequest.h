// The request under which an expression is resolved: the node, the
// semantic context whose sink, scope and temporaries the resolution uses,
// the lookup scope and the flags that travel down the tree, and one word
// copied from the enclosing request.
#pragma once

#include <cstdint>

#include "Converter/frontend/Frontend.h"

class CpppObjectInfo;
class CpppTypeInfo;
class CpppScope;
class CpppSemContext;

class CpppResolveRequest : public CpppTracked {
 public:
  // The scope is the context's current scope.
  CpppResolveRequest(CpppAst* node, CpppSemContext* context);
  // A request inside another's resolution: its context and copied word.
  CpppResolveRequest(CpppAst* node, CpppResolveRequest& enclosing);
  ~CpppResolveRequest() override = default;

  // The context's sink at this request's node with severity 3, ready for
  // the formatted text.
  CpppDiagSink error();

  CpppAst* node;
  CpppSemContext* context;
  CpppScope* scope;
  uint8_t outerLookup = 1;        // lookup may go to enclosing scopes
  uint8_t wantFunction = 0;       // a function name keeps its function type
  uint8_t checkMemberUse = 1;     // the next variable name gets the member-use checks
  CpppObjectInfo* resolvedObject = nullptr;  // what the last resolved name stood for
  intptr_t word = 0;              // copied down from the enclosing request
};

// Resolves the son-th son of `node` with the request's lookup confined to
// `scope` (outer lookup off: a class's members, inherited ones included);
// the request's scope and lookup flag are restored afterwards.
CpppTypeInfo* resolveSonInScope(CpppAst* node, int32_t son, CpppResolveRequest& request, CpppScope* scope);
