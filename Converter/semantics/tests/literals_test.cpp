// Literals as the front end makes them (their types and values), constant
// questions and the folds of built-in casts.
#include <string>

#include "Converter/frontend/ParserNodes.h"
#include "Converter/semantics/tests/ExprFixture.h"

namespace {

// Parses literals from their spelling, or builds the nodes directly, and asks them for type and
// value; then folds casts and questions constant expressions. A literal carries its type as son 0,
// and getIntConstant hands out its value as a signed 32-bit number. For casts, semResultObject
// answers with the folded node, or EMPTY when nothing folds. The separate semConstValue tells by
// its result whether an expression is constant and by its second argument whether the value is
// known. Nodes built without the parser are deleted by the test that made them.
CpppAst* literal(CpppAst* statement) { return statement ? statement->son(0) : EMPTY; }

}  // namespace

// Notation matters as well as size: decimal 2147483648 without a suffix is unsigned int, while the
// same value as 0x80000000 is unsigned long. The expected values are the 32-bit pattern read as
// signed, so 4294967295 appears as -1. A leading zero means octal, so 017 is 1 * 8 + 7 = 15.
TEST_F(ExprTest, IntegerLiteralsTakeTheirTypeFromSuffixAndValue) {
  const struct {
    const char* spelling;
    const char* type;
    int32_t value;
    // True where the literal's type also counts as the null constant; 00 qualifies just as 0 does.
    bool nullForm;
  } cases[] = {
      {"0", "int const", 0, true},
      {"00", "int const", 0, true},
      {"7", "int const", 7, false},
      {"0x80000000", "unsigned long const", INT32_MIN, false},
      {"2147483648", "unsigned int const", INT32_MIN, false},
      {"2147483648L", "unsigned long const", INT32_MIN, false},
      {"017", "int const", 15, false},
      {"10U", "unsigned int const", 10, false},
      {"10UL", "unsigned long const", 10, false},
      {"10lu", "unsigned long const", 10, false},
      {"10L", "long const", 10, false},
      {"4294967295", "unsigned int const", -1, false},
      {"0x00000000FFFFFFFF", "unsigned long const", -1, false},
      {"037777777777", "unsigned long const", -1, false},
  };
  for (const auto& c : cases) {
    CpppAst* node = literal(parse(c.spelling));
    // Fatal, because the lines below call through the type pointer.
    ASSERT_NE(node->son(0)->asTypeInfo(), nullptr) << c.spelling;
    CpppTypeInfo* type = node->son(0)->asTypeInfo();
    EXPECT_EQ(type->typeText(), c.type) << c.spelling;
    EXPECT_TRUE(type->isConst()) << c.spelling;
    EXPECT_EQ(type->isNullConstant(), c.nullForm) << c.spelling;
    // No row expects -99, so a call that succeeds without writing a value shows up.
    int32_t value = -99;
    EXPECT_TRUE(node->getIntConstant(value));
    EXPECT_EQ(value, c.value) << c.spelling;
  }
}

TEST_F(ExprTest, OctalDigitIsADiagnostic) {
  // The result is kept in holders because its tree is searched after the parse has returned.
  holders.emplace_back();
  CpppParser::parseText(holders.back(), CpppDiagSink(diag), "int x = 09;\n", "oct.c");
  std::string text = takeMessages();
  EXPECT_EQ(text, "oct.c:1: error : Illegal octal digit\n");
  // The digit must be reported once only, even if the literal is looked at more than once.
  EXPECT_EQ(countOf(text, "Illegal octal digit"), 1);
  EXPECT_TRUE(cpppState().translationError);
  CpppAst* node = findKind(holders.back().root, "Integer");
  // The bad literal still leaves a node in the tree. It is marked erroneous and has no sons, so
  // code reading son 0 as the type must allow for that.
  ASSERT_NE(node, nullptr);
  EXPECT_TRUE(node->semError);
  EXPECT_EQ(node->sonCount(), 0);  // no type
}

