// Pointer-to-member expressions, object ".*" pm and pointer "->*" pm, and
// the "_ptom" record that stands for a member-pointer value in C. The
// expression is typed by the member-pointer operand and then replaced by
// its C form over the record's fields:
//   data member:     *(T *)((char *)O + pm._offset)
//   member function: pm._pmeth != 0 ? (F)pm._pmeth : (F)O->_vfptr[pm._vidx]
// with O the object's address and F the pointer to the member function's
// type; a pm that a call computes is first stored in a temporary. A class
// without a virtual table has no virtual path: the false branch is (F)0
// there. The conditional keeps the object, which a call of the value passes
// as its object argument. Member-pointer values compared or tested become
// comparisons of the same fields.
#include <string>

#include "Converter/frontend/ParserNodes.h"
#include "Converter/semantics/Expressions.h"
#include "Converter/semantics/Objects.h"
#include "Converter/semantics/PrimitiveTypes.h"
#include "Converter/semantics/ResolveRequest.h"
#include "Converter/semantics/Scope.h"
#include "Converter/semantics/SemContext.h"
#include "Converter/semantics/Statements.h"
#include "Converter/semantics/TypeInfo.h"

using CpppExpressions::operatorNode;
using CpppExpressions::report;
using CpppExpressions::typedUndefined;

namespace {

bool isArrowForm(CpppAst* node) { return std::string_view(node->kindName) == "PtrMemPtrExpr"; }

template <typename Node>
Node* typed(Node* node, CpppTypeInfo* type, CpppAst* at) {
  node->setPositionFrom(at);
  node->semSetType(type);
  return node;
}

CpppAst* castTo(CpppTypeInfo* type, CpppAst* operand, CpppAst* at) {
  return typed(new CpppAst_Cast(type, operand), type, at);
}

// The class an object operand stands for: son 1's class for ".*", the
// pointee class for "->*"; null when it is none.
CpppTypeInfo* objectClassOf(CpppTypeInfo* type, bool arrow) {
  if (CpppTypeInfo::isUndefined(type)) return nullptr;
  CpppTypeInfo* plain = type->stripRefAndQual();
  if (arrow) {
    if (plain->basicKind() != kTypePointer) return nullptr;
    plain = plain->baseType->stripRefAndQual();
  }
  return plain->isClassOrUnion() ? plain : nullptr;
}

// Whether the object an operand stands for is const and volatile: son 1
// itself (or what it refers to, or a member of a const object) for ".*",
// the pointee for "->*". A data member reached through a member pointer
// takes these qualifiers, as one reached by name does.
void objectQualifiers(CpppAst* operand, CpppTypeInfo* type, bool arrow, bool& isConst, bool& isVolatile) {
  CpppTypeInfo* object = type->isReference() ? type->removeReference() : type;
  if (arrow) object = object->stripRefAndQual()->baseType;
  isConst = object->isConst() || (!arrow && operand->marksIfAny() && operand->marksIfAny()->constAccess);
  isVolatile = object->isVolatile();
}

// The value of a call, computed once into a temporary that the statement
// sets up before it runs (as a class value of a call is).
// A temporary of the statement for a member-pointer value; its declaration
// goes with the statement's temporaries.
CpppObjectInfo* valueTemporary(CpppTypeInfo* pointer, CpppResolveRequest& request) {
  CpppSemContext& context = *request.context;
  CpppAst* declaration = nullptr;
  CpppObjectInfo* temporary = CpppStatements::makeTemporary(context, pointer, declaration);
  context.temporaries.append(declaration);
  return temporary;
}

CpppAst* computedOnce(CpppAst* call, CpppTypeInfo* pointer, CpppResolveRequest& request) {
  CpppObjectInfo* temporary = valueTemporary(pointer, request);
  auto* setup =
      new CpppAst_ExprStmt(CpppStatements::store(CpppStatements::nameOf(temporary, pointer, call), call, pointer));
  setup->setPositionFrom(call);
  request.context->temporaries.append(setup);
  return CpppStatements::nameOf(temporary, pointer, call);
}

// An operand read more than once without a change: a variable, or members
// and elements reached from one by constant indices or variables.
bool readsTwiceSafely(CpppAst* operand) {
  for (CpppAst* node = operand;;) {
    std::string_view kind = node->kindName.c_str();
    if (kind == "SimpleName") {
      CpppObjectInfo* object = node->getRefObject() ? node->getRefObject()->asObjectInfo() : nullptr;
      return object && object->kind == kObjectVariable;
    }
    if (kind == "MemRefExpr" || kind == "MemPtrExpr") {
      node = node->son(1);
    } else if (kind == "IndexExpr" && (std::string_view(node->son(2)->kindName) == "Integer" ||
                                       std::string_view(node->son(2)->kindName) == "SimpleName")) {
      node = node->son(1);
    } else {
      return false;
    }
  }
}

// The object operand of the function form, which the lowering reads twice
// (the table path and the call's object argument): an operand that is not
// safe to read again is evaluated once, its address into a temporary set
// up before the statement, and read through that.
CpppAst* objectReadOnce(CpppAst* object, CpppTypeInfo* objectType, bool arrow, CpppResolveRequest& request) {
  if (readsTwiceSafely(object)) return object;
  CpppSemContext& context = *request.context;
  CpppTypeInfo* held = objectType->removeReference();
  CpppTypeInfo* pointer = arrow ? held->stripRefAndQual() : held->pointerTo(&context, object);
  CpppObjectInfo* temporary = valueTemporary(pointer, request);
  CpppAst* address = arrow ? object : CpppStatements::addressOf(context, object, held);
  CpppAst* setting = CpppStatements::store(CpppStatements::nameOf(temporary, pointer, object), address, pointer);
  auto* setup = new CpppAst_ExprStmt(setting);
  setup->setPositionFrom(object);
  // The operand may hold values the statement's temporaries replace.
  CpppStatements::relinkBelow(setup);
  context.temporaries.append(setup);
  CpppAst* name = CpppStatements::nameOf(temporary, pointer, object);
  if (arrow) return name;
  return typed(new CpppAst_UnaryExpr(operatorNode("*"), name), held, object);
}

}  // namespace

