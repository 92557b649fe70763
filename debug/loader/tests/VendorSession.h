// The load session of the vendor-reader tests: writes a builder's bytes to
// a file and loads it, finds a symbol wherever it lies in the scope tree,
// and records the content sink's blocks.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "debug/loader/tests/LoadSession.h"
#include "debug/loader/tests/SinkRecorder.h"

class VendorSession : public LoadSession {
 protected:
  std::string WriteBytes(const std::vector<uint8_t>& bytes, const std::string& name) {
    std::string path = Temp(name);
    std::FILE* out = std::fopen(path.c_str(), "wb");
    EXPECT_NE(out, nullptr);
    if (out == nullptr) return path;
    if (!bytes.empty()) {
      EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), out), bytes.size());
    }
    std::fclose(out);
    return path;
  }
  ERRORCODE LoadBytes(const std::vector<uint8_t>& bytes, VENDORFORMAT vendor, int symbolsOnly = 0) {
    return Load(WriteBytes(bytes, "built.bin"), vendor, symbolsOnly);
  }
  // A public symbol, from the global scope.
  TSymbolElement* Public(const char* name) {
    Symbols().Restart();
    return Symbols().Find_symbol(name, 1, 0);
  }
  // The first symbol of that name in a pre-order walk of the whole tree.
  TSymbolElement* Anywhere(const char* name) { return Anywhere(Symbols().Root(), name); }
  static TSymbolElement* Anywhere(TModuleElement* scope, const char* name) {
    for (; scope != nullptr; scope = scope->next) {
      for (TSymbolElement* symbol = scope->symbols; symbol != nullptr; symbol = symbol->next)
        if (symbol->name == name) return symbol;
      if (TSymbolElement* inner = Anywhere(scope->child, name)) return inner;
    }
    return nullptr;
  }
  static std::string TypeText(const TSymbolElement* symbol) {
    std::string text;
    if (symbol != nullptr && symbol->type != nullptr) symbol->type->Type(text);
    return text;
  }
  int SymbolCount(TModuleElement* scope = nullptr, bool top = true) {
    if (top) scope = Symbols().Root();
    int count = 0;
    for (; scope != nullptr; scope = scope->next) {
      for (TSymbolElement* symbol = scope->symbols; symbol != nullptr; symbol = symbol->next) ++count;
      count += SymbolCount(scope->child, false);
    }
    return count;
  }

  SinkRecorder sink;
};
