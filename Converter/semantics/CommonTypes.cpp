// Common types: the type two operands of a binary or conditional operator
// meet in.
#include "Converter/semantics/PrimitiveTypes.h"
#include "Converter/semantics/TypeInfo.h"

CpppTypeInfo* CpppTypeInfo::commonArithmeticType(CpppTypeInfo*, CpppAst*) { return CpppTypes::undefinedType; }
CpppTypeInfo* CpppTypeInfo::integralPromotion() { return this; }
CpppTypeInfo* CpppTypeInfo::commonPointerType(CpppTypeInfo*, CpppAst*) { return CpppTypes::undefinedType; }
CpppTypeInfo* CpppTypeInfo::commonReferenceType(CpppTypeInfo*) { return CpppTypes::undefinedType; }
CpppTypeInfo* CpppTypeInfo::commonByConversion(CpppTypeInfo*, CpppAst*) { return CpppTypes::undefinedType; }
int32_t CpppTypeInfo::compareQualification(CpppTypeInfo*, bool&) { return 5; }
