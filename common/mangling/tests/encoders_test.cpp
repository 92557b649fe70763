// The name encodings and makeCName against the forms the compiler's output
// relies on; the hash digits are checked against a hash computed here.
#include <gtest/gtest.h>

#include <cctype>

#include "common/mangling/Mangling.h"

using namespace mangling;

// Compares the encoders with literal expected strings, mostly through local tables of cases run in
// a loop. Nested calls such as conversionBaseName inside memberFunctionName check that the pieces
// fit together. The escape tests go both ways, from text to identifier and back, and also feed the
// reader texts it must refuse. The cases share no fixture, so each test stands alone.
TEST(NameEncoders, PathsAndLengthPrefixes) {
  EXPECT_EQ(lengthPrefixedName("Foo"), "3Foo");
  EXPECT_EQ(lengthPrefixedName("a_name_of_12"), "12a_name_of_12");
  EXPECT_EQ(qualifiedName({"Foo"}), "3Foo");
  EXPECT_EQ(qualifiedName({"Outer", "Inner"}), "Q25Outer5Inner");
  EXPECT_EQ(qualifiedName(std::vector<std::string>{}), "Q0");
  // Nine is the last count written as a bare digit and twelve takes the underscored form, so the
  // two lists lie on both sides of the change.
  std::vector<std::string> nine(9, "a"), twelve(12, "a");
  EXPECT_EQ(qualifiedName(nine), "Q91a1a1a1a1a1a1a1a1a");
  EXPECT_EQ(qualifiedName(twelve).substr(0, 5), "Q_12_");
  // Five characters for "Q_12_" and twelve times the two characters "1a".
  EXPECT_EQ(qualifiedName(twelve).size(), 5u + 24u);
}

