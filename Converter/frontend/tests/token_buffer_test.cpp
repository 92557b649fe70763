// The token buffer's editing and delivery protocol, and the declaration
// contexts' lookup rules, exercised directly (no parser).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Converter/frontend/DeclContext.h"
#include "Converter/frontend/Scanner.h"
#include "Converter/frontend/TokenCodes.h"
#include "Converter/frontend/tests/ParseFixture.h"

namespace {

class TokenBufferTest : public ParserTest {
 protected:
  void open(const std::string& text) {
    CpppDecl::reset();
    CpppDecl::enterNewContext(1);
    CpppDecl::enterNewContext(2);
    CpppScanner::openText(text, "buffer.c");
    buffer.reset();
  }
  CpppTokenBuffer buffer;
  CpppParseValue value;
};

TEST_F(TokenBufferTest, PeekingBeyondTheEndYieldsEndOfInputRecords) {
  open("x");
  EXPECT_EQ(buffer.peek(0), CpppTok::Identifier);
  EXPECT_EQ(buffer.peek(5), 0);
  EXPECT_EQ(buffer.count(), 6);
  EXPECT_EQ(buffer.peek(-1), -1);
}

TEST_F(TokenBufferTest, AnInsertedMarkerIsDeliveredNextWithTheFollowingTokensValue) {
  open("int\nx;");
  EXPECT_EQ(buffer.nextToken(value), CpppTok::Int);
  CpppParseValue original;
  ASSERT_EQ(buffer.peek(1, &original), CpppTok::OtherName);  // "x" after the marker the lookahead put there
  buffer.insert(0, CpppTok::QualMemberMarker);
  EXPECT_EQ(buffer.nextToken(value), CpppTok::QualMemberMarker);
  EXPECT_EQ(value.node, original.node);  // a marker carries the value of the token it precedes
  EXPECT_EQ(buffer.tokenPosition().line(), 1);
}

TEST_F(TokenBufferTest, ADrainedBufferStartsAgainAtIndexZero) {
  open("a ; b ; c ;");
  int delivered = 0;
  int highest = 0;
  while (buffer.nextToken(value) > 0) {
    ++delivered;
    highest = std::max(highest, buffer.count());
  }
  EXPECT_EQ(delivered, 9);  // each name gets its declarator marker
  EXPECT_LE(highest, 4);  // never more than the lookahead's window
}

TEST_F(TokenBufferTest, ReopenUndoesClassificationAfterABoundaryToken) {
  open("x y");
  EXPECT_EQ(buffer.classify(0), CpppTok::OtherName);
  EXPECT_EQ(buffer.classify(1), CpppTok::OtherName);
  buffer.reopen();
  EXPECT_EQ(buffer.peek(0), CpppTok::Identifier);
  EXPECT_EQ(buffer.peek(1), CpppTok::Identifier);
}

TEST_F(TokenBufferTest, ReopenRemovesQualifiedNameMarkersAndRestoresTheScope) {
  open("class A; A :: f");
  CpppParseValue name;
  buffer.peek(1, &name);
  CpppDecl::declareClassName(name.node);
  // Deliver "class", "A" and ";"; then the qualified name is classified.
  for (int i = 0; i < 3; ++i) buffer.nextToken(value);
  EXPECT_EQ(buffer.classify(0), CpppTok::QualMemberMarker);
  EXPECT_EQ(buffer.peek(2), CpppTok::ClassScope);
  buffer.reopen();
  EXPECT_EQ(buffer.peek(0), CpppTok::Identifier);
  EXPECT_EQ(buffer.peek(1), CpppTok::Scope);
}

// ---------------------------------------------------------------- contexts

class DeclContextTest : public ParserTest {
 protected:
  void SetUp() override {
    ParserTest::SetUp();
    CpppDecl::reset();
    CpppDecl::enterNewContext(1);
    CpppDecl::enterNewContext(2);
  }
  CpppAst* name(const char* text) { return new CpppAst_SimpleName(CpppIdent(text)); }
  int kindOf(const char* text, bool classesOnly = false) {
    CpppDeclBinding* binding = CpppDecl::lookupName(name(text), classesOnly);
    return binding ? binding->kind : 0;
  }
};

TEST_F(DeclContextTest, AClassDeclaredAtFileScopeIsFoundFromABlock) {
  CpppAst* a = name("A");
  CpppDecl::lookupName(a, false);
  CpppDecl::declareClassName(a);
  CpppDecl::enterNewContext(4);
  CpppDecl::enterNewContext(3);
  EXPECT_EQ(kindOf("A"), 2);
}

TEST_F(DeclContextTest, ATypedefHidesAnOuterObject) {
  CpppAst* x = name("x");
  CpppDecl::lookupName(x, false);
  CpppDecl::declareOrdinaryName(x);
  CpppDecl::enterNewContext(3);
  CpppDecl::setTypedefFlag(true);
  CpppAst* inner = name("x");
  CpppDecl::lookupName(inner, false);
  CpppDecl::declareDeclaratorName(inner);
  EXPECT_EQ(kindOf("x"), 1);
  CpppDecl::leaveContext();
  EXPECT_EQ(kindOf("x"), 4);
}

TEST_F(DeclContextTest, AClassNameGoesInFrontOfAnObjectOfTheSameContext) {
  CpppAst* object = name("x");
  CpppDecl::lookupName(object, false);
  CpppDecl::declareOrdinaryName(object);
  CpppAst* cls = name("x");
  CpppDecl::lookupName(cls, false);
  CpppDecl::declareClassName(cls);
  EXPECT_EQ(kindOf("x"), 2);
  EXPECT_EQ(kindOf("x", true), 2);
}

TEST_F(DeclContextTest, AnInnerClassNameGoesBehindOuterBindings) {
  CpppAst* object = name("y");
  CpppDecl::lookupName(object, false);
  CpppDecl::declareOrdinaryName(object);
  CpppDecl::enterNewContext(3);
  CpppAst* cls = name("y");
  CpppDecl::lookupName(cls, false);
  CpppDecl::declareClassName(cls);
  EXPECT_EQ(kindOf("y"), 4);        // the outer object still answers
  EXPECT_EQ(kindOf("y", true), 2);  // a class lookup finds the class
}

// Thousands of function bodies (more contexts than one arena chunk holds,
// pairs past several growths of the table): the name v, a typedef at file
// scope, is an object in every odd body only, and each body caches its own
// answers, which must never be taken for another body's.
TEST_F(DeclContextTest, ManyBodiesEachKeepTheirOwnAnswers) {
  CpppDecl::setTypedefFlag(true);
  CpppAst* v = name("v");
  CpppDecl::lookupName(v, false);
  CpppDecl::declareDeclaratorName(v);
  CpppDecl::setTypedefFlag(false);
  std::vector<CpppDeclContext*> bodies;
  for (int i = 0; i < 3000; ++i) {
    std::string global = "g" + std::to_string(i);
    CpppAst* g = name(global.c_str());
    CpppDecl::lookupName(g, false);
    CpppDecl::declareClassName(g);
    CpppDecl::enterNewContext(4);
    bodies.push_back(CpppDecl::currentDeclContext());
    ASSERT_EQ(kindOf("v"), 1) << i;  // cached in the body before any local v
    if (i % 2 == 1) {
      CpppAst* local = name("v");
      CpppDecl::lookupName(local, false);
      CpppDecl::declareOrdinaryName(local);
    }
    ASSERT_EQ(kindOf("v"), i % 2 == 1 ? 4 : 1) << i;
    ASSERT_EQ(kindOf(global.c_str()), 2) << i;
    CpppDecl::leaveContext();
  }
  EXPECT_EQ(kindOf("v"), 1);
  EXPECT_EQ(kindOf("g2999"), 2);
  // Every body answers as it did, the cached pairs now among many others.
  for (int i = 0; i < 3000; ++i) {
    CpppIdentEntry* ident = CpppIdent("v").entry();
    CpppDeclBinding* binding = bodies[i]->lookup(ident, false, true);
    ASSERT_TRUE(binding) << i;
    ASSERT_EQ(binding->kind, i % 2 == 1 ? 4 : 1) << i;
    ASSERT_EQ(binding->declaringContext, i % 2 == 1 ? bodies[i] : CpppDecl::fileScopeContext()) << i;
  }
}

// Classes nested hundreds deep, each looking up a name of its own before
// declaring it (as a member's declarator is read): a name no context binds
// yet leaves no cached answer in the classes outside, so each name costs
// its own pair only; the names are then found from the innermost class, a
// name bound nowhere is none, and one an outer class binds later is seen.
TEST_F(DeclContextTest, NamesOfNestedClassesLeaveNoPairsOutsideTheirClass) {
  constexpr int kDepth = 300;
  std::vector<CpppDeclContext*> nest;
  std::size_t before = CpppDecl::pairCount();
  for (int i = 0; i < kDepth; ++i) {
    CpppDecl::enterNewContext(5);
    nest.push_back(CpppDecl::currentDeclContext());
    std::string own = "own" + std::to_string(i);
    CpppAst* member = name(own.c_str());
    ASSERT_EQ(CpppDecl::lookupName(member, false), nullptr) << i;
    CpppDecl::declareOrdinaryName(member);
  }
  EXPECT_LE(CpppDecl::pairCount() - before, std::size_t{2 * kDepth});
  for (int i = 0; i < kDepth; ++i) ASSERT_EQ(kindOf(("own" + std::to_string(i)).c_str()), 4) << i;
  EXPECT_EQ(kindOf("nowhere"), 0);
  CpppIdentEntry* late = CpppIdent("late").entry();
  EXPECT_EQ(nest.back()->lookup(late, false, true), nullptr);
  nest[1]->declare(late, 2);
  CpppDeclBinding* found = nest.back()->lookup(late, false, true);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->declaringContext, nest[1]);
  for (int i = 0; i < kDepth; ++i) CpppDecl::leaveContext();
}

