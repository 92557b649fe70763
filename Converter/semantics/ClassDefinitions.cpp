// Class definitions as the walk meets them: the class body brackets the
// member scope and the access level and moves member function definitions
// out of the member list, the head declares the class (or takes its earlier
// declaration), the definition kinds set the default access and derivation,
// and the base list records the single base and inherits its members. The
// completion that follows the body is in ClassCompletion.cpp.
//
// Walk order (a ClassBody in a specifier list): ClassBody pre, ClassDef
// pre, the head, the base list, the member list, ClassDef post (the class
// completes), the moved member function definitions, ClassBody post. So
// the member functions see the complete class. A class nested in another
// hands its moved definitions to the outermost class's list, so they are
// walked once every enclosing class is complete too.
#include <algorithm>
#include <string_view>
#include <vector>

#include "Converter/semantics/DeclInfo.h"
#include "Converter/semantics/Objects.h"
#include "Converter/semantics/PrimitiveTypes.h"
#include "Converter/semantics/Scope.h"
#include "Converter/semantics/SemContext.h"
#include "Converter/semantics/TypeInfo.h"

namespace {

bool isKind(CpppAst* node, const char* kind) { return node && std::string_view(node->kindName) == kind; }

// The access the enclosing body had when this class body began: the entry
// the body pushed.
CpppAst* enclosingAccess(CpppSemContext& context) {
  if (context.accessDepth <= 0) return context.currentAccess;
  CpppRefListItem* entry = context.accessStack.at(context.accessDepth - 1);
  auto* node = entry ? static_cast<CpppRefListNodeItem*>(entry) : nullptr;
  return node && node->value ? node->value : context.currentAccess;
}

// Bases without a derivation word take the definition kind's default.
void defaultDerivation(CpppAst* bases, CpppAst* derivation) {
  if (!isKind(bases, "BaseSpecList")) return;
  for (int32_t i = 0; i < bases->sonCount(); ++i) {
    if (!isKind(bases->son(i), "BaseSpec")) continue;
    auto* base = static_cast<CpppAst_BaseSpec*>(bases->son(i));
    if (base->access != CpppSpec::accessImplicit) continue;
    base->access = derivation;
    base->setSon(1, derivation);
  }
}

// The definition kinds' common start: the default access, and the
// enclosing class's member destructions kept aside.
void startDefinition(CpppAst_ClassDef* definition, CpppSemContext& context, CpppAst* access) {
  context.currentAccess = access;
  definition->memberList = context.memberDestructions;
  context.memberDestructions = CpppRefList();
}

}  // namespace

// ---------------------------------------------------------------- class body

// class_specifier: CLASS_BODY_START class_head '{' member_specification_opt '}'
void CpppAst_ClassBody::semPreAction(CpppSemContext& context) {
  if (context.currentScope && context.currentScope->isParameterScope())
    context.report(this, formatMessage(330, "class or union"));
  if (context.accessDepth == context.accessStack.count)
    context.accessStack.append(context.currentAccess);
  else
    context.accessStack.applyAt(context.accessDepth, context.currentAccess);
  ++context.accessDepth;
  savedScope = context.currentScope;
  enclosingClassFunctions = context.outermostClassFunctions;
  auto* definition = son(0)->asClassDef();
  CpppAst* head = definition ? definition->son(0) : nullptr;
  CpppScope* around = outerScope ? outerScope : context.currentScope;
  CpppScope* declaring = head && head->sonCount() > 0 ? head->son(0)->semScopeOf(around) : nullptr;
  if (!declaring) {
    // Without the scope the class belongs to, its body is not entered.
    markSemError();
    for (int32_t i = 0; i < sonCount(); ++i) son(i)->skipSemantics();
    return;
  }
  context.currentScope = declaring;
  definition->declaringScope = declaring;
  // A class defined in a function: the function's binding entries stay.
  if (declaring->kind == kScopeBlock || declaring->kind == kScopeFunction || declaring->kind == kScopeParameter)
    CpppScopeBindings::noteLocalClass();
  CpppScope* members = context.enterScope(this, kScopeClass);
  // The class's source lines: from its key word to the closing brace (a
  // member declared twice inside them is reported, a definition outside is
  // the member's body).
  members->setPositionFrom(this);
  members->extendPositionFrom(definition);
  context.currentAccess = CpppSpec::protectPrivate;
  // Member functions defined in the body leave a prototype there; their
  // definitions are walked after the class is complete.
  CpppAst* list = definition->son(2);
  CpppAst* functions = son(1);
  for (int32_t i = 0; i < list->sonCount(); ++i) {
    CpppAst* member = list->son(i);
    CpppAst* prototype = member->makePrototypeDecl();
    if (prototype == EMPTY) continue;
    functions->addSon(member);
    list->setSon(i, prototype);
  }
  // A class nested in a class still being defined: its member bodies see
  // the enclosing classes complete, so its functions join the outermost
  // class's list and are walked from there, each in this class's scope.
  if (enclosingClassFunctions && CpppScope::isClassScope(declaring)) {
    if (functions->sonCount() == 0) return;
    auto* outermost = static_cast<CpppAst_ClassFcts*>(enclosingClassFunctions);
    outermost->holdsNested = true;
    for (int32_t i = 0; i < functions->sonCount(); ++i) {
      auto* one = new CpppAst_ClassFcts();
      one->memberScope = members;
      one->addSon(functions->son(i));
      outermost->addSon(one);
    }
    functions->clearSons();
  } else {
    context.outermostClassFunctions = functions;
  }
}

