// The node base: son rules (capacity and growth, error propagation,
// ownership of permanent and shared sons), back-links, positions, copyTree,
// the base operations' verbose reports, the tree walker, and building and
// tearing down large trees.
#include <functional>
#include <string>
#include <vector>

#include "Converter/frontend/NodeCast.h"
#include "Converter/frontend/tests/FrontendFixture.h"
#include "Converter/semantics/TypeInfo.h"

using Ast = FrontendTest;

namespace {

CpppAst* fixedNode(int32_t sons) {
  auto* n = new CpppAst;
  n->kindName = "Fixed";
  n->reserveSons(sons, false);
  return n;
}

// Stand-in arguments for operations whose argument types belong to later
// stages; the base bodies never look at them.
alignas(16) char opaque[256];
template <class T>
T& stageArg() {
  return *reinterpret_cast<T*>(opaque);
}

}  // namespace

TEST_F(Ast, ConstructionDefaults) {
  cpppState().tokenPosition = CpppPosition("t.c", 12);
  CpppAst n;
  EXPECT_STREQ(n.kindName, "*NOT SET YET*");
  EXPECT_EQ(n.sonCount(), 0);
  EXPECT_EQ(n.sonCapacity(), 0);
  EXPECT_TRUE(n.isGrowable());
  EXPECT_TRUE(n.outputFlag);
  EXPECT_FALSE(n.error || n.permanent || n.shared || n.semError || n.skipSem);
  EXPECT_EQ(n.beginPosition().line(), 12);
  EXPECT_EQ(n.endPos.record(), n.beginPos.record());
  EXPECT_EQ(n.backLink, nullptr);  // no parent holds it
}

TEST_F(Ast, FixedNodeGrowsWithAReport) {
  captureVerbose();
  cpppState().tokenPosition = CpppPosition("g.c", 4);
  CpppAst* n = fixedNode(2);
  n->addSon(new CpppAst_ExprList)->addSon(new CpppAst_ExprList);
  EXPECT_EQ(verbose.str(), "");
  EXPECT_EQ(n->sonCapacity(), 2);
  n->addSon(new CpppAst_ExprList);
  EXPECT_EQ(verbose.str(), "ASTERR: attempt to add 3 sons to Fixed at g.c:4:\n");
  EXPECT_EQ(n->sonCapacity(), 4);
  EXPECT_EQ(n->sonCount(), 3);
  CpppAst::deleteNode(n);
  EXPECT_EQ(liveSinceStart(), 1);  // the position record
}

TEST_F(Ast, GrowthDoublesFromFour) {
  auto* list = new CpppAst_ExprList;
  std::vector<int32_t> capacities;
  for (int i = 0; i < 17; ++i) {
    list->addSon(new CpppAst_ExprList);
    capacities.push_back(list->sonCapacity());
  }
  EXPECT_EQ(capacities, (std::vector<int32_t>{4, 4, 4, 4, 8, 8, 8, 8, 16, 16, 16, 16, 16, 16, 16, 16, 32}));
  CpppAst::deleteNode(list);
}

TEST_F(Ast, ReserveOnlyEnlarges) {
  auto* n = new CpppAst;
  n->reserveSons(3, false);
  EXPECT_EQ(n->sonCapacity(), 3);
  EXPECT_FALSE(n->isGrowable());
  n->reserveSons(2, true);
  EXPECT_EQ(n->sonCapacity(), 3);
  EXPECT_TRUE(n->isGrowable());
  captureVerbose();
  n->reserveSons(12, false);  // growth on behalf of reserve: no report
  EXPECT_EQ(verbose.str(), "");
  EXPECT_EQ(n->sonCapacity(), 12);
  EXPECT_FALSE(n->isGrowable());
  delete n;
}

TEST_F(Ast, SonOutOfRangeAnswersEmpty) {
  captureVerbose();
  auto* n = new CpppAst_BinaryExpr(CpppSpec::emptyExpr, new CpppAst_ExprList, new CpppAst_ExprList);
  EXPECT_EQ(n->son(3), EMPTY);
  EXPECT_EQ(n->son(-1), EMPTY);
  EXPECT_EQ(verbose.str(),
            "SEMERR: attempt to access son 3 of BinaryExpr\nSEMERR: attempt to access son -1 of BinaryExpr\n");
  EXPECT_EQ(n->firstSon(), CpppSpec::emptyExpr);
  EXPECT_STREQ(n->thirdSon()->kindName, "ExprList");
  delete n;
}

