// The declared names: the innermost son of every declarator finishes and
// checks the declaration record and makes the object information, entered
// into the record's declScope. Plain names make functions, typedefs and
// variables; joined names (operators and the special member names built on
// them) may only name functions; qualified names move declScope to the
// qualifier's member scope first.
#include "Converter/semantics/DeclInfo.h"
#include "Converter/semantics/Objects.h"
#include "Converter/semantics/PrimitiveTypes.h"
#include "Converter/semantics/Scope.h"
#include "Converter/semantics/SemContext.h"

namespace {

void markAbstractClass(CpppDeclInfo& record) {
  if (record.pureSeen && CpppScope::isClassScope(record.declScope)) record.declScope->markAbstract();
}

// An extern declaration in a function of an array without a bound takes
// the bound of the file-scope object it names, when that is declared
// already: the C declares them as one object (and sdcc refuses an array
// without a bound after the definition with one).
void takeFileScopeBound(CpppObjectInfo* variable) {
  CpppScope* scope = variable->scope;
  if (!variable->type->isOpenArray() || variable->storageClass() != CpppSpec::storageExtern || !scope ||
      (scope->kind != kScopeBlock && scope->kind != kScopeFunction))
    return;
  CpppScope* file = scope->fileScope();
  CpppObjectInfo* found = file->lookup(variable->identifier, false, false);
  if (!found || found->kind != kObjectVariable) return;
  if (CpppTypeInfo* merged = CpppAst_Object_Variable::mergedType(variable->type, found->type))
    variable->setType(merged);
}

}  // namespace

CpppObjectInfo* CpppAst_SimpleName::semDefine(CpppDeclInfo& record) {
  record.finishDeclaration(identifier);
  markAbstractClass(record);
  if (!record.checkDeclaration(0) || record.skipObject) return nullptr;
  CpppObjectInfo* object = nullptr;
  if (record.type->isFunctionItself()) {
    // The program's main has external linkage and is called once: it is
    // neither static nor inline. No catalogue message fits.
    if (identifier.text() == std::string_view("main") && record.declScope->kind == kScopeFile &&
        (record.storage == CpppSpec::storageSFunction || record.inlineSeen)) {
      record.reportUnnumbered(record.declNode, std::string("'main' : cannot be declared ") +
                                                   (record.inlineSeen ? "inline" : "static"));
      markSemError();
      return nullptr;
    }
    if (checkFunction(record)) object = new CpppAst_Object_Function(identifier, record);
  } else if (record.typedefSeen) {
    // A typedef names the type it gives a name to (`typedef Wide;`).
    if (record.typeState == 0) {
      record.reportImplicitInt(identifier.text());
      markSemError();
      return nullptr;
    }
    // A typedef names a type, which takes no value (`typedef Obj h(71);`,
    // `typedef int k = 3;`); no catalogue message fits. (A class member's
    // initializer is refused as such after the definition, 394.)
    if (record.inInitDeclarator && record.initializer && record.initializer != EMPTY &&
        record.initializer != CpppSpec::emptyExpr && !CpppScope::isClassScope(record.contextScope)) {
      record.reportUnnumbered(record.declNode, "'" + std::string(identifier.text()) + "' : a typedef cannot be initialized");
      markSemError();
      return nullptr;
    }
    object = new CpppAst_Object_Typedef(identifier, record);
  } else if (checkVariable(record)) {
    object = new CpppAst_Object_Variable(identifier, record);
  }
  if (!object) {
    markSemError();
    return nullptr;
  }
  object->extendPositionFrom(this);
  if (object->kind == kObjectVariable) takeFileScopeBound(object);
  CpppObjectInfo* result = declareInScope(object, record);
  if (result && result->kind == kObjectVariable && !record.redeclaresDefinition(result)) {
    if (record.context) CpppAst_Object_Variable::registerDestruction(*record.context, result, true, true, nullptr);
    result->outputFlag = true;
  }
  return result;
}

CpppObjectInfo* CpppAst_JoinedName::semDefine(CpppDeclInfo& record) { return defineFunctionOnly(record); }

CpppObjectInfo* CpppAst_SimpleName::defineFunctionOnly(CpppDeclInfo& record) {
  record.finishDeclaration(identifier);
  bool passed = record.skipObject || record.checkDeclaration(0);
  markAbstractClass(record);
  passed = passed && (record.skipObject || record.checkDeclaration(1));
  if (passed && !record.skipObject && record.type->isFunction() && checkFunction(record)) {
    auto* object = new CpppAst_Object_Function(identifier, record);
    object->setPositionFrom(this);
    return declareInScope(object, record);
  }
  // The operator names are shared singletons: the declaration carries the mark.
  if (permanent) record.declNode->markSemError();
  else markSemError();
  return nullptr;
}

// A qualified name outside its class defines a member declared there;
// inside a class body without a type it is an access declaration, which
// makes no object here. A definition with a body is never one: the
// head of X::X() { } outside the class is processed in X's scope.
CpppObjectInfo* CpppAst_QualName::semDefine(CpppDeclInfo& record) {
  CpppTypeInfo* qualifier = son(0)->semTypeId(record.declScope);
  bool inClassBody = CpppScope::isClassScope(record.contextScope);
  if (inClassBody && !record.hasBody && record.typeState == 0 && !record.typedefSeen) {
    // An access declaration is the qualified name alone: with a qualifier
    // or a specifier (`const Base::f;`) it declares a member without a type.
    if (record.constPending || record.volatilePending || record.virtualSeen || record.inlineSeen ||
        record.explicitSeen || record.friendSeen || record.storage != CpppSpec::storageUndefined) {
      record.reportImplicitInt(son(1)->getIdentifier().text());
      markSemError();
      return nullptr;
    }
    accessDeclaration(record);
    return nullptr;
  }
  CpppScope* members = qualifier ? qualifier->classScope() : nullptr;
  if (!members) {
    // A member of a class only declared: a function's declarator has
    // reported it already, a variable's has not.
    if (!semError) record.reportAt(this, formatMessage(406, son(1)->getIdentifier().text()));
    markSemError();
    return nullptr;
  }
  record.declScope = members;
  if (members != record.enclosingScope) record.qualifiedOutside = 1;
  return son(1)->semDefine(record);
}

CpppObjectInfo* CpppAst_RootQualName::semDefine(CpppDeclInfo& record) {
  if (record.declScope) record.declScope = record.declScope->fileScope();
  return son(0)->semDefine(record);
}
