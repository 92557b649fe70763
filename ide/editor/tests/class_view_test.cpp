// The class view on the offscreen platform: its rows from browse files,
// Go to Definition, the double click, the context menu and its commands.
#include <QApplication>
#include <QtTest/QtTest>

#include <filesystem>
#include <fstream>

#include "ide/editor/ClassView.h"

namespace fs = std::filesystem;

namespace ide {

// Tests the class view through what it hands outside: every test builds a fresh view with
// MakeView, whose callbacks write into opened_ and whose questions land in prompt_, and then
// compares these records. The one test object serves every test function, so init must empty the
// records and rebuild the folder before each.
class ClassViewTest : public QObject {
  Q_OBJECT

  fs::path root_;
  // MakeView hands this to the view, so a message box becomes a record that a test can read.
  CScriptedPrompt prompt_;
  // The path and line of each open request, in the order they came.
  std::vector<std::pair<std::string, int>> opened_;

  // The stream is a temporary that closes at the end of its statement, so the text is on disk
  // before the path is returned.
  std::string Write(const std::string& relative, const std::string& text) {
    fs::create_directories((root_ / relative).parent_path());
    std::ofstream(root_ / relative) << text;
    return (root_ / relative).string();
  }

  // A view over one browse file: class Motor in Motor.cpp at line 3, with
  // a member function at line 12 and a data member at line 20.
  std::unique_ptr<CClassView> MakeView() {
    auto view = std::make_unique<CClassView>(prompt_, nullptr);
    // Read at each call, not copied, so the view sees the folder that init chose.
    view->projectFolder = [this] { return root_.string(); };
    view->openAtLine = [this](const std::string& path, int line) {
      opened_.emplace_back(path, line);
      return true;
    };
    // The locations name plain "Motor.cpp" while the browse file lies in obj/, so they must be
    // joined with projectFolder and not with the browse file's own folder.
    const std::string browse = Write(
        "obj/Motor_browse.xml",
        "<classes>\n<class><class_key>_3_5Motor</class_key><class_name>Motor</class_name>"
        "<class_type>class</class_type><class_location><class_location_file>Motor.cpp</class_location_file>"
        "<class_location_line>3</class_location_line></class_location><class_members>"
        "<function_member><function_proto>int Speed() const</function_proto><function_location>"
        "<function_location_file>Motor.cpp</function_location_file><function_location_line>12"
        "</function_location_line></function_location><function_protection>public</function_protection>"
        "</function_member><data_member><member_name>rpm</member_name><member_type>int rpm;</member_type>"
        "<member_location><member_location_file>Motor.cpp</member_location_file><member_location_line>20"
        "</member_location_line></member_location><member_protection>private</member_protection>"
        "<member_static>no</member_static></data_member></class_members></class>\n</classes>\n");
    const std::vector<std::string> messages = view->LoadBrowseFiles({browse});
    // A load message does not fail the test here; the row checks that follow show what is missing.
    if (!messages.empty()) qWarning("%s", messages.front().c_str());
    view->resize(300, 200);
    // Member rows have a visible rectangle to click only while their class is expanded.
    view->expandAll();
    return view;
  }

 private slots:
  void init() {
    // The process id keeps two runs at the same time out of each other's folder.
    root_ = fs::temp_directory_path() / ("class-view-" + std::to_string(QCoreApplication::applicationPid()));
    fs::remove_all(root_);
    // Going to a definition needs the source file to exist, otherwise the view asks through
    // prompt_ instead.
    Write("Motor.cpp", "class Motor {};\n");
    prompt_.Clear();
    opened_.clear();
  }
  void cleanup() { fs::remove_all(root_); }

  void rowsShowTheClassesAndTheirMembers() {
    auto view = MakeView();
    QAbstractItemModel* model = view->model();
    QCOMPARE(model->rowCount(), 1);
    const QModelIndex motor = model->index(0, 0);
    QCOMPARE(motor.data().toString(), QString("Motor"));
    QCOMPARE(model->rowCount(motor), 2);
    QCOMPARE(model->index(0, 0, motor).data().toString(), QString("int Speed() const"));
    QCOMPARE(model->index(1, 0, motor).data().toString(), QString("rpm"));
    // The row shows the bare name "rpm", the tip its whole declaration.
    QCOMPARE(model->index(1, 0, motor).data(Qt::ToolTipRole).toString(), QString("int rpm;"));
    QVERIFY(!model->index(1, 0, motor).data(Qt::DecorationRole).isNull());
  }

