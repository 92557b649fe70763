// The memo table and the built-in operator functions; see MemoTable.h.
// A built-in's parameter types are normalised by operator (value operands
// lose references and qualifiers and take const volatile; the assigned
// operand of an assignment keeps its type), and the object is entered both
// under the types asked for and under the normalised ones, so a request in
// either form finds it.
#include "Converter/semantics/MemoTable.h"

#include <cstring>

#include "Converter/frontend/ParserNodes.h"
#include "Converter/semantics/DeclInfo.h"
#include "Converter/semantics/Expressions.h"
#include "Converter/semantics/Match.h"
#include "Converter/semantics/Objects.h"
#include "Converter/semantics/PrimitiveTypes.h"
#include "Converter/semantics/Scope.h"
#include "Converter/semantics/SemContext.h"

// ---------------------------------------------------------------- the table

uint32_t CpppMemoSlot::hash() const {
  return cpppWordHash(reinterpret_cast<uintptr_t>(key1), reinterpret_cast<uintptr_t>(key2),
                      reinterpret_cast<uintptr_t>(key3));
}

bool CpppMemoTable::matches(int32_t index, const CpppHashRecord& key) const {
  ++probes;
  const CpppMemoSlot& probe = static_cast<const CpppMemoSlot&>(key);
  const CpppMemoSlot& here = slot(index);
  return here.key1 == probe.key1 && here.key2 == probe.key2 && here.key3 == probe.key3;
}

void CpppMemoTable::reset(int32_t wanted) {
  freeSlots(detachSlots(), capacity);
  setCapacity(wanted);
  allocateSlots();
  lookups = 0;
  probes = 0;
}

bool CpppMemoTable::find(const void* key1, const void* key2, const void* key3, CpppObjectInfo*& value) {
  CpppMemoSlot probe;
  probe.key1 = key1;
  probe.key2 = key2;
  probe.key3 = key3;
  ++lookups;
  int32_t index = lookup(probe, false);
  if (index < 0) return false;
  if (slot(index).hasValue) value = slot(index).value;
  return true;
}

void CpppMemoTable::insert(const void* key1, const void* key2, const void* key3, CpppObjectInfo* value) {
  CpppMemoSlot entry;
  entry.key1 = key1;
  entry.key2 = key2;
  entry.key3 = key3;
  int32_t index = lookup(entry, true);
  slot(index).hasValue = true;
  slot(index).value = value;
}

CpppMemoTable& CpppMemoTable::instance() {
  static auto* table = new CpppMemoTable(64);  // outlives the unload at exit
  return *table;
}

// ---------------------------------------------------------------- built-ins

