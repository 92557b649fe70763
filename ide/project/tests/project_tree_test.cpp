// The workspace tree's core: opening, saving, closing and creating a
// project, the items it shows, adding and removing files. The frame, the
// application and the dialogs are a recording IWorkspaceUi; the project
// files are real files in a fresh folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <stdexcept>
#include <iterator>

#include "ide/project/WorkspaceTree.h"
#include "ide/project/PathParts.h"
#include "ide/project/tests/DamagedBytes.h"
#include "ide/project/tests/RecordingWorkspaceUi.h"
#include "ide/project/tests/TestHelpers.h"

namespace ide {
namespace {

namespace fs = std::filesystem;
using test::Slurp;
using test::Spit;

// Fixture for the tree tests. It works on real project files in a folder that is new for each
// test, with a recording user interface whose answers a test sets beforehand. Tests usually write
// a project with WriteProject, drive the tree, then compare Shown, the record and the recorded
// messages.
class WorkspaceTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // dir serves file-system calls, and folder is the same path as text, from which the tests
    // build the exact paths and messages they expect. Both must name the same place.
    dir = test::FreshFolder("tree64-");
    folder = dir.string();
  }
  void TearDown() override {
    // Owner rights are restored first, because a folder left without write or search permission
    // could not be emptied, and remove_all would throw out of the teardown.
    fs::permissions(dir, fs::perms::owner_all);
    fs::remove_all(dir);
  }
  // A project written by the writer itself: groups and files as given.
  std::string WriteProject(const std::string& name, const std::vector<std::string>& groups,
                           const std::vector<ProjectFileEntry>& entries) {
    // A separate core writes the file, so the fixture's own tree and record are untouched and a
    // later OpenProject starts from what is on disk. The table is filled after the defaults, so
    // the caller's groups and entries are the ones written.
    CWorkspaceTreeCore writer;
    CCommonPrjSettings s;
    writer.SetNewProjectDefaults(name, s, false);
    writer.table.targetName = name;
    writer.table.groups = groups;
    writer.table.entries = entries;
    std::string message;
    const std::string path = folder + "/" + name + ".uv2";
    // The writer answers 1 on success. EXPECT is needed here because an ASSERT returns without a
    // value, which does not compile in a function that returns the path.
    EXPECT_EQ(writer.WriteProjectFiles(path, s, EnvFolders{}, message), 1) << message;
    return path;
  }
  // The tree's items as lines: depth dashes, text, image.
  std::vector<std::string> Shown() const {
    // Walks the tree parents first with an explicit stack. Siblings are pushed in reverse, so the
    // first one is popped first: for groups Source and Other, Other is pushed, then Source, and
    // Source with all its files is listed before Other.
    std::vector<std::string> out;
    std::vector<std::pair<int, int>> work;
    for (auto it = tree.items.TopLevel().rbegin(); it != tree.items.TopLevel().rend(); ++it)
      work.push_back({*it, 0});
    while (!work.empty()) {
      // The pair is copied before pop_back, since a reference into the vector would dangle once
      // the element is gone.
      auto [id, depth] = work.back();
      work.pop_back();
      const TreeItem* item = tree.items.Get(id);
      // A bold root with image 4 gives "blinky files:4B", and a file two levels down with image 2
      // gives "--main.c:2". Changes to nesting, order, text, image or boldness therefore all show
      // up in one comparison.
      out.push_back(std::string(depth, '-') + item->text + ":" + std::to_string(item->image) +
                    (item->bold ? "B" : ""));
      for (auto c = item->children.rbegin(); c != item->children.rend(); ++c) work.push_back({*c, depth + 1});
    }
    return out;
  }
  // Searches file items before groups, so a file wins over a group of the same text, and the first
  // of several equal files is returned. The root is not searched; tests use m_hRoot for it. The
  // result is -1 when nothing matches.
  int ItemNamed(const std::string& text) const {
    for (std::size_t i = 0; i < tree.m_fileItems.size(); ++i) {
      const TreeItem* item = tree.items.Get(tree.m_fileItems[i]);
      // A slot of m_fileItems can hold kNoItem, for a path that got no item in the tree, so the
      // lookup is checked for null before its text is read.
      if (item && item->text == text) return tree.m_fileItems[i];
    }
    for (int g : tree.m_hGroups)
      if (const TreeItem* item = tree.items.Get(g); item && item->text == text) return g;
    return -1;
  }

  // The order of these members matters: tree is built from record and ui, so both must be declared
  // before it. They are then also destroyed after it.
  fs::path dir;
  std::string folder;
  RecordingUi ui;
  CPrjInfo record;
  CWorkspaceTree tree{record, &ui};
};

// The fields are group, type and stored path, with groups counted from 1. The groups alternate on
// purpose: project order (main.c, board.h, start.a51, C51S.LIB) differs from the order shown in
// the tree, so a test can tell the two apart.
const std::vector<ProjectFileEntry> kBlinkyFiles = {
    {1, 1, ".\\main.c"}, {2, 6, ".\\board.h"}, {1, 2, ".\\start.a51"}, {2, 4, "C:\\Keil\\C51\\LIB\\C51S.LIB"}};

TEST_F(WorkspaceTreeTest, OpenShowsTheBoldRootGroupsAndSortedFilesAndRecordsEveryFile) {
  const std::string path = WriteProject("blinky", {"Source", "Other"}, kBlinkyFiles);
  ASSERT_TRUE(tree.OpenProject(path));
  // Groups keep their table order while files are sorted inside their group without regard to
  // case: board.h comes before C51S.LIB, although a plain byte comparison would put the capital C
  // first.
  EXPECT_EQ(Shown(), (std::vector<std::string>{"blinky files:4B", "-Source:1", "--main.c:2", "--start.a51:2",
                                               "-Other:1", "--board.h:3", "--C51S.LIB:3"}));
  // Every file has a record, in project order: the builder links the library.
  ASSERT_EQ(record.files.size(), 4u);
  // The record holds full paths with forward slashes, built from the project's folder and the
  // stored form: ".\main.c" becomes the folder plus "/main.c".
  EXPECT_EQ(record.files[0].GetPath(), folder + "/main.c");
  EXPECT_EQ(record.files[2].GetPath(), folder + "/start.a51");
  // Ids count from 0 over all files of the project, headers included, so start.a51 as the third
  // entry has id 2.
  EXPECT_EQ(record.files[2].GetId(), 2);
  EXPECT_EQ(SplitPath(record.files[3].GetPath()).name, "C51S");
  // m_paths keeps the forms stored in the project file, backslashes and leading dot included,
  // unlike the record's full paths checked above.
  EXPECT_EQ(tree.m_paths, (std::vector<std::string>{".\\main.c", ".\\board.h", ".\\start.a51",
                                                    "C:\\Keil\\C51\\LIB\\C51S.LIB"}));
  EXPECT_TRUE(tree.items.enabled);
  EXPECT_TRUE(tree.IsProjectOpen());
  EXPECT_FALSE(tree.IsModified());
  EXPECT_EQ(tree.ProjectFolder(), folder);
  EXPECT_EQ(tree.ObjectsFolder(), folder + "/CObject");
  // The output, hex, map and debug file names all derive from the project's folder and the name
  // blinky, which is both file name and target name here.
  EXPECT_EQ(record.GetHexFile(), folder + "/blinky.hex");
  EXPECT_EQ(record.GetOutputFile(), folder + "/blinky");
  EXPECT_EQ(record.GetMapFile(), folder + "/blinky.m51");
  EXPECT_EQ(record.GetCdbFile(), folder + "/blinky.cdb");
  EXPECT_EQ(record.GetProjectFileName(), "blinky.uv2");
  EXPECT_EQ(ui.recent, std::vector<std::string>{path});
  EXPECT_TRUE(ui.tabsShown);
  // The process's current folder is never the project's.
  EXPECT_NE(fs::current_path(), dir);
}

