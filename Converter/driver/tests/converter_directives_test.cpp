// The directive table, the post-pass and the input files over Converter and
// Convert with the host back end (cc, ar), in a scratch folder with a test
// Keil installation (the installation check runs for every back end).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Converter/driver/Convert.h"
#include "Converter/driver/Converter.h"
#include "Converter/driver/DriverPaths.h"
#include "Converter/driver/HostTools.h"
#include "Converter/driver/LinkTools.h"
#include "Converter/driver/TranslatorSettings.h"
#include "Converter/driver/TranslatorTool.h"
#include "Converter/driver/tests/DriverTestUtil.h"
#include "Converter/driver/tests/TestInstallation.h"

namespace {

using namespace tooltest;
using drivertest::Args;
using drivertest::Argv;
using drivertest::Call;

// Checks how the command line is turned into tools, settings and input lists. Tests that need only
// the parsed state build a Converter through driver() and look at the global tools its constructor
// sets up; tests of refusals and printed text run a whole call through convert(). Because the
// tools and settings live outside the Converter, each new driver starts with a reset, and the
// tools are released after each test. The expected argument lists are compared in order, so they
// also fix which arguments come first.
class DirectiveTest : public ::testing::Test {
 protected:
  void SetUp() override { resetCompilerLibraries(); }
  void TearDown() override { releaseTools(); }

  // Convert over the arguments with the host back end first.
  static Call convert(const Args& args) { return drivertest::convert(drivertest::host(args)); }

  // A driver over the arguments (host back end) that stays alive for the
  // checks of its tools.
  std::unique_ptr<Converter> driver(const Args& args) {
    // Many tests build one driver after another, so the reset in SetUp alone would let the
    // libraries of one row reach the next.
    resetCompilerLibraries();
    // The back end stands first so that a -BE: in the caller's arguments comes later and replaces
    // it.
    Args all = {"-BE:VC60"};
    all.insert(all.end(), args.begin(), args.end());
    // Kept in the fixture because the Converter is handed pointers into it. The next call of
    // driver() frees the earlier arguments.
    argv_ = std::make_unique<Argv>(all);
    return std::make_unique<Converter>(argv_->argc(), argv_->argv(), false);
  }

  // The arguments a tool got after its own fixed ones (`skip` of them).
  static Args tail(const std::vector<std::string>& arguments, size_t skip) {
    // An iterator past the end would be undefined, so skip is limited to the size; a list shorter
    // than that gives an empty tail.
    return Args(arguments.begin() + static_cast<long>(std::min(skip, arguments.size())), arguments.end());
  }

  // What the host back end adds after the user's own arguments: the host
  // compiler's machine definitions and include folders.
  static Args withHostHeaders(Args args) {
    // Reads the global compiler, so a driver must have been built before. The definitions go in
    // front of the folders, the order in which the translator gets them.
    const std::string& cc = theCompiler->getProgramPath();
    for (const std::string& definition : hostMachineDefinitions(cc)) args.push_back("-D" + definition);
    for (const std::string& folder : hostIncludeFolders(cc)) args.push_back("-I" + folder);
    return args;
  }