// ---------------------------------------------------------------- the record

CpppAst* CpppExpressions::pointerToMemberRecord() {
  auto field = [](CpppTypeInfo* type, const char* name, bool pointer) {
    CpppAst* declarator = new CpppAst_SimpleName(CpppIdent(name));
    if (pointer) declarator = new CpppAst_PtrDeclarator(declarator, new CpppAst_DeclSpecList());
    return new CpppAst_ObjDecl(new CpppAst_DeclSpecList(type), new CpppAst_DeclaratorList(declarator));
  };
  auto* head = new CpppAst_ClassDefSpec(new CpppAst_SimpleName(CpppIdent("_ptom")));
  head->headMark = 1;  // only the default constructor is generated
  auto* members = new CpppAst_MembList(field(CpppTypes::intType, "_offset", false),
                                       field(CpppTypes::intType, "_vidx", false),
                                       field(CpppTypes::voidType, "_pmeth", true));
  auto* definition = new CpppAst_StructDef(head, new CpppAst_BaseSpecList(), members);
  auto* body = new CpppAst_ClassBody(definition, new CpppAst_ClassFcts());
  return new CpppAst_ObjDecl(new CpppAst_DeclSpecList(body), new CpppAst_DeclaratorList());
}

bool CpppExpressions::isPointerToMemberRecordNode(CpppAst* node) {
  if (!node || node->serial < kRecordSerialBase || node->serial >= kRecordSerialEnd) return false;
  // The declaration, and the class definition and constructor its walk
  // leaves among the unit's declarations.
  std::string_view kind = node->kindName.c_str();
  if (kind == "ObjDecl" || kind == "StructDef" || kind == "FctDecl") return true;
  CpppObjectInfo* object = node->asObjectInfo();
  return object && object->scope && object->scope->kind == kScopeFile;
}

// ---------------------------------------------------------------- the member type

