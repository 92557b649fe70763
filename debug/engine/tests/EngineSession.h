// A debug session's registrations for engine tests (those of the loader
// tests) and a source-level object over its type table; fixture files by
// their source-tree path.
#pragma once

#include <memory>
#include <string>

#include "debug/engine/Pathwise.h"
#include "debug/loader/tests/LoadSession.h"

class EngineSession : public LoadSession {
 protected:
  void SetUp() override {
    LoadSession::SetUp();
    sld = std::make_unique<TSLDClass>(nullptr, types.get());
  }
  void TearDown() override {
    sld.reset();
    LoadSession::TearDown();
    pathwise::ResetEngineState();
  }
  static std::string Fixture(const std::string& relative) {
    return std::string(ENGINE_SOURCE_DIR) + "/tests/fixtures/" + relative;
  }
  // The module path as a debug session sets it when it loads `path`.
  static void UseModulePathOf(const std::string& path) {
    std::string folder, name;
    pathwise::SplitPath(path, folder, name);
    pathwise::PathCollection().SetAbsModulePath(folder);
  }
  ERRORCODE Load(const std::string& path, VENDORFORMAT vendor = VF_KEIL) {
    UseModulePathOf(path);
    return sld->LoadProgram(path.c_str(), nullptr, vendor, 0, LS_C);
  }

  std::unique_ptr<TSLDClass> sld;
};
