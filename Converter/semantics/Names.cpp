// Names: the lookup slots of the name nodes (which type, object or scope a
// name denotes, access from a naming class) and the resolution of names in
// expressions: simple names, qualified names X::m and root-qualified names
// ::m, with the checks that tie names to scopes (undefined names, names
// that are no values, members used without an object, local variables
// seen from local classes) and the text by which messages name a member.
#include <algorithm>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>

#include "Converter/frontend/ParserNodes.h"
#include "Converter/semantics/Expressions.h"
#include "Converter/semantics/Objects.h"
#include "Converter/semantics/PrimitiveTypes.h"
#include "Converter/semantics/ResolveRequest.h"
#include "Converter/semantics/Scope.h"
#include "Converter/semantics/SemContext.h"
#include "Converter/semantics/Translation.h"

using CpppExpressions::report;

namespace {

CpppObjectInfo* declaredMember(CpppObjectInfo* object) {
  while (object && object->kind == kObjectInherited && object->originalObject()) object = object->originalObject();
  return object;
}

// The function type that owns the nearest non-block scope, when it is a
// function scope; a definition's parameter scope (where a constructor's
// initializers are read) stands for its function's.
CpppTypeInfo* enclosingFunctionType(CpppScope* scope) {
  CpppScope* s = scope ? scope->accessScope() : nullptr;
  return s && s->kind == kScopeFunction ? s->owner : nullptr;
}

bool inNonStaticMember(CpppScope* scope) {
  CpppTypeInfo* owner = enclosingFunctionType(scope);
  return owner && owner->kind == kTypeMemberFunction;
}

// The class scope of the non-static member function the scope lies in.
CpppScope* memberFunctionClass(CpppScope* scope) {
  if (!inNonStaticMember(scope)) return nullptr;
  return scope->accessScope()->parent;
}

CpppAst* accessOf(CpppObjectInfo* object) { return object->access ? object->access : CpppSpec::protectNone; }

// The path access p combined with the member access m.
CpppAst* combineAccess(CpppAst* path, CpppAst* member) {
  using namespace CpppSpec;
  if (member == protectNoAccess || path == protectNoAccess) return member;
  if (member == protectPrivate) return protectNoAccess;
  if (member == protectProtected && (path == protectPublic || path == protectProtected)) return protectProtected;
  return path;
}

// Whether the class `inner` is declared inside cls, at any depth (a nested
// class, or a local class of one of its member functions): it is then a
// member of cls and reaches what cls's members reach, as C++ (and g++ in
// its C++98 mode) has it.
bool enclosedBy(CpppTypeInfo* inner, CpppTypeInfo* cls) {
  CpppScope* scope = inner ? inner->classScope() : nullptr;
  for (scope = scope ? scope->parent : nullptr; scope; scope = scope->parent)
    if (CpppScope::isClassScope(scope) && scope->owner == cls) return true;
  return false;
}

// Whether the current scope has special access to class cls: members and
// friends of cls, and classes declared inside it, reach every member;
// derived classes reach the members that are neither private nor no
// access.
bool specialAccess(CpppScope* current, CpppTypeInfo* cls, CpppAst* memberAccess) {
  CpppScope* s = current ? current->accessScope() : nullptr;
  if (!s || !cls) return false;
  if (s->kind == kScopeFunction && s->functionObject) {
    CpppObjectInfo* fn = s->functionObject;
    CpppTypeInfo* owner = CpppScope::isClassScope(fn->scope) ? fn->scope->owner : nullptr;
    if (owner == cls || cls->hasFriendFunction(fn) || enclosedBy(owner, cls)) return true;
    return owner && cls->isBaseClassOf(owner) && memberAccess != CpppSpec::protectNoAccess &&
           memberAccess != CpppSpec::protectPrivate;
  }
  if (CpppScope::isClassScope(s)) {
    if (s->owner == cls || cls->hasFriendClass(s->owner) || enclosedBy(s->owner, cls)) return true;
    return s->owner && cls->isBaseClassOf(s->owner) && memberAccess != CpppSpec::protectNoAccess &&
           memberAccess != CpppSpec::protectPrivate;
  }
  return false;
}

// The access of the class name that qualifies a member: a class declared
// outside every class has no access of its own and counts as public.
CpppAst* qualifierAccess(CpppScope* scope, CpppAst* qualifier) {
  auto* name = dynamic_cast<CpppAst_SimpleName*>(qualifier);
  CpppObjectInfo* object = name && scope ? scope->lookupPreferObject(name->identifier, true, false) : nullptr;
  CpppAst* access = object ? accessOf(object) : CpppSpec::protectNone;
  return access == CpppSpec::protectNone ? CpppSpec::protectPublic : access;
}

// The access a member found through a qualified lookup has when named
// through the qualifying class from the current scope. A scope with special
// access to the class reaches every member that the class itself can
// reach (its own private members included); only a member that is no
// access in the class stays out of reach.
CpppAst* qualifiedAccess(CpppScope* current, CpppTypeInfo* cls, CpppAst* pathAccess, CpppObjectInfo* member) {
  CpppAst* m = accessOf(member);
  if (m == CpppSpec::protectNone) return CpppSpec::protectPublic;
  if (specialAccess(current, cls, m)) return m == CpppSpec::protectNoAccess ? m : CpppSpec::protectPublic;
  return combineAccess(pathAccess, m);
}

CpppAst_SimpleName* simpleNameOf(CpppAst* node) { return dynamic_cast<CpppAst_SimpleName*>(node); }

}  // namespace

