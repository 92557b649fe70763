// Declarators: from the outermost declarator to the declared name, each
// level turns the record's type (pointer, reference, member pointer, array,
// bit field, function) and hands the record on to its son 0; the name then
// makes the object (DeclaredNames.cpp). Every level first applies the const,
// volatile and memory type still pending, so each qualifier qualifies the
// level at which it was written. The declarator list restores the
// specifiers' type and storage before each declarator; the init-declarator
// checks what the declared object needs (a bound, an initializer, an SFR
// address) once the name has made it.
#include <cstdint>
#include <algorithm>
#include <string>
#include <string_view>

#include "Converter/semantics/Expressions.h"
#include "Converter/semantics/DeclInfo.h"
#include "Converter/semantics/DroppedTrees.h"
#include "Converter/semantics/ObjectDeclarations.h"
#include "Converter/semantics/Objects.h"
#include "Converter/semantics/PrimitiveTypes.h"
#include "Converter/semantics/ResolveRequest.h"
#include "Converter/semantics/Scope.h"
#include "Converter/semantics/SemContext.h"
#include "Converter/semantics/Translation.h"

namespace {

bool isKind(CpppAst* node, const char* kind) { return node && std::string_view(node->kindName) == kind; }

CpppScope* parameterScopeOf(CpppAst* declarator) {
  return declarator->sonCount() > 3 ? declarator->son(3)->asScope() : nullptr;
}

// The constant a declarator needs (array bound, bit-field width): son 1
// converted to int. False when it has no value, or one known only to the
// C compiler (a sizeof, an unfolded expression): known tells which.
// A floating bound or width (int a[1.5]) is no integral constant, though
// it converts to int.
CpppTypeInfo* writtenType(CpppAst* declarator, CpppDeclInfo& record) {
  CpppResolveRequest request(declarator, record.context);
  CpppTypeInfo* given = declarator->resolveSon(1, request);
  return given && !CpppTypeInfo::isUndefined(given) ? given->stripRefAndQual() : nullptr;
}

bool floatingBound(CpppAst* declarator, CpppDeclInfo& record) {
  CpppTypeInfo* given = writtenType(declarator, record);
  return given && given->isFloating();
}

// writtenUnsigned tells an unsigned son 1, whose value above the int range
// reads as negative once converted.
bool declaratorConstant(CpppAst* declarator, CpppDeclInfo& record, int32_t& value, bool& known,
                        bool* writtenUnsigned = nullptr) {
  value = 0;
  known = false;
  if (!record.context || declarator->sonCount() < 2) return false;
  CpppTypeInfo* given = writtenType(declarator, record);
  if (given && given->isFloating()) return false;
  if (given && writtenUnsigned)
    *writtenUnsigned = given->basicKind() == kTypeUnsignedInt || given->basicKind() == kTypeUnsignedLong;
  declarator->convertSon(1, CpppTypes::intType, *record.context);
  return declarator->son(1)->semConstValue(value, known) && known;
}

void reportConstantNeeded(CpppAst* declarator, CpppDeclInfo& record) {
  record.reportAt(declarator, formatMessage(244));
  declarator->markSemError();
}

bool isOperatorIdentifier(const CpppIdent& identifier) {
  return std::string_view(identifier.text()).rfind("operator", 0) == 0;
}

bool isAllocationIdentifier(const CpppIdent& identifier) {
  std::string_view text = identifier.text();
  return text == "operatornew" || text == "operatornew_array" || text == "operatordelete" ||
         text == "operatordelete_array";
}

}  // namespace

// --- the record's declarator services ---

void CpppDeclInfo::applyPendingQualifiers(CpppAst* position) {
  if (!constPending && !volatilePending && memoryType == CpppSpec::memUndefined) return;
  type = type->typeQualify(constPending, volatilePending, memoryType, nullptr, position);
  constPending = volatilePending = 0;
  memoryType = CpppSpec::memUndefined;
}

