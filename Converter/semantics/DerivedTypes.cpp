// Qualified types, bit fields, pointers, references, member pointers and
// arrays: their makers (find in the index, else make and link into the base
// type's derived list), refusals, texts and zero initializers.
#include <ostream>

#include "Converter/semantics/PrimitiveTypes.h"
#include "Converter/semantics/Scope.h"
#include "Converter/semantics/SemContext.h"
#include "Converter/semantics/Translation.h"
#include "Converter/semantics/TypeIndex.h"

namespace {

// The key is the node's address, so two keys match only when both sides name the very same node,
// not one that merely looks alike.
uint64_t pointerKey(const void* p) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p)); }

// The two flags pack into the low bits: const alone gives 1, volatile alone 2, both 3; the memory
// type's address is then mixed in. The key only narrows the search, since typeQualify compares the
// three fields again on a candidate.
uint64_t qualifierKey(bool isConst, bool isVolatile, CpppAst* memoryType) {
  return CpppTypeIndex::combine(pointerKey(memoryType), (isConst ? 1u : 0u) | (isVolatile ? 2u : 0u));
}

// The literal takes intType as its son, so a width or count stored in a type is a typed expression
// from the start.
CpppAst* integerNode(int32_t value) {
  auto* literal = new CpppAst_Integer(value);
  literal->addSon(CpppTypes::intType);
  return literal;
}

// A null node or one that is no specifier gives an empty word, so the result can be streamed
// without a test.
const char* memorySpaceWord(CpppAst* memoryType) {
  if (CpppAst_Specifier* spec = memoryType ? memoryType->asSpecifier() : nullptr) return spec->text;
  return "";
}

}  // namespace

// --- qualified types ---

CpppAst_Type_Qualified::CpppAst_Type_Qualified(CpppTypeInfo* base, bool isConst, bool isVolatile, CpppAst* memory)
    : CpppTypeInfo(kTypeQualified, base->size, base->alignment, base),
      constFlag(isConst ? 1 : 0),
      volatileFlag(isVolatile ? 1 : 0),
      memType(memory ? memory : CpppSpec::memUndefined) {
  initKind();
  addSon(base);
  // Only the qualifiers that are set become sons, so the memory type, which comes last, has no
  // fixed position. Read it through memType, not through a son index.
  if (constFlag) addSon(CpppSpec::specConst);
  if (volatileFlag) addSon(CpppSpec::specVolatile);
  addSon(memType);
}

CpppTypeInfo* CpppTypeInfo::typeQualify(bool isConst, bool isVolatile, CpppAst* memory, CpppAst*, CpppAst* position) {
  // Null and memUndefined mean the same thing. They are made one before the key is built, or the
  // same qualified type would be entered twice.
  if (!memory) memory = CpppSpec::memUndefined;
  uint64_t key = qualifierKey(isConst, isVolatile, memory);
  if (CpppTypeInfo* found = CpppTypeIndex::find(this, kTypeQualified, key, [&](CpppTypeInfo* t) {
        auto* q = static_cast<CpppAst_Type_Qualified*>(t);
        return q->constFlag == (isConst ? 1 : 0) && q->volatileFlag == (isVolatile ? 1 : 0) && q->memType == memory;
      }))
    return found;
  auto* type = new CpppAst_Type_Qualified(this, isConst, isVolatile, memory);
  if (position) type->setPositionFrom(position);
  CpppTypeIndex::add(this, kTypeQualified, key, type);
  return type;
}

// Qualifying an already qualified type goes back to its base with the merged set, so the layers do
// not nest: adding const to a volatile xdata T asks T for const volatile xdata. Flags accumulate,
// while a memory type already present wins over the new one.
CpppTypeInfo* CpppAst_Type_Qualified::typeQualify(bool isConst, bool isVolatile, CpppAst* memory, CpppAst* unused,
                                                  CpppAst* position) {
  CpppAst* merged = memType != CpppSpec::memUndefined ? memType : memory;
  return baseType->typeQualify(isConst || constFlag, isVolatile || volatileFlag, merged, unused, position);
}

