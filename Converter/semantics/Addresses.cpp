// Address-of checks and the lowering of member pointers. A pointer (or
// member pointer) target initialised or assigned from a function name
// chooses the overload whose type it points to and binds the name to it
// (checkFunctionAddress, checkMemberAddress). C has no member pointers: a
// member-pointer value becomes a "_ptom" temporary with one of its fields
// "_offset", "_vidx", "_pmeth" set (lowerMemberPointer), and a data
// member's address an "Offsetof" expression (memberAddressValue).
//
// The overload walk visits the chain of one identifier in one scope once,
// so the checks are linear in the number of overloads.
#include "Converter/semantics/Addresses.h"

#include <vector>

#include "Converter/frontend/NodeCast.h"
#include "Converter/frontend/ParserNodes.h"
#include "Converter/semantics/Construction.h"
#include "Converter/semantics/Expressions.h"
#include "Converter/semantics/Objects.h"
#include "Converter/semantics/PrimitiveTypes.h"
#include "Converter/semantics/ResolveRequest.h"
#include "Converter/semantics/Scope.h"
#include "Converter/semantics/SemContext.h"
#include "Converter/semantics/Statements.h"
#include "Converter/semantics/TypeInfo.h"

using CpppExpressions::report;

namespace {

// The parameters of a function type as text, without the implicit this of
// a non-static member function.
std::string parameterText(CpppTypeInfo* function) {
  CpppAst* arguments = function->argumentTypes();
  std::string text = "(";
  int32_t from = function->isNonStaticMemberFunction() ? 1 : 0;
  for (int32_t i = from; arguments && arguments != EMPTY && i < arguments->sonCount(); ++i) {
    if (i > from) text += ",";
    CpppTypeInfo* type = arguments->son(i)->asTypeInfo();
    text += type ? type->typeText() : "";
  }
  return text + ")";
}

// The name node of an address expression: its operand, or the expression.
CpppAst* nameNodeOf(CpppAst* expression) {
  return std::string_view(expression->kindName) == "AddrExpr" ? expression->son(1) : expression;
}

CpppObjectInfo* referredObject(CpppAst* name) {
  CpppAst* referred = name->getRefObject();
  return referred && referred != EMPTY ? referred->asObjectInfo() : nullptr;
}

// How the walk over an overload chain ended.
struct Walk {
  CpppObjectInfo* candidate = nullptr;  // the first member that fits
  bool endedOnFunction = true;          // no member of another kind was met
};

// Walks the chain of the identifier in its scope: a member whose type is
// not accepted ends it without candidate; the first that fits is taken.
template <typename Accepts, typename Fits>
Walk walkChain(CpppObjectInfo* first, Accepts accepts, Fits fits) {
  Walk walk;
  for (CpppObjectInfo* c = first; c; c = c->next) {
    CpppTypeInfo* type = c->finalSource()->type;
    type = type ? type->stripRefAndQual() : CpppTypes::undefinedType;
    if (!accepts(type)) {
      walk.endedOnFunction = false;
      return walk;
    }
    if (fits(type)) {
      walk.candidate = c;
      return walk;
    }
    if (!c->next || c->next->scope != c->scope || c->next->identifier != c->identifier) break;
  }
  return walk;
}

// Binds the name to the chosen overload; the expression takes the target
// type, and a name inside an address-of the function's own type.
void bind(CpppAst* expression, CpppAst* name, CpppObjectInfo* chosen, CpppTypeInfo* target) {
  CpppTypeInfo* nameType = name == expression ? target : chosen->finalSource()->type;
  if (auto* simple = dynamic_cast<CpppAst_SimpleName*>(name)) {
    simple->setRefObject(chosen);
    if (simple->boundTypeOf()) simple->extras().boundType = nameType;
    for (int32_t i = 0; i < simple->sonCount(); ++i)
      if (simple->son(i)->asTypeInfo()) simple->setSon(i, nameType);
  } else {
    name->setRefObject(chosen);
  }
  name->semSetType(nameType);
  expression->semSetType(target);
}

// Whether the current scope reaches the member as a qualified name would:
// the two answers of the access slots (naming class, through a base).
void accessOf(CpppObjectInfo* member, CpppTypeInfo* type, CpppResolveRequest& request, int& naming, int& base) {
  auto* probe = new CpppAst_SimpleName(member->identifier, member, type);
  CpppScope* owner = member->finalSource()->scope;
  naming = probe->accessFromNamingClass(owner, request.scope, nullptr);
  base = probe->accessibleThroughABaseClass(owner, request.scope, nullptr);
  CpppAst::deleteNode(probe);
}

bool blocked(int mark) { return mark == 1 || mark == 2; }

}  // namespace