TEST_F(Ast, ErrorRulesOfAddSon) {
  struct Case {
    const char* what;
    bool parentErroneous;
    bool sonErroneous;
    bool sonPermanent;
    bool expectAdded;
    bool expectParentError;
  } cases[] = {
      {"plain son", false, false, false, true, false},
      {"erroneous son", false, true, false, false, true},
      {"erroneous permanent son", false, true, true, true, false},
      {"son of an erroneous parent", true, false, false, false, true},
  };
  for (const Case& c : cases) {
    auto* parent = new CpppAst_ExprList;
    auto* earlier = new CpppAst_ExprList;
    auto* sharedEarlier = new CpppAst_ExprList;
    sharedEarlier->setShared();
    parent->addSon2(earlier, sharedEarlier);
    parent->addSon(CpppSpec::memXdata);
    if (c.parentErroneous) parent->markError();
    CpppAst* son = new CpppAst_ExprList;
    if (c.sonPermanent) son->makePermanent();
    if (c.sonErroneous) son->error = true;

    parent->addSon(son);
    EXPECT_EQ(parent->error, c.expectParentError) << c.what;
    bool added = parent->sonCount() > 0 && parent->son(parent->sonCount() - 1) == son;
    EXPECT_EQ(added, c.expectAdded) << c.what;
    EXPECT_EQ(CpppRegistry::isLive(son), c.expectAdded || c.sonPermanent) << c.what;
    if (c.expectParentError) {
      EXPECT_EQ(parent->sonCount(), 0) << c.what;
      EXPECT_FALSE(CpppRegistry::isLive(earlier)) << c.what;  // owned sons went
      EXPECT_TRUE(CpppRegistry::isLive(sharedEarlier)) << c.what;
      EXPECT_TRUE(CpppRegistry::isLive(CpppSpec::memXdata)) << c.what;
    }
    CpppAst::deleteNode(parent);
    if (c.sonPermanent && !added) delete son;
    sharedEarlier->clearShared();
    CpppAst::deleteNode(sharedEarlier);
  }
}

// Three sons added at once give the node that adding them one by one gives:
// the same sons, capacity, error state, positions and growth reports, on a
// node with room reserved for them, on a fixed node too small for them, and
// with an erroneous temporary among them (which takes the parent's sons and
// the son after it).
TEST_F(Ast, SeveralSonsAtOnceActAsOneAtATime) {
  struct Case {
    const char* what;
    int32_t reserved;     // the parent's fixed capacity
    bool middleErroneous;  // the second son is an erroneous temporary
  } cases[] = {
      {"room for all", 8, false},
      {"room for two of three", 2, false},
      {"an erroneous son in the middle", 8, true},
  };
  struct Built {
    CpppAst* parent;
    std::vector<CpppAst*> sons;
    std::string reports;
    std::vector<bool> live;  // which sons live after the adding
  };
  for (const Case& c : cases) {
    auto build = [&](bool atOnce) {
      captureVerbose();
      cpppState().tokenPosition = CpppPosition("s.c", 7);
      Built built{fixedNode(c.reserved), {}, "", {}};
      for (int line : {9, 3, 5}) {
        auto* son = new CpppAst_Integer(line);
        son->setPosition(CpppPosition("s.c", line));
        built.sons.push_back(son);
      }
      if (c.middleErroneous) built.sons[1]->error = true;
      if (atOnce) {
        built.parent->addSon3(built.sons[0], built.sons[1], built.sons[2]);
      } else {
        for (CpppAst* son : built.sons) built.parent->addSon(son);
      }
      built.reports = verbose.str();
      verbose.str("");
      for (CpppAst* son : built.sons) built.live.push_back(CpppRegistry::isLive(son));
      return built;
    };
    Built oneByOne = build(false), atOnce = build(true);
    EXPECT_EQ(atOnce.reports, oneByOne.reports) << c.what;
    EXPECT_EQ(atOnce.parent->error, oneByOne.parent->error) << c.what;
    EXPECT_EQ(atOnce.parent->error, c.middleErroneous) << c.what;
    ASSERT_EQ(atOnce.parent->sonCount(), oneByOne.parent->sonCount()) << c.what;
    EXPECT_EQ(atOnce.parent->sonCapacity(), oneByOne.parent->sonCapacity()) << c.what;
    for (int32_t i = 0; i < atOnce.parent->sonCount(); ++i)
      EXPECT_EQ(atOnce.parent->son(i), atOnce.sons[i]) << c.what << " son " << i;
    EXPECT_EQ(atOnce.parent->beginPosition().line(), oneByOne.parent->beginPosition().line()) << c.what;
    EXPECT_EQ(atOnce.parent->endPosition().line(), oneByOne.parent->endPosition().line()) << c.what;
    EXPECT_EQ(atOnce.live, oneByOne.live) << c.what;
    CpppAst::deleteNode(oneByOne.parent);
    CpppAst::deleteNode(atOnce.parent);
  }
}

TEST_F(Ast, AddingAndReplacingWithEmptyIsRefused) {
  captureVerbose();
  auto* n = new CpppAst_ExprList;
  n->addSon(EMPTY);
  n->addSon(nullptr);
  EXPECT_EQ(n->sonCount(), 0);
  auto* a = new CpppAst_Integer(1);
  n->addSon(a);
  n->setSon(0, EMPTY);
  EXPECT_EQ(n->son(0), a);
  n->prependSon(EMPTY);  // silently ignored
  EXPECT_EQ(n->sonCount(), 1);
  EXPECT_EQ(verbose.str(),
            "SEMERR: Adding Empty tree node to ExprList\n"
            "SEMERR: Adding Empty tree node to ExprList\n"
            "SEMERR: Replacing tree Integer with EMPTY for ExprList\n");
  delete n;
}