  TestInstallation installation;
  ScratchFolder work;
  ScopedFolder inWork{work.path()};
  std::unique_ptr<Argv> argv_;
};

// Element 0 of the translator is its folder, element 1 the host back end's
// "-lds"; the host compiler has only its program.
constexpr size_t kTranslatorFixed = 2;
constexpr size_t kCompilerFixed = 1;

TEST_F(DirectiveTest, EachRowReachesItsTools) {
  // Shows where each directive ends up and in what spelling. -KRTX and -NOHASH reach the
  // translator under other names, -CODE becomes a single -LIST even when -LIST is given too, a
  // bare -CC hands the compiler an empty argument, and a bare -I is dropped. Empty columns mean
  // the directive is accepted but adds nothing to these two tools.
  struct Row {
    Args args;
    Args translator;  // arguments after the back end's
    Args compiler;    // fixed compiler arguments after the program
  } rows[] = {
      {{"-Afile"}, {"-Afile"}, {}},
      {{"-Pmacro"}, {"-Pmacro"}, {}},
      {{"-SYM", "-STRIP"}, {"-SYM", "-STRIP"}, {}},
      {{"-BCLASS"}, {"-BCLASS"}, {}},
      {{"-BE:NONE", "-BE:KEILC51", "-BE:VC60"}, {}, {}},
      {{"-CC-O2"}, {}, {"-O2"}},
      {{"-CC"}, {}, {""}},
      {{"-DX=1"}, {"-DX=1"}, {"-DX=1"}},
      {{"-ERR:e.txt"}, {"-ERR:e.txt"}, {}},
      {{"-FIRSTPATH:/nowhere"}, {}, {}},
      {{"-Iinc"}, {"-Iinc"}, {"-Iinc"}},
      {{"-I"}, {}, {}},
      {{"-KRTX"}, {"-krtx"}, {}},
      {{"-LDS"}, {"-LDS"}, {}},
      {{"-LIST"}, {"-LIST"}, {}},
      {{"-LISTWIDTH:100", "-LISTHEIGHT:50"}, {"-LISTWIDTH:100", "-LISTHEIGHT:50"}, {}},
      {{"-LISTMOD:INC", "-listmod:noinc"}, {"-LISTMOD:INC", "-listmod:noinc"}, {}},
      {{"-LX", "-LBX", "-LK:x", "-LB:y"}, {}, {}},
      {{"-MAJOR:6", "-MINOR:02"}, {}, {}},
      {{"-NOHASH"}, {"-nhashprfx"}, {}},
      {{"-OPT:EIM", "-OPT:"}, {"-OPT:EIM", "-OPT:"}, {}},
      {{"-UX"}, {"-UX"}, {"-UX"}},
      {{"-CODE"}, {"-LIST"}, {}},
      {{"-CODE", "-LIST"}, {"-LIST"}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.args));
    // Held in a variable so that the driver lives through the checks; the expected list also asks
    // theCompiler for its program.
    auto converter = driver(row.args);
    EXPECT_EQ(tail(theTranslator->getArguments(), kTranslatorFixed), withHostHeaders(row.translator));
    EXPECT_EQ(tail(theCompiler->getArguments(), kCompilerFixed), row.compiler);
    // The folder when neither -O: nor -OBJ: is given.
    EXPECT_EQ(theTranslator->getOutputDir(), "./");
  }
}

TEST_F(DirectiveTest, CodeAsksTheCompilerForAListing) {
  // The left operand is evaluated first, so the driver has set up theCompiler before the flag is
  // read, and the temporary lives until the end of the expression. It is not null, so the result
  // is that of the flag.
  EXPECT_TRUE(driver({"-CODE"}) && theCompiler->listingWanted);
  EXPECT_FALSE(driver({"-LIST"}) && theCompiler->listingWanted);
}

TEST_F(DirectiveTest, LeaveIntermediateFilesMatchesInItsOwnCaseOnly) {
  driver({"--LEAVE_INTERMED_FILES--"});
  EXPECT_TRUE(keepIntermediateFiles);
  // Other directives, such as -listmod: and -mpstart:, are also taken in lower case; this one is
  // refused.
  EXPECT_EQ(convert({"--leave_intermed_files--"}).result, 13);
}

TEST_F(DirectiveTest, MemoryPoolValues) {
  // The values are kept as decimal text whatever the input form: 0XffFF becomes 65535. Leading
  // zeros do not mean octal, so 00017 is 17 and not 15. The value that is not given stays "0".
  struct Row {
    std::string directive;
    std::string start, length;
  } rows[] = {
      {"-MPSTART:0x1000", "4096", "0"},
      {"-MPSTART:0XffFF", "65535", "0"},
      {"-MPLEN:65535", "0", "65535"},
      {"-MPLEN:0", "0", "0"},
      {"-mpstart:00017", "17", "0"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.directive);
    // The driver is gone after this line; the settings are read from outside it.
    driver({row.directive});
    EXPECT_EQ(translatorSettings().memoryPoolStart, row.start);
    EXPECT_EQ(translatorSettings().memoryPoolLength, row.length);
  }
}

