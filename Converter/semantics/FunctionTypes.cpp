// Function and member-function types: the type list comparisons, the four
// makers, the member-function queries and matches, texts. Plain function
// types are found through their return type's index entry; member-function
// types through their class's (they are never in a derived list).
#include <ostream>

#include "Converter/semantics/DeclInfo.h"
#include "Converter/semantics/Objects.h"
#include "Converter/semantics/PrimitiveTypes.h"
#include "Converter/semantics/Scope.h"
#include "Converter/semantics/SemContext.h"
#include "Converter/semantics/TypeIndex.h"

// --- type lists ---

bool CpppTypeList::sameTypes(CpppTypeList* other) {
  // Entries are compared by address, not by structure, so two lists agree only when they hold the
  // very same type nodes in the same order. The makers below keep this workable for function types
  // by handing back an existing node for an equal signature.
  if (!other || sonCount() != other->sonCount()) return false;
  for (int32_t i = 0; i < sonCount(); ++i)
    if (son(i) != other->son(i)) return false;
  return true;
}

// Entry 0, the implicit this, may differ: (A*, int) matches (B*, int), and (A*) matches (B*)
// because the loop then has nothing to compare. Empty lists never match, since they have no this
// to leave out.
bool CpppTypeList::sameTypesAfterThis(CpppTypeList* other) {
  if (!other || sonCount() != other->sonCount()) return false;
  if (sonCount() == 0) return false;
  for (int32_t i = 1; i < sonCount(); ++i)
    if (son(i) != other->son(i)) return false;
  return true;
}

// Compares a list that may begin with this against one written without it. With a thisType, (T,
// int, char) matches (int, char): 3 - 1 equals 2, and entry i is held against entry i - 1. With a
// null thisType the whole lists must agree.
bool CpppTypeList::matchesWithThis(CpppTypeInfo* thisType, CpppTypeList* other) {
  if (!other) return false;
  int32_t from = 0;
  if (thisType) {
    if (sonCount() == 0 || son(0) != thisType) return false;
    from = 1;
  }
  if (sonCount() - from != other->sonCount()) return false;
  for (int32_t i = from; i < sonCount(); ++i)
    if (son(i) != other->son(i - from)) return false;
  return true;
}

// Equal lists give equal keys, as only the count and the node addresses go in. Unequal lists may
// still collide, so the makers pass the index a full comparison along with the key.
uintptr_t CpppTypeList::typesKey() {
  uint64_t key = CpppTypeIndex::mix(static_cast<uint64_t>(sonCount()));
  for (int32_t i = 0; i < sonCount(); ++i)
    key = CpppTypeIndex::combine(key, reinterpret_cast<uintptr_t>(son(i)));
  return static_cast<uintptr_t>(key);
}

// --- function types ---

CpppAst_Type_Function::CpppAst_Type_Function(CpppTypeInfo* returnType, CpppAst_TypeList* args, CpppAst* reentrantSpec)
    : CpppAst_Type_Function(kTypeFunction, returnType, args, reentrantSpec) {
  // Added here and not in the shared constructor, because a member-function type places its class
  // and its static mark between the arguments and this son.
  addSon(reentrant);
}

CpppAst_Type_Function::CpppAst_Type_Function(int32_t k, CpppTypeInfo* returnType, CpppAst_TypeList* args,
                                             CpppAst* reentrantSpec)
    : CpppTypeInfo(k, 0, 0, returnType), arguments(args), reentrant(reentrantSpec) {
  initKind();
  // Leaves the type deeper than each of its parameter types. Starting from depth 2 with parameters
  // of depth 1 and 4, the first changes nothing and the second raises it to 5.
  for (int32_t i = 0; i < arguments->sonCount(); ++i)
    if (CpppTypeInfo* parameter = arguments->son(i)->asTypeInfo(); parameter && parameter->depth >= depth)
      depth = parameter->depth + 1;
  // The return type must stay son 0, the place setBaseType rewrites.
  addSon2(returnType, arguments);
}

// A start of 1 hides the implicit this: (S*, int, char) prints as "(int,char)". The comma test is
// made against the start, not against 0, or that text would open with a comma.
void CpppAst_Type_Function::printArguments(std::ostream& out, int32_t from) {
  out << '(';
  for (int32_t i = from; i < arguments->sonCount(); ++i) {
    if (i > from) out << ',';
    CpppTypeInfo* argument = arguments->typeAt(i);
    out << (argument ? argument->typeText() : std::string());
  }
  out << ')';
}

// The return type is left out on purpose: signatureText puts the function name before the first
// parenthesis and adds the result text in front itself.
void CpppAst_Type_Function::printType(std::ostream& out) { printArguments(out, 0); }

