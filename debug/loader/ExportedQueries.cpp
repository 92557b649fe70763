// The exported query functions over the registered target-access object (A)
// and type table (T). Each checks that what it needs is registered; a symbol
// that is not found is reported as not found.
#include "debug/loader/ExportedQueries.h"

#include <cstring>

#include "debug/loader/TargetAccess.h"

// Turns C calls about types, symbols, values, lines and memory spaces into method calls on two
// registered objects, A() for the target and T() for the type table. Nothing is cached here: the
// objects are looked up on each use, and results leave through the return value or the caller's
// pointers. To resolve a built-in type name, a caller can pass each keyword to ImpCheckTypeName,
// merge the bits with ImpValidateTypeName and hand the sum to ImpReturnTypeID. The type queries
// take an id of that kind, and the value readers take an address and space such as ImpRetIdentInfo
// delivers.
#define NORVANE_EXPORT __attribute__((visibility("default")))

namespace {

// Null while nothing is registered, so each caller tests it first. The test and the use are
// separate lookups, so the registration must stay the same during a call.
TBufferClass* A() { return RegisteredAccessObject(); }
TTypeTable* T() { return RegisteredTypeTable(); }

// Keyword bits of the type-name checks.
enum : short {
  // One bit per keyword, so a combination is the OR of its parts: unsigned long is 0x080 | 0x010 =
  // 0x090. All of them fit the short in which callers carry them.
  KW_BIT = 0x001,
  KW_INT = 0x002,
  KW_FLOAT = 0x004,
  KW_CHAR = 0x008,
  KW_LONG = 0x010,
  KW_DOUBLE = 0x020,
  KW_SIGNED = 0x040,
  KW_UNSIGNED = 0x080,
  KW_SHORT = 0x100,
  KW_VOID = 0x200,
};

// False without a type table as well, so a caller that got true may use T() without a test of its
// own.
int IsStructOrUnion(unsigned short id) { return T() != nullptr && T()->IsTypeStruct(id) != 0; }

}  // namespace

