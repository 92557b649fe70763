// Construction expressions and destructor calls.
//
// T(x) with one argument is a cast; T() and T(a, b) for a class T become a
// call of the constructor's expression form ("_opconstr_"), whose value is
// evaluated once into a compiler temporary before the statement. The
// constructor is chosen by the call semantics on a placeholder object
// "*BuildTemp*" of the class, so the same overload choice, argument
// conversions and access checks run as for a declared object.
//
// The construction and destruction calls that the declaration lowering
// builds name the special member through a member access, `x.K(args)` or
// `p->K(args)`; that callee's object is checked here (a complete class),
// and K is then looked up by the member access's own member lookup, the
// one every member name goes through; its access is checked once the call
// has chosen the overload.
//
// `makeDestructorCall` builds the statement that ends a declared object's
// life: ~T(&x) for an object, one array call over every element for an
// array of class objects.
#include "Converter/semantics/Construction.h"

#include <string_view>

#include "Converter/frontend/Specifiers.h"
#include "Converter/semantics/DeclInfo.h"
#include "Converter/semantics/Expressions.h"
#include "Converter/semantics/Objects.h"
#include "Converter/semantics/PrimitiveTypes.h"
#include "Converter/semantics/ResolveRequest.h"
#include "Converter/semantics/Scope.h"
#include "Converter/semantics/SemContext.h"
#include "Converter/semantics/Statements.h"
#include "Converter/semantics/TypeInfo.h"

using CpppExpressions::report;
using CpppExpressions::typedUndefined;

namespace {

// By code: a kind text compare took a strlen and a memcmp on every call.
bool isKindNamed(CpppAst* node, CpppKindCode kind) { return node && node->kindName.code() == kind; }

CpppTypeInfo* storedType(CpppAst* node) {
  auto* e = dynamic_cast<CpppAst_Expr*>(node);
  return e ? e->typeHandle : nullptr;
}

// Resolves the special member name (son `index` of holder) as a callee:
// a function wanted, found afresh by `find`.
template <typename Find>
CpppTypeInfo* resolveCalleeName(CpppAst* holder, int32_t index, CpppResolveRequest& request, Find find) {
  uint8_t savedWant = request.wantFunction;
  request.wantFunction = 1;
  request.resolvedObject = nullptr;
  holder->son(index)->semClearType();
  CpppTypeInfo* type = find();
  request.wantFunction = savedWant;
  return type;
}

}  // namespace

// ---------------------------------------------------------------- special member calls

bool CpppConstruction::isSpecialMemberAccess(CpppAst* callee) {
  if (!isKindNamed(callee, kKind_MemRefExpr) && !isKindNamed(callee, kKind_MemPtrExpr)) return false;
  if (callee->sonCount() < 3) return false;
  CpppAst* member = callee->son(2);
  return isKindNamed(member, kKind_ConstructorName) || isKindNamed(member, kKind_DestructorName);
}

CpppTypeInfo* CpppConstruction::resolveSpecialMemberAccess(CpppAst* callee, CpppResolveRequest& request,
                                                           CpppAst*& object) {
  object = CpppSpec::emptyExpr;
  uint8_t savedWant = request.wantFunction;
  request.wantFunction = 0;
  CpppTypeInfo* objectType = storedType(callee->son(1));
  if (!objectType) objectType = callee->resolveSon(1, request);
  request.wantFunction = savedWant;
  if (CpppTypeInfo::isUndefined(objectType)) {
    callee->markSemError();
    typedUndefined(callee);
    return CpppTypes::undefinedType;
  }
  CpppTypeInfo* cls = objectType->stripRefAndQual();
  if (isKindNamed(callee, kKind_MemPtrExpr)) cls = cls->isPointer() ? cls->baseType->stripRefAndQual() : nullptr;
  if (!cls || !cls->isClassOrUnion()) {
    report(request, formatMessage(384), callee);
    typedUndefined(callee);
    return CpppTypes::undefinedType;
  }
  CpppScope* members = cls->classScope();
  if (!members || !cls->isComplete()) {
    report(request, formatMessage(385), callee);
    typedUndefined(callee);
    return CpppTypes::undefinedType;
  }
  // K is found as every member name of an access is, by the member
  // access's own lookup in the object's class scope.
  auto* access = static_cast<CpppAst_MemPtrExpr*>(callee);
  CpppTypeInfo* type = resolveCalleeName(callee, 2, request, [&] {
    return access->CpppAst_MemPtrExpr::memberAccessType(cls, request);
  });
  callee->semSetType(type);
  if (CpppTypeInfo::isUndefined(type)) {
    callee->markSemError();
    return CpppTypes::undefinedType;
  }
  object = callee->son(1);
  return type;
}