CpppTypeInfo* CpppAst_PtrMemPtrExpr::memberAccessType(CpppTypeInfo* objectType, CpppResolveRequest& request) {
  CpppTypeInfo* pointer = resolveSon(2, request);
  if (CpppTypeInfo::isUndefined(pointer)) {
    markSemError();
    return CpppTypes::undefinedType;
  }
  CpppTypeInfo* plain = pointer->stripRefAndQual();
  if (!plain->isMemberPointer()) {
    report(request, formatMessage(296), this);
    return CpppTypes::undefinedType;
  }
  CpppTypeInfo* cls = plain->memberClass();
  CpppTypeInfo* object = objectClassOf(objectType, isArrowForm(this));
  // The object's class must be the member's class or derived from it.
  if (!object || (object != cls && !cls->isBaseClassOf(object))) {
    report(request, formatMessage(295), this);
    return CpppTypes::undefinedType;
  }
  return plain->baseType;
}

// ---------------------------------------------------------------- the lowering

CpppAst* CpppAst_PtrMemPtrExpr::semExprResolve(CpppResolveRequest& request) {
  uint8_t wantFunction = request.wantFunction;
  request.wantFunction = 0;
  CpppTypeInfo* objectType = resolveSon(1, request);
  if (CpppTypeInfo::isUndefined(objectType)) {
    markSemError();
    request.wantFunction = wantFunction;
    return typedUndefined(this);
  }
  CpppTypeInfo* member = memberAccessType(objectType, request);
  request.wantFunction = wantFunction;
  if (semError || CpppTypeInfo::isUndefined(member)) return typedUndefined(this);
  bool arrow = isArrowForm(this);
  CpppTypeInfo* objectClass = objectClassOf(objectType, arrow);
  CpppScope* file = request.scope ? request.scope->fileScope() : nullptr;
  CpppTypeInfo* record = file ? file->lookupType(CpppIdent("_ptom"), true) : CpppTypes::undefinedType;
  if (CpppTypeInfo::isUndefined(record) || !record->classScope()) {
    report(request, formatMessage(296), this);
    return typedUndefined(this);
  }
  CpppSemContext& context = *request.context;
  CpppAst* pm = son(2);
  // The function form reads the value up to three times: a value computed
  // by a call is computed once.
  if (member->isFunction() && std::string_view(pm->kindName) == "CallExpr")
    pm = computedOnce(pm, pm->semExprType()->stripRefAndQual(), request);
  pm->semSetType(record);
  // pm.field, resolved in the record; every use but the first a copy.
  bool pmUsed = false;
  auto field = [&](const char* name) -> CpppAst* {
    CpppAst* operand = pmUsed ? pm->copyTree() : pm;
    if (operand != pm) operand->semSetType(record);
    pmUsed = true;
    auto* access = new CpppAst_MemRefExpr(operatorNode("."), operand, new CpppAst_SimpleName(CpppIdent(name)));
    access->setPositionFrom(this);
    CpppResolveRequest inner(access, request);
    CpppAst* resolved = access->semExprResolve(inner);
    return resolved ? resolved : access;
  };
  // O: the object's address.
  auto objectAddress = [&](CpppAst* object) -> CpppAst* {
    if (arrow) return object;
    return typed(new CpppAst_AddrExpr(operatorNode("&"), object), objectClass->pointerTo(&context, this), this);
  };
  CpppAst* object = son(1);
  if (member->isFunction()) object = objectReadOnce(object, objectType, arrow, request);
  if (!member->isFunction()) {
    CpppTypeInfo* charPointer = CpppTypes::charType->pointerTo(&context, this);
    CpppAst* base = castTo(charPointer, objectAddress(object), this);
    CpppAst* sum = typed(new CpppAst_BinaryExpr(operatorNode("+"), base, field("_offset")), charPointer, this);
    bool isConst = false, isVolatile = false;
    objectQualifiers(object, objectType, arrow, isConst, isVolatile);
    if ((isConst && !member->isConst()) || (isVolatile && !member->isVolatile()))
      member = member->stripRefAndQual()->typeQualify(isConst || member->isConst(), isVolatile || member->isVolatile(),
                                                      member->memoryType(), nullptr, this);
    CpppTypeInfo* target = member->pointerTo(&context, this);
    return typed(new CpppAst_UnaryExpr(operatorNode("*"), castTo(target, sum, this)), member, this);
  }
  CpppTypeInfo* function = member->pointerTo(&context, this);
  CpppAst* direct = castTo(function, field("_pmeth"), this);
  CpppAst* test = typed(new CpppAst_BinaryExpr(operatorNode("!="), field("_pmeth"),
                                               typed(new CpppAst_Integer(0), CpppTypes::intType, this)),
                        CpppTypes::boolType, this);
  auto* cls = static_cast<CpppAst_Type_Class*>(objectClass);
  CpppAst* entry = nullptr;
  if (cls->hasVirtualFunctions || cls->virtualCount > 0) {
    // O->_vfptr (or the path through the base parts to the table pointer).
    CpppTypeInfo* voidPointer = CpppTypes::voidType->pointerTo(&context, this);
    auto* path = typed(new CpppAst_SimpleName(CpppIdent(cls->virtualTablePath().c_str())), voidPointer, this);
    CpppAst* holder =
        typed(new CpppAst_MemPtrExpr(operatorNode("->"), objectAddress(object->copyTree()), path), voidPointer, this);
    entry = typed(new CpppAst_IndexExpr(operatorNode("[]"), holder, field("_vidx")), voidPointer, this);
  } else {
    // No virtual table: every value of the record names its function.
    entry = typed(new CpppAst_Integer(0), CpppTypes::intType, this);
  }
  auto* choice = typed(new CpppAst_IfThenExpr(operatorNode("?:"), test, direct, castTo(function, entry, this)),
                       function, this);
  // A call of the value passes the object as its object argument.
  choice->resultTemporary = object;
  return choice;
}

