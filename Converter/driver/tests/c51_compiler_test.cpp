// The 8051 compilers (Keil C51, Raisonance RC51, C-XA) over the stand-in
// scripts of standins/, which are test doubles: the real compilers cannot
// run here. The vectors the stand-ins record are compared element by
// element; their output must reach standard output and their message lines
// the message list; exit codes, odd endings and start failures give the
// tool's result, never a crash, a hang or a lost descriptor.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Converter/driver/CXATools.h"
#include "Converter/driver/CppException.h"
#include "Converter/driver/KeilCompilers.h"
#include "Converter/driver/KeilMessages.h"
#include "Converter/driver/tests/StandInTest.h"
#include "platform/Platform.h"

namespace {

using namespace tooltest;

// Picks the tool under test. The value selects both the class in makeCompiler and the script in
// programOf, so a new kind needs a case in each of them.
enum class Kind { c51, rc51, cxa };

// An empty search folder is used by tests that start nothing or expect the program to be missing;
// standIns() makes the tool find the scripts.
std::unique_ptr<Compiler8051> makeCompiler(Kind kind, const std::string& searchFolder) {
  switch (kind) {
    case Kind::c51: return std::make_unique<C51Compiler>(searchFolder);
    case Kind::rc51: return std::make_unique<RC51Compiler>(searchFolder);
    case Kind::cxa: return std::make_unique<CXACompiler>(searchFolder);
  }
  // Reached only by a value outside the enumerators, as each case returns.
  return nullptr;
}

// The lower-case names are those of the scripts, and the vector checks compare them as element 0.
// The texts for a missing program name C51.EXE instead.
const char* programOf(Kind kind) {
  switch (kind) {
    case Kind::c51: return "c51.exe";
    case Kind::rc51: return "rc51.exe";
    case Kind::cxa: return "cxa.exe";
  }
  return "";
}

// One source through a compiler as the driver takes it: mark, input,
// output, listing, translated flag, run, clear.
struct Source {
  std::string file;
  std::string object;
  // Copied to the compiler's translatedSource. When true, C51 and RC51 add WARNINGLEVEL(0), and
  // NOPRINT if there is no listing; a user's own C file gets neither.
  bool translated = true;
  std::string listingBase;  // empty: no listing
};

// Options meant for every file must be added before this call: the mark separates them from what
// belongs to this one source, and clearArguments drops what came after it. An exception from run
// leaves the function before the clearing, so a compiler that threw still holds the arguments of
// that source.
int compile(Compiler8051& compiler, const Source& source) {
  compiler.markFixedArguments();
  compiler.setInputFile(source.file);
  compiler.setOutputFile(source.object);
  if (!source.listingBase.empty()) compiler.setListing(source.listingBase, source.file);
  compiler.translatedSource = source.translated;
  const int code = compiler.run();
  compiler.clearArguments();
  return code;
}

// The same, with the compiler's standard output captured into `output`.
int compileCaptured(Compiler8051& compiler, const Source& source, std::string& output) {
  testing::internal::CaptureStdout();
  // A value no test expects; it is replaced as soon as compile returns.
  int code = -100;
  try {
    code = compile(compiler, source);
  } catch (...) {
    // The capture has to be ended on this path too. GoogleTest allows one capture of standard
    // output at a time, so a capture left open would abort the next test that starts one. The
    // exception then goes on to the caller unchanged.
    output = testing::internal::GetCapturedStdout();
    throw;
  }
  output = testing::internal::GetCapturedStdout();
  return code;
}

class CompilerTest : public StandInTest {};

TEST_F(CompilerTest, VectorsPerToolAndSituation) {
  const std::string s = scratch.path();
  const Args includes = {"/inc a", "/inc b"};
  // The first two are listing controls in lower and mixed case. C51 passes them on, while RC51
  // filters them out, so they appear in c51Fixed and are absent from rc51Fixed.
  const Args controls = {"pp", "Print(x.lst)", "OPTIMIZE(9)"};
  // Of these only "/x" gets through the C-XA filter; the others would name an object or listing
  // file of the user's choice, and the tool sets its own object with /O.
  const Args slashOptions = {"/x", "/oother.obj", "/Lfile", "/O", "/l"};
  struct Case {
    const char* name;
    Kind kind;
    bool translated;
    bool listing;
    Args includes;
    Args expected;  // after element 0
  };
  const std::string source = "\"" + s + "/main.c\"";
  const std::string object = "OBJECT(\"" + s + "/main.OBJ\")";
  const std::string listing = "PR(\"" + s + "/main.c.lst\")";
  // The elements expected before the per-file ones. The source comes first although setInputFile
  // is called after the defines and options, because the tool keeps a place for it at the front.
  const Args c51Fixed = {source, "DEFINE(\"X=1\")", "PAGEWIDTH(132)", "PAGELENGTH(60)", "pp", "Print(x.lst)",
                         "OPTIMIZE(9)"};
  const Args rc51Fixed = {source, "DEFINE(\"X=1\")", "PAGEWIDTH(132)", "PAGELENGTH(60)", "OPTIMIZE(9)"};
  // Takes `head` by value, so the shared fixed lists stay as they are for the following rows.
  auto with = [](Args head, const Args& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  };
  // The parts vary separately. For C51 a listing adds PR(...) and CODE whether or not the source
  // is translated; without one, NOPRINT appears only for a translated source; include folders come
  // last in a single control, so "/inc a" and "/inc b" give INCDIR(/inc a;/inc b). C-XA shows no
  // trace of the listing, the define, the page sizes or the include folders.
  const Case cases[] = {
      {"C51 translated without listing", Kind::c51, true, false, {},
       with(c51Fixed, {object, "NOPRINT", "WARNINGLEVEL(0)"})},
      {"C51 translated with listing", Kind::c51, true, true, {},
       with(c51Fixed, {object, listing, "CODE", "WARNINGLEVEL(0)"})},
      {"C51 user C file", Kind::c51, false, false, {}, with(c51Fixed, {object})},
      {"C51 user C file with listing", Kind::c51, false, true, {}, with(c51Fixed, {object, listing, "CODE"})},
      {"C51 with include folders", Kind::c51, true, false, includes,
       with(c51Fixed, {object, "NOPRINT", "WARNINGLEVEL(0)", "INCDIR(/inc a;/inc b)"})},
      {"C51 user C file with include folders", Kind::c51, false, false, {"/one"},
       with(c51Fixed, {object, "INCDIR(/one)"})},
      {"RC51 translated without listing", Kind::rc51, true, false, {},
       with(rc51Fixed, {object, "NOPRINT", "WARNINGLEVEL(0)"})},
      {"RC51 with listing and include folders", Kind::rc51, true, true, includes,
       with(rc51Fixed, {object, listing, "CODE", "WARNINGLEVEL(0)", "PATHINCLUDE(/inc a;/inc b)"})},
      {"RC51 user C file", Kind::rc51, false, false, {}, with(rc51Fixed, {object})},
      {"C-XA translated with listing and include folders", Kind::cxa, true, true, includes,
       {source, "/x", "/O\"" + s + "/main.OBJ\""}},
      {"C-XA user C file", Kind::cxa, false, false, {}, {source, "/x", "/O\"" + s + "/main.OBJ\""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clearRecord();
    std::unique_ptr<Compiler8051> compiler = makeCompiler(c.kind, standIns());
    compiler->setOutputDir(s + "/");
    compiler->addDefine("X=1");
    compiler->setPageWidth("132");
    compiler->setPageLength("60");
    // No expected vector holds GONE: an undefine must leave nothing behind for these compilers.
    compiler->addUndefine("GONE");
    for (const std::string& folder : c.includes) compiler->addIncludeDir(folder);
    // The second argument of addArgument marks an option as the user's, which puts it through the
    // tool's filter. The result is ignored here, because the recorded vector shows what was
    // dropped.
    for (const std::string& option : c.kind == Kind::cxa ? slashOptions : controls) {
      compiler->addArgument(option, true);
    }
    // Set in step with the listing base passed below: the base "main", the source main.c and the
    // output folder together give main.c.lst.
    compiler->listingWanted = c.listing;
    std::string output;
    const int code = compileCaptured(
        *compiler, {s + "/main.c", s + "/main.OBJ", c.translated, c.listing ? "main" : ""}, output);
    EXPECT_EQ(code, 0);
    const std::vector<Args> runs = recordedRuns(record());
    ASSERT_EQ(runs.size(), 1u);
    // The program receives its path without quotes, while the tool's own argument list keeps it
    // quoted, as the next check shows. The quotes inside the source and OBJECT elements do reach
    // the program.
    EXPECT_EQ(runs[0], with({standIn(programOf(c.kind))}, c.expected));
    EXPECT_EQ(compiler->getArguments().front(), "\"" + standIn(programOf(c.kind)) + "\"");
    EXPECT_TRUE(fs::exists(s + "/main.OBJ"));
    // Removed so that the existence check of the next row can only be met by an object that row's
    // run wrote.
    fs::remove(s + "/main.OBJ");
  }
}

// A second file of the same call: the source placeholder is replaced anew,
// the include control stands once, nothing of the first file is left.
TEST_F(CompilerTest, SecondFileOfACall) {
  const std::string s = scratch.path();
  for (Kind kind : {Kind::c51, Kind::rc51}) {
    SCOPED_TRACE(programOf(kind));
    clearRecord();
    std::unique_ptr<Compiler8051> compiler = makeCompiler(kind, standIns());
    compiler->addIncludeDir("/inc");
    std::string output;
    // The first file is translated and the second is not, so a WARNINGLEVEL(0) or NOPRINT left
    // over from the first would show up in the second vector.
    EXPECT_EQ(compileCaptured(*compiler, {s + "/one.c", s + "/one.OBJ", true, ""}, output), 0);
    EXPECT_EQ(compileCaptured(*compiler, {s + "/two.c", s + "/two.OBJ", false, ""}, output), 0);
    const std::vector<Args> runs = recordedRuns(record());
    ASSERT_EQ(runs.size(), 2u);
    const std::string include = kind == Kind::c51 ? "INCDIR(/inc)" : "PATHINCLUDE(/inc)";
    EXPECT_EQ(runs[1], (Args{standIn(programOf(kind)), "\"" + s + "/two.c\"", "OBJECT(\"" + s + "/two.OBJ\")",
                             include}));
    // After clearing, the program and the last source remain: the source's place is part of the
    // fixed arguments and is overwritten by the next setInputFile. The object and include controls
    // are gone.
    EXPECT_EQ(compiler->getArguments(), (Args{"\"" + standIn(programOf(kind)) + "\"", "\"" + s + "/two.c\""}));
    // The second compile set this to false, so true here shows that clearArguments puts the
    // default back.
    EXPECT_TRUE(compiler->translatedSource);
  }
}

TEST(CompilerFilters, UserOptionsPerTool) {
  struct Case {
    std::string option;
    bool rc51Rejects;
    bool cxaRejects;
  };
  std::vector<Case> cases;
  // Nine names in three spellings, each bare, with a value and with empty parentheses, give 81
  // options. RC51 must reject them all; "PR" for example becomes PR, pr and Pr, then Pr(x.lst) and
  // Pr().
  for (const char* name : {"PRINT", "PR", "NOPRINT", "NOPR", "PREPRINT", "PP", "SRC", "PATHINCLUDE", "PIN"}) {
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string mixed = lower;
    mixed[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(mixed[0])));
    for (const std::string& form : {std::string(name), lower, mixed}) {
      cases.push_back({form, true, false});
      cases.push_back({form + "(x.lst)", true, false});
      cases.push_back({form + "()", true, false});
    }
  }
  // Near misses and the C-XA options. RC51 compares the whole name up to the parenthesis, so
  // PRINTX passes, and so does "PR (x.lst)" with its blank. C-XA goes by the letter after the
  // slash: "/list" is rejected for its l, while "/Xo" and a bare "/" pass.
  const Case others[] = {
      {"PRINTX", false, false},      {"PR (x.lst)", false, false}, {"OPTIMIZE(9)", false, false},
      {"CODE", false, false},        {"(PR)", false, false},       {"", false, false},
      {"/o", false, true},           {"/O", false, true},          {"/oname.obj", false, true},
      {"/Oname", false, true},       {"/l", false, true},          {"/L", false, true},
      {"/list", false, true},        {"/x", false, false},         {"/", false, false},
      {"o", false, false},           {"-o", false, false},         {"/Xo", false, false},
  };
  cases.insert(cases.end(), std::begin(others), std::end(others));
  C51Compiler c51("");
  RC51Compiler rc51("");
  CXACompiler cxa("");
  for (const Case& c : cases) {
    SCOPED_TRACE("option '" + c.option + "'");
    EXPECT_FALSE(c51.filterArgument(c.option));
    EXPECT_EQ(rc51.filterArgument(c.option), c.rc51Rejects);
    EXPECT_EQ(cxa.filterArgument(c.option), c.cxaRejects);
    // addArgument reports whether the option was taken, so its result is the opposite of
    // filterArgument's.
    EXPECT_EQ(rc51.addArgument(c.option, true), !c.rc51Rejects);
    EXPECT_TRUE(rc51.addArgument(c.option));  // the tool's own arguments are never filtered
  }
}

TEST_F(CompilerTest, ExitCodesAsEachToolJudgesThem) {
  const std::string s = scratch.path();
  struct Row {
    Kind kind;
    // Indexed by the exit code itself, so failing[1] is the verdict on exit code 1. That is where
    // the tools differ: C51 and RC51 let it pass, C-XA counts it as a failure.
    bool failing[4];  // exit codes 0, 1, 2, 3
  };
  const Row rows[] = {
      {Kind::c51, {false, false, true, true}},
      {Kind::rc51, {false, false, true, true}},
      {Kind::cxa, {false, true, true, true}},
  };
  for (const Row& row : rows) {
    for (int code = 0; code < 4; ++code) {
      SCOPED_TRACE(std::string(programOf(row.kind)) + " exit " + std::to_string(code));
      set("STANDIN_EXIT", std::to_string(code));
      std::unique_ptr<Compiler8051> compiler = makeCompiler(row.kind, standIns());
      std::string output;
      const int result = compileCaptured(*compiler, {s + "/main.c", s + "/main.OBJ", true, ""}, output);
      // run hands the exit code on unchanged; only isFailure judges it, so a caller must ask
      // isFailure rather than compare with 0.
      EXPECT_EQ(result, code);
      EXPECT_EQ(compiler->isFailure(result), row.failing[code]);
    }
  }
  // The piped run's own failure value.
  EXPECT_TRUE(C51Compiler("").isFailure(C51FamilyCompiler::kPipeFailure));
  EXPECT_TRUE(RC51Compiler("").isFailure(C51FamilyCompiler::kPipeFailure));
}

// With every descriptor taken the pipe cannot be made: the run gives -1,
// starts nothing and counts as a failure; the descriptors are then free
// again.
TEST_F(CompilerTest, NoPipeGivesMinusOne) {
  const std::string s = scratch.path();
  for (Kind kind : {Kind::c51, Kind::rc51}) {
    SCOPED_TRACE(programOf(kind));
    std::unique_ptr<Compiler8051> compiler = makeCompiler(kind, standIns());
    // A first run of the same calls, so the sanitizers' type checks (which
    // need a pipe of their own the first time) are settled beforehand.
    std::string output;
    ASSERT_EQ(compileCaptured(*compiler, {s + "/main.c", s + "/main.OBJ", true, ""}, output), 0);
    clearRecord();
    // Counted after the first run, so descriptors that run may have left open for good are not
    // blamed on the failing one.
    const int before = openDescriptors();
    rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    // dup returns the lowest free descriptor number. It is closed again at once, as only the
    // number is needed for the limit.
    const int lowestFree = ::dup(0);
    ASSERT_GE(lowestFree, 0);
    ::close(lowestFree);
    rlimit tight = saved;
    // The limit is one above the highest number that may be handed out. If 3 is the lowest free
    // descriptor, a limit of 3 allows only 0 to 2, which are all taken, so pipe() fails.
    // Descriptors already open above the limit stay usable.
    tight.rlim_cur = static_cast<rlim_t>(lowestFree);  // every lower descriptor is in use
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    // compile is called without the capture, which would need a descriptor for its own file while
    // none can be had.
    const int code = compile(*compiler, {s + "/main.c", s + "/main.OBJ", true, ""});
    // The old limit comes back before anything is checked, because openDescriptors and the tests
    // that follow must be able to open files.
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
    EXPECT_EQ(code, -1);
    EXPECT_TRUE(compiler->isFailure(code));
    // The record was cleared after the first run, so a record file here would mean that a program
    // had been started after all.
    EXPECT_FALSE(fs::exists(record()));
    EXPECT_EQ(openDescriptors(), before);
  }
}

TEST_F(CompilerTest, MissingProgramTexts) {
  // Names a folder that is never created, so no program of the same name elsewhere on the machine
  // can be found through PATH.
  ScopedEnv path("PATH", scratch / "empty");
  struct Case {
    const char* name;
    Kind kind;
    std::string searchFolder;
    std::string message;
  };
  // C51 names its search folder in the text, or the current directory if it has none. RC51 gives
  // the text without the folder although one was passed, and it names C51.EXE. C-XA reports the
  // program name followed by the system's error text.
  const Case cases[] = {
      {"C51, no search folder", Kind::c51, "", "\"C51.EXE\" was not found in the current directory."},
      {"C51, search folder", Kind::c51, "/no such folder",
       "\"C51.EXE\" was not found in the directory \"/no such folder\"."},
      {"RC51 keeps no folder", Kind::rc51, "/no such folder", "\"C51.EXE\" was not found in the current directory."},
      {"C-XA", Kind::cxa, "/no such folder", "cxa.exe:No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int before = openDescriptors();
    std::unique_ptr<Compiler8051> compiler = makeCompiler(c.kind, c.searchFolder);
    try {
      compile(*compiler, {"main.c", "main.OBJ", true, ""});
      // Returning normally is the failure here. ADD_FAILURE does not leave the test, so the
      // descriptor check and the remaining rows still run.
      ADD_FAILURE() << "no exception";
    } catch (const CppComp::CppSpawnException& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    EXPECT_EQ(openDescriptors(), before);
  }
}

TEST_F(CompilerTest, ProgramThatCannotBeStarted) {
  // The file is found but has no execute bit, so starting it fails with "Permission denied" even
  // for root. This separates a program that cannot be started from one that is missing, which has
  // other texts.
  writeFile(scratch / "tools/c51.exe", "#!/bin/sh\nexit 0\n", 0644);  // readable, not executable
  C51Compiler compiler(scratch / "tools");
  const int before = openDescriptors();
  try {
    compile(compiler, {"main.c", "main.OBJ", true, ""});
    ADD_FAILURE() << "no exception";
  } catch (const CppComp::CppSpawnException& e) {
    EXPECT_EQ(std::string(e.what()), scratch / "tools/c51.exe" + ":Permission denied");
  }
  EXPECT_EQ(openDescriptors(), before);
}

TEST_F(CompilerTest, MessageLinesBecomeRecords) {
  const std::string s = scratch.path();
  set("STANDIN_MESSAGES", "1");
  set("STANDIN_EXIT", "2");
  for (Kind kind : {Kind::c51, Kind::rc51}) {
    SCOPED_TRACE(programOf(kind));
    // SetUp clears the list once per test, not per kind; without this the records of C51 would be
    // counted again for RC51.
    cpppState().messages.clear();
    std::unique_ptr<Compiler8051> compiler = makeCompiler(kind, standIns());
    std::string output;
    EXPECT_EQ(compileCaptured(*compiler, {s + "/main.c", s + "/main.OBJ", true, ""}, output), 2);
    const std::string banner = std::string(kind == Kind::c51 ? "C51" : "RC51") + " COMPILER V9.99 - TEST DOUBLE\n";
    const std::string warning = "*** WARNING C280 IN LINE 4 OF MAIN.C: 'x': unreferenced local variable";
    const std::string error = "*** ERROR C141 IN LINE 7 OF MAIN.C: syntax error near '}'";
    // The output passes through whole, banner and summary included, while only the two "***" lines
    // become records.
    EXPECT_EQ(output, banner + warning + "\n" + error + "\n" +
                          "C51 COMPILATION COMPLETE.  1 WARNING(S),  1 ERROR(S)\n");
    const MessageList& records = cpppState().messages;
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].kind, 0);
    EXPECT_EQ(records[0].file, "MAIN.C");
    EXPECT_EQ(records[0].line, 4);
    EXPECT_EQ(records[0].text, warning);
    EXPECT_EQ(records[1].kind, 1);
    EXPECT_EQ(records[1].file, "MAIN.C");
    EXPECT_EQ(records[1].line, 7);
    EXPECT_EQ(records[1].text, error);
  }
}

TEST(CompilerMessages, LineForms) {
  struct Case {
    const char* name;
    std::string output;
    std::vector<MessageRecord> records;
  };
  const std::string fatal = "*** FATAL ERROR C318 IN LINE 1 OF C:\\SRC\\MAIN.C: can't open file 'x.h'";
  const Case cases[] = {
      {"fatal error with a drive in the file", fatal + "\n", {{1, "C:\\SRC\\MAIN.C", 1, 0, fatal}}},
      {"line ends CR LF", "*** WARNING C206 IN LINE 12 OF a b.c: 'f': missing prototype\r\n",
       {{0, "a b.c", 12, 0, "*** WARNING C206 IN LINE 12 OF a b.c: 'f': missing prototype"}}},
      {"no position", "*** FATAL ERROR C212: too many arguments\n",
       {{1, "", 0, 0, "*** FATAL ERROR C212: too many arguments"}}},
      {"no text after the file", "*** ERROR C100 IN LINE 3 OF X.C\n", {{1, "X.C", 3, 0, "*** ERROR C100 IN LINE 3 OF X.C"}}},
      {"line number too large", "*** ERROR C1 IN LINE 99999999999999999999999 OF X.C: t\n",
       {{1, "", 0, 0, "*** ERROR C1 IN LINE 99999999999999999999999 OF X.C: t"}}},
      {"no number", "*** ERROR C1 IN LINE OF X.C: t", {{1, "", 0, 0, "*** ERROR C1 IN LINE OF X.C: t"}}},
      {"empty file name", "*** ERROR C1 IN LINE 2 OF : t", {{1, "", 0, 0, "*** ERROR C1 IN LINE 2 OF : t"}}},
      {"indented or lower case is no message", "  *** ERROR C1 IN LINE 2 OF X.C: t\n*** error C1\n", {}},
      {"summary and banner are no messages",
       "C51 COMPILER V6.23\nC51 COMPILATION COMPLETE.  1 WARNING(S),  1 ERROR(S)\n", {}},
      {"no line end", "*** WARNING C2 IN LINE 9 OF Y.C: last", {{0, "Y.C", 9, 0, "*** WARNING C2 IN LINE 9 OF Y.C: last"}}},
      {"C500 anywhere gives the whole output", "banner\nERROR C500: LICENSE ERROR\n",
       {{1, "", 0, 0, "banner\nERROR C500: LICENSE ERROR\n"}}},
      {"a C500 message line gives both records", "*** FATAL ERROR C500 IN LINE 1 OF Z.C: serial\n",
       {{1, "Z.C", 1, 0, "*** FATAL ERROR C500 IN LINE 1 OF Z.C: serial"},
        {1, "", 0, 0, "*** FATAL ERROR C500 IN LINE 1 OF Z.C: serial\n"}}},
      {"nothing", "", {}},
      {"binary bytes", std::string("\0\xff\x01*** ERROR\n\0", 14), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MessageList list;
    addCompilerMessages(c.output, list);
    // Must stop the test on a mismatch, since the loop below indexes both lists with the same
    // counter.
    ASSERT_EQ(list.size(), c.records.size());
    for (size_t i = 0; i < list.size(); ++i) {
      EXPECT_EQ(list[i].kind, c.records[i].kind) << i;
      EXPECT_EQ(list[i].file, c.records[i].file) << i;
      EXPECT_EQ(list[i].line, c.records[i].line) << i;
      EXPECT_EQ(list[i].text, c.records[i].text) << i;
    }
  }
}

// "C500" written in two parts with a pause between them still gives the
// error record: the output is judged whole, not chunk by chunk.
TEST_F(CompilerTest, C500SplitAcrossTwoWrites) {
  const std::string s = scratch.path();
  set("STANDIN_SILENT", "");
  set("STANDIN_PRINT", "*** FATAL ERROR C5");
  set("STANDIN_PRINT_LATER", "00: SERIAL NUMBER NOT VALID\n");
  set("STANDIN_PAUSE", "0.3");
  // The variables above make the script write "C5", pause, and then write "00: ...". An empty
  // STANDIN_SILENT counts as not silent, so the banner and summary are printed around it.
  C51Compiler compiler(standIns());
  std::string output;
  EXPECT_EQ(compileCaptured(compiler, {s + "/main.c", s + "/main.OBJ", true, ""}, output), 0);
  const std::string expected = "C51 COMPILER V9.99 - TEST DOUBLE\n*** FATAL ERROR C500: SERIAL NUMBER NOT VALID\n"
                               "C51 COMPILATION COMPLETE.  0 WARNING(S),  0 ERROR(S)\n";
  EXPECT_EQ(output, expected);
  const MessageList& records = cpppState().messages;
  // First comes the record of the message line, joined from both writes, then the one for C500
  // that holds the entire output. The exit code is 0 all the same, so only the records tell of the
  // error.
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].text, "*** FATAL ERROR C500: SERIAL NUMBER NOT VALID");
  EXPECT_EQ(records[1].kind, 1);
  EXPECT_EQ(records[1].text, expected);
}

// 10 MB of output with no reader but the tool: the run completes and every
// byte reaches standard output.
TEST_F(CompilerTest, TenMegabytesOfOutput) {
  const std::string s = scratch.path();
  // Far more than a pipe holds. A tool that waited for the program to end before reading would
  // hang here, with the program blocked in its write.
  const size_t size = 10u * 1024 * 1024;
  set("STANDIN_BIG", std::to_string(size));
  C51Compiler compiler(standIns());
  std::string output;
  EXPECT_EQ(compileCaptured(compiler, {s + "/main.c", s + "/main.OBJ", true, ""}, output), 0);
  const std::string line = "MAIN.C: a line of compiler output, repeated to fill megabytes\n";
  const std::string banner = "C51 COMPILER V9.99 - TEST DOUBLE\n";
  std::string expected = banner;
  while (expected.size() < size + banner.size()) expected += line;
  // The script writes exactly `size` bytes of repeated lines, so the last line is cut wherever
  // that count ends and the summary follows directly.
  expected.resize(size + banner.size());
  expected += "C51 COMPILATION COMPLETE.  0 WARNING(S),  0 ERROR(S)\n";
  ASSERT_EQ(output.size(), expected.size());
  // Compared inside EXPECT_TRUE so that a difference does not print both ten-megabyte strings; the
  // size check before it gives the first hint.
  EXPECT_TRUE(output == expected);
  EXPECT_TRUE(cpppState().messages.empty());
}

TEST_F(CompilerTest, OddEndingsOfTheCompiler) {
  const std::string s = scratch.path();
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, std::string>> variables;
    // A program ended by a signal gives 128 plus the signal number: 137 for KILL (9) and 143 for
    // TERM (15). Both lie above 1 and so count as failures.
    int code;
    bool failure;
    std::string output;  // what reaches standard output
    size_t records;
    bool object;
  };
  const std::string banner = "C51 COMPILER V9.99 - TEST DOUBLE\n";
  const std::string summary = "C51 COMPILATION COMPLETE.  0 WARNING(S),  0 ERROR(S)\n";
  const std::string messages =
      "*** WARNING C280 IN LINE 4 OF MAIN.C: 'x': unreferenced local variable\n"
      "*** ERROR C141 IN LINE 7 OF MAIN.C: syntax error near '}'\n"
      "C51 COMPILATION COMPLETE.  1 WARNING(S),  1 ERROR(S)\n";
  // In the binary row the escapes travel as text, because an environment value cannot hold a NUL,
  // and the script turns them into bytes. The expected string has an explicit length of 17, or it
  // would end at its first NUL. That line yields no record, as it does not start with "***"; the
  // row without a line end does yield one.
  const Case cases[] = {
      {"killed by a signal", {{"STANDIN_SIGNAL", "KILL"}}, 128 + 9, true, banner + summary, 0, true},
      {"ended by SIGTERM after messages", {{"STANDIN_SIGNAL", "TERM"}, {"STANDIN_MESSAGES", "1"}}, 128 + 15, true,
       banner + messages, 2, true},
      {"prints binary bytes", {{"STANDIN_PRINT", "\\0000\\0001\\0377*** ERROR C1\\0000\\n"}}, 0, false,
       banner + std::string("\0\1\377*** ERROR C1\0\n", 17) + summary, 0, true},
      {"ends without a line end", {{"STANDIN_SILENT", "1"}, {"STANDIN_PRINT", "*** ERROR C141 IN LINE 7 OF M.C: x"}},
       0, false, "*** ERROR C141 IN LINE 7 OF M.C: x", 1, true},
      {"prints nothing", {{"STANDIN_SILENT", "1"}}, 0, false, "", 0, true},
      {"leaves no object", {{"STANDIN_NO_OBJECT", "1"}, {"STANDIN_EXIT", "1"}}, 1, false, banner + summary, 0,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cpppState().messages.clear();
    for (const auto& [name, value] : c.variables) set(name, value);
    const int before = openDescriptors();
    C51Compiler compiler(standIns());
    std::string output;
    const int code = compileCaptured(compiler, {s + "/main.c", s + "/main.OBJ", true, ""}, output);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(compiler.isFailure(code), c.failure);
    EXPECT_EQ(output, c.output);
    EXPECT_EQ(cpppState().messages.size(), c.records);
    EXPECT_EQ(fs::exists(s + "/main.OBJ"), c.object);
    EXPECT_EQ(openDescriptors(), before);
    // An object left from this row would make the last row, which expects none, fail.
    fs::remove(s + "/main.OBJ");
    // Emptied by hand because set lasts until the end of the test, and the next row must not
    // inherit a signal or an exit code.
    for (const auto& entry : c.variables) set(entry.first, "");
  }
}

// With a launcher set for ".exe" programs the piped run starts the
// launcher with the program path and the tool's elements after it; what the
// program prints still comes through the pipe.
TEST_F(CompilerTest, PipedRunThroughTheLauncher) {
  const std::string s = scratch.path();
  const std::string launcherRecord = scratch / "launcher-record";
  // The script records its own path and its arguments, each ended by a NUL, and then replaces
  // itself with the program through exec. The program thus keeps the launcher's standard output
  // and process, and its exit code is the one the tool sees.
  writeFile(scratch / "launcher", "#!/bin/sh\nprintf '%s\\0' \"$0\" \"$@\" > '" + launcherRecord +
                                       "'\necho launched\nexec \"$@\"\n",
            0755);
  ASSERT_TRUE(platform::RegistryWrite("Software\\Norvane\\Tools", "ExeLauncher", scratch / "launcher"));
  set("STANDIN_MESSAGES", "1");
  C51Compiler compiler(standIns());
  std::string output;
  EXPECT_EQ(compileCaptured(compiler, {s + "/main.c", s + "/main.OBJ", false, ""}, output), 0);
  const std::string text = readFile(launcherRecord);
  // The program path follows the launcher as a plain element, while the source and OBJECT keep
  // their quotes. NUL characters are appended singly, since a literal containing them would be cut
  // short.
  EXPECT_EQ(text, scratch / "launcher" + std::string(1, '\0') + standIn("c51.exe") + '\0' + "\"" + s + "/main.c\"" +
                      '\0' + "OBJECT(\"" + s + "/main.OBJ\")" + '\0');
  // rfind with position 0 tests for a prefix: the launcher's own line comes through the same pipe,
  // ahead of the banner.
  EXPECT_EQ(output.rfind("launched\nC51 COMPILER V9.99 - TEST DOUBLE\n", 0), 0u) << output;
  // "launched" does not have the form of a message, so only the two messages of the compiler are
  // counted.
  EXPECT_EQ(cpppState().messages.size(), 2u);
}

// The compiler leaves a program running that holds its output open: the
// run ends with the compiler and ends what it left behind, instead of
// waiting for the pipe to close.
TEST_F(CompilerTest, ProgramLeftBehindIsEnded) {
  const std::string s = scratch.path();
  const std::string pidFile = scratch / "lingering";
  set("STANDIN_LINGER", "600");
  set("STANDIN_LINGER_PID", pidFile);
  set("STANDIN_MESSAGES", "1");
  C51Compiler compiler(standIns());
  std::string output;
  // The result is still the compiler's own exit code; ending the program left behind does not turn
  // it into a failure.
  EXPECT_EQ(compileCaptured(compiler, {s + "/main.c", s + "/main.OBJ", true, ""}, output), 0);
  EXPECT_NE(output.find("C51 COMPILATION COMPLETE."), std::string::npos);
  EXPECT_EQ(cpppState().messages.size(), 2u);
  ASSERT_TRUE(fs::exists(pidFile));
  // stol stops at the first character that is no digit, so a line end after the number does no
  // harm.
  const pid_t lingering = static_cast<pid_t>(std::stol(readFile(pidFile)));
  // Ending takes effect with a delay, so processEnds polls for up to five seconds; a zombie counts
  // as ended.
  EXPECT_TRUE(processEnds(lingering));
}

// Another thread writes on this process's standard output while the
// compiler runs: its text must not be taken for the compiler's output, and
// the compiler's must not go anywhere but through the tool.
TEST_F(CompilerTest, OtherThreadsOutputStaysOutOfThePipe) {
  const std::string s = scratch.path();
  set("STANDIN_PRINT_LATER", "*** WARNING C2 IN LINE 1 OF TOOL.C: from the compiler\n");
  set("STANDIN_PAUSE", "0.5");
  C51Compiler compiler(standIns());
  // Written in the form of a compiler error on purpose: if it got into the pipe it would become a
  // second record, and the count below would show it.
  const std::string other = "*** ERROR C999 IN LINE 1 OF OTHER.C: from another thread\n";
  // The capture is handled here rather than by compileCaptured, because it must stay open until
  // the writer has been joined.
  testing::internal::CaptureStdout();
  std::thread writer([&] {
    // The stand-in records its vector first and then pauses.
    for (int tries = 0; !fs::exists(record()) && tries < 2000; ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Writes straight to descriptor 1, past any buffer, while the compiler is in its pause. If the
    // tool had put its pipe in place of this process's standard output, the text would land in the
    // pipe.
    ssize_t written = ::write(1, other.data(), other.size());
    (void)written;
  });
  const int code = compile(compiler, {s + "/main.c", s + "/main.OBJ", true, ""});
  writer.join();
  const std::string output = testing::internal::GetCapturedStdout();
  EXPECT_EQ(code, 0);
  EXPECT_NE(output.find(other), std::string::npos);
  EXPECT_NE(output.find("from the compiler"), std::string::npos);
  const MessageList& records = cpppState().messages;
  // Exactly one record, that of TOOL.C: the line of the other thread reached standard output
  // without being read as a message.
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].file, "TOOL.C");
}

}  // namespace