// Only the kind and the return type decide; the arguments are not looked at.
bool CpppAst_Type_Function::isMainType() {
  return kind == kTypeFunction && (baseType->kind == kTypeVoid || baseType->kind == kTypeInt);
}

bool CpppAst_Type_Function::isReentrantFunction() { return reentrant != CpppSpec::specUndefined; }

// The field and son 0 name the same type and have to change together. Null becomes undefinedType,
// so baseType can be followed without a test.
void CpppAst_Type_Function::setBaseType(CpppTypeInfo* type) {
  baseType = type ? type : CpppTypes::undefinedType;
  setSon(0, baseType);
}

// Besides itself, a plain function type accepts a static member function with the same result and
// arguments. Such a type has no implicit this, so the lists are compared from their first entry.
bool CpppAst_Type_Function::typeFunctionMatch(CpppTypeInfo* other) {
  if (other == this) return true;
  if (!other || other->kind != kTypeStaticMemberFunction || other->baseType != baseType) return false;
  CpppAst* otherArguments = other->argumentTypes();
  return otherArguments != EMPTY && arguments->sameTypes(otherArguments->asTypeList());
}

// Walks the chain of same-named objects for a member of cls whose arguments equal those of this
// plain type; the return type is not compared. The caller has to give thisType for non-static
// members, as with null their this would count as an ordinary argument.
CpppTypeInfo* CpppAst_Type_Function::typeMemberFunction(CpppTypeInfo* cls, CpppObjectInfo* first,
                                                         CpppTypeInfo* thisType) {
  CpppScope* classScope = cls ? cls->classScope() : nullptr;
  for (CpppObjectInfo* candidate = first; candidate; candidate = candidate->next) {
    if (candidate->scope != classScope) continue;
    CpppTypeInfo* type = candidate->type;
    if (!type) return nullptr;
    // A member of the class that is not a function ends the whole search, while a different
    // reentrant specification only passes over that one candidate.
    if (type->kind != kTypeMemberFunction && type->kind != kTypeStaticMemberFunction) return nullptr;
    if (type->reentrantSpec() != reentrant) continue;
    CpppTypeList* list = type->argumentTypes()->asTypeList();
    if (!list) continue;
    if (list->matchesWithThis(type->kind == kTypeMemberFunction ? thisType : nullptr, arguments)) return type;
  }
  return nullptr;
}


// --- member-function types ---

CpppAst_Type_MemberFunction::CpppAst_Type_MemberFunction(CpppTypeInfo* returnType, CpppAst_TypeList* args,
                                                         CpppTypeInfo* c, bool isStatic, CpppAst* reentrantSpec)
    : CpppAst_Type_Function(isStatic ? kTypeStaticMemberFunction : kTypeMemberFunction, returnType, args,
                            reentrantSpec),
      cls(c ? c->removeQualifier() : CpppTypes::undefinedType) {
  initKind();
  addSon3(cls, isStatic ? CpppSpec::specStaticMemberFct : CpppSpec::specMemberFct, reentrant);
  // Construction already registers the type with its class, so an equal type must be looked for
  // before one is made, as findOrMakeMemberFunction does.
  cls->addMethodType(this);
}

// A non-static member of S taking (S*, int) prints as "class S::(int)". A static one has no this
// to skip and prints from entry 0.
void CpppAst_Type_MemberFunction::printType(std::ostream& out) {
  out << cls->typeText() << "::";
  printArguments(out, kind == kTypeMemberFunction ? 1 : 0);
}

// The class type that this points to, with the member function's own qualifiers on it. References
// and qualifiers on the pointer itself are stripped first, or a const pointer would not be
// recognised as one. Static members give null.
CpppTypeInfo* CpppAst_Type_MemberFunction::thisPointee() {
  if (kind != kTypeMemberFunction || arguments->sonCount() == 0) return nullptr;
  CpppTypeInfo* pointer = arguments->typeAt(0);
  if (!pointer) return nullptr;
  pointer = pointer->stripRefAndQual();
  return pointer->kind == kTypePointer ? pointer->baseType : nullptr;
}

// Constness is not stored separately but read from the pointee of this, so a static member
// function is never const here.
bool CpppAst_Type_MemberFunction::isConst() {
  CpppTypeInfo* pointee = thisPointee();
  return pointee && pointee->isConst();
}

bool CpppAst_Type_MemberFunction::isVolatile() {
  CpppTypeInfo* pointee = thisPointee();
  return pointee && pointee->isVolatile();
}

// Any qualifier on the pointee rules the function out, so a volatile member fails here just as a
// const one does.
bool CpppAst_Type_MemberFunction::isNonConstMemberFunction() {
  CpppTypeInfo* pointee = thisPointee();
  return kind == kTypeMemberFunction && pointee && pointee->kind != kTypeQualified;
}

