// The loops (while, do, and for rewritten into while), break and continue.
//
// A continue belongs to the innermost loop around it, whatever switch
// statements stand between (loopDepth counts loops only; breakDepth counts
// loops and switch statements). In the while loop a for statement becomes,
// the step follows the body, so a continue there would skip it: it becomes
// a goto to a generated label placed before the step. In the statement
// forms of the while and do wrapping (Temporaries.cpp) a continue goes to
// the re-test block, so the condition is evaluated again.
#include <vector>

#include "Converter/semantics/PrimitiveTypes.h"
#include "Converter/semantics/Statements.h"

using namespace CpppStatements;

namespace {

void enterLoop(CpppSemContext& context, CpppAst* loop, CpppAst* forBodyList, bool forHasStep) {
  ++context.breakDepth;
  ++context.loopDepth;
  CpppSemContext::LoopRecord record;
  record.loop = loop;
  record.forBodyList = forBodyList;
  record.forHasStep = forHasStep;
  record.liveAtEntry = context.liveDestructions.count;
  context.loops.push_back(record);
  context.breakTargets.push_back(context.liveDestructions.count);
  context.pushTemporaries();
}

void leaveLoop(CpppSemContext& context) {
  if (!context.loops.empty()) context.loops.pop_back();
  if (!context.breakTargets.empty()) context.breakTargets.pop_back();
  --context.loopDepth;
  --context.breakDepth;
}

CpppAst* positioned(CpppAst* node, CpppAst* at) {
  node->setPositionFrom(at);
  return node;
}

// The label before the step of a for loop, made with its first continue:
// the step (or an empty statement when the loop has none) becomes the
// labelled statement. The body list is still being walked, so the label is
// walked (and defined) in its turn.
CpppIdent stepLabel(CpppSemContext::LoopRecord& loop) {
  if (loop.continueLabel) return loop.continueLabel->getIdentifier();
  CpppIdent label = generatedName("_5temp_");
  CpppAst* list = loop.forBodyList;
  CpppAst* name = new CpppAst_SimpleName(label);
  if (loop.forHasStep) {
    CpppAst* step = list->son(list->sonCount() - 1);
    auto* labelled = positioned(new CpppAst_LabelStmt(name, step), step);
    list->setSon(list->sonCount() - 1, labelled);
  } else {
    auto* empty = positioned(new CpppAst_ExprStmt(CpppSpec::emptyExpr), list);
    adopt(list, positioned(new CpppAst_LabelStmt(name, empty), list));
  }
  loop.continueLabel = name;
  return label;
}

}  // namespace

// The jump leaves the objects constructed since its target began (the
// live destructions past the first `liveAtTarget`): it is replaced by a
// block that destroys them, the last constructed first, and then jumps.
// The destruction statements are the nodes the blocks' ends hold.
void CpppStatements::destroyBeforeJump(CpppAst* jump, CpppSemContext& context, int32_t liveAtTarget) {
  if (context.liveDestructions.count <= liveAtTarget) return;
  std::vector<CpppAst*> live;
  CpppRefList items = context.liveDestructions;
  CpppRefListIter it;
  for (it.start(items); it.valid(); it.next()) live.push_back(it.current());
  destroyBeforeJump(jump, live, static_cast<size_t>(liveAtTarget));
}

void CpppStatements::destroyBeforeJump(CpppAst* jump, const std::vector<CpppAst*>& live, size_t liveAtTarget) {
  if (live.size() <= liveAtTarget) return;
  auto* list = new CpppAst_StmtList();
  list->setPositionFrom(jump);
  for (size_t i = live.size(); i-- > liveAtTarget;) {
    CpppAst* item = live[i];
    if (!item->permanent && !item->shared) {
      item->setShared();
      orphan(item);
    }
    list->addSon(item);
  }
  CpppAst** cell = jump->backLink;
  auto* block = new CpppAst_BlockStmt(positioned(new CpppAst_CmpdStmt(list), jump));
  block->setPositionFrom(jump);
  if (cell && *cell == jump) {
    *cell = block;
    block->backLink = cell;
  }
  adopt(list, jump);
}

