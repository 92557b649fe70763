// The 8051 linkers and librarians (Keil BL51/LX51 and LIB51/LIBX51, the
// RC51 linker and librarian, the C-XA linker) over the stand-in scripts of
// standins/: test doubles, as the real programs cannot run here. Vectors and
// the linkers' environment as recorded by the stand-ins, the placeholders
// rebuilt per run, the results without inputs, the exit codes, and the
// RC51 librarian's two runs.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Converter/driver/CXATools.h"
#include "Converter/driver/CppException.h"
#include "Converter/driver/KeilLinkTools.h"
#include "Converter/driver/tests/StandInTest.h"

namespace {

using namespace tooltest;

enum class Kind { bl51, lx51, lib51, libx51, rc51Linker, rc51Librarian, cxaLinker };

struct Tool {
  const char* name;
  Kind kind;
  const char* program;
};

const Tool kTools[] = {
    {"Keil linker", Kind::bl51, "bl51.exe"},
    {"Keil extended linker", Kind::lx51, "lx51.exe"},
    {"Keil librarian", Kind::lib51, "lib51.exe"},
    {"Keil extended librarian", Kind::libx51, "libx51.exe"},
    {"RC51 linker", Kind::rc51Linker, "lx51.exe"},
    {"RC51 librarian", Kind::rc51Librarian, "lib51.exe"},
    {"C-XA linker", Kind::cxaLinker, "lxa.exe"},
};

// The flag given to KeilLinker and KeilLibrarian picks the extended program: false leads to
// bl51.exe or lib51.exe, true to lx51.exe or libx51.exe. The switch has no default, so a compiler
// that checks enum switches can point out a Kind added without a case.
std::unique_ptr<LinkStepTool> makeTool(Kind kind, const std::string& searchFolder) {
  switch (kind) {
    case Kind::bl51: return std::make_unique<KeilLinker>(searchFolder, false);
    case Kind::lx51: return std::make_unique<KeilLinker>(searchFolder, true);
    case Kind::lib51: return std::make_unique<KeilLibrarian>(searchFolder, false);
    case Kind::libx51: return std::make_unique<KeilLibrarian>(searchFolder, true);
    case Kind::rc51Linker: return std::make_unique<RC51Linker>(searchFolder, true);
    case Kind::rc51Librarian: return std::make_unique<RC51Librarian>(searchFolder);
    case Kind::cxaLinker: return std::make_unique<CXALinker>(searchFolder, true);
  }
  // Reached only for a value that is none of the enumerators. Callers use the pointer without a
  // null check.
  return nullptr;
}

bool isLibrarian(Kind kind) {
  return kind == Kind::lib51 || kind == Kind::libx51 || kind == Kind::rc51Librarian;
}

// The input placeholder's text for the quoted, joined inputs.
std::string inputText(Kind kind, const std::string& joinedWithCommas, const std::string& joinedWithBlanks) {
  // Both Keil librarians share the TRANSFER text, while the RC51 one uses ADD. The default covers
  // the three linkers that take a plain comma list: bl51, lx51 and the RC51 linker. A new Kind
  // would silently fall in with them.
  switch (kind) {
    case Kind::lib51:
    case Kind::libx51: return "TRANSFER " + joinedWithCommas;
    case Kind::rc51Librarian: return "ADD " + joinedWithCommas;
    case Kind::cxaLinker: return joinedWithBlanks;
    default: return joinedWithCommas;
  }
}

// If run() throws, the line that ends the capture is skipped and standard output stays redirected.
// A caller that expects an exception must then call GetCapturedStdout itself, as
// StartFailuresThrow does, because GoogleTest allows only one stdout capture at a time.
int runCaptured(LinkStepTool& tool, std::string& output) {
  testing::internal::CaptureStdout();
  const int code = tool.run();
  output = testing::internal::GetCapturedStdout();
  return code;
}

class LinkToolTest : public StandInTest {};

TEST_F(LinkToolTest, VectorsWithOneAndSeveralInputs) {
  const std::string s = scratch.path();
  // The blank in this name, and later the one in "b c.OBJ", shows that a path with blanks stays
  // within one argument and keeps its quotes.
  const std::string out = s + "/out/prog x";
  fs::create_directories(s + "/out");
  for (const Tool& tool : kTools) {
    SCOPED_TRACE(tool.name);
    clearRecord();
    std::unique_ptr<LinkStepTool> linker = makeTool(tool.kind, standIns());
    EXPECT_EQ(linker->getProgramName(), tool.program);
    // Before a run the vector holds the quoted program path and the two placeholders as they
    // stand. The real input and output texts appear only in the vector the program receives.
    EXPECT_EQ(linker->getArguments(), (Args{"\"" + standIn(tool.program) + "\"", LinkStepTool::kInputPlaceholder,
                                            LinkStepTool::kOutputPlaceholder}));
    linker->addArgument("RAMSIZE(256)");
    linker->addInputFile(s + "/a.OBJ");
    linker->setOutputName(out);
    std::string output;
    EXPECT_EQ(runCaptured(*linker, output), 0);
    const std::string one = "\"" + s + "/a.OBJ\"";
    // The program path arrives without the quotes it had in getArguments, whereas the input and
    // output texts keep theirs. The output text begins with a blank, and the added option follows
    // both placeholders.
    const Args oneInput = {standIn(tool.program), inputText(tool.kind, one, one), " TO \"" + out + "\"",
                           "RAMSIZE(256)"};
    std::vector<Args> runs = recordedRuns(record());
    // back() on an empty vector is undefined, so the test has to stop here if nothing was
    // recorded.
    ASSERT_FALSE(runs.empty());
    // The last run is compared because the RC51 librarian records two, CREATE and then ADD. For
    // the other tools it is the run that did the work.
    EXPECT_EQ(runs.back(), oneInput);
    // Cutting four characters turns "bl51.exe" into "bl51", so the file must read "output of bl51"
    // and a line end.
    EXPECT_EQ(readFile(out), std::string("output of ") + std::string(tool.program).substr(0, std::string(tool.program).size() - 4) + "\n");

    // A second run with more inputs and another output rebuilds both
    // placeholders from the lists as they are now.
    clearRecord();
    linker->addInputFile(s + "/b c.OBJ");
    linker->addInputFile("d.LIB");
    linker->setOutputName(out + "2");
    EXPECT_EQ(runCaptured(*linker, output), 0);
    const std::string commas = one + ",\"" + s + "/b c.OBJ\",\"d.LIB\"";
    // Only the C-XA linker joins its inputs with blanks. Both spellings are built and inputText
    // picks the one for the kind.
    const std::string blanks = one + " \"" + s + "/b c.OBJ\" \"d.LIB\"";
    runs = recordedRuns(record());
    ASSERT_FALSE(runs.empty());
    EXPECT_EQ(runs.back(), (Args{standIn(tool.program), inputText(tool.kind, commas, blanks),
                                 " TO \"" + out + "2\"", "RAMSIZE(256)"}));
  }
}

TEST_F(LinkToolTest, NoInputsStartNothing) {
  for (const Tool& tool : kTools) {
    SCOPED_TRACE(tool.name);
    clearRecord();
    std::unique_ptr<LinkStepTool> linker = makeTool(tool.kind, standIns());
    linker->setOutputName(scratch / "lib.LIB");
    std::string output;
    const int code = runCaptured(*linker, output);
    // The RC51 librarian's CREATE run prints its banner first.
    EXPECT_EQ(output, std::string(tool.kind == Kind::rc51Librarian ? "LIB51 LIBRARY MANAGER V9.99 - TEST DOUBLE\n" : "") +
                          "No files specified for link\n");
    // Without inputs the result is the tool's own code, 7 for a librarian and 6 for a linker, as
    // no program's exit code is there to pass on.
    EXPECT_EQ(code, isLibrarian(tool.kind) ? 7 : 6);
    const std::vector<Args> runs = recordedRuns(record());
    if (tool.kind == Kind::rc51Librarian) {
      // The empty library is made first and stays.
      ASSERT_EQ(runs.size(), 1u);
      EXPECT_EQ(runs[0], (Args{standIn("lib51.exe"), "CREATE", scratch / "lib.LIB"}));
      EXPECT_TRUE(fs::exists(scratch / "lib.LIB"));
      EXPECT_EQ(fs::file_size(scratch / "lib.LIB"), 0u);
      // The C-XA linker follows in kTools and must find no lib.LIB, so the empty library can't be
      // left behind.
      fs::remove(scratch / "lib.LIB");
    } else {
      EXPECT_TRUE(runs.empty());
      EXPECT_FALSE(fs::exists(scratch / "lib.LIB"));
    }
  }
}

TEST_F(LinkToolTest, ExitCodesAsEachToolJudgesThem) {
  struct Row {
    Kind kind;
    // Indexed by the exit code itself, so the inner loop must stay within 0 to 3.
    bool failing[4];  // exit codes 0, 1, 2, 3
  };
  const Row rows[] = {
      {Kind::bl51, {false, false, true, true}},      {Kind::lx51, {false, false, true, true}},
      {Kind::rc51Linker, {false, false, true, true}}, {Kind::lib51, {false, true, true, true}},
      {Kind::libx51, {false, true, true, true}},     {Kind::rc51Librarian, {false, true, true, true}},
      {Kind::cxaLinker, {false, true, true, true}},
  };
  set("STANDIN_CREATE_EXIT", "0");
  // CREATE is held at exit code 0 so that the RC51 librarian gets as far as its ADD run. Otherwise
  // its result would be 7 for a failing CREATE and not the code under test.
  for (const Row& row : rows) {
    for (int code = 0; code < 4; ++code) {
      SCOPED_TRACE("tool " + std::to_string(static_cast<int>(row.kind)) + " exit " + std::to_string(code));
      set("STANDIN_EXIT", std::to_string(code));
      std::unique_ptr<LinkStepTool> linker = makeTool(row.kind, standIns());
      linker->addInputFile(scratch / "a.OBJ");
      linker->setOutputName(scratch / "out");
      std::string output;
      const int result = runCaptured(*linker, output);
      // run() hands the program's code on unchanged and isFailure judges it separately. Exit code
      // 1 comes back as 1 from both bl51 and lib51, yet only lib51 counts it as a failure.
      EXPECT_EQ(result, code);
      EXPECT_EQ(linker->isFailure(result), row.failing[code]);
      EXPECT_FALSE(linker->isFailure(-1));
    }
  }
}

// The Keil and RC51 linkers get the inherited environment with "c51lib="
// set to the first library folder only; the others get it unchanged.
TEST_F(LinkToolTest, LinkerEnvironment) {
  ScopedEnv inherited("NORVANE_INHERITED", "kept");
  // Both spellings are set beforehand, so the test can tell a replaced entry from one merely added
  // beside the old: a linker with a library folder must drop C51LIB as well.
  ScopedEnv oldLower("c51lib", "/inherited/lower");
  ScopedEnv oldUpper("C51LIB", "/inherited/upper");
  // getenv returns null for an unset variable, and a std::string must not be built from null.
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  struct Case {
    Kind kind;
    Args libraryPaths;
    std::optional<std::string> c51lib;  // nothing: inherited entries stay
  };
  // The second row shows that a folder text with a semicolon is passed on whole, not split. The
  // fourth shows that a Keil linker without library folders leaves the inherited entries alone.
  const Case cases[] = {
      {Kind::bl51, {"/keil/c51/lib", "/second"}, "/keil/c51/lib"},
      {Kind::lx51, {"/lib with blank;/x"}, "/lib with blank;/x"},
      {Kind::rc51Linker, {"/rc51/lib", "/second"}, "/rc51/lib"},
      {Kind::bl51, {}, std::nullopt},
      {Kind::lib51, {"/keil/c51/lib"}, std::nullopt},
      {Kind::rc51Librarian, {"/keil/c51/lib"}, std::nullopt},
      {Kind::cxaLinker, {"/keil/c51/lib"}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("tool " + std::to_string(static_cast<int>(c.kind)) + " with " +
                 std::to_string(c.libraryPaths.size()) + " library folders");
    // An environment left by the previous case must not be taken for this one's.
    fs::remove(environmentRecord());
    std::unique_ptr<LinkStepTool> linker = makeTool(c.kind, standIns());
    for (const std::string& folder : c.libraryPaths) linker->addLibraryPath(folder);
    linker->addInputFile(scratch / "a.OBJ");
    linker->setOutputName(scratch / "out");
    std::string output;
    EXPECT_EQ(runCaptured(*linker, output), 0);
    const auto environment = recordedEnvironment(environmentRecord());
    EXPECT_EQ(environment.at("NORVANE_INHERITED"), "kept");
    EXPECT_EQ(environment.at("PATH"), path);
    EXPECT_EQ(environment.at("STANDIN_RECORD"), record());
    if (c.c51lib) {
      EXPECT_EQ(environment.at("c51lib"), *c.c51lib);
      EXPECT_EQ(environment.count("C51LIB"), 0u);
    } else {
      EXPECT_EQ(environment.at("c51lib"), "/inherited/lower");
      EXPECT_EQ(environment.at("C51LIB"), "/inherited/upper");
    }
  }
}

TEST_F(LinkToolTest, LibrariansDropUserOptions) {
  for (Kind kind : {Kind::lib51, Kind::libx51, Kind::rc51Librarian}) {
    std::unique_ptr<LinkStepTool> librarian = makeTool(kind, standIns());
    // With true as second argument the option is refused: the call returns false and the vector
    // doesn't grow. The same call with false appends it.
    EXPECT_FALSE(librarian->addArgument("NOPRINT", true));
    EXPECT_TRUE(librarian->addArgument("kept", false));
    EXPECT_EQ(librarian->getArguments().back(), "kept");
    // Four elements are the quoted program, the two placeholders and "kept", which leaves no room
    // for NOPRINT.
    EXPECT_EQ(librarian->getArguments().size(), 4u);
  }
  for (Kind kind : {Kind::bl51, Kind::rc51Linker, Kind::cxaLinker}) {
    std::unique_ptr<LinkStepTool> linker = makeTool(kind, standIns());
    EXPECT_TRUE(linker->addArgument("RAMSIZE(256)", true));
  }
}

TEST_F(LinkToolTest, RC51LibrarianCreatesThenAdds) {
  const std::string library = scratch / "my lib.LIB";
  writeFile(library, "members of an earlier build");
  RC51Librarian librarian(standIns());
  librarian.addInputFile(scratch / "a.OBJ");
  librarian.addInputFile(scratch / "b.OBJ");
  librarian.setOutputName(library);
  set("STANDIN_NO_OBJECT", "1");  // the ADD run leaves the library as CREATE made it
  std::string output;
  EXPECT_EQ(runCaptured(librarian, output), 0);
  const std::vector<Args> runs = recordedRuns(record());
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0], (Args{standIn("lib51.exe"), "CREATE", library}));  // no quotes around the name
  // The ADD run quotes its paths inside the arguments, unlike CREATE, which gets the bare library
  // path as an argument of its own.
  EXPECT_EQ(runs[1], (Args{standIn("lib51.exe"), "ADD \"" + scratch / "a.OBJ" + "\",\"" + scratch / "b.OBJ" + "\"",
                           " TO \"" + library + "\""}));
  EXPECT_FALSE(fs::exists(library));  // the old file went before CREATE, which wrote none
}

