// See ExprText.h.
#include "Converter/semantics/tools/ExprText.h"

#include <string_view>
#include <vector>

namespace CpppExprText {

CpppAst* parseExpression(CpppParser& holder, CpppDiagSink sink, const std::string& expression) {
  // The expression stands on a line of its own, so a trailing // comment in it cannot swallow the
  // semicolon that ends the statement.
  std::string text = "void __expression_holder() {\n" + expression + "\n;\n}\n";
  if (CpppParser::parseText(holder, sink, text, "expression") != 0 || CpppParser::hasErrors(&holder)) return nullptr;
  // The first ExprStmt, found with a work stack.
  std::vector<CpppAst*> work{holder.root};
  while (!work.empty()) {
    CpppAst* node = work.back();
    work.pop_back();
    if (std::string_view(node->kindName) == "ExprStmt") return node->sonCount() == 1 ? node : nullptr;
    // Sons are pushed in reverse so that they pop left to right, which makes the first ExprStmt
    // met the first in prefix order.
    for (int32_t i = node->sonCount() - 1; i >= 0; --i)
      if (node->son(i) != EMPTY) work.push_back(node->son(i));
  }
  return nullptr;
}

}  // namespace CpppExprText