namespace CpppAddresses {

std::string functionText(CpppTypeInfo* pointer, const std::string& name, bool named) {
  CpppTypeInfo* function = pointer->stripRefAndQual()->baseType->stripRefAndQual();
  std::string result = function->baseType ? function->baseType->typeText() : "";
  return named ? result + " " + name + parameterText(function) : pointer->stripRefAndQual()->messageText();
}

std::string memberText(CpppObjectInfo* member, bool withReturnType, bool nameInPlace) {
  std::string text = CpppAst::memberSignatureText(member, false, nameInPlace);
  CpppTypeInfo* type = member->type;
  if (withReturnType && type && type->isFunction()) text = type->baseType->typeText() + " " + text;
  return text;
}

std::string qualifiedMemberText(CpppObjectInfo* member) {
  CpppObjectInfo* declared = member->finalSource();
  CpppTypeInfo* owner = declared->scope ? declared->scope->owner : nullptr;
  std::string cls = owner ? owner->typeText() : (declared->scope ? declared->scope->name.text() : "");
  if (cls.rfind("class ", 0) == 0) cls.erase(0, 6);
  return cls + "::" + declared->identifier.text();
}

}  // namespace CpppAddresses

using namespace CpppAddresses;

// ---------------------------------------------------------------- pointers to functions

bool CpppAst_Type_Pointer::checkFunctionAddress(CpppAst* expression, CpppResolveRequest& request, bool reportFlag) {
  CpppTypeInfo* target = stripRefAndQual();
  CpppTypeInfo* pointee = baseType->stripRefAndQual();
  if (!pointee->isPlainFunction()) return true;
  CpppTypeInfo* source = expression->semExprType();
  if (CpppTypeInfo::isUndefined(source)) return false;
  source = source->stripRefAndQual();
  if (!source->isFunctionPointer() && !source->isFunctionWithoutThis()) return false;
  if (source->isFunctionWithoutThis()) source = source->pointerTo(request.context, expression);
  CpppAst* name = nameNodeOf(expression);
  CpppObjectInfo* object = referredObject(name);
  auto mismatch = [&]() {
    report(request, formatMessage(300, functionText(source, "", false), functionText(target, "", false)), expression);
    expression->semSetType(CpppTypes::undefinedType);
    return false;
  };
  if (object) {
    Walk walk = walkChain(
        object, [](CpppTypeInfo* t) { return t->isPlainFunction() || t->isStaticMemberFunction(); },
        [&](CpppTypeInfo* t) { return pointee->typeFunctionMatch(t); });
    if (walk.endedOnFunction) {
      if (walk.candidate) {
        bind(expression, name, walk.candidate, target);
        return true;
      }
      if (!reportFlag) return true;
      report(request, formatMessage(257, "function", functionText(target, object->identifier.text(), true)),
             expression);
      expression->semSetType(CpppTypes::undefinedType);
      return false;
    }
  }
  // A variable (or no name): its pointee must be the target's.
  if (pointee->typeFunctionMatch(source->baseType->stripRefAndQual()) || !reportFlag) return true;
  return mismatch();
}

bool CpppAddresses::designatesFunction(CpppAst* expression) {
  std::vector<CpppAst*> pending{expression};
  while (!pending.empty()) {
    CpppAst* node = pending.back();
    pending.pop_back();
    if (auto* cast = cpppNodeAs<CpppAst_BuiltinCast>(node); cast && cast->implicitCast) {
      pending.push_back(cast->son(1));
      continue;
    }
    if (node->kindName.code() == kKind_IfThenExpr) {
      // Each branch under the conversion to the conditional's type.
      for (int32_t i = 2; i <= 3; ++i) {
        CpppAst* branch = node->son(i);
        if (cpppNodeAs<CpppAst_Cast>(branch)) branch = branch->son(1);
        pending.push_back(branch);
      }
      continue;
    }
    CpppTypeInfo* type = node->semExprType();
    if (type && !CpppTypeInfo::isUndefined(type) && type->stripRefAndQual()->isPlainFunction()) continue;
    // A function, or a reference to one (read as its pointer).
    CpppObjectInfo* object = referredObject(node);
    CpppObjectInfo* source = object ? object->finalSource() : nullptr;
    if (!source) return false;
    if (source->kind == kObjectFunction) continue;
    if (!source->type || !source->type->isReference() ||
        !source->type->removeReference()->removeQualifier()->isPlainFunction())
      return false;
  }
  return true;
}

