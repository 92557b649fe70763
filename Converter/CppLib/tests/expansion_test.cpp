// Where an expansion meets its surroundings: the blanks a # operator keeps,
// the end of an expansion next to a quote or a name, and #line names written
// as string literals. Compared token by token with mcpp as a peer; when mcpp
// is not installed its tokens come from golden/expansion-forms.txt (write it
// again with PP_WRITE_GOLDEN=1 and mcpp installed).
#include "Converter/CppLib/tests/PpTestUtil.h"

using namespace pptest;

namespace {

const char kDefs[] =
    "#define STR(x) #x\n#define XSTR(x) STR(x)\n#define VER(a,b) a.b\n"
    "#define P(a) (a)\n#define ID(x) x\n#define W L\n#define G ID(L)\n";

struct FormCase {
  const char* name;
  const char* uses;
};

const FormCase kFormCases[] = {
    // # of an argument: no blank at either end, one blank per inner run
    {"str_of_expansion_with_blank_arg", "XSTR(VER(1, 2))\n"},
    {"str_of_parenthesised_blank_arg", "XSTR(P( 1 ))\n"},
    {"str_of_two_expansions", "XSTR(ID( x )ID( y ))\n"},
    {"str_inner_runs", "STR(  a \t  b  /* c */ d  )\n"},
    {"str_constants_kept", "STR( \"a  b\"   'c' )\n"},
    {"str_nested_three_deep", "XSTR(P(P( z )))\n"},
    // the end of an expansion does not join the text after it
    {"arg_then_char", "ID(L)'a'\n"},
    {"arg_then_string", "ID(L)\"s\"\n"},
    {"u8_arg_then_string", "ID(u8)\"s\"\n"},
    {"object_like_then_char", "W'a'\n"},
    {"nested_end_then_char", "G'a'\n"},
    {"arg_then_name", "ID(a)b\n"},
    {"arg_then_operator", "ID(+)+\n"},
    {"number_then_dot", "ID(1).x\n"},
    // a wide constant that is written whole stays one token
    {"wide_char_written_whole", "L'a' ID(L'a')\n"},
    {"plain_substitution", "P( 1 ) [ID( a )] ID( b )c\n"},
};

TEST(Expansion, BoundariesMatchThePeer) {
  PeerTokens peer(std::string(PP_TEST_DIR) + "/golden/expansion-forms.txt");
  ASSERT_TRUE(peer.usable()) << "PP_WRITE_GOLDEN needs mcpp";
  for (const FormCase& c : kFormCases) {
    SCOPED_TRACE(c.name);
    Scratch sc;
    Result r = runText(sc, std::string(kDefs) + c.uses);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::string want;
    ASSERT_TRUE(peer.want(c.name, sc.path("x.c"), true, &want)) << "no peer tokens for this case";
    EXPECT_EQ(tokenText(r.out), want);
  }
}

// The file name of #line is a string literal: __FILE__ and the line marker
// quote the decoded name again, so both read as the directive wrote it
// (mcpp keeps the spelling; the cases use escapes whose spelling is the
// only one the quoting makes). Diagnostics name the decoded file.
TEST(Expansion, LineNamesAreStringLiterals) {
  struct Case {
    const char* text;
    const char* tokens;
    const char* marker;
  } cases[] = {
      {"#line 1 \"x\\\\y.c\"\n__FILE__\n", "\"x\\\\y.c\"", "# 1 \"x\\\\y.c\"\n"},
      {"#line 4 \"q\\\"r.c\"\n__FILE__ __LINE__\n", "\"q\\\"r.c\" 4", "# 4 \"q\\\"r.c\"\n"},
      {"#line 9 \"a\\\\\\\\b.c\"\n__FILE__\n", "\"a\\\\\\\\b.c\"", "# 9 \"a\\\\\\\\b.c\"\n"},
      {"#define N \"m\\\\n.c\"\n#line 2 N\n__FILE__\n", "\"m\\\\n.c\"", "# 2 \"m\\\\n.c\"\n"},
  };
  const bool havePeer = onPath("mcpp");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Scratch sc;
    Result r = runText(sc, c.text);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(tokenText(r.out), c.tokens);
    EXPECT_NE(r.out.find(c.marker), std::string::npos) << r.out;
    if (havePeer) {
      std::string peerOut;
      ASSERT_EQ(runProgram({"mcpp", "-P", sc.path("x.c")}, &peerOut, true), 0);
      EXPECT_EQ(tokenText(peerOut), c.tokens);
    }
  }
  Scratch sc;
  Result r = runText(sc, "#line 1 \"x\\\\y.c\"\n#error e\n");
  EXPECT_EQ(r.err, "x\\y.c:1: #error e\n");
  // Other escapes are decoded too; the quoting writes them in octal.
  r = runText(sc, "#line 7 \"a\\nb\\x41.c\"\n__FILE__\n");
  EXPECT_EQ(tokenText(r.out), "\"a\\012bA.c\"");
}

// Cut short or garbled, each gives its diagnostic and the run ends.
TEST(Expansion, BadInputGivesDiagnostics) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"#line 1 \"x\\\\y.c\n", "x.c:1: unterminated string or character constant\n"
                               "x.c:1: invalid format `#line' directive\n"},
      {"#line 1 \"x\\x.c\"\n", "x.c:1: \\x used with no following hex digits\n"},
      {"#line 1 \"x\\\n", "x.c:1: unterminated string or character constant\n"
                          "x.c:1: invalid format `#line' directive\n"},
      {"#define STR(x) #x\n#define XSTR(x) STR(x)\nXSTR(STR( 1 \n",
       "x.c:3: unterminated macro call\n"},
      {"#define ID(x) x\nID(L)'a\n", "x.c:2: unterminated character constant\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Scratch sc;
    Result r = runText(sc, c.text);
    EXPECT_EQ(r.err, c.message);
    EXPECT_EQ(r.status, 33);
  }
}

}  // namespace
