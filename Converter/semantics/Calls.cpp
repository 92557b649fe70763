// Call expressions: the callee typed without decaying to a pointer, the
// three matching paths (a named function with its overloads, a class object
// with "operator()", a function-valued expression), the checks on the
// chosen function, and the reshaping into the form the C writer prints:
// function (or callee expression), object, arguments, copied defaults.
//
// The arguments of a call nest one resolution level each. A chain of calls
// nested through their first argument, f(f(f(...))), is resolved from the
// innermost call outwards by a loop, so a thousand nested calls use the
// stack of one (the same device as the left spine of operator chains).
// Argument lists are moved in one pass, so a call of n arguments costs
// O(n) apart from the per-position conversion lookup.
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "Converter/semantics/Addresses.h"
#include "Converter/semantics/Calls.h"
#include "Converter/semantics/Construction.h"
#include "Converter/semantics/DroppedTrees.h"
#include "Converter/semantics/Expressions.h"
#include "Converter/semantics/MemoTable.h"
#include "Converter/semantics/NewDelete.h"
#include "Converter/semantics/Objects.h"
#include "Converter/semantics/Overload.h"
#include "Converter/semantics/PrimitiveTypes.h"
#include "Converter/semantics/ResolveRequest.h"
#include "Converter/semantics/Scope.h"
#include "Converter/semantics/SemContext.h"
#include "Converter/semantics/Statements.h"
#include "Converter/semantics/TypeInfo.h"

using CpppExpressions::report;
using CpppExpressions::typedUndefined;

