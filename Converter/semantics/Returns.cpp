// Return statements: the checks against the enclosing function, the
// destructions of the live objects, "_Return_Var", and the rewriting for an
// inline expansion.
#include "Converter/semantics/Expressions.h"
#include "Converter/semantics/Objects.h"
#include "Converter/semantics/PrimitiveTypes.h"
#include "Converter/semantics/ResolveRequest.h"
#include "Converter/semantics/Scope.h"
#include "Converter/semantics/Statements.h"
#include "Converter/semantics/TypeInfo.h"

using namespace CpppStatements;

namespace {

bool marked(CpppAst* node) { return node->semError || node->error; }

// The constructors' and destructors' void: a void type that is not the
// ordinary one.
// Constructors and destructors return the translator's second "void",
// the no-type their names give the declaration.
bool isStructorVoid(CpppTypeInfo* type) {
  return type && type != CpppTypes::voidType && (type == CpppTypes::noType || type->kind == kTypeVoid);
}

// The name of the function whose body holds the statement, as its scope
// records it.
std::string functionName(CpppSemContext& context) {
  CpppScope* scope = context.currentScope ? context.currentScope->nonBlockScope() : nullptr;
  if (!scope) return "";
  if (!scope->name.empty()) return scope->name.text();
  if (scope->functionObject) return scope->functionObject->identifier.text();
  return "";
}

// The statements before a return without value: { E; return; }, with the
// expression's temporaries placed around E.
void returnAfterExpression(CpppAst_ReturnStmt* statement, CpppSemContext& context) {
  auto* expression = new CpppAst_ExprStmt(statement->son(0));
  expression->setPositionFrom(statement);
  statement->setSon(0, CpppSpec::emptyExpr);
  auto* list = new CpppAst_StmtList();
  list->setPositionFrom(statement);
  auto* block = new CpppAst_BlockStmt(new CpppAst_CmpdStmt(list));
  block->setPositionFrom(statement);
  block->son(0)->setPositionFrom(statement);
  replace(statement, block);
  adopt(list, expression);
  adopt(list, statement);
  expression->semWrapTemporaries(context);
}

}  // namespace

void CpppAst_ReturnStmt::semPostAction(CpppSemContext& context) {
  CpppTypeInfo* type = context.returnType;
  bool hasValue = son(0) != CpppSpec::emptyExpr;
  bool voidValue = false;
  bool outside = CpppTypeInfo::isUndefined(type);
  if (outside) {
    context.report(this, formatMessage(268));
  } else if (type == CpppTypes::voidType && hasValue) {
    // A void expression may be returned from a void function.
    CpppResolveRequest request(this, &context);
    CpppTypeInfo* valueType = resolveSon(0, request);
    voidValue = valueType == CpppTypes::voidType;
    if (!voidValue && !CpppTypeInfo::isUndefined(valueType))
      context.report(this, formatMessage(270, functionName(context)));
  } else if (isStructorVoid(type) && hasValue) {
    context.report(this, formatMessage(271));
  } else if (!outside && type->kind != kTypeVoid && !isStructorVoid(type) && !hasValue) {
    context.report(this, formatMessage(269, functionName(context)));
  }
  CpppScope* function = context.currentScope ? context.currentScope->nonBlockScope() : nullptr;
  if (function && function->kind == kScopeFunction) {
    function->returnSeen = 1;
  } else if (!outside) {
    context.report(this, formatMessage(268));
  }
  // The walk has been through the value already; a value with an error
  // would be walked again as the return variable's initializer and give
  // its messages twice.
  if (marked(this) || (hasValue && marked(son(0)))) {
    context.popTemporaries();
    return;
  }
  // The destructions of every live object, the last constructed first;
  // the same nodes the blocks' ends hold. A return with none gets no list
  // (an empty one writes nothing).
  CpppRefList live = context.liveDestructions;
  if (live.head) {
    auto* destructions = new CpppAst_StmtList();
    destructions->setPositionFrom(this);
    CpppRefListIter it;
    for (it.start(live); it.valid(); it.next()) {
      CpppAst* item = it.current();
      if (!item->permanent && !item->shared) {
        item->setShared();
        orphan(item);
      }
      destructions->prependSon(item);
    }
    adopt(this, destructions);
  }
  if (type->kind != kTypeVoid && !isStructorVoid(type)) {
    // { T _Return_Var(value); } walked at once: the variable is declared and
    // the value converted as its initializer.
    auto* initializer = new CpppAst_ExprList(son(0));
    auto* declarator = new CpppAst_InitDeclarator(new CpppAst_SimpleName(CpppIdent("_Return_Var")), initializer,
                                                  CpppSpec::emptyExpr);
    auto* declaration = new CpppAst_DeclStmt(
        new CpppAst_ObjDecl(new CpppAst_DeclSpecList(type), new CpppAst_DeclaratorList(declarator)));
    declaration->setPositionFrom(this);
    returnDeclaration = declaration;
    auto* block = new CpppAst_CmpdStmt(new CpppAst_StmtList(declaration));
    block->setPositionFrom(this);
    setSon(0, block);
    sonArraySlotFix(0);
    block->semProcess(context, -1);
    context.popTemporaries();
    return;
  }
  if (voidValue) {
    returnAfterExpression(this, context);
    return;
  }
  CpppExpressions::convertStoredValue(*this, 0, type, context);
  semWrapTemporaries(context);
}

