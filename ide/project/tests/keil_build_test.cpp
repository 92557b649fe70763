// The builder with the Norvane EC++ tool set. The Keil tools are Windows
// programs that cannot run here: these tests use test doubles. The
// registry's "ExeLauncher" is keil/launcher, which expands each
// "@command.txt" into the stand-ins' vectors and starts the stand-in of
// the program it is given: C51 and BL51 backed by sdcc (the compile
// driver's sdcc51/ and cmdline/tests/keil/), or, with KEIL_RECORD_ONLY=1,
// the recording stand-ins of the compile driver's tests; LIB51 the
// recording one; A51 and OH51 those of keil/. The Keil installation is a
// test one (registry file, C51.EXE as a PE file of version 6.23), and
// EC++ sources go through the real libconvert.so.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "Converter/driver/tests/StandInTest.h"
#include "Converter/driver/tests/TestInstallation.h"
#include "ide/project/PathParts.h"
#include "ide/project/ProjectBuilder.h"
#include "ide/project/WorkspaceTree.h"
#include "ide/project/tests/BuildTestOutput.h"
#include "platform/Registry.h"

namespace ide {
namespace {

namespace fs = std::filesystem;
using tooltest::Args;
using tooltest::commandOutput;
using tooltest::readFile;
using tooltest::writeFile;

class KeilBuildTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(platform::RegistryWrite("Software\\Norvane\\Tools", "ExeLauncher", std::string(KEIL_TEST_DIR) + "/launcher"));
    binaries = installation.root() + "/C51/BIN";
    for (const char* tool : {"A51.EXE", "BL51.EXE", "LIB51.EXE", "OH51.EXE"}) writeFile(binaries + "/" + tool, "MZ");
    CWorkspaceTreeCore tree;
    tree.SetNewProjectDefaults("blinky", record.settings, true);
    record.settings.output.objectFolder.clear();
    record.settings.listing.cListing = 0;
    record.SetProjectPath(folder / "blinky.uv2");
    record.SetProjectFolder(folder.path());
    record.SetProjectFileName("blinky", "uv2");
    record.SetOutputName("blinky");
  }

  void Files(const std::vector<std::string>& names) {
    record.files.clear();
    for (const std::string& name : names) record.AddFile(folder / name);
  }

  std::unique_ptr<CProjectBuilder> Builder() {
    out.messages.clear();
    fs::remove(launchedFile());
    BuildSetup setup;
    setup.project = &record;
    setup.output = &out;
    setup.folders.m_strBinaries = binaries;
    setup.folders.m_strInclude = installation.root() + "/C51/INC";
    setup.c51VersionText = "6.23";
    setup.convertLibrary = LIBCONVERT;
    setup.toolFoldersConsented = consented;
    auto builder = CreateProjectBuilder(setup);
    builder->SetProject(&record);
    return builder;
  }

  // blinky.uv2 written with these groups and files and opened by the
  // workspace tree; the record the tree filled becomes the build's.
  void OpenThroughTheTree(const std::vector<std::string>& groups, const std::vector<ProjectFileEntry>& entries) {
    CWorkspaceTreeCore writer;
    CCommonPrjSettings settings;
    writer.SetNewProjectDefaults("blinky", settings, true);
    writer.table.groups = groups;
    writer.table.entries = entries;
    std::string message;
    ASSERT_EQ(writer.WriteProjectFiles(folder / "blinky.uv2", settings, {}, message), 1) << message;
    CPrjInfo opened;
    CWorkspaceTree tree(opened);
    ASSERT_TRUE(tree.OpenProject(folder / "blinky.uv2"));
    record = opened;
    record.settings.listing.cListing = 0;
  }

  // A builder of the project with the compiler library's test double.
  BuildSetup FakeLibrarySetup() {
    BuildSetup setup;
    setup.project = &record;
    setup.output = &out;
    setup.folders.m_strBinaries = binaries;
    setup.convertLibrary = FAKE_CONVERT;
    out.messages.clear();
    return setup;
  }

  // The tools the launcher started, by file name, and their vectors.
  std::vector<Args> Launched() const { return tooltest::recordedRuns(launchedFile()); }
  std::vector<std::string> LaunchedTools() const {
    std::vector<std::string> names;
    for (const Args& run : Launched()) names.push_back(run.empty() ? "" : run[0]);
    return names;
  }
  std::string launchedFile() const { return scratch / "launched"; }

