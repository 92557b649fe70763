// The ## operator in every position of a body, compared token by token with
// mcpp as a peer preprocessor. Each case defines its macros twice in the same
// form (an identical redefinition must be silent) and then uses them. When
// mcpp is not installed, its tokens are taken from golden/paste-forms.txt;
// run the test with PP_WRITE_GOLDEN=1 (and mcpp installed) to write that
// file again.
#include "Converter/CppLib/tests/PpTestUtil.h"

using namespace pptest;

namespace {

struct PasteCase {
  const char* name;
  const char* defs;  // defined twice
  const char* uses;
};

const PasteCase kPasteCases[] = {
    // a parameter at the start, in the middle and at the end of the body
    {"param_start", "#define F(a,b) a##b x\n", "F(1,2)\n"},
    {"param_middle", "#define F(a,b) x a##b y\n", "F(1,2)\n"},
    {"param_end_after_text", "#define F(a,b) x a##b\n", "F(1,2)\n"},
    {"declaration", "#define CAT(a,b) int a##b;\n", "CAT(x,y)\n"},
    {"literal_after", "#define D(n) { n##_x }\n", "D(p)\n"},
    {"literal_before", "#define D(n) { x_##n }\n", "D(p)\n"},
    {"literal_both_sides", "#define D(n) [ pre_ ## n ## _post ]\n", "D(mid)\n"},
    // blanks around ##
    {"blanks_both", "#define G(a,b) x a ## b y\n", "G(1,2)\n"},
    {"blank_before", "#define G(a,b) x a ##b y\n", "G(1,2)\n"},
    {"blank_after", "#define G(a,b) x a## b y\n", "G(1,2)\n"},
    {"tabs", "#define G(a,b) x\ta\t##\tb\ty\n", "G(1,2)\n"},
    {"blanks_in_arguments", "#define G(a,b) x a##b y\n", "G( 1 , 2 ) G(  p  q , r  s )\n"},
    // two pastes in a row
    {"three_params", "#define T(a,b,c) a##b##c\n", "T(1,2,3) T(x,y,z)\n"},
    {"three_params_spaced", "#define T(a,b,c) u a ## b ## c v\n", "T(1,2,3)\n"},
    {"param_literal_param", "#define T(a,b) a##_##b\n", "T(x,y)\n"},
    {"same_param_twice", "#define T(a) a##a a ## a\n", "T(q)\n"},
    // # and ## in one body
    {"stringify_then_paste", "#define S(a,b) #a x##b\n", "S(s,t)\n"},
    {"paste_then_stringify", "#define S(a,b) a##b #a\n", "S(s,t)\n"},
    {"wide_string", "#define W(a) L ## #a\n", "W(hi)\n"},
    // empty arguments
    {"empty_left", "#define E(a,b) x a##b y\n", "E(,2)\n"},
    {"empty_right", "#define E(a,b) x a##b y\n", "E(1,)\n"},
    {"empty_both", "#define E(a,b) x a##b y\n", "E(,)\n"},
    {"empty_middle_of_three", "#define E(a,b,c) a##b##c\n", "E(1,,3) E(,,)\n"},
    // object-like macros
    {"object_like", "#define O x ## y\n", "O\n"},
    {"object_like_run", "#define O a ##1## b z\n", "O\n"},
    {"object_like_text_after", "#define O int x ## y ;\n", "O\n"},
    // the pasted token is rescanned
    {"result_is_a_macro", "#define xy 42\n#define P(a,b) (a##b)\n", "P(x,y)\n"},
    {"argument_is_a_macro", "#define one 1\n#define P(a,b) a##b one\n", "P(one,2)\n"},
};

TEST(Paste, EveryFormMatchesThePeer) {
  PeerTokens peer(std::string(PP_TEST_DIR) + "/golden/paste-forms.txt");
  ASSERT_TRUE(peer.usable()) << "PP_WRITE_GOLDEN needs mcpp";
  for (const PasteCase& c : kPasteCases) {
    SCOPED_TRACE(c.name);
    Scratch sc;
    std::string text = std::string(c.defs) + c.defs + c.uses;
    Result r = runText(sc, text);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::string want;
    ASSERT_TRUE(peer.get(c.name, sc.path("x.c"), &want)) << "no peer tokens for this case";
    EXPECT_EQ(tokenText(r.out), want);
  }
}

// A redefinition that changes where the blanks around a pasted parameter
// stand, or the text before it, is a different definition. (Between two
// literal tokens the paste is done when the macro is defined, so there the
// blanks around ## leave no trace to compare.)
TEST(Paste, RedefinitionsThatDifferAreReported) {
  struct Case {
    const char* first;
    const char* second;
  };
  const Case cases[] = {
      {"#define F(a,b) x a##b\n", "#define F(a,b) x a ## b\n"},
      {"#define F(a,b) x a##b\n", "#define F(a,b) y a##b\n"},
      {"#define F(a,b) x a##b\n", "#define F(a,b) xa##b\n"},
      {"#define F(a,b) int a##b;\n", "#define F(a,b) int b##a;\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.second);
    Scratch sc;
    Result r = runText(sc, std::string(c.first) + c.second);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("x.c:2: warning: `"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("' redefined"), std::string::npos) << r.err;
  }
}

// The -dM listing writes each paste form back as it was defined.
TEST(Paste, ListingReproducesTheDefinition) {
  const char* const defs[] = {
      "#define F(a, b) x a##b",
      "#define F(a, b) int a##b;",
      "#define F(n) { n##_x }",
      "#define F(a, b) x a ## b y",
  };
  for (const char* def : defs) {
    SCOPED_TRACE(def);
    Scratch sc;
    sc.write("x.c", std::string(def) + "\n");
    std::string out;
    ASSERT_EQ(runProgram({ECPP_PATH, "-dM", sc.path("x.c")}, &out), 0);
    EXPECT_EQ(out, std::string(def) + "\n");
  }
}

}  // namespace
