// The semantic walk and its context, tree copying, and the end of a
// translation unit.
#include <functional>

#include "Converter/semantics/tests/SemFixture.h"

using namespace CpppTypes;

namespace {

// A statement whose actions the test decides (the actions of the real
// statements belong to the later stages).
class ProbeStmt : public CpppAst_ExprStmt {
 public:
  explicit ProbeStmt(CpppAst* son = nullptr) {
    if (son) addSon(son);
  }
  void semPreAction(CpppSemContext& context) override {
    if (pre) pre(this, context);
  }
  void semPostAction(CpppSemContext& context) override {
    if (post) post(this, context);
  }
  std::function<void(ProbeStmt*, CpppSemContext&)> pre, post;
};

class Walk : public SemTest {
 protected:
  std::vector<std::string> visits;
};

TEST_F(Walk, APassWithoutRootMakesTheContextOnly) {
  CpppParser holder;
  std::size_t before = CpppTranslation::nodeCount();
  EXPECT_TRUE(holder.semanticPass(CpppDiagSink(diag), false));
  EXPECT_EQ(CpppTranslation::nodeCount(), before + 1);  // the new context's root scope
  EXPECT_TRUE(diag->semanticPhase);
}

TEST_F(Walk, TraceWritesOneLinePerVisitedNode) {
  std::ostringstream trace;
  cpppState().verbose = true;
  cpppState().verboseOut = &trace;
  // Blocks: statements whose actions resolve nothing, so the trace holds
  // the walk's lines only.
  auto* skipped = new CpppAst_BlockStmt(new CpppAst_Integer(2));
  skipped->skipSemantics();
  auto* root = new CpppAst_StmtList(new CpppAst_BlockStmt(new CpppAst_Integer(1)), skipped,
                                    new CpppAst_BlockStmt(CpppSpec::emptyExpr));
  root->semProcess(*context, 0);
  EXPECT_EQ(trace.str(),
            "Sem Process:: StmtList\n"
            " Sem Process:: BlockStmt\n"
            "  Sem Process:: Integer 1\n"
            " Sem Process:: BlockStmt\n"  // skip-marked: its line, no sons
            " Sem Process:: BlockStmt\n");  // the permanent EmptyExpr is not visited
  trace.str("");
  root->semProcess(*context, -1);
  EXPECT_EQ(trace.str(), "");
  CpppAst::deleteNode(root);
}

TEST_F(Walk, ActionsRunInOrderWithTheCurrentNode) {
  auto* inner = new ProbeStmt();
  auto* outer = new ProbeStmt(inner);
  for (ProbeStmt* p : {inner, outer}) {
    p->pre = [this](ProbeStmt* self, CpppSemContext& c) {
      EXPECT_EQ(c.currentNode, self);
      visits.push_back(self->sonCount() ? "pre outer" : "pre inner");
    };
    p->post = [this](ProbeStmt* self, CpppSemContext& c) {
      EXPECT_EQ(c.currentNode, self);  // set again after the sons
      visits.push_back(self->sonCount() ? "post outer" : "post inner");
    };
  }
  outer->semProcess(*context, -1);
  EXPECT_EQ(visits, (std::vector<std::string>{"pre outer", "pre inner", "post inner", "post outer"}));
  EXPECT_EQ(*inner->backLink, inner);  // the walk recorded the parent's slot
  EXPECT_EQ(inner->backLink, outer->son(0)->backLink);
  CpppAst::deleteNode(outer);
}

TEST_F(Walk, ASonReplacedByItsOwnPostActionIsNotWalkedAgain) {
  auto* replacement = new ProbeStmt();
  int replacementVisits = 0;
  replacement->pre = [&](ProbeStmt*, CpppSemContext&) { ++replacementVisits; };
  auto* first = new ProbeStmt();
  first->post = [&](ProbeStmt* self, CpppSemContext&) { *self->backLink = replacement; };
  auto* second = new ProbeStmt();
  bool secondVisited = false;
  second->pre = [&](ProbeStmt*, CpppSemContext&) { secondVisited = true; };
  auto* parent = new CpppAst_StmtList(first, second);
  // Sons appended during the walk are visited.
  auto* appended = new ProbeStmt();
  bool appendedVisited = false;
  appended->pre = [&](ProbeStmt*, CpppSemContext&) { appendedVisited = true; };
  second->post = [&](ProbeStmt*, CpppSemContext&) { parent->addSon(appended); };
  parent->semProcess(*context, -1);
  EXPECT_EQ(parent->son(0), replacement);
  EXPECT_EQ(replacementVisits, 0);
  EXPECT_TRUE(secondVisited);
  EXPECT_TRUE(appendedVisited);
  CpppAst::deleteNode(parent);
  CpppAst::deleteNode(first);
}

TEST_F(Walk, AnErrorMarksItsAncestorsButNotTheirSiblings) {
  auto* deep = new ProbeStmt();
  deep->post = [](ProbeStmt* self, CpppSemContext& c) {
    c.report(self, formatMessage(267));
  };
  auto* statement = new CpppAst_ExprStmt(new CpppAst_ExprStmt(deep));
  auto* sibling = new CpppAst_ExprStmt(new CpppAst_Integer(3));
  auto* root = new CpppAst_Program(new CpppAst_StmtList(statement, sibling));
  EXPECT_FALSE(root->semProcess(*context, -1));
  EXPECT_TRUE(deep->semError);
  EXPECT_TRUE(statement->semError);
  EXPECT_TRUE(root->semError);
  EXPECT_FALSE(sibling->semError);
  EXPECT_FALSE(sibling->son(0)->semError);
  EXPECT_TRUE(reported(267));
  CpppAst::deleteNode(root);
}

TEST_F(Walk, ADeepTreeWalksCopiesAndFrees) {
  // A left-leaning sum of 200 000 terms.
  CpppAst* sum = new CpppAst_Integer(0);
  for (int i = 0; i < 200000; ++i)
    sum = new CpppAst_BinaryExpr(CpppSpec::emptyExpr, sum, new CpppAst_Integer(i));
  auto* root = new CpppAst_BlockStmt(sum);  // a statement that resolves nothing: the walk alone
  EXPECT_TRUE(root->semProcess(*context, -1));
  CpppAst* copy = root->copyTree();
  EXPECT_NE(copy, root);
  CpppAst::deleteNode(root);
  CpppAst::deleteNode(copy);
}

TEST_F(Walk, ContextLists) {
  auto* a = new CpppAst_Integer(1);
  context->addUnique(a);
  context->addUnique(a);
  context->addUnique(EMPTY);
  EXPECT_EQ(context->pendingDeclarations.count, 1);
  context->pendingDeclarations.clear();
  context->addUnique(a);  // a list emptied by its owner takes the node again
  EXPECT_EQ(context->pendingDeclarations.count, 1);
  // pushTemporaries saves the current list and starts an empty one, reusing
  // entries below the depth.
  context->temporaries.append(a);
  context->pushTemporaries();
  EXPECT_EQ(context->temporaryDepth, 1);
  EXPECT_EQ(context->temporaries.count, 0);
  ASSERT_EQ(context->temporaryStack.count, 1);
  auto* saved = static_cast<CpppListHolderItem*>(context->temporaryStack.at(0));
  EXPECT_EQ(saved->payload.headValue(), a);
  context->temporaryDepth = 0;
  context->pushTemporaries();
  EXPECT_EQ(context->temporaryStack.count, 1);
  EXPECT_EQ(saved->payload.count, 0);  // the entry was reused
  // Scopes entered hang under their node and leave to the parent.
  auto* block = new CpppAst_CmpdStmt(new CpppAst_StmtList());
  CpppScope* root = context->currentScope;
  CpppScope* entered = context->enterScope(block, kScopeBlock);
  EXPECT_EQ(entered->parent, root);
  EXPECT_EQ(block->son(block->sonCount() - 1), entered);
  context->leaveScope();
  EXPECT_EQ(context->currentScope, root);
  CpppAst::deleteNode(block);
  context->pendingDeclarations.clear();
  CpppAst::deleteNode(a);
}

TEST_F(Walk, CopiesShareTypesObjectsAndSingletons) {
  CpppObjectInfo* v = variable(context->currentScope, "v", intType);
  auto* name = new CpppAst_SimpleName(CpppIdent("v"));
  name->setRefObject(v);
  auto* expr = new CpppAst_ExprStmt(name);
  name->setType(intType);
  CpppAst* copy = expr->copyTree();
  auto* copiedName = static_cast<CpppAst_SimpleName*>(copy->son(0));
  EXPECT_NE(copiedName, name);
  EXPECT_EQ(copiedName->getRefObject(), v);
  EXPECT_EQ(copiedName->son(0), v);
  EXPECT_EQ(copiedName->typeHandle, intType);
  EXPECT_EQ(CpppSpec::emptyExpr->copyTree(), CpppSpec::emptyExpr);
  EXPECT_EQ(CpppSpec::emptyFunction->copyTree(), CpppSpec::emptyFunction);
  EXPECT_EQ(intType->copyTree(), intType);
  // A parameter declaration is copied without its default argument.
  auto* parameter = new CpppAst_ArgDecl(new CpppAst_DeclSpecList(intType),
                                        new CpppAst_InitDeclarator(new CpppAst_SimpleName(CpppIdent("p")),
                                                                   new CpppAst_Integer(5), CpppSpec::emptyExpr));
  CpppAst* copiedParameter = parameter->copyTree();
  ASSERT_STREQ(copiedParameter->kindName, "ArgDecl");
  EXPECT_EQ(copiedParameter->son(0)->son(0), intType);
  CpppAst* declarator = copiedParameter->son(1);
  EXPECT_STREQ(declarator->kindName, "InitDeclarator");
  EXPECT_EQ(declarator->son(0)->getIdentifier(), CpppIdent("p"));
  EXPECT_EQ(declarator->son(1), CpppSpec::emptyExpr);
  EXPECT_EQ(declarator->son(2), CpppSpec::emptyExpr);
  // A call keeps its flags and gets its own element count; a call over no
  // array's elements and its copy share the count 1, which outlives both.
  // Node numbers come out as if each had a count of its own.
  uint32_t serialBefore = cpppState().nextSerial;
  auto* call = new CpppAst_CallExpr(CpppSpec::emptyExpr, new CpppAst_Integer(1), new CpppAst_ExprList());
  EXPECT_EQ(cpppState().nextSerial, serialBefore + 4);  // call, count, integer, list
  serialBefore = cpppState().nextSerial;
  auto* single = static_cast<CpppAst_CallExpr*>(call->copyTree());
  EXPECT_EQ(cpppState().nextSerial, serialBefore + 5);  // call, count, integer, list, the count's copy
  EXPECT_EQ(call->elementCount, CpppSpec::singleElementCount);
  EXPECT_EQ(single->elementCount, CpppSpec::singleElementCount);
  CpppAst::deleteNode(single);
  ASSERT_TRUE(CpppRegistry::isLive(CpppSpec::singleElementCount));
  EXPECT_EQ(static_cast<CpppAst_Integer*>(CpppSpec::singleElementCount)->value, 1);
  call->arrayConstruct = 1;
  call->elementCount = new CpppAst_Integer(3);
  call->virtualDispatch = 0;
  auto* copiedCall = static_cast<CpppAst_CallExpr*>(call->copyTree());
  EXPECT_EQ(copiedCall->arrayConstruct, 1);
  EXPECT_EQ(copiedCall->virtualDispatch, 0);
  EXPECT_NE(copiedCall->elementCount, call->elementCount);
  EXPECT_EQ(static_cast<CpppAst_Integer*>(copiedCall->elementCount)->value, 3);
  // A return's extra node standing for an object becomes a declaration of it.
  auto* ret = new CpppAst_ReturnStmt(CpppSpec::emptyExpr);
  auto* holder = new CpppAst_ExprStmt(v);
  ret->returnDeclaration = holder;
  ret->plainReturn = 1;
  auto* copiedReturn = static_cast<CpppAst_ReturnStmt*>(ret->copyTree());
  EXPECT_STREQ(copiedReturn->returnDeclaration->kindName, "DeclStmt");
  EXPECT_EQ(copiedReturn->returnDeclaration->son(0), v);
  EXPECT_EQ(copiedReturn->plainReturn, 1);
  for (CpppAst* n : {static_cast<CpppAst*>(expr), copy, static_cast<CpppAst*>(parameter), copiedParameter,
                     static_cast<CpppAst*>(call), static_cast<CpppAst*>(copiedCall), static_cast<CpppAst*>(ret),
                     static_cast<CpppAst*>(copiedReturn), static_cast<CpppAst*>(holder), copiedReturn->returnDeclaration})
    CpppAst::deleteNode(n);
}

TEST_F(Walk, TheEndOfATranslationLeavesTheLoadState) {
  CpppSemantics::endTranslationUnit();
  std::size_t afterFirst = 0, recordsAtFirst = 0, namesAtFirst = 0;
  for (int round = 0; round < 3; ++round) {
    auto* ctx = new CpppSemContext(CpppDiagSink(diag));
    context = ctx;
    CpppScope* file = ctx->enterScope(nullptr, kScopeFile);
    CpppTypeInfo* p = intType->pointerTo(ctx, nullptr);
    file->declare(variable(file, "shared_name", p), ctx);
    // The derived-type index keeps its array from unit to unit, never its
    // entries: the type is this unit's, and found again within it.
    CpppTypeInfo* f = intType->functionReturning(charType);
    EXPECT_TRUE(CpppRegistry::isLive(f));
    EXPECT_EQ(intType->firstDerived, f) << "made here, not an earlier unit's";
    EXPECT_EQ(intType->functionReturning(charType), f);
    intType->memberPointerTo(classType("C", file), ctx, nullptr);
    EXPECT_TRUE(CpppTranslation::memberPointersUsed);
    EXPECT_NE(intType->firstDerived, nullptr);
    CpppSemantics::endTranslationUnit();
    EXPECT_EQ(intType->firstDerived, nullptr);
    EXPECT_FALSE(CpppTranslation::memberPointersUsed);
    EXPECT_EQ(CpppTranslation::nodeCount(), 0u);
    EXPECT_EQ(CpppIdent("shared_name").symbolData()->size(), 0u);
    context = nullptr;
    // Later rounds leave only the records the fixture keeps until the next
    // reload (the identifiers of the first round stay in the table); the
    // name nodes it keeps were made in the unit and went with it.
    std::size_t live = CpppRegistry::instance().size();
    if (round == 0) {
      afterFirst = live;
      recordsAtFirst = records.size();
      namesAtFirst = names.size();
    } else {
      EXPECT_EQ(live, afterFirst + (records.size() - recordsAtFirst));
      EXPECT_GT(names.size(), namesAtFirst);
    }
  }
  EXPECT_EQ(CpppTranslation::nextGeneratedNumber(), 0);  // the counter restarted
}

}  // namespace
