// The C text of pragmas, inline assembler and "#pragma C" lines on
// hand-built nodes: every pragma form, the statement modes that write them,
// and the writer flags they leave as they found them. Most cases run with
// "-STRIP", where every line break is written and no line directive is, so
// the text shows the layout alone; the line placement on real sources is
// tested with the translator's golden files.
#include <gtest/gtest.h>

#include <sstream>

#include "Converter/frontend/Frontend.h"
#include "Converter/frontend/ParserNodes.h"
#include "Converter/output/CWriter.h"
#include "Converter/output/tests/WriterTest.h"

namespace {

CpppAst* integer(int32_t value) { return new CpppAst_Integer(value); }
// A verbatim argument as the scanner makes it ("SPEED", a file name).
CpppAst* word(const char* text) { return CpppParserNodes::makeStringLiteral(std::string("\"") + text + "\""); }
CpppAst* text(const char* raw) { return CpppParserNodes::makeTextNode(raw); }

template <class T, class... Sons>
CpppAst* pragma(const char* control, Sons*... sons) {
  return new T(CpppIdent(control), sons...);
}

CpppAst* markedForStatements(CpppAst* node) {
  static_cast<CpppAst_Pragma*>(node)->pragmaFlags[1] = 1;
  return node;
}

class PragmaOutputTest : public WriterTest {
 protected:
  void SetUp() override {
    WriterTest::SetUp();
    cpppOutputState().options.strip = true;
  }
  // The node's text in a statement mode; the writer's flags must be back
  // where they were.
  std::string render(CpppAst* node, int32_t mode) {
    keep(node);
    CpppOutput out;
    out.statementMode = mode;
    node->cOutput(out);
    EXPECT_TRUE(out.lineMapping);
    EXPECT_TRUE(out.outsideAssembler);
    return out.text();
  }
};

TEST_F(PragmaOutputTest, EveryPragmaFormEndsItsOwnLine) {
  struct Case {
    const char* name;
    CpppAst* node;
    const char* expected;
  } cases[] = {
      {"no arguments: no parentheses", pragma<CpppAst_Pragma>("small"), "#pragma small\n"},
      {"argument list", pragma<CpppAst_FFPragma>("ff", integer(3)), "#pragma ff(3)\n"},
      {"argument list of two", pragma<CpppAst_Pragma>("x", integer(1), integer(2)), "#pragma x(1,2)\n"},
      {"OT with one argument", pragma<CpppAst_OTPragma>("ot", integer(3)), "#pragma ot(3)\n"},
      {"OT with two: the second verbatim", pragma<CpppAst_OTPragma>("ot", integer(4), word("SPEED")),
       "#pragma ot(4,SPEED)\n"},
      {"one verbatim argument", pragma<CpppAst_FilePragma>("pr", word("out.lst")), "#pragma pr(out.lst)\n"},
      {"ROM model", pragma<CpppAst_ROMPragma>("ROM", word("COMPACT")), "#pragma ROM(COMPACT)\n"},
      {"unknown: the rest of its line passed on",
       pragma<CpppAst_UnknownPragma>("foo", new CpppAst_SimpleName(CpppIdent("foo")), text(" bar \"baz\"")),
       "#pragma foo bar \"baz\"\n"},
      {"unknown without a rest", pragma<CpppAst_UnknownPragma>("foo", new CpppAst_SimpleName(CpppIdent("foo"))),
       "#pragma foo\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int32_t mode : {kStatementDeclList, kStatementDeclarations, kStatementInitialise})
      EXPECT_EQ(render(c.node, mode), c.expected) << "mode " << mode;
  }
}

// A pragma of a statement list stands in both passes; it is written once,
// in the statement pass.
TEST_F(PragmaOutputTest, APragmaOfAStatementListIsWrittenInTheStatementPassOnly) {
  CpppAst* node = markedForStatements(pragma<CpppAst_OTPragma>("ot", integer(2)));
  EXPECT_EQ(render(node, kStatementDeclarations), "");
  EXPECT_EQ(render(node, kStatementOrdinary), "");
  EXPECT_EQ(render(node, kStatementInitialise), "#pragma ot(2)\n");
  // The statement list's two passes around it.
  CpppAst* list = keep(new CpppAst_StmtList(
      new CpppAst_DeclStmt(markedForStatements(pragma<CpppAst_Pragma>("save"))),
      new CpppAst_DeclStmt(markedForStatements(pragma<CpppAst_Pragma>("restore")))));
  EXPECT_EQ(render(list, kStatementOrdinary), "#pragma save\n#pragma restore\n");
}

// In a function's statement pass and in the file's declaration list (file-
// level assembler); never in a function's other passes.
TEST_F(PragmaOutputTest, AssemblerIsWrittenInTheStatementPassBetweenItsPragmas) {
  struct Case {
    const char* name;
    CpppAst* node;
    const char* expected;
  } cases[] = {
      {"a block", new CpppAst_AsmDeclList(new CpppAst_AsmDecl(text("    mov a,#1")), new CpppAst_AsmDecl(text("    inc a"))),
       "#pragma asm\n    mov a,#1\n    inc a\n#pragma endasm\n"},
      {"an empty block: the two pragmas only", new CpppAst_AsmDeclList(), "#pragma asm\n#pragma endasm\n"},
      {"a declaration on its own", new CpppAst_AsmDecl(text("nop")), "#pragma asm\nnop\n#pragma endasm\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(render(c.node, kStatementInitialise), c.expected);
    EXPECT_EQ(render(c.node, kStatementDeclList), c.expected);
    for (int32_t mode : {kStatementOrdinary, kStatementDeclarations})
      EXPECT_EQ(render(c.node, mode), "") << "mode " << mode;
  }
}

// Text written while line mapping is off goes out as it stands; a string
// written after the assembler is a quoted literal again.
TEST_F(PragmaOutputTest, TextIsVerbatimOnlyInsideTheDirective) {
  CpppAst* list = keep(new CpppAst_StmtList(
      new CpppAst_DeclStmt(new CpppAst_AsmDecl(text("db \"x\""))),
      new CpppAst_ExprStmt(CpppParserNodes::makeStringLiteral("\"a\\tb\""))));
  EXPECT_EQ(render(list, kStatementOrdinary), "#pragma asm\ndb \"x\"\n#pragma endasm\n\"a\\tb\";\n");
}

TEST_F(PragmaOutputTest, CLinesReachTheFileOneALine) {
  CpppAst* lines = new CpppAst_PragmaCLines(new CpppAst_PragmaCLine(text("int plain = 4;")),
                                            new CpppAst_PragmaCLine(text("#define TWICE(x) ((x) * 2)")));
  EXPECT_EQ(render(lines, kStatementDeclList), "int plain = 4;\n#define TWICE(x) ((x) * 2)\n");
  EXPECT_EQ(render(lines, kStatementInitialise), "");
  EXPECT_EQ(render(new CpppAst_PragmaCLines(), kStatementDeclList), "");
}

TEST_F(PragmaOutputTest, TheScanningWriterWritesNone) {
  CpppAst* nodes[] = {pragma<CpppAst_Pragma>("small"), new CpppAst_AsmDecl(text("nop")),
                      new CpppAst_AsmDeclList(new CpppAst_AsmDecl(text("nop"))),
                      new CpppAst_PragmaCLines(new CpppAst_PragmaCLine(text("int a;")))};
  for (CpppAst* node : nodes) {
    keep(node);
    CpppOutput out;
    out.typeMode = 1;
    out.statementMode = kStatementInitialise;
    node->cOutput(out);
    EXPECT_EQ(out.text(), "") << node->kindName;
  }
}

// With the lines mapped: a pragma on the line after the current one takes
// that line without a directive; one that must share a line with text
// breaks it, and a line directive puts what follows back on its line.
TEST_F(PragmaOutputTest, APragmaLandsOnItsSourceLine) {
  cpppOutputState().options.strip = false;
  cpppOutputState().generatedThreshold = 100;  // the source's own lines
  std::ostringstream file;
  {
    CpppOutput out(file);
    out.syncPosition(CpppPosition("p.cpp", 1));
    out.writeText("int a;");
    CpppAst* next = keep(pragma<CpppAst_Pragma>("small"));
    next->setPosition(CpppPosition("p.cpp", 2));
    next->cOutput(out);
    // One argument: the directive still ends its line.
    CpppAst* same = keep(pragma<CpppAst_OTPragma>("ot", integer(1)));
    same->setPosition(CpppPosition("p.cpp", 3));
    out.syncPosition(CpppPosition("p.cpp", 3));
    out.writeText("int b;");
    same->cOutput(out);
    EXPECT_TRUE(out.lineMapping);
  }
  EXPECT_EQ(file.str(),
            "\n#line 1 \"p.cpp\" /0\nint a;\n#pragma small\nint b;\n#pragma ot(1)\n\n#line 4 \"p.cpp\" /0\n");
}

}  // namespace