void CpppAst_Type_Qualified::printType(std::ostream& out) {
  out << baseType->typeText();
  printSuffix(out);
}

// Writes only what follows the base type's text; true tells the caller that base text plus suffix
// is the whole text.
bool CpppAst_Type_Qualified::printSuffix(std::ostream& out) {
  if (constFlag) out << " const";
  if (volatileFlag) out << " volatile";
  if (memType != CpppSpec::memUndefined) out << ' ' << memorySpaceWord(memType);
  return true;
}

// Looks through the qualifiers, so a const array still reports its count; -1 stands for a type
// that has none.
int32_t CpppAst_Type_Qualified::elementCount() {
  int32_t k = basicKind();
  if (k == kTypeArray || k == kTypeFixedArray || k == kTypeBitField) return baseType->elementCount();
  return -1;
}

// --- bit fields ---

CpppAst_Type_BitField::CpppAst_Type_BitField(CpppTypeInfo* base, int32_t w)
    : CpppTypeInfo(kTypeBitField, w, 0, base), width(w) {
  // The size handed to the base class is the width itself, since type sizes here are counted in
  // bits.
  initKind();
  aggregateState = 2;
  addSon2(base, integerNode(w));
}

void CpppAst_Type_BitField::printType(std::ostream& out) { out << baseType->typeText(); }

// Nothing is written, yet the answer is true: a bit field reads as its base type, without the
// width.
bool CpppAst_Type_BitField::printSuffix(std::ostream&) { return true; }

CpppTypeInfo* CpppTypeInfo::bitFieldOf(int32_t width, CpppSemContext* context, CpppAst* declarator, bool unnamed) {
  const char* member = "";
  std::string memberText;
  if (declarator) {
    memberText = declarator->getIdentifier().text();
    member = memberText.c_str();
  }
  // Only an unnamed bit field may have width 0. For a named one the error is reported and the work
  // goes on with width 1, so the caller still gets a bit field type.
  if (width == 0 && !unnamed) {
    if (context) context->report(context->currentNode, formatMessage(266, member));
    markSemError();
    width = 1;
  }
  // Qualifiers are peeled off only to check the underlying kind. The bit field is derived from
  // this type itself, so a const int field keeps its const.
  CpppTypeInfo* under = this;
  while (under->kind == kTypeQualified) under = under->baseType;
  switch (under->kind) {
    case kTypeChar: case kTypeShort: case kTypeInt: case kTypeBool: case kTypeSignedChar: case kTypeUnsignedChar:
    case kTypeUnsignedShort: case kTypeSignedInt: case kTypeUnsignedInt: case kTypeEnum:
      break;
    default:
      return refuse(context, 265, member);
  }
  uint64_t key = static_cast<uint32_t>(width);
  if (CpppTypeInfo* found = CpppTypeIndex::find(this, kTypeBitField, key, [&](CpppTypeInfo* t) {
        return static_cast<CpppAst_Type_BitField*>(t)->width == width;
      }))
    return found;
  auto* type = new CpppAst_Type_BitField(this, width);
  if (declarator) type->setPositionFrom(declarator);
  CpppTypeIndex::add(this, kTypeBitField, key, type);
  return type;
}

// --- pointers and member pointers ---

CpppAst_Type_Pointer::CpppAst_Type_Pointer(CpppTypeInfo* pointee) : CpppAst_Type_Pointer(kTypePointer, pointee) {}

// A pointer takes 24 bits, the three bytes of an 8051 generic pointer, whatever it points to.
// Member pointers come through here too, with their own kind. The callee is noted when a type is
// made, not when pointerTo finds an existing one.
CpppAst_Type_Pointer::CpppAst_Type_Pointer(int32_t k, CpppTypeInfo* pointee) : CpppTypeInfo(k, 24, 24, pointee) {
  initKind();
  addSon(pointee);
  CpppTranslation::notePointerResultCallee(pointee);
}