CpppTypeInfo* CpppDeclInfo::thisPointerType() {
  CpppTypeInfo* cls = declScope && declScope->owner ? declScope->owner : CpppTypes::undefinedType;
  if (constPending || volatilePending || memoryType != CpppSpec::memUndefined) {
    cls = cls->typeQualify(constPending, volatilePending, memoryType, nullptr, nullptr);
    constPending = volatilePending = 0;
    memoryType = CpppSpec::memUndefined;
  }
  return cls->pointerTo(context, nullptr);
}

// --- shapes ---

int32_t CpppAst_Declarator::isFctDecl() {
  int32_t shape = son(0)->isFctDecl();
  return shape == 1 ? 3 : shape;
}

int32_t CpppAst_FctDeclarator::isFctDecl() {
  int32_t shape = son(0)->isFctDecl();
  return shape == 1 ? 2 : shape;
}

// --- the list ---

namespace {

// A declarator nested deeper than any type may be: the walks over its
// levels (its shape, its definition) take a call per level, so it is
// refused before them with one message. The chain of first sons is
// counted without recursion.
bool declaratorTooDeep(CpppAst* declarator, CpppDeclInfo& record) {
  int32_t levels = 0;
  for (CpppAst* node = declarator; node && node != EMPTY && node->sonCount() > 0; node = node->son(0))
    if (++levels > 2 * kMaxTypeDepth) {
      record.reportAt(declarator, CpppMessage{"type too deeply nested", 0});
      declarator->markSemError();
      return true;
    }
  return false;
}

}  // namespace

CpppObjectInfo* CpppAst_DeclaratorList::semDefine(CpppDeclInfo& record) {
  CpppTypeInfo* type = record.type;
  CpppAst* storage = record.storage;
  CpppAst* memoryType = record.memoryType;
  CpppScope* declScope = record.declScope;
  uint8_t constPending = record.constPending, volatilePending = record.volatilePending;
  for (int32_t i = 0; i < sonCount(); ++i) {
    record.type = type;
    record.storage = storage;
    record.memoryType = memoryType;
    record.declScope = declScope;
    record.constPending = constPending;
    record.volatilePending = volatilePending;
    // A qualified first declarator does not qualify the next one.
    record.qualifiedOutside = 0;
    record.pureSeen = 0;
    record.initializer = EMPTY;
    record.defaultArguments = EMPTY;
    if (declaratorTooDeep(son(i), record)) continue;
    record.declaratorShape = son(i)->isFctDecl();
    CpppObjectInfo* object = son(i)->semDefine(record);
    if (object && record.context) record.context->addUnique(object);
  }
  return nullptr;
}

// --- init-declarators ---

