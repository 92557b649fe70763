// Declarator names that can only name functions: operator functions with
// their rules, conversion functions, constructors and destructors, which
// register with their class scope (the class-definition semantics read the
// registers to decide which members to generate), and access declarations.
//
// The operator names of declarators are the parser's shared singletons, so
// their messages are placed at the declaration and the declaration, not the
// singleton, carries the mark.
#include <sstream>
#include <string>
#include <string_view>

#include "common/mangling/NameEncoders.h"
#include "Converter/semantics/DeclInfo.h"
#include "Converter/semantics/Objects.h"
#include "Converter/semantics/PrimitiveTypes.h"
#include "Converter/semantics/Scope.h"
#include "Converter/semantics/SemContext.h"
#include "Converter/semantics/TypeInfo.h"

namespace {

CpppTypeInfo* argumentAt(CpppAst* arguments, int32_t index) {
  if (!arguments || arguments == EMPTY || index >= arguments->sonCount()) return nullptr;
  return arguments->son(index)->asTypeInfo();
}

int32_t argumentCount(CpppTypeInfo* function) {
  CpppAst* arguments = function->argumentTypes();
  return arguments && arguments != EMPTY ? arguments->sonCount() : 0;
}

bool isClassLike(CpppTypeInfo* type) {
  CpppTypeInfo* plain = type ? type->stripRefAndQual() : nullptr;
  return plain && (plain->isClassOrUnion() || plain->isEnum());
}

bool oneOf(std::string_view name, std::initializer_list<std::string_view> names) {
  for (std::string_view n : names)
    if (n == name) return true;
  return false;
}

// The C++ text of a declared function for messages: the type's text with
// the name before the parameter list, without the word "class", and the
// internal word "conversion" spelled "operator ".
std::string declaredFunctionText(CpppTypeInfo* type, const CpppIdent& identifier) {
  std::string text = type->typeText();
  std::size_t paren = text.find('(');
  text.insert(paren == std::string::npos ? text.size() : paren, identifier.text());
  if (std::size_t cls = text.find("class "); cls != std::string::npos) text.erase(cls, 6);
  if (std::size_t conversion = text.find("conversion"); conversion != std::string::npos)
    text.replace(conversion, 10, "operator ");
  return text;
}

CpppAst* siteOf(CpppAst* name, CpppDeclInfo& record) { return name->permanent ? record.declNode : name; }

// Whether the specifiers of a declaration (its first son) name "static".
bool staticSpecifierIn(CpppAst* declaration) {
  if (!declaration || declaration == EMPTY || declaration->sonCount() == 0) return false;
  CpppAst* specifiers = declaration->son(0);
  if (std::string_view(specifiers->kindName) != "DeclSpecList") return false;
  for (int32_t i = 0; i < specifiers->sonCount(); ++i)
    if (specifiers->son(i) == CpppSpec::storageStatic) return true;
  return false;
}

}  // namespace

// The text of a function for messages: with the call flag the declared
// form (the name before the parameter list); otherwise the class-member
// form of the object, with the pure-line flag its result type in front and
// "=0" behind.
std::string functionSignatureText(CpppObjectInfo* function, bool pureLine, bool call) {
  if (call) return declaredFunctionText(function->type, function->identifier);
  std::string text = CpppAst_Object_Function::signatureText(function, false, false);
  if (pureLine) text = function->type->baseType->typeText() + " " + text + "=0";
  return text;
}

// ---------------------------------------------------------------- operators