  tooltest::TestInstallation installation;
  tooltest::ScratchFolder folder, scratch;
  tooltest::ScopedEnv record_{"LAUNCHER_RECORD", scratch / "launched"};
  std::string binaries;
  CPrjInfo record;
  test::RecordingOutput out;
  bool consented = false;
};

const char kGood[] = "unsigned char ticks;\nvoid count(void) { ++ticks; }\n";
const char kMain[] = "extern void count(void);\nvoid main(void) {\n  count();\n  count();\n  for (;;) {\n  }\n}\n";

TEST_F(KeilBuildTest, ACProjectBuildsThroughTheStandInsAndIsThenUpToDate) {
  writeFile(folder / "main.c", kMain);
  writeFile(folder / "util.c", kGood);
  Files({"main.c", "util.c"});
  auto builder = Builder();
  EXPECT_EQ(builder->BuildTarget(), 1) << testing::PrintToString(out.Lines());
  EXPECT_EQ(LaunchedTools(), (std::vector<std::string>{"c51.exe", "c51.exe", "bl51.exe"}));
  const std::vector<Args> runs = Launched();
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0], (Args{"c51.exe", "\"" + folder / "main.c" + "\"", "DEBUG", "OBJECTEXTEND",
                           "INCDIR(" + installation.root() + "/C51/INC)", "OBJECT(\"" + folder / "main.obj" + "\")"}));
  EXPECT_EQ(runs[2], (Args{"bl51.exe", "\"" + folder / "main.obj" + "\",\"" + folder / "util.obj" + "\"",
                           " TO \"" + folder / "blinky" + "\"", "RAMSIZE(256)"}));
  EXPECT_EQ(readFile(folder / "command.txt"), "\"" + folder / "main.obj" + "\", \"" + folder / "util.obj" + "\" to \"" +
                                                 folder / "blinky" + "\" RAMSIZE(256) ");
  EXPECT_EQ(out.Lines().back(), "");
  EXPECT_EQ(out.Lines()[out.Lines().size() - 2], "blinky - 0 error(s), 0 warning(s).");
  const std::string session =
      commandOutput(std::string(PATHWISE_DEBUG) + " --commands 'next' " + folder / "blinky" + " 2>&1");
  EXPECT_NE(session.find("load 0 modules"), std::string::npos) << session;
  EXPECT_NE(session.find("main.c:3 main reason=start-up"), std::string::npos) << session;
  EXPECT_NE(session.find("main.c:4 main reason=step"), std::string::npos) << session;

  // Everything newer than its source and the output newer than every input: no tool runs.
  builder = Builder();
  EXPECT_EQ(builder->BuildTarget(), 1);
  EXPECT_TRUE(Launched().empty());
  EXPECT_EQ(out.Lines(), (std::vector<std::string>{"Build target...", "reload browse", "",
                                                   "blinky - 0 error(s), 0 warning(s).", ""}));

  // Rebuild All: clean, then the whole build.
  builder = Builder();
  EXPECT_EQ(builder->RebuildAll(), 1);
  const std::vector<std::string> lines = out.Lines();
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 3),
            (std::vector<std::string>{"Clean target...", "Intermediate files and output files have been deleted.",
                                      "Build target..."}));
  EXPECT_EQ(LaunchedTools(), (std::vector<std::string>{"c51.exe", "c51.exe", "bl51.exe"}));
}

