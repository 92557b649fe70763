// Declaration specifiers: each specifier of a DeclSpecList folds itself into
// the declaration record (semCollectDeclSpec), checking how it combines with
// what came before. Keyword specifiers are singletons compared by identity,
// so their errors are reported at the declaration, never marked on the
// shared singleton. A second storage class replaces the first after its
// message; a second memory type, model, reentrant, task, register bank or
// interrupt specifier is reported and dropped. The declared name adjusts the
// record through semFixDeclSpec before a function type is built.
#include <string>
#include <string_view>

#include "Converter/semantics/DeclInfo.h"
#include "Converter/semantics/Objects.h"
#include "Converter/semantics/PrimitiveTypes.h"
#include "Converter/semantics/Scope.h"
#include "Converter/semantics/SemContext.h"

namespace {

bool isKind(CpppAst* node, const char* kind) { return node && std::string_view(node->kindName) == kind; }

// The base type-specifier step: a named type, an enumeration or a class
// specifier after another type is reported, and the named type wins.
void collectTypeSpecifier(CpppAst* specifier, CpppDeclInfo& record) {
  if (record.typeState != 0) record.reportAt(specifier, formatMessage(251));
  record.typeState = 1;
  record.type = specifier->semTypeId(record.declScope);
  if (record.context) specifier->semLookupName(record.declScope, *record.context, true, true);
}

bool isStorageKeyword(CpppAst* spec) {
  using namespace CpppSpec;
  return spec == storageAuto || spec == storageRegister || spec == storageStatic || spec == storageExtern ||
         spec == storageExternAlien;
}

bool isMemoryTypeKeyword(CpppAst* spec) {
  using namespace CpppSpec;
  return spec == memBdata || spec == memCode || spec == memData || spec == memFar || spec == memIdata ||
         spec == memNear || spec == memPdata || spec == memXdata;
}

// A "specified twice" flag: message 247 with the keyword, else the flag set.
void setOnce(CpppDeclInfo& record, uint8_t& flag, const char* keyword) {
  if (flag) {
    record.report(formatMessage(247, keyword));
    return;
  }
  flag = 1;
}

}  // namespace

namespace CpppDeclSpecifiers {

void installHooks() { cpppState().hooks.collectDeclSpec = &collectTypeSpecifier; }
void removeHooks() { cpppState().hooks.collectDeclSpec = nullptr; }

}  // namespace CpppDeclSpecifiers

// --- the list ---

// A friend declaration cannot define the class it names.
void CpppAst_DeclSpecList::semPreAction(CpppSemContext& context) {
  context.specifierFlag = false;
  bool classBody = false;
  for (int32_t i = 0; i < sonCount(); ++i) {
    if (son(i) == CpppSpec::specFriend) context.specifierFlag = true;
    if (isKind(son(i), "ClassBody")) classBody = true;
  }
  if (!(context.specifierFlag && classBody)) return;
  CpppAst* name = son(sonCount() - 1)->son(0)->son(0)->son(0);
  context.report(context.currentNode, formatMessage(252, name->getIdentifier().text()));
  context.specifierFlag = false;
}

// A class definition followed by a type keyword (`class A { ... }` and on a
// later line `int n;`) is a definition whose ';' was left out: 251 is
// reported once, at the declarator that follows, and the declaration takes
// the later type, so its uses give no further messages.
void CpppAst_DeclSpecList::semCollectDeclSpec(CpppDeclInfo& record) {
  int32_t restart = -1;
  CpppAst* body = nullptr;
  for (int32_t i = 0; i < sonCount() && restart < 0; ++i)
    if (isKind(son(i), "ClassBody"))
      for (int32_t j = i + 1; j < sonCount() && restart < 0; ++j)
        if (isKind(son(j), "Type_Primitive") || isKind(son(j), "PrimType")) restart = j, body = son(i);
  CpppTypeInfo* initialType = record.type;
  const uint8_t initialState = record.typeState;
  for (int32_t i = 0; i < sonCount(); ++i) {
    if (i == restart) {
      CpppAst* follower = record.declNode && record.declNode != EMPTY && record.declNode->sonCount() > 1
                              ? record.declNode->son(1)
                              : nullptr;
      // The text says what was most likely meant, as C++ compilers do.
      CpppMessage message = formatMessage(251);
      CpppAst* name = body->son(0)->son(0)->son(0);
      message.text += isKind(name, "PrivateName")
                          ? std::string(": ';' expected after the class definition")
                          : ": ';' expected after the definition of `" + std::string(name->getIdentifier().text()) + "'";
      record.reportAt(follower, message);
      record.type = initialType;
      record.typeState = initialState;
    }
    son(i)->semCollectDeclSpec(record);
  }
}

// --- sign and length words ---

