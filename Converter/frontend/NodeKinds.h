// The declarative side of the node kinds: the macro that declares each
// concrete class's initKind and newNode (their bodies are generated from
// NodeKinds.def), a macro for the many kinds that add no data of their own,
// and the table of all kinds (class, kind name, son reservation, permanence,
// and a maker of an empty node) that tests and tools walk.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Converter/frontend/Ast.h"

// Inside the body of every concrete node class.
#define CPPP_NODE_KIND \
 public:               \
  void initKind();     \
  CpppAst* newNode() override;

// The two constructors of a kind without data of its own: empty, and with
// sons added in order after the kind initialisation.
#define CPPP_SON_CONSTRUCTORS(Name)                                  \
  CpppAst_##Name() { initKind(); }                                   \
  template <class... More>                                           \
  explicit CpppAst_##Name(CpppAst* first, More*... more) : CpppAst_##Name() { \
    addSon(first);                                                   \
    (addSon(more), ...);                                             \
  }

// Inside the body of a class that writes C text of its own (the bodies are
// the C writer's, Converter/output).
#define CPPP_C_OUTPUT \
 public:              \
  void cOutputNode(CpppOutput& writer) override;

// A concrete kind without data of its own, and one that writes C text.
#define CPPP_OUTPUT_NODE(Name, Base)                                 \
  class CpppAst_##Name : public Base {                               \
    CPPP_NODE_KIND                                                   \
    CPPP_C_OUTPUT                                                    \
    CPPP_SON_CONSTRUCTORS(Name)                                      \
  };
#define CPPP_PLAIN_NODE(Name, Base)                                  \
  class CpppAst_##Name : public Base {                               \
    CPPP_NODE_KIND                                                   \
    CPPP_SON_CONSTRUCTORS(Name)                                      \
  };

struct CpppKindInfo {
  const char* className;  // "CpppAst_" + this
  const char* kindName;
  int32_t sons;           // son slots reserved by initKind
  bool growable;
  bool permanent;
  CpppAst* (*make)();     // a new empty node of the class
};

extern const CpppKindInfo cpppKindTable[];
extern const std::size_t cpppKindCount;

// The entry of a class name ("SimpleName", "JoinedName", ...), or null.
const CpppKindInfo* cpppFindKindClass(const char* className);
