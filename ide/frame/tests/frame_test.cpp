// The main frame and its bars on the offscreen platform, with the scripted
// prompt, the in-memory profile and the project and debugger doubles.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QFileDialog>
#include <QFontDatabase>
#include <QMdiSubWindow>
#include <QScreen>
#include <QStatusBar>
#include <QAbstractItemModelTester>
#include <QtTest/QtTest>
#include <memory>
#include <thread>

#include "ide/editor/FindDialogs.h"
#include "ide/editor/SampleDoc.h"
#include "ide/editor/ChildFrame.h"
#include "ide/editor/SampleView.h"
#include "ide/editor/core/TextViewCore.h"
#include "ide/shell/core/CommandIds.h"
#include "ide/shell/core/FileWatcher.h"
#include "ide/shell/core/RecentList.h"
#include "ide/frame/qt/BuildTask.h"
#include "ide/frame/qt/IdeUi.h"
#include "ide/shell/qt/OptionsSheet.h"
#include "ide/shell/qt/SmallControls.h"
#include "ide/shell/tests/FakeHosts.h"
#include "ide/shell/tests/TempFolder.h"

namespace ide {

// One start of the IDE over a profile that outlives it.
struct Ide {
  // The services are handed over by address, so the profile, the doubles and the prompt must
  // outlive this object; a test that starts the IDE on a copied profile declares the copy first.
  // The third argument of InitInstance is false to start without the splash, which has a test of
  // its own. The wait for exposure matters because many tests read geometry or send mouse events,
  // and neither means much before the window is up.
  Ide(IProfile& profile, FakeProjectHost& project, FakeDebugHost& debug, CScriptedPrompt& prompt,
      const std::string& file = {}) {
    app = std::make_unique<CIdeApp>(AppServices{&profile, &prompt, &project, &debug,
                                                "/opt/w/bin/wrenfield",
                                                [] { return std::make_unique<CSampleDoc>(); }});
    ui = std::make_unique<CIdeUi>(*app);
    ok = app->InitInstance(*ui, file, false);
    if (ok) ok = QTest::qWaitForWindowExposed(ui->Frame());
  }
  // Closing the frame is what writes the layout to the profile, so leaving a scope is enough to
  // store it for the next start. The close can be refused, and its answer is not looked at: the
  // objects go either way. The order matters, as ui was built on a reference to app and must be
  // gone before app is.
  ~Ide() {
    if (ui && ui->Frame()) ui->Frame()->close();
    ui.reset();
    app.reset();
  }
  CMainFrame* frame() { return ui->Frame(); }
  std::unique_ptr<CIdeApp> app;
  std::unique_ptr<CIdeUi> ui;
  // Stays false when InitInstance refuses and also when the frame is not exposed in time, so one
  // check covers both.
  bool ok = false;
};

// Hands out its path and name whatever the answer is, so a picker that took the values without
// looking at the result would be caught. It refuses until a test sets answer to true.
struct RefusingChooser : IFolderChooser {
  bool answer = false;
  std::string path, name;
  bool ChooseFolder(const std::string&, const std::string&, std::string& p, std::string& n) override {
    p = path;
    n = name;
    return answer;
  }
};

// Each test gets the same member objects, put back to their starting state by init(). Qt Test runs
// the private slots that take no parameters, which is why a helper with parameters can stand among
// them without being run as a test. The members live longer than the Ide objects made inside the
// tests.
class FrameTest : public QObject {
  Q_OBJECT

  CMemoryProfile profile;
  FakeProjectHost project;
  FakeDebugHost debug;
  CScriptedPrompt prompt;

  // The names of the top toolbars, left to right, with "(hidden)" marks
  // (hidden bars are shown for the moment to find their places).
  static QStringList TopRow(CMainFrame* frame) {
    // A hidden toolbar has no place in the layout, so its position can be read only while it is
    // shown. The hidden ones are remembered before being shown, the row is sorted by x, and they
    // are hidden again at the end so that the caller's frame is as it was.
    QList<QToolBar*> bars = frame->findChildren<QToolBar*>();
    QList<QToolBar*> hidden;
    for (QToolBar* bar : bars) {
      if (bar->isHidden()) hidden << bar;
      bar->show();
    }
    // The layout moves the newly shown bars when events are handled; without this pass the sort
    // would read stale positions.
    QApplication::processEvents();
    std::sort(bars.begin(), bars.end(), [frame](QToolBar* a, QToolBar* b) {
      return a->geometry().x() < b->geometry().x();
    });
    QStringList names;
    for (QToolBar* bar : bars) {
      // Bars docked elsewhere were sorted along with the rest, which does no harm: dropping them
      // here leaves the order of the top ones unchanged.
      if (frame->toolBarArea(bar) != Qt::TopToolBarArea) continue;
      names << bar->objectName() + (hidden.contains(bar) ? " (hidden)" : "");
    }
    for (QToolBar* bar : hidden) bar->hide();
    return names;
  }

 private slots:
  // Qt Test calls this before each test function, so each one begins with an empty profile, as on
  // a first start. The doubles are assigned in place and keep their addresses. Global state
  // outside these members, such as the selection margin switch and the registered task factory, is
  // not reset here, so tests that use it set it themselves.
  void init() {
    profile = CMemoryProfile();
    project = FakeProjectHost();
    debug = FakeDebugHost();
    prompt.Clear();
  }

  void theFirstStartShowsTheBarsInTheirRow() {
    Ide ide(profile, project, debug, prompt);
    QVERIFY(ide.ok);
    CMainFrame* f = ide.frame();
    // TopRow shows and hides bars while it measures, so the Debug bar is hidden again by the time
    // the later checks run.
    QCOMPARE(TopRow(f), QStringList({"Standard", "Build", "Debug (hidden)", "Edit"}));
    QCOMPARE(f->dockWidgetArea(f->WorkspaceBar()), Qt::LeftDockWidgetArea);
    QCOMPARE(f->dockWidgetArea(f->OutputBar()), Qt::BottomDockWidgetArea);
    // The tabs are numbered from 0, and other tests rely on these numbers: 0 takes the build's
    // lines, 1 the debug lines and 2 the results of Find in Files.
    QCOMPARE(f->OutputBar()->Tabs()->count(), 4);
    QCOMPARE(f->OutputBar()->Tabs()->tabText(2), QString("Find in Files 1"));
    QCOMPARE(f->OutputBar()->Tabs()->objectName(), QString("101"));
    // With no document open the frame carries menu 4002; an active source document changes it to
    // 4010, as a later test shows.
    QCOMPARE(f->CurrentMenu(), 4002u);
    // Ten panes: the message pane and nine more, 149 always empty.
    QCOMPARE(f->statusBar()->findChildren<QLabel*>().size() >= 9, true);
    QVERIFY(f->StatusPane(149)->text().isEmpty());
    // The two widths are compared with each other and not with pixel counts, so the check does not
    // depend on the font of the machine.
    QVERIFY(f->StatusPane(151)->minimumWidth() > f->StatusPane(147)->minimumWidth());
  }

  // Three starts over one profile: the first stores a layout with Build at the bottom, the second
  // proves that it is read back, and the third runs after its section is deleted and must show the
  // row of a first start.
  void aDeletedLayoutBringsBackTheCreationRow() {
    {
      Ide ide(profile, project, debug, prompt);
      ide.frame()->addToolBar(Qt::BottomToolBarArea, ide.frame()->ToolBar("Build"));
      ide.frame()->close();
    }
    // Makes sure that the close did store a layout; otherwise the starts that follow would prove
    // nothing about reading one.
    QVERIFY(profile.GetProfileBinary("Settings\\Project Space", "State"));
    {
      Ide ide(profile, project, debug, prompt);
      QCOMPARE(ide.frame()->toolBarArea(ide.frame()->ToolBar("Build")), Qt::BottomToolBarArea);
    }
    // This has to come after the second start has ended, because its destructor closes the frame
    // and writes the section again. Deleted any earlier, the section would be back before the
    // third start.
    profile.DeleteSection("Settings\\Project Space");
    Ide ide(profile, project, debug, prompt);
    QCOMPARE(TopRow(ide.frame()), QStringList({"Standard", "Build", "Debug (hidden)", "Edit"}));
  }

  // The stored layout has Edit at the bottom, while the creation layout has it at the top. Where
  // Edit stands after a start therefore tells whether the damaged layout was applied or refused.
  void damagedLayoutsKeepTheCreationLayout() {
    {
      Ide ide(profile, project, debug, prompt);
      ide.frame()->addToolBar(Qt::BottomToolBarArea, ide.frame()->ToolBar("Edit"));
      ide.frame()->close();
    }
    struct Damage {
      const char* what;
      std::function<void(CMemoryProfile&)> apply;
    } damages[] = {
        {"unknown bar", [](CMemoryProfile& p) {
           // The State value stays sound here, so the refusal has to come from the list of names
           // alone.
           p.WriteProfileString("Settings\\Project Space", "BarNames", "Standard;Memory");
         }},
        {"garbage state", [](CMemoryProfile& p) {
           p.WriteProfileBinary("Settings\\Project Space", "State", {1, 2, 3, 4, 5, 6, 7, 8, 9});
         }},
        {"garbage after a sound head", [](CMemoryProfile& p) {
           p.WriteProfileBinary("Settings\\Project Space", "State",
                                {0, 0, 0, 0xff, 0, 0, 0, 0, 0xfe, 7, 7, 7, 7, 1, 2, 3});
         }},
    };
    for (const Damage& d : damages) {
      // A copy for each case keeps the damages from adding up. It also takes the layout that the
      // frame writes when the Ide ends, which would otherwise replace the moved Edit bar in the
      // profile the next case starts from.
      CMemoryProfile copy = profile;
      d.apply(copy);
      Ide ide(copy, project, debug, prompt);
      // Asked while the frame is still open, since closing it would write a sound layout over the
      // damaged value and the answer would change.
      QVERIFY2(!ide.frame()->VerifyBarState("Settings\\Project Space"), d.what);
      QVERIFY2(ide.frame()->toolBarArea(ide.frame()->ToolBar("Edit")) == Qt::TopToolBarArea, d.what);
    }
  }

  // The bars keep states of their own beside the frame's saved layout. The layout section is
  // deleted before each later start, so what comes back can come only from the "Bars" sections.
  void barStatesComeBackAndDamagedValuesAreIgnored() {
    {
      Ide ide(profile, project, debug, prompt);
      ide.frame()->addDockWidget(Qt::RightDockWidgetArea, ide.frame()->OutputBar());
      ide.frame()->WorkspaceBar()->hide();
      ide.frame()->close();
    }
    // The number stored for a bar docked at the right; a floating bar stores 59423, as the next
    // test shows.
    QCOMPARE(profile.GetProfileInt("Bars\\Output", "DockBarID", 0), 59421);
    QCOMPARE(profile.GetProfileInt("Bars\\Project Space", "Visibility", 1), 0);
    QCOMPARE(profile.GetProfileBinary("Bars\\Output", "Place")->size(), size_t(44));
    profile.DeleteSection("Settings\\Project Space");  // the bars' own states alone
    {
      Ide ide(profile, project, debug, prompt);
      QCOMPARE(ide.frame()->dockWidgetArea(ide.frame()->OutputBar()), Qt::RightDockWidgetArea);
      QVERIFY(ide.frame()->WorkspaceBar()->isHidden());
    }
    // The second start wrote the layout section again when it closed, so it has to be deleted once
    // more before the bars' own values are damaged.
    profile.DeleteSection("Settings\\Project Space");
    // A text where a number belongs, and below it a rectangle of 3 bytes instead of the 44 that a
    // close writes. Neither may move the bar, so Output must stand at the bottom, its place on a
    // first start.
    profile.WriteProfileString("Bars\\Output", "DockBarID", "right");
    profile.WriteProfileBinary("Bars\\Output", "Place", {1, 2, 3});
    Ide ide(profile, project, debug, prompt);
    QCOMPARE(ide.frame()->dockWidgetArea(ide.frame()->OutputBar()), Qt::BottomDockWidgetArea);
  }