// ---------------------------------------------------------------- lookup slots

bool CpppAst_SimpleName::lookupIn(CpppScope* scope, bool outer) {
  if (!scope) return false;
  CpppObjectInfo* object = scope->lookupPreferObject(identifier, outer, false);
  refObject = object;
  return object != nullptr;
}

CpppTypeInfo* CpppAst_SimpleName::semTypeId(CpppScope* scope, bool) {
  if (error || !scope) return CpppTypes::undefinedType;
  return scope->lookupType(identifier, true);
}

void CpppAst_SimpleName::semLookupName(CpppScope* scope, CpppSemContext&, bool outerLookup, bool) {
  if (error) return;
  if (lookupIn(scope, outerLookup)) {
    CpppObjectInfo* object = refObject->asObjectInfo();
    object->qualProtection(object->access);
  }
}

CpppTypeInfo* CpppAst_QualName::semTypeId(CpppScope* scope, bool inRootScope) {
  if (error) return CpppTypes::undefinedType;
  lookupScope = scope;
  CpppTypeInfo* qualifier = son(0)->semTypeId(scope, inRootScope);
  CpppScope* members = CpppTypeInfo::isUndefined(qualifier) ? nullptr : qualifier->classScope();
  if (!members) return CpppTypes::undefinedType;
  if (auto* name = simpleNameOf(son(1))) return members->lookupType(name->identifier, false);
  return son(1)->semTypeId(members, false);
}

CpppScope* CpppAst_QualName::semScopeOf(CpppScope* scope) {
  if (error) return nullptr;
  CpppTypeInfo* qualifier = son(0)->semTypeId(scope, false);
  CpppScope* members = CpppTypeInfo::isUndefined(qualifier) ? nullptr : qualifier->classScope();
  return members ? son(1)->semScopeOf(members) : nullptr;
}

CpppScope* CpppAst_QualName::semQualScope() {
  if (error) return nullptr;
  CpppTypeInfo* qualifier = qualifierType;
  if (!qualifier && lookupScope) qualifier = son(0)->semTypeId(lookupScope, false);
  return CpppTypeInfo::isUndefined(qualifier) ? nullptr : qualifier->classScope();
}

