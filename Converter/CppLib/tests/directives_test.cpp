// Directive lines, conditional skipping, #line, #pragma, #error and
// #warning, and the line markers and blank lines that keep the output in
// step with the input.
#include "Converter/CppLib/tests/PpTestUtil.h"

using namespace pptest;

namespace {

TEST(Directives, ConditionalGroups) {
  Scratch sc;
  Result r = runText(sc, "#if 0\na\n#else\nb\n#endif\nc\n");
  EXPECT_EQ(r.out, "# 1 \"x.c\"\n\n\n\nb\n\nc\n");
  // #ifdef has to see built-in names such as __LINE__ as defined, though no #define made them.
  r = runText(sc, "#ifdef __LINE__\nbuiltin\n#endif\n#ifndef NOPE\nnope\n#endif\n");
  EXPECT_EQ(tokenText(r.out), "builtin nope");
}

TEST(Directives, NestedConditionalsInSkippedGroups) {
  Scratch sc;
  Result r = runText(sc,
                     "#if 0\n#if 1\n#else\n#elif\n#endif\ninner\n#else\nouter\n#endif\n"
                     "#if 0\n#ifdef X\n#else\n#else\n#endif\n#endif\n");
  EXPECT_EQ(tokenText(r.out), "outer");
  EXPECT_EQ(r.err,
            "x.c:4: `#else' or `#elif' after `#else'\nx.c:13: `#else' or `#elif' after `#else'\n");
}

TEST(Directives, SkippedGroupsTakeConstantsAndCommentsWhole) {
  Scratch sc;
  // A lone quote, as in don't or <a'b.h>, must end with its line: if it ran on, it would swallow
  // the real #endif. The #endif inside the string and the one inside the comment must not close
  // the group, and none of this may give a message.
  Result r = runText(sc,
                     "#if 0\ndon't stop\n\"#endif\"\n/* #endif\n */\n#include <a'b.h>\n#endif\nok\n");
  EXPECT_EQ(tokenText(r.out), "ok");
  EXPECT_EQ(r.err, "");
}

TEST(Directives, SkippedLinesBecomeNewlinesOrAMarker) {
  Scratch sc;
  Result r = runText(sc, "#if 0\n" + std::string(6, '\n') + "#endif\nx\n");
  EXPECT_EQ(r.out, "# 1 \"x.c\"\n" + std::string(8, '\n') + "x\n");
  r = runText(sc, "#if 0\n" + std::string(10, '\n') + "#endif\nx\n");
  EXPECT_EQ(r.out, "# 1 \"x.c\"\n# 12 \"x.c\"\n\nx\n");
  // -P leaves out the markers, and the skipped lines then leave no blank lines behind either.
  r = runText(sc, "#if 0\n" + std::string(10, '\n') + "#endif\nx\n", {"-P"});
  EXPECT_EQ(r.out, "x\n");
}

TEST(Directives, ConditionalErrors) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"#endif\n", "x.c:1: unbalanced `#endif'\n"},
      {"#else\n", "x.c:1: `#else' not within a conditional\n"},
      {"#elif 1\n", "x.c:1: `#elif' not within a conditional\n"},
      {"#if 1\n#else\n#else\n#endif\n", "x.c:3: `#else' after `#else'\n (matches line 1)\n"},
      {"#if 1\n#else\n#elif 1\n#endif\n", "x.c:3: `#elif' after `#else'\n (matches line 1)\n"},
      {"#if 1\nx\n", "x.c:1: unterminated `#if' conditional\n"},
      {"\n#ifdef A\n#else\nx\n", "x.c:2: unterminated `#else' conditional\n"},
      {"#if 0\n#ifndef B\n", "x.c:2: unterminated `#ifndef' conditional\n"},
      {"#foo123 x\n#9x\n", "x.c:2: invalid preprocessing directive name\n"},
      {"#!bang\n", "x.c:1: invalid preprocessing directive name\n"},
      {"#error  stop here\n", "x.c:1: #error stop here\n"},
  };
  for (const Case& c : cases) {
    Scratch sc;
    Result r = runText(sc, c.text);
    EXPECT_EQ(r.err, c.message) << c.text;
    EXPECT_EQ(r.status, 33) << c.text;
  }
}

