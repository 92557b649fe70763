// The source document over the editor's buffer and the source view on the
// offscreen platform: load, reload and save, the save dialog's types, the
// "Source Window" colours, C colouring for C sources only, the debugger's
// margin marks and the margin double click.
#include <sys/stat.h>

#include <QMouseEvent>
#include <QtTest>
#include <algorithm>
#include <filesystem>

#include "ide/editor/SampleView.h"
#include "ide/editor/core/SyntaxColouring.h"
#include "ide/shell/tests/TempFolder.h"

using namespace ide;

namespace {

// The debugger's answers for one module. A test double: the engine's own
// answers over samples/pulse are checked by the debugger's frame tests
// (the real session); here each rule of the margin needs its own case.
class ScriptedDebugger : public ISourceDebugger {
 public:
  bool session = true;
  unsigned short module = 3;
  std::string path;
  std::vector<int> executable;
  std::vector<int> breakpoints;
  int pc = 0;
  bool IsDebugSessionActive() override { return session; }
  unsigned short ModuleOf(const std::string& p) override { return p == path ? module : 0; }
  bool IsLineExecutable(int line, unsigned short m) override {
    return m == module && std::find(executable.begin(), executable.end(), line) != executable.end();
  }
  int PCLine(unsigned short m) override { return m == module ? pc : 0; }
  std::vector<int> BreakpointLines(unsigned short m) override { return m == module ? breakpoints : std::vector<int>{}; }
  void ToggleBreakpoint(int line, unsigned short m) override {
    if (!IsLineExecutable(line, m)) return;
    auto it = std::find(breakpoints.begin(), breakpoints.end(), line);
    if (it != breakpoints.end())
      breakpoints.erase(it);
    else
      breakpoints.push_back(line);
  }
};

COLORREF TextColourOf(COptions& options, const std::string& name) {
  for (CColorItem& item : options.Format(kSourceWindow).Items())
    if (item.GetName() == name) return item.GetTextColor();
  return kNoColor;
}

}  // namespace

class SourceViewTest : public QObject {
  Q_OBJECT

 private slots:
  void openReloadAndSaveGoThroughTheBuffer() {
    TempFolder dir;
    const std::string path = dir.Write("main.c", "int a;\r\nvoid f(void) {}\r\n");
    CSampleDoc doc;
    QVERIFY(doc.OnOpenDocument(path));
    QCOMPARE(doc.Text(), std::string("int a;\nvoid f(void) {}\n"));
    QCOMPARE(doc.GetExtension(), std::string("c"));
    QVERIFY(!doc.IsModified());
    doc.SetText("changed\n");
    QVERIFY(doc.IsModified());
    // A reload that fails keeps the text and says why.
    std::filesystem::remove(path);
    QVERIFY(!doc.OnOpenDocument(path));
    QCOMPARE(doc.Text(), std::string("changed\n"));
    QVERIFY(!doc.GetLastErrorText().empty());
    // A folder or a FIFO is refused without reading.
    QVERIFY(!doc.OnOpenDocument(dir.Path()));
    const std::string fifo = dir.File("pipe.c");
    QCOMPARE(mkfifo(fifo.c_str(), 0600), 0);
    QVERIFY(!doc.OnOpenDocument(fifo));
    QCOMPARE(doc.Text(), std::string("changed\n"));
    // The save keeps the file's line separators.
    QVERIFY(doc.OnSaveDocument(path));
    QCOMPARE(TempFolder::Read(path), std::string("changed\r\n"));
    QVERIFY(!doc.IsModified());
    // A save into a missing folder fails and writes nothing.
    QVERIFY(!doc.OnSaveDocument(dir.File("missing/x.c")));
    QVERIFY(!std::filesystem::exists(dir.File("missing")));
    QCOMPARE(TempFolder::Read(path), std::string("changed\r\n"));
  }

  void extensionsAndFileTypes() {
    const struct {
      const char* name;
      const char* ext;
      int type;
    } cases[] = {
        {"", "", -1},           {"readme", "", 7},      {"/d.x/readme", "", 7},  {"a.b.c", "c", 1},
        {"m.CPP", "CPP", 2},    {"h.h", "h", 3},        {"s.a51", "a51", 4},     {"i.Inc", "Inc", 5},
        {"t.txt", "txt", 6},    {"s.asm", "asm", 7},
    };
    for (const auto& c : cases) {
      QCOMPARE(CSampleDoc::ExtensionOf(c.name), std::string(c.ext));
      QCOMPARE(CSampleDoc::GetFileType(c.name), c.type);
    }
  }

