// Return statements: the checks against the enclosing function, the
// destructions of the live objects, "_Return_Var", and the rewriting for an
// inline expansion.
#include "Converter/semantics/Statements.h"

void CpppAst_ReturnStmt::semPostAction(CpppSemContext& context) { semWrapTemporaries(context); }
void CpppAst_ReturnStmt::lowerForInline(CpppSemContext&, CpppAst*, CpppAst*) {}