void CpppAst_QualName::semLookupName(CpppScope* scope, CpppSemContext& context, bool, bool check) {
  if (error || !scope) return;
  CpppTypeInfo* qualifier = son(0)->semTypeId(scope, false);
  CpppScope* members = CpppTypeInfo::isUndefined(qualifier) ? nullptr : qualifier->classScope();
  auto* name = simpleNameOf(son(1));
  if (!members || !name || !name->lookupIn(members, false)) return;
  CpppObjectInfo* member = name->refObject->asObjectInfo();
  // Access is the current scope's, wherever the lookup started (a
  // root-qualified name starts it from the root).
  CpppScope* current = context.currentScope ? context.currentScope : scope;
  CpppAst* access = qualifiedAccess(current, qualifier, qualifierAccess(scope, son(0)), member);
  if (!check) {
    member->qualProtection(access);
    return;
  }
  if (access == CpppSpec::protectPublic) return;
  std::ostringstream printed;
  printName(printed);
  context.report(this, formatMessage(202, "type", printed.str()));
}

CpppTypeInfo* CpppAst_RootQualName::semTypeId(CpppScope* scope, bool) {
  if (error || !scope) return CpppTypes::undefinedType;
  return son(0)->semTypeId(scope->fileScope(), true);
}

CpppScope* CpppAst_RootQualName::semScopeOf(CpppScope* scope) {
  if (error || !scope) return nullptr;
  return son(0)->semScopeOf(scope->fileScope());
}

void CpppAst_RootQualName::semLookupName(CpppScope* scope, CpppSemContext& context, bool, bool check) {
  if (error || !scope) return;
  son(0)->semLookupName(scope->fileScope(), context, true, check);
}

// ---------------------------------------------------------------- access

namespace {

// Whether a derived class D reaches a protected member of its base C named
// through C: the member found again in D is protected or private there, and
// an object expression, when there is one, has the class D.
bool protectedThroughDerived(CpppTypeInfo* cls, CpppTypeInfo* derived, const CpppIdent& member,
                             CpppTypeInfo* objectClass) {
  if (!derived || !cls->isBaseClassOf(derived) || !derived->classScope()) return false;
  CpppObjectInfo* again = derived->classScope()->lookupPreferObject(member, true, false);
  CpppAst* access = again ? accessOf(again) : CpppSpec::protectNone;
  if (access != CpppSpec::protectProtected && access != CpppSpec::protectPrivate) return false;
  return !objectClass || objectClass->stripRefAndQual() == derived;
}

// Whether the non-block scope s reaches a member of cls with the access.
bool reaches(CpppScope* s, CpppTypeInfo* cls, CpppObjectInfo* candidate, CpppTypeInfo* objectClass) {
  CpppAst* access = accessOf(candidate);
  if (access == CpppSpec::protectPublic || access == CpppSpec::protectNone) return true;
  if (!s || !cls || (access != CpppSpec::protectPrivate && access != CpppSpec::protectProtected)) return false;
  bool isProtected = access == CpppSpec::protectProtected;
  if (s->kind == kScopeFunction && s->functionObject) {
    CpppObjectInfo* fn = s->functionObject;
    CpppTypeInfo* owner = CpppScope::isClassScope(fn->scope) ? fn->scope->owner : nullptr;
    if (owner == cls || cls->hasFriendFunction(fn) || enclosedBy(owner, cls)) return true;
    if (!isProtected) return false;
    if (protectedThroughDerived(cls, owner, candidate->identifier, objectClass)) return true;
    CpppTypeInfo* via = nullptr;
    return cls->friendFunctionViaBase(fn, candidate->identifier, via) &&
           (!objectClass || objectClass->stripRefAndQual() == via);
  }
  if (CpppScope::isClassScope(s)) {
    if (s->owner == cls || cls->hasFriendClass(s->owner) || enclosedBy(s->owner, cls)) return true;
    return isProtected && protectedThroughDerived(cls, s->owner, candidate->identifier, objectClass);
  }
  return false;
}

}  // namespace

int CpppAst_SimpleName::accessFromNamingClass(CpppScope* namingClass, CpppScope* current, CpppTypeInfo* objectClass) {
  CpppScope* s = current ? current->accessScope() : nullptr;
  CpppObjectInfo* first = refObject ? refObject->asObjectInfo() : nullptr;
  if (!first) return 2;
  CpppTypeInfo* cls = namingClass ? namingClass->owner : nullptr;
  for (CpppObjectInfo* candidate = first; candidate; candidate = candidate->next) {
    if (candidate != first && candidate->identifier != first->identifier) break;
    bool accessible = reaches(s, cls, candidate, objectClass);
    candidate->objectWord = accessible ? 0 : 1;
    if (candidate == first) extras().inaccessible = accessible ? 0 : 1;
    if (!candidate->next || candidate->next->scope != candidate->scope) break;
  }
  return extrasOrDefaults().inaccessible;
}