// ---------------------------------------------------------------- tests and comparisons

namespace {

// A field of the record that tells values of one member-pointer kind apart,
// with its value in the null record.
struct RecordField {
  const char* name;
  int32_t null;
};

CpppTypeInfo* memberPointerOf(CpppAst* operand) {
  CpppTypeInfo* type = operand->semExprType();
  if (!type || CpppTypeInfo::isUndefined(type)) return nullptr;
  CpppTypeInfo* plain = type->stripRefAndQual();
  return plain->isMemberPointer() ? plain : nullptr;
}

// The operand as a value that may be read once per field: itself, or a
// temporary of the record that `first` sets from it (a comma operand in
// front of the test, so that a value the lowering still replaces stays in
// the expression, and a loop condition computes it on every test).
CpppAst* readableValue(CpppAst* operand, CpppTypeInfo* pointer, CpppResolveRequest& request, CpppAst*& first) {
  if (readsTwiceSafely(operand)) return operand;
  CpppObjectInfo* temporary = valueTemporary(pointer, request);
  first = CpppStatements::store(CpppStatements::nameOf(temporary, pointer, operand), operand, pointer);
  return CpppStatements::nameOf(temporary, pointer, operand);
}

// The test with the settings of its temporaries in front, in order.
CpppAst* afterSettings(CpppAst* test, CpppAst* second, CpppAst* first, CpppAst* at) {
  for (CpppAst* setting : {second, first})
    if (setting) test = typed(new CpppAst_CommaExpr(operatorNode(","), setting, test), test->semExprType(), at);
  return test;
}

// Compares member-pointer values field by field; a null operand stands for
// the null record. `equal` chooses == joined by && or != joined by ||.
CpppAst* compareValues(CpppAst* left, CpppAst* right, CpppTypeInfo* pointer, bool equal, CpppResolveRequest& request,
                       CpppAst* at) {
  CpppScope* file = request.scope ? request.scope->fileScope() : nullptr;
  CpppTypeInfo* record = file ? file->lookupType(CpppIdent("_ptom"), true) : CpppTypes::undefinedType;
  if (CpppTypeInfo::isUndefined(record) || !record->classScope()) return nullptr;
  static constexpr RecordField dataFields[] = {{"_offset", -1}};
  static constexpr RecordField functionFields[] = {{"_pmeth", 0}, {"_vidx", -1}};
  bool function = pointer->baseType->isFunction();
  const RecordField* fields = function ? functionFields : dataFields;
  int32_t count = function ? 2 : 1;
  CpppAst* read[2] = {nullptr, nullptr};
  // value.field, resolved in the record; every read but the first of one
  // value a copy.
  auto field = [&](CpppAst* value, const char* name) -> CpppAst* {
    bool first = read[0] != value && read[1] != value;
    if (first) read[read[0] ? 1 : 0] = value;
    CpppAst* operand = first ? value : value->copyTree();
    operand->semSetType(record);
    auto* access = new CpppAst_MemRefExpr(operatorNode("."), operand, new CpppAst_SimpleName(CpppIdent(name)));
    access->setPositionFrom(at);
    CpppResolveRequest inner(access, request);
    CpppAst* resolved = access->semExprResolve(inner);
    return resolved ? resolved : access;
  };
  auto side = [&](CpppAst* value, const RecordField& f) -> CpppAst* {
    if (value) return field(value, f.name);
    return typed(new CpppAst_Integer(f.null), CpppTypes::intType, at);
  };
  CpppAst* result = nullptr;
  for (int32_t i = 0; i < count; ++i) {
    CpppAst* a = side(left, fields[i]);
    CpppAst* b = side(right, fields[i]);
    CpppAst* test = typed(new CpppAst_BinaryExpr(operatorNode(equal ? "==" : "!="), a, b), CpppTypes::boolType, at);
    result = result ? typed(new CpppAst_BoolExpr(operatorNode(equal ? "&&" : "||"), result, test),
                            CpppTypes::boolType, at)
                    : test;
  }
  return result;
}

// The operand as compared: null for the null constant or a null value,
// otherwise a value safe to read per field.
CpppAst* comparedOperand(CpppAst* operand, CpppTypeInfo* pointer, CpppResolveRequest& request, CpppAst*& setting) {
  if (CpppExpressions::isNullConstant(operand) || CpppExpressions::isNullMemberPointer(operand)) return nullptr;
  return readableValue(operand, pointer, request, setting);
}

}  // namespace

