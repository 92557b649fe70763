// Object information: construction from a declaration record, the base
// bodies of the object operations and every override except the folding
// of built-in calls (Folding.cpp).
#include "Converter/semantics/Objects.h"

#include <iterator>
#include <ostream>

#include "Converter/semantics/DeclInfo.h"
#include "Converter/semantics/PrimitiveTypes.h"
#include "Converter/semantics/Scope.h"
#include "Converter/semantics/SemContext.h"
#include "Converter/semantics/Translation.h"

namespace {

// Null and EMPTY both become the one emptyExpr node, so the slots filled through this helper hold
// a real node and later sons keep their fixed indexes.
CpppAst* orEmptyExpr(CpppAst* node) { return node && node != EMPTY ? node : CpppSpec::emptyExpr; }

// The access singletons are neither permanent nor shared; an object holds
// one as a son, so it is marked shared: no object's deletion takes it.
CpppAst* heldAccess(CpppAst* access) {
  if (!access->permanent) access->setShared();
  return access;
}

// A text shorter than the prefix is handled by substr, which clamps to the text's length; the
// comparison then fails instead of reading past the end.
bool startsWith(const char* text, const char* prefix) {
  return std::string_view(text).substr(0, std::string_view(prefix).size()) == prefix;
}

}  // namespace

// Takes only scope, type, access and linkage out of the record. Storage, initializer and the like
// are left to the derived constructors, which append them after the four base sons.
CpppObjectInfo::CpppObjectInfo(const CpppIdent& ident, CpppDeclInfo& record, int32_t k)
    : CpppObjectInfo(ident, record.declScope, record.type, record.access, record.linkage, k) {}

// For kinds without son cells of their own: room for eight sons is reserved and the four base sons
// are placed at once, so a derived constructor's first addSon lands at index 4.
CpppObjectInfo::CpppObjectInfo(const CpppIdent& ident, CpppScope* s, CpppTypeInfo* t, CpppAst* a, CpppAst* l,
                               int32_t k)
    : CpppObjectInfo(ident, s, t, a, l, k, 8, SonsPlacedLater{}) {
  addBaseSons();
}

// Sets the fields and reserves room but places no son. A derived constructor that comes through
// here must place the base sons itself, first and in the usual order, before a son is read by
// index. A null type, access or linkage becomes undefinedType, protectNone or linkageCxx, so these
// three fields start non-null.
CpppObjectInfo::CpppObjectInfo(const CpppIdent& ident, CpppScope* s, CpppTypeInfo* t, CpppAst* a, CpppAst* l,
                               int32_t k, int32_t sonRoom, SonsPlacedLater)
    : kind(k),
      identifier(ident),
      scope(s),
      type(t ? t : CpppTypes::undefinedType),
      access(a ? a : CpppSpec::protectNone),
      linkage(l ? l : CpppSpec::linkageCxx) {
  reserveSons(sonRoom, false);
  CpppTranslation::noteNode(this);
}

CpppObjectInfo::~CpppObjectInfo() = default;

// An object without a scope still needs something at son 0, or type, access and linkage would each
// move down one index; specUndefined fills the place.
CpppAst* CpppObjectInfo::scopeSon() { return scope ? static_cast<CpppAst*>(scope) : CpppSpec::specUndefined; }

// The order is fixed: scope 0, type 1, access 2, linkage 3. setType writes to index 1 and the
// class constructor to index 2, so changing the order here means changing them too.
void CpppObjectInfo::addBaseSons() {
  addSon4(scopeSon(), type, heldAccess(access), linkage);
}

// The error mark is set even when there is no context to report through, so the failure stays
// visible on the node.
void CpppObjectInfo::reportAt(CpppSemContext* context, const CpppMessage& message) {
  if (context) context->report(this, message);
  markSemError();
}

namespace {

// The access singletons a qualified protection may be, by the index the
// object keeps; "none" first, the value at construction.
CpppAst* const* accessSingletons[] = {&CpppSpec::protectNone, &CpppSpec::protectPublic, &CpppSpec::protectProtected,
                                      &CpppSpec::protectPrivate, &CpppSpec::protectNoAccess};

}  // namespace

