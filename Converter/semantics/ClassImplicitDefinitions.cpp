// The definitions of the implicit member functions a class declared
// (default constructor, copy constructor, copy assignment, destructor):
// each is the tree of a function definition as the parser would build it,
// with an empty body (the destructor's holds its class's member
// destructions), run through the ordinary function-definition semantics,
// which add the member-wise work (ConstructorBodies.cpp).
//
// The definition runs while the class completes, possibly inside the body
// of a function that defines a local class, or, for a class whose members
// are defined late (GeneratedUses.h), at the member's first use, in the
// middle of another function's body: the context's function state
// (destruction lists, function entries, return type, enclosing scope) is
// kept around it. The class's completion leaves one node where its late
// definitions go in the declaration list, so the C keeps their order; each
// definition's tree is made and put there when it runs.
#include <string>
#include <string_view>
#include <vector>

#include "Converter/frontend/ParserNodes.h"
#include "Converter/semantics/DeclInfo.h"
#include "Converter/semantics/Expressions.h"
#include "Converter/semantics/Objects.h"
#include "Converter/semantics/ResolveRequest.h"
#include "Converter/semantics/Statements.h"
#include "Converter/semantics/PrimitiveTypes.h"
#include "Converter/semantics/Scope.h"
#include "Converter/semantics/SemContext.h"
#include "Converter/semantics/TypeInfo.h"

