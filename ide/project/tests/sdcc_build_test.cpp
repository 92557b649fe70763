// The SDCC tool set built by the machine's real sdcc, sdas8051 and sdar:
// the vectors the settings make, the traffic sample built and loaded by
// the debugger's developer tool, each kind of failure as one counted line
// that leads to its source, and the make steps around the tools.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "Converter/driver/tests/ToolTestUtil.h"
#include "ide/project/ProjectBuilder.h"
#include "ide/project/SdccTools.h"
#include "ide/project/tests/BuildTestOutput.h"

namespace ide {
namespace {

namespace fs = std::filesystem;
using tooltest::commandOutput;
using tooltest::readFile;
using tooltest::writeFile;

// Each vector is compared as a whole, so the order of the switches is pinned along with their
// text. An argument with a blank in it, such as -I/my inc, stays one string and gets no quotes.
TEST(SdccVectors, EveryPageOffItsDefaults) {
  CCommonPrjSettings s;
  s.sdccModel = 1;
  s.sdccDebug = 1;
  s.sdccAutoStack = 1;
  s.sdccNoOverlay = 1;
  // Commas and blanks both separate names, and empty pieces are dropped: "A=1, B  C" has two
  // separators in each gap, yet gives just -DA=1, -DB and -DC.
  s.sdccDefine = "A=1, B  C";
  s.sdccUndefine = "D,E";
  s.sdccFloatReentrant = s.sdccIntReentrant = s.sdccHidePedantic = s.sdccIgnoreDefaultInclude = 1;
  s.sdccIgnoreDefaultLibrary = 1;
  s.sdccOptGlobalCse = 1;  // on: no switch; the other five off
  // Blanks around an entry are cut off, while those inside it stay. Once trimmed, the middle entry
  // equals keilIncDir apart from the closing slash and is left out, so three entries give two -I
  // switches.
  s.includeDirs = "/ide/Include; /keil/C51/INC ;/my inc";
  s.keilIncDir = "/keil/C51/INC/";
  // Only /ide/Lib comes out as a -L switch. The second folder lies beside the one in keilIncDir
  // and is left out too.
  s.libraryDirs = "/ide/Lib;/keil/C51/Lib";
  // A location or size becomes a switch only when its number differs from the default, so "0x0"
  // for xdata gives none. The others go out as typed but in upper case: 0x2000 turns into 0X2000,
  // while the decimal 8192 is unchanged.
  s.sdccCodeLoc = "0x2000";
  s.sdccDataLoc = "0x10";
  s.sdccIdataLoc = "128";  // equals the default 0x80
  s.sdccXramLoc = "0x0";
  s.sdccStackLoc = "0x60";
  s.sdccCodeSize = "8192";
  s.sdccIramSize = "0x80";
  s.sdccXramSize = "0x1000";
  s.sdccOutputFormat = 1;
  EXPECT_EQ(SdccCompileArguments(s, "/p/obj/", "/p/main.c"),
            (std::vector<std::string>{"-mmcs51", "-c", "--debug", "--stack-auto", "--nooverlay", "--model-large",
                                      "-DA=1", "-DB", "-DC", "-UD", "-UE", "--float-reent", "--int-long-reent",
                                      "--less-pedantic", "--nostdinc", "--noinduction", "--noinvariant",
                                      "--nolabelopt", "--noloopreverse", "--no-xinit-opt", "-I/ide/Include",
                                      "-I/my inc", "-o", "/p/obj/", "/p/main.c"}));
  std::vector<std::string> errors;
  // The output path is the folder, the name and .ihx joined together. Objects and libraries close
  // the vector in the order they were passed.
  EXPECT_EQ(SdccLinkArguments(s, "/p/", "prog", {"/p/obj/main.rel", "/p/my.lib"}, errors),
            (std::vector<std::string>{"-mmcs51", "--model-large", "--stack-auto", "--code-loc", "0X2000", "--data-loc",
                                      "0X10", "--stack-loc", "0X60", "--code-size", "8192", "--iram-size", "0X80",
                                      "--xram-size", "0X1000", "--debug", "--nostdlib", "-L/ide/Lib", "-o",
                                      "/p/prog.ihx", "/p/obj/main.rel", "/p/my.lib"}));
  EXPECT_TRUE(errors.empty());
  // G is no hexadecimal digit. The error names the switch and quotes the text as typed, and
  // because the list was empty after the first link call, the single entry expected below must
  // come from this one.
  s.sdccDataLoc = "0x8G";
  SdccLinkArguments(s, "/p/", "prog", {}, errors);
  EXPECT_EQ(errors, std::vector<std::string>{"--data-loc: \"0x8G\" is not a number"});

  // A 0 in the pagination or undefined-global setting adds nothing, but a 0 in the radix is a
  // choice of its own and gives -d.
  s.sdccAsmListing = 1;
  s.sdccAsmNoPagination = 0;
  s.sdccAsmRadix = 0;
  s.sdccAsmSymbols = 1;
  s.sdccAsmUndefinedGlobal = 0;
  s.sdccAsmUserGlobal = 1;
  s.sdccAsmDebug = 1;
  EXPECT_EQ(SdasArguments(s, "/p/obj/", "/p/delay.a51"),
            (std::vector<std::string>{"-l", "-d", "-s", "-a", "-y", "-o", "/p/obj/delay.rel", "/p/delay.a51"}));
  // Without a listing the radix has nothing to act on, so -d disappears together with -l while -s,
  // -a and -y stay.
  s.sdccAsmListing = 0;
  EXPECT_EQ(SdasArguments(s, "/p/", "d.a51"), (std::vector<std::string>{"-s", "-a", "-y", "-o", "/p/d.rel", "d.a51"}));
  EXPECT_EQ(SdarArguments("/p/obj/", "lib", {"/p/obj/a.rel"}),
            (std::vector<std::string>{"-rc", "/p/obj/lib.lib", "/p/obj/a.rel"}));

  // With rules on, sdccRule picks the mode that replaces -c in second place: 0 gives -E and an
  // output named after the source (m.c to m.i), 1 gives -S. The switches in the middle of the
  // preprocessor vector are not compared here.
  s.sdccUseRules = 1;
  s.sdccRule = 0;
  const std::vector<std::string> preprocess = SdccCompileArguments(s, "/o/", "/p/m.c");
  EXPECT_EQ(std::vector<std::string>(preprocess.begin(), preprocess.begin() + 4),
            (std::vector<std::string>{"-mmcs51", "-E", "-o", "/o/m.i"}));
  EXPECT_EQ(preprocess.back(), "/p/m.c");
  s.sdccRule = 1;
  EXPECT_EQ(SdccCompileArguments(s, "/o/", "/p/m.c")[1], "-S");
}

// The traffic sample (or a project of the test's own) in a scratch folder.
class SdccBuildTest : public ::testing::Test {
 protected:
  // Each test works on its own copy of the sample, so it may overwrite sources and leave objects
  // behind. The copy has to come before Load, which reads the project file from it.
  void SetUp() override {
    fs::copy(std::string(SAMPLES_DIR) + "/traffic", folder.path(), fs::copy_options::recursive);
    // The sources a minute old: every object a build writes is newer, however
    // coarse the file system's clock.
    for (const auto& entry : fs::directory_iterator(folder.path()))
      fs::last_write_time(entry.path(), fs::last_write_time(entry.path()) - std::chrono::minutes(1));
    Load();
  }
  // An ASSERT in a helper leaves only the helper. After a failed load the test is marked as failed
  // but still runs on with whatever the record holds.
  void Load() {
    // Starting from a fresh record drops settings changed since the last load, such as the small
    // code size that one failure case sets.
    record = CPrjInfo();
    std::string message;
    ASSERT_EQ(LoadProjectForBuild(folder / "traffic.uv2", record, tree, message), 1) << message;
  }
  // Makes a new builder over the fixture's record and output. Settings must be changed in the
  // record before the call. The recorded messages are cleared here, so what a test reads
  // afterwards belongs to this builder alone.
  std::unique_ptr<CProjectBuilder> Builder() {
    out.messages.clear();
    BuildSetup setup;
    setup.project = &record;
    setup.output = &out;
    auto builder = CreateProjectBuilder(setup);
    builder->SetProject(&record);
    return builder;
  }
  // Replaces the project's files.
  void Files(const std::vector<std::string>& names) {
    // The names are added in the order given, which is also the order in which a build announces
    // its sources.
    record.files.clear();
    for (const std::string& name : names) record.AddFile(folder / name);
  }
  bool Exists(const std::string& name) const { return fs::exists(folder / name); }

