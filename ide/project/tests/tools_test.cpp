// The user's tools: the list, the command-line rules and the two dialogs'
// logic without their windows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ide/project/Tools.h"

namespace ide {
namespace {

// Drives the tool list and its edit dialog by calling the models as a window would, then checks
// the resulting state. Flags folds a tool into its name plus "+" for background or "-" for not, so
// one comparison catches a name and a flag that have drifted apart. Dialog fills an edit model for
// the list rows to pass to AddNew, and the list model writes into the CTools it was built over,
// which is what gets compared. The later tests call the command-line functions, the dialog model,
// the program lookup and the menu items directly and share no state.
std::vector<std::string> Flags(const CTools& tools) {
  std::vector<std::string> out;
  for (int i = 0; i < tools.GetCount(); ++i)
    out.push_back(tools.GetName(i) + (tools.GetRunInBackground(i) ? "+" : "-"));
  return out;
}

// The resolver hands back the path it is given, so made-up executables such as /bin/a pass the
// focus check. OnInitDialog has to come first: under the "New Tool" caption it empties the name,
// so one set earlier would be lost.
CEditToolModel Dialog(const std::string& name, const std::string& executable, const std::string& parameters,
                      bool background) {
  CEditToolModel d([](const std::string& e) { return e; });
  d.OnInitDialog("New Tool");
  d.name = name;
  d.OnChangeName();
  d.executable = executable;
  d.OnChangeExecutable();
  d.OnKillFocusExecutable();
  d.parameters = parameters;
  d.OnChangeParameters();
  d.background = background;
  return d;
}

TEST(UserTools, TheListKeepsItsThreeColumnsTogether) {
  struct Case {
    const char* what;
    void (*steps)(CToolsListModel&);
    std::vector<std::string> tools;
  } cases[] = {
      {"a new tool edited keeps its place and is one entry",
       [](CToolsListModel& list) {
         list.AddNew(Dialog("a", "/bin/a", "", false));
         list.AddNew(Dialog("b", "/bin/b", "", true));
         list.selected = 0;
         CEditToolModel edit([](const std::string& e) { return e; });
         // A failed ASSERT leaves only this lambda, not the test; the loop below still compares
         // the list.
         ASSERT_TRUE(list.PrepareEdit(edit));
         edit.OnInitDialog("Edit Tools");
         edit.name = "a2";
         list.ReplaceSelected(edit);
       },
       {"a2-", "b+"}},
      {"deleting the first of three moves the flags along",
       [](CToolsListModel& list) {
         // The flags start as + - +. If only the name were deleted, the result would be "b+", "c-"
         // instead of "b-", "c+".
         list.AddNew(Dialog("a", "/bin/a", "", true));
         list.AddNew(Dialog("b", "/bin/b", "", false));
         list.AddNew(Dialog("c", "/bin/c", "", true));
         list.selected = 0;
         list.DeleteSelected();
       },
       {"b-", "c+"}},
      {"Remove All, then a new tool with its own flag",
       [](CToolsListModel& list) {
         list.AddNew(Dialog("a", "/bin/a", "", true));
         list.RemoveAll();
         list.AddNew(Dialog("n", "/bin/n", "", false));
       },
       {"n-"}},
      {"New, New, Edit of the first edits the first",
       [](CToolsListModel& list) {
         list.AddNew(Dialog("one", "/bin/1", "", false));
         list.AddNew(Dialog("two", "/bin/2", "", false));
         list.selected = 0;
         CEditToolModel edit([](const std::string& e) { return e; });
         list.PrepareEdit(edit);
         // Only the flag is touched here, so the expected "one+" also proves that PrepareEdit
         // loaded the name from the selected entry.
         edit.background = true;
         list.ReplaceSelected(edit);
       },
       {"one+", "two-"}},
      {"Edit and Delete without a selection do nothing",
       [](CToolsListModel& list) {
         list.AddNew(Dialog("x", "/bin/x", "", false));
         list.selected = -1;
         CEditToolModel edit;
         EXPECT_FALSE(list.PrepareEdit(edit));
         list.DeleteSelected();
       },
       {"x-"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row gets its own list, so no tools or changed mark carry over from the row before.
    CTools tools;
    CToolsListModel list(tools);
    c.steps(list);
    EXPECT_EQ(Flags(tools), c.tools);
    std::vector<std::string> names;
    for (const std::string& n : list.Names()) names.push_back(n);
    // Only the number of displayed names is compared, which leaves their exact text open.
    EXPECT_EQ(names.size(), c.tools.size());
    // This holds for the do-nothing row too, because its AddNew has already changed the list.
    EXPECT_TRUE(tools.IsChanged());
  }
}

TEST(UserTools, CommandLinesSplitAtTheFirstBlankOutsideQuotes) {
  struct Case {
    std::string executable, parameters, line;
  } cases[] = {
      {"/usr/bin/make", "-C build all", "/usr/bin/make -C build all"},
      {"/opt/flash.d/prog", "--port /dev/ttyS0", "/opt/flash.d/prog --port /dev/ttyS0"},  // a dot in a folder
      {"/opt/My Tools/flash", "-v", "\"/opt/My Tools/flash\" -v"},
      {"printf", "'%s\\n' \"a b\" c", "printf '%s\\n' \"a b\" c"},
      {"/bin/true", "", "/bin/true"},
  };
  for (const Case& c : cases) {
    // An executable holding a blank is quoted when joined. Without the quotes, /opt/My Tools/flash
    // would split after /opt/My.
    EXPECT_EQ(MakeToolCommandLine(c.executable, c.parameters), c.line);
    EXPECT_EQ(SplitExecutable(c.line), c.executable) << c.line;
    // The parameters come back as the text typed, quotes included; breaking them into arguments is
    // left to SplitToolArguments.
    EXPECT_EQ(SplitParameters(c.line), c.parameters) << c.line;
  }
  // Quoted text joins whatever touches it, so x"y z"w is one argument, xy zw. A pair of quotes
  // alone gives one empty argument, while an empty string gives none.
  struct Split {
    const char* parameters;
    std::vector<std::string> arguments;
  } splits[] = {
      {"-C build  all", {"-C", "build", "all"}},
      {"\"a b\" c", {"a b", "c"}},
      {"x\"y z\"w", {"xy zw"}},
      {"\"\"", {""}},
      {"'%s\\n' \"a b\" c", {"%s\\n", "a b", "c"}},  // as a shell splits it
      {"'say \"hi\"' \"it's\"", {"say \"hi\"", "it's"}},
      {"$HOME `id` ; rm -rf *", {"$HOME", "`id`", ";", "rm", "-rf", "*"}},  // nothing is expanded
      {"", {}},
  };
  for (const Split& s : splits) EXPECT_EQ(SplitToolArguments(s.parameters), s.arguments) << s.parameters;
}

TEST(UserTools, TheEditDialogsRules) {
  // Opening a new tool: everything empty and disabled but the name.
  CEditToolModel d([](const std::string& e) { return e == "/bin/gone" ? std::string() : e; });
  // A leftover name makes the check below prove that opening clears the field.
  d.name = "stale";
  d.OnInitDialog("New Tool");
  EXPECT_EQ(d.name, "");
  EXPECT_FALSE(d.executableEnabled || d.browseEnabled || d.backgroundEnabled || d.parametersEnabled);
  d.name = "Flash";
  d.OnChangeName();
  EXPECT_TRUE(d.executableEnabled && d.browseEnabled && d.backgroundEnabled);
  EXPECT_FALSE(d.parametersEnabled);
  // OnOK and OnKillFocusExecutable return the message to show; an empty string means accepted.
  // Here the name is set but the executable is still empty.
  EXPECT_EQ(d.OnOK(), "Tool name or file path could not be empty!");
  d.parameters = "-w image.hex";
  d.executable = "/bin/gone";
  d.OnChangeExecutable();
  EXPECT_TRUE(d.parametersEnabled);
  // The resolver returns an empty path for /bin/gone, which counts as not found: the executable
  // and the command line are cleared, but the parameters stay for the next choice.
  EXPECT_EQ(d.OnKillFocusExecutable(), "The file could not be found!");
  EXPECT_EQ(d.executable, "");
  EXPECT_EQ(d.commandLine, "");
  d.OnBrowse("/usr/bin/flash");
  EXPECT_EQ(d.commandLine, "/usr/bin/flash -w image.hex");  // the parameters typed before stay
  EXPECT_EQ(d.OnKillFocusExecutable(), "");
  EXPECT_EQ(d.commandLine, "/usr/bin/flash -w image.hex");
  EXPECT_EQ(d.OnOK(), "");
  d.name.clear();
  d.OnChangeName();
  EXPECT_FALSE(d.executableEnabled);
  EXPECT_EQ(d.OnOK(), "Tool name or file path could not be empty!");
  // Editing keeps the values and enables the edits, whatever the caption's case.
  CEditToolModel e;
  // The fields are filled before OnInitDialog, the same order as PrepareEdit followed by opening
  // the dialog.
  e.name = "Flash";
  e.executable = "/usr/bin/flash";
  e.OnInitDialog("EDIT TOOLS");
  EXPECT_EQ(e.name, "Flash");
  EXPECT_TRUE(e.executableEnabled && e.parametersEnabled && e.backgroundEnabled);
}

TEST(UserTools, ExecutablesAreAbsoluteOrFoundOnThePath) {
  EXPECT_EQ(FindToolProgram("/bin/sh"), "/bin/sh");
  // Only a non-empty result is required, since the folder where sh is found depends on the
  // machine's PATH.
  EXPECT_EQ(FindToolProgram("sh").empty(), false);
  EXPECT_EQ(FindToolProgram("./sh"), "");          // never the current or the project folder
  // A relative name containing a slash is refused, not looked up along PATH.
  EXPECT_EQ(FindToolProgram("bin/sh"), "");
  EXPECT_EQ(FindToolProgram("no-such-tool-xyz"), "");
  EXPECT_EQ(FindToolProgram(""), "");
}

TEST(UserTools, EveryToolHasItsMenuEntry) {
  CTools tools;
  EXPECT_TRUE(ToolMenuItems(tools).empty());  // at start-up only Customize and the separator
  for (int i = 0; i < 17; ++i) tools.Add("/bin/true", "tool " + std::to_string(i), false);
  const std::vector<ToolMenuItem> items = ToolMenuItems(tools);
  // The ASSERT stops the test before items[16] could be read past the end.
  ASSERT_EQ(items.size(), 17u);
  // Ids run on from 40000 by list index, so index 16 gives 40016.
  EXPECT_EQ(items[16].id, 40016u);  // a 17th tool has its item
  EXPECT_EQ(items[16].text, "tool 16");
}

}  // namespace
}  // namespace ide