namespace {

bool isRealObject(CpppAst* object) { return object && object != EMPTY && object != CpppSpec::emptyExpr; }

// An object given by a name alone (o, p, this): evaluating it does nothing.
bool isNamedObject(CpppAst* object) {
  std::string_view kind = object->kindName.c_str();
  return kind == "SimpleName" || kind == "PrivateName";
}

// The member a construction call's object `p->m' names, else null.
CpppObjectInfo* accessedMember(CpppAst* object) {
  if (std::string_view(object->kindName) != "MemPtrExpr" || object->sonCount() < 3) return nullptr;
  CpppAst* referred = object->son(2)->getRefObject();
  return referred && referred != EMPTY ? referred->asObjectInfo() : nullptr;
}

bool unusable(CpppAst* node) { return !node || node == EMPTY || node->error || node->semError; }

CpppTypeInfo* storedType(CpppAst* node) {
  auto* e = dynamic_cast<CpppAst_Expr*>(node);
  return e ? e->typeHandle : nullptr;
}

// The argument list of a call still in its parsed form (operator "()",
// callee, ExprList), or null.
CpppAst* parsedArguments(CpppAst* call) {
  if (call->sonCount() != 3) return nullptr;
  CpppAst* list = call->son(2);
  return list->kindName.code() == kKind_ExprList ? list : nullptr;
}

// The names of operator new and delete as the identifier table holds them.
bool isAllocationName(std::string_view name) {
  return name == "operatornew" || name == "operatornew_array" || name == "operatordelete" ||
         name == "operatordelete_array";
}

// The built-in allocation function of an operator name, or null.
CpppObjectInfo* builtinAllocation(std::string_view name) {
  if (name == "operatornew") return CpppBuiltins::newOperator();
  if (name == "operatornew_array") return CpppBuiltins::newArrayOperator();
  if (name == "operatordelete") return CpppBuiltins::deleteOperator();
  if (name == "operatordelete_array") return CpppBuiltins::deleteArrayOperator();
  return nullptr;
}

// A call of operator new or delete by name (::operator delete(p) too)
// binds the built-in function where it serves the call, as the lowering of
// a new or delete expression does; it is then an ordinary call whose
// arguments convert to the built-in's parameter.
void bindBuiltinAllocation(CpppAst* callee, int32_t count, CpppResolveRequest& request) {
  bool global = callee->kindName.code() == kKind_RootQualName;
  CpppAst* name = global ? callee->son(0) : callee;
  if (name->kindName.code() != kKind_OperatorName || !request.scope) return;
  CpppObjectInfo* builtin = builtinAllocation(name->getIdentifier().text());
  CpppScope* scope = global ? request.scope->fileScope() : request.scope;
  if (builtin && CpppNewDelete::builtinServes(builtin, scope, count)) name->setRefObject(builtin);
}

// The function type a candidate is called through (a pointer variable's
// pointee).
CpppTypeInfo* calledType(CpppObjectInfo* candidate) {
  CpppTypeInfo* type = candidate->type ? candidate->type->stripRefAndQual() : CpppTypes::undefinedType;
  if (type->isPointer()) type = type->baseType->stripRefAndQual();
  return type;
}

// The non-static member function a pointer-valued callee points to when
// the call has an object to pass (the lowered form of ".*" and "->*");
// null otherwise.
CpppTypeInfo* memberFunctionThrough(CpppTypeInfo* callee, CpppAst* object) {
  if (!isRealObject(object) || callee->basicKind() != kTypePointer) return nullptr;
  CpppTypeInfo* pointee = callee->baseType->stripRefAndQual();
  return pointee->isNonStaticMemberFunction() ? pointee : nullptr;
}

// The text of the callee for messages: its name as written.
std::string calleeText(CpppAst* callee) {
  // A member call names its member, not the access to it.
  std::string_view kind = callee->kindName.c_str();
  if ((kind == "MemRefExpr" || kind == "MemPtrExpr") && callee->sonCount() > 2) callee = callee->son(2);
  std::ostringstream text;
  callee->printName(text);
  std::string s = text.str();
  if (s.empty()) s = callee->getIdentifier().text();
  // A constructor is named by its class ("constructorclass W" is W).
  if (s.rfind("constructorclass ", 0) == 0) s.erase(0, std::string_view("constructorclass ").size());
  return s;
}

// The copy constructor a class was refused, as 290 names it.
std::string refusedCopyText(CpppTypeInfo* cls, CpppResolveRequest& request) {
  CpppTypeInfo* copy = static_cast<CpppAst_Type_Class*>(cls)->copyConstructorType(request.context);
  std::string text = copy->typeText();
  std::string name = cls->typeText();
  if (name.rfind("class ", 0) == 0) name.erase(0, 6);
  if (text.rfind("class ", 0) == 0) text.erase(0, 6);
  std::size_t paren = text.find('(');
  if (paren != std::string::npos) text.insert(paren, name);
  return text;
}

// The class of a constructor, or null.
CpppAst_Type_Class* constructedClass(CpppObjectInfo* candidates) {
  if (!candidates || !candidates->constructorFlag || !candidates->type) return nullptr;
  CpppTypeInfo* owner = candidates->type->removeQualifier()->memberClass();
  return owner && owner->kind == kTypeClass ? static_cast<CpppAst_Type_Class*>(owner) : nullptr;
}

// The first of a class's constructors as the class declares them: its own,
// then the generated copy constructor, then the generated default
// constructor. A copy constructor declared at its first use stands first
// in the chain instead (ClassMembers.cpp), and one not declared yet is
// declared for the message.
CpppObjectInfo* firstAsDeclared(CpppObjectInfo* candidates) {
  CpppAst_Type_Class* cls = constructedClass(candidates);
  if (!cls || !cls->flags[CpppAst_Type_Class::kGeneratedCopyConstructor]) return candidates;
  if (cls->generatedDefaultConstructor) return cls->defaultConstructorObject();
  if (!cls->generatedCopyConstructor) cls->copyConstructorObject();
  CpppObjectInfo* all = cls->memberScope->lookup(candidates->identifier, false, false);
  return all ? all : candidates;
}

// The function 290 names for a call of the candidates: the first of the
// chain, except for a copy of a class that has no copy constructor
// because a part's copy cannot be called, where it is the copy
// constructor the class was refused.
std::string unmatchedText(CpppObjectInfo* candidates, const std::vector<CpppTypeInfo*>& types,
                          CpppResolveRequest& request) {
  candidates = firstAsDeclared(candidates);
  std::string first = functionSignatureText(candidates, false, false);
  if (!candidates->constructorFlag || types.size() != 2 || !types[1]) return first;
  CpppTypeInfo* cls = candidates->type->memberClass();
  if (!cls || cls->kind != kTypeClass || cls->hasCopyConstructor()) return first;
  CpppTypeInfo* argument = types[1]->stripRefAndQual();
  if (argument != cls && (argument->kind != kTypeClass || argument->baseClassDistance(cls) == 0)) return first;
  return refusedCopyText(cls, request);
}

// Whether the type is a complete class that has no copy constructor.
bool lacksCopyConstructor(CpppTypeInfo* type) {
  return type && type->kind == kTypeClass && type->isComplete() && !type->hasCopyConstructor();
}

// A class argument passed by value is copied into its parameter: a class
// without a copy constructor is refused there, as its other copies are,
// and so is a temporary (a call's value, T(x), a converted value) of a
// class whose copy constructor takes a reference that is not to const,
// which cannot bind it. The copy is the caller's: its copy constructor
// must be reachable from the call, on an object of the parameter's class
// (a protected one is not, from a derived class). An argument of the
// parameter's class or of one derived from it is copy-initialised, which
// an explicit copy constructor does not do (404); a value a converting
// constructor made initialises the parameter directly. `given` holds the
// arguments' types before their conversions.
void refuseUncopiedArguments(CpppAst* call, CpppTypeInfo* function, const std::vector<CpppTypeInfo*>& given,
                             CpppResolveRequest& request) {
  CpppAst* parameters = function->argumentTypes();
  if (!parameters || parameters == EMPTY) return;
  for (int32_t i = 0; i < parameters->sonCount() && i + 1 < call->sonCount(); ++i) {
    CpppTypeInfo* parameter = parameters->son(i)->asTypeInfo();
    if (!parameter || parameter->kind == kTypeEllipsis || parameter->isReference()) continue;
    CpppTypeInfo* cls = parameter->stripRefAndQual();
    if (lacksCopyConstructor(cls)) {
      report(request, formatMessage(290, refusedCopyText(cls, request)), call);
      continue;
    }
    if (cls->kind == kTypeClass && !CpppConstruction::checkSpecialMemberAccess(
                                       call, CpppConstruction::copyConstructorOf(cls), cls, request))
      continue;
    if (CpppTypeInfo* uncopied = cls->kind == kTypeClass ? CpppConstruction::uncopiedConstType(
                                                               CpppConstruction::copyConstructorOf(cls))
                                                         : nullptr) {
      report(request, formatMessage(351, uncopied->messageText()), call);
      continue;
    }
    CpppTypeInfo* argument = static_cast<std::size_t>(i) < given.size() ? given[i] : nullptr;
    argument = argument && !CpppTypeInfo::isUndefined(argument) ? argument->stripRefAndQual() : nullptr;
    if (cls->kind == kTypeClass && argument && (argument == cls || cls->isBaseClassOf(argument)) &&
        isExplicitConstructor(CpppConstruction::copyConstructorOf(cls))) {
      report(request, formatMessage(404), call);
      continue;
    }
    if (cls->kind == kTypeClass && cls->isComplete() && !cls->hasConstCopyConstructor()) {
      CpppAst* argument = call->son(i + 1);
      if (!argument->semError && !argument->isLvalue()) report(request, formatMessage(253), call);
    }
  }
}

// The types of a call's arguments (son i + 1 at i), read before their
// conversions.
std::vector<CpppTypeInfo*> givenArgumentTypes(CpppAst* call) {
  std::vector<CpppTypeInfo*> types;
  for (int32_t i = 1; i < call->sonCount(); ++i) types.push_back(call->son(i)->semExprType());
  return types;
}

// The constants given as arguments, against the parameters they are
// passed to, read before their conversions fold them (a default is warned
// of once, at its declaration). A named constant stands for its
// definition, whose line is not the call's: its message takes the call's
// line, `site`, read before the arguments became the call's sons.
void warnNarrowedArguments(CpppAst* call, CpppTypeInfo* function, CpppResolveRequest& request,
                           const CpppPosition& site) {
  CpppAst* parameters = function->argumentTypes();
  if (!parameters || parameters == EMPTY || !request.context) return;
  for (int32_t i = 0; i < parameters->sonCount() && i + 1 < call->sonCount(); ++i) {
    CpppTypeInfo* parameter = parameters->son(i)->asTypeInfo();
    if (!parameter || parameter->kind == kTypeEllipsis) break;
    CpppAst* argument = call->son(i + 1);
    int32_t value = 0;
    CpppMessage message;
    if (!argument->getIntConstant(value) || !CpppExpressions::narrowedConstant(value, parameter, message)) continue;
    if (!argument->shared && !argument->beginPosition().empty()) {
      request.context->report(argument, message);
      continue;
    }
    CpppDiagSink sink = request.context->sink;
    sink.atPosition(site).setSeverity(messageSeverity(message.number));
    reportMessage(sink, message) << endMessage;
  }
}

// Whether a function of this type can be called with `count` arguments
// (the object of a member call counted among them), its defaults filling
// the rest.
bool acceptsCount(CpppObjectInfo* candidate, int32_t count) {
  CpppTypeInfo* type = calledType(candidate);
  CpppAst* parameters = type->argumentTypes();
  if (!parameters || parameters == EMPTY) return false;
  int32_t length = parameters->sonCount();
  bool variadic = length > 0 && parameters->son(length - 1)->asTypeInfo()->kind == kTypeEllipsis;
  if (variadic) --length;
  if (count > length && !variadic) return false;
  CpppAst* defaults = candidate->definition();
  for (int32_t i = count; i < length; ++i) {
    CpppAst* given = defaults && defaults != EMPTY && i < defaults->sonCount() ? defaults->son(i) : EMPTY;
    if (given == EMPTY || given == CpppSpec::emptyExpr) return false;
  }
  return true;
}

// The overloads that follow the named one in its scope.
template <typename Visit>
void forEachOverload(CpppObjectInfo* first, Visit visit) {
  for (CpppObjectInfo* c = first; c; c = c->next) {
    if (!visit(c)) return;
    if (!c->next || c->next->scope != c->scope || c->next->identifier != c->identifier) return;
  }
}

// The innermost calls of a chain nested through first arguments, outermost
// first: each holder and the argument list that holds the next call.
struct NestedCall {
  CpppAst* list;
};

std::vector<NestedCall> firstArgumentChain(CpppAst* call) {
  std::vector<NestedCall> chain;
  for (CpppAst* node = call;;) {
    CpppAst* list = parsedArguments(node);
    if (!list || list->sonCount() == 0 || unusable(list)) break;
    CpppAst* first = list->son(0);
    if (!first->isCall() || unusable(first) || storedType(first) || !parsedArguments(first)) break;
    chain.push_back({list});
    node = first;
  }
  return chain;
}

}  // namespace