namespace {

bool storageIs(CpppObjectInfo* object, std::initializer_list<CpppAst*> storages) {
  CpppAst* storage = object->storageClass();
  for (CpppAst* s : storages)
    if (storage == s) return true;
  return false;
}

int32_t scopeKind(CpppObjectInfo* object) { return object->scope ? object->scope->kind : 0; }

// The memory space an object of the type is placed in: the first memory
// word met through its array levels, else none.
CpppAst* memorySpaceOf(CpppTypeInfo* type) {
  while (type) {
    if (type->kind == kTypeQualified && type->memoryType() != CpppSpec::memUndefined) return type->memoryType();
    if (type->kind != kTypeQualified && type->kind != kTypeFixedArray && type->kind != kTypeArray) break;
    type = type->baseType;
  }
  return CpppSpec::memUndefined;
}

// The most bytes an object may have in a memory space: a pdata page, the
// 24-bit far space, 64 KB elsewhere (data, idata, xdata and code are
// addressed with at most 16 bits).
int64_t memorySpaceBytes(CpppAst* space) {
  if (space == CpppSpec::memPdata) return 256;
  if (space == CpppSpec::memFar) return int64_t(1) << 24;
  return int64_t(1) << 16;
}

// An object larger than its memory space can hold (the size is in bits,
// held at the int range, so a huge array is never a small one).
bool objectFitsItsSpace(CpppObjectInfo* object, const std::string& name, CpppDeclInfo& record) {
  CpppTypeInfo* type = object->type;
  if (object->kind != kObjectVariable || !type || type->isReference() || CpppTypeInfo::isUndefined(type)) return true;
  if (object->storageClass() == CpppSpec::storageField) return true;
  int64_t bytes = (static_cast<int64_t>(type->size) + 7) / 8;
  int64_t limit = memorySpaceBytes(memorySpaceOf(type));
  if (bytes <= limit) return true;
  std::string text = "`" + name + "': object too large for its memory space (";
  text += type->size == INT32_MAX ? "more than 256 MB" : std::to_string(bytes) + " bytes";
  text += ", at most " + std::to_string(limit) + " bytes)";
  record.report(CpppMessage{text, 0});
  return false;
}

// The object checks after the name made it: a missing bound, a const or
// reference without initializer, a file-scope auto, an object its memory
// space cannot hold. False when the declaration is refused. A typedef
// makes no object: it needs none of them.
bool objectNeedsMet(CpppObjectInfo* object, bool initialised, CpppAst* initializerNode, CpppDeclInfo& record) {
  using namespace CpppSpec;
  if (object->kind == kObjectTypedef) return true;
  CpppTypeInfo* type = object->type;
  std::string name(object->identifier.text());
  if (!objectFitsItsSpace(object, name, record)) return false;
  if (object->kind == kObjectVariable && type->isOpenArray() && !type->baseType->isFixedArray() &&
      !storageIs(object, {storageExtern}) && initializerNode->sonCount() == 0 && scopeKind(object) != kScopeParameter) {
    record.report(formatMessage(409, name));
    return false;
  }
  // The definition of a static member initialised in its class has the
  // value already.
  bool initialisedInClass = object->isStaticDataMember() && object->definition() != CpppSpec::emptyExpr &&
                            object->definition() != EMPTY;
  // A const object, or an array of them, needs a value: a class gives it
  // one only by a constructor of the user's, or by members that have one.
  CpppTypeInfo* element = type;
  while (!element->isReference() && element->isArray() && element->baseType) element = element->baseType;
  if (element->isConst() && !storageIs(object, {storageExtern, storageField, storageArgument}) && !initialised &&
      !initialisedInClass) {
    CpppTypeInfo* plain = element->stripRefAndQual();
    if (!plain->isClassOrUnion() || !static_cast<CpppAst_Type_Class*>(plain)->constDefaultConstructible())
      record.report(formatMessage(246, name));
  }
  int32_t kind = scopeKind(object);
  if (type->isReference() && !initialised && !storageIs(object, {storageExtern}) &&
      (kind == kScopeFile || kind == kScopeBlock || kind == kScopeFunction)) {
    record.report(formatMessage(245, name));
    return false;
  }
  if (!initialised && kind == kScopeFile && storageIs(object, {storageAuto, storageRegister})) {
    record.report(formatMessage(415, name));
    return false;
  }
  return true;
}

// The initializer of a member written in its class: only a static const
// member of an integral or enumeration type takes one, and its value must
// be a constant, converted here in the class's scope so that later members
// and the definition outside the class read it (394, 244).
bool memberInitializerValid(CpppObjectInfo* object, CpppDeclInfo& record) {
  CpppTypeInfo* type = object->type;
  CpppTypeInfo* plain = type->stripRefAndQual();
  bool integral = plain->isIntegral() || plain->kind == kTypeEnum;
  if (object->kind != kObjectVariable || !object->isStaticDataMember() || !type->isConst() || type->isReference() ||
      !integral) {
    record.report(formatMessage(394));
    object->markSemError();
    return false;
  }
  CpppAst* initializer = record.initializer;
  int32_t value = 0;
  if (!record.context || initializer->sonCount() != 1) return false;
  CpppExpressions::convertStoredValue(*initializer, 0, type->removeQualifier(), *record.context);
  if (!cpppFullConstValue(initializer->son(0), value)) {
    record.reportAt(initializer->son(0), formatMessage(244));
    object->markSemError();
    return false;
  }
  return true;
}

bool isSbitOrSfr(CpppTypeInfo* type) { return type->isSbit() || type->isSfr(); }

// An sbit's position in its base: a known constant below the base's width
// in bits (8 for a register, 16 for a bdata int).
bool bitPositionValid(CpppAst* position, CpppDeclInfo& record, int32_t width = 8) {
  int32_t bit = -1;
  if (cpppFullConstValue(position, bit) && bit >= 0 && bit < width) return true;
  record.report(formatMessage(419));
  return false;
}

// The address of an sbit, sfr or sfr16 declaration, once its initializer
// has been converted to the object's type (an implicit cast over the
// written expression X): X itself must be an SFR address, or X is base ^
// position with a constant SFR base (a multiple of 8 for a bit address) or
// a base that is an sfr or bdata variable. An sbit's position lies inside
// its base whatever the base: position 8 of a register would name a bit of
// the next one.
bool sfrAddressValid(CpppObjectInfo* object, CpppAst_InitDeclarator* declarator, CpppDeclInfo& record) {
  CpppAst* definition = object->definition();
  if (!definition || definition->sonCount() != 2 || !(isKind(definition, "Cast") || isKind(definition, "BuiltinCast")))
    return true;
  CpppAst* expression = definition->son(1)->stripCasts();
  int32_t value = 0;
  bool bitForm = isKind(expression, "BinaryExpr") && std::string_view(expression->son(0)->getIdentifier().text()) == "operator^";
  // A plain address, also one only the C compiler could compute, must be
  // a known SFR address.
  if (!bitForm) {
    if (expression->isConstant() && cpppFullConstValue(expression, value) && isSfrAddress(value)) return true;
    record.report(formatMessage(418, "SFR"));
    return false;
  }
  CpppAst* base = expression->son(1);
  CpppAst* position = expression->son(2);
  if (base->isConstant()) {
    int32_t address = -1;
    if (!cpppFullConstValue(base, address)) address = -1;
    if (!isSfrAddress(address) || (declarator->bitAddress && address % 8 != 0)) {
      record.report(formatMessage(418, "SFR"));
      return false;
    }
    return !object->type->isSbit() || bitPositionValid(position, record);
  }
  CpppAst* stripped = base->stripCasts();
  CpppObjectInfo* variable = isKind(stripped, "SimpleName") && stripped->getRefObject()
                                 ? stripped->getRefObject()->asObjectInfo()
                                 : nullptr;
  if (!variable || variable->kind != kObjectVariable) return !object->type->isSbit() || bitPositionValid(position, record);
  std::string name(variable->identifier.text());
  CpppTypeInfo* baseType = variable->type;
  if (!baseType->isSfr() && baseType->memoryType() != CpppSpec::memBdata) {
    record.report(formatMessage(418, name));
    return false;
  }
  int32_t address = 0;
  CpppAst* baseAddress = variable->definition()->stripCasts();
  if (baseAddress->isConstant() && baseAddress->getIntConstant(address) && address % 8 != 0) {
    record.report(formatMessage(418, name));
    return false;
  }
  return !object->type->isSbit() || bitPositionValid(position, record, std::max<int32_t>(8, baseType->stripRefAndQual()->size));
}

}  // namespace

