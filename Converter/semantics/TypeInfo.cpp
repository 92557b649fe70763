// The type base: construction and the derived list, the base bodies of the
// type operations, the non-virtual kind queries and the cached text.
#include "Converter/semantics/TypeInfo.h"

#include <cstdint>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "Converter/semantics/BorrowedStream.h"
#include "Converter/semantics/DeclInfo.h"
#include "Converter/semantics/PrimitiveTypes.h"
#include "Converter/semantics/SemContext.h"
#include "Converter/semantics/Translation.h"

namespace {

// One list serves as the answer for types that hold no methods. It is made at the first call,
// never freed, and emptied at each call, so nothing put into it outlasts the next call and no
// caller may keep entries there.
CpppRefList& sharedEmptyList() {
  static auto* list = new CpppRefList;
  list->clear();
  return *list;
}

// Lets a maker pass null for "no base": the field then holds the undefined type, so the queries
// below can follow baseType without a null test at each step.
CpppTypeInfo* undefinedOr(CpppTypeInfo* type) { return type ? type : CpppTypes::undefinedType; }

}  // namespace

CpppTypeInfo::CpppTypeInfo(int32_t k, int32_t s, int32_t a)
    : kind(k), size(s), alignment(a), associatedNode(EMPTY), baseType(CpppTypes::undefinedType) {
  CpppTranslation::noteNode(this);
}

CpppTypeInfo::CpppTypeInfo(int32_t k, int32_t s, int32_t a, CpppTypeInfo* base)
    : kind(k), size(s), alignment(a), associatedNode(EMPTY), baseType(undefinedOr(base)) {
  // Counts levels from the innermost type: with int at 0, int* is 1 and int** is 2. A null base
  // leaves the depth at 0, and tooDeepToDerive relies on this number.
  if (base) depth = base->depth + 1;
  // Member-function types are held by their class, not by their return type, and nothing is listed
  // under the undefined type, which stands for "no base".
  if (base && base != CpppTypes::undefinedType && k != kTypeMemberFunction && k != kTypeStaticMemberFunction) {
    // Pushed on the front, which keeps the list newest first. The old head has to be read before
    // the next statement overwrites it.
    nextDerived = base->firstDerived;
    base->firstDerived = this;
  }
  CpppTranslation::noteNode(this);
}

CpppTypeInfo::~CpppTypeInfo() = default;

// Writes nothing unless verbose mode supplies a stream. Callers pass withKind as false when their
// text is already a whole message.
void CpppTypeInfo::debugText(const char* text, bool withKind) {
  if (std::ostream* out = cpppVerbose()) {
    *out << text;
    if (withKind) *out << kindName;
    *out << '\n';
  }
}

CpppTypeInfo* CpppTypeInfo::refuse(CpppSemContext* context, int32_t number, const char* argument) {
  // Without a context the refusal is silent, but the type is still marked and the caller still
  // gets the undefined type to go on with.
  if (context) {
    CpppMessage message = argument ? formatMessage(number, argument) : formatMessage(number);
    context->report(context->currentNode, message);
  }
  markSemError();
  return CpppTypes::undefinedType;
}

bool CpppTypeInfo::tooDeepToDerive(CpppSemContext* context) {
  // The limit itself is still a legal depth: a type at 4095 may be derived from and gives one at
  // 4096, which is then refused. A maker without a context is never stopped here.
  if (depth < kMaxTypeDepth || !context) return false;
  // A declarator refused here goes on over the undefined type: that chain
  // is refused again, silently, so a declaration gets one message.
  CpppTypeInfo* innermost = this;
  while (innermost->depth > 0 && innermost->baseType) innermost = innermost->baseType;
  if (innermost != CpppTypes::undefinedType)
    context->report(context->currentNode, CpppMessage{"type too deeply nested", 0});
  markSemError();
  return true;
}

// --- base bodies of the type operations ---

CpppTypeInfo* CpppTypeInfo::typePrimQualify(bool, bool, bool, bool, CpppSemContext*) {
  debugText("SEMERR: Calling typePrimQualify on ");
  // Null, not the undefined type that other base bodies answer, so the result needs a test before
  // use.
  return nullptr;
}

CpppTypeInfo* CpppTypeInfo::nullConstantType() { return CpppTypes::undefinedType; }

CpppTypeInfo* CpppTypeInfo::typeMemberFunction(CpppTypeInfo*, CpppObjectInfo*, CpppTypeInfo*) {
  debugText("SEMERR: typeMemberFunction called for ");
  return this;
}

