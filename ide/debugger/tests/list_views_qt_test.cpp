// The Qt list controls over the plain rows, offscreen: the header's last
// section, the divider double-click, the scroll bar, the Delete key, text
// drops, the double-click change, the register list's fold clicks and keys.
#include <QDrag>
#include <QHeaderView>
#include <QMimeData>
#include <QScrollBar>
#include <QtTest>

#include "ide/debugger/qt/DebugBars.h"
#include "ide/debugger/tests/ListFakes.h"
#include "ide/debugger/tests/QtSession.h"
#include "ide/shell/qt/SettingsProfile.h"

using namespace ide;

// QtTest runs the private slots in the order they are declared, on one shared session. Memory
// writes and the program position therefore carry over from one test to the next, and a new test
// placed in between can change what later ones see.
class ListViewsTest : public QObject {
  Q_OBJECT
 private slots:
  // A failure here makes QtTest skip the remaining slots, so they can count on a loaded program.
  void initTestCase() { QVERIFY(session.Start(PulseProgram())); }

  void watchListHeaderAndScrolling() {
    CWatchBarWidget bar(host);
    bar.resize(400, 200);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    bar.AddWatch("level");
    // A name far too wide for a bar of 400 pixels: it must not bring up a horizontal scroll bar,
    // and it would widen the column if the divider double-click below sized it to its contents.
    bar.AddWatch(std::string(200, 'x'));
    CWatchListView& view = bar.View(0);
    QHeaderView* header = view.header();
    QVERIFY(header->stretchLastSection());
    QCOMPARE(header->sectionResizeMode(1), QHeaderView::Fixed);
    QCOMPARE(header->sectionResizeMode(0), QHeaderView::Interactive);
    QCOMPARE(view.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // The last section reaches the right edge.
    QCOMPARE(header->sectionPosition(1) + header->sectionSize(1), view.viewport()->width());
    // A double-click on the divider sizes nothing.
    const int before = header->sectionSize(0);
    // The x position equals the width of section 0, which puts the click on the divider between
    // the two columns. A tree view normally answers this by fitting the column to its contents.
    QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, QPoint(before, 5));
    QCOMPARE(header->sectionSize(0), before);
  }

  void deleteKeyOnlyInWatchLists() {
    CWatchBarWidget watch(host);
    watch.AddWatch("level");
    watch.AddWatch("slot");
    CWatchListView& view = watch.View(0);
    view.setCurrentIndex(view.model()->index(0, 0));
    // Other keys, a letter and a cursor key, must leave both rows in place.
    QTest::keyClick(&view, Qt::Key_A);
    QTest::keyClick(&view, Qt::Key_Down);
    QCOMPARE(view.model()->rowCount(), 2);
    view.setCurrentIndex(view.model()->index(0, 0));
    QTest::keyClick(&view, Qt::Key_Delete);
    QCOMPARE(view.model()->rowCount(), 1);
    QCOMPARE(view.model()->index(0, 0).data().toString(), QString("slot"));

    CStackBarWidget stack(host);
    // The stack list needs a stopped program to have rows; the check for rows > 0 below keeps the
    // final comparison from passing on an empty list.
    QVERIFY(session.RunToLine("pulse", 17));
    stack.Refresh();
    // The stack bar uses the same view class as the watch bar, so whether Delete works depends on
    // the list behind the view, not on the widget's type.
    auto* list = qobject_cast<CWatchListView*>(stack.widget(0));
    QVERIFY(list != nullptr);
    const int rows = list->model()->rowCount();
    QVERIFY(rows > 0);
    list->setCurrentIndex(list->model()->index(0, 0));
    QTest::keyClick(list, Qt::Key_Delete);
    QCOMPARE(list->model()->rowCount(), rows);
  }

