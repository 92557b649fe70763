// The Program node: the file scope, the module functions
// "_2init_module_" / "_2destr_module_", and the lowering of main.
#include "Converter/semantics/Statements.h"

void CpppAst_Program::semPreAction(CpppSemContext&) {}
void CpppAst_Program::semPostAction(CpppSemContext&) {}
void CpppAst_Program::semMainFunction(CpppSemContext&) {}

CpppStatements::MainSettings& CpppStatements::mainSettings() {
  static MainSettings settings;
  return settings;
}