void CpppAst_ClassBody::semPostAction(CpppSemContext& context) {
  context.outermostClassFunctions = enclosingClassFunctions;
  if (context.accessDepth > 0) --context.accessDepth;
  CpppRefListItem* entry = context.accessStack.at(context.accessDepth);
  if (entry && static_cast<CpppRefListNodeItem*>(entry)->value)
    context.currentAccess = static_cast<CpppRefListNodeItem*>(entry)->value;
  if (savedScope) context.currentScope = savedScope;
}

void CpppAst_ClassBody::markClassDefinition() { son(0)->markClassDefinition(); }

// The outermost list walks its functions and the nested classes' in the
// order of the source (the order their definitions were made in), so
// their messages come in that order too.
void CpppAst_ClassFcts::semPreAction(CpppSemContext& context) {
  if (holdsNested) {
    std::vector<CpppAst*> functions;
    for (int32_t i = 0; i < sonCount(); ++i) functions.push_back(son(i));
    auto made = [](CpppAst* node) {
      auto* one = dynamic_cast<CpppAst_ClassFcts*>(node);
      return one && one->sonCount() > 0 ? one->son(0)->serial : node->serial;
    };
    std::stable_sort(functions.begin(), functions.end(),
                     [&made](CpppAst* a, CpppAst* b) { return made(a) < made(b); });
    clearSons();
    for (CpppAst* function : functions) addSon(function);
    holdsNested = false;
  }
  if (!memberScope) return;
  savedScope = context.currentScope;
  context.currentScope = memberScope;
}

void CpppAst_ClassFcts::semPostAction(CpppSemContext& context) {
  if (memberScope) context.currentScope = savedScope;
}

// ---------------------------------------------------------------- definition kinds

// class_head: CLASS class_type_name base_clause_opt
void CpppAst_ClassDef::semPreAction(CpppSemContext& context) {
  defaultDerivation(son(1), CpppSpec::accessPrivate);
  startDefinition(this, context, CpppSpec::protectPrivate);
}

// class_head: STRUCT class_type_name base_clause_opt
void CpppAst_StructDef::semPreAction(CpppSemContext& context) {
  defaultDerivation(son(1), CpppSpec::accessPublic);
  startDefinition(this, context, CpppSpec::protectPublic);
}

// class_head: UNION class_type_name base_clause_opt
void CpppAst_UnionDef::semPreAction(CpppSemContext& context) {
  startDefinition(this, context, CpppSpec::protectPublic);
}

// ---------------------------------------------------------------- head

