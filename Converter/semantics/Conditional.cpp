// The conditional expression: its type, and its lowering into comma
// expressions or an if-else statement when its parts need temporaries.
#include "Converter/semantics/Statements.h"

#include "Converter/semantics/ResolveRequest.h"

CpppAst* CpppAst_IfThenExpr::semExprResolve(CpppResolveRequest& request) { return CpppAst_Expr::semExprResolve(request); }
CpppAst* CpppAst_IfThenExpr::semClassObject() { return resultTemporary ? resultTemporary : CpppSpec::emptyExpr; }