TEST_F(LinkToolTest, LibrarianLeavesAFolderOfTheLibrarysName) {
  // Only a file is removed before CREATE: an empty folder that bears the
  // library's name stays, and the librarian is left to refuse it.
  const std::string library = scratch / "kept.LIB";
  // std::filesystem::remove also deletes an empty folder, so an unconditional remove before CREATE
  // would fail this test.
  fs::create_directories(library);
  RC51Librarian librarian(standIns());
  librarian.addInputFile(scratch / "a.OBJ");
  librarian.setOutputName(library);
  set("STANDIN_NO_OBJECT", "1");
  std::string output;
  // The exit code is left unchecked, since only the folder's survival matters here.
  runCaptured(librarian, output);
  EXPECT_TRUE(fs::is_directory(library));
}

TEST_F(LinkToolTest, RC51LibrarianCreateFailures) {
  const std::string library = scratch / "x.LIB";
  // Runs a librarian of the folder over one object; the captured output
  // goes to `output`.
  auto runLibrarian = [&](const std::string& folder, std::string& output) {
    RC51Librarian librarian(folder);
    librarian.addInputFile(scratch / "a.OBJ");
    librarian.setOutputName(library);
    return runCaptured(librarian, output);
  };
  {
    SCOPED_TRACE("a failing CREATE");
    set("STANDIN_CREATE_EXIT", "1");
    std::string output;
    // CREATE's own exit code 1 isn't passed on. A CREATE that ran and failed gives 7, one that
    // couldn't be started gives 9.
    EXPECT_EQ(runLibrarian(standIns(), output), 7);
    EXPECT_EQ(recordedRuns(record()).size(), 1u);  // no ADD run
    set("STANDIN_CREATE_EXIT", "");
  }
  {
    SCOPED_TRACE("CREATE that cannot be started");
    clearRecord();
    // Mode 0644 has no execute bit, so the file is found but the system refuses to execute it.
    writeFile(scratch / "tools/lib51.exe", "#!/bin/sh\nexit 0\n", 0644);
    testing::internal::CaptureStderr();
    std::string output;
    const int code = runLibrarian(scratch / "tools", output);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), scratch / "tools/lib51.exe" + ":Permission denied\n");
    EXPECT_EQ(code, 9);
    EXPECT_EQ(output, "");
  }
  {
    SCOPED_TRACE("CREATE killed by a signal");
    set("STANDIN_SIGNAL", "KILL");
    std::string output;
    // A killed CREATE also gives 7, not the 128 plus signal number that a killed main run returns.
    EXPECT_EQ(runLibrarian(standIns(), output), 7);
  }
}

