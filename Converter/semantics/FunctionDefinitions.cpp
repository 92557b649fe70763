// Function definitions and their heads: the scopes the name and the
// parameters live in, the function object, the rules for `main`, the check
// that a function with a result returns one, and the prototype a member
// function defined in its class body leaves there.
#include <ostream>
#include <string_view>

#include "Converter/frontend/NodeCast.h"
#include "Converter/frontend/Specifiers.h"
#include "Converter/semantics/DeclInfo.h"
#include "Converter/semantics/DroppedTrees.h"
#include "Converter/semantics/Objects.h"
#include "Converter/semantics/PrimitiveTypes.h"
#include "Converter/semantics/ResolveRequest.h"
#include "Converter/semantics/Scope.h"
#include "Converter/semantics/SemContext.h"
#include "Converter/semantics/Translation.h"
#include "Converter/semantics/TypeInfo.h"

namespace {

CpppTypeInfo* returnTypeOf(CpppTypeInfo* type) {
  if (!type || CpppTypeInfo::isUndefined(type)) return nullptr;
  return type->isFunction() ? type->baseType : nullptr;
}

bool returnsNothing(CpppTypeInfo* returnType) {
  return !returnType || returnType->stripRefAndQual() == CpppTypes::voidType;
}

// The function scope a definition entered (its son 3 once the pre-action ran).
CpppScope* functionScopeOf(CpppAst* definition) {
  for (int32_t i = 3; i < definition->sonCount(); ++i)
    if (CpppScope* scope = definition->son(i)->asScope())
      if (scope->kind == kScopeFunction) return scope;
  return nullptr;
}

// The statements of a body: its statement list.
CpppAst* bodyStatements(CpppAst* body) {
  if (!body || body == EMPTY || body->sonCount() == 0) return nullptr;
  return body->son(0);
}

}  // namespace

// ---------------------------------------------------------------- name and parameter scopes

CpppScope* CpppAst_FctDeclHead::semNameScope(CpppScope* contextScope) { return son(1)->semNameScope(contextScope); }

CpppScope* CpppAst_Declarator::semNameScope(CpppScope* contextScope) { return son(0)->semNameScope(contextScope); }

namespace {

// A declarator that wraps the one in its son 0 (a pointer, reference,
// array or function declarator around the declared name).
bool isWrappingDeclarator(std::string_view kind) {
  return kind == "FctDeclarator" || kind == "PtrDeclarator" || kind == "SpacePtrDeclarator" ||
         kind == "AddrDeclarator" || kind == "ArrayDeclarator" || kind == "EmptyArrayDeclarator" ||
         kind == "NewArrayDeclarator" || kind == "MemberPtrDeclarator";
}

}  // namespace

// The parameters of the declared function are the list of the innermost
// function declarator around its name: in int (*pick(int k))(int) the
// outer list belongs to the returned pointer's type. Walked as a chain, so
// that no nesting of declarators deepens the stack.
CpppScope* CpppAst_Declarator::semArgScope(CpppSemContext& context) {
  CpppAst* innermost = nullptr;
  for (CpppAst* d = this; d && d != EMPTY && isWrappingDeclarator(d->kindName.c_str());
       d = d->sonCount() > 0 ? d->son(0) : nullptr)
    if (std::string_view(d->kindName) == "FctDeclarator") innermost = d;
  if (innermost) return innermost->sonCount() > 3 ? innermost->son(3)->asScope() : nullptr;
  return CpppAst::semArgScope(context);
}

CpppScope* CpppAst_QualName::semNameScope(CpppScope* contextScope) {
  CpppTypeInfo* qualifier = son(0)->semTypeId(contextScope, false);
  if (!qualifier || CpppTypeInfo::isUndefined(qualifier)) return contextScope;
  if (!qualifier->isClass() && !qualifier->isUnion()) return contextScope;
  CpppScope* members = qualifier->classScope();
  if (!members) return contextScope;
  return son(1)->semNameScope(members);
}

