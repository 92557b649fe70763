// Type codes: the code each type class gives the C names of overloaded
// functions, built from fixed letters and the codes of the types it is made
// of.
#include "Converter/semantics/Objects.h"
#include "Converter/semantics/PrimitiveTypes.h"

namespace {

// The memory-space letter, by identity with the specifier singletons;
// data and the undefined memory type give none.
const char* memorySpaceLetter(CpppAst* memoryType) {
  using namespace CpppSpec;
  if (memoryType == memBdata) return "X";
  if (memoryType == memXdata) return "Y";
  if (memoryType == memPdata) return "Z";
  if (memoryType == memIdata) return "W";
  if (memoryType == memCode) return "J";
  if (memoryType == memFar) return "H";
  if (memoryType == memNear) return "K";
  return "";
}

}  // namespace

std::string CpppAst_Type_Primitive::getTypeCode() {
  if (nullConstant) return std::string();
  return CpppTypes::primitiveCode(this);
}

std::string CpppAst_Type_Pointer::getTypeCode() { return "P" + baseType->getTypeCode(); }

std::string CpppAst_Type_MemberPointer::getTypeCode() {
  if (baseType->kind == kTypeMemberFunction) return "PM" + cls->getTypeCode() + baseType->getTypeCode();
  return "PO" + cls->getTypeCode() + "_" + baseType->getTypeCode();
}

std::string CpppAst_Type_Address::getTypeCode() { return "R" + baseType->getTypeCode(); }

std::string CpppAst_Type_Array::getTypeCode() { return decayedType()->getTypeCode(); }

std::string CpppAst_Type_FixedArray::getTypeCode() {
  return "A" + std::to_string(count) + "_" + baseType->getTypeCode();
}

std::string CpppAst_Type_Function::getTypeCode() {
  std::string code = "F";
  int32_t count = arguments->sonCount();
  // A lone implicit this is left out, unless it is const or volatile: then
  // int (C::*)() const and int (C::*)() would give overloads one C name.
  bool onlyThis = kind == kTypeMemberFunction && count == 1 && !isConst() && !isVolatile();
  if (count == 0 || onlyThis) {
    code += 'v';
  } else {
    for (int32_t i = 0; i < count; ++i)
      if (CpppTypeInfo* argument = arguments->typeAt(i)) code += argument->getTypeCode();
  }
  return code + "_" + baseType->getTypeCode();
}

std::string CpppAst_Type_Qualified::getTypeCode() {
  std::string code;
  if (constFlag) code += 'C';
  if (volatileFlag) code += 'V';
  return code + memorySpaceLetter(memType) + baseType->getTypeCode();
}

std::string CpppAst_Object_Function::parameterTypeCode() {
  CpppTypeInfo* function = type->stripRefAndQual();
  CpppAst* arguments = function->argumentTypes();
  const int32_t first = function->isNonStaticMemberFunction() ? 1 : 0;
  const int32_t count = arguments->sonCount();
  if (count <= first) return CpppTypes::voidType->getTypeCode();
  std::string code;
  for (int32_t i = first; i < count; ++i)
    if (CpppTypeInfo* argument = arguments->son(i)->asTypeInfo()) code += argument->getTypeCode();
  return code;
}