  void goToDefinitionOpensTheFileAtTheItemsLine() {
    auto view = MakeView();
    const QModelIndex speed = view->model()->index(0, 0, view->model()->index(0, 0));
    view->setCurrentIndex(speed);
    QVERIFY(view->OnCmdMsg(ID_CLASSVIEW_GOTO_DEFINITION, CmdMsg::Command, nullptr));
    QCOMPARE(opened_.size(), size_t(1));
    QCOMPARE(opened_[0].first, (root_ / "Motor.cpp").string());
    QCOMPARE(opened_[0].second, 12);
    QVERIFY(prompt_.Records().empty());
  }

  void aMissingFileSaysTheInformationIsInvalid() {
    auto view = MakeView();
    // Deleted after loading, so the check for the file has to happen when the user goes there.
    fs::remove(root_ / "Motor.cpp");
    view->GoToDefinition(view->model()->index(0, 0));
    QVERIFY(opened_.empty());
    QCOMPARE(prompt_.Records().size(), size_t(1));
    QCOMPARE(prompt_.Records()[0].request.text,
             std::string("Class View Information is invalid: try to rebuild the project!!!"));
  }

  void aDoubleClickGoesToTheItemUnderTheMouseOnly() {
    auto view = MakeView();
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    const QModelIndex rpm = view->model()->index(1, 0, view->model()->index(0, 0));
    // The row's centre is in viewport coordinates, so the event goes to the viewport and not to
    // the view.
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(rpm).center());
    QCOMPARE(opened_.size(), size_t(1));
    QCOMPARE(opened_[0].second, 20);
    // Empty space below the rows: nothing is opened.
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, QPoint(150, 190));
    // Still the one request from the first double click.
    QCOMPARE(opened_.size(), size_t(1));
    QVERIFY(prompt_.Records().empty());
  }

  void theContextMenuAndItsCommands() {
    auto view = MakeView();
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    uint32_t shown = 0;
    view->onContextMenu = [&](uint32_t menu, QPoint) { shown = menu; };
    const QModelIndex motor = view->model()->index(0, 0);
    const QPoint at = view->visualRect(motor).center();
    // Sent by hand with both positions, the viewport's and the screen's, as a real right click
    // carries them.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &event);
    QCOMPARE(shown, IDR_CLASSVIEW_MENU);
    QCOMPARE(view->currentIndex(), motor);  // the right click selects
    struct Case {
      uint32_t id;
      bool enabled;
    } cases[] = {{ID_CLASSVIEW_GOTO_DEFINITION, true},
                 {ID_CLASSVIEW_ADD_MEMBER_FUNCTION, true},
                 {ID_CLASSVIEW_ADD_MEMBER_VARIABLE, true},
                 {ID_CLASSVIEW_PROPERTIES, true}};
    // As the frame's router asks a focused class view.
    CCommandRouter router([&] { return std::vector<ICommandTarget*>{view.get()}; });
    // The class row is still current from the right click, and the enabled states are those for a
    // class.
    for (const Case& c : cases) QCOMPARE(router.Update(c.id).enabled, c.enabled);
    // The two empty commands are handled and do nothing: no question, the
    // selection stays.
    const size_t asked = prompt_.Records().size();
    for (uint32_t id : {ID_CLASSVIEW_ADD_MEMBER_VARIABLE, ID_CLASSVIEW_PROPERTIES})
      QVERIFY(view->OnCmdMsg(id, CmdMsg::Command, nullptr));
    QCOMPARE(prompt_.Records().size(), asked);
    QCOMPARE(view->currentIndex(), motor);
    // This command does ask, so its question is the newest record.
    view->OnCmdMsg(ID_CLASSVIEW_ADD_MEMBER_FUNCTION, CmdMsg::Command, nullptr);
    QCOMPARE(prompt_.Records().back().request.text, std::string("Add member function..."));
  }
};

}  // namespace ide

// The test class is declared in a source file, so its moc output has to be included after it.
QTEST_MAIN(ide::ClassViewTest)
#include "class_view_test.moc"
