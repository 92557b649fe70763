// The checks of a declared name: finishDeclaration settles what the
// specifiers and the declarator left open (a qualified target, the pending
// qualifiers, the storage class); checkDeclaration decides whether an object
// may be made at all (the first failing rule gives the one message);
// checkVariable and checkFunction check the 8051 specifiers. An 8051 number
// that only the C compiler could compute counts as out of range, like a
// missing one.
#include <string_view>

#include "common/mangling/NameEncoders.h"

#include "Converter/semantics/DeclInfo.h"
#include "Converter/semantics/Expressions.h"
#include "Converter/semantics/Objects.h"
#include "Converter/semantics/PrimitiveTypes.h"
#include "Converter/semantics/Scope.h"
#include "Converter/semantics/SemContext.h"
#include "Converter/semantics/Translation.h"

void CpppDeclInfo::report(const CpppMessage& message) { reportAt(declNode, message); }

bool cpppFullConstValue(CpppAst* expression, int32_t& value) {
  bool known = false;
  return expression && expression->semConstValue(value, known) && known;
}

// Specifier singletons are shared by every declaration: a message meant for
// one goes to the declaration instead, so no other declaration sees a mark.
void CpppDeclInfo::reportAt(CpppAst* node, const CpppMessage& message) {
  if (!context) return;
  if (!node || node == EMPTY || node->permanent || node->asSpecifier()) node = declNode;
  context->report(node && node != EMPTY ? node : context->currentNode, message);
}

namespace {

bool isOneOf(CpppAst* spec, std::initializer_list<CpppAst*> specs) {
  for (CpppAst* s : specs)
    if (spec == s) return true;
  return false;
}

CpppScope* parameterScopeOf(CpppAst* declarator) {
  return declarator && declarator->sonCount() > 3 ? declarator->son(3)->asScope() : nullptr;
}

// A block or function scope, looking out past the class scopes around it.
bool isLocalContext(CpppScope* scope) {
  while (scope && CpppScope::isClassScope(scope)) scope = scope->parent;
  return scope && (scope->kind == kScopeBlock || scope->kind == kScopeFunction || scope->kind == kScopeParameter);
}

// The function type owning the function scope the declaration stands in.
CpppTypeInfo* owningFunctionType(CpppScope* scope) {
  for (CpppScope* s = scope; s; s = s->parent) {
    if (s->kind == kScopeFunction) {
      if (!CpppTypeInfo::isUndefined(s->owner)) return s->owner;
      return s->functionObject ? s->functionObject->type : nullptr;
    }
    if (s->kind != kScopeBlock && s->kind != kScopeParameter) return nullptr;
  }
  return nullptr;
}

// The value of an 8051 number: the constant of the specifier's son 0; -1
// when there is none or only the C compiler could compute it.
int32_t attributeNumber(CpppAst* spec) {
  if (!spec || spec == CpppSpec::emptyExpr || spec->sonCount() == 0) return -1;
  int32_t value = -1;
  return cpppFullConstValue(spec->son(0), value) ? value : -1;
}

// The addresses an _at_ may name in each memory space; a variable without
// a space may lie in any of them (the memory model decides), so it is held
// to the largest.
struct SpaceRange {
  CpppAst* const* space;
  int32_t first, last;
};

const SpaceRange kSpaceRanges[] = {
    {&CpppSpec::memData, 0x00, 0x7F},  {&CpppSpec::memIdata, 0x00, 0xFF}, {&CpppSpec::memBdata, 0x20, 0x2F},
    {&CpppSpec::memPdata, 0x00, 0xFF}, {&CpppSpec::memXdata, 0x00, 0xFFFF}, {&CpppSpec::memCode, 0x00, 0xFFFF},
};

bool addressInSpace(int32_t address, CpppAst* space) {
  for (const SpaceRange& range : kSpaceRanges)
    if (*range.space == space) return address >= range.first && address <= range.last;
  return address >= 0 && address <= 0xFFFF;
}

bool hasSpec(CpppAst* spec) { return spec && spec != EMPTY && spec != CpppSpec::emptyExpr; }

}  // namespace