// Blocks nested deeper than a lookup walks before it leaves a shortcut: a
// declaration made in a block on the way after deeper blocks looked the
// name up is seen from inside them (x, which blocks bind, so its lookups
// walk them), and so is a block's first binding of a name that until then
// only the file scope bound (y, whose lookups skip the blocks until then).
TEST_F(DeclContextTest, DeeplyNestedBlocksSeeEveryDeclarationOnTheirWay) {
  CpppAst* x = name("x");
  CpppDecl::lookupName(x, false);
  CpppDecl::declareOrdinaryName(x);
  CpppAst* y = name("y");
  CpppDecl::lookupName(y, false);
  CpppDecl::declareOrdinaryName(y);
  CpppDecl::enterNewContext(4);
  // An earlier block of the body binds x too, so lookups of x walk the
  // blocks (and leave shortcuts) instead of skipping them.
  CpppDecl::enterNewContext(3);
  CpppAst* earlier = name("x");
  CpppDecl::lookupName(earlier, false);
  CpppDecl::declareOrdinaryName(earlier);
  CpppDecl::leaveContext();
  std::vector<CpppDeclContext*> blocks;
  for (int i = 0; i < 40; ++i) {
    CpppDecl::enterNewContext(3);
    blocks.push_back(CpppDecl::currentDeclContext());
  }
  CpppIdentEntry* identX = CpppIdent("x").entry();
  CpppIdentEntry* identY = CpppIdent("y").entry();
  EXPECT_EQ(kindOf("x"), 4);
  EXPECT_EQ(kindOf("x"), 4);  // again, the walk now short
  blocks[10]->declare(identX, 1);
  EXPECT_EQ(kindOf("x"), 1);
  EXPECT_EQ(blocks[39]->lookup(identX, false, true)->declaringContext, blocks[10]);
  EXPECT_EQ(blocks[5]->lookup(identX, false, true)->declaringContext, CpppDecl::fileScopeContext());
  CpppDecl::enterNewContext(3);
  EXPECT_EQ(kindOf("x"), 1);
  CpppDecl::leaveContext();

  EXPECT_EQ(kindOf("y"), 4);
  blocks[30]->declare(identY, 1);
  EXPECT_EQ(kindOf("y"), 1);
  EXPECT_EQ(blocks[29]->lookup(identY, false, true)->declaringContext, CpppDecl::fileScopeContext());

  // A new name declared deep inside is found there and nowhere outside it.
  CpppAst* fresh = name("fresh");
  CpppDecl::lookupName(fresh, false);
  CpppDecl::declareOrdinaryName(fresh);
  EXPECT_EQ(kindOf("fresh"), 4);
  EXPECT_EQ(blocks[38]->lookup(CpppIdent("fresh").entry(), false, true), nullptr);

  // The next parse starts with no shortcut and no block binding of y.
  CpppDecl::reset();
  CpppDecl::enterNewContext(1);
  CpppDecl::enterNewContext(2);
  CpppDecl::enterNewContext(4);
  for (int i = 0; i < 40; ++i) CpppDecl::enterNewContext(3);
  EXPECT_EQ(kindOf("y"), 0);
  EXPECT_EQ(kindOf("x"), 0);
}