// Two characters make an int with the first in the higher byte: 97 * 256 + 98 = 24930. Plain char
// is signed, so the byte 0xE9 gives 233 - 256 = -23. That row holds the raw byte itself, while the
// rows with a doubled backslash leave the escape to the parser. Since 8 is no octal digit, '\8' is
// just the character 8.
TEST_F(ExprTest, CharacterLiterals) {
  const struct {
    const char* spelling;
    const char* type;
    int32_t value;
  } cases[] = {
      {"'ab'", "int const", 24930},
      {"L'a'", "unsigned short const", 97},
      {"'\xE9'", "char const", -23},
      {"'\\x41'", "char const", 65},
      {"'\\101'", "char const", 65},
      {"'\\8'", "char const", '8'},
      {"'\\n'", "char const", 10},
  };
  for (const auto& c : cases) {
    CpppAst* node = literal(parse(c.spelling));
    ASSERT_NE(node->son(0)->asTypeInfo(), nullptr) << c.spelling;
    EXPECT_EQ(node->son(0)->asTypeInfo()->typeText(), c.type) << c.spelling;
    int32_t value = 0;
    EXPECT_TRUE(node->getIntConstant(value));
    EXPECT_EQ(value, c.value) << c.spelling;
  }
}

TEST_F(ExprTest, FloatLiteralsTakeTheirTypeFromTheLastLetter) {
  const struct {
    const char* spelling;
    const char* type;
  } cases[] = {{"1.5", "double const"}, {"1.5f", "float const"}, {"1.5L", "long double const"}};
  for (const auto& c : cases) {
    CpppAst* node = literal(parse(c.spelling));
    ASSERT_NE(node->son(0)->asTypeInfo(), nullptr) << c.spelling;
    EXPECT_EQ(node->son(0)->asTypeInfo()->typeText(), c.type);
    double value = 0;
    EXPECT_TRUE(node->getFloatConstant(value));
    // Exact comparison is fine here because 1.5 has an exact binary form.
    EXPECT_EQ(value, 1.5);
  }
}

TEST_F(ExprTest, WideStringsKeepTwoBytesACharacterHighByteFirst) {
  auto* wide = dynamic_cast<CpppAst_String*>(literal(parse("L\"ab\"")));
  ASSERT_NE(wide, nullptr);
  // The length 6 has to be given: without it the expected string would end at its first zero byte.
  EXPECT_EQ(wide->bytes(), std::string("\0a\0b\0\0", 6));
  // The terminating zero counts as a character, so two letters make three characters and, at two
  // bytes each, six bytes.
  EXPECT_EQ(wide->characterCount(), 3);
  EXPECT_EQ(wide->byteCount(), 6);
  ASSERT_NE(wide->son(0)->asTypeInfo(), nullptr);
  EXPECT_EQ(wide->son(0)->asTypeInfo()->typeText(), "unsigned short[3]");
  // A narrow part joined to a wide one is widened.
  auto* joined = dynamic_cast<CpppAst_String*>(literal(parse("L\"a\" \"b\"")));
  ASSERT_NE(joined, nullptr);
  EXPECT_EQ(joined->bytes(), std::string("\0a\0b\0\0", 6));
  EXPECT_EQ(joined->son(0)->asTypeInfo()->typeText(), "unsigned short[3]");
  auto* narrow = dynamic_cast<CpppAst_String*>(literal(parse("\"abc\"")));
  ASSERT_NE(narrow, nullptr);
  EXPECT_EQ(narrow->son(0)->asTypeInfo()->typeText(), "char[4]");
  // Unlike the number and character literals, whose types are const, a string's element type is
  // not.
  EXPECT_FALSE(narrow->son(0)->asTypeInfo()->isConst());
}

TEST_F(ExprTest, StringLiteralsHaveNoLengthLimit) {
  std::string body(20000, 'x');
  auto* node = dynamic_cast<CpppAst_String*>(CpppParserNodes::makeStringLiteral("\"" + body + "\\n\""));
  ASSERT_NE(node, nullptr);
  // 20000 letters, one newline from the two-character escape, and the terminating zero make 20002.
  EXPECT_EQ(node->characterCount(), 20002);
  // The last character of text is the newline, so the terminating zero is counted but not stored
  // there.
  EXPECT_EQ(node->text.back(), '\n');
  EXPECT_EQ(node->son(0)->asTypeInfo()->typeText(), "char[20002]");
  CpppAst::deleteNode(node);
}