// ---------------------------------------------------------------- the call

CpppAst* CpppAst_CallExpr::semExprResolve(CpppResolveRequest& request) {
  request.resolvedObject = nullptr;
  if (error || !parsedArguments(this)) {
    // Calls the lowering made in their final shape are typed when made.
    if (!typeHandle) typedUndefined(this);
    return this;
  }
  // Nested first arguments resolved first, innermost outwards.
  std::vector<NestedCall> chain = firstArgumentChain(this);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) it->list->resolveSon(0, request);
  request.resolvedObject = nullptr;
  if (CpppAst* scalar = CpppConstruction::scalarDestruction(this, request)) return scalar;

  // 1. The callee, typed as a function rather than a pointer.
  uint8_t wantFunction = request.wantFunction;
  request.wantFunction = 1;
  CpppAst* callee = son(1);
  callee->semClearType();
  callee->marks().calleeMark = 1;
  bindBuiltinAllocation(callee, son(2)->sonCount(), request);
  // A construction or destruction call the lowering built names its
  // special member through a member access of its own.
  CpppAst* specialObject = nullptr;
  CpppTypeInfo* calleeType = CpppConstruction::isSpecialMemberAccess(callee)
                                 ? CpppConstruction::resolveSpecialMemberAccess(callee, request, specialObject)
                                 : resolveSon(1, request);
  request.wantFunction = wantFunction;
  callee = son(1);
  CpppTypeInfo* function = CpppTypeInfo::isUndefined(calleeType) ? CpppTypes::undefinedType : calleeType->stripRefAndQual();
  // 2. The object of a member call.
  CpppAst* object = specialObject ? specialObject : callee->semClassObject();
  if (!object || object == EMPTY) object = CpppSpec::emptyExpr;
  // 3. X::f() is not dispatched virtually.
  virtualDispatch = callee->isQualified() && function->isFunction() ? 0 : 1;
  // 4.-5.
  function = callableType(request, function, object);
  CpppAst* result = resolveCall(request, function, object);
  // 6. A member pointer is no callable.
  if (function->isMemberPointer() && !semError) {
    report(request, formatMessage(292), this);
    return typedUndefined(this);
  }
  // 7. The chosen function's own rules.
  CpppObjectInfo* chosen = calledObject;
  CpppTypeInfo* type = result->semExprType();
  if (chosen && type && !CpppTypeInfo::isUndefined(type)) {
    CpppObjectInfo* declared = chosen->finalSource();
    auto* fn = declared->kind == kObjectFunction ? static_cast<CpppAst_Object_Function*>(declared) : nullptr;
    bool allowed = marksIfAny() && marksIfAny()->explicitAllowed;
    if (isExplicitConstructor(chosen) && !allowed) report(request, formatMessage(404), this);
    if (fn && fn->scope && fn->scope->kind == kScopeFile && fn->type && fn->type->isMainType() &&
        std::string_view(fn->identifier.text()) == "main")
      report(request, formatMessage(293), this);
    if (fn && CpppScope::isClassScope(fn->scope) &&
        isAllocationName(fn->identifier.text())) {
      CpppAst_SimpleName probe(fn->identifier);
      probe.refObject = fn;
      CpppTypeInfo* objectClass = isRealObject(object) ? object->semExprType() : nullptr;
      probe.accessFromNamingClass(fn->scope, request.scope, objectClass);
      probe.accessibleThroughABaseClass(fn->scope, request.scope, objectClass);
    }
    if (specialObject && isRealObject(specialObject) &&
        !CpppConstruction::reachedOnBasePart(accessedMember(specialObject), chosen)) {
      CpppTypeInfo* objectType = specialObject->semExprType()->stripRefAndQual();
      if (objectType->isPointer()) objectType = objectType->baseType->stripRefAndQual();
      CpppConstruction::checkSpecialMemberAccess(this, chosen, objectType, request);
    }
    auto blocked = [](intptr_t mark) { return mark == 1 || mark == 2; };
    if (blocked(chosen->objectWord) && blocked(chosen->useFlags[5]))
      report(request, formatMessage(202, "member", CpppAst::memberSignatureText(chosen, false, false)), this);
  }
  return result;
}

