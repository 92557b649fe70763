// Syntax errors and faults: one message per broken construct with an ERROR
// node in its place, the keywords EC++ leaves out, the end of input inside
// a construct, the stack limit, deep nesting, an over-long token, and the
// checks the node constructors make (asm in headers, linkage texts).
#include <gtest/gtest.h>

#include "Converter/frontend/ParserNodes.h"
#include "Converter/frontend/ParserEngine.h"
#include "Converter/frontend/tests/ParseFixture.h"

namespace {

TEST_F(ParserTest, ASyntaxErrorInAMemberGivesOneMessageAndOneErrorNode) {
  ParseOutcome outcome = parseSource("# 1 \"test.c\"\nclass A {\n  int a;\n  int = 3 + ;\n  int b;\n};\nint after;\n");
  EXPECT_EQ(outcome.result, 0);
  EXPECT_EQ(outcome.messages, "test.c:3: error : Syntax error near token `='\n");
  EXPECT_EQ(countOf(outcome.dump, " ERROR"), 1) << outcome.dump;
  EXPECT_NE(outcome.dump.find("SimpleName a"), std::string::npos);
  EXPECT_NE(outcome.dump.find("SimpleName b"), std::string::npos);
  EXPECT_NE(outcome.dump.find("SimpleName after"), std::string::npos);
}

struct KeywordCase {
  const char* keyword;
  const char* source;
};

class LeftOutKeyword : public ParserTest, public ::testing::WithParamInterface<KeywordCase> {};

TEST_P(LeftOutKeyword, IsASyntaxErrorAndParsingGoesOn) {
  ParseOutcome outcome = parseSource(std::string(GetParam().source) + "\nint later;\n");
  // The first message is at the keyword (a handler's parameter list may
  // bring a second one once three tokens have been shifted).
  std::string first = std::string("test.c:1: error : Syntax error near token `") + GetParam().keyword + "'\n";
  EXPECT_EQ(outcome.messages.substr(0, first.size()), first);
  EXPECT_NE(outcome.dump.find("SimpleName later"), std::string::npos) << outcome.dump;
}

const KeywordCase kLeftOut[] = {{"template", "template <class T> class X;"},
                                {"try", "void f() { try { } }"},
                                {"throw", "void f() { throw 1; }"},
                                {"catch", "catch (int e) { }"}};

INSTANTIATE_TEST_SUITE_P(Keywords, LeftOutKeyword, ::testing::ValuesIn(kLeftOut),
                         [](const auto& info) { return std::string(info.param.keyword); });

TEST_F(ParserTest, EndOfInputInsideAFunctionAbandonsTheParse) {
  ParseOutcome outcome = parseSource("int f() {\n  if (1) {\n");
  EXPECT_EQ(outcome.result, 1);
  EXPECT_EQ(countOf(outcome.messages, "Syntax error"), 1);
  EXPECT_EQ(outcome.root, nullptr);
}

TEST_F(ParserTest, TooDeepANestingHitsTheStackLimit) {
  std::size_t depth = CpppEngine::kStackLimit + 10;
  std::string source = "int x = " + std::string(depth, '(') + "1" + std::string(depth, ')') + ";";
  ParseOutcome outcome = parseSource(source);
  EXPECT_EQ(outcome.result, 1);
  EXPECT_EQ(outcome.messages, "test.c:1: error : Parser stack overflow near token `('\n");
  EXPECT_EQ(outcome.root, nullptr);
}

TEST_F(ParserTest, VeryDeepParenthesesGiveAMessageNotACrash) {
  const std::string deep[] = {
      "void f() { g" + std::string(100000, '(') + std::string(100000, ')') + "; }",  // an expression
      "int " + std::string(100000, '(') + "x" + std::string(100000, ')') + ";",     // a declarator
      "void f(int (*)(" + std::string(60000, '(') + "));",                        // parameter lists
      "template " + std::string(100000, '<'),                                     // template lists
  };
  for (const std::string& source : deep) {
    ParseOutcome outcome = parseSource(source);
    EXPECT_GE(countOf(outcome.messages, ": error : "), 1) << source.substr(0, 20);
  }
}

// Whichever read meets the token: the parser's own, or the lookahead's.
TEST_F(ParserTest, ATokenOverTheScannerLimitIsADiagnostic) {
  const std::string sources[] = {
      "int " + std::string(3000, 'v') + ";",
      "#pragma vendor " + std::string(3000, 'r') + "\nint a;\n",
      "#pragma PR(\"" + std::string(3000, 'f') + "\")\nint a;\n",
      "void f() {\n  asm {\n" + std::string(3000, 'm') + "\n  }\n}\n",
  };
  for (const std::string& source : sources) {
    SCOPED_TRACE(source.substr(0, 20));
    cpppState().translationError = false;
    ParseOutcome outcome = parseSource(source);
    EXPECT_EQ(outcome.result, 1);
    EXPECT_EQ(countOf(outcome.messages, ": error : Token buffer overflow: a token is at most 2047 characters long\n"), 1)
        << outcome.messages;
    EXPECT_TRUE(cpppState().translationError);
  }
}

// An identifier or a string literal of 100 000 characters: one message, at
// the token's line, naming the limit.
TEST_F(ParserTest, AHundredThousandCharacterTokenIsRefusedAtItsLine) {
  const std::string sources[] = {
      "# 1 \"test.c\"\nint a;\n\nint " + std::string(100000, 'v') + " = 1;\nint b;\n",
      "# 1 \"test.c\"\nint a;\n\nconst char *text =\n\"" + std::string(100000, 's') + "\";\n",
  };
  const char* lines[] = {"test.c:3:", "test.c:4:"};
  for (int i = 0; i < 2; ++i) {
    ParseOutcome outcome = parseSource(sources[i]);
    EXPECT_EQ(outcome.messages,
              std::string(lines[i]) + " error : Token buffer overflow: a token is at most 2047 characters long\n");
  }
}

TEST_F(ParserTest, AsmIsRefusedInHeaderFilesOnly) {
  std::ostringstream console;
  CpppParserNodes::consoleStream = &console;
  ParseOutcome header = parseSource("# 4 \"board.h\"\nasm nop\n", "main.c");
  EXPECT_EQ(console.str(), "board.h:4: error T422 : 'asm' keyword is not allowed in include files\n");
  EXPECT_TRUE(CpppParser::hasErrors(nullptr) || cpppState().translationError);
  console.str("");
  cpppState().translationError = false;
  parseSource("# 4 \"board.hpp\"\nasm nop\n# 9 \"noext\"\nasm { nop }\n", "main.c");
  EXPECT_EQ(console.str(), "");
  EXPECT_FALSE(cpppState().translationError);
  CpppParserNodes::consoleStream = nullptr;
}

TEST_F(ParserTest, AnUnknownLinkageTextIsReported) {
  ParseOutcome outcome = parseSource("extern \"Pascal\" int f();");
  EXPECT_NE(outcome.messages.find("Illegal linkage type near token"), std::string::npos) << outcome.messages;
}

// After the error the parser releases each finished declaration, while the
// classes' contexts live on: a member definition that looks a name up in a
// base class must not read the released base names.
TEST_F(ParserTest, ALookupInABaseAfterAnErrorReadsNoReleasedNode) {
  ParseOutcome outcome = parseSource(
      "# 1 \"test.c\"\n"
      "extern \"tally\" int printf(const char *, ...);\n"
      "class Counter { };\n"
      "int Counter::current() const { return value_; }\n"
      "class Tally : private Counter { };\n"
      "int Tally::total() const { return current(); }\n");
  EXPECT_NE(outcome.messages.find("test.c:1: error : Illegal linkage type near token"), std::string::npos)
      << outcome.messages;
}

// The released declaration's class context still knows its base by name: a
// type the base declares stays a type in the derived class's member
// definitions, so the one error brings no second one.
TEST_F(ParserTest, ABaseTypeStaysATypeAfterItsDerivedClassIsReleased) {
  ParseOutcome outcome = parseSource(
      "# 1 \"test.c\"\n"
      "extern \"tally\" int printf(const char *, ...);\n"
      "class Counter { public: typedef int Count; };\n"
      "class Tally : private Counter { int total() const; };\n"
      "int Tally::total() const { Count c = 1; return c; }\n");
  EXPECT_EQ(outcome.messages, "test.c:1: error : Illegal linkage type near token `;'\n");
}

TEST_F(ParserTest, NewDeleteAndAsmRaiseTheUsageFlags) {
  CpppParserNodes::usesNewDelete = CpppParserNodes::usesAsm = false;
  parseSource("void f() { }");
  EXPECT_FALSE(CpppParserNodes::usesNewDelete);
  parseSource("void f(char *p) { ::delete p; }");
  EXPECT_TRUE(CpppParserNodes::usesNewDelete);
  parseSource("asm nop\n");
  EXPECT_TRUE(CpppParserNodes::usesAsm);
}

TEST_F(ParserTest, OperatorNamesArePermanentAndSpelledAfterOperator) {
  ParseOutcome outcome = parseSource("int a; void f() { a = a + 1; }");
  CpppAst* plus = CpppParserNodes::operatorName("+");
  ASSERT_NE(plus, nullptr);
  EXPECT_STREQ(plus->getIdentifier().text(), "operator+");
  EXPECT_STREQ(CpppParserNodes::operatorName("new_array")->getIdentifier().text(), "operatornew_array");
  CpppAst::deleteNode(outcome.root);
  EXPECT_TRUE(CpppRegistry::isLive(plus));
}

TEST_F(ParserTest, AccessLabelsSurviveTheDeletionOfTheirClass) {
  ParseOutcome outcome = parseSource("class A { public: int a; private: int b; };");
  ASSERT_NE(outcome.root, nullptr);
  CpppAst::deleteNode(outcome.root);
  EXPECT_TRUE(CpppRegistry::isLive(CpppSpec::protectPublic));
  EXPECT_TRUE(CpppRegistry::isLive(CpppSpec::protectPrivate));
}

TEST_F(ParserTest, ALongConstantTableParses) {
  std::string source = "code const unsigned char table[] = {";
  for (int i = 0; i < 50000; ++i) source += std::to_string(i % 256) + ",";
  source += "};";
  ParseOutcome outcome = parseSource(source);
  ASSERT_EQ(outcome.result, 0) << outcome.messages;
  EXPECT_EQ(outcome.messages, "");
  EXPECT_EQ(countOf(outcome.dump, "Integer"), 50000);
}

}  // namespace

