// The identifiers of conversion functions, constructors and destructors:
// a fixed word followed by the type's text.
#include "Converter/semantics/Statements.h"

void CpppAst_ConversionName::semPostAction(CpppSemContext&) {}
void CpppAst_ConstructorName::semPostAction(CpppSemContext&) {}
void CpppAst_DestructorName::semPostAction(CpppSemContext&) {}