bool CpppTypeInfo::isMainType() { return false; }
void CpppTypeInfo::semCollectDeclSpec(CpppDeclInfo& record) {
  // A second type among the specifiers is reported, yet it still replaces the first below: the
  // last one written is the type the record ends up with.
  if (record.typeState != 0 && record.context) record.context->report(record.declNode, formatMessage(251));
  record.typeState = 1;
  record.type = this;
}

// True means "no objection": a target type that does not override the two address checks has
// nothing to bind or compare.
bool CpppTypeInfo::checkMemberAddress(CpppAst*, CpppResolveRequest&, bool) { return true; }
bool CpppTypeInfo::checkFunctionAddress(CpppAst*, CpppResolveRequest&, bool) { return true; }
bool CpppTypeInfo::hasFriendFunction(CpppObjectInfo*) { return false; }
bool CpppTypeInfo::friendFunctionViaBase(CpppObjectInfo*, const CpppIdent&, CpppTypeInfo*&) { return false; }
bool CpppTypeInfo::friendClassViaBase(CpppObjectInfo*, const CpppIdent&, CpppTypeInfo*&) { return false; }
bool CpppTypeInfo::hasFriendClass(CpppTypeInfo*) { return false; }
bool CpppTypeInfo::isNullConstant() { return false; }
CpppTypeInfo* CpppTypeInfo::nullConstantTwin() { return CpppTypes::undefinedType; }
bool CpppTypeInfo::isConst() { return false; }
bool CpppTypeInfo::isVolatile() { return false; }
bool CpppTypeInfo::isReentrantFunction() { return false; }
// The singleton, not null, so that sameQualifiers can compare memory types by identity and finds
// two unqualified types alike.
CpppAst* CpppTypeInfo::memoryType() { return CpppSpec::memUndefined; }
// False even when a type is compared with itself; the qualified types override this with an
// identity test.
bool CpppTypeInfo::sameQualification(CpppTypeInfo*) { return false; }
bool CpppTypeInfo::isComplete() { return true; }
// The unknown state 0 also answers false here.
bool CpppTypeInfo::isAggregate() { return aggregateState == 1; }
bool CpppTypeInfo::isAbstract() { return false; }

CpppScope* CpppTypeInfo::classScope() {
  CpppTypeInfo* under = stripRefAndQual();
  // Class types override this method, so the call goes to the class's own scope. The test against
  // this stops a type that strips to itself from calling itself forever. A pointer to a class is
  // not stripped and gives null.
  if (under != this && under->isClassOrUnion()) return under->classScope();
  return nullptr;
}

// Slots 87 to 96: a reference or a qualified type asks its base; the others
// answer true (false for the destructor questions).
#define CPPP_WRAPPER_ASKS_BASE(Slot, Answer)                                     \
  bool CpppTypeInfo::Slot() {                                                    \
    if (kind == kTypeAddress || kind == kTypeQualified) return baseType->Slot(); \
    return Answer;                                                               \
  }
// For const int& the question passes from the reference to the qualified type to int, which gives
// the fixed answer: true for constructors and assignments, false for destructors. Class types
// override all of these with their own flags.
CPPP_WRAPPER_ASKS_BASE(hasConstructor, true)
CPPP_WRAPPER_ASKS_BASE(hasCopyConstructor, true)
CPPP_WRAPPER_ASKS_BASE(hasConstCopyConstructor, true)
CPPP_WRAPPER_ASKS_BASE(hasGeneratedDefaultConstructor, true)
CPPP_WRAPPER_ASKS_BASE(hasGeneratedCopyConstructor, true)
CPPP_WRAPPER_ASKS_BASE(hasGeneratedAssignment, true)
CPPP_WRAPPER_ASKS_BASE(hasGeneratedDestructor, false)
CPPP_WRAPPER_ASKS_BASE(hasDestructor, false)
CPPP_WRAPPER_ASKS_BASE(hasAssignment, true)
CPPP_WRAPPER_ASKS_BASE(hasConstAssignment, true)
#undef CPPP_WRAPPER_ASKS_BASE

CpppRefList& CpppTypeInfo::methodTypes() {
  debugText("SEMERR: methodTypes called for ");
  return sharedEmptyList();
}

void CpppTypeInfo::addMethodType(CpppTypeInfo*) { debugText("SEMERR: addMethodType called for "); }
void CpppTypeInfo::setClassScope(CpppScope*) {}
bool CpppTypeInfo::defineClass(CpppSemContext*, CpppAst*, CpppScope*) { return false; }
bool CpppTypeInfo::defineUnion(CpppSemContext*, CpppAst*, CpppScope*) { return false; }