bool CpppAst_OperatorName::checkOperatorFunction(CpppDeclInfo& record) {
  using namespace CpppSpec;
  std::string name = identifier.text();
  CpppAst* at = siteOf(this, record);
  bool ok = true;
  auto fail = [&](const CpppMessage& message) {
    record.reportAt(at, message);
    ok = false;
  };
  CpppTypeInfo* function = record.type->removeQualifier();
  CpppTypeInfo* result = function->baseType;
  CpppAst* arguments = function->argumentTypes();
  int32_t count = argumentCount(function);
  bool member = function->isNonStaticMemberFunction();

  if (!mangling::isOverloadableOperator(name)) {
    fail(formatMessage(239, name));
  } else if (mangling::isOperatorNew(name) || mangling::isOperatorDelete(name)) {
    // An inline function at file scope is kept in its module as a static
    // one is, but it was not declared static: its own message says so.
    if (function->isPlainFunction() && record.storage == storageSFunction)
      fail(formatMessage(record.inlineSeen && !staticSpecifierIn(record.declNode) ? 426 : 238));
    if (mangling::isOperatorNew(name)) {
      CpppTypeInfo* first = argumentAt(arguments, 0);
      if (!first || first->removeQualifier() != CpppTypes::unsignedIntType) fail(formatMessage(237, name));
      if (!result->isVoidPointer()) fail(formatMessage(236, name));
    } else {
      CpppTypeInfo* first = argumentAt(arguments, 0);
      if (!first || !first->removeQualifier()->isVoidPointer())
        fail(formatMessage(235, name));
      else if (result->stripRefAndQual() != CpppTypes::voidType)
        fail(formatMessage(234, name));
    }
  } else if (function->isStaticMemberFunction()) {
    fail(formatMessage(233, name));
  } else {
    if (!function->isMemberFunction()) {
      if (oneOf(name, {"operator->", "operator=", "operator[]", "operator()"})) {
        fail(formatMessage(232, name));
      } else {
        bool classParameter = false;
        for (int32_t i = 0; i < count; ++i) classParameter = classParameter || isClassLike(argumentAt(arguments, i));
        if (!classParameter) fail(formatMessage(231, name));
      }
    }
    if (ok) {
      if (mangling::isUnaryOnlyOperator(name)) {
        if (count != 1) fail(formatMessage(230, name, member ? "no" : "one"));
      } else if (mangling::isUnaryOrBinaryOperator(name)) {
        if (count > 2) {
          fail(formatMessage(229, name));
        } else if (count == 2 && (name == "operator++" || name == "operator--")) {
          CpppTypeInfo* last = argumentAt(arguments, 1);
          if (!last || last->removeQualifier() != CpppTypes::intType) fail(formatMessage(228, name));
        }
      } else if (name != "operator()" && count != 2) {
        fail(formatMessage(227, name, member ? "one" : "two"));
      }
    }
  }
  if (!ok) at->markSemError();
  return ok;
}

CpppObjectInfo* CpppAst_OperatorName::semDefine(CpppDeclInfo& record) {
  CpppObjectInfo* result = defineFunctionOnly(record);
  std::string_view name = identifier.text();
  // A copy assignment of the class tells the class it needs none generated.
  if (name == "operator=" && CpppScope::isClassKindScope(record.contextScope) &&
      CpppScope::isClassKindScope(record.declScope) && record.type && record.type->isFunction()) {
    CpppTypeInfo* function = record.type->removeQualifier();
    int32_t count = argumentCount(function);
    CpppTypeInfo* last = count > 0 ? argumentAt(function->argumentTypes(), count - 1) : nullptr;
    if (last && last->stripRefAndQual() == record.declScope->owner) {
      if (last->removeReference()->isConst())
        record.declScope->markConstAssignment();
      else
        record.declScope->markAssignment();
    }
  }
  if (result) result->operatorFlag = 1;
  return result;
}

// ---------------------------------------------------------------- conversions

CpppObjectInfo* CpppAst_ConversionName::semDefine(CpppDeclInfo& record) {
  CpppObjectInfo* result = defineFunctionOnly(record);
  if (!record.type || !record.type->isFunction()) return result;
  CpppTypeInfo* function = record.type->removeQualifier();
  CpppAst* at = record.declNode;
  if (argumentCount(function) > 1)
    record.reportAt(at, formatMessage(254, declaredFunctionText(function, identifier)));
  if (!function->isNonStaticMemberFunction())
    record.reportAt(at, formatMessage(256, declaredFunctionText(function, identifier)));
  if (result && CpppScope::isClassScope(record.contextScope) && CpppScope::isClassScope(record.declScope))
    record.declScope->addConversion(result);
  return result;
}

// ---------------------------------------------------------------- constructors and destructors

CpppObjectInfo* CpppAst_ConstructorName::semDefine(CpppDeclInfo& record) {
  CpppObjectInfo* result = defineFunctionOnly(record);
  if (!result) return nullptr;
  CpppTypeInfo* function = record.type->removeQualifier();
  if (!function->isNonConstMemberFunction() || record.typeState != 0) {
    record.reportAt(this, formatMessage(213));
    markSemError();
    return nullptr;
  }
  result->constructorFlag = 1;
  CpppAst* defaults = record.defaultArguments;
  int32_t all = defaults && defaults != EMPTY ? defaults->sonCount() : 0;
  int32_t required = all;
  for (int32_t i = 0; i < all; ++i) {
    CpppAst* value = defaults->son(i);
    if (value != EMPTY && value != CpppSpec::emptyExpr) --required;
  }
  CpppScope* members = record.declScope;
  if (!CpppScope::isClassScope(record.contextScope) || !CpppScope::isClassScope(members)) return result;
  members->addConstructor(result);
  if (required == 1) {
    members->addDefaultConstructor(result);
  } else if (required <= 2 && all > 1) {
    CpppTypeInfo* first = argumentAt(function->argumentTypes(), 1);
    CpppTypeInfo* cls = members->owner;
    if (first && first->isReference() && first->stripRefAndQual() == cls) {
      if (first->removeReference()->isConst())
        members->setConstCopyConstructor(result);
      else
        members->setCopyConstructor(result);
      if (result->kind == kObjectFunction) static_cast<CpppAst_Object_Function*>(result)->copyConstructorFlag = 1;
    } else if (first && !first->isReference() && first->stripRefAndQual() == cls) {
      std::string className = members->name.text();
      std::string text = className + "::(" + (first->isConst() ? "const " : "") + className + ")";
      record.reportAt(this, formatMessage(214, text));
      markSemError();
      return nullptr;
    }
  }
  return result;
}

