// The frame's project and tool commands over the real workspace tree, on
// the offscreen platform: which commands are on when, the tree's view and
// its double click, Close Project, and the Tools menu with real programs as
// the tools (the debugger is the shell's test double: no session runs here).
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QMenuBar>
#include <QMouseEvent>
#include <QtTest/QtTest>
#include <filesystem>
#include <fstream>
#include <memory>

#include "ide/editor/SampleDoc.h"
#include "ide/shell/core/CommandIds.h"
#include "ide/project/tests/TreeIde.h"

namespace ide {

namespace fs = std::filesystem;

class TreeCommandsTest : public QObject {
  Q_OBJECT

  CMemoryProfile profile;
  FakeDebugHost debug;
  CScriptedPrompt prompt;
  fs::path dir;
  std::string uv2;

  // The items of the Tools popup after "&Customize...": "-" for a separator,
  // else "ID TEXT".
  static QStringList ToolsTail(CMainFrame* frame) {
    QStringList out;
    for (QAction* top : frame->menuBar()->actions()) {
      if (!top->menu()) continue;
      bool after = false;
      for (QAction* a : top->menu()->actions()) {
        if (after) out << (a->isSeparator() ? QString("-") : QString("%1 %2").arg(a->data().toUInt()).arg(a->text()));
        if (a->data().isValid() && a->data().toUInt() == ID_TOOLS_CUSTOMIZE) after = true;
      }
    }
    return out;
  }

