// Macro definition and expansion: the C standard's own examples (6.10.3.5)
// compared token by token, with the prescribed deviations pinned by their own
// cases; definition errors; redefinition reports; built-ins; listings.
#include "Converter/CppLib/tests/PpTestUtil.h"

using namespace pptest;

namespace {

// A body is expanded with the definitions in force at the call, so f uses x as 2 although x was 3
// when f was defined. The f inside its own expansion is left alone. "h 5)" shows a call that
// starts in a body and takes its closing parenthesis from the text after it. The comma that w
// brings in does not split the arguments: m(m) ends as f(2 * (0,1)). q and str get non-empty
// arguments, since an empty one is an error here, as the next test shows.
TEST(MacroExamples, RescanningExample3) {
  Scratch sc;
  Result r = runText(sc,
                     "#define x 3\n"
                     "#define f(a) f(x * (a))\n"
                     "#undef x\n"
                     "#define x 2\n"
                     "#define g f\n"
                     "#define z z[0]\n"
                     "#define h g(~\n"
                     "#define m(a) a(w)\n"
                     "#define w 0,1\n"
                     "#define t(a) a\n"
                     "#define p() int\n"
                     "#define q(x) x\n"
                     "#define r(x,y) x ## y\n"
                     "#define str(x) # x\n"
                     "f(y+1) + f(f(z)) % t(t(g)(0) + t)(1);\n"
                     "g(x+(3,4)-w) | h 5) & m\n"
                     "(f)^m(m);\n"
                     "p() i[q(0)] = { q(1), r(2,3), r(4,), r(,5), r(,) };\n"
                     "char c[2][6] = { str(hello), str(x) };\n");
  EXPECT_EQ(r.status, 0) << r.err;
  // Both sides go through tokenText, so the expected text can be laid out in readable lines.
  EXPECT_EQ(tokenText(r.out),
            tokenText("f(2 * (y+1)) + f(2 * (f(2 * (z[0])))) % f(2 * (0)) + t(1);\n"
                      "f(2 * (2+(3,4)-0,1)) | f(2 * (~ 5)) & f(2 * (0,1))^m(0,1);\n"
                      "int i[0] = { 1, 23, 4, 5, };\n"
                      "char c[2][6] = { \"hello\", \"x\" };\n"));
}

// The standard lets a one-parameter macro take an empty argument; this
// preprocessor reports it (outside -traditional) and expands all the same.
TEST(MacroExamples, EmptyArgumentToOneParameterMacroIsReported) {
  // The error raises the exit status to 33, but the calls still expand, q to an empty pair of
  // brackets and str to an empty string.
  Scratch sc;
  Result r = runText(sc, "#define q(x) [x]\n#define str(x) # x\nq() str()\n");
  EXPECT_EQ(r.status, 33);
  EXPECT_EQ(r.err,
            "x.c:3: macro `q' used without args\nx.c:3: macro `str' used without args\n");
  EXPECT_EQ(tokenText(r.out), "[ ] \"\"");
  r = runText(sc, "#define q(x) [x]\nq()\n", {"-traditional"});
  EXPECT_EQ(r.status, 0) << r.err;
}

// Operands of # and ## are taken as written, which is why the x versions have an extra level.
// glue(HIGH, LOW) pastes HIGHLOW at once and gives "hello". xglue first expands LOW to LOW ",
// world", so HIGH is pasted to that LOW and the string stays behind it. In the fputs line, # puts
// a backslash before quotes and backslashes inside constants but leaves the bare one in "@\n"
// alone, and the comment and line end shrink to one blank.
TEST(MacroExamples, StringizingAndPastingExample4) {
  Scratch sc;
  Result r = runText(sc,
                     "#define str(s) # s\n"
                     "#define xstr(s) str(s)\n"
                     "#define debug(s, t) printf(\"x\" # s \"= %d, x\" # t \"= %s\", \\\n"
                     "                        x ## s, x ## t)\n"
                     "#define INCFILE(n) vers ## n\n"
                     "#define glue(a, b) a ## b\n"
                     "#define xglue(a, b) glue(a, b)\n"
                     "#define HIGHLOW \"hello\"\n"
                     "#define LOW LOW \", world\"\n"
                     "debug(1, 2);\n"
                     "fputs(str(strncmp(\"abc\\0d\", \"abc\", '\\4') // this goes away\n"
                     "        == 0) str(: @\\n), s);\n"
                     "xstr(INCFILE(2).h)\n"
                     "glue(HIGH, LOW);\n"
                     "xglue(HIGH, LOW)\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(tokenText(r.out),
            tokenText("printf(\"x\" \"1\" \"= %d, x\" \"2\" \"= %s\", x1, x2);\n"
                      "fputs(\"strncmp(\\\"abc\\\\0d\\\", \\\"abc\\\", '\\\\4') == 0\" \": @\\n\", s);\n"
                      "\"vers2.h\"\n"
                      "\"hello\";\n"
                      "\"hello\" \", world\"\n"));
}

// The ## that hash_hash yields is an ordinary token and must not paste x and y. in_between is the
// extra level that lets hash_hash expand before mkstr quotes its argument; without it the string
// would hold the name hash_hash.
TEST(MacroExamples, HashHashExample) {
  Scratch sc;
  Result r = runText(sc,
                     "#define hash_hash # ## #\n"
                     "#define mkstr(a) # a\n"
                     "#define in_between(a) mkstr(a)\n"
                     "#define join(c, d) in_between(c hash_hash d)\n"
                     "char p[] = join(x, y);\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(tokenText(r.out), tokenText("char p[] = \"x ## y\";"));
}