TEST_F(DeclContextTest, AMemberOfABaseIsFoundThroughTheDerivedClass) {
  // class B { int m; };
  CpppAst* b = name("B");
  CpppDecl::lookupName(b, false);
  CpppDecl::declareClassName(b);
  CpppDecl::enterNewContext(5);
  CpppDeclContext* bodyOfB = CpppDecl::currentDeclContext();
  bodyOfB->parent->lookup(b->getIdentifier().entry(), true, true)->classContext = bodyOfB;
  CpppAst* m = name("m");
  CpppDecl::lookupName(m, false);
  CpppDecl::declareOrdinaryName(m);
  CpppDecl::leaveContext();
  // class D : B { ... m ... };
  CpppDecl::enterNewContext(5);
  CpppDecl::currentDeclContext()->bases.push_back(CpppIdent("B").entry());
  EXPECT_EQ(kindOf("m"), 4);
  EXPECT_EQ(kindOf("n"), 0);
}

// Class bodies that derive from each other: `classBody(name, base)` opens the
// body of a class named `name` (at the current context) whose base is the
// class named `base` (none for null).
class BaseChainTest : public DeclContextTest {
 protected:
  CpppDeclContext* classBody(const char* className, const char* base) {
    CpppAst* cls = name(className);
    CpppDecl::lookupName(cls, false);
    CpppDecl::declareClassName(cls);
    CpppDecl::enterNewContext(5);
    CpppDeclContext* body = CpppDecl::currentDeclContext();
    body->parent->lookup(cls->getIdentifier().entry(), true, true)->classContext = body;
    if (base) body->bases.push_back(CpppIdent(base).entry());
    return body;
  }
  void declareMember(const char* text, bool isTypedef = false) {
    CpppDecl::setTypedefFlag(isTypedef);
    CpppAst* member = name(text);
    CpppDecl::lookupName(member, false);
    CpppDecl::declareDeclaratorName(member);
    CpppDecl::setTypedefFlag(false);
  }
};

