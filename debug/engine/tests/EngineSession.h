// The registrations of a debug session for engine tests (the loader's
// code-image sink, debug controls, a plain target, a type table) and a
// source-level object over them; fixture files by their source-tree path.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "debug/engine/Pathwise.h"
#include "debug/loader/Loader.h"
#include "debug/loader/tools/TableDump.h"
#include "libs/vaultcell/Vaultcell.h"

class EngineSession : public ::testing::Test {
 protected:
  void SetUp() override {
    TheCodeImage().Clear();
    InitCallBackSymbolFunc(CodeImageSink);
    Set_SYMB_Ref(&controls);
    ResetUserBankInfo();
    types = std::make_unique<TTypeTable>(&target, VF_KEIL, LS_C);
    sld = std::make_unique<TSLDClass>(nullptr, types.get());
  }
  void TearDown() override {
    sld.reset();
    types.reset();
    ResetLoaderRegistrations();
    ResetUserBankInfo();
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

  DebugControls controls{};
  TBufferClass target;
  std::unique_ptr<TTypeTable> types;
  std::unique_ptr<TSLDClass> sld;
};
