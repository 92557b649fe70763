// The IAR UBROF absolute-file readers: the plain form (vendor 1) and the
// form linked for code banking (vendor 2), which is the plain reader with a
// bank set-up before the first element, banked code addresses moved up by
// one bank and bank entries taken from the code frames.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "common/DebugRecords.h"
#include "debug/loader/ContentBlock.h"
#include "debug/loader/ObjFileStream.h"
#include "debug/loader/StreamInput.h"

class TLoader;
class TTypeElement;
struct TypeRef;

class TUbrofFormat {
 public:
  TUbrofFormat(TLoader* loader, const char* path, int symbolsOnly);
  TUbrofFormat(const TUbrofFormat&) = delete;
  TUbrofFormat& operator=(const TUbrofFormat&) = delete;
  virtual ~TUbrofFormat();

  ERRORCODE Load();
  void Close();

 protected:
  explicit TUbrofFormat(TLoader* loader, const char* path, int symbolsOnly, bool banked);

 private:
  // One element of the stream, after its tag byte.
  ERRORCODE Element(uint8_t tag);
  ERRORCODE ModuleBegin(uint8_t tag);
  ERRORCODE GlobalScope(uint32_t skipped);
  ERRORCODE ModuleEnd(uint8_t tag);
  ERRORCODE BlockBegin(uint8_t tag);
  ERRORCODE BlockEnd();
  ERRORCODE NamedBlock();
  ERRORCODE OpenScope(bool procedure, const std::string& name);
  ERRORCODE Symbol(uint8_t tag);
  ERRORCODE NamedSymbol();
  ERRORCODE SourceFile();
  ERRORCODE Content();
  ERRORCODE Types();
  ERRORCODE NameDeclaration();
  ERRORCODE TagLengths();
  ERRORCODE SkipByTable(uint8_t tag);
  ERRORCODE AddSymbol(int kind, uint8_t segmentType, uint32_t value, const std::string& name, uint16_t typeIndex,
                      bool local);
  ERRORCODE BankSetUp();

  // Type indexes of the file: user types from 100 in the order of this load.
  TTypeElement* ResolveType(uint16_t index, LOCATE space, bool spaced) const;
  TypeRef Reference(uint16_t index) const;
  uint16_t UserTypeId(uint16_t index) const;
  uint32_t CodeAddress(uint32_t address) const;
  ERRORCODE AddFrame(uint32_t start, uint32_t end);

  TLoader* loader_;
  std::string path_;
  int symbolsOnly_;
  bool banked_;
  TObjFileStream stream_;
  TStreamInput in_;

  uint16_t moduleId_ = 0;
  uint16_t nextScopeId_ = 1;
  uint16_t currentScopeId_ = 0;
  uint32_t loadAddress_ = 0;
  bool linePending_ = false;
  LineInfo pendingLine_{};
  int inProcedure_ = 0;
  bool moduleSeen_ = false;
  bool ended_ = false;
  bool overlapped_ = false;
  uint16_t firstUserId_ = 100;  // the type table's id of the file's type 100
  std::vector<std::string> names_;
  std::map<uint8_t, uint8_t> tagLengths_;
  TContentBlock block_;
};

class TUbrofBankedFormat : public TUbrofFormat {
 public:
  TUbrofBankedFormat(TLoader* loader, const char* path, int symbolsOnly)
      : TUbrofFormat(loader, path, symbolsOnly, true) {}
};