void CpppAst_PrimType::semCollectDeclSpec(CpppDeclInfo& record) {
  if (record.typeState == 1) {
    record.report(formatMessage(251));
    return;
  }
  if (record.typeState == 0) record.typeState = 2;
  bool isSigned = this == CpppSpec::primSigned, isUnsigned = this == CpppSpec::primUnsigned;
  bool isLong = this == CpppSpec::primLong, isShort = this == CpppSpec::primShort;
  record.type = record.type->typePrimQualify(isSigned, isUnsigned, isLong, isShort, record.context);
  uint8_t& seen = isSigned ? record.signedSeen : isUnsigned ? record.unsignedSeen : isLong ? record.longSeen
                                                                                         : record.shortSeen;
  seen = 1;
}

// --- keyword specifiers ---

void CpppAst_KeyDeclSpec::semCollectDeclSpec(CpppDeclInfo& record) {
  using namespace CpppSpec;
  CpppAst* spec = this;
  if (isStorageKeyword(spec)) {
    if (record.storage != storageUndefined || record.typedefSeen) record.report(formatMessage(250));
    if (spec == storageStatic && record.virtualSeen) record.report(formatMessage(249));
    if (spec == storageExtern && CpppScope::isClassScope(record.declScope)) record.report(formatMessage(212));
    // A parameter may be auto or register, never static or extern: C++'s
    // own words, no catalogue message fits.
    if (!record.ordinaryDeclaration && (spec == storageStatic || spec == storageExtern))
      record.report(CpppMessage{std::string("storage class '") + (spec == storageStatic ? "static" : "extern") +
                                    "' specified for a parameter", 0});
    record.storage = spec;
  } else if (spec == specInline) {
    setOnce(record, record.inlineSeen, "inline");
  } else if (spec == specLocalInline) {
    record.localInlineSeen = 1;
  } else if (spec == specVirtual) {
    if (!CpppScope::isClassScope(record.contextScope)) {
      record.report(formatMessage(248, "virtual"));
    } else if (record.virtualSeen) {
      record.report(formatMessage(247, "virtual"));
    } else if (record.storage == storageStatic) {
      record.report(formatMessage(249));
    } else {
      record.virtualSeen = 1;
    }
  } else if (spec == specFriend) {
    if (!CpppScope::isClassScope(record.contextScope)) {
      record.report(formatMessage(248, "friend"));
    } else {
      setOnce(record, record.friendSeen, "friend");
    }
  } else if (spec == specTypedef) {
    // A parameter is no typedef (its declaration is no ordinary one).
    if (!record.typedefSeen && record.storage == storageUndefined && record.ordinaryDeclaration) {
      record.typedefSeen = 1;
    } else {
      record.report(formatMessage(397));
    }
  } else if (spec == specConst) {
    setOnce(record, record.constPending, "const");
  } else if (spec == specVolatile) {
    setOnce(record, record.volatilePending, "volatile");
  } else if (isMemoryTypeKeyword(spec)) {
    if (record.memoryType != memUndefined) {
      record.report(formatMessage(379));
    } else {
      record.memoryType = spec;
    }
  } else if (spec == modelSmall || spec == modelLarge || spec == modelCompact) {
    if (record.memoryModel != modelUndefined) {
      record.report(formatMessage(378));
    } else {
      record.memoryModel = spec;
    }
  } else if (spec == specReentrant) {
    if (record.reentrantSpec != specUndefined) {
      record.report(formatMessage(374));
    } else {
      record.reentrantSpec = specReentrant;
    }
  } else if (spec == specExplicit) {
    setOnce(record, record.explicitSeen, "explicit");
  } else {
    record.report(formatMessage(355));
  }
}

// --- 8051 function attributes ---

void CpppAst_TaskSpec::semCollectDeclSpec(CpppDeclInfo& record) {
  if (record.taskSpec != CpppSpec::emptyExpr) {
    record.report(formatMessage(377));
    return;
  }
  if (record.context && sonCount() > 0) convertSon(0, CpppTypes::intType, *record.context);
  record.taskSpec = this;
}

void CpppAst_RegisterBankSpec::semCollectDeclSpec(CpppDeclInfo& record) {
  if (record.registerBankSpec != CpppSpec::emptyExpr) {
    record.report(formatMessage(376));
    return;
  }
  record.registerBankSpec = this;
}

void CpppAst_InterruptSpec::semCollectDeclSpec(CpppDeclInfo& record) {
  if (record.interruptSpec != CpppSpec::emptyExpr) {
    record.report(formatMessage(375));
    return;
  }
  // "interrupt" without a number is not recorded.
  if (sonCount() > 0) record.interruptSpec = this;
}

// --- class and union names ---

