// What the call resolution shares with the translator and the tools: the
// inline-expansion setting and the statement walker of the expansion.
#pragma once

#include "Converter/frontend/Frontend.h"

namespace CpppCalls {

// The translator settings the call resolution reads, process-wide:
// "-OPT:EIM" (and "-OPT:SUUM", which implies it) expands the calls of
// simple inline functions.
struct Settings {
  bool expandInline = false;
};
Settings& settings();

}  // namespace CpppCalls

// Walks the statements of a subtree depth first (it descends only into
// statement nodes) and stops at the statements of one kind name:
//   for (c.start(body); c.valid(); c.next()) use(c.current());
class CpppKindCollector : public CpppTreeWalker {
 public:
  explicit CpppKindCollector(const char* kind);
  void start(CpppAst* subtree) override;
  bool valid() const { return more(); }
  CpppAst* current() const { return currentNode(); }
};