 private slots:
  void init() {
    profile = CMemoryProfile();
    debug = FakeDebugHost();
    prompt.Clear();
    dir = fs::temp_directory_path() / ("tree-commands-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    uv2 = (dir / "timer.uv2").string();
    std::ofstream(dir / "main.c") << "void main(void) {}\n";
    std::ofstream(uv2, std::ios::binary)
        << "Target (Timer), 0x0000 // Tools: 'MCS-51'\r\nGroup (Source Files)\r\n"
           "File 1,1,<.\\main.c><main.c>\r\nFile 1,3,<.\\main.obj><main.obj>\r\n";
  }
  void cleanup() { fs::remove_all(dir); }

  void theProjectCommandsFollowProjectSessionAndSelection() {
    TreeIde ide(profile, debug, prompt);
    QVERIFY(ide.ok);
    CWorkspaceTree& tree = ide.tree;
    struct Row {
      const char* state;
      bool newOpen, saveClose, addRemove;
    };
    auto check = [&](const Row& r) {
      ide.frame()->UpdateAllCommands();
      QVERIFY2(ide.Enabled(ID_PROJECT_NEW) == r.newOpen, r.state);
      QVERIFY2(ide.Enabled(ID_PROJECT_OPEN) == r.newOpen, r.state);
      QVERIFY2(ide.Enabled(ID_PROJECT_SAVE) == r.saveClose, r.state);
      QVERIFY2(ide.Enabled(ID_PROJECT_CLOSE) == r.saveClose, r.state);
      QVERIFY2(ide.Enabled(ID_PROJECT_ADD) == r.addRemove, r.state);
      QVERIFY2(ide.Enabled(ID_PROJECT_REMOVE) == r.addRemove, r.state);
    };
    check({"no project", true, false, false});
    QVERIFY(ide.app->OpenProject(uv2));
    QCOMPARE(ide.frame()->windowTitle(), QString("timer - Wrenfield"));
    CWorkspaceTreeView* view = ide.frame()->WorkspaceBar()->Tree();
    QVERIFY(view->isEnabled());
    QCOMPARE(view->model()->rowCount(QModelIndex()), 1);
    QModelIndex root = view->model()->index(0, 0, QModelIndex());
    QCOMPARE(root.data().toString(), QString("Timer files"));
    QVERIFY(root.data(Qt::FontRole).value<QFont>().bold());
    view->SelectItem(tree.m_hRoot);
    check({"the root selected", true, true, false});
    view->SelectItem(tree.m_hGroups[0]);
    check({"a group selected", true, true, true});
    view->SelectItem(tree.m_fileItems[0]);
    check({"a file selected", true, true, false});
    debug.session = true;
    view->SelectItem(tree.m_hGroups[0]);
    check({"a session", false, false, true});
    debug.session = false;
    tree.buildRunning = [] { return true; };
    check({"a build", false, false, false});
    tree.buildRunning = nullptr;
  }

  // The project and build commands' status texts and tooltips, from the string table.
  void theProjectAndBuildCommandsHaveTheirStatusTexts() {
    TreeIde ide(profile, debug, prompt);
    QVERIFY(ide.ok);
    const struct {
      uint32_t id;
      const char* status;
      const char* tip;
    } cases[] = {{32884, "Closes the project", "Close Project"},
                 {32885, "Creates a new project", "New Project"},
                 {32886, "Opens an existing project", "Open Project"},
                 {32888, "Saves opened project", "Save Project"},
                 {32800, "Builds the project", "Build (F7)"},
                 {32802, "Compiles the file", "Compile(Ctrl+F7)"},
                 {32804, "Rebuilds the project", "Rebuild All"},
                 {32805, "Stops the build", "Stop Build (Ctrl+Break)"},
                 {33014, "Cleans the output of the current opened project", "Clean"},
                 {32931, "Show project settings", "Project Settings..."}};
    for (const auto& c : cases) {
      QAction* action = ide.frame()->Action(c.id);
      QVERIFY2(action, c.status);
      QCOMPARE(action->statusTip(), QString(c.status));
      QCOMPARE(action->toolTip(), QString(c.tip));
    }
  }

  // New Project shows its dialog with its caption and field labels; Create
  // stays off until both a name and a location are given (a name alone
  // forms no location without a chosen folder); Cancel opens nothing.
  void theNewProjectDialogShowsItsTextsAndCreatesOnlyWithANameAndALocation() {
    TreeIde ide(profile, debug, prompt);
    QVERIFY(ide.ok);
    QString title;
    QStringList labels;
    bool seen = false, createAtStart = true, createWithName = true;
    QTimer::singleShot(100, [&] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      seen = true;
      title = dialog->windowTitle();
      for (QLabel* label : dialog->findChildren<QLabel*>()) labels << label->text();
      auto* create = dialog->findChild<QPushButton*>("1");
      auto* name = dialog->findChild<QLineEdit*>("2015");
      if (create == nullptr || name == nullptr) return dialog->reject();
      createAtStart = create->isEnabled();
      QTest::keyClicks(name, "blink");
      createWithName = create->isEnabled();
      dialog->reject();
    });
    QTimer::singleShot(10000, [] {
      if (auto* open = qobject_cast<QDialog*>(QApplication::activeModalWidget())) open->reject();
    });
    QVERIFY(ide.frame()->ExecuteCommand(ID_PROJECT_NEW));
    QVERIFY(seen);
    QCOMPARE(title, QString("New Project"));
    QCOMPARE(labels, (QStringList{"New Project Name:", "New Project Location:"}));
    QVERIFY(!createAtStart);
    QVERIFY(!createWithName);
    QVERIFY(!ide.app->Project().IsProjectOpen());
    QVERIFY(!fs::exists(dir / "blink"));
  }

  // New Project through the frame: "..." picks the base folder, the name
  // forms the location BASE/NAME, Create writes the project with its two
  // groups at once. The same name again is refused with the folder and the
  // system's reason, and the files written before keep their bytes.
  void theNewProjectCommandCreatesItsFolderOrSaysWhyItCannot() {
    struct Chooser : IFolderChooser {
      std::string folder;
      bool ChooseFolder(const std::string&, const std::string&, std::string& path, std::string& shown) override {
        path = shown = folder;
        return true;
      }
    } chooser;
    chooser.folder = dir.string();
    TreeIde ide(profile, debug, prompt);
    QVERIFY(ide.ok);
    ide.frame()->SetFolderChooser(&chooser);
    const size_t startup = prompt.Records().size();  // the start's own warnings
    QString location;
    auto fillAndCreate = [&] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      auto* browse = dialog->findChild<QPushButton*>("2000");
      auto* create = dialog->findChild<QPushButton*>("1");
      auto* name = dialog->findChild<QLineEdit*>("2015");
      if (browse == nullptr || create == nullptr || name == nullptr) return dialog->reject();
      QTest::mouseClick(browse, Qt::LeftButton);
      QTest::keyClicks(name, "blink");
      location = dialog->findChild<QLineEdit*>("2014")->text();
      if (!create->isEnabled()) return dialog->reject();
      QTest::mouseClick(create, Qt::LeftButton);
    };
    auto closeLeftOver = [] {
      if (auto* open = qobject_cast<QDialog*>(QApplication::activeModalWidget())) open->reject();
    };
    const fs::path project = dir / "blink" / "blink.uv2";