namespace {

enum class Implicit { DefaultConstructor, CopyConstructor, Assignment, Destructor };

struct ImplicitPlan {
  const char* scopeName;  // the function scope's internal name ("" for none)
  int32_t message;        // reported when the definition fails
};

ImplicitPlan planOf(Implicit which) {
  switch (which) {
    case Implicit::DefaultConstructor: return {"def_constr", 347};
    case Implicit::CopyConstructor: return {"def_copy", 348};
    case Implicit::Assignment: return {"def_assign", 346};
    case Implicit::Destructor: return {"", 345};
  }
  return {"", 345};
}

// The context's state of an enclosing function definition.
struct FunctionState {
  explicit FunctionState(CpppSemContext& c)
      : context(c),
        blockDestructions(c.blockDestructions),
        liveDestructions(c.liveDestructions),
        functionEntries(c.functionEntries),
        returnType(c.returnType),
        currentScope(c.currentScope),
        enclosingScope(c.enclosingScope),
        defining(c.generatedUses.defining) {}
  ~FunctionState() {
    context.blockDestructions = blockDestructions;
    context.liveDestructions = liveDestructions;
    context.functionEntries = functionEntries;
    context.returnType = returnType;
    context.currentScope = currentScope;
    context.enclosingScope = enclosingScope;
    context.generatedUses.defining = defining;
  }
  CpppSemContext& context;
  CpppRefList blockDestructions, liveDestructions, functionEntries;
  CpppTypeInfo* returnType;
  CpppScope* currentScope;
  CpppScope* enclosingScope;
  CpppAst_Object_Function* defining;
};

// The body of the member-pointer record's default constructor: the null
// member pointer (no offset, no virtual index, no function). The stores
// are built typed, as the built-in store, so that the record's walk makes
// no operator objects the unit would share.
void nullMemberPointerBody(CpppAst* statements, CpppScope* functionScope, CpppSemContext& context, CpppAst* at) {
  struct Field {
    const char* name;
    int32_t value;
  };
  for (Field field : {Field{"_offset", -1}, Field{"_vidx", -1}, Field{"_pmeth", 0}}) {
    auto* self = new CpppAst_SimpleName(CpppIdent("this"));
    auto* member = new CpppAst_SimpleName(CpppIdent(field.name));
    auto* access = new CpppAst_MemPtrExpr(CpppExpressions::operatorNode("->"), self, member);
    for (CpppAst* node : {static_cast<CpppAst*>(self), static_cast<CpppAst*>(member), static_cast<CpppAst*>(access)})
      node->setPositionFrom(at);
    CpppResolveRequest request(access, &context);
    request.scope = functionScope;
    CpppAst* target = access->semExprResolve(request);
    if (!target || target == EMPTY) target = access;
    auto* value = new CpppAst_Integer(field.value);
    value->setPositionFrom(at);
    value->setType(CpppTypes::intType);
    auto* statement = new CpppAst_ExprStmt(CpppStatements::store(target, value, target->semExprType()));
    statement->setPositionFrom(at);
    statements->addSon(statement);
  }
}

// The definition's body as the parser would build it: an empty initializer
// list and the statements (the destructor's, its class's member
// destructions), which take the range of `at`.
struct Body {
  CpppAst* initList;
  CpppAst* body;
};
Body makeBody(CpppAst* at, CpppAst_Type_Class* cls, Implicit which) {
  CpppScope* members = cls->memberScope;
  CpppAst* statements = which == Implicit::Destructor ? members->statementsFromList() : new CpppAst_StmtList();
  auto* body = new CpppAst_FctBody(statements);  // made first: the dumps number nodes in order
  auto* initList = new CpppAst_CtorInitList();
  statements->setPositionFrom(at);
  return {initList, body};
}

// The definition's tree: the head (the function itself), an empty
// initializer list and the body, on the position of `at`.
CpppAst_FctDecl* definitionTree(CpppAst* at, CpppAst_Type_Class* cls, CpppObjectInfo* function, Implicit which) {
  Body made = makeBody(at, cls, which);
  auto* fct = new CpppAst_FctDecl(function, made.initList, made.body);
  fct->setPositionFrom(at);
  return fct;
}

// The node that keeps the place of a late class's generated definitions
// in its declaration list, so the C keeps their order: a definition node
// marked as standing for them, whose sons are the definitions made so far.
// Most of them are never made (a member nothing uses, or one known to do
// nothing); the copy constructor and assignment of such a class are not
// even declared until looked up.
CpppAst_FctDecl* lateDefinitionsOf(CpppAst_ClassDef* definition, CpppSemContext& context, CpppAst_Type_Class* cls) {
  if (!cls->lateDefinitions) {
    auto* place = new CpppAst_FctDecl();
    place->fctFlags[3] = 1;
    place->setPositionFrom(definition);
    cls->lateDefinitions = place;
    context.addUnique(place);
  }
  return static_cast<CpppAst_FctDecl*>(cls->lateDefinitions);
}

Implicit implicitKind(CpppAst_Object_Function* function) {
  if (function->generatedDefaultConstructor) return Implicit::DefaultConstructor;
  if (function->generatedCopyConstructor) return Implicit::CopyConstructor;
  if (function->generatedAssignment) return Implicit::Assignment;
  return Implicit::Destructor;
}

// Puts a late class's definition among the others in the order the
// completion makes them (default constructor, copy constructor,
// assignment, destructor), whenever it is made.
void placeLateDefinition(CpppAst* place, CpppAst_FctDecl* fct, Implicit which) {
  std::vector<CpppAst*> sons;
  bool placed = false;
  for (int32_t i = 0; i < place->sonCount(); ++i) {
    CpppAst* son = place->son(i);
    CpppObjectInfo* head = son->sonCount() > 0 ? son->son(0)->asObjectInfo() : nullptr;
    if (!placed && head && head->kind == kObjectFunction &&
        implicitKind(static_cast<CpppAst_Object_Function*>(head)) > which) {
      sons.push_back(fct);
      placed = true;
    }
    sons.push_back(son);
  }
  if (!placed) sons.push_back(fct);
  place->clearSons();
  for (CpppAst* son : sons) place->addSon(son);
}

// The definition's scopes, parameters and function-definition semantics
// (the member-wise body), its message, and whether it does nothing. With
// `late` it runs at the member's first use, after its class completed.
void runDefinition(CpppSemContext& context, CpppAst_FctDecl* fct, CpppAst_Type_Class* cls, CpppObjectInfo* function,
                   Implicit which, bool late) {
  FunctionState kept(context);
  CpppAst* outerNode = context.currentNode;
  // A late definition makes its nodes on the class's line, as at the
  // class's completion.
  CpppMadeAt made(late && !fct->beginPosition().empty() ? fct->beginPosition() : cpppState().tokenPosition);
  // The body's uses count once the member is needed itself; a virtual
  // member is needed by its class's virtual table.
  auto* generated = function->kind == kObjectFunction ? static_cast<CpppAst_Object_Function*>(function) : nullptr;
  context.generatedUses.defining = generated;
  if (generated && generated->virtualSpec() == CpppSpec::specVirtual) context.generatedUses.markNeeded(generated);
  CpppScope* members = cls->memberScope;
  CpppAst* statements = fct->son(2)->son(0);
  auto* initList = fct->son(1);

  CpppDeclInfo record(fct, &context);
  record.declScope = record.contextScope = record.enclosingScope = members;
  auto* functionScope = new CpppScope(members, kScopeFunction);
  auto* parameters = new CpppScope(functionScope, kScopeParameter);
  CpppTypeInfo* thisType = record.thisPointerType();
  parameters->declareThis(thisType, &context);
  if (which == Implicit::Destructor) {
    functionScope->declareThis(thisType, &context);
  } else if (CpppObjectInfo* self = parameters->sonCount() > 1 ? parameters->son(1)->asObjectInfo() : nullptr) {
    functionScope->declare(self, &context);
  }
  if (which == Implicit::CopyConstructor) {
    parameters->declareCopiedParameter(cls, cls->workCopyTakesConst != 0, &context);
    functionScope->declareCopiedParameter(cls, cls->workCopyTakesConst != 0, &context);
  } else if (which == Implicit::Assignment) {
    parameters->declareAssignedParameter(cls, cls->workAssignmentTakesConst != 0, &context);
    functionScope->declareAssignedParameter(cls, cls->workAssignmentTakesConst != 0, &context);
    functionScope->scopeFlag = 1;  // the generated assignment: member-wise body
  }
  ImplicitPlan plan = planOf(which);
  // The destructor's scope too knows its function, so its body has a this.
  functionScope->owner = function->type;
  functionScope->functionObject = function;
  if (*plan.scopeName) functionScope->name = CpppIdent(plan.scopeName);
  fct->addSon(functionScope);
  fct->addSon(parameters);
  fct->fctFlags[0] = 1;  // generated definition
  fct->previousScope = members;
  // The generated member has this body: later calls may expand it.
  function->fctDefine(&context, fct);

  if (which == Implicit::DefaultConstructor && cls->flags[CpppAst_Type_Class::kNoGeneratedCopyMembers]) {
    nullMemberPointerBody(statements, functionScope, context, fct);
  }
  context.currentNode = fct;
  fct->semPostAction(context);
  if (fct->error || fct->semError) {
    std::string className = cls->son(0)->getIdentifier().text();
    context.report(fct, formatMessage(plan.message, className));
  }
  context.currentNode = outerNode;
  // A default constructor or destructor with nothing to do is left out of
  // the C with its calls. A class without a scalar member of its own keeps
  // its constructor: nothing else writes its objects, and cc warns when
  // the address of an object nothing wrote is passed to a const member.
  bool holdsScalars = which != Implicit::DefaultConstructor;
  for (int32_t i = 1; !holdsScalars && i < members->sonCount(); ++i) {
    CpppObjectInfo* member = members->son(i)->asObjectInfo();
    holdsScalars = member && member->kind == kObjectVariable && member->scope == members &&
                   member->storageClass() != CpppSpec::storageStatic &&
                   !member->type->stripRefAndQual()->isClassOrUnion();
  }
  if (generated && holdsScalars && (which == Implicit::DefaultConstructor || which == Implicit::Destructor) &&
      generated->virtualSpec() != CpppSpec::specVirtual && !fct->error && !fct->semError &&
      initList->sonCount() == 0 && statementsDoNothing(statements))
    generated->doesNothing = 1;
}

// The base's generated member of the same kind, or null.
CpppAst_Object_Function* baseMemberOfKind(CpppAst_Type_Class* cls, Implicit which) {
  CpppAst_Type_Class* base = cls->firstBase();
  if (!base) return nullptr;
  CpppObjectInfo* member = nullptr;
  switch (which) {
    case Implicit::DefaultConstructor: member = base->defaultConstructorObject(); break;
    case Implicit::CopyConstructor: member = base->copyConstructorObject(); break;
    case Implicit::Assignment: member = base->assignmentObject(); break;
    case Implicit::Destructor: member = base->generatedDestructor ? base->memberScope->destructor() : nullptr; break;
  }
  return member && member->kind == kObjectFunction ? static_cast<CpppAst_Object_Function*>(member) : nullptr;
}

// Whether the class's generated members may be defined at their first use:
// their bodies give no message, make no numbered temporary and record
// nothing their callers read, and they call no generated member but their
// base's of the same kind. A class or struct without virtual function or
// anonymous union whose data members are all non-static scalars that are
// neither const, references nor arrays (a static member's storage changes
// at its definition, which the member-wise steps read); its base, if any,
// such a class too with all four members generated.
bool definedLate(CpppAst_ClassDef* definition, CpppAst_Type_Class* cls) {
  if (definition->error || definition->semError || cls->virtualCount > 0 || cls->hasVirtualFunctions ||
      static_cast<CpppAst_ClassDefSpec*>(definition->son(0))->headMark != 0)
    return false;
  return cls->holdsOnlyScalars();
}

// What the definition of a late class's default constructor or destructor
// would find: nothing to do when the class holds a data member of its own
// (for the constructor; see runDefinition) and its base's member of the
// kind, if any, does nothing. Such a member is defined only if the C still
// writes it (a temporary's helper asks for it).
bool knownToDoNothing(CpppAst_Type_Class* cls, Implicit which) {
  if (which != Implicit::DefaultConstructor && which != Implicit::Destructor) return false;
  if (which == Implicit::DefaultConstructor && !cls->holdsDataMemberOfItsOwn()) return false;
  if (!cls->firstBase()) return true;
  CpppAst_Object_Function* inherited = baseMemberOfKind(cls, which);
  return inherited && inherited->doesNothing;
}

// The member of the kind the class declared; null for one still undeclared.
CpppObjectInfo* declaredMember(CpppAst_Type_Class* cls, Implicit which) {
  switch (which) {
    case Implicit::DefaultConstructor: return cls->generatedDefaultConstructorObject;
    case Implicit::CopyConstructor: return cls->generatedCopyConstructor;
    case Implicit::Assignment: return cls->generatedAssignmentObject;
    case Implicit::Destructor: return cls->memberScope->declaredDestructor();
  }
  return nullptr;
}

void defineImplicit(CpppAst_ClassDef* definition, CpppSemContext& context, CpppAst_Type_Class* cls, Implicit which) {
  cls->membersDefinedLate = definedLate(definition, cls);
  cls->noteLateStateChange();
  if (!cls->membersDefinedLate)
    cls->declareUndeclared(CpppAst_Type_Class::kUndeclaredAssignment | CpppAst_Type_Class::kUndeclaredCopy |
                           CpppAst_Type_Class::kUndeclaredDefault | CpppAst_Type_Class::kUndeclaredDestructor);
  CpppObjectInfo* function = declaredMember(cls, which);
  if (!function && !cls->membersDefinedLate) return;
  CpppAst_FctDecl* place = cls->membersDefinedLate ? lateDefinitionsOf(definition, context, cls) : nullptr;
  if (!function) return;  // declared and defined at its first lookup
  auto* generated = function->kind == kObjectFunction ? static_cast<CpppAst_Object_Function*>(function) : nullptr;
  // A member already used (before its class completed) is defined now.
  if (generated && !generated->neededInC && !generated->helperRequests && place) {
    deferLateDefinition(context, generated);
    context.currentNode = definition;
    return;
  }
  CpppAst_FctDecl* fct = definitionTree(definition, cls, function, which);
  runDefinition(context, fct, cls, function, which, false);
  if (place) placeLateDefinition(place, fct, which);
  else context.addUnique(fct);
  context.currentNode = definition;
}

}  // namespace

