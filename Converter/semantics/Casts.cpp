// Casts and address-of: the explicit cast and the implicit one that
// convertSon inserts (ranked by classConversion; what no conversion covers
// stays a built-in cast when C allows it), the built-in cast with its
// check of pointer qualifications and base-class access, and the address
// of an lvalue (a member pointer for members, a pointer otherwise).
#include <string>
#include <string_view>
#include <vector>

#include "Converter/semantics/Addresses.h"
#include "Converter/semantics/DroppedTrees.h"
#include "Converter/semantics/Expressions.h"
#include "Converter/semantics/Match.h"
#include "Converter/semantics/Objects.h"
#include "Converter/semantics/Overload.h"
#include "Converter/semantics/PrimitiveTypes.h"
#include "Converter/semantics/ResolveRequest.h"
#include "Converter/semantics/Scope.h"
#include "Converter/semantics/SemContext.h"
#include "Converter/semantics/Statements.h"

using CpppExpressions::report;
using CpppExpressions::typedUndefined;

namespace {

// Whether a type is a pointer to an object, to a function or to a member
// (an array and a function, which decay to a pointer, are taken as one).
// An implicit conversion among them that the ranking refuses has no
// built-in form either.
bool isPointerKind(CpppTypeInfo* type) { return type->isPointerOrArray() || type->isFunction(); }

// Whether a member pointer type points to a member function.
bool pointsToMemberFunction(CpppTypeInfo* type) {
  CpppTypeInfo* plain = type->stripRefAndQual();
  return plain->baseType && plain->baseType->stripRefAndQual()->isFunction();
}

// A built-in conversion C allows where no ranked conversion exists. No
// implicit one reaches an enumeration: only its own enumerators and
// objects convert to it without a cast.
// A pointer to a member and any other pointer do not convert into each
// other, not even by a cast: the one is an offset or a method record, the
// other an address.
// A pointer to a data member and one to a member function do not either.
// A cast of a pointer to an integral type takes one of any width, as the
// 8051 compilers do, but no enumeration, and a function's address (a code
// address of 16 bits) goes into no char: neither holds it. A member
// pointer (a record in C) converts to no integer, and from none but a
// null constant.
bool builtinAllowed(CpppTypeInfo* from, CpppTypeInfo* to, bool isExplicit) {
  if (!isExplicit && to->isEnum()) return false;
  if (from->isArithmetic() && to->isArithmetic()) return true;
  if (from->isPointerOrArray() && to->isPointerOrArray())
    return from->isMemberPointer() == to->isMemberPointer() &&
           (!from->isMemberPointer() || pointsToMemberFunction(from) == pointsToMemberFunction(to));
  if (to->isMemberPointer()) return isExplicit && from->isIntegral() && from->isNullConstant();
  if (from->isMemberPointer()) return false;
  if (isExplicit && from->isIntegral() && to->isPointerOrArray()) return true;
  if (isExplicit && from->isPointerOrArray() && to->isIntegral() && !to->isEnum()) {
    bool code = from->isFunctionPointer() && !from->isMemberPointer();
    return !(code && to->basicKind() != kTypeBool && to->size < 16);
  }
  return false;
}

// The function a conversion to the pointer to function `target` takes: an
// implicit one, or a cast of several overloads, only the one of the
// target's type; an explicit cast of one function or of a function
// pointer of another type reinterprets it, as C++ casts it.
void checkCastFunctionAddress(CpppTypeInfo* target, CpppAst* operand, CpppResolveRequest& request, bool implicit) {
  if (implicit || !target->checkFunctionAddress(operand, request, false)) {
    target->checkFunctionAddress(operand, request, true);
    return;
  }
  if (operand->semExprType() != target && CpppExpressions::namesOverloadSet(operand))
    target->checkFunctionAddress(operand, request, true);
}

}  // namespace

bool CpppExpressions::namesOverloadSet(CpppAst* operand) {
  CpppAst* name = std::string_view(operand->kindName) == "AddrExpr" ? operand->son(1) : operand;
  std::string_view kind(name->kindName);
  if (kind != "SimpleName" && kind != "QualName") return false;
  CpppAst* referred = name->getRefObject();
  CpppObjectInfo* object = referred && referred != EMPTY ? referred->asObjectInfo() : nullptr;
  if (!object || object->finalSource()->kind != kObjectFunction) return false;
  CpppObjectInfo* next = object->next;
  return next && next->scope == object->scope && next->identifier == object->identifier;
}