  tooltest::ScratchFolder folder;
  CWorkspaceTreeCore tree;
  CPrjInfo record;
  // Records what the builder shows: Lines gives all of it as text, Matching just the lines that
  // contain the given piece.
  test::RecordingOutput out;
};

TEST_F(SdccBuildTest, TheSampleBuildsLoadsAndStopsAtMain) {
  auto builder = Builder();
  EXPECT_EQ(builder->BuildTarget(), 1);
  // The slash binds tighter than the plus, so the path is joined first and the prefix is put
  // before it. The sources are announced in project order.
  EXPECT_EQ(out.Lines(), (std::vector<std::string>{"Build target...", "announce " + folder / "main.c",
                                                   "announce " + folder / "lights.c", "announce " + folder / "delay.a51",
                                                   "Linking...", "reload browse", "",
                                                   "traffic - 0 error(s), 0 warning(s).", ""}));
  // The output named traffic, without an extension, stands beside traffic.ihx; it is the one the
  // debugger loads below.
  for (const char* name : {"traffic", "traffic.ihx", "traffic.cdb", "main.rel", "lights.rel", "delay.rel"}) {
    EXPECT_TRUE(Exists(name)) << name;
  }
  EXPECT_EQ(record.GetOutputFile(), folder / "traffic");
  EXPECT_EQ(record.GetHexFile(), folder / "traffic.ihx");
  // The debugger's developer tool loads the output and steps through main.
  const std::string session =
      commandOutput(std::string(PATHWISE_DEBUG) + " --commands 'next; next; next; next; next; next; next; next; next; "
                    "next' " + folder / "traffic 2>&1");
  EXPECT_NE(session.find("load 0 modules"), std::string::npos) << session;
  EXPECT_NE(session.find("main.c:9 main reason=start-up"), std::string::npos) << session;
  EXPECT_NE(session.find("main.c:12 main reason=step"), std::string::npos) << session;
  EXPECT_NE(session.find("result 0 (success)"), std::string::npos) << session;
  // The line records of both C modules.
  const std::string dump = commandOutput(std::string(LOADDUMP) + " " + folder / "traffic");
  EXPECT_NE(dump.find("line lights 9 "), std::string::npos) << dump;
  EXPECT_NE(dump.find("line main 12 "), std::string::npos) << dump;

  // Up to date: nothing runs.
  const auto built = fs::last_write_time(folder / "traffic");
  builder = Builder();
  EXPECT_EQ(builder->BuildTarget(), 1);
  // Neither an announcement nor "Linking..." appears, yet the summary is still shown. The
  // unchanged file time below confirms that the output was not written again.
  EXPECT_EQ(out.Lines(), (std::vector<std::string>{"Build target...", "reload browse", "",
                                                   "traffic - 0 error(s), 0 warning(s).", ""}));
  EXPECT_EQ(fs::last_write_time(folder / "traffic"), built);

  // A touched source is compiled again and linked; the others are not.
  fs::last_write_time(folder / "lights.c", fs::file_time_type::clock::now() + std::chrono::seconds(5));
  // Five seconds ahead puts lights.c after its object even if both builds fall within one tick of
  // the clock. Until that time has passed, a further build would compile it again, because its new
  // object is still older.
  builder = Builder();
  EXPECT_EQ(builder->BuildTarget(), 1);
  EXPECT_EQ(out.Matching("announce"), std::vector<std::string>{"announce " + folder / "lights.c"});

  // Clean deletes what the tools wrote and nothing of the project.
  builder = Builder();
  // Cleaning returns 0 even when it succeeds, unlike a build, where 0 means failure.
  EXPECT_EQ(builder->CleanTarget(), 0);
  EXPECT_EQ(out.Lines(), (std::vector<std::string>{"Clean target...",
                                                   "Intermediate files and output files have been deleted."}));
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(folder.path())) left.push_back(entry.path().filename());
  // A directory is listed in no fixed order, so the names are sorted before they are compared. The
  // exact list catches a leftover tool file as well as a deleted project file.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"README.md", "delay.a51", "lights.c", "lights.h", "main.c",
                                            "traffic.opt", "traffic.sdcc", "traffic.uv2"}));
}

