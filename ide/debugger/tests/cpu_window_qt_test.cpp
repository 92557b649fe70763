// The CPU window's view and the memory bars over a simulator session of
// the pulse sample, stopped at main: keys, mouse and the context menu
// through QTest; the pictures go to CPU_WINDOW_SHOTS (when set) for a
// person to look at.
#include <QApplication>
#include <QClipboard>
#include <QMainWindow>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QtTest>

#include <cstdlib>
#include <map>

#include "debug/engine/tools/RunController.h"
#include "ide/debugger/qt/CpuView.h"

namespace ide {

namespace {

class Host : public IDebugWindowHost {
 public:
  TDebugClass* DebugObject() override { return debug; }
  void ShowDebugError(ERRORCODE error) override { errors.push_back(error); }
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  void RefreshBreakpointMarks() override { ++marks; }
  void AddWatch(const std::string& text) override { watches.push_back(text); }
  void GetWindowColors(int, int index, uint32_t& back, uint32_t& text) override {
    back = index == 3 ? 0xE0E0E0 : 0xFFFFFF;
    text = 0x000000;
  }
  bool EnterValue(const std::string&, unsigned long& value) override {
    value = 0x41;
    return true;
  }
  // The options' fonts by window category; none for a category not set.
  bool GetWindowFont(int category, LOGFONT& font) override {
    auto it = fonts.find(category);
    if (it == fonts.end()) return false;
    font = it->second;
    return true;
  }
  TDebugClass* debug = nullptr;
  std::map<int, LOGFONT> fonts;
  std::vector<ERRORCODE> errors;
  std::vector<std::string> messages, watches;
  int marks = 0;
};

}  // namespace

class CpuWindowTest : public QObject {
  Q_OBJECT

  std::string folder_;
  std::unique_ptr<TDebugClass> debug_;
  Host host_;
  CScriptedPrompt prompt_;

  void Shot(QWidget& widget, const char* name) {
    const QByteArray shots = qgetenv("CPU_WINDOW_SHOTS");
    if (shots.isEmpty()) return;
    QVERIFY(widget.grab().save(QString::fromUtf8(shots) + "/" + name + ".png"));
  }

 private slots:
  void initTestCase() {
    char folder[] = "/tmp/cpu-window-qt-XXXXXX";
    QVERIFY(mkdtemp(folder) != nullptr);
    folder_ = folder;
    debug_ = std::make_unique<TDebugClass>(DT_EMULATOR, folder_);
    TDebugClass& d = *debug_;
    *d.GetChip() = 5;
    d.SetEMUMode(EM_SIMULATOR);
    d.SetRefParam();
    d.Init();
    d.InitSimulator();
    d.SetGoMode(0);
    d.SetPCCounter(d.ResetPCCounter());
    d.PrepareLoad(0);
    QCOMPARE(d.CreateSourceLevelDebug(), EC_OK);
    const std::string sample = std::string(NORVANE_SOURCE_DIR) + "/samples/pulse/";
    std::vector<std::string> project{sample};
    QCOMPARE(d.SLDLoadProgram((sample + "pulse.omf").c_str(), nullptr, 0, project), EC_OK);
    QCOMPARE(d.SetStartupSkip(), EC_OK);
    RunController run(d);
    StopInfo stop;
    QCOMPARE(run.StartUp(stop), EC_OK);
    QCOMPARE(stop.pc, 0x00BDu);  // main
    // A breakpoint two lines further: pulse.c:24, "EA = 1".
    QCOMPARE(d.ToggleBP(0x00C4, 1), EC_OK);
    host_.debug = &d;
  }

  void cleanupTestCase() {
    debug_.reset();
    std::filesystem::remove_all(folder_);
  }