// White space in a body counts by its presence and not its amount, and a comment counts as a
// blank. Hence the repeated definitions in valid are silent, while (1 - 1) would differ from
// (1-1).
TEST(MacroExamples, RedefinitionExample) {
  Scratch sc;
  const std::string valid =
      "#define OBJ_LIKE (1-1)\n"
      "#define OBJ_LIKE /* white space */ (1-1) /* other */\n"
      "#define FUNC_LIKE(a) ( a )\n"
      "#define FUNC_LIKE( a )( /* note the white space */ \\\n"
      "                        a /* other stuff on this line\n"
      "                          */ )\n";
  Result r = runText(sc, valid);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  r = runText(sc, valid +
                      "#define OBJ_LIKE (0)\n"
                      "#define OBJ_LIKE (1 - 1)\n"
                      "#define FUNC_LIKE(b) ( a )\n"
                      "#define FUNC_LIKE(b) ( b )\n");
  EXPECT_EQ(r.err,
            "x.c:7: warning: `OBJ_LIKE' redefined\n"
            "x.c:2: warning: this is the location of the previous definition\n"
            "x.c:8: warning: `OBJ_LIKE' redefined\n"
            "x.c:7: warning: this is the location of the previous definition\n"
            "x.c:9: warning: `FUNC_LIKE' redefined\n"
            "x.c:4: warning: this is the location of the previous definition\n"
            "x.c:10: warning: `FUNC_LIKE' redefined\n"
            "x.c:9: warning: this is the location of the previous definition\n");
  // Warnings leave the status at 0. The four redefinitions give two records apiece, the report and
  // then the previous place, which makes 8; kind 0 is a warning and kind 1 an error.
  EXPECT_EQ(r.status, 0);
  ASSERT_EQ(r.records.size(), 8u);
  EXPECT_EQ(r.records[0].kind, 0);
  EXPECT_EQ(r.records[1].line, 2);
  // With -pedantic-errors both halves of the pair become errors, including the line that merely
  // gives the previous place, and the status turns to 33.
  r = runText(sc, valid + "#define OBJ_LIKE (0)\n", {"-pedantic-errors"});
  EXPECT_EQ(r.status, 33);
  ASSERT_EQ(r.records.size(), 2u);
  EXPECT_EQ(r.records[0].kind, 1);
  EXPECT_EQ(r.records[1].kind, 1);
}

