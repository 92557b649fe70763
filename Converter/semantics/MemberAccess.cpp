// Member access: object "." member and pointer "->" member. The object is
// resolved first (a class object's operator-> applied until a plain pointer
// results), then the member name is resolved in the object's class scope
// alone, so a name the class lacks is undefined even when an enclosing
// scope declares it; then the access from the object's class is checked.
//
// A chain a.b.c... nests through son 1: the protocol's left-spine walk
// resolves it from the innermost access outwards, so each access here meets
// an object that is already typed and the chain takes the stack of one.
#include <string>
#include <unordered_set>

#include "Converter/frontend/ParserNodes.h"
#include "Converter/semantics/Expressions.h"
#include "Converter/semantics/Objects.h"
#include "Converter/semantics/PrimitiveTypes.h"
#include "Converter/semantics/ResolveRequest.h"
#include "Converter/semantics/Scope.h"
#include "Converter/semantics/SemContext.h"
#include "Converter/semantics/TypeInfo.h"

using CpppExpressions::report;
using CpppExpressions::typedUndefined;

namespace {

std::string memberText(CpppAst* member) { return CpppExpressions::writtenName(member); }

bool isQualName(CpppAst* node) { return std::string_view(node->kindName) == "QualName"; }

// The pointee class of a pointer type (references and qualifiers of the
// pointer removed), with its constness; null when it is no pointer to a
// class or union.
CpppTypeInfo* pointeeClass(CpppTypeInfo* type, bool& isConst) {
  if (CpppTypeInfo::isUndefined(type)) return nullptr;
  CpppTypeInfo* plain = type->stripRefAndQual();
  if (plain->basicKind() != kTypePointer) return nullptr;
  CpppTypeInfo* pointee = plain->baseType;
  if (CpppTypeInfo::isUndefined(pointee)) return nullptr;
  isConst = pointee->isConst();
  CpppTypeInfo* cls = pointee->stripRefAndQual();
  return cls->isClassOrUnion() ? cls : nullptr;
}

// Both access words of every candidate of the member name the same, so
// that a call checks the overload it chose (the call reports 202).
void settleCandidateWords(CpppAst* member) {
  CpppAst* ref = member->getRefObject();
  CpppObjectInfo* first = ref ? ref->asObjectInfo() : nullptr;
  for (CpppObjectInfo* c = first; c; c = c->next) {
    c->useFlags[5] = static_cast<uint8_t>(c->objectWord);
    if (!c->next || c->next->scope != c->scope || c->next->identifier != first->identifier) break;
  }
}

// Steps 2 to 4 of an access once the object's class is known: the member's
// type in that class, the const-result flag, the access check.
CpppAst* finishAccess(CpppAst_MemPtrExpr* node, CpppTypeInfo* cls, bool constObject, CpppResolveRequest& request) {
  CpppAst* member = node->son(2);
  if (isQualName(member)) static_cast<CpppAst_QualName*>(member)->qualFlag = 1;
  CpppTypeInfo* type = node->memberAccessType(cls, request);
  // A reference member refers to an object of its own: a const object
  // does not make it const.
  if (constObject && !(type && type->isReference())) node->marks().constAccess = 1;
  if (node->semError || CpppTypeInfo::isUndefined(type)) return typedUndefined(node);
  if (!node->checkMemberAccess(cls, request)) return typedUndefined(node);
  // A non-static member function reached through an object can only be
  // called (`o.f;' and `(p->f, 1)' are refused, as C++ does).
  bool callee = node->marksIfAny() && node->marksIfAny()->calleeMark;
  CpppAst* referred = member->getRefObject();
  CpppObjectInfo* named = referred && referred != EMPTY ? referred->asObjectInfo() : nullptr;
  if (named) named = named->finalSource();
  bool memberFunction = named && named->kind == kObjectFunction && named->type &&
                        named->type->isNonStaticMemberFunction();
  if (memberFunction && !request.wantFunction && !callee) {
    report(request, formatMessage(318), node);
    return typedUndefined(node);
  }
  node->semSetType(type);
  return node;
}

}  // namespace

// ---------------------------------------------------------------- pointer -> member

CpppAst* CpppAst_MemPtrExpr::semExprResolve(CpppResolveRequest& request) {
  uint8_t wantFunction = request.wantFunction;
  request.wantFunction = 0;
  CpppTypeInfo* type = resolveSon(1, request);
  // A class object with operator-> stands for the pointer that the
  // operator returns; a class met twice would loop for ever.
  std::unordered_set<CpppTypeInfo*> seen;
  while (!CpppTypeInfo::isUndefined(type) && !type->stripRefAndQual()->isPointer()) {
    CpppTypeInfo* plain = type->stripRefAndQual();
    CpppScope* members = plain->isClassOrUnion() ? plain->classScope() : nullptr;
    CpppIdent arrow = son(0)->getIdentifier();
    if (!members || !members->lookup(arrow, true, false) || !seen.insert(plain).second) break;
    auto* callee = new CpppAst_MemRefExpr(CpppExpressions::operatorNode("."), son(1), new CpppAst_OperatorName(arrow));
    callee->setPositionFrom(this);
    auto* call = new CpppAst_CallExpr(CpppExpressions::operatorNode("()"), callee, new CpppAst_ExprList());
    call->setPositionFrom(this);
    setSon(1, call);
    type = resolveSon(1, request);
  }
  request.wantFunction = wantFunction;
  if (CpppTypeInfo::isUndefined(type)) {
    markSemError();
    return typedUndefined(this);
  }
  bool constObject = false;
  CpppTypeInfo* cls = pointeeClass(type, constObject);
  if (!cls) {
    report(request, formatMessage(298, memberText(son(2))), this);
    return typedUndefined(this);
  }
  return finishAccess(this, cls, constObject, request);
}

