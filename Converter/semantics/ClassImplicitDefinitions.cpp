// The definitions of the implicit member functions a class declared
// (default constructor, copy constructor, copy assignment, destructor):
// each is the tree of a function definition as the parser would build it,
// with an empty body (the destructor's holds its class's member
// destructions), run through the ordinary function-definition semantics,
// which add the member-wise work (ConstructorBodies.cpp).
//
// The definition runs while the class completes, possibly inside the body
// of a function that defines a local class: the context's function state
// (destruction lists, function entries, return type, enclosing scope) is
// kept around it.
#include <string>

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

void defineImplicit(CpppAst_ClassDef* definition, CpppSemContext& context, CpppAst_Type_Class* cls,
                    CpppObjectInfo* function, Implicit which) {
  if (!function) return;
  FunctionState kept(context);
  // The body's uses count once the member is needed itself; a virtual
  // member is needed by its class's virtual table.
  auto* generated = function->kind == kObjectFunction ? static_cast<CpppAst_Object_Function*>(function) : nullptr;
  context.generatedUses.defining = generated;
  if (generated && generated->virtualSpec() == CpppSpec::specVirtual) context.generatedUses.markNeeded(generated);
  CpppScope* members = cls->memberScope;
  CpppAst* statements = which == Implicit::Destructor ? members->statementsFromList() : new CpppAst_StmtList();
  auto* body = new CpppAst_FctBody(statements);  // made first: the dumps number nodes in order
  auto* initList = new CpppAst_CtorInitList();
  auto* fct = new CpppAst_FctDecl(function, initList, body);
  fct->setPositionFrom(definition);
  statements->setPositionFrom(definition);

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
    nullMemberPointerBody(statements, functionScope, context, definition);
  }
  context.currentNode = fct;
  fct->semPostAction(context);
  if (fct->error || fct->semError) {
    std::string className = cls->son(0)->getIdentifier().text();
    context.report(fct, formatMessage(plan.message, className));
  }
  context.addUnique(fct);
  context.currentNode = definition;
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

}  // namespace

void CpppAst_ClassDef::defineDefaultConstructor(CpppSemContext& context, CpppTypeInfo* type) {
  auto* cls = static_cast<CpppAst_Type_Class*>(type);
  defineImplicit(this, context, cls, cls->generatedDefaultConstructorObject, Implicit::DefaultConstructor);
}

void CpppAst_ClassDef::defineCopyConstructor(CpppSemContext& context, CpppTypeInfo* type) {
  auto* cls = static_cast<CpppAst_Type_Class*>(type);
  defineImplicit(this, context, cls, cls->generatedCopyConstructor, Implicit::CopyConstructor);
}

void CpppAst_ClassDef::defineAssignment(CpppSemContext& context, CpppTypeInfo* type) {
  auto* cls = static_cast<CpppAst_Type_Class*>(type);
  defineImplicit(this, context, cls, cls->generatedAssignmentObject, Implicit::Assignment);
}

void CpppAst_ClassDef::defineDestructor(CpppSemContext& context, CpppTypeInfo* type) {
  auto* cls = static_cast<CpppAst_Type_Class*>(type);
  defineImplicit(this, context, cls, cls->memberScope->destructor(), Implicit::Destructor);
}