// The peers' check of the Keil path: a project of two C modules, a library
// and an EC++ library, each library an archive made by sdcc and sdar, opened
// by the workspace tree and built by the builder through the sdcc-backed
// C51 and BL51 stand-ins (the Keil tools cannot run here): the link map
// shows the functions of both libraries that main calls.
TEST_F(KeilBuildTest, AProjectWithALibraryAndAnEcppLibraryLinksTheirFunctions) {
  writeFile(folder / "main.c",
            "extern void count(void);\nextern int util_twice(int);\nextern int ecpp_helper(int);\n"
            "int result;\nvoid main(void) {\n  count();\n  result = util_twice(ecpp_helper(3));\n  for (;;) {\n  }\n}\n");
  writeFile(folder / "util.c", kGood);
  fs::create_directories(folder / "libs");
  writeFile(folder / "libs/twice.c", "int util_twice(int x) { return x + x; }\n");
  // An EC++ library brings the start and end functions the prelink's link object calls.
  writeFile(folder / "libs/helper.c", "int ecpp_helper(int x) { return x + 1; }\n"
                                      "void _2init_lib_ecpprt(void) {}\nvoid _2destr_lib_ecpprt(void) {}\n");
  const std::string made = commandOutput("cd '" + folder / "libs" + "' && sdcc -mmcs51 --stack-auto -c twice.c 2>&1 && "
                                         "sdcc -mmcs51 --stack-auto -c helper.c 2>&1 && sdar -rc util.lib twice.rel 2>&1 && "
                                         "sdar -rc ecpprt.lib helper.rel 2>&1");
  ASSERT_TRUE(fs::exists(folder / "libs/util.lib") && fs::exists(folder / "libs/ecpprt.lib")) << made;
  ASSERT_NO_FATAL_FAILURE(OpenThroughTheTree({"Source", "Libraries"}, {{1, 1, ".\\main.c"}, {1, 1, ".\\util.c"},
                                                                      {2, 4, ".\\libs\\util.lib"}, {2, 4, ".\\libs\\ecpprt.lib"}}));
  auto builder = Builder();
  EXPECT_EQ(builder->BuildTarget(), 1) << testing::PrintToString(out.Lines());
  const std::string map = readFile(folder / "blinky.map");
  EXPECT_NE(map.find("_util_twice"), std::string::npos) << map;
  EXPECT_NE(map.find("_ecpp_helper"), std::string::npos) << map;
  EXPECT_NE(map.find("__2init_lib_ecpprt"), std::string::npos) << map;
  const std::string command = readFile(folder / "command.txt");
  EXPECT_NE(command.find("util.lib\""), std::string::npos) << command;
  EXPECT_NE(command.find("ecpprt.lib\""), std::string::npos) << command;
}

TEST_F(KeilBuildTest, AFailedSourceStillLetsTheNextCompileButNothingLinks) {
  writeFile(folder / "main.c", "void main(void) { return }\n");
  writeFile(folder / "util.c", kGood);
  Files({"main.c", "util.c"});
  auto builder = Builder();
  EXPECT_EQ(builder->BuildTarget(), 0);
  EXPECT_EQ(LaunchedTools(), (std::vector<std::string>{"c51.exe", "c51.exe"}));
  EXPECT_TRUE(fs::exists(folder / "util.obj"));
  EXPECT_EQ(out.Lines().back(), "Target not created");
  EXPECT_GE(builder->GetErrorCount(), 1);
  const std::vector<std::string> errors = out.Matching("*** ERROR");
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors[0].find(" -> "), std::string::npos) << errors[0];
}

// The recording stand-ins: no sdcc behind C51 and BL51.
class KeilRecordTest : public KeilBuildTest {
 protected:
  tooltest::ScopedEnv recordOnly{"KEIL_RECORD_ONLY", "1"};
};

TEST_F(KeilRecordTest, ALibraryOnlyProjectLinksOnlyWhenNeeded) {
  writeFile(folder / "util.lib", "a library");
  // A minute old: the program the link writes is newer, however coarse the clock.
  fs::last_write_time(folder / "util.lib", fs::file_time_type::clock::now() - std::chrono::minutes(1));
  Files({"util.lib"});
  auto builder = Builder();
  EXPECT_EQ(builder->BuildTarget(), 1);
  EXPECT_EQ(LaunchedTools(), std::vector<std::string>{"bl51.exe"});
  builder = Builder();
  EXPECT_EQ(builder->BuildTarget(), 1);
  EXPECT_TRUE(Launched().empty());
  fs::last_write_time(folder / "util.lib", fs::file_time_type::clock::now() + std::chrono::seconds(5));
  builder = Builder();
  EXPECT_EQ(builder->BuildTarget(), 1);
  EXPECT_EQ(LaunchedTools(), std::vector<std::string>{"bl51.exe"});
}