CpppTypeInfo* CpppAst_CallExpr::callableType(CpppResolveRequest& request, CpppTypeInfo* callee, CpppAst* object) {
  if (std::string_view(son(1)->kindName) == "IfThenExpr" && isRealObject(object) && callee->isNonStaticMemberFunction())
    return callee->memberPointerTo(callee->memberClass(), request.context, this);
  return callee;
}

CpppAst* CpppAst_CallExpr::resolveCall(CpppResolveRequest& request, CpppTypeInfo* callee, CpppAst* object) {
  CpppObjectInfo* named = request.resolvedObject;
  CpppAst* evaluatedObject = nullptr;
  CpppTypeInfo* result = CpppTypes::undefinedType;
  CpppAst* node = this;
  bool expand = false;
  if (CpppTypeInfo::isUndefined(callee)) {
    markSemError();  // the callee has been reported
  } else if (callee->isClassOrUnion()) {
    result = matchObjectCall(request, callee, object);
  } else if (callee->isFunction() && named && named->finalSource()->kind == kObjectFunction) {
    result = matchFunctionCall(request, named, object);
    expand = CpppCalls::settings().expandInline && !semError;
    // A static member function called through an object takes no object,
    // but the object expression is still evaluated (next()->f(), p++->f());
    // a named object has nothing to evaluate.
    if (!semError && calledObject && !calledType(calledObject)->isNonStaticMemberFunction() && isRealObject(object) &&
        !isNamedObject(object))
      evaluatedObject = object;
  } else if (callee->isFunctionPointer() || callee->isFunction()) {
    // A function reached through a data member (fp, o.fp, p->fp) is
    // called without the member's object: only a member function takes it.
    CpppTypeInfo* target = callee->isFunction() ? callee : callee->baseType->stripRefAndQual();
    result = matchExpressionCall(request, target, target->isNonStaticMemberFunction() ? object : CpppSpec::emptyExpr);
  } else if (CpppTypeInfo* method = memberFunctionThrough(callee, object)) {
    // (o.*pm)(...) and (p->*pm)(...): the lowered member pointer is a
    // pointer to the member function, called with the object first.
    result = matchExpressionCall(request, method, object);
  } else if (!callee->isMemberPointer()) {
    report(request, formatMessage(292), this);
  }
  semSetType(result);
  if (expand) {
    node = expandInline(request);
  } else if (calledObject && !semError) {
    // A call that stays a call uses the function.
    if (calledObject->inlineSpec() == CpppSpec::specInline) calledObject->finalSource()->markFunctionState(1);
  }
  if (node == this && !CpppTypeInfo::isUndefined(result) && result->stripRefAndQual()->isClassOrUnion())
    request.context->temporaries.append(this);
  if (evaluatedObject) {
    // The object stays in the callee the call no longer holds, too.
    evaluatedObject->setShared();
    auto* discarded = new CpppAst_Cast(CpppTypes::voidType, evaluatedObject);
    discarded->setPositionFrom(evaluatedObject);
    discarded->semSetType(CpppTypes::voidType);
    node = CpppStatements::comma(discarded, node);
  }
  request.resolvedObject = nullptr;
  return node;
}

