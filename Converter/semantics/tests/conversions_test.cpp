// The conversion ranking and the common types, on types built through the
// type makers; the ranking on the 8051's 16-bit int and the 8051 types
// ranked above all others are the translator's rules and each has a test of
// its own.
#include "Converter/semantics/tests/MatchingFixture.h"

using namespace CpppTypes;

namespace {

class Ranking : public MatchingTest {};

TEST_F(Ranking, StandardConversions) {
  struct Case {
    const char* from;
    const char* to;
    int32_t kind;
    int32_t value;
  } cases[] = {
      {"char", "int", 3, 0},
      {"unsigned char", "int", 3, 0},
      {"signed char", "int", 3, 0},
      {"short", "int", 3, 0},
      {"unsigned int", "int", 4, 0},
      {"int", "long", 4, 0},
      {"long", "int", 4, 0},
      {"float", "double", 3, 0},
      {"double", "float", 4, 0},
      {"int", "double", 4, 0},
      {"int", "int", 0, 0},
      {"const int", "int", 2, 0},
      {"int", "const int", 2, 0},
      {"char", "const int", 3, 0},
      {"int &", "int", 1, 0},
      {"int &", "long", 4, 0},
      {"int", "int &", 1, 0},
      {"int", "int const &", 1, 0},  // a binding that adds const is no conversion
      {"int", "char *", 10, 0},
      {"char *", "void *", 5, 0},
      {"int *", "int const *", 2, 0},
      {"char *", "int *", 10, 0},
      {"char *", "char const *", 2, 0},
      {"D *", "B *", 4, 1},
      {"B *", "D *", 10, 0},
      {"D *", "void *", 5, 0},
      {"D", "B", 4, 1},
      {"D &", "B &", 4, 1},
      {"int[4]", "int *", 1, 0},
      {"int[4]", "int const *", 2, 0},
      {"int[4]", "long *", 10, 0},
      {"int", "void", 4, 0},
      {"D", "void", 4, 0},
      {"char *", "bool", 5, 1},  // its test against null, below a conversion to void *
      {"int[4]", "bool", 5, 1},
      {"D *", "bool", 5, 1},
      {"int", "...", 7, 0},
      {"D", "...", 7, 0},
      {"S", "int", 6, 0},
      {"S", "long", 6, 0},
      {"S", "char *", 10, 0},
      {"int", "T", 6, 0},
      {"char", "T", 6, 0},
      {"char *", "T", 10, 0},
      {"T", "T", 0, 0},
      {"B", "D", 10, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " to " + c.to);
    CpppMatch match = rank(c.from, c.to);
    EXPECT_EQ(match.kind, c.kind);
    EXPECT_EQ(match.value, c.value);
  }
}

// On the 8051 int and unsigned int are both 16 bits: int to unsigned int is
// a promotion, unsigned short (also 16 bits) to int a conversion.
TEST_F(Ranking, IntToUnsignedIntIsAPromotion) {
  EXPECT_EQ(rank("int", "unsigned int").kind, 3);
  EXPECT_EQ(rank("unsigned char", "unsigned int").kind, 3);
  EXPECT_EQ(rank("unsigned short", "unsigned int").kind, 3);
  EXPECT_EQ(rank("long", "unsigned int").kind, 4);
}

TEST_F(Ranking, UnsignedShortToIntIsAConversion) {
  EXPECT_EQ(rank("unsigned short", "int").kind, 4);
  EXPECT_EQ(rank("unsigned short", "bool").kind, 4);
  EXPECT_EQ(rank("unsigned char", "bool").kind, 3);
}

TEST_F(Ranking, TheEightFiftyOneTypesPromote) {
  for (const char* from : {"bit", "sbit", "sfr", "sfr16"}) {
    SCOPED_TRACE(from);
    EXPECT_EQ(rank(from, "int").kind, 3);
    EXPECT_EQ(rank(from, "unsigned int").kind, 3);
    EXPECT_EQ(rank(from, "long").kind, 4);
  }
}

TEST_F(Ranking, TheNullConstant) {
  EXPECT_EQ(rank(nullInt(), intType).kind, 0);
  EXPECT_EQ(rank(intType, nullInt()).kind, 0);
  EXPECT_EQ(rank(nullInt(), t("char *")).kind, 4);
  EXPECT_EQ(rank(nullInt(), t("D *")).kind, 4);
  EXPECT_EQ(rank(intType, t("char *")).kind, 10);
  EXPECT_EQ(rank(nullInt(), t("long")).kind, 4);
}

TEST_F(Ranking, TheUndefinedTypeConvertsSilently) {
  EXPECT_EQ(rank(undefinedType, t("char *")).kind, 0);
  EXPECT_EQ(rank(t("D"), undefinedType).kind, 0);
  EXPECT_EQ(rank(undefinedType, t("D")).kind, 0);
}

TEST_F(Ranking, WithTheFlagClearNoUserConversionAndNoEllipsis) {
  EXPECT_EQ(rank("S", "int", false).kind, 10);
  EXPECT_EQ(rank("int", "T", false).kind, 10);
  EXPECT_EQ(rank("int", "...", false).kind, 10);
  EXPECT_EQ(rank("D", "B", false).kind, 4);
}

// S converts to int and V is constructed from S: converting an S to a V
// finds two user routes, which compare equal.
TEST_F(Ranking, TwoUserRoutesAreAmbiguous) {
  std::string error;
  ASSERT_TRUE(types->declareClass("V", error));
  ASSERT_TRUE(types->addConvertingConstructor("V", "S", error));
  ASSERT_TRUE(types->declareClass("W", error));
  ASSERT_TRUE(types->addConversionFunction("W", "V", error));
  EXPECT_EQ(rank("S", "V").kind, 6);
  EXPECT_EQ(rank("W", "V").kind, 6);
  ASSERT_TRUE(types->addConvertingConstructor("V", "W", error));
  EXPECT_EQ(rank("W", "V").kind, 9);
  // Two conversion functions that both reach the target are ambiguous too.
  ASSERT_TRUE(types->addConversionFunction("S", "long", error));
  EXPECT_EQ(rank("S", "double").kind, 9);
  // An exact route beats one that needs a further conversion.
  EXPECT_EQ(rank("S", "int").kind, 6);
}

TEST_F(Ranking, ConstructorsThatDoNotConvert) {
  std::string error;
  ASSERT_TRUE(types->declareClass("K", error));
  CpppTypeInfo* k = t("K");
  CpppScope* members = k->classScope();
  CpppTypeInfo* self = k->pointerTo(context, nullptr);
  auto constructor = [&](std::vector<CpppTypeInfo*> parameters) {
    auto* list = new CpppAst_TypeList();
    list->addSon(self);
    for (CpppTypeInfo* p : parameters) list->addSon(p);
    CpppObjectInfo* made = function(members, "constructorclass K", voidType->memberFunctionReturning(k, list));
    members->addConstructor(made);
    return static_cast<CpppAst_Object_Function*>(made);
  };
  // A copy constructor, a default constructor and one of two parameters
  // without a default for the second do not convert.
  constructor({t("K const &")});
  constructor({});
  CpppAst_Object_Function* two = constructor({charType, longType});
  EXPECT_EQ(rank("char", "K").kind, 10);
  EXPECT_EQ(rank("D", "K").kind, 10);
  // With a default for the second parameter it does.
  auto* defaults = new CpppAst_ExprList();
  defaults->addSon(CpppSpec::emptyExpr);
  defaults->addSon(CpppSpec::emptyExpr);
  defaults->addSon(new CpppAst_Integer(1));
  two->setDefinition(defaults);
  EXPECT_EQ(rank("char", "K").kind, 6);
  EXPECT_EQ(rank("K", "K").kind, 0);
}

TEST_F(Ranking, Enumerations) {
  auto* e = new CpppAst_Type_Enum(new CpppAst_SimpleName(CpppIdent("E1")));
  auto* f = new CpppAst_Type_Enum(new CpppAst_SimpleName(CpppIdent("F1")));
  EXPECT_EQ(rank(e, e).kind, 0);
  // The enumeration's own ranking answers 11, which the full ranking's
  // other routes (10) outrank.
  EXPECT_EQ(rank(f, e).kind, 10);
  EXPECT_EQ(rank(intType, e).kind, 10);
  CpppMatch slot;
  e->conversionRank(slot, intType, nullptr, true);
  EXPECT_EQ(slot.kind, 11);
  EXPECT_EQ(rank(e, intType).kind, 3);
  EXPECT_EQ(rank(e, t("unsigned int")).kind, 3);
  EXPECT_EQ(rank(e, longType).kind, 4);
}

// The conversions a ranking records are those to apply, in order.
TEST_F(Ranking, TheRecordedConversions) {
  CpppMatch promotion = rank("char", "int");
  ASSERT_TRUE(promotion.list);
  ASSERT_EQ(promotion.list->count, 1);
  EXPECT_EQ(promotion.list->items[0], convertBuiltin());
  EXPECT_EQ(promotion.list->data[0], intType);
  EXPECT_FALSE(rank("int", "int").list);
  // A conversion function, then the built-in conversion of its result.
  CpppMatch user = rank("S", "long");
  ASSERT_TRUE(user.list);
  ASSERT_EQ(user.list->count, 2);
  CpppObjectInfo* conversion = firstOf(t("S")->classScope()->registers().conversions)->asObjectInfo();
  EXPECT_EQ(user.list->items[0], conversion);
  EXPECT_EQ(user.list->data[0], intType);
  EXPECT_EQ(user.list->data[1], longType);
  // A converting constructor comes after the conversion to its parameter.
  CpppMatch construct = rank("char", "T");
  ASSERT_TRUE(construct.list);
  ASSERT_EQ(construct.list->count, 2);
  EXPECT_EQ(construct.list->data[0], intType);
  EXPECT_EQ(construct.list->items[1], firstOf(t("T")->classScope()->registers().constructors));
  // A reference parameter's list ends with the cast to the reference.
  CpppMatch bind = rank("int", "int const &");
  ASSERT_TRUE(bind.list);
  EXPECT_EQ(bind.list->data[bind.list->count - 1], t("int const &"));
}

// Conversions that would silently drop a const are refused.
TEST_F(Ranking, APointerConversionKeepsThePointeesQualifiers) {
  EXPECT_EQ(rank("char const *", "char *").kind, 10);
  EXPECT_EQ(rank("char const *", "void *").kind, 10);
  EXPECT_EQ(rank("char const *", "void const *").kind, 5);
  EXPECT_EQ(rank("D const *", "B *").kind, 10);
  EXPECT_EQ(rank("D const *", "B const *").kind, 4);
  EXPECT_EQ(rank("int volatile *", "int *").kind, 10);
}

TEST_F(Ranking, AQualifiedClassPassesByValue) {
  EXPECT_EQ(rank("D const", "D").kind, 2);
  EXPECT_EQ(rank("D const", "B").kind, 4);
  EXPECT_EQ(rank("D const &", "B").kind, 4);
}

class CommonTypes : public MatchingTest {
 protected:
  CpppTypeInfo* common(CpppTypeInfo* x, CpppTypeInfo* y) { return x->commonArithmeticType(y, nullptr); }
  CpppTypeInfo* common(const char* x, const char* y) { return common(t(x), t(y)); }
};

TEST_F(CommonTypes, UsualArithmeticConversions) {
  struct Case {
    const char* x;
    const char* y;
    const char* common;
  } cases[] = {
      {"char", "unsigned int", "unsigned int"},
      {"unsigned char", "short", "int"},
      {"long", "unsigned int", "long"},
      {"int", "float", "float"},
      {"float", "double", "double"},
      {"long double", "char", "long double"},
      {"unsigned long", "long", "unsigned long"},
      {"signed long", "int", "signed long"},
      {"char", "char", "int"},
      {"unsigned short", "int", "unsigned int"},
      {"int", "bool", "int"},
      {"bit", "int", "bit"},
      {"sbit", "long", "sbit"},
      {"sfr", "double", "sfr"},
      {"bit", "sfr", "sfr"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.x) + " with " + c.y);
    EXPECT_EQ(common(c.x, c.y), t(c.common));
    EXPECT_EQ(common(c.y, c.x), t(c.common));
  }
}

