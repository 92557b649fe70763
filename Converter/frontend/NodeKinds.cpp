// initKind, newNode and the kind table of every concrete node class,
// generated from the one list in NodeKinds.def.
#include "Converter/frontend/NodeKinds.h"

#include <cstring>

#include "Converter/frontend/Nodes.h"
#include "Converter/frontend/Specifiers.h"

// The new node has the same class as the copied one; only copyShape carries anything over, so a
// class whose own fields must survive copying needs a factory written by hand.
#define CPPP_FACTORY_FRESH(C)                 \
  CpppAst* CpppAst_##C::newNode() {           \
    CpppAst* fresh = new CpppAst_##C();       \
    copyShape(fresh);                         \
    return fresh;                             \
  }
#define CPPP_FACTORY_NONE(C) \
  CpppAst* CpppAst_##C::newNode() { return CpppAst::newNode(); }
#define CPPP_FACTORY_CUSTOM(C)  // written by hand in Nodes.cpp

// F is pasted onto CPPP_FACTORY_ and must therefore be FRESH, NONE or CUSTOM; the chosen macro
// decides whether a newNode body is generated here.
#define CPPP_KIND(C, K, N, G, P, F)  \
  void CpppAst_##C::initKind() {     \
    kindName = K;                    \
    reserveSons(N, G);               \
    if (P) makePermanent();          \
  }                                  \
  CPPP_FACTORY_##F(C)
#include "Converter/frontend/NodeKinds.def"
#undef CPPP_KIND

// The same list is expanded a second time, so a table row and the initKind of its class take their
// values from one entry.
const CpppKindInfo cpppKindTable[] = {
#define CPPP_KIND(C, K, N, G, P, F) {#C, K, N, G, P, []() -> CpppAst* { return new CpppAst_##C(); }},
#include "Converter/frontend/NodeKinds.def"
#undef CPPP_KIND
};

const std::size_t cpppKindCount = sizeof cpppKindTable / sizeof cpppKindTable[0];

// Compares the name without its "CpppAst_" prefix, row by row; className must not be null.
const CpppKindInfo* cpppFindKindClass(const char* className) {
  for (const CpppKindInfo& k : cpppKindTable)
    if (std::strcmp(k.className, className) == 0) return &k;
  return nullptr;
}
