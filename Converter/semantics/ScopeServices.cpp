// The scope services the declarations use: argument type and default
// argument lists from a parameter scope, the implicit parameters of member
// functions, and the layout of a class's data members (inherited members:
// InheritedMembers.cpp).
#include "Converter/semantics/DeclInfo.h"
#include "Converter/semantics/Objects.h"
#include "Converter/semantics/PrimitiveTypes.h"
#include "Converter/semantics/Scope.h"
#include "Converter/semantics/SemContext.h"

namespace {

// The one-parameter list "(void)" declares no parameter.
bool loneVoid(CpppScope* scope) {
  if (scope->sonCount() != 2) return false;
  CpppObjectInfo* only = scope->son(1)->asObjectInfo();
  return only && only->type == CpppTypes::voidType;
}

}  // namespace

CpppAst_TypeList* CpppScope::parameterTypeList(CpppSemContext* context) {
  auto* list = new CpppAst_TypeList();
  if (loneVoid(this)) return list;
  for (int32_t i = 1; i < sonCount(); ++i) {
    CpppObjectInfo* parameter = son(i)->asObjectInfo();
    if (!parameter) continue;
    CpppTypeInfo* type = parameter->type;
    if (type->memoryType() != CpppSpec::memUndefined) {
      // Warning 108 goes through the sink like every message, so the
      // message list and the IDE see it.
      if (context) context->report(parameter, formatMessage(108, parameter->identifier.text()));
    }
    CpppTypeInfo* decayed = type->decayedType();
    if (decayed != type) parameter->setType(decayed);
    list->addSon(parameter->type);
  }
  return list;
}

CpppAst* CpppScope::defaultArgumentList() {
  auto* list = new CpppAst_ExprList();
  if (loneVoid(this)) return list;
  for (int32_t i = 1; i < sonCount(); ++i) {
    CpppObjectInfo* parameter = son(i)->asObjectInfo();
    if (!parameter) continue;
    CpppAst* value = parameter->kind == kObjectVariable ? parameter->definition() : CpppSpec::emptyExpr;
    if (!value->permanent) value->setShared();
    list->addSon(value);
  }
  return list;
}

namespace {

void fillParameterRecord(CpppDeclInfo& record, CpppScope* scope, CpppTypeInfo* type) {
  record.declScope = record.contextScope = record.enclosingScope = scope;
  record.type = type;
  record.initializer = CpppSpec::emptyExpr;
  record.storage = CpppSpec::storageArgument;
  record.access = CpppSpec::protectNone;
  record.linkage = CpppSpec::linkageCxx;
}

}  // namespace

void CpppScope::declareThis(CpppTypeInfo* thisType, CpppSemContext* context) {
  CpppDeclInfo record(EMPTY, context);
  fillParameterRecord(record, this, thisType);
  auto* object = new CpppAst_Object_Variable(CpppIdent("this"), record);
  CpppObjectInfo* entered = declare(object, context);
  // "this" becomes son 1; the others keep their order.
  if (entered == object && sonCount() > 2 && son(sonCount() - 1) == object) {
    for (int32_t i = sonCount() - 1; i > 1; --i) setSon(i, son(i - 1));
    setSon(1, object);
  }
}

void CpppScope::declareParameter(const char* parameterName, CpppTypeInfo* cls, bool isConst, CpppSemContext* context) {
  CpppTypeInfo* referent = isConst ? cls->typeQualify(true, false, CpppSpec::memUndefined, nullptr, nullptr) : cls;
  CpppDeclInfo record(EMPTY, context);
  fillParameterRecord(record, this, referent->addressOf(context, nullptr));
  addSon(new CpppAst_Object_Variable(CpppIdent(parameterName), record));
}

void CpppScope::declareCopiedParameter(CpppTypeInfo* cls, bool isConst, CpppSemContext* context) {
  declareParameter("_copied", cls, isConst, context);
}

void CpppScope::declareAssignedParameter(CpppTypeInfo* cls, bool isConst, CpppSemContext* context) {
  declareParameter("_assigned", cls, isConst, context);
}

void CpppScope::fieldLayout(int32_t& size, int32_t& alignment) {
  int64_t total = 0;
  bool unionLayout = owner && owner->kind == kTypeUnion;
  // A union is as large and as aligned as its largest member.
  int32_t align = unionLayout ? 0 : 32;
  for (int32_t i = 1; i < sonCount(); ++i) {
    CpppObjectInfo* object = son(i)->asObjectInfo();
    // An anonymous union's holder is a field of its own in C.
    CpppAst* storage = object ? object->storageClass() : nullptr;
    if (!object || object->kind != kObjectVariable ||
        (storage != CpppSpec::storageField && storage != CpppSpec::storageAnonHolder))
      continue;
    int64_t a = object->type->alignment;
    int64_t s = object->type->size;
    if (a > align) align = static_cast<int32_t>(a);
    if (unionLayout) {
      if (s > total) total = s;
      continue;
    }
    if (a != 0 && total % a != 0) total = (total / a + 1) * a;
    total += s;
  }
  if (total == 0) total = 8;
  if (align == 0) align = 32;
  size = total > INT32_MAX ? INT32_MAX : static_cast<int32_t>(total);
  alignment = align;
}