// Each refusal names its element or its fixed text; the user's a.c stays.
TEST_F(DirectiveTest, IllegalDirectivesAndInputsGiveThirteenWithTheirText) {
  writeFile(work / "a.c", "int a;\n");
  // The quotes hold either the argument as typed or a fixed text about the conflict. The pool
  // values stop at 65535, so 65536 and 0x10000 are refused, and the twenty-digit number, too large
  // for 64 bits, must not wrap into the range. Of two options that exclude each other, the second
  // one given is named. In the last rows the clash is in what would be written: src1/a.cpp and
  // src2/a.cpp both lead to ./a.c.
  struct Row {
    Args args;
    std::string named;  // the text between the quotes
  } rows[] = {
      {{"-Q"}, "-Q"},
      {{"-V"}, "-V"},
      {{"-"}, "-"},
      {{"--"}, "--"},
      {{"-BE:FOO"}, "-BE:FOO"},
      {{"-BCLASSES"}, "-BCLASSES"},
      {{"-CODEX"}, "-CODEX"},
      {{"-CPPLIB:"}, "-CPPLIB:"},
      {{"-CLIB:"}, "-CLIB:"},
      {{"-D"}, "-D"},
      {{"-EXE:"}, "-EXE:"},
      {{"-ERR:"}, "-ERR:"},
      {{"-FIRSTPATH:"}, "-FIRSTPATH:"},
      {{"-KRTX1"}, "-KRTX1"},
      {{"-LIB:"}, "-LIB:"},
      {{"-LINKER"}, "-LINKER"},
      {{"-LISTWIDTH:"}, "-LISTWIDTH:"},
      {{"-LISTMOD:ALL"}, "-LISTMOD:ALL"},
      {{"-MAJOR:"}, "-MAJOR:"},
      {{"-MPSTART:65536"}, "-MPSTART:65536"},
      {{"-MPLEN:12ab"}, "-MPLEN:12ab"},
      {{"-MPSTART:0x"}, "-MPSTART:0x"},
      {{"-MPSTART:0x10000"}, "-MPSTART:0x10000"},
      {{"-MPLEN:-1"}, "-MPLEN:-1"},
      {{"-MPSTART:99999999999999999999"}, "-MPSTART:99999999999999999999"},
      {{"-MPSTART:"}, "-MPSTART:"},
      {{"-NOHASHES"}, "-NOHASHES"},
      {{"-O:"}, "-O:"},
      {{"-OBJ:"}, "-OBJ:"},
      {{"-U"}, "-U"},
      {{"-Zed"}, "-Zed"},
      {{"readme.txt"}, ".txt: Invalid file extension"},
      {{"makefile"}, ": Invalid file extension"},
      {{"x.lib"}, "Use '-cpplib: or '-clib:' to specify a library name"},
      {{"-LLINK:proj.c"}, "link file for modules must have no extension "},
      {{"-LLINK:a", "-LLINK:b"}, "a link file already specified ; ignore this option"},
      {{"-LLIB:a.x"}, "library link name must have no extension "},
      {{"-LLIB:a", "-LLIB:b"}, "a link file already specified"},
      {{"-LINK", "-LIB:x.lib"}, "-LIB:x.lib coflicts with link option '-LINK' or 'EXE:'"},
      {{"-EXE:p", "-LIB:x.lib"}, "-LIB:x.lib coflicts with link option '-LINK' or 'EXE:'"},
      {{"-LIB:x.lib", "-LINK"}, "-LINK coflicts with create library option '-LIB' or '-LIB:'"},
      {{"-LIB:x.a", "a.c"}, "library name must have '.lib' extension "},
      {{"-OBJ:x.obj", "a.c", "b.c"}, "you can specify output object only when compiling one file"},
      {{"-OBJ:x.obj"}, "you can specify output object only when compiling one file"},
      // Inputs that would write the same C file or object.
      {{"a.cpp", "a.c"}, "a.c and a.cpp would both write ./a.c"},
      {{"src1/a.cpp", "src2/a.cpp"}, "src1/a.cpp and src2/a.cpp would both write ./a.c"},
      {{"a.c", "sub/a.c"}, "a.c and sub/a.c would both write ./a.OBJ"},
      {{"a.c", "./a.c"}, "a.c and ./a.c would both write ./a.c"},
      {{"a.c", "a.c"}, "a.c is given twice"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.args));
    const Call call = convert(row.args);
    EXPECT_EQ(call.result, 13);
    // Compares the whole error output, so a refusal prints exactly one line and nothing else.
    EXPECT_EQ(call.err, "*** Illegal option '" + row.named + "'\n");
  }
  EXPECT_EQ(readFile(work / "a.c"), "int a;\n");
}