extern "C" {

NORVANE_EXPORT int RetVendorFormat() { return T() != nullptr ? T()->RetVendor() : 0; }
NORVANE_EXPORT int RetLangFormat() { return T() != nullptr ? T()->RetLang() : 0; }
NORVANE_EXPORT int RetExprFormat() { return A() != nullptr ? A()->RetExprFrmt() : 0; }
// This and the next two queries also answer 0 without an access object, so a 0 does not prove that
// another language is set.
NORVANE_EXPORT int ImpIsLangC() { return A() != nullptr && A()->RetLangType() == LS_C ? 1 : 0; }
NORVANE_EXPORT int ImpIsLangPLM() { return A() != nullptr && A()->RetLangType() == LS_PLM ? 1 : 0; }
NORVANE_EXPORT int ImpIsLangASM() { return A() != nullptr && A()->RetLangType() == LS_ASM ? 1 : 0; }

// Compares the whole word, case included, and reports one keyword per call. Without a match *flag
// keeps its old value, so only a return of 1 makes it meaningful.
NORVANE_EXPORT int ImpCheckTypeName(short* flag, char* word, int enabled) {
  static constexpr struct {
    const char* word;
    short bit;
  } kKeywords[] = {{"bit", KW_BIT},       {"int", KW_INT},       {"float", KW_FLOAT},     {"char", KW_CHAR},
                   {"long", KW_LONG},     {"double", KW_DOUBLE}, {"signed", KW_SIGNED},   {"unsigned", KW_UNSIGNED},
                   {"short", KW_SHORT},   {"void", KW_VOID}};
  if (flag == nullptr || word == nullptr || enabled == 0) return 0;
  for (const auto& keyword : kKeywords) {
    if (std::strcmp(word, keyword.word) == 0) {
      *flag = keyword.bit;
      return 1;
    }
  }
  return 0;
}

NORVANE_EXPORT int ImpCheckUserTypeName(char* name, int enabled, unsigned short* id) {
  if (enabled == 0 || name == nullptr || T() == nullptr) return 0;
  return T()->FindUserTypeID(name, id);
}

// Adds one keyword to those gathered so far. *combined is written only when the pair is accepted,
// so a refused pair leaves the caller's earlier flags intact.
NORVANE_EXPORT int ImpValidateTypeName(short* combined, short first, short second) {
  if (combined == nullptr || first == 0 || second == 0) return 0;
  auto has = [&](short bit) { return ((first | second) & bit) != 0; };
  // A keyword may occur once only, which also refuses long long.
  if ((first & second) != 0) return 0;
  if ((first & KW_SIGNED) != 0 && (second & KW_UNSIGNED) != 0) return 0;
  if ((first & KW_SHORT) != 0 && (second & KW_LONG) != 0) return 0;
  // The lambda looks at both operands together, so the order of the two words does not matter
  // here.
  if ((has(KW_SHORT) || has(KW_LONG)) && has(KW_CHAR)) return 0;
  // A lone float never reaches this function with a partner it may keep: float combines with
  // nothing, and neither does void below.
  if (first == KW_FLOAT || second == KW_FLOAT) return 0;
  if ((first == KW_DOUBLE || second == KW_DOUBLE) && first != KW_LONG && second != KW_LONG) return 0;
  if (first == KW_VOID || second == KW_VOID) return 0;
  *combined = static_cast<short>(first | second);
  return 1;
}

// Maps the flags to a type code by testing keywords from the most to the least decisive, then asks
// the table for the id of that code. Double must be tested before long: long double (0x030) gives
// T_FLOAT_HOST, while unsigned long (0x090) falls through to the long test and gives T_ULONG.
// Flags without a known keyword return 0 and leave *id alone.
NORVANE_EXPORT int ImpReturnTypeID(short* id, short flags) {
  if (id == nullptr || T() == nullptr) return 0;
  auto has = [flags](short bit) { return (flags & bit) != 0; };
  TYPE code;
  // Bit counts only when it stands alone; combined with other keywords it is ignored and they
  // decide.
  if (flags == KW_BIT) code = T_BIT;
  else if (has(KW_INT)) code = has(KW_UNSIGNED) ? (has(KW_LONG) ? T_ULONG : T_UINT) : (has(KW_LONG) ? T_LONG : T_INT);
  else if (has(KW_FLOAT)) code = T_FLOAT_HOST;
  else if (has(KW_CHAR)) code = has(KW_UNSIGNED) ? T_UCHAR : T_CHAR;
  else if (has(KW_DOUBLE)) code = T_FLOAT_HOST;
  else if (has(KW_LONG)) code = has(KW_UNSIGNED) ? T_ULONG : T_LONG;
  else if (has(KW_SIGNED)) code = T_INT;
  else if (has(KW_UNSIGNED) || has(KW_SHORT)) code = T_UINT;
  else if (has(KW_VOID)) code = T_VOID;
  else return 0;
  *id = static_cast<short>(T()->FindTypeID(code));
  return 1;
}

NORVANE_EXPORT int RetIntegerID() { return T() != nullptr ? T()->FindTypeID(T_INT) : 0; }
NORVANE_EXPORT int ImpRetTypeBit() { return T() != nullptr ? T()->FindTypeID(T_BIT) : 0; }
// True for exactly one id, the one the table gives for T_CHAR.
NORVANE_EXPORT int ImpIsSymbolType(unsigned short id) {
  return T() != nullptr && id == T()->FindTypeID(T_CHAR) ? 1 : 0;
}
// The number from IsTypeProp is passed on as it is, so test it for nonzero rather than for 1.
NORVANE_EXPORT int IsTypeBit(unsigned short id) { return T() != nullptr ? T()->IsTypeProp(id, TA_BIT) : 0; }
NORVANE_EXPORT int IsTypeInt(unsigned short id) { return T() != nullptr ? T()->IsTypeProp(id, TA_INTEGER) : 0; }
NORVANE_EXPORT int IsTypeFloat(unsigned short id) { return T() != nullptr ? T()->IsTypeProp(id, TA_FLOAT) : 0; }
NORVANE_EXPORT int IsTypeConst(unsigned short id) { return T() != nullptr ? T()->IsTypeProp(id, TA_CONSTANT) : 0; }
// Derived from the absence of TA_SIGNED, so the missing table needs its own test: it must give 0,
// not count as unsigned.
NORVANE_EXPORT int IsTypeUnsigned(unsigned short id) {
  return T() != nullptr && T()->IsTypeProp(id, TA_SIGNED) == 0 ? 1 : 0;
}
NORVANE_EXPORT int TypeSize(unsigned short id) { return T() != nullptr ? T()->RetTypeLen(id) : 0; }
NORVANE_EXPORT int IsComplexType(unsigned short id) { return T() != nullptr ? T()->IsTypeStruct(id) : 0; }
NORVANE_EXPORT int IsPointerType(unsigned short id) { return T() != nullptr ? T()->IsTypePointer(id) : 0; }
NORVANE_EXPORT int ImpIsAddLabel(unsigned short id) { return T() != nullptr ? T()->IsTypeAddr(id) : 0; }

NORVANE_EXPORT int FillTypeInfo(unsigned short id, TypeInfoStruct* info) {
  if (info == nullptr || T() == nullptr) return 0;
  return T()->FillTypeInfo(id, info);
}

// The struct test comes first so that element queries reach the table only with ids it calls
// structured; it covers the missing table too.
NORVANE_EXPORT int FillStructElemInfo(unsigned short id, unsigned char n, StructElemStr* info) {
  if (info == nullptr || !IsStructOrUnion(id)) return 0;
  return T()->FillStructElementInfo(id, n, info);
}

// Failure is -1 here and in ImpRetStructElemName, which C counts as true, so compare the result
// instead of testing it for nonzero.
NORVANE_EXPORT int ImpRetStructElemNum(unsigned short id, char* name) {
  if (name == nullptr || !IsStructOrUnion(id)) return -1;
  return T()->StructCompNum(id, name);
}

NORVANE_EXPORT int ImpRetStructElemName(unsigned short id, void* buffer, int n) {
  if (n <= 0 || !IsStructOrUnion(id)) return -1;
  return T()->StructElemName(id, buffer, n);
}

NORVANE_EXPORT int RetComplexNameTypeID(char* name, unsigned short* id) {
  if (name == nullptr || T() == nullptr) return 0;
  return T()->FindStructTypeID(name, id);
}

NORVANE_EXPORT int ImpRetArrayDim(unsigned short id, int n) { return T() != nullptr ? T()->RetArrayDim(id, n) : 0; }
NORVANE_EXPORT int ImpRetTypeName(unsigned short id, char* text) {
  return T() != nullptr && text != nullptr ? T()->PrintTypeEv(id, text) : 0;
}

// With local equal to 0 the search is FindSymbol and scopeId is ignored; otherwise FindLocalSymbol
// searches with that scope. The outputs are written only after a hit. A type table is not
// required: without one, a symbol that has no type gets type id 0.
NORVANE_EXPORT int ImpRetIdentInfo(char* name, int* place, short* typeId, int local, unsigned short scopeId) {
  if (name == nullptr || place == nullptr || typeId == nullptr || A() == nullptr) return 0;
  Info_Union info{};
  char kind = static_cast<char>(255);
  ERRORCODE found = local == 0 ? A()->FindSymbol(name, info, kind) : A()->FindLocalSymbol(name, scopeId, info);
  if (found != EC_OK) return 0;
  place[0] = static_cast<int>(info.symbol.address);
  place[1] = info.symbol.space;
  // A symbol without a type gets the default type of its space.
  if (info.symbol.type != nullptr) *typeId = static_cast<short>(info.symbol.type->typeId);
  else *typeId = static_cast<short>(T() != nullptr ? T()->DefaultSpaceType(info.symbol.space) : 0);
  return 1;
}

// The same search as ImpRetIdentInfo with local equal to 0, for callers that need no type.
NORVANE_EXPORT int ImpTakeIdentAddr(char* name, int* place) {
  if (name == nullptr || place == nullptr || A() == nullptr) return 0;
  Info_Union info{};
  char kind = static_cast<char>(255);
  if (A()->FindSymbol(name, info, kind) != EC_OK) return 0;
  place[0] = static_cast<int>(info.symbol.address);
  place[1] = info.symbol.space;
  return 1;
}

// The return value says only that the read was attempted; its outcome is in *error. *value is set
// to 0 or 1 when *error is EC_OK and is otherwise left as it was, so check both before using it.
NORVANE_EXPORT int ImpRetBitValue(unsigned char bit, uint32_t address, LOCATE space, int* value, int* error) {
  if (bit > 7 || value == nullptr || error == nullptr || A() == nullptr) return 0;
  unsigned char byte = 0;
  *error = A()->ReadControlBlock(space, address, 1, &byte, bit);
  if (*error == EC_OK) *value = byte != 0 ? 1 : 0;
  return 1;
}

// Differs from ImpRetBitValue in passing -1 where that one passes the bit number, with the same
// split between return value and *error.
NORVANE_EXPORT int ImpAcceptBitValue(uint32_t address, LOCATE space, int* value, int* error) {
  if (value == nullptr || error == nullptr || A() == nullptr) return 0;
  unsigned char byte = 0;
  *error = A()->ReadControlBlock(space, address, 1, &byte, -1);
  if (*error == EC_OK) *value = byte != 0 ? 1 : 0;
  return 1;
}

// Unlike the bit readers, this returns 1 only when the value was obtained. A return of 0 with null
// arguments or no type table leaves *error unwritten.
NORVANE_EXPORT int ImpAcceptValue(unsigned short id, uint32_t address, LOCATE space, ValueUnion* value, int* error) {
  if (value == nullptr || error == nullptr || T() == nullptr) return 0;
  *error = T()->SimpleTypeValue(id, {address, space}, value);
  return *error == EC_OK ? 1 : 0;
}

// Follows the result rules of ImpAcceptValue; depth is handed on to PointerTypeValue.
NORVANE_EXPORT int ImpAcceptAddress(unsigned short id, unsigned char depth, uint32_t address, LOCATE space,
                                    ValueUnion* value, int* error) {
  if (value == nullptr || error == nullptr || T() == nullptr) return 0;
  *error = T()->PointerTypeValue(id, {address, space}, depth, value);
  return *error == EC_OK ? 1 : 0;
}

// A return of 1 means the lookup ran; whether the module was found must be read from *id.
NORVANE_EXPORT int ImpRetModuleId(char* name, int* id) {
  if (name == nullptr || id == nullptr || A() == nullptr) return 0;
  *id = A()->SLDFindModuleID(name);
  return 1;
}

NORVANE_EXPORT int ImpRetProcId(char* name, int scopeId, int* id) {
  if (name == nullptr || id == nullptr || A() == nullptr) return 0;
  *id = A()->SLDFindModuleInScopeID(name, static_cast<unsigned short>(scopeId));
  return scopeId != -1 ? 1 : 0;
}

// The type id and the space are filled in before the line is looked up, so they change even when
// SetLineValue fails. Note that it takes moduleId before useGivenModule, the reverse of the order
// here.
NORVANE_EXPORT int ImpRetModuleLine(AddressInfo* where, uint32_t line, short* typeId, int useGivenModule,
                                    int moduleId) {
  if (where == nullptr || typeId == nullptr || A() == nullptr || T() == nullptr) return 0;
  *typeId = static_cast<short>(T()->FindTypeID(T_CODELABEL));
  where->space = LOC_CODE;
  return A()->SetLineValue(&where->address, line, moduleId, useGivenModule);
}

NORVANE_EXPORT int ImpRetBitAddress(LOCATE space, uint32_t address, uint32_t bit, LOCATE* bitSpace,
                                    uint32_t* bitAddress) {
  if (bitSpace == nullptr || bitAddress == nullptr || A() == nullptr) return 0;
  return A()->CalcBitAddr(space, address, bit, bitSpace, bitAddress);
}

NORVANE_EXPORT int ImpRetSpaceID(char letter) { return A() != nullptr ? A()->RetMemorySpaceType(letter) : 0; }
NORVANE_EXPORT int ImpRetSpaceName(LOCATE space) { return A() != nullptr ? A()->RetMemorySpaceCh(space) : 0; }
NORVANE_EXPORT int ImpRetSpaceSize(LOCATE space) { return A() != nullptr ? A()->HereSizeMem(space) : 0; }
// Asks the type table, not the access object, and gives the same default that ImpRetIdentInfo uses
// for symbols without a type.
NORVANE_EXPORT int ImpRetSpaceType(LOCATE space) { return T() != nullptr ? T()->DefaultSpaceType(space) : 0; }
NORVANE_EXPORT int ImpValidCodeSpace(char letter) {
  if (A() == nullptr) return 0;
  LOCATE space = A()->RetMemorySpaceType(letter);
  return space == LOC_CODE || space == LOC_CODEDUMP || space == LOC_CODE2 ? 1 : 0;
}
// A constant, so it answers even when nothing is registered.
NORVANE_EXPORT int ImpRetCodeDumpID() { return LOC_CODEDUMP; }
NORVANE_EXPORT int ImpIsSpaceOnTheFly(LOCATE space) {
  // The communication error is read after the space query, so an error pending by then turns a yes
  // into 0.
  return A() != nullptr && A()->IsSpaceOnTheFly(space, 3) != 0 && A()->GetCommErr() == 0 ? 1 : 0;
}
NORVANE_EXPORT int ImpIsBankingValid() { return A() != nullptr ? A()->IsBankEnable() : 0; }
// Banks count from 0: with 4 user banks, 0 to 3 are valid and 4 is not.
NORVANE_EXPORT int ImpValidSegNum(unsigned bank) {
  return A() != nullptr && bank < A()->GetUserBankNumber() ? 1 : 0;
}
// Gives each bank a 64 KB slot, with bank 0 starting at 0x10000. With a bank size of 0x8000, bank
// 2 and address 0x9234 give 0x1234 + 0x20000 + 0x10000 = 0x31234. Only the low 8 bits of the bank
// count. Without banking the address comes back unchanged.
NORVANE_EXPORT unsigned ImpConv2PhAddr(unsigned bank, unsigned address) {
  if (A() == nullptr || A()->IsBankEnable() == 0) return address;
  int32_t bankSize = A()->HereSizeMem(LOC_CODEDUMP);
  // A size of 0 or less skips the reduction, which would otherwise divide by zero.
  unsigned within = bankSize > 0 ? address % static_cast<unsigned>(bankSize) : address;
  return within + ((bank & 0xFF) << 16) + 0x10000;
}

NORVANE_EXPORT int ImpRetPointToSpace() { return 0; }
// The older export name of the same query; a forward rather than a symbol
// alias, which GCC rejects once it infers the target cannot throw.
NORVANE_EXPORT int RetTypeWithAttr() { return ImpRetPointToSpace(); }

}  // extern "C"