void CpppAst_ReturnStmt::lowerForInline(CpppSemContext& context, CpppAst* target, CpppAst* endLabel) {
  CpppAst* value = son(0);
  CpppTypeInfo* valueType = value->semExprType();
  bool delivers = value->isStatement() || (valueType && valueType != CpppTypes::voidType);
  if (delivers) {
    if (returnDeclaration && returnDeclaration != EMPTY) {
      if (CpppObjectInfo* variable = returnDeclaration->son(0)->asObjectInfo())
        value = nameOf(variable, variable->type, this);
    }
    if (value->isStatement()) value = CpppSpec::emptyExpr;  // no variable to read: nothing to deliver
  }
  if (delivers && value != CpppSpec::emptyExpr) {
    CpppAst* assignment = value;
    if (target && target != EMPTY) {
      auto* name = dynamic_cast<CpppAst_SimpleName*>(target);
      CpppTypeInfo* targetType = name ? name->semExprType() : nullptr;
      if (name && targetType && targetType->isReference()) {
        name->extras().nameFlag = 1;  // the target holds the address it is bound to
        CpppTypeInfo* pointee = valueType ? valueType->removeReference() : CpppTypes::undefinedType;
        assignment = store(target, addressOf(context, value, pointee), targetType);
      } else {
        assignment = store(target, value, targetType ? targetType : valueType);
      }
    }
    auto* statement = new CpppAst_ExprStmt(assignment);
    statement->setPositionFrom(this);
    // The return variable lives in the block that declares it (son 0): the
    // value is delivered there, before the destructions of son 1.
    CpppAst* holder = son(0);
    CpppAst* list = nullptr;
    if (holder->isStatement() && holder->sonCount() > 0 && std::string_view(holder->son(0)->kindName) == "StmtList") {
      list = holder->son(0);
    } else {
      list = new CpppAst_StmtList();
      list->setPositionFrom(this);
      adopt(this, list);
    }
    adopt(list, statement);
    context.pushTemporaries();
    statement->convertSon(0, CpppTypes::voidType, context);
    statement->semWrapTemporaries(context);
  } else {
    addSon(CpppSpec::emptyExpr);
  }
  if (endLabel && endLabel != EMPTY) {
    auto* jump = new CpppAst_GotoStmt(new CpppAst_SimpleName(endLabel->getIdentifier()));
    jump->setPositionFrom(this);
    adopt(this, jump);
  }
  inlined = 1;
}