  void textDropsOntoWatchListsOnly() {
    CWatchBarWidget watch(host);
    CWatchListView& view = watch.View(0);
    // Plays a drop as Qt delivers it: the drop event follows only if the enter event was accepted.
    // The result is true when both were accepted. The events go to the viewport, where item views
    // receive them.
    auto drop = [&](QWidget* target, const QString& text) {
      QMimeData data;
      data.setText(text);
      QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(target, &enter);
      if (!enter.isAccepted()) return false;
      QDropEvent dropped(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(target, &dropped);
      return dropped.isAccepted();
    };
    QVERIFY(drop(view.viewport(), "history[3]"));
    QCOMPARE(view.model()->rowCount(), 1);
    QCOMPARE(view.model()->index(0, 1).data().toString(), QString("0x0"));
    // The longest text accepted is 254 characters; 255 and an empty text are refused. The row
    // count of 2 below shows that the refused drops added nothing.
    QVERIFY(drop(view.viewport(), QString(254, 'a')));
    QVERIFY(!drop(view.viewport(), QString(255, 'a')));
    QVERIFY(!drop(view.viewport(), QString()));
    QCOMPARE(view.model()->rowCount(), 2);
    CVariablesBarWidget variables(host);
    auto* global = qobject_cast<CWatchListView*>(variables.widget(0));
    QVERIFY(!drop(global->viewport(), "level"));
  }

  void doubleClickChangesAValue() {
    CWatchBarWidget watch(host);
    watch.AddWatch("level");
    watch.resize(300, 200);
    watch.show();
    QVERIFY(QTest::qWaitForWindowExposed(&watch));
    CWatchListView& view = watch.View(0);
    entry.answer = "0x33";
    // The entry object is shared by the tests, so presets left by an earlier one would spoil the
    // count below.
    entry.presets.clear();
    const QRect row = view.visualRect(view.model()->index(0, 1));
    // The item view compares a double-click with the index pressed before it, so a plain click on
    // the same cell comes first.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, row.center());
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, row.center());
    QCOMPARE(entry.presets.size(), std::size_t{1});
    QCOMPARE(view.model()->index(0, 1).data().toString(), QString("0x33"));
    unsigned char level = 0;
    // Reads `level` at its xdata address 9 straight from the session, proving that the value
    // reached the memory and not just the cell's text.
    session.debug.ReadBlock(LOC_XDATA, 9, 1, &level, -1);
    QCOMPARE(level, 0x33);
  }

  void registerListFolds() {
    CRegisterList list;
    CRegisterListView view(list, host);
    view.resize(300, 400);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.Fill();
    QCOMPARE(view.model()->rowCount(), 15);
    const QModelIndex psw = view.model()->index(14, 0);
    QCOMPARE(psw.data().toString(), QString("PSW"));
    const QRect rect = view.visualRect(psw);
    // Eight pixels from the row's left edge lies the fold sign. Opening PSW adds 7 rows to the 15,
    // hence 22.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 8, rect.center().y()));
    QCOMPARE(view.model()->rowCount(), 22);
    view.setCurrentIndex(view.model()->index(14, 0));
    QTest::keyClick(&view, Qt::Key_Minus, Qt::KeypadModifier);
    QCOMPARE(view.model()->rowCount(), 15);
    // Row 0 is the root: folding it leaves one row, and the asterisk then opens the whole tree,
    // PSW included, so the count is 22 and not 15.
    view.setCurrentIndex(view.model()->index(0, 0));
    QTest::keyClick(&view, Qt::Key_Left);
    QCOMPARE(view.model()->rowCount(), 1);
    QTest::keyClick(&view, Qt::Key_Asterisk);
    QCOMPARE(view.model()->rowCount(), 22);

    // Unfolded, no name, address or value is cut to "...": not the folded
    // flags (RS1, RS0) under their indent, not the root row, not after a
    // larger font; the columns are never narrower than the list's 80, 45,
    // 45. In a list too narrow for them all, the address column gives way
    // first and the values stay in sight.
    view.resize(300, 600);
    // Size 0 stands for the view's own font. The 16 point font of the second pass stays set for
    // the narrow-list checks after the loop.
    for (int pointSize : {0, 16}) {
      if (pointSize != 0) {
        QFont larger = view.font();
        larger.setPointSize(pointSize);
        view.setFont(larger);
      }
      const int minimum[] = {80, 45, 45};
      for (int column = 0; column < 3; ++column) {
        QVERIFY(view.columnWidth(column) >= minimum[column]);
        for (int row = 0; row < view.model()->rowCount(); ++row) {
          const QModelIndex cell = view.model()->index(row, column);
          QVERIFY2(view.sizeHintForIndex(cell).width() <= view.columnWidth(column),
                   qPrintable(cell.data().toString() + " at size " + QString::number(pointSize)));
        }
      }
    }
    view.resize(200, 600);
    // Lets the pending events run, so the columns are laid out for the new width before they are
    // measured.
    QTest::qWait(0);
    QCOMPARE(view.columnWidth(1), 45);
    const int valueEnd = view.columnViewportPosition(2) + view.columnWidth(2);
    QVERIFY(view.columnViewportPosition(2) >= 0);
    // The values may pass the right edge only when the name column is already down to its minimum
    // of 80 and has nothing left to give.
    QVERIFY(valueEnd <= view.viewport()->width() || view.columnWidth(0) == 80);
  }