CpppScope* CpppAst_RootQualName::semNameScope(CpppScope* contextScope) {
  CpppScope* root = contextScope ? contextScope->rootScope() : contextScope;
  return son(0)->semNameScope(root);
}

// ---------------------------------------------------------------- the head

CpppObjectInfo* CpppAst_FctDeclHead::getFctObject() { return son(1)->asObjectInfo(); }

void CpppAst_FctDeclHead::semPostAction(CpppSemContext& context) {
  CpppDeclInfo record(this, &context);
  record.hasBody = 1;
  CpppScope* outer = context.currentScope->parent ? context.currentScope->parent : context.currentScope;
  record.declScope = outer;
  record.contextScope = outer;
  record.declaratorShape = 2;
  son(0)->semCollectDeclSpec(record);
  if (record.type == CpppTypes::bitType && context.pendingPragmaFlag) {
    context.report(this, formatMessage(424));
  }
  // The "disable" pragma applies to this head only.
  context.pendingPragmaFlag = false;
  CpppObjectInfo* function = son(1)->semDefine(record);
  context.currentScope->functionObject = function;
  // The function scope is owned by the function's type: a member function's
  // body names its class's members through "this".
  if (function && function->type && function->type->isFunction()) context.currentScope->owner = function->type;
  CpppScope* parameters = son(1)->semArgScope(context);
  if (!parameters) {
    if (std::ostream* out = cpppVerbose())
      *out << "ERROR: Argument scope is CpppScope::EMPTY in CpppAst_FctDeclHead::semPostAction()\n";
    return;
  }
  addSon(parameters);
  // The body's lookups start in the function scope, above the parameter
  // scope: the parameters are entered there too.
  for (int32_t i = 1; i < parameters->sonCount(); ++i)
    if (CpppObjectInfo* parameter = parameters->son(i)->asObjectInfo())
      context.currentScope->declare(parameter, &context);
  if (function) {
    CpppAst* declarator = son(1);
    setSon(1, function);
    CpppDroppedTrees::release(declarator);
    if (CpppTypeInfo* result = returnTypeOf(function->type)) context.returnType = result;
  } else if (CpppTypeInfo* result = returnTypeOf(record.type)) {
    context.returnType = result;
  }
  if (function && function->isDestructorName() && function->type && function->type->kind == kTypeMemberFunction) {
    if (CpppScope* members = function->scope) {
      context.blockDestructions.appendAll(members->registers().memberDestructions);
      context.liveDestructions.appendAll(members->registers().memberDestructions);
    }
  }
}

CpppAst* CpppAst_FctDeclHead::makePrototypeDecl() {
  // The copies take the lines of the member they copy, not the class
  // body's line where they are made: messages about the member name it.
  CpppMadeAt made{CpppPosition()};
  setShared();
  CpppAst* specifiers = son(0);
  specifiers->setShared();  // held by the head and the prototype
  specifiers->addSon(CpppSpec::specLocalInline);
  auto* prototype = new CpppAst_ObjDecl(specifiers, new CpppAst_DeclaratorList(son(1)->copyTree()));
  prototype->setPositionFrom(this);
  return prototype;
}

CpppAst* CpppAst_FctDecl::makePrototypeDecl() {
  CpppAst_FctDeclHead* head = son(0)->asFctDeclHead();
  return head ? head->makePrototypeDecl() : EMPTY;
}

// ---------------------------------------------------------------- the definition

void CpppAst_FctDecl::semPreAction(CpppSemContext& context) {
  previousScope = context.currentScope;
  context.enclosingScope = context.currentScope;
  // A class defined among the specifiers (its ';' left out before the
  // function: 251 at the declarator) belongs to the scope around the
  // function, so later uses of the class find it.
  if (CpppAst_FctDeclHead* head = son(0)->asFctDeclHead()) {
    CpppAst* specifiers = head->sonCount() > 0 ? head->son(0) : nullptr;
    if (specifiers && std::string_view(specifiers->kindName) == "DeclSpecList")
      for (int32_t i = 0; i < specifiers->sonCount(); ++i)
        if (auto* body = cpppNodeAs<CpppAst_ClassBody>(specifiers->son(i))) body->outerScope = previousScope;
  }
  if (!isGeneratedDefinition()) context.currentScope = son(0)->semNameScope(context.currentScope);
  context.enterScope(this, kScopeFunction);
  context.blockDestructions = CpppRefList();
  context.liveDestructions = CpppRefList();
  context.functionEntries = CpppRefList();
  savedReturnType = context.returnType;
  if (!isGeneratedDefinition()) ++context.openDefinitions;
}

