// A disassembler host for the tests: target memory in arrays (SFRs, internal
// data, code) and a small symbol and line table, answering the call-backs of
// TAsmClass as the device and the debugger engine would. It stands in for the
// device object, which lives in another library.
#pragma once

#include <array>
#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "libs/unweave/Unweave.h"

class TestHost : public TAsmClass {
 public:
  std::array<uint8_t, 256> sfr{};
  std::array<uint8_t, 256> data{};
  std::array<uint8_t, 0x10000> code{};
  std::map<std::pair<LOCATE, uint32_t>, std::string> symbols;
  std::map<uint32_t, std::pair<std::string, uint32_t>> lines;  // address -> module, line
  bool memoryFails = false;
  int reads = 0;

  ERRORCODE HereReadBlock(LOCATE space, uint32_t address, int32_t length, unsigned char* buffer) override {
    ++reads;
    if (memoryFails || length != 1 || address > 0xFF) return EC_FAIL;
    if (space == LOC_SFR) *buffer = sfr[address];
    else if (space == LOC_DEFDATA) *buffer = data[address];
    else return EC_FAIL;
    return EC_OK;
  }

  ERRORCODE ReadCodeBlock(LOCATE space, uint32_t address, int32_t length, unsigned char* buffer) override {
    if (memoryFails || space != LOC_CODE || length < 0 || address + length > code.size()) return EC_FAIL;
    std::memcpy(buffer, code.data() + address, static_cast<std::size_t>(length));
    return EC_OK;
  }

  int FindReplaceSymbolAddr(LOCATE space, uint32_t address, uint32_t, Info_Union& out) override {
    auto it = symbols.find({space, address});
    if (it == symbols.end()) return 0;
    std::snprintf(out.symbol.name, sizeof out.symbol.name, "%s", it->second.c_str());
    out.symbol.space = space;
    out.symbol.address = address;
    return 1;
  }

  int FindLineNumbered(uint32_t address, Info_Union& out, char* moduleName, int length) override {
    auto it = lines.find(address);
    if (it == lines.end()) return 0;
    out.line.address = address;
    out.line.line = it->second.second;
    std::snprintf(moduleName, static_cast<std::size_t>(length), "%s", it->second.first.c_str());
    return 1;
  }
};