  void coloursComeFromTheSourceWindowOptions() {
    CSampleDoc doc;
    COptions options;
    const COLORREF keyword = TextColourOf(options, "Keyword");
    const COLORREF text = TextColourOf(options, "Text");
    QVERIFY(keyword != kNoColor && text != kNoColor);
    CSampleView view(doc);
    view.SetEnvironment(&options, nullptr, nullptr);
    view.OnInitialUpdate();
    QCOMPARE(view.GetColor(COLORINDEX_KEYWORD), keyword);
    QCOMPARE(view.GetColor(COLORINDEX_NORMALTEXT), text);
    QCOMPARE(view.GetColor(18), text);  // above the items: "Text"
    QCOMPARE(view.GetColor(12), uint32_t(0x0000FF));
    QCOMPARE(view.GetColor(17), uint32_t(0x0000FF));
  }

  void onlyCSourcesAreColoured() {
    TempFolder dir;
    const struct {
      const char* name;
      bool coloured;
    } cases[] = {{"a.c", true}, {"b.H", true}, {"c.cpp", true}, {"d.a51", false}, {"readme", false}};
    for (const auto& c : cases) {
      CSampleDoc doc;
      QVERIFY(doc.OnOpenDocument(dir.Write(c.name, "int x; /* open\nstill\n")));
      doc.SetPathName(dir.File(c.name));
      CSampleView view(doc);
      view.OnInitialUpdate();
      std::vector<TEXTBLOCK> blocks(64);
      int count = 0;
      const uint32_t cookie = view.ParseLine(0, 0, blocks.data(), count);
      QCOMPARE(cookie == COOKIE_COMMENT, c.coloured);
      const bool keyword = std::any_of(blocks.begin(), blocks.begin() + count, [](const TEXTBLOCK& b) {
        return b.charPos == 0 && b.colorIndex == COLORINDEX_KEYWORD;
      });
      QCOMPARE(keyword, c.coloured);
    }
    // A new document is plain until it has a C name.
    CSampleDoc fresh;
    QVERIFY(fresh.OnNewDocument());
    fresh.SetText("int x;");
    CSampleView view(fresh);
    view.OnInitialUpdate();
    std::vector<TEXTBLOCK> blocks(64);
    int count = 0;
    view.ParseLine(0, 0, blocks.data(), count);
    QCOMPARE(count, 0);
  }

  void marginMarksFollowTheDebugger() {
    TempFolder dir;
    const std::string path = dir.Write("m.c", "a\nb\nc\nd\ne\nf\n");
    ScriptedDebugger debugger;
    debugger.path = path;
    debugger.executable = {2, 3, 4, 5};
    // Two records on line 5 cancel out; line 6 has no code and is ignored.
    debugger.breakpoints = {2, 3, 5, 5, 6};
    debugger.pc = 2;
    CSampleDoc doc;
    QVERIFY(doc.OnOpenDocument(path));
    doc.SetPathName(path);
    CSampleView view(doc, &debugger);
    view.OnInitialUpdate();
    const uint32_t expected[] = {0, LF_BREAK_ON_EXECUTION, LF_BREAKPOINT, LF_EXECUTABLE, LF_EXECUTABLE, 0};
    for (int line = 0; line < 6; ++line) QCOMPARE(view.GetLineFlags(line), expected[line]);
    debugger.pc = 4;
    view.RefreshBreakpoints();
    QCOMPARE(view.GetLineFlags(1), LF_BREAKPOINT);
    QCOMPARE(view.GetLineFlags(3), LF_EXECUTION);
    // Without a session: no marks.
    debugger.session = false;
    view.RefreshBreakpoints();
    for (int line = 0; line < 6; ++line) QCOMPARE(view.GetLineFlags(line), uint32_t(0));
  }