void CpppAst_Type_Pointer::printType(std::ostream& out) { out << baseType->typeText() << " *"; }

bool CpppAst_Type_Pointer::printSuffix(std::ostream& out) {
  out << " *";
  return true;
}

// Hands out the one shared zero literal instead of making a node per call.
CpppAst* CpppAst_Type_Pointer::zeroInitializer() { return CpppTypes::zeroLiteral; }

// The pointer constructor has already added the pointee as a son, so the class follows it. Making
// one such type sets memberPointersUsed for the whole translation.
CpppAst_Type_MemberPointer::CpppAst_Type_MemberPointer(CpppTypeInfo* pointee, CpppTypeInfo* c, CpppTypeInfo* record)
    : CpppAst_Type_Pointer(kTypeMemberPointer, pointee), cls(c), recordType(record) {
  initKind();
  addSon(c);
  CpppTranslation::memberPointersUsed = true;
}

void CpppAst_Type_MemberPointer::printType(std::ostream& out) {
  out << baseType->typeText() << ' ' << cls->typeText() << "::*";
}

// Its text is no suffix of the pointee's.
bool CpppAst_Type_MemberPointer::printSuffix(std::ostream&) { return false; }

namespace {

// Why a pointer (or member pointer) to this type is refused, or null.
const char* pointerRefusal(CpppTypeInfo* type, bool memberPointer) {
  // The bit and sfr kinds are refused for plain pointers only; a member pointer to them passes,
  // while references and bit fields are refused for both.
  if (type->isReference()) return "reference type";
  switch (type->kind) {
    case kTypeBitField: return "bit field";
    case kTypeBit: return memberPointer ? nullptr : "bit";
    case kTypeSbit: return memberPointer ? nullptr : "sbit";
    case kTypeSfr: return memberPointer ? nullptr : "sfr";
    case kTypeSfr16: return memberPointer ? nullptr : "sfr16";
    default: return nullptr;
  }
}

// Why an array of this type is refused, or null; open arrays also refuse
// sfr and sfr16 elements.
const char* arrayRefusal(CpppTypeInfo* type, bool open) {
  // The text returned becomes the argument of message 262. An sfr or sfr16 element passes with a
  // fixed count but not in an open array.
  if (type->isReference()) return "references";
  switch (type->kind) {
    case kTypeVoid: return "void";
    case kTypeArray: return "an undimensioned array";
    case kTypeBitField: return "bit fields";
    case kTypeBit: return "bit";
    case kTypeSbit: return "sbit";
    case kTypeSfr: return open ? "sfr" : nullptr;
    case kTypeSfr16: return open ? "sfr16" : nullptr;
    case kTypeFunction: case kTypeMemberFunction: case kTypeStaticMemberFunction: return "functions";
    default: return nullptr;
  }
}

// For kinds of which a base type has at most one derived type (pointer, reference, open array):
// the key is 0 and whatever is found is the right one.
bool anyType(CpppTypeInfo*) { return true; }

}  // namespace

// Looking in the index before making keeps one pointer type per pointee, so types can be compared
// by address, as the delete lowering does with pointer == operandType to decide whether a cast is
// needed. Position is used only when the type is new; a found type keeps its first one.
CpppTypeInfo* CpppTypeInfo::pointerTo(CpppSemContext* context, CpppAst* position) {
  if (const char* why = pointerRefusal(this, false)) return refuse(context, 264, why);
  if (tooDeepToDerive(context)) return CpppTypes::undefinedType;
  if (CpppTypeInfo* found = CpppTypeIndex::find(this, kTypePointer, 0, anyType)) return found;
  auto* type = new CpppAst_Type_Pointer(this);
  if (position) type->setPositionFrom(position);
  CpppTypeIndex::add(this, kTypePointer, 0, type);
  return type;
}

