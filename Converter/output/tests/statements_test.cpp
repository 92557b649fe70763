// The C text of statements on hand-built trees: the statement list's two
// passes, labels in the declaration pass, the statement templates, blocks
// on one line, function bodies, returns, and trees deeper than any stack.
//
// The declarations inside these trees are probes (a test double for the
// declaration writer, whose own tests hold its text): each writes its name
// and the statement mode it was written in, which is what the passes decide.
#include <gtest/gtest.h>

#include "Converter/frontend/Frontend.h"
#include "Converter/frontend/Specifiers.h"
#include "Converter/output/CWriter.h"
#include "Converter/output/tests/WriterTest.h"

namespace {

// A declaration that writes "name@mode".
class DeclProbe : public CpppAst_ObjDecl {
 public:
  explicit DeclProbe(const char* n) : name(n) {}
  void cOutputNode(CpppOutput& out) override { out.writeText(name + "@" + std::to_string(out.statementMode)); }
  std::string name;
};

// A statement that writes "name;" on its own source line.
class StmtProbe : public CpppAst_ExprStmt {
 public:
  explicit StmtProbe(const char* n) : name(n) {}
  void cOutputNode(CpppOutput& out) override {
    out.writeTemplate("%e", this);
    out.writeText(name + ";");
  }
  std::string name;
};

CpppAst* decl(const char* name) { return new CpppAst_DeclStmt(new DeclProbe(name)); }
CpppAst* stmt(const char* name) { return new StmtProbe(name); }
CpppAst* stmt(const char* name, int64_t line) {
  CpppAst* s = stmt(name);
  s->setPosition(CpppPosition("s.cpp", line));
  return s;
}
CpppAst* integer(int32_t value) { return new CpppAst_Integer(value); }
CpppAst* label(const char* name) { return new CpppAst_SimpleName(CpppIdent(name)); }

class StatementsTest : public WriterTest {};

TEST_F(StatementsTest, AStatementListWritesItsDeclarationsFirstAndTheirInitialisationsInPlace) {
  struct Case {
    const char* name;
    CpppAst* (*make)();
    const char* expected;
  } cases[] = {
      {"declarations between statements",
       [] { return (CpppAst*)new CpppAst_StmtList(stmt("a"), decl("i"), stmt("b"), decl("j")); },
       "i@1j@1a;i@2b;j@2"},
      {"behind a case label",
       [] { return (CpppAst*)new CpppAst_StmtList(new CpppAst_CaseStmt(integer(1), decl("k")), stmt("x")); },
       "k@1case (1) : k@2x;"},
      {"behind a chain of labels",
       [] {
         return (CpppAst*)new CpppAst_StmtList(new CpppAst_DefaultStmt(new CpppAst_LabelStmt(
             label("L"), new CpppAst_CaseStmt(integer(2), decl("m")))));
       },
       "m@1default : L:case (2) : m@2"},
      {"behind a goto label, its initialisation in place",
       [] { return (CpppAst*)new CpppAst_StmtList(stmt("a"), new CpppAst_LabelStmt(label("L"), decl("d")), stmt("b")); },
       "d@1a;L:d@2b;"},
      {"in the init of a labelled for",
       [] {
         return (CpppAst*)new CpppAst_StmtList(new CpppAst_LabelStmt(
             label("L"), new CpppAst_ForStmt(decl("n"), new CpppAst_TestExpr(integer(1)),
                                             new CpppAst_ExprList(integer(2)), stmt("body"))));
       },
       "n@1L:for( n@0 (1); 2 ) body;"},
      {"a label before an expression hoists nothing",
       [] { return (CpppAst*)new CpppAst_StmtList(new CpppAst_LabelStmt(label("L"), stmt("e"))); }, "L:e;"},
      {"an empty declaration", [] { return (CpppAst*)new CpppAst_StmtList(new CpppAst_DeclStmt()); }, ";"},
  };
  for (const Case& c : cases) EXPECT_EQ(write(c.make()), c.expected) << c.name;
}

// A declaration on a source line that, in the declaration pass, catches up
// to its line and writes its name, as a variable does.
class LineDeclProbe : public CpppAst_ObjDecl {
 public:
  explicit LineDeclProbe(const char* n) : name(n) {}
  void cOutputNode(CpppOutput& out) override {
    if (out.statementMode != kStatementDeclarations) return;
    out.catchUp(this, false);
    out.writeText(name);
  }
  std::string name;
};

CpppAst* declAt(const char* name, int64_t line) {
  auto* probe = new LineDeclProbe(name);
  probe->setPosition(CpppPosition("s.cpp", line));
  return new CpppAst_DeclStmt(probe);
}

// The declarations that lead a list stand on their lines; one after a
// statement stays on the line the writer is on, so that the statements
// before it keep their own lines.
TEST_F(StatementsTest, OnlyTheLeadingDeclarationsOfAListCatchUpToTheirLines) {
  CpppOutput out;
  out.mainFile = "s.cpp";
  out.currentPosition = CpppPosition("s.cpp", 1);
  out.writeNode(new CpppAst_StmtList(declAt("a", 2), declAt("b", 3), stmt("x", 4), declAt("c", 6), stmt("y", 5)));
  EXPECT_EQ(out.text(), "\na\nbc\nx;\ny;");
}

TEST_F(StatementsTest, DeclarationListsWriteEverySonAsADeclarationList) {
  EXPECT_EQ(write(new CpppAst_DeclList(new DeclProbe("a"), new DeclProbe("b"))), "a@3b@3");
  // A declaration statement keeps the mode it began in for all its sons.
  auto* both = new CpppAst_DeclStmt(new DeclProbe("x"));
  both->addSon(new DeclProbe("y"));
  auto* list = new CpppAst_StmtList(both);
  EXPECT_EQ(write(list), "x@1y@1x@2y@2");
}

TEST_F(StatementsTest, StatementTemplates) {
  cpppOutputState().options.strip = true;  // every "%n" ends a line
  struct Case {
    const char* name;
    CpppAst* (*make)();
    const char* expected;
  } cases[] = {
      {"compound", [] { return (CpppAst*)new CpppAst_CmpdStmt(new CpppAst_StmtList(stmt("a"))); },
       "{\n    a;}\n"},
      {"while", [] { return (CpppAst*)new CpppAst_WhileStmt(new CpppAst_TestExpr(integer(1)), stmt("a")); },
       "while( (1) ) a;"},
      {"do", [] { return (CpppAst*)new CpppAst_DoStmt(stmt("a"), new CpppAst_TestExpr(integer(0))); },
       "do a; while((0));\n"},
      {"if", [] { return (CpppAst*)new CpppAst_IfStmt(new CpppAst_TestExpr(integer(1)), stmt("a")); },
       "if ((1)) \n    a;"},
      {"if else",
       [] { return (CpppAst*)new CpppAst_IfElseStmt(new CpppAst_TestExpr(integer(1)), stmt("a"), stmt("b")); },
       "if ((1)) \n    a;else\n    b;"},
      {"switch",
       [] {
         return (CpppAst*)new CpppAst_SwitchStmt(new CpppAst_SwitchExpr(integer(3)),
                                                 new CpppAst_CaseStmt(integer(3), new CpppAst_BreakStmt()));
       },
       "switch((3))\ncase (3) : break;\n"},
      {"default", [] { return (CpppAst*)new CpppAst_DefaultStmt(new CpppAst_ContinueStmt()); },
       "default : continue;\n"},
      {"goto", [] { return (CpppAst*)new CpppAst_GotoStmt(label("out")); }, "goto out;\n"},
      {"label", [] { return (CpppAst*)new CpppAst_LabelStmt(label("out"), stmt("a")); }, "out:\n    a;\n"},
      {"expression", [] { return (CpppAst*)new CpppAst_ExprStmt(integer(4)); }, "4;\n"},
      {"empty test", [] { return (CpppAst*)new CpppAst_WhileStmt(new CpppAst_TestExpr(CpppSpec::emptyExpr), stmt("a")); },
       "while( ) a;"},
  };
  for (const Case& c : cases) EXPECT_EQ(write(c.make()), c.expected) << c.name;
}

// A writer standing on line 1 of s.cpp.
struct OnLine {
  OnLine() {
    cpppOutputState().generatedThreshold = 1000;
    out.mainFile = "s.cpp";
    out.currentPosition = CpppPosition("s.cpp", 1);
  }
  CpppOutput out;
};

TEST_F(StatementsTest, AGeneratedBlockStandsOnOneLine) {
  // Statements from another file: each is synchronised to its line.
  auto other = [](const char* name, int64_t line) {
    CpppAst* s = stmt(name);
    s->setPosition(CpppPosition("other.h", line));
    return s;
  };
  auto* loose = new CpppAst_StmtList(other("a", 2), other("b", 3));
  nodes.push_back(loose);
  OnLine plain;
  plain.out.indentLevel = 1;
  loose->cOutput(plain.out);
  EXPECT_EQ(plain.out.text(), "\n#line 2 \"other.h\" /0\n    a;\n    b;");

  // In a generated block: no synchronisation, no indentation, one line.
  auto* block = new CpppAst_BlockStmt(new CpppAst_StmtList(other("a", 2), other("b", 3)));
  nodes.push_back(block);
  OnLine one;
  one.out.indentLevel = 1;
  block->cOutput(one.out);
  EXPECT_EQ(one.out.text(), "    a;b;");
  EXPECT_FALSE(one.out.suppress);  // restored behind the block
  EXPECT_EQ(one.out.indentLevel, 1);
  // Catch-up still applies: a statement further down the same file.
  auto* later = new CpppAst_BlockStmt(new CpppAst_StmtList(stmt("c", 3)));
  nodes.push_back(later);
  OnLine caught;
  later->cOutput(caught.out);
  EXPECT_EQ(caught.out.text(), "\n\nc;");
  // With "-STRIP" the block is its statements.
  cpppOutputState().options.strip = true;
  OnLine stripped;
  block->cOutput(stripped.out);
  EXPECT_EQ(stripped.out.text(), "a;b;");
}

TEST_F(StatementsTest, AFunctionBodyClosesOnItsLastLine) {
  auto* body = new CpppAst_FctBody(new CpppAst_StmtList(stmt("a", 2)));
  body->setPosition(CpppPosition("s.cpp", 1));
  body->extendPosition(CpppPosition("s.cpp", 5));
  nodes.push_back(body);
  OnLine on;
  body->cOutput(on.out);
  EXPECT_EQ(on.out.text(), "{\n    a;\n\n\n}");
  EXPECT_EQ(on.out.indentLevel, 0);
}

// ---------------------------------------------------------------- returns

TEST_F(StatementsTest, ReturnForms) {
  struct Case {
    const char* name;
    CpppAst* (*make)();
    const char* expected;
  } cases[] = {
      {"void", [] { return (CpppAst*)new CpppAst_ReturnStmt(CpppSpec::emptyExpr); }, "return;"},
      {"direct value", [] { return (CpppAst*)new CpppAst_ReturnStmt(integer(3)); }, "return 3;"},
      {"plain",
       [] {
         auto* r = new CpppAst_ReturnStmt(integer(0));
         r->plainReturn = 1;
         return (CpppAst*)r;
       },
       "return 0;"},
      {"void with clean-up",
       [] {
         auto* r = new CpppAst_ReturnStmt(CpppSpec::emptyExpr);
         r->addSon(new CpppAst_StmtList(stmt("d1"), stmt("d2")));
         return (CpppAst*)r;
       },
       "d1;d2;return;"},
      {"inlined: its sons only",
       [] {
         auto* r = new CpppAst_ReturnStmt(stmt("v"));
         r->addSon(stmt("w"));
         r->inlined = 1;
         return (CpppAst*)r;
       },
       "v;w;"},
      {"through the return variable",
       [] {
         auto* r = new CpppAst_ReturnStmt(new CpppAst_CmpdStmt(new CpppAst_StmtList(decl("_Return_Var"))));
         r->returnDeclaration = r->son(0)->son(0)->son(0);
         r->addSon(new CpppAst_StmtList(stmt("cleanup")));
         return (CpppAst*)r;
       },
       "{_Return_Var@1_Return_Var@2cleanup;return _Return_Var;}"},
  };
  for (const Case& c : cases) EXPECT_EQ(write(c.make()), c.expected) << c.name;
}

TEST_F(StatementsTest, AReturnStaysOnItsLineAndRestoresTheLineState) {
  auto* r = new CpppAst_ReturnStmt(CpppSpec::emptyExpr);
  r->addSon(new CpppAst_StmtList(stmt("d", 3), stmt("e")));
  r->setPosition(CpppPosition("s.cpp", 3));
  nodes.push_back(r);
  OnLine on;
  on.out.indentLevel = 2;
  r->cOutput(on.out);
  EXPECT_EQ(on.out.text(), "\n\n        d;e;return;");  // the return and its clean-up on one line
  EXPECT_FALSE(on.out.suppress);
  EXPECT_EQ(on.out.indentLevel, 2);
}

// ---------------------------------------------------------------- the browse walk

}  // namespace

