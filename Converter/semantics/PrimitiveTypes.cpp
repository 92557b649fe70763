// The primitive types: made once at load with their null-constant twins,
// the sign and length words applied by typePrimQualify, texts and codes.
#include "Converter/semantics/PrimitiveTypes.h"

#include <cstring>
#include <ostream>

#include "Converter/semantics/SemContext.h"

namespace CpppTypes {

// Every handle here is null until makePrimitiveTypes fills it, and null again after
// forgetPrimitiveTypes. Each handle names one object, so the code below tells types apart by
// comparing pointers.
CpppAst_Type_Primitive* undefinedType = nullptr;
CpppAst_Type_Primitive* noType = nullptr;
CpppAst_Type_Primitive* charType = nullptr;
CpppAst_Type_Primitive* signedCharType = nullptr;
CpppAst_Type_Primitive* unsignedCharType = nullptr;
CpppAst_Type_Primitive* shortType = nullptr;
CpppAst_Type_Primitive* signedShortType = nullptr;
CpppAst_Type_Primitive* unsignedShortType = nullptr;
CpppAst_Type_Primitive* intType = nullptr;
CpppAst_Type_Primitive* boolType = nullptr;
CpppAst_Type_Primitive* signedIntType = nullptr;
CpppAst_Type_Primitive* unsignedIntType = nullptr;
CpppAst_Type_Primitive* longType = nullptr;
CpppAst_Type_Primitive* signedLongType = nullptr;
CpppAst_Type_Primitive* unsignedLongType = nullptr;
CpppAst_Type_Primitive* floatType = nullptr;
CpppAst_Type_Primitive* doubleType = nullptr;
CpppAst_Type_Primitive* longDoubleType = nullptr;
CpppAst_Type_Primitive* voidType = nullptr;
CpppAst_Type_Primitive* ellipsisType = nullptr;
CpppAst_Type_Primitive* bitType = nullptr;
CpppAst_Type_Primitive* sbitType = nullptr;
CpppAst_Type_Primitive* sfrType = nullptr;
CpppAst_Type_Primitive* sfr16Type = nullptr;
CpppAst_Type_Primitive* defaultIntType = nullptr;
CpppTypeInfo* pointerToVoid = nullptr;
CpppAst* zeroLiteral = nullptr;

namespace {

// One row ties a global handle to its type's kind, text and code. Because the row holds the
// handle's address, the same table drives making, resetting and searching, and a new primitive
// type needs a row here as well as its handle.
struct PrimitiveRow {
  CpppAst_Type_Primitive** handle;
  int32_t kind;
  const char* name;
  const char* keyword;  // the type keyword that names it, or null
  const char* code;
};

// Load order; the undefined type comes first because every other type
// takes it as base type.
const PrimitiveRow kRows[] = {
    {&undefinedType, kTypeUndefined, "undefined", nullptr, ""},
    {&noType, kTypeNoType, "void", nullptr, ""},
    {&charType, kTypeChar, "char", "char", "c"},
    {&signedCharType, kTypeSignedChar, "signed char", nullptr, "Sc"},
    {&unsignedCharType, kTypeUnsignedChar, "unsigned char", nullptr, "Uc"},
    {&shortType, kTypeShort, "short", nullptr, "s"},
    {&signedShortType, kTypeSignedShort, "signed short", nullptr, "Ss"},
    {&unsignedShortType, kTypeUnsignedShort, "unsigned short", nullptr, "Us"},
    {&intType, kTypeInt, "int", "int", "i"},
    {&boolType, kTypeBool, "bool", "bool", "b"},
    {&signedIntType, kTypeSignedInt, "signed int", nullptr, "Si"},
    {&unsignedIntType, kTypeUnsignedInt, "unsigned int", nullptr, "Ui"},
    {&longType, kTypeLong, "long", nullptr, "l"},
    {&signedLongType, kTypeSignedLong, "signed long", nullptr, "Sl"},
    {&unsignedLongType, kTypeUnsignedLong, "unsigned long", nullptr, "Ul"},
    {&floatType, kTypeFloat, "float", "float", "f"},
    {&doubleType, kTypeDouble, "double", "double", "d"},
    {&longDoubleType, kTypeLongDouble, "long double", nullptr, "ld"},
    {&voidType, kTypeVoid, "void", "void", "v"},
    {&ellipsisType, kTypeEllipsis, "...", "...", "e"},
    {&bitType, kTypeBit, "bit", "bit", "g"},
    {&sbitType, kTypeSbit, "sbit", "sbit", "h"},
    {&sfrType, kTypeSfr, "sfr", "sfr", "j"},
    {&sfr16Type, kTypeSfr16, "sfr16", "sfr16", "k"},
};

// Sizes and alignments are in bits: a char takes 8, an int 16, a long 32 and both double kinds 48.
// Bool is as wide as int.
void sizeOfKind(int32_t kind, int32_t& size, int32_t& alignment) {
  switch (kind) {
    case kTypeChar: case kTypeSignedChar: case kTypeUnsignedChar: case kTypeSfr:
      size = alignment = 8;
      return;
    case kTypeShort: case kTypeSignedShort: case kTypeUnsignedShort: case kTypeInt: case kTypeBool:
    case kTypeSignedInt: case kTypeUnsignedInt: case kTypeSfr16:
      size = alignment = 16;
      return;
    case kTypeLong: case kTypeSignedLong: case kTypeUnsignedLong: case kTypeFloat:
      size = alignment = 32;
      return;
    case kTypeDouble: case kTypeLongDouble:
      size = alignment = 48;
      return;
    // A bit takes a single bit of storage but is still aligned to 8.
    case kTypeBit: case kTypeSbit:
      size = 1;
      alignment = 8;
      return;
    // The undefined type, the no-type, void and the ellipsis end here with no size.
    default:
      size = alignment = 0;
  }
}

}  // namespace

// Works in two passes: the first creates the objects, the second links their base types. It must
// run before anything reads the handles.
void makePrimitiveTypes() {
  for (const PrimitiveRow& row : kRows) {
    auto* type = new CpppAst_Type_Primitive(row.kind, row.name);
    *row.handle = type;
    // The test is a range over the kind values, so it depends on their numeric order; a kind
    // outside the range keeps no twin. The twin has the same kind and text and differs in its
    // null-constant mark.
    if (row.kind >= kTypeChar && row.kind <= kTypeUnsignedLong)
      type->twin = new CpppAst_Type_Primitive(row.kind, row.name, true);
  }
  // Every type made before the undefined type existed takes it now.
  for (const PrimitiveRow& row : kRows) {
    (*row.handle)->baseType = undefinedType;
    // Twins have no row of their own, so they must be linked through their type.
    if ((*row.handle)->twin) (*row.handle)->twin->baseType = undefinedType;
  }
  // This is a second pointer to the same object, not a row, so forEachPrimitive doesn't visit int
  // twice and forgetPrimitiveTypes has to clear it separately.
  defaultIntType = intType;
  pointerToVoid = nullptr;
  auto* zero = new CpppAst_Integer(0);
  // The literal's type is int's twin, not int itself, which marks this 0 as a null constant. The
  // twin must therefore exist already.
  zero->addSon(intType->twin);
  zero->makePermanent();
  zeroLiteral = zero;
}

// Clears the handles only; the type objects are not deleted here.
void forgetPrimitiveTypes() {
  for (const PrimitiveRow& row : kRows) *row.handle = nullptr;
  defaultIntType = nullptr;
  pointerToVoid = nullptr;
  zeroLiteral = nullptr;
}

// Matches the exact spelling. Words such as "short" or "long" give null, as their rows have no
// keyword; those types come from typePrimQualify applied to int.
CpppAst* keywordType(const char* keyword) {
  if (!keyword) return nullptr;
  for (const PrimitiveRow& row : kRows)
    if (row.keyword && std::strcmp(row.keyword, keyword) == 0) return *row.handle;
  return nullptr;
}

void forEachPrimitive(void (*visit)(CpppAst_Type_Primitive* type)) {
  for (const PrimitiveRow& row : kRows) {
    // Null handles are skipped, so a call before the types are made, or after they are forgotten,
    // visits nothing.
    if (!*row.handle) continue;
    visit(*row.handle);
    if ((*row.handle)->twin) visit((*row.handle)->twin);
  }
}

// Finds the row whose twin is this very object, so int's twin gives intType. A qualified type is
// returned as it is, even when it counts as a null constant.
CpppTypeInfo* withoutNullConstant(CpppTypeInfo* type) {
  if (!type || !type->isNullConstant() || type->kind == kTypeQualified) return type;
  for (const PrimitiveRow& row : kRows)
    if (*row.handle && (*row.handle)->twin == type) return *row.handle;
  return type;
}

// Compares object identity, not kind; a twin shares its type's kind but matches no row.
const char* primitiveCode(const CpppAst_Type_Primitive* type) {
  for (const PrimitiveRow& row : kRows)
    if (*row.handle == type) return row.code;
  return "";
}

}  // namespace CpppTypes