// ---------------------------------------------------------------- object . member

CpppAst* CpppAst_MemRefExpr::semExprResolve(CpppResolveRequest& request) {
  uint8_t wantFunction = request.wantFunction;
  request.wantFunction = 0;
  CpppTypeInfo* type = resolveSon(1, request);
  request.wantFunction = wantFunction;
  if (CpppTypeInfo::isUndefined(type)) {
    markSemError();
    return typedUndefined(this);
  }
  // A const object that is no reference keeps its const (removeReference
  // would take it off with the qualifier around the class).
  CpppTypeInfo* object = type->isReference() ? type->removeReference() : type;
  CpppTypeInfo* cls = object->stripRefAndQual();
  if (!cls->isClassOrUnion()) {
    report(request, formatMessage(297, memberText(son(2))), this);
    return typedUndefined(this);
  }
  return finishAccess(this, cls, object->isConst(), request);
}

// ---------------------------------------------------------------- member type

CpppTypeInfo* CpppAst_MemPtrExpr::memberAccessType(CpppTypeInfo* objectType, CpppResolveRequest& request) {
  if (!objectType->isClassOrUnion()) {
    report(request, formatMessage(298, memberText(son(2))), this);
    return CpppTypes::undefinedType;
  }
  CpppScope* members = objectType->classScope();
  if (!members) {
    report(request, formatMessage(385), this);
    return CpppTypes::undefinedType;
  }
  // Only the class's own members (inherited ones included) are found.
  CpppTypeInfo* type = resolveSonInScope(this, 2, request, members);
  if (son(2)->semError) markSemError();
  // The access stands for its member (a call then knows what it calls),
  // also when the member name came typed, as an implicit access's does.
  CpppAst* member = son(2)->getRefObject();
  request.resolvedObject = member && member != EMPTY ? member->asObjectInfo() : nullptr;
  return type;
}

// ---------------------------------------------------------------- access

bool CpppAst_MemPtrExpr::checkMemberAccess(CpppTypeInfo* objectClass, CpppResolveRequest& request) {
  CpppAst* member = son(2);
  if (semError || member->semError || !member->getRefObject()) return !semError;
  if (isQualName(member)) {
    auto* qualified = static_cast<CpppAst_QualName*>(member);
    CpppTypeInfo* qualifier = qualified->qualifierType;
    if (qualifier && !CpppTypeInfo::isUndefined(qualifier) && qualifier != objectClass &&
        !(qualifier->isBaseClassOf(objectClass) && objectClass->baseIsAccessible(qualifier, request.scope))) {
      report(request, formatMessage(299, objectClass->messageText(), qualifier->messageText()), this);
      member->markNotAccessible();
      return false;
    }
  }
  // The member itself, named from the object's class (or the qualifier's).
  bool callee = marksIfAny() && marksIfAny()->calleeMark;
  CpppScope* naming = objectClass->classScope();
  int answer = member->accessFromNamingClass(naming, request.scope, objectClass);
  bool blocked = false;
  if (answer == 1 || answer == 2) blocked = member->accessibleThroughABaseClass(naming, request.scope, objectClass) != 0;
  if (callee) {
    settleCandidateWords(isQualName(member) ? member->son(1) : member);
    return true;
  }
  if (!blocked) return true;
  CpppAst* ref = member->getRefObject();
  report(request, formatMessage(202, "member", memberSignatureText(ref->asObjectInfo(), false, false)), this);
  return false;
}

// ---------------------------------------------------------------- small slots

// A data member of a class rvalue (the value a function returns) is an
// rvalue, as in C++; a reference member or a static one names an object
// all the same.
bool CpppAst_MemPtrExpr::isLvalue() {
  CpppTypeInfo* type = semExprType();
  if (CpppTypeInfo::isUndefined(type) || type->stripRefAndQual()->isArray()) return false;
  if (type->isReference() || son(1)->isLvalue()) return true;
  CpppTypeInfo* object = son(1)->semExprType();
  if (CpppTypeInfo::isUndefined(object) || !object->stripRefAndQual()->isClassOrUnion()) return true;
  CpppAst* ref = son(2)->getRefObject();
  CpppObjectInfo* member = ref ? ref->asObjectInfo() : nullptr;
  return member && member->isStaticDataMember();
}

bool CpppAst_MemPtrExpr::isQualified() { return isQualName(son(2)); }
