// The source document over the editor's buffer and the source view on the
// offscreen platform: load, reload and save, the save dialog's types, the
// "Source Window" colours, C colouring for C sources only, the debugger's
// margin marks and the margin double click.
#include <sys/stat.h>

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSplitter>
#include <QtTest>
#include <algorithm>
#include <filesystem>
#include <functional>

#include "ide/editor/ChildFrame.h"
#include "ide/editor/GotoLineDlg.h"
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
  // The view's commands: what they asked for.
  bool running = false;
  unsigned short pcModule = 0;  // the PC's module; `pc` its line there
  std::vector<std::pair<int, unsigned long>> lineAddresses;
  std::vector<unsigned short> selected;
  std::vector<unsigned long> newPCs;
  int cpuWindows = 0;
  std::vector<unsigned short> opened;
  std::vector<std::string> watches;
  bool IsProgramRunning() override { return running; }
  unsigned short PCModule(int& line) override {
    line = pcModule != 0 ? pc : 0;
    return pcModule;
  }
  void SelectModule(unsigned short m) override { selected.push_back(m); }
  bool FindExactExeLine(int line, unsigned short m, unsigned long& address) override {
    for (const auto& [l, a] : lineAddresses)
      if (l == line && m == module) {
        address = a;
        return true;
      }
    return false;
  }
  bool SetNewPCCounter(unsigned long address) override {
    newPCs.push_back(address);
    for (const auto& [l, a] : lineAddresses)
      if (a == address) pc = l;
    return true;
  }
  void ShowCpuWindow() override { ++cpuWindows; }
  void OpenModuleSource(unsigned short m) override { opened.push_back(m); }
  void AddWatch(const std::string& expression) override { watches.push_back(expression); }
};

COLORREF TextColourOf(COptions& options, const std::string& name) {
  for (CColorItem& item : options.Format(kSourceWindow).Items())
    if (item.GetName() == name) return item.GetTextColor();
  return kNoColor;
}

QString ScreenPath(const QString& name) {
  QDir().mkpath(QStringLiteral(BUILD_DIR "/ide-screens"));
  return QStringLiteral(BUILD_DIR "/ide-screens/") + name;
}

std::string NumberedLines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "line " + std::to_string(i) + "\n";
  return text;
}

// How a fixture's file is named and shown; `prepare` sets the scripted
// debugger up before the view first asks it.
struct SourceSetup {
  const char* name = "m.c";
  QSize size{400, 200};
  COptions* options = nullptr;
  std::function<void(ScriptedDebugger&)> prepare;
};