void CpppAst_WhileStmt::semPreAction(CpppSemContext& context) {
  enterLoop(context, this, forBodyList, forHasStep != 0);
}

void CpppAst_WhileStmt::semPostAction(CpppSemContext& context) {
  semWrapTemporaries(context);
  leaveLoop(context);
}

void CpppAst_DoStmt::semPreAction(CpppSemContext& context) { enterLoop(context, this, nullptr, false); }

void CpppAst_DoStmt::semPostAction(CpppSemContext& context) {
  semWrapTemporaries(context);
  leaveLoop(context);
}

// for (init; test; step) body  becomes
//   { init; while (test) { { body } step; } }
// The compound statement takes the for statement's place and, for the rest
// of the walk, is the for statement's only son, so the walk goes on into it
// without a nested walk; the post-action gives it back to its place alone.
void CpppAst_ForStmt::semPreAction(CpppSemContext& /*context*/) {
  CpppAst* init = son(0);
  CpppAst* test = son(1);
  CpppAst* step = son(2);
  CpppAst* body = son(3);
  auto* bodyList = new CpppAst_StmtList(positioned(new CpppAst_CmpdStmt(body), body));
  bool hasStep = step->son(0) != CpppSpec::emptyExpr;
  if (hasStep) {
    bodyList->addSon(step);
  } else {
    orphan(step);
  }
  if (test->son(0) == CpppSpec::emptyExpr) {
    // An omitted test stands on the line of the for (the parser made its
    // node behind the whole statement).
    test->setPosition(beginPosition());
    test->setSon(0, positioned(new CpppAst_Boolean("true"), test));
  }
  auto* loop = new CpppAst_WhileStmt(test, positioned(new CpppAst_CmpdStmt(bodyList), body));
  loop->setPositionFrom(this);
  loop->forBodyList = bodyList;
  loop->forHasStep = hasStep ? 1 : 0;
  auto* outer = new CpppAst_StmtList(init, loop);
  outer->setPositionFrom(this);
  auto* block = new CpppAst_CmpdStmt(outer);
  block->setPositionFrom(this);
  CpppAst** cell = backLink;
  replace(this, block);
  clearSons();
  addSon(block);
  placeOfRewrite = cell;
}

void CpppAst_ForStmt::semPostAction(CpppSemContext&) {
  CpppAst* block = sonCount() > 0 ? son(0) : EMPTY;
  clearSons();
  if (block != EMPTY && placeOfRewrite && *placeOfRewrite == block) block->backLink = placeOfRewrite;
  placeOfRewrite = nullptr;
  orphan(this);
}

void CpppAst_BreakStmt::semPostAction(CpppSemContext& context) {
  semWrapTemporaries(context);
  if (context.breakDepth == 0) {
    context.report(this, formatMessage(407, "break"));
    return;
  }
  if (!context.breakTargets.empty()) destroyBeforeJump(this, context, context.breakTargets.back());
}

void CpppAst_ContinueStmt::semPostAction(CpppSemContext& context) {
  semWrapTemporaries(context);
  if (context.loopDepth == 0 || context.loops.empty()) {
    context.report(this, formatMessage(407, "continue"));
    return;
  }
  CpppSemContext::LoopRecord& loop = context.loops.back();
  if (!loop.forBodyList) {
    loop.continues.push_back(this);
    destroyBeforeJump(this, context, loop.liveAtEntry);
    return;
  }
  CpppIdent label = stepLabel(loop);
  auto* jump = positioned(new CpppAst_GotoStmt(new CpppAst_SimpleName(label)), this);
  replace(this, jump);
  orphan(this);
  destroyBeforeJump(jump, context, loop.liveAtEntry);
}