CpppObjectInfo* CpppAst_InitDeclarator::semDefine(CpppDeclInfo& record) {
  if (record.declaratorShape == 0) record.declaratorShape = son(0)->isFctDecl();
  record.inInitDeclarator = 1;
  CpppAst* initializerNode = son(1);
  bool initialised = initializerNode->sonCount() > 0;
  if (initialised) record.initializer = initializerNode;
  hasAddress = son(2) != CpppSpec::emptyExpr ? 1 : 0;
  if (hasAddress && record.context) convertSon(2, CpppTypes::undefinedType, *record.context);
  record.addressExpr = son(2);

  CpppAst* declarator = son(0);
  CpppObjectInfo* object = declarator->semDefine(record);
  if (!object) return nullptr;
  if (initialised && CpppScope::isClassScope(record.contextScope) && !memberInitializerValid(object, record))
    return nullptr;
  if (!objectNeedsMet(object, initialised, initializerNode, record)) return nullptr;

  // base ^ position stays a bit address: the "^" is not folded.
  bool sfrKind = object->kind == kObjectVariable && isSbitOrSfr(object->type);
  if (initialised && sfrKind && initializerNode->sonCount() == 1) {
    int32_t value = 0;
    CpppAst* expression = initializerNode->son(0);
    if (!expression->getIntConstant(value)) {
      if (auto* oper = dynamic_cast<CpppAst_OperExpr*>(expression)) oper->operFlags[4] = 1;
      bitAddress = 1;
    }
  }

  // The declarator is now the object; a function declarator's structure,
  // pointer levels and the declared name are freed; another declarator goes
  // with the translation.
  if (declarator != object) {
    setSon(0, object);
    if (!CpppDroppedTrees::releaseDeclarator(declarator)) CpppTranslation::noteNode(declarator);
  }
  if (record.ordinaryDeclaration && record.context && !record.redeclaresDefinition(object)) {
    // The initializer of a static member's definition is in its class's
    // scope: the class's private constructors and members serve it.
    CpppScope* saved = record.context->currentScope;
    if (object->isStaticDataMember() && !CpppScope::isClassScope(saved)) record.context->currentScope = object->scope;
    semSetIniter(*record.context, object);
    record.context->currentScope = saved;
    moveRunTimeInitialisation(*record.context, object);
  }
  // An sfr16 pair of registers also lies in the SFR range.
  bool registerKind = sfrKind || (object->kind == kObjectVariable && object->type->isSfr16());
  if (initialised && registerKind && !sfrAddressValid(object, this, record)) return nullptr;
  return object;
}

