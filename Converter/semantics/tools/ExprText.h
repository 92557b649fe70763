// An expression text through the front end, for the developer tool and the
// tests: the text is parsed as the statement of a function body, and the
// statement that holds it is handed back, so its son 0 is the expression
// tree the parser built. The tree belongs to the holder.
#pragma once

#include <string>

#include "Converter/frontend/Frontend.h"
#include "Converter/frontend/Parser.h"

namespace CpppExprText {

// The ExprStmt holding the parsed expression, or null when the text did
// not parse as one expression.
CpppAst* parseExpression(CpppParser& holder, CpppDiagSink sink, const std::string& expression);

}  // namespace CpppExprText
