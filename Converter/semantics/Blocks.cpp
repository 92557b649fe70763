// The statement actions that shape a function body: the statement family's
// defaults, function bodies, statement lists, compound statements, the
// parameter scope of a function declarator, declaration statements,
// expression statements and test expressions.
#include <string_view>
#include <unordered_set>
#include <vector>

#include "Converter/semantics/DroppedTrees.h"
#include "Converter/semantics/Objects.h"
#include "Converter/semantics/PrimitiveTypes.h"
#include "Converter/semantics/Scope.h"
#include "Converter/semantics/Statements.h"

using namespace CpppStatements;

namespace {

// A destruction statement stands in a block's list and in the lists of the
// returns inside the block at once: no list owns it, the end of the unit
// deletes it.
void holdShared(CpppAst* statement) {
  if (statement->permanent || statement->shared) return;
  statement->setShared();
  orphan(statement);
}

// Each element of the list put in front of the node's sons, in list order
// (so the node holds them in reverse order).
void prependEach(CpppAst* node, const CpppRefList& items, bool shared) {
  CpppRefList copy = items;
  CpppRefListIter it;
  for (it.start(copy); it.valid(); it.next()) {
    CpppAst* item = it.current();
    if (shared) holdShared(item);
    node->prependSon(item);
  }
}

}  // namespace

// ---------------------------------------------------------------- the family

void CpppAst_Stmt::semPreAction(CpppSemContext& context) { context.pushTemporaries(); }

void CpppAst_Stmt::semPostAction(CpppSemContext& context) { semWrapTemporaries(context); }

// ---------------------------------------------------------------- function bodies

void CpppAst_FctBody::semPreAction(CpppSemContext& context) {
  // Through the context, which keeps the outer list's index of members: a
  // list swapped by hand would have the index rebuilt from the whole outer
  // list at its next addition, once per body (quadratic in the file).
  context.functionBodyFrames.emplace_back();
  CpppSemContext::FunctionBodyFrame& frame = context.functionBodyFrames.back();
  context.openDeclarationList(frame.declarations);
  context.definedLabels = CpppRefList();
  context.undefinedLabels = CpppRefList();
  context.definedLabelIndex.clear();
  context.undefinedLabelIndex.clear();
  context.labelPoints.clear();
  context.pendingGotos.clear();
  frame.openingDestructions.deepCopy(context.blockDestructions);
  context.blockDestructions = CpppRefList();
}

void CpppAst_FctBody::semPostAction(CpppSemContext& context) {
  CpppSemContext::FunctionBodyFrame frame;
  if (!context.functionBodyFrames.empty()) {
    frame = context.functionBodyFrames.back();
    context.functionBodyFrames.pop_back();
  }
  context.closeDeclarationList(frame.declarations);
  // The destructions of the objects live at the body's end; a body with
  // none gets no list (an empty one writes nothing).
  if (frame.openingDestructions.head) {
    auto* destructions = new CpppAst_StmtList();
    destructions->setPositionFrom(this);
    prependEach(destructions, frame.openingDestructions, true);
    adopt(this, destructions);
  }
  context.blockDestructions = CpppRefList();
  context.liveDestructions = CpppRefList();
  // Each label still undefined, once, at the name in its first goto.
  CpppRefList undefined = context.undefinedLabels;
  CpppRefListIter it;
  for (it.start(undefined); it.valid(); it.next()) {
    CpppAst* name = it.current();
    if (name->kindName != std::string_view("SimpleName")) continue;
    auto found = context.undefinedLabelIndex.find(name->getIdentifier().entry());
    if (found == context.undefinedLabelIndex.end() || found->second != name) continue;
    context.report(name, formatMessage(411, name->getIdentifier().text()));
  }
  context.undefinedLabelIndex.clear();
}

// ---------------------------------------------------------------- statement lists

// The lists of the enclosing block are kept by sharing, not copied: the
// block's own lists start empty, and the live destructions, which the block
// only appends to, go back to their length at entry. A copy at each entry
// made nested blocks quadratic (2 000 nested blocks with a destructor each
// took 6.7 s under the sanitizers).
void CpppAst_StmtList::semPreAction(CpppSemContext& context) {
  context.statementListFrames.push_back(
      {context.blockDestructions, context.liveDestructions, context.leadingStatements});
  context.blockDestructions = CpppRefList();
  context.leadingStatements = CpppRefList();
}

