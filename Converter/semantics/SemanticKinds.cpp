// initKind and newNode of the semantic stage's node classes, and their
// kind table, generated from the stage's lines of the one kinds list.
#include "Converter/semantics/SemanticKinds.h"

#include "Converter/semantics/Semantics.h"

using CpppAst_Scope = CpppScope;

#define CPPP_SEM_FACTORY_FRESH(C)             \
  CpppAst* CpppAst_##C::newNode() {           \
    CpppAst* fresh = new CpppAst_##C();       \
    copyShape(fresh);                         \
    return fresh;                             \
  }
#define CPPP_SEM_FACTORY_NONE(C) \
  CpppAst* CpppAst_##C::newNode() { return CpppAst::newNode(); }

#define CPPP_KIND(C, K, N, G, P, F)
#define CPPP_SEM_KIND(C, K, N, G, P, F) \
  void CpppAst_##C::initKind() {        \
    kindName = CpppKindName::of(kKind_##C); \
    reserveSons(N, G);                  \
    if (P) makePermanent();             \
  }                                     \
  CPPP_SEM_FACTORY_##F(C)
#include "Converter/frontend/NodeKinds.def"
#undef CPPP_SEM_KIND
#undef CPPP_KIND

// Type, object and scope nodes are made only by their own constructors.
const CpppKindInfo cpppSemanticKindTable[] = {
#define CPPP_KIND(C, K, N, G, P, F)
#define CPPP_SEM_KIND(C, K, N, G, P, F) {#C, K, N, G, P, nullptr},
#include "Converter/frontend/NodeKinds.def"
#undef CPPP_SEM_KIND
#undef CPPP_KIND
};

const std::size_t cpppSemanticKindCount = sizeof cpppSemanticKindTable / sizeof cpppSemanticKindTable[0];
