// The 2500AD absolute-file reader (vendor 15): the OMF-51 record frame and
// symbol entries with the record types, scope block types and definition
// types of the 2500AD tools, no code banking, and one-byte type indexes
// whose forward references are completed after the type records.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/DebugRecords.h"
#include "debug/loader/ObjFileStream.h"
#include "debug/loader/OmfTypeRecords.h"

class TLoader;
class TTypeElement;
class TRecordCursor;
struct TypeRef;

class TAd2500Format {
 public:
  TAd2500Format(TLoader* loader, const char* path, int symbolsOnly);
  TAd2500Format(const TAd2500Format&) = delete;
  TAd2500Format& operator=(const TAd2500Format&) = delete;
  ~TAd2500Format();

  ERRORCODE Load(VENDORFORMAT vendor);
  void Close();

  using TypeIndexEntry = omf::TypeIndexEntry;
  using PendingMember = omf::PendingMember;

 private:
  ERRORCODE ModuleHeader(TRecordCursor& in);
  ERRORCODE ModuleEnd();
  ERRORCODE ScopeDefinition(TRecordCursor& in);
  ERRORCODE Content(TRecordCursor& in);
  ERRORCODE DebugItems(TRecordCursor& in, bool extended);
  ERRORCODE TypeDefinitions(TRecordCursor& in);
  ERRORCODE SourceName(TRecordCursor& in);
  void ResolveForward();

  TTypeElement* Predefined(TYPE code) const;
  TTypeElement* PredefinedOfSpace(LOCATE space) const;
  TTypeElement* ResolveTypeIndex(uint8_t index);
  TypeRef Reference(uint8_t index);
  const TypeIndexEntry* FindEntry(uint16_t index) const;

  TLoader* loader_;
  std::string path_;
  int symbolsOnly_;
  VENDORFORMAT vendor_ = VF_2500AD;
  TObjFileStream stream_;

  uint16_t moduleId_ = 0;
  uint16_t nextScopeId_ = 1;
  uint16_t currentScopeId_ = 0;
  int inProcedure_ = 0;
  int doNesting_ = 0;
  bool moduleEnded_ = false;
  bool typesPending_ = false;
  bool unresolved_ = false;

  std::vector<TypeIndexEntry> typeIndexes_;
  std::vector<PendingMember> pendingMembers_;
  TYPE pendingKind_ = T_STRUCT;
  std::string pendingTag_;
};