// ---------------------------------------------------------------- arguments

namespace {

// Resolves every argument of the list in turn; types receives a writable
// slot for the object, then one type per argument. False (silently) when
// an argument's type is undefined.
template <typename Select>
bool resolveArguments(CpppAst* list, CpppResolveRequest& request, std::vector<CpppTypeInfo*>& types, Select select) {
  types.assign(1, nullptr);
  if (!list) return true;
  types.reserve(static_cast<size_t>(list->sonCount()) + 1);
  for (int32_t i = 0; i < list->sonCount(); ++i) {
    request.wantFunction = 0;
    CpppTypeInfo* type = list->resolveSon(i, request);
    if (CpppTypeInfo::isUndefined(type)) return false;
    select(i, type, list->son(i));
    types.push_back(type);
  }
  request.wantFunction = 0;
  return true;
}

// The argument named an overloaded function: a parameter of this function
// type at the position binds it (a member pointer to a non-static member
// function or a pointer to a function); true when it did.
bool addressedBy(CpppTypeInfo* function, int32_t index, CpppTypeInfo*& type, CpppAst* argument,
                 CpppResolveRequest& request) {
  CpppAst* parameters = function ? function->argumentTypes() : nullptr;
  if (!parameters || parameters == EMPTY) return false;
  int32_t position = index + (function->isNonStaticMemberFunction() ? 1 : 0);
  if (position >= parameters->sonCount()) return false;
  CpppTypeInfo* declared = parameters->son(position)->asTypeInfo();
  CpppTypeInfo* parameter = declared->stripRefAndQual();
  bool selected = false;
  if (parameter->isMemberPointer() && parameter->baseType->isNonStaticMemberFunction())
    selected = parameter->checkMemberAddress(argument, request, false);
  else if (parameter->isFunctionPointer())
    selected = parameter->checkFunctionAddress(argument, request, false);
  else if (declared->isReference() && parameter->isPlainFunction())
    selected = CpppAddresses::bindReferredFunction(argument, parameter, request);
  // Only a binding counts: a target that takes no function answers true
  // without one.
  if (!selected || argument->semExprType() != parameter) return false;
  type = parameter;
  return true;
}

// Whether an argument names functions (rather than a variable).
bool namesFunction(CpppAst* argument) {
  CpppAst* name = std::string_view(argument->kindName) == "AddrExpr" ? argument->son(1) : argument;
  CpppAst* referred = name->getRefObject();
  CpppObjectInfo* object = referred && referred != EMPTY ? referred->asObjectInfo() : nullptr;
  return object && object->finalSource()->kind == kObjectFunction;
}

}  // namespace

void CpppAst_CallExpr::selectAddressedFunction(CpppObjectInfo* candidates, int32_t index, CpppTypeInfo*& type,
                                               CpppAst* argument, CpppResolveRequest& request) {
  if (!namesFunction(argument)) return;
  bool done = false;
  forEachOverload(candidates, [&](CpppObjectInfo* c) {
    done = addressedBy(calledType(c), index, type, argument, request);
    return !done;
  });
}