// The 8051 types rank above all others: the C compiler computes the value,
// the type only steers the conversions and overloads.
TEST_F(CommonTypes, BitWithLongGivesBit) { EXPECT_EQ(common("bit", "long"), bitType); }
TEST_F(CommonTypes, SfrWithSfr16GivesSfr16) { EXPECT_EQ(common("sfr", "sfr16"), sfr16Type); }

// A const long operand, a reference to long and a long literal's const type
// all meet an int in long; the null constant meets as int.
TEST_F(CommonTypes, OperandTypesLoseReferencesQualifiersAndTheNullTwin) {
  EXPECT_EQ(common("const long", "int"), longType);
  EXPECT_EQ(common("long &", "char"), longType);
  EXPECT_EQ(common("const float", "const int"), floatType);
  EXPECT_EQ(common(nullInt(), intType), intType);
  EXPECT_EQ(common(nullInt(), t("unsigned long")), unsignedLongType);
  EXPECT_EQ(common(longType->nullConstantTwin(), intType), longType);
}

TEST_F(CommonTypes, IntegralPromotion) {
  struct Case {
    const char* type;
    const char* promoted;
  } cases[] = {
      {"char", "int"},           {"signed char", "int"},    {"unsigned char", "int"},
      {"short", "int"},          {"unsigned short", "unsigned int"}, {"unsigned int", "unsigned int"},
      {"bool", "int"},           {"long", "long"},          {"unsigned long", "unsigned long"},
      {"bit", "bit"},            {"double", "double"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(t(c.type)->integralPromotion(), t(c.promoted));
  }
}

TEST_F(CommonTypes, EnumerationsMeetInInt) {
  auto* e = new CpppAst_Type_Enum(new CpppAst_SimpleName(CpppIdent("E1")));
  auto* f = new CpppAst_Type_Enum(new CpppAst_SimpleName(CpppIdent("F1")));
  EXPECT_EQ(common(e, f), intType);
  EXPECT_EQ(common(e, longType), longType);
}

TEST_F(CommonTypes, Pointers) {
  struct Case {
    CpppTypeInfo* x;
    CpppTypeInfo* y;
    CpppTypeInfo* common;
  } cases[] = {
      {nullInt(), t("char *"), t("char *")},
      {t("char *"), nullInt(), t("char *")},
      {t("int *"), t("void *"), t("void *")},
      {t("void *"), t("int *"), t("void *")},
      {t("int *"), t("int const *"), t("int const *")},
      {t("int const *"), t("int *"), t("int const *")},
      {t("B *"), t("D *"), t("B *")},
      {t("D *"), t("B *"), t("B *")},
      {t("E *"), t("B *"), t("B *")},
      {t("B *"), t("S *"), undefinedType},
      {t("int *"), t("int[4]"), t("int *")},
      {t("int[4]"), t("int *"), t("int *")},
      {t("int *"), t("char *"), undefinedType},
      {t("int *"), t("int"), undefinedType},
      {t("int *"), undefinedType, undefinedType},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x->typeText() + " with " + c.y->typeText());
    EXPECT_EQ(common(c.x, c.y), c.common);
  }
}

