// The Editor, Directories and Debug pages' rules: the folder split and
// join, the number checks, the category switching and the defaults.
#include <gtest/gtest.h>

#include "ide/shell/core/OptionsPages.h"

namespace ide {
namespace {

using Strings = std::vector<std::string>;

// This stub writes path and name before it returns answer, so a page gets a filled result from the
// dialog. The asked count and the stored title let a test prove that the dialog was reached even
// when the page ignores what was picked.
struct PickingChooser : IFolderChooser {
  bool answer = true;
  std::string path = "/chosen";
  int asked = 0;
  std::string title;
  bool ChooseFolder(const std::string& t, const std::string&, std::string& p,
                    std::string& n) override {
    ++asked;
    title = t;
    p = path;
    n = "chosen";
    return answer;
  }
};

// SplitFolders appends to the list it is given, and the first spelling wins. "x;y" added to {"X"}
// drops "x" as a twin and gives {"X", "y"}. A trailing slash counts as part of the name, so
// "/usr/INC/" stays beside "/usr/Inc" although the two differ otherwise only in case.
TEST(FolderLists, SplitDropsEmptyAndCaseTwinEntries) {
  struct Case {
    const char* text;
    Strings before, after;
  } cases[] = {
      {";A;a;B", {}, {"A", "B"}},
      {"", {}, {}},
      {";;;", {}, {}},
      {"x;y", {"X"}, {"X", "y"}},
      {"/usr/Inc;/usr/inc;/usr/INC/", {}, {"/usr/Inc", "/usr/INC/"}},
      // Only ASCII letters fold: "É" and "é" are two folders.
      {"\xc3\x89;\xc3\xa9", {}, {"\xc3\x89", "\xc3\xa9"}},
  };
  for (const Case& c : cases) {
    Strings into = c.before;
    SplitFolders(c.text, into);
    EXPECT_EQ(into, c.after) << c.text;
  }
  EXPECT_EQ(JoinFolders({}), "");
  EXPECT_EQ(JoinFolders({"A"}), "A");
  EXPECT_EQ(JoinFolders({"A", "B", "C"}), "A;B;C");
}

// The text ends in ';', which makes an empty last entry that the split drops, so exactly 1000
// folders remain. The join writes no trailing separator, hence the ";" added before comparing. The
// 4096-character path holds no separator and must come back as one uncut entry.
TEST(FolderLists, LongListsAndLongPathsSurvive) {
  std::string folders;
  for (int i = 0; i < 1000; ++i) folders += "/f" + std::to_string(i) + ";";
  Strings into;
  SplitFolders(folders, into);
  EXPECT_EQ(into.size(), 1000u);
  EXPECT_EQ(JoinFolders(into) + ";", folders);
  std::string path(4096, 'p');
  into.clear();
  SplitFolders(path, into);
  EXPECT_EQ(into, Strings{path});
}

// Blanks around the number are allowed, as " 12 " gives 12, but the rest must be digits
// throughout: "4x" is refused, not read as 4. The twenty-digit text must be refused too and must
// not wrap round into the range.
TEST(EditorPage, NumbersAreWholeFromOneTo32) {
  struct Case {
    const char* text;
    bool accepted;
    int value;
  } cases[] = {{"8", true, 8},    {" 12 ", true, 12}, {"1", true, 1},  {"32", true, 32},
               {"0", false, 0},   {"-3", false, 0},   {"33", false, 0}, {"", false, 0},
               {"abc", false, 0}, {"4x", false, 0},   {"99999999999999999999", false, 0}};
  for (const Case& c : cases) {
    COptions o;
    // No accepted case yields 6 and the constructor's value is 4, so a 6 found after a refusal
    // proves that OnOK left the field alone.
    o.m_nTabSize = 6;
    CEditorPageModel page;
    page.Init(o);
    page.tabSize = c.text;
    // The margin flag is valid in each case. It must still stay unstored when the tab size is
    // refused, so OnOK has to check the numbers before it writes any field.
    page.selMargin = 0;
    CScriptedPrompt prompt;
    EXPECT_EQ(page.OnOK(o, prompt), c.accepted) << c.text;
    if (c.accepted) {
      EXPECT_EQ(o.m_nTabSize, c.value);
      EXPECT_EQ(o.m_bSelMargin, 0);
      EXPECT_TRUE(prompt.Records().empty());
    } else {
      EXPECT_EQ(o.m_nTabSize, 6) << c.text;
      EXPECT_EQ(o.m_bSelMargin, 1) << c.text;  // nothing stored
      // The next line indexes the first record, so a missing prompt must end the test here.
      ASSERT_EQ(prompt.Records().size(), 1u);
      EXPECT_EQ(prompt.Records()[0].request.text, "Please enter an integer between 1 and 32.");
    }
  }
}

// Two fields are changed and the others keep the constructor's values, so the test shows both that
// Init copies the record and what the record starts with: tab size 4, saving before tools on,
// prompting off.
TEST(EditorPage, InitShowsTheRecord) {
  COptions o;
  o.m_nIndentSize = 3;
  o.m_bAutoReload = 1;
  CEditorPageModel page;
  page.Init(o);
  EXPECT_EQ(page.tabSize, "4");
  EXPECT_EQ(page.indentSize, "3");
  EXPECT_EQ(page.autoReload, 1);
  EXPECT_EQ(page.saveBeforeTools, 1);
  EXPECT_EQ(page.promptBeforeSave, 0);
}

// Leading blanks and a sign are taken, then digits up to the first other character, and text
// without digits gives 0. Values too large for an int stop at its limits. The lowest int is
// written as a subtraction because 2147483648 does not fit an int before the minus applies.
TEST(EditorPage, LeadingNumberReadsAsTheCLibraryDoes) {
  EXPECT_EQ(LeadingNumber("  -12abc"), -12);
  EXPECT_EQ(LeadingNumber("+7"), 7);
  EXPECT_EQ(LeadingNumber("abc"), 0);
  EXPECT_EQ(LeadingNumber(""), 0);
  EXPECT_EQ(LeadingNumber("99999999999999999999"), 2147483647);
  EXPECT_EQ(LeadingNumber("-99999999999999999999"), -2147483647 - 1);
}

// GoogleTest builds a new fixture for each test, so edits to settings or page don't carry over.
// The include list holds a case twin on purpose: "/inc1;/INC1;/inc2" has to come out as two
// folders.
class DirsPage : public ::testing::Test {
 protected:
  DirectorySettings settings{"/bin1", "/inc1;/INC1;/inc2", "/lib1", "/reg1", "/src1", "", ""};
  COptions options;
  CDirsPageModel page;
};

// Without a project the dialog still opens, but the picked path is dropped and the output stays
// empty. OK writes the cleaned lists to both records, so the settings' include text changes as
// well, from three entries to two.
TEST_F(DirsPage, NoProjectLeavesTheOutputEmptyAndOkStoresTheFourLists) {
  page.Init(settings, "", "");
  // Init leaves the binary folders on show without a category being selected first.
  EXPECT_EQ(page.list, (Strings{"/bin1"}));
  PickingChooser chooser;
  page.OnBrowseOutput(chooser);
  EXPECT_EQ(chooser.asked, 1);
  EXPECT_EQ(chooser.title, "\nPlease Select Folder:");
  EXPECT_EQ(page.outputLocation, "");
  page.OnOK(settings, options);
  EXPECT_EQ(options.m_strInclude, "/inc1;/inc2");
  EXPECT_EQ(options.m_strLibs, "/lib1");
  EXPECT_EQ(options.m_strBinaries, "/bin1");
  EXPECT_EQ(options.m_strRegFiles, "/reg1");
  EXPECT_EQ(settings.include, "/inc1;/inc2");
  EXPECT_EQ(settings.outputLocation, "");
}

// The project folder goes in front of the stored source folders. The third argument of Init is
// only a fallback for the output: it is used while the stored location is empty, and "/out"
// replaces it once one is stored.
TEST_F(DirsPage, AProjectGivesItsOutputAndSourceFolders) {
  page.Init(settings, "/p/", "/p/CObject");
  EXPECT_EQ(page.outputLocation, "/p/CObject");
  EXPECT_EQ(page.Array(CDirsPageModel::kSource), (Strings{"/p/", "/src1"}));
  PickingChooser chooser;
  page.OnBrowseOutput(chooser);
  EXPECT_EQ(page.outputLocation, "/chosen");
  page.OnOK(settings, options);
  EXPECT_EQ(settings.outputLocation, "/chosen");
  settings.outputLocation = "/out";
  page.Init(settings, "/p/", "/p/CObject");
  EXPECT_EQ(page.outputLocation, "/out");
}

// page.list is the working copy of the category on show, so OnOK has to take it over before
// joining the lists. Otherwise edits made since the last switch would be lost.
TEST_F(DirsPage, AnEditedListIsStoredWithoutSwitching) {
  page.Init(settings, "", "");
  page.OnSelchangeShowFor(CDirsPageModel::kInclude);
  EXPECT_EQ(page.list, (Strings{"/inc1", "/inc2"}));
  page.list.push_back("/inc3;/inc1;/inc4");  // a typed entry with ';' splits on OK
  // With the first "/inc1" erased, the one inside the typed entry is no longer a twin. The list
  // {"/inc2", "/inc3;/inc1;/inc4"} therefore splits into four folders, in that order.
  page.list.erase(page.list.begin());
  page.OnOK(settings, options);
  EXPECT_EQ(options.m_strInclude, "/inc2;/inc3;/inc1;/inc4");
  // Switching away and back keeps what was typed.
  page.Init(settings, "", "");
  page.OnSelchangeShowFor(CDirsPageModel::kLibrary);
  page.list = {"/l2"};
  // Leaving a category stores page.list under it before the next category's folders are loaded.
  // Without that step the "/l2" typed above would be gone on return.
  page.OnSelchangeShowFor(CDirsPageModel::kBinary);
  page.OnSelchangeShowFor(CDirsPageModel::kLibrary);
  EXPECT_EQ(page.list, Strings{"/l2"});
  // Minus one is a combo box without a selection. The page accepts it, shows an empty list and
  // remembers that no category is on show.
  page.OnSelchangeShowFor(-1);
  EXPECT_TRUE(page.list.empty());
  EXPECT_EQ(page.shown, -1);
}

// The new folders go behind the existing ones: stored, typed, the IDE's own, then Keil's. "/typed"
// survives because the list on show is taken over before the merge. Afterwards the page is back on
// the binary folders, whatever was shown before.
TEST_F(DirsPage, SetDefaultMergesOnceAndKeepsTypedEntries) {
  page.Init(settings, "/p/", "/p/CObject");
  page.OnSelchangeShowFor(CDirsPageModel::kInclude);
  page.list.push_back("/typed");
  page.OnSetDefault(settings, "C:\\Keil\\", "/ide/Include", "/ide/Lib");
  EXPECT_EQ(page.comboSelection, 0);
  EXPECT_EQ(page.list, (Strings{"/bin1", "C:\\Keil\\c51\\Bin"}));
  Strings include{"/inc1", "/inc2", "/typed", "/ide/Include", "C:\\Keil\\c51\\Inc"};
  EXPECT_EQ(page.Array(CDirsPageModel::kInclude), include);
  EXPECT_EQ(page.Array(CDirsPageModel::kLibrary),
            (Strings{"/lib1", "/ide/Lib", "C:\\Keil\\c51\\Lib"}));
  // The register files get the same Inc folder as the include files; the IDE's include folder is
  // not added here.
  EXPECT_EQ(page.Array(CDirsPageModel::kRegfile), (Strings{"/reg1", "C:\\Keil\\c51\\Inc"}));
  // The second call finds its folders already present and adds none, so pressing the button again
  // does not lengthen the lists. The source folders are untouched by either call.
  page.OnSetDefault(settings, "C:\\Keil\\", "/ide/Include", "/ide/Lib");
  EXPECT_EQ(page.Array(CDirsPageModel::kInclude), include);
  EXPECT_EQ(page.Array(CDirsPageModel::kSource), (Strings{"/p/", "/src1"}));
  EXPECT_EQ(page.list.size(), 2u);
}

TEST_F(DirsPage, SetDefaultJoinsTheKeilFoldersWithTheRootsOwnSeparator) {
  // A root the installation turned to '/' gets '/' joins; a Windows one '\\'.
  struct Case {
    const char* root;
    const char* bin;
    const char* inc;
    const char* lib;
  } cases[] = {
      {"/opt/keil", "/opt/keil/c51/Bin", "/opt/keil/c51/Inc", "/opt/keil/c51/Lib"},
      {"/opt/keil//", "/opt/keil/c51/Bin", "/opt/keil/c51/Inc", "/opt/keil/c51/Lib"},
      {"C:\\Keil", "C:\\Keil\\c51\\Bin", "C:\\Keil\\c51\\Inc", "C:\\Keil\\c51\\Lib"},
  };
  for (const Case& c : cases) {
    CDirsPageModel fresh;
    // Empty settings and empty IDE folders leave one entry in each checked list, because an empty
    // folder adds nothing. Trailing separators are removed from the root first, so "/opt/keil//"
    // gives "/opt/keil/c51/Bin" without a doubled slash.
    fresh.Init({}, "/p/", "");
    fresh.OnSetDefault({}, c.root, "", "");
    EXPECT_EQ(fresh.Array(CDirsPageModel::kBinary), (Strings{c.bin})) << c.root;
    EXPECT_EQ(fresh.Array(CDirsPageModel::kRegfile), (Strings{c.inc})) << c.root;
    EXPECT_EQ(fresh.Array(CDirsPageModel::kInclude), (Strings{c.inc})) << c.root;
    EXPECT_EQ(fresh.Array(CDirsPageModel::kLibrary), (Strings{c.lib})) << c.root;
  }
}

// The flag follows the category on show, so it must drop again as soon as another category is
// selected.
TEST_F(DirsPage, SourceFilesAreShownReadOnly) {
  page.Init(settings, "/p/", "");
  page.OnSelchangeShowFor(CDirsPageModel::kSource);
  EXPECT_TRUE(page.SourceReadOnly());
  page.OnSelchangeShowFor(CDirsPageModel::kRegfile);
  EXPECT_FALSE(page.SourceReadOnly());
}

// The two fields follow different rules. The copies must be a number from 1 to 3, while the delay
// is limited by its length: "9999" has four characters and passes, "12345" has five and is
// refused.
TEST(DebugPage, CopiesAndDelayAreChecked) {
  struct Case {
    int oneSpace;
    const char* copies;
    const char* delay;
    const char* message;  // nullptr: accepted
  } cases[] = {
      {0, "2", "250", nullptr},
      {1, "3", "9999", nullptr},
      {1, "0", "100", "Please enter an integer between 1 and 3."},  // checked though greyed
      {0, "4", "100", "Please enter an integer between 1 and 3."},
      {0, "", "100", "Please enter an integer between 1 and 3."},
      {0, "1", "12345", "Please enter no more than 4 characters."},
  };
  for (const Case& c : cases) {
    CDebugOptions o;
    CDebugPageModel page;
    page.Init(o);
    EXPECT_EQ(page.delay, "100");
    EXPECT_EQ(page.memoryCopies, "1");
    // OnOneSpaceMemory flips the box, so it is called only when the state after Init differs from
    // the wanted one. The copies field is enabled only while the box is off.
    if (c.oneSpace != page.memoryInOneSpace) page.OnOneSpaceMemory();
    EXPECT_EQ(page.CopiesEnabled(), c.oneSpace == 0);
    page.memoryCopies = c.copies;
    page.delay = c.delay;
    // Both flags are set to the opposite of what a new record holds or is expected to hold, so the
    // checks below can tell a stored page from a refused one.
    page.targetInOneSpace = 1;
    page.skipStartupCode = 0;
    CScriptedPrompt prompt;
    bool ok = page.OnOK(o, prompt);
    EXPECT_EQ(ok, c.message == nullptr) << c.copies << " " << c.delay;
    if (ok) {
      EXPECT_EQ(o.memoryCopies, LeadingNumber(c.copies));
      EXPECT_EQ(o.presentationDelay, LeadingNumber(c.delay));
      EXPECT_EQ(o.memoryInOneSpace, c.oneSpace == 1);
      EXPECT_TRUE(o.targetInOneSpace);
      EXPECT_FALSE(o.skipStartupCode);
    } else {
      ASSERT_EQ(prompt.Records().size(), 1u);
      EXPECT_EQ(prompt.Records()[0].request.text, c.message);
      EXPECT_FALSE(o.targetInOneSpace);  // nothing stored
    }
  }
}

}  // namespace
}  // namespace ide