// A hexadecimal prefix without digits is the value 0 (the null form).
TEST_F(ExprTest, AHexadecimalPrefixAloneIsZero) {
  CpppAst* node = CpppParserNodes::makeIntegerLiteral("0x");
  // Starting at -1 separates a value of 0 that was written from one that was never set.
  int32_t value = -1;
  EXPECT_TRUE(node->getIntConstant(value));
  EXPECT_EQ(value, 0);
  ASSERT_NE(node->son(0)->asTypeInfo(), nullptr);
  EXPECT_TRUE(node->son(0)->asTypeInfo()->isNullConstant());
  CpppAst::deleteNode(node);
}

// The folds of built-in casts: each row a cast of a literal to a type.
TEST_F(ExprTest, BuiltinCastsOfConstantsFold) {
  struct Row {
    CpppAst* operand;
    CpppTypeInfo* target;
    const char* kind;
    // A double holds the expected result of every row exactly, whether the fold is a truth value,
    // an integer or a floating number.
    double value;
  };
  // Floating values lose their fraction towards zero, so -3.9 becomes -3, but a cast to bool asks
  // for nonzero, so 0.5 is 1. Integers wrap to the width of the target: 200 - 256 = -56 for char
  // and 40000 - 65536 = -25536 for the 16-bit int. Both steps combine for 300.5, which becomes 300
  // and then 300 - 256 = 44.
  const Row rows[] = {
      {new CpppAst_Float(0.5), CpppTypes::boolType, "Boolean", 1},
      {new CpppAst_Float(0.0), CpppTypes::boolType, "Boolean", 0},
      {new CpppAst_Integer(2), CpppTypes::boolType, "Boolean", 1},
      {new CpppAst_Float(3.9), CpppTypes::intType, "Integer", 3},
      {new CpppAst_Float(-3.9), CpppTypes::longType, "Integer", -3},
      {new CpppAst_Integer(7), CpppTypes::doubleType, "Float", 7.0},
      {new CpppAst_Character(65), CpppTypes::floatType, "Float", 65.0},
      // A narrowing cast folds to what its type holds.
      {new CpppAst_Integer(-1), CpppTypes::unsignedCharType, "Integer", 255},
      {new CpppAst_Integer(200), CpppTypes::charType, "Integer", -56},
      {new CpppAst_Integer(-129), CpppTypes::signedCharType, "Integer", 127},
      {new CpppAst_Integer(-1), CpppTypes::unsignedIntType, "Integer", 65535},
      {new CpppAst_Integer(40000), CpppTypes::intType, "Integer", -25536},
      {new CpppAst_Integer(65537), CpppTypes::unsignedShortType, "Integer", 1},
      {new CpppAst_Float(300.5), CpppTypes::unsignedCharType, "Integer", 44},
      {new CpppAst_Character(-1), CpppTypes::unsignedCharType, "Integer", 255},
  };
  for (const Row& row : rows) {
    auto* cast = new CpppAst_BuiltinCast(row.target, row.operand);
    CpppAst* folded = cast->semResultObject();
    ASSERT_NE(folded, EMPTY);
    EXPECT_STREQ(folded->kindName, row.kind);
    int32_t i = 0;
    double d = 0;
    // The last branch makes a folded node that yields no value at all a failure instead of passing
    // unnoticed.
    if (auto* b = dynamic_cast<CpppAst_Boolean*>(folded)) EXPECT_EQ(b->value, row.value);
    else if (folded->getIntConstant(i)) EXPECT_EQ(i, row.value);
    else if (folded->getFloatConstant(d)) EXPECT_EQ(d, row.value);
    else ADD_FAILURE() << row.kind;
    // Literal types are const, so the qualifier is stripped before the comparison with the plain
    // target.
    EXPECT_EQ(folded->son(0)->asTypeInfo()->stripRefAndQual(), row.target);
    // The fold is a node of its own, so it and the cast are deleted separately.
    CpppAst::deleteNode(folded);
    CpppAst::deleteNode(cast);
  }
  // An implicit conversion to int or unsigned int keeps a literal's value
  // (65536 is an int literal, a long for C on the 8051); to a narrower type
  // it folds to what the type holds.
  const struct {
    CpppTypeInfo* target;
    int32_t value, folded;
  } implicitRows[] = {{CpppTypes::unsignedIntType, 65536, 65536},
                      {CpppTypes::intType, 40000, 40000},
                      {CpppTypes::unsignedCharType, 300, 44},
                      {CpppTypes::shortType, 70000, 4464}};
  for (const auto& row : implicitRows) {
    auto* cast = new CpppAst_BuiltinCast(row.target, new CpppAst_Integer(row.value));
    // Must be set before folding. It is the reason that 40000 stays 40000 for int here, while the
    // explicit cast above wraps it. The narrower targets still wrap: 70000 - 65536 = 4464 for
    // short.
    cast->implicitCast = 1;
    CpppAst* folded = cast->semResultObject();
    int32_t value = 0;
    // EMPTY is ruled out before the value is asked for.
    ASSERT_TRUE(folded != EMPTY && folded->getIntConstant(value));
    EXPECT_EQ(value, row.folded) << row.value;
    CpppAst::deleteNode(folded);
    CpppAst::deleteNode(cast);
  }
  // A reference target folds nothing.
  auto* reference = new CpppAst_BuiltinCast(CpppTypes::intType->addressOf(context, nullptr), new CpppAst_Integer(1));
  EXPECT_EQ(reference->semResultObject(), EMPTY);
  CpppAst::deleteNode(reference);
}

