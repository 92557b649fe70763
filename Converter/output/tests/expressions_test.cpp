// The C text of expressions the semantic pass resolves from source text
// (operators, names, literals), of member names bound by hand, and of
// literals that must reach a C compiler unchanged (checked with the host
// cc).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "Converter/output/CWriter.h"
#include "Converter/output/NodeServices.h"
#include "Converter/semantics/tests/ExprFixture.h"

namespace {

class ExprOutputTest : public ExprTest {
 protected:
  void SetUp() override {
    ExprTest::SetUp();
    resetOutputState();
    declareVariable("a", CpppTypes::intType);
    declareVariable("b", CpppTypes::intType);
    declareVariable("c", CpppTypes::intType);
    declareVariable("u", CpppTypes::unsignedIntType);
    declareVariable("p", CpppTypes::intType->pointerTo(nullptr, nullptr));
  }
  // The C text of a resolved expression.
  std::string c(const std::string& text) {
    resolve(text);
    EXPECT_EQ(errorNumbers(), "") << text;
    return write(tree());
  }
  static std::string write(CpppAst* node) {
    CpppOutput out;
    node->cOutput(out);
    return out.text();
  }
  // Builds a C program with the host cc -std=c89 -Wall -Werror and the
  // given flags, runs it unless only compiled, and answers the first
  // failing step's text and status, or "".
  enum Steps { kCompile, kCompileAndRun };
  static std::string buildAndRun(const std::string& program, const std::string& flags, Steps steps = kCompileAndRun) {
    char folder[] = "/tmp/expressions_XXXXXX";
    if (!mkdtemp(folder)) return "no temporary folder";
    std::string dir = folder;
    std::ofstream(dir + "/program.c") << program;
    bool compileOnly = steps == kCompile;
    std::string output = compileOnly ? "/dev/null" : "'" + dir + "/program'";
    std::string build = "cc -std=c89 -Wall -Werror " + flags + (compileOnly ? " -c" : "") + " -o " + output + " '" + dir + "/program.c' 2>&1";
    std::string failure;
    if (int status = std::system(build.c_str()); status != 0)
      failure = "cc failed (" + std::to_string(status) + ")";
    else if (int status = compileOnly ? 0 : std::system(output.c_str()); status != 0)
      failure = "the program exited with " + std::to_string(status);
    std::system(("rm -rf '" + dir + "'").c_str());
    return failure;
  }
};

// Parentheses are left out only in a chain of one level and around a
// tighter operand where cc -Wall does not ask for them; every other pair
// stays, mostly where dropping it would change the meaning.
TEST_F(ExprOutputTest, OperatorsKeepTheParenthesesTheirMeaningNeeds) {
  struct Case {
    const char* source;
    const char* expected;
  } cases[] = {
      {"a ? b : c", "( ( (a ) ? 1 : 0) ? b : c )"},  // the condition converted to bool
      {"a + b * c", "(a+b*c)"},
      {"(a + b) * c", "((a+b)*c)"},
      {"a - b - c", "(a-b-c)"},
      {"a - (b - c)", "(a-(b-c))"},
      {"a / b * c", "(a/b*c)"},
      {"a * (b / c)", "(a*(b/c))"},
      {"a % (b * c)", "(a%(b*c))"},
      {"a - -b", "(a-(-b))"},
      {"-(-a)", "(-(-a))"},
      {"~!a", "(~((!a)))"},  // the cast of the bool to int has a pair of its own
      {"a & b == c", "(a&(b==c))"},
      {"(a & b) == c", "((a&b)==c)"},
      {"a << b + c", "(a<<(b+c))"},
      {"a + b << c", "((a+b)<<c)"},
      {"u >> 1 >> b", "(u>>1U>>(b))"},  // b converted to unsigned
      {"u >> (1 >> b)", "(u>>(1>>b))"},
      {"a + b < c", "(a+b<c)"},
      {"(a < b) == c", "((a<b)==c)"},
      {"a < (b < c)", "(a<(b<c))"},
      {"a | b & c", "(a|(b&c))"},
      {"(a | b) & c", "((a|b)&c)"},
      {"a ^ b ^ c", "(a^b^c)"},
      {"a = b", "(a=b)"},
      {"a = b = c", "(a=b=c)"},
      {"a = b + c", "(a=b+c)"},
      {"a += b - c", "(a+=b-c)"},
      {"a <<= b", "(a<<=b)"},
      {"(a = b) + c", "((a=b)+c)"},
      {"a = (b, c)", "(a=(b,c))"},
      {"a, b, c", "(a,b,c)"},
      {"a, (b, c)", "(a,(b,c))"},
      {"a = b, c", "(a=b,c)"},
      {"a, (b = c)", "(a,(b=c))"},  // an assignment as a comma's value keeps them
      {"a && b || c", "((a&&b)||c)"},
      {"a || b && c", "(a||(b&&c))"},
      {"a++", "(a++)"},
      {"a++ + b", "((a++)+b)"},
      {"++a", "(++a)"},
      {"--a", "(--a)"},
      {"p[a + b]", "(p[(a+b)])"},
      {"*(p + 1)", "(*(p+1))"},
      {"&a", "(&a)"},
      {"a", "a"},
  };
  for (const Case& k : cases) EXPECT_EQ(c(k.source), k.expected) << k.source;
}

// The conditional chains to the right; its condition and its value that
// binds looser than the conditional keep their parentheses.
TEST_F(ExprOutputTest, AConditionalChainIsWrittenFlat) {
  std::string chain = c("a ? b : b ? c : a");
  EXPECT_EQ(chain, "( ( (a ) ? 1 : 0) ? b : ( (b ) ? 1 : 0) ? c : a )");
  EXPECT_EQ(c("a = b ? a : c"), "(a=( (b ) ? 1 : 0) ? a : c)");
  EXPECT_EQ(c("(a ? b : c) + a"), "(( ( (a ) ? 1 : 0) ? b : c )+a)");
  EXPECT_EQ(c("a ? b , c : a"), "( ( (a ) ? 1 : 0) ? (b,c) : a )");
  EXPECT_EQ(c("a ? b : (a = c)"), "( ( (a ) ? 1 : 0) ? b : (a=c) )");
}

// The written forms mean what the source means: the host cc computes each
// written expression beside the source text on the same values, with -Wall
// -Werror, so that neither a dropped pair nor cc's advice goes unseen.
TEST_F(ExprOutputTest, WrittenOperatorsComputeWhatTheSourceComputes) {
  const char* sources[] = {
      "a + b * c", "(a + b) * c", "a - b - c", "a - (b - c)", "a / b * c", "a * (b / c)", "a % (b * c)",
      "a - -b", "a & b == c", "(a & b) == c", "a << b + c", "a + b << c", "u >> 1 >> b", "u >> (1 >> b)",
      "a + b < c", "(a < b) == c", "a < (b < c)", "a | b & c", "(a | b) & c", "a ^ b ^ c", "a && b || c",
      "a || b && c", "a ? b : b ? c : a", "(a ? b : c) + a", "a - b + c * a % b - (c - a) / b",
  };
  std::string program = "int check(int a, int b, int c, unsigned u) {\n";
  int index = 1;
  for (const char* source : sources) {
    program += "  if ((" + std::string(source) + ") != " + c(source) + ") return " + std::to_string(index) + ";\n";
    ++index;
  }
  program += "  return 0;\n}\nint main(void) {\n  int a, b, c;\n";
  program += "  for (a = -3; a <= 3; ++a) for (b = 1; b <= 4; ++b) for (c = -2; c <= 5; ++c) {\n";
  program += "    int r = check(a, b, c, (unsigned)(a + 40));\n    if (r) return r;\n  }\n  return 0;\n}\n";
  // -Wno-parentheses only for the source texts, which are written as in
  // C++ (the written texts are checked with it below); a text that is
  // written as it stands is compared with itself.
  EXPECT_EQ(buildAndRun(program, "-Wno-parentheses -Wno-tautological-compare"), "") << program;
  // The written texts alone compile without cc's parenthesis advice.
  std::string written = "int check(int a, int b, int c, unsigned u) {\n  int s = 0;\n";
  for (const char* source : sources) written += "  s += " + c(source) + ";\n";
  written += "  return s;\n}\n";
  EXPECT_EQ(buildAndRun(written, "", kCompile), "") << written;
}

TEST_F(ExprOutputTest, Literals) {
  struct Case {
    const char* source;
    const char* expected;
  } cases[] = {
      {"10", "10"},
      // Unsigned literals keep their suffix, so that the C compiler converts
      // the other operand as C++ does; a top bit set is written positive.
      {"4294967295UL", "4294967295UL"},
      {"2147483648", "2147483648U"},
      {"10U", "10U"},
      {"10lu", "10UL"},
      {"'A'", "(char)65"},
      {"'\\n'", "(char)10"},
      {"2.0", "2.0"},
      {"0.1", "0.1"},
      {"1e30", "1e+30"},
      {"true", "1"},
      {"false", "0"},
      {"\"a\\\"b\\\\c\"", "\"a\\\"b\\\\c\""},  // quote and backslash escaped
      {"\"line\\n\"", "\"line\\n\""},
      {"\"\\310\"", "\"\\310\""},
      {"\"?\?=\"", "\"?\\?=\""},  // no trigraph can form
      {"\"???\"", "\"?\\?\\?\""},
      {"L\"ab\"", "L\"ab\""},
  };
  for (const Case& k : cases) EXPECT_EQ(c(k.source), k.expected) << k.source;
}

TEST_F(ExprOutputTest, AMultiCharacterLiteralIsItsIntValue) {
  resolve("'ab'");
  std::string text = write(tree());
  if (tree()->semExprType()->stripRefAndQual()->kind == kTypeChar) GTEST_SKIP() << "the literal is typed char";
  EXPECT_EQ(text.find("(char)"), std::string::npos) << text;
  int32_t value = 0;
  ASSERT_TRUE(tree()->getIntConstant(value));
  EXPECT_EQ(text, value < 0 ? "(" + std::to_string(value) + ")" : std::to_string(value));
  EXPECT_GT(value, 255);  // not cut to a char
}

TEST_F(ExprOutputTest, AnIncrementLeftAsItsNameKeepsItsForm) {
  auto* post = new CpppAst_BinaryExpr(new CpppAst_OperatorName(CpppIdent("operator++")),
                                      new CpppAst_SimpleName(CpppIdent("b")), new CpppAst_Integer(0));
  names.push_back(post);
  EXPECT_EQ(write(post), "(b++)");
  auto* pre = new CpppAst_UnaryExpr(new CpppAst_OperatorName(CpppIdent("operator--")),
                                    new CpppAst_SimpleName(CpppIdent("b")));
  names.push_back(pre);
  EXPECT_EQ(write(pre), "(--b)");
  auto* other = new CpppAst_BinaryExpr(new CpppAst_OperatorName(CpppIdent("operator&&")),
                                       new CpppAst_SimpleName(CpppIdent("b")), new CpppAst_Integer(1));
  names.push_back(other);
  EXPECT_EQ(write(other), "(b&&1)");
}

TEST_F(ExprOutputTest, NegativeConstantsStandInParentheses) {
  auto* minus = new CpppAst_Integer(-5);
  names.push_back(minus);
  EXPECT_EQ(write(minus), "(-5)");
  auto* fraction = new CpppAst_Float(-0.25);
  names.push_back(fraction);
  EXPECT_EQ(write(fraction), "(-0.25)");
}

TEST_F(ExprOutputTest, NothingInTypeMode1) {
  resolve("a + 1");
  CpppOutput out;
  out.typeMode = 1;
  tree()->cOutput(out);
  EXPECT_EQ(out.text(), "()");  // the parentheses are the template's own
}

TEST_F(ExprOutputTest, AStringLiteralWithLineMappingOffIsItsTextUnquoted) {
  resolve("\"mov a,#1\"");
  CpppOutput out;
  out.lineMapping = false;
  tree()->cOutput(out);
  EXPECT_EQ(out.text(), "mov a,#1");
}

TEST_F(ExprOutputTest, MemberNames) {
  CpppAst_Type_Class* cls = classType("S", file);
  CpppScope* members = cls->classScope();
  CpppObjectInfo* m = variable(members, "m", CpppTypes::intType, CpppSpec::storageField);
  CpppObjectInfo* r = variable(members, "(*r)", CpppTypes::intType->addressOf(context, nullptr), CpppSpec::storageField);
  CpppObjectInfo* s = variable(members, "s", CpppTypes::intType, CpppSpec::storageGlobal);
  auto name = [&](CpppObjectInfo* object, bool binding = false) {
    auto* node = new CpppAst_SimpleName(object->identifier, object, object->type);
    if (binding) node->extras().nameFlag = 1;
    names.push_back(node);
    return node;
  };
  // The implicit object is the this parameter under its own C name.
  CpppObjectInfo* self = variable(members, "this", cls->pointerTo(context, nullptr), CpppSpec::storageArgument);
  CpppOutput declared;  // its declaration gives the parameter its C name
  declared.statementMode = kStatementDeclarations;
  self->cOutput(declared);
  CpppOutput selfOut;
  selfOut.implicitThis = false;
  name(self)->cOutput(selfOut);
  const std::string thisText = selfOut.text();
  ASSERT_NE(thisText.find("this"), std::string::npos);
  struct Case {
    const char* name;
    CpppObjectInfo* object;
    bool implicitThis;
    const char* prefix;
    std::string expected;
    bool dataMember, referenceMember;
    bool binding = false;  // the target of a store that binds the reference
  } cases[] = {
      {"data member", m, true, "", "(" + thisText + "->m)", true, false},
      {"reference member bound", r, true, "", "(" + thisText + "->r)", true, false, true},
      {"explicit reference member bound", r, false, "", "r", true, false, true},
      {"through the member prefix", m, true, "_base_struct.", "(" + thisText + "->_base_struct.m)", true, false},
      {"reference member", r, true, "", "(*(" + thisText + "->r))", true, false},
      {"explicit access", m, false, "", "m", true, false},
      {"explicit reference member", r, false, "", "r", true, true},
      {"static member", s, true, "", "s", false, false},
  };
  for (const Case& k : cases) {
    CpppOutput out;
    out.implicitThis = k.implicitThis;
    out.memberPrefix = k.prefix;
    out.dataMemberWritten = !k.dataMember;
    name(k.object, k.binding)->cOutput(out);
    EXPECT_EQ(out.text(), k.expected) << k.name;
    EXPECT_EQ(out.dataMemberWritten, k.dataMember) << k.name;
    EXPECT_EQ(out.referenceMemberWritten, k.referenceMember) << k.name;
    EXPECT_EQ(out.memberPrefix, "") << k.name;  // used up by the name
  }
}

// A division by a reference member, whose text begins with '*', must not
// open a comment: "(a/(*(this->r)))" compiles as the division.
TEST_F(ExprOutputTest, ADivisionByAReferenceMemberOpensNoComment) {
  resolve("a / b");
  CpppAst* divide = tree()->son(0);
  CpppAst_Type_Class* cls = classType("S", file);
  CpppObjectInfo* r = variable(cls->classScope(), "(*r)", CpppTypes::intType->addressOf(context, nullptr),
                               CpppSpec::storageField);
  auto* member = new CpppAst_SimpleName(r->identifier, r, r->type);
  auto* quotient = new CpppAst_BinaryExpr(divide, tree()->son(1), member);
  names.push_back(member);
  names.push_back(quotient);
  std::string text = write(quotient);
  // The implicit object is written under the this parameter's C name.
  const std::string head = "(a/(*(", tail = "->r)))";
  ASSERT_EQ(text.rfind(head, 0), 0u) << text;
  ASSERT_GT(text.size(), head.size() + tail.size()) << text;
  ASSERT_EQ(text.substr(text.size() - tail.size()), tail) << text;
  const std::string self = text.substr(head.size(), text.size() - head.size() - tail.size());
  std::string program = "struct S { int *r; };\nint f(struct S *" + self + ", int a) { return " + text + "; }\n";
  EXPECT_EQ(buildAndRun(program, "", kCompile), "") << program;
}

TEST_F(ExprOutputTest, AQualifiedNameAddsItsBaseStepsToThePrefix) {
  resolve("::a");
  EXPECT_EQ(write(tree()), "a");
  auto* qualified = new CpppAst_QualName(new CpppAst_SimpleName(CpppIdent("S")), new CpppAst_SimpleName(CpppIdent("x")));
  qualified->baseLevels = 2;
  names.push_back(qualified);
  CpppOutput out;
  qualified->cOutput(out);
  EXPECT_EQ(out.text(), "x");  // an unbound name drops the prefix
  EXPECT_EQ(out.memberPrefix, "");
}

TEST_F(ExprOutputTest, ASumOfAHundredThousandTermsIsWrittenWithoutDeepRecursion) {
  resolve("a + b");
  CpppAst* plus = tree()->son(0);  // the builtin operator object, shared
  const int terms = 100000;
  CpppAst* sum = new CpppAst_Integer(0);
  for (int i = 1; i < terms; ++i) sum = new CpppAst_BinaryExpr(plus, sum, new CpppAst_Integer(i % 10));
  names.push_back(sum);
  std::string text = write(sum);
  // Written flat: one pair of parentheses around the whole chain.
  EXPECT_EQ(text.substr(0, 7), "(0+1+2+");
  EXPECT_EQ(text.substr(text.size() - 3), "+9)");
  EXPECT_EQ(static_cast<long>(std::count(text.begin(), text.end(), '+')), terms - 1);
  EXPECT_EQ(std::count(text.begin(), text.end(), '('), 1);
}

TEST_F(ExprOutputTest, HundredKilobyteNamesAndStrings) {
  std::string longName(100 * 1024, 'n');
  CpppObjectInfo* object = declareVariable(longName.c_str(), CpppTypes::intType);
  auto* name = new CpppAst_SimpleName(object->identifier, object, object->type);
  names.push_back(name);
  std::string text = write(name);
  EXPECT_EQ(text.size(), longName.size());
  EXPECT_TRUE(text == longName);
  std::string longText(100 * 1024, 's');
  auto* literal = new CpppAst_String(longText);
  names.push_back(literal);
  text = write(literal);
  EXPECT_EQ(text.size(), longText.size() + 2);
  EXPECT_TRUE(text == "\"" + longText + "\"");
}

// Every byte of a string or character literal reaches a C program as the
// same byte: the host cc compiles the literals the writer made and the
// program checks each byte.
TEST_F(ExprOutputTest, EveryByteReachesTheCompiledProgramUnchanged) {
  std::string all;
  for (int byte = 1; byte < 256; ++byte) all.push_back(static_cast<char>(byte));
  all += std::string("\0" "7", 2);  // a zero byte and a digit behind it
  std::string program = "#include <string.h>\nstatic const char s[] = " + cStringLiteral(all, false) + ";\n";
  program += "static const char chars[] = {";
  for (int byte = 0; byte < 256; ++byte) {
    auto* literal = new CpppAst_Character(static_cast<signed char>(byte));
    names.push_back(literal);
    program += (byte ? ", " : "") + write(literal);
  }
  program += "};\nint main(void) {\n  int i;\n  if (sizeof s != 258) return 1;\n";
  program += "  for (i = 1; i < 256; ++i) if ((unsigned char)s[i - 1] != i) return 2;\n";
  program += "  if (s[255] != 0 || s[256] != '7') return 3;\n";
  program += "  for (i = 0; i < 256; ++i) if ((unsigned char)chars[i] != i) return 4;\n  return 0;\n}\n";
  EXPECT_EQ(buildAndRun(program, ""), "") << program;
}

}  // namespace