// These stay warnings, so the status is 0. #warning gives two of them under -pedantic, one for
// using the directive and one for its own text.
TEST(Directives, PedanticDirectiveChecks) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"#if 1\n#else junk\n#endif\n", "x.c:2: warning: text following `#else' violates ANSI standard\n"},
      {"#if 1\n#endif junk\n", "x.c:2: warning: text following `#endif' violates ANSI standard\n"},
      {"#ifdef\n#endif\n", "x.c:1: warning: `#ifdef' with no argument\n"},
      {"#ifdef +\n#endif\n", "x.c:1: warning: `#ifdef' argument starts with punctuation\n"},
      {"#ifndef 3\n#endif\n", "x.c:1: warning: `#ifndef' argument starts with a digit\n"},
      {"#ifdef A B\n#endif\n", "x.c:1: warning: garbage at end of `#ifdef' argument\n"},
      {"#undef A B\n", "x.c:1: warning: garbage after `#undef' directive\n"},
      {"#\v define A\n", "x.c:1: warning: vertical tab in preprocessing directive\n"},
      {"# ## #\n", "x.c:1: warning: invalid preprocessing directive\n"},
      {"#warning careful\n",
       "x.c:1: warning: ANSI C does not allow `#warning'\nx.c:1: warning: #warning careful\n"},
      {"#ident \"v1\"\n", "x.c:1: warning: ANSI C does not allow `#ident'\n"},
      {"#line 0\n", "x.c:1: warning: line number out of range in `#line' directive\n"},
  };
  for (const Case& c : cases) {
    Scratch sc;
    Result r = runText(sc, c.text, {"-pedantic"});
    EXPECT_EQ(r.err, c.message) << c.text;
    EXPECT_EQ(r.status, 0) << c.text;
  }
}

