// Enumerations in declaration specifiers: a reference to an enumeration
// declared before, and a definition with its enumerators and their values.
#include <cstdint>

#include "Converter/semantics/DeclInfo.h"
#include "Converter/semantics/Objects.h"
#include "Converter/semantics/PrimitiveTypes.h"
#include "Converter/semantics/ResolveRequest.h"
#include "Converter/semantics/Scope.h"
#include "Converter/semantics/SemContext.h"
#include "Converter/semantics/TypeInfo.h"

// No message for an unknown enumeration: it shows up as the undefined type.
void CpppAst_EnumSpec::semPostAction(CpppSemContext& context) {
  CpppTypeInfo* type = context.currentScope->lookupEnum(son(0)->getIdentifier(), true);
  addSon(type ? type : CpppTypes::undefinedType);
}

void CpppAst_EnumDef::semPostAction(CpppSemContext& context) {
  if (context.currentScope->isParameterScope()) context.report(this, formatMessage(330, "enum"));
  auto* type = new CpppAst_Type_Enum(son(0));
  addSon(type);
  CpppDeclInfo record(this, &context);
  record.type = type;
  declareInScope(new CpppAst_Object_Enum(son(0)->getIdentifier(), record), record);
  record.storage = CpppSpec::storageGlobal;
  record.enumeratorDecl = 1;
  record.enumCounter = 0;
  record.enumValueKnown = 1;
  if (!error) son(1)->semDefine(record);
  context.addUnique(this);
}

CpppObjectInfo* CpppAst_EnumList::semDefine(CpppDeclInfo& record) {
  for (int32_t i = 0; i < sonCount(); ++i) {
    son(i)->semDefine(record);
    // The counter wraps as the 32-bit folding does.
    record.enumCounter = static_cast<int32_t>(static_cast<uint32_t>(record.enumCounter) + 1u);
  }
  return nullptr;
}

// The value: the counter, or the folded value of the expression. An
// expression the C compiler folds but this stage cannot (sizeof) is kept
// for the C text; that enumerator and those counted from it have no value
// here until one has a known value again.
CpppObjectInfo* CpppAst_Enumerator::semDefine(CpppDeclInfo& record) {
  CpppSemContext& context = *record.context;
  CpppAst* value = son(1);
  if (value != CpppSpec::emptyExpr && value != EMPTY) {
    if (std::string_view(value->kindName) == "SimpleName") {
      CpppResolveRequest request(this, &context);
      value->semExprResolve(request);
      // A const variable's initializer stands for it: C takes no const
      // variable in a constant expression.
      CpppAst* initializer = son(1)->semResultObject();
      if (initializer && initializer != EMPTY) setSon(1, initializer);
    }
    CpppTypeInfo* type = convertSon(1, CpppTypes::undefinedType, context);
    if (CpppTypeInfo::isUndefined(type)) return nullptr;
    if (!type->stripRefAndQual()->isIntegral()) {
      context.report(this, formatMessage(329));
      return nullptr;
    }
    int32_t folded = 0;
    bool known = false;
    if (!son(1)->semConstValue(folded, known)) {
      context.report(this, formatMessage(328));
      return nullptr;
    }
    record.enumValueKnown = known ? 1 : 0;
    if (known) record.enumCounter = folded;
    else record.enumUnknownValue = son(1);
  }
  // C gives an enumerator the type int: a value outside it is cut to the
  // int's bits there, so it is warned of with the value C makes of it.
  if (record.enumValueKnown) {
    const int32_t bits = CpppTypes::intType->size;
    const int64_t low = -(int64_t{1} << (bits - 1)), high = (int64_t{1} << (bits - 1)) - 1;
    if (record.enumCounter < low || record.enumCounter > high) {
      // The low bits, their top one the sign (C++20 shifts arithmetically).
      const int32_t spare = 32 - bits;
      const int32_t becomes = static_cast<int32_t>(static_cast<uint32_t>(record.enumCounter) << spare) >> spare;
      context.report(this, formatMessage(109, son(0)->getIdentifier().text(), record.enumCounter, becomes));
    }
  }
  auto* enumerant = new CpppAst_Object_Enumerant(son(0)->getIdentifier(), record, record.enumCounter, son(1));
  if (!record.enumValueKnown) enumerant->markValueUnknown(record.enumUnknownValue);
  enumerant->definingNode = this;
  return declareInScope(enumerant, record);
}