namespace {

bool holdsSon(CpppAst* node, CpppAst* son) {
  for (int32_t i = 0; i < node->sonCount(); ++i)
    if (node->son(i) == son) return true;
  return false;
}

// Moves the call's sons into their resolved order: head, the object
// argument unless empty, then the arguments of the parsed list. The object
// as written (original) leaves the member access that held it. A callee
// name that holds only its object and type is freed at once, and so is the
// emptied list of a call the parser made, which holds it alone; a callee
// with parts of its own (a member access, whose object may still be
// evaluated through it) and the list of a call the pass made, which may
// have come from another node that still holds it (an initializer's), are
// freed with the translation; but a member access the object has left,
// which holds only the member's name, goes at once.
void reshape(CpppAst_CallExpr* call, CpppAst* head, CpppAst* original, CpppAst* object) {
  CpppAst* callee = call->son(1);
  CpppAst* list = call->son(2);
  std::vector<CpppAst*> arguments;
  arguments.reserve(static_cast<size_t>(list->sonCount()));
  for (int32_t i = 0; i < list->sonCount(); ++i) arguments.push_back(list->son(i));
  list->clearSons();
  call->clearSons();
  call->addSon(head);
  if (isRealObject(object)) {
    if (isRealObject(original) && original != callee)
      for (int32_t i = 0; i < callee->sonCount(); ++i)
        if (callee->son(i) == original) {
          callee->removeSonAt(i);
          break;
        }
    call->addSon(object);
  }
  call->reserveSons(call->sonCount() + static_cast<int32_t>(arguments.size()), true);
  for (CpppAst* argument : arguments) call->addSon(argument);
  const bool objectLeft = isRealObject(object) && !holdsSon(callee, original) && !holdsSon(callee, object);
  if (callee != head && callee != original && callee != object && !CpppDroppedTrees::releaseAlone(callee) &&
      !(objectLeft && CpppDroppedTrees::releaseMemberAccess(callee, {head, original, object})))
    CpppStatements::orphan(callee);
  const bool ownedList = call->ownsArguments;
  call->ownsArguments = 0;
  if (!ownedList || !CpppDroppedTrees::releaseAlone(list)) CpppStatements::orphan(list);
}

void relinkSons(CpppAst* node) {
  for (int32_t i = 0; i < node->sonCount(); ++i)
    if (!node->son(i)->permanent) node->sonArraySlotFix(i);
}

// An argument that a candidate's reference parameter may bind keeps a
// named constant as its object (the parameter's address is the
// constant's); where the chosen parameter takes a value it still folds.
void markReferenceBoundArguments(CpppAst* list, CpppObjectInfo* candidates) {
  if (!list) return;
  const int32_t count = list->sonCount();
  std::vector<bool> bound(static_cast<size_t>(count), false);
  forEachOverload(candidates, [&](CpppObjectInfo* c) {
    CpppTypeInfo* function = calledType(c);
    CpppAst* parameters = function ? function->argumentTypes() : nullptr;
    if (!parameters || parameters == EMPTY) return true;
    const int32_t first = function->isNonStaticMemberFunction() ? 1 : 0;
    for (int32_t i = 0; i < count && i + first < parameters->sonCount(); ++i) {
      CpppTypeInfo* parameter = parameters->son(i + first)->asTypeInfo();
      if (parameter && parameter->isReference()) bound[static_cast<size_t>(i)] = true;
    }
    return true;
  });
  for (int32_t i = 0; i < count; ++i)
    if (bound[static_cast<size_t>(i)]) list->son(i)->marks().referenceBound = 1;
}

// The arguments resolved for a call of one of the candidates, each
// argument naming a function bound to the overload a parameter asks for;
// false, the call marked, after an undefined argument.
bool resolveCandidateArguments(CpppAst_CallExpr* call, CpppObjectInfo* candidates, std::vector<CpppTypeInfo*>& types,
                               CpppResolveRequest& request) {
  markReferenceBoundArguments(parsedArguments(call), candidates);
  bool resolved = resolveArguments(parsedArguments(call), request, types, [&](int32_t i, CpppTypeInfo*& t, CpppAst* a) {
    call->selectAddressedFunction(candidates, i, t, a, request);
  });
  if (!resolved) call->markSemError();
  return resolved;
}

}  // namespace

// ---------------------------------------------------------------- a named function

namespace {

// The constructors of a class whose generated copy constructor waits for
// its first use (ClassMembers.cpp): a call of one argument may be a copy,
// so the copy constructor is declared and joins the candidates; a call of
// none or of more takes the others, and the class stays without one. (The
// lookup of the constructors' name declares an undeclared default one.)
CpppObjectInfo* withCopyConstructor(CpppAst_CallExpr* call, CpppObjectInfo* candidates) {
  CpppAst_Type_Class* cls = constructedClass(candidates);
  if (!cls || !(cls->undeclaredCopyMembers & CpppAst_Type_Class::kUndeclaredCopy)) return candidates;
  CpppAst* arguments = parsedArguments(call);
  if (!arguments || arguments->sonCount() != 1) return candidates;
  cls->copyConstructorObject();
  CpppObjectInfo* all = cls->memberScope->lookup(candidates->identifier, false, false);
  return all ? all : candidates;
}

// Whether a constructor call's one argument is an object of the
// constructed class or of a class derived from it.
bool fromOwnClass(CpppObjectInfo* candidates, const std::vector<CpppTypeInfo*>& types) {
  CpppAst_Type_Class* cls = constructedClass(candidates);
  if (!cls || types.size() != 2 || !types[1] || CpppTypeInfo::isUndefined(types[1])) return false;
  CpppTypeInfo* given = types[1]->stripRefAndQual();
  return given == cls || (given->isClass() && cls->isBaseClassOf(given));
}

}  // namespace