bool CpppConstruction::doesNothingUndeclared(CpppTypeInfo* type, uint8_t which) {
  return type && type->kind == kTypeClass && static_cast<CpppAst_Type_Class*>(type)->undeclaredMemberDoesNothing(which);
}

CpppAst* CpppConstruction::scalarDestruction(CpppAst* call, CpppResolveRequest& request) {
  CpppAst* callee = call->son(1);
  if (!isSpecialMemberAccess(callee) || !isKindNamed(callee->son(2), kKind_DestructorName)) return nullptr;
  CpppTypeInfo* named = callee->son(2)->son(0)->semTypeId(request.scope, false);
  if (!named || CpppTypeInfo::isUndefined(named)) return nullptr;
  named = named->stripRefAndQual();
  if (named->isClassOrUnion()) return nullptr;
  uint8_t savedWant = request.wantFunction;
  request.wantFunction = 0;
  CpppTypeInfo* objectType = storedType(callee->son(1));
  if (!objectType) objectType = callee->resolveSon(1, request);
  request.wantFunction = savedWant;
  request.resolvedObject = nullptr;
  if (CpppTypeInfo::isUndefined(objectType)) {
    typedUndefined(callee);
    call->markSemError();
    return typedUndefined(call);
  }
  CpppTypeInfo* destroyed = objectType->stripRefAndQual();
  if (isKindNamed(callee, kKind_MemPtrExpr)) destroyed = destroyed->isPointer() ? destroyed->baseType->stripRefAndQual() : nullptr;
  // A class object looks the name up among its members, which holds no
  // destructor of that name.
  if (destroyed && destroyed->isClassOrUnion()) return nullptr;
  if (!destroyed || !destroyed->sameType(named)) {
    report(request, formatMessage(384), callee);
    typedUndefined(callee);
    call->markSemError();
    return typedUndefined(call);
  }
  CpppAst* arguments = call->sonCount() > 2 ? call->son(2) : nullptr;
  if (arguments && arguments != EMPTY && arguments->sonCount() > 0) {
    report(request, formatMessage(216), call);
    call->markSemError();
    return typedUndefined(call);
  }
  CpppAst* object = callee->son(1);
  // The callee keeps the object too.
  object->setShared();
  auto* discarded = new CpppAst_Cast(CpppTypes::voidType, object);
  discarded->setPositionFrom(call);
  discarded->semSetType(CpppTypes::voidType);
  return discarded;
}

bool CpppConstruction::checkSpecialMemberAccess(CpppAst* at, CpppObjectInfo* chosen, CpppTypeInfo* cls,
                                                CpppResolveRequest& request) {
  if (!chosen || !CpppScope::isClassScope(chosen->scope)) return true;
  CpppAst_SimpleName probe(chosen->identifier);
  probe.refObject = chosen;
  if (probe.accessFromNamingClass(chosen->scope, request.scope, cls) == 0) return true;
  if (probe.accessibleThroughABaseClass(chosen->scope, request.scope, cls) == 0) return true;
  report(request, formatMessage(202, "member", CpppAst::memberSignatureText(chosen, false, false)), at);
  return false;
}

bool CpppConstruction::reachedOnBasePart(CpppObjectInfo* part, CpppObjectInfo* special) {
  if (!part || !special || special->access != CpppSpec::protectProtected) return false;
  if (std::string_view(part->identifier.text()) != "_base_struct") return false;
  if (!CpppScope::isClassScope(part->scope) || !CpppScope::isClassScope(special->scope)) return false;
  CpppTypeInfo* derived = part->scope->owner;
  CpppTypeInfo* base = special->scope->owner;
  return derived && base && base->isBaseClassOf(derived);
}

CpppAst* CpppConstruction::plainObjectAddress(CpppAst* address, CpppSemContext* context, bool volatileObject) {
  CpppTypeInfo* type = address->semExprType();
  if (!type || CpppTypeInfo::isUndefined(type)) return address;
  CpppTypeInfo* pointer = type->stripRefAndQual();
  if (pointer->kind != kTypePointer || !(volatileObject || pointer->baseType->isVolatile())) return address;
  CpppTypeInfo* cls = pointer->baseType->stripRefAndQual();
  if (!cls->isClassOrUnion()) return address;
  // The address takes the volatile it stands for, so that the cast reads
  // as the conversion it is.
  if (!pointer->baseType->isVolatile())
    address->semSetType(cls->typeQualify(false, true, CpppSpec::memUndefined, nullptr, address)->pointerTo(context, address));
  CpppTypeInfo* plain = cls->pointerTo(context, address);
  auto* cast = new CpppAst_Cast(plain, address);
  cast->setPositionFrom(address);
  cast->semSetType(plain);
  return cast;
}

