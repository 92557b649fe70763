/*
 * Exercises saving and loading of a project as three files side by side: the .uv2 and .opt texts
 * and the binary .sdcc image. Most tests build a tree and a settings record with NewProject, save
 * them through Write, and then either look at single lines or load the files into a second tree
 * and compare. The tree holds the target, groups and file entries, the settings travel beside it,
 * and the consent record keeps tool folders that a file names. Failure tests check that a refused
 * load leaves earlier values alone and that a refused save leaves the old files alone. Loading
 * needs both the .uv2 and the .opt, whereas a missing or damaged .sdcc falls back to defaults.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <functional>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

#include "ide/project/tests/TestHelpers.h"
#include "ide/project/WorkspaceTreeCore.h"

namespace ide {
namespace {

namespace fs = std::filesystem;
using test::Slurp;
using test::Spit;

const std::string kInc = "/opt/w/Include", kLib = "/opt/w/Lib";
// The include folder has no trailing separator on purpose, since the writer must add one. The last
// folder lies below it and is written relative to it, as "Atmel".
const EnvFolders kEnv{"C:\\Keil\\C51\\BIN\\", "C:\\Keil\\C51\\INC", "C:\\Keil\\C51\\LIB\\", "C:\\Keil\\C51\\INC\\Atmel\\"};

class ProjectFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = test::FreshFolder("uv2-");
    uv2 = (dir / "blinky.uv2").string();
  }
  void TearDown() override {
    // A test may stop while the folder is read-only, and its entries could then not be removed.
    fs::permissions(dir, fs::perms::owner_all);
    fs::remove_all(dir);
  }
  // A new project of two groups and three files.
  CCommonPrjSettings NewProject(CWorkspaceTreeCore& tree) {
    CCommonPrjSettings s(kInc, kLib);
    // The last argument selects tool set 0. In the entries below, the first number is the group,
    // counted from 1, and the second the file type, so notes.txt is of type 5 in group "Source".
    tree.SetNewProjectDefaults("blinky", s, true);
    tree.table.groups = {"Source", "Startup"};
    tree.table.entries = {{1, 1, ".\\blinky.c"}, {2, 2, ".\\start.a51"}, {1, 5, ".\\notes.txt"}};
    return s;
  }
  // Saves and returns the .uv2 text. The settings are passed as a changeable reference because
  // saving corrects values out of range in the caller's record.
  std::string Write(CWorkspaceTreeCore& tree, CCommonPrjSettings& s, const EnvFolders& env = kEnv) {
    std::string message;
    EXPECT_EQ(tree.WriteProjectFiles(uv2, s, env, message), 1) << message;
    return Slurp(uv2);
  }
  std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    // getline splits at LF and leaves the CR at the end, so a line that does not end in CR was
    // written without the pair. The CR is then taken off for the comparisons.
    while (std::getline(in, line)) {
      EXPECT_FALSE(line.empty() || line.back() != '\r') << "line without CR LF: " << line;
      if (!line.empty()) line.pop_back();
      out.push_back(line);
    }
    return out;
  }
  std::string LineWith(const std::string& text, const std::string& prefix) {
    for (const std::string& l : Lines(text))
      if (l.rfind(prefix, 0) == 0) return l;
    return "<none>";
  }
  fs::path dir;
  std::string uv2;
};

TEST_F(ProjectFiles, GroupsAndFilesAreWrittenInOrder) {
  CWorkspaceTreeCore tree;
  CCommonPrjSettings s = NewProject(tree);
  std::vector<std::string> lines = Lines(Write(tree, s));
  // The file lines keep the order of the entries and are not sorted by group: notes.txt of group 1
  // stays behind start.a51 of group 2. The second pair of angle brackets holds the path without
  // its folder.
  std::vector<std::string> head(lines.begin(), lines.begin() + 13);
  EXPECT_EQ(head, (std::vector<std::string>{
                      "### uVision2 Project, (C) Keil Software", "### Do not modify !", "",
                      "Target (blinky), 0x0000 // Tools: 'MCS-51'", "", "Group (Source)", "Group (Startup)", "",
                      "File 1,1,<.\\blinky.c><blinky.c>", "File 2,2,<.\\start.a51><start.a51>",
                      "File 1,5,<.\\notes.txt><notes.txt>", "", "Options 1,0,0  // Target 'Target 1'"}));
  EXPECT_EQ(lines.back(), "EndOpt");
}

// One written line per setting.
TEST_F(ProjectFiles, WrittenLinesTable) {
  struct Case {
    const char* what;
    // Changes one setting of an otherwise new project. In the multi-line row the CR and the LF
    // each become a space; if they were kept, the text after the LF would stand in the file as an
    // EnvBin line of its own.
    std::function<void(CCommonPrjSettings&)> set;
    const char* file;  // "uv2" or "opt"
    // Address areas are written as start and last address, four bytes each, low byte first, after
    // a leading 0. Start 0x8000 with size 0x2000 ends at 0x9FFF, giving 0,128,0,0 and 255,159,0,0;
    // start 0x100 with size 16 ends at 0x10F, giving 0,1,0,0 and 15,1,0,0. An area of size 0 is
    // written as zeros, and its start is lost.
    std::string line;
  } cases[] = {
      {"clock", [](auto& s) { s.target.xtalMHz = 12; }, "opt", " CLK51=12000000"},
      {"clock cpu", [](auto& s) { s.target.xtalMHz = 12; }, "uv2",
       "Cpu (IRAM(0 - 0xFF) IROM(0-0xFFFF) XRAM(0-0x2FF) CLOCK(12000000) MODP2)"},
      {"banks 16", [](auto& s) { s.target.banks = "16"; }, "uv2", "CBANKS5=3"},
      {"banks 2", [](auto& s) { s.target.banks = "2"; }, "uv2", "CBANKS5=0"},
      {"banks empty", [](auto& s) { s.target.banks = ""; }, "uv2", "CBANKS5=0"},
      {"bank area", [](auto& s) { s.target.bankAreaStart = "0x8000"; s.target.bankAreaEnd = "65535"; }, "uv2",
       "RCB51 { 0,0,128,0,0,255,255,0,0 }"},
      {"code area", [](auto& s) { s.target.eprom1Start = "0x8000"; s.target.eprom1Size = "0x2000"; }, "uv2",
       "OCM51 { 0,0,128,0,0,255,159,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0 }"},
      {"area of size 0", [](auto& s) { s.target.eprom2Start = "0x4000"; s.target.eprom2Size = "0"; }, "uv2",
       "OCM51 { 0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0 }"},
      {"xram beside an empty code area",
       [](auto& s) { s.target.eprom1Start = "0x100"; s.target.xram1Start = "0x100"; s.target.xram1Size = "16"; },
       "uv2", "OCR51 { 0,0,1,0,0,15,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0 }"},
      {"target flags", [](auto& s) { s.target.useOnChipRom = 1; s.target.codeBanking = 1; }, "uv2", "T51FL=8193"},
      {"a51 flags", [](auto& s) { s.a51.mplMacros = 1; s.a51.standardMacros = 1; s.a51.defineSfrNames = 1; },
       "uv2", "AX51FL=5"},
      {"a51 no sfr names", [](auto& s) { s.a51.standardMacros = 0; s.a51.defineSfrNames = 0; }, "uv2", "AX51FL=64"},
      {"float fuzzy 8", [](auto& s) { s.c51.floatFuzzy = 8; }, "uv2", "C51FL=4853008"},
      {"c51 flags", [](auto& s) {
         // Starts from a plain record, so that the expected number depends on the five fields set
         // here and not on the defaults of a new project.
         s.c51 = C51Options{};
         s.c51.globalRegisterColoring = 1; s.c51.optimizeLevel = 9; s.c51.warningLevel = 3;
         s.c51.optimizeEmphasis = 2; s.c51.floatFuzzy = 5;
       }, "uv2", "C51FL=5133313"},
      {"linker flags", [](auto& s) { s.bl51Misc.useControlFile = 1; s.bl51Locate.useTargetLayout = 1; }, "uv2",
       "LX51FL=5"},
      {"out dir in the project folder", [this](auto& s) { s.output.objectFolder = dir.string(); }, "uv2", "OutDir (.\\)"},
      {"out dir with separator", [this](auto& s) { s.output.objectFolder = dir.string() + "/"; }, "uv2",
       "OutDir (.\\)"},
      {"out dir other case", [](auto& s) { s.output.objectFolder = "/TMP"; }, "uv2", "OutDir (/TMP)"},
      {"out dir subfolder", [this](auto& s) { s.output.objectFolder = (dir / "obj").string(); }, "uv2",
       "OutDir (" + (dir / "obj").string() + ")"},
      {"lst dir", [this](auto& s) { s.listing.listingFolder = dir.string(); }, "uv2", "LstDir (.\\)"},
      {"library", [](auto& s) { s.output.createLibrary = 1; }, "uv2", "GenLib=1"},
      {"multi-line text", [](auto& s) { s.bl51Misc.overlay = "a\nEnvBin (/srv/x)\r"; }, "uv2",
       "LX51OVL (a EnvBin (/srv/x) )"},
      {"listing", [](auto& s) { s.listing.pageWidth = 132; s.listing.listingFolder = "L"; }, "opt", "OPTLX 132,65,8,<L>"},
      {"env bin", [](auto&) {}, "uv2", "EnvBin (C:\\Keil\\C51\\BIN\\)"},
      {"env inc gets a separator", [](auto&) {}, "uv2", "EnvInc (C:\\Keil\\C51\\INC\\)"},
      {"env reg", [](auto&) {}, "uv2", "EnvReg (Atmel)"},
  };
  for (const Case& c : cases) {
    CWorkspaceTreeCore tree;
    CCommonPrjSettings s = NewProject(tree);
    c.set(s);
    Write(tree, s);
    // Write returns the .uv2 text, but some rows expect their line in the .opt, so the file is
    // read again by name.
    std::string text = Slurp(std::string(c.file) == "uv2" ? dir / "blinky.uv2" : dir / "blinky.opt");
    const std::string& line = c.line;
    // The key is the part before the first "=", "(" or "{", for example "CBANKS5" or "Cpu ". An
    // OPTLX line has none of these, so find_first_of gives npos and the whole line becomes the
    // key.
    std::string key = line.substr(0, line.find_first_of("=({"));
    EXPECT_EQ(LineWith(text, key), line) << c.what;
  }
  CWorkspaceTreeCore tree;
  CCommonPrjSettings s = NewProject(tree);
  s.c51.floatFuzzy = 8;
  s.c51.optimizeEmphasis = 2;
  Write(tree, s);
  // Saving writes the correction back into the record: a fuzzy value of 8 becomes 3 and an
  // emphasis of 2 becomes 1. Memory and file therefore agree after a save.
  EXPECT_EQ(s.c51.floatFuzzy, 3);
  EXPECT_EQ(s.c51.optimizeEmphasis, 1);
}

// Puts the heading and a target line before the body, so that a row fails or passes because of its
// own lines. The body must bring its own line ends.
std::string MinimalUv2(const std::string& body) {
  return "### uVision2 Project, (C) Keil Software\r\nTarget (t), 0x0000 // Tools: 'MCS-51'\r\n" + body;
}

TEST_F(ProjectFiles, ReadFailuresChangeNothing) {
  // A project may hold ten groups and a hundred files. Both texts go exactly one beyond the limit,
  // and their lines are otherwise well formed.
  std::string elevenGroups;
  for (int i = 0; i < 11; ++i) elevenGroups += "Group (g" + std::to_string(i) + ")\r\n";
  std::string files101 = "Group (g)\r\n";
  for (int i = 0; i < 101; ++i) files101 += "File 1,1,<f" + std::to_string(i) + ".c><x>\r\n";
  struct Case {
    const char* what;
    std::string uv2;
    // Whether a .opt stands beside the .uv2. The "missing opt" row has a sound .uv2, so the absent
    // file alone must make the read fail.
    bool opt;
  } cases[] = {
      {"eleventh group", MinimalUv2(elevenGroups), true},
      {"group 0", MinimalUv2("Group (g)\r\nFile 0,1,<a.c><a.c>\r\n"), true},
      {"group 11", MinimalUv2("Group (g)\r\nFile 11,1,<a.c><a.c>\r\n"), true},
      {"type 0", MinimalUv2("Group (g)\r\nFile 1,0,<a.c><a.c>\r\n"), true},
      {"101st file", MinimalUv2(files101), true},
      {"missing opt", MinimalUv2(""), false},
      {"missing ) in key", MinimalUv2("C51MSC (abc\r\n"), true},
      {"missing ) in target", "Target (t\r\n", true},
      {"file without <", MinimalUv2("Group (g)\r\nFile 1,1,a.c\r\n"), true},
      {"file without comma", MinimalUv2("Group (g)\r\nFile 1<a.c>\r\n"), true},
      {"cpu without clock", MinimalUv2("Cpu (IRAM(0 - 0xFF))\r\n"), true},
      {"short RCB51", MinimalUv2("RCB51 { 0,1,2 }\r\n"), true},
      {"binary", "Target (t)\r\n\0\1\2", true},
      {"truncated", MinimalUv2("Group (g)\r\nFile 1,1,<a.c><a.c>\r\nINCC5 (C:\\Ke"), true},
  };
  // The literal in the table ends at its first zero byte when it becomes a string. The length of
  // 15 keeps the whole text: 12 characters up to the line end and the three bytes after it. The
  // index 12 must follow the "binary" row if rows are added or removed before it.
  cases[12].uv2 = std::string("Target (t)\r\n\0\1\2", 15);
  for (const Case& c : cases) {
    // The .opt of the row before would otherwise still be there and hide the missing one.
    fs::remove(dir / "blinky.opt");
    Spit(uv2, c.uv2);
    if (c.opt) Spit(dir / "blinky.opt", "OPTLX 100,60,3,<x>\r\n");
    CWorkspaceTreeCore tree;
    // Marker values set before the read. The .opt carries a page width of 100, so a width still at
    // 99 afterwards shows that nothing of it was applied before the .uv2 was refused.
    tree.table.targetName = "keep";
    CCommonPrjSettings s(kInc, kLib);
    s.c51.miscControls = "keep";
    s.listing.pageWidth = 99;
    std::string message;
    EXPECT_EQ(tree.ReadProjectFiles(uv2, s, message), 0) << c.what;
    EXPECT_FALSE(message.empty()) << c.what;
    EXPECT_EQ(tree.table.targetName, "keep") << c.what;
    EXPECT_EQ(s.c51.miscControls, "keep") << c.what;
    EXPECT_EQ(s.listing.pageWidth, 99) << c.what;
  }
}

// The misc controls and output paths a project file gives the tools are
// named for the tool-folder question; the project folder's own are not.
TEST_F(ProjectFiles, MiscControlsAndOutputPathsAreNamedForTheQuestion) {
  // Empty but present, because a read without the .opt fails.
  Spit(dir / "blinky.opt", "");
  struct Case {
    const char* lines;
    // The expected texts, in the order in which the reader lists them. Spaces just inside the
    // brackets are trimmed: "( OBJECT(/tmp/x.obj) )" gives "OBJECT(/tmp/x.obj)". The first row
    // expects none, as it names the project folder, the project's own name and empty controls.
    std::vector<std::string> named;
  } cases[] = {
      {"OutDir (.\\)\r\nOutName (blinky)\r\nC51MSC ()\r\n", {}},
      {"C51MSC ( OBJECT(/tmp/x.obj) )\r\nAX51MSC (NOMOD51)\r\nLX51MSC (TO /etc/passwd)\r\n",
       {"C51 misc controls: OBJECT(/tmp/x.obj)", "A51 misc controls: NOMOD51", "BL51 misc controls: TO /etc/passwd"}},
      {"OutDir (/srv/out/)\r\nOutName (..\\..\\prog)\r\n",
       {"Output folder: /srv/out/", "Output name: ..\\..\\prog"}},
  };
  for (const Case& c : cases) {
    Spit(uv2, MinimalUv2(c.lines));
    CWorkspaceTreeCore tree;
    CCommonPrjSettings s(kInc, kLib);
    std::string message;
    ASSERT_EQ(tree.ReadProjectFiles(uv2, s, message), 1) << message;
    EXPECT_EQ(tree.consent.toolSettings, c.named) << c.lines;
  }
}

// A listing number or flag of the .opt out of its page's range is refused, naming the field.
TEST_F(ProjectFiles, ListingNumbersOutOfTheirRangesAreRefused) {
  Spit(uv2, MinimalUv2(""));
  struct Case {
    const char* opt;
    const char* reason;  // empty: read
  } cases[] = {{"OPTLX 132,32760,16,<x>\r\n", ""},
               {"OPTLX 0,0,0,<>\r\n", ""},  // a project's first save writes no listing numbers
               {"OPTLX 500,60,8,<x>\r\n", "the page width 500 is out of its range 72 to 132"},
               {"OPTLX 120,17,8,<x>\r\n", "the page length 17 is out of its range 18 to 32760"},
               {"OPTLX 120,60,-4,<x>\r\n", "the tab space -4 is out of its range 1 to 16"},
               {"OPTLX 120,99999999999,8,<x>\r\n", "the page length"},
               {"OPTLT 1,1,1,0,1,1,0,1,0,0,1\r\n", ""},
               {"OPTLT 1,2,1,0,1,1,0,1,0,0,1\r\n", "the assembler listing 2 is out of its range 0 to 1"},
               {"OPTLT 1,1,1,0,1,1,0,1,0,0,-1\r\n", "the C symbols -1 is out of its range 0 to 1"},
               {"OPTXL 1,1,1,1,1,1,1,0,2\r\n", ""},
               {"OPTXL 1,1,1,1,1,7,1,0,0\r\n", "the local symbols 7 is out of its range 0 to 1"},
               {"OPTXL 1,1,1,1,1,1,1,0,3\r\n", "the assembler macros 3 is out of its range 0 to 2"}};
  for (const Case& c : cases) {
    Spit(dir / "blinky.opt", c.opt);
    CWorkspaceTreeCore tree;
    CCommonPrjSettings s(kInc, kLib);
    std::string message;
    // An empty reason begins with the terminating zero, so *c.reason tells the rows that must be
    // read from those that must be refused.
    EXPECT_EQ(tree.ReadProjectFiles(uv2, s, message), *c.reason ? 0 : 1) << c.opt << message;
    // Finding an empty text succeeds in any message, so this line checks something only in the
    // refused rows.
    EXPECT_NE(message.find(c.reason), std::string::npos) << c.opt << message;
    // The message must also quote the key of the line, which is its first five characters, such as
    // "OPTLX".
    const std::string key = "\"" + std::string(c.opt).substr(0, 5) + "\"";
    if (*c.reason) { EXPECT_NE(message.find(key), std::string::npos) << message; }
  }
}

// A number of the .uv2 outside what its page can hold is refused, naming
// the line and the field; the edges of each range are read.
TEST_F(ProjectFiles, TargetAndC51NumbersOutOfTheirRangesAreRefused) {
  Spit(dir / "blinky.opt", "");
  struct Case {
    const char* line;
    // A positive number too large for 32 bits is reported as 4294967295, not as written, and still
    // fails the range check. The rows come in pairs around a limit where they can: CBANKS5=4 is
    // read and 5 refused, C51VA=65535 is read and 65536 refused.
    const char* reason;  // empty: read
  } cases[] = {
      {"Cpu (IRAM(0 - 0xFF) CLOCK(2147000000) MODP2)", ""},
      {"Cpu (CLOCK(0))", ""},
      {"Cpu (CLOCK(2148000000))", "\"Cpu\" line: the clock (Hz) 2148000000 is out of its range 0 to 2147999999"},
      {"Cpu (CLOCK(99999999999999))", "\"Cpu\" line: the clock (Hz) 4294967295 is out of its range"},
      {"Cpu (CLOCK(-12000000))", "\"Cpu\" line: the clock (Hz) -12000000 is out of its range"},
      {"MODEL5=2", ""},
      {"MODEL5=7", "\"MODEL5\" line: the memory model 7 is out of its range 0 to 2"},
      {"RTOS5=3", "\"RTOS5\" line: the operating system 3 is out of its range 0 to 2"},
      {"ROMSZ5=9", "\"ROMSZ5\" line: the code ROM size 9 is out of its range 0 to 2"},
      {"CBANKS5=4", ""},
      {"CBANKS5=5", "\"CBANKS5\" line: the bank count code 5 is out of its range 0 to 4"},
      {"CBANKS5=-1", "\"CBANKS5\" line: the bank count code -1"},
      {"C51VA=65535", ""},
      {"C51VA=65536", "\"C51VA\" line: the interrupt vector address 65536 is out of its range 0 to 65535"},
      {"C51VA=-1", "\"C51VA\" line: the interrupt vector address -1"},
  };
  for (const Case& c : cases) {
    Spit(uv2, MinimalUv2(std::string(c.line) + "\r\n"));
    CWorkspaceTreeCore tree;
    CCommonPrjSettings s(kInc, kLib);
    std::string message;
    EXPECT_EQ(tree.ReadProjectFiles(uv2, s, message), *c.reason ? 0 : 1) << c.line << ": " << message;
    EXPECT_NE(message.find(c.reason), std::string::npos) << c.line << ": " << message;
  }
  // Read at the edges, the values are written back as they were read.
  Spit(uv2, MinimalUv2("Cpu (CLOCK(2147000000))\r\nCBANKS5=4\r\nC51VA=65535\r\n"));
  CWorkspaceTreeCore tree;
  CCommonPrjSettings s(kInc, kLib);
  std::string message;
  ASSERT_EQ(tree.ReadProjectFiles(uv2, s, message), 1) << message;
  // The clock is kept in whole megahertz, so 2147000000 Hz gives 2147. The bank code is a power: 2
  // shifted left by 4 gives the 32 banks expected next.
  EXPECT_EQ(s.target.xtalMHz, 2147u);
  EXPECT_EQ(s.target.banks, "32");
  EXPECT_EQ(s.c51.interruptVectorAddress, 0xFFFFu);
}

TEST_F(ProjectFiles, BadFilesAreRefusedWithAReason) {
  Spit(dir / "blinky.opt", "");
  std::string message;
  CWorkspaceTreeCore tree;
  CCommonPrjSettings s(kInc, kLib);
  // A folder can carry the project ending too, so the name alone does not decide whether the path
  // can be read.
  fs::create_directory(dir / "folder.uv2");
  EXPECT_EQ(tree.ReadProjectFiles((dir / "folder.uv2").string(), s, message), 0);
  EXPECT_NE(message.find("not a regular file"), std::string::npos) << message;
  EXPECT_EQ(tree.ReadProjectFiles((dir / "none.uv2").string(), s, message), 0);
  EXPECT_NE(message.find("No such file"), std::string::npos) << message;
  {
    // Writes 50 pieces of 1 MiB. The inner block closes the stream, so the whole 50 MiB are in the
    // file before the reader looks at its size.
    std::ofstream big(uv2, std::ios::binary);
    std::string chunk(1 << 20, 'x');
    for (int i = 0; i < 50; ++i) big << chunk;
  }
  EXPECT_EQ(tree.ReadProjectFiles(uv2, s, message), 0);
  EXPECT_NE(message.find("too large"), std::string::npos) << message;
  // Root may read a file whatever its mode bits say, so the refusal can be tested only as another
  // user.
  if (geteuid() != 0) {
    Spit(uv2, MinimalUv2(""));
    fs::permissions(uv2, fs::perms::none);
    EXPECT_EQ(tree.ReadProjectFiles(uv2, s, message), 0);
    EXPECT_NE(message.find("Permission denied"), std::string::npos) << message;
  }
}

TEST_F(ProjectFiles, ReadValues) {
  // The text mixes LF, CR and CR LF line ends, spaces around commas and before a key, and a short
  // OCM51 list. Such variations must be read, although the writer here produces none of them.
  Spit(uv2, MinimalUv2("Target (second)\nTarget (third)\nGroup (g)\rFile 1 , 9 ,<a b.c><a b.c>\r\n"
                       "Cpu (IRAM(0 - 0xFF) CLOCK(11059200) MODP2)\r\nCBANKS5=3\r\n"
                       "OCM51 { 0,0,128,0,0,255,159 }\r\n  C51MSC (INTVECTOR(0x8000) CODE)\r\n"
                       "AX51FL=5\r\nC51FL=0\r\nEnvBin (/srv/tools/)\r\nEnvInc (/srv/inc/)\r\nEnvReg (Atmel)\r\n"
                       "LX51FL=1\r\nLX51LFI (/srv/link.lin)\r\n"));
  Spit(dir / "blinky.opt", "OPTLX 132,60,4,<lst>\nOPTLT 1,0,1\r\nOPTXL 1,1,1,1,1,1,1,1,2\r\n");
  CWorkspaceTreeCore tree;
  CCommonPrjSettings s(kInc, kLib);
  s.listing.preprocessorListing = 7;  // OPTLT stops at its missing separator
  std::string message;
  ASSERT_EQ(tree.ReadProjectFiles(uv2, s, message), 1) << message;
  EXPECT_EQ(tree.table.targetName, "t");
  ASSERT_EQ(tree.table.entries.size(), 1u);
  // Type 9 is read as 6, the highest type used in these tests, whereas type 0 is refused. The
  // spaces around the numbers are dropped, but the one inside "a b.c" belongs to the path.
  EXPECT_EQ(tree.table.entries[0], (ProjectFileEntry{1, 6, "a b.c"}));
  // 11059200 Hz is cut down to 11 MHz, not rounded; the fraction is not kept.
  EXPECT_EQ(s.target.xtalMHz, 11u);
  EXPECT_EQ(s.target.banks, "16");
  // The bytes 0,128,0,0 give the start 0x8000. The last address 255,159 is 0x9FFF although its
  // upper two bytes are left out, and 0x9FFF - 0x8000 + 1 gives the size 0x2000. Areas that the
  // list does not reach come out as 0x0 in start and size.
  EXPECT_EQ(s.target.eprom1Start, "0x8000");
  EXPECT_EQ(s.target.eprom1Size, "0x2000");
  EXPECT_EQ(s.target.eprom2Size, "0x0");
  EXPECT_EQ(s.target.eprom3Start, "0x0");
  // The value runs to the last closing bracket of the line, so the inner pair of INTVECTOR(0x8000)
  // stays whole.
  EXPECT_EQ(s.c51.miscControls, "INTVECTOR(0x8000) CODE");
  EXPECT_EQ(s.a51.mplMacros, 1);
  EXPECT_EQ(s.a51.standardMacros, 1);
  EXPECT_EQ(s.a51.defineSfrNames, 1);
  EXPECT_EQ(s.listing.pageWidth, 132);
  EXPECT_EQ(s.listing.listingFolder, "lst");
  EXPECT_EQ(s.listing.cListing, 1);
  EXPECT_EQ(s.listing.preprocessorListing, 7);
  EXPECT_EQ(s.listing.asmMacros, 2);
  EXPECT_EQ(s.output.hexFormat, "HEX-80");
  // The tool folders and the linker input file are recorded, not applied.
  EXPECT_EQ(tree.consent.envBin, "/srv/tools/");
  EXPECT_EQ(tree.consent.answer, CProjectToolConsent::Answer::NotAsked);
  EXPECT_EQ(tree.consent.linkerInputFile, "/srv/link.lin");
  EXPECT_TRUE(tree.consent.useLinkerInputFile);
  // The register folder is stored relative to the include folder, so "Atmel" joined to /srv/inc/
  // gives the full path. The text names no library folder, and the one from kEnv is used instead.
  EXPECT_EQ(tree.consent.Folders(kEnv).m_strRegFiles, "/srv/inc/Atmel");
  EXPECT_EQ(tree.consent.Folders(kEnv).m_strLibs, kEnv.m_strLibs);
  EXPECT_TRUE(tree.foreign);
}

TEST_F(ProjectFiles, FoldersTheFileNamedAreWrittenBackUntilAccepted) {
  CWorkspaceTreeCore tree;
  CCommonPrjSettings s = NewProject(tree);
  // These folders differ from kEnv, so a later line shows which set was written. Missing
  // separators are added, and /srv/inc/Reg is shortened to Reg because it lies below the include
  // folder.
  Write(tree, s, EnvFolders{"/srv/bin", "/srv/inc/", "/srv/lib", "/srv/inc/Reg"});
  CWorkspaceTreeCore reader;
  CCommonPrjSettings r(kInc, kLib);
  std::string message;
  ASSERT_EQ(reader.ReadProjectFiles(uv2, r, message), 1) << message;
  // A file in the writer's own form does not count as foreign, even though it names other tool
  // folders.
  EXPECT_FALSE(reader.foreign);
  std::string text = Write(reader, r, kEnv);
  EXPECT_EQ(LineWith(text, "EnvBin"), "EnvBin (/srv/bin/)");
  EXPECT_EQ(LineWith(text, "EnvReg"), "EnvReg (Reg)");
  // Before this answer the folders of the file win over those passed to the save, so that saving
  // an unanswered project does not lose them. Once accepted, the folders passed in are written.
  reader.consent.answer = CProjectToolConsent::Answer::Accepted;
  text = Write(reader, r, kEnv);
  EXPECT_EQ(LineWith(text, "EnvBin"), "EnvBin (C:\\Keil\\C51\\BIN\\)");
}

// Every field the files carry, away from its default.
CCommonPrjSettings EveryField() {
  CCommonPrjSettings s(kInc, kLib);
  TargetOptions& t = s.target;
  t.xtalMHz = 24;
  t.memoryModel = 2;
  t.codeRomSize = 1;
  t.operatingSystem = 1;
  t.useOnChipRom = t.useMultipleDptr = t.useOnChipXram = t.codeBanking = 1;
  t.banks = "32";
  t.bankAreaStart = "0x8000";
  t.bankAreaEnd = "0xffff";
  t.eprom1Start = "0x1000", t.eprom1Size = "0x800", t.eprom2Start = "0x2000", t.eprom2Size = "0x10";
  t.eprom3Start = "0x3000", t.eprom3Size = "0x1";
  t.xram1Start = "0x100", t.xram1Size = "0x100", t.xram2Start = "0x0", t.xram2Size = "0x0";
  t.xram3Start = "0xf000", t.xram3Size = "0x1000";
  OutputOptions& o = s.output;
  o.executableName = "out name";
  o.createLibrary = 1;
  o.hexFormat = "HEX-80";
  o.debugInfo = 0;
  o.browseInfo = 1;
  o.createHex = 1;
  o.objectFolder = "/build/obj dir";
  ListingOptions& l = s.listing;
  // Pointers to the flags, so that one loop turns them all on.
  int* flags[] = {&l.asmListing, &l.cListing, &l.linkerListing, &l.linkMemoryMap, &l.linkPublicSymbols,
                  &l.linkLocalSymbols, &l.linkLineNumbers, &l.linkCommentRecords, &l.linkCrossReference,
                  &l.linkGeneratedSymbols, &l.linkLibrarySymbols, &l.asmConditional, &l.asmSymbols,
                  &l.asmCrossReference, &l.cAssemblyCode, &l.cConditional, &l.cSymbols, &l.cIncludeFiles,
                  &l.preprocessorListing};
  for (int* f : flags) *f = 1;
  l.pageLength = 70, l.pageWidth = 132, l.asmMacros = 2, l.asmTabSpace = 4;
  l.listingFolder = "/build/lst";
  C51Options& c = s.c51;
  c.define = "A=1 B", c.undefine = "C", c.optimizeLevel = 9, c.optimizeEmphasis = 0, c.warningLevel = 1;
  c.globalRegisterColoring = c.noAbsoluteRegisters = c.keepVariableOrder = 1;
  c.ansiIntegerPromotion = 0, c.interruptVectors = 0;
  c.interruptVectorAddress = 0x8000, c.floatFuzzy = 5;
  c.includePaths = "/inc one;/inc(2)", c.miscControls = "INTVECTOR(0x8000) CODE";
  A51Options& a = s.a51;
  a.standardMacros = 0, a.mplMacros = 1, a.defineSfrNames = 0;
  a.setSymbols = "X Y", a.resetSymbols = "Z", a.includePaths = "/ainc", a.miscControls = "NOLIST";
  BL51LocOptions& b = s.bl51Locate;
  b.codeRange = "0-0x7FFF", b.xdataRange = "0x100", b.useTargetLayout = 1, b.codeSegments = "?PR?MAIN";
  b.precedeSegments = "?DT", b.xdataSegments = "?XD", b.bitSegments = "?BI", b.dataSegments = "?DA";
  b.idataSegments = "?ID", b.stackSegments = "?STACK", b.pdataBase = "0x10", b.bitBase = "0x20";
  b.dataBase = "0x30", b.idataBase = "0x80";
  BL51MiscOptions& m = s.bl51Misc;
  m.disableWarnings = "1,2", m.useControlFile = 1, m.overlay = "main ! f", m.miscControls = "RS(256)";
  m.controlFile = "/prj/link.lin";
  s.toolSet = 1;
  // These fields have no line in the two text files and travel in the .sdcc image.
  s.sdccDefine = "SDCC_X", s.sdccModel = 1, s.sdccCodeLoc = "0x2000", s.sdccOptLabels = 1;
  s.includeDirs = kInc + ";/sdcc/inc";
  return s;
}

// Compares two settings records page by page. It works on copies in which controlString is
// emptied, so that this text takes no part in the comparison. The sdcc fields are not covered, and
// callers compare those they need themselves.
void ExpectSameRecords(const CCommonPrjSettings& a, const CCommonPrjSettings& b) {
  EXPECT_EQ(a.target, b.target);
  EXPECT_EQ(a.output, b.output);
  EXPECT_EQ(a.listing, b.listing);
  C51Options ca = a.c51, cb = b.c51;
  ca.controlString = cb.controlString = "";
  EXPECT_EQ(ca, cb);
  A51Options aa = a.a51, ab = b.a51;
  aa.controlString = ab.controlString = "";
  EXPECT_EQ(aa, ab);
  BL51LocOptions la = a.bl51Locate, lb = b.bl51Locate;
  la.controlString = lb.controlString = "";
  EXPECT_EQ(la, lb);
  BL51MiscOptions ma = a.bl51Misc, mb = b.bl51Misc;
  ma.controlString = mb.controlString = "";
  EXPECT_EQ(ma, mb);
}

TEST_F(ProjectFiles, GoldenFilesAreWrittenAndReadBackByteForByte) {
  // The build must define the macro as the root of the source tree, because the golden files are
  // read from there and not from the working directory.
  const fs::path golden = fs::path(NORVANE_SOURCE_DIR) / "ide/project/tests/golden";
  struct Case {
    const char* name;
    bool every;
  } cases[] = {{"new", false}, {"every", true}};
  for (const Case& c : cases) {
    CWorkspaceTreeCore tree;
    CCommonPrjSettings s = NewProject(tree);
    if (c.every) {
      s = EveryField();
      tree.table.targetName = "every (one)";
      // Names and paths that a fixed buffer or a simple search for an end mark would spoil: a long
      // group name, and a path with a non-ASCII letter, a space, ")" and "<".
      tree.table.groups.push_back("A group name longer than thirty-one characters");
      tree.table.entries.push_back({3, 6, "/prj/ü dir/a)b<c.h"});
    } else {
      tree.table.groups.clear();
      tree.table.entries.clear();
    }
    // Write uses the fixture's uv2, so changing it names the whole set after the case.
    uv2 = (dir / (std::string(c.name) + ".uv2")).string();
    Write(tree, s);
    for (const char* ext : {".uv2", ".opt", ".sdcc"}) {
      fs::path mine = dir / (std::string(c.name) + ext), theirs = golden / (std::string(c.name) + ext);
      // With the variable set, the golden file is replaced by the new output before the
      // comparison, which then compares equal bytes. Such a run only records the output, and the
      // changes to the golden files have to be read by a person.
      if (getenv("NORVANE_UPDATE_GOLDEN")) fs::copy_file(mine, theirs, fs::copy_options::overwrite_existing);
      EXPECT_EQ(Slurp(mine), Slurp(theirs)) << theirs;
    }
    // Read the golden pair and write it again: the same bytes.
    for (const char* ext : {".uv2", ".opt", ".sdcc"})
      fs::copy_file(golden / (std::string(c.name) + ext), dir / (std::string("again") + ext));
    CWorkspaceTreeCore reader;
    CCommonPrjSettings r(kInc, kLib);
    std::string message;
    // The set is read under another name, so the bytes written again must not depend on the name
    // of the project file.
    uv2 = (dir / "again.uv2").string();
    ASSERT_EQ(reader.ReadProjectFiles(uv2, r, message), 1) << message;
    EXPECT_FALSE(reader.foreign) << c.name;
    EXPECT_EQ(reader.table, tree.table);
    if (c.every) ExpectSameRecords(r, s);
    EXPECT_EQ(r.toolSet, s.toolSet);
    EXPECT_EQ(r.sdccDefine, s.sdccDefine);
    EXPECT_EQ(r.includeDirs, s.includeDirs);
    // The folders passed here must not appear in the result. The reader has not accepted the
    // folders of the file, so the save repeats those and the bytes stay the same.
    Write(reader, r, EnvFolders{"/elsewhere", "/elsewhere", "/elsewhere", "/elsewhere"});
    for (const char* ext : {".uv2", ".opt", ".sdcc"})
      EXPECT_EQ(Slurp(dir / (std::string("again") + ext)), Slurp(golden / (std::string(c.name) + ext)))
          << c.name << ext;
    // copy_file without the overwrite option fails when its target exists, so the copies must be
    // gone before the next case.
    for (const char* ext : {".uv2", ".opt", ".sdcc"}) fs::remove(dir / (std::string("again") + ext));
  }
}

TEST_F(ProjectFiles, RandomSettingsRoundTrip) {
  // The fixed seed gives the same numbers on each run, so that a failing round can be run again.
  std::mt19937 rng(102);
  auto pick = [&](int n) { return static_cast<int>(rng() % n); };
  // Gives lower-case digits without leading zeros. Addresses are compared as strings after the
  // read, so a value in another form would differ even if the number were the same.
  auto hex = [&](unsigned max) {
    char b[16];
    std::snprintf(b, sizeof b, "0x%x", static_cast<unsigned>(rng() % max));
    return std::string(b);
  };
  // Texts that are hard to delimit: unbalanced and balanced brackets, angle brackets, a byte that
  // is not valid UTF-8, a trailing backslash and semicolons. The empty one checks that a setting
  // can be saved as nothing.
  const char* texts[] = {"", "a b", "x)y", "(p)", "<q>", "ü\xff", "C:\\k\\", "a;b;c"};
  auto text = [&] { return std::string(texts[pick(8)]) + (pick(2) ? std::to_string(rng()) : ""); };
  for (int round = 0; round < 40; ++round) {
    CWorkspaceTreeCore tree;
    CCommonPrjSettings s = NewProject(tree);
    TargetOptions& t = s.target;
    t.xtalMHz = 1 + pick(40), t.memoryModel = pick(3), t.codeRomSize = pick(3), t.operatingSystem = pick(3);
    t.useOnChipRom = pick(2), t.useMultipleDptr = pick(2), t.useOnChipXram = pick(2), t.codeBanking = pick(2);
    // The shift gives 2, 4, 8, 16 or 32, the bank counts that the codes 0 to 4 stand for.
    t.banks = std::to_string(2 << pick(5));
    t.bankAreaStart = hex(0x10000), t.bankAreaEnd = hex(0x10000);
    std::string* starts[] = {&t.eprom1Start, &t.eprom2Start, &t.eprom3Start, &t.xram1Start, &t.xram2Start, &t.xram3Start};
    std::string* sizes[] = {&t.eprom1Size, &t.eprom2Size, &t.eprom3Size, &t.xram1Size, &t.xram2Size, &t.xram3Size};
    for (int i = 0; i < 6; ++i) {
      // About one area in three gets size 0. Its start must then be "0x0", since an empty area is
      // written as zeros and any other start would not come back. Start and size are at most
      // 0x7FFF, so the last address is at most 0xFFFD and fits in 16 bits.
      unsigned start = 1 + rng() % 0x7FFF, size = pick(3) ? 1 + rng() % 0x7FFF : 0;
      *starts[i] = size ? "0x" + [&] { char b[16]; std::snprintf(b, sizeof b, "%x", start); return std::string(b); }() : "0x0";
      char b[16];
      std::snprintf(b, sizeof b, "0x%x", size);
      *sizes[i] = b;
    }
    OutputOptions& o = s.output;
    o.executableName = text(), o.createLibrary = pick(2), o.debugInfo = pick(2), o.browseInfo = pick(2);
    o.createHex = pick(2), o.objectFolder = pick(2) ? ".\\" : "/o" + text();
    ListingOptions& l = s.listing;
    for (int* f : {&l.asmListing, &l.cListing, &l.linkerListing, &l.linkMemoryMap, &l.linkPublicSymbols,
                   &l.linkLocalSymbols, &l.linkLineNumbers, &l.linkCommentRecords, &l.linkCrossReference,
                   &l.linkGeneratedSymbols, &l.linkLibrarySymbols, &l.asmConditional, &l.asmSymbols,
                   &l.asmCrossReference, &l.cAssemblyCode, &l.cConditional, &l.cSymbols, &l.cIncludeFiles,
                   &l.preprocessorListing})
      *f = pick(2);
    // Within the Listing page's ranges: the reader refuses numbers the page cannot give.
    l.pageLength = 18 + pick(200), l.pageWidth = 72 + pick(61), l.asmMacros = pick(3), l.asmTabSpace = 1 + pick(16);
    l.listingFolder = pick(2) ? ".\\" : "/l" + text();
    C51Options& c = s.c51;
    c.define = text(), c.undefine = text(), c.includePaths = text(), c.miscControls = text();
    // The emphasis stays at 0 or 1 and the fuzzy value below 8, because saving would correct
    // larger ones. As the correction changes s itself, the comparison could not tell it from a
    // true round trip.
    c.optimizeLevel = pick(10), c.optimizeEmphasis = pick(2), c.warningLevel = pick(4);
    c.globalRegisterColoring = pick(2), c.noAbsoluteRegisters = pick(2), c.keepVariableOrder = pick(2);
    c.ansiIntegerPromotion = pick(2), c.interruptVectors = pick(2), c.interruptVectorAddress = rng() % 0x10000;
    c.floatFuzzy = pick(8);
    A51Options& a = s.a51;
    a.standardMacros = pick(2), a.mplMacros = pick(2), a.defineSfrNames = pick(2);
    a.setSymbols = text(), a.resetSymbols = text(), a.includePaths = text(), a.miscControls = text();
    BL51LocOptions& b = s.bl51Locate;
    b.useTargetLayout = pick(2);
    for (std::string* f : {&b.codeRange, &b.xdataRange, &b.codeSegments, &b.precedeSegments, &b.xdataSegments,
                           &b.bitSegments, &b.dataSegments, &b.idataSegments, &b.stackSegments, &b.pdataBase,
                           &b.bitBase, &b.dataBase, &b.idataBase})
      *f = text();
    BL51MiscOptions& m = s.bl51Misc;
    m.useControlFile = pick(2), m.disableWarnings = text(), m.overlay = text(), m.miscControls = text();
    m.controlFile = text();
    s.toolSet = pick(2), s.sdccModel = pick(2), s.sdccDefine = text(), s.sdccHidePedantic = pick(2);
    // The location is compared as a string, so it is brought into the form with four upper-case
    // digits. For example, 0xab is padded to 0x00ab, loses its prefix, becomes 00AB and gets the
    // prefix back as 0x00AB. The prefix is taken off first so that its x stays lower-case.
    s.sdccXramLoc = hex(0x10000);
    while (s.sdccXramLoc.size() < 6) s.sdccXramLoc.insert(2, "0");
    for (char& ch : s.sdccXramLoc.replace(0, 2, "")) ch = static_cast<char>(toupper(ch));
    s.sdccXramLoc = "0x" + s.sdccXramLoc;
    tree.table.targetName = text();
    tree.table.groups = {text(), "g2"};
    // The path on a "File" line ends at the first ">", and a save refuses a path that contains
    // one. The character is therefore replaced, while the "<" of the same text stays.
    auto path = [&] {
      std::string p = text();
      for (char& ch : p)
        if (ch == '>') ch = '_';
      return p;
    };
    // Types run from 1 to 6 only: 0 would be refused, and a larger type would come back as 6.
    tree.table.entries = {{1, 1 + pick(6), "/p/" + path() + ".c"}, {2, 1 + pick(6), path()}};
    Write(tree, s);
    CWorkspaceTreeCore reader;
    CCommonPrjSettings r(kInc, kLib);
    std::string message;
    ASSERT_EQ(reader.ReadProjectFiles(uv2, r, message), 1) << message;
    EXPECT_EQ(reader.table, tree.table) << round;
    ExpectSameRecords(r, s);
    EXPECT_EQ(r.toolSet, s.toolSet);
    EXPECT_EQ(r.sdccDefine, s.sdccDefine);
    EXPECT_EQ(r.sdccXramLoc, s.sdccXramLoc);
    EXPECT_FALSE(reader.foreign) << round;
  }
}

TEST_F(ProjectFiles, UVisionFileReadsAndIsKeptAsideOnSave) {
  CWorkspaceTreeCore tree;
  CCommonPrjSettings s = NewProject(tree);
  Write(tree, s);
  std::string text = Slurp(uv2);
  // The writer never produces a Device line, so this one marks the file as foreign. The leading
  // space also checks that such an indented line does not stop the read.
  text.insert(text.find("Cpu ("), " Device (AT89C51)\r\n");
  Spit(uv2, text);
  const std::string opt = Slurp(dir / "blinky.opt");
  CWorkspaceTreeCore reader;
  CCommonPrjSettings r(kInc, kLib);
  std::string message;
  ASSERT_EQ(reader.ReadProjectFiles(uv2, r, message), 1) << message;
  EXPECT_TRUE(reader.foreign);
  ASSERT_EQ(reader.WriteProjectFiles(uv2, r, kEnv, message), 1) << message;
  // The save succeeds and still fills the message, to tell where the old file was kept. The return
  // value, not an empty message, is the sign of success.
  EXPECT_NE(message.find("blinky.uv2.bak"), std::string::npos) << message;
  EXPECT_EQ(Slurp(dir / "blinky.uv2.bak"), text);
  EXPECT_EQ(Slurp(dir / "blinky.opt.bak"), opt);
  // Lines that the reader does not know are not carried over. The .bak copy is the only place
  // where they survive.
  EXPECT_EQ(Slurp(uv2).find("Device"), std::string::npos);
  // Only the first save copies.
  Spit(dir / "blinky.uv2.bak", "first");
  // After the first save the file has the writer's own form. A second copy would put that form
  // over the original, so the marker text "first" must remain.
  ASSERT_EQ(reader.WriteProjectFiles(uv2, r, kEnv, message), 1);
  EXPECT_EQ(message, "");
  EXPECT_EQ(Slurp(dir / "blinky.uv2.bak"), "first");
}

TEST_F(ProjectFiles, SdccFileDefaultsWhenMissingOrDamaged) {
  CWorkspaceTreeCore tree;
  CCommonPrjSettings s = NewProject(tree);
  s.toolSet = 1;
  s.sdccDefine = "D";
  Write(tree, s);
  const std::string image = Slurp(dir / "blinky.sdcc");
  // The image with one 32-bit value (entry: its place among the 20) replaced.
  auto withValue = [&](int entry, std::uint32_t value) {
    std::string bytes = image;
    for (int b = 0; b < 4; ++b) bytes[8 + entry * 4 + b] = static_cast<char>(value >> (8 * b));
    return bytes;
  };
  struct Case {
    const char* what;
    std::optional<std::string> bytes;
    // Whether the read must give a message. The read returns 1 in either case, because the .uv2
    // and .opt are enough to open the project; a missing image gives no message, a damaged one
    // does.
    bool reason;
    const char* named = "";  // the field the reason names
  } cases[] = {{"good", image, false},
               {"missing", std::nullopt, false},
               {"short", image.substr(0, 50), true},
               {"long", image + "x", true},
               {"bad length", image.substr(0, 88) + "\xff\xff\xff\xff\xff\xff\x7f", true},
               // Numbers out of their fields' ranges never reach the tools.
               {"IRAM limit", withValue(16, 0x80000080u), true, "the IRAM limit 2147483776 is out of its range 0 to 9999"},
               {"IDATA location", withValue(12, 10000), true, "the IDATA location 10000 is out of its range 0 to 9999"},
               {"code size", withValue(15, 1000000), true, "the CODE limit 1000000 is out of its range 0 to 999999"},
               {"tool set", withValue(4, 7), true, "the tool set 7 is out of its range 0 to 1"},
               {"negative model", withValue(2, 0xFFFFFFFFu), true, "the memory model 4294967295 is out of its range"}};
  for (const Case& c : cases) {
    fs::remove(dir / "blinky.sdcc");
    if (c.bytes) Spit(dir / "blinky.sdcc", *c.bytes);
    CWorkspaceTreeCore reader;
    CCommonPrjSettings r(kInc, kLib);
    // Values left from an earlier project. They must be reset to the defaults when the image
    // cannot be used, or the new project would take them over.
    r.sdccDefine = "old";
    r.toolSet = 1;
    std::string message;
    ASSERT_EQ(reader.ReadProjectFiles(uv2, r, message), 1) << c.what;
    EXPECT_EQ(!message.empty(), c.reason) << c.what << ": " << message;
    EXPECT_NE(message.find(c.named), std::string::npos) << c.what << ": " << message;
    bool good = std::string(c.what) == "good";
    EXPECT_EQ(r.toolSet, good ? 1 : 0) << c.what;
    EXPECT_EQ(r.sdccDefine, good ? "D" : "") << c.what;
    // The settings from the .uv2 stay as read, whatever happens to the .sdcc.
    EXPECT_EQ(r.c51.optimizeLevel, 8) << c.what;
  }
  CCommonPrjSettings fresh(kInc, kLib);
  tree.SetNewProjectDefaults("x", fresh, false);
  EXPECT_EQ(fresh.toolSet, 1);
  tree.SetNewProjectDefaults("x", fresh, true);
  EXPECT_EQ(fresh.toolSet, 0);
}

TEST_F(ProjectFiles, FailedSavesLeaveTheOldFiles) {
  CWorkspaceTreeCore tree;
  CCommonPrjSettings s = NewProject(tree);
  Write(tree, s);
  const char* exts[] = {".uv2", ".opt", ".sdcc"};
  std::string before[3];
  for (int i = 0; i < 3; ++i) before[i] = Slurp(dir / (std::string("blinky") + exts[i]));
  // Compares the three files with their bytes from before the failed save and looks for temporary
  // files left in the folder. It lists the folder, so the folder must be readable when it is
  // called.
  auto unchanged = [&](const char* what) {
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Slurp(dir / (std::string("blinky") + exts[i])), before[i]) << what << exts[i];
    for (const auto& e : fs::directory_iterator(dir))
      EXPECT_EQ(e.path().string().find(".tmp"), std::string::npos) << what << " left " << e.path();
  };
  // Makes the .uv2 longer than the limit of 2000 bytes set below.
  s.c51.define = std::string(4000, 'D');
  // A file size limit in a child: the .uv2 no longer fits.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The default action of this signal ends the process. When it is ignored, the write fails with
    // the error "File too large", which the save must report.
    signal(SIGXFSZ, SIG_IGN);
    rlimit lim{2000, 2000};
    setrlimit(RLIMIT_FSIZE, &lim);
    std::string message;
    int ok = tree.WriteProjectFiles(uv2, s, kEnv, message);
    // Leaves at once, without running the exit handlers or destructors inherited from the test
    // program. The exit code is the only result that reaches the parent, so both conditions are
    // folded into it.
    _exit(ok == 0 && message.find("File too large") != std::string::npos ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  unchanged("file size limit");
  // A folder where the .opt should be replaced.
  fs::rename(dir / "blinky.opt", dir / "saved.opt");
  // A folder cannot be replaced by a file, so the save must give up. The real .opt waits under
  // another name and is put back before the comparison.
  fs::create_directory(dir / "blinky.opt");
  std::string message;
  EXPECT_EQ(tree.WriteProjectFiles(uv2, s, kEnv, message), 0);
  EXPECT_NE(message.find("not a regular file"), std::string::npos) << message;
  fs::remove(dir / "blinky.opt");
  fs::rename(dir / "saved.opt", dir / "blinky.opt");
  unchanged("folder in the way");
  // A path that a "File" line cannot hold.
  tree.table.entries.push_back({1, 1, "a>b.c"});
  EXPECT_EQ(tree.WriteProjectFiles(uv2, s, kEnv, message), 0);
  unchanged("path with >");
  tree.table.entries.pop_back();
  if (geteuid() != 0) {
    // Without write permission on the folder no new file can be made in it, although the old files
    // can still be read. Root is not held by this, hence the check before.
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(tree.WriteProjectFiles(uv2, s, kEnv, message), 0);
    EXPECT_NE(message.find("Permission denied"), std::string::npos) << message;
    fs::permissions(dir, fs::perms::owner_all);
    unchanged("read-only folder");
  }
  // The mode of the old file is kept.
  fs::permissions(uv2, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_EQ(tree.WriteProjectFiles(uv2, s, kEnv, message), 1) << message;
  EXPECT_EQ(fs::status(uv2).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// A rename that fails after others were done (the .uv2, renamed last, is
// immutable) puts the renamed files back: the set stays the old one, .bak
// files of a foreign project included.
TEST_F(ProjectFiles, ASaveThatFailsAtItsLastRenameLeavesTheWholeOldSet) {
  Spit(uv2, MinimalUv2("Group (g)\r\nFile 1,1,<.\\a.c><a.c>\r\n"));  // foreign: lines the writer would add
  Spit(dir / "blinky.opt", "");
  Spit(dir / "blinky.sdcc", "old image");
  // An older copy that the save would replace. It must come back as well when the save fails.
  Spit(dir / "blinky.uv2.bak", "old uv2 copy");
  CWorkspaceTreeCore tree;
  CCommonPrjSettings s(kInc, kLib);
  std::string message;
  ASSERT_EQ(tree.ReadProjectFiles(uv2, s, message), 1) << message;
  ASSERT_TRUE(tree.foreign);
  std::map<std::string, std::string> before;
  // Maps file names to contents, so that comparing two maps finds changed files as well as missing
  // and additional ones.
  for (const auto& e : fs::directory_iterator(dir)) before[e.path().filename().string()] = Slurp(e.path());
  // Setting the attribute needs privileges and a file system that knows it. The word "done"
  // appears only if the command succeeded, and the test is skipped otherwise.
  if (test::RunCommand("chattr +i '" + uv2 + "' 2>&1 && echo done").find("done") == std::string::npos)
    GTEST_SKIP() << "chattr +i is not allowed here";
  const int saved = tree.WriteProjectFiles(uv2, s, kEnv, message);
  // The attribute comes off before the checks, since the fixture could not delete an immutable
  // file.
  test::RunCommand("chattr -i '" + uv2 + "'");
  EXPECT_EQ(saved, 0);
  EXPECT_NE(message.find(uv2 + ": Operation not permitted"), std::string::npos) << message;
  std::map<std::string, std::string> after;
  for (const auto& e : fs::directory_iterator(dir)) after[e.path().filename().string()] = Slurp(e.path());
  EXPECT_EQ(after, before);
  // The mark must outlive a failed save, so that the next attempt still keeps the original aside.
  EXPECT_TRUE(tree.foreign);
}

// A project file that is a symbolic link stays one: the file it names is replaced.
TEST_F(ProjectFiles, SavingFollowsSymbolicLinks) {
  CWorkspaceTreeCore tree;
  CCommonPrjSettings s = NewProject(tree);
  fs::create_directories(dir / "real");
  Spit(dir / "real/blinky.uv2", "");
  // A relative link is resolved from the folder that holds it, not from the working directory. The
  // .opt link below is absolute and points to a file that the save has yet to create, so both
  // forms are covered.
  fs::create_symlink("real/blinky.uv2", uv2);
  fs::create_symlink(dir / "real/blinky.opt", dir / "blinky.opt");  // not made yet
  Write(tree, s);
  EXPECT_TRUE(fs::is_symlink(uv2));
  EXPECT_TRUE(fs::is_symlink(dir / "blinky.opt"));
  EXPECT_NE(Slurp(dir / "real/blinky.uv2").find("Target (blinky)"), std::string::npos);
  EXPECT_NE(Slurp(dir / "real/blinky.opt").find("EndOpt"), std::string::npos);
  // No link was made for this file, so the save creates a plain one beside the links.
  EXPECT_FALSE(fs::is_symlink(dir / "blinky.sdcc"));
}

// sed and grep find the same paths and values in written projects as the reader.
TEST_F(ProjectFiles, SedAndGrepAgreeWithTheReader) {
  // None of the paths contains ">", which could not be saved. They cover spaces, brackets, "<", a
  // byte that is not valid UTF-8 and backslashes.
  const char* paths[] = {"a b/c d.c", "x)y.c", "p<q.a51", "\xc3\xbc\xff/n.c", "C:\\Keil\\x.lib", "(.)"};
  for (int round = 0; round < 6; ++round) {
    CWorkspaceTreeCore tree;
    CCommonPrjSettings s = NewProject(tree);
    tree.table.entries.clear();
    // Round 0 has one entry and round 5 has six, with types from 1 up to 6. The index wraps
    // around, so each round starts at another path.
    for (int i = 0; i <= round; ++i) tree.table.entries.push_back({1, 1 + i, paths[(round + i) % 6]});
    s.c51.miscControls = paths[round];
    // The extra bracket makes the value end in ")" itself, so a reader that stopped at the first
    // one would cut it short.
    s.bl51Misc.controlFile = std::string(paths[(round + 1) % 6]) + ")";
    Write(tree, s);
    CWorkspaceTreeCore reader;
    CCommonPrjSettings r(kInc, kLib);
    std::string message;
    ASSERT_EQ(reader.ReadProjectFiles(uv2, r, message), 1) << message;
    // The C locale treats the text as single bytes, so the invalid UTF-8 byte matches too. The
    // pattern takes all up to the first ">", the same rule the reader must follow, and tr drops
    // the CR of the line ends.
    std::string sed = test::RunCommand("LC_ALL=C sed -n 's/^File [0-9]*,[0-9]*,<\\([^>]*\\)>.*/\\1/p' '" + uv2 + "' | tr -d '\\r'");
    std::string expected;
    for (const ProjectFileEntry& e : reader.table.entries) expected += e.path + "\n";
    EXPECT_EQ(sed, expected);
    struct Key {
      const char* key;
      std::string value;
    } keys[] = {{"C51MSC", r.c51.miscControls}, {"LX51LFI", r.bl51Misc.controlFile},
                {"OutName", r.output.executableName}};
    for (const Key& k : keys) {
      // The -a option keeps grep from treating the file as binary because of its odd bytes. If a
      // key stood on two lines, both would be in the output and the comparison would fail.
      std::string line = test::RunCommand(std::string("LC_ALL=C grep -a '^ *") + k.key + " (' '" + uv2 + "' | tr -d '\\r'");
      EXPECT_EQ(line, std::string(k.key) + " (" + k.value + ")\n");
    }
  }
}

}  // namespace
}  // namespace ide

namespace ide {
namespace {

TEST(ProjectTexts, FirstTargetLineNamesTheTargetEvenWhenEmpty) {
  CWorkspaceTreeCore tree;
  CCommonPrjSettings s;
  std::string message;
  // Reads from texts in memory, with no .sdcc image and "/p" as the folder. The empty name counts
  // as given; a reader that took an empty name for "not set yet" would wrongly end up with
  // "second".
  ASSERT_EQ(tree.ReadProjectTexts("Target ()\r\nTarget (second)\r\n", "", std::nullopt, "/p", s, message), 1);
  EXPECT_EQ(tree.table.targetName, "");
  EXPECT_TRUE(tree.foreign);
}

}  // namespace
}  // namespace ide