TEST_F(LinkToolTest, OddEndingsOfThePrograms) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, std::string>> variables;
    int code;
    bool output;  // the output file was written
  };
  // SIGKILL is signal 9, so a killed program is reported as 128 + 9 = 137. Its output file is
  // still expected, and the size in the last row is 10 * 1048576 = 10485760 bytes.
  const Case cases[] = {
      {"killed by a signal", {{"STANDIN_SIGNAL", "KILL"}}, 128 + 9, true},
      {"prints binary bytes without a line end", {{"STANDIN_PRINT", "\\0000\\0377\\0001"}}, 0, true},
      {"prints nothing and leaves no output", {{"STANDIN_SILENT", "1"}, {"STANDIN_NO_OBJECT", "1"}}, 0, false},
      {"10 MB of output", {{"STANDIN_BIG", std::to_string(10u << 20)}}, 0, true},
  };
  for (const Tool& tool : kTools) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(tool.name) + ": " + c.name);
      for (const auto& [name, value] : c.variables) set(name, value);
      // The count is compared while the tool object still exists, so run() itself has to close
      // what it opened and can't leave that to the destructor.
      const int before = openDescriptors();
      std::unique_ptr<LinkStepTool> linker = makeTool(tool.kind, standIns());
      linker->addInputFile(scratch / "a.OBJ");
      linker->setOutputName(scratch / "out");
      std::string output;
      const int code = runCaptured(*linker, output);
      // The RC51 librarian's CREATE run ends the same way and stops it.
      const bool createStops = tool.kind == Kind::rc51Librarian && c.code != 0;
      EXPECT_EQ(code, createStops ? 7 : c.code);
      // Reads as "a nonzero expected code must be judged a failure". That holds for 137 with the
      // linkers too, although they let exit code 1 pass.
      EXPECT_TRUE(linker->isFailure(code) || c.code == 0);
      EXPECT_EQ(fs::exists(scratch / "out"), c.output);
      // Making one side a std::string compares the text. Two plain const char* would be compared
      // as pointers.
      if (c.variables.front().first == std::string("STANDIN_BIG")) {
        EXPECT_GT(output.size(), 10u << 20);
      }
      EXPECT_EQ(openDescriptors(), before);
      // The case that leaves no output follows ones that do, and would otherwise find their file.
      fs::remove(scratch / "out");
      for (const auto& entry : c.variables) set(entry.first, "");
    }
  }
}