CpppAst* CpppConstruction::constructorNameOf(CpppTypeInfo* cls, CpppAst* at) {
  auto* name = new CpppAst_ConstructorName(new CpppAst_SimpleName(cls->son(0)->getIdentifier()));
  name->identifier = CpppIdent(("constructor" + cls->typeText()).c_str());
  name->setPositionFrom(at);
  return name;
}

void CpppConstruction::markSpecialUse(CpppObjectInfo* function, uint8_t bit) {
  CpppObjectInfo* declared = function ? function->finalSource() : nullptr;
  auto* fn = dynamic_cast<CpppAst_Object_Function*>(declared);
  if (!fn) return;
  fn->specialUse |= static_cast<uint8_t>(1u << bit);
  // The writer's request bits follow the same numbering.
  fn->helperRequests |= static_cast<uint8_t>(1u << bit);
}

// ---------------------------------------------------------------- construction expressions

bool markConstructionCall(CpppAst* e) {
  if (!e || e == EMPTY || e->sonCount() == 0) return false;
  CpppObjectInfo* f = e->son(0)->asObjectInfo();
  if (!f) {
    CpppAst* referred = e->son(0)->getRefObject();
    f = referred && referred != EMPTY ? referred->asObjectInfo() : nullptr;
  }
  if (!f) return false;
  CpppObjectInfo* declared = f->finalSource();
  bool constructor = declared->kind == kObjectFunction && static_cast<CpppAst_Object_Function*>(declared)->constructorFlag;
  bool marks = (isKindNamed(e, kKind_UnaryExpr) && constructor) ||
               (isKindNamed(e, kKind_ConstructExpr) && (constructor || f->isSpecialBuiltin()));
  if (!marks) return false;
  CpppConstruction::markSpecialUse(f, 3);
  return true;
}

CpppAst* CpppAst_ConstructExpr::semExprResolve(CpppResolveRequest& request) {
  request.resolvedObject = nullptr;
  if (error) return typedUndefined(this);
  CpppAst* arguments = son(2);
  int32_t count = isKindNamed(arguments, kKind_ExprList) ? arguments->sonCount() : 0;
  // 1. T(x): a cast.
  if (count == 1) {
    CpppAst* argument = arguments->son(0);
    arguments->clearSons();
    auto* cast = new CpppAst_Cast(son(1), argument);
    cast->implicitCast = 1;
    cast->marks().explicitAllowed = 1;  // the functional notation is explicit
    cast->functional = 1;
    cast->setPositionFrom(this);
    clearSons();
    CpppAst* result = cast->semExprResolve(request);
    markConstructionCall(result);
    return result;
  }
  // 2. T() and T(a, b): T must be a class.
  // A length or sign word alone (`long(a, b)`) names an int type.
  CpppTypeInfo* type = son(1)->asTypeInfo();
  if (!type) type = CpppExpressions::lengthOrSignWordType(son(1), request.context);
  if (!type) type = son(1)->semTypeId(request.scope, request.outerLookup == 0);
  if (CpppTypeInfo::isUndefined(type)) {
    markSemError();
    return typedUndefined(this);
  }
  CpppTypeInfo* cls = type->stripRefAndQual();
  if (!cls->isClassOrUnion()) {
    report(request, formatMessage(381), this);
    return typedUndefined(this);
  }
  CpppScope* members = cls->classScope();
  if (!members || !cls->isComplete()) {
    report(request, formatMessage(385), this);
    return typedUndefined(this);
  }
  if (cls->isAbstract()) {
    report(request, formatMessage(203, CpppExpressions::abstractClassName(cls)), this);
    CpppExpressions::listPureFunctions(request.context, cls);
    return typedUndefined(this);
  }
  // The placeholder the constructor is chosen on.
  CpppDeclInfo record(EMPTY, request.context);
  record.type = cls;
  record.storage = CpppSpec::storageTemporary;
  record.linkage = CpppSpec::linkageCxx;
  record.access = CpppSpec::protectNone;
  auto* placeholder = new CpppAst_Object_Variable(CpppIdent("*BuildTemp*"), record);
  placeholder->setPositionFrom(this);
  CpppStatements::orphan(placeholder);
  auto* object = new CpppAst_PrivateName(placeholder);
  object->setType(cls);
  object->setPositionFrom(this);
  // K := the constructor's name, resolved in the class scope.
  setSon(1, CpppConstruction::constructorNameOf(cls, this));
  if (arguments == EMPTY) setSon(2, new CpppAst_ExprList());
  CpppTypeInfo* calleeType =
      resolveCalleeName(this, 1, request, [&] { return resolveSonInScope(this, 1, request, members); });
  if (CpppTypeInfo::isUndefined(calleeType)) {
    markSemError();
    return typedUndefined(this);
  }
  virtualDispatch = 1;
  CpppAst* result = resolveCall(request, calleeType->stripRefAndQual(), object);
  if (semError || CpppTypeInfo::isUndefined(semExprType())) return typedUndefined(this);
  CpppConstruction::checkSpecialMemberAccess(this, calledObject, cls, request);
  markConstructionCall(result);
  result->semSetType(cls);
  // The constructed value is evaluated once into a temporary before the
  // statement (resolveCall leaves a class-valued call there already).
  request.context->temporaries.append(result);
  return result;
}

