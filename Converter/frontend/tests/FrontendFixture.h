// Test fixture of the front-end tests: every test starts from a freshly
// loaded library (identifier table, catalogue, singletons) with stable dump
// ids, and can capture the verbose stream.
#pragma once

#include <gtest/gtest.h>

#include <sstream>

#include "Converter/frontend/Frontend.h"

class FrontendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CpppLibrary::reload();
    cpppState().stableDumpIds = true;
    baseline = CpppRegistry::instance().size();
  }
  void TearDown() override {
    cpppState().verbose = false;
    cpppState().verboseOut = nullptr;
  }
  void captureVerbose() {
    cpppState().verbose = true;
    cpppState().verboseOut = &verbose;
  }
  // Tracked objects made since the test started.
  long liveSinceStart() const {
    return static_cast<long>(CpppRegistry::instance().size()) - static_cast<long>(baseline);
  }

  std::size_t baseline = 0;
  std::ostringstream verbose;
};