namespace CpppBuiltins {

namespace {

struct UnitBuiltins {
  bool started = false;                // the unit's built-ins are made or being made
  CpppObjectInfo* error = nullptr;
  CpppObjectInfo* convert = nullptr;
  CpppObjectInfo* newFn = nullptr;
  CpppObjectInfo* newArray = nullptr;
  CpppObjectInfo* deleteFn = nullptr;
  CpppObjectInfo* deleteArray = nullptr;
  CpppAst* unaryArguments = nullptr;   // one empty expression, shared
  CpppAst* binaryArguments = nullptr;  // two empty expressions, shared
  CpppAst* sizeofInt = nullptr;        // the shared sizeof(int) node of the unit
};

UnitBuiltins& unit() {
  static UnitBuiltins u;
  return u;
}

bool oneOf(const char* text, std::initializer_list<const char*> words) {
  for (const char* w : words)
    if (std::strcmp(text, w) == 0) return true;
  return false;
}

// The operand type a built-in takes by value.
CpppTypeInfo* valueParameter(CpppTypeInfo* type) {
  if (CpppTypeInfo::isUndefined(type)) return type;
  return type->stripRefAndQual()->typeQualify(true, true, CpppSpec::memUndefined, nullptr, nullptr);
}

CpppAst* sharedArguments(int32_t count) {
  auto* list = new CpppAst_ExprList();
  for (int32_t i = 0; i < count; ++i) list->addSon(CpppSpec::emptyExpr);
  list->setShared();
  return list;
}

CpppScope* rootOf(CpppSemContext* context) {
  return context && context->currentScope ? context->currentScope->rootScope() : nullptr;
}

CpppObjectInfo* fixedBuiltin(const char* spelling, CpppTypeInfo* parameter, CpppTypeInfo* result,
                             CpppSemContext* context) {
  CpppAst* name = CpppExpressions::operatorNode(spelling);
  return makeBuiltinOperator(name, parameter, CpppTypes::undefinedType, result, false, context);
}

}  // namespace

CpppObjectInfo* getBuiltinOperator(CpppAst* operatorName, CpppTypeInfo* first, CpppTypeInfo* second,
                                   CpppTypeInfo* result, bool declare, CpppSemContext* context) {
  if (!operatorName) return nullptr;
  if (!second) second = CpppTypes::undefinedType;
  CpppObjectInfo* found = nullptr;
  if (CpppMemoTable::instance().find(operatorName->getIdentifier().entry(), first, second, found) && found)
    return found;
  return makeBuiltinOperator(operatorName, first, second, result, declare, context);
}

CpppObjectInfo* makeBuiltinOperator(CpppAst* operatorName, CpppTypeInfo* first, CpppTypeInfo* second,
                                    CpppTypeInfo* result, bool declare, CpppSemContext* context) {
  if (!operatorName) return nullptr;
  if (!second) second = CpppTypes::undefinedType;
  CpppIdent identifier = operatorName->getIdentifier();
  const char* text = identifier.text();
  const char* spelling = std::strncmp(text, "operator", 8) == 0 ? text + 8 : text;

  CpppDeclInfo record(EMPTY, context);
  record.storage = CpppSpec::storageGFunction;
  record.declScope = record.contextScope = record.enclosingScope = rootOf(context);

  CpppTypeInfo* p1 = first;
  CpppTypeInfo* p2 = second;
  bool unary = CpppTypeInfo::isUndefined(second);
  if (oneOf(spelling, {"+", "-", "*", "/", "%", "^", "&", "|", "~", "!", "<<", ">>", "<", ">", "==", "!=", "<=",
                       ">=", "new", "delete", "new_array", "delete_array"})) {
    p1 = valueParameter(first);
    if (!unary) p2 = valueParameter(second);
  } else if (oneOf(spelling, {"=", "+=", "-=", "*=", "/=", "%=", "^=", "&=", "|=", "<<=", ">>="})) {
    if (!unary) p2 = valueParameter(second);
  }
  record.type = unary ? result->functionReturning(p1) : result->functionReturning(p1, p2);
  UnitBuiltins& u = unit();
  record.defaultArguments = unary ? u.unaryArguments : u.binaryArguments;
  if (!record.defaultArguments) record.defaultArguments = EMPTY;

  auto* object = new CpppAst_Object_BuiltinFunction(identifier, record, operatorName);
  if (declare && record.declScope) record.declScope->declare(object, context);
  CpppMemoTable& table = CpppMemoTable::instance();
  table.insert(identifier.entry(), first, second, object);
  if (p1 != first || p2 != second) table.insert(identifier.entry(), p1, p2, object);
  return object;
}

void declareBuiltins(CpppSemContext* context) {
  UnitBuiltins& u = unit();
  if (u.started) return;
  u.started = true;
  if (!CpppTypes::pointerToVoid) CpppTypes::pointerToVoid = CpppTypes::voidType->pointerTo(nullptr, nullptr);
  // Every unit makes the node at this point, so every unit numbers its
  // nodes alike (stable dumps).
  {
    // sizeof(int): the type-id's specifier list holds int, its declarator
    // is an empty private name (made without taking a number of the unit's
    // private names), and int is added as the node's own last son.
    int32_t savedCounter = cpppState().privateNameCounter;
    auto* declarator = new CpppAst_PrivateName();
    cpppState().privateNameCounter = savedCounter;
    auto* typeId = new CpppAst_NamedType(new CpppAst_DeclSpecList(CpppTypes::intType), declarator);
    typeId->addSon(CpppTypes::intType);
    auto* node = new CpppAst_SizeofType(typeId);
    node->addSon(CpppTypes::intType);
    node->semSetType(CpppTypes::intType);
    node->setShared();
    node->makePermanent();
    u.sizeofInt = node;
  }
  u.unaryArguments = sharedArguments(1);
  u.binaryArguments = sharedArguments(2);
  u.error = fixedBuiltin("error", CpppTypes::undefinedType, CpppTypes::undefinedType, context);
  u.convert = fixedBuiltin("convert", CpppTypes::undefinedType, CpppTypes::undefinedType, context);
  convertBuiltin() = u.convert;
  u.deleteFn = fixedBuiltin("delete", CpppTypes::pointerToVoid, CpppTypes::voidType, context);
  u.deleteArray = fixedBuiltin("delete_array", CpppTypes::pointerToVoid, CpppTypes::voidType, context);
  u.newFn = fixedBuiltin("new", CpppTypes::intType, CpppTypes::pointerToVoid, context);
  u.newArray = fixedBuiltin("new_array", CpppTypes::intType, CpppTypes::pointerToVoid, context);
}

CpppObjectInfo* errorOperator() { return unit().error; }
CpppObjectInfo* convertOperator() { return unit().convert; }
CpppObjectInfo* newOperator() { return unit().newFn; }
CpppObjectInfo* newArrayOperator() { return unit().newArray; }
CpppObjectInfo* deleteOperator() { return unit().deleteFn; }
CpppObjectInfo* deleteArrayOperator() { return unit().deleteArray; }
CpppAst* sizeofInt() { return unit().sizeofInt; }

void forgetUnitBuiltins() {
  UnitBuiltins& u = unit();
  for (CpppAst* list : {u.unaryArguments, u.binaryArguments})
    if (list && CpppRegistry::isLive(list)) {
      list->clearShared();
      CpppAst::deleteNode(list);
    }
  // The sizeof(int) node went with the unit's cells: a pointer kept to it
  // would name whatever takes its cell next.
  u = UnitBuiltins();
  CpppMemoTable::instance().reset(64);
}

void forgetAll() {
  forgetUnitBuiltins();
}

}  // namespace CpppBuiltins