void CpppDeclInfo::finishDeclaration(const CpppIdent& identifier) {
  using namespace CpppSpec;
  if (CpppTypeInfo::isUndefined(type) || !declScope) return;
  // A name qualified by another scope must already be declared there.
  if (qualifiedOutside) {
    CpppObjectInfo* found = declScope->lookupPreferObject(identifier, false, false);
    if (!found) {
      report(formatMessage(317));
      declScope = nullptr;
      return;
    }
    // "virtual" belongs to the declaration in the class, not to a
    // definition outside it.
    if (virtualSeen && CpppScope::isClassScope(declScope)) report(formatMessage(248, "virtual"));
    if (type->isPlainFunction() && CpppScope::isClassScope(declScope)) {
      CpppTypeInfo* thisType = thisPointerType();
      CpppTypeInfo* member = type->typeMemberFunction(declScope->owner, found, thisType);
      // The member found takes these parameters; its result must be the
      // one written here too, or the definition declares no member.
      if (!CpppTypeInfo::isUndefined(member) && member->baseType != type->baseType) member = nullptr;
      if (CpppTypeInfo::isUndefined(member)) {
        // No member of the class has this signature: the definition is
        // dropped here, not declared again as a plain function of the class
        // (which would also be refused as already defined). Its body still
        // sees `this` when the name is a non-static member, so that it
        // gives no message of its own.
        report(formatMessage(290, found->identifier.text()));
        CpppScope* parameters = parameterScopeOf(functionDeclarator);
        if (parameters && found->type && found->type->kind == kTypeMemberFunction)
          parameters->declareThis(thisType, context);
        declScope = nullptr;
        return;
      }
      type = member;
      CpppScope* parameters = parameterScopeOf(functionDeclarator);
      if (member->isNonStaticMemberFunction() && parameters) {
        parameters->declareThis(thisType, context);
        defaultArguments = CpppTranslation::keptDefaultArguments(parameters->defaultArgumentList());
      }
    }
    if (storage != storageUndefined && storage != storageExtern) report(formatMessage(402));
    storage = storageExtern;
  }
  if (constPending || volatilePending || memoryType != memUndefined) {
    if (type->isFunctionItself()) {
      report(formatMessage(401));
      type = nullptr;
      return;
    }
    type = type->typeQualify(constPending, volatilePending, memoryType, nullptr, nullptr);
  }
  if (type->isFunctionItself()) {
    bool memberFunction = type->isMemberFunction();
    if (storage == storageUndefined) {
      if (!hasBody && !pureSeen) {
        storage = storageEFunction;
      } else {
        storage = !inlineSeen || memberFunction ? storageGFunction : storageSFunction;
      }
    } else if (storage == storageExtern) {
      storage = hasBody ? storageGFunction : storageEFunction;
    } else if (storage == storageExternAlien) {
      storage = hasBody ? storageGFunction : storageAFunction;
    } else if (storage == storageStatic) {
      storage = storageSFunction;
    }
  } else if (storage != storageUndefined || typedefSeen) {
    if (CpppScope::isClassScope(contextScope)) {
      if (storage == storageStatic) storage = storageExtern;
    } else if (storage == storageExtern && ((initializer && initializer != EMPTY) || qualifiedOutside)) {
      // A static data member named outside its class is its definition,
      // with or without an initializer.
      storage = storageGlobal;
    }
  } else if (CpppScope::isClassScope(contextScope)) {
    storage = storageField;
  } else if (contextScope && contextScope->kind == kScopeParameter) {
    storage = storageArgument;
  } else if (isLocalContext(contextScope)) {
    storage = storageAuto;
  } else {
    // A const object at file scope is file-local.
    storage = constPending ? storageStatic : storageGlobal;
  }
  if (friendSeen && !type->isMemberFunction()) {
    while (declScope && declScope->parent && CpppScope::isClassScope(declScope)) declScope = declScope->parent;
  }
}

bool CpppDeclInfo::redeclaresDefinition(CpppObjectInfo* object) {
  return object && storage == CpppSpec::storageExtern && object->storageClass() != CpppSpec::storageExtern;
}

