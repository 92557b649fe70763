// A debug session's registrations for loader tests: the code-image sink,
// debug controls, a plain target and a type table, with files written to
// the test's temporary folder.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "debug/loader/Loader.h"
#include "debug/loader/tests/OmfBuilder.h"
#include "debug/loader/tools/TableDump.h"
#include "libs/vaultcell/Vaultcell.h"

class LoadSession : public ::testing::Test {
 protected:
  void SetUp() override {
    TheCodeImage().Clear();
    InitCallBackSymbolFunc(CodeImageSink);
    Set_SYMB_Ref(&controls);
    ResetUserBankInfo();
    types = std::make_unique<TTypeTable>(&target, VF_KEIL, LS_C);
    loader = std::make_unique<TLoader>(types.get());
  }
  void TearDown() override {
    loader.reset();
    types.reset();
    ResetLoaderRegistrations();
    ResetUserBankInfo();
  }
  // A fresh loader for a second load into new tables.
  void NewLoader() {
    loader.reset();
    loader = std::make_unique<TLoader>(types.get());
  }
  // A file of the source tree, whatever the working folder.
  static std::string Source(const std::string& relative) { return std::string(LOADER_SOURCE_DIR) + "/" + relative; }
  std::string Temp(const std::string& name) const {
    return ::testing::TempDir() + "/loader_" + std::to_string(::getpid()) + "_" + name;
  }
  std::string WriteOmf(const OmfBuilder& builder, const std::string& name = "built.omf") {
    std::string path = Temp(name);
    EXPECT_TRUE(builder.Write(path));
    return path;
  }
  std::string WriteText(const std::string& text, const std::string& name) {
    std::string path = Temp(name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  ERRORCODE Load(const std::string& path, VENDORFORMAT vendor = VF_KEIL, int symbolsOnly = 0) {
    return loader->LoadPGM(path.c_str(), nullptr, vendor, symbolsOnly, LS_C);
  }
  std::string Dump() {
    std::ostringstream out;
    DumpTables(*loader, out);
    return out.str();
  }
  TSymbolTable& Symbols() { return *loader->holder.symbolTable; }
  TModuleElement* ScopeById(uint16_t id) {
    if (Symbols().Find_module_id(id) != 0) return nullptr;
    return Symbols().SearchCursor();
  }

  DebugControls controls{};
  TBufferClass target;
  std::unique_ptr<TTypeTable> types;
  std::unique_ptr<TLoader> loader;
};
