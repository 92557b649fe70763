// Small builders for debug-table tests: entries as readers hand them in.
#pragma once

#include <cstring>
#include <string>

#include "debug/loader/Loader.h"

// Fills entry structs with chosen values, so that table tests need no reader and no object file.
// Scope entries all come out of ScopeInfo, which zeroes the whole entry before it sets the scope
// part; symbol entries are made the same way. A scope range that is left out becomes kNoAddress
// rather than 0, which could be a real address.
inline ElementInfo ScopeInfo(int32_t entryKind, uint16_t id, int32_t kind, const char* name,
                             uint32_t start = kNoAddress, uint32_t end = kNoAddress) {
  ElementInfo info{};
  info.entryKind = entryKind;
  info.scope.scopeId = id;
  info.scope.scopeKind = kind;
  info.scope.start = start;
  info.scope.end = end;
  std::strncpy(info.scope.name, name, sizeof info.scope.name - 1);
  return info;
}

inline ElementInfo GlobalScope(const char* name = "PROGRAM") { return ScopeInfo(EK_GLOBAL_SCOPE, 0, SK_GLOBAL, name); }
inline ElementInfo NewScope(uint16_t id, int32_t kind, const char* name, uint32_t start = kNoAddress,
                            uint32_t end = kNoAddress) {
  return ScopeInfo(EK_NEW_SCOPE, id, kind, name, start, end);
}

inline ElementInfo SymbolEntry(const char* name, uint32_t scope, LOCATE space, uint32_t address,
                               TTypeElement* type = nullptr, uint32_t symbolClass = 0) {
  ElementInfo info{};
  info.entryKind = EK_SYMBOL;
  // Copies one byte less than the field holds, so the zero left by info{} ends even a name that
  // had to be cut.
  std::strncpy(info.symbol.name, name, sizeof info.symbol.name - 1);
  info.symbol.scope = scope;
  info.symbol.symbolClass = symbolClass;
  info.symbol.space = space;
  info.symbol.address = address;
  info.symbol.type = type;
  return info;
}

inline LineInfo Line(uint16_t module, uint16_t block, uint32_t address, uint32_t line) {
  // LineInfo takes the block before the module, the reverse of this function's parameters; both
  // are uint16_t, so a swap would compile unnoticed.
  return LineInfo{block, module, address, line};
}

// "s" and 12 give "s12". (Built by appending: GCC 12 warns falsely on
// "literal" + std::to_string(n) once it is inlined.)
inline std::string Numbered(const char* prefix, int n) {
  std::string name = prefix;
  name += std::to_string(n);
  return name;
}