// A project file without its .opt keeps its target, groups and files; its
// settings are a new project's.
TEST_F(WorkspaceTreeTest, AProjectWithoutItsOptKeepsItsTable) {
  const std::string path = WriteProject("blinky", {"Source", "Docs"}, {{1, 1, ".\\main.c"}, {2, 5, ".\\a.txt"}});
  fs::remove(dir / "blinky.opt");
  // The hand-written text replaces the written .uv2 and names the target Board while the file is
  // still blinky, so the checks below can tell which of the two names each value comes from.
  Spit(path, "Target (Board), 0x0000 // Tools: 'MCS-51'\r\nGroup (Source)\r\nGroup (Docs)\r\n"
             "File 1,1,<.\\main.c><main.c>\r\nFile 2,5,<.\\a.txt><a.txt>\r\n");
  ASSERT_TRUE(tree.OpenProject(path));
  // The root's text comes from the Target line, hence "Board files".
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Board files:4B", "-Source:1", "--main.c:2", "-Docs:1", "--a.txt:3"}));
  EXPECT_EQ(record.settings.toolSet, 1);
  // The executable's name follows the project file's name, not the target: with the .opt gone and
  // the .uv2 replaced, blinky is found nowhere but in the file name.
  EXPECT_EQ(record.settings.output.executableName, "blinky");
}

TEST_F(WorkspaceTreeTest, FrameTitles) {
  const std::string path = WriteProject("blinky", {"Source"}, {});
  ASSERT_TRUE(tree.OpenProject(path));
  EXPECT_EQ(ui.title, "blinky - Wrenfield");
  ASSERT_TRUE(tree.CloseProject());
  EXPECT_EQ(ui.title, "Wrenfield");
  EXPECT_FALSE(ui.tabsShown);
  // One close of the windows in all: opening a project while none was open does not count as a
  // close.
  EXPECT_EQ(ui.closeAlls, 1);
  EXPECT_TRUE(tree.items.TopLevel().empty());
  EXPECT_FALSE(tree.items.enabled);
  // ProjectRecord gives a pointer just while a project is open, so callers must be ready for null
  // after a close.
  EXPECT_EQ(tree.ProjectRecord(), nullptr);
}

// The save question of a modified project, answered each way, on Close and
// on opening another project.
TEST_F(WorkspaceTreeTest, SaveQuestionOnCloseAndOpen) {
  const std::string first = WriteProject("first", {"Source"}, {{1, 1, ".\\a.c"}});
  const std::string second = WriteProject("second", {"Source"}, {});
  struct Case {
    const char* what;
    PromptAnswer answer;
    bool viaOpen;
    bool closed;       // the first project is no longer open
    bool saved;        // the first project's files were written
  } cases[] = {
      {"close, Cancel", PromptAnswer::Cancel, false, false, false},
      {"close, No", PromptAnswer::No, false, true, false},
      {"close, Yes", PromptAnswer::Yes, false, true, true},
      {"open, Cancel", PromptAnswer::Cancel, true, false, false},
      {"open, Yes", PromptAnswer::Yes, true, true, true},
  };
  // The rows share one tree and one folder, so each pass has to end with no project open and with
  // both files of the first project in place; the end of the loop sees to that.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(tree.OpenProject(first));
    Spit(first, Slurp(first));  // the same text, a fresh time
    tree.SetModified(true);
    const std::string before = Slurp(first);
    // The missing .opt works as a probe: a save writes it again, while Cancel and No leave it
    // missing. That is how the saved column is checked below.
    fs::remove(dir / "first.opt");
    ui.prompt.Clear();
    ui.prompt.QueueAnswer(c.answer);
    bool result = c.viaOpen ? tree.OpenProject(second) : tree.CloseProject();
    // Exactly one question is expected, also when the question comes from opening another project,
    // which closes the current one on the way.
    ASSERT_EQ(ui.Texts().size(), 1u);
    EXPECT_EQ(ui.Texts()[0], "Save changes to " + first + " ?");
    EXPECT_EQ(result, c.closed);
    // A project is open afterwards in two cases: the first one, if its close was cancelled, or the
    // second one, if the open went through. "close, No" gives !true || false, so none is open.
    EXPECT_EQ(tree.IsProjectOpen(), !c.closed || c.viaOpen);
    EXPECT_EQ(tree.ProjectPath(), c.closed ? (c.viaOpen ? second : tree.ProjectPath()) : first);
    if (!c.closed) {
      EXPECT_TRUE(tree.IsModified());
      EXPECT_EQ(tree.m_paths.size(), 1u);  // files and settings stay
    }
    EXPECT_EQ(fs::exists(dir / "first.opt"), c.saved);
    if (tree.IsProjectOpen()) {
      // The modified flag is cleared so that this close asks nothing; no answer is queued for a
      // further question.
      tree.SetModified(false);
      ASSERT_TRUE(tree.CloseProject());
    }
    // Puts back the .opt that was removed above, so the next row again opens a complete project.
    WriteProject("first", {"Source"}, {{1, 1, ".\\a.c"}});
  }
}

TEST_F(WorkspaceTreeTest, AFailedSaveIsReportedAndKeepsTheProjectOpen) {
  const std::string path = WriteProject("blinky", {"Source"}, {});
  ASSERT_TRUE(tree.OpenProject(path));
  tree.SetModified(true);
  // The .opt became a folder with a file in it: no rename goes over it, as
  // any user.
  fs::remove(dir / "blinky.opt");
  fs::create_directories(dir / "blinky.opt");
  Spit(dir / "blinky.opt" / "keep", "x");
  EXPECT_FALSE(tree.SaveProject());
  ASSERT_EQ(ui.Texts().size(), 1u);
  // rfind with position 0 tests for a prefix. The text after the colon is the reason for the
  // failure and is left open here; the message prints it if the check fails.
  EXPECT_EQ(ui.Texts()[0].rfind("Cannot save the project " + path + ": ", 0), 0u) << ui.Texts()[0];
  EXPECT_TRUE(tree.IsModified());
  ui.prompt.QueueAnswer(PromptAnswer::Yes);  // save: it fails again
  // Answering Yes ties the close to the save: when the save fails, CloseProject answers false and
  // the project stays open, so the changes in memory are not lost.
  EXPECT_FALSE(tree.CloseProject());
  EXPECT_TRUE(tree.IsProjectOpen());
}

