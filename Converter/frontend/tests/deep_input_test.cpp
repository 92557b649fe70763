// Input whose shape is deep or long: a tree a chain of many thousand nodes
// deep, and an element chain of as many elements, are freed, copied and
// dumped without a call per level (each walk runs
// on a thread with a small stack, where a recursive walk overflows), a
// million-term expression goes through the whole library, and valid code
// that needs many parser states (long else-if chains, long initialiser
// lists) parses.
#include <gtest/gtest.h>
#include <pthread.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "Converter/frontend/tests/ParseFixture.h"

namespace {

// Runs the work on a thread with a small stack (512 KB unless said). A
// recursive walk over a chain of 40 000 nodes needs several megabytes.
void onSmallStack(const std::function<void()>& work, std::size_t stackSize = 512 * 1024) {
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, stackSize), 0);
  pthread_t thread;
  auto body = [](void* argument) -> void* {
    (*static_cast<const std::function<void()>*>(argument))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attributes, body, const_cast<std::function<void()>*>(&work)), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
}

// "int x = 1+1+...+1;": a left-leaning chain of BinaryExpr nodes, one per
// "+", under the declaration.
std::string sumOf(int terms) {
  std::string source = "int x = 1";
  source.reserve(static_cast<std::size_t>(terms) * 2 + 16);
  for (int i = 1; i < terms; ++i) source += "+1";
  return source + ";\n";
}

// The depth of the tree: the longest path from the node down.
int depthOf(CpppAst* root) {
  int deepest = 0;
  std::vector<std::pair<CpppAst*, int>> work{{root, 1}};
  while (!work.empty()) {
    auto [node, depth] = work.back();
    work.pop_back();
    deepest = std::max(deepest, depth);
    for (int32_t i = 0; i < node->sonCount(); ++i) work.push_back({node->son(i), depth + 1});
  }
  return deepest;
}

int count(const std::string& text, const std::string& what) { return countOf(text, what); }

// Parses without the fixture's text dump (its size grows with the square of
// the depth); the root, or null when the parse failed or said anything.
CpppAst* parseQuietly(const std::string& source) {
  std::ostringstream messages;
  CpppDiag diag(messages);
  CpppParser holder;
  int result = CpppParser::parseText(holder, CpppDiagSink(&diag), source, "sum.c");
  return result == 0 && messages.str().empty() ? holder.root : nullptr;
}

class DeepInputTest : public ParserTest {};

TEST_F(DeepInputTest, ADeepTreeIsCopiedDumpedAndFreedOnASmallStack) {
  const int terms = 40000;
  onSmallStack([&] {
    CpppParser holder;
    holder.root = parseQuietly(sumOf(terms));
    ASSERT_NE(holder.root, nullptr);
    EXPECT_GT(depthOf(holder.root), terms);

    std::ostringstream html;
    holder.dumpHtml(html);
    EXPECT_EQ(count(html.str(), "BinaryExpr <B>"), terms - 1);  // one section each
    EXPECT_TRUE(holder.root->htmlDumped);
    holder.clearDumpMarks();
    EXPECT_FALSE(holder.root->htmlDumped);

    CpppAst* copy = holder.root->copyTree();
    ASSERT_NE(copy, holder.root);
    EXPECT_EQ(depthOf(copy), depthOf(holder.root));
    std::size_t live = CpppRegistry::instance().size();
    CpppAst::deleteNode(copy);
    EXPECT_LT(CpppRegistry::instance().size(), live - static_cast<std::size_t>(terms));

    CpppAst* root = holder.root;
    holder.releaseTree();
    EXPECT_EQ(holder.root, nullptr);
    EXPECT_FALSE(CpppRegistry::isLive(root));

    // A tree left to the registry goes at unload, in address order, with
    // each node's sons.
    CpppAst* kept = parseQuietly(sumOf(terms));
    ASSERT_NE(kept, nullptr);
    CpppLibrary::unload();
    EXPECT_FALSE(CpppRegistry::isLive(kept));
    CpppLibrary::load();
  });
}

// A name used in the innermost of thousands of nested blocks is looked up
// through every enclosing context; the walk outward must not take a call per
// level.
TEST_F(DeepInputTest, ANameInDeeplyNestedBlocksIsFoundOnASmallStack) {
  const int levels = 5000;
  std::string source = "typedef int T;\nvoid f(void) {\n";
  source.reserve(static_cast<std::size_t>(levels) * 2 + 64);
  for (int i = 0; i < levels; ++i) source += "{";
  source += " T v; v = 1; ";
  for (int i = 0; i < levels; ++i) source += "}";
  source += "\n}\n";
  onSmallStack([&] {
    CpppParser holder;
    holder.root = parseQuietly(source);
    ASSERT_NE(holder.root, nullptr);
    EXPECT_GT(depthOf(holder.root), levels);
    holder.releaseTree();
  }, 256 * 1024);
}

// The text dump indents two blanks per level, so its output grows with the
// square of the depth: a shallower chain, dumped on a smaller stack.
TEST_F(DeepInputTest, TheTextDumpOfADeepTreeNeedsNoCallPerLevel) {
  const int terms = 3000;
  CpppParser holder;
  holder.root = parseQuietly(sumOf(terms));
  ASSERT_NE(holder.root, nullptr);
  std::ostringstream dump;
  onSmallStack([&] { holder.dumpText(dump); }, 128 * 1024);
  EXPECT_EQ(count(dump.str(), "BinaryExpr"), terms - 1);
  // The deepest line is the first "Integer 1", 2 blanks per level.
  std::string deepest = std::string(2 * terms, ' ') + "Integer 1\n";
  EXPECT_NE(dump.str().find(deepest), std::string::npos);
  holder.releaseTree();
}

