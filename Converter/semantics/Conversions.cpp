// The conversion ranking: classConversion and conversionFrom over the
// three ranking slots of the type classes.
#include "Converter/semantics/Match.h"
#include "Converter/semantics/PrimitiveTypes.h"
#include "Converter/semantics/TypeInfo.h"

void CpppTypeInfo::classConversion(CpppMatch& match, CpppTypeInfo*, CpppAst*, bool) { match.set(10); }
void CpppTypeInfo::conversionFrom(CpppMatch& match, CpppTypeInfo*, CpppAst*, bool) { match.set(10); }
void CpppTypeInfo::identityConversionRank(CpppMatch& match, CpppTypeInfo*, CpppAst*, bool) { match.set(10); }
void CpppTypeInfo::conversionFunctionRank(CpppMatch& match, CpppTypeInfo*, CpppAst*, bool) { match.set(10); }
void CpppTypeInfo::conversionRank(CpppMatch& match, CpppTypeInfo*, CpppAst*, bool) { match.set(10); }
void CpppAst_Type_Primitive::identityConversionRank(CpppMatch& match, CpppTypeInfo*, CpppAst*, bool) { match.set(10); }
void CpppAst_Type_Primitive::conversionRank(CpppMatch& match, CpppTypeInfo*, CpppAst*, bool) { match.set(10); }
void CpppAst_Type_Qualified::identityConversionRank(CpppMatch& match, CpppTypeInfo*, CpppAst*, bool) { match.set(10); }
void CpppAst_Type_Qualified::conversionFunctionRank(CpppMatch& match, CpppTypeInfo*, CpppAst*, bool) { match.set(10); }
void CpppAst_Type_Qualified::conversionRank(CpppMatch& match, CpppTypeInfo*, CpppAst*, bool) { match.set(10); }
void CpppAst_Type_BitField::conversionRank(CpppMatch& match, CpppTypeInfo*, CpppAst*, bool) { match.set(10); }
void CpppAst_Type_Pointer::conversionRank(CpppMatch& match, CpppTypeInfo*, CpppAst*, bool) { match.set(10); }
void CpppAst_Type_MemberPointer::conversionRank(CpppMatch& match, CpppTypeInfo*, CpppAst*, bool) { match.set(10); }
void CpppAst_Type_Address::identityConversionRank(CpppMatch& match, CpppTypeInfo*, CpppAst*, bool) { match.set(10); }
void CpppAst_Type_Address::conversionRank(CpppMatch& match, CpppTypeInfo*, CpppAst*, bool) { match.set(10); }
void CpppAst_Type_Function::conversionRank(CpppMatch& match, CpppTypeInfo*, CpppAst*, bool) { match.set(10); }
void CpppAst_Type_Class::conversionFunctionRank(CpppMatch& match, CpppTypeInfo*, CpppAst*, bool) { match.set(10); }
void CpppAst_Type_Class::conversionRank(CpppMatch& match, CpppTypeInfo*, CpppAst*, bool) { match.set(10); }
void CpppAst_Type_Enum::conversionRank(CpppMatch& match, CpppTypeInfo* from, CpppAst*, bool) { match.set(from == this ? 0 : 11); }