// ---------------------------------------------------------------- destructor calls

CpppAst* makeDestructorCall(CpppAst* declarator, CpppSemContext& context, CpppObjectInfo* object, bool dispatch,
                            CpppTypeInfo* overrideType) {
  if (!object || !object->type) return EMPTY;
  CpppAst* at = declarator && declarator != EMPTY ? declarator : context.currentNode;
  CpppTypeInfo* type = (overrideType ? overrideType : object->type)->removeQualifier();
  if (type->isReference()) return EMPTY;
  const bool volatileObject = (overrideType ? overrideType : object->type)->isVolatile();
  CpppResolveRequest request(at, &context);
  if (type->isClassOrUnion()) {
    CpppScope* members = type->classScope();
    if (!type->isComplete() || !members) {
      // A parameter of a declaration only may have an incomplete type.
      if (!object->scope || !object->scope->isParameterScope()) context.report(at, formatMessage(385));
      return EMPTY;
    }
    // A destruction that does nothing makes no statement (its call would be
    // left out of the C).
    if (CpppConstruction::doesNothingUndeclared(type, CpppAst_Type_Class::kUndeclaredDestructor)) return EMPTY;
    CpppObjectInfo* destructor = members->destructor();
    if (!destructor) return EMPTY;
    if (!CpppConstruction::reachedOnBasePart(object, destructor) &&
        !CpppConstruction::checkSpecialMemberAccess(at, destructor, type, request))
      return EMPTY;
    CpppAst* name = CpppStatements::nameOf(object, type, at);
    auto* call = new CpppAst_CallExpr(CpppExpressions::operatorNode("()"),
                                      CpppStatements::nameOf(destructor, destructor->type, at),
                                      new CpppAst_ExprList(CpppConstruction::plainObjectAddress(
                                          CpppStatements::addressOf(context, name, type), &context, volatileObject)));
    call->virtualDispatch = dispatch ? 1 : 0;
    call->calledObject = destructor;
    call->setPositionFrom(at);
    call->setType(CpppTypes::voidType);
    if (destructor->kind == kObjectFunction) destructor->fctCall();
    context.generatedUses.note(destructor);
    auto* statement = new CpppAst_ExprStmt(call);
    statement->setPositionFrom(at);
    return statement;
  }
  int32_t total = 1;
  CpppTypeInfo* element = nullptr;
  if (!type->isFixedArray() || !type->fixedArrayClassElement(total, element) || !element) return EMPTY;
  if (CpppConstruction::doesNothingUndeclared(element, CpppAst_Type_Class::kUndeclaredDestructor)) return EMPTY;
  CpppScope* members = element->classScope();
  CpppObjectInfo* destructor = members ? members->destructor() : nullptr;
  if (!destructor) return EMPTY;
  if (!CpppConstruction::checkSpecialMemberAccess(at, destructor, element, request)) return EMPTY;
  // The helper takes the elements unqualified: a const array is ended too.
  CpppTypeInfo* elementPointer = element->stripRefAndQual()->pointerTo(&context, at);
  auto* cast = new CpppAst_Cast(elementPointer, CpppStatements::nameOf(object, object->type, at));
  cast->setPositionFrom(at);
  cast->setType(elementPointer);
  auto* call = new CpppAst_CallExpr(CpppExpressions::operatorNode("()"),
                                    CpppStatements::nameOf(destructor, destructor->type, at),
                                    new CpppAst_ExprList(cast));
  call->arrayDestruct = 1;
  call->elementCount = new CpppAst_Integer(total);
  call->virtualDispatch = 0;
  call->calledObject = destructor;
  call->setPositionFrom(at);
  call->setType(CpppTypes::voidType);
  if (destructor->kind == kObjectFunction) destructor->fctCall();
  context.generatedUses.note(destructor);
  CpppConstruction::markSpecialUse(destructor, 1);
  auto* statement = new CpppAst_ExprStmt(call);
  statement->setPositionFrom(at);
  auto* list = new CpppAst_StmtList(statement);
  list->setPositionFrom(at);
  return list;
}
