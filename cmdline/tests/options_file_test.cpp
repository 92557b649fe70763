// The options-file mode's conversion called directly: the pre-scans, the
// token rules of the first pass, the completion and the two vectors for
// Convert, over options and project files written by each case; the
// project read and its malformed and oversized inputs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Converter/driver/tests/ToolTestUtil.h"
#include "cmdline/OptionsFile.h"
#include "cmdline/ProjectFile.h"

namespace {

using namespace tooltest;
using Args = std::vector<std::string>;

const char kProject[] =
    "### uVision2 Project, (C) Keil Software\r\n"
    "Target (Target 1), 0x0000 // Tools: 'MCS-51'\r\n"
    "Group (Source Group 1)\r\n"
    "File 1,8,<.\\main.cpp><main.cpp>\r\n"
    "File 1,1,<.\\startup.c><startup.c>\r\n"
    "File 1,8,<.\\sub\\other.cpp><other.cpp>\r\n"
    "File 1,4,<.\\ecppstd.lib><ecppstd.lib>\r\n"
    "File 1,4,<.\\c51fp.lib><c51fp.lib>\r\n"
    "Options 1,0,0  // Target 'Target 1'\r\n"
    " EnvInc ()\r\n"
    " OutName (project)\r\n"
    " GenLib=0\r\n";

// The cases that pass this root do not create the folder; the expected vectors carry it with
// "/C51/BIN" behind it.
const char kRoot[] = "/keil";

// A project folder of the case's own with the options file "main.__i".
class OptionsFileTest : public ::testing::Test {
 protected:
  // Runs before the body of each case, so a case that needs another project overwrites or removes
  // project.uv2 before it plans.
  void SetUp() override { writeFile(work / "project.uv2", kProject); }

  // Overwrites main.__i on each call, so one case can plan many texts in a row against the project
  // file that is in the folder at that moment. Passing std::nullopt as the root means that no Keil
  // installation is known, which must end in a failure text.
  OptionsPlan plan(const std::string& options, const std::optional<std::string>& root = std::string(kRoot)) {
    writeFile(work / "main.__i", options);
    return planOptionsFile("@main.__i", work.path(), root);
  }