TEST_F(LinkToolTest, StartFailuresThrow) {
  // Neither the search folder nor PATH may offer a program of that name, or a tool installed on
  // the machine could be started.
  ScopedEnv path("PATH", scratch / "empty");
  for (const Tool& tool : kTools) {
    SCOPED_TRACE(tool.name);
    std::unique_ptr<LinkStepTool> linker = makeTool(tool.kind, scratch / "no tools");
    linker->addInputFile("a.OBJ");
    linker->setOutputName(scratch / "out");
    testing::internal::CaptureStderr();
    std::string output;
    if (tool.kind == Kind::rc51Librarian) {
      EXPECT_EQ(runCaptured(*linker, output), 9);  // the CREATE run reports and returns
    } else {
      try {
        runCaptured(*linker, output);
        ADD_FAILURE() << "no exception";
      } catch (const CppComp::CppSpawnException& e) {
        // Ends the capture that runCaptured left open when run() threw. Without this the next
        // tool's CaptureStdout would fail.
        testing::internal::GetCapturedStdout();
        // The message has the bare program name, not a path in the search folder.
        EXPECT_EQ(std::string(e.what()), std::string(tool.program) + ":No such file or directory");
      }
    }
    // Fetched for every tool, as this also ends the stderr capture before the next round starts
    // one. The text is checked only for the RC51 librarian, which reports instead of throwing.
    const std::string errors = testing::internal::GetCapturedStderr();
    if (tool.kind == Kind::rc51Librarian) {
      EXPECT_EQ(errors, "lib51.exe:No such file or directory\n");
    }
  }
}

}  // namespace