void CpppTypeInfo::setClassFlags(bool, bool, bool, bool, bool, bool, bool, bool) {
  debugText("SEMERR: setClassFlags called for ");
}

CpppAst* CpppTypeInfo::memberAddressValue(CpppObjectInfo*, CpppResolveRequest&) { return EMPTY; }
CpppAst* CpppTypeInfo::lowerMemberPointer(CpppAst*, CpppRefList&, CpppResolveRequest&) { return EMPTY; }
CpppTypeInfo* CpppTypeInfo::memberClass() { return CpppTypes::undefinedType; }
CpppTypeInfo* CpppTypeInfo::ptomRecordType() { return CpppTypes::undefinedType; }
// The same value an open array holds as its count, so a caller must not multiply by it unchecked.
int32_t CpppTypeInfo::elementCount() { return -1; }
CpppAst* CpppTypeInfo::argumentTypes() { return EMPTY; }
CpppAst* CpppTypeInfo::reentrantSpec() { return EMPTY; }
bool CpppTypeInfo::isNonConstMemberFunction() { return false; }
bool CpppTypeInfo::isNonConstNoArgMember() { return false; }
void CpppTypeInfo::setAbstractFlag(bool) { debugText("INTERROR: call to setAbstractFlag from CpppTypeInfo", false); }
// Changes the field alone: the depth and the derived lists stay as the constructor set them.
void CpppTypeInfo::setBaseType(CpppTypeInfo* type) { baseType = undefinedOr(type); }

bool CpppTypeInfo::typeFunctionMatch(CpppTypeInfo*) {
  debugText("SEMERR: typeFunctionMatch called for ");
  return false;
}

bool CpppTypeInfo::matchMemberFunctionType(CpppTypeInfo*) {
  debugText("SEMERR: matchMemberFunctionType called for ");
  return false;
}

bool CpppTypeInfo::baseIsAccessible(CpppTypeInfo*, CpppScope*) { return true; }

int32_t CpppTypeInfo::baseClassDistance(CpppTypeInfo* other) {
  CpppTypeInfo* under = stripRefAndQual();
  if (under != this && under->isClassOrUnion()) return under->baseClassDistance(other);
  return 0;
}

CpppTypeInfo* CpppTypeInfo::scalarConversionType(CpppMatch& match) {
  // Written even though the type is its own answer, so a kind the caller had stored in match is
  // lost.
  match.kind = 0;
  return this;
}

// Takes off one qualifier level and leaves a reference alone; array types override it.
CpppTypeInfo* CpppTypeInfo::decayedType() { return kind == kTypeQualified ? baseType : this; }

CpppAst* CpppTypeInfo::friendClassList() {
  debugText("INTERROR: call to CppTypeInfo::friendClassList", false);
  return nullptr;
}

CpppAst* CpppTypeInfo::friendOfClassList() {
  debugText("INTERROR: call to CppTypeInfo::friendOfClassList", false);
  return nullptr;
}

std::string CpppTypeInfo::getTypeCode() {
  debugText("OUTERR: getTypeCode of CpppTypeInfo", false);
  // The empty code adds nothing to a name built around it: a pointer over such a type gives just
  // "P".
  return std::string();
}

CpppAst* CpppTypeInfo::zeroInitializer() { return EMPTY; }

// --- non-virtual queries ---

int32_t CpppTypeInfo::wrappedBasicKind() {
  CpppTypeInfo* type = this;
  while (type->kind == kTypeAddress || type->kind == kTypeQualified || type->kind == kTypeBitField) {
    // A wrapper with no base, or based on itself, answers its own kind; without this test the walk
    // would not end or would follow null.
    if (type->baseType == type || !type->baseType) return type->kind;
    type = type->baseType;
  }
  return type->kind;
}

bool CpppTypeInfo::isPointerOrArray() {
  int32_t k = basicKind();
  return k == 24 || k == 26 || k == 30 || k == 31;
}

bool CpppTypeInfo::isArithmetic() {
  CpppTypeInfo* type = kind == kTypeBitField ? baseType : this;
  int32_t k = type->basicKind();
  // Takes char to long double (4 to 19), enum (23) and the bit and sfr kinds (35 to 38). Void,
  // class and union (20 to 22) fall in the gap.
  return inRange(k, 4, 19) || k == 23 || inRange(k, 35, 38);
}