int CpppAst_SimpleName::accessibleThroughABaseClass(CpppScope*, CpppScope* current, CpppTypeInfo* objectClass) {
  CpppObjectInfo* first = refObject ? refObject->asObjectInfo() : nullptr;
  if (!first) return 2;
  int result = 1;
  for (CpppObjectInfo* candidate = first; candidate; candidate = candidate->next) {
    if (candidate->kind == kObjectInherited) {
      CpppObjectInfo* declared = declaredMember(candidate);
      CpppTypeInfo* base = declared && CpppScope::isClassScope(declared->scope) ? declared->scope->owner : nullptr;
      CpppTypeInfo* derived = CpppScope::isClassScope(candidate->scope) ? candidate->scope->owner : nullptr;
      if (base && derived && derived->baseIsAccessible(base, current)) {
        CpppAst_SimpleName probe(declared->identifier);
        probe.refObject = declared;
        if (probe.accessFromNamingClass(declared->scope, current, objectClass) == 0) {
          candidate->objectWord = 0;
          result = 0;
        }
      }
    }
    if (!candidate->next || candidate->next->scope != candidate->scope) break;
  }
  return result;
}

void CpppAst_SimpleName::markNotAccessible() {
  extras().inaccessible = 1;
  for (CpppObjectInfo* c = refObject ? refObject->asObjectInfo() : nullptr; c; c = c->next) {
    c->objectWord = 1;
    c->useFlags[5] = 1;
    if (!c->next || c->next->scope != c->scope) break;
  }
}

int CpppAst_QualName::accessFromNamingClass(CpppScope*, CpppScope* current, CpppTypeInfo* objectClass) {
  CpppScope* s = current ? current->accessScope() : nullptr;
  CpppScope* naming = qualifierType && !CpppTypeInfo::isUndefined(qualifierType) ? qualifierType->classScope() : nullptr;
  return son(1)->accessFromNamingClass(naming, s, objectClass);
}

int CpppAst_QualName::accessibleThroughABaseClass(CpppScope*, CpppScope* current, CpppTypeInfo* objectClass) {
  CpppScope* s = current ? current->accessScope() : nullptr;
  CpppScope* naming = qualifierType && !CpppTypeInfo::isUndefined(qualifierType) ? qualifierType->classScope() : nullptr;
  return son(1)->accessibleThroughABaseClass(naming, s, objectClass);
}

// ---------------------------------------------------------------- member texts

std::string CpppAst::memberSignatureText(CpppObjectInfo* object, bool withTypePrefix, bool withName) {
  if (!object) return "";
  std::string s = object->type ? object->type->typeText() : "";
  std::string name = object->identifier.text();
  std::size_t paren = s.find('(');
  if (withName) {
    if (paren != std::string::npos) s.insert(paren, name);
    if (std::size_t at = s.find("class"); at != std::string::npos) s.erase(at, 5);
    if (std::size_t at = s.find("conversion"); at != std::string::npos) s.replace(at, 10, "operator ");
  } else {
    if (s.compare(0, 5, "class") == 0) s.erase(0, std::min<std::size_t>(6, s.size()));
    paren = s.find('(');
    if (paren == std::string::npos) {
      CpppObjectInfo* declared = declaredMember(object);
      std::string scopeName = declared->scope && !declared->scope->name.empty() ? declared->scope->name.text() : "";
      s = scopeName + "::" + declared->identifier.text();
    } else if (std::size_t at = name.find("class "); at != std::string::npos) {
      std::string inserted = name.substr(at + 6);
      if (name.find("destructor") != std::string::npos) inserted = "~" + inserted;
      s.insert(paren, inserted);
    } else {
      s.insert(paren, name);
    }
  }
  if (withTypePrefix) {
    CpppTypeInfo* result = object->type && object->type->isFunction() ? object->type->baseType : nullptr;
    if (result) s = result->typeText() + " " + s;
    s += "=0";
  }
  return s;
}

