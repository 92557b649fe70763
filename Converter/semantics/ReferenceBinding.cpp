// The objects that a reference binds to when its initializer is an lvalue
// C cannot take the address of: a built-in assignment, a comma expression
// whose right operand is an lvalue, and a conditional whose two values are
// lvalues of one type. The binding reads through the address of the
// designated object, pushed down to the operands that designate it:
//   &(l, x)        ->  (l, &x)
//   &(c ? x : y)   ->  c ? &x : &y
//   &(x = v)       ->  (t = &x, *t = v, t)
// so every operand is evaluated once and in its own order, and the value
// becomes `*address`. The walk keeps its own stack: nesting follows the
// input.
#include <string_view>
#include <vector>

#include "Converter/semantics/Addresses.h"
#include "Converter/semantics/Expressions.h"
#include "Converter/semantics/Objects.h"
#include "Converter/semantics/SemContext.h"
#include "Converter/semantics/Statements.h"
#include "Converter/semantics/TypeInfo.h"

using CpppExpressions::operatorNode;

namespace {

bool isKind(CpppAst* node, std::string_view kind) { return node->kindName == kind; }

// A built-in assignment, plain or compound, or a prefix step (++x, --x),
// of a non-class object: each designates its left operand.
bool isBuiltinAssignment(CpppAst* node) {
  bool step = isKind(node, "UnaryExpr");
  if ((!isKind(node, "BinaryExpr") && !step) || node->semError || node->sonCount() < (step ? 2 : 3)) return false;
  if (!dynamic_cast<CpppAst_Object_BuiltinFunction*>(node->son(0))) return false;
  std::string_view op = node->son(0)->getIdentifier().text();
  if (step) return op == "operator++" || op == "operator--";
  static constexpr std::string_view kAssignments[] = {"operator=",   "operator+=", "operator-=",  "operator*=",
                                                     "operator/=",  "operator%=", "operator^=",  "operator&=",
                                                     "operator|=",  "operator<<=", "operator>>="};
  for (std::string_view a : kAssignments)
    if (op == a) return true;
  return false;
}

// A conditional the lowering left as it was: its values are the operands
// themselves, not stores into a result temporary.
bool isPlainConditional(CpppAst* node) {
  auto* choice = dynamic_cast<CpppAst_IfThenExpr*>(node);
  return choice && choice->sonCount() == 4 && !choice->resultTemporary;
}

CpppTypeInfo* objectTypeOf(CpppAst* node) {
  CpppTypeInfo* type = node->semExprType();
  if (!type || CpppTypeInfo::isUndefined(type)) return nullptr;
  return type->removeReference();
}

// Whether every operand that `value` designates is an lvalue of the
// object type `object` (a non-class, non-bit-field type).
bool designatesObjects(CpppAst* value, CpppTypeInfo* object) {
  std::vector<CpppAst*> work{value};
  while (!work.empty()) {
    CpppAst* node = work.back();
    work.pop_back();
    if (node->semError) return false;
    CpppTypeInfo* type = objectTypeOf(node);
    if (!type || type != object) return false;
    if (isKind(node, "CommaExpr")) {
      work.push_back(node->son(2));
    } else if (isPlainConditional(node)) {
      work.push_back(node->son(2));
      work.push_back(node->son(3));
    } else if (isBuiltinAssignment(node) ? !objectTypeOf(node->son(1))
                                         : !node->isLvalue() || CpppAddresses::isFunctionAddress(node)) {
      return false;
    }
  }
  return true;
}

}  // namespace