// A count of 1 means that the implicit this is the only argument.
bool CpppAst_Type_MemberFunction::isNonConstNoArgMember() {
  return isNonConstMemberFunction() && baseType->kind != kTypeQualified && arguments->sonCount() == 1;
}

// The match runs one way: a type from the same class or from a base of this class is accepted, one
// from a derived class is not. As this names a different class in each, it is left out of the list
// comparison and its qualifiers are checked separately. The result types must be identical;
// covariant results do not match.
bool CpppAst_Type_MemberFunction::matchMemberFunctionType(CpppTypeInfo* other) {
  if (kind != kTypeMemberFunction || !other || other->kind != kTypeMemberFunction) return false;
  auto* that = static_cast<CpppAst_Type_MemberFunction*>(other);
  if (!arguments->sameTypesAfterThis(that->arguments) || baseType != that->baseType) return false;
  if (isConst() != that->isConst() || isVolatile() != that->isVolatile()) return false;  // the qualifiers of "this"
  return that->cls == cls || that->cls->isBaseClassOf(cls);
}

// --- makers ---

namespace {

// Has to be built from the same parts that the lookups compare. The class is not among them,
// because member-function types are filed under their class.
uint64_t functionKey(CpppTypeInfo* returnType, CpppAst_TypeList* arguments, CpppAst* reentrant) {
  return CpppTypeIndex::combine(CpppTypeIndex::combine(reinterpret_cast<uintptr_t>(returnType), arguments->typesKey()),
                                reinterpret_cast<uintptr_t>(reentrant));
}

// The return-type checks of the declared makers: messages 258 and 259.
bool returnTypeRefused(CpppTypeInfo* returnType, CpppDeclInfo& record) {
  if (returnType->isReference()) return false;  // a reference to an array or a function is returned
  int32_t k = returnType->basicKind();
  int32_t number = 0;
  if (k == kTypeArray || k == kTypeFixedArray) number = 258;
  // This range test relies on the function kinds being numbered together, with kTypeFunction
  // lowest and kTypeStaticMemberFunction highest.
  if (k >= kTypeFunction && k <= kTypeStaticMemberFunction) number = 259;
  if (!number) return false;
  if (record.context) record.context->report(record.context->currentNode, formatMessage(number));
  returnType->markSemError();
  return true;
}

// Takes over the argument list: it is deleted when an equal type exists and otherwise becomes part
// of the new one, so callers must not touch it afterwards. A found type keeps the position it
// already has.
CpppTypeInfo* findOrMakeFunction(CpppTypeInfo* returnType, CpppAst_TypeList* arguments, CpppAst* reentrant,
                                 CpppAst* position) {
  uint64_t key = functionKey(returnType, arguments, reentrant);
  if (CpppTypeInfo* found = CpppTypeIndex::find(returnType, kTypeFunction, key, [&](CpppTypeInfo* t) {
        auto* f = static_cast<CpppAst_Type_Function*>(t);
        return f->reentrant == reentrant && f->arguments->sameTypes(arguments);
      })) {
    CpppAst::deleteNode(arguments);
    return found;
  }
  auto* type = new CpppAst_Type_Function(returnType, arguments, reentrant);
  if (position) type->setPositionFrom(position);
  CpppTypeIndex::add(returnType, kTypeFunction, key, type);
  return type;
}

CpppTypeInfo* findOrMakeMemberFunction(CpppTypeInfo* returnType, CpppTypeInfo* cls, CpppAst_TypeList* arguments,
                                       bool isStatic, CpppAst* reentrant, CpppAst* position) {
  // The constructor strips the qualifiers too. Without the same step here, a lookup for a const
  // class would search under another entry and never equal the stored cls.
  cls = cls->removeQualifier();
  int32_t kind = isStatic ? kTypeStaticMemberFunction : kTypeMemberFunction;
  uint64_t key = functionKey(returnType, arguments, reentrant);
  if (CpppTypeInfo* found = CpppTypeIndex::find(cls, kind, key, [&](CpppTypeInfo* t) {
        auto* f = static_cast<CpppAst_Type_MemberFunction*>(t);
        // The return type needs its own check here, since the index entry belongs to the class and
        // holds members with different results.
        return f->baseType == returnType && f->cls == cls && f->reentrant == reentrant &&
               f->arguments->sameTypes(arguments);
      })) {
    CpppAst::deleteNode(arguments);
    return found;
  }
  auto* type = new CpppAst_Type_MemberFunction(returnType, arguments, cls, isStatic, reentrant);
  if (position) type->setPositionFrom(position);
  CpppTypeIndex::add(cls, kind, key, type);
  return type;
}

// Null types are left out, not stored, so two nulls give the empty list of a function without
// arguments.
CpppAst_TypeList* listOf(CpppTypeInfo* first, CpppTypeInfo* second) {
  auto* list = new CpppAst_TypeList();
  if (first) list->addSon(first);
  if (second) list->addSon(second);
  return list;
}

// A function type over a return or parameter type already as deep as a
// type may be: reported at the declaration.
bool tooDeepForFunction(CpppTypeInfo* returnType, CpppAst_TypeList* arguments, CpppDeclInfo& record) {
  if (returnType->tooDeepToDerive(record.context)) return true;
  for (int32_t i = 0; i < arguments->sonCount(); ++i)
    if (CpppTypeInfo* parameter = arguments->son(i)->asTypeInfo(); parameter && parameter->tooDeepToDerive(record.context))
      return true;
  return false;
}

// Reading the specification also clears it, so it goes to one function type only; a further one
// made from the same record gets specUndefined.
CpppAst* takeReentrant(CpppDeclInfo& record) {
  CpppAst* reentrant = record.reentrantSpec ? record.reentrantSpec : CpppSpec::specUndefined;
  record.reentrantSpec = CpppSpec::specUndefined;
  return reentrant;
}

}  // namespace