namespace {

// Whether a destructor's name (the word and the class's text) is the one
// of the class that owns these members.
bool namesOwnClass(const CpppIdent& name, CpppScope* members) {
  if (!members->owner) return true;
  std::ostringstream own;
  own << "destructor";
  members->owner->removeQualifier()->printType(own);
  return own.str() == name.text();
}

}  // namespace

CpppObjectInfo* CpppAst_DestructorName::semDefine(CpppDeclInfo& record) {
  // A class body declares only its own destructor: `~Pin()` among the
  // members of Board declares nothing (a definition there was reported at
  // its prototype).
  if (CpppScope::isClassScope(record.contextScope) && CpppScope::isClassScope(record.declScope) &&
      !namesOwnClass(identifier, record.declScope)) {
    if (!(record.hasBody && record.localInlineSeen)) record.reportAt(this, formatMessage(215));
    markSemError();
    return nullptr;
  }
  CpppObjectInfo* result = defineFunctionOnly(record);
  if (!record.type || !record.type->isFunction()) return result;
  CpppTypeInfo* function = record.type->removeQualifier();
  // The destructor is declared by the class's own name, not a typedef's
  // (Outer::~Alias()), though a call may name it either way.
  bool typedefName = CpppScope::isClassScope(record.declScope) && sonCount() > 0 && !record.declScope->name.empty() &&
                     std::string_view(son(0)->getIdentifier().text()) != record.declScope->name.text();
  if (!function->isNonConstNoArgMember() || record.typeState != 0 || typedefName) record.report(formatMessage(215));
  // The function type's own check takes a destructor for a constructor
  // (neither has a result type); a definition in its class body was
  // reported at its prototype.
  if (record.explicitSeen && !(record.hasBody && record.localInlineSeen)) record.reportAt(this, formatMessage(405));
  if (result) result->destructorFlag = 1;
  if (CpppScope::isClassScope(record.contextScope) && CpppScope::isClassScope(record.declScope)) {
    if (argumentCount(function) > 1) record.reportAt(this, formatMessage(216));
    if (result) record.declScope->setDestructor(result);
  }
  return result;
}

// ---------------------------------------------------------------- access declarations

void CpppAst_QualName::accessDeclaration(CpppDeclInfo& record) {
  using namespace CpppSpec;
  CpppAst* access = record.access;
  if (access != protectPublic && access != protectProtected) {
    record.reportAt(this, formatMessage(224));
    markSemError();
    return;
  }
  CpppScope* members = record.declScope;
  CpppTypeInfo* cls = members ? members->owner : nullptr;
  CpppTypeInfo* qualifier = son(0)->semTypeId(members);
  if (!cls || CpppTypeInfo::isUndefined(qualifier) || (qualifier != cls && !qualifier->isBaseClassOf(cls))) {
    std::string qualifierText = qualifier ? qualifier->typeText() : "";
    std::string classText = cls ? cls->typeText() : "";
    record.reportAt(this, formatMessage(225, qualifierText, classText));
    markSemError();
    return;
  }
  CpppObjectInfo* found = members->lookupPreferObject(son(1)->getIdentifier(), false, false);
  for (CpppObjectInfo* entry = found; entry && entry->scope == members; entry = entry->next) {
    CpppObjectInfo* source = entry->kind == kObjectInherited ? entry->finalSource() : entry;
    if (source->access != access) {
      std::string shown = source->scope && !source->scope->name.empty() ? source->scope->name.text() : "";
      record.reportAt(this, formatMessage(223, shown + "::" + source->identifier.text()));
      markSemError();
      return;
    }
    entry->access = access;
    entry->setSon(2, access);
  }
}
