// The identifiers of conversion functions, constructors and destructors: a
// fixed word followed by the C++ text of the type, so each class's special
// members are declared and looked up under names of their own. The text is
// taken whole, however long.
#include <string>

#include "Converter/semantics/BorrowedStream.h"
#include "Converter/semantics/Scope.h"
#include "Converter/semantics/Statements.h"
#include "Converter/semantics/TypeInfo.h"

namespace {

void nameAfterType(CpppAst_SimpleName* name, const char* word, CpppSemContext& context) {
  CpppTypeInfo* type = name->son(0)->semTypeId(context.currentScope, false);
  CpppBorrowedStream text;
  *text << word;
  if (type) type->printType(*text);
  std::string joined = (*text).str();
  name->identifier = CpppIdent(joined.c_str());
}

}  // namespace

void CpppAst_ConversionName::semPostAction(CpppSemContext& context) { nameAfterType(this, "conversion", context); }

void CpppAst_ConstructorName::semPostAction(CpppSemContext& context) { nameAfterType(this, "constructor", context); }

void CpppAst_DestructorName::semPostAction(CpppSemContext& context) { nameAfterType(this, "destructor", context); }
