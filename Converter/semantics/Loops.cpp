// The loops (while, do, and for rewritten into while), break and continue.
#include "Converter/semantics/Statements.h"

void CpppAst_WhileStmt::semPreAction(CpppSemContext& context) { context.pushTemporaries(); }
void CpppAst_WhileStmt::semPostAction(CpppSemContext& context) { semWrapTemporaries(context); }
void CpppAst_DoStmt::semPreAction(CpppSemContext& context) { context.pushTemporaries(); }
void CpppAst_DoStmt::semPostAction(CpppSemContext& context) { semWrapTemporaries(context); }
void CpppAst_ForStmt::semPreAction(CpppSemContext& context) { context.pushTemporaries(); }
void CpppAst_ForStmt::semPostAction(CpppSemContext& context) { semWrapTemporaries(context); }
void CpppAst_BreakStmt::semPostAction(CpppSemContext& context) { semWrapTemporaries(context); }
void CpppAst_ContinueStmt::semPostAction(CpppSemContext& context) { semWrapTemporaries(context); }