void CpppAst_ClassDefSpec::semPostAction(CpppSemContext& context) {
  CpppScope* members = context.currentScope;
  CpppScope* declaring = members ? members->parent : nullptr;
  if (!declaring || !CpppScope::isClassScope(members)) return;
  bool isUnion = isKind(this, "UnionDefSpec");
  CpppAst* name = son(0);
  CpppIdent identifier = name->getIdentifier();
  CpppTypeInfo* type = nullptr;
  CpppObjectInfo* earlier = declaring->lookup(identifier, false, true);
  if (earlier && earlier->scope == declaring && earlier->kind == (isUnion ? kObjectUnion : kObjectClass) &&
      !CpppTypeInfo::isUndefined(earlier->type)) {
    type = earlier->type;
    name->setRefObject(earlier);
  } else {
    type = isUnion ? static_cast<CpppTypeInfo*>(new CpppAst_Type_Union(name)) : new CpppAst_Type_Class(name);
    if (headMark) static_cast<CpppAst_Type_Class*>(type)->flags[CpppAst_Type_Class::kNoGeneratedCopyMembers] = 1;
    CpppDeclInfo record(this, &context);
    record.type = type;
    record.declScope = record.contextScope = record.enclosingScope = declaring;
    record.access = enclosingAccess(context);
    // A union defined in a declaration with a storage class takes it (an
    // anonymous union at file scope must be static).
    auto* specifiers = reinterpret_cast<CpppAst*>(specWord);
    if (isUnion && specifiers)
      for (int32_t i = 0; i < specifiers->sonCount(); ++i)
        if (isKind(specifiers->son(i), "StorageSpec")) specifiers->son(i)->semCollectDeclSpec(record);
    CpppObjectInfo* object = isUnion ? static_cast<CpppObjectInfo*>(new CpppAst_Object_Union(identifier, record))
                                     : new CpppAst_Object_Class(identifier, record);
    CpppObjectInfo* entered = declareInScope(object, record);
    if (entered) name->setRefObject(entered);
  }
  // The head names the class wherever it is used (a constructor's name
  // made for a declared object), whatever hides the class's identifier.
  if (!type->associatedNode || type->associatedNode == EMPTY) type->associatedNode = this;
  members->name = identifier;
  // A class defined before keeps its members; the second body is reported
  // when it completes.
  if (!type->isComplete()) {
    members->owner = type;
    type->setClassScope(members);
    type->setPositionFrom(members);
  }
  if (sonCount() > 1)
    setSon(1, type);
  else
    addSon(type);
}

// The head stands for the class it defined.
void CpppAst_ClassDefSpec::semCollectDeclSpec(CpppDeclInfo& record) { CpppAst::semCollectDeclSpec(record); }

// ---------------------------------------------------------------- bases

// base_clause_opt: ':' base_specifier_list
void CpppAst_BaseSpecList::semPostAction(CpppSemContext& context) {
  CpppScope* scope = context.currentScope;
  CpppTypeInfo* owner = scope ? scope->owner : nullptr;
  if (!owner || !owner->isClassOrUnion()) return;
  if (sonCount() > 1) context.report(context.currentNode, formatMessage(106));
  auto* cls = static_cast<CpppAst_Type_Class*>(owner);
  if (cls->isComplete()) return;
  cls->baseList = this;
  setShared();
  cls->setSon(1, this);
}

// base_specifier: access_keyword_opt virtual_opt class_type_name
void CpppAst_BaseSpec::semPostAction(CpppSemContext& context) {
  CpppScope* scope = context.currentScope;
  CpppTypeInfo* base = son(0)->semTypeId(scope);
  // EC++ has no virtual bases: laid out as a plain base, a virtual base
  // would take its initialisation from the wrong constructor, so it is
  // refused as a second base is, with a text that says which it is.
  if (isVirtual) {
    CpppMessage message = formatMessage(106);
    message.text += " (a virtual base)";
    context.report(this, message);
  }
  if (CpppTypeInfo::isUndefined(base)) {
    markSemError();
    return;
  }
  CpppTypeInfo* plain = base->stripRefAndQual();
  if (plain->isClass()) {
    if (!plain->isComplete()) {
      context.report(this, formatMessage(331));
      return;
    }
    baseType = plain;
    addSon(plain);
  } else {
    context.report(this, formatMessage(332));
    if (!plain->isUnion() || !plain->isComplete()) return;
    baseType = plain;
  }
  if (scope && CpppScope::isClassScope(scope)) scope->inheritMembers(&context, baseType, access, isVirtual != 0);
}
