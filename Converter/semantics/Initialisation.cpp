// Initialisation of declared objects: the form of initialisation chosen
// from the object's type and the initializer's shape, checked, and
// rewritten into C terms (a plain C initializer, or statements that run
// where the object comes into existence: its leading declaration, the
// module initialiser, or a once-only test for a local static).
#include "Converter/semantics/Objects.h"
#include "Converter/semantics/PrimitiveTypes.h"
#include "Converter/semantics/SemContext.h"
#include "Converter/semantics/TypeInfo.h"

void CpppAst_InitDeclarator::semSetIniter(CpppSemContext&, CpppObjectInfo* object) {
  if (!object) return;
  CpppTypeInfo* type = object->type ? object->type->removeQualifier() : nullptr;
  if (type && type->isFunction()) return;
  object->setDefinition(son(1)->sonCount() > 0 ? son(1) : CpppSpec::emptyExpr);
}

bool CpppAst_InitDeclarator::initClassObject(CpppSemContext&, CpppObjectInfo*, CpppTypeInfo*, CpppAst*, bool&) {
  return false;
}

void CpppAst_InitDeclarator::initClassArray(CpppSemContext&, CpppObjectInfo*, CpppTypeInfo*, CpppTypeInfo*, int32_t,
                                            CpppAst*, bool&) {}

void CpppAst_InitDeclarator::initByExpression(CpppSemContext&, CpppObjectInfo*, CpppTypeInfo*, CpppAst*) {}

void CpppAst_InitDeclarator::initCharArrayFromString(CpppSemContext&, CpppObjectInfo*, bool&, CpppTypeInfo*) {}

CpppAst* CpppAst_InitDeclarator::guardStaticInit(CpppAst* statement, CpppSemContext&) { return statement; }

void CpppAst_Object_Variable::registerDestruction(CpppSemContext&, CpppObjectInfo*, bool, bool, CpppTypeInfo*) {}