bool CpppExpressions::refuseUnchosenOverloads(CpppAst* operand, CpppResolveRequest& request) {
  if (!namesOverloadSet(operand)) return false;
  CpppAst* name = std::string_view(operand->kindName) == "AddrExpr" ? operand->son(1) : operand;
  CpppDiagSink sink = request.error();
  sink << "`" << writtenName(name) << "' : overloaded function used without a pointer type to choose one"
       << endMessage;
  cpppState().translationError = true;
  operand->markSemError();
  return true;
}

namespace {

CpppTypeInfo* targetOf(CpppAst* cast, CpppResolveRequest& request) {
  CpppAst* target = cast->son(0);
  if (CpppTypeInfo* type = target->asTypeInfo()) return type;
  // A functional cast named by a length or sign word alone (`long(x)`,
  // `unsigned(x)`) casts to that word's int type, as the word does in a
  // declaration; the type stands in the word's place, so the C writes it.
  if (CpppTypeInfo* type = CpppExpressions::lengthOrSignWordType(target, request.context)) {
    cast->setSon(0, type);
    cast->sonArraySlotFix(0);
    return type;
  }
  return target->semTypeId(request.scope, request.outerLookup == 0);
}


}  // namespace

CpppTypeInfo* CpppExpressions::lengthOrSignWordType(CpppAst* word, CpppSemContext* context) {
  if (!dynamic_cast<CpppAst_PrimType*>(word)) return nullptr;
  using namespace CpppSpec;
  return CpppTypes::intType->typePrimQualify(word == primSigned, word == primUnsigned, word == primLong,
                                             word == primShort, context);
}

// Keeps "(int)sizeof buf - used" signed in C, and "(int)(q - p)" an int.
bool CpppExpressions::hasOtherTypeInC(CpppAst* expression) {
  auto pointerValued = [](CpppAst* operand) {
    CpppTypeInfo* type = operand->semExprType();
    if (!type || CpppTypeInfo::isUndefined(type)) return false;
    type = type->stripRefAndQual();
    return type->isPointer() || type->isArray();
  };
  std::vector<CpppAst*> pending{expression};
  while (!pending.empty()) {
    CpppAst* node = pending.back();
    pending.pop_back();
    if (!node || node == EMPTY) continue;
    if (node->isSizeof()) return true;
    const std::string_view kind(node->kindName);
    if (kind == "IfThenExpr") {
      for (int32_t i = 2; i < node->sonCount(); ++i) pending.push_back(node->son(i));  // the branches
    } else if (kind == "CommaExpr") {
      pending.push_back(node->son(2));
    } else if (kind == "BinaryExpr" || kind == "UnaryExpr") {
      // The operator as written, or the built-in operator function it resolved to.
      std::string_view op = node->son(0)->getIdentifier().text();
      if (op.substr(0, 8) == "operator") op.remove_prefix(8);
      static constexpr std::string_view kCarrying[] = {"+", "-", "*", "/", "%", "&", "|", "^", "~", "<<", ">>"};
      bool carries = false;
      for (std::string_view candidate : kCarrying) carries = carries || op == candidate;
      if (!carries) continue;
      // The difference of two pointers is ptrdiff_t in C.
      if (op == "-" && node->sonCount() == 3 && pointerValued(node->son(1)) && pointerValued(node->son(2)))
        return true;
      // A shift has the type of its left operand.
      const int32_t last = (op == "<<" || op == ">>") ? 1 : node->sonCount() - 1;
      for (int32_t i = 1; i <= last; ++i) pending.push_back(node->son(i));
    }
  }
  return false;
}

// One note per pure function of the class, at the function.
void CpppExpressions::listPureFunctions(CpppSemContext* context, CpppTypeInfo* cls) {
  CpppScope* members = cls->classScope();
  if (!members || !context) return;
  CpppRefListIter it;
  for (it.start(members->registers().pureFunctions[0]); it.valid(); it.next()) {
    CpppObjectInfo* fn = it.current()->asObjectInfo();
    if (!fn) continue;
    CpppDiagSink note = context->sink;
    note.atNode(fn, 1);
    note << CpppAst::memberSignatureText(fn, true, false) << endMessage;
  }
}

std::string CpppExpressions::abstractClassName(CpppTypeInfo* cls) {
  return cls->stripRefAndQual()->son(0)->getIdentifier().text();
}