TEST_F(SdccBuildTest, EachFailureIsOneCountedLineLeadingToItsSource) {
  // One source of the sample is replaced by text, and expected is only the beginning of the
  // failure line, since what follows depends on the scratch folder. A null change leaves the
  // settings as loaded.
  struct Case {
    const char* name;
    const char* file;
    const char* text;
    const char* expected;  // the failure's line
    void (*change)(CPrjInfo&);
  };
  // The last case needs both its source and its setting: the array takes 3000 bytes of code
  // memory, while 0x800 allows 2048. Its message belongs to no source, so it is the only one
  // without an arrow.
  const Case cases[] = {
      {"syntax error", "main.c", "void main(void) { return }\n", "tool 2 sdcc:0 syntax error: token -> '}' ; column 26 -> ", nullptr},
      {"undefined identifier", "main.c", "void main(void) { cycles2 = 1; }\n",
       "tool 2 sdcc:20 Undefined identifier 'cycles2' -> ", nullptr},
      {"missing header", "main.c", "#include \"nothere.h\"\nvoid main(void) {}\n",
       "tool 3 sdcc:0 nothere.h: No such file or directory -> ", nullptr},
      {"sdas error", "delay.a51", "\t.area CSEG (CODE)\n_delay:\tfoo bar\n",
       "tool 2 sdas:0 <o> .org in REL area or directive / mnemonic error -> ", nullptr},
      {"undefined global", "main.c", "void missing(void);\nvoid main(void) { missing(); }\n",
       "tool 2 l:0 Undefined Global '_missing' referenced by module 'main' -> ", nullptr},
      {"ROM overflow", "lights.c",
       "const unsigned char big[3000] = {1};\nunsigned char next_light(unsigned char s) { return big[s]; }\n"
       "void show_light(unsigned char s) { (void)s; }\n",
       "tool 2 l:0 Insufficient ROM/EPROM/FLASH memory.", [](CPrjInfo& r) { r.settings.sdccCodeSize = "0x800"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting over from the sample removes the objects and the broken source of the case before;
    // otherwise an earlier error could be counted again.
    fs::remove_all(folder.path());
    fs::copy(std::string(SAMPLES_DIR) + "/traffic", folder.path(), fs::copy_options::recursive);
    writeFile(folder / c.file, c.text);
    Load();
    // The change must follow Load, which replaces the whole record, and come before the builder is
    // made.
    if (c.change) c.change(record);
    auto builder = Builder();
    EXPECT_EQ(builder->BuildTarget(), 0);
    std::vector<std::string> failures = out.Matching("tool ");
    ASSERT_FALSE(failures.empty());
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(failures[0].rfind(c.expected, 0), 0u) << failures[0];
    // The count must be exactly 1: a tool that stops on an error must not be counted a second time
    // for its failed run.
    EXPECT_EQ(builder->GetErrorCount(), 1);
    if (std::string(c.expected).find(" -> ") != std::string::npos) {
      EXPECT_NE(failures[0].find(c.file), std::string::npos) << failures[0];
    }
    EXPECT_EQ(out.Lines().back(), "Target not created");
  }
}

TEST_F(SdccBuildTest, AnEcppSourceIsRefusedAndTheOthersGoOn) {
  writeFile(folder / "extra.cpp", "int f() { return 1; }\n");
  // The refused source stands second, so the objects of lights.c and delay.a51 show that the build
  // went on after it.
  Files({"main.c", "extra.cpp", "lights.c", "delay.a51"});
  auto builder = Builder();
  EXPECT_EQ(builder->BuildTarget(), 0);
  EXPECT_EQ(out.Matching("tool 2"),
            std::vector<std::string>{"tool 2 sdcc:0 EC++ sources are built with the Norvane EC++ tool set (Tool Set on "
                                     "the Make page) -> " + folder / "extra.cpp" + ":1"});
  EXPECT_EQ(builder->GetErrorCount(), 1);
  EXPECT_TRUE(Exists("lights.rel"));
  EXPECT_TRUE(Exists("delay.rel"));
  EXPECT_FALSE(Exists("traffic"));
}

TEST_F(SdccBuildTest, SourcesOfOneBaseNameAreRefusedBeforeAnyToolRuns) {
  // The names differ in case and extension, yet they clash: base names are compared without regard
  // to case, and both sources would write main.rel.
  writeFile(folder / "Main.a51", "\t.area CSEG (CODE)\n");
  Files({"main.c", "lights.c", "Main.a51"});
  auto builder = Builder();
  EXPECT_EQ(builder->BuildTarget(), 0);
  // No source is announced between the heading and the refusal, so the check covers the whole
  // project before the first compile.
  EXPECT_EQ(out.Lines(),
            (std::vector<std::string>{"Build target...",
                                      "Sources " + folder / "main.c" + " and " + folder / "Main.a51" +
                                          " have one base name: their objects would be one file",
                                      "reload browse", "Target not created"}));
  EXPECT_FALSE(Exists("main.rel"));
}

TEST_F(SdccBuildTest, ObjectFolderRulesAndLibrary) {
  // The folder does not exist yet, and the build has to make it. The blank in its name also tests
  // that paths reach the tools as single arguments.
  record.settings.output.objectFolder = "obj dir";
  // Output kind 0 makes a library from the objects in place of a linked program.
  record.settings.sdccOutputKind = 0;
  auto builder = Builder();
  EXPECT_EQ(builder->BuildTarget(), 1);
  EXPECT_TRUE(Exists("obj dir/main.rel"));
  EXPECT_TRUE(Exists("obj dir/delay.rel"));
  EXPECT_TRUE(Exists("obj dir/traffic.lib"));
  EXPECT_EQ(out.Matching(".lib"), std::vector<std::string>{"traffic.lib - 0 error(s), 0 warning(s)"});
  // The path is put in single quotes because this command goes through a shell, which would split
  // it at the blank in "obj dir".
  const std::string members = commandOutput("sdar -t '" + folder / "obj dir/traffic.lib" + "'");
  EXPECT_NE(members.find("lights.rel"), std::string::npos) << members;

  // The preprocessor rule: N.i of each C source, nothing linked.
  record.settings.sdccUseRules = 1;
  record.settings.sdccRule = 0;
  // The objects of the first build are still up to date, but the rule has a product of its own, so
  // main.i must be made all the same.
  builder = Builder();
  EXPECT_EQ(builder->BuildTarget(), 1);
  EXPECT_NE(readFile(folder / "obj dir/main.i").find("show_light"), std::string::npos);
  EXPECT_TRUE(out.Matching("Linking").empty());
}

TEST_F(SdccBuildTest, CompileOneFileAndAMissingOne) {
  CFileInfo file(folder / "lights.c", folder.path());
  auto builder = Builder();
  // CompileFile works on the file set here, not on the project's list, and its summary names the
  // object instead of the target. The builder gets a pointer, so the file has to outlive its use.
  builder->SetFile(&file);
  EXPECT_EQ(builder->CompileFile(), 1);
  EXPECT_EQ(out.Lines(), (std::vector<std::string>{"announce " + folder / "lights.c", "",
                                                   "lights.rel - 0 error(s), 0 warning(s).", ""}));
  CFileInfo missing(folder / "gone.c", folder.path());
  builder = Builder();
  builder->SetFile(&missing);
  // The missing file counts as one error and is never announced as being compiled.
  EXPECT_EQ(builder->CompileFile(), 0);
  EXPECT_EQ(out.Lines(), (std::vector<std::string>{folder / "gone.c" + " - file does not exist!", "",
                                                   "gone.rel - 1 error(s), 0 warning(s).", ""}));
}

TEST_F(SdccBuildTest, SdccMissingFromPathIsAnErrorLine) {
  // The folder was never created, so no tool can be found. The variable must be changed before the
  // build, which looks for the tools when it starts them.
  tooltest::ScopedEnv path("PATH", folder / "no-tools");
  auto builder = Builder();
  EXPECT_EQ(builder->BuildTarget(), 0);
  // Three failures for three sources, two for sdcc and one for the assembler: the build tries each
  // source even after the first tool could not be started.
  EXPECT_EQ(out.Matching("Cannot start").size(), 3u);
  EXPECT_EQ(out.Matching("Cannot start")[0], "Cannot start sdcc: it is not on PATH");
}

TEST_F(SdccBuildTest, AnUnwritableObjectFolderIsAnErrorLine) {
  // A plain file in the path stops the folder from being made whatever rights the user has; taking
  // write permission away would not stop root.
  writeFile(folder / "blocked", "a file where the folder should be");
  record.settings.output.objectFolder = "blocked/obj";
  auto builder = Builder();
  EXPECT_EQ(builder->BuildTarget(), 0);
  ASSERT_EQ(out.Matching("Cannot make the object folder").size(), 1u);
  EXPECT_EQ(builder->GetErrorCount(), 1);
}

// The open documents of the test: one path reported as modified.
class Documents : public IBuildDocuments {
 public:
  bool IsModified(const std::string& path) override { return path == modified; }
  // Only the path is noted. The file on disk and its time stay as they were, so a save cannot
  // itself be the cause of a compile.
  void Save(const std::string& path) override { saved.push_back(path); }
  std::string modified;
  std::vector<std::string> saved;
};

TEST_F(SdccBuildTest, AModifiedOpenDocumentIsCompiledAndSavedFirstWhenAsked) {
  // Everything is brought up to date first. In both passes of the loop the modified mark is then
  // the only reason left to compile lights.c.
  ASSERT_EQ(Builder()->BuildTarget(), 1);
  for (bool save : {false, true}) {
    Documents documents;
    documents.modified = folder / "lights.c";
    BuildSetup setup;
    setup.project = &record;
    setup.output = &out;
    setup.documents = &documents;
    // With this off, the modified file is still compiled but Save must not be called; with it on,
    // exactly that one file is saved.
    setup.saveBeforeRunningTools = save;
    out.messages.clear();
    CProjectBuilder builder(setup);
    EXPECT_EQ(builder.BuildTarget(), 1);
    EXPECT_EQ(out.Matching("announce"), std::vector<std::string>{"announce " + folder / "lights.c"});
    EXPECT_EQ(documents.saved, save ? std::vector<std::string>{folder / "lights.c"} : std::vector<std::string>{});
  }
}

// wrenfield-build, the command-line way through the whole path.
// A source saved within the file system's time step after its object has
// the object's time: it is out of date (its object may be the old text's).
TEST_F(SdccBuildTest, ASourceAsOldAsItsObjectIsCompiledAgain) {
  auto builder = Builder();
  ASSERT_EQ(builder->BuildTarget(), 1);
  struct stat object {};
  ASSERT_EQ(::stat((folder / "lights.rel").c_str(), &object), 0);
  // Both entries, access and modification time, take the object's full nanosecond value, so the
  // two files agree exactly and not just to the second.
  const struct timespec same[2] = {object.st_mtim, object.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, (folder / "lights.c").c_str(), same, 0), 0);
  // Equal times count as out of date. main.c still has the time a minute back from SetUp, so its
  // object is clearly newer.
  EXPECT_TRUE(builder->NeedsCompile(folder / "lights.c"));
  EXPECT_FALSE(builder->NeedsCompile(folder / "main.c"));
}

TEST_F(SdccBuildTest, TheCommandLineBuildPrintsTheBuildLinesAndTheResult) {
  const std::string build = std::string(WRENFIELD_BUILD) + " " + folder / "traffic.uv2" + " 2>&1";
  // The program prints base names and leaves out the empty lines and the browse message that the
  // recorded output shows. The last line gives the action's return value.
  EXPECT_EQ(commandOutput(build), "Build target...\nmain.c...\nlights.c...\ndelay.a51...\nLinking...\n"
                                  "traffic - 0 error(s), 0 warning(s).\nresult 1\n");
  // The build just above left lights.rel up to date, yet a file asked for by name is compiled
  // anyway.
  EXPECT_EQ(commandOutput(std::string(WRENFIELD_BUILD) + " --compile lights.c " + folder / "traffic.uv2"),
            "lights.c...\nlights.rel - 0 error(s), 0 warning(s).\nresult 1\n");
  // The new text may get the same time as the object just written; the rule that equal times are
  // out of date makes sure it is compiled. t is not declared, so the compile fails and nothing is
  // linked.
  writeFile(folder / "lights.c", "unsigned char next_light(unsigned char s) { return s + t; }\n");
  EXPECT_EQ(commandOutput(build), "Build target...\nlights.c...\nERROR(sdcc:20):lights.c(1):Undefined identifier 't' -> " +
                                      folder / "lights.c" + ":1\nTarget not created\nresult 0\n");
  EXPECT_EQ(commandOutput(std::string(WRENFIELD_BUILD) + " --clean " + folder / "traffic.uv2"),
            "Clean target...\nIntermediate files and output files have been deleted.\nresult 0\n");
  EXPECT_FALSE(Exists("main.rel"));
  EXPECT_EQ(commandOutput(std::string(WRENFIELD_BUILD) + " " + folder / "missing.uv2").rfind("Failed to open ", 0), 0u);
}

// The global lock of the test: counts, and tells whether it is held.
class CountingLock : public IGlobalLock {
 public:
  // Nothing blocks here: taking the lock twice would show up in the counts rather than hang the
  // test.
  void lock() override {
    ++locks;
    held = true;
  }
  void unlock() override {
    ++unlocks;
    held = false;
  }
  int locks = 0, unlocks = 0;
  bool held = false;
};

// Answers whether the lock is held when the builder shows a tool's line.
class LockWatchingOutput : public test::RecordingOutput {
 public:
  using test::RecordingOutput::Show;
  // A tool message of type 5 is the announcement of a source. The lock is looked at while the
  // message is being shown, and the batch is then passed on so that it is recorded as usual.
  void Show(const std::vector<BuildMessage>& batch) override {
    for (const BuildMessage& m : batch) {
      if (m.form == BuildMessage::Form::Tool && m.type == 5 && !lock->held) announcedUnlocked = true;
    }
    test::RecordingOutput::Show(batch);
  }
  // Has to be set before the first announcement, because Show follows the pointer without a check.
  CountingLock* lock = nullptr;
  // Once set it stays set, so one look after all the cases covers each of them.
  bool announcedUnlocked = false;
};

TEST_F(SdccBuildTest, EveryActionHoldsTheGlobalLockForItsWorkAndFreesItOnEveryPath) {
  CountingLock lock;
  LockWatchingOutput watched;
  watched.lock = &lock;
  BuildSetup setup;
  setup.project = &record;
  setup.output = &watched;
  setup.lock = &lock;
  CFileInfo missing(folder / "gone.c", folder.path());
  struct Case {
    const char* name;
    int (*action)(CProjectBuilder&);
    int locks;
  };
  // A rebuild takes and frees the lock twice, the other actions once. It also stands last so that
  // the objects exist for the failing build below.
  const Case cases[] = {
      {"build", [](CProjectBuilder& b) { return b.BuildTarget(); }, 1},
      {"compile a missing file", [](CProjectBuilder& b) { return b.CompileFile(); }, 1},
      {"clean", [](CProjectBuilder& b) { return b.CleanTarget(); }, 1},
      {"rebuild all", [](CProjectBuilder& b) { return b.RebuildAll(); }, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Assigning resets the counters in place, so the pointers held by the setup and the output
    // stay valid.
    lock = CountingLock();
    CProjectBuilder builder(setup);
    builder.SetFile(&missing);
    c.action(builder);
    EXPECT_EQ(lock.locks, c.locks);
    EXPECT_EQ(lock.unlocks, c.locks);
    EXPECT_FALSE(lock.held);
  }
  EXPECT_FALSE(watched.announcedUnlocked);
  // A failing build (no sdcc) frees it too.
  tooltest::ScopedEnv path("PATH", folder / "no-tools");
  lock = CountingLock();
  // With all objects up to date no tool would be started, and the build would succeed even without
  // sdcc. Removing one object forces a compile, which then fails.
  fs::remove(folder / "main.rel");
  CProjectBuilder failing(setup);
  EXPECT_EQ(failing.BuildTarget(), 0);
  EXPECT_EQ(lock.locks, 1);
  EXPECT_FALSE(lock.held);
}

// sdcc run by hand on the same file with the same vector: the same
// messages, and a failed compile exactly when sdcc's exit code says so.
TEST_F(SdccBuildTest, MessagesAndVerdictsAreSdccsOwnRunByHand) {
  const char* const sources[] = {
      "void main(void) { return }\n",
      "void main(void) { x = 1; }\n",
      "#include \"nothere.h\"\nvoid main(void) {}\n",
      "int f(int a) { return 1; }\nvoid main(void) { f(2); }\n",  // a warning only
      "void main(void) {}\n",
  };
  // Counts across all sources, so that two empty lists, which compare as equal, cannot let the
  // whole test pass.
  std::size_t messages = 0;
  for (const char* source : sources) {
    SCOPED_TRACE(source);
    writeFile(folder / "main.c", source);
    CFileInfo file(folder / "main.c", folder.path());
    auto builder = Builder();
    builder->SetFile(&file);
    const int result = builder->CompileFile();
    std::vector<std::string> ours;
    for (const BuildMessage& m : out.messages) {
      // Type 5 is the builder's own announcement. sdcc prints nothing like it, so it is left out
      // of the comparison.
      if (m.form == BuildMessage::Form::Tool && m.type != 5) {
        ours.push_back(std::to_string(m.type) + " " + std::to_string(m.id) + " " + std::to_string(m.line) + " " + m.text);
      }
    }
    std::string command = "cd '" + folder.path() + "' && sdcc";
    // The arguments come from the same function and settings as the build's, each in quotes so
    // that the shell passes it on unchanged.
    for (const std::string& a : SdccCompileArguments(record.settings, folder.path() + "/", folder / "main.c")) {
      command += " '" + a + "'";
    }
    // The echo puts sdcc's exit code on a line of its own after the messages, since the helper
    // hands back only text.
    const std::string peer = commandOutput(command + " 2>&1; echo \"exit $?\"");
    std::vector<std::string> theirs;
    int exit = -1;
    for (const std::string& line : tooltest::lines(peer)) {
      if (line.rfind("exit ", 0) == 0) exit = std::stoi(line.substr(5));
      CSdccOutputFilter::Parsed p;
      // The lines by hand go through the builder's own parser, so this compares which messages
      // were shown, not whether the parser reads them rightly.
      if (CSdccOutputFilter::Parse(line, "sdcc", p)) {
        theirs.push_back(std::to_string(p.type) + " " + std::to_string(p.id) + " " + std::to_string(p.line) + " " + p.text);
      }
    }
    EXPECT_EQ(ours, theirs) << peer;
    // The source with only a warning is the telling one: it has a message, but exit code 0, and
    // must count as compiled.
    EXPECT_EQ(result == 1, exit == 0) << peer;
    messages += theirs.size();
  }
  // The first three sources give at least one error each and the fourth a warning; the last is
  // clean and adds none.
  EXPECT_GE(messages, 4u);
}

}  // namespace
}  // namespace ide
