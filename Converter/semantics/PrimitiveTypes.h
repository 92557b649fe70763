// The primitive types, made once at load, and the other load-time handles
// of the type stage: the int type under its second name, the pointer to
// void (filled on first use by a translation), the shared zero literal.
#pragma once

#include "Converter/semantics/TypeInfo.h"

namespace CpppTypes {

extern CpppAst_Type_Primitive* undefinedType;
extern CpppAst_Type_Primitive* noType;
extern CpppAst_Type_Primitive* charType;
extern CpppAst_Type_Primitive* signedCharType;
extern CpppAst_Type_Primitive* unsignedCharType;
extern CpppAst_Type_Primitive* shortType;
extern CpppAst_Type_Primitive* signedShortType;
extern CpppAst_Type_Primitive* unsignedShortType;
extern CpppAst_Type_Primitive* intType;
extern CpppAst_Type_Primitive* boolType;
extern CpppAst_Type_Primitive* signedIntType;
extern CpppAst_Type_Primitive* unsignedIntType;
extern CpppAst_Type_Primitive* longType;
extern CpppAst_Type_Primitive* signedLongType;
extern CpppAst_Type_Primitive* unsignedLongType;
extern CpppAst_Type_Primitive* floatType;
extern CpppAst_Type_Primitive* doubleType;
extern CpppAst_Type_Primitive* longDoubleType;
extern CpppAst_Type_Primitive* voidType;
extern CpppAst_Type_Primitive* ellipsisType;
extern CpppAst_Type_Primitive* bitType;
extern CpppAst_Type_Primitive* sbitType;
extern CpppAst_Type_Primitive* sfrType;
extern CpppAst_Type_Primitive* sfr16Type;
extern CpppAst_Type_Primitive* defaultIntType;  // the int type, read by the delete lowering
extern CpppTypeInfo* pointerToVoid;             // empty until a translation asks for it
extern CpppAst* zeroLiteral;                    // the Integer 0 every zero initializer shares

// Makes every primitive type with its twin, and the zero literal.
void makePrimitiveTypes();
void forgetPrimitiveTypes();

// The primitive type of a type keyword ("int", "void", "sfr16", "...", ...),
// or null: the parser's primitiveTypeHook.
CpppAst* keywordType(const char* keyword);

// The primitive type a null-constant twin stands for; any other type
// unchanged.
CpppTypeInfo* withoutNullConstant(CpppTypeInfo* type);

// The type-code letters of a primitive type (empty for the undefined type,
// the no-type and the twins).
const char* primitiveCode(const CpppAst_Type_Primitive* type);

// Each primitive type with its twin (twins follow their type), load order.
void forEachPrimitive(void (*visit)(CpppAst_Type_Primitive* type));

}  // namespace CpppTypes