// The base starts with size and alignment 0, and sizeOfKind then sets both from the kind.
CpppAst_Type_Primitive::CpppAst_Type_Primitive(int32_t k, const char* name, bool isNullConstant)
    : CpppTypeInfo(k, 0, 0) {
  initKind();
  CpppTypes::sizeOfKind(k, size, alignment);
  nullConstant = isNullConstant ? 1 : 0;
  aggregateState = 2;
  keepText(name);
}

void CpppAst_Type_Primitive::printKind(std::ostream& out) { out << kindName << ' ' << typeText(); }

void CpppAst_Type_Primitive::printType(std::ostream& out) { out << typeText(); }

// A twin answers with itself; a type without a twin answers with undefinedType.
CpppTypeInfo* CpppAst_Type_Primitive::nullConstantType() {
  if (nullConstant) return this;
  return twin ? static_cast<CpppTypeInfo*>(twin) : CpppTypes::undefinedType;
}

// Unlike nullConstantType, this doesn't look at the type's own mark. makePrimitiveTypes gives a
// twin no twin of its own, so asking one yields undefinedType.
CpppTypeInfo* CpppAst_Type_Primitive::nullConstantTwin() {
  return twin ? static_cast<CpppTypeInfo*>(twin) : CpppTypes::undefinedType;
}