  // The state is written straight to the profile before the first start, so there is no saved
  // frame layout and the bar's own state decides alone.
  void aFloatingBarComesBackFloatingAtItsRectangle() {
    CBarState floating;
    WindowPlacement place;
    place.normal = {120, 90, 620, 290};
    floating.place = place;
    floating.dockBarId = AFX_IDW_DOCKBAR_FLOAT;
    SaveBarState(profile, "Output", floating);
    {
      Ide ide(profile, project, debug, prompt);
      COutputBar* out = ide.frame()->OutputBar();
      QVERIFY(out->isFloating());
      // The rectangle is given as left, top, right and bottom: 620 - 120 = 500 wide and 290 - 90 =
      // 200 high. Only the size is compared here, not the position.
      QCOMPARE(out->geometry().size(), QSize(500, 200));
      ide.frame()->close();
    }
    // The same value that went in as AFX_IDW_DOCKBAR_FLOAT, now written by the frame's own close,
    // so a floating bar makes the round trip through a start and an exit.
    QCOMPARE(profile.GetProfileInt("Bars\\Output", "DockBarID", 0), 59423);
    QCOMPARE(profile.GetProfileString("Bars\\Output", "style"), std::string("408001"));
  }

  void aMaximisedWindowComesBackMaximisedWithItsNormalRectangle() {
    QRect normal;
    {
      Ide ide(profile, project, debug, prompt);
      ide.frame()->setGeometry(60, 50, 700, 500);
      QApplication::processEvents();
      // Read back after the events are handled instead of trusting the numbers passed to
      // setGeometry, because the platform may place the window a little differently.
      normal = ide.frame()->geometry();
      ide.frame()->showMaximized();
      QApplication::processEvents();
      ide.frame()->close();
    }
    auto place = LoadWindowPlacement(profile);
    QVERIFY(place);
    // A maximised window is stored as two things, the show command and the rectangle it had
    // before. Storing the maximised rectangle as the normal one would leave the user nothing to
    // restore to.
    QCOMPARE(place->showCmd, int(SW_SHOWMAXIMIZED));
    QCOMPARE(place->normal.left, normal.left());
    QCOMPARE(place->normal.Width(), normal.width());
    Ide ide(profile, project, debug, prompt);
    QVERIFY(ide.frame()->isMaximized());
    // The second start has to be maximised and still know the old rectangle, so that restoring the
    // window puts it back where it was.
    QCOMPARE(ide.frame()->normalGeometry().topLeft(), normal.topLeft());
  }

  // The stored rectangle covers 5000 to 5600 across and 4000 to 4400 down, which the test takes to
  // lie outside the primary screen. Opened there, the window could not be reached, so the check
  // asks that some part of it be on the screen.
  void anOffScreenRectangleIsIgnored() {
    WindowPlacement place;
    place.normal = {5000, 4000, 5600, 4400};
    SaveWindowPlacement(profile, place);
    Ide ide(profile, project, debug, prompt);
    QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY(screen.intersects(ide.frame()->geometry()));
  }

  void aListWithTheFocusHandlesItsOwnClear() {
    Ide ide(profile, project, debug, prompt);
    COutputBar* out = ide.frame()->OutputBar();
    out->AddText(0, "build line");
    out->AddText(1, "debug line");
    // There are four tabs, so 7 names none of them: the text is dropped and the answer is -1. An
    // empty text for a real tab is no error, but it adds no line, and the count below stays at 1.
    QCOMPARE(out->AddText(7, "lost"), -1);
    QCOMPARE(out->AddText(1, ""), 1);
    QCOMPARE(out->Lines(1).Lines().size(), size_t(1));
    out->SelectTab(1);
    ide.frame()->activateWindow();
    // The command is answered by the list that has the focus. Without the activation and the focus
    // it would not be known which list ID_OUTPUT_CLEAR means.
    out->List(1)->setFocus();
    QApplication::processEvents();
    QCOMPARE(QApplication::focusWidget(), out->List(1));
    QVERIFY(ide.frame()->ExecuteCommand(ID_OUTPUT_CLEAR));
    QVERIFY(out->Lines(1).Lines().empty());
    // Clearing one list leaves the others alone. The stored lines and the rows of the list's model
    // are checked separately, because the two have to stay in step.
    QCOMPARE(out->Lines(0).Lines().size(), size_t(1));
    QCOMPARE(out->List(0)->model()->rowCount(), 1);
    QCOMPARE(out->List(1)->model()->rowCount(), 0);
  }

  // The doubles' flags stand in for a running build and a debug session. Each is cleared again
  // before the end, so that the close in the destructor of Ide is not refused as well.
  void closingIsRefusedDuringABuildOrASession() {
    Ide ide(profile, project, debug, prompt);
    project.building = true;
    QVERIFY(!ide.frame()->close());
    project.building = false;
    debug.session = true;
    QVERIFY(!ide.frame()->close());
    debug.session = false;
    QCOMPARE(prompt.Records().size(), size_t(3));  // the Keil warning, then the two refusals
    // Record 0 comes from the start itself, so the two refusals are records 1 and 2, in the order
    // they were caused.
    QCOMPARE(prompt.Records()[1].request.text, std::string("Can't close while compiling!"));
    QCOMPARE(prompt.Records()[2].request.text, std::string("Can't close while debugger is running!"));
    QVERIFY(ide.frame()->isVisible());
  }

  // The order under test is to ask about changed documents first, and only then to close the
  // project and store the window placement. A cancel in the question must leave both undone, so
  // the window, the project and the profile are looked at after it.
  void closingAsksFirstAndACancelKeepsTheProjectOpen() {
    TempFolder dir;
    Ide ide(profile, project, debug, prompt);
    project.open = true;
    auto* doc = static_cast<CSampleDoc*>(ide.app->OpenDocumentFile(dir.Write("main.c", "a")));
    // Makes the document differ from the file, which still holds "a"; without a change there would
    // be no question to answer.
    doc->SetText("b");
    prompt.QueueAnswer(PromptAnswer::Cancel);
    QVERIFY(!ide.frame()->close());
    QVERIFY(project.open);
    // No placement in the profile shows that the close stopped before storing anything.
    QVERIFY(!LoadWindowPlacement(profile));
    prompt.QueueAnswer(PromptAnswer::No);
    QVERIFY(ide.frame()->close());
    QVERIFY(!project.open);
    QVERIFY(LoadWindowPlacement(profile));
    // The answer No closes without saving, so the file keeps its old text and the "b" is gone.
    QCOMPARE(TempFolder::Read(dir.File("main.c")), std::string("a"));
  }

  void theMenuFollowsTheActiveDocumentAndOpenPathsActivate() {
    TempFolder dir;
    Ide ide(profile, project, debug, prompt);
    std::string a = dir.Write("a.c", "int a;"), b = dir.Write("b.c", "int b;");
    CDocument* docA = ide.app->OpenDocumentFile(a);
    QCOMPARE(ide.frame()->CurrentMenu(), 4010u);
    ide.app->OpenDocumentFile(b);
    QCOMPARE(ide.frame()->ActiveDocument()->GetTitle(), std::string("b"));
    // Opening a path that is already open returns the same document and brings its window to the
    // front. The count of two windows below shows that no second view of a.c was made.
    QCOMPARE(ide.app->OpenDocumentFile(a), docA);
    QCOMPARE(ide.frame()->ActiveDocument(), docA);
    QCOMPARE(ide.frame()->MdiArea()->subWindowList().size(), 2);
    ide.app->OnCloseAll();
    // The closed windows leave the MDI area while events are handled, so the menu and the window
    // count are read after that.
    QApplication::processEvents();
    QCOMPARE(ide.frame()->CurrentMenu(), 4002u);
    QCOMPARE(ide.frame()->MdiArea()->subWindowList().size(), 0);
  }

  void newSourceWindowsCascadeInsideTheClientArea() {
    // Each window opens whole inside the client area, one step on from the
    // one before, and the cascade starts again at the corner when the next
    // step would reach past the area (the tiling placement put the second
    // window half outside it).
    TempFolder dir;
    Ide ide(profile, project, debug, prompt);
    ide.frame()->resize(1260, 900);
    QApplication::processEvents();
    // Taken after the resize has been handled, as the viewport still has its old size before that.
    const QRect area(QPoint(0, 0), ide.frame()->MdiArea()->viewport()->size());
    std::vector<QPoint> at;
    for (int i = 0; i < 24; ++i) {
      ide.app->OpenDocumentFile(dir.Write("f" + std::to_string(i) + ".c", "int x;"));
      QApplication::processEvents();
      QMdiSubWindow* sub = ide.frame()->MdiArea()->activeSubWindow();
      QVERIFY(sub != nullptr);
      QVERIFY2(area.contains(sub->geometry()), qPrintable(QString("window %1 outside the area").arg(i)));
      at.push_back(sub->pos());
    }
    QCOMPARE(at[0], QPoint(0, 0));
    // The step is learned from the second window and only then used for the third, so the test
    // fixes the rule of the cascade and not a pixel size. With a step of 30 the windows would
    // stand at 0, 30 and 60 on both axes.
    const int step = at[1].x();
    QVERIFY(step > 0);
    QCOMPARE(at[1], QPoint(step, step));
    QCOMPARE(at[2], QPoint(2 * step, 2 * step));
    // The cascade came back to the corner somewhere in 24 windows.
    QVERIFY(std::count(at.begin() + 1, at.end(), QPoint(0, 0)) >= 1);
  }

  void projectSettingsNeedAnOpenProject() {
    // The project double keeps no record: Alt+F7 stays off, open or not.
    Ide ide(profile, project, debug, prompt);
    // CommandState reports what the last pass found, so a pass is run before each reading.
    ide.frame()->UpdateAllCommands();
    QVERIFY(!ide.frame()->CommandState(32931).enabled);
    // Running a disabled command does nothing and answers false, so a shortcut cannot get past the
    // disabled state.
    QVERIFY(!ide.frame()->ExecuteCommand(32931));
    project.open = true;
    ide.frame()->UpdateAllCommands();
    QVERIFY(!ide.frame()->CommandState(32931).enabled);
  }

  void theClassViewOpensADefinitionAtItsLine() {
    TempFolder dir;
    std::string text;
    for (int line = 1; line <= 30; ++line) text += "int line" + std::to_string(line) + ";\n";
    dir.Write("main.cpp", text);
    const std::string browse = dir.Write(
        "main_browse.xml",
        "<classes>\n<class><class_key>_12_4Main</class_key><class_name>Main</class_name><class_location>"
        "<class_location_file>main.cpp</class_location_file><class_location_line>12</class_location_line>"
        "</class_location><class_members><no_members></no_members></class_members></class>\n</classes>\n");
    Ide ide(profile, project, debug, prompt);
    QTabWidget* tabs = ide.frame()->WorkspaceBar()->Tabs();
    QCOMPARE(tabs->tabText(0), QString("FileView"));
    QCOMPARE(tabs->tabText(1), QString("ClassView"));
    CClassView* classes = ide.frame()->WorkspaceBar()->ClassView();
    // The loader returns a list that is empty when there is nothing to report.
    QVERIFY(classes->LoadBrowseFiles({browse}).empty());
    // The project folder does not hold main.cpp: it is found beside the browse file.
    const size_t asked = prompt.Records().size();
    classes->GoToDefinition(classes->model()->index(0, 0));
    // No new prompt since the count was taken: the definition was found without a message.
    QCOMPARE(prompt.Records().size(), asked);
    QCOMPARE(ide.frame()->ActiveDocument()->GetTitle(), std::string("main"));
    auto* view = CChildFrame::ActiveViewOf(ide.frame()->MdiArea()->activeSubWindow()->widget());
    QVERIFY(view);
    QCOMPARE(view->GetCursorPos().y, 11);
    QCOMPARE(view->GetCursorPos().x, 0);
    // With the file gone the definition is not opened again.
    ide.app->OnCloseAll();
    // The document was closed first because a path that is still open would just be activated, and
    // the missing file would not be noticed.
    std::filesystem::remove(dir.File("main.cpp"));
    classes->GoToDefinition(classes->model()->index(0, 0));
    QCOMPARE(prompt.Records().size(), asked + 1);
    QCOMPARE(prompt.Records().back().request.text,
             std::string("Class View Information is invalid: try to rebuild the project!!!"));
  }