void CpppAst_StmtList::semPostAction(CpppSemContext& context) {
  if (context.blockDestructions.count > 0) {
    auto* destructions = new CpppAst_StmtList();
    destructions->setPositionFrom(this);
    prependEach(destructions, context.blockDestructions, true);
    adopt(this, destructions);
  }
  if (context.leadingStatements.count > 0) prependEach(this, context.leadingStatements, false);
  CpppSemContext::StatementListFrame saved;
  if (!context.statementListFrames.empty()) {
    saved = context.statementListFrames.back();
    context.statementListFrames.pop_back();
  }
  context.blockDestructions = saved.blockDestructions;
  context.liveDestructions.restorePrefix(saved.liveDestructions);
  context.leadingStatements = saved.leadingStatements;
}

// ---------------------------------------------------------------- scopes of blocks and parameters

void CpppAst_CmpdStmt::semPreAction(CpppSemContext& context) { context.enterScope(this, kScopeBlock); }

void CpppAst_CmpdStmt::semPostAction(CpppSemContext& context) { context.leaveScope(); }

void CpppAst_FctDeclarator::semPreAction(CpppSemContext& context) { context.enterScope(this, kScopeParameter); }

void CpppAst_FctDeclarator::semPostAction(CpppSemContext& context) { context.leaveScope(); }

// ---------------------------------------------------------------- declarations and expressions

void CpppAst_DeclStmt::semPreAction(CpppSemContext& context) { context.openDeclarationList(savedDeclarations); }

void CpppAst_DeclStmt::semPostAction(CpppSemContext& context) {
  // The declarations inside put themselves, or what they were lowered to,
  // into the pending list; they become the statement's sons.
  std::vector<CpppAst*> before;
  for (int32_t i = 0; i < sonCount(); ++i) before.push_back(son(i));
  clearSons();
  std::unordered_set<CpppAst*> kept;
  CpppRefList pending = context.pendingDeclarations;
  CpppRefListIter it;
  for (it.start(pending); it.valid(); it.next()) {
    adopt(this, it.current());
    kept.insert(it.current());
  }
  // A declaration lowered to other nodes is freed, or left to the unit's
  // end when other nodes may still hold its parts.
  for (CpppAst* old : before) {
    if (kept.count(old)) continue;
    if (CpppDroppedTrees::isReleasable(old)) CpppDroppedTrees::release(old);
    else orphan(old);
  }
  context.closeDeclarationList(savedDeclarations);
}

namespace {

// A chain of operands that ends in a name (what a new-expression becomes:
// the allocation, the construction, then the temporary that holds the
// address), perhaps under casts: as a statement C warns that the name has
// no effect.
bool endsInAName(CpppAst* expression) {
  while (expression && expression != EMPTY && std::string_view(expression->kindName.c_str()) == "Cast" &&
         expression->sonCount() > 1)
    expression = expression->son(1);
  if (!expression || expression == EMPTY || std::string_view(expression->kindName.c_str()) != "CommaExpr" ||
      expression->sonCount() < 3)
    return false;
  CpppAst* last = expression->son(2);
  return last && last != EMPTY && std::string_view(last->kindName.c_str()) == "SimpleName";
}

}  // namespace

void CpppStatements::castSonToVoid(CpppAst* node, int32_t index) {
  CpppAst* value = node->son(index);
  auto* discarded = new CpppAst_Cast(CpppTypes::voidType, value);
  discarded->setPositionFrom(value);
  discarded->semSetType(CpppTypes::voidType);
  discarded->sonArraySlotFix(1);
  node->setSon(index, discarded);
  node->sonArraySlotFix(index);
}

void CpppAst_ExprStmt::semPostAction(CpppSemContext& context) {
  convertSon(0, CpppTypes::voidType, context);
  // Such a statement's value is dropped through a cast to void.
  if (endsInAName(son(0))) CpppStatements::castSonToVoid(this, 0);
  semWrapTemporaries(context);
}

void CpppAst_TestExpr::semPostAction(CpppSemContext& context) {
  if (son(0) == CpppSpec::emptyExpr) return;
  convertCondition(0, context);
}