void deferLateDefinition(CpppSemContext& context, CpppObjectInfo* function) {
  if (!function || function->kind != kObjectFunction) return;
  auto* generated = static_cast<CpppAst_Object_Function*>(function);
  CpppTypeInfo* owner = generated->type ? generated->type->removeQualifier()->memberClass() : nullptr;
  if (!owner || owner->kind != kTypeClass) return;
  generated->definitionDeferred = 1;
  if (knownToDoNothing(static_cast<CpppAst_Type_Class*>(owner), implicitKind(generated))) generated->doesNothing = 1;
  context.generatedUses.deferDefinition(generated);
}

void defineDeferredMember(CpppSemContext& context, CpppAst_Object_Function* function) {
  // The bases' members of the kind that wait too are defined first, the
  // deepest first, so that no definition starts another (one that does
  // nothing is not defined for a call).
  Implicit which = implicitKind(function);
  std::vector<CpppAst_Object_Function*> chain;
  for (CpppAst_Object_Function* member = function;
       member && member->definitionDeferred && (member == function || !member->doesNothing);) {
    member->definitionDeferred = 0;
    chain.push_back(member);
    CpppTypeInfo* owner = member->type ? member->type->removeQualifier()->memberClass() : nullptr;
    member = owner && owner->isClassOrUnion() ? baseMemberOfKind(static_cast<CpppAst_Type_Class*>(owner), which)
                                              : nullptr;
  }
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    CpppAst_Object_Function* member = *it;
    CpppTypeInfo* owner = member->type->removeQualifier()->memberClass();
    if (!owner || !owner->isClassOrUnion()) continue;
    auto* cls = static_cast<CpppAst_Type_Class*>(owner);
    CpppAst* place = cls->lateDefinitions;
    if (!place) continue;
    CpppAst_FctDecl* fct;
    {
      // The tree's nodes stand on the class's first line, as at its
      // completion (not on the line of the use).
      const CpppPosition& begin = place->beginPosition();
      CpppMadeAt at(begin.empty() ? cpppState().tokenPosition : begin);
      fct = definitionTree(place, cls, member, which);
    }
    placeLateDefinition(place, fct, which);
    runDefinition(context, fct, cls, member, which, true);
  }
}

void CpppAst_ClassDef::defineDefaultConstructor(CpppSemContext& context, CpppTypeInfo* type) {
  auto* cls = static_cast<CpppAst_Type_Class*>(type);
  defineImplicit(this, context, cls, Implicit::DefaultConstructor);
}

void CpppAst_ClassDef::defineCopyConstructor(CpppSemContext& context, CpppTypeInfo* type) {
  auto* cls = static_cast<CpppAst_Type_Class*>(type);
  defineImplicit(this, context, cls, Implicit::CopyConstructor);
}

void CpppAst_ClassDef::defineAssignment(CpppSemContext& context, CpppTypeInfo* type) {
  auto* cls = static_cast<CpppAst_Type_Class*>(type);
  defineImplicit(this, context, cls, Implicit::Assignment);
}

void CpppAst_ClassDef::defineDestructor(CpppSemContext& context, CpppTypeInfo* type) {
  auto* cls = static_cast<CpppAst_Type_Class*>(type);
  defineImplicit(this, context, cls, Implicit::Destructor);
}