CpppTypeInfo* CpppTypeInfo::declaredFunctionType(CpppScope* parameters, CpppDeclInfo& record, CpppAst* position) {
  CpppAst_TypeList* arguments = parameters ? parameters->parameterTypeList(record.context) : new CpppAst_TypeList();
  CpppAst* reentrant = takeReentrant(record);
  // The list is deleted here because a refused type never reaches the maker that would take it
  // over. The return type is checked first, so a refusal there skips the depth check.
  if (returnTypeRefused(this, record) || tooDeepForFunction(this, arguments, record)) {
    CpppAst::deleteNode(arguments);
    return CpppTypes::undefinedType;
  }
  return findOrMakeFunction(this, arguments, reentrant, position);
}

CpppTypeInfo* CpppTypeInfo::declaredMemberFunctionType(CpppTypeInfo* cls, CpppScope* parameters, bool isStatic,
                                                       CpppDeclInfo& record, CpppAst* position) {
  CpppAst_TypeList* arguments = parameters ? parameters->parameterTypeList(record.context) : new CpppAst_TypeList();
  CpppAst* reentrant = takeReentrant(record);
  if (returnTypeRefused(this, record) || tooDeepForFunction(this, arguments, record)) {
    CpppAst::deleteNode(arguments);
    return CpppTypes::undefinedType;
  }
  // A record still without any type is taken as a constructor, the one case in which explicit is
  // accepted.
  bool constructor = record.typeState == 0 && record.type == CpppTypes::noType;
  if (record.explicitSeen && !constructor && !(marksIfAny() && marksIfAny()->marker)) {
    if (record.context) record.context->report(record.context->currentNode, formatMessage(405));
    if (CpppAst* declarator = record.functionDeclarator ? record.functionDeclarator : record.declNode)
      declarator->markSemError();
    // The mark sits on the return type, so message 405 is not repeated for later declarations with
    // the same one. The function type is still made.
    marks().marker = 1;
  }
  return findOrMakeMemberFunction(this, cls, arguments, isStatic, reentrant, position);
}

// The makers from here on skip the return-type and depth checks of the declared ones, so the
// caller must pass types that can form a function.
CpppTypeInfo* CpppTypeInfo::functionReturning(CpppTypeInfo* first, CpppTypeInfo* second) {
  return findOrMakeFunction(this, listOf(first, second), CpppSpec::specUndefined, nullptr);
}

CpppTypeInfo* CpppTypeInfo::functionReturning(CpppAst_TypeList* arguments) {
  return findOrMakeFunction(this, arguments, CpppSpec::specUndefined, nullptr);
}

// Nothing here adds the implicit this: the list must already begin with it, since thisPointee and
// printType treat entry 0 as this.
CpppTypeInfo* CpppTypeInfo::memberFunctionReturning(CpppTypeInfo* cls, CpppAst_TypeList* arguments) {
  return findOrMakeMemberFunction(this, cls, arguments, false, CpppSpec::specUndefined, nullptr);
}

// For the same reason first has to be the this pointer, and second is the only real argument, or
// null for none.
CpppTypeInfo* CpppTypeInfo::memberFunctionReturning(CpppTypeInfo* cls, CpppTypeInfo* first, CpppTypeInfo* second) {
  return findOrMakeMemberFunction(this, cls, listOf(first, second), false, CpppSpec::specUndefined, nullptr);
}
