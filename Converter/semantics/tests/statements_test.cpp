// The statement lowering on parsed functions: the four forms of placing a
// frame's temporaries around a statement (with the temporaries put into the
// frame by a stand-in expression, since the expressions that make them, the
// class-valued calls, come with the calls), the continue of the while and do
// statement forms, the destruction and leading-statement lists of nested
// blocks (with hand-made destruction statements standing for the objects'
// destructor calls), the rewriting of a return for an inline expansion, and
// the conditional with temporaries in its values.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "Converter/frontend/Parser.h"
#include "Converter/semantics/Expressions.h"
#include "Converter/semantics/Statements.h"
#include "Converter/semantics/tests/SemFixture.h"

namespace {

// Test double of an expression that needs temporaries: resolving it puts
// what the test asks for into the current frame (its sons, which the
// collection replaces by temporaries, and extra statements) and types it int.
class FrameFiller : public CpppAst_Expr {
 public:
  FrameFiller() { kindName = "FrameFiller"; }
  CpppAst* semExprResolve(CpppResolveRequest& request) override {
    for (int32_t i = 0; i < sonCount(); ++i) request.context->temporaries.append(son(i));
    for (CpppAst* statement : statements) request.context->temporaries.append(statement);
    setType(CpppTypes::intType);
    return this;
  }
  std::vector<CpppAst*> statements;
};

// Test double of a declaration that constructs an object: its pre-action
// records a hand-made destruction statement as registerDestruction does, and
// optionally a leading statement of the block.
class DestructionProbe : public CpppAst_Stmt {
 public:
  DestructionProbe(int32_t label, bool leading) : label_(label), leading_(leading) { kindName = "DestructionProbe"; }
  void semPreAction(CpppSemContext& context) override {
    auto* destruction = new CpppAst_ExprStmt(new CpppAst_Integer(label_));
    context.blockDestructions.append(destruction);
    context.liveDestructions.append(destruction);
    if (leading_) context.leadingStatements.append(new CpppAst_ExprStmt(new CpppAst_Integer(100 + label_)));
  }
  void semPostAction(CpppSemContext&) override {}

 private:
  int32_t label_;
  bool leading_;
};

// A typed expression standing for a value of the given type.
CpppAst* valueOf(CpppTypeInfo* type, int32_t label) {
  auto* node = new CpppAst_Integer(label);
  node->setType(type);
  return node;
}

// Makers of the stand-in: one that needs temporaries for values of these
// types (labelled in order from `first`), one whose set-up is a statement.
using Maker = std::function<CpppAst*()>;
Maker needingTemporaries(std::vector<CpppTypeInfo*> types, int32_t first) {
  return [types, first] {
    auto* filler = new FrameFiller();
    int32_t label = first;
    for (CpppTypeInfo* type : types) filler->addSon(valueOf(type, label++));
    return filler;
  };
}
Maker withStatementSetUp(int32_t label) {
  return [label] {
    auto* filler = new FrameFiller();
    filler->statements.push_back(new CpppAst_ExprStmt(valueOf(CpppTypes::intType, label)));
    return filler;
  };
}

bool skipped(CpppAst* node) {
  return node == EMPTY || node->asScope() || node->asTypeInfo() || node->asObjectInfo() ||
         node->kindName == std::string_view("OperatorName");
}

// The statement and expression kinds below node, as Kind(sons...): names
// with their identifier, literals with their value; scopes, types, objects
// and operator names left out.
std::string shape(CpppAst* root) {
  std::ostringstream out;
  struct Item {
    CpppAst* node;
    bool close;
  };
  std::vector<Item> work{{root, false}};
  bool first = true;
  while (!work.empty()) {
    Item item = work.back();
    work.pop_back();
    if (item.close) {
      out << ')';
      continue;
    }
    if (!first) out << ' ';
    first = false;
    CpppAst* node = item.node;
    out << node->kindName;
    if (auto* name = dynamic_cast<CpppAst_SimpleName*>(node)) out << ':' << name->identifier.text();
    if (auto* literal = dynamic_cast<CpppAst_Integer*>(node)) out << ':' << literal->value;
    std::vector<CpppAst*> sons;
    if (!dynamic_cast<CpppAst_SimpleName*>(node))
      for (int32_t i = 0; i < node->sonCount(); ++i)
        if (!skipped(node->son(i))) sons.push_back(node->son(i));
    if (sons.empty()) continue;
    out << '(';
    work.push_back({nullptr, true});
    for (auto it = sons.rbegin(); it != sons.rend(); ++it) work.push_back({*it, false});
    first = true;
  }
  return out.str();
}

class Statements : public SemTest {
 protected:
  void TearDown() override {
    holder.releaseTree();
    SemTest::TearDown();
  }

