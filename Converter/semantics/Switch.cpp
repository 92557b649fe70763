// Switch statements with their case and default labels, labelled
// statements and goto.
#include "Converter/semantics/Statements.h"

void CpppAst_SwitchStmt::semPreAction(CpppSemContext& context) { context.pushTemporaries(); }
void CpppAst_SwitchStmt::semPostAction(CpppSemContext& context) { semWrapTemporaries(context); }
void CpppAst_SwitchExpr::semPostAction(CpppSemContext&) {}
void CpppAst_CaseStmt::semPreAction(CpppSemContext&) {}
void CpppAst_CaseStmt::semPostAction(CpppSemContext&) {}
void CpppAst_DefaultStmt::semPreAction(CpppSemContext&) {}
void CpppAst_DefaultStmt::semPostAction(CpppSemContext&) {}
void CpppAst_LabelStmt::semPreAction(CpppSemContext&) {}
void CpppAst_LabelStmt::semPostAction(CpppSemContext&) {}
void CpppAst_GotoStmt::semPreAction(CpppSemContext&) {}
void CpppAst_GotoStmt::semPostAction(CpppSemContext&) {}
