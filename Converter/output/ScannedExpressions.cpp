// What the scanning writer of a function's hoisted declarations finds in an
// expression. The scan (typeMode 1) collects the local statics, externs,
// enumerations and classes a body declares and the types of its
// variables; an expression holds none of them, and of its nodes only the
// operators write anything there, their operands and texts, which the scan
// throws away. So an expression built of the operators and operands below
// is passed over whole instead of being written in vain (an expression
// statement's scan was about half of the scanning writer's work).
//
// The kinds are listed, not guessed: an operand kind answers at once in
// the scanning writer (names, calls, casts, literals, the built-in
// operators' objects, member accesses); an operator kind writes only its
// sons. Any other kind, or an operator applied through a function of the
// program (a conversion or an operator function, which writes what is
// not among its sons), makes the expression be scanned as before.
#include <vector>

#include "Converter/frontend/KindName.h"
#include "Converter/frontend/Nodes.h"
#include "Converter/output/NodeServices.h"

namespace {

bool answersAtOnceInScan(uint8_t code) {
  switch (code) {
    case kKind_SimpleName: case kKind_OperatorName: case kKind_CallExpr: case kKind_Cast: case kKind_BuiltinCast:
    case kKind_Integer: case kKind_Boolean: case kKind_Object_BuiltinFunction: case kKind_MemPtrExpr:
    case kKind_MemRefExpr:
      return true;
    default:
      return false;
  }
}

bool writesOnlySonsInScan(CpppAst* node) {
  switch (node->kindName.code()) {
    case kKind_BinaryExpr: case kKind_CommaExpr: case kKind_BoolExpr: case kKind_IndexExpr: case kKind_IfThenExpr:
      return true;
    case kKind_UnaryExpr:
    case kKind_AddrExpr: {
      // The built-in operator only: its name or its object.
      CpppAst* op = node->sonCount() > 0 ? node->son(0) : nullptr;
      const uint8_t opCode = op ? op->kindName.code() : 0;
      return opCode == kKind_OperatorName || opCode == kKind_Object_BuiltinFunction;
    }
    default:
      return false;
  }
}

}  // namespace

bool scanFindsNothingIn(CpppAst* expression) {
  std::vector<CpppAst*> pending{expression};
  while (!pending.empty()) {
    CpppAst* node = pending.back();
    pending.pop_back();
    if (!node || node == EMPTY) continue;
    const uint8_t code = node->kindName.code();
    if (answersAtOnceInScan(code)) continue;
    if (!writesOnlySonsInScan(node)) return false;
    for (int32_t i = 0; i < node->sonCount(); ++i) pending.push_back(node->son(i));
  }
  return true;
}