bool CpppAddresses::isFunctionAddress(CpppAst* expression) {
  CpppTypeInfo* type = expression->semExprType();
  return type && !CpppTypeInfo::isUndefined(type) && type->stripRefAndQual()->isFunctionPointer() &&
         designatesFunction(expression);
}

bool CpppAddresses::bindsFunction(CpppTypeInfo* reference, CpppAst* value) {
  return reference->isReference() && reference->removeReference()->removeQualifier()->isPlainFunction() &&
         designatesFunction(value);
}

bool CpppAddresses::bindReferredFunction(CpppAst* expression, CpppTypeInfo* function, CpppResolveRequest&) {
  CpppObjectInfo* object = referredObject(expression);
  if (!object || object->finalSource()->kind != kObjectFunction) return false;
  Walk walk = walkChain(
      object, [](CpppTypeInfo* t) { return t->isPlainFunction() || t->isStaticMemberFunction(); },
      [&](CpppTypeInfo* t) { return function->typeFunctionMatch(t); });
  if (!walk.candidate) return false;
  bind(expression, expression, walk.candidate, walk.candidate->finalSource()->type);
  return true;
}

// ---------------------------------------------------------------- member pointers

bool CpppAst_Type_MemberPointer::checkMemberAddress(CpppAst* expression, CpppResolveRequest& request,
                                                    bool reportFlag) {
  CpppTypeInfo* target = stripRefAndQual();
  CpppTypeInfo* pointee = baseType->stripRefAndQual();
  CpppTypeInfo* source = expression->semExprType();
  if (CpppTypeInfo::isUndefined(source)) return false;
  source = source->stripRefAndQual();
  if (!source->isMemberPointer()) return false;
  auto mismatch = [&]() {
    report(request, formatMessage(300, source->messageText(), target->messageText()), expression);
    expression->semSetType(CpppTypes::undefinedType);
    return false;
  };
  // A data member's pointer takes a member of its type, with no qualifier
  // dropped (an int S::* writes no const member, reads no char one).
  if (!pointee->isNonStaticMemberFunction()) {
    CpppTypeInfo* owner = source->memberClass();
    bool related = owner == cls || owner->isBaseClassOf(cls);
    if ((related && pointeeConversion(source->baseType) != 10) || !reportFlag) return true;
    return mismatch();
  }
  CpppAst* name = nameNodeOf(expression);
  CpppObjectInfo* object = referredObject(name);
  if (object) {
    Walk walk = walkChain(
        object, [](CpppTypeInfo* t) { return t->isNonStaticMemberFunction(); },
        [&](CpppTypeInfo* t) { return pointee->matchMemberFunctionType(t); });
    if (walk.endedOnFunction && walk.candidate) {
      bind(expression, name, walk.candidate, target);
      int naming = 0, base = 0;
      accessOf(walk.candidate, pointee, request, naming, base);
      if (blocked(naming) && (base == 1 || (base == 2 && reportFlag)))
        report(request, formatMessage(202, "member", memberText(walk.candidate, false, false)), expression);
      return true;
    }
    if (walk.endedOnFunction) {
      if (!reportFlag) return true;
      report(request, formatMessage(257, "method", functionText(target, object->identifier.text(), true)),
             expression);
      expression->semSetType(CpppTypes::undefinedType);
      return false;
    }
  }
  if (pointee->matchMemberFunctionType(source->baseType->stripRefAndQual()) || !reportFlag) return true;
  return mismatch();
}