CpppAst* CpppAst_Cast::semExprResolve(CpppResolveRequest& request) {
  request.wantFunction = 0;
  // The target first: a reference binds a named constant's object, so the
  // name must not be replaced by its value.
  CpppTypeInfo* to = targetOf(this, request);
  if (!CpppTypeInfo::isUndefined(to) && to->isReference()) son(1)->marks().referenceBound = 1;
  CpppTypeInfo* from = resolveSon(1, request);
  if (CpppTypeInfo::isUndefined(from) || CpppTypeInfo::isUndefined(to)) {
    if (!CpppTypeInfo::isUndefined(from)) markSemError();
    return typedUndefined(this);
  }
  // T(x) of a scalar T is the explicit cast (T)x (u8(300) is 44): the C
  // keeps it. Of a class it stays the direct initialisation of a value.
  if (functional && !to->stripRefAndQual()->isClassOrUnion()) implicitCast = 0;
  if (to->isAbstract()) {
    report(request, formatMessage(203, CpppExpressions::abstractClassName(to)), this);
    CpppExpressions::listPureFunctions(request.context, to);
    return typedUndefined(this);
  }
  // A function name converted to a pointer to function (or member) first
  // names the overload the target points to.
  CpppTypeInfo* target = to->stripRefAndQual();
  if (target->isFunctionPointer()) checkCastFunctionAddress(target, son(1), request, implicitCast != 0);
  // So does a function name bound to a reference to a function.
  if (to->isReference() && target->isPlainFunction()) CpppAddresses::bindReferredFunction(son(1), target, request);
  if (target->isMemberPointer() && target->baseType->isNonStaticMemberFunction())
    target->checkMemberAddress(son(1), request, true);
  // An implicit conversion to a data member's pointer takes only a member of
  // its type; an explicit cast may convert between member types.
  else if (target->isMemberPointer() && implicitCast != 0)
    target->checkMemberAddress(son(1), request, true);
  from = son(1)->semExprType();
  if (CpppTypeInfo::isUndefined(from)) {
    markSemError();
    return typedUndefined(this);
  }
  // Only a pointer to a function (or a reference to one) chooses among
  // the functions of an overloaded name.
  if (!target->isFunctionPointer() && !target->isMemberPointer() && !(to->isReference() && target->isPlainFunction()) &&
      CpppExpressions::refuseUnchosenOverloads(son(1), request)) {
    markSemError();
    return typedUndefined(this);
  }
  // A member pointer cast to bool is the test of its record's fields, as
  // its condition is (C casts no record).
  if (target == CpppTypes::boolType && from->stripRefAndQual()->isMemberPointer()) {
    if (CpppAst* test = CpppExpressions::memberPointerIsSet(son(1), request)) {
      setSon(1, test);
      from = test->semExprType();
    }
  }
  // An explicit cast and the functional notation T(x) initialise directly:
  // explicit constructors take part in the choice. An implicit conversion
  // (a copy initialisation, a reference bound to a converted value) may not
  // go through one.
  bool explicitAllowed = implicitCast == 0 || (marksIfAny() && marksIfAny()->explicitAllowed);
  CpppMatch match;
  match.explicitConstructors = explicitAllowed;
  match.booleanContext = condition != 0;
  from->classConversion(match, to, son(1), true);  // user conversions take part
  // A direct initialisation of a class object chooses among the target's
  // constructors: a converting constructor and the source's conversion
  // function to the same class are no ambiguity there.
  if (match.kind == 9 && explicitAllowed && !to->isReference() && to->stripRefAndQual()->isClassOrUnion() &&
      from->stripRefAndQual()->isClassOrUnion()) {
    CpppMatch direct;
    direct.explicitConstructors = explicitAllowed;
    to->stripRefAndQual()->conversionFrom(direct, from, son(1), true);
    if (!direct.unusable()) match = direct;
  }
  // An explicit cast or T(x) of a class object to its own class or to a
  // base class value makes a new object of that class by its copy
  // constructor (the C would otherwise cast a structure, or make no copy).
  CpppTypeInfo* fromClass = from->stripRefAndQual();
  if ((implicitCast == 0 || functional) && !to->isReference() && target->isClass() && fromClass->isClass() &&
      (fromClass == target || target->isBaseClassOf(fromClass))) {
    CpppMatch copy;
    copyConstructionRoute(copy, target, from, son(1));
    if (!copy.unusable()) match = copy;
  }
  CpppAst* result = nullptr;
  if (match.unusable()) {
    // An implicit conversion between object, function or member pointers
    // that the ranking refuses (another pointee, a base to its derived
    // class, void * to a typed pointer, qualifiers dropped, an object
    // pointer to a function pointer or back, a function to void *, a member
    // pointer to a plain one or back) has no built-in form either, as a
    // call's argument has none.
    if (implicitCast != 0 && isPointerKind(from->stripRefAndQual()) && isPointerKind(to->stripRefAndQual())) {
      report(request, formatMessage(300, from->stripRefAndQual()->messageText(), to->stripRefAndQual()->messageText()), this);
      return typedUndefined(this);
    }
    bool allowed = builtinAllowed(from->stripRefAndQual(), to->stripRefAndQual(), implicitCast == 0);
    if (!allowed && from->isReference())
      allowed = builtinAllowed(from->removeReference()->stripRefAndQual(), to->stripRefAndQual(), implicitCast == 0);
    if (!allowed) {
      report(request,
             formatMessage(match.kind == 9 ? 301 : 302, from->messageText(), to->messageText()), this);
      return typedUndefined(this);
    }
    auto* builtin = new CpppAst_BuiltinCast(to, son(1));
    builtin->implicitCast = implicitCast;
    builtin->setPositionFrom(this);
    setSon(1, builtin);  // the operand's place now holds the built-in cast
    CpppAst* holder = builtin;
    holder->semExprResolve(request);
    result = builtin;
  } else {
    if (!explicitAllowed && match.throughExplicitConstructor()) {
      report(request, formatMessage(404), this);
      return typedUndefined(this);
    }
    result = match.applyConversion(son(1), 0, request, implicitCast != 0);
    // A conversion that records no node of its own still changes the type:
    // the C text keeps it as a built-in cast.
    const bool keptForC = implicitCast == 0 && to->stripRefAndQual()->isArithmetic() && CpppExpressions::hasOtherTypeInC(son(1));
    if (result == son(1) && ((from != to && from->stripRefAndQual() != to->stripRefAndQual()) || keptForC)) {
      auto* builtin = new CpppAst_BuiltinCast(to, son(1));
      builtin->implicitCast = implicitCast;
      builtin->setPositionFrom(this);
      setSon(1, builtin);
      CpppAst* holder = builtin;
      holder->semExprResolve(request);
      result = builtin;
    }
  }
  if (!result || result == EMPTY) return typedUndefined(this);
  if (result->error || result->semError) {
    markSemError();
    return typedUndefined(this);
  }
  if (!result->semCheckCast(request.context)) {
    markSemError();
    return typedUndefined(this);
  }
  if (to->isFunctionPointer()) checkCastFunctionAddress(to, result, request, implicitCast != 0);
  if (to->isMemberPointer() && to->baseType->isNonStaticMemberFunction()) to->checkMemberAddress(result, request, true);
  if (result == son(1) && to->isPointer() && (to->isFunctionPointer() || to->isMemberPointer())) {
    auto* kept = new CpppAst_Cast(to, result);
    kept->setPositionFrom(this);
    result = kept;
  }
  result->semSetType(to);
  // The cast leaves the tree for its result: its type name has served.
  if (result != this && son(0)->kindName.code() == kKind_NamedType) {
    CpppAst* typeName = son(0);
    setSon(0, to);
    CpppDroppedTrees::releaseTypeName(typeName);
  }
  return result;
}

