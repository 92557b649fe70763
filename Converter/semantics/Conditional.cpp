// The conditional expression: its type, and its lowering when a part needs
// temporaries. Each of the three parts gets a temporaries frame of its own,
// so a value's temporaries are made and destroyed only when that value is
// chosen; a result temporary then receives the chosen value, in comma
// expressions where the set-up is made of expressions, in an if-else
// statement run before the enclosing statement where it holds statements.
#include "Converter/semantics/Expressions.h"
#include "Converter/semantics/Objects.h"
#include "Converter/semantics/PrimitiveTypes.h"
#include "Converter/semantics/ResolveRequest.h"
#include "Converter/semantics/Statements.h"
#include "Converter/semantics/TypeInfo.h"

using namespace CpppStatements;
using CpppExpressions::operatorNode;

namespace {

struct Part {
  CpppRefList setup, cleanup;
  bool temporaries = false;
};

// The items in reverse list order.
std::vector<CpppAst*> reversed(const CpppRefList& items) {
  std::vector<CpppAst*> out;
  CpppRefList copy = items;
  CpppRefListIter it;
  for (it.start(copy); it.valid(); it.next()) out.push_back(it.current());
  return {out.rbegin(), out.rend()};
}

CpppAst* branch(const Part& part, CpppAst* storeNode, CpppAst* at) {
  auto* list = new CpppAst_StmtList();
  list->setPositionFrom(at);
  appendWrapped(list, part.setup, at);
  adopt(list, wrapped(storeNode, at));
  appendWrapped(list, part.cleanup, at);
  auto* block = new CpppAst_CmpdStmt(list);
  block->setPositionFrom(at);
  return block;
}

CpppAst* dereference(CpppAst* pointerName, CpppTypeInfo* type, CpppAst* at) {
  auto* node = new CpppAst_UnaryExpr(operatorNode("*"), pointerName);
  node->setPositionFrom(at);
  node->setType(type);
  return node;
}

}  // namespace

