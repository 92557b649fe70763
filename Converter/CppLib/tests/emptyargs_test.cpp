// Calls with empty arguments in C9x mode, compared token by token with mcpp
// as a peer preprocessor. There "()" gives a one-parameter macro one empty
// argument, as glibc's headers expect of __STRING (prefix) with an empty
// __USER_LABEL_PREFIX__ (without C9x mode such a call is reported; see
// macros_test.cpp). When mcpp is not installed, its tokens are taken
// from golden/empty-arguments.txt; run the test with PP_WRITE_GOLDEN=1 (and
// mcpp installed) to write that file again.
#include "Converter/CppLib/tests/PpTestUtil.h"

using namespace pptest;

namespace {

struct EmptyArgCase {
  const char* name;
  const char* text;
};

const EmptyArgCase kEmptyArgCases[] = {
    {"one_param_nothing", "#define A(p) [p]\nA()\n"},
    {"one_param_blank", "#define A(p) [p]\nA( )\n"},
    {"one_param_comment", "#define A(p) [p]\nA(/**/)\n"},
    {"one_param_newline", "#define A(p) [p]\nA(\n)\n"},
    {"stringified_nothing", "#define S(x) #x\nS() S( )\n"},
    {"pasted_nothing", "#define P(x) x##1 2##x\nP()\n"},
    {"empty_macro_argument", "#define E\n#define A(p) [p]\nA(E)\n"},
    {"asm_name_chain",
     "#define __STRING(x) #x\n#define PREFIX\n"
     "#define ASMNAME(c) ASMNAME2 (PREFIX, c)\n"
     "#define ASMNAME2(prefix, c) __STRING (prefix) c\n"
     "#define REDIRECT(name, proto, alias) name proto __asm__ (ASMNAME (#alias))\n"
     "extern int REDIRECT (fscanf, (int x), __isoc99_fscanf);\n"},
    {"two_params_both_empty", "#define B(p,q) [p|q]\nB(,) B( , )\n"},
    {"nested_empty_call", "#define A(p) [p]\n#define C(p) A(p)\nC() A(A())\n"},
};

TEST(EmptyArguments, CallsMatchThePeerWithoutDiagnostics) {
  PeerTokens peer(std::string(PP_TEST_DIR) + "/golden/empty-arguments.txt");
  ASSERT_TRUE(peer.usable()) << "PP_WRITE_GOLDEN needs mcpp";
  for (const EmptyArgCase& c : kEmptyArgCases) {
    SCOPED_TRACE(c.name);
    Scratch sc;
    Result r = runText(sc, c.text, {"-std=c9x"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::string want;
    ASSERT_TRUE(peer.want(c.name, sc.path("x.c"), true, &want)) << "no peer tokens for this case";
    EXPECT_EQ(tokenText(r.out), want);
    // Traditional mode takes the same calls without a diagnostic.
    Result t = runText(sc, c.text, {"-traditional"});
    EXPECT_EQ(t.status, 0) << t.err;
    EXPECT_EQ(t.err, "");
  }
}

// Too few arguments stay an error for a macro that wants more than one.
TEST(EmptyArguments, TooFewForSeveralParametersIsAnError) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"#define B(p,q) [p|q]\nB()\n", "x.c:2: macro `B' used without args"},
      {"#define B(p,q,r) [p|q|r]\nB(1)\n", "x.c:2: macro `B' used with just one arg"},
      {"#define B(p,q,r) [p|q|r]\nB(,)\n", "x.c:2: macro `B' used with only 2 args"},
      {"#define Z() z\nZ(1)\n", "x.c:2: arguments given to macro `Z'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Scratch sc;
    Result r = runText(sc, c.text, {"-std=c9x"});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

}  // namespace
