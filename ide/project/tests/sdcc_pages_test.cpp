/*
 * Tests the settings pages for SDCC, first as plain models and then against the real tools. A
 * sheet fills a page from the project's settings when the page is activated, the test edits the
 * page's fields, and only an accepted OK writes them back. On the way the compiler and linker
 * pages turn their fields into a command line, which leaves out what equals the defaults. The
 * closing test hands those lines to sdcc through a shell and reads the addresses back from the HEX
 * and map files it writes.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "ide/project/SettingsPages.h"
#include "ide/project/tests/TestHelpers.h"

namespace ide {
namespace {

// The project and the output share the name blink, so the default linker line needs no -o. The
// aliases further down give each group of tests its own suite name over this one fixture.
struct SdccFixture : ::testing::Test {
  CPrjInfo project;
  CScriptedPrompt prompt;
  SdccFixture() {
    project.SetProjectFolder("/work/blink");
    project.SetProjectPath("/work/blink/blink.uv2");
    project.SetProjectFileName("blink", "uv2");
    project.settings.toolSet = 1;
    project.settings.sdccOutputName = "blink";
    project.settings.sdccOutputFormat = 0;
  }
  // Refers to the live settings, so a test can see that an edit on a page has not reached them
  // before OK.
  CCommonPrjSettings& S() { return project.settings; }
};

using CompilerPage = SdccFixture;

TEST_F(CompilerPage, CommandLineFollowsTheBoxes) {
  // Each expected line begins with a blank because it is appended straight to the fixed part of an
  // sdcc command.
  struct Case {
    int model, debug, autoStack, noOverlay;
    const char* line;
  } cases[] = {{0, 0, 0, 0, ""},
               {1, 1, 0, 0, " --debug --model-large"},
               {0, 1, 0, 0, " --debug"},
               {1, 1, 1, 1, " --debug --stack-auto --nooverlay --model-large"},
               {0, 0, 1, 1, " --stack-auto --nooverlay"}};
  for (const Case& c : cases) {
    CCompilerSettings page;
    page.model = c.model;
    page.debug = c.debug;
    page.autoStack = c.autoStack;
    page.noOverlay = c.noOverlay;
    page.BuildCommandLine();
    EXPECT_EQ(page.commandLine, c.line);
  }
  S().sdccModel = 1;
  S().sdccDebug = 1;
  CProjectSheetModel sheet(project);
  // Activating the page copies the settings into it and builds the line, so the text is there
  // without a call to BuildCommandLine.
  sheet.Activate(CProjectSheetModel::kCompiler);
  EXPECT_EQ(sheet.compiler.commandLine, " --debug --model-large");
  sheet.compiler.model = 0;
  sheet.compiler.autoStack = 1;
  // The page was changed, but the settings keep the old model until OK.
  EXPECT_EQ(S().sdccModel, 1);
  ASSERT_TRUE(sheet.OnOK(prompt));
  EXPECT_EQ(S().sdccModel, 0);
  EXPECT_EQ(S().sdccAutoStack, 1);
}

using LinkerPage = SdccFixture;

TEST_F(LinkerPage, DefaultsGiveAnEmptyLineAndOmfGivesDebug) {
  CProjectSheetModel sheet(project);
  sheet.Activate(CProjectSheetModel::kLinker);
  EXPECT_EQ(sheet.linker.commandLine, "");
  sheet.linker.outputFormat = 1;
  EXPECT_TRUE(sheet.linker.BuildCommandLine(prompt));
  EXPECT_EQ(sheet.linker.commandLine, " --debug");
  // Only a name that differs from the project's adds -o, and case is ignored in that comparison.
  sheet.linker.outputName = "BLINK";  // the same name without regard to case
  EXPECT_TRUE(sheet.linker.BuildCommandLine(prompt));
  EXPECT_EQ(sheet.linker.commandLine, " --debug");
  sheet.linker.outputName = "other";
  EXPECT_TRUE(sheet.linker.BuildCommandLine(prompt));
  EXPECT_EQ(sheet.linker.commandLine, " --debug -o other");
  EXPECT_TRUE(prompt.Records().empty());
}

TEST_F(LinkerPage, ValuesAreWrittenInUpperCaseWhenTheyDiffer) {
  // Values are compared as numbers, so each spelling of zero equals the default and gives an empty
  // line. Text that differs keeps its base and only changes to upper case.
  struct Case {
    const char* codeLoc;
    const char* line;
  } cases[] = {{"8192", " --code-loc 8192"}, {"0x2000", " --code-loc 0X2000"},
               {"0x0", ""},                  {"0", ""},
               {"0X0000", ""},               {"00000", ""}};
  for (const Case& c : cases) {
    CLinkerSettings page;
    page.Default();
    page.codeLoc = c.codeLoc;
    EXPECT_TRUE(page.BuildCommandLine(prompt)) << c.codeLoc;
    EXPECT_EQ(page.commandLine, c.line) << c.codeLoc;
  }
  // 0x100 is 256 against 255 and differs; 255 and 0xFF are one number in two spellings.
  EXPECT_TRUE(CLinkerSettings::DiffersFrom("0x100", "0xFF"));
  EXPECT_FALSE(CLinkerSettings::DiffersFrom("255", "0xFF"));
  EXPECT_FALSE(CLinkerSettings::DiffersFrom("128", "0x80"));
}

TEST_F(LinkerPage, AnInvalidValueLosesItsLastCharacterAndTakesTheFocus) {
  struct Case {
    // A pointer to member lets one loop type into a different field for each case.
    std::string CLinkerSettings::*field;
    const char* typed;
    const char* message;
    int focus;
    const char* after;
  } cases[] = {
      {&CLinkerSettings::dataLoc, "0x8G", "start address value is wrong!", 2390, "0x8"},
      {&CLinkerSettings::xramSize, "12Z", "XRam size value is wrong!", 2399, "12"},
      {&CLinkerSettings::codeLoc, "", "start address value is wrong!", 2389, ""},
      {&CLinkerSettings::idataLoc, "0x9H", "start address value is wrong!", 2391, "0x9"},
      {&CLinkerSettings::xramLoc, "x1", "start address value is wrong!", 2393, "x"},
      {&CLinkerSettings::stackLoc, "-1", "start address value is wrong!", 2392, "-"},
      {&CLinkerSettings::codeSize, "0x1 ", "Code size value is wrong!", 2379, "0x1"},
      {&CLinkerSettings::iramSize, "%s", "IRam size value is wrong!", 2398, "%"},
  };
  for (const Case& c : cases) {
    prompt.Clear();
    CLinkerSettings page;
    page.Default();
    page.projectStem = page.outputName = "blink";
    // A valid value first puts text into the line, so that the check after the failed call can
    // tell a line left alone from one emptied.
    page.codeSize = "0x4000";
    EXPECT_TRUE(page.BuildCommandLine(prompt));
    EXPECT_EQ(page.commandLine, " --code-size 0X4000");
    page.*c.field = c.typed;
    EXPECT_FALSE(page.BuildCommandLine(prompt)) << c.typed;
    ASSERT_EQ(prompt.Records().size(), 1u);
    EXPECT_EQ(prompt.Records()[0].request.text, c.message);
    EXPECT_EQ(page.focus, c.focus);
    EXPECT_EQ(page.*c.field, c.after);
    EXPECT_EQ(page.commandLine, " --code-size 0X4000") << "the line keeps its text";
  }
  // The first invalid row in the table's order is the one reported.
  prompt.Clear();
  CLinkerSettings both;
  both.Default();
  // The two fields are filled in the opposite order to the one in which they are checked, so the
  // focus must come from the table and not from the last edit.
  both.xramSize = "Z";
  both.dataLoc = "Q";
  EXPECT_FALSE(both.BuildCommandLine(prompt));
  EXPECT_EQ(both.focus, 2390);
}

TEST_F(LinkerPage, DefaultAndOkWithTheOutputName) {
  S().sdccCodeLoc = "0x2000";
  S().sdccOutputFormat = 1;
  S().sdccOutputName = "other";
  CProjectSheetModel sheet(project);
  sheet.Activate(CProjectSheetModel::kLinker);
  EXPECT_EQ(sheet.linker.commandLine, " --code-loc 0X2000 --debug -o other");
  // Default changes only the fields, so the line has to be built again afterwards. The output name
  // returns to the project's blink, not to the saved "other".
  sheet.linker.Default();
  EXPECT_TRUE(sheet.linker.BuildCommandLine(prompt));
  EXPECT_EQ(sheet.linker.outputName, "blink");
  EXPECT_EQ(sheet.linker.outputFormat, 0);
  EXPECT_EQ(sheet.linker.codeLoc, "0x0000");
  EXPECT_EQ(sheet.linker.xramSize, "0xFFFF");
  EXPECT_EQ(sheet.linker.commandLine, "");
  sheet.linker.outputName = "timer";
  ASSERT_TRUE(sheet.OnOK(prompt));
  EXPECT_EQ(S().sdccOutputName, "timer");
  EXPECT_EQ(S().sdccCodeLoc, "0x0000");
  // OK carries the new output name over to the project itself, and the HEX path follows it.
  EXPECT_EQ(project.GetProjectName(), "timer");
  EXPECT_EQ(project.GetHexFile(), "/work/blink/timer.hex");

  // An empty name and any text that would lead to another folder or drive are refused.
  for (const char* bad : {"", "../x", "a/b", "c:\\x"}) {
    prompt.Clear();
    CProjectSheetModel again(project);
    again.Activate(CProjectSheetModel::kLinker);
    // The compiler page is the active one when OK is pressed, so the failed page reported must be
    // found by checking, not taken from the page on view.
    again.Activate(CProjectSheetModel::kCompiler);
    // A valid edit on another page. It must not be written either, as the last check shows: one
    // bad page keeps the settings of all pages unchanged.
    again.compiler.noOverlay = 1;
    again.linker.outputName = bad;
    // Starts at a value that is no page, so kLinker can only have been set by OnOK.
    CProjectSheetModel::Page failed = CProjectSheetModel::kPageCount;
    EXPECT_FALSE(again.OnOK(prompt, &failed)) << bad;
    EXPECT_EQ(failed, CProjectSheetModel::kLinker);
    ASSERT_EQ(prompt.Records().size(), 1u);
    EXPECT_EQ(prompt.Records()[0].request.text, "The output name must be a file name.");
    EXPECT_EQ(project.GetProjectName(), "timer");
    EXPECT_EQ(S().sdccNoOverlay, 0);
  }
}

using OtherSdccPages = SdccFixture;

TEST_F(OtherSdccPages, OptimizationAssemblerAndMiscellaneous) {
  CProjectSheetModel sheet(project);
  sheet.Activate(CProjectSheetModel::kOptimization);
  sheet.optima.EnableAll();
  // Seven switches of value 1 add up to 7, so a single one left off would show.
  EXPECT_EQ(sheet.optima.globalCse + sheet.optima.loopInductions + sheet.optima.boundaryCheck +
                sheet.optima.loopInvariants + sheet.optima.labels + sheet.optima.loopReversal +
                sheet.optima.initializedXdata,
            7);
  EXPECT_EQ(S().sdccOptLabels, 0);  // the settings change on OK
  sheet.optima.DisableAll();
  sheet.optima.labels = 1;

  // Set before the page is activated, because that is when the page reads the settings.
  S().sdccAsmListing = 0;
  sheet.Activate(CProjectSheetModel::kAssembler);
  EXPECT_FALSE(sheet.assembler.ListingOptionsEnabled());
  sheet.assembler.listing = 1;
  EXPECT_TRUE(sheet.assembler.ListingOptionsEnabled());
  sheet.assembler.radix = 0;

  S().sdccUseCommandFile = 1;
  S().sdccCommandFile = "/tmp/cmd.txt";
  sheet.Activate(CProjectSheetModel::kMiscellaneous);
  EXPECT_TRUE(sheet.miscSdcc.CommandFileEditable());
  // The line break typed between the two defines is stored as a blank, so the setting remains one
  // line.
  sheet.miscSdcc.define = "A=1\nB=2";
  sheet.miscSdcc.hidePedantic = 1;
  // These two edits are made to be ignored: OK keeps the command file settings as they were.
  sheet.miscSdcc.useCommandFile = 0;
  sheet.miscSdcc.commandFile = "/tmp/other";
  ASSERT_TRUE(sheet.OnOK(prompt));
  EXPECT_EQ(S().sdccOptLabels, 1);
  EXPECT_EQ(S().sdccOptGlobalCse, 0);
  EXPECT_EQ(S().sdccAsmListing, 1);
  EXPECT_EQ(S().sdccAsmRadix, 0);
  EXPECT_EQ(S().sdccDefine, "A=1 B=2");
  EXPECT_EQ(S().sdccHidePedantic, 1);
  EXPECT_EQ(S().sdccUseCommandFile, 1);  // never edited here
  EXPECT_EQ(S().sdccCommandFile, "/tmp/cmd.txt");
}

// sdcc as the peer: what the two pages show is accepted by the real
// compiler and linker, and the linker's values land where they say.
struct ShellRun {
  int status;
  std::string output;
};

ShellRun Shell(const std::filesystem::path& dir, const std::string& command) {
  // The exit code travels behind a marker at the end of the output. The echo runs even if changing
  // the folder fails, and the code is then that of cd.
  std::string out = test::RunCommand("cd '" + dir.string() + "' && " + command + " 2>&1; echo \"#rc=$?\"");
  // Searching from the end finds the real marker even if the command printed the same text itself.
  std::size_t at = out.rfind("#rc=");
  return {std::stoi(out.substr(at + 4)), out.substr(0, at)};
}

// The temporary stream is closed at the end of the statement, so the text is on disk before a
// command reads it.
void Write(const std::filesystem::path& p, const std::string& text) { std::ofstream(p) << text; }

// A file that cannot be opened gives an empty string, which LowestAddress turns into -1 and so
// into a failed comparison.
std::string Read(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The lowest address of the Intel HEX file's data records.
long LowestAddress(const std::string& hex) {
  long lowest = -1;
  std::istringstream in(hex);
  for (std::string line; std::getline(in, line);) {
    // A record is a colon, two digits of length, four of address and two of type; type 00 holds
    // data. In ":03200000" the address is 2000, read as 0x2000. The end record is skipped, since
    // its address 0 would otherwise always be the lowest.
    if (line.size() < 9 || line[0] != ':' || line.substr(7, 2) != "00") continue;
    long a = std::stol(line.substr(3, 4), nullptr, 16);
    if (lowest < 0 || a < lowest) lowest = a;
  }
  return lowest;
}

long XsegOf(const std::string& map) {
  std::istringstream in(map);
  for (std::string line; std::getline(in, line);) {
    // The address is the second word on the line that names the segment; -1 says that no such line
    // was found.
    std::size_t at = line.find(" s_XSEG");
    if (at == std::string::npos) continue;
    std::istringstream words(line);
    std::string kind, value;
    words >> kind >> value;
    return std::stol(value, nullptr, 16);
  }
  return -1;
}

TEST(SdccPeer, TheCompilerAndLinkerLinesAreAccepted) {
  if (test::RunCommand("command -v sdcc").empty()) GTEST_SKIP() << "sdcc is not installed";
  auto dir = test::FreshFolder("sheet63-sdcc-");
  // The buffer gives the xdata segment something to place, and the call into the second file makes
  // the linker join two objects.
  Write(dir / "main.c",
        "__xdata unsigned char buffer[16];\nint twice(int x);\n"
        "void main(void) { buffer[0] = (unsigned char)twice(3); for (;;) {} }\n");
  Write(dir / "util.c", "int twice(int x) { return x + x; }\n");
  // Each bit drives one box, so 16 rounds cover all combinations: 5 is binary 0101 and gives
  // --debug and --nooverlay.
  for (int bits = 0; bits < 16; ++bits) {
    CCompilerSettings c;
    c.debug = bits & 1;
    c.autoStack = (bits >> 1) & 1;
    c.noOverlay = (bits >> 2) & 1;
    c.model = (bits >> 3) & 1;
    c.BuildCommandLine();
    ShellRun r = Shell(dir, "sdcc -mmcs51 -c" + c.commandLine + " main.c");
    EXPECT_EQ(r.status, 0) << c.commandLine << "\n" << r.output;
    EXPECT_EQ(r.output, "") << c.commandLine;
  }
  // The objects of the links: small model with automatic stack, as the builder adds them.
  const std::string model = " --stack-auto";
  // Compiled anew because the last round left main.rel in the large model, which would not match
  // the links below.
  for (const char* f : {"main.c", "util.c"})
    ASSERT_EQ(Shell(dir, std::string("sdcc -mmcs51 -c") + model + " " + f).status, 0);

  struct Case {
    const char* what;
    void (*set)(CLinkerSettings&);
    long code, xdata;  // xdata -1: sdcc's own start (it leaves address 0 free)
    const char* output;  // the file the link writes
    bool omf;
  } cases[] = {
      {"defaults", [](CLinkerSettings&) {}, 0, -1, "main", false},
      {"omf", [](CLinkerSettings& l) { l.outputFormat = 1; }, 0, -1, "main", true},
      {"decimal code", [](CLinkerSettings& l) { l.codeLoc = "8192"; }, 0x2000, -1, "main", false},
      {"hex code", [](CLinkerSettings& l) { l.codeLoc = "0x2000"; }, 0x2000, -1, "main", false},
      {"decimal xdata", [](CLinkerSettings& l) { l.xramLoc = "512"; }, 0, 0x200, "main", false},
      {"everything",
       [](CLinkerSettings& l) {
         l.codeLoc = "0x2000";
         l.dataLoc = "0x30";
         l.idataLoc = "0x90";
         l.xramLoc = "0x0100";
         l.stackLoc = "0x60";
         l.codeSize = "0x4000";
         l.iramSize = "0x80";
         l.xramSize = "0x0800";
         l.outputFormat = 1;
         l.outputName = "other";
       },
       0x2000, 0x100, "other", true},
  };
  for (const Case& c : cases) {
    CLinkerSettings l;
    // The stem comes before Default, which takes the output name from it; the case then changes
    // only what it is about.
    l.projectStem = "main";
    l.Default();
    c.set(l);
    CScriptedPrompt quiet;
    ASSERT_TRUE(l.BuildCommandLine(quiet));
    // Outputs of earlier cases must go: the OMF case leaves main.omf, and the next case expects
    // that there is none.
    std::filesystem::remove(dir / (std::string(c.output) + ".ihx"));
    std::filesystem::remove(dir / (std::string(c.output) + ".omf"));
    ShellRun r = Shell(dir, "sdcc -mmcs51" + model + l.commandLine + " main.rel util.rel");
    EXPECT_EQ(r.status, 0) << c.what << ": " << l.commandLine << "\n" << r.output;
    bool stackLoc = l.commandLine.find("--stack-loc") != std::string::npos;
    // The output is compared in full, so any other warning about the line fails the case.
    EXPECT_EQ(r.output, stackLoc ? "at 1: warning 201: deprecated compiler option '--stack-loc'\n" : "")
        << c.what;
    // With -o NAME sdcc writes the HEX records to NAME itself.
    std::string hexFile = std::string(c.output) + (l.outputName == "main" ? ".ihx" : "");
    EXPECT_EQ(LowestAddress(Read(dir / hexFile)), c.code) << c.what;
    // The map is read only where the case sets an xdata start.
    if (c.xdata >= 0) {
      EXPECT_EQ(XsegOf(Read(dir / (std::string(c.output) + ".map"))), c.xdata) << c.what;
    }
    EXPECT_EQ(std::filesystem::exists(dir / (std::string(c.output) + ".omf")), c.omf) << c.what;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ide