TEST_F(DeepInputTest, AMillionTermExpressionParsesCopiesDumpsAndFrees) {
  const int terms = 1000000;
  CpppParser holder;
  holder.root = parseQuietly(sumOf(terms));
  ASSERT_NE(holder.root, nullptr);
  std::ostringstream html;
  holder.dumpHtml(html);
  EXPECT_EQ(count(html.str(), "BinaryExpr <B>"), terms - 1);
  holder.clearDumpMarks();
  CpppAst* copy = holder.root->copyTree();
  EXPECT_GT(depthOf(copy), terms);
  CpppAst::deleteNode(copy);
  holder.releaseTree();
}

// Element chains are released and copied in a loop, not one call per
// element: a chain of 200 000 elements on the small stack.
TEST_F(DeepInputTest, ALongElementChainIsCopiedAndReleasedOnASmallStack) {
  const int32_t elements = 200000;
  onSmallStack([&] {
    auto* list = new CpppRefList;
    for (int32_t i = 0; i < elements; ++i) list->append(EMPTY);
    CpppRefList copy;
    copy.deepCopy(*list);
    EXPECT_EQ(copy.count, elements);
    ASSERT_NE(copy.tail, nullptr);
    EXPECT_EQ(copy.tail->next, nullptr);
    EXPECT_NE(copy.head, list->head);
    int32_t walked = 0;
    for (CpppRefListItem* e = copy.head; e; e = e->next) ++walked;
    EXPECT_EQ(walked, elements);
    delete list;
    copy.clear();
    EXPECT_EQ(copy.head, nullptr);
  });
}

// Firmware code the fixed 150-state stack refused.
struct LongConstruct {
  const char* name;
  std::string source;
};

std::string elseIfChain(int branches) {
  std::string source = "void f(int v) {\n  if (v == 0) v = 1;\n";
  for (int i = 1; i < branches; ++i) source += "  else if (v == " + std::to_string(i) + ") v = 1;\n";
  return source + "  else v = 0;\n}\n";
}

std::string initialisers(int members) {
  std::string source = "class C {\n";
  for (int i = 0; i < members; ++i) source += "  int m" + std::to_string(i) + ";\n";
  source += "  C();\n};\nC::C() : m0(0)";
  for (int i = 1; i < members; ++i) source += ", m" + std::to_string(i) + "(" + std::to_string(i) + ")";
  return source + " { }\n";
}

class LongConstructs : public ParserTest, public ::testing::WithParamInterface<LongConstruct> {};

TEST_P(LongConstructs, Parse) {
  ParseOutcome outcome = parseSource(GetParam().source);
  EXPECT_EQ(outcome.result, 0);
  EXPECT_EQ(outcome.messages, "");
  EXPECT_NE(outcome.root, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Firmware, LongConstructs,
                         ::testing::Values(LongConstruct{"ElseIfChainOf30", elseIfChain(30)},
                                           LongConstruct{"ElseIfChainOf1000", elseIfChain(1000)},
                                           LongConstruct{"InitialisersOf70", initialisers(70)},
                                           LongConstruct{"InitialisersOf500", initialisers(500)}),
                         [](const auto& info) { return std::string(info.param.name); });

// The initializer list of a constructor with thousands of members holds
// them in source order (the rule that collects it is right-recursive).
TEST_F(ParserTest, AConstructorInitializerListOfThousandsKeepsSourceOrder) {
  ParseOutcome outcome = parseSource(initialisers(3000));
  ASSERT_EQ(outcome.result, 0);
  ASSERT_NE(outcome.root, nullptr);
  CpppAst* list = nullptr;
  std::vector<CpppAst*> work{outcome.root};
  while (!work.empty() && !list) {
    CpppAst* node = work.back();
    work.pop_back();
    if (std::string(node->kindName) == "CtorInitList") list = node;
    for (int32_t i = 0; i < node->sonCount(); ++i) work.push_back(node->son(i));
  }
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->sonCount(), 3000);
  for (int32_t i = 0; i < list->sonCount(); ++i)
    ASSERT_EQ(std::string(list->son(i)->son(0)->getIdentifier().text()), "m" + std::to_string(i)) << i;
}

TEST_F(ParserTest, AThousandBranchChainKeepsEveryBranch) {
  ParseOutcome outcome = parseSource(elseIfChain(1000));
  ASSERT_EQ(outcome.result, 0);
  EXPECT_EQ(count(outcome.dump, "IfElseStmt"), 1000);  // the last one holds the plain else
}

}  // namespace

namespace {

// A prototype with thousands of parameters: each named parameter gets its
// declarator marker in one batch and stands in the one parameter list.
TEST_F(ParserTest, AParameterListOfFiveThousandKeepsEveryParameter) {
  std::string source = "void f(int a0";
  for (int i = 1; i < 5000; ++i) source += ", char *a" + std::to_string(i);
  ParseOutcome outcome = parseSource(source + ");\n");
  ASSERT_EQ(outcome.result, 0);
  EXPECT_EQ(outcome.messages, "");
  EXPECT_EQ(count(outcome.dump, " ArgDecl\n"), 5000);
  EXPECT_EQ(count(outcome.dump, " PtrDeclarator\n"), 4999);
  EXPECT_EQ(countOf(codeLine(outcome), " 368 "), 5001);  // the function's and one per parameter
}

}  // namespace