namespace {

// At the end of the outermost function definition the binding entries of
// its scopes go (CpppScopeBindings::endOutermostDefinition).
struct DefinitionEnd {
  explicit DefinitionEnd(bool outermost) : outermost(outermost) {}
  ~DefinitionEnd() {
    if (outermost) CpppScopeBindings::endOutermostDefinition();
  }
  bool outermost;
};

bool leaveDefinition(CpppSemContext& context, bool generated) {
  if (generated || context.openDefinitions <= 0) return false;
  return --context.openDefinitions == 0;
}

}  // namespace

void CpppAst_FctDecl::semPostAction(CpppSemContext& context) {
  DefinitionEnd end(leaveDefinition(context, isGeneratedDefinition()));
  context.blockDestructions = CpppRefList();
  context.liveDestructions = CpppRefList();
  CpppObjectInfo* function = nullptr;
  if (!isGeneratedDefinition()) {
    context.leaveScope();
    CpppAst* head = son(0);
    if (!head->error && !head->semError) function = head->getFctObject();
    if (function) {
      function->fctDefine(&context, this);
      CpppAst* parameters = head->sonCount() > 2 ? head->son(2) : nullptr;
      setSon(0, function);
      if (parameters && parameters->asScope()) addSon(parameters);
      // The head's specifiers and declarator are the function now.
      CpppDroppedTrees::release(head);
    } else {
      markSemError();
    }
    context.addUnique(this);
  } else {
    function = son(0)->asObjectInfo();
  }
  if (function) checkAbstractTypes(context, function);
  if (error || semError) {
    context.currentScope = previousScope;
    context.enclosingScope = nullptr;
    return;
  }
  if (function) completeBody(context, function);
  functionEntries = context.functionEntries;
  context.functionEntries = CpppRefList();

  CpppScope* functionScope = functionScopeOf(this);
  CpppTypeInfo* result = function ? returnTypeOf(function->type) : nullptr;
  bool fileScope = function && function->scope && function->scope->kind == kScopeFile;
  if (fileScope && std::string_view(function->identifier.text()) == "main") {
    if (function->type->isMainType()) {
      if (!returnsNothing(result) && functionScope && !functionScope->returnSeen) {
        context.report(this, formatMessage(107, "main"));
        if (CpppAst* statements = bodyStatements(son(2))) {
          auto* zero = new CpppAst_Integer(0);
          CpppResolveRequest request(zero, &context);
          zero->semExprResolve(request);
          auto* giveZero = new CpppAst_ReturnStmt(zero);
          giveZero->plainReturn = 1;  // made by the translator: no lowering
          giveZero->setPositionFrom(this);
          statements->addSon(giveZero);
        }
        functionScope->returnSeen = 1;
      }
      for (CpppAst_GlobalInit* collector : {CpppTranslation::globalInit,
                                            static_cast<CpppAst_GlobalInit*>(CpppTranslation::globalDestr)}) {
        if (!collector) continue;
        collector->mainSeen = 1;
        collector->mainReference = this;
      }
      fctFlags[1] = 1;
    } else {
      context.report(this, formatMessage(326));
    }
  }
  if (functionScope && !functionScope->returnSeen && !returnsNothing(result) && function &&
      !function->isClassConstructorName() && !function->isUnionConstructorName() && !function->isDestructorName())
    context.report(this, formatMessage(269, function->identifier.text()));
  if (savedReturnType) context.returnType = savedReturnType;
  context.currentScope = previousScope;
  context.enclosingScope = nullptr;
}