// Applies the sign word first and the length word to its result, with undefinedType standing for
// an impossible combination. For unsigned and long on int, the first step gives unsigned int and
// the second unsigned long.
CpppTypeInfo* CpppAst_Type_Primitive::typePrimQualify(bool isSigned, bool isUnsigned, bool isLong, bool isShort,
                                                      CpppSemContext* where) {
  using namespace CpppTypes;
  CpppTypeInfo* result = this;
  if (isSigned || isUnsigned) {
    CpppTypeInfo* signedForm = undefinedType;
    // Both sign words together leave undefinedType, and no length word can turn that back into a
    // valid type.
    if (!(isSigned && isUnsigned)) {
      switch (kind) {
        case kTypeChar: signedForm = isSigned ? signedCharType : unsignedCharType; break;
        case kTypeShort: signedForm = isSigned ? signedShortType : unsignedShortType; break;
        case kTypeInt: signedForm = isSigned ? signedIntType : unsignedIntType; break;
        case kTypeLong: signedForm = isSigned ? signedLongType : unsignedLongType; break;
        default: break;
      }
    }
    result = signedForm;
  }
  if (isLong || isShort) {
    CpppTypeInfo* lengthForm = undefinedType;
    if (!(isLong && isShort)) {
      // Switches on the kind of the sign step's result, not on this type's own kind; otherwise the
      // sign would be lost.
      switch (result->kind) {
        case kTypeInt: lengthForm = isLong ? longType : shortType; break;
        case kTypeSignedInt: lengthForm = isLong ? signedLongType : signedShortType; break;
        case kTypeUnsignedInt: lengthForm = isLong ? unsignedLongType : unsignedShortType; break;
        // Only long fits double; short double stays undefined. A signed or unsigned double never
        // gets here as a double, since the sign step has already failed.
        case kTypeDouble: lengthForm = isLong ? static_cast<CpppTypeInfo*>(longDoubleType) : undefinedType; break;
        default: break;
      }
    }
    result = lengthForm;
  }
  // Without a context the caller receives undefinedType and must test for it. With one, the error
  // is reported and the unqualified type returned, so that work can go on with a usable type.
  if (result != undefinedType || !where) return result;
  where->report(where->currentNode, formatMessage(267));
  markSemError();
  return this;
}



// Every primitive type, float and double included, hands out the same int literal node, so a
// change to it would show in all zero initializers.
CpppAst* CpppAst_Type_Primitive::zeroInitializer() { return CpppTypes::zeroLiteral; }