// --- pointers, references, member pointers ---

namespace {

// One pointer or reference level: the qualifiers written after the "*" or
// "&" qualify this level at the next one. A reference takes none: C++ has
// no const or volatile reference (one named by a typedef keeps them off).
CpppObjectInfo* definePointerLevel(CpppAst* declarator, CpppDeclInfo& record, bool reference) {
  record.applyPendingQualifiers(declarator);
  record.type = reference ? record.type->addressOf(record.context, declarator)
                          : record.type->pointerTo(record.context, declarator);
  declarator->son(1)->semCollectDeclSpec(record);
  if (reference && (record.constPending || record.volatilePending)) {
    std::string words = record.constPending ? (record.volatilePending ? "const volatile" : "const") : "volatile";
    record.reportUnnumbered(declarator, "'" + words + "' qualifiers cannot be applied to '" +
                                            record.type->messageText() + "'");
    record.constPending = record.volatilePending = 0;
  }
  return declarator->son(0)->semDefine(record);
}

}  // namespace

CpppObjectInfo* CpppAst_PtrDeclarator::semDefine(CpppDeclInfo& record) { return definePointerLevel(this, record, false); }

// The memory space written before the "*" is the space of the pointee.
CpppObjectInfo* CpppAst_SpacePtrDeclarator::semDefine(CpppDeclInfo& record) {
  if (sonCount() > 2 && son(2)->asSpecifier()) record.memoryType = son(2);
  return definePointerLevel(this, record, false);
}

CpppObjectInfo* CpppAst_AddrDeclarator::semDefine(CpppDeclInfo& record) { return definePointerLevel(this, record, true); }

// A pending memory type reaches the next level: the member pointer itself
// takes only const and volatile.
CpppObjectInfo* CpppAst_MemberPtrDeclarator::semDefine(CpppDeclInfo& record) {
  if (record.constPending || record.volatilePending) {
    record.type = record.type->typeQualify(record.constPending, record.volatilePending, record.memoryType, nullptr,
                                           this);
    record.constPending = record.volatilePending = 0;
  }
  CpppTypeInfo* cls = son(1)->semTypeId(record.declScope);
  record.type = record.type->memberPointerTo(cls, record.context, this);
  son(2)->semCollectDeclSpec(record);
  return son(0)->semDefine(record);
}