bool CpppDeclInfo::checkDeclaration(int32_t stage) {
  using namespace CpppSpec;
  if (CpppTypeInfo::isUndefined(type) || !declScope) return false;
  // An object of an array type needs a complete element as much as one of
  // the element's type (a class holding an array of itself).
  CpppTypeInfo* element = type;
  if (storage != storageArgument)
    while (element->isArray() && element->baseType) element = element->baseType;
  if (!element->isComplete() &&
      (isOneOf(storage, {storageAuto, storageRegister, storageStatic, storageGlobal, storageField}) ||
       (storage == storageArgument && hasBody))) {
    report(formatMessage(315));
    return false;
  }
  if (type->isFunctionItself()) {
    bool memberFunction = type->isMemberFunction();
    auto fail = [&](const CpppMessage& message) {
      report(message);
      return false;
    };
    if (typedefSeen) return fail(formatMessage(400));
    if (!isOneOf(storage, {storageEFunction, storageGFunction, storageSFunction, storageAFunction}))
      return fail(formatMessage(393));
    if (storage == storageSFunction && virtualSeen) return fail(formatMessage(249));
    if (explicitSeen && !memberFunction) return fail(formatMessage(405));
    if (!localInlineSeen && !hasBody && CpppScope::isClassScope(contextScope) && contextScope->isInLocalClass())
      return fail(formatMessage(399));
    if (virtualSeen && !memberFunction) return fail(formatMessage(248, "virtual"));
    // The specifier is ignored, as the message says: the function is
    // declared without it.
    if (pureSeen && !virtualSeen) {
      report(formatMessage(222, ""));
      pureSeen = 0;
    }
    return true;
  }
  if (stage == 1 || hasBody || inlineSeen || virtualSeen || pureSeen || explicitSeen) {
    report(formatMessage(398));
    return false;
  }
  if (typedefSeen && storage != storageUndefined) {
    report(formatMessage(396));
    return false;
  }
  if (CpppScope::isClassScope(contextScope)) {
    int32_t number = 0;
    bool initialised = initializer && initializer != EMPTY;
    // A static data member may leave its bound to its definition.
    if (type->isOpenArray() && storage != storageExtern) {
      number = 395;
    } else if (storage == storageField && initialised) {
      number = 394;
    } else if (isOneOf(storage, {storageAuto, storageStatic, storageRegister})) {
      number = 392;
    } else if (type->isBitField() && storage == storageExtern) {
      number = 390;
    } else if (storage == storageExtern && contextScope->isInLocalClass()) {
      number = 322;
    }
    if (number) {
      report(formatMessage(number));
      return false;
    }
  }
  if (type->isReference() && !inInitDeclarator && !skipObject &&
      !isOneOf(storage, {storageExtern, storageField, storageArgument})) {
    report(formatMessage(389));
    return false;
  }
  return true;
}

void CpppDeclInfo::reportUnnumbered(CpppAst* node, const std::string& text) {
  if (context) {
    CpppDiagSink sink = context->sink;
    sink.atNode(node, 3) << text << endMessage;
  }
  cpppState().translationError = true;
}

// C++ has no implicit int: a declaration names its type. No catalogue
// message fits: an error without a number, at the declaration.
void CpppDeclInfo::reportImplicitInt(const std::string& name) {
  reportUnnumbered(declNode, "'" + name + "' : declared without a type (C++ has no implicit int)");
}

// --- the 8051 checks ---