CpppAst* CpppAst_BuiltinCast::semExprResolve(CpppResolveRequest& request) {
  request.wantFunction = 0;
  resolveSon(1, request);
  CpppTypeInfo* to = son(0)->asTypeInfo();
  if (!to) to = son(0)->semTypeId(request.scope, false);
  semSetType(to);
  // A constant that is not an object (a literal, a folded expression) has no
  // place to bind to; a named constant object is an lvalue like any other.
  if (to->isReference() && son(1)->isConstant() && !son(1)->isLvalue()) {
    if (to->removeReference()->isConst()) {
      request.context->temporaries.append(this);
    } else {
      report(request, formatMessage(253), this);
      return typedUndefined(this);
    }
  }
  CpppExpressions::noteNullMemberPointer(request.context, this);
  return this;
}

bool CpppAst_BuiltinCast::semCheckCast(CpppSemContext* context) {
  if (!implicitCast) return true;
  CpppTypeInfo* from = son(1)->semExprType();
  CpppTypeInfo* to = son(0)->asTypeInfo();
  if (!to || CpppTypeInfo::isUndefined(from)) return true;
  auto fail = [&](int32_t number, const std::string& a, const std::string& b) {
    if (context) context->report(context->currentNode, formatMessage(number, a, b));
    return false;
  };
  // A reference bound to an array takes its bounds and elements, with
  // qualifiers only added; the levels are no pointers to compare.
  if (to->isReference() && from->removeQualifier()->isFixedArray() &&
      to->removeReference()->removeQualifier()->isFixedArray()) {
    CpppTypeInfo* referred = to->removeReference();
    if (!qualifiesArrayOnly(from, referred))
      return fail(300, from->stripRefAndQual()->messageText(), to->stripRefAndQual()->messageText());
    // A string literal's characters are const, whatever its type says here.
    bool constElements = referred->isConst();
    for (CpppTypeInfo* t = referred->removeQualifier(); t->isFixedArray(); t = t->baseType->removeQualifier())
      constElements = constElements || t->baseType->isConst();
    if (std::string_view(son(1)->kindName) == "String" && !constElements) return fail(310, "", "");
    return true;
  }
  // A reference to a function binds a function (its name, `*p`, another
  // such reference), not a pointer's value, though a function's name is
  // typed as its pointer.
  if (to->isReference() && to->removeReference()->removeQualifier()->isPlainFunction() &&
      from->stripRefAndQual()->isFunctionPointer() && !CpppAddresses::designatesFunction(son(1)))
    return fail(300, from->stripRefAndQual()->messageText(), to->messageText());
  from = from->stripRefAndQual();
  to = to->stripRefAndQual();
  if (from->isPointerOrArray() && to->isPointerOrArray() && !to->isMemberPointer() && !to->isFunctionPointer()) {
    bool innermostDiffer = false;
    int32_t q = from->compareQualification(to, innermostDiffer);
    bool toVoid = to->isVoidPointer();
    if ((q == 3 || q == 4 || q == 5) && !toVoid) return fail(300, from->messageText(), to->messageText());
    // Pointers to arrays of other bounds, at any level: the elements would
    // be reached at the wrong places.
    if (!toVoid && arrayBoundsDiffer(from->baseType, to->baseType)) return fail(300, from->messageText(), to->messageText());
    CpppTypeInfo* fromClass = from->baseType->stripRefAndQual();
    CpppTypeInfo* toClass = to->baseType->stripRefAndQual();
    if (!toClass->isBaseClassOf(fromClass)) {
      if (innermostDiffer && !toVoid && q != 1) return fail(300, from->messageText(), to->messageText());
      return true;
    }
    if (!fromClass->baseIsAccessible(toClass, context ? context->currentScope : nullptr))
      return fail(299, from->messageText(), to->messageText());
    return true;
  }
  if (!to->isBaseClassOf(from)) return true;
  if (!from->baseIsAccessible(to, context ? context->currentScope : nullptr))
    return fail(299, from->messageText(), to->messageText());
  return true;
}