// The rest of the arguments is taken as one piece with its commas, so showlist quotes the whole
// sentence. In report the first comma ends test, and what follows goes to __VA_ARGS__. The mode
// option matters, because C++ mode refuses "..." as a parameter, as
// RestParameterAndVaArgsOutsideC9x shows.
TEST(MacroExamples, VariableArgumentsInC9xMode) {
  Scratch sc;
  Result r = runText(sc,
                     "#define debug(...) fprintf(stderr, __VA_ARGS__)\n"
                     "#define showlist(...) puts(#__VA_ARGS__)\n"
                     "#define report(test, ...) ((test)?puts(#test): printf(__VA_ARGS__))\n"
                     "debug(\"Flag\");\n"
                     "debug(\"X = %d\\n\", x);\n"
                     "showlist(The first, second, and third items.);\n"
                     "report(x>y, \"x is %d but y is %d\", x, y);\n",
                     {"-lang-c"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(tokenText(r.out),
            tokenText("fprintf(stderr, \"Flag\");\n"
                      "fprintf(stderr, \"X = %d\\n\", x);\n"
                      "puts(\"The first, second, and third items.\");\n"
                      "((x>y)?puts(\"x>y\"): printf(\"x is %d but y is %d\", x, y));\n"));
}

// The argument of f(f(1)) is expanded on its own first, to (1+f), and then put into the outer
// body. A name is a call only if "(" follows in the text, if need be on the next line; a
// parenthesis that comes from LPAREN is too late. "+p" must give two separate + tokens and not ++.
// cat(a,b) pastes the names as written and gives ab, not AB.
TEST(Macros, ExpansionEdgeCases) {
  struct Case {
    const char* text;
    const char* tokens;
  } cases[] = {
      {"#define f(x) (x+f)\nf(f(1))\n", "( ( 1 + f ) + f )"},
      {"#define p +\n+p p+ -p\n", "+ + + + - +"},
      {"#define cat(a,b) a ## b\ncat(x, y) cat(1,2) cat(,z) cat(,)\n", "xy 12 z"},
      {"#define f(x) x\nf\n(1)\n", "1"},
      {"#define f(x) x\nf + 1\n", "f + 1"},
      {"#define E\n-E-\n", "- -"},
      {"#define f() x\nf()y\n", "x y"},
      {"#define g(x) x\n#define h g\nh(2) h\n", "2 g"},
      {"#define AB no\n#define a A\n#define b B\n#define cat(x,y) x##y\ncat(a,b)\n", "ab"},
      {"#define LPAREN (\n#define f(x) [x]\nf LPAREN 1)\n", "f ( 1 )"},
      {"#define str(x) #x\nstr( a  \"b\\n\"  c )\n", "\"a \\\"b\\\\n\\\" c\""},
      {"#define f(x, y) x y\nf((a,b), c)\n", "( a , b ) c"},
      {"#define f(x...) <x>\nf(1, 2)\n", "< 1 , 2 >"},
      {"#define w(x) #x\nw('\"' \"\\\\\")\n", "\"'\\\"' \\\"\\\\\\\\\\\"\""},
  };
  for (const Case& c : cases) {
    Scratch sc;
    Result r = runText(sc, c.text, {"-+"});
    // The expected strings are already in the form tokenText returns, with one blank between
    // tokens, and are compared as they stand.
    EXPECT_EQ(tokenText(r.out), c.tokens) << c.text;
    EXPECT_EQ(r.status, 0) << c.text << r.err;
  }
}

TEST(Macros, CallAcrossLinesKeepsOutputInStep) {
  Scratch sc;
  Result r = runText(sc, "#define f(x, y) x+y\nf(1, /* a\n comment */\n 2) tail\nlast\n");
  // The expansion stands on the call's first line, "last" on its own line 5.
  EXPECT_EQ(r.out.substr(0, 13), "# 1 \"x.c\"\n\n1+");
  // The compared end is 14 characters long, "2 tail" with three line ends and then "last" with its
  // own. A change to the expected text needs the count changed with it, as does the 13 for the
  // start.
  EXPECT_EQ(r.out.substr(r.out.size() - 14), "2 tail\n\n\nlast\n");
}

// The comparison is exact, so a faulty definition must give its own messages and no follow-up
// ones. A trailing comma in the parameter list gives two, a warning for the ")" found where a name
// should be and then the error.
TEST(Macros, DefinitionErrors) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"#define f(x) #y\n", "x.c:1: `#' operator should be followed by a macro argument name\n"},
      {"#define f(x) #\n", "x.c:1: `#' operator is not followed by a macro argument name\n"},
      {"#define g(a, a) a\n", "x.c:1: duplicate argument name `a' in `#define'\n"},
      {"#define g(a\n", "x.c:1: unterminated parameter list in `#define'\n"},
      {"#define g(a b) a\n", "x.c:1: badly punctuated parameter list in `#define'\n"},
      {"#define g(a,) a\n",
       "x.c:1: warning: invalid character in macro parameter name\n"
       "x.c:1: badly punctuated parameter list in `#define'\n"},
      {"#define g(__VA_ARGS__) 1\n",
       "x.c:1: reserved name `__VA_ARGS__' used as argument name in `#define'\n"},
      {"#define ## x\n", "x.c:1: invalid macro name\n"},
      {"#define a ## x\n", "x.c:1: `##' at start of macro definition\n"},
      {"#define a x ##\n", "x.c:1: `##' at end of macro definition\n"},
      {"#define defined 1\n", "x.c:1: invalid macro name `defined'\n"},
      {"#define 3x 1\n", "x.c:1: invalid macro name `3x'\n"},
      {"#undef\n", "x.c:1: invalid macro name\n"},
  };
  for (const Case& c : cases) {
    Scratch sc;
    Result r = runText(sc, std::string(c.text) + "x\n");
    EXPECT_EQ(r.err, c.message) << c.text;
    EXPECT_EQ(r.status, 33) << c.text;
  }
}