// A C file in module 3 of the scripted debugger, shown in one view.
struct Source {
  TempFolder dir;
  ScriptedDebugger debugger;
  CSampleDoc doc;
  std::unique_ptr<CSampleView> view;
  bool opened = false;
  explicit Source(const std::string& text, const SourceSetup& setup = {}) {
    const std::string path = dir.Write(setup.name, text);
    debugger.path = path;
    if (setup.prepare) setup.prepare(debugger);
    opened = doc.OnOpenDocument(path);
    doc.SetPathName(path);
    view = std::make_unique<CSampleView>(doc, &debugger);
    if (setup.options != nullptr) view->SetEnvironment(setup.options, nullptr, nullptr);
    view->resize(setup.size);
    view->show();
    view->OnInitialUpdate();
  }
  bool Enabled(uint32_t id) {
    CCmdUI ui;
    ui.id = id;
    view->OnCmdMsg(id, CmdMsg::Update, &ui);
    return ui.enabled;
  }
  void ClickLine(int line, int x = 100) {
    const int height = view->GetLineHeight();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(x, line * height + height / 2));
  }
};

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

  // A long coloured line scrolled sideways shows, in its columns in sight,
  // what the same text shows at the start of a line: the blocks drawn are
  // found from the horizontal offset, none in sight left out.
  void aLongLineScrolledSidewaysDrawsTheBlocksInSight() {
    COptions options;
    std::string piece = "int x = 12; /* c */ \"s\" ";  // keyword, text, number, comment, string
    std::string line;
    while (line.size() < 60000) line += piece;
    const int offset = static_cast<int>(piece.size()) * 1500;
    Source scrolled(line + "\n", {.size = {600, 120}, .options = &options, .prepare = {}});
    Source start(line.substr(static_cast<size_t>(offset)) + "\n", {.size = {600, 120}, .options = &options, .prepare = {}});
    QVERIFY(scrolled.opened && start.opened);
    QVERIFY(QTest::qWaitForWindowExposed(scrolled.view.get()) && QTest::qWaitForWindowExposed(start.view.get()));
    scrolled.view->ScrollToChar(offset);
    QCOMPARE(scrolled.view->GetOffsetChar(), offset);
    QCoreApplication::processEvents();
    const int height = scrolled.view->GetLineHeight();
    const QImage a = scrolled.view->viewport()->grab().toImage().copy(0, 0, 600, height);
    const QImage b = start.view->viewport()->grab().toImage().copy(0, 0, 600, height);
    QCOMPARE(a.size(), b.size());
    QVERIFY(a == b);
    // The keyword at the left edge is drawn in its colour, also when the
    // edge cuts it ("int" from its first and from its second letter).
    const COLORREF keyword = TextColourOf(options, "Keyword");
    const QColor keywordColour(GetRValue(keyword), GetGValue(keyword), GetBValue(keyword));
    const int left = scrolled.view->GetMarginWidth(), cw = scrolled.view->GetCharWidth();
    for (int cut : {0, 1}) {
      scrolled.view->ScrollToChar(offset + cut);
      QCoreApplication::processEvents();
      const QImage row = scrolled.view->viewport()->grab().toImage().copy(0, 0, 600, height);
      bool seen = false;
      for (int x = left; x < left + (3 - cut) * cw && !seen; ++x)
        for (int y = 0; y < height && !seen; ++y) seen = row.pixelColor(x, y) == keywordColour;
      QVERIFY2(seen, qPrintable(QString("cut %1").arg(cut)));
    }
  }

  void marginMarksFollowTheDebugger() {
    Source src("a\nb\nc\nd\ne\nf\n", {.prepare = [](ScriptedDebugger& debugger) {
                 debugger.executable = {2, 3, 4, 5};
                 // Two records on line 5 cancel out; line 6 has no code and is ignored.
                 debugger.breakpoints = {2, 3, 5, 5, 6};
                 debugger.pc = 2;
               }});
    QVERIFY(src.opened);
    ScriptedDebugger& debugger = src.debugger;
    CSampleView& view = *src.view;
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
    COptions options;
    Source src("a\nb\nc\nd\ne\n", {.size = {400, 300}, .options = &options, .prepare = [](ScriptedDebugger& debugger) {
                 debugger.executable = {1, 2, 3, 4};
                 debugger.breakpoints = {1, 3};
                 debugger.pc = 3;
               }});
    QVERIFY(src.opened);
    ScriptedDebugger& debugger = src.debugger;
    CSampleView& view = *src.view;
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
    for (const char* name : {"m.h", "m.a51", "readme"}) {
      Source src("a\nb\n", {.name = name, .prepare = [](ScriptedDebugger& debugger) {
                   debugger.executable = {1, 2};
                   debugger.breakpoints = {1};
                   debugger.pc = 2;
                 }});
      QVERIFY(src.opened);
      QCOMPARE(src.view->GetLineFlags(0), uint32_t(0));
      QCOMPARE(src.view->GetLineFlags(1), uint32_t(0));
    }
  }

  // Bookmarks show in the margin of every source view, debugger marks
  // only in C sources: a plain bookmark on line 2, numbered bookmark 1 on
  // line 3, and beside them the debugger's code mark of a C file.
  void bookmarksAreDrawnInTheMargin() {
    for (const char* name : {"m.c", "m.h"}) {
      Source src("a\nb\nc\nd\n", {.name = name, .size = {400, 200}, .prepare = [](ScriptedDebugger& debugger) {
                   debugger.executable = {4};
                 }});
      QVERIFY(src.opened);
      CSampleView& view = *src.view;
      view.SetCursorPos({0, 1});
      QVERIFY(view.OnCmdMsg(32870, CmdMsg::Command, nullptr));
      view.SetCursorPos({0, 2});
      QVERIFY(view.OnCmdMsg(32872, CmdMsg::Command, nullptr));
      QCOMPARE(view.GetLineFlags(0), uint32_t(0));
      QCOMPARE(view.GetLineFlags(1), LF_BOOKMARK);
      QCOMPARE(view.GetLineFlags(2), uint32_t(0x2));
      QCOMPARE(view.GetLineFlags(3), std::string(name) == "m.c" ? LF_EXECUTABLE : uint32_t(0));
      QVERIFY(QTest::qWaitForWindowExposed(&view));
      const QImage image = view.viewport()->grab().toImage();
      if (std::string(name) == "m.c") image.save(ScreenPath("source-bookmarks.png"));
      const QColor margin(GetRValue(view.GetColor(COLORINDEX_SELMARGIN)), GetGValue(view.GetColor(COLORINDEX_SELMARGIN)),
                          GetBValue(view.GetColor(COLORINDEX_SELMARGIN)));
      // How many pixels of each row's margin are not its background: none
      // without a mark, an icon's worth with one.
      auto marked = [&](int line) {
        int n = 0;
        const int height = view.GetLineHeight();
        for (int y = line * height; y < (line + 1) * height; ++y)
          for (int x = 0; x < view.GetMarginWidth(); ++x) n += image.pixelColor(x, y) != margin;
        return n;
      };
      QCOMPARE(marked(0), 0);
      QVERIFY2(marked(1) > 20, name);
      QVERIFY2(marked(2) > 20, name);
    }
  }

  void aMarginDoubleClickTogglesABreakpoint() {
    Source src("a\nb\nc\n", {.size = {400, 300}, .prepare = [](ScriptedDebugger& debugger) { debugger.executable = {2}; }});
    QVERIFY(src.opened);
    CSampleView& view = *src.view;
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
    // A number outside the file's lines does nothing: no move, no mark.
    for (int outside : {0, -4, 5, 99}) {
      view.GoToLine(outside, true);
      QCOMPARE(view.GetCursorPos().y, 2);
      QCOMPARE(doc.m_TextBuffer.GetLineFlags(2) & LF_MARKED, LF_MARKED);
    }
    view.GoToLine(4, false);  // the empty line after the last line feed
    QCOMPARE(view.GetCursorPos().y, 3);
    QCOMPARE(doc.m_TextBuffer.GetLineFlags(2) & LF_MARKED, LF_MARKED);  // without marking, the mark stays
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

  void commandsAreEnabledAsTheSessionAllows() {
    Source src("a\n");
    const struct {
      uint32_t id;
      bool inSession, withoutSession;
    } cases[] = {{33069, true, false}, {33072, true, false}, {33074, true, true},  {33068, true, true},
                 {33070, false, false}, {33076, false, false}, {33078, false, false}, {33010, false, false},
                 {34102, true, true}};
    for (const auto& c : cases) {
      src.debugger.session = true;
      QVERIFY2(src.Enabled(c.id) == c.inSession, QByteArray::number(c.id));
      src.debugger.session = false;
      QVERIFY2(src.Enabled(c.id) == c.withoutSession, QByteArray::number(c.id));
    }
    // Options goes to the frame's environment options.
    std::vector<uint32_t> frameCommands;
    src.view->onFrameCommand = [&](uint32_t id) { frameCommands.push_back(id); };
    QVERIFY(src.Enabled(33006));
    QVERIFY(src.view->RunCommand(33006));
    QCOMPARE(frameCommands, std::vector<uint32_t>{32951});
    src.debugger.session = true;
    QVERIFY(src.view->RunCommand(34102));
    QCOMPARE(src.debugger.cpuWindows, 1);
  }

  void insertFileIsOfferedForProjectSources() {
    TempFolder dir;
    const struct {
      const char* name;
      bool projectOpen, enabled;
    } cases[] = {{"m.c", true, true},   {"m.CPP", true, true}, {"m.hpp", true, true}, {"m.h", true, true},
                 {"m.a51", true, true}, {"m.inc", true, true}, {"m.txt", true, false}, {"readme", true, false},
                 {"m.c", false, false}};
    for (const auto& c : cases) {
      CSampleDoc doc;
      QVERIFY(doc.OnOpenDocument(dir.Write(c.name, "x")));
      doc.SetPathName(dir.File(c.name));
      CSampleView view(doc);
      view.OnInitialUpdate();
      CCmdUI ui;
      view.OnCmdMsg(33005, CmdMsg::Update, &ui);
      QVERIFY(!ui.enabled);  // no project host at all
      view.isProjectOpen = [&] { return c.projectOpen; };
      view.OnCmdMsg(33005, CmdMsg::Update, &ui);
      QVERIFY2(ui.enabled == c.enabled, c.name);
    }
  }

  // The stop's own path (the frame shows the PC line of each view): a line
  // above or below the window lands on the third row with the cursor on it.
  void aStopPutsThePCLineOnTheThirdRow() {
    const struct {
      const char* what;
      int top, pcLine, expectedTop;
    } cases[] = {
        {"above the window", 60, 41, 38},
        {"just above the first row", 60, 60, 57},
        {"below the window", 0, 100, 97},
        {"on the screen", 60, 63, 60},
    };
    for (const auto& c : cases) {
      Source src(NumberedLines(200));
      src.view->ScrollToLine(c.top);
      src.view->ShowPCLine(c.pcLine);
      QVERIFY2(src.view->GetTopLine() == c.expectedTop, c.what);
      QVERIFY2(src.view->GetCursorPos() == (CTextPos{0, c.pcLine - 1}), c.what);
    }
  }

  void originShowsTheProgramCounter() {
    const struct {
      const char* what;
      unsigned short pcModule;
      int pcLine, top;
      bool running;
      int expectedTop, cpuWindows;
      std::vector<unsigned short> opened;
    } cases[] = {
        {"PC on line 2, far below", 3, 2, 50, false, 0, 0, {}},
        {"PC below the screen", 3, 100, 0, false, 97, 0, {}},
        {"PC above the screen", 3, 40, 60, false, 37, 0, {}},
        {"PC just above the first row", 3, 60, 60, false, 57, 0, {}},
        {"PC on the screen", 3, 5, 0, false, 0, 0, {}},
        {"PC in another module", 7, 10, 20, false, 20, 0, {7}},
        {"PC without a line", 0, 0, 20, false, 20, 1, {}},
        {"program running", 3, 100, 0, true, 0, 0, {}},
    };
    for (const auto& c : cases) {
      Source src(NumberedLines(200));
      src.debugger.pc = c.pcLine;
      src.debugger.pcModule = c.pcModule;
      src.debugger.running = c.running;
      src.view->RefreshBreakpoints();
      src.view->ScrollToLine(c.top);
      QVERIFY(src.view->RunCommand(33069));
      QVERIFY2(src.view->GetTopLine() == c.expectedTop, c.what);
      QVERIFY2(src.debugger.cpuWindows == c.cpuWindows, c.what);
      QVERIFY2(src.debugger.opened == c.opened, c.what);
    }
  }

  void newPcMovesTheCounterToTheClickedLine() {
    Source src("a\nb\nc\nd\n");
    src.debugger.executable = {2, 4};
    src.debugger.lineAddresses = {{2, 0x0100}, {4, 0x0123}};
    src.debugger.pcModule = 3;
    src.debugger.pc = 2;
    src.view->RefreshBreakpoints();
    QCOMPARE(src.view->GetPCLine(), 2);
    src.ClickLine(3);
    QVERIFY(src.view->RunCommand(33068));
    QCOMPARE(src.debugger.newPCs, std::vector<unsigned long>{0x0123});
    QCOMPARE(src.view->GetPCLine(), 4);
    QCOMPARE(src.view->GetLineFlags(3), LF_EXECUTION);
    // A line without code leaves the counter.
    src.ClickLine(2);
    QVERIFY(src.view->RunCommand(33068));
    QCOMPARE(src.debugger.newPCs.size(), size_t(1));
    QCOMPARE(src.view->GetPCLine(), 4);
  }

  void addWatchTakesTheSelectionOrTheWord() {
    const std::string longName(300, 'v');
    const std::string text = "  counter = limit  +  1;\n" + longName + "\nnext line\n";
    const struct {
      const char* what;
      bool session;
      int clickedLine;
      CTextPos selStart, selEnd, cursor;
      std::vector<std::string> watches;
    } cases[] = {
        {"word at the cursor", true, 0, {4, 0}, {4, 0}, {4, 0}, {"counter"}},
        {"cursor at a word's end", true, 0, {9, 0}, {9, 0}, {9, 0}, {"counter"}},
        {"selection", true, 0, {12, 0}, {17, 0}, {17, 0}, {"limit"}},
        {"between two blanks", true, 0, {18, 0}, {18, 0}, {18, 0}, {}},
        {"selection over lines ending before its start", true, 0, {12, 0}, {3, 1}, {3, 1}, {}},
        {"a long name is cut", true, 1, {5, 1}, {5, 1}, {5, 1}, {std::string(255, 'v')}},
        {"no session", false, 0, {4, 0}, {4, 0}, {4, 0}, {}},
    };
    for (const auto& c : cases) {
      Source src(text);
      src.debugger.session = c.session;
      src.ClickLine(c.clickedLine, 200);
      QCOMPARE(src.view->GetClickedLine(), c.clickedLine);
      src.view->SetSelection(c.selStart, c.selEnd);
      src.view->SetCursorPos(c.cursor);
      src.view->RunCommand(33072);
      QVERIFY2(src.debugger.watches == c.watches, c.what);
    }
  }

  void gotoMakesTheNumberTheFirstVisibleLine() {
    const struct {
      const char* typed;
      int top;
    } cases[] = {{"40", 40}, {"-5", 0}, {"abc", 0}, {"9999999", 200}};  // 201 lines: the text ends in a line break
    for (const auto& c : cases) {
      Source src(NumberedLines(200));
      src.view->ScrollToLine(10);
      bool seen = false;
      QTimer::singleShot(50, [&] {
        auto* dialog = qobject_cast<CGotoLineDlg*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        seen = true;
        QTest::keyClicks(dialog->Field(), c.typed);
        dialog->accept();
      });
      QVERIFY(src.view->RunCommand(33074));
      QVERIFY(seen);
      QVERIFY2(src.view->GetTopLine() == c.top, c.typed);
    }
    // Cancel leaves the view.
    Source src(NumberedLines(200));
    src.view->ScrollToLine(10);
    QTimer::singleShot(50, [] {
      if (QWidget* dialog = QApplication::activeModalWidget()) qobject_cast<QDialog*>(dialog)->reject();
    });
    src.view->RunCommand(33074);
    QCOMPARE(src.view->GetTopLine(), 10);
  }

  void theContextMenuFollowsTheSessionAndFocusSelectsTheModule() {
    Source src("a\nb\n");
    src.debugger.executable = {1};
    src.view->RefreshBreakpoints();
    std::vector<uint32_t> menus;
    src.view->onContextMenu = [&](uint32_t menu, QPoint) { menus.push_back(menu); };
    for (bool session : {true, false}) {
      src.debugger.session = session;
      QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(50, 5), src.view->viewport()->mapToGlobal(QPoint(50, 5)));
      QApplication::sendEvent(src.view->viewport(), &event);
    }
    QCOMPARE(menus, (std::vector<uint32_t>{4171, 4135}));
    src.debugger.session = true;
    QFocusEvent focus(QEvent::FocusIn);
    QApplication::sendEvent(src.view.get(), &focus);
    QCOMPARE(src.debugger.selected, std::vector<unsigned short>{3});
  }

  void theChildFrameSplitsIntoFourPanesThatFollowEachOther() {
    TempFolder dir;
    std::string text = NumberedLines(300);
    text.insert(0, std::string(400, 'x') + "\n");
    const std::string path = dir.Write("m.c", text);
    CSampleDoc doc;
    QVERIFY(doc.OnOpenDocument(path));
    doc.SetPathName(path);
    CChildFrame frame([&doc] { return new CSampleView(doc); });
    frame.resize(600, 400);
    frame.show();
    QCOMPARE(frame.Views().size(), size_t(1));
    QCOMPARE(doc.Views().size(), size_t(1));
    QVERIFY(frame.GetPane(0, 1) == nullptr);
    frame.SplitPanes(2, 2);
    QCoreApplication::processEvents();
    QCOMPARE(frame.GetRowCount(), 2);
    QCOMPARE(frame.GetColumnCount(), 2);
    QCOMPARE(doc.Views().size(), size_t(4));
    for (CSampleView* pane : frame.Views()) {
      QVERIFY(pane->width() >= CChildFrame::kMinPaneSize && pane->height() >= CChildFrame::kMinPaneSize);
      QCOMPARE(CChildFrame::FrameOf(pane), &frame);
    }
    CSampleView* topLeft = frame.GetPane(0, 0);
    CSampleView* topRight = frame.GetPane(0, 1);
    CSampleView* bottomLeft = frame.GetPane(1, 0);
    CSampleView* bottomRight = frame.GetPane(1, 1);
    // A row shares its first line, a column its horizontal offset.
    topLeft->SetCursorPos({0, 150});
    topLeft->EnsureVisible({0, 150});
    QVERIFY(topLeft->GetTopLine() > 100);
    QCOMPARE(topRight->GetTopLine(), topLeft->GetTopLine());
    QCOMPARE(bottomLeft->GetTopLine(), 0);
    bottomRight->SetCursorPos({390, 0});
    bottomRight->EnsureVisible({390, 0});
    QVERIFY(bottomRight->GetOffsetChar() > 0);
    QCOMPARE(topRight->GetOffsetChar(), bottomRight->GetOffsetChar());
    QCOMPARE(bottomLeft->GetOffsetChar(), 0);
    QCOMPARE(bottomLeft->GetTopLine(), 0);
    frame.grab().save(ScreenPath("source-frame-split.png"));
    // Commands and go-to-line go to the pane that had the focus last.
    QCOMPARE(frame.GetActiveView(), topLeft);
    QFocusEvent focus(QEvent::FocusIn);
    QApplication::sendEvent(bottomLeft, &focus);
    QCOMPARE(frame.GetActiveView(), bottomLeft);
    QCOMPARE(CChildFrame::ActiveViewOf(&frame), bottomLeft);
    frame.GoToLine(20, false);
    QCOMPARE(bottomLeft->GetCursorPos().y, 19);
    QCOMPARE(topLeft->GetCursorPos().y, 150);
    CCmdUI ui;
    QVERIFY(frame.OnCmdMsg(33074, CmdMsg::Update, &ui) && ui.enabled);
    // Closing the second row takes its panes away from the document; the
    // active pane among them gives way to the first.
    frame.SplitPanes(1, 2);
    QCOMPARE(frame.GetRowCount(), 1);
    QCOMPARE(doc.Views().size(), size_t(2));
    QCOMPARE(frame.GetActiveView(), topLeft);
    QVERIFY(frame.GetPane(1, 0) == nullptr);
    // A new pane starts where its row and column are.
    frame.SplitPanes(2, 2);
    QCOMPARE(frame.GetPane(1, 1)->GetOffsetChar(), topRight->GetOffsetChar());
    QCOMPARE(frame.GetPane(1, 1)->GetTopLine(), frame.GetPane(1, 0)->GetTopLine());
    QCOMPARE(CChildFrame::ViewsOf(&frame).size(), size_t(4));
  }

  void aBareViewIsItsOwnActiveView() {
    CSampleDoc doc;
    CSampleView view(doc);
    QCOMPARE(CChildFrame::ActiveViewOf(&view), &view);
    QCOMPARE(CChildFrame::ViewsOf(&view), std::vector<CSampleView*>{&view});
    QVERIFY(CChildFrame::FrameOf(&view) == nullptr);
    QLabel other;
    QVERIFY(CChildFrame::ActiveViewOf(&other) == nullptr);
  }

  void draggingASplitterBarOpensAndClosesPanes() {
    CSampleDoc doc;
    doc.SetText(NumberedLines(50));
    CChildFrame frame([&doc] { return new CSampleView(doc); });
    frame.resize(600, 400);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QSplitter* rows = nullptr;
    for (QSplitter* s : frame.findChildren<QSplitter*>())
      if (s->orientation() == Qt::Vertical) rows = s;
    QVERIFY(rows != nullptr);
    // The bar waits at the bottom edge; dragged up it opens the second row.
    QSplitterHandle* bar = rows->handle(1);
    const QPoint grip = bar->rect().center();
    QTest::mousePress(bar, Qt::LeftButton, {}, grip);
    QTest::mouseMove(bar, grip - QPoint(0, 150));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, grip - QPoint(0, 150));
    QCOMPARE(frame.GetRowCount(), 2);
    QCOMPARE(doc.Views().size(), size_t(2));
    QVERIFY(frame.GetPane(1, 0)->height() >= CChildFrame::kMinPaneSize);
    // Dragged to the edge again, below the least pane size, the row closes.
    const QPoint open = bar->rect().center();
    QTest::mousePress(bar, Qt::LeftButton, {}, open);
    QTest::mouseMove(bar, open + QPoint(0, 400));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, open + QPoint(0, 400));
    QCOMPARE(frame.GetRowCount(), 1);
    QCOMPARE(doc.Views().size(), size_t(1));
  }
};

QTEST_MAIN(SourceViewTest)
#include "source_view_test.moc"