CpppAst* CpppAst_AddrExpr::semExprResolve(CpppResolveRequest& request) {
  request.wantFunction = 1;
  request.resolvedObject = nullptr;
  CpppAst* operand = son(1);
  operand->semClearType();
  operand->marks().addressTaken = 1;
  CpppTypeInfo* type = resolveSon(1, request);
  request.wantFunction = 0;
  if (CpppTypeInfo::isUndefined(type)) {
    markSemError();
    return typedUndefined(this);
  }
  if (CpppExpressions::operandType(type)->isClassOrUnion()) {
    CpppMatch match;
    CpppAst* chosen = proposeOperator(match, request);
    if (chosen && !dynamic_cast<CpppAst_Object_BuiltinFunction*>(chosen)) {
      auto* unary = new CpppAst_UnaryExpr(son(0), son(1));
      unary->setPositionFrom(this);
      CpppAst* holder = unary;
      return holder->semExprResolve(request);
    }
  }
  // A built-in assignment or prefix step designates its object: its address
  // is that object's.
  if (CpppAst* object = CpppStatements::designatedObject(son(1), *request.context, this)) {
    setSon(1, object);
    sonArraySlotFix(1);
    type = object->semExprType();
  }
  // An array is an lvalue that cannot be assigned: its address is taken
  // (&a, &C::row) though isLvalue answers for assignment.
  if (!son(1)->isLvalue() && !type->isFunction() && !type->stripRefAndQual()->isArray())
    report(request, formatMessage(304), this);
  if (type->isReference()) type = type->removeReference();
  CpppObjectInfo* object = request.resolvedObject;
  while (object && object->kind == kObjectInherited && object->originalObject()) object = object->originalObject();
  CpppTypeInfo* result = nullptr;
  if (type->isNonStaticMemberFunction()) {
    result = type->memberPointerTo(type->memberClass(), request.context, this);
  } else if (object && object->isDataMember()) {
    CpppScope* qualifier = son(1)->semQualScope();
    result = qualifier && qualifier->owner ? type->memberPointerTo(qualifier->owner, request.context, this)
                                           : type->pointerTo(request.context, this);
  } else {
    result = type->pointerTo(request.context, this);
  }
  if (object && object->type && object->type->isMainType() && std::string_view(object->identifier.text()) == "main")
    report(request, formatMessage(303), this);
  for (CpppObjectInfo* f = object; f && f->kind == kObjectFunction; f = f->next) {
    if (f->inlineSpec() == CpppSpec::specInline) f->markFunctionState(1);
    if (request.context) request.context->generatedUses.note(f);
    if (!f->next || f->next->identifier != object->identifier) break;
  }
  if (object && (object->isDataMember() || (object->type && object->type->isNonStaticMemberFunction())))
    request.context->temporaries.append(this);
  semSetType(result);
  return this;
}