TEST_F(WorkspaceTreeTest, AFailedOpenLeavesNothingHalfOpen) {
  const std::string good = WriteProject("good", {"Source"}, {{1, 1, ".\\a.c"}});
  fs::create_directories(dir / "folder.uv2");
  // This file has no Target line, and its entry names group 11 although a single group is listed.
  Spit(dir / "bad.uv2", "Group (A)\r\nFile 11,1,<a.c><a.c>\r\n");
  Spit(dir / "bad.opt", "");
  struct Case {
    std::string path;
  } cases[] = {{folder + "/vanished.uv2"}, {folder + "/folder.uv2"}, {folder + "/bad.uv2"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ui.prompt.Clear();
    EXPECT_FALSE(tree.OpenProject(c.path));
    ASSERT_EQ(ui.Texts().size(), 1u);
    EXPECT_EQ(ui.Texts()[0].rfind("Failed to open " + c.path + "\n", 0), 0u);
    // The message must be longer than its fixed first line, which proves that some reason follows
    // without tying the test to its wording.
    EXPECT_GT(ui.Texts()[0].size(), ("Failed to open " + c.path + "\n").size());  // with the reason
    EXPECT_FALSE(tree.IsProjectOpen());
    EXPECT_TRUE(tree.items.TopLevel().empty());
    EXPECT_TRUE(record.files.empty());
  }
  // The same tree opens a sound project after three failures. A record count of 1 shows that
  // nothing from the failed attempts was left to add up.
  ASSERT_TRUE(tree.OpenProject(good));
  EXPECT_EQ(record.files.size(), 1u);
}

// Running out of memory cannot be brought about safely here (the
// sanitizers' allocator aborts instead of throwing), so these trees and
// frames throw where the real ones would run out.
class TreeWhoseEntryFails : public CWorkspaceTree {
 public:
  using CWorkspaceTree::CWorkspaceTree;
  std::string failing;  // the entry path whose loading throws

 protected:
  // Throws before the base class is called, so the failing entry leaves no path, item or record
  // behind, while other entries load as usual.
  void LoadFileEntry(const ProjectFileEntry& entry) override {
    if (entry.path == failing) throw std::bad_alloc();
    CWorkspaceTree::LoadFileEntry(entry);
  }
};

// The recent list is used as the failure point because OpenProject calls it during an open. The
// path is recorded first and the failure raised afterwards.
class UiWhoseRecentListFails : public RecordingUi {
 public:
  // Left empty, it changes nothing and the class behaves like its base.
  std::function<void()> fail;
  void AddToRecentProjectList(const std::string& path) override {
    RecordingUi::AddToRecentProjectList(path);
    if (fail) fail();
  }
};

// An entry that cannot be loaded is said, the others load, the project
// opens marked modified and keeps every entry of its table for the next save.
TEST_F(WorkspaceTreeTest, AnEntryThatCannotBeLoadedIsSaidAndTheRestOpensModified) {
  const std::string path = WriteProject("blinky", {"Source", "Other"}, kBlinkyFiles);
  // This tree gets its own user interface and record, because the fixture's pair already belongs
  // to the fixture's tree.
  RecordingUi fresh;
  CPrjInfo own;
  TreeWhoseEntryFails failing(own, &fresh);
  // The second of four entries fails, so the two after it show that loading goes on past a
  // failure.
  failing.failing = ".\\board.h";
  ASSERT_TRUE(failing.OpenProject(path));
  ASSERT_EQ(fresh.prompt.Records().size(), 1u);
  EXPECT_EQ(fresh.prompt.Records()[0].request.text, "Memory resources are low. Cannot open the workspace!");
  EXPECT_EQ(fresh.prompt.Records()[0].request.buttons, PromptButtons::Ok);
  EXPECT_TRUE(failing.IsProjectOpen());
  EXPECT_TRUE(failing.IsModified());
  // The loaded paths and the record have three files while the table keeps four entries. The save
  // works from the table, so board.h remains in the project file although it could not be loaded
  // this time.
  EXPECT_EQ(failing.m_paths, (std::vector<std::string>{".\\main.c", ".\\start.a51", "C:\\Keil\\C51\\LIB\\C51S.LIB"}));
  EXPECT_EQ(own.files.size(), 3u);
  EXPECT_EQ(failing.table.entries.size(), 4u);
  // Close asks about the changes, as for any modified project.
  fresh.prompt.QueueAnswer(PromptAnswer::No);
  EXPECT_TRUE(failing.CloseProject());
  EXPECT_EQ(fresh.prompt.Records().back().request.text, "Save changes to " + path + " ?");
}

// A failure while the tree and record are filled closes the project again:
// running out of memory and a file-system failure are shown and answer
// false; any other failure passes on. Nothing is left half open.
TEST_F(WorkspaceTreeTest, AFailureWhileTheTreeIsFilledClosesTheProjectAgain) {
  const std::string path = WriteProject("blinky", {"Source", "Other"}, kBlinkyFiles);
  struct Row {
    const char* name;
    std::function<void()> fail;
    const char* shown;  // nullptr: the failure passes on
  };
  // The text of a filesystem_error is put together by the library, so the expected message is
  // taken from an equal exception instead of being spelled out. The string must outlive rows,
  // which holds a pointer into it.
  const std::string errorText =
      std::filesystem::filesystem_error("cannot note", std::make_error_code(std::errc::no_space_on_device)).what();
  const Row rows[] = {
      {"memory", [] { throw std::bad_alloc(); }, "Out of memory."},
      {"file", [] { throw std::filesystem::filesystem_error("cannot note", std::make_error_code(std::errc::no_space_on_device)); },
       errorText.c_str()},
      {"other", [] { throw std::logic_error("a fault"); }, nullptr},
  };
  for (const Row& row : rows) {
    // Every row gets a new user interface, record and tree, so state left over from one failure
    // cannot hide or cause another.
    UiWhoseRecentListFails fresh;
    fresh.fail = row.fail;
    CPrjInfo own;
    CWorkspaceTree t(own, &fresh);
    if (row.shown) {
      EXPECT_FALSE(t.OpenProject(path)) << row.name;
      ASSERT_EQ(fresh.prompt.Records().size(), 1u) << row.name;
      EXPECT_EQ(fresh.prompt.Records()[0].request.text, row.shown);
    } else {
      // A logic_error is not turned into a message: it reaches the caller and no prompt is
      // recorded. The checks after the branch still apply, so the project must have been closed
      // before the exception passed on.
      EXPECT_THROW(t.OpenProject(path), std::logic_error);
      EXPECT_TRUE(fresh.prompt.Records().empty());
    }
    EXPECT_FALSE(t.IsProjectOpen()) << row.name;
    EXPECT_FALSE(t.IsModified()) << row.name;
    EXPECT_TRUE(t.m_paths.empty()) << row.name;
    EXPECT_TRUE(own.files.empty()) << row.name;
    EXPECT_TRUE(t.items.TopLevel().empty()) << row.name;
    EXPECT_FALSE(t.items.enabled) << row.name;
    // The title is set back too, so the frame does not go on naming a project that failed to open.
    EXPECT_EQ(fresh.title, "Wrenfield") << row.name;
  }
}

TEST_F(WorkspaceTreeTest, RemovingFilesCollapsesEmptiedGroupsAndMovesTheLastEntry) {
  const std::string path =
      WriteProject("blinky", {"Source", "Docs"}, {{1, 1, ".\\a.c"}, {2, 5, ".\\notes.txt"}, {1, 1, ".\\b.c"}, {1, 1, ".\\c.c"}});
  ASSERT_TRUE(tree.OpenProject(path));
  // The group's id is kept in a variable, since it stays valid when a file below the group is
  // removed.
  int docs = ItemNamed("Docs");
  // Expanding through SetExpanded also switches the group's image to the open one, which is the
  // starting point for the collapse checked below.
  tree.items.SetExpanded(docs, true);
  EXPECT_EQ(tree.items.Get(docs)->image, kImageGroupOpen);
  // The only file of a group: the group collapses with the closed image.
  tree.items.selected = ItemNamed("notes.txt");
  tree.OnRemove();
  EXPECT_FALSE(tree.items.Get(docs)->expanded);
  EXPECT_EQ(tree.items.Get(docs)->image, kImageGroupClosed);
  EXPECT_TRUE(tree.IsModified());
  // The last entry moved into the removed one's place; the save keeps that order.
  std::vector<std::string> stored;
  for (const auto& e : tree.table.entries) stored.push_back(e.path);
  // The table started as a.c, notes.txt, b.c, c.c. Removing the entry at position 1 puts the last
  // one, c.c, in its place and shortens the table, which gives a.c, c.c, b.c.
  EXPECT_EQ(stored, (std::vector<std::string>{".\\a.c", ".\\c.c", ".\\b.c"}));
  ASSERT_TRUE(tree.SaveProject());
  const std::string text = Slurp(path);
  EXPECT_LT(text.find("c.c"), text.find("b.c"));
  // The record's file of a removed source goes too.
  tree.items.selected = ItemNamed("a.c");
  tree.OnRemove();
  ASSERT_EQ(record.files.size(), 2u);
  // notes.txt and a.c are both gone from the record, so b.c is now its first file.
  EXPECT_EQ(record.files[0].GetPath(), folder + "/b.c");
  // A group item or the root is no file: nothing.
  tree.items.selected = tree.m_hRoot;
  tree.OnRemove();
  EXPECT_EQ(tree.m_paths.size(), 2u);
}

TEST_F(WorkspaceTreeTest, OpeningItems) {
  const std::string path = WriteProject("blinky", {"Source"},
                                        {{1, 1, ".\\main.c"}, {1, 3, ".\\main.obj"}, {1, 6, ".\\board.h"}});
  ASSERT_TRUE(tree.OpenProject(path));
  // Object files open nothing, in a session or out of one. A C source is opened, and during a
  // session it is loaded first, so the order in the log matters. A header is opened but not
  // loaded, even in a session.
  struct Case {
    const char* item;
    bool session;
    std::vector<std::string> log;
  } cases[] = {
      {"main.obj", false, {}},
      {"main.obj", true, {}},
      {"main.c", false, {"open " + folder + "/main.c"}},
      {"main.c", true, {"load " + folder + "/main.c", "open " + folder + "/main.c"}},
      {"board.h", true, {"open " + folder + "/board.h"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.item) + (c.session ? " in a session" : ""));
    // The log is emptied for each row, because the expected list is compared as a whole.
    ui.log.clear();
    ui.session = c.session;
    tree.OpenItem(ItemNamed(c.item));
    EXPECT_EQ(ui.log, c.log);
  }
  ui.log.clear();
  tree.OpenItem(tree.m_hRoot);
  EXPECT_TRUE(ui.log.empty());
}

// Compile from the tree names the record by its path: a header before the
// source and a removal make the item's position differ from the record's id.
TEST_F(WorkspaceTreeTest, CompileFindsTheRecordByItsPath) {
  const std::string path = WriteProject("blinky", {"Source"},
                                        {{1, 1, ".\\a.c"}, {1, 6, ".\\a.h"}, {1, 1, ".\\b.c"}, {1, 1, ".\\c.c"}});
  ASSERT_TRUE(tree.OpenProject(path));
  std::vector<std::pair<std::string, int>> compiled;
  // Takes the place of the compiler: it notes the full path and the record id that OnCompile
  // passes on.
  tree.compileSourceFile = [&](const std::string& p, int id) { compiled.push_back({p, id}); };
  // The ids are a.c 0, a.h 1, b.c 2 and c.c 3. Once a.c is gone, c.c stands at position 2 of the
  // shortened list but keeps id 3, so using the position as an id would compile b.c.
  tree.items.selected = ItemNamed("a.c");
  tree.OnRemove();
  tree.items.selected = ItemNamed("c.c");
  tree.OnCompile();
  tree.items.selected = ItemNamed("a.h");
  tree.OnCompile();  // no record: -1
  tree.items.selected = tree.m_hRoot;
  tree.OnCompile();  // no file: nothing
  ASSERT_EQ(compiled.size(), 2u);
  EXPECT_EQ(compiled[0], std::make_pair(folder + "/c.c", 3));  // position 2 in the path list now is b.c's
  EXPECT_EQ(compiled[1], std::make_pair(folder + "/a.h", -1));  // a header is no compiled record
  // The lookup ignores case, and b.c still answers to its id 2 after the removal before it.
  EXPECT_EQ(tree.FindProjectFileId(folder + "/B.C"), 2);
}

TEST_F(WorkspaceTreeTest, InsertingIntoAGroupAboveTenOrWithoutAnItemInsertsNothing) {
  const std::string path = WriteProject("blinky", {"A"}, {});
  ASSERT_TRUE(tree.OpenProject(path));
  const auto before = Shown();
  // A path is added by hand without a table entry, so InsertFileItem can be called directly with
  // groups that do not fit. Groups count from 1, so of 11, 2 and 0 none exists in a project whose
  // single group is number 1.
  tree.m_paths.push_back("x.c");
  tree.InsertFileItem("x.c", 0, 11);
  tree.InsertFileItem("x.c", 0, 2);  // a group the project does not have
  tree.InsertFileItem("x.c", 0, 0);
  EXPECT_EQ(Shown(), before);
  // Three refused calls leave one slot, matching the one path, and it holds kNoItem. Code that
  // walks m_fileItems must expect such slots.
  ASSERT_EQ(tree.m_fileItems.size(), 1u);
  EXPECT_EQ(tree.m_fileItems[0], CWorkspaceTree::kNoItem);
}

// Add Files: the stored forms, duplicates, the group check and the limit.
TEST_F(WorkspaceTreeTest, AddFilesStoresDotFormsAndSkipsWhatTheProjectHolds) {
  const std::string path = WriteProject("blinky", {"Source Files", "Header Files"}, {{1, 1, ".\\main.c"}});
  ASSERT_TRUE(tree.OpenProject(path));
  fs::create_directories(dir / "sub");
  // MAIN.C is created as well, so on a case-sensitive file system it is a real second file. It is
  // then skipped because its name equals a held one apart from case, not because it is missing.
  for (const char* f : {"util.c", "sub/deep.c", "main.c", "MAIN.C"}) Spit(dir / f, "");
  // Of the eight choices three are new: util.c, sub/deep.c and stdio.h. MAIN.C and ./main.c both
  // mean the main.c already held, util.c comes twice, and the last two are refused with a message.
  // The test relies on /usr/include/stdio.h being present on the machine.
  ui.toAdd = {folder + "/util.c", folder + "/sub/deep.c", "/usr/include/stdio.h", folder + "/MAIN.C",
              folder + "/./main.c", folder + "/util.c", folder + "/deleted.c", folder + "/sub"};
  // The group is named in lower case and still found as "Source Files".
  tree.AddFiles("source files", folder);
  ASSERT_EQ(ui.filters.size(), 1u);
  EXPECT_EQ(ui.filters[0], kAddFilesFilter);
  EXPECT_EQ(ui.startFolders, std::vector<std::string>{folder});  // the project's folder, not the process's
  std::vector<std::string> stored;
  for (const auto& e : tree.table.entries) stored.push_back(std::to_string(e.group) + ":" + std::to_string(e.type) + ":" + e.path);
  // A file directly in the project's folder is stored in dot form, while one in a subfolder or
  // elsewhere keeps its full path. The header lands in group 1, the group asked for, and gets type
  // 6 from its extension; it is not moved to "Header Files".
  EXPECT_EQ(stored, (std::vector<std::string>{"1:1:.\\main.c", "1:1:.\\util.c", "1:1:" + folder + "/sub/deep.c",
                                               "1:6:/usr/include/stdio.h"}));
  // No second record for a file the project held; the header has a
  // record and is in the header list.
  ASSERT_EQ(record.files.size(), 4u);
  // Ids go on counting from the files already there: main.c 0, util.c 1, deep.c 2. A skipped
  // duplicate uses up no id.
  EXPECT_EQ(record.files[2].GetId(), 2);
  EXPECT_EQ(record.files[3].GetPath(), "/usr/include/stdio.h");
  EXPECT_EQ(record.headers, std::vector<std::string>{"/usr/include/stdio.h"});
  EXPECT_TRUE(tree.IsModified());
  // A file deleted since it was chosen, and a folder, are named and left out.
  EXPECT_EQ(ui.Texts(), (std::vector<std::string>{"Cannot add " + folder + "/deleted.c: No such file or directory",
                                                   "Cannot add " + folder + "/sub: not a file"}));
  // A group the project does not have stops at once.
  ui.toAdd = {folder + "/other.c"};
  tree.AddFiles("Nope", folder);
  EXPECT_EQ(tree.table.entries.size(), 4u);
}

TEST_F(WorkspaceTreeTest, AddFilesStopsAtTheHundredthEntry) {
  std::vector<ProjectFileEntry> many;
  // These 99 sources are not on disk, which opening tolerates; it is adding that checks for the
  // file.
  for (int i = 0; i < 99; ++i) many.push_back({1, 1, ".\\f" + std::to_string(i) + ".c"});
  ASSERT_TRUE(tree.OpenProject(WriteProject("big", {"Source Files"}, many)));
  for (const char* f : {"x.c", "y.c", "z.c"}) Spit(dir / f, "");
  ui.toAdd = {folder + "/x.c", folder + "/y.c", folder + "/z.c"};
  tree.AddFiles("Source Files", folder);
  // x.c is entry 100 and still fits. y.c meets the limit and ends the run, so the message appears
  // once and not again for z.c.
  EXPECT_EQ(tree.table.entries.size(), 100u);
  EXPECT_EQ(tree.table.entries.back().path, ".\\x.c");
  EXPECT_EQ(ui.Texts(), std::vector<std::string>{"Cannot add more files! File limit is reached."});
}

TEST_F(WorkspaceTreeTest, RemoveFilesMatchesTheStoredAndTheFullForm) {
  const std::string path = WriteProject("blinky", {"Source Files", "Header Files"},
                                        {{1, 1, ".\\main.c"}, {2, 6, ".\\main.h"}, {1, 1, ".\\util.c"}});
  ASSERT_TRUE(tree.OpenProject(path));
  Spit(dir / "extra.c", "");
  ui.toAdd = {folder + "/extra.c"};
  tree.AddFiles("Source Files", folder);
  // Three ways to name a file: the stored form, the full path in another case, and a file the
  // project does not hold, which is ignored without a message.
  ui.toRemove = std::vector<std::string>{".\\extra.c", folder + "/MAIN.c", ".\\gone.c"};
  tree.RemoveFiles("Source Files");
  // The dialog is offered the files of the chosen group alone, in table order and stored form, so
  // main.h from the other group is missing.
  EXPECT_EQ(ui.offered, (std::vector<std::string>{".\\main.c", ".\\util.c", ".\\extra.c"}));
  std::vector<std::string> stored;
  for (const auto& e : tree.table.entries) stored.push_back(e.path);
  // The table fills the gap of main.c with its last entry, giving util.c, main.h. The path list
  // and the record below close up instead and keep their order, main.h, util.c, so positions in
  // the table and in those lists must not be mixed.
  EXPECT_EQ(stored, (std::vector<std::string>{".\\util.c", ".\\main.h"}));
  EXPECT_EQ(tree.m_paths, (std::vector<std::string>{".\\main.h", ".\\util.c"}));
  ASSERT_EQ(record.files.size(), 2u);
  EXPECT_EQ(record.files[0].GetPath(), folder + "/main.h");
  EXPECT_EQ(record.files[1].GetPath(), folder + "/util.c");
  EXPECT_EQ(ItemNamed("extra.c"), -1);
  EXPECT_EQ(ItemNamed("main.c"), -1);
  // Cancelled: nothing; an unknown group: nothing.
  ui.toRemove.reset();
  tree.RemoveFiles("Source Files");
  tree.RemoveFiles("Nope");
  EXPECT_EQ(tree.table.entries.size(), 2u);
  // An empty project says so.
  ui.toRemove = std::vector<std::string>{".\\util.c"};
  tree.RemoveFiles("Source Files");
  ui.toRemove = std::vector<std::string>{".\\main.h"};
  tree.RemoveFiles("Header Files");
  // Earlier messages are dropped, so the one text expected below can come from the call on the
  // emptied project alone.
  ui.prompt.Clear();
  tree.RemoveFiles("Source Files");
  EXPECT_EQ(ui.Texts(), std::vector<std::string>{"No files in the project!"});
}

TEST_F(WorkspaceTreeTest, GroupSelection) {
  ASSERT_TRUE(tree.OpenProject(WriteProject("blinky", {"Source Files"}, {{1, 1, ".\\main.c"}})));
  // A group counts as selected just when the selected item is the group itself: a file inside it
  // does not count, nor does the root or an empty selection.
  struct Case {
    int item;
    bool group;
  } cases[] = {{CWorkspaceTree::kNoItem, false}, {tree.m_hRoot, false}, {ItemNamed("Source Files"), true},
               {ItemNamed("main.c"), false}};
  for (const Case& c : cases) {
    tree.items.selected = c.item;
    EXPECT_EQ(tree.IsGroupSelected(), c.group) << c.item;
  }
}

TEST(NewProjectRules, LocationsAndNames) {
  // One separator stands between base and name: it is added to "/home/u" but not doubled after
  // "/home/u/" or "C:\". An empty base gives an empty location, not a path relative to the current
  // folder.
  struct Case {
    const char *base, *name, *location;
  } cases[] = {{"/", "blink", "/blink"},
               {"/home/u", "blink", "/home/u/blink"},
               {"/home/u/", "blink", "/home/u/blink"},
               {"C:\\", "blink", "C:\\blink"},
               {"", "blink", ""}};
  for (const Case& c : cases) EXPECT_EQ(NewProjectLocation(c.base, c.name), c.location) << c.base;
  // Both kinds of slash are refused on any platform, as are "." and "..", since such a name would
  // lead to another folder. "..x" is allowed because just the exact dot names are special.
  for (const char* bad : {"", ".", "..", "a/b", "a\\b", "/"})
    EXPECT_EQ(CheckProjectName(bad), "The project name must be a file name.") << bad;
  for (const char* good : {"blink", "my project", "a.b", "..x"}) EXPECT_EQ(CheckProjectName(good), "") << good;
}

TEST_F(WorkspaceTreeTest, NewProjectIsWrittenAtOnceWithTwoGroups) {
  ui.newProject = NewProjectChoice{"blink", NewProjectLocation(folder, "blink")};
  ui.keil = "/opt/keil";
  tree.OnNewProject();
  const std::string uv2 = folder + "/blink/blink.uv2";
  // If the file was not written, the first recorded message is printed, which usually tells why.
  ASSERT_TRUE(fs::exists(uv2)) << (ui.Texts().empty() ? "" : ui.Texts()[0]);
  EXPECT_TRUE(fs::exists(folder + "/blink/blink.opt"));
  EXPECT_EQ(tree.ProjectPath(), uv2);
  EXPECT_TRUE(tree.IsProjectOpen());
  EXPECT_FALSE(tree.IsModified());
  EXPECT_EQ(Shown(), (std::vector<std::string>{"blink files:4B", "-Source Files:1", "-Header Files:1"}));
  EXPECT_EQ(ui.title, "blink - Wrenfield");
  EXPECT_EQ(ui.recent, std::vector<std::string>{uv2});
  // The folders are derived from the root "/opt/keil", which gives its C51/BIN and C51/LIB below
  // it. Several library folders are joined by a semicolon.
  EXPECT_EQ(ui.env, (EnvFolders{"/opt/keil/C51/BIN", "/opt/w/bin/../INC", "/opt/keil/C51/LIB;/opt/w/bin/../LIB", ""}));
  // Creating a project leaves the consent at Accepted, though the test queued no answer for it.
  EXPECT_EQ(tree.consent.answer, CProjectToolConsent::Answer::Accepted);
  EXPECT_EQ(record.GetHexFile(), folder + "/blink/blink.hex");
  EXPECT_EQ(tree.ObjectsFolder(), folder + "/blink/CObject");
  const std::string text = Slurp(uv2);
  EXPECT_NE(text.find("Group (Source Files)"), std::string::npos);
  EXPECT_NE(text.find("Group (Header Files)"), std::string::npos);
  // It opens as it was written.
  ASSERT_TRUE(tree.CloseProject());
  // Reopening goes through the reader, so equal items show that the groups really reached the disk
  // and were not just left in memory.
  ASSERT_TRUE(tree.OpenProject(uv2));
  EXPECT_EQ(Shown(), (std::vector<std::string>{"blink files:4B", "-Source Files:1", "-Header Files:1"}));
}

TEST_F(WorkspaceTreeTest, NewProjectRefusals) {
  const std::string old = WriteProject("old", {"Source"}, {});
  fs::create_directories(dir / "exists");
  Spit(dir / "afile", "");
  // The rows fix the order of steps. The name is checked first, then the open project is closed
  // with its save question, and then the folder is made. A bad name or a Cancel therefore leaves
  // the old project open, while a folder that cannot be made is found out when the old one is
  // already closed.
  struct Case {
    const char* what;
    std::string name, location;
    bool oldModified;
    std::optional<PromptAnswer> answer;
    std::string message;  // the last question's text
    bool oldStaysOpen;
  } cases[] = {
      // The reason follows the message.
      {"existing folder", "exists", folder + "/exists", false, {},
       "Directory " + folder + "/exists cannot be created!\nFile exists", false},
      {"missing parent", "deep", folder + "/none/deep", false, {},
       "Directory " + folder + "/none/deep cannot be created!\nNo such file or directory", false},
      {"parent is a file", "under", folder + "/afile/under", false, {},
       "Directory " + folder + "/afile/under cannot be created!\nNot a directory", false},
      {"cancelled save question", "fresh", folder + "/fresh", true, PromptAnswer::Cancel, "Save changes to " + old + " ?", true},
      {"bad name", "..", folder + "/..", false, {}, "The project name must be a file name.", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Opened anew for each row, since the folder failures end with it closed.
    ASSERT_TRUE(tree.OpenProject(old));
    tree.SetModified(c.oldModified);
    ui.prompt.Clear();
    // An answer is queued just for the row whose project is modified; the others ask no save
    // question.
    if (c.answer) ui.prompt.QueueAnswer(*c.answer);
    ui.newProject = NewProjectChoice{c.name, c.location};
    tree.OnNewProject();
    ASSERT_FALSE(ui.Texts().empty());
    EXPECT_EQ(ui.Texts().back(), c.message);
    EXPECT_EQ(tree.IsProjectOpen(), c.oldStaysOpen);
    if (c.oldStaysOpen) {
      EXPECT_EQ(tree.ProjectPath(), old);
    }
    // A cancelled save question comes before any folder is made, so nothing may be left on disk
    // for the project that was given up.
    EXPECT_FALSE(fs::exists(dir / "fresh"));
    if (tree.IsProjectOpen()) {
      tree.SetModified(false);
      tree.CloseProject();
    }
  }
  // Without a Keil installation the environment folders stay.
  ui.keil.clear();
  ui.newProject = NewProjectChoice{"sdcc", folder + "/sdcc"};
  tree.OnNewProject();
  EXPECT_EQ(ui.envSets, 0);
  EXPECT_TRUE(fs::exists(dir / "sdcc" / "sdcc.uv2"));
  EXPECT_EQ(record.settings.toolSet, 1);
}

TEST_F(WorkspaceTreeTest, OpenProjectBrowsesWithTheProjectFilter) {
  const std::string path = WriteProject("blinky", {"Source"}, {});
  // With no file chosen the dialog counts as cancelled, and nothing opens or fails. Its filter is
  // recorded all the same, which is why two filters are expected at the end.
  tree.BrowseAndOpenProject();  // cancelled
  EXPECT_FALSE(tree.IsProjectOpen());
  ui.toOpen = path;
  tree.BrowseAndOpenProject();
  EXPECT_TRUE(tree.IsProjectOpen());
  EXPECT_EQ(ui.filters, (std::vector<std::string>{kProjectFileFilter, kProjectFileFilter}));
}

TEST_F(WorkspaceTreeTest, ClearProjectRecordEmptiesTheRecordAndItsSettings) {
  ASSERT_TRUE(tree.OpenProject(WriteProject("blinky", {"Source"}, {{1, 1, ".\\a.c"}})));
  // A value no new project would have is planted, so the last check can tell that the settings
  // were reset without depending on what the default is.
  record.settings.SetIncludeDirs("X");
  ASSERT_TRUE(tree.CloseProject());
  tree.ClearProjectRecord();
  EXPECT_EQ(record.GetProjectPath(), "");
  EXPECT_NE(record.settings.GetIncludeDirs(), "X");
}

TEST_F(WorkspaceTreeTest, SerializeExtendsThePathsWithEveryListOfTheRecord) {
  record.SetProjectFolder(folder);
  // One entry goes into each list of the record, so the loaded paths show both that no list is
  // left out and in which order they follow: files, headers, relocatables, libraries, text files.
  record.AddFile(folder + "/a.c");
  record.headers = {"a.h"};
  record.relocatables = {"x.rel"};
  record.libraries = {"l.lib"};
  record.textFiles = {"t.txt"};
  CArchiveWriter w;
  tree.Serialize(w);
  CPrjInfo other;
  // The user interface may be left out, since loading from an archive does not need one here.
  CWorkspaceTree loaded(other);
  CArchiveReader r(w.Bytes());
  ASSERT_TRUE(loaded.Serialize(r));
  EXPECT_EQ(loaded.m_paths, (std::vector<std::string>{folder + "/a.c", "a.h", "x.rel", "l.lib", "t.txt"}));
  // Two numbers of four bytes each make the eight bytes checked below. The negative one shows that
  // the sign survives the round trip.
  CNote note{7, -2}, back;
  CArchiveWriter nw;
  note.Serialize(nw);
  EXPECT_EQ(nw.Bytes().size(), 8u);
  CArchiveReader nr(nw.Bytes());
  ASSERT_TRUE(back.Serialize(nr));
  EXPECT_EQ(back.second, -2);
}

TEST(Filters, DialogFormsOfTheFilters) {
  EXPECT_EQ(DialogFilter(kProjectFileFilter), "Project Files (*.uv2)");
  EXPECT_EQ(DialogFilter(GetOpenFileFilter()),
            "C/C++ Files (*.cpp *.c *.h *.hpp);;Assembly Files (*.asm *.inc);;Text Files (*.txt);;"
            "Listing (*.lst *.m*);;Object Files (*.obj);;Libraries (*.lib);;All Files (*)");
  // The type is chosen by extension without regard to case, so "A.CPP" is 1 and "x.Obj" is 3. A
  // name without an extension gets 6, the same as a header.
  EXPECT_EQ(FileTypeOf("A.CPP"), 1);
  EXPECT_EQ(FileTypeOf("x.a51"), 2);
  EXPECT_EQ(FileTypeOf("x.Obj"), 3);
  EXPECT_EQ(FileTypeOf("x.lib"), 4);
  EXPECT_EQ(FileTypeOf("x.txt"), 5);
  EXPECT_EQ(FileTypeOf("x.h"), 6);
  EXPECT_EQ(FileTypeOf("noext"), 6);
}

TEST(TreeItemsModel, SortedInsertAndDeleteOfASubtree) {
  CTreeItems items;
  int changes = 0;
  // Counts the change notices. The total at the end is checked exactly, so an extra or a missing
  // notice from the model fails the test.
  items.onChanged = [&] { ++changes; };
  int root = items.Insert(CTreeItems::kNone, "r", 4);
  int g = items.Insert(root, "g", 1);
  // The last argument asks for sorted insertion; the names are given out of order so that plain
  // appending would show.
  for (const char* t : {"b.c", "A.c", "c.c"}) items.Insert(g, t, 2, true);
  std::vector<std::string> texts;
  for (int c : items.Get(g)->children) texts.push_back(items.Get(c)->text);
  EXPECT_EQ(texts, (std::vector<std::string>{"A.c", "b.c", "c.c"}));
  // The selection is put on a child of the group deleted next. It must be cleared with the
  // subtree, or it would name an item that no longer exists.
  items.selected = items.Get(g)->children[1];
  items.Delete(g);
  EXPECT_FALSE(items.HasChildren(root));
  EXPECT_EQ(items.selected, CTreeItems::kNone);
  // An unknown parent gives kNone and adds nothing.
  EXPECT_EQ(items.Insert(99, "x", 0), CTreeItems::kNone);
  // Root, group and three files make five notices, and deleting the group with its three children
  // makes one more. The refused insert and the direct change of selected add none.
  EXPECT_EQ(changes, 6);
}

}  // namespace
}  // namespace ide