bool CpppAst_SimpleName::checkVariable(CpppDeclInfo& record) {
  using namespace CpppSpec;
  bool ok = true;
  std::string name(identifier.text());
  // An object, member or parameter names its type too (`const cp(0);`, a
  // member `degrees;`, a parameter `const &r` or an unnamed `const`).
  std::string_view kind = kindName.c_str();
  // (A declaration already refused for its specifiers, `typedef` in a
  // parameter, gets no second message.)
  bool refused = record.declNode && record.declNode != EMPTY && record.declNode->semError;
  if (record.typeState == 0 && !record.typedefSeen && !refused && (kind == "SimpleName" || kind == "PrivateName")) {
    record.reportImplicitInt(kind == "PrivateName" ? std::string("(unnamed)") : name);
    return false;
  }
  CpppTypeInfo* type = record.type;
  CpppTypeInfo* plain = type->stripRefAndQual();
  if (plain == CpppTypes::voidType) {
    bool parameter = record.contextScope && record.contextScope->kind == kScopeParameter;
    record.report(parameter ? formatMessage(408) : formatMessage(242, name));
    ok = false;
  }
  if (plain->isBit()) {
    CpppTypeInfo* function = owningFunctionType(record.declScope);
    if (function && function->isPlainFunction() && function->isReentrantFunction()) {
      record.report(formatMessage(422));
      ok = false;
    }
  }
  int32_t specifierError = 0;
  if (record.storage == storageExternAlien) {
    specifierError = 365;
  } else if (hasSpec(record.taskSpec)) {
    specifierError = 366;
  } else if (hasSpec(record.registerBankSpec)) {
    specifierError = 367;
  } else if (hasSpec(record.interruptSpec)) {
    specifierError = 368;
  } else if (record.memoryModel != modelUndefined) {
    specifierError = 369;
  } else if (record.reentrantSpec != specUndefined) {
    specifierError = 370;
  }
  if (specifierError) {
    record.report(formatMessage(specifierError));
    ok = false;
  } else {
    bool located = hasSpec(record.addressExpr);
    CpppAst* space = record.memoryType != memUndefined ? record.memoryType : type->memoryType();
    if (located && plain->isBit()) {
      record.report(formatMessage(371));
      markSemError();
      return false;
    }
    if (located && space == memFar) {
      record.report(formatMessage(373));
      markSemError();
      return false;
    }
    if (plain->isBit() && space && space != memUndefined && space != memData) {
      record.reportAt(this, formatMessage(417, name));
      ok = false;
    } else if (located && owningFunctionType(record.declScope) &&
               owningFunctionType(record.declScope)->isPlainFunction()) {
      record.reportAt(this, formatMessage(372, name));
      ok = false;
    } else if (located) {
      // An address only the C compiler could compute counts as out of range.
      int32_t address = -1;
      // No catalogue message fits: an error without a number, worded as 372.
      if (!cpppFullConstValue(record.addressExpr, address) || !addressInSpace(address, space)) {
        if (record.context) {
          CpppDiagSink sink = record.context->sink;
          sink.atNode(permanent ? record.declNode : this, 3) << "'" << name << "': absolute address out of range"
                                                              << endMessage;
        }
        cpppState().translationError = true;
        ok = false;
      }
    }
  }
  if (!ok) markSemError();
  return ok;
}

namespace {

// The types a function declared extern alien may take and return.
bool alienCompatible(CpppTypeInfo* type) {
  switch (type->stripRefAndQual()->kind) {
    case kTypeChar: case kTypeInt: case kTypeBool: case kTypeSignedChar: case kTypeUnsignedChar:
    case kTypeSignedInt: case kTypeUnsignedInt: case kTypeVoid: case kTypeBit:
      return true;
    default:
      return false;
  }
}

// The default arguments of a function of the record's type declared
// already in the record's scope, or null.
CpppAst* earlierDefaults(CpppDeclInfo& record, const CpppIdent& identifier) {
  CpppScope* scope = record.declScope;
  if (!scope) return nullptr;
  for (CpppObjectInfo* o = scope->lookup(identifier, false, false); o && o->scope == scope; o = o->next) {
    if (o->kind == kObjectFunction && o->type == record.type) {
      CpppAst* defaults = o->definition();
      return defaults && defaults != EMPTY && defaults != CpppSpec::emptyExpr ? defaults : nullptr;
    }
  }
  return nullptr;
}

}  // namespace

