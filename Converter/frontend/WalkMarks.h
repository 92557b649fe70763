// CpppWalkMarks: the nodes a walk has met, marked on the nodes themselves
// (their walkSeen flag) and cleared when the walk ends. A flag costs a
// fraction of a set's insertion and look-up, and the writer's walks over
// every body and every written type meet each node once. The walks that
// use it never run inside one another: each finishes before the writer
// goes on.
#pragma once

#include <cstddef>

#include "Converter/frontend/Ast.h"
#include "Converter/frontend/Scratch.h"

class CpppWalkMarks {
 public:
  // Room for `expected` marks before the list grows.
  explicit CpppWalkMarks(std::size_t expected = 0) { marked_->reserve(expected); }
  CpppWalkMarks(const CpppWalkMarks&) = delete;
  CpppWalkMarks& operator=(const CpppWalkMarks&) = delete;
  ~CpppWalkMarks() {
    for (CpppAst* node : *marked_) node->walkSeen = false;
  }

  // True the first time the walk meets the node.
  bool firstMeeting(CpppAst* node) {
    if (node->walkSeen) return false;
    node->walkSeen = true;
    marked_->push_back(node);
    return true;
  }

 private:
  CpppScratch<CpppAst*, CpppWalkMarks> marked_;
};