TEST(Directives, UnknownDirectiveLinePassesUnchanged) {
  Scratch sc;
  Result r = runText(sc, "#define bar 1\n#foo bar /* c */\nbar\n");
  EXPECT_EQ(r.err, "");
  // The unknown line keeps both its comment and the unexpanded bar, while the same name on the
  // next line becomes 1.
  EXPECT_EQ(r.out, "# 1 \"x.c\"\n\n#foo bar /* c */\n1\n");
  // In assembler mode other non-directive lines pass silently too.
  r = runText(sc, "#9x\n# ! x\n", {"-lang-asm"});
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

TEST(Directives, NullDirectiveAndDirectivesAfterComments) {
  Scratch sc;
  Result r = runText(sc, "#\n  /* c */ # define A 1\n #  /* c */ undef B\nA\n");
  EXPECT_EQ(r.out, "# 1 \"x.c\"\n\n\n\n1\n");
}

// The name of #line is read as a string literal, so "a\nb.c" names a file
// with a newline in it (quoted back in octal), not one with a backslash.
TEST(Directives, LineDirective) {
  Scratch sc;
  Result r = runText(sc, "#line 40\n__LINE__\n#line 7 \"a\\nb.c\"\n__FILE__ __LINE__\n");
  EXPECT_EQ(r.out,
            "# 1 \"x.c\"\n# 40 \"x.c\"\n40\n# 7 \"a\\012b.c\"\n\"a\\012b.c\" 7\n");
  // The short form "# 12" works like #line, and the flags after the name are copied to the marker.
  // Octal 143 is the letter c, so the name becomes xc.c.
  r = runText(sc, "# 12 \"x\\143.c\" 2\n__FILE__ __LINE__\n# 5 \"s.h\" 1 3\n");
  EXPECT_EQ(r.out, "# 1 \"x.c\"\n# 12 \"xc.c\" 2\n\"xc.c\" 12\n# 5 \"s.h\" 1 3\n");
  // The broken string is reported first, and then the line as a whole, so two messages are
  // expected.
  r = runText(sc, "#line 5 \"open\n");
  EXPECT_EQ(r.err,
            "x.c:1: unterminated string or character constant\n"
            "x.c:1: invalid format `#line' directive\n");
  for (const char* bad : {"#line x\n", "#line 5 \"f\" 9\n", "#line 5 junk\n"}) {
    r = runText(sc, bad);
    EXPECT_EQ(r.err, "x.c:1: invalid format `#line' directive\n") << bad;
  }
  // The number may come from a macro.
  r = runText(sc, "#define L 99\n#line L\n__LINE__\n");
  EXPECT_EQ(tokenText(r.out), "99");
}

// #line accepts up to 2147483647; the lines after it count on past that in
// the markers, in __LINE__ and in messages.
TEST(Directives, LineNumbersPastTheLargestLineDirective) {
  Scratch sc;
  sc.write("h.h", "h\n");
  Result r = runText(sc, "#line 2147483647\na\nb\n__LINE__\n#include \"h.h\"\nc\n#error here\n");
  // Counting from 2147483647 for a, the __LINE__ line is 2147483649, the #include 2147483650 and c
  // 2147483651, which is the number in the marker on return from h.h.
  EXPECT_EQ(r.out,
            "# 1 \"x.c\"\n# 2147483647 \"x.c\"\na\nb\n2147483649\n"
            "# 1 \"h.h\" 1\nh\n# 2147483651 \"x.c\" 2\nc\n\n");
  EXPECT_EQ(r.err, "x.c:2147483652: #error here\n");
  // The record's line field is 32 bits wide: it holds the largest it can.
  ASSERT_EQ(r.records.size(), 1u);
  EXPECT_EQ(r.records[0].line, 2147483647);

  struct Case {
    const char* directive;
  } refused[] = {{"#line 2147483648"}, {"#line 99999999999999999999999"},
                 {"# 2147483648 \"f.c\""}, {"#line 4294967297 \"f.c\""}};
  for (const Case& c : refused) {
    SCOPED_TRACE(c.directive);
    r = runText(sc, std::string("#line 10\n") + c.directive + "\n__LINE__ __FILE__\n");
    EXPECT_EQ(r.status, 33);
    EXPECT_EQ(r.err, "x.c:10: line number out of range in `#line' directive\n");
    EXPECT_EQ(tokenText(r.out), "11 \"x.c\"");
  }
}

TEST(Directives, PragmaLinesAreCopied) {
  Scratch sc;
  Result r = runText(sc, "#pragma once\n#pragma small\nx\n");
  // The warning comes without -pedantic, and the line is copied all the same.
  EXPECT_EQ(r.err, "x.c:1: warning: `#pragma once' is obsolete\n");
  EXPECT_EQ(r.out, "# 1 \"x.c\"\n#pragma once\n#pragma small\nx\n");
  sc.write("impl.h", "int i;\n");
  r = runText(sc, "#include \"impl.h\"\n#pragma implementation \"impl.h\"\n");
  EXPECT_EQ(r.err, "x.c:2: warning: `#pragma implementation' for \"impl.h\" appears after its #include\n");
}

// The lines between "#pragma C" and "#pragma END_C" are C for the back
// end: their directives are not obeyed and no macro is expanded in them,
// while the lines around the block are preprocessed as usual.
TEST(Directives, PragmaCBlockLinesPassUnchanged) {
  struct Case {
    const char* name;
    const char* source;
    const char* output;
  };
  const Case cases[] = {
      {"a define and its use stay for the C compiler",
       "#define N 2\n#pragma C\n#define TWICE(x) ((x) + (x))\nint t = TWICE(N);\n#undef TWICE\n#pragma END_C\nint n = N;\n",
       "# 1 \"x.c\"\n\n#pragma C\n#define TWICE(x) ((x) + (x))\nint t = TWICE(N);\n#undef TWICE\n"
       "#pragma END_C\nint n = 2;\n"},
      {"a define in the block defines nothing here",
       "#pragma c\n#define M 1\n#pragma end_c\nint m = M;\n",
       "# 1 \"x.c\"\n#pragma c\n#define M 1\n#pragma end_c\nint m = M;\n"},
      {"conditionals and includes in the block are passed on",
       "#pragma C\n#ifdef X\n#include \"missing.h\"\n#endif\n  #  pragma   End_C  \nx\n",
       "# 1 \"x.c\"\n#pragma C\n#ifdef X\n#include \"missing.h\"\n#endif\n#pragma   End_C  \nx\n"},
      {"a block without its end runs to the end of the file",
       "#pragma C\n#define Q 1\nQ\n",
       "# 1 \"x.c\"\n#pragma C\n#define Q 1\nQ\n"},
      {"a block in a skipped group is skipped with it",
       "#if 0\n#pragma C\n#else\n#define R 3\n#endif\nR\n",
       "# 1 \"x.c\"\n\n\n\n\n\n3\n"},
      {"C as part of a longer pragma opens no block",
       "#pragma CODE\n#define S 4\nS\n",
       "# 1 \"x.c\"\n#pragma CODE\n\n4\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch sc;
    Result r = runText(sc, c.source);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, c.output);
  }
}

TEST(Directives, IdentIsExpandedIntoTheOutput) {
  Scratch sc;
  Result r = runText(sc, "#define V \"1.0\"\n#ident V\nx\n");
  // The directive itself stays in the output with V replaced by its value; the blank line before
  // it is the #define.
  EXPECT_EQ(r.out, "# 1 \"x.c\"\n\n#ident \"1.0\"\nx\n");
}

TEST(Directives, SkippedGroupsDescribedUnderIfoutput) {
  Scratch sc;
  Result r = runText(sc, "#if 0\nhidden\n#endif\nx\n", {"-ifoutput"});
  // The skipped text is not dropped under -ifoutput but written out, closed by #endfailed.
  EXPECT_NE(r.out.find("#failed\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("hidden\n#endfailed\n"), std::string::npos) << r.out;
}

TEST(Directives, CommentsKeptWithC) {
  Scratch sc;
  Result r = runText(sc, "a /* one */ b // two\n#define X /* in directive */ 1\nX\n", {"-C"});
  // Comments in ordinary text survive, but the one in the #define does not become part of the
  // macro, so X still gives a bare 1.
  EXPECT_EQ(r.out, "# 1 \"x.c\"\na /* one */ b // two\n\n1\n");
}

TEST(Directives, LintCommentsBecomePragmas) {
  Scratch sc;
  Result r = runText(sc, "f() { /* NOTREACHED */ }\n/* VARARGS2 */\n", {"-lint"});
  EXPECT_NE(r.out.find("#pragma lint NOTREACHED\n"), std::string::npos) << r.out;
  // The number attached to VARARGS is split off as a separate word.
  EXPECT_NE(r.out.find("#pragma lint VARARGS 2\n"), std::string::npos) << r.out;
}

TEST(Directives, DirectiveLinesSpliceAndKeepLineNumbers) {
  Scratch sc;
  Result r = runText(sc, "#define LONG 1 + \\\n  2\nLONG __LINE__\n");
  EXPECT_EQ(r.out.substr(0, 13), "# 1 \"x.c\"\n\n\n1");
  EXPECT_EQ(tokenText(r.out), "1 + 2 3");
}

TEST(Directives, TrigraphsOnlyWithTheOption) {
  Scratch sc;
  const std::string text = "?\?=define A ?\?' ?\?!\nA ?\?< ?\?)\n";
  Result r = runText(sc, text);
  // Without the option the first line is no directive, so A stays undefined and the text comes out
  // as it went in.
  EXPECT_EQ(r.out, "# 1 \"x.c\"\n" + text);
  r = runText(sc, text, {"-trigraphs", "-Wtrigraphs"});
  // The first trigraph becomes the # of the #define, which leaves the blank line; the other four
  // become ^ | { and ], which makes the five counted in the warning.
  EXPECT_EQ(r.out, "# 1 \"x.c\"\n\n^ | { ]\n");
  EXPECT_EQ(r.err, "x.c: warning: 5 trigraph(s) encountered\n");
}

}  // namespace
