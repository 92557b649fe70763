// The argument handling shared by every back-end tool, the exit-code
// judgement of each group, the linker and librarian bases, the folder list
// of an environment variable and the exception texts. The 8051 tool chains
// are not on this machine; where a base needs a concrete tool, a small test
// tool stands in for them (it starts no program).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Converter/driver/BackEndTool.h"
#include "Converter/driver/CppException.h"
#include "Converter/driver/EnvPathList.h"
#include "Converter/driver/HostTools.h"
#include "Converter/driver/LinkTools.h"
#include "Converter/driver/tests/ToolTestUtil.h"

namespace {

using namespace tooltest;
using Args = std::vector<std::string>;

// A tool with the base behaviour; `run` appends an argument of its own, as
// the real tools append their switches.
class StandInTool : public BackEndTool {
 public:
  // No such program exists, so element 0 of the argument list stays the quoted bare name,
  // "no-such-tool-here" with its quotes. The expected lists below rely on that text.
  explicit StandInTool(bool reject = false) : reject_(reject) { locateProgram("no-such-tool-here", ""); }
  int run() override {
    addArgument("-appended-by-run");
    return 0;
  }
  // True means the argument is refused. The base asks this only when addArgument is called with
  // its second parameter true, which FilterFlag checks from both sides.
  bool filterArgument(const std::string&) override { return reject_; }