TEST_F(DirectiveTest, OutputFolderGetsOneSeparator) {
  EXPECT_EQ(driver({"-O:out"})->getOutputFolder(), "out/");
  EXPECT_EQ(driver({"-O:out/"})->getOutputFolder(), "out/");
  // A backslash at the end counts as a separator as well, so no slash is added after it.
  auto converter = driver({"-O:out\\"});
  EXPECT_EQ(converter->getOutputFolder(), "out\\");
  EXPECT_EQ(theTranslator->getOutputDir(), "out\\");
  EXPECT_EQ(theCompiler->getOutputDir(), "out\\");
}

TEST_F(DirectiveTest, ObjectNamePlacement) {
  // The folder part of -OBJ: serves as the output folder only when there is no -O:. With -O:out it
  // is dropped, and sub/x.obj becomes out/x.obj.
  struct Row {
    Args args;
    std::string folder, object;
  } rows[] = {
      {{"-OBJ:sub/x.obj", "a.c"}, "sub/", "sub/x.obj"},
      {{"-OBJ:x.obj", "a.c"}, "./", "./x.obj"},
      {{"-O:out", "-OBJ:sub/x.obj", "a.c"}, "out/", "out/x.obj"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.args));
    auto converter = driver(row.args);
    EXPECT_EQ(converter->getOutputFolder(), row.folder);
    EXPECT_EQ(converter->getObjectName(), row.object);
  }
}

TEST_F(DirectiveTest, DefaultNamesOfExecutableLibraryAndLinkObject) {
  {
    // The first EC++ source gives its base name to both the link object and the program.
    auto converter = driver({"-LINK", "a.cpp", "b.cpp"});
    EXPECT_EQ(converter->getLinkObjectName(), "a");
    EXPECT_EQ(theLinker->getOutputName(), "./a.exe");
  }
  {
    // C sources alone need no link object, so its name stays empty and the program gets the fixed
    // default name.
    auto converter = driver({"-LINK", "a.c"});
    EXPECT_EQ(converter->getLinkObjectName(), "");
    EXPECT_EQ(theLinker->getOutputName(), "./default.exe");
  }
  {
    // -EXE: comes before -O: here, so the folder can be put in front only after all arguments have
    // been read.
    auto converter = driver({"-EXE:prog", "-O:out", "a.c"});
    EXPECT_EQ(theLinker->getOutputName(), "out/prog");
  }
  {
    // For a library the link object takes the library's base name, lib1, and not the source's.
    auto converter = driver({"-LIB:lib1.lib", "a.cpp"});
    EXPECT_EQ(converter->getLinkObjectName(), "lib1");
    EXPECT_EQ(theLibrarian->getOutputName(), "./lib1.lib");
  }
  {
    // A library name with its own folder is used as typed, without ./ in front, and the required
    // extension is matched in either letter case.
    auto converter = driver({"-LIB:x/lib2.LIB", "a.c"});
    EXPECT_EQ(converter->getLinkObjectName(), "");
    EXPECT_EQ(theLibrarian->getOutputName(), "x/lib2.LIB");
  }
}

TEST_F(DirectiveTest, HostLinkerAndLibrarianOptionsCarryNoQuotes) {
  {
    // The directive's prefix is cut off and the rest goes through unchanged; the Keil tools get
    // the same text in quotes.
    auto converter = driver({"-LINK", "-LK:-lm", "a.c"});
    const auto& args = theLinker->getArguments();
    EXPECT_NE(std::find(args.begin(), args.end(), "-lm"), args.end());
  }
  {
    auto converter = driver({"-LIB:x.lib", "-LB:v", "a.c"});
    const auto& args = theLibrarian->getArguments();
    EXPECT_NE(std::find(args.begin(), args.end(), "v"), args.end());
  }
}

