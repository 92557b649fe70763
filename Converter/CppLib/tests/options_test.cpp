// Option reading: effects, the fatal option errors and their statuses, the
// "--help" summary byte for byte, -v, and options that must not survive into
// the next run.
#include "Converter/CppLib/tests/PpTestUtil.h"

using namespace pptest;

namespace {

// One command line together with the fatal message it must produce. The message is kept without
// the program prefix because it is checked twice: with prefix and newline on the diagnostic
// stream, and bare in the record.
struct FatalCase {
  std::vector<std::string> args;
  std::string message;  // after "ecpp: "
};

TEST(Options, FatalErrorsEndTheRunWithStatus33AndAMessage) {
  Scratch sc;
  sc.write("x.c", "int x;\n");
  std::string x = sc.path("x.c");
  // In the rows for a missing argument the option stands last, so that nothing after it can be
  // taken as its argument. Moving the input file behind such an option would test something else.
  const FatalCase cases[] = {
      {{x, "-D"}, "Macro name missing after -D option"},
      {{x, "-U"}, "Macro name missing after -U option"},
      {{x, "-A"}, "Assertion missing after -A option"},
      {{x, "-I"}, "Directory name missing after command line option"},
      {{x, "-isystem"}, "Directory name missing after command line option"},
      {{x, "-idirafter"}, "Directory name missing after command line option"},
      {{x, "-include"}, "Filename missing after `-include' option"},
      {{x, "-imacros"}, "Filename missing after `-imacros' option"},
      {{x, "-iprefix"}, "Filename missing after `-iprefix' option"},
      {{x, "-MD"}, "Filename missing after -MD option"},
      {{x, "-MMD"}, "Filename missing after -MMD option"},
      {{x, "-MT"}, "Filename missing after -MT option"},
      {{x, "-MS"}, "Object suffix missing after -MS option"},
      {{x, "-pcp"}, "Filename missing after -pcp option"},
      {{x, "-o"}, "Filename missing after -o option"},
      {{"-o", "a.i", "-o", "b.i", x}, "Output filename specified twice"},
      {{x, "a.i", "b.i"}, "Too many arguments"},
      {{"-u", x}, "Invalid option `-u'"},
      {{"-Q", x}, "Invalid option `-Q'"},
      {{"-MG", x}, "-MG must be specified with one of -M or -MM"},
  };
  // The cases share one scratch folder and run in sequence in the same process, so each one also
  // relies on the fatal error before it leaving no records behind: exactly one is expected every
  // time.
  for (const FatalCase& c : cases) {
    Result r = run(sc, c.args, "");
    EXPECT_EQ(r.status, 33) << c.message;
    EXPECT_EQ(r.err, "ecpp: " + c.message + "\n");
    // A fatal error also leaves a record, so a caller sees why the run failed.
    ASSERT_EQ(r.records.size(), 1u) << c.message;
    EXPECT_EQ(r.records[0].kind, 1);
    EXPECT_EQ(r.records[0].text, c.message);
  }
}

// The status is the position of the unknown option, counted with the first argument as 1: -w is 1,
// -P is 2, --foo is 3. Nothing is printed, so the status alone tells the caller which argument was
// refused.
TEST(Options, UnknownDoubleDashOptionEndsWithItsIndex) {
  Scratch sc;
  Result r = run(sc, {"-w", "-P", "--foo", "x.c"}, "");
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err, "");
}

TEST(Options, NoInputFileEndsAtOnceWithoutOutput) {
  Scratch sc;
  sc.write("out.i", "untouched");
  EXPECT_EQ(run(sc, {}, "").status, 0);
  Result r = run(sc, {"-"}, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(sc.read("out.i"), "untouched");
}

TEST(Options, HelpPrintsTheSwitchSummary) {
  Scratch sc;
  testing::internal::CaptureStdout();
  // The named input is never created, so status 0 also shows that --help ends the run before the
  // input is needed.
  Result r = run(sc, {"--help", "never-read.c"}, "");
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(r.status, 0);
  // If the golden file can't be opened, the wanted text stays empty and the comparison fails,
  // rather than passing unnoticed. A change to the summary needs both this file and the literals
  // below updated, including their odd spellings and the blank that ends the -ifoutput line.
  std::ifstream golden(std::string(PP_TEST_DIR) + "/golden/help.txt");
  std::stringstream want;
  want << golden.rdbuf();
  EXPECT_EQ(out, want.str());
  // Lines whose wording is fixed.
  for (const char* line : {"  -imacros <file>           Accept definition of marcos in <file>\n",
                           "  -lang-c89                 Assume that the input is C89; depricated\n",
                           "  -D<macro>                 Define a <macro> with string '1' as its value\n",
                           "  -ifoutput                 Describe skipped code blocks in output \n",
                           "  -h or --help              Display this information\n"})
    EXPECT_NE(out.find(line), std::string::npos) << line;
  // A search backwards from position 0 can match only at the very start, so this is a prefix test.
  EXPECT_EQ(out.rfind("Usage: ecpp [switches] input output\nSwitches:\n", 0), 0u);
}

TEST(Options, VersionGoesToTheDiagnosticStream) {
  Scratch sc;
  sc.write("x.c", "x\n");
  Result r = run(sc, {"-v", "-nostdinc", sc.path("x.c")});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err.rfind("EC++ CPP version 2.2.1 (release)\n", 0), 0u);
  EXPECT_NE(r.err.find("End of search list.\n"), std::string::npos);
}