// The browse collector is the browse file's; the walk only passes it on.
class CpppBrowseCollector {
 public:
  std::string seen;
};

namespace {

// A statement that records its visit and walks on into its sons.
class BrowseProbe : public CpppAst_ExprStmt {
 public:
  explicit BrowseProbe(char n) : name(n) {}
  void collectBrowseInfo(CpppBrowseCollector& collector) override {
    collector.seen += name;
    CpppAst::collectBrowseInfo(collector);
  }
  char name;
};

TEST_F(StatementsTest, TheBrowseWalkVisitsInOrderAndSkipsSyntaxErrors) {
  auto* b = new BrowseProbe('b');
  b->addSon(new BrowseProbe('c'));
  auto* broken = new BrowseProbe('x');
  broken->addSon(new BrowseProbe('y'));
  auto* root = keep(new CpppAst_StmtList(new BrowseProbe('a'), b, broken, new BrowseProbe('d')));
  broken->error = true;
  CpppBrowseCollector collector;
  root->collectBrowse(collector);
  EXPECT_EQ(collector.seen, "abcd");
  // A chain deeper than any stack.
  CpppAst* chain = new BrowseProbe('z');
  for (int i = 0; i < 200000; ++i) {
    auto* link = new CpppAst_StmtList(chain);
    chain = link;
  }
  keep(chain);
  CpppBrowseCollector deep;
  chain->collectBrowse(deep);
  EXPECT_EQ(deep.seen, "z");
}

// ---------------------------------------------------------------- depth

TEST_F(StatementsTest, FiveThousandNestedBlocksAreWrittenWithoutDeepRecursion) {
  const int depth = 5000;
  CpppAst* inner = new CpppAst_StmtList(stmt("x"));
  for (int i = 0; i < depth; ++i) inner = new CpppAst_StmtList(new CpppAst_CmpdStmt(inner));
  std::string text = write(inner);
  EXPECT_EQ(text.size(), size_t(depth) * 2 + 2);
  EXPECT_EQ(text.substr(0, 4), "{{{{");
  EXPECT_EQ(text.substr(depth - 1, 4), "{x;}");
}

// Long lists: their sons are queued one at a time, and a run of sons that
// write nothing in a pass (statements in the declaration pass) is a loop,
// not a recursion.
TEST_F(StatementsTest, ListsOfTwoHundredThousandSonsAreWrittenInOrder) {
  const int sons = 200000;
  auto* statements = new CpppAst_StmtList(stmt("s"));
  auto* declarations = new CpppAst_DeclList(new DeclProbe("d"));
  for (int i = 1; i < sons; ++i) {
    statements->addSon(stmt(i + 1 == sons ? "t" : "s"));
    declarations->addSon(new DeclProbe(i + 1 == sons ? "e" : "d"));
  }
  auto* declarationInTheMiddle = new CpppAst_StmtList(stmt("a"));
  for (int i = 1; i < sons; ++i) declarationInTheMiddle->addSon(i == sons / 2 ? decl("m") : stmt("a"));
  struct Case {
    const char* what;
    CpppAst* list;
    std::string first, last;
    size_t size;
  } cases[] = {
      {"statements", statements, "s;s;", "s;t;", size_t(sons) * 2},
      {"declarations", declarations, "d@3d@3", "d@3e@3", size_t(sons) * 3},
      {"a declaration amid statements", declarationInTheMiddle, "m@1a;", "a;a;", size_t(sons - 1) * 2 + 6},
  };
  for (const Case& c : cases) {
    std::string text = write(c.list);
    EXPECT_EQ(text.size(), c.size) << c.what;
    EXPECT_EQ(text.substr(0, c.first.size()), c.first) << c.what;
    EXPECT_EQ(text.substr(text.size() - c.last.size()), c.last) << c.what;
  }
}

}  // namespace