CpppTypeInfo* CpppTypeInfo::memberPointerTo(CpppTypeInfo* cls, CpppSemContext* context, CpppAst* position) {
  if (const char* why = pointerRefusal(this, true)) return refuse(context, 264, why);
  if (tooDeepToDerive(context)) return CpppTypes::undefinedType;
  // Without a context or current scope the record stays undefinedType. It is not part of the key,
  // so a type found later keeps the record it was made with.
  CpppTypeInfo* record = CpppTypes::undefinedType;
  if (context && context->currentScope) {
    CpppIdent ptom("_ptom");
    record = context->currentScope->fileScope()->lookupType(ptom, true);
  }
  uint64_t key = pointerKey(cls);
  if (CpppTypeInfo* found = CpppTypeIndex::find(this, kTypeMemberPointer, key, [&](CpppTypeInfo* t) {
        return static_cast<CpppAst_Type_MemberPointer*>(t)->cls == cls;
      }))
    return found;
  auto* type = new CpppAst_Type_MemberPointer(this, cls, record);
  if (position) type->setPositionFrom(position);
  CpppTypeIndex::add(this, kTypeMemberPointer, key, type);
  return type;
}



// --- references ---

CpppAst_Type_Address::CpppAst_Type_Address(CpppTypeInfo* referent) : CpppTypeInfo(kTypeAddress, 24, 24, referent) {
  initKind();
  addSon(referent);
}

void CpppAst_Type_Address::printType(std::ostream& out) { out << baseType->typeText() << " &"; }

bool CpppAst_Type_Address::printSuffix(std::ostream& out) {
  out << " &";
  return true;
}


// A reference to a reference or to a bit field is refused before the index is searched, so neither
// can enter it.
CpppTypeInfo* CpppTypeInfo::addressOf(CpppSemContext* context, CpppAst* position) {
  if (isReference()) return refuse(context, 263, "reference");
  if (kind == kTypeBitField) return refuse(context, 263, "bit field");
  if (tooDeepToDerive(context)) return CpppTypes::undefinedType;
  if (CpppTypeInfo* found = CpppTypeIndex::find(this, kTypeAddress, 0, anyType)) return found;
  auto* type = new CpppAst_Type_Address(this);
  if (position) type->setPositionFrom(position);
  CpppTypeIndex::add(this, kTypeAddress, 0, type);
  return type;
}

// --- arrays ---

CpppAst_Type_Array::CpppAst_Type_Array(CpppTypeInfo* element) : CpppAst_Type_Array(kTypeArray, element) {}

// An open array has no extent yet and is given a pointer's 24 bits; for a fixed array these are
// placeholders that fixedArraySetCount replaces.
CpppAst_Type_Array::CpppAst_Type_Array(int32_t k, CpppTypeInfo* element) : CpppTypeInfo(k, 24, 24, element) {
  initKind();
  aggregateState = 1;
  addSon(element);
}

void CpppAst_Type_Array::printType(std::ostream& out) { out << baseType->typeText() << "[]"; }

bool CpppAst_Type_Array::printSuffix(std::ostream& out) {
  out << "[]";
  return true;
}

// Elements of kind sfr and sfr16 have no pointer type, so the answer is undefinedType without
// asking pointerTo, which has no context here.
CpppTypeInfo* CpppAst_Type_Array::decayedType() {
  if (baseType->kind == kTypeSfr || baseType->kind == kTypeSfr16) return CpppTypes::undefinedType;
  return baseType->pointerTo(nullptr, this);
}


CpppAst_Type_FixedArray::CpppAst_Type_FixedArray(CpppTypeInfo* element, int32_t n)
    : CpppAst_Type_Array(kTypeFixedArray, element) {
  initKind();
  // The count literal must be son 1 before fixedArraySetCount runs, because that writes the count
  // into it.
  addSon(integerNode(n));
  fixedArraySetCount(n);
}