bool CpppAst_SimpleName::checkFunction(CpppDeclInfo& record) {
  using namespace CpppSpec;
  bool ok = true;
  std::string name(identifier.text());
  CpppTypeInfo* function = record.type->removeQualifier();
  CpppTypeInfo* result = function->baseType;
  CpppAst* arguments = function->argumentTypes();
  int32_t first = function->isNonStaticMemberFunction() ? 1 : 0;  // after "this"
  int32_t parameterCount = arguments ? arguments->sonCount() - first : 0;
  bool voidWithoutParameters = result->stripRefAndQual() == CpppTypes::voidType && parameterCount <= 0;
  auto fail = [&](CpppAst* at, const CpppMessage& message) {
    record.reportAt(at, message);
    ok = false;
  };
  // An operator name is a shared singleton: its messages go to the
  // declaration, which also carries the mark.
  CpppAst* site = permanent ? record.declNode : this;
  // A function other than a constructor, destructor or conversion
  // function names its result type.
  // A name of its class is a constructor, which the scope's own-name
  // checks judge.
  bool className = record.declScope && !record.declScope->name.empty() && identifier == record.declScope->name;
  std::string_view kind = kindName.c_str();
  if (record.typeState == 0 && result != CpppTypes::noType && (kind == "SimpleName" || kind == "OperatorName") &&
      !className) {
    // A definition in its class body was reported at its prototype. The
    // function is still declared with the int it would have had, so its
    // uses give no second message (no C is written after the error).
    if (!(record.hasBody && record.localInlineSeen)) record.reportImplicitInt(name);
  }
  if (mangling::isOperatorName(name) && std::string_view(kindName) == "OperatorName" &&
      !static_cast<CpppAst_OperatorName*>(this)->checkOperatorFunction(record))
    return false;

  // A parameter without default after one with a default; a default an
  // earlier declaration of the same function gave counts as given, since
  // the declarations' defaults are merged (and checked together) then.
  // (The earlier declaration is looked up only where a default is missing
  // after one: a lookup unlinks the hidden members it meets.)
  CpppAst* defaults = record.defaultArguments;
  CpppAst* earlier = nullptr;
  bool earlierSought = false;
  bool anyDefault = false;
  for (int32_t i = first; defaults && defaults != EMPTY && i < defaults->sonCount(); ++i) {
    CpppAst* value = defaults->son(i);
    if ((value == EMPTY || value == CpppSpec::emptyExpr) && anyDefault) {
      if (!earlierSought) earlier = earlierDefaults(record, identifier);
      earlierSought = true;
      if (earlier && i < earlier->sonCount()) value = earlier->son(i);
    }
    bool given = value && value != EMPTY && value != CpppSpec::emptyExpr;
    if (given) {
      anyDefault = true;
    } else if (anyDefault) {
      fail(record.declNode, formatMessage(220, name, i - first + 1));
    }
  }
  if (anyDefault && name.rfind("operator", 0) == 0 && name != "operator()") fail(site, formatMessage(226, name));
  // A constant default its parameter cannot hold: warned of here, once,
  // not at every call that appends a copy of it.
  for (int32_t i = first; anyDefault && arguments && i < defaults->sonCount() && i < arguments->sonCount(); ++i) {
    CpppAst* value = defaults->son(i);
    if (value == EMPTY || value == CpppSpec::emptyExpr) continue;
    if (std::string_view(value->kindName) == "ExprList" && value->sonCount() == 1) value = value->son(0);
    int32_t constant = 0;
    CpppMessage message;
    if (value->getIntConstant(constant) &&
        CpppExpressions::narrowedConstant(constant, arguments->son(i)->asTypeInfo(), message))
      record.reportAt(value, message);
  }

  if (record.storage == storageAFunction) {
    bool compatible = alienCompatible(result);
    for (int32_t i = first; arguments && i < arguments->sonCount(); ++i)
      if (CpppTypeInfo* t = arguments->son(i)->asTypeInfo(); t && !alienCompatible(t)) compatible = false;
    if (!compatible) fail(record.declNode, formatMessage(357));
  }
  if (hasSpec(record.addressExpr)) fail(record.declNode, formatMessage(356));
  if (hasSpec(record.taskSpec)) {
    if (!voidWithoutParameters) fail(record.declNode, formatMessage(358));
    int32_t task = attributeNumber(record.taskSpec);
    if (task < 0 || task > 255) fail(record.declNode, formatMessage(359));
  }
  if (hasSpec(record.registerBankSpec)) {
    int32_t bank = attributeNumber(record.registerBankSpec);
    if (bank < 0 || bank > 3) fail(record.declNode, formatMessage(360));
    if (result->stripRefAndQual()->isBit()) fail(record.declNode, formatMessage(361));
  }
  if (hasSpec(record.interruptSpec)) {
    int32_t interrupt = attributeNumber(record.interruptSpec);
    if (interrupt < 0 || interrupt > 31) fail(record.declNode, formatMessage(362));
    if (!voidWithoutParameters) fail(site, formatMessage(363));
  }
  if (function->isReentrantFunction() && arguments) {
    for (int32_t i = first; i < arguments->sonCount(); ++i) {
      CpppTypeInfo* t = arguments->son(i)->asTypeInfo();
      if (t && t->stripRefAndQual()->isBit()) {
        fail(site, formatMessage(364));
        break;
      }
    }
  }
  CpppAst* space = result->memoryType();
  if (!semError && space && space != memUndefined && space != memCode &&
      std::string_view(record.declNode->kindName) != "ObjDecl") {
    fail(site, formatMessage(416, name));
  }
  if (!ok) site->markSemError();
  return ok;
}