  // Parses the source; each name "probe" becomes the node the maker gives.
  void parse(const std::string& source, const std::function<CpppAst*()>& probe = nullptr) {
    ASSERT_EQ(CpppParser::parseText(holder, CpppDiagSink(diag), source, "statements.c"), 0) << lines.str();
    ASSERT_FALSE(CpppParser::hasErrors(&holder)) << lines.str();
    replaceNames("probe", probe);
  }
  // Replaces every SimpleName of that identifier.
  void replaceNames(const char* identifier, const std::function<CpppAst*()>& make) {
    if (!make) return;
    std::vector<CpppAst*> work{holder.root};
    while (!work.empty()) {
      CpppAst* node = work.back();
      work.pop_back();
      for (int32_t i = 0; i < node->sonCount(); ++i) {
        CpppAst* son = node->son(i);
        if (son == EMPTY || son->permanent) continue;
        if (son->kindName == std::string_view("SimpleName") && std::string_view(son->getIdentifier().text()) == identifier) {
          node->setSon(i, make());
          CpppAst::deleteNode(son);
          continue;
        }
        work.push_back(son);
      }
    }
  }
  // Replaces every statement "name;" by the node the maker gives.
  void replaceStatements(const char* identifier, const std::function<CpppAst*()>& make) {
    std::vector<CpppAst*> work{holder.root};
    while (!work.empty()) {
      CpppAst* node = work.back();
      work.pop_back();
      for (int32_t i = 0; i < node->sonCount(); ++i) {
        CpppAst* son = node->son(i);
        if (son == EMPTY || son->permanent) continue;
        if (son->kindName == std::string_view("ExprStmt") &&
            son->son(0)->kindName == std::string_view("SimpleName") &&
            std::string_view(son->son(0)->getIdentifier().text()) == identifier) {
          node->setSon(i, make());
          CpppAst::deleteNode(son);
          continue;
        }
        work.push_back(son);
      }
    }
  }
  void pass() {
    lines.str("");
    holder.semanticPass(CpppDiagSink(diag), false);
  }
  // The shape of the first function's body statements.
  std::string body() {
    // The member-pointer record's definitions head every unit.
    CpppAst* list = holder.root->son(0);
    int32_t first = 0;
    while (first + 1 < list->sonCount() && CpppExpressions::isPointerToMemberRecordNode(list->son(first))) ++first;
    CpppAst* definition = list->son(first);
    return shape(definition->son(2)->son(0));
  }

  // A class whose scope has a destructor.
  CpppTypeInfo* classWithDestructor() {
    CpppAst_Type_Class* cls = classType("Res", context->currentScope);
    cls->classScope()->registers().destructorObject = function(cls->classScope(), "destructorRes", fn(CpppTypes::voidType));
    return cls;
  }