// A class or union named in a declaration: the first naming makes the type
// and its object; a later one binds the name to the object found. Either
// way the specifier then counts as the declaration's type.
void CpppAst_ClassSpec::semCollectDeclSpec(CpppDeclInfo& record) {
  bool isUnion = isKind(this, "UnionSpec") || isKind(this, "UnionDefSpec");
  CpppTypeInfo* named = sonCount() > 1 ? son(1)->asTypeInfo() : nullptr;
  CpppScope* outerScope = record.declScope;
  auto noteFriendship = [&](CpppTypeInfo* cls) {
    CpppTypeInfo* holder = outerScope ? outerScope->owner : nullptr;
    if (!record.friendSeen || !holder || !holder->isClassOrUnion()) return;
    auto* friendNode = new CpppAst_FriendClass(son(0)->copyTree());
    friendNode->friendType = cls;
    holder->friendClassList()->addSon(friendNode);
    cls->friendOfClassList()->addSon(holder);
  };
  // A class already named in an enclosing scope is that class. A friend
  // declaration looks no further out than the nearest non-class scope,
  // where it would declare a class it does not find.
  if (CpppTypeInfo::isUndefined(named) && record.declScope) {
    CpppIdent identifier = son(0)->getIdentifier();
    auto lookupIn = [&](CpppScope* scope, bool outer) {
      return isUnion ? scope->lookupUnion(identifier, outer) : scope->lookupClass(identifier, outer);
    };
    CpppTypeInfo* found = CpppTypes::undefinedType;
    if (!record.friendSeen) {
      found = lookupIn(record.declScope, true);
    } else {
      for (CpppScope* scope = record.declScope; scope && CpppTypeInfo::isUndefined(found); scope = scope->parent) {
        found = lookupIn(scope, false);
        if (!CpppScope::isClassScope(scope)) break;
      }
    }
    if (!CpppTypeInfo::isUndefined(found)) named = found;
  }
  if (CpppTypeInfo::isUndefined(named) && record.context) {
    CpppTypeInfo* cls = isUnion ? static_cast<CpppTypeInfo*>(new CpppAst_Type_Union(son(0)))
                                : new CpppAst_Type_Class(son(0));
    CpppDeclInfo own(this, record.context);
    own.type = cls;
    if (record.friendSeen) {
      own.declScope = record.declScope;
      while (own.declScope && own.declScope->parent && CpppScope::isClassScope(own.declScope)) {
        own.declScope = own.declScope->parent;
      }
      noteFriendship(cls);
    }
    own.friendSeen = record.friendSeen;
    CpppObjectInfo* object = isUnion ? static_cast<CpppObjectInfo*>(new CpppAst_Object_Union(son(0)->getIdentifier(), own))
                                     : new CpppAst_Object_Class(son(0)->getIdentifier(), own);
    CpppObjectInfo* entered = declareInScope(object, own);
    if (entered) {
      son(0)->setRefObject(entered);
      record.context->addUnique(entered);
    }
    named = cls;
  } else if (named) {
    noteFriendship(named);
    CpppScope* members = named->classScope();
    if (members && members->parent && record.context) {
      if (CpppObjectInfo* found = members->parent->lookup(son(0)->getIdentifier(), false, true)) {
        found->objectFlag = record.friendSeen;
        son(0)->setRefObject(found);
        record.context->addUnique(found);
      }
    }
  }
  if (named) {
    if (sonCount() > 1) {
      setSon(1, named);
    } else {
      addSon(named);
    }
  }
  collectTypeSpecifier(this, record);
}

// --- the declared name's adjustments ---

void CpppAst_RootQualName::semFixDeclSpec(CpppDeclInfo& record) {
  CpppScope* saved = record.declScope;
  if (record.declScope) record.declScope = record.declScope->fileScope();
  son(0)->semFixDeclSpec(record);
  record.declScope = saved;
}

void CpppAst_QualName::semFixDeclSpec(CpppDeclInfo& record) {
  CpppScope* saved = record.declScope;
  CpppTypeInfo* qualifier = son(0)->semTypeId(record.declScope);
  CpppScope* members = qualifier ? qualifier->classScope() : nullptr;
  if (!members) {
    record.reportAt(this, formatMessage(406, son(1)->getIdentifier().text()));
    markSemError();  // the definition's name reports no second time
    return;
  }
  record.declScope = members;
  if (members != record.enclosingScope) record.qualifiedOutside = 1;
  son(1)->semFixDeclSpec(record);
  record.declScope = saved;
}

void CpppAst_ConversionName::semFixDeclSpec(CpppDeclInfo& record) {
  if (record.typeState != 0) record.report(formatMessage(255));
  record.type = son(0)->semTypeId(record.declScope);
  record.typeState = 1;
}

namespace {

// The class part of a constructor's or destructor's identifier: the text
// after its first blank.
std::string classPartOf(const CpppIdent& identifier) {
  std::string_view text = identifier.text();
  std::size_t blank = text.find(' ');
  return std::string(blank == std::string_view::npos ? text : text.substr(blank + 1));
}

}  // namespace

void CpppAst_ConstructorName::semFixDeclSpec(CpppDeclInfo& record) {
  if (record.typeState != 0) record.report(formatMessage(210, classPartOf(identifier)));
  record.type = CpppTypes::noType;
}

void CpppAst_DestructorName::semFixDeclSpec(CpppDeclInfo& record) {
  if (record.typeState != 0) record.report(formatMessage(210, "~" + classPartOf(identifier)));
  record.type = CpppTypes::noType;
}

// --- entering a declared object ---

CpppObjectInfo* CpppAst::declareInScope(CpppObjectInfo* object, CpppDeclInfo& record) {
  if (!object || !record.declScope) return object;
  return record.declScope->declare(object, record.context, record.qualifiedOutside != 0);
}