    QTimer::singleShot(100, fillAndCreate);
    QTimer::singleShot(10000, closeLeftOver);
    QVERIFY(ide.frame()->ExecuteCommand(ID_PROJECT_NEW));
    QCOMPARE(location, QString::fromStdString((dir / "blink").string()));
    QVERIFY(ide.app->Project().IsProjectOpen());
    QVERIFY(fs::exists(project));
    std::ifstream in(project, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    QVERIFY(written.find("Target (blink)") != std::string::npos);
    QVERIFY(written.find("Group (Source Files)\r\nGroup (Header Files)\r\n") != std::string::npos);
    QCOMPARE(prompt.Records().size(), startup);  // nothing asked or refused

    QTimer::singleShot(100, fillAndCreate);
    QTimer::singleShot(10000, closeLeftOver);
    QVERIFY(ide.frame()->ExecuteCommand(ID_PROJECT_NEW));
    QCOMPARE(prompt.Records().size(), startup + 1);
    QCOMPARE(prompt.Records().back().request.text,
             "Directory " + (dir / "blink").string() + " cannot be created!\nFile exists");
    std::ifstream again(project, std::ios::binary);
    QCOMPARE(std::string((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()), written);
  }

  // Outside a debug session F10 builds, and F7 (which the menu text and the
  // status prompt name) too; no other command holds either key, so neither
  // is an ambiguous shortcut that Qt would drop.
  void theBuildKeysBelongToBuildAlone() {
    TreeIde ide(profile, debug, prompt);
    QVERIFY(ide.ok);
    QStringList holders;
    for (QAction* a : ide.frame()->actions())
      for (const QKeySequence& key : a->shortcuts())
        if (key == QKeySequence("F10") || key == QKeySequence("F7"))
          holders << QString("%1 %2").arg(key.toString()).arg(a->data().isValid() ? a->data().toUInt() : 0);
    holders.sort();
    QCOMPARE(holders, (QStringList{"F10 32800", "F7 32800"}));
    QCOMPARE(ide.frame()->Action(32800)->shortcut(), QKeySequence("F10"));
  }

  // The frame finds a project file's record by name and extension, in any
  // case; of two records of one name the one at the path asked.
  void theFramesFileIdGoesByNameAndExtension() {
    fs::create_directories(dir / "lib");
    std::ofstream(dir / "lib" / "main.c") << "void helper(void) {}\n";
    std::ofstream(uv2, std::ios::binary)
        << "Target (Timer), 0x0000 // Tools: 'MCS-51'\r\nGroup (Source Files)\r\n"
           "File 1,1,<.\\main.c><main.c>\r\nFile 1,1,<.\\uart.c><uart.c>\r\n"
           "File 1,1,<" + (dir / "lib" / "main.c").string() + "><main.c>\r\n";
    TreeIde ide(profile, debug, prompt);
    QVERIFY(ide.ok);
    QVERIFY(ide.app->OpenProject(uv2));
    const struct {
      std::string path;
      int id;
    } cases[] = {{(dir / "main.c").string(), 0},       {(dir / "lib" / "main.c").string(), 2},
                 {(dir / "UART.C").string(), 1},       {"/elsewhere/uart.c", 1},
                 {(dir / "other.c").string(), -1},     {(dir / "main.cpp").string(), -1}};
    for (const auto& c : cases) QVERIFY2(ide.frame()->FindProjectFileId(c.path) == c.id, c.path.c_str());
    QVERIFY(ide.app->Project().CloseProject());
    QCOMPARE(ide.frame()->FindProjectFileId((dir / "main.c").string()), -1);
  }

  void expandingAGroupShowsItsOpenImageAndDoubleClickOpensSourcesOnly() {
    TreeIde ide(profile, debug, prompt);
    QVERIFY(ide.ok);
    CWorkspaceTree& tree = ide.tree;
    QVERIFY(ide.app->OpenProject(uv2));
    CWorkspaceTreeView* view = ide.frame()->WorkspaceBar()->Tree();
    QModelIndex group = view->ItemModel()->IndexOf(tree.m_hGroups[0]);
    QVERIFY(!view->isExpanded(group));
    view->expand(group);
    QCOMPARE(tree.items.Get(tree.m_hGroups[0])->image, int(kImageGroupOpen));
    view->collapse(group);
    QCOMPARE(tree.items.Get(tree.m_hGroups[0])->image, int(kImageGroupClosed));
    view->expand(group);
    QApplication::processEvents();
    auto doubleClick = [&](int item) {
      QPoint at = view->ItemRect(item).center();
      QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    };
    int obj = tree.m_fileItems[1], source = tree.m_fileItems[0];
    doubleClick(obj);
    QVERIFY(ide.app->DocManager().AllDocuments().empty());
    doubleClick(source);
    QCOMPARE(ide.app->DocManager().AllDocuments().size(), size_t(1));
    QCOMPARE(ide.app->DocManager().AllDocuments()[0]->GetPathName(), (dir / "main.c").string());
  }

  // A source file's menu holds Open 32891, Compile 32890, Remove 32892 and
  // File Settings 33010 (always off), another file's Open and Remove; with
  // the tree focused, each id reaches the selected item.
  void theFileItemsMenusRunTheTreesCommands() {
    TreeIde ide(profile, debug, prompt);
    QVERIFY(ide.ok);
    CWorkspaceTree& tree = ide.tree;
    QVERIFY(ide.app->OpenProject(uv2));
    CWorkspaceTreeView* view = ide.frame()->WorkspaceBar()->Tree();
    view->setFocus();
    QTRY_VERIFY(view->hasFocus());
    auto menuOf = [&](int item) {
      QList<uint32_t> ids, enabled;
      view->SelectItem(item);
      ide.frame()->ShowContextMenu(ide.frame()->WorkspaceBar()->ContextMenuAt(view->ItemRect(item).center()),
                                   QPoint(10, 10));
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (menu == nullptr) return std::make_pair(ids, enabled);
      ide.frame()->UpdateAllCommands();
      for (QAction* a : menu->actions()) {
        if (a->isSeparator()) continue;
        ids << a->data().toUInt();
        if (ide.Enabled(a->data().toUInt())) enabled << a->data().toUInt();
      }
      menu->close();
      return std::make_pair(ids, enabled);
    };
    const int source = tree.m_fileItems[0], object = tree.m_fileItems[1];
    auto [sourceIds, sourceOn] = menuOf(source);
    QCOMPARE(sourceIds, (QList<uint32_t>{32891, 32890, 32892, 33010}));
    QCOMPARE(sourceOn, (QList<uint32_t>{32891, 32890, 32892}));
    auto [objectIds, objectOn] = menuOf(object);
    QCOMPARE(objectIds, (QList<uint32_t>{32891, 32892}));
    QCOMPARE(objectOn, (QList<uint32_t>{32891, 32892}));
    // Open of the source item opens it; Compile hands the item to the build.
    view->SelectItem(source);
    QVERIFY(ide.frame()->ExecuteCommand(32891));
    QCOMPARE(ide.app->DocManager().AllDocuments().size(), size_t(1));
    std::string compiled;
    tree.compileSourceFile = [&](const std::string& path, int) { compiled = path; };
    view->setFocus();
    QTRY_VERIFY(view->hasFocus());
    view->SelectItem(source);
    QVERIFY(ide.frame()->ExecuteCommand(32890));
    QCOMPARE(compiled, (dir / "main.c").string());
    // Remove of the object item takes it out of the tree, without a question.
    const size_t asked = prompt.Records().size();
    view->setFocus();
    QTRY_VERIFY(view->hasFocus());
    view->SelectItem(object);
    QVERIFY(ide.frame()->ExecuteCommand(32892));
    QCOMPARE(tree.m_paths.size(), size_t(1));
    QCOMPARE(tree.m_paths[0], std::string(".\\main.c"));
    QCOMPARE(prompt.Records().size(), asked);
  }

  // The project folder has no trailing separator; every path its callers
  // build from it has exactly one: Add Files stores a file of the project
  // folder as .\NAME and any other by its full path, and a Build line's
  // relative file opens at the project folder's file.
  void theProjectFolderJoinsItsCallersPathsWithOneSeparator() {
    fs::create_directories(dir / "lib");
    std::ofstream(dir / "extra.c") << "int extra;\n";
    std::ofstream(dir / "lib" / "util.c") << "int util;\n";
    TreeIde ide(profile, debug, prompt);
    QVERIFY(ide.ok);
    CWorkspaceTree& tree = ide.tree;
    QVERIFY(ide.app->OpenProject(uv2));
    QCOMPARE(ide.app->Project().ProjectFolder(), dir.string());
    CWorkspaceTreeView* view = ide.frame()->WorkspaceBar()->Tree();
    struct Row {
      const char* chosen;  // typed in the Add Files dialog
      std::string stored;  // the path the project file keeps
    };
    const Row rows[] = {{"extra.c", ".\\extra.c"}, {"lib/util.c", (dir / "lib" / "util.c").string()}};
    for (const Row& row : rows) {
      QString startFolder;
      QTimer::singleShot(100, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        startFolder = dialog->directory().absolutePath();
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        if (name == nullptr) return;
        name->setText(QString::fromStdString((dir / row.chosen).string()));
        static_cast<QDialog*>(dialog)->accept();
      });
      view->SelectItem(tree.m_hGroups[0]);
      QVERIFY(ide.frame()->ExecuteCommand(ID_PROJECT_ADD));
      QCOMPARE(startFolder, QString::fromStdString(dir.string()));
      QVERIFY2(!tree.table.entries.empty() && tree.table.entries.back().path == row.stored,
               (row.chosen + std::string(" stored as ") + tree.table.entries.back().path).c_str());
    }
    ide.frame()->OpenOutputLine(0, OutputLine{"main.c:1:x", "main.c", 1});
    const auto docs = ide.app->DocManager().AllDocuments();
    QCOMPARE(docs.size(), size_t(1));
    QCOMPARE(docs.front()->GetPathName(), (dir / "main.c").string());
  }