// A chain of 5000 classes, each declaring a member of its own: the root's
// typedef member is found from the last class, a member of a class in the
// middle from the classes after it only, and names nothing declares nowhere.
TEST_F(BaseChainTest, MembersAreFoundDownALongChain) {
  constexpr int kDepth = 5000;
  std::vector<CpppDeclContext*> bodies;
  for (int i = 0; i < kDepth; ++i) {
    std::string cls = "C" + std::to_string(i), base = "C" + std::to_string(i - 1);
    bodies.push_back(classBody(cls.c_str(), i ? base.c_str() : nullptr));
    declareMember(("m" + std::to_string(i)).c_str(), i == 0);
    CpppDecl::leaveContext();
  }
  auto kindFrom = [](CpppDeclContext* body, const char* text) {
    CpppDeclBinding* binding = body->lookup(CpppIdent(text).entry(), false, true);
    return binding ? binding->kind : 0;
  };
  EXPECT_EQ(kindFrom(bodies[kDepth - 1], "m0"), 1);
  EXPECT_EQ(kindFrom(bodies[kDepth - 1], "m2500"), 4);
  EXPECT_EQ(kindFrom(bodies[2500], "m2500"), 4);
  EXPECT_EQ(kindFrom(bodies[2499], "m2500"), 0);
  EXPECT_EQ(kindFrom(bodies[kDepth - 1], "neverDeclared"), 0);
}