CpppTypeInfo* CpppAst_CallExpr::matchFunctionCall(CpppResolveRequest& request, CpppObjectInfo* candidates,
                                                  CpppAst* object) {
  candidates = withCopyConstructor(this, candidates);
  std::vector<CpppTypeInfo*> types;
  if (!resolveCandidateArguments(this, candidates, types, request)) return CpppTypes::undefinedType;
  int32_t count = static_cast<int32_t>(types.size()) - 1;
  CpppMatch match;
  CpppObjectInfo* chosen = candidates;
  CpppAst* working = object;
  matchCandidates(match, chosen, count, types.data() + 1, false, working, request);
  // A copy initialisation (C c = a) takes only the converting constructors,
  // their arguments converted without a further user conversion: when an
  // explicit one won, the best of the others is chosen; with none usable
  // the explicit one stays and is refused below.
  if (isExplicitConstructor(chosen) && !(marksIfAny() && marksIfAny()->explicitAllowed)) {
    CpppMatch converting;
    CpppObjectInfo* other = candidates;
    CpppAst* otherWorking = object;
    chooseOverload(this, converting, other, count, types.data() + 1, false, otherWorking, request, true);
    if (other && !converting.unusable() && converting.kind != 6) {
      match = converting;
      chosen = other;
      working = otherWorking;
    }
  }
  // A copy initialisation C c = v has one user conversion of v to C: a
  // converting constructor of C, or a conversion function of v's class
  // whose value C's copy constructor takes. A further one on the way to the
  // parameter would be a second (C c = 5 with only C(const P &) and
  // P(int)). A direct initialisation C c(5) may convert its argument so, as
  // a call does; so may a copy initialisation from a C (or a class derived
  // from C), which chooses among C's constructors as the direct one does
  // (C c = C(1) with C(C &) and C(int) beside an operator int()).
  bool directInit = (marksIfAny() && marksIfAny()->explicitAllowed) || fromOwnClass(candidates, types);
  auto* chosenFunction = chosen && chosen->finalSource()->kind == kObjectFunction
                             ? static_cast<CpppAst_Object_Function*>(chosen->finalSource())
                             : nullptr;
  bool convertedForCopy = chosenFunction && chosenFunction->copyConstructorFlag && !match.throughConstructor();
  bool copyInit = chosen && chosen->constructorFlag && !directInit && request.node &&
                  std::string_view(request.node->kindName) == "InitDeclarator";
  if (copyInit && match.kind == 6 && !convertedForCopy) {
    match.set(10);
    chosen = nullptr;
  }
  // A lone candidate that takes an rvalue by a plain reference is applied:
  // the binding reports it.
  if (match.unusable() && !(match.kind == 8 && chosen)) {
    // No overload takes that many arguments: nothing to match.
    bool anyTakesCount = false;
    int32_t withObject = count + (isRealObject(object) ? 1 : 0);
    forEachOverload(candidates, [&](CpppObjectInfo* c) {
      anyTakesCount = acceptsCount(c, calledType(c)->isNonStaticMemberFunction() ? withObject : count);
      return !anyTakesCount;
    });
    if (anyTakesCount)
      report(request, formatMessage(208, calleeText(son(1))), this);
    else
      report(request, formatMessage(290, unmatchedText(candidates, types, request)), this);
    return CpppTypes::undefinedType;
  }
  if (!chosen) {
    report(request, formatMessage(290, unmatchedText(candidates, types, request)), this);
    return CpppTypes::undefinedType;
  }
  // A generated default constructor that leaves a const member without a
  // value cannot make a declared object. (T() and new T() value-initialise
  // in C++, and stay accepted, unless the member is a reference, which has
  // no value of its own.)
  CpppObjectInfo* unset = CpppConstruction::unsetConstMember(chosen);
  bool declared = request.node && std::string_view(request.node->kindName) == "InitDeclarator" &&
                  request.node->son(1) == this;
  if (unset && (declared || unset->type->isReference())) {
    report(request, formatMessage(352, unset->identifier.text()), this);
    return CpppTypes::undefinedType;
  }
  if (CpppTypeInfo* uncopied = CpppConstruction::uncopiedConstType(chosen)) {
    report(request, formatMessage(351, uncopied->messageText()), this);
    return CpppTypes::undefinedType;
  }
  // C c = v from a value of another type makes a C and copies it into c:
  // the copy may be left out but must be possible, and a copy constructor
  // whose reference is not to const takes no such temporary (C c = 5 with
  // C(int) and C(C &)).
  if (copyInit && count == 1 && chosenFunction && !chosenFunction->copyConstructorFlag) {
    CpppAst_Type_Class* cls = constructedClass(chosen);
    if (cls && cls->isComplete() && !cls->hasConstCopyConstructor()) {
      report(request, formatMessage(253), this);
      return CpppTypes::undefinedType;
    }
  }
  calledObject = chosen;
  if (request.context) request.context->generatedUses.note(chosen);
  CpppAst* head = chosen;
  if (chosen->kind == kObjectVariable) head = CpppStatements::nameOf(chosen, chosen->type, son(1));
  // A static member function called through an object (o.f(), p->f())
  // takes no object argument.
  if (!calledType(chosen)->isNonStaticMemberFunction()) working = CpppSpec::emptyExpr;
  const CpppPosition site = beginPosition();
  reshape(this, head, object, working);
  if (chosenFunction && (chosenFunction->constructorFlag || chosenFunction->isDestructor()) && isRealObject(working))
    setSon(1, CpppConstruction::plainObjectAddress(son(1), request.context));
  warnNarrowedArguments(this, calledType(chosen), request, site);
  addDefaultArguments(chosen, sonCount() - 1, request);
  CpppTypeInfo* type = calledType(chosen);
  if (type->isNonStaticMemberFunction()) match.dropFirstConversion();
  if (match.kind == 6 && match.throughExplicitConstructor()) {
    CpppDiagSink sink = request.error();
    sink.atPosition(beginPosition());
    reportMessage(sink, formatMessage(404)) << endMessage;
    cpppState().translationError = true;
    markSemError();
  }
  std::vector<CpppTypeInfo*> given = givenArgumentTypes(this);
  applyConversions(match, request);
  refuseUncopiedArguments(this, type, given, request);
  // operator delete(p) called by name releases as a delete expression does.
  if (request.context) CpppNewDelete::passToRelease(*request.context, this, this);
  relinkSons(this);
  return type->baseType;
}