// The project opened by the workspace tree, as the menus open it: the
// libraries of its file list reach the linker, and an "ecpp" library runs
// the prelink and brings the link object.
TEST_F(KeilRecordTest, TheLibrariesOfAnOpenedProjectReachTheLinker) {
  writeFile(folder / "main.c", kMain);
  writeFile(folder / "util.c", kGood);
  writeFile(folder / "util.lib", "a library");
  writeFile(folder / "ecpprt.lib", "an EC++ library");
  ASSERT_NO_FATAL_FAILURE(OpenThroughTheTree(
      {"Source"}, {{1, 1, ".\\main.c"}, {1, 1, ".\\util.c"}, {1, 4, ".\\util.lib"}, {1, 4, ".\\ecpprt.lib"}}));
  record.settings.output.debugInfo = 0;  // the recording BL51 writes no OMF-51 file to rewrite
  auto builder = Builder();
  EXPECT_EQ(builder->BuildTarget(), 1) << testing::PrintToString(out.Lines());
  // The two sources, the prelink's link object, the link.
  EXPECT_EQ(LaunchedTools(), (std::vector<std::string>{"c51.exe", "c51.exe", "c51.exe", "bl51.exe"}));
  const std::string command = readFile(folder / "command.txt");
  EXPECT_NE(command.find("\"" + folder / "util.lib\""), std::string::npos) << command;
  EXPECT_NE(command.find("\"" + folder / "ecpprt.lib\""), std::string::npos) << command;
  EXPECT_NE(command.find("blinky_lnk."), std::string::npos) << command;
}

// A prelink the compiler library answers with 13 (a bad argument) is a
// counted warning that names the program, not a source. The library's test
// double gives the answer; a C source and an EC++ library bring the prelink.
TEST_F(KeilRecordTest, APrelinkAnsweringThirteenNamesTheProgram) {
  writeFile(folder / "main.c", kMain);
  writeFile(folder / "ecppsupport.lib", "an EC++ library");
  Files({"main.c", "ecppsupport.lib"});
  tooltest::ScopedEnv fake("FAKE_CONVERT_RESULT", "13");
  BuildSetup setup = FakeLibrarySetup();
  setup.folders.m_strInclude = installation.root() + "/C51/INC";
  setup.c51VersionText = "6.23";
  CProjectBuilder builder(setup);
  builder.SetProject(&record);
  EXPECT_EQ(builder.BuildTarget(), 0);
  EXPECT_EQ(out.Matching("blinky:1: warning T13: BAD ARGUMENT WAS PASSED TO COMPILER").size(), 1u)
      << testing::PrintToString(out.Lines());
  EXPECT_TRUE(out.Matching("main.c:1: warning T13").empty());
  EXPECT_EQ(builder.GetWarningCount(), 1);
}

TEST_F(KeilRecordTest, TheAbsoluteFileIsRewrittenOnlyWithDebugInformationAndEcppInputs) {
  // The recording BL51 writes a text, not an OMF-51 file: a rewrite of it fails.
  struct Case {
    int debugInfo;
    bool ecppLibrary;
    int result;
    bool rewriteFailed;
  };
  const Case cases[] = {{1, false, 1, false}, {0, true, 1, false}, {1, true, 0, true}};
  writeFile(folder / "main.c", kMain);
  writeFile(folder / "ecppsupport.lib", "an EC++ library");
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "debug " << c.debugInfo << " ecpp " << c.ecppLibrary);
    Files(c.ecppLibrary ? std::vector<std::string>{"main.c", "ecppsupport.lib"} : std::vector<std::string>{"main.c"});
    record.settings.output.debugInfo = c.debugInfo;
    fs::remove(folder / "blinky");
    auto builder = Builder();
    EXPECT_EQ(builder->BuildTarget(), c.result);
    EXPECT_EQ(out.Matching("warning: Linkage failed").size(), c.rewriteFailed ? 1u : 0u);
    // An EC++ library (no EC++ source) still brings the prelinked link object.
    EXPECT_EQ(readFile(folder / "command.txt").find("blinky_lnk.OBJ\"") != std::string::npos, c.ecppLibrary)
        << readFile(folder / "command.txt");
  }
}