  CpppParser holder;
};

// ---------------------------------------------------------------- the default and if forms

TEST_F(Statements, AStatementWithoutTemporariesIsLeftAsItIs) {
  parse("void f(int a) { a; if (a) a; while (a) a--; }\n");
  pass();
  EXPECT_EQ(lines.str(), "");
  EXPECT_EQ(body(),
            "StmtList(ExprStmt(SimpleName:a) IfStmt(TestExpr(Boolean(SimpleName:a)) CmpdStmt(StmtList(ExprStmt(SimpleName:a)))) "
            "WhileStmt(TestExpr(Boolean(SimpleName:a)) ExprStmt(BinaryExpr(SimpleName:a Integer:0))))");
}

TEST_F(Statements, TheDefaultFormPutsDeclarationsSetUpTheStatementAndCleanUpInABlock) {
  CpppTypeInfo* res = classWithDestructor();
  parse("void f() { probe; }\n", needingTemporaries({CpppTypes::intType, res}, 1));
  pass();
  EXPECT_EQ(body(),
            "StmtList(BlockStmt(CmpdStmt(StmtList(DeclStmt DeclStmt "
            "ExprStmt(BinaryExpr(SimpleName:_3temp_0 Integer:1)) ExprStmt(BinaryExpr(SimpleName:_3temp_1 Integer:2)) "
            "ExprStmt(FrameFiller(SimpleName:_3temp_0 SimpleName:_3temp_1)) "
            "ExprStmt(CallExpr(SimpleName:destructorRes ExprList(AddrExpr(SimpleName:_3temp_1))))))))");
}

TEST_F(Statements, TheIfFormPutsExpressionSetUpIntoTheConditionAndCleanUpAfterTheWholeIf) {
  CpppTypeInfo* res = classWithDestructor();
  parse("void f(int a) { if (probe) a = 1; else a = 2; }\n", needingTemporaries({res}, 7));
  pass();
  EXPECT_EQ(body(),
            "StmtList(CmpdStmt(StmtList(DeclStmt "
            "IfElseStmt(TestExpr(CommaExpr(BinaryExpr(SimpleName:_3temp_0 Integer:7) "
            "Boolean(FrameFiller(SimpleName:_3temp_0)))) "
            "CmpdStmt(StmtList(ExprStmt(BinaryExpr(SimpleName:a Integer:1)))) "
            "CmpdStmt(StmtList(ExprStmt(BinaryExpr(SimpleName:a Integer:2))))) "
            "ExprStmt(CallExpr(SimpleName:destructorRes ExprList(AddrExpr(SimpleName:_3temp_0)))))))");
}

TEST_F(Statements, TheIfFormRunsStatementSetUpBeforeTheIf) {
  parse("void f(int a) { if (probe) a = 1; }\n", withStatementSetUp(9));
  pass();
  EXPECT_EQ(body(),
            "StmtList(CmpdStmt(StmtList(ExprStmt(Integer:9) "
            "IfStmt(TestExpr(Boolean(FrameFiller)) CmpdStmt(StmtList(ExprStmt(BinaryExpr(SimpleName:a Integer:1))))))))");
}

// Several expression set-ups run in the order they were made.
TEST_F(Statements, ExpressionSetUpRunsInTheOrderOfCreation) {
  parse("void f(int a) { if (probe) a = 1; }\n", needingTemporaries({CpppTypes::intType, CpppTypes::intType}, 1));
  pass();
  EXPECT_NE(body().find("TestExpr(CommaExpr(CommaExpr(BinaryExpr(SimpleName:_3temp_0 Integer:1) "
                        "BinaryExpr(SimpleName:_3temp_1 Integer:2)) Boolean"),
            std::string::npos)
      << body();
}

// ---------------------------------------------------------------- the while and do forms

TEST_F(Statements, TheWhileExpressionFormReevaluatesSetUpFlagAndCleanUpInTheTest) {
  CpppTypeInfo* res = classWithDestructor();
  parse("void f(int a) { while (probe) a--; }\n", needingTemporaries({res}, 3));
  pass();
  EXPECT_EQ(body(),
            "StmtList(CmpdStmt(StmtList(DeclStmt DeclStmt "
            "WhileStmt(TestExpr(CommaExpr(CommaExpr(CommaExpr(BinaryExpr(SimpleName:_3temp_0 Integer:3) "
            "BinaryExpr(SimpleName:_3temp_1 Boolean(FrameFiller(SimpleName:_3temp_0)))) "
            "CallExpr(SimpleName:destructorRes ExprList(AddrExpr(SimpleName:_3temp_0)))) SimpleName:_3temp_1)) "
            "ExprStmt(BinaryExpr(SimpleName:a Integer:0))))))");
}

TEST_F(Statements, TheWhileStatementFormSendsContinueToTheRetest) {
  parse("void f(int a) { while (probe) { if (a) continue; a--; } }\n", withStatementSetUp(4));
  pass();
  // goto L; do { body; L: { set-up; V = test; } } while (V); the continue
  // is a goto L, so the test runs again before the next round.
  EXPECT_EQ(body(),
            "StmtList(CmpdStmt(StmtList(DeclStmt GotoStmt(SimpleName:_5temp_1) "
            "DoStmt(CmpdStmt(StmtList(CmpdStmt(StmtList("
            "IfStmt(TestExpr(Boolean(SimpleName:a)) CmpdStmt(StmtList(GotoStmt(SimpleName:_5temp_1)))) "
            "ExprStmt(BinaryExpr(SimpleName:a Integer:0)))) "
            "LabelStmt(SimpleName:_5temp_1 BlockStmt(CmpdStmt(StmtList(ExprStmt(Integer:4) "
            "ExprStmt(BinaryExpr(SimpleName:_3temp_0 Boolean(FrameFiller))))))))) "
            "TestExpr(SimpleName:_3temp_0)))))");
  EXPECT_EQ(lines.str(), "");
}

TEST_F(Statements, TheDoStatementFormLabelsTheRetestOnlyForAContinue) {
  struct Case {
    const char* source;
    const char* shape;
  };
  const Case cases[] = {
      {"void f(int a) { do { if (a) continue; a--; } while (probe); }\n",
       "StmtList(CmpdStmt(StmtList(DeclStmt DoStmt(CmpdStmt(StmtList(CmpdStmt(StmtList("
       "IfStmt(TestExpr(Boolean(SimpleName:a)) CmpdStmt(StmtList(GotoStmt(SimpleName:_5temp_1)))) "
       "ExprStmt(BinaryExpr(SimpleName:a Integer:0)))) "
       "LabelStmt(SimpleName:_5temp_1 BlockStmt(CmpdStmt(StmtList(ExprStmt(Integer:4) "
       "ExprStmt(BinaryExpr(SimpleName:_3temp_0 Boolean(FrameFiller))))))))) TestExpr(SimpleName:_3temp_0)))))"},
      {"void f(int a) { do { a--; } while (probe); }\n",
       "StmtList(CmpdStmt(StmtList(DeclStmt DoStmt(CmpdStmt(StmtList(CmpdStmt(StmtList("
       "ExprStmt(BinaryExpr(SimpleName:a Integer:0)))) "
       "BlockStmt(CmpdStmt(StmtList(ExprStmt(Integer:4) "
       "ExprStmt(BinaryExpr(SimpleName:_3temp_0 Boolean(FrameFiller)))))))) TestExpr(SimpleName:_3temp_0)))))"},
  };
  for (const Case& c : cases) {
    holder.releaseTree();
    CpppSemantics::endTranslationUnit();
    context = new CpppSemContext(CpppDiagSink(diag));
    parse(c.source, withStatementSetUp(4));
    pass();
    EXPECT_EQ(body(), c.shape) << c.source;
  }
}

TEST_F(Statements, AForContinueGoesToTheStepAlsoInTheStatementForm) {
  parse("void f(int a) { for (; probe; a++) { if (a) continue; } }\n", withStatementSetUp(5));
  pass();
  std::string shaped = body();
  // The continue goes to the label of the step, inside the loop body.
  EXPECT_NE(shaped.find("CmpdStmt(StmtList(GotoStmt(SimpleName:_5temp_0)))"), std::string::npos) << shaped;
  EXPECT_NE(shaped.find("LabelStmt(SimpleName:_5temp_0 ExprStmt(BinaryExpr(SimpleName:a Integer:0)))"),
            std::string::npos)
      << shaped;
  EXPECT_EQ(lines.str(), "");
}

// ---------------------------------------------------------------- destruction and leading lists

TEST_F(Statements, NestedBlocksDestroyTheirObjectsInReverseAndAReturnDestroysEveryLiveOne) {
  parse("void f(int a) { d1; d2; { d3; if (a) return; } d4; }\n");
  int32_t label = 0;
  for (const char* name : {"d1", "d2", "d3", "d4"}) {
    ++label;
    replaceStatements(name, [&] { return new DestructionProbe(label, label == 3); });
  }
  pass();
  EXPECT_EQ(body(),
            "StmtList(DestructionProbe DestructionProbe "
            "CmpdStmt(StmtList(ExprStmt(Integer:103) DestructionProbe "
            "IfStmt(TestExpr(Boolean(SimpleName:a)) CmpdStmt(StmtList(ReturnStmt(EmptyExpr StmtList("
            "ExprStmt(Integer:3) ExprStmt(Integer:2) ExprStmt(Integer:1)))))) "
            "StmtList(ExprStmt(Integer:3)))) "
            "DestructionProbe StmtList(ExprStmt(Integer:4) ExprStmt(Integer:2) ExprStmt(Integer:1)))");
}

// ---------------------------------------------------------------- returns for inline expansion

TEST_F(Statements, AReturnLoweredForInlineDeliversItsValueAndJumpsToTheEnd) {
  CpppScope* block = scope(context->currentScope, kScopeBlock);
  context->currentScope = block;
  CpppObjectInfo* target = variable(block, "result", CpppTypes::intType);
  auto* ret = new CpppAst_ReturnStmt(valueOf(CpppTypes::intType, 6));
  auto* targetName = new CpppAst_SimpleName(target->identifier);
  targetName->setRefObject(target);
  targetName->setType(CpppTypes::intType);
  auto* end = new CpppAst_SimpleName(CpppIdent("_5temp_9"));
  ret->lowerForInline(*context, targetName, end);
  EXPECT_EQ(ret->inlined, 1);
  EXPECT_EQ(shape(ret),
            "ReturnStmt(Integer:6 StmtList(ExprStmt(BinaryExpr(SimpleName:result Integer:6))) GotoStmt(SimpleName:_5temp_9))");
  EXPECT_EQ(context->temporaryDepth, 0);

  // Without a value: the empty expression, and no goto without an end label.
  auto* plain = new CpppAst_ReturnStmt(CpppSpec::emptyExpr);
  plain->lowerForInline(*context, EMPTY, EMPTY);
  EXPECT_EQ(plain->sonCount(), 2);
  EXPECT_EQ(plain->son(1), CpppSpec::emptyExpr);
  EXPECT_EQ(plain->inlined, 1);
  CpppAst::deleteNode(ret);
  CpppAst::deleteNode(plain);
  CpppAst::deleteNode(end);
}

// ---------------------------------------------------------------- the conditional

TEST_F(Statements, AConditionalValueWithTemporariesDestroysThemInReverseBeforeYieldingTheResult) {
  CpppTypeInfo* res = classWithDestructor();
  parse("void f(int c, int x) { x = c ? probe : 1; }\n", needingTemporaries({res, res}, 1));
  pass();
  std::string shaped = body();
  // (set-up 1, set-up 2, result = value, destroy 2, destroy 1, result)
  EXPECT_NE(shaped.find("CommaExpr(CommaExpr(CommaExpr(CommaExpr(CommaExpr("
                        "BinaryExpr(SimpleName:_3temp_0 Integer:1) BinaryExpr(SimpleName:_3temp_1 Integer:2)) "
                        "BinaryExpr(SimpleName:_3temp_2 FrameFiller(SimpleName:_3temp_0 SimpleName:_3temp_1))) "
                        "CallExpr(SimpleName:destructorRes ExprList(AddrExpr(SimpleName:_3temp_1)))) "
                        "CallExpr(SimpleName:destructorRes ExprList(AddrExpr(SimpleName:_3temp_0)))) "
                        "SimpleName:_3temp_2) Integer:1"),
            std::string::npos)
      << shaped;
  // The three temporaries are declared by the statement.
  EXPECT_EQ(countOf(shaped, "DeclStmt"), 3) << shaped;
  EXPECT_EQ(lines.str(), "");
}

TEST_F(Statements, AConditionalWithStatementSetUpBecomesAnIfElseBeforeTheStatement) {
  parse("void f(int c, int x) { x = c ? probe : 1; }\n", withStatementSetUp(8));
  pass();
  EXPECT_EQ(body(),
            "StmtList(BlockStmt(CmpdStmt(StmtList(StmtList(DeclStmt "
            "IfElseStmt(TestExpr(Boolean(SimpleName:c)) "
            "CmpdStmt(StmtList(ExprStmt(Integer:8) ExprStmt(BinaryExpr(SimpleName:_3temp_0 FrameFiller)))) "
            "CmpdStmt(StmtList(ExprStmt(BinaryExpr(SimpleName:_3temp_0 Integer:1)))))) "
            "ExprStmt(BinaryExpr(SimpleName:x SimpleName:_3temp_0))))))");
}

}  // namespace