namespace CpppStatements {

CpppObjectInfo* redirectAssignment(CpppAst* assignment, CpppSemContext& context, CpppAst* at, CpppAst*& aim) {
  CpppAst* left = assignment->son(1);
  CpppTypeInfo* held = left->semExprType()->removeReference();
  CpppAst* declaration = nullptr;
  CpppObjectInfo* pointer = makeTemporary(context, held->pointerTo(&context, at), declaration);
  context.temporaries.append(declaration);
  aim = store(nameOf(pointer, pointer->type, at), addressOf(context, left, held), pointer->type);
  assignment->setSon(1, dereferenced(pointer, held, at));
  assignment->sonArraySlotFix(1);
  return pointer;
}

CpppAst* dereferenced(CpppObjectInfo* pointer, CpppTypeInfo* held, CpppAst* at) {
  auto* node = new CpppAst_UnaryExpr(operatorNode("*"), nameOf(pointer, pointer->type, at));
  node->setPositionFrom(at);
  node->setType(held);
  return node;
}

// A built-in assignment designates its left operand: the statement
// `t = &left, *t = right` runs first (a pending statement of the
// initialisation) and the value becomes `*t`.
CpppAst* assignedObject(CpppAst* value, CpppTypeInfo* reference, CpppSemContext& context, CpppAst* at) {
  if (!isBuiltinAssignment(value)) return nullptr;
  CpppTypeInfo* type = value->semExprType();
  if (!type || CpppTypeInfo::isUndefined(type) || type->isReference()) return nullptr;
  CpppTypeInfo* object = type->stripRefAndQual();
  if (object->isClassOrUnion() || object->isBitField() || object != reference->removeReference()->stripRefAndQual())
    return nullptr;
  CpppTypeInfo* leftType = objectTypeOf(value->son(1));
  if (!leftType) return nullptr;
  CpppAst* aim = nullptr;
  CpppObjectInfo* pointer = redirectAssignment(value, context, at, aim);
  auto* setup = new CpppAst_ExprStmt(comma(aim, value));
  setup->setPositionFrom(at);
  context.temporaries.append(setup);
  return dereferenced(pointer, leftType, at);
}

CpppAst* designatedObject(CpppAst* value, CpppSemContext& context, CpppAst* at) {
  if (!isBuiltinAssignment(value)) return nullptr;
  CpppTypeInfo* leftType = objectTypeOf(value->son(1));
  if (!leftType || leftType->stripRefAndQual()->isClassOrUnion() || leftType->isBitField()) return nullptr;
  CpppAst* aim = nullptr;
  CpppObjectInfo* pointer = redirectAssignment(value, context, at, aim);
  CpppAst* sequence = comma(comma(aim, value), nameOf(pointer, pointer->type, at));
  auto* node = new CpppAst_UnaryExpr(operatorNode("*"), sequence);
  node->setPositionFrom(at);
  node->setType(leftType);
  node->sonArraySlotFix(1);
  return node;
}

CpppAst* boundObject(CpppAst* value, CpppTypeInfo* reference, CpppSemContext& context, CpppAst* at) {
  if (isBuiltinAssignment(value)) return assignedObject(value, reference, context, at);
  if (!isKind(value, "CommaExpr") && !isPlainConditional(value)) return nullptr;
  CpppTypeInfo* object = objectTypeOf(value);
  if (!object || object->isReference() || object->isClassOrUnion() || object->isBitField() ||
      object->stripRefAndQual() != reference->removeReference()->stripRefAndQual())
    return nullptr;
  if (!designatesObjects(value, object)) return nullptr;
  // The designated object keeps the const and volatile of the value's type
  // (objectTypeOf drops them from a type that is no reference), so a
  // reference that would drop them is refused.
  CpppTypeInfo* valueType = value->semExprType();
  CpppTypeInfo* held = valueType->isReference() ? valueType->removeReference() : valueType;
  CpppTypeInfo* pointer = held->pointerTo(&context, at);
  // Each slot holds a node whose address takes its place.
  struct Slot {
    CpppAst* parent;
    int32_t index;
  };
  auto* holder = new CpppAst_UnaryExpr(operatorNode("*"), value);
  holder->setPositionFrom(at);
  holder->setType(held);
  holder->sonArraySlotFix(1);
  std::vector<Slot> work{{holder, 1}};
  while (!work.empty()) {
    Slot slot = work.back();
    work.pop_back();
    CpppAst* node = slot.parent->son(slot.index);
    if (isKind(node, "CommaExpr")) {
      node->semSetType(pointer);
      work.push_back({node, 2});
      continue;
    }
    if (isPlainConditional(node)) {
      node->semSetType(pointer);
      work.push_back({node, 2});
      work.push_back({node, 3});
      continue;
    }
    CpppAst* address;
    if (isBuiltinAssignment(node)) {
      CpppAst* aim = nullptr;
      CpppObjectInfo* temporary = redirectAssignment(node, context, at, aim);
      address = comma(comma(aim, node), nameOf(temporary, temporary->type, at));
    } else {
      address = addressOf(context, node, object);
    }
    slot.parent->setSon(slot.index, address);
    slot.parent->sonArraySlotFix(slot.index);
  }
  return holder;
}

}  // namespace CpppStatements