  // Each debugger row as painted: its background behind the text, its
  // margin mark, and the colours GetLineColors gives.
  void debuggerRowsArePaintedInTheirColours() {
    TempFolder dir;
    const std::string path = dir.Write("m.c", "a\nb\nc\nd\ne\n");
    ScriptedDebugger debugger;
    debugger.path = path;
    debugger.executable = {1, 2, 3, 4};
    debugger.breakpoints = {1, 3};
    debugger.pc = 3;
    CSampleDoc doc;
    QVERIFY(doc.OnOpenDocument(path));
    doc.SetPathName(path);
    COptions options;
    CSampleView view(doc, &debugger);
    view.SetEnvironment(&options, nullptr, nullptr);
    view.resize(400, 300);
    view.show();
    view.OnInitialUpdate();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QImage image = view.viewport()->grab().toImage();
    const int height = view.GetLineHeight();
    const QColor plain = QColor(GetRValue(view.GetColor(COLORINDEX_WHITESPACE)), GetGValue(view.GetColor(COLORINDEX_WHITESPACE)),
                                GetBValue(view.GetColor(COLORINDEX_WHITESPACE)));
    const QColor margin = QColor(GetRValue(view.GetColor(COLORINDEX_SELMARGIN)), GetGValue(view.GetColor(COLORINDEX_SELMARGIN)),
                                 GetBValue(view.GetColor(COLORINDEX_SELMARGIN)));
    const struct {
      int line;
      uint32_t back;    // the row's background; kNoColor: not filled
      QColor mark;      // the margin mark's pixel at (9, 7) of its 16 x 16 image
      const char* what;
    } cases[] = {
        {0, 0x0000FF, QColor(220, 0, 0), "breakpoint only: red row, red disc"},
        {1, kNoColor, QColor(0, 140, 0), "code only: plain row, green dot"},
        {2, 0x008000, QColor(250, 220, 0), "breakpoint on the PC line: green row, disc under the arrow"},
        {3, kNoColor, QColor(0, 140, 0), "code only again"},
        {4, kNoColor, margin, "no code: plain row, no mark"},
    };
    for (const auto& c : cases) {
      uint32_t back = 0, text = 0;
      bool fill = false;
      view.GetLineColors(c.line, back, text, fill);
      QVERIFY2(back == c.back && fill == (c.back != kNoColor), c.what);
      if (fill) QVERIFY2(text == 0xFFFFFF, c.what);
      const int top = c.line * height;
      const QColor row = image.pixelColor(380, top + height / 2);
      const QColor expected = fill ? QColor(GetRValue(back), GetGValue(back), GetBValue(back)) : plain;
      QVERIFY2(row == expected, qPrintable(QString("%1: row %2").arg(c.what, row.name())));
      const QColor mark = image.pixelColor(2 + 9, top + (height - 16) / 2 + 7);
      QVERIFY2(mark == c.mark, qPrintable(QString("%1: mark %2").arg(c.what, mark.name())));
    }
    // The PC alone on line 4 of a breakpoint-free module is green too.
    debugger.breakpoints.clear();
    view.RefreshBreakpoints();
    uint32_t back = 0, text = 0;
    bool fill = false;
    view.GetLineColors(2, back, text, fill);
    QCOMPARE(back, uint32_t(0x008000));
    view.GetLineColors(0, back, text, fill);
    QCOMPARE(back, kNoColor);
  }

