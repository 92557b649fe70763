// ecpp-sem --expr 'EXPRESSION': resolves an expression of literals in a
// file scope and prints "constant VALUE TYPE" when it folds to a literal
// (the value as its type reads it: unsigned types unsigned), else
// "expression TYPE", then the diagnostics. Exit 0 without an error.
#include <cstdint>
#include <iostream>
#include <sstream>
#include <string>

#include "Converter/semantics/Semantics.h"
#include "Converter/semantics/tools/ExprText.h"

namespace {

bool isUnsigned(CpppTypeInfo* type) {
  switch (type->basicKind()) {
    case kTypeUnsignedChar:
    case kTypeUnsignedShort:
    case kTypeUnsignedInt:
    case kTypeUnsignedLong:
      return true;
    default:
      return false;
  }
}

}  // namespace

int runExpressionMode(const std::string& expression) {
  std::ostringstream messages;
  CpppDiag diag(messages);
  CpppParser holder;
  cpppState().translationError = false;
  CpppAst* statement = CpppExprText::parseExpression(holder, CpppDiagSink(&diag), expression);
  bool failed = true;
  if (statement) {
    auto* context = new CpppSemContext(CpppDiagSink(&diag));
    context->currentScope = new CpppScope(context->currentScope, kScopeFile);
    context->currentNode = statement;
    CpppResolveRequest request(statement, context);
    CpppTypeInfo* type = statement->resolveSon(0, request);
    CpppTypeInfo* plain = CpppTypeInfo::isUndefined(type) ? type : type->stripRefAndQual();
    plain = CpppTypes::withoutNullConstant(plain);
    CpppAst* result = statement->son(0);
    int32_t value = 0;
    double floating = 0;
    std::string_view kind = result->kindName.c_str();
    if ((kind == "Integer" || kind == "Character") && result->getIntConstant(value)) {
      std::cout << "constant ";
      if (isUnsigned(plain))
        std::cout << static_cast<uint32_t>(value);
      else
        std::cout << value;
      std::cout << ' ' << plain->typeText() << '\n';
    } else if (kind == "Float" && result->getFloatConstant(floating)) {
      std::cout << "constant " << floating << ' ' << plain->typeText() << '\n';
    } else if (kind == "Boolean") {
      std::cout << "constant " << static_cast<CpppAst_Boolean*>(result)->value << ' ' << plain->typeText() << '\n';
    } else {
      std::cout << "expression " << plain->typeText() << '\n';
    }
    failed = false;
  }
  std::cout << messages.str();
  failed = failed || diag.worst >= 3 || cpppState().translationError;
  holder.releaseTree();
  CpppSemantics::endTranslationUnit();
  return failed ? 1 : 0;
}