  // Insert toggles overwrite: pane 59140 shows "OVR" while it is on; pane
  // 148 "Read Only" while the active buffer is read-only; both go with the view.
  void theEditIndicatorsShowOverwriteAndReadOnly() {
    TempFolder dir;
    Ide ide(profile, project, debug, prompt);
    CMainFrame* f = ide.frame();
    QVERIFY(f->StatusPane(59140) != nullptr);
    QVERIFY(f->StatusPane(59140)->minimumWidth() > 0);
    ide.app->OpenDocumentFile(dir.Write("a.c", "abc"));
    auto* view = CChildFrame::ActiveViewOf(f->MdiArea()->activeSubWindow()->widget());
    QVERIFY(view);
    // Runs a command pass and then joins the two pane texts with a bar. "OVR|" means overwrite is
    // on and the buffer can be edited, "|" that both panes are empty.
    auto panes = [f] {
      f->UpdateAllCommands();
      return f->StatusPane(59140)->text() + "|" + f->StatusPane(148)->text();
    };
    QCOMPARE(panes(), QString("|"));
    QTest::keyClick(view, Qt::Key_Insert);
    QCOMPARE(panes(), QString("OVR|"));
    QTest::keyClicks(view, "x");  // overwrites the "a"
    QCOMPARE(view->GetBuffer()->GetLine(0), std::string_view("xbc"));
    f->SetSourceDocsReadOnly(true);
    QCOMPARE(panes(), QString("OVR|Read Only"));
    f->SetSourceDocsReadOnly(false);
    QCOMPARE(panes(), QString("OVR|"));
    QTest::keyClick(view, Qt::Key_Insert);
    QCOMPARE(panes(), QString("|"));
    // Overwrite is switched on again so that the closing below has something to clear. With the
    // pane already empty the last check would pass whatever happened.
    QTest::keyClick(view, Qt::Key_Insert);
    QCOMPARE(panes(), QString("OVR|"));
    ide.app->OnCloseAll();
    QApplication::processEvents();
    QCOMPARE(panes(), QString("|"));
  }

  // Bytes that are no text open, move, edit and save as any file: the
  // cursor walks the line, a typed character lands at the end and the
  // saved file is every byte loaded and that character. The long line is
  // 1 MB of two-byte characters (the editor's bound under the sanitizers;
  // 10 MB runs the same path, only longer).
  void filesOfBytesThatAreNoTextEditAndSaveWhole() {
    std::string twoByte;
    // Two bytes for each of 500000 characters, 1000000 bytes with no line break.
    for (int i = 0; i < 500000; ++i) twoByte += "\xC3\xA9";
    const struct {
      const char* name;
      std::string bytes;
    } cases[] = {
        {"NUL bytes", std::string(4096, '\0')},
        {"NUL bytes in lines", std::string("a\0b\n\0\0\n", 7) + std::string(3, '\0')},
        {"invalid UTF-8", "\xFF\xFE\x80 lone\xC3 cut\xE2\x82 over\xC0\xAF\xED\xA0\x80 end\xF0\x9F\x98"},
        {"long line of two-byte characters", twoByte},
    };
    // A new folder and a new start for each case, so that a document or a file of one case cannot
    // influence the next.
    for (const auto& c : cases) {
      TempFolder dir;
      Ide ide(profile, project, debug, prompt);
      const std::string path = dir.Write("bytes.c", c.bytes);
      auto* doc = static_cast<CSampleDoc*>(ide.app->OpenDocumentFile(path));
      QVERIFY2(doc != nullptr, c.name);
      auto* view = CChildFrame::ActiveViewOf(ide.frame()->MdiArea()->activeSubWindow()->widget());
      QVERIFY2(view != nullptr, c.name);
      // Ctrl+End goes to the end of the last line. The keys after it leave that place and return
      // to it: Home, two steps right, End, one step left and one right. The "x" lands at the very
      // end only if Left and Right step over the same character, also where it has two bytes or is
      // no valid text.
      QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
      for (Qt::Key key : {Qt::Key_Home, Qt::Key_Right, Qt::Key_Right, Qt::Key_End, Qt::Key_Left, Qt::Key_Right})
        QTest::keyClick(view, key);
      QTest::keyClicks(view, "x");
      QVERIFY2(doc->IsModified(), c.name);
      QVERIFY(ide.frame()->ExecuteCommand(ID_FILE_SAVE));
      QVERIFY2(!doc->IsModified(), c.name);
      // The whole file is compared. A byte replaced while loading, a NUL taken for an end or a
      // line end rewritten on saving would all show here.
      QVERIFY2(TempFolder::Read(path) == c.bytes + "x", c.name);
      ide.app->OnCloseAll();
    }
  }