bool CpppTypeInfo::isFunctionPointer() {
  // Also guarantees that the walk below meets a pointer and stops, since basicKind passes through
  // the same wrappers.
  if (basicKind() != kTypePointer) return false;
  CpppTypeInfo* pointer = this;
  while (pointer->kind != kTypePointer) pointer = pointer->baseType;
  int32_t k = pointer->baseType->basicKind();
  // Kind 28 is left out: a non-static member function needs a this and cannot be called through a
  // plain pointer.
  return k == 27 || k == 29;
}

// Cannot use basicKind, which looks through the reference that is asked about.
bool CpppTypeInfo::isReference() {
  CpppTypeInfo* type = this;
  while (type->kind == kTypeQualified || type->kind == kTypeBitField) type = type->baseType;
  return type->kind == kTypeAddress;
}

// Qualifiers outside the reference go with it, those below it stay: const int& gives const int. A
// type that is no reference loses its outer qualifiers and bit-field level too, so const int gives
// int.
CpppTypeInfo* CpppTypeInfo::removeReference() {
  CpppTypeInfo* type = this;
  while (type->kind == kTypeQualified || type->kind == kTypeBitField) {
    CpppTypeInfo* under = type->baseType;
    if (under->kind == kTypeAddress) return under->baseType;
    if (under->kind != kTypeQualified && under->kind != kTypeBitField) return under;
    type = under;
  }
  // Reached only when the type itself is neither qualified nor a bit-field, as the loop otherwise
  // returns from inside.
  return type->kind == kTypeAddress ? type->baseType : type;
}

// Stops at a bit-field, unlike basicKind, so the result may still be one.
CpppTypeInfo* CpppTypeInfo::stripRefAndQual() {
  CpppTypeInfo* type = this;
  while (type->kind == kTypeAddress || type->kind == kTypeQualified) type = type->baseType;
  return type;
}

CpppTypeInfo* CpppTypeInfo::removeQualifier() { return kind == kTypeQualified ? baseType : this; }

bool CpppTypeInfo::isVoidPointer() {
  CpppTypeInfo* type = stripRefAndQual();
  // The pointee is stripped as well, so const void* counts; a member pointer does not, its kind
  // being another.
  return type->kind == kTypePointer && type->baseType->stripRefAndQual()->kind == kTypeVoid;
}

// Goes down any number of pointer levels, so int (**)(int) gives int (int), but not through
// qualifiers or references. The answer for anything else is the undefined type, never null.
CpppTypeInfo* CpppTypeInfo::functionType() {
  CpppTypeInfo* type = this;
  while (type->kind == kTypePointer || type->kind == kTypeMemberPointer) type = type->baseType;
  if (inRange(type->kind, 27, 29)) return type;
  return CpppTypes::undefinedType;
}

// The caller sets count beforehand. Starting at 1, C[2][3] goes 1 * 2 = 2, then 2 * 3 = 6, and
// answers true with C. A type that is no fixed array leaves count alone and answers false with
// itself as the element, even if it is a class.
bool CpppTypeInfo::fixedArrayClassElement(int32_t& count, CpppTypeInfo*& element) {
  CpppTypeInfo* type = this;
  while (type->kind == kTypeFixedArray) {
    // In 64 bits, held at the int range: an object that large is refused
    // at its declaration (it fits no memory space), so no held count
    // reaches the C text of one.
    int64_t product = static_cast<int64_t>(count) * type->elementCount();
    // 65536 * 65536 is 4294967296 and is held at 2147483647. As count is back in the int range
    // after each level, the next 64-bit product cannot overflow.
    count = product > INT32_MAX ? INT32_MAX : product < INT32_MIN ? INT32_MIN : static_cast<int32_t>(product);
    type = type->baseType;
    // isClassOrUnion looks through references, hence the second test. It looks through qualifiers
    // too, so the element may be a const class and keeps its const.
    if (type->isClassOrUnion() && !type->isReference()) {
      element = type;
      return true;
    }
  }
  element = type;
  return false;
}

namespace {

// The first base class of a class type, or null.
CpppTypeInfo* firstBase(CpppTypeInfo* cls) {
  // The cast is unchecked: callers must have stripped the type and seen that it is a class or
  // union.
  auto* c = static_cast<CpppAst_Type_Class*>(cls);
  CpppAst* bases = c->baseList;
  // A class without bases may hold the "undefined specifier" here instead of a list, so the node
  // is tested by its kind name before its sons are read.
  if (!bases || bases->kindName != std::string_view("BaseSpecList") || bases->sonCount() == 0) return nullptr;
  CpppAst* entry = bases->son(0);
  if (entry->kindName != std::string_view("BaseSpec")) return nullptr;
  return static_cast<CpppAst_BaseSpec*>(entry)->baseType;
}

}  // namespace