// The access is matched by node identity and kept as a small index: protectPrivate, for example,
// is stored as 3 and read back by qualifiedProtection through the same table. A node outside the
// table leaves the previous index untouched and returns false; the message appears only with
// verbose output on.
bool CpppObjectInfo::qualProtection(CpppAst* protection) {
  for (std::size_t i = 0; i < std::size(accessSingletons); ++i) {
    if (*accessSingletons[i] == protection) {
      qualifiedProtection_ = static_cast<uint8_t>(i);
      return true;
    }
  }
  if (std::ostream* out = cpppVerbose())
    *out << "INTERR: qualProtection of " << kindName << " with a node that is no access singleton\n";
  return false;
}

CpppAst* CpppObjectInfo::qualifiedProtection() const { return *accessSingletons[qualifiedProtection_]; }

void CpppObjectInfo::printKind(std::ostream& out) { out << kindName << ' ' << identifier.text(); }

// A range test on the kind, which relies on the type-naming kinds standing together from
// kObjectTypedef to kObjectEnum. A kind inserted between them would count as a type name.
bool CpppObjectInfo::isTypeName() { return kind >= kObjectTypedef && kind <= kObjectEnum; }
bool CpppObjectInfo::isSpecialBuiltin() { return false; }

// The base bodies from here on answer for kinds that do not override them. These two only report
// that they were reached; most of the others return a neutral value.
void CpppObjectInfo::fctDefine(CpppSemContext*, CpppAst*) { verboseReport("SEMERR:: fctDefine called for "); }
void CpppObjectInfo::fctCall() { verboseReport("SEMERR:: fctCall called for "); }
bool CpppObjectInfo::isConstantVariable() { return false; }
CpppTypeInfo* CpppObjectInfo::denotedType() { return CpppTypes::undefinedType; }
void CpppObjectInfo::setStorage(CpppAst*) {}
CpppAst* CpppObjectInfo::storageClass() { return CpppSpec::storageUndefined; }
void CpppObjectInfo::setDefinition(CpppAst*) {}
// The neutral value here is emptyExpr, while functionDefinition below gives EMPTY. They are
// different nodes, so a caller has to compare with the one that belongs to the method it called.
CpppAst* CpppObjectInfo::definition() { return CpppSpec::emptyExpr; }
CpppAst* CpppObjectInfo::functionDefinition() { return EMPTY; }
CpppAst* CpppObjectInfo::pureSpec() { return EMPTY; }
CpppAst* CpppObjectInfo::enumValue() { return CpppSpec::emptyExpr; }
CpppAst* CpppObjectInfo::enumValueExpr() { return EMPTY; }
CpppObjectInfo* CpppObjectInfo::originalObject() { return nullptr; }
CpppTypeInfo* CpppObjectInfo::inheritedVia() { return CpppTypes::undefinedType; }
CpppAst* CpppObjectInfo::foldConstantCall(CpppAst*) { return EMPTY; }
bool CpppObjectInfo::hasInitializer() { return false; }
CpppAst* CpppObjectInfo::inlineSpec() { return EMPTY; }
int32_t CpppObjectInfo::functionState() { return 0; }
void CpppObjectInfo::markFunctionState(int32_t) {}
// A kind without a rule of its own refuses a second declaration of its name.
int32_t CpppObjectInfo::redeclarationMatch(CpppObjectInfo*, CpppSemContext*) { return kRedeclConflict; }
int32_t CpppObjectInfo::overloadCompare(CpppObjectInfo*, CpppSemContext*) { return kRedeclHides; }

// Returns a null pointer, unlike the neighbouring defaults that return EMPTY, so the result needs
// a null test before use.
CpppAst* CpppObjectInfo::frienClassList() {
  if (std::ostream* out = cpppVerbose()) *out << "INTERROR: call to CpppObjectInfo::frienClassList\n";
  return nullptr;
}

CpppAst* CpppObjectInfo::leadingDeclaration() { return EMPTY; }
void CpppObjectInfo::setLeadingDeclaration(CpppAst*) {}

// --- non-virtual queries ---

bool CpppObjectInfo::isDataMember() { return kind == kObjectVariable && storageClass() == CpppSpec::storageField; }

// Both storages have to count: redeclarationMatch replaces extern by the storage of the later
// declaration, and the member must still be recognised after that.
bool CpppObjectInfo::isStaticDataMember() {
  CpppAst* storage = storageClass();
  return kind == kObjectVariable && CpppScope::isClassScope(scope) &&
         (storage == CpppSpec::storageExtern || storage == CpppSpec::storageGlobal);
}