  void closeProjectAsksAndEmptiesTheBuildTabOnlyWhenClosed() {
    TreeIde ide(profile, debug, prompt);
    QVERIFY(ide.ok);
    CWorkspaceTree& tree = ide.tree;
    QVERIFY(ide.app->OpenProject(uv2));
    ide.frame()->OutputBar()->AddText(0, "an old line");
    tree.SetModified(true);
    prompt.Clear();
    prompt.QueueAnswer(PromptAnswer::Cancel);
    QVERIFY(ide.frame()->ExecuteCommand(ID_PROJECT_CLOSE));
    QVERIFY(tree.IsProjectOpen());
    QCOMPARE(ide.frame()->OutputBar()->Lines(0).Lines().size(), size_t(1));
    prompt.QueueAnswer(PromptAnswer::No);
    QVERIFY(ide.frame()->ExecuteCommand(ID_PROJECT_CLOSE));
    QVERIFY(!tree.IsProjectOpen());
    QCOMPARE(ide.frame()->OutputBar()->Lines(0).Lines().size(), size_t(0));
    QCOMPARE(ide.frame()->windowTitle(), QString("Wrenfield"));
    QVERIFY(!ide.frame()->WorkspaceBar()->Tree()->isEnabled());
    // Closing the IDE with a modified project: Cancel keeps both open.
    QVERIFY(ide.app->OpenProject(uv2));
    tree.SetModified(true);
    prompt.QueueAnswer(PromptAnswer::Cancel);
    QVERIFY(!ide.frame()->close());
    QVERIFY(ide.frame()->isVisible());
    QVERIFY(tree.IsProjectOpen());
    prompt.QueueAnswer(PromptAnswer::No);
    QVERIFY(ide.frame()->close());
    QVERIFY(!tree.IsProjectOpen());
  }

