// What the UBROF, IEEE-695 and 2500AD readers share: the start of a load
// (the tables, the file, the absolute-file entry, the vendor and the owner
// of new types), the entries they hand to the symbol table, predefined
// types and the bank mask shift.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "common/DebugRecords.h"
#include "debug/loader/ObjFileStream.h"
#include "debug/loader/TableHolder.h"

namespace vendor_reader {

// Checks the tables and the file and records the program file: 0, 2 when a
// table is missing or the file entry cannot be made, 6 when the file could
// not be opened (a missing file is no empty program).
inline ERRORCODE BeginLoad(TTableHolder& holder, const TObjFileStream& stream, const std::string& path,
                           VENDORFORMAT vendor) {
  if (holder.symbolTable == nullptr || holder.lineTable == nullptr || holder.fileTable == nullptr ||
      holder.frameTable == nullptr)
    return EC_NOMEMORY;
  if (!stream.IsOpen()) return EC_NOFILE;
  if (holder.fileTable->Abs_file(path.c_str()) != EC_OK) return EC_NOMEMORY;
  holder.symbolTable->SetVendor(vendor);
  if (holder.typeTable != nullptr) holder.typeTable->SetLoadingOwner(&holder);
  return EC_OK;
}

inline void CopyName(char* to, std::size_t room, const std::string& name) {
  std::memcpy(to, name.data(), std::min(name.size(), room - 1));
}

// A scope entry (entry kind 1 new scope, 2 global scope) without an end.
inline ElementInfo ScopeEntry(int32_t entryKind, uint16_t id, int32_t scopeKind, LANGUAGETYPE language,
                              const std::string& name, uint32_t start = kNoAddress) {
  ElementInfo info{};
  info.entryKind = entryKind;
  info.scope.scopeId = id;
  info.scope.scopeKind = scopeKind;
  info.scope.language = language;
  info.scope.start = start;
  info.scope.end = kNoAddress;
  CopyName(info.scope.name, sizeof info.scope.name, name);
  return info;
}

// A symbol entry: scope word 0 and class 0 for a public, the scope's id and
// class 1 for a local.
inline ElementInfo SymbolEntry(const std::string& name, uint32_t scope, uint32_t symbolClass, LOCATE space,
                               uint32_t address, TTypeElement* type) {
  ElementInfo entry{};
  entry.entryKind = EK_SYMBOL;
  CopyName(entry.symbol.name, sizeof entry.symbol.name, name);
  entry.symbol.scope = scope;
  entry.symbol.symbolClass = symbolClass;
  entry.symbol.space = space;
  entry.symbol.address = address;
  entry.symbol.type = type;
  return entry;
}

inline TTypeElement* Predefined(const TTableHolder& holder, TYPE code) {
  return holder.typeTable != nullptr ? holder.typeTable->Pred_type_pointer(code) : nullptr;
}

// A reference to a type, or to the raw index of one still missing.
inline TypeRef RefTo(TTypeElement* type, uint16_t missing = 0) {
  return TypeRef{type, type != nullptr ? type->typeId : missing};
}

// Index of the lowest set bit of a bank select mask; a mask of 0 has none
// and gives 0.
inline uint8_t MaskShift(uint8_t mask) {
  for (uint8_t shift = 0; shift < 8; ++shift)
    if ((mask >> shift) & 1) return shift;
  return 0;
}

}  // namespace vendor_reader
