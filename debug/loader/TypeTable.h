// The type table: the predefined types of a vendor and language (compiled-in
// records, ids 0 to 23) followed by the user types the readers build (ids
// from 100 up). A type element is a TYPE code, a per-kind payload and an id.
//
// Payloads are real C++ records, not byte images: on a 64-bit host they hold
// 8-byte pointers and padding, so equal types are found by comparing fields.
// Every recursive walk over types (texts, lengths, values) is bounded, so a
// malformed file whose types refer to themselves cannot recurse forever.
//
// User types carry the table holder that was loading when they were added;
// a holder frees only its own types, so deleting an old loader after a new
// one loaded never frees the new program's types.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/DebugRecords.h"

class TBufferClass;
class TTypeElement;

constexpr uint16_t kFirstUserTypeId = 100;
constexpr std::size_t kTypeNameLength = 256;

// Attribute bits of a predefined type.
enum : uint16_t {
  TA_NOVALUE = 0x01,  // code address, or no value
  TA_SIGNED = 0x02,
  TA_INTEGER = 0x04,
  TA_FLOAT = 0x08,
  TA_BIT = 0x10,
  TA_CONSTANT = 0x20, // constant without storage
};

// Pointer formats.
enum : uint8_t {
  PF_GENERIC = 16,    // starts with a space tag byte
  PF_LOW_FIRST = 17,  // stored low byte first
};

// A reference to another type: the element (null while unresolved) and its id.
struct TypeRef {
  TTypeElement* type;
  uint16_t id;
};

struct DimensionNode {
  uint16_t count;
  DimensionNode* next;
};

struct ParameterNode {
  int32_t offset;
  TypeRef type;
  ParameterNode* next;
};

struct MemberNode {
  int32_t offset;  // for a bit field, the low byte holds the bit position until separated
  TypeRef type;
  char name[kTypeNameLength];
  MemberNode* next;
};

struct PredefinedForm {
  uint16_t size;
  uint16_t hostOrder;   // nonzero: host byte order; 0: target order, most significant first
  uint16_t attributes;  // TA_*
  char name[kTypeNameLength];
};

struct ArrayForm {
  uint8_t dimensionCount;
  TypeRef element;
  DimensionNode* dimensions;
};

struct PointerForm {
  TypeRef target;
  uint8_t size;
  LOCATE space;       // 0 for a generic pointer
  uint8_t format;     // PF_*
  uint8_t tagScheme;  // for generic pointers (DefPointerSpace)
};

struct FunctionForm {
  TypeRef result;
  uint16_t parameterListId;  // OMF-251 type list
  ParameterNode* parameters;
};

struct StructForm {
  char tag[kTypeNameLength];  // "NULL" when the type has no tag
  uint16_t size;
  uint16_t memberCount;
  uint16_t memberListId;      // OMF-251 type list
  MemberNode* members;
};

struct BitFieldForm {
  TypeRef base;
  uint8_t bitOffset;
  uint8_t bitWidth;
};

struct SpacedForm {
  LOCATE space;
  TypeRef base;
};

struct AliasForm {
  TypeRef base;
  char name[kTypeNameLength];
};

struct TypeListForm {
  uint16_t count;
  uint16_t* ids;  // owned, `count` entries
};

union TypePayload {
  PredefinedForm predefined;
  ArrayForm array;
  PointerForm pointer;
  FunctionForm function;
  StructForm structure;
  BitFieldForm bitField;
  SpacedForm spaced;
  AliasForm alias;
  TypeListForm typeList;
};
static_assert(sizeof(TypePayload) <= kTypePayloadSize, "a payload fits the type form of Info_Union");

// What a reader hands in. The element made from it takes over its chains.
struct TypeInfo {
  TYPE code = T_UNTYPED;
  TypePayload payload{};
  uint16_t typeId = 0;

  TypeInfo() { payload = TypePayload{}; }
};