bool CpppObjectInfo::isLocalStatic() {
  return kind == kObjectVariable && scope && (scope->kind == kScopeFunction || scope->kind == kScopeBlock) &&
         storageClass() == CpppSpec::storageStatic;
}

bool CpppObjectInfo::hasStaticMemberFunctionType() { return type && type->kind == kTypeStaticMemberFunction; }

// The prefix ends in a blank, which no C++ identifier can contain, so a user's own name cannot be
// mistaken for a constructor's. The same holds for the union and destructor prefixes below.
bool CpppObjectInfo::isClassConstructorName() const { return startsWith(identifier.text(), "constructorclass "); }
bool CpppObjectInfo::isUnionConstructorName() const { return startsWith(identifier.text(), "constructorunion "); }

bool CpppObjectInfo::isDestructorName() const {
  return startsWith(identifier.text(), "destructorclass ") || startsWith(identifier.text(), "destructorunion ");
}

// The type is held twice, as the field and as son 1. Assigning the field alone would leave the
// tree showing the old type, so later changes go through here.
void CpppObjectInfo::setType(CpppTypeInfo* newType) {
  type = newType ? newType : CpppTypes::undefinedType;
  setSon(1, type);
}

// Only the nearest scope's name is used: f in scope C gives "C::f", and an object with no scope or
// an unnamed one gives "::f".
std::string CpppObjectInfo::qualifiedNameText() {
  std::string text = scope && !scope->name.empty() ? scope->name.text() : "";
  return text + "::" + identifier.text();
}

CpppObjectInfo* CpppObjectInfo::finalSource() {
  CpppObjectInfo* object = this;
  // Each inherited object's source is not inherited (the constructor takes
  // the source's own source), so this ends after one step.
  while (object->kind == kObjectInherited) object = static_cast<CpppAst_Object_Inherited*>(object)->source();
  return object;
}

// The counter rises only on the first marking, so marking the same object twice counts it once.
void CpppObjectInfo::markErased() {
  if (!erased) ++erasedPending();
  erased = 1;
}

// One counter shared by all objects, starting at 0 on first use. It is returned by reference, so a
// caller can change it as well as read it.
int64_t& CpppObjectInfo::erasedPending() {
  static int64_t pending = 0;
  return pending;
}

// This object is the declaration already known and fresh the new one; the result is one of the
// kRedecl codes.
int32_t CpppObjectInfo::declarationCompatibility(CpppObjectInfo* fresh, CpppSemContext* context) {
  if (kind != fresh->kind) {
    // The roles turn round here: the new declaration decides how it relates to the inherited one,
    // through its own overloadCompare.
    if (kind == kObjectInherited) return fresh->overloadCompare(this, context);
    // A class, union or enum name may share a scope with a name of another sort, as a struct and a
    // variable of the same name do in C, so that pair is no conflict. Two different kinds from
    // within the range, such as a class and an enum, do conflict.
    bool mine = kind >= kObjectClass && kind <= kObjectEnum;
    bool theirs = fresh->kind >= kObjectClass && fresh->kind <= kObjectEnum;
    return mine != theirs ? kRedeclOverload : kRedeclConflict;
  }
  // Not a pure query: for a variable the rule may write the merged type, storage and initializer
  // into this object.
  return redeclarationMatch(fresh, context);
}

// --- typedef, class, union, enum, enumerant ---

CpppAst_Object_Typedef::CpppAst_Object_Typedef(const CpppIdent& ident, CpppDeclInfo& record)
    : CpppObjectInfo(ident, record, kObjectTypedef) {
  initKind();
}

// Types are compared by pointer, so repeating a typedef is accepted only when both declarations
// lead to the same type node.
int32_t CpppAst_Object_Typedef::redeclarationMatch(CpppObjectInfo* fresh, CpppSemContext*) {
  return fresh->type == type ? kRedeclSame : kRedeclConflict;
}

namespace {

// A class name's access: "public" outside any class, else the access in
// force in the enclosing class.
CpppAst* classNameAccess(CpppDeclInfo& record) {
  return CpppScope::isClassScope(record.declScope) ? record.access : CpppSpec::protectPublic;
}

}  // namespace

CpppAst_Object_Class::CpppAst_Object_Class(const CpppIdent& ident, CpppDeclInfo& record)
    : CpppAst_Object_Class(ident, record, kObjectClass) {}