// The table covers each flag letter, the 'S' of static members and the fixed prefixes. Both sides
// are finished strings, so a failure prints the whole wrong name.
TEST(NameEncoders, FunctionNames) {
  struct Case {
    std::string got, expected;
  } cases[] = {
      {memberFunctionName("3Foo", "get", "i", true, false, false), "get__C3FooFi"},
      {memberFunctionName("3Foo", "get", "i", true, true, true), "get__CVR3FooFi"},
      {memberFunctionName("Q25Outer5Inner", "m", "PcUlSc", false, false, false), "m__Q25Outer5InnerFPcUlSc"},
      {staticMemberFunctionName("3Foo", "get", "i", false, false, false), "get__3FooSFi"},
      {freeFunctionName("isr", "v", true), "isr__RFv"},
      {freeFunctionName("f", "ie", false), "f__Fie"},
      {memberFunctionName("3Foo", "__ct", "i", false, false, false), "__ct__3FooFi"},
      {memberFunctionName("3Foo", conversionBaseName("i"), "v", false, false, false), "__opi__3FooFv"},
      {staticDataMemberName("3Foo", "count"), "_1smcount__3Foo"},
      {localStaticName("n", 7), "_1lsn__7"},
      {globalObjectName("motor"), "_0motor"},
      {parameterName("x", "arg"), "__156765__x"},
      {joinNames("5Color", "red"), "5Color__red"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected);
}

TEST(NameEncoders, HashIsTheSigned31Hash) {
  EXPECT_EQ(hash31(""), 0u);
  // The first character is multiplied once and the last not at all: 97 * 31 + 98 = 3105.
  EXPECT_EQ(hash31("ab"), 97u * 31u + 98u);
  // Characters above 127 count as negative values.
  EXPECT_EQ(hash31("\xff"), 0xFFFFFFFFu);
  // The literal is split because a hexadecimal escape takes in as many digits as follow, and 'a'
  // is one; unsplit, it would be a single escape.
  EXPECT_EQ(hash31("\x80" "a"), static_cast<uint32_t>(-128) * 31u + 97u);
  EXPECT_EQ(base9(0), "0");
  // 79 is the largest remainder hashDigits can pass on, so "87" is the highest prefix.
  EXPECT_EQ(base9(79), "87");
  EXPECT_EQ(base9(0xFFFFFFFFu), "12068657453");  // the longest: eleven digits
  EXPECT_EQ(base9(hash31("arg")), "156765");
  // The hash leaves 57 modulo 80, and 57 is 6 * 9 + 3.
  EXPECT_EQ(hashDigits("f__Fi"), "63");
  EXPECT_EQ(hashDigits("3Foo"), "3");
}

// `off` and `on` are the results without and with the hash prefix. Rows where both are equal pin
// down the kinds that ignore the setting: the plain C forms, the initialisers and cleaners, and
// the two values just outside the enumeration.
TEST(NameEncoders, CNameKindsWithAndWithoutPrefix) {
  struct Case {
    std::string mangled;
    int kind;
    std::string off, on;
  } cases[] = {
      {"3Foo", kClassTag, "struct _3Foo", "struct _3_3Foo"},
      {"3Foo", kClassTagC, "struct 3Foo", "struct 3Foo"},
      {"3Foo", kUnionTag, "union _3Foo", "union _3_3Foo"},
      {"3Foo", kUnionTagC, "union 3Foo", "union 3Foo"},
      {"3Foo", kEnumTag, "enum _3Foo", "enum _3_3Foo"},
      {"3Foo", kEnumTagPlain, "enum 3Foo", "enum 3Foo"},
      {"f__Fi", kFunctionKind, "f__Fi", "_63_f__Fi"},
      {"f__Fi", kFunctionC, "f__Fi", "f__Fi"},
      {"f__Fi", kObjectC, "f__Fi", "f__Fi"},
      {"My-File.cpp", kModuleInitialiserKind, "_2init_module_my_dfile_1cpp", "_2init_module_my_dfile_1cpp"},
      {"My-File.cpp", kModuleCleanerKind, "_2destr_module_my_dfile_1cpp", "_2destr_module_my_dfile_1cpp"},
      {"lib_X 2", kLibraryInitialiserKind, "_2init_lib_lib__x_02", "_2init_lib_lib__x_02"},
      {"lib_X 2", kLibraryCleanerKind, "_2destr_lib_lib__x_02", "_2destr_lib_lib__x_02"},
      {"anything", kProgramInitialiserKind, "_2initializer", "_2initializer"},
      {"anything", kProgramCleanerKind, "_2cleaner", "_2cleaner"},
      {"f__Fi", 26, "notUsual_f__Fi", "notUsual_f__Fi"},
      {"f__Fi", -1, "notUsual_f__Fi", "notUsual_f__Fi"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(makeCName(c.mangled, c.kind, false), c.off) << c.mangled << " " << c.kind;
    EXPECT_EQ(makeCName(c.mangled, c.kind, true), c.on) << c.mangled << " " << c.kind;
  }
  // Every kind that takes the prefix writes "_" D "_" with D from the name alone.
  for (int kind : {6, 7, 8, 9, 11, 12, 14, 15, 16, 17, 18, 19})
    EXPECT_EQ(makeCName("x__Fv", kind, true), "_" + hashDigits("x__Fv") + "_x__Fv") << kind;
}

TEST(NameEncoders, IdentifierEscapeCoversEverySeparator) {
  std::string all(kSeparatorCharacters);
  // The escaped digits run from 0 to m, positions 0 to 22, so moving or inserting a separator in
  // the table shows up here.
  EXPECT_EQ(escapeIdentifier(all), "_0_1_2_3_4_5_6_7_8_9_a_b_c_d_e_f_g_h_i_j_k_l_m");
  EXPECT_EQ(escapeIdentifier("A_z09"), "a__z09");
  std::string back;
  // The sample has no capitals, since these would come back small and the comparison would fail.
  ASSERT_TRUE(unescapeIdentifier(escapeIdentifier("my file_(1).cpp"), back));
  EXPECT_EQ(back, "my file_(1).cpp");
  // In turn: nothing after the underscore, position 23 just past the table, a letter outside base
  // 32, a capital the escape never writes, and an underscore at the end.
  for (const char* bad : {"_", "a_n", "_z", "Abc", "x_"}) EXPECT_FALSE(unescapeIdentifier(bad, back)) << bad;
}

// Bytes that are neither identifier characters nor separators would give
// a C file no compiler accepts; they become "_x" and two hex digits.
TEST(NameEncoders, IdentifierEscapeOfBytesOutsideTheTable) {
  // The row that starts with a zero byte passes its length of 4 explicitly; without it the string
  // would end at that byte and be empty.
  struct Case {
    std::string text, escaped;
  } cases[] = {
      {"my:file.cpp", "my_x3afile_1cpp"},
      {"a/b\\c", "a_x2fb_x5cc"},
      {"?*<>|\"", "_x3f_x2a_x3c_x3e_x7c_x22"},
      {std::string("\0\x01\x1f\x7f", 4), "_x00_x01_x1f_x7f"},
      {"\xc3\xa9t\xc3\xa9.cpp", "_xc3_xa9t_xc3_xa9_1cpp"},
      {"\xff", "_xff"},
  };
  for (const Case& c : cases) {
    std::string escaped = escapeIdentifier(c.text);
    EXPECT_EQ(escaped, c.escaped);
    // The cast is needed because isalnum is undefined for negative values other than EOF.
    for (char e : escaped)
      EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(e)) || e == '_') << escaped;
    std::string back;
    ASSERT_TRUE(unescapeIdentifier(escaped, back)) << escaped;
    EXPECT_EQ(back, c.text);
  }
  // Every single byte survives the round trip and comes out as identifier text.
  for (int b = 0; b < 256; ++b) {
    std::string one(1, static_cast<char>(b)), back;
    ASSERT_TRUE(unescapeIdentifier(escapeIdentifier(one), back)) << b;
    // The 26 capitals return as small letters; the other 230 byte values must return unchanged.
    EXPECT_EQ(back, b >= 'A' && b <= 'Z' ? std::string(1, static_cast<char>(b - 'A' + 'a')) : one) << b;
  }
  // A byte form that another form writes, or cut short, is no escape's output.
  std::string back;
  // The first three spell 'A', '.' and '_', which have other forms. The next two lack digits,
  // "_x3A" has a capital digit, "_xg0" a character that is no hexadecimal digit, and "a/b" holds a
  // raw slash.
  for (const char* bad : {"_x41", "_x2e", "_x5f", "_x3", "_x", "_x3A", "_xg0", "a/b"})
    EXPECT_FALSE(unescapeIdentifier(bad, back)) << bad;
}