// Filled by FillTypeInfo.
struct TypeInfoStruct {
  int32_t kind;       // 1 simple or bit field, 2 pointer, 3 array, 4 struct or union, 5 function or code address
  union {
    uint8_t count;    // dimensions, pointer depth or member count
    uint16_t id;      // kind 5: a type id
  };
  uint16_t relatedId; // array: element id; pointer: its own id
  uint16_t typeId;    // pointer: the innermost non-pointer target
};

struct StructElemStr {
  uint16_t typeId;
  uint32_t offset;
};

struct ValueUnion {
  union {
    uint32_t value;
    float f;
    double d;
  };
  LOCATE space;  // pointer values
};

struct AddressInfo {
  uint32_t address;
  LOCATE space;
};

class TTypeElement : public TypeInfo {
 public:
  TTypeElement* next = nullptr;
  const void* owner = nullptr;  // the holder that was loading when it was added

  TTypeElement() = default;
  explicit TTypeElement(const TypeInfo& info) : TypeInfo(info) {}
  TTypeElement(const TTypeElement&) = delete;
  TTypeElement& operator=(const TTypeElement&) = delete;
  ~TTypeElement();

  uint16_t RetTypeID() const { return typeId; }
  void Return_type_info(Info_Union& info) const;
  int IsAttribute() const { return code == T_SPACED ? 1 : 0; }
  int IsValueExist() const { return code != T_POINTER && code != T_FUNCTION ? 1 : 0; }
  bool IsPredefined() const { return code < T_FIRST_CONSTRUCTED; }
  TYPE TypeCode() const;
  LOCATE TypeLocate() const;
  int IsSimpleType() const;
  unsigned short TypeLen() const;
  // Appends the type text.
  void Type(std::string& text) const;
  // The short text into `text` (at most kNameLength bytes); 1, or 0 when the code has none.
  int PrintTypeEv(char* text) const;
  void FormatSymbolType(std::string& text, uint32_t address, char letter, LOCATE space) const;
  unsigned short RetArrayDimNum(unsigned n) const;
  int CalcArrayDim() const;
  int CalcPointer() const;
  unsigned short FindPointerBasicType() const;
  TTypeElement* RetNestedPtr(unsigned n);
  ERRORCODE SimpleValue(const unsigned char* bytes, ValueUnion* value) const;
  ERRORCODE PointerValue(const unsigned char* bytes, ValueUnion* value) const;
  uint32_t Reverse(const unsigned char* bytes) const;
  ERRORCODE Buffer2Value(const char* text, unsigned char* bytes, EXPRFORMAT format, LANGSTATE language) const;
  unsigned short ReturnUndefIndex() const;
  void FixupType(TTypeElement* element);

  // The base of a bit field, space qualifier or alias; null otherwise.
  TTypeElement* Base() const;

 private:
  unsigned short Length(int depth) const;
};

// Frees the chains of a payload of the given code (used for infos that were
// not taken over).
void FreeTypeChains(TYPE code, TypePayload& payload);

// Typed-input number parsing (16-bit and 32-bit forms).
uint32_t ParseInputNumber(const char* text, EXPRFORMAT format, LANGSTATE language, bool wide);

class TTypeTable {
 public:
  TTypeTable(void* accessObject, VENDORFORMAT vendor, LANGSTATE language);
  TTypeTable(const TTypeTable&) = delete;
  TTypeTable& operator=(const TTypeTable&) = delete;
  ~TTypeTable();

  ERRORCODE Update_predefined_type_table(VENDORFORMAT vendor, LANGSTATE language);
  void FreeUserDefTypes();
  void FreeUserDefTypes(const void* owner);
  void Restart() {}
  VENDORFORMAT RetVendor() const { return vendor_; }
  LANGSTATE RetLang() const { return language_; }

  // Adding user types.
  ERRORCODE Add_New_Element(TypeInfo& info);
  TTypeElement* Add_New_Element_And_Get_Id(TypeInfo& info, ERRORCODE& result);
  TTypeElement* Check_existing_types(TypeInfo& info);
  void FixupTypeTable(TTypeElement* from, TTypeElement* to);
  void TypePass();
  void RedefineTypeTable();
  void FixupTypeTable251();