// C++ mode accepts the named form "x..." without an error, but reads the bare "..." as a bad
// parameter name, so the definition of k fails.
TEST(Macros, RestParameterAndVaArgsOutsideC9x) {
  Scratch sc;
  Result r = runText(sc, "#define h(x...) x\nh(1,2)\n", {"-lang-c++"});
  EXPECT_EQ(r.status, 0) << r.err;
  r = runText(sc, "#define k(...) __VA_ARGS__\n", {"-lang-c++", "-pedantic"});
  EXPECT_EQ(r.err,
            "x.c:1: warning: invalid character in macro parameter name\n"
            "x.c:1: badly punctuated parameter list in `#define'\n");
}

// The replacement starts straight after the name, so A stands for "+1" and B for "@1" in spite of
// the warnings.
TEST(Macros, MissingWhiteSpaceAfterName) {
  Scratch sc;
  Result r = runText(sc, "#define A+1\n#define B@1\nA B\n", {"-pedantic"});
  EXPECT_EQ(r.err,
            "x.c:1: warning: missing white space after `#define A'\n"
            "x.c:2: warning: missing white space after `#define B'\n");
  EXPECT_EQ(tokenText(r.out), "+ 1 @ 1");
  // Only the listed characters make it a plain warning; others are pedantic
  // diagnostics, which -pedantic-errors turns into errors.
  r = runText(sc, "#define B@1\n#define A+1\n", {"-pedantic-errors"});
  EXPECT_EQ(r.err,
            "x.c:1: missing white space after `#define B'\n"
            "x.c:2: warning: missing white space after `#define A'\n");
}

// The wording depends on how many arguments came: none, one, some but too few, or too many, where
// the number given is named. f0 has its own message because it has no parameters.
TEST(Macros, ArgumentCountErrors) {
  struct Case {
    const char* call;
    const char* message;
  } cases[] = {
      {"f2()", "macro `f2' used without args"},
      {"f2(1)", "macro `f2' used with just one arg"},
      {"f3(1,2)", "macro `f3' used with only 2 args"},
      {"f2(1,2,3)", "macro `f2' used with too many (3) args"},
      {"f0(1)", "arguments given to macro `f0'"},
  };
  for (const Case& c : cases) {
    Scratch sc;
    Result r = runText(sc, std::string("#define f0() 0\n#define f2(a,b) a b\n#define f3(a,b,c) c\n") +
                               c.call + "\n");
    EXPECT_EQ(r.err, std::string("x.c:4: ") + c.message + "\n");
    EXPECT_EQ(r.status, 33);
  }
}