TEST_F(KeilRecordTest, AnObjectFolderWithOrWithoutItsSeparatorGivesTheSamePaths) {
  writeFile(folder / "util.lib", "a library");
  Files({"util.lib"});
  std::vector<std::string> texts;
  for (const char* objectFolder : {"out", "out/", "out\\"}) {
    for (int library : {0, 1}) {
      record.settings.output.objectFolder = objectFolder;
      record.settings.output.createLibrary = library;
      fs::remove_all(folder / "out");
      auto builder = Builder();
      EXPECT_EQ(builder->BuildTarget(), 1) << testing::PrintToString(out.Lines());
      texts.push_back(readFile(folder / "command.txt"));
    }
  }
  EXPECT_EQ(texts[0], "\"" + folder / "util.lib" + "\" to \"" + folder / "out/blinky" + "\" RAMSIZE(256) ");
  EXPECT_EQ(texts[1], "transfer \"" + folder / "util.lib" + "\" to \"" + folder / "out/blinky.lib" + "\"");
  for (std::size_t i = 2; i < texts.size(); ++i) EXPECT_EQ(texts[i], texts[i % 2]);
  EXPECT_TRUE(fs::exists(folder / "out/blinky.lib"));
}

TEST_F(KeilRecordTest, AssemblerAndHexConverter) {
  writeFile(folder / "start.a51", "; assembler source\n");
  Files({"start.a51"});
  record.settings.output.createHex = 1;
  record.settings.output.objectFolder = "obj";
  auto builder = Builder();
  EXPECT_EQ(builder->BuildTarget(), 1) << testing::PrintToString(out.Lines());
  const std::vector<Args> runs = Launched();
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0], (Args{"a51.exe", "\"" + folder / "start.a51" + "\"", "SET", "(SMALL)", "DEBUG", "EP",
                           "OBJECT(" + folder / "obj/start.obj" + ")"}));
  EXPECT_EQ(runs[1][0], "bl51.exe");
  EXPECT_EQ(runs[2], (Args{"oh51.exe", folder / "obj/blinky"}));
  EXPECT_TRUE(fs::exists(folder / "obj/blinky.hex"));
  // The debugger's output file is not the absolute file written: a line says where it went.
  EXPECT_EQ(out.Matching("absolute file").size(), 1u);
  EXPECT_EQ(out.Matching("absolute file")[0], "The absolute file written is " + folder / "obj/blinky");

  // OH51 failing is a failure.
  tooltest::ScopedEnv failing("OH51_EXIT", "2");
  fs::remove(folder / "obj/blinky");
  builder = Builder();
  EXPECT_EQ(builder->BuildTarget(), 0);
  EXPECT_EQ(out.Matching("warning: Linkage failed").size(), 1u);
  EXPECT_EQ(out.Lines().back(), "Target not created");
}