// A name no class binds, looked up in a derived class before the file
// declares it as a typedef: the base's body, entered again afterwards (a
// member defined outside its class), sees the typedef; a cached "not in
// the bases" answer must not stand for the base's whole lookup.
TEST_F(BaseChainTest, ABaseBodyEnteredLaterSeesALaterFileTypedef) {
  CpppDeclContext* base = classBody("B", nullptr);
  CpppDecl::leaveContext();
  classBody("D", "B");
  EXPECT_EQ(kindOf("T"), 0);
  CpppDecl::leaveContext();
  declareMember("T", true);
  CpppDeclBinding* binding = base->lookup(CpppIdent("T").entry(), false, true);
  ASSERT_TRUE(binding);
  EXPECT_EQ(binding->kind, 1);
}

// Two classes named as each other's base (the second through a forward
// declaration): a lookup through the bases ends, and finds what the file
// declares.
TEST_F(BaseChainTest, ACycleOfBasesEndsTheWalk) {
  classBody("Other", nullptr);
  declareMember("x");
  CpppDecl::leaveContext();
  declareMember("x", true);
  CpppDeclContext* a = classBody("A", "B");
  CpppDecl::leaveContext();
  CpppDeclContext* b = classBody("B", "A");
  CpppDecl::leaveContext();
  for (CpppDeclContext* body : {a, b}) {
    CpppDeclBinding* binding = body->lookup(CpppIdent("x").entry(), false, true);
    ASSERT_TRUE(binding);
    EXPECT_EQ(binding->kind, 1);
  }
  EXPECT_EQ(a->lookup(CpppIdent("y").entry(), false, true), nullptr);
}

// The lookup of a destructor name leaves a trace line: a note through the
// parse's sink, never the terminal. Other names leave none.
TEST_F(DeclContextTest, ALookupOfADestructorNameIsANoteOfTheParse) {
  std::ostringstream lines;
  CpppDiag diag(lines);
  cpppState().parseSink = CpppDiagSink(&diag);
  testing::internal::CaptureStdout();
  CpppDecl::lookupName(name("A"), false);
  EXPECT_EQ(lines.str(), "");
  cpppState().tokenPosition = CpppPosition("d.c", 4);
  auto* destructor = new CpppAst_DestructorName(name("A"));
  CpppDecl::lookupName(destructor, false);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  cpppState().parseSink = CpppDiagSink();
  EXPECT_EQ(lines.str(), "d.c:4: note : ~ destructor\n");
  ASSERT_EQ(cpppState().messages.size(), 1u);
  EXPECT_EQ(cpppState().messages[0].kind, 0);
  EXPECT_FALSE(cpppState().translationError);
  EXPECT_EQ(destructor->declScope, CpppDecl::currentDeclContext());
}

TEST_F(DeclContextTest, LeavingAMemberBodyEnteredByItsQualifiedNameReturnsToTheOuterContext) {
  CpppDeclContext* file = CpppDecl::currentDeclContext();
  CpppDecl::enterNewContext(5);
  CpppDeclContext* classBody = CpppDecl::currentDeclContext();
  CpppDecl::leaveContext();
  auto* member = new CpppAst_SimpleName(CpppIdent("f"));
  member->declScope = classBody;
  CpppDecl::enterNameContext(member);
  EXPECT_EQ(CpppDecl::currentDeclContext(), classBody);
  CpppDecl::enterNewContext(4);
  CpppDecl::leaveContext();
  EXPECT_EQ(CpppDecl::currentDeclContext(), file);
}

