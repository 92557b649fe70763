// Screenshots of the debugger's list windows under a real X server
// (xvfb-run): watches with a struct, an array and errors, the variables,
// the registers with PSW open, the target bars, the stack and the trace
// with time stamps. Each picture is written to the folder of
// NORVANE_SCREENS_DIR (the build folder's debug-list-screens otherwise)
// and checked to show more than a blank area.
#include <QDir>
#include <QImage>
#include <QtTest>

#include "ide/debugger/qt/DebugBars.h"
#include "ide/debugger/tests/ListFakes.h"
#include "ide/debugger/tests/QtSession.h"
#include "libs/evaluate/tests/TypedProgram.h"

using namespace ide;

namespace {

QString ScreensDir() {
  QString dir = qEnvironmentVariable("NORVANE_SCREENS_DIR", QString(BUILD_DIR) + "/debug-list-screens");
  QDir().mkpath(dir);
  return dir;
}

// Saves the widget's picture; the count of distinct colours in it.
int Shoot(QWidget& widget, const QString& name) {
  widget.show();
  if (!QTest::qWaitForWindowExposed(&widget)) return 0;
  QTest::qWait(50);
  QImage image = widget.grab().toImage();
  image.save(ScreensDir() + "/" + name + ".png");
  QSet<QRgb> colours;
  for (int y = 0; y < image.height(); y += 2)
    for (int x = 0; x < image.width(); x += 2) colours.insert(image.pixel(x, y));
  return static_cast<int>(colours.size());
}

}  // namespace

class ListScreens : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    QVERIFY(pulse.Start(PulseProgram()));
    QVERIFY(pulse.RunToLine("pulse", 17));  // inside smooth: a local, a call, a stack
  }

  void variables() {
    CVariablesBarWidget bar(host);
    bar.resize(420, 200);
    bar.Refresh();
    QVERIFY(Shoot(bar, "variables-global") > 4);
    bar.setCurrentIndex(1);
    QVERIFY(Shoot(bar, "variables-local") > 4);
  }

  void registers() {
    CRegisterList list;
    CRegisterListView view(list, host);
    view.resize(300, 460);
    view.Fill();
    // PSW open.
    list.Select(14);
    list.OnKeyDown(VK_RIGHT);
    view.Reset();
    view.setCurrentIndex(view.model()->index(15, 0));
    QVERIFY(Shoot(view, "registers") > 4);
  }

  void targets() {
    CTargetBarWidget bar(host, {{1, "&Ports"}, {2, "&Timers"}, {3, "&Serial"}, {4, "&Interrupts"}, {6, "&CPU"}});
    bar.resize(360, 200);
    bar.setCurrentIndex(1);
    QVERIFY(Shoot(bar, "target") > 4);
    CTargetCategoryBarWidget timers(host, 2, "&Timers");
    timers.resize(300, 190);
    QVERIFY(Shoot(timers, "target-category") > 4);
  }

  void stack() {
    CStackBarWidget bar(host);
    bar.resize(420, 190);
    bar.UpdateFont();
    bar.Refresh();
    QVERIFY(Shoot(bar, "stack") > 4);
    bar.setCurrentIndex(1);
    QVERIFY(Shoot(bar, "stack-calls") > 4);
  }

  void trace() {
    CTraceBarWidget bar(host);
    bar.resize(620, 300);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    bar.OnCommand(ID_TRACE_ABSOLUTE_CYCLE);
    bar.Refresh();
    QVERIFY(bar.View().model()->rowCount() > 0);
    QVERIFY(Shoot(bar, "trace") > 4);
  }

  void watches() {
    // The typed program: struct, array and pointer watches, and errors. Its
    // session takes the loader's registration from the pulse session, so
    // this picture is the last.
    QtSession typed;
    QVERIFY(LoadProgram(typed.debug, WriteTypedProgram(typed.folder)) == EC_OK);
    const unsigned char bytes[] = {0x00, 0x01, 0x00, 0x02, 0x12, 0x34, 0x56, 0x78, 0xFF, 0xFD, 0x00, 0x04};
    typed.debug.WriteBlock(LOC_XDATA, 0x20, sizeof bytes, const_cast<unsigned char*>(bytes), -1);
    unsigned char pointer[] = {0x00, 0x24}, counts[] = {0x01, 0x23, 0x00, 0x04, 0x00, 0x05, 0xFF, 0xFE};
    typed.debug.WriteBlock(LOC_XDATA, 0x30, 2, pointer, -1);
    typed.debug.WriteBlock(LOC_XDATA, 0x40, 8, counts, -1);
    DebugWindowsHost host{[&] { return &typed.debug; }, &entry, nullptr, {}, {}};
    CWatchBarWidget bar(host);
    bar.resize(560, 230);
    for (const char* w : {"pts[1]", "pts", "counts", "pp->x", "counts[3]", "ratio", "nosuch", "pts[", "total * 2"})
      bar.AddWatch(w);
    QVERIFY(Shoot(bar, "watch") > 4);
  }

 private:
  QtSession pulse;
  ScriptedEntry entry;
  DebugWindowsHost host{[this] { return &pulse.debug; }, &entry, nullptr, {}, {}};
};

// No session bus under xvfb-run: Qt's attempt to reach one would leave
// libdbus's buffer behind (as wrenfield's screen tests also set).
int main(int argc, char** argv) {
  qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
  QApplication app(argc, argv);
  ListScreens test;
  return QTest::qExec(&test, argc, argv);
}
#include "list_screens_test.moc"