TEST(Options, DefinesUndefinesAndAssertionsApplyInArgumentOrder) {
  Scratch sc;
  sc.write("x.c",
           "X Y Z F(4) E|\n"
           "#if #cpu(i8051)\ncpu\n#endif\n");
  // X is defined and then undefined, so it stays X. Y gives 7, Z expands to nothing, F(4) gives
  // 4+1, and E gives the quoted string. The -A assertion makes the #if true, which lets the cpu
  // line through.
  Result r = run(sc, {"-DX", "-DY=7", "-DZ=", "-DF(a)=a+1", "-DE=\"s\"", "-UX", "-Acpu(i8051)",
                      sc.path("x.c")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(tokenText(r.out), "X 7 4 + 1 \"s\" | cpu");
  // -U after -D at a later position wins; -D after -U wins.
  r = run(sc, {"-UX", "-DX", sc.path("x.c")});
  // A -D without a value defines the macro as 1.
  EXPECT_EQ(tokens(r.out)[0], "1");
}

TEST(Options, ForgettingDefinitionsKeepsTheBuiltins) {
  Scratch sc;
  sc.write("x.c", "X Y __STDC__\n");
  // -A- drops the definition of X given before it, while Y, defined after it, gets its 1. __STDC__
  // still expands to 1.
  Result r = run(sc, {"-DX", "-A-", "-DY", sc.path("x.c")});
  EXPECT_EQ(tokenText(r.out), "X 1 1");
}

TEST(Options, MalformedDefineAndAssertOptions) {
  Scratch sc;
  sc.write("x.c", "x\n");
  // Unlike a missing argument, a malformed one doesn't stop option reading: all three complaints
  // must appear in a single run, which then ends with 33.
  Result r = run(sc, {"-D1X", "-DA-B", "-Afoo bar", sc.path("x.c")});
  EXPECT_EQ(r.status, 33);
  EXPECT_NE(r.err.find("invalid macro name `1X'"), std::string::npos);
  EXPECT_NE(r.err.find("malformed option `-D A-B'"), std::string::npos);
  EXPECT_NE(r.err.find("malformed option `-A foo bar'"), std::string::npos);
}

TEST(Options, LanguageOptionsSetTheModes) {
  Scratch sc;
  sc.write("x.c", "a // c\n__WCHAR_TYPE__\n#define v(...) __VA_ARGS__\nv(1,2)\n");
  // -lang-c89: no // comments; -std=ext89 after -lang-c++ turns C++ off.
  Result r = run(sc, {"-lang-c89", sc.path("x.c")});
  EXPECT_EQ(tokens(r.out)[1], "/");
  r = run(sc, {"-lang-c++", "-std=ext89", sc.path("x.c")});
  // Both prefixes compared here and below are exactly 12 characters long. The status is left
  // unchecked because the variadic macro further down the source is an error in C++ mode, as the
  // last run shows, though the text is still written.
  EXPECT_EQ(tokenText(r.out).substr(0, 12), "a / / c int ");
  r = run(sc, {"-lang-c++", sc.path("x.c")});
  EXPECT_EQ(tokenText(r.out).substr(0, 12), "a __wchar_t ");
  // __VA_ARGS__ only in the C9x mode.
  r = run(sc, {"-lang-c", sc.path("x.c")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(tokenText(r.out).find("1 , 2"), std::string::npos);
  r = run(sc, {"-lang-c++", sc.path("x.c")});
  EXPECT_EQ(r.status, 33);
  EXPECT_NE(r.err.find("badly punctuated parameter list in `#define'"), std::string::npos);
}

TEST(Options, GWithoutThreeHasNoEffect) {
  Scratch sc;
  sc.write("x.c", "#define A 1\nA\n");
  // Both runs read the same file, so the line markers agree and the outputs can be compared whole.
  Result plain = run(sc, {sc.path("x.c")});
  Result g = run(sc, {"-g", sc.path("x.c")});
  EXPECT_EQ(g.out, plain.out);
  Result g3 = run(sc, {"-g3", sc.path("x.c")});
  EXPECT_NE(g3.out.find("#define A 1"), std::string::npos);
  EXPECT_NE(g3.out.find("#define __VERSION__ \"2.2.1 (release)\""), std::string::npos);
}

TEST(Options, NothingOfAnEarlierRunSurvives) {
  Scratch sc;
  sc.write("x.c", "#define A 1\n#define A 2\nX\n");
  // The second run drops both -pedantic and -DX=5. If the definition were kept, the last token
  // would be 5 again instead of X.
  Result first = run(sc, {"-pedantic", "-DX=5", sc.path("x.c")});
  EXPECT_NE(first.err.find("`A' redefined"), std::string::npos);
  EXPECT_EQ(tokens(first.out).back(), "5");
  Result second = run(sc, {sc.path("x.c")});
  EXPECT_EQ(second.status, 0);
  EXPECT_EQ(tokens(second.out).back(), "X");
  // A fatal option error leaves nothing behind either.
  run(sc, {"-DQ=1", sc.path("x.c"), "-D"}, "");
  // -DQ=1 stands before the failing -D above. Were it kept after the fatal error, Q would come out
  // as 1 here.
  sc.write("y.c", "Q\n");
  EXPECT_EQ(tokenText(run(sc, {sc.path("y.c")}).out), "Q");
}

}  // namespace