 private:
  bool reject_;
};

// A linker of the 8051 form: the two placeholders right after the program.
class PlaceholderLinker : public LinkerTool {
 public:
  // Adding the placeholders in the constructor makes them elements 1 and 2, ahead of any option a
  // driver adds later. fillPlaceholders then replaces them where they stand.
  PlaceholderLinker() {
    locateProgram("no-such-linker-here", "");
    addPlaceholders();
  }
  // The input check comes first, so an empty list returns kNoInputResult with the placeholders
  // unfilled. Names in inputFiles already carry their quotes and are only joined by commas, while
  // outputName is stored bare and gets its quotes here.
  int run() override {
    if (reportNoInputs()) return kNoInputResult;
    std::string joined;
    for (const std::string& file : inputFiles) joined += (joined.empty() ? "" : ",") + file;
    fillPlaceholders(joined, "TO \"" + outputName + "\"");
    return 0;
  }
};

// The least a librarian needs to reach the shared check for missing inputs. It adds no
// placeholders, and its kNoInputResult is the librarian base's 7, not the linker's 6.
class PlaceholderLibrarian : public LibrarianTool {
 public:
  PlaceholderLibrarian() { locateProgram("no-such-librarian-here", ""); }
  int run() override { return reportNoInputs() ? kNoInputResult : 0; }
};

// Each case runs its steps on a fresh tool and compares the whole list. What stood before the mark
// must survive clearArguments, and what came after it must go, whoever added it. The steps are
// lambdas without captures, so they convert to plain function pointers.
TEST(ToolArguments, ClearArgumentsKeepsTheFixedPart) {
  struct Case {
    const char* name;
    void (*steps)(StandInTool&);
    Args expected;
  };
  const Case cases[] = {
      {"right after the mark", [](StandInTool& t) {
         t.addArgument("-fixed");
         t.markFixedArguments();
         t.clearArguments();
       }, {"\"no-such-tool-here\"", "-fixed"}},
      {"after per-file arguments", [](StandInTool& t) {
         t.addArgument("-fixed");
         t.markFixedArguments();
         t.addArgument("source.c");
         t.addArgument("-o");
         t.clearArguments();
       }, {"\"no-such-tool-here\"", "-fixed"}},
      {"after arguments that run appended", [](StandInTool& t) {
         t.addArgument("-fixed");
         t.markFixedArguments();
         t.addArgument("source.c");
         // run appends its own switch behind the mark. If clearing left it there, the switches
         // would pile up from one file to the next.
         t.run();
         t.clearArguments();
       }, {"\"no-such-tool-here\"", "-fixed"}},
      {"mark on element 0 alone", [](StandInTool& t) {
         t.markFixedArguments();
         t.addArgument("file");
         t.clearArguments();
       }, {"\"no-such-tool-here\""}},
      {"twice for two files", [](StandInTool& t) {
         t.addArgument("-fixed");
         t.markFixedArguments();
         t.addArgument("one.c");
         t.clearArguments();
         // After the clear the list is back to two elements, so this second mark falls in the same
         // place as the first and the fixed part does not grow.
         t.markFixedArguments();
         t.addArgument("two.c");
         t.clearArguments();
       }, {"\"no-such-tool-here\"", "-fixed"}},
      {"no mark yet removes nothing", [](StandInTool& t) {
         t.addArgument("-fixed");
         // With no mark set there is no per-file part to cut, so both elements stay.
         t.clearArguments();
       }, {"\"no-such-tool-here\"", "-fixed"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StandInTool tool;
    c.steps(tool);
    EXPECT_EQ(tool.getArguments(), c.expected);
  }
}

// The second parameter of addArgument decides whether filterArgument is asked at all. A refused
// argument returns false and leaves the list untouched, so the rejecting tool holds the option
// once, from the unfiltered call, although it was offered twice.
TEST(ToolArguments, FilterFlag) {
  StandInTool rejecting(true);
  EXPECT_FALSE(rejecting.addArgument("-user-option", true));
  EXPECT_TRUE(rejecting.addArgument("-user-option", false));
  EXPECT_EQ(rejecting.getArguments(), (Args{"\"no-such-tool-here\"", "-user-option"}));

  StandInTool accepting(false);
  EXPECT_TRUE(accepting.addArgument("-user-option", true));
  EXPECT_EQ(accepting.getArguments(), (Args{"\"no-such-tool-here\"", "-user-option"}));
}

// The empty argument must keep its own slot, or the later ones would shift. The vector holds
// exactly count entries, with no closing null pointer. count starts at -1 so that a call that
// never sets it fails the test.
TEST(ToolArguments, GetArgvPointsAtEveryArgument) {
  StandInTool tool;
  tool.addArgument("");
  tool.addArgument("name with blanks.c");
  int count = -1;
  std::vector<const char*> argv;
  tool.getArgv(count, argv);
  ASSERT_EQ(count, 3);
  ASSERT_EQ(argv.size(), 3u);
  EXPECT_STREQ(argv[0], "\"no-such-tool-here\"");
  EXPECT_STREQ(argv[1], "");
  EXPECT_STREQ(argv[2], "name with blanks.c");
}

TEST(ToolArguments, ElementZeroIsTheQuotedPath) {
  ScratchFolder scratch;
  // Mode 0755 makes the script an executable program. With PATH reduced to this one folder, a cc
  // installed on the machine cannot be found instead.
  writeFile(scratch / "cc", "#!/bin/sh\n", 0755);
  ScopedEnv path("PATH", scratch.path());
  struct Case {
    const char* name;
    std::string searchFolder;
    std::string path;
  };
  // The search folder is tried first and PATH is the fallback, so the last case still finds cc
  // although its folder does not exist.
  const Case cases[] = {
      {"found", scratch.path(), scratch / "cc"},
      {"found on PATH", "", scratch / "cc"},
      {"not in the search folder", "/nonexistent-folder", scratch / "cc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VC60Compiler compiler(c.searchFolder);
    EXPECT_EQ(compiler.getProgramPath(), c.path);
    EXPECT_EQ(compiler.getArguments().front(), "\"" + c.path + "\"");
  }
  // PATH now names a folder that was never made. A program found nowhere keeps its bare name as
  // the path, and that name is still quoted in element 0.
  ScopedEnv noPath("PATH", scratch / "empty");
  VC60Librarian librarian("");
  EXPECT_EQ(librarian.getProgramPath(), "ar");
  EXPECT_EQ(librarian.getArguments(), Args{"\"ar\""});
}

// Clearing also puts translatedSource back to true, so a flag turned off for one user file does
// not carry over to the next. Only the program itself was fixed here, hence one argument left.
TEST(ToolArguments, CompilerClearTakesTheNextFileAsTranslated) {
  VC60Compiler compiler("");
  EXPECT_TRUE(compiler.translatedSource);
  EXPECT_FALSE(compiler.listingWanted);
  compiler.markFixedArguments();
  compiler.translatedSource = false;
  compiler.setInputFile("user.c");
  compiler.clearArguments();
  EXPECT_TRUE(compiler.translatedSource);
  EXPECT_EQ(compiler.getArguments().size(), 1u);
}

TEST(ExitCodes, EachGroupJudgesAsItsTable) {
  StandInTool base;
  VC60Compiler compiler("");
  VC60Librarian librarian("");
  VC60Linker linker("");
  struct Row {
    const char* tool;
    bool (*judge)(BackEndTool&, int);
    BackEndTool* object;
    bool failing[4];  // codes -1, 0, 1, 2
  };
  // The call goes through a BackEndTool reference, so each tool's own override decides. Code 1,
  // for example, passes the base but fails the three host tools.
  auto virtualJudge = [](BackEndTool& tool, int code) { return tool.isFailure(code); };
  const Row rows[] = {
      {"base", virtualJudge, &base, {false, false, false, false}},
      {"host compiler", virtualJudge, &compiler, {false, false, true, true}},
      {"host librarian", virtualJudge, &librarian, {false, false, true, true}},
      {"host linker", virtualJudge, &linker, {false, false, true, true}},
      {"above one", [](BackEndTool&, int code) { return failsAboveOne(code); }, &base,
       {false, false, false, true}},
  };
  // The order must match the columns of Row::failing, because one index reads both arrays.
  const int codes[] = {-1, 0, 1, 2};
  for (const Row& row : rows) {
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(row.judge(*row.object, codes[i]), row.failing[i]) << row.tool << " code " << codes[i];
    }
  }
}

// The option is added after construction and so lands behind the placeholders. Filling replaces
// elements 1 and 2 in place: the list has four elements before and after run, and the option stays
// last.
TEST(LinkTools, PlaceholdersStandRightAfterTheProgram) {
  PlaceholderLinker linker;
  EXPECT_EQ(linker.getArguments(), (Args{"\"no-such-linker-here\"", LinkStepTool::kInputPlaceholder,
                                         LinkStepTool::kOutputPlaceholder}));
  linker.addArgument("-driver-option");
  linker.addInputFile("a b.obj");
  linker.addInputFile("c.obj");
  linker.setOutputName("out.abs");
  linker.markFixedArguments();
  EXPECT_EQ(linker.run(), 0);
  EXPECT_EQ(linker.getArguments(), (Args{"\"no-such-linker-here\"", "\"a b.obj\",\"c.obj\"",
                                         "TO \"out.abs\"", "-driver-option"}));
  // Joining the names for the command leaves the stored list as it was, quotes included.
  EXPECT_EQ(linker.getInputFiles(), (Args{"\"a b.obj\"", "\"c.obj\""}));
}

TEST(LinkTools, NoInputFilesStartsNothing) {
  ScratchFolder scratch;
  // A stand-in linker and librarian that would leave a mark if started.
  const std::string mark = scratch / "started";
  writeFile(scratch / "cc", "#!/bin/sh\ntouch '" + mark + "'\n", 0755);
  writeFile(scratch / "ar", "#!/bin/sh\ntouch '" + mark + "'\n", 0755);
  VC60Linker hostLinker(scratch.path());
  VC60Librarian hostLibrarian(scratch.path());
  PlaceholderLinker linker;
  PlaceholderLibrarian librarian;
  struct Case {
    const char* name;
    BackEndTool* tool;
    int result;
  };
  // The result tells the kind of step that had nothing to do: 6 for linkers, 7 for librarians, for
  // host tools and bare bases alike.
  const Case cases[] = {
      {"host linker", &hostLinker, 6},
      {"host librarian", &hostLibrarian, 7},
      {"linker base", &linker, 6},
      {"librarian base", &librarian, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::internal::CaptureStdout();
    const int result = c.tool->run();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "No files specified for link\n");
    EXPECT_EQ(result, c.result);
  }
  EXPECT_FALSE(fs::exists(mark));
}

TEST(LinkTools, CreateLibraryReplacesTheOldFile) {
  ScratchFolder scratch;
  const std::string record = scratch / "argv";
  // The script writes its own path and its arguments to the record, one a line, and then exits
  // with the result of testing that $2 does not exist. $1 is CREATE and $2 the library, so status
  // 0 means the old file was gone before the program started. The blank in the library's name
  // shows that it arrives as one argument.
  writeFile(scratch / "ar",
            "#!/bin/sh\nfor a in \"$0\" \"$@\"; do echo \"$a\"; done > '" + record +
                "'\ntest ! -e \"$2\"\n",
            0755);
  writeFile(scratch / "old lib.a", "old members");
  VC60Librarian librarian(scratch.path());
  librarian.setOutputName(scratch / "old lib.a");
  EXPECT_EQ(librarian.createLibrary(), 0);  // the stand-in fails when the file is still there
  EXPECT_EQ(lines(readFile(record)), (Args{scratch / "ar", "CREATE", scratch / "old lib.a"}));
}

// Both ';' and ':' separate. A separator ends the element before it, and nothing is left after a
// final one, so "/a;" gives one element and ";:;" gives three empty ones, not four. An unset and
// an empty variable both give none.
TEST(EnvPathList, Walks) {
  struct Case {
    const char* name;
    std::optional<std::string> value;
    Args elements;
  };
  const Case cases[] = {
      {"unset", std::nullopt, {}},
      {"empty", "", {}},
      {"one folder", "/a", {"/a"}},
      {"two separators in a row", "/a;;/b", {"/a", "", "/b"}},
      {"colon and semicolon", "/a:/b;/c", {"/a", "/b", "/c"}},
      {"trailing separator", "/a;", {"/a"}},
      {"leading separator", ";/a", {"", "/a"}},
      {"only separators", ";:;", {"", "", ""}},
      {"folder with blanks", "/my folder;/x", {"/my folder", "/x"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedEnv variable("NORVANE_TEST_FOLDERS", c.value);
    EnvPathList list("NORVANE_TEST_FOLDERS");
    Args walked;
    std::string element;
    while (list.next(element)) walked.push_back(element);
    EXPECT_EQ(walked, c.elements);
    EXPECT_FALSE(list.next(element));  // stays at its end
  }
}

TEST(EnvPathList, ResetReadsTheEnvironmentAgain) {
  ScopedEnv first("NORVANE_TEST_FOLDERS", "/a;/b");
  ScopedEnv second("NORVANE_TEST_OTHER", "/z");
  EnvPathList list("NORVANE_TEST_FOLDERS");
  std::string element;
  ASSERT_TRUE(list.next(element));
  EXPECT_EQ(element, "/a");
  ::setenv("NORVANE_TEST_FOLDERS", "/c", 1);
  ASSERT_TRUE(list.next(element));
  EXPECT_EQ(element, "/b");  // the walk keeps the value it read
  // reset both rereads the variable and goes back to its first element, so "/c", set during the
  // walk, shows up only now.
  list.reset();
  ASSERT_TRUE(list.next(element));
  EXPECT_EQ(element, "/c");
  // Changing the variable reads the new value at once and starts at its first element, with no
  // reset needed.
  list.setVariable("NORVANE_TEST_OTHER");
  EXPECT_EQ(list.value(), "/z");
  ASSERT_TRUE(list.next(element));
  EXPECT_EQ(element, "/z");
  EXPECT_FALSE(list.next(element));
}

// The exceptions are caught by reference to a base class, so the checks also hold the inheritance
// and the text reached through the virtual what().
TEST(CompilerExceptions, FixedTexts) {
  try {
    throw CppComp::CppInvalidArgumentException("-Q");
  } catch (const CppComp::CppException& e) {
    EXPECT_STREQ(e.what(), "*** Illegal option '-Q'");
  }
  try {
    throw CppComp::CppSecurityException();
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "INVALID C51 COMPILER.");
  }
  try {
    throw CppComp::CppSpawnException("c51.exe:No such file or directory");
  } catch (const CppComp::CppException& e) {
    EXPECT_STREQ(e.what(), "c51.exe:No such file or directory");
  }
  EXPECT_STREQ(CppComp::CppException().what(), "");
}

}  // namespace
