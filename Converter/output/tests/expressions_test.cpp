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
};

TEST_F(ExprOutputTest, OperatorsAreFullyParenthesised) {
  struct Case {
    const char* source;
    const char* expected;
  } cases[] = {
      {"a ? b : c", "( ( (a ) ? 1 : 0) ? b : c )"},  // the condition converted to bool
      {"a + b * c", "(a+(b*c))"},
      {"(a + b) * c", "((a+b)*c)"},
      {"a - -b", "(a-(-b))"},
      {"a = b", "(a=b)"},
      {"a += 3", "(a+=3)"},
      {"a <<= b", "(a<<=b)"},
      {"u >> 2", "(u>>2)"},
      {"a++", "(a++)"},
      {"a--", "(a--)"},
      {"++a", "(++a)"},
      {"--a", "(--a)"},
      {"!a", "(!a)"},
      {"~a", "(~a)"},
      {"a, b", "(a,b)"},
      {"a && b || c", "((a&&b)||c)"},
      {"a == b", "(a==b)"},
      {"p[2]", "(p[2])"},
      {"*p", "(*p)"},
      {"&a", "(&a)"},
      {"*(p + 1)", "(*(p+1))"},
      {"a", "a"},
  };
  for (const Case& k : cases) EXPECT_EQ(c(k.source), k.expected) << k.source;
}

TEST_F(ExprOutputTest, Literals) {
  struct Case {
    const char* source;
    const char* expected;
  } cases[] = {
      {"10", "10"},
      {"4294967295UL", "4294967295"},  // top bit set, written positive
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
  auto name = [&](CpppObjectInfo* object) {
    auto* node = new CpppAst_SimpleName(object->identifier, object, object->type);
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
  } cases[] = {
      {"data member", m, true, "", "(" + thisText + "->m)", true, false},
      {"through the member prefix", m, true, "_base_struct.", "(" + thisText + "->_base_struct.m)", true, false},
      {"reference member", r, true, "", "*(" + thisText + "->r)", true, false},
      {"explicit access", m, false, "", "m", true, false},
      {"explicit reference member", r, false, "", "r", true, true},
      {"static member", s, true, "", "s", false, false},
  };
  for (const Case& k : cases) {
    CpppOutput out;
    out.implicitThis = k.implicitThis;
    out.memberPrefix = k.prefix;
    out.dataMemberWritten = !k.dataMember;
    name(k.object)->cOutput(out);
    EXPECT_EQ(out.text(), k.expected) << k.name;
    EXPECT_EQ(out.dataMemberWritten, k.dataMember) << k.name;
    EXPECT_EQ(out.referenceMemberWritten, k.referenceMember) << k.name;
    EXPECT_EQ(out.memberPrefix, "") << k.name;  // used up by the name
  }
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
  EXPECT_EQ(text.substr(0, 5), "((((("); 
  EXPECT_EQ(text.substr(text.size() - 3), "+9)");
  EXPECT_EQ(static_cast<long>(std::count(text.begin(), text.end(), '+')), terms - 1);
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
  char folder[] = "/tmp/bytes_XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  std::string dir = folder;
  std::ofstream(dir + "/bytes.c") << program;
  std::string build = "cc -std=c89 -Wall -Werror -o '" + dir + "/bytes' '" + dir + "/bytes.c' 2>&1";
  EXPECT_EQ(std::system(build.c_str()), 0) << program;
  EXPECT_EQ(std::system(("'" + dir + "/bytes'").c_str()), 0);
  std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
