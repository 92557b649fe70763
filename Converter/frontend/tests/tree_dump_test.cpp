// Golden text dumps (stable ids) of EC++ sources, one source per construct
// family in tests/golden: NAME.ecpp is the preprocessed source, NAME.dump
// the expected dump followed by the diagnostic lines. Setting
// NORVANE_UPDATE_GOLDEN=1 rewrites the dump files instead of comparing.
// The same sources parsed one after the other in one library give the same
// dumps as each one alone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "Converter/frontend/tests/ParseFixture.h"

namespace {

const char* const kGoldenSources[] = {"declarations", "classes",   "constructors", "operators",
                                      "statements",   "expressions", "newdelete",  "extensions8051",
                                      "pragmas",      "linkage",     "recovery"};

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The golden file in the source tree.
std::string goldenPath(const std::string& name, const char* extension) {
  return std::string(NORVANE_SOURCE_DIR) + "/Converter/frontend/tests/golden/" + name + extension;
}

std::string dumpOf(const std::string& name) {
  ParseOutcome outcome = parseSource(readFile(goldenPath(name, ".ecpp")), (name + ".ecpp").c_str());
  return outcome.dump + outcome.messages;
}

class TreeDumpTest : public ParserTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(TreeDumpTest, MatchesTheGoldenDump) {
  std::string name = GetParam();
  std::string source = readFile(goldenPath(name, ".ecpp"));
  ASSERT_FALSE(source.empty()) << goldenPath(name, ".ecpp");
  std::string dump = dumpOf(name);
  if (std::getenv("NORVANE_UPDATE_GOLDEN")) {
    std::ofstream(goldenPath(name, ".dump"), std::ios::binary) << dump;
    return;
  }
  std::string golden = readFile(goldenPath(name, ".dump"));
  ASSERT_FALSE(golden.empty()) << goldenPath(name, ".dump");
  EXPECT_EQ(dump, golden);
}

INSTANTIATE_TEST_SUITE_P(Families, TreeDumpTest, ::testing::ValuesIn(kGoldenSources),
                         [](const auto& info) { return std::string(info.param); });

TEST_F(ParserTest, SeveralSourcesInOneProcessGiveTheDumpsOfEachAlone) {
  // A file that ends inside a class body and a function comes first.
  parseSource("class Open { int f() { if (1) {", "unbalanced.c");
  for (const char* name : kGoldenSources) {
    std::string golden = readFile(goldenPath(name, ".dump"));
    ASSERT_FALSE(golden.empty()) << goldenPath(name, ".dump");
    EXPECT_EQ(dumpOf(name), golden) << name;
  }
}


// The parts of a for statement that may be left out stand as EmptyExpr
// nodes in their slots: sons are init, TestExpr (condition), step, body.
struct ForCase {
  const char* name;
  const char* loop;
  const char* condition;  // the kind of the TestExpr's son
  const char* step;       // the kind of the step's expression
};

class ForStatements : public ParserTest, public ::testing::WithParamInterface<ForCase> {};

TEST_P(ForStatements, KeepAnEmptyExpressionForAPartLeftOut) {
  ParseOutcome outcome = parseSource(std::string("void f(int i) { ") + GetParam().loop + " }");
  ASSERT_EQ(outcome.result, 0);
  EXPECT_EQ(outcome.messages, "");
  CpppTreeWalker walker;
  walker.kindFilter = "ForStmt";
  walker.filter = [](CpppAst*) { return true; };
  walker.start(outcome.root);
  ASSERT_TRUE(walker.more());
  CpppAst* loop = walker.currentNode();
  ASSERT_EQ(loop->sonCount(), 4);
  EXPECT_STREQ(loop->son(1)->kindName, "TestExpr");
  EXPECT_STREQ(loop->son(1)->son(0)->kindName, GetParam().condition);
  EXPECT_STREQ(loop->son(2)->kindName, "ExprStmt");
  EXPECT_STREQ(loop->son(2)->son(0)->kindName, GetParam().step);
}

INSTANTIATE_TEST_SUITE_P(
    Parts, ForStatements,
    ::testing::Values(ForCase{"NothingButTheBody", "for (;;) break;", "EmptyExpr", "EmptyExpr"},
                      ForCase{"NoCondition", "for (i = 0; ; i++) break;", "EmptyExpr", "BinaryExpr"},
                      ForCase{"NoStep", "for (i = 0; i < 3; ) i++;", "BinaryExpr", "EmptyExpr"},
                      ForCase{"AllThree", "for (i = 0; i < 3; i++) ;", "BinaryExpr", "BinaryExpr"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
