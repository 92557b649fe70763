// The statement actions that shape a function body: the statement family's
// defaults, function bodies, statement lists, compound statements, the
// parameter scope of a function declarator, declaration statements,
// expression statements and test expressions.
#include "Converter/semantics/Statements.h"

void CpppAst_Stmt::semPreAction(CpppSemContext& context) { context.pushTemporaries(); }
void CpppAst_Stmt::semPostAction(CpppSemContext& context) { semWrapTemporaries(context); }

void CpppAst_FctBody::semPreAction(CpppSemContext&) {}
void CpppAst_FctBody::semPostAction(CpppSemContext&) {}
void CpppAst_StmtList::semPreAction(CpppSemContext&) {}
void CpppAst_StmtList::semPostAction(CpppSemContext&) {}
void CpppAst_CmpdStmt::semPreAction(CpppSemContext&) {}
void CpppAst_CmpdStmt::semPostAction(CpppSemContext&) {}
void CpppAst_FctDeclarator::semPreAction(CpppSemContext&) {}
void CpppAst_FctDeclarator::semPostAction(CpppSemContext&) {}
void CpppAst_DeclStmt::semPreAction(CpppSemContext&) {}
void CpppAst_DeclStmt::semPostAction(CpppSemContext&) {}
void CpppAst_ExprStmt::semPostAction(CpppSemContext& context) { semWrapTemporaries(context); }
void CpppAst_TestExpr::semPostAction(CpppSemContext&) {}