std::string CpppExpressions::writtenName(CpppAst* name) {
  if (std::string_view(name->kindName) == "DestructorName" && name->sonCount() > 0 && name->son(0))
    return std::string("~") + name->son(0)->getIdentifier().text();
  // A conversion function's name is held as "conversion" and its type.
  std::string_view text = name->getIdentifier().text();
  if (std::string_view(name->kindName) == "ConversionName" && text.substr(0, 10) == "conversion")
    return "operator " + std::string(text.substr(10));
  return std::string(text);
}

// ---------------------------------------------------------------- resolution

namespace {

// The implicit member access "this->name" that takes a name's place.
CpppAst* implicitMemberAccess(CpppAst* name, bool callee, CpppResolveRequest& request) {
  CpppAst* arrow = CpppExpressions::operatorNode("->");
  auto* thisName = new CpppAst_SimpleName(CpppIdent("this"));
  thisName->setPositionFrom(name);
  auto* access = new CpppAst_MemPtrExpr(arrow, thisName, name);
  access->setPositionFrom(name);
  if (callee) access->marks().calleeMark = 1;
  uint8_t savedOuter = request.outerLookup;
  request.outerLookup = 1;
  CpppAst* holder = access;
  CpppAst* result = holder->semExprResolve(request);
  request.outerLookup = savedOuter;
  return result && result != EMPTY ? result : access;
}

}  // namespace

