// The IEEE-695 absolute-file reader (vendor 10, BSO/Tasking): the module
// header and its part offsets, then the AD extension, section, external,
// debug information and data parts, each read from its own offset.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/DebugRecords.h"
#include "debug/loader/ObjFileStream.h"
#include "debug/loader/StreamInput.h"

class TLoader;
class TTypeElement;

// The value stack of the address expressions. Unlike a stack that ignores
// what it cannot do, each operation says whether it could: a push onto a
// full stack, an operator short of operands and a division by zero fail.
class TExprStack {
 public:
  static constexpr int kCapacity = 255;
  bool Push(uint32_t value);
  // '*', '-', '/', and '+' for every other code, on the two top values.
  bool Apply(char op);
  bool Negate();
  uint32_t Result() const { return count_ > 0 ? values_[count_ - 1] : 0; }
  int Count() const { return count_; }

 private:
  uint32_t values_[kCapacity] = {};
  int count_ = 0;
};

// The sections of the section part, by section index.
class TSectionList {
 public:
  static constexpr std::size_t kCapacity = 16380;
  struct Section {
    uint16_t index;
    uint32_t size;
    uint32_t base;
    LOCATE space;
  };
  // False when the list is full or out of memory.
  bool Append(const Section& section);
  uint32_t Base(uint16_t index) const;
  LOCATE Space(uint16_t index) const;
  void Clear() {
    sections_.clear();
    byIndex_.clear();
  }

 private:
  const Section* Find(uint16_t index) const;
  std::vector<Section> sections_;
  std::unordered_map<uint16_t, std::size_t> byIndex_;  // section index -> its first record
};

class TIeeeFormat {
 public:
  TIeeeFormat(TLoader* loader, const char* path, int symbolsOnly);
  TIeeeFormat(const TIeeeFormat&) = delete;
  TIeeeFormat& operator=(const TIeeeFormat&) = delete;
  ~TIeeeFormat();

  ERRORCODE Load(VENDORFORMAT vendor);
  void Close();

  struct UserType {
    TTypeElement* type;   // null when none (yet)
    uint16_t index;
    uint16_t raw;         // the index of a missing reference
    bool unresolved;
    LOCATE space;
  };

 private:
  struct Expression {
    uint32_t value;
    LOCATE space;
  };

  // Primitive reads; each returns 0 or the load's result code.
  ERRORCODE Number(uint32_t& value);
  ERRORCODE SkipNumbers(int count);
  ERRORCODE Name(std::string& name);
  ERRORCODE NextRecord(uint8_t& code);
  int Peek();
  bool NumberFollows();
  ERRORCODE AddressExpression(Expression& result);
  ERRORCODE ExpressionItems(Expression& result);

  ERRORCODE Header();
  ERRORCODE ReadPart(int part, uint32_t start, uint32_t end, bool firstRecordOnly);
  ERRORCODE ExtensionRecord(uint8_t code);
  ERRORCODE SectionRecord(uint8_t code, bool& open, TSectionList::Section& section);
  ERRORCODE ExternalRecord(uint8_t code);
  ERRORCODE DebugRecord(uint8_t code);
  ERRORCODE DataRecord(uint8_t code);
  ERRORCODE BlockBegin();
  ERRORCODE BlockEnd();
  ERRORCODE Attribute();
  ERRORCODE TypeRecord();
  void ResolveForward();

  TTypeElement* Predefined(TYPE code) const;
  TTypeElement* ResolveType(uint32_t index);
  TTypeElement* SymbolType(uint32_t index);
  UserType* FindUserType(uint32_t index);
  ERRORCODE AddSymbol(const std::string& name, bool local, LOCATE space, uint32_t address, TTypeElement* type);

  TLoader* loader_;
  std::string path_;
  int symbolsOnly_;
  TObjFileStream stream_;
  TStreamInput in_;

  uint32_t parts_[7] = {};
  uint16_t moduleId_ = 0;
  uint16_t currentScopeId_ = 0;
  uint16_t nextScopeId_ = 1;
  uint32_t nameIndex_ = 0;
  std::string name_;
  uint8_t blockTypes_[252] = {};
  int depth_ = 0;
  bool sourceModule_ = false;
  std::vector<UserType> userTypes_;
  bool unresolved_ = false;
  TSectionList sections_;
  // The data part.
  LOCATE dataSpace_ = LOC_CODE;
  uint32_t dataAddress_ = 0;
  bool overlapped_ = false;
};