TEST_F(Ast, PrependRemoveAndSetKeepBackLinksCurrent) {
  auto* n = new CpppAst_ExprList;
  auto *a = new CpppAst_Integer(1), *b = new CpppAst_Integer(2), *c = new CpppAst_Integer(3);
  n->addSon2(b, c);
  n->prependSon(a);
  ASSERT_EQ(n->sonCount(), 3);
  EXPECT_EQ(n->son(0), a);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(*n->son(i)->backLink, n->son(i));

  n->removeSonAt(0);
  EXPECT_EQ(n->sonCount(), 2);
  EXPECT_EQ(n->son(0), b);
  EXPECT_EQ(n->son(1), c);
  EXPECT_EQ(*b->backLink, b);
  EXPECT_EQ(*c->backLink, c);
  EXPECT_EQ(a->backLink, nullptr);  // the removed son is held by no parent

  // Replacing through a back-link puts the replacement into the parent.
  *c->backLink = a;
  EXPECT_EQ(n->son(1), a);
  EXPECT_EQ(*c->backLink, a);
  n->setSon(1, a);  // records the new son's place
  EXPECT_EQ(a->backLink, c->backLink);
  delete c;
  n->removeSon(b);
  EXPECT_EQ(n->sonCount(), 1);
  n->removeSon(b);  // absent: nothing
  EXPECT_EQ(n->sonCount(), 1);
  n->setSon(5, b);  // out of range: refused, nothing written
  EXPECT_EQ(n->sonCount(), 1);
  delete b;
  delete n;
}

TEST_F(Ast, BackLinksFollowTheSonsWhenTheArrayGrows) {
  auto* n = new CpppAst_ExprList;
  auto* first = new CpppAst_Integer(1);
  n->addSon(first);
  n->sonArraySlotFix(0);
  CpppAst** before = first->backLink;
  for (int i = 0; i < 40; ++i) n->addSon(new CpppAst_Integer(i));
  EXPECT_NE(first->backLink, before);  // the old array is gone
  auto* replacement = new CpppAst_Integer(99);
  *first->backLink = replacement;  // writes into the live array (ASan would catch the old one)
  EXPECT_EQ(n->son(0), replacement);
  delete first;
  delete n;
}

TEST_F(Ast, SharedSonsOutliveTheirParent) {
  auto* parent = new CpppAst_ExprList;
  auto* shared = new CpppAst_ExprList;
  shared->setShared();
  parent->addSon(shared);
  parent->sonArraySlotFix(0);
  CpppAst::deleteNode(parent);
  EXPECT_TRUE(CpppRegistry::isLive(shared));
  EXPECT_EQ(shared->backLink, nullptr);  // no link into the freed array
  CpppAst::deleteNode(shared);           // shared: refused
  EXPECT_TRUE(CpppRegistry::isLive(shared));
  shared->clearShared();
  CpppAst::deleteNode(shared);
  EXPECT_FALSE(CpppRegistry::isLive(shared));
  CpppAst::deleteNode(shared);  // no longer registered: nothing
}

namespace {

// A node whose sons are all shared nodes held elsewhere, as an
// inherited-member object's are.
struct UnownedSonsNode : CpppAst {
  ~UnownedSonsNode() override { releaseUnownedSons(); }
};

}  // namespace