  // Exit with a project open and a modified source: one question for the
  // source, and its No holds (the project's close asks nothing more).
  void exitWithAProjectAsksOnceForAModifiedSource() {
    TreeIde ide(profile, debug, prompt);
    QVERIFY(ide.ok);
    QVERIFY(ide.app->OpenProject(uv2));
    const std::string main = (dir / "main.c").string();
    auto* doc = static_cast<CSampleDoc*>(ide.app->OpenDocumentFile(main));
    QVERIFY(doc);
    doc->SetText("edited\n");
    prompt.Clear();
    prompt.QueueAnswer(PromptAnswer::No);
    QVERIFY(ide.frame()->close());
    std::vector<std::string> asked;
    for (const auto& r : prompt.Records()) asked.push_back(r.request.text);
    QCOMPARE(asked, std::vector<std::string>{"Save changes to " + main + "?"});
    std::ifstream in(main);
    std::string first;
    std::getline(in, first);
    QCOMPARE(first, std::string("void main(void) {}"));
    QVERIFY(!ide.tree.IsProjectOpen());
  }

  void theToolsMenuKeepsOneSeparatorAndEveryToolRuns() {
    TreeIde ide(profile, debug, prompt);
    QVERIFY(ide.ok);
    CMainFrame* f = ide.frame();
    QCOMPARE(ToolsTail(f), QStringList({"-"}));  // at start-up
    CTools& tools = f->Tools();
    for (int i = 0; i < 16; ++i) tools.Add("/bin/true", "T" + std::to_string(i), false);
    tools.Add("/usr/bin/printf \"seventeenth\\n\"", "Seventeen", true);
    f->UpdateToolsMenu();
    f->UpdateToolsMenu();
    QStringList tail = ToolsTail(f);
    QCOMPARE(tail.size(), 18);
    QCOMPARE(tail.count("-"), 1);
    QCOMPARE(tail[0], QString("-"));
    QCOMPARE(tail[17], QString("40016 Seventeen"));
    // The 17th tool runs; its line reaches the Build tab.
    f->UpdateAllCommands();
    QVERIFY(f->ExecuteCommand(40016));
    QTRY_COMPARE_WITH_TIMEOUT(f->OutputBar()->Lines(0).Lines().size(), size_t(1), 10000);
    QCOMPARE(f->OutputBar()->Lines(0).Lines()[0].text, std::string("seventeenth"));
    // A tool in a normal window writes nothing.
    tools.Replace(0, "/usr/bin/printf x", "Quiet", false);
    QVERIFY(f->ExecuteCommand(40000));
    QTest::qWait(300);
    QCOMPARE(f->OutputBar()->Lines(0).Lines().size(), size_t(1));
    // A removed executable: the message, nothing else.
    tools.Replace(1, "/no/such/flasher -p", "Flash", true);
    prompt.Clear();
    QVERIFY(f->ExecuteCommand(40001));
    QCOMPARE(prompt.Records().size(), size_t(1));
    QCOMPARE(prompt.Records()[0].request.text.rfind("Cannot run Flash: ", 0), size_t(0));
    // An emptied list leaves the one separator.
    tools.RemoveAll();
    f->UpdateToolsMenu();
    QCOMPARE(ToolsTail(f), QStringList({"-"}));
    QVERIFY(!f->CommandState(40000).enabled);
  }
};

}  // namespace ide

QTEST_MAIN(ide::TreeCommandsTest)
#include "tree_commands_test.moc"