  // Scrolling up past the first shown record brings older records in.
  void traceScrollsByRecords() {
    CTraceBarWidget bar(host);
    bar.resize(500, 200);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    StopInfo step;
    // Sixty steps record more than a bar of 200 pixels can show, so older records exist above the
    // first row.
    for (int i = 0; i < 60; ++i) QVERIFY(session.run.StepInstruction(step) == EC_OK);
    bar.Refresh();
    const QString firstFrame = bar.View().model()->index(0, 0).data().toString();
    bar.View().scrollToTop();
    // The view already stands at its top, so the step has to fetch a record: a first row numbered
    // 40 would become 39.
    bar.Scroll(QAbstractSlider::SliderSingleStepSub);
    QCOMPARE(bar.View().model()->index(0, 0).data().toString(), QString::number(firstFrame.toInt() - 1));
    QCOMPARE(bar.View().objectName(), QString("12019"));
  }

  // The bars' keys as QSettings writes them, against a file checked by
  // hand: watch expressions "Watch%i%i" (list, row), "Place" as 44 bytes,
  // the common keys with their defaults.
  void theBarKeysAreTheGoldenFile() {
    QTemporaryDir folder;
    const QString path = folder.filePath("bars.ini");
    {
      CSettingsProfile profile(path);
      CWatchBar watch;
      // AddWatch fills the list of the active tab, so three rows go to list 1 and one to list 3,
      // where the reload below looks for them.
      watch.SetActiveTab(1);
      for (const char* w : {"level", "history[2]", "*(unsigned int xdata *)&level"}) watch.AddWatch(w);
      watch.SetActiveTab(3);
      watch.AddWatch("ACC.3");
      watch.keys.style = 0x2a00f;
      watch.SaveState(profile);
      CVariablesBar variables;
      variables.placement = {0, 1, -1, -1, -1, -1, 10, 600, 410, 800};
      variables.SaveState(profile);
      CStackBar stack;
      stack.SaveState(profile);
      CTraceBar trace;
      trace.SaveState(profile);
      CTargetCategoryBar timers(2, "&Timers");
      timers.SaveState(profile);
      // QSettings may delay its writes; without this the file read next could be incomplete.
      profile.Sync();
    }
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray text = written.readAll();
    // Set to a path, this variable makes the test also write the produced text there, to renew the
    // golden file. The comparison below still runs.
    if (qEnvironmentVariableIsSet("WRITE_GOLDEN")) {
      QFile out(qEnvironmentVariable("WRITE_GOLDEN"));
      QVERIFY(out.open(QIODevice::WriteOnly));
      out.write(text);
    }
    QFile golden(QString(NORVANE_SOURCE_DIR) + "/ide/debugger/tests/golden/list-bars.ini");
    QVERIFY(golden.open(QIODevice::ReadOnly));
    QCOMPARE(text, golden.readAll());

    // Read back: the same rows, placement and keys.
    CSettingsProfile profile(path);
    // New objects, so whatever they show can come only from the file.
    CWatchBar watch;
    watch.LoadState(profile);
    QCOMPARE(watch.List(1).RowCount(), 3);
    QCOMPARE(watch.List(1).CellText(2, 0), std::string("*(unsigned int xdata *)&level"));
    QCOMPARE(watch.List(3).CellText(0, 0), std::string("ACC.3"));
    QCOMPARE(watch.keys.style.value_or(0), 0x2a00fu);
    CVariablesBar variables;
    variables.LoadState(profile);
    QVERIFY(variables.placementRead);
    QCOMPARE(variables.placement[9], 800);
  }

 private:
  QtSession session;
  ScriptedEntry entry;
  // Declared after `session` and `entry`, which it refers to, so it is destroyed before them.
  DebugWindowsHost host{[this] { return &session.debug; }, &entry, nullptr, {}, {}};
};

QTEST_MAIN(ListViewsTest)
#include "list_views_qt_test.moc"