CpppAst* CpppExpressions::memberPointerIsSet(CpppAst* value, CpppResolveRequest& request) {
  CpppTypeInfo* pointer = memberPointerOf(value);
  if (!pointer) return nullptr;
  CpppAst* setting = nullptr;
  CpppAst* compared = comparedOperand(value, pointer, request, setting);
  if (!compared) return typed(new CpppAst_Integer(0), CpppTypes::intType, value);
  CpppAst* test = compareValues(compared, nullptr, pointer, false, request, value);
  return test ? afterSettings(test, nullptr, setting, value) : nullptr;
}

CpppAst* CpppExpressions::lowerMemberPointerTest(CpppAst* node, const std::string& spelling,
                                                 CpppResolveRequest& request) {
  if (spelling == "==" || spelling == "!=") {
    CpppTypeInfo* left = memberPointerOf(node->son(1));
    CpppTypeInfo* right = memberPointerOf(node->son(2));
    CpppTypeInfo* pointer = left ? left : right;
    if (!pointer) return nullptr;
    CpppAst* first = nullptr;
    CpppAst* second = nullptr;
    CpppAst* a = comparedOperand(node->son(1), pointer, request, first);
    CpppAst* b = comparedOperand(node->son(2), pointer, request, second);
    if (!a && !b) return typed(new CpppAst_Integer(spelling == "==" ? 1 : 0), CpppTypes::intType, node);
    CpppAst* test = compareValues(a ? a : b, a ? b : a, pointer, spelling == "==", request, node);
    return test ? afterSettings(test, second, first, node) : nullptr;
  }
  if (spelling != "!") return nullptr;
  CpppAst* test = memberPointerIsSet(node->son(1), request);
  if (test) node->setSon(1, test);
  return test ? node : nullptr;
}