namespace ide {
namespace {

// Damaged and hand-written project files through the tree, as the menus
// take them: opened, saved as Build and Save All save, closed. A file the
// reader cannot take whole is refused with its name and line and nothing
// is written; one it takes but would not write back asks before the first
// save, and a No leaves every byte. Each row is printed (the sizes before
// and after, the messages).
TEST_F(WorkspaceTreeTest, DamagedOrForeignProjectFilesAreRefusedOrAskedBeforeTheyAreRewritten) {
  // The samples are just read here; the damaged variants are built in memory and written to the
  // test's own folder.
  const fs::path samples = fs::path(SAMPLES_DIR) / "traffic";
  const std::string uv2 = Slurp(samples / "traffic.uv2"), opt = Slurp(samples / "traffic.opt"),
                    sdcc = Slurp(samples / "traffic.sdcc");
  const std::string random = test::RandomBytes(4096, 12345);
  std::string printable;
  // Lines of 63 letters with a line end as every 64th character. Since 4096 is a multiple of 64,
  // the text ends with a line end, so it is refused for having no Target line and not for an
  // unfinished last line.
  for (int i = 0; i < 4096; ++i) printable += i % 64 == 63 ? '\n' : static_cast<char>('a' + (i * 7) % 26);
  const std::size_t options = uv2.find("Options");
  // Each row replaces one of the three files and keeps the other two as in the sample, so the
  // outcome belongs to that one change. "cut at a line end" still opens, because every line it has
  // is whole; it is asked about before a save.
  struct Case {
    const char* what;
    std::string uv2, opt, sdcc;
    // Compared as a part of the message, so a row may give just its start, as the random bytes do,
    // where the line is not fixed. For the 1 MB row the count is 8 bytes for "C51MSC (", 1048576
    // for the filling and 1 for the bracket, 1048585 in all, without the line end.
    std::string refusal;  // empty: opened, and the save asks
    bool warned = false;  // opened with a warning first
  } cases[] = {
      {"cut mid-line", uv2.substr(0, options + 20), opt, sdcc, "traffic.uv2 line 14: the last line has no line end"},
      {"cut at a line end", uv2.substr(0, uv2.find('\n', options) + 1), opt, sdcc, ""},
      {"random bytes", random, opt, sdcc, "traffic.uv2 line "},
      {"random text", printable, opt, sdcc, "traffic.uv2: no \"Target\" line"},
      {"1 MB line", uv2 + "C51MSC (" + std::string(1 << 20, 'x') + ")\r\n", opt, sdcc,
       "traffic.uv2 line 68: a line of 1048585 bytes"},
      {"10 MB line", uv2 + "C51MSC (" + std::string(10 << 20, 'x') + ")\r\n", opt, sdcc, "traffic.uv2 is too large"},
      {"NUL in the .opt", uv2, opt.substr(0, 40) + std::string(1, '\0') + opt.substr(40), sdcc,
       "traffic.opt line 2: a NUL byte"},
      {"foreign .uv2", uv2 + "RTX51TINY=1\r\n", opt, sdcc, ""},
      {"foreign .opt", uv2, opt + "OPTMM 1,0,0\r\n", sdcc, ""},
      {"damaged .sdcc", uv2, opt, sdcc.substr(0, 20) + "damaged", "", true},
  };
  for (const Case& c : cases) {
    // The backups go as well, because the Yes pass of the row before leaves them, and the check
    // that a No makes none would then fail.
    for (const char* ext : {".uv2", ".opt", ".sdcc", ".uv2.bak", ".opt.bak", ".sdcc.bak"}) fs::remove(dir / ("traffic" + std::string(ext)));
    Spit(dir / "traffic.uv2", c.uv2);
    Spit(dir / "traffic.opt", c.opt);
    Spit(dir / "traffic.sdcc", c.sdcc);
    auto bytes = [&] {
      std::vector<std::string> out;
      for (const char* ext : {".uv2", ".opt", ".sdcc"}) out.push_back(Slurp(dir / ("traffic" + std::string(ext))));
      return out;
    };
    const std::vector<std::string> before = bytes();
    ui.prompt.Clear();
    // Answers are used up in the order they were queued: Ok for the warning while opening, then No
    // for the question of the first save.
    if (c.warned) ui.prompt.QueueAnswer(PromptAnswer::Ok);
    ui.prompt.QueueAnswer(PromptAnswer::No);
    const bool opened = tree.OpenProject((dir / "traffic.uv2").string());
    EXPECT_EQ(opened, c.refusal.empty()) << c.what;
    if (opened) {
      EXPECT_TRUE(tree.foreign) << c.what;
      EXPECT_FALSE(tree.SaveProject()) << c.what;  // the question, answered No
      // After a No, a second save with nothing changed answers true without asking or writing, and
      // the close asks nothing either. That is why the message count below stays at one question,
      // plus the warning if there was one.
      EXPECT_TRUE(tree.SaveProject()) << c.what;   // nothing changed since: not asked again
      EXPECT_TRUE(tree.CloseProject()) << c.what;
    }
    const std::vector<std::string> texts = ui.Texts();
    // Compared after the open, both saves and the close, so a write at any of these steps would
    // show.
    EXPECT_EQ(bytes(), before) << c.what;
    for (const char* ext : {".uv2.bak", ".opt.bak", ".sdcc.bak"}) EXPECT_FALSE(fs::exists(dir / ("traffic" + std::string(ext)))) << c.what;
    if (!c.refusal.empty()) {
      ASSERT_EQ(texts.size(), 1u) << c.what;
      EXPECT_NE(texts[0].find("Failed to open " + (dir / "traffic.uv2").string()), std::string::npos) << texts[0];
      EXPECT_NE(texts[0].find(c.refusal), std::string::npos) << c.what << ": " << texts[0];
    } else {
      EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                              [](const std::string& t) { return t.find("does not write back") != std::string::npos; }),
                1)
          << c.what;
      EXPECT_EQ(texts.size(), c.warned ? 2u : 1u) << c.what;
      if (c.warned) { EXPECT_NE(texts[0].find("traffic.sdcc is damaged"), std::string::npos) << texts[0]; }
    }
    std::string shown;
    // Taken by value, because the line ends are replaced to keep each row on one printed line and
    // the recorded texts should stay as they are.
    for (std::string t : texts) {
      std::replace(t.begin(), t.end(), '\n', ' ');
      shown += " | " + t;
    }
    std::printf("ROW %s: uv2 %zu->%zu opt %zu->%zu sdcc %zu->%zu%s\n", c.what, before[0].size(), bytes()[0].size(),
                before[1].size(), bytes()[1].size(), before[2].size(), bytes()[2].size(), shown.c_str());
    // A refused project has no save to answer, so the second half is for opened rows.
    if (!opened) continue;
    // Answered Yes: rewritten, the old files kept as .bak copies, and the Build tab says so.
    ui.prompt.Clear();
    ui.buildLines.clear();
    if (c.warned) ui.prompt.QueueAnswer(PromptAnswer::Ok);
    ui.prompt.QueueAnswer(PromptAnswer::Yes);
    ASSERT_TRUE(tree.OpenProject((dir / "traffic.uv2").string())) << c.what;
    EXPECT_TRUE(tree.SaveProject()) << c.what;
    // Each backup must equal the bytes from before the save, also for the files of the row that
    // were not damaged: all three are kept together.
    EXPECT_EQ(Slurp(dir / "traffic.uv2.bak"), before[0]) << c.what;
    EXPECT_EQ(Slurp(dir / "traffic.opt.bak"), before[1]) << c.what;
    EXPECT_EQ(Slurp(dir / "traffic.sdcc.bak"), before[2]) << c.what;
    ASSERT_EQ(ui.buildLines.size(), 1u) << c.what;
    EXPECT_NE(ui.buildLines[0].find("were kept as " + (dir / "traffic.uv2").string() + ".bak"), std::string::npos);
    // What is on disk is now the writer's own form, so the flag is cleared and the close that
    // follows needs no answer.
    EXPECT_FALSE(tree.foreign);
    EXPECT_TRUE(tree.CloseProject());
  }
}

}  // namespace
}  // namespace ide
