// Fixture of the writer tests on hand-built trees: a freshly loaded
// library, the writer's process-wide state reset around each test, and the
// trees a test builds deleted after it.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "Converter/frontend/Frontend.h"
#include "Converter/output/CWriter.h"

class WriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CpppLibrary::reload();
    resetOutputState();
  }
  void TearDown() override {
    for (CpppAst* node : nodes) CpppAst::deleteNode(node);
    cpppState().verbose = false;
    cpppState().verboseOut = nullptr;
    resetOutputState();
  }
  // The node, deleted after the test.
  template <class T>
  T* keep(T* node) {
    nodes.push_back(node);
    return node;
  }
  // The text a temporary writer makes of the node (kept).
  std::string write(CpppAst* node) {
    keep(node);
    CpppOutput out;
    node->cOutput(out);
    return out.text();
  }
  std::vector<CpppAst*> nodes;
};