CpppAst_Object_Class::CpppAst_Object_Class(const CpppIdent& ident, CpppDeclInfo& record, int32_t k)
    : CpppObjectInfo(ident, record, k), storage(record.storage) {
  initKind();
  // The base constructor has already placed the record's access, so the field and son 2 are
  // replaced together to keep them equal.
  access = classNameAccess(record);
  setSon(2, heldAccess(access));
  // Becomes son 4, directly after the four base sons.
  addSon(storage);
}

CpppAst_Object_Union::CpppAst_Object_Union(const CpppIdent& ident, CpppDeclInfo& record)
    : CpppAst_Object_Class(ident, record, kObjectUnion) {
  initKind();
}

CpppAst_Object_Enum::CpppAst_Object_Enum(const CpppIdent& ident, CpppDeclInfo& record)
    : CpppObjectInfo(ident, record, kObjectEnum), storage(record.storage) {
  initKind();
}

CpppAst_Object_Enumerant::CpppAst_Object_Enumerant(const CpppIdent& ident, CpppDeclInfo& record, int32_t value,
                                                   CpppAst* valueExpr)
    : CpppObjectInfo(ident, record, kObjectEnumerant), storage(record.storage) {
  initKind();
  auto* literal = new CpppAst_Integer(value);
  // The literal carries its type as a son, so the value is typed int from the start.
  literal->addSon(CpppTypes::intType);
  valueNode = literal;
  valueExpression = orEmptyExpr(valueExpr);
  // The value becomes son 4 and the expression it was written as son 5; a missing expression is
  // held as emptyExpr.
  addSon2(valueNode, valueExpression);
}

// Replaces the computed value by the expression itself. Only the field changes: son 4 remains the
// literal made at construction. Null or EMPTY leaves the value as it was.
void CpppAst_Object_Enumerant::markValueUnknown(CpppAst* expression) {
  if (!expression || expression == EMPTY) return;
  if (!expression->permanent) expression->setShared();
  valueNode = expression;
}

// --- variables ---

CpppAst_Object_Variable::CpppAst_Object_Variable(const CpppIdent& ident, CpppDeclInfo& record)
    : CpppObjectInfo(ident, record.declScope, record.type, record.access, record.linkage, kObjectVariable, kSons,
                     SonsPlacedLater{}) {
  initKind();
  CpppAst* initializer = orEmptyExpr(record.initializer);
  // Tests the record and not the local initializer, which is emptyExpr by now when none was
  // written and would no longer match EMPTY.
  variableFlags[2] = record.initializer && record.initializer != EMPTY ? 1 : 0;
  // The initializer stands in the declaration's tree too, which owns it.
  if (!initializer->permanent) initializer->setShared();
  // The cells must be in use before the first son is placed, and the base sons must come before
  // the addSon4 below, so that storage falls on index 4.
  useInlineSons(sonCells_, kSons);
  addBaseSons();
  // Sons 4 to 7: storage, initializer, memory type, address.
  addSon4(record.storage, initializer, record.memoryType, orEmptyExpr(record.addressExpr));
}

// Looks through references and qualifiers and then through exactly one pointer. A pointer to
// function gives the function type; a pointer to such a pointer, or a variable that is no pointer,
// gives undefinedType.
CpppTypeInfo* CpppAst_Object_Variable::getFunctionType() {
  CpppTypeInfo* t = type->stripRefAndQual();
  if (t->kind == kTypePointer) {
    CpppTypeInfo* pointee = t->baseType->stripRefAndQual();
    if (pointee->isFunction()) return pointee;
  }
  return CpppTypes::undefinedType;
}

// Both halves are needed: a const variable initialised by a run-time call has no value to use in a
// constant expression, and a constant initializer does not make a plain variable constant.
bool CpppAst_Object_Variable::isConstantVariable() { return type->isConst() && definition()->isConstant(); }

void CpppAst_Object_Variable::setStorage(CpppAst* spec) { setSon(kStorageSon, spec); }

// Does not touch variableFlags[2]; a caller that adds or drops an initializer updates the flag
// itself, as redeclarationMatch does.
void CpppAst_Object_Variable::setDefinition(CpppAst* node) {
  CpppAst* initializer = orEmptyExpr(node);
  if (!initializer->permanent) initializer->setShared();
  setSon(kInitializerSon, initializer);
}