CpppAst* CpppAst_SimpleName::semExprResolve(CpppResolveRequest& request) {
  if (CpppTypeInfo* boundType = boundTypeOf()) {
    request.resolvedObject = refObject ? refObject->asObjectInfo() : nullptr;
    semSetType(boundType);
    return this;
  }
  CpppObjectInfo* object = refObject ? refObject->asObjectInfo() : nullptr;
  if (!object && request.scope)
    object = request.scope->lookupPreferObject(identifier, request.outerLookup != 0, false);
  if (!object) {
    report(request, formatMessage(201, CpppExpressions::writtenName(this).c_str()), this);
    semSetType(CpppTypes::undefinedType);
    request.resolvedObject = nullptr;
    return this;
  }
  CpppTypeInfo* type = CpppTypes::undefinedType;
  bool rewrite = false, callee = false;
  CpppScope* memberClass = memberFunctionClass(request.scope);
  switch (object->kind) {
    case kObjectEnumerant: type = object->type; break;
    case kObjectVariable:
      type = object->type;
      rewrite = memberClass && object->storageClass() == CpppSpec::storageField && object->scope == memberClass;
      break;
    case kObjectFunction: {
      type = object->type;
      // A member function declared in the class and defined later (or
      // outside it) is still "efunction" while earlier bodies are resolved.
      bool memberStorage = object->storageClass() == CpppSpec::storageGFunction ||
                           object->storageClass() == CpppSpec::storageEFunction;
      if (memberClass && type->isNonStaticMemberFunction() && memberStorage && object->scope == memberClass) {
        // Only a call takes a member function's bare name (`(twice)` as a
        // value is refused, as C++ does).
        bool addressTaken = marksIfAny() && marksIfAny()->addressTaken;
        if (!request.wantFunction && !addressTaken) {
          report(request, formatMessage(318), this);
          semSetType(CpppTypes::undefinedType);
          request.resolvedObject = nullptr;
          return this;
        }
        rewrite = callee = true;
        break;
      }
      if (request.wantFunction) break;
      if (type->isNonStaticMemberFunction()) {
        type = type->memberPointerTo(type->memberClass(), request.context, this);
        request.context->temporaries.append(this);
      } else {
        if (type->isMainType() && std::string_view(identifier.text()) == "main")
          report(request, formatMessage(325), this);
        type = type->pointerTo(request.context, this);
      }
      for (CpppObjectInfo* f = object; f; f = f->next) {
        if (f->inlineSpec() == CpppSpec::specInline) f->markFunctionState(1);
        if (request.context) request.context->generatedUses.note(f);
        if (!f->next || f->next->identifier != object->identifier) break;
      }
      break;
    }
    case kObjectInherited: {
      if (object->type && object->type->isEnum()) {
        type = object->type;
        break;
      }
      CpppObjectInfo* declared = declaredMember(object);
      bool memberFunction = declared && declared->kind == kObjectFunction && declared->type &&
                            declared->type->isNonStaticMemberFunction();
      // A base's member function named alone is refused as the class's
      // own is, outside a call and `&'.
      if (memberFunction && inNonStaticMember(request.scope) && !request.wantFunction &&
          !(marksIfAny() && marksIfAny()->addressTaken)) {
        report(request, formatMessage(318), this);
        semSetType(CpppTypes::undefinedType);
        request.resolvedObject = nullptr;
        return this;
      }
      if (inNonStaticMember(request.scope)) {
        rewrite = true;
        callee = declared && declared->kind == kObjectFunction;
      }
      type = declared ? declared->type : CpppTypes::undefinedType;
      break;
    }
    default:
      report(request, formatMessage(327, identifier.text()), this);
      semSetType(CpppTypes::undefinedType);
      request.resolvedObject = nullptr;
      return this;
  }
  semSetType(type);
  if (rewrite) {
    refObject = object;
    return implicitMemberAccess(this, callee, request);
  }

  if (object->kind == kObjectVariable && request.scope) {
    CpppScope* declaredIn = object->scope;
    CpppAst* storage = object->storageClass();
    if (declaredIn && (declaredIn->kind == kScopeBlock || declaredIn->kind == kScopeFunction) &&
        request.scope->crossesClassScope(declaredIn) && storage != CpppSpec::storageStatic &&
        storage != CpppSpec::storageExtern)
      report(request, formatMessage(321), this);
    if (request.checkMemberUse == 0) {
      request.checkMemberUse = 1;
    } else if (CpppScope::isClassScope(declaredIn) && !object->isStaticDataMember()) {
      CpppTypeInfo* owner = request.scope->nonBlockScope()->owner;
      if (request.scope->isInsideOuterClass(declaredIn)) {
        report(request, formatMessage(320, identifier.text()), this);
      } else if (owner && owner->kind == kTypeStaticMemberFunction && declaredIn->kind != kScopeParameter &&
                 declaredIn != request.scope) {
        report(request, formatMessage(319, identifier.text()), this);
      } else if (owner && owner->isFunction() && request.scope->nonBlockScope()->functionObject &&
                 declaredIn->owner && declaredIn->owner->hasFriendFunction(request.scope->nonBlockScope()->functionObject)) {
        report(request, formatMessage(202, "member", memberSignatureText(object, false, false)), this);
      }
    }
  }
  refObject = object;
  if (type || boundTypeOf()) extras().boundType = type;
  if (sonCount() == 0 || !son(sonCount() - 1)->asTypeInfo()) addSon2(object, type);
  request.resolvedObject = object;
  return this;
}

