// Built-in function objects and the folding of their calls on constants.
// Integer folding works in 32-bit unsigned arithmetic read back as two's
// complement, so an overflow wraps and the translator itself has no
// undefined behaviour; a division by 0, the most negative value divided by
// -1 and a floating result that is not finite are not folded.
#include <cmath>
#include <cstring>
#include <string_view>
#include <ostream>

#include "Converter/semantics/DeclInfo.h"
#include "Converter/semantics/Objects.h"
#include "Converter/semantics/PrimitiveTypes.h"

CpppAst_Object_BuiltinFunction::CpppAst_Object_BuiltinFunction(const CpppIdent& ident, CpppDeclInfo& record,
                                                               CpppAst* code)
    : CpppAst_Object_Function(ident, record, true), builtinCode(code) {
  initKind();
  initFunction(record);
}

void CpppAst_Object_BuiltinFunction::printKind(std::ostream& out) {
  out << kindName << ' ' << (builtinCode ? builtinCode->getIdentifier().text() : identifier.text());
}

bool CpppAst_Object_BuiltinFunction::isSpecialBuiltin() {
  return builtinCode && std::strcmp(builtinCode->getIdentifier().text(), "operatorconstruct") == 0;
}

namespace {

CpppAst* typedLiteral(CpppAst* literal, CpppTypeInfo* type) {
  literal->addSon(type);
  return literal;
}

bool isUnsignedKind(int32_t kind) {
  return kind == kTypeUnsignedChar || kind == kTypeUnsignedShort || kind == kTypeUnsignedInt ||
         kind == kTypeUnsignedLong;
}

}  // namespace

CpppAst* CpppAst_Object_BuiltinFunction::foldConstantCall(CpppAst* expression) {
  if (!builtinCode || !expression) return EMPTY;
  // A view of the name, compared with literal views: every operator
  // expression asks, and the string copy and the library compares of each
  // spelling were most of this function's cost.
  using namespace std::string_view_literals;
  std::string_view op = builtinCode->getIdentifier().text();
  if (!op.starts_with("operator"sv)) return EMPTY;
  op.remove_prefix(8);
  for (std::string_view never : {"()"sv, "new"sv, "delete"sv, "?:"sv, "construct"sv, "convert"sv, "error"sv})
    if (op == never) return EMPTY;
  CpppTypeInfo* result = type->baseType;
  CpppTypeList* parameters = type->argumentTypes()->asTypeList();
  if (!parameters) return EMPTY;
  int32_t operands = expression->sonCount() - 1;
  if (operands < 1 || operands > 2 || parameters->sonCount() != operands) return EMPTY;
  CpppAst* left = expression->son(1);
  CpppAst* right = operands == 2 ? expression->son(2) : nullptr;
  auto parameterIs = [&](int32_t i, bool floating) {
    CpppTypeInfo* t = parameters->typeAt(i);
    return t && (floating ? t->isFloating() : t->isIntegral());
  };

  if (result->isFloating()) {
    double a = 0, b = 0, value = 0;
    if (operands == 2) {
      if (!parameterIs(0, true) || !parameterIs(1, true) || !left->getFloatConstant(a) || !right->getFloatConstant(b))
        return EMPTY;
      if (op == "+"sv) value = a + b;
      else if (op == "-"sv) value = a - b;
      else if (op == "*"sv) value = a * b;
      else if (op == "/"sv) value = a / b;
      else return EMPTY;
    } else {
      if (!parameterIs(0, true) || !left->getFloatConstant(a)) return EMPTY;
      if (op == "+"sv) value = a;
      else if (op == "-"sv) value = -a;
      else return EMPTY;
    }
    if (!std::isfinite(value)) return EMPTY;  // its C text would not be a number
    return typedLiteral(new CpppAst_Float(value), result);
  }

  if (!result->isIntegral()) return EMPTY;
  bool unsignedResult = isUnsignedKind(result->basicKind());
  int32_t a = 0, b = 0;
  if (operands == 2) {
    if (!parameterIs(0, false) || !parameterIs(1, false) || !left->getIntConstant(a) || !right->getIntConstant(b))
      return EMPTY;
    uint32_t ua = static_cast<uint32_t>(a), ub = static_cast<uint32_t>(b);
    uint32_t value = 0;
    if (op == "+"sv) value = ua + ub;
    else if (op == "-"sv) value = ua - ub;
    else if (op == "*"sv) value = ua * ub;
    else if (op == "/"sv) {
      if (b == 0) return EMPTY;
      if (unsignedResult) value = ua / ub;
      else if (a == INT32_MIN && b == -1) return EMPTY;
      else value = static_cast<uint32_t>(a / b);
    } else if (op == "|"sv) value = ua | ub;
    else if (op == "&"sv) value = ua & ub;
    else if (op == "^"sv) {
      auto* oper = dynamic_cast<CpppAst_OperExpr*>(expression);
      if (oper && oper->operFlags[4]) return EMPTY;
      value = ua ^ ub;
    } else if (op == "<<"sv) value = ua << (ub % 32);
    else if (op == ">>"sv) {
      uint32_t count = ub % 32;
      if (unsignedResult) value = ua >> count;
      else value = static_cast<uint32_t>(a < 0 ? ~(~ua >> count) : ua >> count);  // arithmetic shift
    } else return EMPTY;
    return typedLiteral(new CpppAst_Integer(static_cast<int32_t>(value)), result);
  }
  if (parameterIs(0, false) && left->getIntConstant(a)) {
    uint32_t ua = static_cast<uint32_t>(a), value = 0;
    if (op == "+"sv) value = ua;
    else if (op == "-"sv) value = 0u - ua;
    else if (op == "~"sv) value = ~ua;
    else if (op == "!"sv) value = a == 0 ? 1 : 0;
    else return EMPTY;
    return typedLiteral(new CpppAst_Integer(static_cast<int32_t>(value)), result);
  }
  double f = 0;
  if (op == "!"sv && parameterIs(0, true) && left->getFloatConstant(f))
    return typedLiteral(new CpppAst_Integer(f == 0 ? 1 : 0), result);
  return EMPTY;
}