void CpppAst_Type_FixedArray::fixedArraySetCount(int32_t n) {
  // The count is the index key, so an indexed type must move when it changes: it is removed under
  // the old count, which is why count is assigned only afterwards. During construction indexed is
  // not yet set and the index is left alone.
  if (indexed) {
    CpppTypeIndex::remove(baseType, kTypeFixedArray, static_cast<uint32_t>(count), this);
    CpppTypeIndex::add(baseType, kTypeFixedArray, static_cast<uint32_t>(n), this);
  }
  count = n;
  // Counted in 64 bits: a huge table must not wrap into a small size.
  int64_t bits = static_cast<int64_t>(n) * baseType->size;
  // With 16-bit elements, 10 of them give 160; 200000000 would give 3200000000 and are held at
  // INT32_MAX; a count of -1 gives -16 and becomes 0.
  size = bits > INT32_MAX ? INT32_MAX : static_cast<int32_t>(bits < 0 ? 0 : bits);
  alignment = baseType->alignment;
  if (CpppAst* literal = son(1); literal != EMPTY && literal->kindName == std::string_view("Integer"))
    static_cast<CpppAst_Integer*>(literal)->value = n;
}

void CpppAst_Type_FixedArray::printType(std::ostream& out) { out << baseType->typeText() << '[' << count << ']'; }

bool CpppAst_Type_FixedArray::printSuffix(std::ostream& out) {
  out << '[' << count << ']';
  return true;
}


// One zero is enough, since C fills the remaining elements with zeros; an array of arrays nests
// the braces, as in {{0}}. An element type without a zero initializer leaves the array without
// one.
CpppAst* CpppAst_Type_FixedArray::zeroInitializer() {
  CpppAst* zero = baseType->zeroInitializer();
  if (zero == EMPTY) return EMPTY;
  auto* list = new CpppAst_ExprList();
  list->addSon(zero);
  return new CpppAst_SetIniter(list);
}

CpppTypeInfo* CpppTypeInfo::openArrayOf(CpppSemContext* context, CpppAst* position) {
  if (const char* why = arrayRefusal(this, true)) return refuse(context, 262, why);
  if (tooDeepToDerive(context)) return CpppTypes::undefinedType;
  if (CpppTypeInfo* found = CpppTypeIndex::find(this, kTypeArray, 0, anyType)) return found;
  auto* type = new CpppAst_Type_Array(this);
  if (position) type->setPositionFrom(position);
  CpppTypeIndex::add(this, kTypeArray, 0, type);
  return type;
}

CpppTypeInfo* CpppTypeInfo::arrayOf(int32_t count, CpppSemContext* context, CpppAst* position, bool zeroAllowed) {
  if (const char* why = arrayRefusal(this, false)) return refuse(context, 262, why);
  if (tooDeepToDerive(context)) return CpppTypes::undefinedType;
  // Besides positive counts, -1 is accepted, and 0 only when the caller allows it; -2 is refused
  // with message 260.
  if (!(count > 0 || count == -1 || (count == 0 && zeroAllowed))) return refuse(context, 260, nullptr);
  // The cast goes through 32 bits so that -1 becomes 4294967295, the same key fixedArraySetCount
  // computes when it moves the type.
  uint64_t key = static_cast<uint32_t>(count);
  if (CpppTypeInfo* found = CpppTypeIndex::find(this, kTypeFixedArray, key, [&](CpppTypeInfo* t) {
        return t->elementCount() == count;
      }))
    return found;
  auto* type = new CpppAst_Type_FixedArray(this, count);
  if (position) type->setPositionFrom(position);
  CpppTypeIndex::add(this, kTypeFixedArray, key, type);
  // Set only once the type is in the index, so that a later fixedArraySetCount knows there is an
  // entry to move.
  type->indexed = true;
  return type;
}