  // F2 and Run to cursor act on GetClickedLine: the clicked line until the
  // cursor moves by other means than the mouse, then the cursor's line.
  void theClickedLineFollowsTheKeyboardCursor() {
    CSampleDoc doc;
    doc.SetText("a\nb\nc\nd\ne\n");
    CSampleView view(doc);
    view.resize(400, 300);
    view.show();
    view.OnInitialUpdate();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const int height = view.GetLineHeight();
    auto click = [&](int y) { QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(100, y)); };
    QCOMPARE(view.GetClickedLine(), 1);  // the initial line before any click or move
    click(2 * height + height / 2);
    QCOMPARE(view.GetClickedLine(), 2);
    QTest::keyClick(&view, Qt::Key_Down);
    QCOMPARE(view.GetClickedLine(), 3);
    QTest::keyClick(&view, Qt::Key_Left);  // along the line: still line 3
    QCOMPARE(view.GetClickedLine(), 3);
    // A click below the text is on no line, though it puts the cursor on the last.
    click(12 * height + 2);
    QCOMPARE(view.GetClickedLine(), -1);
    QCOMPARE(view.GetCursorPos().y, 5);
    QTest::keyClick(&view, Qt::Key_Up);
    QCOMPARE(view.GetClickedLine(), 4);
    view.GoToLine(1, false);
    QCOMPARE(view.GetClickedLine(), 0);
    // A drag selection from line 1 to line 3 keeps the line of its click.
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, QPoint(100, height + height / 2));
    QTest::mouseMove(view.viewport(), QPoint(100, 3 * height + height / 2));
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, QPoint(100, 3 * height + height / 2));
    QCOMPARE(view.GetCursorPos().y, 3);
    QCOMPARE(view.GetClickedLine(), 1);
    // End moves the cursor, if only along its line: the cursor's line.
    QTest::keyClick(&view, Qt::Key_Home);
    QCOMPARE(view.GetClickedLine(), 3);
    // Typed text moves it too: Enter after a click on line 1.
    click(height + height / 2);
    QTest::keyClick(&view, Qt::Key_Return);
    QCOMPARE(view.GetCursorPos(), (CTextPos{0, 2}));
    QCOMPARE(view.GetClickedLine(), 2);
  }

  void headersAndOtherFilesShowNoDebuggerMarks() {
    TempFolder dir;
    for (const char* name : {"m.h", "m.a51", "readme"}) {
      const std::string path = dir.Write(name, "a\nb\n");
      ScriptedDebugger debugger;
      debugger.path = path;
      debugger.executable = {1, 2};
      debugger.breakpoints = {1};
      debugger.pc = 2;
      CSampleDoc doc;
      QVERIFY(doc.OnOpenDocument(path));
      doc.SetPathName(path);
      CSampleView view(doc, &debugger);
      view.OnInitialUpdate();
      QCOMPARE(view.GetLineFlags(0), uint32_t(0));
      QCOMPARE(view.GetLineFlags(1), uint32_t(0));
    }
  }

  void aMarginDoubleClickTogglesABreakpoint() {
    TempFolder dir;
    const std::string path = dir.Write("m.c", "a\nb\nc\n");
    ScriptedDebugger debugger;
    debugger.path = path;
    debugger.executable = {2};
    CSampleDoc doc;
    QVERIFY(doc.OnOpenDocument(path));
    doc.SetPathName(path);
    CSampleView view(doc, &debugger);
    view.resize(400, 300);
    view.show();
    view.OnInitialUpdate();
    const int height = view.GetLineHeight();
    auto clickLine = [&](int x, int line) {
      QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, QPoint(x, line * height + height / 2));
    };
    clickLine(5, 1);
    QCOMPARE(view.GetBreakpointLines(), std::vector<int>{2});
    QCOMPARE(view.GetLineFlags(1), LF_BREAKPOINT);
    // A line without code: the margin stays as it was.
    clickLine(5, 2);
    QCOMPARE(view.GetBreakpointLines(), std::vector<int>{2});
    // In the text a double click is the text's.
    clickLine(200, 1);
    QCOMPARE(view.GetBreakpointLines(), std::vector<int>{2});
    clickLine(5, 1);
    QVERIFY(view.GetBreakpointLines().empty());
    // A left click remembers its line; below the text none.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(100, 2 * height + height / 2));
    QCOMPARE(view.GetClickedLine(), 2);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(100, 10 * height + 2));
    QCOMPARE(view.GetClickedLine(), -1);
  }

  void goToLineMovesTheCursorAndMarks() {
    CSampleDoc doc;
    doc.SetText("a\nb\nc\n");
    CSampleView view(doc);
    view.OnInitialUpdate();
    view.GoToLine(2, true);
    QCOMPARE(view.GetCursorPos().y, 1);
    QCOMPARE(view.GetCursorPos().x, 0);
    QCOMPARE(doc.m_TextBuffer.GetLineFlags(1) & LF_MARKED, LF_MARKED);
    view.GoToLine(3, true);  // one marked line at a time
    QCOMPARE(doc.m_TextBuffer.GetLineFlags(1) & LF_MARKED, uint32_t(0));
    view.GoToLine(99, false);  // clamped to the last line
    QCOMPARE(view.GetCursorPos().y, 3);
  }

  void aReloadKeepsTheTopLineAndCursorClamped() {
    TempFolder dir;
    std::string text;
    for (int i = 0; i < 200; ++i) text += "line " + std::to_string(i) + "\n";
    const std::string path = dir.Write("r.c", text);
    CSampleDoc doc;
    QVERIFY(doc.OnOpenDocument(path));
    CSampleView view(doc);
    view.resize(300, 200);
    view.OnInitialUpdate();
    view.ScrollToLine(50);
    view.SetCursorPos({3, 60});
    QVERIFY(doc.OnOpenDocument(dir.Write("r.c", text)));
    QCOMPARE(view.GetTopLine(), 50);
    QCOMPARE(view.GetCursorPos(), (CTextPos{3, 60}));
    QVERIFY(doc.OnOpenDocument(dir.Write("r.c", "ab\ncd\n")));
    QCOMPARE(view.GetCursorPos(), (CTextPos{0, 2}));
    QVERIFY(view.GetTopLine() <= 2);
  }
};

QTEST_MAIN(SourceViewTest)
#include "source_view_test.moc"