namespace {

TEST_F(ParserTest, EachDeclaratorIsDeclaredBeforeTheNextIsRead) {
  // T is a type by the time "sizeof(T)" is read, so the operand is a type.
  ParseOutcome outcome = parseSource("typedef int T, A[sizeof(T)];");
  EXPECT_EQ(outcome.messages, "");
  EXPECT_NE(outcome.dump.find("SizeofType"), std::string::npos) << outcome.dump;
}

// The recogniser does not take "int a [" for a declaration; the driver
// still marks the declarator after the specifiers, so that the message
// names the end of the file and not the name.
TEST_F(ParserTest, AnUnfinishedArrayAtTheEndIsReportedAtTheEndOfTheFile) {
  ParseOutcome outcome = parseSource("int a [");
  EXPECT_EQ(codeLine(outcome), "291 368 373 91 0");
  EXPECT_EQ(outcome.messages, "test.c:1: error : Syntax error at end of file\n");
}

}  // namespace

namespace {

// Each construct cut short or garbled: the first message names the token
// where the parse broke off, or the end of the file.
struct BrokenCase {
  const char* name;
  const char* source;
  const char* first;  // the first message
};

#define NEW_PRELUDE "struct P { P(int); }; char raw[4]; "
const BrokenCase kBroken[] = {
    {"InitializerParenthesisNotClosed", "int x = (1;", "Syntax error near token `;'"},
    {"BraceListNotClosed", "int a[3] = { 1, 2;", "Syntax error near token `;'"},
    {"ParenthesisedInitializerNotClosed", "int y(1;", "Syntax error near token `;'"},
    {"InitializerNotClosedInABlock", "void g() { int y = (2; }", "Syntax error near token `;'"},
    {"FunctionCutShort", "int f() { return 1", "Syntax error at end of file"},
    {"ParameterListCutShort", "int g(int a,", "Syntax error at end of file"},
    {"DeclarationCutShort", "const char* s = \"a\" \"b\"", "Syntax error at end of file"},
    {"PlacementListNotClosed", NEW_PRELUDE "void g() { new (raw P(1); }", "Syntax error near token `P'"},
    {"PlacementListWithAnEmptyArgument", NEW_PRELUDE "void g() { new (raw,) P(1); }", "Syntax error near token `)'"},
    {"PlacementWithoutAType", NEW_PRELUDE "void g() { new (raw) (1); }", "Syntax error near token `1'"},
    {"ConstructorArgumentsCutShort", NEW_PRELUDE "void g() { new (raw) P(1, ; }", "Syntax error near token `;'"},
    {"ConstructorArgumentsNotClosed", NEW_PRELUDE "void g() { new (raw) P(1 }", "Syntax error near token `}'"},
    {"PlacementNewAtTheEnd", NEW_PRELUDE "P* g() { return new (raw) P(1)", "Syntax error at end of file"},
    // "*" after a new expression's type belongs to the type, as in C++.
    {"StarAfterANewTypeIsNoProduct", "void g() { int k = new int * 2; }", "Syntax error near token `2'"},
    {"JoinedStringThenAMissingOperand", "const char* s = \"a\" \"b\" + ;", "Syntax error near token `;'"},
    {"TwoFractions", "double d = .5.5;", "Syntax error near token `.5'"},
    {"ExponentWithoutDigits", "double d = 1.5e;", "Syntax error near token `e'"},
    {"TwoSuffixes", "double d = 1.5e-3ff;", "Syntax error near token `f'"},
    {"SpaceWithoutAName", "char * xdata;", "Syntax error near token `;'"},
    {"SecondStarWithoutAName", "char xdata * data * ;", "Syntax error near token `;'"},
    {"SpaceAfterTheStarAtTheEnd", "char xdata * data", "Syntax error at end of file"},
    {"SpaceWithoutAStarInADeclarator", "void (code reset)(void);", "Syntax error near token `reset'"},
    {"SpaceWithoutAStarInACast", "void g() { (void (code)(void))0; }", "Syntax error near token `)'"},
    {"CodePointerCastNotClosed", "void g() { (void (code *)(void)0; }", "Syntax error near token `code'"},
    {"MemberWithASpaceForAName", "class A { int * code; int b; };", "Syntax error near token `;'"},
};
#undef NEW_PRELUDE

class BrokenConstruct : public ParserTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenConstruct, IsReportedWhereItBroke) {
  ParseOutcome outcome = parseSource(std::string("# 1 \"test.c\"\n") + GetParam().source + "\n");
  std::string first = outcome.messages.substr(0, outcome.messages.find('\n'));
  EXPECT_EQ(first.substr(first.find("Syntax")), GetParam().first) << outcome.messages;
  EXPECT_EQ(first.rfind("test.c:", 0), 0u) << first;
}

INSTANTIATE_TEST_SUITE_P(CutShortOrGarbled, BrokenConstruct, ::testing::ValuesIn(kBroken),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