// ---------------------------------------------------------------- type-ids of casts

namespace {

// The qualifiers a specifier list names.
void collectQualifiers(CpppAst* list, bool& isConst, bool& isVolatile) {
  for (int32_t i = 0; i < list->sonCount(); ++i) {
    if (list->son(i) == CpppSpec::specConst) isConst = true;
    if (list->son(i) == CpppSpec::specVolatile) isVolatile = true;
  }
}

}  // namespace

// The type a cast's type-id names: the type the declaration stage stored,
// or, from the specifiers (type keywords, sign and length words, type
// names, const and volatile) and an abstract declarator of pointers.
CpppTypeInfo* CpppAst_NamedType::semTypeId(CpppScope* scope, bool) {
  if (error) return CpppTypes::undefinedType;
  for (int32_t i = 2; i < sonCount(); ++i)
    if (CpppTypeInfo* stored = son(i)->asTypeInfo()) return stored;
  CpppAst* specifiers = son(0);
  bool isSigned = false, isUnsigned = false, isLong = false, isShort = false, isConst = false, isVolatile = false;
  CpppTypeInfo* base = nullptr;
  for (int32_t i = 0; i < specifiers->sonCount(); ++i) {
    CpppAst* spec = specifiers->son(i);
    if (spec == CpppSpec::primSigned) isSigned = true;
    else if (spec == CpppSpec::primUnsigned) isUnsigned = true;
    else if (spec == CpppSpec::primLong) isLong = true;
    else if (spec == CpppSpec::primShort) isShort = true;
    else if (spec == CpppSpec::specConst) isConst = true;
    else if (spec == CpppSpec::specVolatile) isVolatile = true;
    else if (CpppTypeInfo* t = spec->asTypeInfo()) base = base ? CpppTypes::undefinedType : t;
    else if (auto* name = dynamic_cast<CpppAst_SimpleName*>(spec)) base = name->semTypeId(scope, false);
    else return CpppTypes::undefinedType;
  }
  if (!base) base = (isSigned || isUnsigned || isLong || isShort) ? CpppTypes::intType : CpppTypes::undefinedType;
  if (CpppTypeInfo::isUndefined(base)) return CpppTypes::undefinedType;
  CpppTypeInfo* type = base;
  if (isSigned || isUnsigned || isLong || isShort) type = base->typePrimQualify(isSigned, isUnsigned, isLong, isShort, nullptr);
  if (CpppTypeInfo::isUndefined(type)) return CpppTypes::undefinedType;
  if (isConst || isVolatile) type = type->typeQualify(isConst, isVolatile, CpppSpec::memUndefined, nullptr, nullptr);
  for (CpppAst* declarator = son(1); declarator != EMPTY;) {
    std::string_view kind = declarator->kindName.c_str();
    if (kind == "PrivateName" || kind == "SimpleName") break;
    if (kind != "PtrDeclarator") return CpppTypes::undefinedType;
    type = type->pointerTo(nullptr, this);
    bool pointerConst = false, pointerVolatile = false;
    collectQualifiers(declarator->son(1), pointerConst, pointerVolatile);
    if (pointerConst || pointerVolatile)
      type = type->typeQualify(pointerConst, pointerVolatile, CpppSpec::memUndefined, nullptr, nullptr);
    declarator = declarator->son(0);
  }
  return type;
}