// The contexts, bindings and pairs of a parse are dropped when it ends, not
// at the next parse: the semantic pass never reads them. The tree stays,
// and the next parse classifies its names afresh.
TEST_F(ParserTest, AParseLeavesNoDeclarationContextsBehind) {
  ParseOutcome first = parseSource("typedef int T;\nclass K { public: int m; };\nvoid f(T a) { K k; k.m = a; }\n");
  ASSERT_EQ(first.result, 0) << first.messages;
  EXPECT_EQ(CpppDecl::pairCount(), 0u);
  EXPECT_NE(first.dump.find("ClassDef"), std::string::npos);
  ParseOutcome second = parseSource("int T;\nvoid g() { T = 2; }\n");
  EXPECT_EQ(second.result, 0) << second.messages;
  EXPECT_EQ(CpppDecl::pairCount(), 0u);
}

}  // namespace

namespace {

TEST_F(TokenBufferTest, ANegativeRecordIndexIsAFaultThatAbandonsDelivery) {
  open("int x;");
  buffer.retag(-3, CpppTok::Int);
  EXPECT_EQ(buffer.fault(), "negative token record index");
  EXPECT_EQ(buffer.nextToken(value), -2);
  open("int x;");
  EXPECT_EQ(buffer.fault(), "");
  EXPECT_EQ(buffer.nextToken(value), CpppTok::Int);
}

// A batch of edits lands as the same edits one at a time from the highest
// offset down would (equal offsets in the order given), and the re-code
// index follows: reopen after the batch turns the re-coded names back.
TEST_F(TokenBufferTest, ABatchOfEditsMatchesTheEditsOneAtATime) {
  const std::vector<std::vector<CpppTokenEdit>> batches = {
      {{0, CpppTok::DeclaratorMarker, true}, {2, CpppTok::AbstractDeclMarker, true}},
      {{2, CpppTok::ConstructorName, false}, {2, CpppTok::DeclaratorMarker, true}},
      {{1, CpppTok::DeclaratorMarker, true}, {1, CpppTok::ConstructorName, false}},
      {{3, CpppTok::InitializerParen, false}, {0, CpppTok::TypeName, false}, {3, CpppTok::DeclaratorMarker, true}},
  };
  for (const auto& batch : batches) {
    auto codes = [this](int n) {
      std::string line;
      for (int k = 0; k < n; ++k) line += std::to_string(buffer.peek(k)) + " ";
      return line;
    };
    open("a b c ( d ) e");
    std::vector<std::size_t> order(batch.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&batch](std::size_t x, std::size_t y) { return batch[x].offset > batch[y].offset; });
    for (std::size_t i : order)
      batch[i].insert ? static_cast<void>(buffer.insert(batch[i].offset, batch[i].code))
                      : buffer.retag(batch[i].offset, batch[i].code);
    std::string oneAtATime = codes(10);
    buffer.reopen();
    std::string reopenedOneAtATime = codes(10);
    open("a b c ( d ) e");
    buffer.applyEdits(batch);
    EXPECT_EQ(codes(10), oneAtATime);
    buffer.reopen();
    EXPECT_EQ(codes(10), reopenedOneAtATime);
  }
}