  // Lookups.
  TTypeElement* Pred_type_pointer(TYPE code) const;
  TTypeElement* FindTypeIndex(uint16_t id) const;
  void ResizePredType(uint16_t id, uint16_t size);
  uint16_t FindTypeID(TYPE code) const;
  int FindTypeID(const char* name, unsigned short* id, TYPE* code) const;
  int FindStructTypeID(const char* name, unsigned short* id) const;
  int FindUserTypeID(const char* name, unsigned short* id) const;
  TTypeElement* RetTypeElement(uint16_t id) const;
  unsigned short RetTypeLen(uint16_t id) const;
  int IsTypeProp(uint16_t id, uint16_t mask) const;
  int IsTypeStruct(uint16_t id) const;
  int IsTypePointer(uint16_t id) const;
  int IsTypeAddr(uint16_t id) const;
  int FillTypeInfo(uint16_t id, TypeInfoStruct* info) const;
  int FillStructElementInfo(uint16_t id, unsigned n, StructElemStr* info) const;
  int StructCompNum(uint16_t id, const char* name) const;
  int StructElemName(uint16_t id, void* buffer, int n) const;
  unsigned short RetArrayDim(uint16_t id, int n) const;
  uint16_t DefaultSpaceType(LOCATE space) const;
  int PrintTypeEv(uint16_t id, char* text) const;

  // Typed values in target memory.
  ERRORCODE SimpleTypeValue(uint16_t id, AddressInfo where, ValueUnion* value) const;
  ERRORCODE PointerTypeValue(uint16_t id, AddressInfo where, unsigned char depth, ValueUnion* value) const;
  ERRORCODE Value2Bytes(LOCATE space, uint32_t address, unsigned short id, unsigned char* buffer, int size) const;
  // A value's bytes (in target order, as Value2Bytes makes them) written
  // where a typed read takes them from: a 16-bit SFR's two SFRs apart.
  ERRORCODE WriteValueBytes(AddressInfo where, uint32_t length, unsigned char* bytes) const;

  // Inspection and the loading owner of new user types.
  TTypeElement* First() const { return first_; }
  TTypeElement* FirstUser() const { return firstUser_; }
  TTypeElement* Last() const { return last_; }
  uint16_t NextUserId() const { return nextUserId_; }
  void SetLoadingOwner(const void* owner) { loadingOwner_ = owner; }
  // The loaded program stores multi-byte values low byte first (sdcc's
  // order) instead of the 8051 tools' high byte first: every typed read and
  // write of target memory through the table takes that order.
  void SetLowByteFirst(bool lowFirst) { lowByteFirst_ = lowFirst; }
  bool LowByteFirst() const { return lowByteFirst_; }
  const void* LoadingOwner() const { return loadingOwner_; }
  // Holders attached to the table forget it when the table goes first.
  void AttachHolder(TTypeTable** slot);
  void DetachHolder(TTypeTable** slot);

 private:
  // The value's bytes as they lie in target memory.
  ERRORCODE ReadValueBytes(AddressInfo where, uint32_t length, unsigned char* bytes) const;
  ERRORCODE InitPredTable();
  void Append(TTypeElement* element);
  // Bytes read for element turned into the readers' order (high first).
  void TargetOrder(const TTypeElement& element, unsigned char* bytes) const;
  ERRORCODE ValueToBytes(LOCATE space, uint32_t address, unsigned short id, unsigned char* buffer, int size,
                         int depth) const;

  uint16_t nextUserId_ = kFirstUserTypeId;
  TTypeElement* first_ = nullptr;
  TTypeElement* last_ = nullptr;
  TTypeElement* firstUser_ = nullptr;
  VENDORFORMAT vendor_;
  LANGSTATE language_;
  TBufferClass* access_;
  const void* loadingOwner_ = nullptr;
  bool lowByteFirst_ = false;
  std::vector<TTypeTable**> holders_;
};

// The record of a predefined type resource, or null when it is missing:
// TYPE (u32), size (u16), byte-order flag (u16), attributes (u16), name.
struct PredefinedTypeRecord {
  const unsigned char* bytes;
  std::size_t size;
};
PredefinedTypeRecord FindPredefinedTypeResource(const char* resourceName);