TEST_F(KeilRecordTest, MissingToolsAndAnUnwritableCommandFile) {
  writeFile(folder / "start.a51", "; assembler source\n");
  writeFile(folder / "main.c", kMain);
  struct Case {
    const char* files;
    const char* removed;
    const char* warning;
  };
  const Case cases[] = {
      {"start.a51", "A51.EXE", "warning: No back-end assembler was found"},
      {"main.c", "C51.EXE", "warning: No back-end C compiler was found"},
      {"main.c", "BL51.EXE", "warning: No linker was found"},
      {"lib", "LIB51.EXE", "warning: No librarian was found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.removed);
    const std::string saved = readFile(binaries + "/" + c.removed);
    fs::remove(binaries + "/" + c.removed);
    record.settings.output.createLibrary = std::string(c.files) == "lib";
    Files({std::string(c.files) == "lib" ? "main.c" : c.files});
    auto builder = Builder();
    EXPECT_EQ(builder->BuildTarget(), 0);
    EXPECT_EQ(out.Matching(c.warning).size(), 1u) << testing::PrintToString(out.Lines());
    writeFile(binaries + "/" + c.removed, saved);
  }
  record.settings.output.createLibrary = 0;
  Files({"main.c"});
  fs::remove(folder / "main.obj");
  fs::remove(folder / "command.txt");
  fs::create_directories(folder / "command.txt");
  auto builder = Builder();
  EXPECT_EQ(builder->BuildTarget(), 0);
  EXPECT_EQ(out.Matching("Cannot write " + folder / "command.txt").size(), 1u) << testing::PrintToString(out.Lines());
  EXPECT_TRUE(Launched().empty());
}

// A "command.txt" that links to a file of the user's is replaced, not written through.
TEST_F(KeilRecordTest, ALinkedCommandFileIsReplacedAndTheFileItNamesKept) {
  writeFile(folder / "util.lib", "a library");
  writeFile(folder / "notes.txt", "the user's notes\n");
  fs::create_symlink(folder / "notes.txt", folder / "command.txt");
  Files({"util.lib"});
  auto builder = Builder();
  EXPECT_EQ(builder->BuildTarget(), 1) << testing::PrintToString(out.Lines());
  EXPECT_EQ(readFile(folder / "notes.txt"), "the user's notes\n");
  EXPECT_FALSE(fs::is_symlink(folder / "command.txt"));
  EXPECT_NE(readFile(folder / "command.txt").find("util.lib"), std::string::npos);
}

TEST_F(KeilRecordTest, TheLinkerInputFileIsCopiedOnlyWithConsent) {
  writeFile(folder / "util.lib", "a library");
  writeFile(folder / "link.lin", "CODE(0x100) 50%\r\n");
  Files({"util.lib"});
  record.settings.bl51Misc.useControlFile = 1;
  record.settings.bl51Misc.controlFile = "link.lin";
  auto builder = Builder();
  EXPECT_EQ(builder->BuildTarget(), 1);
  EXPECT_EQ(out.Matching("is not used").size(), 1u);
  EXPECT_EQ(readFile(folder / "command.txt"), "\"" + folder / "util.lib" + "\" to \"" + folder / "blinky" +
                                                  "\" RAMSIZE(256) ");
  consented = true;
  fs::remove(folder / "blinky");
  builder = Builder();
  EXPECT_EQ(builder->BuildTarget(), 1);
  EXPECT_EQ(readFile(folder / "command.txt"),
            "\"" + folder / "util.lib" + "\" to \"" + folder / "blinky" + "\" CODE(0x100) 50%\r\n");
  // A linker input file that vanished is a failure, not a link with other controls.
  fs::remove(folder / "link.lin");
  fs::remove(folder / "blinky");
  builder = Builder();
  EXPECT_EQ(builder->BuildTarget(), 0);
  EXPECT_EQ(out.Matching("Cannot read the linker input file " + folder / "link.lin").size(), 1u);
  EXPECT_TRUE(Launched().empty());
}

TEST_F(KeilRecordTest, NamesWithBlanksAndPercentPassQuotesAreRefused) {
  writeFile(folder / "my file%1.c", kGood);
  Files({"my file%1.c"});
  auto builder = Builder();
  EXPECT_EQ(builder->BuildTarget(), 1) << testing::PrintToString(out.Lines());
  ASSERT_FALSE(Launched().empty());
  EXPECT_EQ(Launched()[0][1], "\"" + folder / "my file%1.c" + "\"");
  EXPECT_EQ(Launched()[0].back(), "OBJECT(\"" + folder / "my file%1.obj" + "\")");

  writeFile(folder / "say\"hi.c", kGood);
  Files({"say\"hi.c"});
  builder = Builder();
  EXPECT_EQ(builder->BuildTarget(), 0);
  EXPECT_EQ(out.Matching("a name with a double quote cannot be passed to the Keil tools").size(), 1u);
  EXPECT_TRUE(Launched().empty());
}

TEST_F(KeilRecordTest, StopDuringABuild) {
  writeFile(folder / "main.c", kMain);
  writeFile(folder / "util.c", kGood);
  Files({"main.c", "util.c"});
  tooltest::ScopedEnv later("STANDIN_PRINT_LATER", "compiling late\\n");
  tooltest::ScopedEnv pause("STANDIN_PAUSE", "60");
  auto builder = Builder();
  std::thread stopper([&] {
    while (!fs::exists(launchedFile())) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    builder->Cancel();
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(builder->BuildTarget(), 0);
  stopper.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  EXPECT_EQ(LaunchedTools(), std::vector<std::string>{"c51.exe"});  // the second source never started
  // The stand-in's banner may or may not have been read before the Stop.
  std::vector<std::string> lines = out.Lines();
  lines.erase(std::remove(lines.begin(), lines.end(), "C51 COMPILER V9.99 - TEST DOUBLE"), lines.end());
  EXPECT_EQ(lines, (std::vector<std::string>{"Build target...", "announce " + folder / "main.c", "Cancelled by user...",
                                             ""}));
}

TEST_F(KeilBuildTest, TheEcppSampleBuildsThroughConvertAndTheDebuggerStepsIt) {
  tooltest::ScratchFolder sample;
  fs::copy(std::string(SAMPLES_DIR) + "/blinker", sample.path(), fs::copy_options::recursive);
  CWorkspaceTreeCore tree;
  std::string message;
  record = CPrjInfo();
  ASSERT_EQ(LoadProjectForBuild(sample / "blinker.uv2", record, tree, message), 1) << message;
  EXPECT_EQ(record.settings.toolSet, 0);
  // A C source joins the EC++ ones.
  writeFile(sample / "ticks.c", "unsigned char ticks_seen;\nvoid note_tick(void) { ++ticks_seen; }\n");
  record.AddFile(sample / "ticks.c");
  auto builder = Builder();
  EXPECT_EQ(builder->BuildTarget(), 1) << testing::PrintToString(out.Lines());
  EXPECT_EQ(out.Lines()[out.Lines().size() - 2].rfind("blinker - 0 error(s), ", 0), 0u);
  // Convert compiled both sources with C51 and made the link object; BL51 linked them.
  std::vector<std::string> tools = LaunchedTools();
  EXPECT_EQ(std::count(tools.begin(), tools.end(), "bl51.exe"), 1);
  EXPECT_GE(std::count(tools.begin(), tools.end(), "c51.exe"), 4);
  const std::vector<Args> runs = Launched();
  ASSERT_FALSE(runs.empty());
  EXPECT_EQ(runs.back()[0], "bl51.exe");
  EXPECT_NE(runs.back()[1].find("ticks.obj"), std::string::npos) << runs.back()[1];
  EXPECT_NE(runs.back()[1].find("blinker_lnk.OBJ"), std::string::npos) << runs.back()[1];
  // The start-up stops at the C main that runs the link object's
  // initialisers and calls the EC++ main, whose loop never returns: a
  // breakpoint in the loop, then ten steps over lines. The debug records
  // name the translated C files, with the EC++ sources' lines.
  const std::string session = commandOutput(
      std::string(PATHWISE_DEBUG) +
      " --commands 'break main.c:10; go; next; next; next; next; next; next; next; next; next; next' " +
      sample / "blinker" + " 2>&1");
  EXPECT_NE(session.find("load 0 modules"), std::string::npos) << session;
  // The C main's line depends on how much the translator writes before it
  // (implicit members it leaves out move it up), so any line of main.c will do.
  EXPECT_TRUE(std::regex_search(session, std::regex(R"(main\.c:[0-9]+ main reason=start-up)"))) << session;
  EXPECT_NE(session.find("main.c:10 _main() reason=breakpoint"), std::string::npos) << session;
  EXPECT_EQ(std::count(session.begin(), session.end(), '\n'), 15) << session;
  EXPECT_NE(session.find("main.c:11 _main() reason=step"), std::string::npos) << session;
  EXPECT_NE(session.find("result 0 (success)"), std::string::npos) << session;
}

TEST_F(KeilBuildTest, ConvertFailuresAreFailures) {
  writeFile(folder / "main.cpp", "int main() { return undeclared; }\n");
  Files({"main.cpp"});
  auto builder = Builder();
  EXPECT_EQ(builder->BuildTarget(), 0);
  const std::vector<std::string> records = out.Matching("record 1");
  ASSERT_FALSE(records.empty()) << testing::PrintToString(out.Lines());
  EXPECT_NE(records[0].find(" -> "), std::string::npos);
  EXPECT_GE(builder->GetErrorCount(), 1);
  EXPECT_FALSE(fs::exists(folder / "main.obj"));
  EXPECT_TRUE(LaunchedTools().empty() || LaunchedTools().back() != "bl51.exe");

  // No compiler library: the message names libconvert.so, and the compile fails.
  writeFile(folder / "main.cpp", "int main() { return 0; }\n");
  BuildSetup setup;
  setup.project = &record;
  setup.output = &out;
  setup.folders.m_strBinaries = binaries;
  setup.convertLibrary = folder / "libconvert.so";
  out.messages.clear();
  CProjectBuilder missing(setup);
  EXPECT_EQ(missing.BuildTarget(), 0);
  EXPECT_EQ(out.Matching("warning: Can't find libconvert.so").size(), 1u) << testing::PrintToString(out.Lines());
  EXPECT_EQ(out.Matching("AN INTERNAL ERROR OCCURED").size(), 1u);

  // c51.exe missing from the Binaries folder.
  setup.folders.m_strBinaries = folder / "empty";
  out.messages.clear();
  CProjectBuilder noCompiler(setup);
  EXPECT_EQ(noCompiler.BuildTarget(), 0);
  EXPECT_EQ(out.Matching("warning: C51.EXE was not found in the folder " + folder / "empty").size(), 1u);
}

TEST_F(KeilBuildTest, ConvertResultsOtherThanSuccess) {
  writeFile(folder / "main.cpp", "int main() { return 0; }\n");
  Files({"main.cpp"});
  // 13, an illegal directive, from the real library.
  record.settings.c51.miscControls = "-ECMPSTART:zz";
  auto builder = Builder();
  EXPECT_EQ(builder->BuildTarget(), 0);
  EXPECT_EQ(out.Matching(folder / "main.cpp" + ":1: warning T13: A BAD ARGUMENT WAS PASSED TO COMPILER").size(), 1u)
      << testing::PrintToString(out.Lines());
  EXPECT_EQ(builder->GetWarningCount(), 1);
  EXPECT_EQ(out.Lines().back(), "Target not created");

  // -1 and 3 (the library's test double): "Compilation failed", counted.
  record.settings.c51.miscControls.clear();
  for (const char* result : {"-1", "3"}) {
    SCOPED_TRACE(result);
    tooltest::ScopedEnv fake("FAKE_CONVERT_RESULT", std::string(result));
    CProjectBuilder failing(FakeLibrarySetup());
    EXPECT_EQ(failing.BuildTarget(), 0);
    EXPECT_EQ(out.Matching("warning: Compilation failed").size(), 1u) << testing::PrintToString(out.Lines());
    EXPECT_EQ(failing.GetErrorCount(), 1);
  }
  // 0 without records and without an object: an internal error, a failure.
  tooltest::ScopedEnv fake("FAKE_CONVERT_RESULT", "0");
  CProjectBuilder empty(FakeLibrarySetup());
  EXPECT_EQ(empty.BuildTarget(), 0);
  EXPECT_EQ(out.Matching("Failed to create 'main.obj' - AN INTERNAL ERROR OCCURED.").size(), 1u);
  EXPECT_EQ(empty.GetErrorCount(), 1);
}

}  // namespace
}  // namespace ide

namespace ide {
namespace {

// A file of no project compiled where no C51 is installed: nothing was
// compiled, and the totals say so with the reason.
TEST(LooseCompile, WithoutTheToolsIsAFailureWithItsReason) {
  tooltest::ScratchFolder folder;
  writeFile(folder / "loose.c", "void main(void) {}\n");
  writeFile(folder / "loose.cpp", "int main() { return 0; }\n");
  writeFile(folder / "start.a51", "END\n");
  struct Case {
    const char* source;
    const char* reason;
  } cases[] = {{"loose.c", "No back-end C compiler was found"},
               {"start.a51", "No back-end assembler was found"},
               {"loose.cpp", "C51.EXE was not found"}};
  for (const Case& c : cases) {
    test::RecordingOutput out;
    BuildSetup setup;
    setup.output = &out;
    setup.folders.m_strBinaries = folder / "no-bin";
    setup.convertLibrary = FAKE_CONVERT;
    auto builder = CreateProjectBuilder(setup);
    CFileInfo file(folder / c.source);
    builder->SetFile(&file);
    EXPECT_EQ(builder->CompileFile(), 0) << c.source;
    EXPECT_EQ(builder->GetErrorCount(), 1) << c.source;
    const std::string base = SplitPath(c.source).name;
    EXPECT_EQ(out.Matching(base + ".obj - 1 error(s), 0 warning(s).").size(), 1u)
        << c.source << testing::PrintToString(out.Lines());
    EXPECT_GE(out.Matching(c.reason).size(), 1u) << c.source;
  }
}

}  // namespace
}  // namespace ide