// A batch of edits against a plain model of the records: each edit applied
// alone, from the highest offset down (equal offsets in the order given),
// to the codes and values read before the batch. Tokens delivered first
// give the buffer room before the read index, which a batch near the read
// index uses instead of moving the records after it; both ways must land
// every record where the model has it, those after the last edit included.
TEST_F(TokenBufferTest, ABatchOfEditsLandsAsTheModelSaysWithOrWithoutDeliveredRoom) {
  struct Batch {
    const char* prefix;  // delivered before the batch
    std::vector<CpppTokenEdit> edits;
  };
  const std::vector<Batch> batches = {
      {"", {{0, CpppTok::DeclaratorMarker, true}, {2, CpppTok::AbstractDeclMarker, true}}},
      {"; ; ; ", {{0, CpppTok::DeclaratorMarker, true}, {2, CpppTok::AbstractDeclMarker, true}}},
      {"; ; ; ", {{1, CpppTok::DeclaratorMarker, true}, {1, CpppTok::QualTypeMarker, true}, {1, CpppTok::ConstructorName, false}}},
      {"; ", {{0, CpppTok::DeclaratorMarker, true}, {1, CpppTok::AbstractDeclMarker, true}}},  // more markers than room
      {"; ; ; ; ; ; ", {{4, CpppTok::InitializerParen, false}, {0, CpppTok::TypeName, false}, {4, CpppTok::DeclaratorMarker, true}}},
      {"; ; ; ; ; ; ", {{12, CpppTok::DeclaratorMarker, true}}},  // past what was scanned: the tail
  };
  const int kRead = 16;
  for (const Batch& batch : batches) {
    SCOPED_TRACE(std::string(batch.prefix) + " / " + std::to_string(batch.edits.size()) + " edits");
    open(std::string(batch.prefix) + "a b c ( d ) e f g h i j k l m n o p");
    while (buffer.peek(0) == ';') buffer.nextToken(value);
    std::vector<std::pair<int32_t, CpppAst*>> model;
    for (int k = 0; k < kRead; ++k) {
      CpppParseValue v;
      int32_t code = buffer.peek(k, &v);
      model.push_back({code, v.node});
    }
    std::vector<std::size_t> order(batch.edits.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&batch](std::size_t x, std::size_t y) {
      return batch.edits[x].offset > batch.edits[y].offset;
    });
    for (std::size_t i : order) {
      const CpppTokenEdit& edit = batch.edits[i];
      auto at = model.begin() + edit.offset;
      if (edit.insert)
        model.insert(at, {edit.code, at->second});
      else
        at->first = edit.code;
    }
    int32_t countBefore = buffer.count() - buffer.readIndex();
    int inserts = 0;
    for (const CpppTokenEdit& edit : batch.edits) inserts += edit.insert ? 1 : 0;
    buffer.applyEdits(batch.edits);
    EXPECT_EQ(buffer.count() - buffer.readIndex(), countBefore + inserts);
    for (int k = 0; k < kRead; ++k) {
      CpppParseValue v;
      EXPECT_EQ(buffer.peek(k, &v), model[static_cast<std::size_t>(k)].first) << "offset " << k;
      EXPECT_EQ(v.node, model[static_cast<std::size_t>(k)].second) << "offset " << k;
    }
  }
}

// A declaration far longer than a block of records, scanned ahead whole (a
// constant table), keeps every record where it was through an insertion in
// its middle, which moves the records after it across block boundaries.
TEST_F(TokenBufferTest, ALongDeclarationScannedAheadWholeKeepsEveryRecord) {
  std::string text = "int t[] = {";
  for (int i = 0; i < 3000; ++i) text += std::to_string(i) + ", ";
  open(text + "0};");
  std::vector<std::pair<int32_t, CpppAst*>> model;
  for (int k = 0;; ++k) {
    CpppParseValue v;
    int32_t code = buffer.peek(k, &v);
    model.push_back({code, v.node});
    if (code <= 0) break;
  }
  ASSERT_GT(model.size(), 6000u);
  for (int32_t at : {3001, 1, 6000}) {
    buffer.insert(at, CpppTok::DeclaratorMarker);
    model.insert(model.begin() + at, {CpppTok::DeclaratorMarker, model[static_cast<std::size_t>(at)].second});
  }
  for (std::size_t k = 0; k < model.size(); ++k) {
    CpppParseValue v;
    ASSERT_EQ(buffer.peek(static_cast<int32_t>(k), &v), model[k].first) << "offset " << k;
    ASSERT_EQ(v.node, model[k].second) << "offset " << k;
  }
  int delivered = 0;
  while (buffer.nextToken(value) > 0) ++delivered;
  EXPECT_GE(delivered, static_cast<int>(model.size()) - 1);
}