CpppAst* CpppAst_IfThenExpr::semExprResolve(CpppResolveRequest& request) {
  request.wantFunction = 0;
  CpppSemContext& context = *request.context;
  Part parts[4];
  CpppRefList declarations;
  // The three parts, each in a frame of its own.
  for (int32_t i = 1; i <= 3; ++i) {
    context.pushTemporaries();
    CpppResolveRequest inner(this, request);
    CpppTypeInfo* type = resolveSon(i, inner);
    if (i == 1 && !CpppTypeInfo::isUndefined(type) && !type->stripRefAndQual()->isPointerOrArray())
      convertSon(1, CpppTypes::boolType, context);
    parts[i].temporaries = context.collectTemporaries(this, parts[i].setup, parts[i].cleanup, declarations);
  }
  CpppTypeInfo* yes = son(2)->semExprType();
  CpppTypeInfo* no = son(3)->semExprType();
  CpppTypeInfo* result = CpppTypes::undefinedType;
  if (!CpppTypeInfo::isUndefined(yes) && !CpppTypeInfo::isUndefined(no)) {
    if (yes == no) {
      result = yes;
    } else {
      CpppTypeInfo* a = yes->stripRefAndQual();
      CpppTypeInfo* b = no->stripRefAndQual();
      result = a->commonArithmeticType(b, this);
      if (CpppTypeInfo::isUndefined(result) && (a->isPointerOrArray() || b->isPointerOrArray()))
        result = a->commonPointerType(b, this);
      if (CpppTypeInfo::isUndefined(result)) CpppExpressions::report(request, formatMessage(294), this);
    }
  }
  if (!CpppTypeInfo::isUndefined(result)) {
    for (int32_t i = 2; i <= 3; ++i) {
      if (son(i)->semExprType() == result) continue;
      context.pushTemporaries();
      convertSon(i, result, context);
      if (context.collectTemporaries(this, parts[i].setup, parts[i].cleanup, declarations)) parts[i].temporaries = true;
    }
  }
  setType(result);
  request.resolvedObject = nullptr;
  bool reference = !CpppTypeInfo::isUndefined(result) && result->isReference();
  bool anyTemporaries = parts[1].temporaries || parts[2].temporaries || parts[3].temporaries;
  if (semError || error || CpppTypeInfo::isUndefined(result) || (!anyTemporaries && !reference)) {
    if (declarations.count > 0) context.temporaries.appendAll(declarations);
    if (!CpppTypeInfo::isUndefined(result) && result->isClassOrUnion()) context.temporaries.append(this);
    return this;
  }
  // The result temporary: a pointer for an array result, the address for a
  // reference result.
  CpppTypeInfo* held = result->isArray() ? result->baseType->pointerTo(&context, this) : result;
  CpppAst* declaration = nullptr;
  CpppObjectInfo* temporary = makeTemporary(context, held, declaration);
  declarations.append(declaration);
  resultTemporary = temporary;
  auto target = [&]() {
    CpppAst* name = nameOf(temporary, held, this);
    if (reference) static_cast<CpppAst_SimpleName*>(name)->extras().nameFlag = 1;
    return name;
  };
  auto storeOf = [&](int32_t i) -> CpppAst* {
    CpppAst* value = son(i);
    if (reference) return store(target(), addressOf(context, value, result->removeReference()), result);
    return store(target(), value, held);
  };
  bool statementForm = anyStatement(parts[1].setup) || anyStatement(parts[2].setup) ||
                       anyStatement(parts[3].setup);
  if (statementForm) {
    // { declarations; condition set-up; if (c) { set-up; t = a; clean-up; }
    //   else { ... }; condition clean-up; } before the statement; t here.
    CpppAst* condition = son(1);
    auto* test = new CpppAst_TestExpr(condition);
    test->setPositionFrom(this);
    auto* choice = new CpppAst_IfElseStmt(test, branch(parts[2], storeOf(2), this), branch(parts[3], storeOf(3), this));
    choice->setPositionFrom(this);
    auto* list = new CpppAst_StmtList();
    list->setPositionFrom(this);
    appendWrapped(list, declarations, this);
    appendWrapped(list, parts[1].setup, this);
    adopt(list, choice);
    appendWrapped(list, parts[1].cleanup, this);
    context.temporaries.append(list);
    clearSons();
    orphan(this);
    CpppAst* value = nameOf(temporary, held, this);
    return reference ? dereference(value, result, this) : value;
  }
  // The expression form.
  bool bothStore = true;
  for (int32_t i = 2; i <= 3; ++i) {
    if (!parts[i].temporaries && !reference) {
      bothStore = false;
      continue;
    }
    CpppAst* chain = storeOf(i);
    if (parts[i].setup.count > 0) chain = comma(commaChain(parts[i].setup), chain);
    if (parts[i].cleanup.count > 0) {
      for (CpppAst* item : reversed(parts[i].cleanup)) chain = comma(chain, item);
      chain = comma(chain, nameOf(temporary, held, this));
    }
    setSon(i, chain);
  }
  if (parts[1].setup.count > 0) setSon(1, comma(commaChain(parts[1].setup), son(1)));
  CpppAst* standing = this;
  if (parts[1].cleanup.count > 0) {
    standing = bothStore ? static_cast<CpppAst*>(this) : store(target(), this, held);
    for (CpppAst* item : reversed(parts[1].cleanup)) standing = comma(standing, item);
    standing = comma(standing, nameOf(temporary, held, this));
  }
  context.temporaries.appendAll(declarations);
  if (reference) {
    standing = dereference(standing, result, this);
    context.temporaries.append(standing);
  } else if (result->isClassOrUnion()) {
    context.temporaries.append(standing);
  }
  return standing;
}

CpppAst* CpppAst_IfThenExpr::semClassObject() {
  return resultTemporary ? resultTemporary : CpppSpec::emptyExpr;
}