  // The source window is a splitter frame titled before the last dot; its
  // panes' context menu without a session is 4135; Save As asks with the
  // file dialog of the source types and writes the chosen type's extension.
  void theSourceWindowsFrameMenuAndSaveAs() {
    TempFolder dir;
    project.open = true;
    Ide ide(profile, project, debug, prompt);
    QVERIFY(ide.ok);
    auto* doc = static_cast<CSampleDoc*>(ide.app->OpenDocumentFile(dir.Write("main.c", "int counter;\n")));
    QVERIFY(doc != nullptr);
    QMdiSubWindow* sub = ide.frame()->MdiArea()->activeSubWindow();
    auto* frame = qobject_cast<CChildFrame*>(sub->widget());
    QVERIFY(frame != nullptr);
    QCOMPARE(sub->windowTitle(), QString("main"));
    // Two rows and two columns make four panes, and each registers with the document as a view of
    // its own.
    frame->SplitPanes(2, 2);
    QCOMPARE(doc->Views().size(), size_t(4));
    CSampleView* pane = frame->GetPane(1, 1);
    // The focus event is sent to the pane directly, so the result does not hang on whether the
    // platform activates the window. The pane that got the focus last is the one the frame treats
    // as active.
    QFocusEvent focus(QEvent::FocusIn);
    QApplication::sendEvent(pane, &focus);
    QCOMPARE(CChildFrame::ActiveViewOf(sub->widget()), pane);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(60, 10), pane->viewport()->mapToGlobal(QPoint(60, 10)));
    QApplication::sendEvent(pane->viewport(), &event);
    QCOMPARE(ide.frame()->LastContextMenu(), 4135u);
    // The menu is shown without blocking: sendEvent has already returned while it is still up, so
    // it can be read as the active popup.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu != nullptr);
    QList<uint32_t> ids, disabled;
    // Each entry carries its command id in its data. Separators have none to compare and are left
    // out, so the list below is the order of the commands alone.
    for (QAction* a : menu->actions()) {
      if (a->isSeparator()) continue;
      ids << a->data().toUInt();
      if (!a->isEnabled()) disabled << a->data().toUInt();
    }
    QCOMPARE(ids, (QList<uint32_t>{57635, 57634, 57637, 33005, 32931, 33006, 33010, 57666}));
    QVERIFY(!disabled.contains(33005) && !disabled.contains(33006) && !disabled.contains(57666));
    QVERIFY(disabled.contains(33010));
    // The menu's own text, where the Help menu's shared entry reads "&Index".
    QCOMPARE(menu->actions().last()->text(), QString("&Help"));
    // The picture is kept for looking at. Whether it could be written is not checked, so a missing
    // folder does not fail the test.
    menu->grab().save(QStringLiteral(BUILD_DIR "/ide-screens/source-context-menu.png"));
    menu->close();
    // "&Options..." of the view opens the environment options.
    bool sheetShown = false;
    QTimer::singleShot(100, [&] {
      if (COptionsPropertySheet* sheet = ide.frame()->OptionsSheet()) {
        sheetShown = true;
        sheet->reject();
      }
    });
    QVERIFY(ide.frame()->ExecuteCommand(33006));
    QVERIFY(sheetShown);
    // Save As: "C++ source file" and main.txt write main.cpp.
    QString title, firstType;
    QStringList types;
    // Tells a dialog that never opened from one that gave wrong values; without it the comparisons
    // below would fail with empty texts and hide the cause.
    bool seen = false;
    QTimer::singleShot(100, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      seen = true;
      title = dialog->windowTitle();
      types = dialog->nameFilters();
      firstType = dialog->selectedNameFilter();
      // The type first (Qt puts its extension on the name shown), then the name typed.
      dialog->selectNameFilter("C++ source file(*.cpp)");
      // "fileNameEdit" is the object name Qt gives the name box of its own file dialog. A native
      // dialog has no such child.
      auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
      if (name == nullptr) return;
      name->setText("main.txt");
      dialog->grab().save(QStringLiteral(BUILD_DIR "/ide-screens/save-as-dialog.png"));
      // accept() is protected in QFileDialog and public in QDialog, hence the cast; the call is
      // virtual and still runs the file dialog's own checks.
      static_cast<QDialog*>(dialog)->accept();  // QFileDialog::accept, as the Save button
    });
    ide.frame()->ExecuteCommand(ID_FILE_SAVE_AS);
    QVERIFY(seen);
    QCOMPARE(title, QString("Save As"));
    QCOMPARE(types, (QStringList{"C source file(*.c)", "C++ source file(*.cpp)", "Header file(*.h)",
                                 "Assembly source file(*.asm)", "Assembly header file(*.inc)", "Text file(*.txt)",
                                 "Any file(*.*)"}));
    QCOMPARE(firstType, QString("C source file(*.c)"));
    // The chosen type wins over the typed extension: main.txt loses its ".txt" and becomes
    // main.cpp. The check after this one makes sure that no main.txt was written on the way.
    QCOMPARE(TempFolder::Read(dir.File("main.cpp")), std::string("int counter;\n"));
    QVERIFY(!QFile::exists(QString::fromStdString(dir.File("main.txt"))));
    QCOMPARE(doc->GetPathName(), dir.File("main.cpp"));
    ide.frame()->UpdateAllCommands();
    QCOMPARE(sub->windowTitle(), QString("main"));
    QCOMPARE(ide.app->RecentFiles()->Paths().front(), dir.File("main.cpp"));
    // Save As into another folder: the watcher leaves the old folder for the new one.
    CFileWatcher* watcher = ide.frame()->FileWatcher();
    QVERIFY(watcher != nullptr);
    // The watcher lists its folders with a closing "/" and a count for each. A folder counts as
    // watched here only with a count above 0.
    auto watches = [watcher](const std::string& folder) {
      for (const auto& [f, count] : watcher->Folders())
        if (f == folder + "/" && count > 0) return true;
      return false;
    };
    QVERIFY(watches(dir.Path()));
    // The folder has to exist before the dialog is accepted, as the typed name leads into it.
    QDir().mkpath(QString::fromStdString(dir.File("sub")));
    QTimer::singleShot(100, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      auto* name = dialog != nullptr ? dialog->findChild<QLineEdit*>("fileNameEdit") : nullptr;
      if (name == nullptr) return;
      dialog->selectNameFilter("Header file(*.h)");
      // Typed without an extension, so the chosen header type has to add it: sub/other becomes
      // sub/other.h.
      name->setText(QString::fromStdString(dir.File("sub/other")));
      static_cast<QDialog*>(dialog)->accept();
    });
    ide.frame()->ExecuteCommand(ID_FILE_SAVE_AS);
    QCOMPARE(doc->GetPathName(), dir.File("sub/other.h"));
    QVERIFY(watches(dir.File("sub")));
    // The document was the one open file of the old folder, so moving it away has to end the watch
    // there as well as begin one in the new folder.
    QVERIFY(!watches(dir.Path()));
    QCOMPARE(ide.app->RecentFiles()->Paths().front(), dir.File("sub/other.h"));
  }

  // Save As of a new document opens in the project's folder with "Any
  // file" chosen (the type of "Untitled"), and the name main.c typed there
  // is taken as it stands.
  void saveAsOfANewDocumentStartsInTheProjectFolder() {
    TempFolder dir, elsewhere;
    project.open = true;
    project.folder = dir.Path();
    const QString cwd = QDir::currentPath();
    // The working directory is moved to a second folder so that the project's folder can be told
    // from it. If both were the same, a dialog that opened in the working directory would pass
    // unnoticed.
    QDir::setCurrent(QString::fromStdString(elsewhere.Path()));
    Ide ide(profile, project, debug, prompt);
    QVERIFY(ide.ok);
    // An empty path asks for a new document with no file behind it.
    auto* doc = static_cast<CSampleDoc*>(ide.app->OpenDocumentFile(std::string()));
    QVERIFY(doc != nullptr);
    doc->SetText("void main(void) {}");
    QString folder, firstType;
    QTimer::singleShot(100, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      folder = dialog->directory().absolutePath();
      firstType = dialog->selectedNameFilter();
      auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
      if (name == nullptr) return;
      name->setText("main.c");
      static_cast<QDialog*>(dialog)->accept();
    });
    // A refusal would show the dialog again: cancel that one.
    QTimer::singleShot(2000, [] {
      // Ends a dialog that is still open after two seconds; without this a refused name would keep
      // ExecuteCommand waiting for good.
      if (auto* again = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) again->reject();
    });
    ide.frame()->ExecuteCommand(ID_FILE_SAVE_AS);
    // Put back before the results are compared, because a failed check returns at once and would
    // leave the tests that follow in a folder that is about to go.
    QDir::setCurrent(cwd);
    QCOMPARE(folder, QString::fromStdString(dir.Path()));
    QCOMPARE(firstType, QString("Any file(*.*)"));
    // A message about the extension would mean that "main.c" was measured against the document's
    // own type and not taken as typed.
    for (const auto& record : prompt.Records())
      QVERIFY2(record.request.text.find("extension is not valid") == std::string::npos, record.request.text.c_str());
    QCOMPARE(doc->GetPathName(), dir.File("main.c"));
    QCOMPARE(TempFolder::Read(dir.File("main.c")), std::string("void main(void) {}"));
    QVERIFY(!QFile::exists(QString::fromStdString(elsewhere.Path() + "/main.c")));
  }

  void sourceDocumentsTurnReadOnlyAndBack() {
    TempFolder dir;
    Ide ide(profile, project, debug, prompt);
    auto* doc = static_cast<CSampleDoc*>(ide.app->OpenDocumentFile(dir.Write("a.c", "x")));
    auto* view = CChildFrame::ActiveViewOf(ide.frame()->MdiArea()->activeSubWindow()->widget());
    QVERIFY(view);
    QVERIFY(view->IsEditable());
    // The switch works on the frame and reaches documents already open: the document reports it,
    // and its view stops taking edits.
    ide.frame()->SetSourceDocsReadOnly(true);
    QVERIFY(doc->IsReadOnly());
    QVERIFY(!view->IsEditable());
    ide.frame()->SetSourceDocsReadOnly(false);
    QVERIFY(view->IsEditable());
  }

  void windowFontsFollowTheOptions() {
    Ide ide(profile, project, debug, prompt);
    COutputList* list = ide.frame()->OutputBar()->List(0);
    // "Courier New" is not on this machine: the system's fixed font stands in.
    QCOMPARE(list->font().family(), QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    QCOMPARE(list->font().pixelSize(), 12);  // an empty profile reads as height 12
    LOGFONT serif;
    SetFaceName(serif, "DejaVu Serif");
    serif.lfHeight = 20;
    serif.lfWeight = 700;
    // This changes only the stored options. The lists keep their font until RefreshWindowFonts
    // hands the new one out.
    ide.app->GetOptions()->Format(kOutputWindow).SetFont(serif);
    ide.frame()->RefreshWindowFonts();
    QCOMPARE(list->font().family(), QString("DejaVu Serif"));
    // A height of 20 becomes 20 pixels, not points, and the weight 700 is bold.
    QCOMPARE(list->font().pixelSize(), 20);
    QVERIFY(list->font().bold());
    // The lists share one format, so the last tab changes together with the first.
    QCOMPARE(ide.frame()->OutputBar()->List(3)->font().family(), QString("DejaVu Serif"));
  }

  void statesComeFromTheRouter() {
    Ide ide(profile, project, debug, prompt);
    CMainFrame* f = ide.frame();
    // The actions show what the last pass found, so one is run before the first reading.
    f->UpdateAllCommands();
    QVERIFY(!f->Action(32800)->isEnabled());       // Build: nobody handles it yet
    QVERIFY(f->Action(ID_VIEW_OUTPUT)->isChecked());
    QVERIFY(!f->Action(ID_FILE_SAVE_ALL)->isEnabled());
    QVERIFY(!f->Action(32774)->isEnabled());       // Step Out
    f->ExecuteCommand(ID_VIEW_OUTPUT);
    QApplication::processEvents();  // the coalesced pass after the command
    QVERIFY(f->OutputBar()->isHidden());
    QVERIFY(!f->Action(ID_VIEW_OUTPUT)->isChecked());
    // The search goes by the plain words of an entry; a text that matches none gives 0, which no
    // command uses here.
    QCOMPARE(f->FindCommandByText("Save All"), uint32_t(ID_FILE_SAVE_ALL));
    QCOMPARE(f->FindCommandByText("Nothing"), 0u);
    TempFolder dir;
    ide.app->OpenDocumentFile(dir.Write("a.c", "x"));
    QApplication::processEvents();
    QVERIFY(f->Action(ID_FILE_SAVE_ALL)->isEnabled());
    QVERIFY(f->Action(ID_WINDOW_CLOSE_ALL)->isEnabled());
    // The recent files fill their entries; the unused ones are hidden.
    QString recent = f->Action(ID_FILE_MRU_FILE1)->text();
    // The entry starts with its number as the mnemonic, then the path, so the first recent file
    // can be chosen by pressing 1.
    QVERIFY2(recent.startsWith("&1 ") && recent.endsWith("a.c"), qPrintable(recent));
    QVERIFY(f->Action(ID_FILE_MRU_FILE1)->isEnabled());
    // The recent file entries have consecutive ids. With a single file opened, the second one is
    // not needed and must be hidden, not just disabled.
    QVERIFY(!f->Action(ID_FILE_MRU_FILE1 + 1)->isVisible());
  }

  void theSplashShowsForTwoSeconds() {
    // Built by hand because Ide starts without a splash, and here the last argument of
    // InitInstance has to be true. The user interface is declared after the application, so it is
    // destroyed first, in the same order as in Ide.
    auto app = std::make_unique<CIdeApp>(AppServices{&profile, &prompt, &project, &debug,
                                                     "/opt/w/bin/wrenfield",
                                                     [] { return std::make_unique<CSampleDoc>(); }});
    CIdeUi ui(*app);
    QVERIFY(app->InitInstance(ui, {}, true));
    CSplashDlg* splash = ui.Frame()->findChild<CSplashDlg*>();
    QVERIFY(splash && splash->isVisible());
    QCOMPARE(splash->objectName(), QString("3033"));
    // The splash is looked up anew at each try and not through the pointer above, which dangles
    // once the splash has deleted itself. Five seconds leave room for a slow machine.
    QTRY_VERIFY_WITH_TIMEOUT(!ui.Frame()->findChild<CSplashDlg*>(), 5000);
    ui.Frame()->close();
  }

  void theTreesContextMenuFollowsTheItem() {
    // The number at the end of each item is its depth, from which the tree is built: Blinky at 0
    // holds Source at 1, which holds the two files at 2.
    project.items = {{ProjectTreeItem::Kind::Root, "Blinky", 0},
                     {ProjectTreeItem::Kind::Group, "Source", 1},
                     {ProjectTreeItem::Kind::File, "main.C", 2},
                     {ProjectTreeItem::Kind::File, "readme.txt", 2}};
    Ide ide(profile, project, debug, prompt);
    CWorkspaceBar* bar = ide.frame()->WorkspaceBar();
    bar->RefreshProject();
    // The items are already there, but the project is not open yet, so the tree has to stay empty
    // and offer no menu.
    QCOMPARE(bar->Tree()->model()->rowCount(QModelIndex()), 0);  // no project: the panel shows
    QCOMPARE(bar->ContextMenuAt(QPoint(5, 5)), 0u);
    project.open = true;
    bar->RefreshProject();
    QApplication::processEvents();
    CTreeItems* items = bar->Tree()->Items();
    int root = items->TopLevel()[0];
    int group = items->Get(root)->children[0];
    // These helpers work with item numbers, and the position is asked of the tree at the moment of
    // the click, so the test does not depend on row heights.
    auto child = [&](int n) { return items->Get(group)->children[n]; };
    auto at = [&](int item) { return bar->Tree()->ItemRect(item).center(); };
    QCOMPARE(bar->ContextMenuAt(at(root)), 4136u);
    QCOMPARE(bar->ContextMenuAt(at(group)), 4013u);
    // The menu for a file depends on its extension, and the capital C of main.C must count as a C
    // source. The readme.txt below gets another menu.
    QCOMPARE(bar->ContextMenuAt(at(child(0))), 4008u);
    // Asking for the menu also selects the item under the pointer, so the commands chosen from it
    // act on what was clicked.
    QCOMPARE(bar->Tree()->SelectedItem(), child(0));
    QCOMPARE(bar->ContextMenuAt(at(child(1))), 4138u);
    // A real right click reaches the frame, which shows the menu.
    QContextMenuEvent click(QContextMenuEvent::Mouse, at(root),
                            bar->Tree()->viewport()->mapToGlobal(at(root)));
    QApplication::sendEvent(bar->Tree()->viewport(), &click);
    QCOMPARE(ide.frame()->LastContextMenu(), 4136u);
  }

  void startAndStopDebugAddAndRemoveTheRegistersTab() {
    Ide ide(profile, project, debug, prompt);
    CWorkspaceBar* bar = ide.frame()->WorkspaceBar();
    debug.session = true;
    // The frame learns of a session only through this call; setting the double's flag alone
    // changes nothing on the screen.
    ide.frame()->NotifyDebugStateChanged();
    QCOMPARE(bar->Tabs()->count(), 3);  // FileView, ClassView, Registers
    QCOMPARE(bar->Tabs()->tabText(2), QString("Registers"));
    QTreeWidgetItem* header = bar->RegisterList()->headerItem();
    QCOMPARE(header->text(0) + "," + header->text(1) + "," + header->text(2),
             QString("Register,Address,Value"));
    QCOMPARE(bar->RegisterList()->columnWidth(0), 80);
    debug.session = false;
    ide.frame()->NotifyDebugStateChanged();
    QCOMPARE(bar->Tabs()->count(), 2);
    // The list goes together with its tab, and the pointer reads as null afterwards, so callers
    // have to ask for it again in each session.
    QVERIFY(!bar->RegisterList());
  }

  void idleRunsOnlyWhileATargetRuns() {
    Ide ide(profile, project, debug, prompt);
    QTest::qWait(50);
    // Without a session there must be no polling at all, so an idle IDE uses no processor time.
    QCOMPARE(debug.polls, 0);
    debug.session = debug.running = true;
    // The double ends the run by itself at the fifth poll. The frame then has to report one halt
    // and stop polling, so the count is still 5 after a further wait.
    debug.stopAfter = 5;
    ide.frame()->NotifyDebugStateChanged();
    QTRY_COMPARE(debug.halts, 1);
    QCOMPARE(debug.polls, 5);
    QTest::qWait(50);
    QCOMPARE(debug.polls, 5);
  }

  void smallControls() {
    // The gripper is Qt's handle: docked, the first button sits right of
    // it; floating, the bar has none and the button moves left.
    QMainWindow window;
    // The main window is the parent and deletes the bar.
    auto* bar = new CFlatToolBar("Standard", 32958, &window);
    QAction* first = bar->addAction(GlyphFor(ID_FILE_NEW), "New");
    window.addToolBar(bar);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(bar->HasGripper());
    int handle = bar->style()->pixelMetric(QStyle::PM_ToolBarHandleExtent, nullptr, bar);
    int docked = bar->widgetForAction(first)->x();
    QVERIFY(docked >= handle);
    // Floating and docking go through the bar's own call, and the gripper has to follow both ways.
    // The button's position is compared with the docked one, as its exact place depends on the
    // style.
    bar->SetFloating(true, QPoint(300, 300));
    QVERIFY(QTest::qWaitForWindowExposed(bar));
    QVERIFY(bar->isFloating());
    QVERIFY(!bar->HasGripper());
    QVERIFY(bar->widgetForAction(first)->x() < docked);
    bar->SetFloating(false);
    QVERIFY(bar->HasGripper());
    QCOMPARE(window.toolBarArea(bar), Qt::TopToolBarArea);

    CBitmapPushButton plain(0, "Find");
    QCOMPARE(plain.text(), QString("Find"));
    QVERIFY(!plain.HasImage());
    CBitmapPushButton withImage(ID_FILE_OPEN, "Open");
    QVERIFY(withImage.HasImage());

    RefusingChooser chooser;
    CFolderPicker picker(chooser, "Include folder");
    // The chooser says no, and Browse passes that on.
    QVERIFY(!picker.Browse());
    chooser.answer = true;
    // An accepted choice may have a name but no path, as a place like "Network" is no folder.
    // Browse still answers true, so callers have to look at the path before they use it.
    chooser.name = "Network";
    QVERIFY(picker.Browse());
    QVERIFY(picker.GetPath().isEmpty());
    QCOMPARE(picker.GetDisplayName(), QString("Network"));

    CFramedBitmapButton panel;
    QVERIFY(!panel.isEnabled());
    panel.resize(60, 60);
    QImage image = panel.grab().toImage();
    QColor face = panel.palette().color(QPalette::Button);
    QCOMPARE(image.pixelColor(30, 55), face);  // below the frame, 12 pixels up
    QCOMPARE(image.pixelColor(0, 20), panel.palette().color(QPalette::Light));
  }

  // Runs the Environment command; `work` runs once the sheet is open.
  static void WithOptionsSheet(CMainFrame* frame, std::function<void(COptionsPropertySheet*)> work) {
    // The command below blocks until the sheet is closed, so the work is queued first and runs in
    // the sheet's own event loop.
    QTimer::singleShot(0, frame, [frame, work] {
      COptionsPropertySheet* sheet = frame->OptionsSheet();
      QVERIFY(sheet);
      work(sheet);
      // A failed check inside the work returns only from the work. Rejecting the sheet afterwards
      // ends its loop; without this the first failure would hang the whole run.
      if (sheet->isVisible()) sheet->reject();
    });
    frame->ExecuteCommand(ID_TOOLS_ENVIRONMENT);
    // The frame has to forget its sheet once the command is over, or the next call would find a
    // closed one.
    QVERIFY(!frame->OptionsSheet());
  }

  // Context help on the sheet: F1, the title bar button's request and a
  // context menu on a control of the help-id table ask for its topic; F1 on
  // another control opens the help file as before.
  void contextHelpAsksForTheTopicOfTheControl() {
    COptions options;
    CDebugOptions debugOptions;
    DirectorySettings directories;
    RefusingChooser chooser;
    int plain = 0;
    std::vector<std::pair<uint32_t, bool>> topics;
    // The sheet is built without a frame. Its last two callbacks are the way out to the help: one
    // counts plain help requests, the other records the topic and whether it was asked for by a
    // context menu.
    OptionsSheetContext context{&options, &debugOptions, &directories, {}, {}, {}, {}, &prompt, &chooser,
                                [&] { ++plain; },
                                [&](uint32_t topic, bool contextMenu) { topics.push_back({topic, contextMenu}); }};
    COptionsPropertySheet sheet(context, nullptr);
    sheet.show();
    QVERIFY(sheet.windowFlags() & Qt::WindowContextHelpButtonHint);
    // The controls carry their ids as object names. qFatal is used because a check macro returns
    // without a value, which a function that returns a widget cannot do.
    auto control = [&](const char* id) {
      QWidget* w = sheet.findChild<QWidget*>(id);
      if (!w) qFatal("no control %s", id);
      return w;
    };
    QWidget* vertical = control("2035");
    vertical->setFocus();
    QTest::keyClick(vertical, Qt::Key_F1);
    // The event Qt sends to a control when the user clicks it after pressing the "?" button of the
    // title bar.
    QHelpEvent whatsThis(QEvent::WhatsThis, QPoint(2, 2), control("2045")->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(control("2045"), &whatsThis);
    QContextMenuEvent onTabSize(QContextMenuEvent::Mouse, QPoint(2, 2), control("2291")->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(control("2291"), &onTabSize);
    QContextMenuEvent onFace(QContextMenuEvent::Mouse, QPoint(2, 2), control("2009")->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(control("2009"), &onFace);
    // A topic is 0x50000 plus the control's id. The second value is true only for the two requests
    // that came from a context menu.
    const std::vector<std::pair<uint32_t, bool>> expected{
        {0x50000 + 2035, false}, {0x50000 + 2045, false}, {0x50000 + 2291, true}, {0x50000 + 2009, true}};
    QCOMPARE(topics, expected);
    QCOMPARE(plain, 0);
    QWidget* indent = control("2292");  // not in the table
    indent->setFocus();
    QTest::keyClick(indent, Qt::Key_F1);
    QCOMPARE(plain, 1);
    QCOMPARE(topics.size(), expected.size());
  }

  void theSheetHasItsFourPagesAndTheirControls() {
    Ide ide(profile, project, debug, prompt);
    WithOptionsSheet(ide.frame(), [&](COptionsPropertySheet* sheet) {
      QCOMPARE(sheet->windowTitle(), QString("Environment"));
      // F1 asks the frame for the help file (none here: its message).
      size_t asked = prompt.Records().size();
      QTest::keyClick(sheet->Tabs()->currentWidget(), Qt::Key_F1);
      QCOMPARE(prompt.Records().size(), asked + 1);
      // rfind with position 0 tests only the beginning, as the rest of the message can vary.
      QVERIFY(prompt.Records().back().request.text.rfind("Cannot open the help file", 0) == 0);
      QStringList tabs;
      for (int i = 0; i < sheet->Tabs()->count(); ++i) tabs << sheet->Tabs()->tabText(i);
      QCOMPARE(tabs, (QStringList{"Editor", "Format", "Directories", "Debug"}));
      for (int id : {3005, 2035, 2045, 2051, 2291, 2292, 2056, 2060, 2065, 3006, 2446, 2448, 2009,
                     2010, 2449, 2450, 2451, 2447, 3034, 2377, 2385, 2378, 2372, 2375, 2384, 3047,
                     2467, 2468, 2469, 2470, 2471, 2472, 2473, 2474, 2475, 2476, 2043})
        QVERIFY2(sheet->findChild<QWidget*>(QString::number(id)), qPrintable(QString::number(id)));
      for (QPushButton* b : sheet->findChildren<QPushButton*>()) QVERIFY(b->text() != "&Apply");
      auto* tab = sheet->findChild<QLineEdit*>("2291");
      QCOMPARE(tab->text(), QString("4"));
      // Pages initialise when they are first shown.
      QVERIFY(sheet->findChild<QListWidget*>("2446")->count() == 0);
      sheet->SelectPage("Format");
      QCOMPARE(sheet->findChild<QListWidget*>("2446")->count(), 12);
      QCOMPARE(sheet->findChild<QListWidget*>("2446")->currentItem()->text(), QString("Source Window"));
      QVERIFY(sheet->findChild<QListWidget*>("2449")->selectedItems().isEmpty());
    });
  }

  // Every family fontconfig lists as monospaced is offered.
  void theFaceComboHoldsFontconfigsMonospacedFamilies() {
    QProcess fc;
    // The list comes from fontconfig's own tool, so the combo is measured against the machine's
    // fonts and not against a fixed list. The program has to be installed for the test to pass.
    fc.start("fc-list", {":spacing=mono", "family"});
    QVERIFY(fc.waitForFinished(20000));
    QStringList families;
    // A line can hold several names for one family, separated by commas; the first is the one
    // looked for in the combo.
    for (const QString& line : QString::fromUtf8(fc.readAll()).split('\n', Qt::SkipEmptyParts))
      families << line.split(',').first().trimmed();
    // With no families the loop below would check nothing and pass.
    QVERIFY(!families.isEmpty());
    Ide ide(profile, project, debug, prompt);
    WithOptionsSheet(ide.frame(), [&](COptionsPropertySheet* sheet) {
      sheet->SelectPage("Format");
      auto* face = sheet->findChild<QComboBox*>("2009");
      for (const QString& f : families) QVERIFY2(face->findText(f) >= 0, qPrintable(f));
    });
  }

  void okStoresTheOptionsAndCancelReloadsThem() {
    Ide ide(profile, project, debug, prompt);
    COptions& options = *ide.app->GetOptions();
    // A refused tab size keeps the sheet open; a good one is stored.
    WithOptionsSheet(ide.frame(), [&](COptionsPropertySheet* sheet) {
      sheet->findChild<QLineEdit*>("2291")->setText("0");
      sheet->accept();
      QVERIFY(sheet->isVisible());
      QCOMPARE(prompt.Records().back().request.text,
               std::string("Please enter an integer between 1 and 32."));
      // A refused Debug page stores nothing of the Editor page either.
      sheet->findChild<QLineEdit*>("2291")->setText("8");
      sheet->findChild<QCheckBox*>("2051")->setChecked(false);
      sheet->SelectPage("Debug");
      sheet->findChild<QLineEdit*>("2476")->setText("12345");
      sheet->accept();
      QVERIFY(sheet->isVisible());
      QCOMPARE(prompt.Records().back().request.text,
               std::string("Please enter no more than 4 characters."));
      // Both pages were edited, but the refusal of one keeps the other's values out too. Storing
      // page by page would leave the options half changed behind a sheet that is still open.
      QCOMPARE(options.m_nTabSize, 4);
      QCOMPARE(options.m_bSelMargin, 1);
      sheet->findChild<QLineEdit*>("2476")->setText("250");
      sheet->findChild<QLineEdit*>("2291")->setText("8");
      sheet->accept();
    });
    // Read after the sheet has closed: the same values are now in the options, in the text views'
    // shared switch, in the debug options and in the profile.
    QCOMPARE(options.m_nTabSize, 8);
    QCOMPARE(options.m_bSelMargin, 0);
    QVERIFY(!CTextViewCore::GetSelectionMarginOn());  // the text views lose their margin
    QCOMPARE(ide.app->GetDebugOptions()->presentationDelay, 250);
    QCOMPARE(profile.GetProfileInt("Options", "Tab size", 0), 8);
    // Font changes on the Format page go when the sheet is cancelled.
    WithOptionsSheet(ide.frame(), [&](COptionsPropertySheet* sheet) {
      sheet->SelectPage("Format");
      auto* face = sheet->findChild<QComboBox*>("2009");
      int mono = face->findText("DejaVu Sans Mono");
      QVERIFY(mono >= 0);
      face->setCurrentIndex(mono);
      // Setting the index from code does not emit activated, which Qt sends only for a choice by
      // the user, so the signal is sent by hand.
      emit face->activated(mono);
      // The Format page writes into the options while the sheet is still open. That is why a
      // cancel has to undo the change and cannot just close.
      QCOMPARE(QString(options.Format(kSourceWindow).GetFont().lfFaceName), QString("DejaVu Sans Mono"));
      sheet->reject();
    });
    QCOMPARE(QString(options.Format(kSourceWindow).GetFont().lfFaceName), QString("Courier New"));
    // The cancel goes back to what the earlier OK stored, not to the defaults, so the tab size is
    // still 8.
    QCOMPARE(options.m_nTabSize, 8);
  }

  // The sheet's OK reaches the source views already open at once: margin,
  // tab size and font, each view keeping its first line.
  void okReappliesTheOptionsToOpenSourceViews() {
    TempFolder dir;
    Ide ide(profile, project, debug, prompt);
    // The switch is shared by the text views of the whole program, and an earlier test may have
    // left it off. It is put on here and again at the end.
    CTextViewCore::SetSelectionMarginSwitch(true);
    std::string text;
    for (int i = 0; i < 60; ++i) text += "\tline " + std::to_string(i) + "\n";
    std::vector<CSampleView*> views;
    for (const char* name : {"a.c", "b.c"}) {
      ide.app->OpenDocumentFile(dir.Write(name, text));
      views.push_back(CChildFrame::ActiveViewOf(ide.frame()->MdiArea()->activeSubWindow()->widget()));
      QVERIFY(views.back() != nullptr);
    }
    QApplication::processEvents();
    // Only the first view is scrolled, so that a reset to the top caused by the new font would
    // show.
    views[0]->ScrollToLine(10);
    for (CSampleView* view : views) {
      QCOMPARE(view->GetTabSize(), 4);
      // The margin takes 20 pixels while it is on; what is left, divided by the width of a
      // character, is the number of columns.
      QCOMPARE(view->GetScreenChars(), (view->viewport()->width() - 20) / view->GetCharWidth());
    }
    const int oldCharWidth = views[0]->GetCharWidth();
    WithOptionsSheet(ide.frame(), [&](COptionsPropertySheet* sheet) {
      sheet->findChild<QLineEdit*>("2291")->setText("8");
      sheet->findChild<QCheckBox*>("2051")->setChecked(false);
      sheet->SelectPage("Format");
      auto* face = sheet->findChild<QComboBox*>("2009");
      const int mono = face->findText("DejaVu Sans Mono");
      QVERIFY(mono >= 0);
      face->setCurrentIndex(mono);
      emit face->activated(mono);
      auto* size = sheet->findChild<QComboBox*>("2010");
      QVERIFY(size != nullptr);
      const int big = size->findText("20");
      QVERIFY(big >= 0);
      size->setCurrentIndex(big);
      emit size->activated(big);
      sheet->accept();
    });
    // No layout or paint in between: the views answer with the new values.
    for (CSampleView* view : views) {
      QCOMPARE(view->GetTabSize(), 8);
      // Switching the margin off leaves one pixel, and the column count below is worked out with
      // that 1 in place of the 20.
      QCOMPARE(view->GetMarginWidth(), 1);
      QCOMPARE(QString(view->GetBaseFont().lfFaceName), QString("DejaVu Sans Mono"));
      QVERIFY(view->GetCharWidth() > oldCharWidth);
      QCOMPARE(view->GetScreenChars(), (view->viewport()->width() - 1) / view->GetCharWidth());
      QCOMPARE(view->GetLineDisplayLength(0), 8 + 6);
    }
    QCOMPARE(views[0]->GetTopLine(), 10);
    CTextViewCore::SetSelectionMarginSwitch(true);
  }

  void theSheetKeepsBadValuesOutOfTheOptions() {
    Ide ide(profile, project, debug, prompt);
    COptions& options = *ide.app->GetOptions();
    // The values cover a negative number, an empty box, a number too large for a 64-bit integer,
    // trailing letters, a zero and a text that is too long. Each names its page, because the
    // controls of a page are set up when it is first shown.
    struct Case {
      const char* page;
      const char* control;
      std::string value;
      const char* message;
    } cases[] = {
        {"Editor", "2291", "-5", "Please enter an integer between 1 and 32."},
        {"Editor", "2291", "", "Please enter an integer between 1 and 32."},
        {"Editor", "2291", "99999999999999999999", "Please enter an integer between 1 and 32."},
        {"Editor", "2291", "4x", "Please enter an integer between 1 and 32."},
        {"Debug", "2468", "0", "Please enter an integer between 1 and 3."},
        {"Debug", "2468", "", "Please enter an integer between 1 and 3."},
        {"Debug", "2476", "12345", "Please enter no more than 4 characters."},
    };
    for (const Case& c : cases) {
      WithOptionsSheet(ide.frame(), [&](COptionsPropertySheet* sheet) {
        sheet->SelectPage(c.page);
        if (std::string(c.control) == "2468") sheet->findChild<QCheckBox*>("2467")->setChecked(false);
        sheet->findChild<QLineEdit*>(c.control)->setText(QString::fromStdString(c.value));
        sheet->accept();
        // The sheet is still open at this point; WithOptionsSheet rejects it afterwards, so the
        // options are compared once it is gone.
        QVERIFY2(sheet->isVisible(), c.control);  // the sheet stays open with its message
        QCOMPARE(prompt.Records().back().request.text, std::string(c.message));
      });
      QCOMPARE(options.m_nTabSize, 4);
      QCOMPARE(ide.app->GetDebugOptions()->memoryCopies, 1);
    }
    // A thousand folders, one of 4 096 bytes and one typed with ";" inside:
    // stored, and split into two folders at the next opening.
    const std::string longFolder = "/" + std::string(4095, 'f');
    WithOptionsSheet(ide.frame(), [&](COptionsPropertySheet* sheet) {
      sheet->SelectPage("Directories");
      auto* showFor = sheet->findChild<QComboBox*>("2378");
      // The second entry of the box stands for the include folders, which the check on
      // m_strInclude confirms. The choice has to be sent by hand, as it changes which folders the
      // list shows.
      showFor->setCurrentIndex(1);
      emit showFor->activated(1);
      auto* list = sheet->findChild<CDirListBoxView*>("2375");
      list->Model().items.clear();
      for (int i = 0; i < 1000; ++i) list->Model().items.push_back({"/inc/" + std::to_string(i)});
      list->Model().items.push_back({longFolder});
      list->Model().items.push_back({"/x;/y"});
      // The items are written to the model behind the list; Sync brings the rows into line with
      // it.
      list->Sync();
      sheet->accept();
      QVERIFY(!sheet->isVisible());
    });
    QVERIFY(options.m_strInclude.find(";" + longFolder + ";/x;/y") != std::string::npos);
    // The 1002 items are joined by 1001 semicolons, and the one typed inside "/x;/y" makes 1002.
    QCOMPARE(std::count(options.m_strInclude.begin(), options.m_strInclude.end(), ';'), 1002L);
    WithOptionsSheet(ide.frame(), [&](COptionsPropertySheet* sheet) {
      sheet->SelectPage("Directories");
      auto* showFor = sheet->findChild<QComboBox*>("2378");
      showFor->setCurrentIndex(1);
      emit showFor->activated(1);
      auto* list = sheet->findChild<CDirListBoxView*>("2375");
      // The semicolon inside the last item cannot be told from a separator when the text is read
      // again. So 1002 items become 1003, with rows 1001 and 1002 holding the two halves.
      QCOMPARE(list->count(), 1003);
      QCOMPARE(list->item(1001)->text(), QString("/x"));
      QCOMPARE(list->item(1002)->text(), QString("/y"));
      sheet->reject();
    });
  }

  void theFolderListMovesItsFoldersByDragging() {
    RefusingChooser chooser;
    CDirListBoxView list(prompt, chooser);
    list.resize(300, 200);
    // Puts the list back to four known folders before each case, as the case before may have moved
    // them.
    auto fill = [&] {
      list.Model().items = {{"/a"}, {"/b"}, {"/c"}, {"/d"}};
      list.Model().selection = -1;
      list.Sync();
    };
    auto texts = [&] {
      QStringList out;
      for (int i = 0; i < list.count(); ++i) out << list.item(i)->text();
      return out.join(" ");
    };
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    auto centre = [&](int row) { return list.visualItemRect(list.item(row)).center(); };
    // One drag from a row to a point. The move is built by hand so that it carries the held left
    // button, without which it would be no drag. The marker is read before the release, because it
    // is reset once the drag is over; Escape comes between the two.
    auto drag = [&](int from, QPoint to, bool escape) {
      QTest::mousePress(list.viewport(), Qt::LeftButton, {}, centre(from));
      QMouseEvent move(QEvent::MouseMove, QPointF(to), list.viewport()->mapToGlobal(QPointF(to)), Qt::NoButton,
                       Qt::LeftButton, {});
      QApplication::sendEvent(list.viewport(), &move);
      const int marker = list.DropMarker();
      if (escape) QTest::keyClick(&list, Qt::Key_Escape);
      QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, to);
      return marker;
    };
    struct Case {
      const char* what;
      int from;
      int below;  // the drop point: the top quarter of this row, or below the last with the count
      bool escape, readOnly;
      int marker;
      const char* after;
    } cases[] = {
        {"down above the last", 0, 3, false, false, 3, "/b /c /a /d"},
        {"to the end", 1, 4, false, false, 4, "/a /c /d /b"},
        {"up to the top", 3, 0, false, false, 0, "/d /a /b /c"},
        {"onto its own place", 2, 2, false, false, 2, "/a /b /c /d"},
        {"cancelled by Escape", 0, 3, true, false, 3, "/a /b /c /d"},
        {"a read-only list", 0, 3, false, true, -1, "/a /b /c /d"},
    };
    for (const Case& c : cases) {
      fill();
      // Set in each round and not only for the read-only case, since the one list serves all of
      // them.
      list.Model().SetReadOnly(c.readOnly);
      // A point 2 pixels below the top of a row means "before this row", and a point 8 pixels
      // under the last row means "after the end", marker 4. In the first case /a is dropped before
      // /d at marker 3: it leaves row 0, the rest moves up, and it ends in row 2.
      const QPoint to = c.below < list.count() ? list.visualItemRect(list.item(c.below)).topLeft() + QPoint(20, 2)
                                               : list.visualItemRect(list.item(list.count() - 1)).bottomLeft() +
                                                     QPoint(20, 8);
      QCOMPARE(drag(c.from, to, c.escape), c.marker);
      QCOMPARE(texts(), QString(c.after));
      // The marker is gone after the drop, after Escape and after a drag that the read-only list
      // refused.
      QCOMPARE(list.DropMarker(), -1);
    }
  }

  void theFolderListEditsInPlace() {
    Ide ide(profile, project, debug, prompt);
    TempFolder dir;
    WithOptionsSheet(ide.frame(), [&](COptionsPropertySheet* sheet) {
      sheet->SelectPage("Directories");
      auto* list = sheet->findChild<CDirListBoxView*>("2375");
      auto* header = sheet->findChild<QWidget*>("2372");
      int before = list->count();
      // The header's New: a new item at the end, edited.
      QTest::mouseClick(header, Qt::LeftButton, {}, QPoint(header->width() - 88 + 5, header->height() / 2));
      QCOMPARE(list->count(), before + 1);
      QVERIFY(list->Edit()->isVisible());
      // A folder that exists, so Return ends the editing without a question.
      QTest::keyClicks(list->Edit(), QString::fromStdString(dir.Path()));
      QTest::keyClick(list->Edit(), Qt::Key_Return);
      QVERIFY(!list->Edit()->isVisible());
      QCOMPARE(list->count(), before + 1);
      QCOMPARE(list->item(before)->text(), QString::fromStdString(dir.Path()));
      // Escape on an empty new item asks about the path (an empty one
      // names nothing) and removes the item whatever the answer.
      size_t asked = prompt.Records().size();
      QTest::mouseClick(header, Qt::LeftButton, {}, QPoint(header->width() - 88 + 5, header->height() / 2));
      QCOMPARE(list->count(), before + 2);
      // Yes means "save it anyway", the answer most likely to keep the item. The count below shows
      // that the empty item goes all the same.
      prompt.QueueAnswer(PromptAnswer::Yes);
      QTest::keyClick(list->Edit(), Qt::Key_Escape);
      QCOMPARE(list->count(), before + 1);
      QCOMPARE(prompt.Records().size(), asked + 1);
      QCOMPARE(prompt.Records().back().request.text, std::string("The path not found!Do you want save it anyway?"));
      // Pressed on a button and released outside: nothing.
      QTest::mousePress(header, Qt::LeftButton, {}, QPoint(header->width() - 88 + 5, header->height() / 2));
      // The button acts on the release and only when it happens over the button, so a press can
      // still be taken back by moving away.
      QTest::mouseRelease(header, Qt::LeftButton, {}, QPoint(5, header->height() / 2));
      QCOMPARE(list->count(), before + 1);
      QVERIFY(!list->Edit()->isVisible());
      sheet->accept();
    });
    // The box that chooses the kind of folder was not touched, so the new folder belongs to the
    // list shown first, the binaries.
    QVERIFY(ide.app->GetOptions()->m_strBinaries.find(dir.Path()) != std::string::npos);
  }
  // The shell services in the frame.

  void aDoubleClickedLineOpensItsFileAtTheLine() {
    TempFolder dir;
    std::string src = dir.Write("src.c", "one\ntwo\nthree\nfour\n");
    Ide ide(profile, project, debug, prompt);
    COutputBar* out = ide.frame()->OutputBar();
    COutputList* build = out->List(0);
    // Text, file and line are passed separately: a double click uses the stored path and line and
    // need not read them out of the text.
    out->Window().AddLine(0, "src.c:3:x", src, 3);
    out->Window().AddLine(0, "a.hex:1:x", dir.Write("a.hex", ":00000001FF\n"), 1);
    out->SelectTab(0);
    QApplication::processEvents();
    // Sends the press and release that come before the double click in real use. The row has to be
    // in sight, as a click outside the viewport would hit nothing and the test would pass for the
    // wrong reason.
    auto doubleClick = [&](COutputList* list, int row) {
      QRect r = list->visualRect(list->model()->index(row, 0));
      QVERIFY(list->viewport()->rect().contains(r.center()));
      QTest::mousePress(list->viewport(), Qt::LeftButton, {}, r.center());
      QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, r.center());
      QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
      QApplication::processEvents();
    };
    doubleClick(build, 1);  // the HEX file is not opened
    QVERIFY(ide.app->DocManager().AllDocuments().empty());
    doubleClick(build, 0);
    CDocument* doc = ide.frame()->ActiveDocument();
    QVERIFY(doc);
    QCOMPARE(doc->GetPathName(), src);
    auto* view = CChildFrame::ActiveViewOf(ide.frame()->MdiArea()->activeSubWindow()->widget());
    QVERIFY(view);
    QCOMPARE(view->GetCursorPos().y, 2);
    // A "Debug" line opens the file and does not move.
    view->SetCursorPos({0, 0});
    out->Window().AddLine(1, "src.c:4:x", src, 4);
    out->SelectTab(1);
    QApplication::processEvents();
    doubleClick(out->List(1), 0);
    QCOMPARE(view->GetCursorPos().y, 0);
    // The document's folder is watched while it is open.
    QCOMPARE(ide.frame()->FileWatcher()->Folders().size(), size_t(1));
    doc->GetDocTemplate()->CloseDocument(doc);
    // Closing the last document of a folder ends its watch, so the list of folders cannot grow
    // through a long session.
    QVERIFY(ide.frame()->FileWatcher()->Folders().empty());
  }

  void anOutsideChangeReloadsAnOpenDocumentAndEscapeCancelsASearch() {
    TempFolder dir;
    std::string src = dir.Write("w.c", "before\n");
    Ide ide(profile, project, debug, prompt);
    ide.app->GetOptions()->m_bAutoReload = 1;
    auto* doc = dynamic_cast<CSampleDoc*>(ide.app->OpenDocumentFile(src));
    QVERIFY(doc);
    CFileWatcher* watcher = ide.frame()->FileWatcher();
    // The file is changed only after the watcher has taken it in; a change made earlier could be
    // mistaken for the file's first state.
    QTRY_COMPARE(watcher->WatchedCount(), size_t(1));
    dir.Write("w.c", "after\n");
    QTRY_COMPARE(doc->Text(), std::string("after\n"));
    // The reload brings the document to the file's content, so there is nothing left to save.
    QVERIFY(!doc->IsModified());
    // Escape in the search's tab cancels it; the tab says so.
    for (int i = 0; i < 3000; ++i) dir.Write("s" + std::to_string(i) + ".c", "hit\n");
    COutputList* list = ide.frame()->OutputBar()->List(2);
    // Three thousand files keep the search busy long enough for the Escape to find it still
    // running.
    ide.frame()->FindInFiles({"hit", {"*.c"}, dir.Path(), 0, false});
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Escape);
    QVERIFY(!ide.frame()->FindRunner()->IsRunning());
    // Lines reach the list in batches; the flush brings in what is still waiting, so that the last
    // line is really the last.
    ide.frame()->OutputBar()->Window().Flush();
    std::string last = ide.frame()->OutputBar()->Lines(2).Lines().back().text;
    QCOMPARE(last, std::string("Search cancelled."));
    // A whole search shows its progress in the status bar until its end.
    QStringList shown;
    connect(ide.frame()->statusBar(), &QStatusBar::messageChanged, this, [&](const QString& m) { shown << m; });
    ide.frame()->FindInFiles({"hit", {"*.c"}, dir.Path(), 0, false});
    QVERIFY(ide.frame()->FindRunner()->Wait(60000));
    // The end puts back the idle text.
    QTRY_VERIFY2(!shown.isEmpty() && !shown.last().startsWith("Find in Files"), qPrintable(shown.join("|")));
    QVERIFY2(shown.contains("Find in Files: collecting files (0 so far) ..."), qPrintable(shown.join("|")));
    // The 3000 files written above and w.c make 3001.
    QVERIFY2(shown.contains("Find in Files: 0 of 3001 files searched ..."), qPrintable(shown.join("|")));
    QVERIFY(!ide.frame()->statusBar()->currentMessage().startsWith("Find in Files"));
  }

  void theBuildListTakesABatchAsOneInsertionAndDropsItsOldestInABlock() {
    Ide ide(profile, project, debug, prompt);
    COutputBar* out = ide.frame()->OutputBar();
    COutputList* list = out->List(0);
    QAbstractItemModel* model = list->model();
    // The model's notifications are checked against what it answers.
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    int insertions = 0, removals = 0;
    connect(model, &QAbstractItemModel::rowsInserted, [&] { ++insertions; });
    connect(model, &QAbstractItemModel::rowsRemoved, [&] { ++removals; });
    // Three lines in one call must give one insertion. Adding them one by one would make the view
    // lay itself out again for each line of a long build.
    out->Window().AddLines(0, UserToolOutputLines({"one", "t.c:2: two", "three"}));
    QCOMPARE(insertions, 1);
    QCOMPARE(model->rowCount(), 3);
    // The blank after "t.c:2:" is taken out when the tool's output is turned into lines.
    QCOMPARE(model->index(1, 0).data().toString(), QString("t.c:2:two"));
    // Together with the three lines already there this fills the list exactly to its limit, where
    // nothing may be dropped yet.
    std::vector<OutputLine> fill(kMaxOutputLines - 3, OutputLine{"fill", {}, 0});
    out->Window().AddLines(0, std::move(fill));
    QCOMPARE(model->rowCount(), int(kMaxOutputLines));
    QCOMPARE(removals, 0);
    out->Window().AddLines(0, {{"a", {}, 0}, {"b", {}, 0}});
    // Two lines over the limit remove the oldest ones in one go and leave the limit less one
    // block. There is then room for many more lines before the next removal, so a full list does
    // not drop a row for each new one.
    QCOMPARE(removals, 1);
    QCOMPARE(model->rowCount(), int(kMaxOutputLines - kOutputDropBlock));
    const QModelIndex last = model->index(model->rowCount() - 1, 0);
    QCOMPARE(last.data().toString(), QString("b"));
    // The view follows: the last row is shown where a double click finds it.
    out->SelectTab(0);
    list->scrollToBottom();
    QApplication::processEvents();
    QVERIFY(list->viewport()->rect().contains(list->visualRect(last).center()));
    QCOMPARE(list->indexAt(list->visualRect(last).center()), last);
    out->Window().ClearTab(0);
    QCOMPARE(model->rowCount(), 0);
  }

  // A list at its end follows its newest line, so a build's last lines
  // are in sight; a list scrolled back stays where the reader put it.
  void aListAtItsEndFollowsItsNewestLine() {
    Ide ide(profile, project, debug, prompt);
    ide.frame()->show();
    QVERIFY(QTest::qWaitForWindowExposed(ide.frame()));
    COutputBar* out = ide.frame()->OutputBar();
    out->SelectTab(0);
    COutputList* list = out->List(0);
    QAbstractItemModel* model = list->model();
    // Handles the events first, because the list scrolls and lays out its rows while doing so, and
    // then asks whether the centre of the last row is in sight.
    auto lastShown = [&] {
      QApplication::processEvents();
      const QModelIndex last = model->index(model->rowCount() - 1, 0);
      return list->viewport()->rect().contains(list->visualRect(last).center());
    };
    auto lines = [](const char* word, int count) {
      std::vector<OutputLine> batch;
      for (int i = 0; i < count; ++i) batch.push_back({word + std::to_string(i), {}, 0});
      return batch;
    };
    out->Window().AddLines(0, lines("first", 200));
    QVERIFY(lastShown());
    // Lines that come singly take another way than a batch, and wait until a flush shows them, so
    // the following is tested for both.
    for (int i = 0; i < 50; ++i) out->AddText(0, "one at a time " + std::to_string(i));
    out->Window().Flush();
    QVERIFY(lastShown());
    list->scrollToTop();
    QApplication::processEvents();
    out->Window().AddLines(0, lines("more", 100));
    QVERIFY(!lastShown());
    // Not only is the newest line out of sight, the list has not moved at all: a small shift would
    // already disturb someone reading.
    QCOMPARE(list->verticalScrollBar()->value(), 0);
    QCOMPARE(list->indexAt(QPoint(2, 2)).row(), 0);
    // Going back to the end is enough to follow again; nothing else has to be switched on.
    list->scrollToBottom();
    out->Window().AddLines(0, lines("again", 10));
    QVERIFY(lastShown());
  }

  // The message pane says "Ready" whenever nothing else is said: after a
  // menu entry's status tip and after a worker's status text.
  void theMessagePaneComesBackToReady() {
    Ide ide(profile, project, debug, prompt);
    QStatusBar* bar = ide.frame()->statusBar();
    QCOMPARE(bar->currentMessage(), QString("Ready"));
    QStatusTipEvent tip("Builds the target");
    QApplication::sendEvent(ide.frame(), &tip);
    QCOMPARE(bar->currentMessage(), QString("Builds the target"));
    // An empty tip is what Qt sends when the pointer leaves a menu entry. On its own it would
    // leave the pane blank.
    QStatusTipEvent none(QString{});
    QApplication::sendEvent(ide.frame(), &none);
    QCOMPARE(bar->currentMessage(), QString("Ready"));
    bar->showMessage("Stopping...");
    bar->clearMessage();
    QCOMPARE(bar->currentMessage(), QString("Ready"));
  }

  void theListsMenuCopiesSavesAndClears() {
    TempFolder dir;
    Ide ide(profile, project, debug, prompt);
    COutputBar* out = ide.frame()->OutputBar();
    COutputList* list = out->List(0);
    QCOMPARE(list->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    ide.frame()->activateWindow();
    list->setFocus();
    QApplication::processEvents();
    // With nothing in the list the four commands have nothing to work on and must be disabled,
    // although the list has the focus.
    for (uint32_t id : {ID_OUTPUT_CLEAR_LINES, ID_OUTPUT_COPY_LINE, ID_OUTPUT_COPY_ALL, ID_OUTPUT_SAVE})
      QVERIFY(!ide.frame()->CommandState(id).enabled);
    out->Window().AddLine(0, "first");
    out->Window().AddLine(0, std::string(20000, 'w'));
    QCOMPARE(list->horizontalScrollBar()->isVisible(), false);
    QVERIFY(ide.frame()->ExecuteCommand(ID_OUTPUT_COPY_ALL));
    // The copied text ends its lines with CR and LF. The line of 20000 characters comes out as its
    // first 8192 and "...", so the limit is on what a line keeps and not on the number of lines.
    QCOMPARE(QApplication::clipboard()->text(),
             QString("first\r\n") + QString(8192, 'w') + "...\r\n");
    list->setCurrentIndex(list->model()->index(0, 0));
    QVERIFY(ide.frame()->ExecuteCommand(ID_OUTPUT_COPY_LINE));
    QCOMPARE(QApplication::clipboard()->text(), QString("first\r\n"));
    // Save to... a file that cannot be made: the message, nothing written.
    std::string bad = dir.File("missing/out.txt");
    // This hook takes the place of the file dialog, so the command runs without a window to
    // answer. The folder "missing" does not exist, so the file cannot be made.
    list->chooseSavePath = [&] { return std::optional<std::string>(bad); };
    prompt.Clear();
    QVERIFY(ide.frame()->ExecuteCommand(ID_OUTPUT_SAVE));
    QCOMPARE(prompt.Records().size(), size_t(1));
    QCOMPARE(prompt.Records()[0].request.text, "Couldn't open file: " + bad);
    std::string good = dir.File("out.txt");
    list->chooseSavePath = [&] { return std::optional<std::string>(good); };
    QVERIFY(ide.frame()->ExecuteCommand(ID_OUTPUT_SAVE));
    // "first" with its CR and LF is 7 bytes; the long line after it is not compared.
    QCOMPARE(TempFolder::Read(good).substr(0, 7), std::string("first\r\n"));
    QVERIFY(ide.frame()->ExecuteCommand(ID_OUTPUT_CLEAR_LINES));
    QVERIFY(out->Lines(0).Lines().empty());
    // The right button shows menu 4134.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), list->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(list->viewport(), &menu);
    QCOMPARE(ide.frame()->LastContextMenu(), uint32_t(4134));
    // The menu would otherwise stay open and take the input of whatever comes next.
    for (QMenu* m : ide.frame()->findChildren<QMenu*>()) if (m->isVisible()) m->close();
  }

  void deletingTheBuildsTwinsStopsTheFrameWatcher() {
    TempFolder dir;
    std::string src = dir.Write("t.c", "x\n");
    Ide ide(profile, project, debug, prompt);
    QVERIFY(ide.app->OpenDocumentFile(src));
    CFileWatcher* watcher = ide.frame()->FileWatcher();
    // The watcher is started by the open document, on a thread of its own, so the test waits for
    // it before it looks at the stop.
    QTRY_VERIFY(watcher->IsRunning());
    QVERIFY(ide.app->DeleteTempCopies());
    QVERIFY(!watcher->IsRunning());
  }

  void aRunningBuildRefusesClosingAndStopBuildEndsIt() {
    // The task holds the global lock while it waits on its token, for 30 seconds at most. A stop
    // has to wake it through the token, and the lock being free at the end shows that the worker
    // has really left.
    struct Waiting : CBackgroundTask {
      int Action1() override { return -1; }
      int Action3() override {
        std::lock_guard<std::mutex> hold(GlobalLock());
        return Token().WaitFor(std::chrono::seconds(30)) ? 30 : 3;
      }
    };
    // Registered before the start so that the frame's build thread finds its task, and taken out
    // again at the end, because the registration outlives this test.
    RegisterTaskFactory(TaskKind::Build, [] { return static_cast<CBackgroundTask*>(new Waiting); });
    Ide ide(profile, project, debug, prompt);
    CBuildThread& build = ide.frame()->BuildThread();
    QVERIFY(build.GetTask());
    int ends = 0;
    QVERIFY(build.StartClean([&] { ++ends; }));
    // A second start while one is running is refused, and its callback is never called: the count
    // of ends is 1 in the end, not 2.
    QVERIFY(!build.StartBuild([&] { ++ends; }));
    prompt.Clear();
    QVERIFY(!ide.frame()->close());
    QCOMPARE(prompt.Records().back().request.text, std::string("Can't close while compiling!"));
    ide.frame()->UpdateAllCommands();
    QVERIFY(ide.frame()->CommandState(ID_BUILD_STOP).enabled);
    QVERIFY(ide.frame()->ExecuteCommand(ID_BUILD_STOP));
    QVERIFY(!build.IsRunning());
    QCOMPARE(ends, 1);
    // A stopped run reports -1, whatever the task itself would have returned.
    QCOMPARE(build.LastResult(), -1);
    QVERIFY(GlobalLock().try_lock());
    GlobalLock().unlock();
    RegisterTaskFactory(TaskKind::Build, nullptr);
  }

  void stopWaitsForAnUncutCallWithTheEventLoopRunning() {
    // Unlike a task that waits on its token, this one sleeps for two seconds and cannot be woken,
    // so Stop has to wait the call out. It must do so without freezing the window.
    struct Uncut : CBackgroundTask {
      int Action1() override { return -1; }
      int Action2() override {
        std::lock_guard<std::mutex> hold(GlobalLock());
        std::this_thread::sleep_for(std::chrono::seconds(2));
        return 2;
      }
    };
    RegisterTaskFactory(TaskKind::Build, [] { return static_cast<CBackgroundTask*>(new Uncut); });
    Ide ide(profile, project, debug, prompt);
    CBuildThread& build = ide.frame()->BuildThread();
    QVERIFY(build.GetTask());
    int ends = 0;
    QVERIFY(build.StartBuild([&] { ++ends; }));
    int ticks = 0;
    QString status;
    // A second Stop while the first waits: the command is disabled, and
    // run all the same it does nothing.
    bool stopEnabledWhileStopping = true;
    QTimer timer;
    connect(&timer, &QTimer::timeout, [&] {
      ++ticks;
      if (status.isEmpty()) status = ide.frame()->statusBar()->currentMessage();
      // By the fifth tick the first Stop is already waiting. The state is stored and checked
      // afterwards, outside the timer's function.
      if (ticks == 5) {
        ide.frame()->UpdateAllCommands();
        stopEnabledWhileStopping = ide.frame()->CommandState(ID_BUILD_STOP).enabled;
        ide.frame()->ExecuteCommand(ID_BUILD_STOP);
      }
    });
    timer.start(10);
    // Returns only when the worker is done, handling events meanwhile, which is why the timer can
    // tick at all. Two seconds at 10 milliseconds give up to 200 ticks; asking for more than 50
    // leaves room for a slow machine.
    QVERIFY(build.Stop());
    timer.stop();
    QVERIFY(!stopEnabledWhileStopping);
    QVERIFY2(ticks > 50, qPrintable(QString::number(ticks)));  // the window kept answering
    QCOMPARE(status, QString("Stopping..."));
    QCOMPARE(ends, 1);
    QCOMPARE(build.LastResult(), -1);
    QVERIFY(GlobalLock().try_lock());
    GlobalLock().unlock();
    // Lets a late notice from the worker arrive, so that a second call of the callback would be
    // seen.
    QApplication::processEvents();
    QCOMPARE(ends, 1);  // the worker's own end adds nothing
    RegisterTaskFactory(TaskKind::Build, nullptr);
  }

  void findInFilesRunsFromItsDialogUnlessTheSaveQuestionIsCancelled() {
    TempFolder dir;
    dir.Write("a.c", "int cnt;\nint count;\n");
    std::string edited = dir.Write("edited.c", "x\n");
    Ide ide(profile, project, debug, prompt);
    // The dialog blocks the command that opens it, so filling it in is queued first and happens
    // inside the dialog's event loop. The click on Find closes it and lets the command return.
    auto runDialog = [&](const std::string& what) {
      QTimer::singleShot(0, [&, what] {
        QDialog* dlg = ide.frame()->FindInFilesDialog();
        QVERIFY(dlg);
        auto* find = dlg->findChild<QPushButton*>("1");
        // The find box offers the regular-expression patterns.
        QVERIFY(qobject_cast<CRegExpComboBox*>(dlg->findChild<QComboBox*>("2022")));
        dlg->findChild<QComboBox*>("2022")->setEditText("");
        QVERIFY(!find->isEnabled());  // Find needs a text and a folder
        dlg->findChild<QComboBox*>("2022")->setEditText(QString::fromStdString(what));
        dlg->findChild<QComboBox*>("2029")->setEditText(QString::fromStdString(dir.Path()));
        dlg->findChild<QComboBox*>("2023")->setEditText("*.c");
        QVERIFY(find->isEnabled());
        QVERIFY(dlg->findChild<QPushButton*>("2003")->isHidden());
        find->click();
      });
      QVERIFY(ide.frame()->ExecuteCommand(ID_FIND_IN_FILES));
    };
    // A modified document, and Cancel in the save question: no search.
    CDocument* doc = ide.app->OpenDocumentFile(edited);
    QVERIFY(doc);
    // Set by hand: the text is unchanged, but the flag alone makes the question come.
    doc->SetModifiedFlag(true);
    ide.app->GetOptions()->m_bPromptBeforeSave = 1;
    prompt.Clear();
    prompt.QueueAnswer(PromptAnswer::Cancel);
    runDialog("cnt");
    QVERIFY(!ide.frame()->FindRunner()->IsRunning());
    // The cancel ends the command before anything is written to the results tab, not even a
    // heading.
    QVERIFY(ide.frame()->OutputBar()->Lines(2).Lines().empty());
    doc->SetModifiedFlag(false);
    runDialog("cnt");
    QVERIFY(ide.frame()->FindRunner()->Wait(10000));
    ide.frame()->OutputBar()->Window().Flush();
    const auto& lines = ide.frame()->OutputBar()->Lines(2).Lines();
    // One line before the results, one match and the summary. "int count;" does not contain "cnt",
    // and neither does edited.c, so a single match is right.
    QCOMPARE(lines.size(), size_t(3));
    QCOMPARE(lines[1].text, dir.File("a.c") + "(1):    int cnt;");
    QCOMPARE(lines[2].text, std::string("1 occurrence(s) have been found."));
    QCOMPARE(ide.frame()->OutputBar()->CurrentTab(), 2);
    QCOMPARE(profile.GetProfileInt("FindInFiles", "LookSubfolders", -1), 1);
  }

  // A build's warning box and class view reload are posted to the
  // user-interface thread; when the frame (and its output) closes before
  // they run, they are dropped instead of reaching the closed frame.
  void buildWorkPostedBeforeTheOutputWentIsDropped() {
    // The first round runs the posted work with the output still alive, to show that it does
    // something; the second destroys the output first, to show that it then does nothing.
    for (bool closeFirst : {false, true}) {
      CQueueUiThread ui;
      CScriptedPrompt prompt;
      prompt.QueueAnswer(PromptAnswer::Ok);
      int reloads = 0;
      auto output = std::make_unique<CBuildMessageOutput>(ui, prompt, [&] { ++reloads; });
      output->Show({BuildMessage::Make(BuildMessage::Form::Warning, "Tool folders changed"),
                    BuildMessage::Make(BuildMessage::Form::ReloadBrowse)});
      if (closeFirst) output.reset();
      // Both calls are still in the queue and are run in either round. Dropping the work means
      // that each call notices the output is gone, not that it is taken out of the queue.
      QCOMPARE(ui.RunPending(), 2);
      QCOMPARE(reloads, closeFirst ? 0 : 1);
      // This is the prompt declared in the loop, which hides the member of the same name, so each
      // round starts with no records.
      QCOMPARE(prompt.Records().size(), size_t{closeFirst ? 0u : 1u});
    }
  }
};

}  // namespace ide

// Makes the QApplication that the widgets need and runs the test slots. The moc file has to be
// included after it because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(ide::FrameTest)
#include "frame_test.moc"