// A class body of many members is scanned ahead in one piece (the file-scope
// lookahead passes it whole), and every member's lookahead then edits the
// buffer near the read index. Each member must reach the parser with its
// own markers, the last as the first.
TEST_F(TokenBufferTest, TenThousandMembersOfOneClassEachGetTheirMarkers) {
  using namespace CpppTok;
  struct Member {
    std::string (*text)(int i);
    std::vector<int> codes;  // as delivered
  };
  const Member kinds[] = {
      {[](int i) { return "int m" + std::to_string(i) + ";"; }, {Int, DeclaratorMarker, OtherName, ';'}},
      {[](int) { return std::string("A(int);"); }, {DeclaratorMarker, ConstructorName, '(', Int, ')', ';'}},
      {[](int i) { return "void f" + std::to_string(i) + "(int, char *);"; },
       {Void, DeclaratorMarker, OtherName, '(', Int, ',', Char, AbstractDeclMarker, '*', ')', ';'}},
  };
  const int kMembers = 10000;
  std::string source = "class A {\npublic:\n";
  std::vector<int> body;
  for (int i = 0; i < kMembers; ++i) {
    const Member& member = kinds[i % 3];
    source += member.text(i) + "\n";
    body.insert(body.end(), member.codes.begin(), member.codes.end());
  }
  source += "};\n";
  ParseOutcome outcome = parseSource(source);
  EXPECT_EQ(outcome.result, 0) << outcome.messages;
  // class A { public : ... } ; and the end
  ASSERT_EQ(outcome.codes.size(), body.size() + 9);
  std::vector<int> delivered(outcome.codes.begin() + 6, outcome.codes.end() - 3);
  ASSERT_EQ(delivered.size(), body.size());
  std::size_t firstWrong = 0;
  while (firstWrong < body.size() && delivered[firstWrong] == body[firstWrong]) ++firstWrong;
  EXPECT_EQ(firstWrong, body.size()) << "first difference at delivered token " << firstWrong;
}

// Adjacent string literals reach the parser as one literal, each piece
// decoded before the join ("\x4" "1" is two characters, not "\x41").
struct JoinCase {
  const char* name;
  const char* source;
  std::string text;  // the joined literal's decoded bytes
  int wide;
  int32_t after;      // the code delivered after the literal
  int64_t afterLine;  // and its line
};

const JoinCase kJoins[] = {
    {"OnOneLine", "\"abc\" \"def\" x", "abcdef", 0, CpppTok::OtherName, 1},
    {"AcrossLines", "\"a\"\n  \"b\"\n\"c\"\nx", "abc", 0, CpppTok::OtherName, 4},
    {"OverACommentAndALineMarker", "\"a\" /* c */\n# 40 \"other.h\"\n\"b\" ;", "ab", 0, ';', 40},
    {"WideWithWide", "L\"a\" L\"b\" ;", std::string("\0a\0b", 4), 1, ';', 1},  // two bytes a character
    {"EscapesDecodedBeforeTheJoin", "\"\\x4\" \"1\" ;", "\x04" "1", 0, ';', 1},
    {"ACharacterLiteralIsNotJoined", "\"a\" 'b'", "a", 0, CpppTok::Character, 1},
    {"ALoneLiteralBeforeTheEnd", "\"a\"", "a", 0, 0, 1},
};

class StringJoin : public TokenBufferTest, public ::testing::WithParamInterface<JoinCase> {};

TEST_P(StringJoin, DeliversOneLiteral) {
  const JoinCase& c = GetParam();
  open(std::string("# 1 \"join.c\"\n") + c.source);
  ASSERT_EQ(buffer.nextToken(value), CpppTok::String) << c.source;
  auto* literal = dynamic_cast<CpppAst_String*>(value.node);
  ASSERT_NE(literal, nullptr);
  EXPECT_EQ(literal->text, c.text);
  EXPECT_EQ(literal->wide, c.wide);
  EXPECT_EQ(literal->beginPosition().line(), 1);
  EXPECT_EQ(buffer.nextToken(value), c.after);
  EXPECT_EQ(buffer.tokenPosition().line(), c.afterLine);
}

INSTANTIATE_TEST_SUITE_P(Adjacent, StringJoin, ::testing::ValuesIn(kJoins),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