// The type one variable has after two declarations of types a and b: the
// type itself when they are the same; for two arrays of the same element,
// one of them without a bound, the one with the bound (extern int t[];
// then int t[2]; in either order); otherwise null. Qualifiers of the same
// kind on both sides are looked through.
CpppTypeInfo* CpppAst_Object_Variable::mergedType(CpppTypeInfo* a, CpppTypeInfo* b) {
  if (a == b) return a;
  // The whole types are remembered because the loop peels qualifiers off a and b; returning the
  // peeled array would lose a const or a memory type.
  CpppTypeInfo* wholeA = a;
  CpppTypeInfo* wholeB = b;
  // Qualifier layers are peeled in step, one from each side, and the first difference in const,
  // volatile or memory type ends the merge. If only one side is qualified the loop stops, and the
  // kind tests below find no open and fixed pair.
  while (a->kind == kTypeQualified && b->kind == kTypeQualified) {
    auto* qa = static_cast<CpppAst_Type_Qualified*>(a);
    auto* qb = static_cast<CpppAst_Type_Qualified*>(b);
    if (qa->constFlag != qb->constFlag || qa->volatileFlag != qb->volatileFlag || qa->memType != qb->memType)
      return nullptr;
    a = a->baseType;
    b = b->baseType;
  }
  bool openA = a->kind == kTypeArray, openB = b->kind == kTypeArray;
  bool fixedA = a->kind == kTypeFixedArray, fixedB = b->kind == kTypeFixedArray;
  // Types without a base type, such as int against char, leave here, as do arrays of different
  // elements. int[2] against int[3] passes this test but matches neither pair below and gives
  // null.
  if (!a->baseType || a->baseType != b->baseType) return nullptr;
  if (openA && fixedB) return wholeB;
  if (fixedA && openB) return wholeA;
  return nullptr;
}

namespace {

// A file-scope definition followed by an extern declaration of the same
// object (int t[2]; extern int t[];): the definition stands.
bool externAfterDefinition(CpppAst_Object_Variable* existing, CpppObjectInfo* fresh) {
  using namespace CpppSpec;
  return fresh->storageClass() == storageExtern && existing->scope && existing->scope->kind == kScopeFile &&
         (existing->storageClass() == storageGlobal || existing->storageClass() == storageStatic);
}

}  // namespace

int32_t CpppAst_Object_Variable::redeclarationMatch(CpppObjectInfo* fresh, CpppSemContext*) {
  CpppTypeInfo* merged = mergedType(type, fresh->type);
  if (!merged) return kRedeclConflict;
  // Tested before the extern check below, which would otherwise reject this order of declarations.
  // The object keeps its storage and initializer; only its type can gain a bound.
  if (externAfterDefinition(this, fresh)) {
    if (merged != type) setType(merged);
    return kRedeclSame;
  }
  // From here the known declaration must be extern, since it is about to take over the new one's
  // data. Two definitions, such as int x; twice at file scope, conflict.
  if (storageClass() != CpppSpec::storageExtern) return kRedeclConflict;
  if (merged != type) setType(merged);
  // A static member initialised in its class keeps that value at its
  // definition outside, which has none.
  CpppAst* value = fresh->definition();
  // Worked out before setStorage, because isStaticDataMember reads the storage that is about to be
  // replaced.
  bool keepsValue = isStaticDataMember() && (value == CpppSpec::emptyExpr || value == EMPTY);
  setStorage(fresh->storageClass());
  if (!keepsValue) setDefinition(value);
  // The flag is only ever raised here. After extern int x; the declaration int x = 3; sets it to
  // 1, while a static member initialised in its class keeps its 1 through a definition without a
  // value.
  variableFlags[2] = fresh->hasInitializer() ? 1 : variableFlags[2];
  return kRedeclSame;
}

// The leading declaration is an optional ninth son behind the eight fixed ones, so the son count
// alone tells whether it is there.
CpppAst* CpppAst_Object_Variable::leadingDeclaration() { return sonCount() >= 9 ? son(8) : EMPTY; }

void CpppAst_Object_Variable::setLeadingDeclaration(CpppAst* node) {
  if (!node || node == EMPTY) {
    if (sonCount() >= 9) removeSonAt(8);
    return;
  }
  // With exactly eight sons the node is appended as son 8; with more, the one there is replaced.
  // Null or EMPTY was handled above by removing it.
  if (sonCount() == 8)
    addSon(node);
  else if (sonCount() >= 9)
    setSon(8, node);
}

// --- inherited members ---