// Follows first bases only and starts above the other type, so a class is not its own base. With B
// derived from A and C from B, asking A about C visits B, then A, and answers true.
bool CpppTypeInfo::isBaseClassOf(CpppTypeInfo* other) {
  if (!other) return false;
  CpppTypeInfo* self = stripRefAndQual();
  CpppTypeInfo* derived = other->stripRefAndQual();
  if (!self->isClassOrUnion() || !derived->isClassOrUnion()) return false;
  // The first-base chain is finite: a class cannot be its own base once
  // complete, and the walk stops at a class without bases.
  for (CpppTypeInfo* base = firstBase(derived); base; base = firstBase(base)) {
    base = base->stripRefAndQual();
    if (base == self) return true;
    // Has to come before the loop's next step, where firstBase casts without a test.
    if (!base->isClassOrUnion()) return false;
  }
  return false;
}

namespace {

// The same qualifiers over possibly different types (sameQualification
// asks for the same qualified type, which two classes never share).
bool sameQualifiers(CpppTypeInfo* a, CpppTypeInfo* b) {
  return a->isConst() == b->isConst() && a->isVolatile() == b->isVolatile() && a->memoryType() == b->memoryType();
}

}  // namespace

// The direction matters: with B derived from A, A* accepts B*, but B* does not accept A*. Both
// must be pointers or both references, with the same qualifiers on the outer level and on the
// pointee.
bool CpppTypeInfo::isCovariantWith(CpppTypeInfo* other) {
  CpppTypeInfo* a = this;
  CpppTypeInfo* b = other;
  if (!b || a->kind != b->kind) return false;
  if (a->kind == kTypeQualified) {
    if (!sameQualifiers(a, b)) return false;
    a = a->baseType;
    b = b->baseType;
  }
  bool pointers = a->kind == kTypePointer && b->kind == kTypePointer;
  bool references = a->kind == kTypeAddress && b->kind == kTypeAddress;
  if (!pointers && !references) return false;
  CpppTypeInfo* ta = a->baseType;
  CpppTypeInfo* tb = b->baseType;
  // Equal kinds mean that both pointees are qualified or neither is, so const A* never matches B*;
  // the next test then compares the qualifiers themselves.
  if (ta->kind != tb->kind) return false;
  if (ta->kind == kTypeQualified && !sameQualifiers(ta, tb)) return false;
  CpppTypeInfo* ca = ta->stripRefAndQual();
  CpppTypeInfo* cb = tb->stripRefAndQual();
  if (!ca->isClassOrUnion() || !cb->isClassOrUnion()) return false;
  return ca == cb || ca->isBaseClassOf(cb);
}

// The levels whose text is their base's and a suffix are walked down to
// the first type that has its text or is of another kind, and their
// suffixes written after that text in one go: no call per level, and only
// the asked type keeps its text (a chain of N levels that cached each one
// held N texts of up to N levels).
const std::string& CpppTypeInfo::typeText() {
  if (!hasText()) {
    // No cut: two long types never share a text.
    std::vector<CpppTypeInfo*> levels;
    {
      CpppBorrowedStream probe;  // printSuffix also tells whether a level is one of them
      // Collects levels from the outside in and stops at one that already has its text, has no
      // base of its own, or writes no suffix. What printSuffix writes into the probe is thrown
      // away.
      for (CpppTypeInfo* level = this; !level->hasText() && level->baseType && level->baseType != level &&
                                       level->printSuffix(*probe);
           level = level->baseType)
        levels.push_back(level);
    }
    CpppBorrowedStream text;
    // The asked type is not a base and a suffix, so it prints itself whole.
    if (levels.empty()) {
      printType(*text);
    } else {
      *text << levels.back()->baseType->typeText();
      // Backwards, as the innermost suffix comes first: for a reference to int* the levels are
      // reference, pointer, and the text is that of int, then the pointer's suffix, then the
      // reference's.
      for (auto it = levels.rbegin(); it != levels.rend(); ++it) (*it)->printSuffix(*text);
    }
    keepText((*text).str());
  }
  // The reference stays good until keepText replaces the string.
  return *text_;
}