TEST_F(ExprTest, ACastOfAVariableToBoolBecomesItsTruthValue) {
  declareVariable("n", CpppTypes::intType);
  // The name is resolved first, so that the cast is built over a node that already knows its
  // variable.
  resolve("n");
  auto* cast = new CpppAst_BuiltinCast(CpppTypes::boolType, tree());
  // The cast takes the place of the name in the holder, since the name now hangs under the cast.
  holder->setSon(0, cast);
  CpppAst* truth = cast->semResultObject();
  ASSERT_STREQ(truth->kindName, "Boolean");
  // The operand is shared, not copied: the truth value and the cast point at the same node.
  EXPECT_EQ(truth->son(1), cast->son(1));
}

TEST_F(ExprTest, SizeofValueIsUnknown) {
  declareVariable("n", CpppTypes::longType);
  EXPECT_EQ(typeOf("sizeof(n)"), "int");
  int32_t value = 0;
  // Starting at true proves that the call itself set it to false.
  bool known = true;
  // The result says that sizeof is constant even though no number is available, so callers must
  // look at known before they use value.
  EXPECT_TRUE(tree()->semConstValue(value, known));
  EXPECT_FALSE(known);
  EXPECT_TRUE(tree()->isConstant());
  EXPECT_EQ(tree()->semResultObject(), EMPTY);
}

TEST_F(ExprTest, AConstantExpressionThatDoesNotFoldHasNoKnownValue) {
  CpppObjectInfo* a = declareVariable("a", constOf(CpppTypes::intType));
  CpppObjectInfo* b = declareVariable("b", constOf(CpppTypes::intType));
  auto* four = new CpppAst_Integer(4);
  a->setDefinition(four);
  b->setDefinition(new CpppAst_Integer(5));
  // A const variable with a constant initializer gives its initializer.
  CpppResolveRequest request(EMPTY, context);
  auto* name = new CpppAst_SimpleName(CpppIdent("a"));
  holders.emplace_back();
  // The name needs a parent because resolveSon may put another node in its place; here the Integer
  // replaces it as son 0.
  auto* statement = new CpppAst_ExprStmt(name);
  CpppTypeInfo* type = statement->resolveSon(0, request);
  // The const of the variable is gone from the type that comes back.
  EXPECT_EQ(type->typeText(), "int");
  EXPECT_STREQ(statement->son(0)->kindName, "Integer");
  int32_t v = 0;
  EXPECT_TRUE(statement->son(0)->getIntConstant(v));
  EXPECT_EQ(v, 4);
  CpppAst::deleteNode(statement);
  // A sum over names: constant, value unknown (an operator expression left
  // unfolded).
  auto* sum = new CpppAst_BinaryExpr(CpppParserNodes::operatorName("+"), new CpppAst_SimpleName(CpppIdent("a")),
                                     new CpppAst_SimpleName(CpppIdent("b")));
  // The objects are entered by hand instead of by resolving, which would replace each name by its
  // initializer as it did for a above.
  static_cast<CpppAst_SimpleName*>(sum->son(1))->refObject = a;
  static_cast<CpppAst_SimpleName*>(sum->son(2))->refObject = b;
  bool known = true;
  // Both operands are constant, so the sum is too, but 4 + 5 is not worked out and known comes
  // back false.
  EXPECT_TRUE(sum->semConstValue(v, known));
  EXPECT_FALSE(known);
  CpppAst::deleteNode(sum);
}