TEST_F(CommonTypes, ClassesAndReferences) {
  EXPECT_EQ(t("int &")->commonReferenceType(intType), intType);
  EXPECT_EQ(intType->commonReferenceType(t("int &")), intType);
  EXPECT_EQ(t("B &")->commonReferenceType(t("D &")), t("B &"));
  EXPECT_EQ(t("D &")->commonReferenceType(t("B &")), t("B &"));
  EXPECT_EQ(t("B &")->commonReferenceType(t("S &")), undefinedType);
  // By conversion: the operand the other converts to more easily.
  EXPECT_EQ(common("D", "B"), t("B"));
  EXPECT_EQ(common("S", "int"), intType);
  EXPECT_EQ(common("int", "T"), t("T"));
  EXPECT_EQ(common("D", "D"), t("D"));
  EXPECT_EQ(common("B", "S"), undefinedType);
}

TEST_F(CommonTypes, CompareQualification) {
  struct Case {
    const char* x;
    const char* y;
    int32_t answer;
    bool innermostDiffer;
  } cases[] = {
      {"int", "int *", 1, false},
      {"int *", "int const *", 1, false},
      {"int const *", "int *", 3, false},
      {"int * *", "int const * *", 4, false},
      {"int * *", "int const * const *", 1, false},
      {"int *", "int", 5, false},
      {"int *", "int * *", 5, false},
      {"int *", "long *", 1, true},
      {"int[4]", "int const *", 1, false},
      {"int volatile *", "int *", 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.x) + " against " + c.y);
    bool flag = !c.innermostDiffer;
    EXPECT_EQ(t(c.x)->compareQualification(t(c.y), flag), c.answer);
    if (c.answer != 1 || std::string(c.x) != "int") {
      EXPECT_EQ(flag, c.innermostDiffer);
    }
  }
  // Not a pointer: the flag is not touched.
  bool untouched = true;
  EXPECT_EQ(intType->compareQualification(t("int *"), untouched), 1);
  EXPECT_TRUE(untouched);
}

}  // namespace
