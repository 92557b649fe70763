/*
 * Drives the models behind the project settings sheet without a window: a test changes a page's
 * own copy of the options, calls the handler a control would call, and checks the record, the page
 * copy and the rebuilt tool command strings. Values reach the record at two moments, at once
 * through handlers such as Changed, or later through OnOK, and many checks pin down which fields
 * belong to which group. A page is loaded by Activate, and OnOK stores a control string only for a
 * page that was activated, so tests activate pages before they edit. The final test runs the same
 * sheet on a record that a workspace tree has read from disk.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "ide/project/WorkspaceTree.h"
#include "ide/project/SettingsPages.h"
#include "ide/project/tests/TestHelpers.h"

namespace ide {
namespace {

// A Keil project whose records add nothing to the strings.
struct SheetFixture : ::testing::Test {
  // The sheet edits this record in place, so a second sheet built on it in the same test starts
  // from whatever the first one has written.
  CPrjInfo project;
  CScriptedPrompt prompt;
  SheetFixture() {
    project.SetProjectFolder("/work/blink");
    project.SetProjectPath("/work/blink/blink.uv2");
    project.SetProjectFileName("blink", "uv2");
    // The values below are the ones that yield no item. A page width of 120, for example, leaves
    // the strings alone, while 132 puts "PAGEWIDTH (132)" into all of them. Changing a value here
    // therefore shifts the expected strings across many tests.
    CCommonPrjSettings& s = project.settings;
    s.target.codeRomSize = 2;
    s.target.xtalMHz = 12;
    s.listing.pageWidth = 120;
    s.listing.pageLength = 65;
    s.listing.asmTabSpace = 8;
    s.listing.cConditional = s.listing.cListing = 1;
    s.listing.asmListing = s.listing.asmConditional = s.listing.asmSymbols = 1;
    s.listing.linkerListing = s.listing.linkMemoryMap = s.listing.linkPublicSymbols = 1;
    s.listing.linkLocalSymbols = s.listing.linkLineNumbers = 1;
    s.listing.linkGeneratedSymbols = s.listing.linkLibrarySymbols = 1;
    s.c51.optimizeLevel = 8;
    s.c51.optimizeEmphasis = 2;
    s.c51.warningLevel = 3;
    s.c51.floatFuzzy = 3;
    s.c51.ansiIntegerPromotion = 1;
    s.c51.interruptVectors = 1;
    s.a51.standardMacros = s.a51.defineSfrNames = 1;
    // The linker string is the exception that always carries text here: it opens with this name,
    // as in TO "blink", followed by RAMSIZE(256).
    s.output.executableName = "blink";
    s.output.objectFolder = ".\\CObject";
  }
  CCommonPrjSettings& S() { return project.settings; }
  // Opens every Keil page, as a person clicking through the tabs.
  void OpenKeilPages(CProjectSheetModel& sheet) {
    // Pages() follows the tool set, so this loop covers the Keil pages only while the record's
    // toolSet is 0. Activating them all also means that a later OnOK stores every page's control
    // string.
    for (CProjectSheetModel::Page p : sheet.Pages()) sheet.Activate(p);
  }
};

using C51Page = SheetFixture;

TEST_F(C51Page, OpeningShowsTheRecordAndTheVectorInLowerHex) {
  // Set with upper-case digits in the source, but the page formats the number itself, so both the
  // edit text and the INTVECTOR item show 0xab00.
  S().c51.interruptVectorAddress = 0xAB00;
  S().c51.optimizeLevel = 8;
  S().c51.floatFuzzy = 8;
  CProjectSheetModel sheet(project);
  sheet.Activate(CProjectSheetModel::kC51);
  EXPECT_EQ(sheet.c51.vectorText, "0xab00");
  EXPECT_EQ(sheet.c51.page.controlString, "INTVECTOR (0xab00) ");
  // Level 8 adds an item of its own, selected; "default" stands for 8 and 3.
  EXPECT_EQ(sheet.c51.LevelItems().size(), 7u);
  EXPECT_EQ(sheet.c51.LevelItems().back(), "8");
  EXPECT_EQ(sheet.c51.LevelSelection(), 6);
  // The float list maps both ways but not one to one. Index 0 is value 4 and index 2 is value 6;
  // index 4 accepts both 8 and 3 but converts back to 3, so an 8 does not survive a round trip
  // through the list. A value with no item, such as 1, selects -1.
  EXPECT_EQ(CC51PageModel::FloatSelection(8), 4);
  EXPECT_EQ(CC51PageModel::FloatSelection(3), 4);
  EXPECT_EQ(CC51PageModel::FloatSelection(6), 2);
  EXPECT_EQ(CC51PageModel::FloatSelection(1), -1);
  EXPECT_EQ(CC51PageModel::FloatValue(0), 4);
  EXPECT_EQ(CC51PageModel::FloatValue(4), 3);
  EXPECT_EQ(CC51PageModel::EmphasisSelection(5), -1);
  // Picking the stored level's own item keeps it; picking level 3 stores 3.
  sheet.c51.SelectLevel(6);
  EXPECT_EQ(S().c51.optimizeLevel, 8);
  // Once the record holds a listed level, the extra item goes and the list shrinks from seven
  // entries to six, so index 6 is valid only while level 8 is stored. Level 3 also makes the
  // OPTIMIZE item appear, with the emphasis value 2 written as SPEED.
  sheet.c51.SelectLevel(3);
  EXPECT_EQ(S().c51.optimizeLevel, 3);
  EXPECT_EQ(sheet.c51.LevelItems().size(), 6u);
  EXPECT_EQ(sheet.c51.page.controlString, "OPTIMIZE (3,SPEED) INTVECTOR (0xab00) ");
}

TEST_F(C51Page, HandlersWriteAtOnceAndOkStoresTheVectorText) {
  CProjectSheetModel sheet(project);
  sheet.Activate(CProjectSheetModel::kC51);
  sheet.c51.page.define = "DEBUG=1";
  // The member pointer tells the handler which option was edited; the value is taken from the page
  // copy, so the copy has to be set before the call.
  sheet.c51.Changed(&C51Options::define);
  EXPECT_EQ(S().c51.define, "DEBUG=1");
  EXPECT_EQ(sheet.c51.page.controlString, "DEFINE (DEBUG=1) ");
  sheet.c51.vectorText = "0x8000";
  sheet.c51.page.noAbsoluteRegisters = 1;
  // No Changed call was made for noAbsoluteRegisters, yet the record has it afterwards: the vector
  // text handler carries that flag along. The string is rebuilt from the typed text, so it shows
  // 0x8000 while the stored address is still 0.
  sheet.c51.VectorTextChanged();
  EXPECT_EQ(S().c51.noAbsoluteRegisters, 1);
  EXPECT_EQ(S().c51.interruptVectorAddress, 0u);  // the address waits for OK
  EXPECT_EQ(sheet.c51.page.controlString, "NOAREGS INTVECTOR (0x8000) DEFINE (DEBUG=1) ");
  // The undefine edit is read-only: no handler writes it.
  sheet.c51.page.undefine = "X";
  sheet.c51.Changed(&C51Options::undefine);
  EXPECT_EQ(S().c51.undefine, "");
  // OK parses the vector text, 0x8000 becoming 32768, and also copies the fields that have no
  // handler, which is how the undefine text reaches the record.
  ASSERT_TRUE(sheet.OnOK(prompt));
  EXPECT_EQ(S().c51.interruptVectorAddress, 32768u);
  EXPECT_EQ(S().c51.controlString, "NOAREGS INTVECTOR (0x8000) DEFINE (DEBUG=1) ");
  EXPECT_EQ(S().c51.undefine, "X");

  CProjectSheetModel decimal(project);
  decimal.Activate(CProjectSheetModel::kC51);
  // Without a 0x prefix the text is read as decimal, so this stores 100 and not 256.
  decimal.c51.vectorText = "100";
  ASSERT_TRUE(decimal.OnOK(prompt));
  EXPECT_EQ(S().c51.interruptVectorAddress, 100u);
  // OK does not refuse malformed text; it stores whatever ParseNumber makes of it. For "12Z" that
  // is 12, since parsing stops at the first character that is not a digit, and for an empty text
  // it is 0.
  for (const char* bad : {"0x8G00", "12Z", "", "0x"}) {
    CProjectSheetModel letters(project);
    letters.Activate(CProjectSheetModel::kC51);
    letters.c51.vectorText = bad;
    ASSERT_TRUE(letters.OnOK(prompt));
    EXPECT_EQ(S().c51.interruptVectorAddress, ParseNumber(bad)) << bad;
  }
}

TEST_F(C51Page, VectorSwitchEnablesTheEditAndColouringRebuildsTheLinker) {
  CProjectSheetModel sheet(project);
  OpenKeilPages(sheet);
  EXPECT_TRUE(sheet.c51.VectorEditEnabled());
  sheet.c51.page.interruptVectors = 0;
  sheet.c51.Changed(&C51Options::interruptVectors);
  EXPECT_FALSE(sheet.c51.VectorEditEnabled());
  EXPECT_EQ(sheet.c51.page.controlString, "NOINTVECTOR ");
  // Register colouring is a compiler option, but the linker has to be given the register file, so
  // this C51 handler must rebuild the string on both linker pages. REGFILE goes between the TO
  // item and RAMSIZE.
  sheet.c51.page.globalRegisterColoring = 1;
  sheet.c51.Changed(&C51Options::globalRegisterColoring);
  EXPECT_EQ(sheet.locate.page.controlString, "TO \"blink\" REGFILE (.\\blink.orc) RAMSIZE(256) ");
  EXPECT_EQ(sheet.misc.page.controlString, sheet.locate.page.controlString);
}

TEST_F(C51Page, AnUnshownPageKeepsItsStoredString) {
  S().c51.controlString = "OLD";
  S().a51.controlString = "OLDA";
  CProjectSheetModel sheet(project);
  // Only the Target page is shown. Its handler still rebuilds the C51 string on the page object,
  // but OnOK skips strings of pages that were never activated, so "OLD" and "OLDA" outlive the
  // switch to the large model.
  sheet.Activate(CProjectSheetModel::kTarget);
  sheet.target.page.memoryModel = 2;
  sheet.target.Changed(&TargetOptions::memoryModel);
  EXPECT_EQ(sheet.c51.page.controlString, "LARGE ");  // rebuilt on the page object
  ASSERT_TRUE(sheet.OnOK(prompt));
  EXPECT_EQ(S().target.memoryModel, 2);
  EXPECT_EQ(S().c51.controlString, "OLD");
  EXPECT_EQ(S().a51.controlString, "OLDA");
}

TEST_F(C51Page, CancelKeepsTheHandlersWritesOnly) {
  CProjectSheetModel sheet(project);
  sheet.Activate(CProjectSheetModel::kC51);
  sheet.c51.page.keepVariableOrder = 1;
  sheet.c51.Changed(&C51Options::keepVariableOrder);
  // Set without calling a handler; only OnOK would parse this text into the address. The checks
  // below run while the sheet is still alive, and what makes this a cancel is simply that OnOK is
  // never called.
  sheet.c51.vectorText = "0x100";
  // Cancel: the sheet goes without OK.
  EXPECT_EQ(S().c51.keepVariableOrder, 1);
  EXPECT_EQ(S().c51.interruptVectorAddress, 0u);
  EXPECT_EQ(S().c51.controlString, "");
}

using A51Page = SheetFixture;

TEST_F(A51Page, HandlersTrimTheRecordAndOkWritesTheEight) {
  CProjectSheetModel sheet(project);
  sheet.Activate(CProjectSheetModel::kA51);
  EXPECT_EQ(sheet.a51.page.controlString, "SET (SMALL) EP");
  // The record drops the leading blank but keeps the three inner ones. In the SET item each run of
  // blanks becomes one comma, after the memory model, giving SET (SMALL,A,B).
  sheet.a51.page.setSymbols = " A   B";
  sheet.a51.Changed(&A51Options::setSymbols);
  EXPECT_EQ(S().a51.setSymbols, "A   B");
  EXPECT_EQ(sheet.a51.page.controlString, "SET (SMALL,A,B) EP");
  sheet.a51.page.mplMacros = 1;
  sheet.a51.Changed(&A51Options::mplMacros);
  EXPECT_EQ(S().a51.mplMacros, 1);
  EXPECT_EQ(sheet.a51.page.controlString, "MPL SET (SMALL,A,B) EP");
  sheet.a51.page.resetSymbols = "R";
  sheet.a51.Changed(&A51Options::resetSymbols);  // read-only: no handler
  EXPECT_EQ(S().a51.resetSymbols, "");
  // OK writes the reset symbols to the record, while the stored control string has no item for
  // them.
  ASSERT_TRUE(sheet.OnOK(prompt));
  EXPECT_EQ(S().a51.controlString, "MPL SET (SMALL,A,B) EP");
  EXPECT_EQ(S().a51.resetSymbols, "R");
}

using BL51Pages = SheetFixture;

TEST_F(BL51Pages, MiscTextsRebuildTheStringOfBothPages) {
  CProjectSheetModel sheet(project);
  sheet.Activate(CProjectSheetModel::kBL51Misc);
  EXPECT_EQ(sheet.misc.page.controlString, "TO \"blink\" RAMSIZE(256) ");
  // The ends are trimmed, and the carriage return and the line feed each become one blank, so
  // ",\r\nf2" turns into a comma, two blanks and f2. A line break left in place would split the
  // command line.
  sheet.misc.page.overlay = " main ! f1,\r\nf2 ";
  sheet.misc.Changed(&BL51MiscOptions::overlay);
  EXPECT_EQ(S().bl51Misc.overlay, "main ! f1,  f2");
  EXPECT_EQ(sheet.misc.page.controlString, "TO \"blink\" RAMSIZE(256) OVERLAY( main ! f1,  f2 ) ");
  EXPECT_EQ(sheet.locate.page.controlString, sheet.misc.page.controlString);
  ASSERT_TRUE(sheet.OnOK(prompt));
  EXPECT_EQ(S().bl51Misc.controlString, sheet.misc.page.controlString);
  // The Locate page object holds the same rebuilt string as the Misc page, yet nothing is stored
  // for it.
  EXPECT_EQ(S().bl51Locate.controlString, "");  // the Locate page was not shown
}

TEST_F(BL51Pages, UseTargetLayoutFillsTheRangesAndEnablesThem) {
  // The range end is start plus size minus one: 0x2000 + 0x1000 - 1 = 0x2FFF, which is the range
  // expected in the code range text below.
  S().target.eprom2Start = "0x2000";
  S().target.eprom2Size = "0x1000";
  CProjectSheetModel sheet(project);
  sheet.Activate(CProjectSheetModel::kBL51Locate);
  EXPECT_TRUE(sheet.locate.LocateEnabled());
  EXPECT_FALSE(sheet.locate.RangesEnabled());
  // The handler flips the flag itself, so the test does not set it on the page first and a second
  // call switches it off again. Switching on copies the computed range to the record at once,
  // although the flag itself is held back.
  sheet.locate.OnUseTargetLayout();
  EXPECT_TRUE(sheet.locate.RangesEnabled());
  EXPECT_EQ(sheet.locate.page.codeRange, "0x2000-0x2FFF");
  EXPECT_EQ(S().bl51Locate.codeRange, "0x2000-0x2FFF");
  EXPECT_EQ(S().bl51Locate.useTargetLayout, 0);  // the flag waits for OK
  EXPECT_EQ(sheet.locate.page.controlString, "TO \"blink\" RAMSIZE(256) CODE( 0x2000-0x2FFF ) ");
  sheet.locate.OnUseTargetLayout();
  EXPECT_FALSE(sheet.locate.RangesEnabled());
  EXPECT_EQ(sheet.locate.page.codeRange, "0x2000-0x2FFF");  // the texts stay
  // Data segments have a handler and are written even though the layout flag is off again and the
  // range edits are disabled.
  sheet.locate.page.dataSegments = "?DT?X";
  sheet.locate.Changed(&BL51LocOptions::dataSegments);
  EXPECT_EQ(S().bl51Locate.dataSegments, "?DT?X");
  ASSERT_TRUE(sheet.OnOK(prompt));
  EXPECT_EQ(S().bl51Locate.controlString,
            "TO \"blink\" RAMSIZE(256) CODE( 0x2000-0x2FFF ) DATA( ?DT?X ) ");
}

TEST_F(BL51Pages, ControlFileFlagSurvivesCancelAndDisablesTheLocatePage) {
  CProjectSheetModel sheet(project);
  sheet.Activate(CProjectSheetModel::kBL51Locate);
  sheet.Activate(CProjectSheetModel::kBL51Misc);
  EXPECT_TRUE(sheet.misc.TextsEnabled());
  EXPECT_FALSE(sheet.misc.FileButtonsEnabled());
  // Like the layout button, this handler flips its own flag, but here the record gets it
  // immediately. The flag reaches across pages: it disables the Locate controls and the Misc
  // texts, and enables the file buttons in their place.
  sheet.misc.OnUseControlFile();
  EXPECT_EQ(S().bl51Misc.useControlFile, 1);  // at once
  EXPECT_FALSE(sheet.locate.LocateEnabled());
  EXPECT_FALSE(sheet.locate.RangesEnabled());
  EXPECT_FALSE(sheet.misc.TextsEnabled());
  EXPECT_TRUE(sheet.misc.FileButtonsEnabled());
  EXPECT_FALSE(sheet.misc.EditEnabled());  // no file yet
  // Cancel: nothing more is written, the flag stays on.
  CProjectSheetModel again(project);
  // A second sheet on the same record loads the page from it, which shows that the flag was really
  // stored and not just kept in the first sheet's copy.
  again.Activate(CProjectSheetModel::kBL51Misc);
  EXPECT_EQ(again.misc.page.useControlFile, 1);
}

// Stands in for both file dialogs. Each call logs title and filter joined by a bar and returns the
// same preset answer; an empty optional, the initial state, means the user cancelled.
struct FakeDialogs : ILinkerFileDialogs {
  std::optional<std::string> answer;
  std::vector<std::string> titles;
  std::optional<std::string> ChooseSaveFile(const std::string& title, const std::string& filter) override {
    titles.push_back(title + "|" + filter);
    return answer;
  }
  std::optional<std::string> ChooseOpenFile(const std::string& title, const std::string& filter) override {
    titles.push_back(title + "|" + filter);
    return answer;
  }
};

// Logs the path before trying it, so a failed open is still recorded, and reports success only if
// the file can be read at that moment.
struct FakeOpener : ISourceDocumentOpener {
  std::vector<std::string> opened;
  bool OpenSourceDocument(const std::string& path) override {
    opened.push_back(path);
    return std::ifstream(path).good();
  }
};

std::string ReadAll(const std::filesystem::path& p) {
  // Binary mode keeps the bytes as written, so a check can tell "\r\n" from a bare line feed on
  // any platform.
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST_F(BL51Pages, CreateWritesTheStringWithoutItsToItem) {
  auto dir = test::FreshFolder("sheet63-create-");
  S().output.executableName = "Timer";
  // The sheet takes a pointer to this object, so it is declared first and destroyed after the
  // sheet.
  CProjectToolConsent consent;
  CProjectSheetModel sheet(project, &consent);
  sheet.Activate(CProjectSheetModel::kBL51Misc);
  sheet.misc.OnUseControlFile();
  FakeDialogs dialogs;
  dialogs.answer = (dir / "timer.lin").string();
  // Creating uses the dialog's path, writes the linker string to that file and puts the path on
  // the page. The TO item is left out, the string's trailing blank is kept, and a carriage return
  // and line feed end the line.
  sheet.misc.OnCreate(dialogs, prompt);
  EXPECT_EQ(dialogs.titles.at(0), "Create Linker input command file|Linker Input Files (*.lin)|*.lin||");
  EXPECT_EQ(ReadAll(dir / "timer.lin"), "RAMSIZE(256) \r\n");
  EXPECT_EQ(sheet.misc.page.controlFile, (dir / "timer.lin").string());
  EXPECT_TRUE(sheet.misc.EditEnabled());
  // The consent object learns the new path immediately, before OK. It names no folders here, so
  // the answer becomes Accepted without a question; the next test sets envBin and finds the answer
  // still NotAsked after a browse.
  EXPECT_EQ(consent.linkerInputFile, (dir / "timer.lin").string());
  EXPECT_EQ(consent.answer, CProjectToolConsent::Answer::Accepted);
  EXPECT_EQ(S().bl51Misc.controlFile, "");  // the path waits for OK
  FakeOpener opener;
  sheet.misc.OnEdit(opener, prompt);
  EXPECT_EQ(opener.opened, std::vector<std::string>{(dir / "timer.lin").string()});
  ASSERT_TRUE(sheet.OnOK(prompt));
  EXPECT_EQ(S().bl51Misc.controlFile, (dir / "timer.lin").string());
  EXPECT_EQ(S().bl51Misc.useControlFile, 1);
  EXPECT_TRUE(prompt.Records().empty());
  std::filesystem::remove_all(dir);
}

TEST_F(BL51Pages, AFileThatCannotBeCreatedChangesNothing) {
  auto dir = test::FreshFolder("sheet63-nocreate-");
  // A folder that bears the chosen file name gives a reason worded by the program, while the
  // missing parent and the locked folder give the system's own error text.
  std::filesystem::create_directories(dir / "folder.lin");
  std::filesystem::create_directories(dir / "locked");
  // Mode 0500 takes away write permission, so no file can be created inside. Root is not bound by
  // it, which is why that case is added only for other users.
  chmod((dir / "locked").c_str(), 0500);
  const bool root = geteuid() == 0;
  CProjectToolConsent consent;
  consent.envBin = "C:\\Keil\\BIN";
  CProjectSheetModel sheet(project, &consent);
  sheet.Activate(CProjectSheetModel::kBL51Misc);
  sheet.misc.OnUseControlFile();
  FakeDialogs dialogs;
  std::vector<std::pair<std::filesystem::path, std::string>> paths = {
      {dir / "folder.lin", "it is not a regular file"}, {dir / "missing" / "x.lin", "No such file or directory"}};
  if (!root) paths.push_back({dir / "locked" / "x.lin", "Permission denied"});
  for (const auto& [p, reason] : paths) {
    // The prompt collects records over the whole test, so it is cleared for each path; otherwise
    // the count of exactly one message would fail from the second path on.
    prompt.Clear();
    dialogs.answer = p.string();
    sheet.misc.OnCreate(dialogs, prompt);
    ASSERT_EQ(prompt.Records().size(), 1u) << p;
    EXPECT_EQ(prompt.Records()[0].request.text, "Cannot create " + p.string() + ": " + reason);
    EXPECT_EQ(sheet.misc.page.controlFile, "");
    EXPECT_FALSE(sheet.misc.EditEnabled());
  }
  // Cancelled dialog: nothing at all.
  prompt.Clear();
  // An unanswered dialog must be told apart from a failed write: no message is shown and the page
  // keeps its empty path.
  dialogs.answer.reset();
  sheet.misc.OnCreate(dialogs, prompt);
  sheet.misc.OnBrowse(dialogs);
  EXPECT_TRUE(prompt.Records().empty());
  EXPECT_EQ(sheet.misc.page.controlFile, "");
  // Browse takes an existing file; the folders the project names are still asked about.
  dialogs.answer = "/etc/hostname";
  sheet.misc.OnBrowse(dialogs);
  EXPECT_EQ(sheet.misc.page.controlFile, "/etc/hostname");
  EXPECT_EQ(consent.linkerInputFile, "/etc/hostname");
  EXPECT_EQ(consent.answer, CProjectToolConsent::Answer::NotAsked);
  // Edit of a file deleted since it was created: the document cannot open, the message says so.
  FakeOpener opener;
  dialogs.answer = (dir / "gone.lin").string();
  // This time the creation succeeds, which puts the path on the page. The file is then removed, so
  // OnEdit asks the opener once, gets false, and reports the path.
  sheet.misc.OnCreate(dialogs, prompt);
  std::filesystem::remove(dir / "gone.lin");
  prompt.Clear();
  sheet.misc.OnEdit(opener, prompt);
  EXPECT_EQ(opener.opened.size(), 1u);
  ASSERT_EQ(prompt.Records().size(), 1u);
  EXPECT_EQ(prompt.Records()[0].request.text, "Cannot open " + (dir / "gone.lin").string() + ".");
  // Gives write permission back to the owner before the folder tree is deleted.
  chmod((dir / "locked").c_str(), 0700);
  std::filesystem::remove_all(dir);
}

using CrossPage = SheetFixture;

TEST_F(CrossPage, LargeModelChangesC51AndA51BeforeTheSheetCloses) {
  CProjectSheetModel sheet(project);
  OpenKeilPages(sheet);
  // The memory model is a Target option, but both the compiler and the assembler string depend on
  // it: model 2 gives LARGE in one and SET (LARGE) in the other, while SMALL appears only in the
  // assembler's.
  sheet.target.page.memoryModel = 2;
  sheet.target.Changed(&TargetOptions::memoryModel);
  EXPECT_EQ(sheet.c51.page.controlString, "LARGE ");
  EXPECT_EQ(sheet.a51.page.controlString, "SET (LARGE) EP");
  sheet.target.page.operatingSystem = 2;
  sheet.target.Changed(&TargetOptions::operatingSystem);
  EXPECT_EQ(sheet.locate.page.controlString, "TO \"blink\" Rtx51 RAMSIZE(256) ");
  sheet.target.page.codeBanking = 1;
  sheet.target.Changed(&TargetOptions::codeBanking);
  // The end of the bank area is still empty, so the item keeps its comma with nothing behind it.
  // The item is placed before Rtx51, whatever order the options were edited in.
  sheet.target.page.bankAreaStart = "0x8000";
  sheet.target.Changed(&TargetOptions::bankAreaStart);
  EXPECT_EQ(sheet.locate.page.controlString, "TO \"blink\" BankArea(0x8000,) Rtx51 RAMSIZE(256) ");
  sheet.target.page.useMultipleDptr = 1;
  sheet.target.Changed(&TargetOptions::useMultipleDptr);
  EXPECT_EQ(sheet.c51.page.controlString, "LARGE MODP2 ");
  // Fields without handlers wait for OK.
  sheet.target.page.useOnChipRom = 1;
  // Calling Changed with a member that has no handler is harmless: the record keeps its old value,
  // and OnOK copies the field from the page later.
  sheet.target.Changed(&TargetOptions::useOnChipRom);
  sheet.target.page.banks = "4";
  sheet.target.Changed(&TargetOptions::banks);
  EXPECT_EQ(S().target.useOnChipRom, 0);
  EXPECT_EQ(S().target.banks, "");
  ASSERT_TRUE(sheet.OnOK(prompt));
  EXPECT_EQ(S().target.useOnChipRom, 1);
  EXPECT_EQ(S().target.banks, "4");
  EXPECT_EQ(S().c51.controlString, "LARGE MODP2 ");
  EXPECT_EQ(S().a51.controlString, "SET (LARGE) EP");
}

TEST_F(CrossPage, OpeningTheTargetPageChangesNothing) {
  S().target.eprom1Start = "0x0000";
  S().target.eprom1Size = "0x8000";
  S().target.bankAreaStart = "0x8000";
  // A full copy, because OnOK writes the whole Target page back. Comparing the structures
  // afterwards shows that loading and storing neither reformat the address texts nor alter the
  // clock, which passes through the text "12" on the way.
  CCommonPrjSettings before = S();
  CProjectSheetModel sheet(project);
  sheet.Activate(CProjectSheetModel::kTarget);
  EXPECT_EQ(sheet.target.page, S().target);
  EXPECT_EQ(sheet.target.xtalText, "12");
  ASSERT_TRUE(sheet.OnOK(prompt));
  EXPECT_EQ(S().target, before.target);
}

TEST_F(CrossPage, XtalMustBeAWholeNumberUpTo2147) {
  struct Case {
    const char* text;
    bool ok;
    std::uint32_t stored;
  } cases[] = {{"0", true, 0},      {"2147", true, 2147}, {" 24 ", true, 24}, {"2148", false, 0},
               {"12.5", false, 0},  {"-1", false, 0},     {"", false, 0},     {"1e3", false, 0},
               {"99999999999", false, 0}, {"12MHz", false, 0}};
  for (const Case& c : cases) {
    prompt.Clear();
    // Accepted cases overwrite the record, so the clock is put back before each case; a refused
    // one must then leave exactly 12. Blanks around the number are allowed, while a fraction,
    // sign, exponent or unit is not.
    S().target.xtalMHz = 12;
    CProjectSheetModel sheet(project);
    sheet.Activate(CProjectSheetModel::kTarget);
    // A second page with a pending edit shows that validation comes before any writing: if the
    // Target page is refused, browseInfo must still be 0 in the record.
    sheet.Activate(CProjectSheetModel::kOutput);
    sheet.target.xtalText = c.text;
    sheet.output.page.browseInfo = 1;  // written on OK only
    // Starts at a value that is no real page, so a refusal that does not name the failing page is
    // noticed.
    CProjectSheetModel::Page failed = CProjectSheetModel::kPageCount;
    EXPECT_EQ(sheet.OnOK(prompt, &failed), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(S().target.xtalMHz, c.stored) << c.text;
      EXPECT_TRUE(prompt.Records().empty());
    } else {
      EXPECT_EQ(failed, CProjectSheetModel::kTarget);
      ASSERT_EQ(prompt.Records().size(), 1u);
      EXPECT_EQ(prompt.Records()[0].request.text, "Xtal (MHz) must be a whole number from 0 to 2147.");
      EXPECT_EQ(S().target.xtalMHz, 12u);
      EXPECT_EQ(S().output.browseInfo, 0);
    }
    S().output.browseInfo = 0;
  }
}

TEST_F(CrossPage, OutputPageEnablingPathsAndTheBlankName) {
  S().output.createLibrary = 1;
  CProjectSheetModel sheet(project);
  OpenKeilPages(sheet);
  EXPECT_FALSE(sheet.output.HexEnabled());
  // The object folder ".\CObject" is relative and uses a backslash; it is resolved against the
  // project folder and gives a path with forward slashes.
  EXPECT_EQ(sheet.output.ExecutablePath(), "/work/blink/CObject/blink");
  EXPECT_EQ(sheet.output.LibraryPath(), "/work/blink/CObject/blink.lib");
  // HexEnabled reads the page copy, so it changes without a handler call. The record gets
  // createLibrary only from OnOK.
  sheet.output.page.createLibrary = 0;
  EXPECT_TRUE(sheet.output.HexEnabled());
  sheet.output.page.debugInfo = 1;
  sheet.output.Changed(&OutputOptions::debugInfo);
  EXPECT_EQ(sheet.c51.page.controlString, "DEBUG OBJECTEXTEND ");
  EXPECT_EQ(sheet.a51.page.controlString, "SET (SMALL) DEBUG EP");
  // Three blanks count as no name, but the handler still puts them in the TO item untrimmed. On OK
  // the message is shown without stopping the save: OnOK returns true, the record keeps the blanks
  // and the page's edit is emptied.
  sheet.output.page.executableName = "   ";
  sheet.output.NameChanged();
  EXPECT_EQ(sheet.locate.page.controlString, "TO \"   \" RAMSIZE(256) ");
  ASSERT_TRUE(sheet.OnOK(prompt));
  ASSERT_EQ(prompt.Records().size(), 1u);
  EXPECT_EQ(prompt.Records()[0].request.text, "Missing name of executable!");
  EXPECT_EQ(S().output.executableName, "   ");
  EXPECT_EQ(sheet.output.page.executableName, "");
  EXPECT_EQ(S().output.createLibrary, 0);

  // An absolute folder is used as it stands, not joined to the project folder, and its trailing
  // slash is not doubled.
  S().output.objectFolder = "/abs/obj/";
  CProjectSheetModel abs(project);
  abs.Activate(CProjectSheetModel::kOutput);
  abs.output.page.executableName = "x";
  EXPECT_EQ(abs.output.ExecutablePath(), "/abs/obj/x");
}

TEST_F(CrossPage, ListingDrivesAllThreeStrings) {
  CProjectSheetModel sheet(project);
  OpenKeilPages(sheet);
  sheet.listing.page.pageWidth = 132;
  sheet.listing.Changed(&ListingOptions::pageWidth);
  EXPECT_EQ(sheet.c51.page.controlString, "PAGEWIDTH (132) ");
  EXPECT_EQ(sheet.a51.page.controlString, "SET (SMALL) PAGEWIDTH (132) EP");
  EXPECT_EQ(sheet.locate.page.controlString, "TO \"blink\" PAGEWIDTH (132) RAMSIZE(256) ");
  sheet.listing.page.pageWidth = 120;
  sheet.listing.Changed(&ListingOptions::pageWidth);
  EXPECT_EQ(sheet.c51.page.controlString, "");
  EXPECT_EQ(sheet.a51.page.controlString, "SET (SMALL) EP");
  // Typed values outside the spin ranges are clamped.
  sheet.listing.page.pageWidth = 500;
  sheet.listing.Changed(&ListingOptions::pageWidth);
  EXPECT_EQ(S().listing.pageWidth, 132);
  sheet.listing.page.pageLength = 3;
  sheet.listing.Changed(&ListingOptions::pageLength);
  EXPECT_EQ(S().listing.pageLength, 18);
  // Goes back to the neutral length and width so that no page items appear in the strings checked
  // further down.
  sheet.listing.page.pageLength = 65;
  sheet.listing.Changed(&ListingOptions::pageLength);
  sheet.listing.page.pageWidth = 120;
  sheet.listing.Changed(&ListingOptions::pageWidth);

  EXPECT_TRUE(sheet.listing.LinkerEnabled());
  // Switching a listing off adds NOPRINT to that tool's string only, and disables the options that
  // depend on it.
  sheet.listing.page.linkerListing = 0;
  sheet.listing.Changed(&ListingOptions::linkerListing);
  EXPECT_FALSE(sheet.listing.LinkerEnabled());
  EXPECT_EQ(S().listing.linkerListing, 0);
  EXPECT_EQ(sheet.locate.page.controlString, "TO \"blink\" NOPRINT RAMSIZE(256) ");
  sheet.listing.page.cListing = 0;
  sheet.listing.Changed(&ListingOptions::cListing);
  EXPECT_FALSE(sheet.listing.CEnabled());
  EXPECT_EQ(sheet.c51.page.controlString, "NOPRINT ");
  sheet.listing.page.asmMacros = 2;
  sheet.listing.Changed(&ListingOptions::asmMacros);
  EXPECT_EQ(sheet.a51.page.controlString, "GEN SET (SMALL) EP");
  // Comment records and the tab space wait for OK.
  sheet.listing.page.linkCommentRecords = 1;
  sheet.listing.Changed(&ListingOptions::linkCommentRecords);
  // No handler is called for the tab space, so its limit is applied on OK: 40 is cut to 16.
  sheet.listing.page.asmTabSpace = 40;
  EXPECT_EQ(S().listing.linkCommentRecords, 0);
  ASSERT_TRUE(sheet.OnOK(prompt));
  EXPECT_EQ(S().listing.linkCommentRecords, 1);
  EXPECT_EQ(S().listing.asmTabSpace, 16);
}

TEST_F(CrossPage, ListingOpeningClampsAndDoesNotWrite) {
  S().listing.pageWidth = 0;
  S().listing.pageLength = 0;
  S().listing.asmTabSpace = 0;
  CProjectSheetModel sheet(project);
  sheet.Activate(CProjectSheetModel::kListing);
  // The limits are applied to the page copy while loading: width 0 shows as 72, length 0 as 18 and
  // tab space 0 as 1. The record still holds 0, so merely looking at the page alters nothing.
  EXPECT_EQ(sheet.listing.page.pageWidth, 72);
  EXPECT_EQ(sheet.listing.page.pageLength, 18);
  EXPECT_EQ(sheet.listing.page.asmTabSpace, 1);
  EXPECT_EQ(S().listing.pageWidth, 0);
}

// Returns one fixed folder and remembers where the dialog was asked to start. The path and the
// display name differ on purpose, so a test can tell which of them the page uses.
struct FakeFolders : IFolderChooser {
  std::string start;
  bool ChooseFolder(const std::string& title, const std::string& s, std::string& path,
                    std::string& display) override {
    EXPECT_EQ(title, "Directory Name: ");
    start = s;
    path = "/tmp/out";
    display = "out";
    return true;
  }
};

TEST_F(CrossPage, FolderButtonsSetThePageFolder) {
  S().listing.listingFolder = "/srv/lst";
  CProjectSheetModel sheet(project);
  OpenKeilPages(sheet);
  FakeFolders folders;
  // The current folder is passed as the starting point and the returned path, not the display
  // name, lands on the page. Both folders wait for OK before they reach the record.
  sheet.listing.ChooseListingFolder(folders);
  EXPECT_EQ(folders.start, "/srv/lst");
  EXPECT_EQ(sheet.listing.page.listingFolder, "/tmp/out");
  sheet.output.ChooseObjectFolder(folders);
  EXPECT_EQ(sheet.output.page.objectFolder, "/tmp/out");
  EXPECT_EQ(S().output.objectFolder, ".\\CObject");
  ASSERT_TRUE(sheet.OnOK(prompt));
  EXPECT_EQ(S().output.objectFolder, "/tmp/out");
  EXPECT_EQ(S().listing.listingFolder, "/tmp/out");
}

TEST_F(CrossPage, LongAndOddTextsStayOneLine) {
  CProjectSheetModel sheet(project);
  OpenKeilPages(sheet);
  std::string longText(10000, 'x');
  // Checks three things at once: no cut at a fixed length, "%s" kept as plain text rather than
  // read as a format, and a line feed turned into a blank while the other control character passes
  // through.
  sheet.c51.page.miscControls = longText + "\n%s)\x01";
  sheet.c51.Changed(&C51Options::miscControls);
  EXPECT_EQ(S().c51.miscControls, longText + " %s)\x01");
  EXPECT_EQ(sheet.c51.page.controlString, longText + " %s)\x01 ");
  sheet.locate.page.codeRange = "0x0-\r\n0x1";
  sheet.locate.Changed(&BL51LocOptions::codeRange);
  EXPECT_EQ(S().bl51Locate.codeRange, "0x0-  0x1");
  ASSERT_TRUE(sheet.OnOK(prompt));
  EXPECT_EQ(S().c51.controlString.find('\n'), std::string::npos);
}

using ToolSet = SheetFixture;

TEST_F(ToolSet, TheMakePageSwapsThePagesAndOkStoresTheChoice) {
  CProjectSheetModel sheet(project);
  EXPECT_EQ(sheet.Pages().size(), 8u);
  EXPECT_EQ(sheet.Pages().front(), CProjectSheetModel::kTarget);
  EXPECT_EQ(sheet.Pages().back(), CProjectSheetModel::kMake);
  sheet.Activate(CProjectSheetModel::kMake);
  EXPECT_FALSE(sheet.make.SdccGroupsEnabled());
  // The choice on the Make page takes effect on Pages() at once, before any OK. The set drops from
  // eight pages to six and Make moves from last to first, so callers must fetch the list again
  // after a change.
  sheet.make.toolSet = 1;
  EXPECT_TRUE(sheet.make.SdccGroupsEnabled());
  EXPECT_EQ(sheet.Pages(), (std::vector<CProjectSheetModel::Page>{
                               CProjectSheetModel::kMake, CProjectSheetModel::kCompiler,
                               CProjectSheetModel::kLinker, CProjectSheetModel::kAssembler,
                               CProjectSheetModel::kOptimization, CProjectSheetModel::kMiscellaneous}));
  EXPECT_EQ(S().toolSet, 0);  // Cancel now leaves it
  // Built on the unchanged record, this sheet still offers the Keil pages, which shows that the
  // choice lives only in the first sheet until OK.
  CProjectSheetModel cancelled(project);
  EXPECT_EQ(cancelled.Pages().size(), 8u);
  ASSERT_TRUE(sheet.OnOK(prompt));
  EXPECT_EQ(S().toolSet, 1);
  CProjectSheetModel sdcc(project);
  EXPECT_EQ(sdcc.Pages().size(), 6u);
}

TEST_F(ToolSet, MakeRulesEnabling) {
  S().toolSet = 1;
  S().sdccUseRules = 0;
  CProjectSheetModel sheet(project);
  sheet.Activate(CProjectSheetModel::kMake);
  EXPECT_FALSE(sheet.make.RulesEnabled());
  // The rules need both this flag and tool set 1. Going back to tool set 0 disables them without
  // clearing the flag, so OnOK still stores 1 for it at the end.
  sheet.make.useRules = 1;
  EXPECT_TRUE(sheet.make.RulesEnabled());
  sheet.make.toolSet = 0;
  EXPECT_FALSE(sheet.make.RulesEnabled());
  sheet.make.toolSet = 1;
  sheet.make.rule = 0;
  sheet.make.outputKind = 0;
  ASSERT_TRUE(sheet.OnOK(prompt));
  EXPECT_EQ(S().sdccRule, 0);
  EXPECT_EQ(S().sdccOutputKind, 0);
  EXPECT_EQ(S().sdccUseRules, 1);
}

}  // namespace
}  // namespace ide

namespace ide {
namespace {

// The workspace tree keeps the record the sheet edits: read from the
// project's files, a new project's defaults without the .opt.
TEST(WorkspaceTreeRecord, TheSheetEditsTheRecordReadFromTheFiles) {
  auto dir = test::FreshFolder("sheet63-host-");
  const std::string uv2 = (dir / "timer.uv2").string();
  CWorkspaceTreeCore writer;
  CCommonPrjSettings s;
  // The writer prepares the files the host will read. With true as the last argument the record
  // read back later has toolSet 0.
  writer.SetNewProjectDefaults("timer", s, true);
  writer.table.groups = {"Source Files"};
  s.c51.define = "F_CPU=12";
  s.bl51Misc.controlFile = "board.lin";
  s.bl51Misc.useControlFile = 1;
  std::string message;
  ASSERT_EQ(writer.WriteProjectFiles(uv2, s, EnvFolders{}, message), 1) << message;

  CPrjInfo info;
  CWorkspaceTree host(info);
  // There is no record until a project is open, nor after it is closed, so the pointer has to be
  // checked before use.
  EXPECT_EQ(host.ProjectRecord(), nullptr);
  ASSERT_TRUE(host.OpenProject(uv2));
  ASSERT_NE(host.ProjectRecord(), nullptr);
  // This reference belongs to the open project and must not be used after CloseProject, when the
  // host returns a null record.
  CPrjInfo& record = *host.ProjectRecord();
  EXPECT_EQ(record.settings.c51.define, "F_CPU=12");
  EXPECT_EQ(record.settings.toolSet, 0);
  EXPECT_EQ(record.GetProjectFileName(), "timer.uv2");
  ASSERT_NE(host.ToolConsent(), nullptr);
  // Opening the project already fills the consent object with the linker input file named in the
  // settings, before any sheet exists.
  EXPECT_EQ(host.ToolConsent()->linkerInputFile, "board.lin");

  CScriptedPrompt prompt;
  CProjectSheetModel sheet(record, host.ToolConsent());
  sheet.Activate(CProjectSheetModel::kC51);
  EXPECT_EQ(sheet.c51.page.controlString.find("DEFINE (F_CPU=12) ") != std::string::npos, true);
  ASSERT_TRUE(sheet.OnOK(prompt));
  // The sheet writes to the record but does not tell the host, so whoever runs the sheet has to
  // call SetModified. Closing the project clears the mark again.
  EXPECT_FALSE(host.IsModified());
  host.SetModified();
  EXPECT_TRUE(host.IsModified());
  host.CloseProject();
  EXPECT_EQ(host.ProjectRecord(), nullptr);
  EXPECT_FALSE(host.IsModified());

  // A project file without its .opt: a new SDCC project's settings (no Keil root).
  std::filesystem::remove(dir / "timer.opt");
  ASSERT_TRUE(host.OpenProject(uv2));
  EXPECT_EQ(host.ProjectRecord()->settings.toolSet, 1);
  // With no options file to read, both output names come out as "timer", matching the project
  // file's name.
  EXPECT_EQ(host.ProjectRecord()->settings.sdccOutputName, "timer");
  EXPECT_EQ(host.ProjectRecord()->settings.output.executableName, "timer");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ide