void CpppAst_CallExpr::addDefaultArguments(CpppObjectInfo* function, int32_t given, CpppResolveRequest& request) {
  CpppExpressions::appendDefaultArguments(this, 1, function, given, *request.context);
}

void CpppExpressions::appendDefaultArguments(CpppAst* node, int32_t firstSon, CpppObjectInfo* function, int32_t given,
                                             CpppSemContext& context) {
  CpppAst* defaults = function->definition();
  CpppTypeInfo* type = calledType(function);
  CpppAst* parameters = type->argumentTypes();
  if (!defaults || defaults == EMPTY || defaults == CpppSpec::emptyExpr || !parameters || parameters == EMPTY) return;
  int32_t length = parameters->sonCount();
  if (given >= length || length == 0 || parameters->son(length - 1)->asTypeInfo()->kind == kTypeEllipsis) return;
  CpppScope* saved = context.currentScope;
  context.currentScope = function->scope ? function->scope : saved;
  for (int32_t i = given; i < length && i < defaults->sonCount(); ++i) {
    CpppAst* value = defaults->son(i);
    if (value == EMPTY || value == CpppSpec::emptyExpr) break;
    // A default is kept as its initializer list of one value.
    if (std::string_view(value->kindName) == "ExprList" && value->sonCount() == 1) value = value->son(0);
    node->addSon(value->copyTree());
    node->convertSon(i + firstSon, parameters->son(i)->asTypeInfo(), context);
  }
  context.currentScope = saved;
}

// ---------------------------------------------------------------- a class object

CpppTypeInfo* CpppAst_CallExpr::matchObjectCall(CpppResolveRequest& request, CpppTypeInfo* cls, CpppAst*) {
  CpppScope* members = cls->classScope();
  CpppIdent name("operator()");
  CpppObjectInfo* candidates = members ? members->lookupPreferObject(name, false, false) : nullptr;
  std::vector<CpppTypeInfo*> types;
  if (!resolveCandidateArguments(this, candidates, types, request)) return CpppTypes::undefinedType;
  CpppMatch match(10);
  CpppObjectInfo* chosen = candidates;
  CpppAst* working = son(1);
  if (chosen)
    matchCandidates(match, chosen, static_cast<int32_t>(types.size()) - 1, types.data() + 1, false, working, request);
  if (match.kind == 9) {
    report(request, formatMessage(382, name.text()), this);
    return CpppTypes::undefinedType;
  }
  if (!chosen || match.unusable()) {
    report(request, formatMessage(383, name.text()), this);
    return CpppTypes::undefinedType;
  }
  calledObject = chosen;
  if (request.context) request.context->generatedUses.note(chosen);
  // The callee object becomes the object argument.
  CpppAst* callee = son(1);
  if (working == callee) working = thisArgument(callee, request);
  reshape(this, chosen, callee, working);
  addDefaultArguments(chosen, sonCount() - 1, request);
  CpppTypeInfo* type = calledType(chosen);
  if (type->isNonStaticMemberFunction()) match.dropFirstConversion();
  std::vector<CpppTypeInfo*> given = givenArgumentTypes(this);
  applyConversions(match, request);
  refuseUncopiedArguments(this, type, given, request);
  relinkSons(this);
  return type->baseType;
}

// ---------------------------------------------------------------- a function-valued expression

CpppTypeInfo* CpppAst_CallExpr::matchExpressionCall(CpppResolveRequest& request, CpppTypeInfo* function,
                                                    CpppAst* object) {
  std::vector<CpppTypeInfo*> types;
  bool resolved = resolveArguments(parsedArguments(this), request, types, [&](int32_t i, CpppTypeInfo*& t, CpppAst* a) {
    if (namesFunction(a)) addressedBy(function, i, t, a, request);
  });
  if (!resolved) {
    markSemError();
    return CpppTypes::undefinedType;
  }
  CpppMatch match;
  CpppAst* working = object;
  matchFunctionType(match, function, static_cast<int32_t>(types.size()) - 1, types.data() + 1, working, request);
  if (match.unusable()) {
    report(request, formatMessage(291), this);
    return CpppTypes::undefinedType;
  }
  reshape(this, son(1), object, working);
  if (function->isNonStaticMemberFunction()) match.dropFirstConversion();
  std::vector<CpppTypeInfo*> given = givenArgumentTypes(this);
  applyConversions(match, request);
  refuseUncopiedArguments(this, function, given, request);
  relinkSons(this);
  return function->baseType;
}