// --- arrays ---

namespace {

// An array whose bound only the C compiler knows keeps its bound
// expression; its type is its own, never shared with another bound.
CpppTypeInfo* arrayOfUnknownBound(CpppTypeInfo* element, CpppAst* declarator) {
  auto* type = new CpppAst_Type_FixedArray(element, -1);
  type->setPositionFrom(declarator);
  CpppAst* bound = declarator->son(1);
  if (!bound->permanent) bound->setShared();
  type->setSon(1, bound);
  return type;
}

CpppObjectInfo* defineArray(CpppAst* declarator, CpppDeclInfo& record) {
  int32_t count = 0;
  bool known = false;
  if (record.context && declarator->sonCount() >= 2 && floatingBound(declarator, record)) {
    record.reportAt(declarator, formatMessage(260));
    declarator->markSemError();
    return nullptr;
  }
  bool constant = declaratorConstant(declarator, record, count, known);
  CpppAst* bound = declarator->son(1);
  bool unknownValue = !constant && bound->isConstant();
  if (!constant && !unknownValue) {
    reportConstantNeeded(declarator, record);
    return nullptr;
  }
  // A written bound of -1 (or 4294967295, -1 as an int) is no count still
  // to be set: the maker refuses it as it refuses every negative one.
  if (constant && count == -1) count = -2;
  record.applyPendingQualifiers(declarator);
  record.type = unknownValue ? arrayOfUnknownBound(record.type, declarator)
                             : record.type->arrayOf(count, record.context, declarator, false);
  return declarator->son(0)->semDefine(record);
}

}  // namespace

CpppObjectInfo* CpppAst_ArrayDeclarator::semDefine(CpppDeclInfo& record) { return defineArray(this, record); }
CpppObjectInfo* CpppAst_NewArrayDeclarator::semDefine(CpppDeclInfo& record) { return defineArray(this, record); }

CpppObjectInfo* CpppAst_EmptyArrayDeclarator::semDefine(CpppDeclInfo& record) {
  record.applyPendingQualifiers(this);
  record.type = record.type->openArrayOf(record.context, this);
  return son(0)->semDefine(record);
}

// --- pure and bit-field declarators ---

// "= 0" after a declarator that declares no function initialises a
// (static const) member with 0.
CpppObjectInfo* CpppAst_PureDeclarator::semDefine(CpppDeclInfo& record) {
  if (son(0)->isFctDecl() == 2) {
    record.pureSeen = 1;
    return son(0)->semDefine(record);
  }
  auto* zero = new CpppAst_Integer(0);
  zero->setPositionFrom(this);
  auto* list = new CpppAst_ExprList();
  list->setPositionFrom(this);
  list->addSon(zero);
  record.inInitDeclarator = 1;
  record.initializer = list;
  CpppObjectInfo* object = son(0)->semDefine(record);
  if (!object) return nullptr;
  if (!memberInitializerValid(object, record)) return nullptr;
  object->setDefinition(list->son(0));
  return object;
}

// The width is needed here: one the C compiler alone could compute is
// refused with 244.
CpppObjectInfo* CpppAst_BitDeclarator::semDefine(CpppDeclInfo& record) {
  int32_t width = 0;
  bool known = false;
  bool writtenUnsigned = false;
  if (!declaratorConstant(this, record, width, known, &writtenUnsigned)) {
    reportConstantNeeded(this, record);
    return nullptr;
  }
  // An unsigned width above the int range is too wide, not negative.
  if (width < 0 && writtenUnsigned) {
    record.reportAt(this, formatMessage(243));
    markSemError();
    width = 1;
  } else if (width < 0) {
    // As C++ has it: a negative width is an error (the field would have a
    // negative size); the field goes on with width 1.
    record.reportAt(this, CpppMessage{"negative width in bit field", 0});
    markSemError();
    width = 1;
  } else if (record.type->size < width) {
    record.reportAt(this, formatMessage(243));
    markSemError();
  }
  bool unnamed = isKind(son(0), "PrivateName");
  record.type = record.type->bitFieldOf(width, record.context, this, unnamed);
  CpppObjectInfo* object = son(0)->semDefine(record);
  if (unnamed && object && object->kind == kObjectVariable)
    static_cast<CpppAst_Object_Variable*>(object)->variableFlags[1] = 0;
  return object;
}