CpppAst* CpppAst_Type_MemberPointer::memberAddressValue(CpppObjectInfo* member, CpppResolveRequest& request) {
  CpppObjectInfo* declared = member->finalSource();
  CpppTypeInfo* owner = declared->scope ? declared->scope->owner : nullptr;
  auto* name = new CpppAst_SimpleName(member->identifier, member, member->type);
  name->semSetType(member->type);
  auto* offset = new CpppAst_Offsetof();
  offset->addSon2(owner ? static_cast<CpppAst*>(owner) : CpppSpec::emptyExpr, name);
  offset->setPositionFrom(request.node);
  offset->semSetType(CpppTypes::intType);
  int naming = 0, base = 0;
  accessOf(member, member->type, request, naming, base);
  // The expression that asked is marked, not the (shared) type.
  if (blocked(naming) && blocked(base))
    report(request, formatMessage(202, "member", qualifiedMemberText(member)), request.node);
  return offset;
}

CpppAst* CpppAst_Type_MemberPointer::lowerMemberPointer(CpppAst* expression, CpppRefList& statements,
                                                        CpppResolveRequest& request) {
  using namespace CpppStatements;
  CpppSemContext& context = *request.context;
  CpppIdent ptom("_ptom");
  CpppScope* file = request.scope ? request.scope->fileScope() : nullptr;
  CpppTypeInfo* record = file ? file->lookupType(ptom, true) : CpppTypes::undefinedType;
  if (CpppTypeInfo::isUndefined(record)) record = recordType;
  CpppAst* declaration = nullptr;
  CpppObjectInfo* temporary = makeTemporary(context, record, declaration);
  statements.append(declaration);
  // _3temp_N._ptom(): the record's constructor.
  auto* member = new CpppAst_MemRefExpr(CpppExpressions::operatorNode("."), nameOf(temporary, record, expression),
                                        CpppConstruction::constructorNameOf(record, expression));
  member->setPositionFrom(expression);
  auto* call = new CpppAst_CallExpr(CpppExpressions::operatorNode("()"), member, new CpppAst_ExprList());
  call->setPositionFrom(expression);
  CpppResolveRequest construction(call, request);
  CpppAst* constructed = call->semExprResolve(construction);
  statements.append(wrapped(constructed && constructed != EMPTY ? constructed : call, expression));

  CpppObjectInfo* object = referredObject(nameNodeOf(expression));
  while (object && object->kind == kObjectInherited && object->originalObject()) object = object->originalObject();
  // The null constant: the record as its constructor left it.
  if (!object) return CpppExpressions::isNullMemberPointer(expression) ? nameOf(temporary, this, expression)
                                                                       : CpppSpec::emptyExpr;
  // _3temp_N.field = value
  auto assign = [&](const char* field, CpppAst* value) {
    CpppScope* members = record->classScope();
    CpppObjectInfo* fieldObject = members ? members->lookupPreferObject(CpppIdent(field), false, false) : nullptr;
    CpppTypeInfo* fieldType = fieldObject ? fieldObject->type : value->semExprType();
    CpppAst* fieldName = fieldObject ? nameOf(fieldObject, fieldType, expression)
                                     : static_cast<CpppAst*>(new CpppAst_SimpleName(CpppIdent(field)));
    auto* target = new CpppAst_MemRefExpr(CpppExpressions::operatorNode("."), nameOf(temporary, record, expression),
                                          fieldName);
    target->setPositionFrom(expression);
    target->semSetType(fieldType);
    statements.append(wrapped(store(target, value, fieldType), expression));
  };
  auto* function = object->kind == kObjectFunction ? static_cast<CpppAst_Object_Function*>(object) : nullptr;
  if (object->isDataMember()) {
    assign("_offset", memberAddressValue(object, request));
  } else if (function && function->type && function->type->isNonStaticMemberFunction()) {
    if (function->virtualSpec() == CpppSpec::specVirtual) {
      auto* index = new CpppAst_Integer(function->virtualIndex);
      CpppResolveRequest literal(index, request);
      index->semExprResolve(literal);
      assign("_vidx", index);
    } else {
      // The function's address by its object: a copy of the written
      // `&C::operator=` would write the operator's spelling, not its C name.
      auto* address = new CpppAst_AddrExpr(CpppExpressions::operatorNode("&"), nameOf(function, function->type, expression));
      address->setPositionFrom(expression);
      address->semSetType(expression->semExprType());
      assign("_pmeth", address);
    }
  }
  return nameOf(temporary, this, expression);
}