TEST(Macros, BuiltInValues) {
  Scratch sc;
  sc.write("inc.h", "\n\n\n\n\n\nL __LINE__ __INCLUDE_LEVEL__ __FILE__ __BASE_FILE__\n");
  // The square brackets make built-ins with an empty value visible: they must give "[ ]" and not
  // their own names.
  Result r = runText(sc,
                     "#include \"inc.h\"\n"
                     "__INCLUDE_LEVEL__ __STDC__ __STDC_VERSION__ __VERSION__ __SIZE_TYPE__ "
                     "__PTRDIFF_TYPE__ __WCHAR_TYPE__ [__USER_LABEL_PREFIX__] "
                     "[__REGISTER_PREFIX__] __HAVE_BUILTIN_SETJMP__\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(tokenText(r.out),
            "L 7 1 \"inc.h\" \"x.c\" 0 1 199409L \"2.2.1 (release)\" long unsigned int long int "
            "int [ ] [ ] 1");
  // -fleading-underscore fills the label prefix, and in traditional mode __STDC__ is not defined,
  // so its name passes through as plain text.
  r = runText(sc, "__USER_LABEL_PREFIX__ __STDC__\n", {"-fleading-underscore", "-traditional"});
  EXPECT_EQ(tokenText(r.out), "_ __STDC__");
}

time_t fixedClock() { return 1700000000; }  // 2023-11-14 22:13:20 UTC
// One minute after fixedClock, so that a time kept from an earlier run would show.
time_t laterClock() { return 1700000060; }

TEST(Macros, DateAndTimeComeFromTheClockOncePerRun) {
  // The expected texts are in UTC, so the zone is fixed before the first run; tzset makes the C
  // library read the changed variable.
  setenv("TZ", "UTC", 1);
  tzset();
  Scratch sc;
  pp_set_clock(fixedClock);
  Result r = runText(sc, "__DATE__ __TIME__\n");
  EXPECT_EQ(tokenText(r.out), "\"Nov 14 2023\" \"22:13:20\"");
  // The second run must read the clock again: 22:13:20 becomes 22:14:20.
  pp_set_clock(laterClock);
  r = runText(sc, "__TIME__\n");
  EXPECT_EQ(tokenText(r.out), "\"22:14:20\"");
  // The clock setting outlives a run, as the runs above rely on, so laterClock must not stay in
  // place for the tests that follow.
  pp_set_clock(nullptr);
}

// The warning does not stop the directive: afterwards the name is ordinary text.
TEST(Macros, UndefiningABuiltIn) {
  Scratch sc;
  Result r = runText(sc, "#undef __FILE__\n__FILE__\n");
  EXPECT_EQ(r.err, "x.c:1: warning: undefining `__FILE__'\n");
  EXPECT_EQ(tokenText(r.out), "__FILE__");
}

// A -D option may replace the built-in constant without a report, while a #define in the source is
// reported and still takes effect. The report has no second line for the previous place, unlike
// the one for a macro defined in a file.
TEST(Macros, RedefiningAConstantByOptionIsSilentButNotInTheFile) {
  Scratch sc;
  Result r = runText(sc, "__STDC_VERSION__\n", {"-D__STDC_VERSION__=199901L"});
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(tokenText(r.out), "199901L");
  r = runText(sc, "#define __STDC__ 2\n__STDC__\n");
  EXPECT_EQ(r.err, "x.c:1: warning: `__STDC__' redefined\n");
  EXPECT_EQ(tokenText(r.out), "2");
}

// The parameter list is written in one style, so F(a,b) is listed as F(a, b). The blanks around #
// and ## in the body stay as the source had them, which F and G show side by side. Ordinary text
// and __LINE__ must not appear.
TEST(Macros, DumpListsDefinitionsWithTheirOperators) {
  Scratch sc;
  sc.write("x.c",
           "#define F(a,b) a##b\n#define G(a, b) a ## b\n#define S(x) # x\n"
           "#define O 1 + 2\ntext\n");
  // The listing is read from standard output and not from r.out, so the capture has to start
  // before the run. It is ended before the checks, as googletest allows one capture of a stream at
  // a time.
  testing::internal::CaptureStdout();
  Result r = run(sc, {"-dM", sc.path("x.c")}, "");
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(r.status, 0);
  for (const char* line : {"#define F(a, b) a##b\n", "#define G(a, b) a ## b\n",
                           "#define S(x) # x\n", "#define O 1 + 2\n"})
    EXPECT_NE(out.find(line), std::string::npos) << line << out;
  EXPECT_EQ(out.find("text"), std::string::npos);
  EXPECT_EQ(out.find("__LINE__"), std::string::npos);
}