  void CpuWindowInMixedModeAtMain() {
    CCpuView view(host_, prompt_);
    view.resize(560, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.Core().OnGoto(0x00A0);
    view.Refresh();  // a page below the PC: the PC's page
    QCOMPARE(view.Core().TopAddress(), 0x00BDu);
    view.Core().OnOrigin();
    QVERIFY(view.Core().Container().IsFirstLineSLD());
    QCOMPARE(view.Core().GetLineFlags(1), kPcLineFlag);
    bool breakpointShown = false;
    for (int i = 0; i < static_cast<int>(view.Core().Container().LineCount()); ++i)
      breakpointShown = breakpointShown || view.Core().GetLineFlags(i) == kBreakpointFlag;
    QVERIFY(breakpointShown);
    view.viewport()->update();
    Shot(view, "cpu-mixed-main");

    // Keys: down and up by one line, a page down and back.
    const uint32_t top = view.Core().TopAddress();
    QTest::keyClick(&view, Qt::Key_Down);
    QCOMPARE(view.Core().TopAddress(), top);  // the source line scrolls away
    QVERIFY(!view.Core().Container().IsFirstLineSLD());
    QTest::keyClick(&view, Qt::Key_Up);
    QTest::keyClick(&view, Qt::Key_PageDown);
    QVERIFY(view.Core().TopAddress() > top);
    QCOMPARE(view.verticalScrollBar()->value(), static_cast<int>(view.Core().TopAddress()));
    QTest::keyClick(&view, Qt::Key_PageUp);
    QTest::keyClick(&view, Qt::Key_PageUp);
    QVERIFY(view.Core().TopAddress() < top);
    // A larger font of the options: fewer rows, and the container follows.
    const unsigned rows = view.ScreenLines();
    LOGFONT font;
    SetFaceName(font, "Courier New");
    font.lfHeight = -24;
    view.SetWindowFont(font);
    QVERIFY(view.ScreenLines() < rows);
    QCOMPARE(view.Core().Container().LineCount(), static_cast<std::size_t>(view.ScreenLines()));
    font.lfHeight = 16;
    view.SetWindowFont(font);
    view.viewport()->update();
    Shot(view, "cpu-after-pageup");
  }

  void MouseCopyAndMenu() {
    CCpuView view(host_, prompt_);
    view.resize(560, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    debug_->mixedSource = 0;
    view.Core().OnGoto(0x00BD);
    view.Refresh();
    // Click the second line: its address is selected.
    const int row = view.LineHeight() + view.LineHeight() / 2;
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(60, row));
    QCOMPARE(view.Core().GetSelectedAddress(), 0x00C0u);
    // A double click at x 20 toggles a breakpoint there; at x 21 selects a word.
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, QPoint(20, row));
    view.Core().RefreshBreakpoints();
    QCOMPARE(view.Core().GetLineFlags(1), kBreakpointFlag);
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, QPoint(20, row));
    view.Core().RefreshBreakpoints();
    QCOMPARE(view.Core().GetLineFlags(1), 0u);
    // Select the mnemonic "CLR" and copy it.
    const QString text = QString::fromLatin1(view.Core().GetLineChars(1));
    const int column = static_cast<int>(text.indexOf("CLR"));
    QVERIFY(column > 0);
    const int x = view.TextLeft() + column * view.CharWidth() + view.CharWidth() / 2;
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, QPoint(x, row));
    QCOMPARE(view.SelectedText(), QString("CLR"));
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QString("CLR"));
    std::unique_ptr<QMimeData> drag(view.CreateDragData());
    QVERIFY(drag != nullptr);
    QCOMPARE(drag->text(), QString("CLR"));
    // The context menu: the seven entries of menu 4171, Mixed enabled.
    std::unique_ptr<QMenu> menu(view.CreateContextMenu());
    QStringList entries;
    for (QAction* a : menu->actions()) entries << a->text();
    QCOMPARE(entries, (QStringList{"&Add Watch", "&Origin", "&Goto...", "&New pc", "&Mixed", "Assemble...",
                                   "&Print to file..."}));
    QVERIFY(menu->actions()[4]->isEnabled());
    QVERIFY(!menu->actions()[4]->isChecked());
    menu->actions()[0]->trigger();  // Add Watch with the selection
    QCOMPARE(host_.watches, std::vector<std::string>{"CLR"});
    debug_->mixedSource = 1;
  }

  // The options' font of a window category, DejaVu Sans Mono of a height.
  void SetOptionsFont(int category, int height) {
    LOGFONT font;
    SetFaceName(font, "DejaVu Sans Mono");
    font.lfHeight = height;
    host_.fonts[category] = font;
  }

  void TheCpuWindowFontComesFromTheOptions() {
    SetOptionsFont(kCpuWindow, -12);
    CCpuView view(host_, prompt_);
    view.resize(560, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.Refresh();
    QCOMPARE(view.GetBaseFont().lfHeight, -12);
    const unsigned rows = view.ScreenLines();
    QCOMPARE(view.Core().Container().LineCount(), static_cast<std::size_t>(rows));
    // The options change: the document's hint 0x1400 takes the new size,
    // other hints keep the font.
    host_.fonts[kCpuWindow].lfHeight = -20;
    view.OnUpdate(nullptr, 0x1000);
    QCOMPARE(view.GetBaseFont().lfHeight, -12);
    view.OnUpdate(nullptr, 0x1400);
    QCOMPARE(view.GetBaseFont().lfHeight, -20);
    QVERIFY(view.ScreenLines() < rows);
    QCOMPARE(view.Core().Container().LineCount(), static_cast<std::size_t>(view.ScreenLines()));
    // The colours are the category's too: the text view asks the view.
    QCOMPARE(view.GetColor(3), 0xE0E0E0u);
    host_.fonts.clear();
  }

  // A memory view on its own: keys and the wheel scroll the space, a narrow
  // view scrolls the 80 columns, and the font is the options' "Memory Window".
  void MemoryViewKeysColumnsAndFont() {
    SetOptionsFont(kMemoryWindow, -13);
    CMemoryView view(host_, LOC_XDATA);
    view.resize(300, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.Refresh();
    QCOMPARE(view.GetBaseFont().lfHeight, -13);
    const unsigned rows = view.ScreenLines();
    QVERIFY(rows > 2);
    QCOMPARE(QString::fromLatin1(view.GetLineChars(0)).left(8), QString("X:000000"));
    QTest::keyClick(&view, Qt::Key_Down);
    QCOMPARE(view.Core().TopLine(), 1u);
    QCOMPARE(QString::fromLatin1(view.GetLineChars(0)).left(8), QString("X:000010"));
    // A page keeps one line of the last: screen lines - 1.
    QTest::keyClick(&view, Qt::Key_PageDown);
    QCOMPARE(view.Core().TopLine(), rows);
    QCOMPARE(view.verticalScrollBar()->value(), static_cast<int>(rows));
    QTest::keyClick(&view, Qt::Key_Up);
    QCOMPARE(view.Core().TopLine(), rows - 1);
    // A notch of the wheel: three lines down, and back.
    QWheelEvent down(QPointF(50, 50), view.mapToGlobal(QPointF(50, 50)), {}, QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.viewport(), &down);
    QCOMPARE(view.Core().TopLine(), rows + 2);
    QWheelEvent up(QPointF(50, 50), view.mapToGlobal(QPointF(50, 50)), {}, QPoint(0, 120), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.viewport(), &up);
    QCOMPARE(view.Core().TopLine(), rows - 1);
    const QString top = QString::fromLatin1(view.Core().GetLineChars(0));
    QCOMPARE(top.left(8), QString("X:%1").arg((rows - 1) * 16, 6, 16, QChar('0')).toUpper());
    // 300 pixels show fewer than the 80 columns: the bar moves the first column.
    QVERIFY(view.horizontalScrollBar()->isEnabled());
    view.horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(view.Core().FirstColumn(), 1);
    QCOMPARE(QString::fromLatin1(view.GetLineChars(0)), top.mid(1));
    // Wide enough again: back to column 0.
    view.resize(1000, 200);
    QTRY_COMPARE(view.Core().FirstColumn(), 0);
    // A larger font of the options at the next refresh: fewer rows.
    host_.fonts[kMemoryWindow].lfHeight = -22;
    view.Refresh();
    QCOMPARE(view.GetBaseFont().lfHeight, -22);
    QVERIFY(view.ScreenLines() < rows);
    host_.fonts.clear();
  }

  void MemoryBarsTabsAndEdits() {
    QMainWindow frame;
    frame.resize(760, 520);
    auto* bar = new CMemoryBar(host_, "Memory", 59393, &frame);
    frame.addDockWidget(Qt::BottomDockWidgetArea, bar);
    frame.setCentralWidget(new QWidget(&frame));
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QCOMPARE(bar->Tabs()->count(), 5);
    QStringList titles;
    for (int i = 0; i < 5; ++i) titles << bar->Tabs()->tabText(i);
    QCOMPARE(titles, (QStringList{"CODE", "DATA", "XDATA", "SFR", "EEPROM"}));
    QCOMPARE(bar->View(1)->objectName(), QString("144"));
    bar->Tabs()->setCurrentIndex(1);
    bar->RefreshViews();
    QCOMPARE(QString::fromLatin1(bar->View(1)->Core().GetLineChars(0)).left(8), QString("D:000000"));
    // A double click on the third byte of DATA's first line writes 0x41 there.
    CMemoryView* data = bar->View(1);
    const int x = data->TextLeft() + (12 + 3 * 2) * data->CharWidth() + 2;
    QTest::mouseDClick(data->viewport(), Qt::LeftButton, {}, QPoint(x, data->LineHeight() / 2));
    unsigned char byte = 0;
    debug_->ReadBlock(LOC_DEFDATA, 2, 1, &byte, -1);
    QCOMPARE(byte, static_cast<unsigned char>(0x41));
    QVERIFY(QString::fromLatin1(data->Core().GetLineChars(0)).contains("41"));
    QTest::qWait(20);
    Shot(frame, "memory-bar");
  }

  void TwoSingleSpaceBars() {
    QMainWindow frame;
    frame.resize(760, 560);
    auto* xdata = new CMemorySingleBar(host_, "&XDATA Memory", 59394, LOC_XDATA, &frame);
    auto* sfr = new CMemorySingleBar(host_, "&SFR Memory", 59395, LOC_SFR, &frame);
    QCOMPARE(xdata->Title(), QString("XDATA Memory"));
    QCOMPARE(xdata->windowTitle(), QString("XDATA Memory"));
    frame.addDockWidget(Qt::BottomDockWidgetArea, xdata);
    frame.addDockWidget(Qt::BottomDockWidgetArea, sfr);
    frame.setCentralWidget(new QWidget(&frame));
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    xdata->RefreshViews();
    sfr->RefreshViews();
    QCOMPARE(QString::fromLatin1(sfr->View()->Core().GetLineChars(0)).left(8), QString("S:000080"));
    // The SFR space has 8 lines and the buffer's blank trailing line: the
    // rows after them are empty to the text view, which reads exactly the
    // length it is told.
    CMemoryView& rows = *sfr->View();
    QCOMPARE(rows.GetLineLength(7), 79);
    QCOMPARE(QString::fromLatin1(rows.GetLineChars(8)).trimmed(), QString());
    for (int row : {9, 40, -1}) {
      QCOMPARE(rows.GetLineLength(row), 0);
      QCOMPARE(QString::fromLatin1(rows.GetLineChars(row)), QString());
    }
    QTest::qWait(20);
    Shot(frame, "memory-single-bars");
  }
};

}  // namespace ide

QTEST_MAIN(ide::CpuWindowTest)
#include "cpu_window_qt_test.moc"