TEST_F(DirectiveTest, BackEndsMakeTheirToolsAndTranslatorArguments) {
  // The 8051 programs are not looked for where they would be found; only
  // the objects and their vectors are checked.
  struct Row {
    // The row's own -BE: follows the one driver() adds and so decides. With -BE:KEILC51, -LX
    // changes the linker program from bl51.exe to lx51.exe and also drops -nodbginc.
    Args args;
    Args translator;  // after the folder
    // Which of the two tools exists afterwards. They follow from -LINK and -LIB:, except that
    // -BE:CXA makes no librarian.
    bool linker, librarian;
    std::string linkerProgram;
  } rows[] = {
      {{"-BE:KEILC51", "-LINK"}, {"-nodummyloc", "-nodbginc"}, true, false, "bl51.exe"},
      {{"-BE:KEILC51", "-LINK", "-LX"}, {"-nodummyloc"}, true, false, "lx51.exe"},
      {{"-BE:KEILC51", "-LIB:x.lib"}, {"-nodummyloc", "-nodbginc"}, false, true, ""},
      {{"-BE:RC51", "-LINK"}, {"-lds"}, true, false, "lx51.exe"},
      {{"-BE:CXA", "-LINK"}, {"-lds"}, true, false, "lxa.exe"},
      {{"-BE:CXA", "-LIB:x.lib"}, {"-lds"}, false, false, ""},
      {{"-LIB:x.lib", "-BE:VC60"}, {"-lds"}, false, true, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.args));
    auto converter = driver(row.args);
    // Skips only the folder, one less than kTranslatorFixed, so that the back end's own arguments
    // are compared too. The host headers are expected just for the row that ends in -BE:VC60.
    EXPECT_EQ(tail(theTranslator->getArguments(), 1),
              row.args.back() == "-BE:VC60" ? withHostHeaders(row.translator) : row.translator);
    EXPECT_EQ(theLinker != nullptr, row.linker);
    EXPECT_EQ(theLibrarian != nullptr, row.librarian);
    if (theLinker) { EXPECT_EQ(theLinker->getProgramName(), row.linkerProgram); }
  }
}

TEST_F(DirectiveTest, KeilLinkerAndLibrarianOptionsStandInQuotes) {
  {
    auto converter = driver({"-BE:KEILC51", "-LINK", "-LK:CODE(0x100)", "a.c"});
    const auto& args = theLinker->getArguments();
    EXPECT_NE(std::find(args.begin(), args.end(), "\"CODE(0x100)\""), args.end());
  }
  {
    // An empty option is still passed on, as a pair of quotes.
    auto converter = driver({"-BE:KEILC51", "-LIB:x.lib", "-LB:", "a.c"});
    const auto& args = theLibrarian->getArguments();
    EXPECT_NE(std::find(args.begin(), args.end(), "\"\""), args.end());
  }
}

TEST_F(DirectiveTest, HelpPrintsTheUsageAndTheCallGoesOn) {
  const Call call = convert({"-H"});
  EXPECT_EQ(call.result, 0);
  EXPECT_EQ(call.out, readFile(std::string(FIXTURES_DIR) + "/converter-usage.txt"));
  // Text after -h is accepted, and reading goes on behind it, so the illegal -Q is still found.
  EXPECT_EQ(convert({"-hanything", "-Q"}).result, 13);
}

TEST_F(DirectiveTest, InputFilesByExtension) {
  {
    // The object file is no source: it goes to the linker directly, in quotes, while the two
    // sources keep their order.
    auto converter = driver({"a.cpp", "b.C", "c.obj", "-LINK"});
    EXPECT_EQ(converter->getSources(), (Args{"a.cpp", "b.C"}));
    EXPECT_EQ(theLinker->getInputFiles(), (Args{"\"c.obj\""}));
    EXPECT_TRUE(converter->getHasEcppSource());
  }
  {
    auto converter = driver({"c.obj"});
    EXPECT_TRUE(converter->getSources().empty());
  }
  {
    // With -LLINK: a bare library is accepted among the inputs; without it the same name is
    // refused, as in the table of illegal inputs.
    auto converter = driver({"a.cpp", "x.lib", "-LLINK:p"});
    EXPECT_EQ(converter->getSources(), (Args{"a.cpp", "x.lib"}));
    EXPECT_EQ(converter->getLinkModules().size(), 2u);
    EXPECT_FALSE(converter->getHasEcppSource());
  }
}

