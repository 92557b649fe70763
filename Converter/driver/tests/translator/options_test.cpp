// The option parser over every row of its table, the argument files and
// environment values, the illegal-option report and the usage text.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <functional>
#include <sstream>

#include "Converter/driver/TranslatorOptions.h"
#include "Converter/driver/tests/translator/TranslatorFixture.h"

namespace {

using Check = std::function<void(const TranslatorSettings&)>;

// Fixture of the option tests. parse() fills the settings record shared by the process, the tests
// read the outcome from that record, and takeErr() and takeOut() hand over the captured text. The
// loops below compare the captured text exactly in each round, which works because taking it also
// empties it, so a message left untaken would show up in the next comparison.
class OptionsTest : public TranslatorFixture {
 protected:
  // Parses the arguments (no argument 0) into fresh settings.
  const TranslatorSettings& parse(const std::vector<std::string>& arguments) {
    // The reset has to come first. Options add to the lists and set flags in the record, so
    // without it the include folders, sources and illegalOption flag of one case would still be
    // there when the next one is checked.
    translatorSettings() = TranslatorSettings();
    parseTranslatorOptions(arguments, 0);
    // This is a reference to the shared record and not a copy: a later parse() changes what an
    // earlier result refers to. Read what you need from one result before parsing again.
    return translatorSettings();
  }
};

using Strings = std::vector<std::string>;

// Each row is parsed on its own and its check reads the settings. The rows fix the limits too:
// "--dp", "--ds" and "--dc" add up to dump level 1 + 2 + 4 = 7, a list width of 2000 is cut to
// 1024, a list height of 0 gives 22, and a dump level too large for an int becomes INT32_MAX.
TEST_F(OptionsTest, EveryRowSetsItsSetting) {
  // The checks are generic lambdas kept in a std::function that takes a const record, so a row can
  // read the settings but not change them.
  struct Case {
    Strings arguments;
    Check check;
  } cases[] = {
      {{"-verbose"}, [](auto& s) { EXPECT_TRUE(s.verbose); }},
      {{"-VERBOSE"}, [](auto& s) { EXPECT_TRUE(s.verbose); }},
      {{"-v"}, [](auto& s) { EXPECT_FALSE(s.verbose); }},
      {{"-Vx"}, [](auto& s) { EXPECT_FALSE(s.verbose); }},
      {{"-Iinc"}, [](auto& s) { EXPECT_EQ(s.includeFolders, Strings{"inc"}); }},
      {{"-Ia", "-I\"b c\""}, [](auto& s) { EXPECT_EQ(s.includeFolders, (Strings{"a", "\"b c\""})); }},
      {{"-PREPDIR:/opt/pp"}, [](auto& s) { EXPECT_EQ(s.preprocessorFolder, "/opt/pp/"); }},
      {{"-prepdir:C:\\pp\\"}, [](auto& s) { EXPECT_EQ(s.preprocessorFolder, "C:\\pp\\"); }},
      {{"-PREPSPAWN"}, [](auto& s) { EXPECT_FALSE(s.threadMode); }},
      {{"-P,-C,-dD"}, [](auto& s) { EXPECT_EQ(s.preprocessorOptions, (Strings{"-C", "-dD"})); }},
      {{"-P,"}, [](auto& s) { EXPECT_EQ(s.preprocessorOptions, Strings{""}); }},
      {{"-P,a,,b"}, [](auto& s) { EXPECT_EQ(s.preprocessorOptions, (Strings{"a", "", "b"})); }},
      {{"-PF"}, [](auto& s) { EXPECT_TRUE(s.preprocessorForce); EXPECT_TRUE(s.preprocessorOptions.empty()); }},
      {{"-pfanything"}, [](auto& s) { EXPECT_TRUE(s.preprocessorForce); }},
      {{"-PH"}, [](auto& s) { EXPECT_TRUE(s.preprocessorHelp); EXPECT_EQ(s.preprocessorOptions, Strings{"--help"}); }},
      {{"-PC"}, [](auto& s) { EXPECT_EQ(s.preprocessorOptions, Strings{"-C"}); }},
      {{"-Pdump"}, [](auto& s) { EXPECT_EQ(s.preprocessorOptions, Strings{"-dump"}); }},
      {{"-DX=1", "-UY", "-d"}, [](auto& s) { EXPECT_EQ(s.preprocessorOptions, (Strings{"-DX=1", "-UY", "-d"})); }},
      {{"--d12"}, [](auto& s) { EXPECT_EQ(s.dumpLevel, 12); EXPECT_TRUE(s.verbose); EXPECT_TRUE(s.listingEventDump); }},
      {{"--d4"}, [](auto& s) { EXPECT_EQ(s.dumpLevel, 4); EXPECT_FALSE(s.listingEventDump); }},
      {{"--dp", "--ds", "--dc"}, [](auto& s) { EXPECT_EQ(s.dumpLevel, 7); EXPECT_TRUE(s.listingEventDump); }},
      {{"--ds"}, [](auto& s) { EXPECT_EQ(s.dumpLevel, 2); EXPECT_TRUE(s.verbose); }},
      {{"--dP"}, [](auto& s) { EXPECT_TRUE(s.textDumps); EXPECT_FALSE(s.htmlDumps); EXPECT_EQ(s.dumpLevel, 0); }},
      {{"--dH"}, [](auto& s) { EXPECT_TRUE(s.htmlDumps); EXPECT_FALSE(s.textDumps); }},
      {{"--dS"}, [](auto& s) { EXPECT_FALSE(s.semanticPass); EXPECT_TRUE(s.verbose); }},
      {{"--d"}, [](auto& s) { EXPECT_EQ(s.dumpLevel, 65535); EXPECT_TRUE(s.listingEventDump); }},
      {{"--dx"}, [](auto& s) { EXPECT_EQ(s.dumpLevel, 65535); }},
      {{"--d99999999999"}, [](auto& s) { EXPECT_EQ(s.dumpLevel, INT32_MAX); }},
      {{"-OPT:SUUM"}, [](auto& s) { EXPECT_EQ(s.optimisation, 3); }},
      {{"-opt:eim"}, [](auto& s) { EXPECT_EQ(s.optimisation, 1); }},
      {{"-OUT:x_out.c"}, [](auto& s) { EXPECT_EQ(s.cFileName, "x_out.c"); EXPECT_TRUE(s.cFileNameSet); }},
      {{"-O:out"}, [](auto& s) { EXPECT_EQ(s.outputFolder, "out/"); }},
      {{"-O:out\\"}, [](auto& s) { EXPECT_EQ(s.outputFolder, "out\\"); }},
      {{"-O:out/"}, [](auto& s) { EXPECT_EQ(s.outputFolder, "out/"); }},
      {{"-SYM"}, [](auto& s) { EXPECT_TRUE(s.symbolMap); }},
      {{"-SAVEPP"}, [](auto& s) { EXPECT_FALSE(s.pipe); }},
      {{"-STRIP"}, [](auto& s) { EXPECT_TRUE(s.stripLines); }},
      {{"-STAT", "a.cpp", "b.cpp"}, [](auto& s) { EXPECT_EQ(s.statValue, "a.cpp"); EXPECT_EQ(s.sourceList, Strings{"b.cpp"}); }},
      {{"-STAT"}, [](auto& s) { EXPECT_EQ(s.statValue, ""); }},
      {{"-BCLASS"}, [](auto& s) { EXPECT_TRUE(s.browseFile); }},
      {{"-LDS"}, [](auto& s) { EXPECT_TRUE(s.doubleBackslash); }},
      {{"-LLIB:mylib"}, [](auto& s) { EXPECT_EQ(s.libraryName, "mylib"); EXPECT_EQ(s.linkFileName, "mylib_lnk.c"); }},
      {{"-LLINK:prog_lnk.c"}, [](auto& s) { EXPECT_EQ(s.linkFileName, "prog_lnk.c"); EXPECT_EQ(s.libraryName, ""); }},
      {{"-L:x.lib", "-L:y.cpp"}, [](auto& s) { EXPECT_EQ(s.linkListMode, 3); EXPECT_EQ(s.objectList, (Strings{"x.lib", "y.cpp"})); }},
      {{"-LIST"}, [](auto& s) { EXPECT_EQ(s.listingMode, 1); }},
      {{"-LISTMOD:INC", "-LIST"}, [](auto& s) { EXPECT_EQ(s.listingMode, 2); }},
      {{"-LIST:a.lst"}, [](auto& s) { EXPECT_EQ(s.listingMode, 1); EXPECT_EQ(s.listingFileName, "a.lst"); }},
      {{"-LISTMOD:NOINC"}, [](auto& s) { EXPECT_EQ(s.listingMode, 1); }},
      {{"-LISTMOD:INC", "-LISTMOD:NOINC"}, [](auto& s) { EXPECT_EQ(s.listingMode, 2); }},
      {{"-LISTHEIGHT:30"}, [](auto& s) { EXPECT_EQ(s.listingHeight, 30); EXPECT_EQ(s.listingMode, 1); }},
      {{"-LISTHEIGHT:0"}, [](auto& s) { EXPECT_EQ(s.listingHeight, 22); EXPECT_EQ(s.listingMode, 1); }},
      {{"-LISTHEIGHT:"}, [](auto& s) { EXPECT_EQ(s.listingHeight, 22); EXPECT_EQ(s.listingMode, 1); }},
      {{"-LISTWIDTH:120"}, [](auto& s) { EXPECT_EQ(s.listingWidth, 120); }},
      {{"-LISTWIDTH:2000"}, [](auto& s) { EXPECT_EQ(s.listingWidth, 1024); }},
      {{"-LISTWIDTH:99999999999"}, [](auto& s) { EXPECT_EQ(s.listingWidth, 1024); }},
      {{"-LISTWIDTH:abc"}, [](auto& s) { EXPECT_EQ(s.listingWidth, 79); EXPECT_EQ(s.listingMode, 1); }},
      {{"-LIST", "-NOLIST"}, [](auto& s) { EXPECT_EQ(s.listingMode, 0); }},
      {{"-NOPREP"}, [](auto& s) { EXPECT_FALSE(s.preprocess); }},
      {{"-NODBGINC"}, [](auto& s) { EXPECT_FALSE(s.lineInfoIncluded); }},
      {{"-NODUMMYLOC"}, [](auto& s) { EXPECT_TRUE(s.noDummyLocations); }},
      {{"-NHASHPRFX"}, [](auto& s) { EXPECT_FALSE(s.hashPrefix); }},
      {{"-AX"}, [](auto& s) { EXPECT_FALSE(s.illegalOption); }},
      {{"-ZEROL"}, [](auto& s) { EXPECT_TRUE(s.zeroLineGenerated); }},
      {{"-KRTX"}, [](auto& s) { EXPECT_TRUE(s.rtxMain); }},
      {{"-ERR:diag.txt"}, [](auto& s) { EXPECT_EQ(s.diagnosticsFile, "diag.txt"); }},
      {{"a.cpp", "dir/b.cpp", ""}, [](auto& s) { EXPECT_EQ(s.sourceList, (Strings{"a.cpp", "dir/b.cpp", ""})); }},
  };
  for (const Case& c : cases) {
    // A failure inside a check shows the expression of its lambda but not the arguments that were
    // parsed, so the trace adds them.
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const TranslatorSettings& s = parse(c.arguments);
    c.check(s);
    // Together with the empty error output this says that the arguments of a row are accepted
    // quietly, even when the value is unusable: "-LISTWIDTH:abc" leaves the width at 79 and
    // reports nothing.
    EXPECT_FALSE(s.illegalOption);
    EXPECT_EQ(takeErr(), "");
  }
}

// Many of these are near misses of accepted options: "-SYMBOLS" beside "-SYM", "-KRTX2" beside
// "-KRTX", or "-O:" and "-OUT:" without a value. A row that began to match by prefix where it
// should match whole, or that took an empty value, would fail here.
TEST_F(OptionsTest, IllegalOptionsAreReportedAndParsingGoesOn) {
  const char* illegal[] = {"-FOO", "-X", "-", "--", "--D", "--x", "-I", "-O:", "-OUT:", "-OPT:XYZ", "-Oz",
                           "-SYMBOLS", "-S", "-BC", "-LLINK:", "-LLIB:", "-L:", "-L", "-Lx", "-NOTHING", "-N",
                           "-ZERO", "-KRTX2", "-ERR:", "-E", "-A", "-P", "-9"};
  for (const char* option : illegal) {
    // The source name comes after the illegal option, so it is reached only if parsing goes on.
    const TranslatorSettings& s = parse({option, "a.cpp"});
    EXPECT_TRUE(s.illegalOption) << option;
    // The list must be exactly this one name: the rejected option is not taken for a source file,
    // and it does not swallow the argument after it.
    EXPECT_EQ(s.sourceList, Strings{"a.cpp"}) << option;
    // The exact comparison also proves that there is one message for each rejected option and not
    // two.
    EXPECT_EQ(takeErr(), std::string("Illegal option `") + option + "'\n") << option;
  }
}

// These options begin like the listing options but match none of their rows, and they have a side
// effect besides the report: a listing that was already asked for is switched off.
TEST_F(OptionsTest, AListingOptionOfNoRowSwitchesTheListingOffAndIsIllegal) {
  for (const char* option : {"-LIST:", "-LISTX", "-LISTMOD:FOO"}) {
    // "-LIST" goes first and sets the mode to 1. Without it the 0 checked below would be no more
    // than the default and would prove nothing.
    const TranslatorSettings& s = parse({"-LIST", option});
    EXPECT_EQ(s.listingMode, 0) << option;
    EXPECT_TRUE(s.illegalOption) << option;
    EXPECT_EQ(takeErr(), std::string("Illegal option `") + option + "'\n");
  }
}

TEST_F(OptionsTest, ReportIllegalOptionWritesTheMessageAndSetsTheFlag) {
  // The text is placed between the quotes as it is, so it can be a sentence as well as an option.
  // The run without arguments reports itself this way.
  reportIllegalOption("No arguments specified");
  EXPECT_EQ(takeErr(), "Illegal option `No arguments specified'\n");
  EXPECT_TRUE(translatorSettings().illegalOption);
}

// The help option is matched by its first letter in either case, whatever follows, so "-Hxyz"
// prints the usage too.
TEST_F(OptionsTest, HelpOptionsPrintTheUsage) {
  for (const char* option : {"-H", "-h", "-help", "-Hxyz"}) {
    parse({option});
    std::string usage = takeOut();
    // 49 is the length of the first usage line with its line feed. The rest of the text is left to
    // the next test.
    EXPECT_EQ(usage.substr(0, 49), "Usage: Sorrel2c [options] files [[-L|-La] files]\n") << option;
  }
}

// The whole text is compared, blanks and the empty last line included, so a change to the usage
// text has to be made in both places.
TEST_F(OptionsTest, UsageTextIsExact) {
  printTranslatorUsage();
  const std::string expected =
      "Usage: Sorrel2c [options] files [[-L|-La] files]\n"
      "Options:\n"
      "  -v            Display version information.\n"
      "  -h            Display this information\n"
      "  -Dmacro       Define macro \"macro\"\n"
      "  -Umacro       Undefine macro \"macro\"\n"
      "  -d<options>   Debug options:\n"
      "      'p'       compiler debug level 1\n"
      "      's'       compiler debug level 2\n"
      "      'c'       compiler debug level 4\n"
      "      'P'       Dump syntax tree\n"
      "      'H'       Dump syntax tree in html format\n"
      "      'S'       Do not do semantic processing\n"
      "  -n            Do not use cpp preprocessor\n"
      "  -o            Do not run preprocessor to stdout\n"
      "  -P<folder>    Location of preprocessor executable\n"
      "  -p,<options>  Pass comma-separated <options> on to preprocessor\n"
      "  -p<option>    Pass <option> on to preprocessor\n"
      "  -ph           Print help on preprocessor options\n"
      "  -pf           Force running preprocessor if no input file was given.\n"
      "  -pe[b|g]      Preprocessor vendor. Default is 'g'\n"
      "                    'b' means for \"Borland C++ Preprocessor\"\n"
      "                    'g' means for \"Standard Preprocessor\"\n"
      "  -I<folder>    Include folder\n"
      "  -O<folder>    Output folder\n"
      "  -E<file>      File for errors report\n"
      "  -L:file       Link with specified C++ modules/library,\n"
      "  -Llib:<name>  Generate start-up C code for initializer and cleaner\n"
      "                for library 'name'\n"
      "  -M            Do not use C++ mangling scheme for C variables.\n"
      "  -S            Do not generate file with mangled internal symbols\n"
      "  -B            Generate classes browse info\n"
      "  -s            Strip #line directive from output.\n"
      "  -lds          File separator in #line directive is double backslash.\n"
      "  -Af<file>     Get arguments from file.\n"
      "  -Ae<env_var>  Get arguments from environment variable.\n"
      "  -verbose      Enable verbose output.\n"
      "  -o:EIM        Expand inline methods.\n"
      "  -o:SUUM       Supress unused methods, implies EIM optimization\n"
      "  -LIST[:file]  Enable listing output to specified file.\n"
      "  -NOLIST       Disable listing file output\n"
      "\n";
  EXPECT_EQ(takeOut(), expected);
}

// Runs the argument reader over a text in memory, so that the splitting rules can be tested
// without a file. The reader is expected to return 0 even when the last quoted argument is not
// closed; that case shows in the error output and in the illegalOption flag instead.
Strings split(const std::string& text) {
  std::istringstream in(text);
  Strings arguments;
  EXPECT_EQ(readArgumentFile(in, arguments), 0);
  return arguments;
}

// Runs of blanks, tabs, carriage returns and line feeds separate arguments. A quote starts an
// argument of its own even in the middle of a word, and the quotes are dropped: one"two three"four
// gives the three arguments one, two three and four. For the same reason -I"inc dir" becomes two
// arguments here. An empty pair of quotes gives no argument.
TEST_F(OptionsTest, ArgumentTextsSplitAtWhitespaceAndQuotes) {
  struct Case {
    std::string text;
    Strings expected;
  } cases[] = {
      {"", {}},
      {"   \t\r\n ", {}},
      {"-SYM a.cpp", {"-SYM", "a.cpp"}},
      {"-SYM\r\n-BCLASS\r\na.cpp\r\n", {"-SYM", "-BCLASS", "a.cpp"}},
      {"-SYM\n\t a.cpp\n", {"-SYM", "a.cpp"}},
      {"\"C:\\Program Files\\x.cpp\" -SYM", {"C:\\Program Files\\x.cpp", "-SYM"}},
      {"\"a  b\"", {"a  b"}},
      {"-I\"inc dir\"", {"-I", "inc dir"}},
      {"\"\" x", {"x"}},
      {"one\"two three\"four", {"one", "two three", "four"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(split(c.text), c.expected) << c.text;
    EXPECT_EQ(takeErr(), "") << c.text;
  }
}

// The unfinished argument is dropped and not kept up to the end of the text, while the arguments
// before it stay. The report shows it with its opening quote.
TEST_F(OptionsTest, AnArgumentOpenAtTheEndIsReported) {
  EXPECT_EQ(split("-SYM \"open arg"), Strings{"-SYM"});
  EXPECT_EQ(takeErr(), "Illegal option `\"open arg'\n");
  EXPECT_TRUE(translatorSettings().illegalOption);
}

// There is no fixed limit on the length or the number of arguments that these sizes would reach:
// one argument of 5000 characters and 3000 short ones give 3001 entries.
TEST_F(OptionsTest, LongArgumentsAndManyArgumentsAreKept) {
  std::string longArgument(5000, 'x');
  std::string text = longArgument;
  for (int i = 0; i < 3000; ++i) text += " a" + std::to_string(i);
  Strings arguments = split(text);
  // An ASSERT and not an EXPECT, since entry 3000 is read below and a shorter list would be read
  // past its end.
  ASSERT_EQ(arguments.size(), 3001u);
  EXPECT_EQ(arguments[0], longArgument);
  EXPECT_EQ(arguments[3000], "a2999");
}

// The arguments of the file take the place of the -AF option, so its source stands between the two
// given around it. The order counts, as sources are translated in list order.
TEST_F(OptionsTest, ArgumentFilesAreParsedInPlace) {
  std::string file = write("args.txt", "-SYM\r\n-Iinc\r\nfrom_file.cpp\r\n");
  const TranslatorSettings& s = parse({"first.cpp", "-AF" + file, "last.cpp"});
  EXPECT_TRUE(s.symbolMap);
  EXPECT_EQ(s.includeFolders, Strings{"inc"});
  EXPECT_EQ(s.sourceList, (Strings{"first.cpp", "from_file.cpp", "last.cpp"}));
  EXPECT_FALSE(s.illegalOption);
}

TEST_F(OptionsTest, NestedArgumentFilesWork) {
  std::string inner = write("inner.txt", "-BCLASS");
  // The inner file is named with "-af" in small letters, so this also covers that the option is
  // matched without regard to case.
  std::string outer = write("outer.txt", "-SYM -af" + inner);
  const TranslatorSettings& s = parse({"-AF" + outer});
  EXPECT_TRUE(s.symbolMap);
  EXPECT_TRUE(s.browseFile);
}

// A file that cannot be opened, or that yields nothing, is passed over without a message, and the
// arguments after it are still parsed.
TEST_F(OptionsTest, UnusableArgumentFilesAreQuietOrReported) {
  std::string empty = write("empty.txt", "");
  // The length is given because the text holds a NUL: without it the string would end after the
  // first two bytes. The 11 bytes are four odd ones, a blank, "-SYM", a blank and one more.
  std::string binary = write("binary.bin", std::string("\x01\x02\0\xff -SYM \x7f", 11));
  std::string unreadable = write("unreadable.txt", "-SYM");
  ::chmod(unreadable.c_str(), 0);
  // A superuser can read a file of mode 0. In that case "-SYM" would be found in it, so the check
  // for an unreadable file is left out below.
  bool rootReadsAnyway = ::access(unreadable.c_str(), R_OK) == 0;
  struct Case {
    std::string option;
    bool illegal;
  } cases[] = {
      {"-AF" + empty, false},
      {"-AF" + path("missing.txt"), false},
      {"-AF", false},
      {"-AF" + folder_.string(), false},  // a directory reads as nothing
      {"-AF" + binary, false},
      {"-AF/dev/zero", false},  // a device is never read (it would not end)
  };
  for (const Case& c : cases) {
    const TranslatorSettings& s = parse({c.option, "a.cpp"});
    EXPECT_EQ(s.illegalOption, c.illegal) << c.option;
    // Only the last source is compared, because the odd pieces of the binary file may stand in the
    // list before it.
    EXPECT_EQ(s.sourceList.back(), "a.cpp") << c.option;
    EXPECT_EQ(takeErr(), "") << c.option;
  }
  // The binary file's blank-separated pieces are arguments like any other.
  const TranslatorSettings& s = parse({"-AF" + binary});
  // "-SYM" stands behind a NUL byte in the file, so finding it shows that reading does not stop at
  // the NUL.
  EXPECT_TRUE(s.symbolMap);
  if (!rootReadsAnyway) {
    // This parse resets the record that s refers to as well, so the symbol map flag seen here can
    // come only from the unreadable file.
    const TranslatorSettings& t = parse({"-AF" + unreadable});
    EXPECT_FALSE(t.symbolMap);
    EXPECT_FALSE(t.illegalOption);
  }
}

// Each reading adds x.cpp once and then opens the file again. The number of sources therefore
// equals the number of readings, which is kArgumentFileDepth. The -AF found in the innermost
// reading is refused and reported once, so the recursion ends with an illegal option and not with
// an exhausted stack.
TEST_F(OptionsTest, AFileThatNamesItselfIsCutOffAtTheNestingLimit) {
  std::string self = path("self.txt");
  // The file has to contain its own full path, so the path is worked out before the file is
  // written.
  write("self.txt", "-SYM x.cpp -AF" + self);
  const TranslatorSettings& s = parse({"-AF" + self});
  EXPECT_TRUE(s.illegalOption);
  EXPECT_EQ(s.sourceList.size(), static_cast<size_t>(kArgumentFileDepth));
  EXPECT_EQ(takeErr(), "Illegal option `-AF" + self + "'\n");
}

// "-AE" alone takes the variable CO_ARGS, and "-AE" with a name takes the variable of that name.
// The values are split as argument files are: two blanks or a tab separate just as one blank does.
TEST_F(OptionsTest, EnvironmentValuesAreArguments) {
  ::setenv("CO_ARGS", "-SYM  env.cpp", 1);
  ::setenv("NORVANE_TEST_ARGS", "-BCLASS\tother.cpp", 1);
  const TranslatorSettings& s = parse({"-AE", "-AENORVANE_TEST_ARGS"});
  EXPECT_TRUE(s.symbolMap);
  EXPECT_TRUE(s.browseFile);
  EXPECT_EQ(s.sourceList, (Strings{"env.cpp", "other.cpp"}));

  ::setenv("CO_ARGS", "", 1);
  // A variable that is set but empty gives no arguments, as an unset one does below. An empty
  // argument would have shown up as a source with an empty name.
  EXPECT_TRUE(parse({"-AE"}).sourceList.empty());
  ::unsetenv("CO_ARGS");
  // Unset variables are as quiet as missing argument files: no source and no illegal option.
  const TranslatorSettings& unset = parse({"-AE", "-AENORVANE_NO_SUCH_VARIABLE"});
  EXPECT_FALSE(unset.illegalOption);
  EXPECT_TRUE(unset.sourceList.empty());
  ::unsetenv("NORVANE_TEST_ARGS");
}

}  // namespace
