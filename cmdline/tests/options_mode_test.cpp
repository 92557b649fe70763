// quillon @OPTIONSFILE run as µVision2 runs it, in a project folder, with
// the C51 it starts being the sdcc-backed stand-in behind the registry's
// launcher: the vectors C51 received in both calls, the outputs deleted
// before the compile, the library project, and the exit code and line of
// every input that cannot be compiled.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cmdline/tests/UvisionProject.h"

namespace {

using namespace tooltest;

const char kMain[] =
    "xdata unsigned char results[2];\n"
    "int base = 5;\n"
    "int twice = base * 2;\n"
    "int main() { results[0] = twice; return 0; }\n";
const char kOther[] = "int seed = 7;\nint more = seed + 1;\n";

bool holds(const Args& vector, const std::string& element) {
  return std::find(vector.begin(), vector.end(), element) != vector.end();
}

class OptionsMode : public UvisionProject {
 protected:
  void SetUp() override {
    UvisionProject::SetUp();
    writeFile(project / "main.cpp", kMain);
    writeFile(project / "sub/other.cpp", kOther);
  }
};

// Both calls through the stand-in: the translated source, the back-end
// controls of the options file as elements of their own, the definition
// and the include folders; then the link object of all the project's EC++
// files, in project order (other before main here).
TEST_F(OptionsMode, VectorsC51ReceivedInBothCalls) {
  fs::create_directories(project / "Inc One");
  fs::create_directories(project / "inc2");
  writeProject({".\\sub\\other.cpp", ".\\main.cpp"});
  writeFile(project / "main.__i",
            "\"main.cpp\" CODE DEBUG OPTIMIZE (8,SPEED) DEFINE (TEST) PAGEWIDTH (120) INCDIR (.\\Inc One;inc2)\r\n");
  const Outcome run = quillonIn("main.__i");
  ASSERT_EQ(run.code, 0) << run.out << run.err;
  EXPECT_TRUE(fs::exists(project / "main.OBJ"));
  EXPECT_TRUE(fs::exists(project / "project_lnk.OBJ"));

  const std::vector<Args> runs = launched();
  ASSERT_EQ(runs.size(), 2u);
  const Args& compile = runs[0];
  EXPECT_EQ(compile[0], installation.root() + "/C51/BIN/C51.EXE");
  EXPECT_EQ(compile[1], "\"./main.c\"");
  EXPECT_TRUE(holds(compile, "NOPREPROCESS"));
  const auto optimize = std::find(compile.begin(), compile.end(), "OPTIMIZE");
  ASSERT_NE(optimize, compile.end());
  EXPECT_EQ(*(optimize + 1), "(8,SPEED)");
  EXPECT_TRUE(holds(compile, "DEBUG"));
  EXPECT_TRUE(holds(compile, "DEFINE(\"TEST\")"));
  EXPECT_TRUE(holds(compile, "INCDIR(\"./Inc One\";\"inc2\")"));
  EXPECT_TRUE(holds(compile, "PAGEWIDTH(120)"));
  EXPECT_TRUE(holds(compile, "OBJECT(\"./main.OBJ\")"));
  EXPECT_TRUE(holds(compile, "CODE"));
  EXPECT_FALSE(holds(compile, "(.\\main.obj)"));  // the options file's OBJECT is not passed on
  EXPECT_NE(compiledSource("main.c").find("_0twice"), std::string::npos);

  const Args& link = runs[1];
  EXPECT_EQ(link[1], "\"./project_lnk.c\"");
  EXPECT_TRUE(holds(link, "OBJECT(\"./project_lnk.OBJ\")"));
  EXPECT_TRUE(holds(link, "NOPRINT"));
  const std::string linkObject = compiledSource("project_lnk.c");
  const size_t other = linkObject.find("_2init_module_other_1cpp();");
  const size_t main = linkObject.find("_2init_module_main_1cpp();");
  ASSERT_NE(other, std::string::npos) << linkObject;
  ASSERT_NE(main, std::string::npos) << linkObject;
  EXPECT_LT(other, main);
}

// NOPRINT: the compiler gets no listing; the translation listing is off.
TEST_F(OptionsMode, NoPrintMeansNoListing) {
  writeProject({".\\main.cpp"});
  writeFile(project / "main.__i", "\"main.cpp\" CODE PAGEWIDTH (120) NOPRINT\r\n");
  ASSERT_EQ(quillonIn("main.__i").code, 0);
  const Args compile = launched().at(0);
  EXPECT_TRUE(holds(compile, "NOPRINT"));
  EXPECT_FALSE(holds(compile, "CODE"));
  EXPECT_FALSE(holds(compile, "PAGEWIDTH(120)"));
  EXPECT_FALSE(fs::exists(project / "main.LST"));
  EXPECT_FALSE(fs::exists(project / "main.lst"));
}

// Outputs of an earlier build, in either case, are gone before the compile:
// a failed compile leaves neither the object nor the link object behind.
TEST_F(OptionsMode, FailedCompileLeavesNoStaleObject) {
  writeProject({".\\main.cpp"});
  writeOptions("main.cpp");
  for (const char* stale : {"main.obj", "main.OBJ", "project_lnk.obj", "PROJECT_LNK.OBJ"})
    writeFile(project / stale, "stale");
  writeFile(project / "main.cpp", "int main() { return 0 }\n");
  const Outcome run = quillonIn("main.__i");
  EXPECT_EQ(run.code, 1) << run.out;  // Convert's result: the translation failed
  for (const char* stale : {"main.obj", "main.OBJ", "project_lnk.obj", "PROJECT_LNK.OBJ"})
    EXPECT_FALSE(fs::exists(project / stale)) << stale;
  EXPECT_TRUE(launched().empty());
}

TEST_F(OptionsMode, LibraryProjectRebuildsItsLinkObject) {
  writeProject({".\\main.cpp", ".\\sub\\other.cpp"}, " OutName (mylib)\r\n GenLib=1\r\n");
  writeOptions("main.cpp");
  writeFile(project / "mylib_lnk.obj", "stale");
  const Outcome run = quillonIn("main.__i");
  ASSERT_EQ(run.code, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("creating mylib_lnk.obj..."), std::string::npos) << run.out;
  EXPECT_FALSE(fs::exists(project / "mylib_lnk.obj"));
  EXPECT_TRUE(fs::exists(project / "mylib_lnk.OBJ"));
  EXPECT_FALSE(fs::exists(project / "project_lnk.OBJ"));
  EXPECT_EQ(launched().at(1)[1], "\"./mylib_lnk.c\"");
}

// A translator option among the controls ("-EC" and the option) reaches
// the translation: with -KRTX the C file C51 compiles names main's entry
// the RTX task 0; without it the entry is main.
TEST_F(OptionsMode, TheRtxOptionMakesMainATask) {
  writeProject({".\\main.cpp"});
  for (const bool rtx : {true, false}) {
    SCOPED_TRACE(rtx ? "-ECKRTX" : "no -ECKRTX");
    writeFile(project / "main.__i", std::string("\"main.cpp\" DEBUG") + (rtx ? " -ECKRTX" : "") + "\r\n");
    const Outcome run = quillonIn("main.__i");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    const Args compile = launched().at(0);
    EXPECT_EQ(compile[1], "\"./main.c\"");
    EXPECT_FALSE(holds(compile, "-ECKRTX"));  // a translator option, not a control of C51
    EXPECT_FALSE(holds(compile, "KRTX"));
    const std::string c = compiledSource("main.c");
    EXPECT_EQ(c.find("_main_task") != std::string::npos, rtx) << c;
    EXPECT_EQ(c.find("_task_ 0") != std::string::npos, rtx) << c;
    EXPECT_EQ(c.find("int main(void)") != std::string::npos, !rtx) << c;
    forgetLaunched();
  }
}

// Inputs that cannot be compiled or linked: the decided exit code, the
// line naming what is missing, and no object left behind.
TEST_F(OptionsMode, ExitCodeAndLineOfEachFailure) {
  struct Row {
    const char* what;
    std::string options;  // main.__i; none when empty
    std::string project;  // project.uv2; none when empty
    int code;
    // On standard output (o: the mode's own line) or error (e: Convert's),
    // as the first character says.
    std::string line;
  } rows[] = {
      {"no options file", "", "File 1,8,<main.cpp><m>\r\n", 1, "oCannot open the options file \"" },
      {"no project file", "main.cpp", "", 1, "oNo project file (.uv2) in the folder \""},
      {"a File line without '<'", "main.cpp", "File 1,8,main.cpp>\r\n", 1, "ohas a malformed line 1."},
      {"a malformed EnvInc line", "main.cpp", " EnvInc (x\r\n", 1, "ohas a malformed line 1."},
      {"no source", "\"main.c\" DEBUG", "File 1,8,<main.cpp><m>\r\n", 1, "onames no EC++ source (.cpp)."},
      {"a source that does not exist", "missing.cpp DEBUG", "File 1,8,<main.cpp><m>\r\n", 1,
       "emissing.cpp: No such file or directory"},
      {"a quote at only one end", "\"main.cpp DEBUG", "File 1,8,<main.cpp><m>\r\n", 13, "e\"main.cpp"},
      {"two project files of one base name", "main.cpp",
       "File 1,8,<main.cpp><m>\r\nFile 1,8,<sub\\main.cpp><m>\r\n", 13, "ewould both write"},
      {"an empty project: no module for the link object", "main.cpp", "\r\n", 1,
       "oproject_lnk.obj\" was not made."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    fs::remove(project / "main.__i");
    fs::remove(project / "project.uv2");
    if (!row.options.empty()) writeFile(project / "main.__i", row.options);
    if (!row.project.empty()) writeFile(project / "project.uv2", row.project);
    const Outcome run = quillonIn("main.__i");
    EXPECT_EQ(run.code, row.code) << run.out << run.err;
    const std::string& stream = row.line[0] == 'o' ? run.out : run.err;
    EXPECT_NE(stream.find(row.line.substr(1)), std::string::npos) << stream;
    EXPECT_FALSE(fs::exists(project / "project_lnk.OBJ"));
    if (row.line[0] == 'o' && launched().empty()) {  // nothing compiled: the mode's line alone
      EXPECT_EQ(lines(run.out).size(), 1u) << run.out;
      EXPECT_FALSE(fs::exists(project / "main.OBJ"));
    }
    forgetLaunched();
    fs::remove(project / "main.OBJ");
  }
}

TEST_F(OptionsMode, MissingKeilKey) {
  writeProject({".\\main.cpp"});
  writeOptions("main.cpp");
  ASSERT_TRUE(platform::RegistryDelete(keilKey(), "Path"));
  const Outcome run = quillonIn("main.__i");
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.out,
            "Keil uVision2 was badly installed on your PC.\n"
            "Please reinstall uVision2 and then, reinstall EC++ support software for uVision2.");
  EXPECT_TRUE(launched().empty());
}

// Odd options and project files: each run ends, with 0 exactly when the
// object and the link object were made.
TEST_F(OptionsMode, BadInputEndsWithTheDecidedCode) {
  std::string thousand;
  for (int i = 0; i < 1000; ++i) thousand += "File 1,8,<.\\gone\\m" + std::to_string(i) + ".cpp><m>\r\n";
  std::string binary = "\"main.cpp\" DEBUG ";
  for (int c = 1; c < 256; ++c)
    if (c != '\n' && c != '\r') binary += static_cast<char>(c);
  struct Row {
    const char* what;
    std::string options, project;
    bool made;  // whether the object and the link object are made
  } rows[] = {
      {"unbalanced parentheses", "\"main.cpp\" OPTIMIZE ((8,SPEED DEBUG\r\n", "File 1,8,<main.cpp><m>\r\n", true},
      {"empty lines and a line of 100 KB", "\r\n\r\n\"main.cpp\" DEBUG " + std::string(100 * 1024, 'B') + "\r\n\r\n",
       "File 1,8,<main.cpp><m>\r\n", true},
      {"binary bytes", binary, "File 1,8,<main.cpp><m>\r\n", true},
      {"1000 project files that do not exist", "main.cpp", "File 1,8,<main.cpp><m>\r\n" + thousand, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    writeFile(project / "main.__i", row.options);
    writeFile(project / "project.uv2", row.project);
    fs::remove(project / "main.OBJ");
    fs::remove(project / "project_lnk.OBJ");
    const Outcome run = quillonIn("main.__i");
    const bool made = fs::exists(project / "main.OBJ") && fs::exists(project / "project_lnk.OBJ");
    EXPECT_EQ(made, row.made) << run.out << run.err;
    if (made) {
      EXPECT_EQ(run.code, 0) << run.out << run.err;
    }
    EXPECT_LT(run.code, 128) << "ended by a signal";
  }
}

}  // namespace