  // gtest makes a new fixture object for each case, but the rows of a table share this folder, so
  // a row has to rewrite the files it depends on.
  ScratchFolder work;
};

// The one-line file of a µVision2 build: the vector the compile gets and
// the one the link object's rebuild gets, folders in their own case.
TEST_F(OptionsFileTest, OneLineFileGivesBothVectors) {
  // Controls with a value go two ways: OPTIMIZE and "(8,SPEED)" stay two elements, each with -CC
  // in front, while DEFINE and PAGEWIDTH are joined with theirs to -DTEST and -LISTWIDTH:120.
  // INCDIR leaves no element in its own place; its folders come back as -I elements in the tail.
  const OptionsPlan p = plan("\"main.cpp\" CODE DEBUG OPTIMIZE (8,SPEED) DEFINE (TEST) PAGEWIDTH (120) "
                             "INCDIR (c:\\Inc;d:\\x)\r\n");
  ASSERT_EQ(p.failure, "");
  const Args tail = {"-FIRSTPATH:/keil/C51/BIN", "-NOHASH", "-CCNOPREPROCESS", "-I\"c:/Inc\"", "-I\"d:/x\"",
                     "-LX", "-LIST"};
  Args compile = {"quillon", "main.cpp", "-CODE", "-CCDEBUG", "-CCOPTIMIZE", "-CC(8,SPEED)", "-DTEST",
                  "-LISTWIDTH:120"};
  compile.insert(compile.end(), tail.begin(), tail.end());
  EXPECT_EQ(p.compile.arguments, compile);
  EXPECT_EQ(p.compile.objectFile, work / "main.obj");
  // The source is element 1, so replacing it and appending the project files gives the whole link
  // vector. The project's startup.c and c51fp.lib must not appear among the appended names.
  Args link = compile;
  link[1] = "-LLINK:project";
  link.insert(link.end(), {"./main.cpp", "./sub/other.cpp", "./ecppstd.lib"});
  EXPECT_EQ(p.linkObject, link);
  EXPECT_EQ(p.linkObjectFile, work / "project_lnk.obj");
}

TEST_F(OptionsFileTest, ListingControls) {
  // A row with NOPRINT or NOPR has an empty tail because the closing -LIST must go as well. CODE
  // counts as a listing directive too, so it vanishes along with PAGEWIDTH and its value.
  struct Row {
    const char* what;
    std::string options;
    Args expected;  // the vector up to the completion's "-FIRSTPATH:"
    Args tail;      // after "-LX"
  } rows[] = {
      {"NOPRINT drops every listing directive and its value",
       "\"main.cpp\" CODE DEBUG PAGEWIDTH (120) PAGELENGTH(60) LISTINCLUDE NOPRINT",
       {"quillon", "main.cpp", "-CCDEBUG"}, {}},
      {"NOPR, the short form", "main.cpp PW(80) NOPR", {"quillon", "main.cpp"}, {}},
      {"PRINT(...) and PREPRINT dropped with their arguments, SAVEPP added",
       "\"main.cpp\" PRINT(.\\main.lst) PREPRINT (.\\main.i) DEBUG",
       {"quillon", "main.cpp", "-CCDEBUG"}, {"-LIST", "-SAVEPP"}},
      {"PP and LC", "main.cpp LC PP", {"quillon", "main.cpp", "-LISTMOD:INC"}, {"-LIST", "-SAVEPP"}},
      {"PAGELENGTH and PL", "main.cpp PAGELENGTH (66) PL(70)",
       {"quillon", "main.cpp", "-LISTHEIGHT:66", "-LISTHEIGHT:70"}, {"-LIST"}},
      {"SRC and OBJECT dropped (the driver names the object)",
       "main.cpp SRC OBJECT(.\\obj\\main.obj) OJ (x.obj) OBJECTEXTEND",
       {"quillon", "main.cpp", "-CCOBJECTEXTEND"}, {"-LIST"}},
      {"controls in any case", "main.cpp code define (Small) nopr", {"quillon", "main.cpp", "-DSmall"}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const OptionsPlan p = plan(row.options);
    ASSERT_EQ(p.failure, "");
    Args expected = row.expected;
    // These four elements are the same for all rows, so a row states just what its controls
    // change. No -I element stands before -LX because the default project's EnvInc is empty and no
    // row uses INCDIR.
    expected.insert(expected.end(), {"-FIRSTPATH:/keil/C51/BIN", "-NOHASH", "-CCNOPREPROCESS", "-LX"});
    expected.insert(expected.end(), row.tail.begin(), row.tail.end());
    EXPECT_EQ(p.compile.arguments, expected);
  }
}

// How lines are cut into tokens: quotes, parentheses, blanks, line ends.
TEST_F(OptionsFileTest, Tokens) {
  // The expected tokens are written as they are before conversion: DEBUG, not -CCDEBUG. A -EC
  // prefix marks an element the first pass has already translated, so -ECD ends up as -D.
  struct Row {
    const char* what;
    std::string options;
    Args expected;  // the first-pass list
  } rows[] = {
      {"last line with a line end read once", "main.cpp DEBUG\n", {"quillon", "main.cpp", "DEBUG"}},
      {"lines, empty lines, CR LF and blanks", "\r\n  main.cpp\tDEBUG  \r\n\r\n\n OPTIMIZE(6)\n",
       {"quillon", "main.cpp", "DEBUG", "OPTIMIZE", "(6)"}},
      {"a quoted name with blanks", "\"my main.cpp\" DEBUG", {"quillon", "my main.cpp", "DEBUG"}},
      {"a quote at only one end stays", "\"main.cpp DEBUG", {"quillon", "\"main.cpp", "DEBUG"}},
      {"a quote at the end only", "main.cpp DEBUG\" X", {"quillon", "main.cpp", "DEBUG\"", "X"}},
      {"a parenthesised argument with blanks", "main.cpp REGFILE (.\\my regs.reg)",
       {"quillon", "main.cpp", "REGFILE", "(.\\my regs.reg)"}},
      {"unbalanced parentheses end at a blank", "main.cpp OPTIMIZE ((8 SPEED DEBUG",
       {"quillon", "main.cpp", "OPTIMIZE", "(", "(8", "SPEED", "DEBUG"}},
      {"a closing parenthesis alone", "main.cpp ) DEBUG", {"quillon", "main.cpp", ")", "DEBUG"}},
      {"a source whose name begins with PR is no control", "print.cpp PROJ.cpp",
       {"quillon", "print.cpp", "PROJ.cpp"}},
      {"DEFINE at the end of the line", "main.cpp DEFINE", {"quillon", "main.cpp", "-ECD"}},
      {"DEFINE with a quoted value", "main.cpp DEFINE(\"X=1\")", {"quillon", "main.cpp", "-ECD\"X=1\""}},
      {"INCDIR without parentheses takes no next token", "main.cpp INCDIR DEBUG",
       {"quillon", "main.cpp", "DEBUG"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const OptionsPlan p = plan(row.options);
    ASSERT_EQ(p.failure, "");
    Args firstPassList;
    for (size_t i = 0; i < p.compile.arguments.size(); ++i) {
      const std::string& element = p.compile.arguments[i];
      // The completion's elements begin with -FIRSTPATH:, so what stands before it is the
      // converted first-pass list.
      if (element.rfind("-FIRSTPATH:", 0) == 0) break;
      firstPassList.push_back(element);
    }
    // Both sides go through the same conversion, so a row tests how the line is cut and not how a
    // token is spelled afterwards. For example, "(6)" becomes -CC(6) on either side. The
    // conversion itself is pinned by ElementsByKind.
    const Args converted = convertArguments(row.expected, work.path()).arguments;
    EXPECT_EQ(firstPassList, converted);
  }
}

TEST(OptionsFirstPass, TakesTheLinesGiven) {
  // The second argument says whether NOPRINT was seen. With false, CODE and PW become -EC
  // elements; with true both are dropped, and "(100)" goes with PW instead of staying behind as a
  // stray token. Without lines the program name is still element 0.
  EXPECT_EQ(firstPass({"main.cpp CODE", "", "PW (100)"}, false),
            (Args{"quillon", "main.cpp", "-ECCODE", "-ECLISTWIDTH:100"}));
  EXPECT_EQ(firstPass({"main.cpp CODE PW (100)"}, true), (Args{"quillon", "main.cpp"}));
  EXPECT_EQ(firstPass({}, false), (Args{"quillon"}));
}

TEST(OptionsFirstPass, SpaceBeforeParenthesis) {
  EXPECT_EQ(spaceBeforeParenthesis("OT(8,SPEED)"), "OT (8,SPEED)");
  // Each '(' gets its own blank, even at the start of the text or next to another one, so these 4
  // characters become 6.
  EXPECT_EQ(spaceBeforeParenthesis("((a)"), " ( (a)");
  EXPECT_EQ(spaceBeforeParenthesis(""), "");
}

TEST(OptionsConversion, ElementsByKind) {
  // Elements that begin with '-' pass through, except that -EC in any case shrinks to '-'. A .cpp
  // name in any case is a source and keeps its place, with its separators turned. Other words get
  // -CC in front, and x.c is one of them because it is no EC++ source.
  const ConvertVector v = convertArguments(
      {"quillon", "-h", "-H", "a.cpp", "-ECNOHASH", "-ecLIST", "NOPREPROCESS", "sub\\B.CPP", "x.c"}, "/w");
  EXPECT_EQ(v.arguments, (Args{"quillon", "-h", "-H", "a.cpp", "-NOHASH", "-LIST", "-CCNOPREPROCESS", "sub/B.CPP",
                               "-CCx.c"}));
  // The last source counts.
  EXPECT_EQ(v.sourceIndex, 7u);
  // The object takes the source's base name and lies directly in the given folder: sub/B.CPP gives
  // /w/B.obj, not /w/sub/B.obj.
  EXPECT_EQ(v.objectFile, "/w/B.obj");
  // Element 0 is the program name and can never be a source, so index 0 is free to mean that none
  // was found.
  EXPECT_EQ(convertArguments({"quillon", "DEBUG"}, "/w").sourceIndex, 0u);
}

TEST_F(OptionsFileTest, LibraryProject) {
  std::string project = kProject;
  // 18 and 9 are the lengths of the searched texts, so the CR LF behind each one stays. If
  // kProject were respelled, find would return npos and replace would throw std::out_of_range.
  project.replace(project.find(" OutName (project)"), 18, " OutName (mylib)");
  project.replace(project.find(" GenLib=0"), 9, " GenLib=1");
  writeFile(work / "project.uv2", project);
  const OptionsPlan p = plan("main.cpp");
  ASSERT_EQ(p.failure, "");
  // A library changes the directive from -LLINK: to -LLIB:, while the object's name is still built
  // from OutName and "_lnk.obj".
  EXPECT_EQ(p.linkObject[1], "-LLIB:mylib");
  EXPECT_EQ(p.linkObjectFile, work / "mylib_lnk.obj");
}

TEST_F(OptionsFileTest, EnvIncAndIncludeFolders) {
  // The list "a;  b c;C" is cut at each ';'. Blanks in front of a part are dropped and those
  // inside it stay, which gives -I"b c". INCDIR's folders are quoted, whereas the EnvInc text
  // follows -I bare.
  struct Row {
    const char* what;
    std::string envInc;  // the project's EnvInc line
    std::string options;
    Args includes;
  } rows[] = {
      {"EnvInc first, then INCDIR's folders", " EnvInc (C:\\Keil\\C51\\INC)", "main.cpp INCDIR(a;  b c;C)",
       {"-IC:/Keil/C51/INC", "-I\"a\"", "-I\"b c\"", "-I\"C\""}},
      {"EnvInc beginning with a blank", " EnvInc ( x)", "main.cpp", {}},
      {"the first INCDIR counts", " EnvInc ()", "main.cpp INCDIR(one)\nINCDIR(two)", {"-I\"one\""}},
      {"INCDIR without ')' names no folder", " EnvInc ()", "main.cpp INCDIR(one", {}},
      {"empty parts are no folders", " EnvInc ()", "main.cpp INCDIR(;a;;)", {"-I\"a\""}},
      {"lower case and no blank before '('", " EnvInc ()", "main.cpp incdir(Mixed\\Case)", {"-I\"Mixed/Case\""}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Each row starts from kProject again, because the file on disk already holds the previous
    // row's EnvInc line and the search text would be gone from it.
    std::string project = kProject;
    project.replace(project.find(" EnvInc ()"), 10, row.envInc);
    writeFile(work / "project.uv2", project);
    const OptionsPlan p = plan(row.options);
    ASSERT_EQ(p.failure, "");
    Args includes;
    // The elements are collected in vector order, so the comparison also checks that EnvInc comes
    // before INCDIR's folders.
    for (const std::string& element : p.compile.arguments)
      if (element.rfind("-I", 0) == 0) includes.push_back(element);
    EXPECT_EQ(includes, row.includes);
  }
}

TEST(OptionsPreScans, WordsAndFolders) {
  ScratchFolder work;
  // The pre-scans compare whole words that end at white space. "PREPRINT (x.i)" therefore counts
  // and "PREPRINT(x.i)" does not, since no blank is put before the parenthesis here; NOPRINTX and
  // XNOPR fail as longer words.
  struct Row {
    const char* text;
    bool noPrint, prePrint;
  } rows[] = {
      {"main.cpp NOPRINT", true, false},     {"main.cpp nopr\r\n", true, false},
      {"main.cpp NOPRINTX PPX", false, false}, {"NOPRINT\nmain.cpp", true, false},
      {"main.cpp PREPRINT(x.i)", false, false}, {"main.cpp PREPRINT (x.i)", false, true},
      {"main.cpp\tPP", false, true},           {"main.cpp XNOPR", false, false},
  };
  for (const Row& row : rows) {
    writeFile(work / "o", row.text);
    EXPECT_EQ(optionsHaveNoPrint(work / "o"), row.noPrint) << row.text;
    EXPECT_EQ(optionsHavePrePrint(work / "o"), row.prePrint) << row.text;
  }
  // A file that cannot be opened counts as having no such word and no folders; the message about
  // it comes from planOptionsFile.
  EXPECT_FALSE(optionsHaveNoPrint(work / "missing"));
  EXPECT_TRUE(readIncludeFolders(work / "missing").empty());
  writeFile(work / "o", "x.cpp\nDEBUG INCDIR (c:\\inc; d:\\x ;e)\n");
  // Blanks are dropped in front of a folder but not behind it, hence the blank at the end of "d:/x
  // ".
  EXPECT_EQ(readIncludeFolders(work / "o"), (Args{"c:/inc", "d:/x ", "e"}));
}

// Many INCDIR folders, a line of 100 KB and binary bytes: no fixed list,
// no cut line, nothing read beyond the text.
TEST_F(OptionsFileTest, LongLinesManyFoldersAndBinaryBytes) {
  std::string folders;
  for (int i = 0; i < 300; ++i) folders += (i ? ";" : "") + std::string("inc") + std::to_string(i);
  std::string longValue(100 * 1024, 'x');
  OptionsPlan p = plan("main.cpp INCDIR(" + folders + ") DEFINE(" + longValue + ")\n");
  ASSERT_EQ(p.failure, "");
  size_t includes = 0;
  // The comparison yields a bool, which adds 1 for a matching element and 0 for another.
  for (const std::string& element : p.compile.arguments) includes += element.rfind("-I\"inc", 0) == 0;
  EXPECT_EQ(includes, 300u);
  // INCDIR takes no place in the first-pass list, so DEFINE's element follows the source directly
  // at index 2.
  EXPECT_EQ(p.compile.arguments[2], "-D" + longValue);

  std::string binary = "main.cpp ";
  // The loop adds NUL, CR, LF, the quote and both parentheses among the 256 values, and the text
  // then ends with a '(' that is not closed. Since the last source in a file counts, index 1 below
  // also shows that none of these bytes is taken for a source.
  for (int c = 0; c < 256; ++c) binary += static_cast<char>(c);
  binary += " (\x01\xff";
  p = plan(binary);
  ASSERT_EQ(p.failure, "");
  EXPECT_EQ(p.compile.arguments[1], "main.cpp");
  EXPECT_EQ(p.compile.sourceIndex, 1u);
}

// What cannot be compiled: the line that names what is missing.
TEST_F(OptionsFileTest, NothingToCompile) {
  // The '/' operator binds tighter than '+', so the full path is formed before the message text is
  // joined around it.
  EXPECT_EQ(planOptionsFile("@none.__i", work.path(), std::string(kRoot)).failure,
            "Cannot open the options file \"" + work / "none.__i" + "\".\n");
  EXPECT_EQ(planOptionsFile("@", work.path(), std::string(kRoot)).failure,
            "Cannot open the options file \"" + work.path() + "/\".\n");
  // A .c file is passed on as an option and not as a source, so this text names nothing to
  // compile.
  EXPECT_EQ(plan("DEBUG CODE main.c").failure,
            "The options file \"" + work / "main.__i" + "\" names no EC++ source (.cpp).\n");
  EXPECT_EQ(plan("main.cpp", std::nullopt).failure,
            "Keil uVision2 was badly installed on your PC.\n"
            "Please reinstall uVision2 and then, reinstall EC++ support software for uVision2.");
  writeFile(work / "project.uv2", "File 1,8,.\\main.cpp\r\n");
  EXPECT_EQ(plan("main.cpp").failure, "The project file \"" + work / "project.uv2" + "\" has a malformed line 1.\n");
  // The options text stays valid in this step, so the failure can only come from the project file
  // that is now gone. It is written back below because the last plan must succeed.
  fs::remove(work / "project.uv2");
  EXPECT_EQ(plan("main.cpp").failure, "No project file (.uv2) in the folder \"" + work.path() + "\".\n");
  // An absolute options-file name is taken as it is.
  writeFile(work / "project.uv2", kProject);
  ScratchFolder elsewhere;
  writeFile(elsewhere / "o.__i", "main.cpp");
  EXPECT_EQ(planOptionsFile("@" + elsewhere / "o.__i", work.path(), std::string(kRoot)).failure, "");
}

// The Keil root's C51/BIN found without regard to case.
TEST_F(OptionsFileTest, FirstPathInTheCaseOnDisk) {
  ScratchFolder root;
  // The disk spelling differs from the "C51/BIN" expected with kRoot, so the case shows that a
  // folder that is found keeps its own spelling in -FIRSTPATH:.
  fs::create_directories(root / "c51/Bin");
  writeFile(work / "main.__i", "main.cpp");
  const OptionsPlan p = planOptionsFile("@main.__i", work.path(), root.path());
  ASSERT_EQ(p.failure, "");
  EXPECT_EQ(p.compile.arguments[2], "-FIRSTPATH:" + root / "c51/Bin");
}

TEST(ProjectFileRead, Entries) {
  ScratchFolder work;
  struct Row {
    const char* what;
    std::string text;
    bool ok;
    Args files;
    std::string envInc, outName;
    bool genLib;
  } rows[] = {
      {"empty", "", true, {}, "", "", false},
      {"no File lines", " OutName (x)\n GenLib=1\n", true, {}, "", "x", true},
      {"GenLib=0 and GenLib=", " GenLib=0\nGenLib=\n", true, {}, "", "", false},
      {"files by extension and name, any case, in order",
       "File 1,8,<a.CPP><a>\nFile 1,4,<lib\\ECPPx.LIB><l>\nFile 1,4,<other.lib><o>\nFile 1,1,<b.c><b>\n"
       "File 2,8,</abs/c.cpp><c>\n",
       true, {"a.CPP", "lib/ECPPx.LIB", "/abs/c.cpp"}, "", "", false},
      {"EnvInc and OutName up to the first ')'", " EnvInc (C:\\inc) x)\n OutName (out)\n", true, {}, "C:/inc", "out",
       false},
      {"File line without '<'", "File 1,8,main.cpp>\n", false, {}, "", "", false},
      {"File line without '>'", "File 1,8,<main.cpp\n", false, {}, "", "", false},
      {"File line with one comma", "File 1 8,<main.cpp><m>\n", false, {}, "", "", false},
      {"'>' before '<'", "File 1,8,>main.cpp<\n", false, {}, "", "", false},
      {"EnvInc without ')'", " EnvInc (C:\\inc\n", false, {}, "", "", false},
      {"OutName without ')'", " OutName (x\n", false, {}, "", "", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    writeFile(work / "p.uv2", row.text);
    // A new object for each row keeps the files or flags of one row from showing up in the next.
    ProjectFile project;
    std::string problem;
    EXPECT_EQ(readProjectFile(work / "p.uv2", project, problem), row.ok) << problem;
    if (!row.ok) {
      EXPECT_NE(problem.find("malformed line 1"), std::string::npos) << problem;
      continue;
    }
    EXPECT_EQ(project.files, row.files);
    EXPECT_EQ(project.envInc, row.envInc);
    EXPECT_EQ(project.outName, row.outName);
    EXPECT_EQ(project.genLib, row.genLib);
  }
  ProjectFile project;
  std::string problem;
  EXPECT_FALSE(readProjectFile(work / "missing.uv2", project, problem));
  // This text has no line end, unlike the failure that planOptionsFile gives for a malformed
  // project file, which ends in one.
  EXPECT_EQ(problem, "Cannot open the project file \"" + work / "missing.uv2" + "\".");
}

TEST(ProjectFileRead, ThousandFilesAllTaken) {
  ScratchFolder work;
  std::string text;
  for (int i = 0; i < 1000; ++i) text += "File 1,8,<m" + std::to_string(i) + ".cpp><m>\r\n";
  writeFile(work / "p.uv2", text);
  ProjectFile project;
  std::string problem;
  ASSERT_TRUE(readProjectFile(work / "p.uv2", project, problem));
  // This has to be an ASSERT: with a shorter list the next line would index past the end of the
  // vector.
  ASSERT_EQ(project.files.size(), 1000u);
  EXPECT_EQ(project.files[999], "m999.cpp");
}

TEST(ProjectFileFind, FirstUv2InByteOrder) {
  ScratchFolder work;
  EXPECT_EQ(findProjectFile(work.path()), "");
  fs::create_directories(work / "a.uv2");  // a folder is no project
  writeFile(work / "x.uv2.bak", "");
  // By the rules of std::filesystem a name with nothing before its one dot is all stem and has no
  // extension, so this file must not count as a project.
  writeFile(work / ".uv2", "");
  EXPECT_EQ(findProjectFile(work.path()), "");
  for (const char* name : {"zeta.UV2", "beta.uv2", "Gamma.Uv2"}) writeFile(work / name, "");
  // 'G' is 0x47 and 'b' is 0x62, so Gamma.Uv2 comes before beta.uv2 in byte order although the
  // alphabet would put it second.
  EXPECT_EQ(findProjectFile(work.path()), work / "Gamma.Uv2");
  // A folder that does not exist gives the same empty result as one without a project, not an
  // exception.
  EXPECT_EQ(findProjectFile(work / "missing"), "");
}

}  // namespace