CpppAst* CpppAst_QualName::semExprResolve(CpppResolveRequest& request) {
  CpppTypeInfo* qualifier = son(0)->semTypeId(request.scope, false);
  lookupScope = request.scope;
  if (CpppTypeInfo::isUndefined(qualifier)) report(request, formatMessage(316, getIdentifier().text()), this);
  qualifierType = qualifier;
  CpppScope* members = CpppTypeInfo::isUndefined(qualifier) ? nullptr : qualifier->classScope();
  if (!members) {
    report(request, formatMessage(314, qualifier->messageText()), this);
    semSetType(CpppTypes::undefinedType);
    return this;
  }
  // Under `&` or bound by a reference, a named constant member stays its
  // object (X::k's address is the member's, not a copy's).
  if (const Marks* marks = marksIfAny())
    if (marks->addressTaken || marks->referenceBound) son(1)->marks().referenceBound = 1;
  CpppTypeInfo* memberType = resolveSonInScope(this, 1, request, members);
  CpppAst* member = son(1);
  CpppObjectInfo* found = member->getRefObject() ? member->getRefObject()->asObjectInfo() : nullptr;
  if (semError || member->semError || !found) {
    semSetType(memberType);
    return this;
  }
  CpppObjectInfo* declared = declaredMember(found);
  bool staticOrEnum = declared->kind == kObjectEnumerant || declared->isStaticMember();
  bool memberAccess = qualFlag != 0;
  if (staticOrEnum && !memberAccess) {
    int answer = member->accessFromNamingClass(members, request.scope, nullptr);
    bool callee = marksIfAny() && marksIfAny()->calleeMark;
    if (callee) {
      member->accessibleThroughABaseClass(members, request.scope, nullptr);
    } else if (answer != 0 && member->accessibleThroughABaseClass(members, request.scope, nullptr) != 0) {
      report(request, formatMessage(202, "member", memberSignatureText(found, false, false)), this);
    }
  } else {
    bool addressTaken = marksIfAny() && marksIfAny()->addressTaken;
    // A member function's name alone is a member pointer only under `&`
    // (C++ refuses `pf = X::f;`); inside a non-static member it means
    // this->f.
    bool skip = (memberType && memberType->isMemberPointer() && inNonStaticMember(request.scope)) || addressTaken;
    if (!skip) {
      CpppScope* s = inNonStaticMember(request.scope) ? memberFunctionClass(request.scope)
                                                      : request.scope->nonBlockScope();
      CpppTypeInfo* current = CpppScope::isClassScope(s) ? s->owner : nullptr;
      if (!current) {
        report(request, formatMessage(318), this);
      } else if (current != qualifier && !qualifier->isBaseClassOf(current)) {
        report(request, formatMessage(225, qualifier->messageText(), current->messageText()), this);
      } else {
        baseLevels = current == qualifier ? 0 : baseSteps(current, qualifier);
      }
    }
    // &X::m names the member itself (a member pointer), also inside a
    // member function, where X::m alone means this->m.
    if (!semError && !staticOrEnum && !memberAccess && !addressTaken && inNonStaticMember(request.scope)) {
      qualFlag = 1;
      semSetType(memberType);
      // Only a call's callee; a member function named otherwise is refused
      // by the access.
      CpppAst* access = implicitMemberAccess(this, declared->kind == kObjectFunction && request.wantFunction, request);
      request.resolvedObject = found;
      return access;
    }
  }
  semSetType(memberType);
  return this;
}

CpppAst* CpppAst_RootQualName::semExprResolve(CpppResolveRequest& request) {
  CpppScope* savedScope = request.scope;
  uint8_t savedOuter = request.outerLookup;
  if (request.scope) request.scope = request.scope->fileScope();
  request.outerLookup = 1;
  CpppTypeInfo* type = resolveSon(0, request);
  request.scope = savedScope;
  request.outerLookup = savedOuter;
  semSetType(type);
  return this;
}

// ---------------------------------------------------------------- type-denoting specifiers

namespace {

CpppTypeInfo* typeSon(CpppAst* node, int32_t index) {
  if (node->error) return CpppTypes::undefinedType;
  CpppTypeInfo* type = node->son(index)->asTypeInfo();
  return type ? type : CpppTypes::undefinedType;
}

}  // namespace

CpppTypeInfo* CpppAst_ClassSpec::semTypeId(CpppScope*, bool) { return typeSon(this, 1); }
CpppTypeInfo* CpppAst_EnumSpec::semTypeId(CpppScope*, bool) { return typeSon(this, 1); }
CpppTypeInfo* CpppAst_EnumDef::semTypeId(CpppScope*, bool) { return typeSon(this, 2); }

CpppTypeInfo* CpppAst_ClassDef::semTypeId(CpppScope* scope, bool inRootScope) {
  if (error) return CpppTypes::undefinedType;
  return son(0)->semTypeId(scope, inRootScope);
}

CpppTypeInfo* CpppAst_ClassBody::semTypeId(CpppScope* scope, bool inRootScope) {
  if (error) return CpppTypes::undefinedType;
  return son(0)->semTypeId(scope, inRootScope);
}