// The son array goes without a visit of the sons only while no son's
// back-link points into it; a son placed by setSon, prependSon or a slot
// fix loses its back-link, as with the base destructor.
TEST_F(Ast, ReleasingUnownedSonsKeepsTheSonsAndTheirBackLinks) {
  struct Case {
    const char* name;
    std::function<void(CpppAst*, CpppAst*)> place;  // puts the son into the node
    bool linked;                                     // the son's back-link points into the array
  };
  const Case cases[] = {
      {"added", [](CpppAst* n, CpppAst* s) { n->addSon(s); }, false},
      {"added together", [](CpppAst* n, CpppAst* s) { n->addSons({s}); }, false},
      {"set", [](CpppAst* n, CpppAst* s) { n->addSon(s); n->setSon(1, s); }, true},
      {"prepended", [](CpppAst* n, CpppAst* s) { n->prependSon(s); }, true},
      {"slot fixed", [](CpppAst* n, CpppAst* s) { n->addSon(s); n->sonArraySlotFix(1); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* first = new CpppAst_ExprList;
    auto* second = new CpppAst_ExprList;
    first->setShared();
    second->setShared();
    auto* node = new UnownedSonsNode;
    node->reserveSons(4, true);
    node->addSon(first);
    CpppAst** unplaced = second->backLink;
    c.place(node, second);
    ASSERT_EQ(node->sonCount(), 2);
    EXPECT_EQ(second->backLink != unplaced, c.linked);
    delete node;
    for (CpppAst* son : {first, second}) {
      EXPECT_TRUE(CpppRegistry::isLive(son));
      EXPECT_EQ(son->backLink, nullptr);  // no parent holds it, never the freed array
      son->clearShared();
      CpppAst::deleteNode(son);
    }
  }
}

TEST_F(Ast, MarkErrorKeepsSharedAndPermanentSons) {
  auto* n = new CpppAst_ExprList;
  auto* owned = new CpppAst_Integer(1);
  auto* shared = new CpppAst_Integer(2);
  shared->setShared();
  n->addSon3(owned, shared, CpppSpec::specConst);
  n->markError();
  EXPECT_TRUE(n->error);
  EXPECT_EQ(n->sonCount(), 0);
  EXPECT_FALSE(CpppRegistry::isLive(owned));
  EXPECT_TRUE(CpppRegistry::isLive(shared));
  EXPECT_TRUE(CpppRegistry::isLive(CpppSpec::specConst));
  delete n;
  delete shared;
}

TEST_F(Ast, PositionsWidenOverSons) {
  CpppPosition p3("w.c", 3), p5("w.c", 5), p9("w.c", 9), other("x.c", 1);
  auto make = [](const CpppPosition& p) {
    auto* n = new CpppAst_Integer(0);
    n->setPosition(p);
    return n;
  };
  auto* n = new CpppAst_ExprList;
  n->setPosition(p5);
  n->addSon(make(p9));
  n->addSon(make(p3));
  EXPECT_EQ(n->beginPosition().line(), 3);
  EXPECT_EQ(n->endPosition().line(), 9);
  n->addSon(make(other));  // another file: no change
  EXPECT_EQ(n->beginPosition().line(), 3);
  EXPECT_EQ(n->endPosition().line(), 9);
  CpppSpec::specConst->setPosition(CpppPosition("w.c", 1));
  n->addSon(CpppSpec::specConst);  // permanent: does not widen
  EXPECT_EQ(n->beginPosition().line(), 3);

  auto* m = new CpppAst_ExprList;
  m->setPosition(CpppPosition());  // empty: ignored
  m->setPositionFrom(n);
  EXPECT_EQ(m->beginPosition().line(), 3);
  EXPECT_EQ(m->endPosition().line(), 9);
  m->setPositionFrom(EMPTY);
  EXPECT_EQ(m->beginPosition().line(), 3);
  m->extendPosition(CpppPosition("w.c", 20));
  EXPECT_EQ(m->endPosition().line(), 20);
  delete n;
  delete m;
}

TEST_F(Ast, CopyTreeCopiesOwnedNodesAndSharesPermanentOnes) {
  CpppIdent x("x");
  auto* decl = new CpppAst_ObjDecl(new CpppAst_DeclSpecList(CpppSpec::memXdata, CpppSpec::specConst),
                                   new CpppAst_DeclaratorList(new CpppAst_InitDeclarator(
                                       new CpppAst_SimpleName(x), new CpppAst_ExprList, CpppSpec::emptyExpr)));
  decl->setSemanticWord(42);
  long before = liveSinceStart();
  CpppAst* copy = decl->copyTree();
  EXPECT_EQ(liveSinceStart() - before, 6);  // ObjDecl, two lists, declarator, name, ExprList
  EXPECT_NE(copy, decl);
  EXPECT_STREQ(copy->kindName, "ObjDecl");
  EXPECT_EQ(copy->semanticWord(), 42);
  EXPECT_EQ(copy->son(0)->son(0), CpppSpec::memXdata);
  EXPECT_EQ(copy->son(0)->son(1), CpppSpec::specConst);
  CpppAst* name = copy->son(1)->son(0)->son(0);
  EXPECT_NE(name, decl->son(1)->son(0)->son(0));
  EXPECT_EQ(name->getIdentifier(), x);
  EXPECT_EQ(copy->son(1)->son(0)->son(2), CpppSpec::emptyExpr);
  CpppAst::deleteNode(decl);
  CpppAst::deleteNode(copy);
  EXPECT_EQ(liveSinceStart(), 1);  // the identifier entry of x stays
  EXPECT_TRUE(CpppRegistry::isLive(CpppSpec::memXdata));
}

TEST_F(Ast, CopyTreeSharesASonThatCannotBeCopied) {
  auto* str = new CpppAst_String("text");
  auto* stmt = new CpppAst_ExprStmt(str);
  CpppAst* copy = stmt->copyTree();
  EXPECT_EQ(copy->son(0), str);
  EXPECT_TRUE(str->shared);  // held by two parents: neither deletes it
  CpppAst::deleteNode(stmt);
  EXPECT_TRUE(CpppRegistry::isLive(str));
  EXPECT_EQ(copy->son(0)->kindName, std::string("String"));
  CpppAst::deleteNode(copy);
  str->clearShared();
  CpppAst::deleteNode(str);
  EXPECT_EQ(CpppSpec::specInline->copyTree(), CpppSpec::specInline);
}

TEST_F(Ast, BaseOperationReports) {
  captureVerbose();
  auto* n = new CpppAst_ExprStmt;
  n->setPosition(CpppPosition("r.c", 8));
  auto* silent = new CpppAst_CtorInitList;  // a kind without C text of its own
  CpppAst* out = nullptr;
  struct Case {
    const char* expected;
    std::function<void()> call;
  } cases[] = {
      {"OUTERR: Call CpppAstInfo::cOutputNode\n", [&] { silent->cOutputNode(stageArg<CpppOutput>()); }},
      {"", [&] { silent->cOutputNode(stageArg<CpppOutput>()); }},  // only the first time
      {"ERROR: call to qualProtection of CpppAst", [&] { EXPECT_FALSE(n->qualProtection(nullptr)); }},
      {"INTERR: setRefObject called for ExprStmt\n", [&] { n->setRefObject(nullptr); }},
      {"SEMERR: getFunctionType called for ExprStmt\n", [&] { n->getFunctionType(); }},
      {"SEMERR: semFixDeclSpec called for ExprStmt\n", [&] { n->semFixDeclSpec(stageArg<CpppDeclInfo>()); }},
      {"SEMERR: isFctDecl called for ExprStmt\n", [&] { EXPECT_EQ(n->isFctDecl(), 0); }},
      {"SEMERR: semDefine called for ExprStmt\n", [&] { EXPECT_EQ(n->semDefine(stageArg<CpppDeclInfo>()), nullptr); }},
      {"SEMERR: semTypeId called for ExprStmt\n", [&] { n->semTypeId(nullptr); }},
      {"SEMERR: semArgScope called for ExprStmt\n", [&] { n->semArgScope(stageArg<CpppSemContext>()); }},
      {"SEMERR: semExprType called for ExprStmt\n", [&] { n->semExprType(); }},
      {"SEMERR: semExprResolve called for ExprStmt\n", [&] { EXPECT_EQ(n->semExprResolve(stageArg<CpppResolveRequest>()), n); }},
      {"SEMERR: semSetType called for ExprStmt\n", [&] { n->semSetType(nullptr); }},
      {"SEMERR: semClearType called for ExprStmt\n", [&] { n->semClearType(); }},
      {"SEMERR: semClassObject called for ExprStmt\n", [&] { EXPECT_EQ(n->semClassObject(), EMPTY); }},
      {"SEMERR: semNewType called for ExprStmt at r.c:8:\n", [&] { n->semNewType(stageArg<CpppDeclInfo>(), out); EXPECT_EQ(out, EMPTY); }},
      {"SEMERR: accessFromNamingClass called for ExprStmt\n", [&] { EXPECT_EQ(n->accessFromNamingClass(nullptr, nullptr, nullptr), 2); }},
      {"SEMERR: accessibleThroughABaseClass called for ExprStmt\n", [&] { EXPECT_EQ(n->accessibleThroughABaseClass(nullptr, nullptr, nullptr), 2); }},
      {"SEMERR: markNotAccessible called for ExprStmt\n", [&] { n->markNotAccessible(); }},
      {"", [&] {
         int32_t i = 5;
         double d = 5;
         EXPECT_FALSE(n->getIntConstant(i));
         EXPECT_EQ(i, 0);
         EXPECT_FALSE(n->getFloatConstant(d));
         EXPECT_EQ(d, 0.0);
         bool known = true;
         EXPECT_FALSE(n->semConstValue(i, known));
         EXPECT_EQ(i, -1);
         EXPECT_FALSE(known);
         EXPECT_FALSE(n->isConstant());
         EXPECT_EQ(n->stripCasts(), n);
         EXPECT_EQ(n->castOperand(), n);
         EXPECT_EQ(n->makePrototypeDecl(), EMPTY);
         EXPECT_EQ(n->semResultObject(), EMPTY);
         EXPECT_TRUE(n->semCheckCast(nullptr));
         EXPECT_TRUE(n->isStatement());
         EXPECT_FALSE(n->isCall());
         EXPECT_EQ(n->semScopeOf(reinterpret_cast<CpppScope*>(8)), reinterpret_cast<CpppScope*>(8));
         EXPECT_EQ(n->semNameScope(reinterpret_cast<CpppScope*>(16)), reinterpret_cast<CpppScope*>(16));
       }},
  };
  for (const Case& c : cases) {
    verbose.str("");
    c.call();
    EXPECT_EQ(verbose.str(), c.expected);
  }
  cpppState().verbose = false;
  verbose.str("");
  n->semTypeId(nullptr);
  EXPECT_EQ(verbose.str(), "");  // silent without the verbose switch
  delete n;
  delete silent;
}

TEST_F(Ast, UndefinedTypeComesFromTheTypeStage) {
  auto* n = new CpppAst_ExprStmt;
  CpppTypeInfo* undefined = cpppState().hooks.undefinedType;  // filled by the type stage at load
  ASSERT_NE(undefined, nullptr);
  EXPECT_EQ(undefined->kind, kTypeUndefined);
  EXPECT_EQ(n->semTypeId(nullptr), undefined);
  EXPECT_EQ(n->getFunctionType(), undefined);
  CpppAst* out;
  EXPECT_EQ(n->semNewType(stageArg<CpppDeclInfo>(), out), undefined);
  delete n;
}

TEST_F(Ast, DerivationToAccess) {
  using namespace CpppSpec;
  struct Case {
    CpppAst* derivation;
    CpppAst* access;
  } cases[] = {{accessPublic, protectPublic},       {accessProtected, protectProtected},
               {accessPrivate, protectPrivate},     {accessVirtual, accessPublic},
               {accessImplicit, accessPublic},      {specConst, accessPublic}};
  for (const Case& c : cases) EXPECT_EQ(CpppAst::derivationToAccess(c.derivation), c.access);
}

// ---------------------------------------------------------------- tree walker

namespace {

bool acceptAll(CpppAst*) { return true; }
bool skipLists(CpppAst* n) { return std::string(n->kindName) != "DeclSpecList"; }

std::vector<std::string> walk(CpppAst* root, CpppTreeWalker::Filter filter) {
  CpppTreeWalker walker;
  walker.filter = filter;
  auto* it = new CpppAstSonIter;
  walker.push(it);
  it->node = root;  // not started: the first advance steps onto son 0
  std::vector<std::string> seen;
  for (int guard = 0; guard < 100; ++guard) {
    walker.advance();
    if (walker.empty()) break;
    std::ostringstream text;
    walker.currentNode()->printKind(text);
    seen.push_back(text.str());
  }
  return seen;
}

}  // namespace

TEST_F(Ast, WalkerVisitsInPreOrder) {
  auto* tree = new CpppAst_ObjDecl(
      new CpppAst_DeclSpecList(CpppSpec::specConst, CpppSpec::memCode),
      new CpppAst_DeclaratorList(new CpppAst_InitDeclarator(new CpppAst_SimpleName(CpppIdent("v")),
                                                            new CpppAst_ExprList(new CpppAst_Integer(7)),
                                                            CpppSpec::emptyExpr)));
  EXPECT_EQ(walk(tree, acceptAll),
            (std::vector<std::string>{"DeclSpecList", "KeyDeclSpec const", "MemoryTypeSpec code", "DeclaratorList",
                                      "InitDeclarator", "SimpleName v", "ExprList", "Integer 7", "EmptyExpr"}));
  EXPECT_EQ(walk(tree, skipLists),
            (std::vector<std::string>{"DeclSpecList", "DeclaratorList", "InitDeclarator", "SimpleName v",
                                      "ExprList", "Integer 7", "EmptyExpr"}));
  EXPECT_EQ(walk(tree, nullptr), (std::vector<std::string>{"DeclSpecList", "DeclaratorList"}));
  delete tree;
}

TEST_F(Ast, WalkerWithAKindFilterStopsOnlyAtThatKind) {
  auto* tree = new CpppAst_ExprList(new CpppAst_Integer(1),
                                    new CpppAst_ExprList(new CpppAst_Integer(2), new CpppAst_String("s")),
                                    new CpppAst_Integer(3));
  CpppTreeWalker walker;
  walker.filter = acceptAll;
  walker.kindFilter = "Integer";
  std::vector<int32_t> values;
  for (walker.start(tree); walker.more(); walker.next())
    values.push_back(static_cast<CpppAst_Integer*>(walker.currentNode())->value);
  EXPECT_EQ(values, (std::vector<int32_t>{1, 2, 3}));
  walker.kindFilter = "Float";
  walker.start(tree);
  EXPECT_FALSE(walker.more());
  delete tree;
}

TEST_F(Ast, WalkerDoesNotEnterANodeThatIsBeingWalked) {
  // A cycle: the son holds its own ancestor. The walk must end.
  auto* top = new CpppAst_ExprList;
  auto* middle = new CpppAst_ExprList(new CpppAst_Integer(1));
  top->addSon(middle);
  top->setShared();
  middle->addSon(top);
  std::vector<std::string> seen = walk(top, acceptAll);
  EXPECT_EQ(seen, (std::vector<std::string>{"ExprList", "Integer 1", "ExprList"}));
  middle->removeSon(top);
  top->clearShared();
  delete top;
}

TEST_F(Ast, WalkerStacksCopyLikeOtherLists) {
  CpppAstSonIter a, b;
  CpppRefList stack;
  stack.insertAfter(stack.tail, new CpppWalkerItem(&a));
  stack.insertAfter(stack.tail, new CpppWalkerItem(&b));
  CpppRefList copy;
  copy.deepCopy(stack);
  ASSERT_EQ(copy.count, 2);
  EXPECT_NE(copy.head, stack.head);
  EXPECT_EQ(static_cast<CpppWalkerItem*>(copy.head)->iterator, &a);
  EXPECT_EQ(static_cast<CpppWalkerItem*>(copy.tail)->iterator, &b);
  EXPECT_TRUE(copy.find(&b) == copy.tail);
}

// ---------------------------------------------------------------- marks and son arrays

// The marks live in a table by node address: a node made in the cell of a
// deleted one (the pools hand the last freed cell out first) starts without
// them, and the marks of the other nodes stay their own while records come
// and go around them.
TEST_F(Ast, MarksBelongToTheirNodeAndDieWithIt) {
  std::vector<CpppAst*> nodes;
  for (int32_t i = 0; i < 300; ++i) {
    nodes.push_back(new CpppAst_ExprList);
    if (i % 3 != 0) nodes.back()->setSemanticWord(1000 + i);
  }
  nodes[7]->setCodeString("seven");
  nodes[7]->setDumpMark(3);
  for (int32_t i = 0; i < 300; i += 2) {
    if (i == 8) continue;
    delete nodes[i];
    nodes[i] = nullptr;
  }
  for (int32_t i = 0; i < 300; ++i) {
    if (!nodes[i]) continue;
    EXPECT_EQ(nodes[i]->semanticWord(), i % 3 != 0 ? 1000 + i : 0) << i;
    EXPECT_EQ(nodes[i]->marksIfAny() != nullptr, i % 3 != 0 || i == 7) << i;
  }
  EXPECT_EQ(nodes[7]->codeString(), "seven");
  EXPECT_EQ(nodes[7]->dumpMark(), 3);

  CpppAst* marked = nodes[7];
  void* cell = marked;
  delete marked;
  nodes[7] = nullptr;
  auto* fresh = new CpppAst_ExprList;
  // The same cell, made anew (the address checker hands no freed cell out).
  if (CpppNodeCells::kUnitCellsReused) {
    EXPECT_EQ(static_cast<void*>(fresh), cell);
  }
  EXPECT_EQ(fresh->marksIfAny(), nullptr);
  EXPECT_EQ(fresh->semanticWord(), 0);
  EXPECT_EQ(fresh->codeString(), "");
  fresh->marks().calleeMark = 1;
  EXPECT_EQ(fresh->marks().place2, nullptr);  // recorded places start empty, as the back-link does
  EXPECT_EQ(fresh->backLink, nullptr);
  EXPECT_EQ(fresh->dumpMark(), 0);
  delete fresh;
  for (CpppAst* n : nodes) delete n;
}

// A code string is kept apart from the marks (a node with one only has no
// marks record), replaced by the next text, gone with an empty one, and
// goes with its node: a node made anew in the cell reads none.
TEST_F(Ast, ACodeStringNeedsNoMarksAndDiesWithItsNode) {
  const std::string longText(80, 'q');
  struct Step {
    std::string text;
    const char* reads;
  } steps[] = {{"3Foo", "3Foo"}, {"go__5TwiceFv", "go__5TwiceFv"}, {longText, longText.c_str()}, {"", ""}, {"x", "x"}};
  auto* node = new CpppAst_ExprList;
  for (const Step& step : steps) {
    node->setCodeString(step.text);
    EXPECT_EQ(node->codeString(), step.reads) << step.text;
    EXPECT_EQ(node->marksIfAny(), nullptr) << step.text;
  }
  node->setSemanticWord(5);
  EXPECT_EQ(node->codeString(), "x");
  void* cell = node;
  delete node;
  auto* fresh = new CpppAst_ExprList;
  if (CpppNodeCells::kUnitCellsReused) {
    EXPECT_EQ(static_cast<void*>(fresh), cell);
  }
  EXPECT_EQ(fresh->codeString(), "");
  delete fresh;
}

// A list's array starts small and widens while its capacity stays what the
// growth rules say; a reserved capacity is taken at once. Two lists grown in turn get their arrays from
// the same pools one after the other, so a son written past the end of a
// narrower array would overwrite the other list's sons.
TEST_F(Ast, SonArraysWidenWithinTheCapacity) {
  struct Case {
    int32_t reserved;  // 0: grown from nothing
    int32_t sons;
    int32_t capacity;  // sonCapacity() at the end
  };
  for (const Case& c : {Case{0, 1, 4}, Case{0, 3, 4}, Case{0, 5, 8}, Case{0, 200, 256}, Case{1000, 1, 1000},
                        Case{1000, 3, 1000}, Case{1000, 129, 1000}, Case{1000, 700, 1000}, Case{2, 2, 2}}) {
    CpppAst* lists[2] = {new CpppAst_ExprList, new CpppAst_ExprList};
    for (CpppAst* list : lists)
      if (c.reserved) list->reserveSons(c.reserved, true);
    for (int32_t i = 0; i < c.sons; ++i) {
      lists[0]->addSon(new CpppAst_Integer(i));
      if (i % 2 == 0)
        lists[1]->prependSon(new CpppAst_Integer(-i));
      else
        lists[1]->addSon(new CpppAst_Integer(-i));
    }
    for (CpppAst* list : lists) {
      ASSERT_EQ(list->sonCount(), c.sons) << c.reserved << "/" << c.sons;
      EXPECT_EQ(list->sonCapacity(), c.capacity) << c.reserved << "/" << c.sons;
      // A son added at the end has no back-link; a placed one (prepended,
      // moved up by a prepend) points at the slot that holds it now.
      for (int32_t i = 0; i < c.sons; ++i) {
        if (CpppAst** cell = list->son(i)->backLink) {
          ASSERT_EQ(*cell, list->son(i)) << i;
        }
      }
    }
    for (int32_t i = 0; i < c.sons; ++i) ASSERT_EQ(static_cast<CpppAst_Integer*>(lists[0]->son(i))->value, i);
    int32_t expectedFirst = c.sons % 2 == 1 ? -(c.sons - 1) : -(c.sons - 2);  // the last prepended son
    EXPECT_EQ(static_cast<CpppAst_Integer*>(lists[1]->son(0))->value, expectedFirst);
    CpppAst* first = lists[0]->son(0);
    lists[0]->removeSonAt(0);
    EXPECT_EQ(first->backLink, nullptr);
    CpppAst::deleteNode(first);
    CpppAst* taken = lists[1]->son(c.sons - 1);
    lists[1]->removeSonAt(c.sons - 1);
    EXPECT_EQ(taken->backLink, nullptr);  // held by no parent again
    CpppAst::deleteNode(taken);
    for (CpppAst* list : lists) CpppAst::deleteNode(list);
    EXPECT_EQ(liveSinceStart(), 0);
  }
}

// ---------------------------------------------------------------- large trees

TEST_F(Ast, SixtyFourKSonsAndRepeatedTeardown) {
  auto* table = new CpppAst_ExprList;
  for (int32_t i = 0; i < 70000; ++i) table->addSon(new CpppAst_Integer(i));
  EXPECT_EQ(table->sonCount(), 70000);
  EXPECT_EQ(table->sonCapacity(), 131072);
  EXPECT_EQ(static_cast<CpppAst_Integer*>(table->son(69999))->value, 69999);
  CpppAst::deleteNode(table);
  EXPECT_EQ(liveSinceStart(), 0);

  for (int round = 0; round < 20; ++round) {
    auto* program = new CpppAst_Program(new CpppAst_DeclList);
    CpppAst* list = program->son(0);
    for (int d = 0; d < 200; ++d) {
      auto* call = new CpppAst_CallExpr(CpppSpec::emptyExpr, new CpppAst_SimpleName(CpppIdent("f")),
                                        new CpppAst_ExprList(new CpppAst_Integer(d), new CpppAst_String("s")));
      auto* body = new CpppAst_FctBody(new CpppAst_StmtList(new CpppAst_ExprStmt(call), new CpppAst_ReturnStmt(CpppSpec::emptyExpr)));
      auto* fct = new CpppAst_FctDecl(new CpppAst_FctDeclHead(new CpppAst_DeclSpecList(CpppSpec::specInline),
                                                              new CpppAst_SimpleName(CpppIdent("g"))),
                                      new CpppAst_CtorInitList, body);
      list->addSon(fct);
      if (d % 7 == 0) list->addSon(fct->copyTree());
    }
    CpppAst::deleteNode(program);
    // What stays: the entries of f and g, and the 29 string literals that a
    // copy shares with its original (marked shared, so neither deletes them).
    EXPECT_EQ(liveSinceStart(), 2 + 29 * (round + 1)) << "round " << round;
  }
}

// cpppNodeAs answers from a small cache of the types already asked about;
// asked about many node classes in turn, more than its slots hold, in an
// order that brings each class back after others displaced it, every answer
// is dynamic_cast's.
TEST_F(Ast, NodeCastsAnswerAsDynamicCastWhateverTheOrder) {
  std::vector<CpppAst*> nodes = {
      new CpppAst_SimpleName,    new CpppAst_ConversionName, new CpppAst_ConstructorName, new CpppAst_DestructorName,
      new CpppAst_QualName,      new CpppAst_RootQualName,   new CpppAst_MemPtrExpr,      new CpppAst_MemRefExpr,
      new CpppAst_PtrMemPtrExpr, new CpppAst_PtrMemRefExpr,  new CpppAst_BinaryExpr,      new CpppAst_IndexExpr,
      new CpppAst_ConstructExpr, new CpppAst_IfThenExpr,     new CpppAst_Cast,            new CpppAst_BuiltinCast,
      new CpppAst_Delete,        new CpppAst_Integer,        new CpppAst_Boolean,         new CpppAst_Float,
      new CpppAst_Character,     new CpppAst_String,         new CpppAst_EmptyExpr,       new CpppAst_FctBody,
      new CpppAst_EmptyFunction, new CpppAst_IfElseStmt,     new CpppAst_SwitchStmt,      new CpppAst_DeclStmt,
      new CpppAst_TestExpr,      new CpppAst_GlobalDestr,    new CpppAst_FctDecl,         new CpppAst_FctDeclHead,
      new CpppAst_LinkageDecl,   new CpppAst_CtorInit,       new CpppAst_ClassSpec,       new CpppAst_ClassDefSpec,
      new CpppAst_UnionDefSpec,  new CpppAst_ClassDef,       new CpppAst_ClassBody,       new CpppAst_FriendClass,
      new CpppAst_InitDeclarator, new CpppAst_Pragma,        new CpppAst_ExprList,        new CpppAst};
  const std::size_t n = nodes.size();
  // Strides through the list: neighbours, pairs far apart, and returns to
  // a class after every other one.
  for (std::size_t stride : {std::size_t{1}, std::size_t{7}, std::size_t{19}, n - 1}) {
    for (std::size_t step = 0; step < 4 * n; ++step) {
      CpppAst* node = nodes[(step * stride + step / n) % n];
      SCOPED_TRACE(node->kindName.c_str());
      EXPECT_EQ(cpppNodeAs<CpppAst_Cast>(node), dynamic_cast<CpppAst_Cast*>(node));
      EXPECT_EQ(cpppNodeAs<CpppAst_Expr>(node), dynamic_cast<CpppAst_Expr*>(node));
      EXPECT_EQ(cpppNodeAs<CpppAst_OperExpr>(node), dynamic_cast<CpppAst_OperExpr*>(node));
      EXPECT_EQ(cpppNodeAs<CpppAst_SimpleName>(node), dynamic_cast<CpppAst_SimpleName*>(node));
    }
  }
  for (CpppAst* node : nodes) delete node;
}