// -dD passes the whole definition on and -dN just the name; the macro still works in both, so A
// becomes 1 in the second run. The #undef leaves an empty line, and the A after it is plain text.
// With -dDI the #include line is written too, ahead of the marker that opens a.h.
TEST(Macros, DefinitionsPassedToTheOutput) {
  Scratch sc;
  Result r = runText(sc, "#define A 1\n#undef A\nA\n", {"-dD"});
  EXPECT_EQ(r.out, "# 1 \"x.c\"\n#define A 1\n\nA\n");
  r = runText(sc, "#define A 1\nA\n", {"-dN"});
  EXPECT_EQ(r.out, "# 1 \"x.c\"\n#define A\n1\n");
  sc.write("a.h", "int a;\n");
  r = runText(sc, "#define A 1\n#include \"a.h\"\n", {"-dDI"});
  EXPECT_NE(r.out.find("#define A 1\n#include \"a.h\"\n# 1 \"a.h\" 1\nint a;\n"),
            std::string::npos)
      << r.out;
}

TEST(Macros, PrecompilationNotesRecordWhatConditionsUsed) {
  Scratch sc;
  std::string notes = sc.path("notes.txt");
  Result r = runText(sc,
                     "#define A 1\n#if defined A && B && __STDC__\n#endif\n#ifdef C\n#endif\n"
                     "#if __LINE__\n#endif\nA B\n",
                     {"-DB=2", "-pcp", notes});
  EXPECT_EQ(sc.read("notes.txt"),
            "#undef A\n#define B 2\n#define __STDC__ 1\n#undef C\n");
  EXPECT_EQ(r.err, "x.c:6: Predefined macro `__LINE__' used inside `#if' during precompilation\n");
  // Definitions pass to the output and nothing outside conditions expands.
  EXPECT_NE(r.out.find("#define A 1\n"), std::string::npos);
  EXPECT_NE(r.out.find("A B\n"), std::string::npos);
}

TEST(Macros, TraditionalModeSubstitutesInsideStrings) {
  Scratch sc;
  Result r = runText(sc, "#define q(x) \"x\"\n#define c(a,b) a/**/b\nq(hi) c(x,y)\n",
                     {"-traditional"});
  EXPECT_EQ(tokenText(r.out), "\"hi\" xy");
  r = runText(sc, "#define q(x) \"x\"\nq(hi)\n", {"-Wtraditional"});
  EXPECT_EQ(r.err, "x.c:1: warning: macro arg `x' would be stringified with -traditional.\n");
  EXPECT_EQ(tokenText(r.out), "\"x\"");
}

// Names in plain text are tested against the first characters and lengths
// of the defined names before any look-up: macros whose names are long,
// share a first character with other names, or follow a '.' are all found
// (and kept apart from the '.' by a blank), and names like them that are no
// macros, or that are part of a number, pass unchanged.
TEST(MacroLookup, NamesOfEveryLengthAreFound) {
  Scratch sc;
  // 1 is the shortest name possible, and the others lie on both sides of 64 and up to and past
  // 128.
  for (size_t len : {1u, 2u, 63u, 64u, 65u, 127u, 130u}) {
    SCOPED_TRACE(len);
    std::string name = "m" + std::string(len - 1, 'x');
    std::string longer = name + "y";   // same first character, one longer
    std::string other = "n" + name.substr(1);  // same length, other first character
    std::string text = "#define " + name + " [" + std::to_string(len) + "]\n" + name + " " +
                       longer + " " + other + " a." + name + " 1." + name + ";\n";
    Result r = runText(sc, text);
    EXPECT_EQ(r.status, 0) << r.err;
    // The output is compared as text, because tokenText would hide the blank that must follow "a."
    // there. For length 2 the line is "[2] mxy nx a. [2] 1.mx;", where 1.mx is a single number
    // token and so holds no macro name.
    EXPECT_EQ(r.out, "# 1 \"x.c\"\n\n[" + std::to_string(len) + "] " + longer + " " + other +
                         " a. [" + std::to_string(len) + "] 1." + name + ";\n");
  }
}

}  // namespace
