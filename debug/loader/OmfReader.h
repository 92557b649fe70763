// The OMF-51 absolute-file reader: module header, scopes, content, debug
// items, types, source names and the bank table, with the vendor quirks of
// the Keil, BSO/Tasking, Intel, MCC, Metalink and Franklin tool chains.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/DebugRecords.h"
#include "debug/loader/ObjFileStream.h"
#include "debug/loader/OmfTypeRecords.h"

class TLoader;
class TTypeElement;

class TOmfFormat {
 public:
  TOmfFormat(TLoader* loader, const char* path, int symbolsOnly);
  TOmfFormat(const TOmfFormat&) = delete;
  TOmfFormat& operator=(const TOmfFormat&) = delete;
  ~TOmfFormat();

  ERRORCODE Load(VENDORFORMAT vendor);
  void Close();

  using TypeIndexEntry = omf::TypeIndexEntry;
  using PendingMember = omf::PendingMember;

 private:
  class Payload;  // bounds-checked reads over the current record

  ERRORCODE ModuleHeader(Payload& in);
  ERRORCODE ModuleEnd(Payload& in);
  ERRORCODE ScopeDefinition(Payload& in);
  ERRORCODE Content(Payload& in);
  ERRORCODE DebugItems(Payload& in, bool extended);
  ERRORCODE LineNumbers(Payload& in);
  ERRORCODE TypeDefinitions(Payload& in);
  ERRORCODE SourceName(Payload& in);
  ERRORCODE BankTable(Payload& in);

  TTypeElement* PredefinedOfSpace(LOCATE space) const;
  TTypeElement* Predefined(TYPE code) const;
  TTypeElement* ResolveTypeIndex(uint16_t index) const;
  void BuildUsageTable();
  void ReleaseTypeLists();
  uint32_t BankAddress(uint8_t segment, uint16_t offset) const;

  TLoader* loader_;
  std::string path_;
  int symbolsOnly_;
  VENDORFORMAT vendor_ = VF_KEIL;
  TObjFileStream stream_;

  uint16_t moduleId_ = 0;
  uint16_t nextScopeId_ = 1;
  uint16_t currentScopeId_ = 0;
  int inProcedure_ = 0;
  int doNesting_ = 0;
  bool moduleEnded_ = false;

  std::vector<TypeIndexEntry> typeIndexes_;
  std::vector<PendingMember> pendingMembers_;
  TYPE pendingKind_ = T_STRUCT;
  std::string pendingTag_;
  TTypeElement* predefined_[T_FIRST_CONSTRUCTED] = {};  // by code, looked up once per load
  // Space and type of each usage byte of a plain debug item, built when the
  // first such record comes (the predefined types are known by then).
  struct UsageEntry {
    LOCATE space;
    TTypeElement* type;
  };
  UsageEntry usageTable_[256] = {};
  bool usageTableBuilt_ = false;
};
