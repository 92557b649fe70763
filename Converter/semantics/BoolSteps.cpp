// A postfix step of a bool whose operand C must not evaluate twice. The
// writer gives `b++` the C++ result (b becomes true, the value is the old
// one) by reading the operand twice, `(b ? 1 : (b = 1, 0))`, which is
// right only where the operand reads the same object twice and changes
// nothing. Any other operand (`flags[i++]`, `*p++`, `at(k)->on`) has its
// address taken into a pointer temporary first, in place, so the step
// reads through that:
//   x++        ->  (t = &x, (*t)++)
//   o.m++      ->  (t = &o, (*t).m++)     a bit-field has no address
//   p->m++     ->  (t = p, t->m++)
// The walk over the operand keeps its own stack and gives up past a fixed
// number of nodes, where the operand counts as one to read once.
#include <cstring>
#include <string_view>
#include <vector>

#include "Converter/frontend/ParserNodes.h"
#include "Converter/semantics/Expressions.h"
#include "Converter/semantics/Objects.h"
#include "Converter/semantics/PrimitiveTypes.h"
#include "Converter/semantics/SemContext.h"
#include "Converter/semantics/Statements.h"
#include "Converter/semantics/TypeInfo.h"

namespace {

bool isKind(const CpppAst* node, std::string_view kind) { return node->kindName == kind; }

bool isStepSpelling(const char* spelling) {
  return std::strcmp(spelling, "++") == 0 || std::strcmp(spelling, "--") == 0;
}

// The spelling of an operator expression's operator without "operator": a
// built-in the passes bound, or an operator name they left unbound (the
// comma); null for a user operator.
const char* builtinOperator(CpppAst* node) {
  CpppAst* op = node->son(0);
  if (!op || op == EMPTY) return nullptr;
  CpppObjectInfo* object = op->asObjectInfo();
  if (!object && op->getRefObject() && op->getRefObject() != EMPTY) object = op->getRefObject()->asObjectInfo();
  const char* text = nullptr;
  if (object) {
    if (!isKind(object, "Object_BuiltinFunction")) return nullptr;
    text = object->identifier.text();
  } else {
    if (!isKind(op, "OperatorName")) return nullptr;
    text = op->getIdentifier().text();
  }
  return std::strncmp(text, "operator", 8) == 0 ? text + 8 : text;
}

// A step or an assignment, plain or compound.
bool changesItsOperand(const char* spelling) {
  std::size_t length = std::strlen(spelling);
  if (isStepSpelling(spelling)) return true;
  if (length == 0 || spelling[length - 1] != '=') return false;
  return length == 1 || !(length == 2 && std::strchr("=!<>", spelling[0]));
}

// A member access whose member is a bit-field (the expression itself is
// typed by the field's type).
bool reachesBitField(CpppAst* node) {
  if (!(isKind(node, "MemRefExpr") || isKind(node, "MemPtrExpr")) || node->sonCount() < 3) return false;
  CpppAst* referred = node->son(2)->getRefObject();
  CpppObjectInfo* member = referred && referred != EMPTY ? referred->asObjectInfo() : nullptr;
  return member && member->type && member->type->stripRefAndQual()->isBitField();
}

bool isBool(CpppAst* node) {
  CpppTypeInfo* type = node->semExprType();
  return type && !CpppTypeInfo::isUndefined(type) && type->stripRefAndQual()->basicKind() == kTypeBool;
}

}  // namespace

namespace CpppExpressions {

bool readsAlikeTwice(CpppAst* operand) {
  constexpr int32_t kWalkLimit = 256;
  static const char* const kPlainKinds[] = {"SimpleName", "QualName", "RootQualName", "Cast", "BuiltinCast",
                                            "IfThenExpr", "Integer", "Boolean", "Float", "Character",
                                            "String", "Sizeof", "SizeofType"};
  static const char* const kOperatorKinds[] = {"UnaryExpr", "AddrExpr", "BinaryExpr", "CommaExpr",
                                               "BoolExpr", "IndexExpr", "MemPtrExpr", "MemRefExpr"};
  std::vector<CpppAst*> pending{operand};
  for (int32_t visited = 0; !pending.empty(); ++visited) {
    CpppAst* node = pending.back();
    pending.pop_back();
    if (!node || node == EMPTY || node->asObjectInfo() || node->asTypeInfo()) continue;
    if (visited >= kWalkLimit || node->error || node->semError) return false;
    int32_t first = 0;
    bool known = false;
    for (const char* kind : kPlainKinds) known = known || isKind(node, kind);
    for (const char* kind : kOperatorKinds) {
      if (known || !isKind(node, kind)) continue;
      bool member = isKind(node, "MemPtrExpr") || isKind(node, "MemRefExpr");
      const char* spelling = member ? "." : builtinOperator(node);
      if (!spelling || changesItsOperand(spelling)) return false;
      known = true;
      first = 1;
    }
    if (!known) return false;
    for (int32_t i = first; i < node->sonCount(); ++i) pending.push_back(node->son(i));
  }
  return true;
}

CpppAst* boolStepReadOnce(CpppAst* step, CpppSemContext& context) {
  if (!isKind(step, "BinaryExpr") || step->sonCount() < 3) return nullptr;
  const char* spelling = builtinOperator(step);
  if (!spelling || std::strcmp(spelling, "++") != 0) return nullptr;
  CpppAst* operand = step->son(1);
  if (!isBool(operand) || readsAlikeTwice(operand)) return nullptr;
  CpppTypeInfo* operandType = operand->semExprType()->removeReference();
  CpppAst* aim = nullptr;
  if (reachesBitField(operand)) {
    // The object's address (the pointer itself for "->") goes into the
    // temporary, and the member is reached from it.
    bool arrow = isKind(operand, "MemPtrExpr");
    CpppAst* object = operand->son(1);
    CpppTypeInfo* objectType = object->semExprType();
    if (!objectType || CpppTypeInfo::isUndefined(objectType)) return nullptr;
    CpppTypeInfo* held = objectType->removeReference();
    CpppTypeInfo* pointer = arrow ? held->stripRefAndQual() : held->pointerTo(&context, object);
    CpppAst* declaration = nullptr;
    CpppObjectInfo* temporary = CpppStatements::makeTemporary(context, pointer, declaration);
    context.temporaries.append(declaration);
    CpppAst* address = arrow ? object : CpppStatements::addressOf(context, object, held);
    aim = CpppStatements::store(CpppStatements::nameOf(temporary, pointer, object), address, pointer);
    CpppAst* reached = arrow ? CpppStatements::nameOf(temporary, pointer, object)
                             : CpppStatements::dereferenced(temporary, held, object);
    operand->setSon(1, reached);
    operand->sonArraySlotFix(1);
  } else if (operandType->stripRefAndQual()->isBitField()) {
    return nullptr;
  } else {
    CpppStatements::redirectAssignment(step, context, step, aim);
  }
  CpppAst* sequence = CpppStatements::comma(aim, step);
  sequence->sonArraySlotFix(1);
  sequence->sonArraySlotFix(2);
  return sequence;
}

}  // namespace CpppExpressions