CpppAst* CpppAst_Object_Inherited::inheritedAccess(CpppAst* sourceAccess, CpppAst* derivationAccess) {
  using namespace CpppSpec;
  // A private member of the base still gets an inherited object, but one marked as not accessible,
  // and it stays so through further derivations.
  if (sourceAccess == protectPrivate || sourceAccess == protectNoAccess) return protectNoAccess;
  if (sourceAccess == protectNone) return protectNone;
  // The derivation's access may arrive as a protect or an access node, so both are compared.
  // Anything else, null included, counts as public.
  auto sameWord = [&]() -> CpppAst* {
    if (derivationAccess == protectProtected || derivationAccess == accessProtected) return protectProtected;
    if (derivationAccess == protectPrivate || derivationAccess == accessPrivate) return protectPrivate;
    return protectPublic;
  };
  if (sourceAccess == protectPublic) return sameWord();
  // A protected member never becomes more open: public derivation leaves it protected, and private
  // derivation makes it private through sameWord.
  if (sourceAccess == protectProtected) {
    if (derivationAccess == protectPublic || derivationAccess == accessPublic) return protectProtected;
    return sameWord();
  }
  return protectNoAccess;
}

namespace {

// Shortens chains: when C inherits from B what B inherited from A, C's object refers straight to
// A's member and not to B's inherited object.
CpppObjectInfo* ownSource(CpppObjectInfo* object) {
  return object->kind == kObjectInherited ? static_cast<CpppAst_Object_Inherited*>(object)->source() : object;
}

// Goes with ownSource: for a member that was itself inherited, the via recorded in the nearer base
// is passed on and the argument is ignored.
CpppTypeInfo* ownVia(CpppObjectInfo* object, CpppTypeInfo* via) {
  return object->kind == kObjectInherited ? static_cast<CpppAst_Object_Inherited*>(object)->via() : via;
}

}  // namespace

// Access is worked out from fromAccess when it is given, otherwise from the member's own access,
// combined with that of the derivation.
CpppAst_Object_Inherited::CpppAst_Object_Inherited(CpppObjectInfo* from, CpppScope* derivedScope, CpppTypeInfo* v,
                                                   CpppAst* derivation, CpppAst* derivationAccess, CpppAst* fromAccess)
    : CpppObjectInfo(from->identifier, derivedScope, from->type,
                     inheritedAccess(fromAccess ? fromAccess : from->access, derivationAccess), from->linkage,
                     kObjectInherited,
                     kSons, SonsPlacedLater{}) {
  initKind();
  virtualIndex = from->virtualIndex;
  // Goes through markErased and not the flag, so that this object is added to the pending count as
  // well.
  if (from->erased) markErased();
  // One placing of all seven sons (the four base sons, then source, via and
  // derivation) into the object's own cells: each object made another check
  // of the room and another pass of the placing loop (callgrind, the
  // 200-deep chain: 25 M of 1 210 M instructions).
  useInlineSons(sonCells_, kSons);
  // source() and via() read by index, so the order matters: source is son 4, via son 5, derivation
  // son 6. A null derivation means a non-virtual one.
  addSons({scopeSon(), type, heldAccess(access), linkage, ownSource(from), ownVia(from, v),
           derivation ? derivation : CpppSpec::accessNonVirtual});
}

CpppTypeInfo* CpppAst_Object_Inherited::via() { return static_cast<CpppTypeInfo*>(son(kViaSon)); }

// The base test on the kind would answer false, since the kind here is kObjectInherited; the
// question has to go to the member that was inherited.
bool CpppAst_Object_Inherited::isTypeName() { return source()->isTypeName(); }
CpppTypeInfo* CpppAst_Object_Inherited::denotedType() { return source()->denotedType(); }

// The cast relies on both objects being inherited, which declarationCompatibility ensures by
// coming here only for equal kinds. Comparing sources by pointer works across several levels
// because ownSource has already shortened the chains.
int32_t CpppAst_Object_Inherited::redeclarationMatch(CpppObjectInfo* fresh, CpppSemContext*) {
  auto* other = static_cast<CpppAst_Object_Inherited*>(fresh);
  CpppObjectInfo* own = source();
  if (other->source() == own) return other->via() == via() ? kRedeclOverload : kRedeclInherited;
  if (virtualDerivation() && other->virtualDerivation()) return kRedeclSame;
  if (own->kind == kObjectEnumerant) return kRedeclSame;
  if (own->kind == kObjectVariable && own->storageClass() != CpppSpec::storageField) return kRedeclSame;
  return kRedeclInherited;
}