// --- functions ---

CpppObjectInfo* CpppAst_FctDeclarator::semDefine(CpppDeclInfo& record) {
  record.applyPendingQualifiers(this);
  son(2)->semCollectDeclSpec(record);
  son(0)->semFixDeclSpec(record);
  CpppScope* parameters = parameterScopeOf(this);
  CpppScope* context = record.contextScope;
  CpppTypeInfo* returnType = record.type;
  // Only the function declarator around the declared name makes the member
  // function; one further out is the function type a returned pointer
  // points to: int (Base::*D::pick(int))() returns a member pointer of Base.
  bool aroundName = son(0)->isFctDecl() == 1;
  if (record.declaratorShape == 2 && aroundName && !record.qualifiedOutside && CpppScope::isClassScope(context)) {
    if (record.friendSeen) {
      record.friendOfClass = context->owner;
      record.type = returnType->declaredFunctionType(parameters, record, this);
    } else {
      bool isStatic = record.storage == CpppSpec::storageStatic || isAllocationIdentifier(son(0)->getIdentifier());
      if (record.storage == CpppSpec::storageStatic) record.storage = CpppSpec::storageUndefined;
      if (!isStatic && parameters) parameters->declareThis(record.thisPointerType(), record.context);
      record.type = returnType->declaredMemberFunctionType(context->owner, parameters, isStatic, record, this);
    }
  } else if (isKind(son(0), "MemberPtrDeclarator")) {
    CpppTypeInfo* cls = son(0)->son(1)->semTypeId(record.declScope);
    if (record.constPending || record.volatilePending)
      cls = cls->typeQualify(record.constPending, record.volatilePending, CpppSpec::memUndefined, nullptr, nullptr);
    record.constPending = record.volatilePending = 0;
    if (parameters) parameters->declareThis(cls->pointerTo(record.context, nullptr), record.context);
    record.type = returnType->declaredMemberFunctionType(cls, parameters, false, record, this);
  } else {
    if (record.declaratorShape == 2 && aroundName && CpppScope::isClassScope(context)) {
      if (record.friendSeen) record.friendOfClass = context->owner;
      if (record.explicitSeen && record.typeState != 0 && !semError) {
        record.report(formatMessage(405));
        markSemError();
      }
    }
    record.type = returnType->declaredFunctionType(parameters, record, this);
  }
  if (parameters) {
    record.defaultArguments = CpppTranslation::keptDefaultArguments(parameters->defaultArgumentList());
  }
  record.functionDeclarator = this;

  CpppObjectInfo* result = son(0)->semDefine(record);
  if (result) {
    if (isOperatorIdentifier(result->identifier)) result->setPositionFrom(this);
    CpppTypeInfo* functionType = result->type->removeQualifier();
    bool bitParameter = false;
    if (functionType->isReentrantFunction()) {
      CpppAst* arguments = functionType->argumentTypes();
      for (int32_t i = 0; arguments && i < arguments->sonCount(); ++i)
        if (arguments->son(i)->asTypeInfo() && arguments->son(i)->asTypeInfo()->isBit()) bitParameter = true;
    }
    if (bitParameter) {
      record.reportAt(this, formatMessage(422));
      result = nullptr;
    } else if (record.friendSeen && record.friendOfClass) {
      auto* friendNode = new CpppAst_FriendClass(new CpppAst_SimpleName(CpppIdent()));
      friendNode->friendType = record.friendOfClass;
      if (auto* function = dynamic_cast<CpppAst_Object_Function*>(result)) function->addFriendClass(friendNode);
      else CpppTranslation::noteNode(friendNode);
      record.friendOfClass = nullptr;
    }
  }
  record.functionDeclarator = nullptr;
  return result;
}