TEST_F(DirectiveTest, LinkModulesTakeTheStoredLetterCase) {
  fs::create_directories(work / "Work");
  writeFile(work / "Work/Main.cpp", "int main() { return 0; }\n");
  // Typed in upper case throughout, the module is recorded as an absolute path in the letter case
  // found on disk.
  auto converter = driver({"WORK/MAIN.CPP"});
  ASSERT_EQ(converter->getLinkModules().size(), 1u);
  EXPECT_EQ(converter->getLinkModules()[0], fs::canonical(work.path()).string() + "/Work/Main.cpp");
}

TEST_F(DirectiveTest, EcppLibrariesAreSearchedInEcpplib) {
  fs::create_directories(work / "first");
  writeFile(work / "second/ec.lib", "!<arch>\n");
  {
    // The first folder has no such file, so the path found in the second one goes to the linker.
    // The C library is not searched for and passes as typed.
    ScopedEnv libraries("ecpplib", work / "first" + ";" + work / "second");
    auto converter = driver({"-LINK", "-CPPLIB:ec.lib", "-CLIB:c.lib", "a.c"});
    EXPECT_EQ(theLinker->getInputFiles(), (Args{"\"" + work / "second/ec.lib" + "\"", "\"c.lib\""}));
    // Of the two libraries and the C source, just one counts as a link module.
    EXPECT_EQ(converter->getLinkModules().size(), 1u);
  }
  {
    // Present in the current folder: no search.
    writeFile(work / "ec.lib", "!<arch>\n");
    // This folder holds an ec.lib too, so a search would show as a different path in the linker's
    // input.
    ScopedEnv libraries("ecpplib", work / "second");
    auto converter = driver({"-LINK", "-CPPLIB:ec.lib", "a.c"});
    EXPECT_EQ(theLinker->getInputFiles(), (Args{"\"ec.lib\""}));
    // The next block needs a library that is found nowhere.
    fs::remove(work / "ec.lib");
  }
  {
    ScopedEnv libraries("ecpplib", ";" + work / "first" + ";;");
    ::testing::internal::CaptureStderr();
    // The search runs while the driver is being built, so the capture has to begin before this
    // line. A library that is not found gives a message, is left out of the link, and does not
    // stop the driver.
    auto converter = driver({"-LINK", "-CPPLIB:ec.lib", "a.c"});
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "*** C++ library ec.lib cannot be found\n");
    EXPECT_TRUE(theLinker->getInputFiles().empty());
  }
}

TEST_F(DirectiveTest, EnvironmentFoldersReachTranslatorCompilerAndLinker) {
  // The empty entry between the two semicolons must not become a bare -I.
  ScopedEnv inc("ecppinc", "/i1;;/i2");
  ScopedEnv beinc("ecppbeinc", "/b1");
  ScopedEnv belib("ecppbelib", "/l1;/l2");
  ScopedEnv lib("ecpplib", "");
  // The translator gets the folders of ecppinc, then those of ecppbeinc, then the user's -I. The
  // compiler gets the same without ecppinc.
  auto converter = driver({"-LINK", "-Iown", "a.c"});
  EXPECT_EQ(tail(theTranslator->getArguments(), kTranslatorFixed),
            withHostHeaders(Args{"-I/i1", "-I/i2", "-I/b1", "-Iown"}));
  // The host's folders come after the user's, so a header of the user's
  // own shadows the host's one of that name; and there are some.
  EXPECT_GT(theTranslator->getArguments().size(), kTranslatorFixed + 4);
  EXPECT_EQ(tail(theCompiler->getArguments(), kCompilerFixed), (Args{"-I/b1", "-Iown"}));
  // The linker keeps each variable's value whole, unsplit and even when empty, with ecppbelib
  // before ecpplib.
  EXPECT_EQ(theLinker->getLibraryPaths(), (Args{"/l1;/l2", ""}));
}

TEST_F(DirectiveTest, ThousandsOfArguments) {
  Args args;
  // The illegal option comes after 10,000 valid ones, so the refusal shows that the reading got to
  // the end of the list.
  for (int i = 0; i < 10000; ++i) args.push_back("-DM" + std::to_string(i));
  args.push_back("-Q");
  const Call call = convert(args);
  EXPECT_EQ(call.result, 13);
  EXPECT_EQ(call.err, "*** Illegal option '-Q'\n");
}

}  // namespace