TEST(NameEncoders, OperatorCodesAndPredicates) {
  EXPECT_EQ(operatorCode("operator[]"), "__vc");
  // The usual spelling is not in the table, which lists this operator as "operator:?"; an unknown
  // name yields an empty code.
  EXPECT_EQ(operatorCode("operator?:"), "");
  EXPECT_EQ(operatorCode("operator:?"), "__qc");
  EXPECT_EQ(operatorCode("operatornew_array"), "__nwa");
  EXPECT_EQ(operatorCode("operator+="), "__apl");
  // Codes are distinct, and every name is "operator" and its token.
  for (std::size_t i = 0; i < std::size(kOperators); ++i) {
    EXPECT_EQ(kOperators[i].name.substr(0, 8), "operator");
    // Each pair is compared once. Two operators with one code could not be told apart when a name
    // is read back.
    for (std::size_t j = i + 1; j < std::size(kOperators); ++j) EXPECT_NE(kOperators[i].code, kOperators[j].code);
  }
  // One row holds the expected answer of each predicate for a name. The last two rows are names
  // missing from the table, for which all the predicates must be false.
  struct Case {
    const char* name;
    bool op, overloadable, opNew, opDelete, unaryOnly, unaryOrBinary, xml;
  } cases[] = {
      {"operator()", true, true, false, false, false, false, false},
      {"operator::", true, false, false, false, false, false, false},
      {"operator:?", true, false, false, false, false, false, false},
      {"operator.*", true, false, false, false, false, false, false},
      {"operator.", true, false, false, false, false, false, false},
      {"operatornew", true, true, true, false, false, false, false},
      {"operatornew_array", true, true, true, false, false, false, false},
      {"operatordelete_array", true, true, false, true, false, false, false},
      {"operator!", true, true, false, false, true, false, false},
      {"operator->", true, true, false, false, true, false, false},
      {"operator&", true, true, false, false, false, true, true},
      {"operator--", true, true, false, false, false, true, false},
      {"operator<<=", true, true, false, false, false, false, true},
      {"operator?:", false, false, false, false, false, false, false},
      {"plus", false, false, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isOperatorName(c.name), c.op) << c.name;
    EXPECT_EQ(isOverloadableOperator(c.name), c.overloadable) << c.name;
    EXPECT_EQ(isOperatorNew(c.name), c.opNew) << c.name;
    EXPECT_EQ(isOperatorDelete(c.name), c.opDelete) << c.name;
    EXPECT_EQ(isUnaryOnlyOperator(c.name), c.unaryOnly) << c.name;
    EXPECT_EQ(isUnaryOrBinaryOperator(c.name), c.unaryOrBinary) << c.name;
    EXPECT_EQ(needsXmlOperatorForm(c.name), c.xml) << c.name;
  }
  EXPECT_EQ(xmlOperatorForm("operator<<="), "operator &lt;&lt;=");
  EXPECT_EQ(xmlOperatorForm("operator&&"), "operator &amp;&amp;");
  // A name without an entry gives an empty string, the result needsXmlOperatorForm tests for.
  EXPECT_EQ(xmlOperatorForm("operator+"), "");
}

// Covers the prefix with a character after it, the bare prefix, and the prefix away from the
// start; only the first is a temporary's name.
TEST(NameEncoders, TemporaryNames) {
  EXPECT_TRUE(isTemporaryName("_3temp_1"));
  EXPECT_FALSE(isTemporaryName("_3temp_"));
  EXPECT_FALSE(isTemporaryName("x_3temp_1"));
}
