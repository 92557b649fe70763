// The Qt text and edit views on the offscreen platform: what they paint
// (checked by pixels, and kept as pictures in build-test/ide-screens/),
// keys and typing, two views of one buffer, the clipboard, drops, and
// printing to PDF read back with pdftotext and pdftoppm.
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QImage>
#include <QMimeData>
#include <QPrinter>
#include <QProcess>
#include <QDialog>
#include <QSpinBox>
#include <QSplitter>
#include <QtTest>

#include "ide/editor/EditorScriptVerbs.h"
#include "ide/editor/LucidEditView.h"
#include "ide/editor/tests/FillBuffer.h"
#include "ide/shell/core/IPrompt.h"

using namespace ide;

namespace {

// Colours as a source view gives them: white text area, grey margin,
// blue selection; syntax index 6 (keywords) blue and bold.
class ColouredView : public CLucidEditView {
 public:
  // The values hold blue in the high byte and red in the low one: 0x800000 is painted as QColor(0,
  // 0, 128), which the pixel checks rely on.
  uint32_t GetColor(int index) override {
    switch (index) {
      case COLORINDEX_WHITESPACE: case COLORINDEX_BKGND: return 0xFFFFFF;
      case COLORINDEX_NORMALTEXT: return 0x000000;
      case COLORINDEX_SELMARGIN: return 0xE0E0E0;
      case COLORINDEX_SELBKGND: return 0x800000;  // dark blue
      case COLORINDEX_SELTEXT: return 0xFFFFFF;
      case 6: return 0xFF0000;  // blue
      default: return 0x000000;
    }
  }
  bool GetBold(int index) override { return index == 6; }
  // Appends a pair of blocks for the first keyword found: "\treturn 0;" gives {1, 6} and {7,
  // normal}. The search stops after one word, so "int cycles; return cycles;" colours only "int".
  // The cookie passes through unchanged because no state is carried from line to line.
  uint32_t ParseLine(uint32_t cookie, int line, TEXTBLOCK* blocks, int& items) override {
    // Counted before the null test, so calls that want only the cookie count too.
    ++parses;
    // "int" and "return" as keywords, enough to show the runs.
    std::string_view text = Line(line);
    if (blocks != nullptr) {
      for (const char* word : {"int", "return"}) {
        const size_t at = text.find(word);
        if (at == std::string_view::npos) continue;
        blocks[items++] = {static_cast<int>(at), 6};
        blocks[items++] = {static_cast<int>(at + std::strlen(word)), COLORINDEX_NORMALTEXT};
        break;
      }
    }
    return cookie;
  }
  uint32_t GetLineFlags(int line) override {
    uint32_t flags = CLucidEditView::GetLineFlags(line);
    if (line == breakpointLine) flags |= LF_BREAKPOINT;
    return flags;
  }
  // At -1 no line matches and no breakpoint is shown.
  int breakpointLine = -1;
  // Calls of ParseLine so far; the test of parsing per key compares it before and after a key.
  int parses = 0;
};

// Every character its own run of one colour and font, or (split off) the
// whole line one run: the two must paint the same pixels.
class SplitRunsView : public CLucidEditView {
 public:
  // Index 6 and normal text both come out black, so splitting a line into runs of the two must not
  // change a pixel.
  uint32_t GetColor(int index) override {
    return index == COLORINDEX_WHITESPACE || index == COLORINDEX_BKGND ? 0xFFFFFF : index == 3 ? 0xE0E0E0 : 0x000000;
  }
  bool GetBold(int index) override { return bold && index == 6; }
  // With split on, "abc" gives the runs {0, 6}, {1, normal} and {2, 6}; with it off no block is
  // added and the line stays one run.
  uint32_t ParseLine(uint32_t cookie, int line, TEXTBLOCK* blocks, int& items) override {
    if (blocks != nullptr && split)
      for (int i = 0; i < GetLineLength(line); ++i) blocks[items++] = {i, i % 2 == 0 ? 6 : COLORINDEX_NORMALTEXT};
    return cookie;
  }
  // Changing it does not tell the view, so ResetView has to follow before the next picture.
  bool split = false;
  bool bold = false;
};

using editor_tests::Fill;

// The painting test addresses these lines by index from 0: 3 is "int counter;", 4 is empty, 6 is
// the opening brace of delay, 14 the toggle line and 19 the long one. Inserting a line shifts its
// expectations.
const char kSource[] =
    "#include <reg51.h>\r\n"
    "\r\n"
    "/* Blink the LED on P1.0. */\r\n"
    "int counter;\r\n"
    "\r\n"
    "void delay(unsigned n)\r\n"
    "{\r\n"
    "\twhile (n--)\r\n"
    "\t\t;\t/* wait */\r\n"
    "}\r\n"
    "\r\n"
    "int main(void)\r\n"
    "{\r\n"
    "\tfor (;;) {\r\n"
    "\t\tP1 ^= 1;\t\t// toggle\r\n"
    "\t\tdelay(1000);\r\n"
    "\t}\r\n"
    "\treturn 0;\r\n"
    "}\r\n"
    "/* a long line that runs far past the window's right edge to show the horizontal scroll: "
    "0123456789 0123456789 0123456789 0123456789 0123456789 0123456789 end */";

QString ScreenPath(const QString& name) {
  // A picture cannot be saved into a folder that does not exist, so it is made on each call.
  QDir().mkpath(QStringLiteral(BUILD_DIR "/ide-screens"));
  return QStringLiteral(BUILD_DIR "/ide-screens/") + name;
}

// Shows a view of the buffer in a window of the given size, ready for
// keys and pictures.
bool ShowAttached(CLucidTextView& view, CLucidTextBuffer& buffer, int width, int height) {
  // Sized before it is shown, so the first layout already has the size the test counts on.
  view.resize(width, height);
  view.AttachToBuffer(&buffer);
  view.show();
  return QTest::qWaitForWindowExposed(&view);
}

// False when the program cannot be started, runs longer than 60 seconds or exits with a code other
// than 0. The output then stays untouched; on success it is replaced, not appended to.
bool Run(const QString& program, const QStringList& arguments, QByteArray* out = nullptr) {
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForFinished(60000) || process.exitCode() != 0) return false;
  if (out != nullptr) *out = process.readAllStandardOutput();
  return true;
}

}  // namespace

// Each test fills its own buffer, attaches one or more views and drives them by events, commands
// or direct calls, then checks the buffer's text, the cursor or a grabbed picture. Positions are
// written {character, line}, both from 0, while GoToLine and the status pane count lines from 1.
// The margin switch and the last search are static state shared by all views, so tests that depend
// on them set or reset them.
class EditorViewTest : public QObject {
  Q_OBJECT
 private slots:
  // The switch is static and would otherwise carry its value from one test to the next.
  void init() { CTextViewCore::SetSelectionMarginSwitch(true); }

  // Sets up a selection, bookmarks and a breakpoint at known lines, grabs the viewport and samples
  // single pixels at places computed from the cell size.
  void paintsTabsSelectionMarksAndColours() {
    CLucidTextBuffer buffer;
    Fill(buffer, kSource);
    ColouredView view;
    QVERIFY(ShowAttached(view, buffer, 520, 420));
    view.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&view));
    // The selection is sampled below, so the view is made active and focused before the picture is
    // taken.
    view.setFocus();
    buffer.SetLineFlag(3, LF_BOOKMARK, true, false);
    buffer.SetLineFlag(11, LF_BOOKMARK_FIRST << 2, true);
    buffer.SetLineFlag(14, LF_BOOKMARK_FIRST, true);
    view.breakpointLine = 14;
    view.SetAnchor({3, 3});
    view.SetSelection({3, 3}, {6, 7});
    view.SetCursorPos({6, 7});
    view.viewport()->update();
    QImage image = view.viewport()->grab().toImage();
    QVERIFY(view.grab().save(ScreenPath("editor-view.png")));
    // Column c of line n starts at x = m + c * w and y = n * h; adding half a cell samples its
    // middle.
    const int h = view.GetLineHeight(), w = view.GetCharWidth(), m = view.GetMarginWidth();
    // The breakpoint row is red across, its margin shows the breakpoint icon.
    QCOMPARE(image.pixelColor(m + 44 * w, 14 * h + h / 2), QColor(255, 0, 0));
    // The icon is 16 pixels high, starts at x = 2 and is centred in the row. With h = 20 its top
    // is 2 pixels into the row, and 7 more reach its middle.
    QCOMPARE(image.pixelColor(2 + 7, 14 * h + (h - 16) / 2 + 7), QColor(220, 0, 0));
    // The selection: its middle line across the text, the empty line 4's
    // one-character mark, the rest of line 4 white.
    QCOMPARE(image.pixelColor(m + w + w / 2, 6 * h + h / 2), QColor(0, 0, 128));
    QCOMPARE(image.pixelColor(m + w / 2, 4 * h + h / 2), QColor(0, 0, 128));
    QCOMPARE(image.pixelColor(m + 3 * w, 4 * h + h / 2), QColor(255, 255, 255));
    // The mark behind line 3's last character, then white.
    const int end3 = view.GetLineDisplayLength(3);
    // "int counter;" is 12 cells wide: the mark fills cell 12, sampled at 12.5, and cell 14 must
    // be white again.
    QCOMPARE(image.pixelColor(m + end3 * w + w / 2, 3 * h + h / 2), QColor(0, 0, 128));
    QCOMPARE(image.pixelColor(m + (end3 + 2) * w, 3 * h + h / 2), QColor(255, 255, 255));
    // The margin is grey; the plain bookmark's icon is drawn on line 3.
    QCOMPARE(image.pixelColor(m - 1, 1 * h + 2), QColor(224, 224, 224));
    QCOMPARE(image.pixelColor(2 + 2, 3 * h + (h - 16) / 2 + 5), QColor(0, 160, 200));
    // Off: one pixel in colour 1.
    view.SetSelectionMargin(false);
    // Grabbed anew, since the earlier picture still shows the wide margin.
    image = view.viewport()->grab().toImage();
    QCOMPARE(view.GetMarginWidth(), 1);
    QCOMPARE(image.pixelColor(0, 3 * h + 2), QColor(255, 255, 255));
    view.SetSelectionMargin(true);
    // Scrolled sideways to the long line's end.
    view.SetCursorPos({0, 19});
    view.RunCommand(32859);  // End
    // The line is far wider than the 520 pixel window, so its end can be in sight only after a
    // sideways scroll.
    QVERIFY(view.GetOffsetChar() > 0);
    QVERIFY(view.grab().save(ScreenPath("editor-view-scrolled.png")));
    view.DetachFromBuffer();
  }

  // A run's last glyph is not cut by the next run or the row's end: the
  // line drawn as one run and as a run per character gives the same pixels,
  // for the fonts the views use (the base font shown in the system's fixed
  // font when the machine lacks it, at several sizes).
  void runsDrawWholeGlyphs() {
    CLucidTextBuffer buffer;
    Fill(buffer, "#include <8051.h>\r\nunsigned long cycles;\r\nWMW_mw@%&{}|");
    for (const char* face : {"Courier New", "DejaVu Sans Mono"}) {
      for (int size : {11, 13, 16, 19}) {
        SplitRunsView view;
        view.resize(600, 120);
        LOGFONT font = view.GetBaseFont();
        // The size limit cuts a name that is too long and still ends it with a null.
        std::snprintf(font.lfFaceName, sizeof font.lfFaceName, "%s", face);
        font.lfHeight = size;
        view.SetFont(font);
        view.AttachToBuffer(&buffer);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Taken with split off, as the picture to compare with.
        const QImage whole = view.viewport()->grab().toImage();
        view.split = true;
        // The buffer has not changed, so the view must be told to drop what it knows of the lines
        // and parse them again with split on.
        view.ResetView();
        const QImage runs = view.viewport()->grab().toImage();
        QString where;
        // The break below leaves only the loop over x; the test of where ends the loop over y, so
        // the first difference is the one reported.
        for (int y = 0; y < whole.height() && where.isEmpty(); ++y)
          for (int x = 0; x < whole.width(); ++x)
            if (whole.pixel(x, y) != runs.pixel(x, y)) {
              where = QString("%1 %2: first difference at (%3, %4), cell %5").arg(face).arg(size).arg(x).arg(y)
                          .arg((x - view.GetMarginWidth()) / view.GetCharWidth());
              break;
            }
        // The two pictures are kept only for a failure, and before QVERIFY2 leaves the function.
        if (!where.isEmpty()) {
          whole.save(ScreenPath("editor-runs-whole.png"));
          runs.save(ScreenPath("editor-runs-split.png"));
        }
        QVERIFY2(where.isEmpty(), qPrintable(where));
        view.DetachFromBuffer();
      }
    }
    // A picture of coloured runs, four times enlarged, to look at.
    CLucidTextBuffer source;
    Fill(source, "#include <8051.h>\r\nint cycles; return cycles;\r\n");
    ColouredView coloured;
    QVERIFY(ShowAttached(coloured, source, 400, 80));
    // Cut to the two lines with text, so the enlarged picture stays small.
    const QImage rows = coloured.viewport()->grab().toImage().copy(0, 0, 300, 2 * coloured.GetLineHeight());
    // The fast transformation repeats pixels without smoothing, so cut glyph edges stay visible.
    QVERIFY(rows.scaled(rows.size() * 4, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                .save(ScreenPath("editor-runs-zoomed.png")));
    coloured.DetachFromBuffer();
  }

  // Follows one line through typing, undo, overwriting and read-only, asking the command updates
  // for the state between the steps.
  void keysTypingAndStatusPane() {
    CLucidTextBuffer buffer;
    Fill(buffer, "\tint x;");
    ColouredView view;
    QVERIFY(ShowAttached(view, buffer, 400, 200));
    view.setFocus();
    QTest::keyClick(&view, Qt::Key_End);
    QTest::keyClick(&view, Qt::Key_Return);
    QTest::keyClicks(&view, "y = 2;");
    // Enter took over the tab of the line above; only "y = 2;" was typed.
    QCOMPARE(QString::fromStdString(std::string(buffer.GetLine(1))), QString("\ty = 2;"));
    CCmdUI pane;
    pane.id = 149;
    view.OnCmdMsg(149, CmdMsg::Update, &pane);
    // The cursor is at {7, 1}: the tab counts as one character, and both numbers are shown from 1.
    QCOMPARE(QString::fromStdString(*pane.text), QString("Ln 2, Col 8"));
    CCmdUI redo;
    view.OnCmdMsg(57644, CmdMsg::Update, &redo);
    // With nothing to redo the text names no action; after the undo below it says "Typing".
    QCOMPARE(QString::fromStdString(*redo.text), QString("&Redo\tCtrl+Y"));
    QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
    // One undo takes back " 2;" and not the whole line, so a run of typing is split into several
    // steps.
    QCOMPARE(QString::fromStdString(std::string(buffer.GetLine(1))), QString("\ty ="));
    view.OnCmdMsg(57644, CmdMsg::Update, &redo);
    QCOMPARE(QString::fromStdString(*redo.text), QString("&Redo Typing\tCtrl+Y"));
    QTest::keyClick(&view, Qt::Key_Insert);
    CCmdUI ovr;
    view.OnCmdMsg(59140, CmdMsg::Update, &ovr);
    // Here enabled means that the overwrite pane is lit.
    QVERIFY(ovr.enabled);
    QTest::keyClick(&view, Qt::Key_Home);
    QTest::keyClick(&view, Qt::Key_Home);  // the first non-blank, then column 0
    // The key code is unknown, so the view can only take the character from the event's text.
    QKeyEvent accented(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8("\xC3\xA9"));
    QApplication::sendEvent(&view, &accented);  // é over the tab, as UTF-8
    // In overwrite mode the one-byte tab gives way to the two bytes of the new character.
    QCOMPARE(QString::fromStdString(std::string(buffer.GetLine(1))), QString::fromUtf8("\xC3\xA9y ="));
    buffer.SetReadOnly(true);
    CCmdUI readOnly;
    view.OnCmdMsg(148, CmdMsg::Update, &readOnly);
    QVERIFY(readOnly.enabled);
    // The keys still reach the view; the read-only buffer must keep its text.
    QTest::keyClicks(&view, "zz");
    QCOMPARE(QString::fromStdString(std::string(buffer.GetLine(1))), QString::fromUtf8("\xC3\xA9y ="));
    view.DetachFromBuffer();
  }

  // What an input method commits goes in as UTF-8, characters outside the
  // basic plane whole; a composition still open inserts nothing.
  void anInputMethodsTextGoesInAsUtf8() {
    CLucidTextBuffer buffer;
    Fill(buffer, "ab");
    CLucidEditView view;
    view.AttachToBuffer(&buffer);
    view.resize(300, 100);
    view.show();
    view.SetCursorPos({1, 0});
    // The first argument is the text being composed, not committed, so the buffer must not change.
    QInputMethodEvent composing(QString::fromUtf8("\xE6\x97\xA5"), {});
    QApplication::sendEvent(&view, &composing);
    QCOMPARE(std::string(buffer.GetLine(0)), std::string("ab"));
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf8("\xE2\x82\xAC\xF0\x9F\x98\x80\xE6\x97\xA5"));  // € 😀 日
    QApplication::sendEvent(&view, &commit);
    QCOMPARE(std::string(buffer.GetLine(0)), std::string("a\xE2\x82\xAC\xF0\x9F\x98\x80\xE6\x97\xA5" "b"));
    // Positions count bytes: 3, 4 and 3 for the three characters after the "a" make 11.
    QCOMPARE(view.GetCursorPos().x, 1 + 3 + 4 + 3);
    CTextPos cursor;
    QVERIFY(buffer.Undo(cursor));
    QCOMPARE(std::string(buffer.GetLine(0)), std::string("ab"));  // one typing step
    view.DetachFromBuffer();
  }

  // The colouring parses, for a key, at most the lines in sight: also the
  // first key that draws a line with text after many lines typed empty,
  // whose cookies the drawing of the empty lines kept.
  void aKeyParsesAtMostTheLinesInSight() {
    // The 2000 lines end in a line break, so the buffer holds 2001 lines, the last one empty.
    CLucidTextBuffer buffer;
    std::string text;
    for (int i = 0; i < 2000; ++i) text += "int value" + std::to_string(i) + ";\r\n";
    Fill(buffer, text);
    ColouredView view;
    QVERIFY(ShowAttached(view, buffer, 900, 700));
    view.setFocus();
    view.GoToLine(1000, false);
    view.MoveEnd(false);
    QApplication::processEvents();
    // Two more than the lines the view reports as fitting.
    const int bound = view.GetScreenLines() + 2;
    int most = 0;
    // Runs the pending paints after the key, so the parsing they cause is counted for this key and
    // not for the next.
    auto key = [&](Qt::Key k) {
      const int before = view.parses;
      QTest::keyClick(&view, k);
      QApplication::processEvents();
      most = std::max(most, view.parses - before);
    };
    // A line wider than the view, so that Enter scrolls it back to its start.
    for (int i = 0; i < 200; ++i) key(Qt::Key_X);
    for (int i = 0; i < 300; ++i) key(Qt::Key_Return);
    // The line has no indent to copy, so each Backspace undoes one Enter and the count is back at
    // 2001.
    for (int i = 0; i < 300; ++i) key(Qt::Key_Backspace);
    QCOMPARE(buffer.GetLineCount(), 2001);
    QVERIFY2(most <= bound, qPrintable(QString("%1 parses for one key, bound %2").arg(most).arg(bound)));
  }

  // Plays a fixed chain of keys in which each step starts where the one before ended, then checks
  // Tab, Match Brace and copying on the resulting text.
  void theEditorsKeysReachTheirCommands() {
    CLucidTextBuffer buffer;
    Fill(buffer, "first line\r\n    second\r\nthird (x)\r\nlast");
    ColouredView view;
    QVERIFY(ShowAttached(view, buffer, 400, 200));
    view.setFocus();
    struct {
      int key;
      Qt::KeyboardModifiers modifiers;
      CTextPos cursor;
    } steps[] = {
        {Qt::Key_End, Qt::ControlModifier, {4, 3}},   {Qt::Key_Home, Qt::ControlModifier, {0, 0}},
        {Qt::Key_Right, Qt::ControlModifier, {6, 0}}, {Qt::Key_Down, Qt::NoModifier, {6, 1}},
        {Qt::Key_Home, Qt::NoModifier, {4, 1}},       {Qt::Key_3, Qt::ControlModifier, {4, 1}},
        {Qt::Key_PageDown, Qt::NoModifier, {4, 3}},   {Qt::Key_3, Qt::AltModifier, {0, 1}},
        {Qt::Key_Down, Qt::NoModifier, {0, 2}},       {Qt::Key_Right, Qt::ShiftModifier, {1, 2}},
    };
    for (const auto& step : steps) {
      QTest::keyClick(&view, static_cast<Qt::Key>(step.key), step.modifiers);
      QCOMPARE(view.GetCursorPos(), step.cursor);
    }
    QVERIFY(view.HasSelection());
    QTest::keyClick(&view, Qt::Key_Tab);  // reaches the view: replaces the selection with a tab
    QCOMPARE(QString::fromStdString(std::string(buffer.GetLine(2))), QString("\third (x)"));
    QTest::keyClick(&view, Qt::Key_End);
    // "\third (x)" has 9 characters, so this puts the cursor at 8, before the closing bracket; its
    // partner is at 6.
    QTest::keyClick(&view, Qt::Key_Left);
    QTest::keyClick(&view, Qt::Key_E, Qt::ControlModifier);  // Match Brace
    QCOMPARE(view.GetCursorPos(), (CTextPos{6, 2}));
    QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    // The buffer splits lines at CR LF, but the clipboard text has single line feeds.
    QCOMPARE(QApplication::clipboard()->text(), QString("first line\n    second\n\third (x)\nlast"));
    view.DetachFromBuffer();
  }

  // Parses one script, then runs its commands one at a time: the first four succeed, the other six
  // must each fail with an error text.
  void scriptVerbsGoFindAndPrint() {
    // A search left by another test could change what the find verbs do.
    CTextViewCore::ResetLastSearch();
    CScriptParser parser;
    AddEditorScriptVerbs(parser);
    QTemporaryDir dir;
    const std::string pdf = dir.filePath("verbs.pdf").toStdString();
    std::vector<ScriptCommand> commands;
    std::vector<ScriptError> errors;
    parser.Parse("goto-line 3\nfind \"Beta\" c\nfind zeta\nprint-pdf \"" + pdf +
                     "\"\ngoto-line 0\ngoto-line 1000000000\ngoto-line x\nfind a q\nprint-pdf /nonexistent/x.pdf\n"
                     "print-marks\n",
                 commands, errors);
    // Bad arguments such as "goto-line x" pass the parser and are refused only when the verb runs.
    QVERIFY(errors.empty());
    QCOMPARE(commands.size(), size_t(10));  // the last: marks of a view that is no source view
    CLucidTextBuffer buffer;
    Fill(buffer, "alpha\r\nbeta\r\ngamma\r\nBeta beta");
    CScriptedPrompt prompt;
    ColouredView view;
    view.SetEnvironment(nullptr, nullptr, &prompt);
    view.AttachToBuffer(&buffer);
    std::string error;
    QVERIFY(RunEditorScriptVerb(view, commands[0], error));
    QCOMPARE(view.GetCursorPos(), (CTextPos{0, 2}));
    QVERIFY(RunEditorScriptVerb(view, commands[1], error));
    QCOMPARE(view.GetCursorPos(), (CTextPos{4, 3}));  // "Beta" selected, matched by case
    QVERIFY(RunEditorScriptVerb(view, commands[2], error));
    // A search without a match still counts as a verb that ran; the user learns of it through the
    // prompt.
    QCOMPARE(prompt.Records().size(), size_t(1));
    QCOMPARE(QString::fromStdString(prompt.Records()[0].request.text), QString("Cannot find the string \"zeta\"."));
    QVERIFY(RunEditorScriptVerb(view, commands[3], error));
    QVERIFY(QFileInfo(QString::fromStdString(pdf)).size() > 0);
    for (size_t i = 4; i < commands.size(); ++i) {
      // Emptied each time, so a text left by the previous command cannot satisfy the check.
      error.clear();
      QVERIFY(!RunEditorScriptVerb(view, commands[i], error));
      QVERIFY(!error.empty());
    }
    view.DetachFromBuffer();
    CTextViewCore::ResetLastSearch();
  }

  // Two panes share one buffer: scrolling one moves the other, an edit in either shows in the same
  // text, and each keeps its own cursor.
  void twoViewsOfOneBufferInASplitter() {
    CLucidTextBuffer buffer;
    std::string text;
    for (int i = 0; i < 200; ++i) text += "line " + std::to_string(i) + "\tvalue\r\n";
    Fill(buffer, text + "end");
    QSplitter splitter(Qt::Horizontal);
    auto* left = new ColouredView;
    auto* right = new ColouredView;
    // The splitter becomes the parent of both views and deletes them, so the test does not.
    splitter.addWidget(left);
    splitter.addWidget(right);
    splitter.resize(700, 300);
    left->AttachToBuffer(&buffer);
    right->OnInitialUpdate();
    right->AttachToBuffer(&buffer);
    splitter.show();
    QVERIFY(QTest::qWaitForWindowExposed(&splitter));
    left->setFocus();
    left->GoToLine(120, false);
    QCOMPARE(right->GetTopLine(), left->GetTopLine());  // one row keeps its top line
    QTest::keyClicks(left, "X");
    // GoToLine took 120 counted from 1, which is index 119.
    QCOMPARE(std::string(buffer.GetLine(119)), std::string("Xline 119\tvalue"));
    right->SetCursorPos({3, 119});
    QTest::keyClick(right, Qt::Key_Delete);  // the other view edits the same text
    // In "Xline" character 3 is the "n".
    QCOMPARE(std::string(buffer.GetLine(119)), std::string("Xlie 119\tvalue"));
    // The deletion lies behind the left view's cursor, so that cursor stays where typing "X" left
    // it.
    QCOMPARE(left->GetCursorPos(), (CTextPos{1, 119}));
    QVERIFY(splitter.grab().save(ScreenPath("editor-two-views.png")));
    left->DetachFromBuffer();
    right->DetachFromBuffer();
  }

  // Lambdas stand in for the dialogs: they look at the settings the view offers and change them as
  // a user would, and the test checks what the view does afterwards.
  void findReplaceAndGoToThroughTheirDialogs() {
    CTextViewCore::ResetLastSearch();
    CLucidTextBuffer buffer;
    Fill(buffer, "alpha beta alpha\r\nsecond");
    CMemoryProfile profile;
    ColouredView view;
    view.SetEnvironment(nullptr, &profile, nullptr);
    view.AttachToBuffer(&buffer);
    // Without a handler in onFind the command is refused.
    QVERIFY(!view.RunCommand(57636));  // no dialog: disabled
    view.SetAnchor({6, 0});
    view.SetSelection({6, 0}, {10, 0});
    view.SetCursorPos({10, 0});
    std::string opened;
    bool inactiveShown = false;
    // Runs inside RunCommand, so it sees the view as it is while the dialog is open: the selected
    // "beta" is offered as the text, and the selection shows although the view would be inactive.
    view.onFind = [&](CLucidTextView& v, SFindSettings& settings) {
      opened = settings.text;
      inactiveShown = v.m_bShowInactiveSelection;
      settings.text = "alpha";
      settings.matchCase = true;
    };
    QVERIFY(view.RunCommand(57636));
    QCOMPARE(QString::fromStdString(opened), QString("beta"));
    QVERIFY(inactiveShown && !view.m_bShowInactiveSelection);
    // What the handler left in the settings is stored for the next time.
    QCOMPARE(QString::fromStdString(profile.GetProfileString("LucidEdit\\Find", "FindWhat")), QString("alpha"));
    QVERIFY(view.RunCommand(57640));  // F3 from the selection's end
    // From column 10 the next "alpha" covers 11 to 16, and the cursor goes to its end.
    QCOMPARE(view.GetCursorPos(), (CTextPos{16, 0}));
    // Replace: the selection is saved, follows an edit made while the dialog
    // runs, and is selected again afterwards.
    view.SetAnchor({6, 0});
    view.SetSelection({6, 0}, {10, 0});
    bool scoped = false;
    view.onReplace = [&](CLucidEditView& v, SReplaceSettings& settings) {
      scoped = settings.selectionScope && settings.selectionEnabled;
      int endLine = 0, endChar = 0;
      // Two characters put in front of the selection move it from 6 to 10 to 8 to 12.
      buffer.InsertText(&v, 0, 0, "XX", endLine, endChar, CE_ACTION_REPLACE);
      settings.findWhat = "beta";
    };
    QVERIFY(view.RunCommand(57641));
    QVERIFY(scoped);
    CTextPos start, end;
    view.GetSelection(start, end);
    QCOMPARE(start, (CTextPos{8, 0}));
    QCOMPARE(end, (CTextPos{12, 0}));
    QCOMPARE(QString::fromStdString(profile.GetProfileString("LucidEdit\\Replace", "FindWhat")), QString("beta"));
    view.onGoToLineDialog = [](CLucidTextView&) { return std::optional<int>(2); };
    QVERIFY(view.RunCommand(32848));
    // The dialog's answer of 2 counts from 1, so the cursor lands on index 1.
    QCOMPARE(view.GetCursorPos(), (CTextPos{0, 1}));
    view.DetachFromBuffer();
    CTextViewCore::ResetLastSearch();
  }

  // Copies with line feeds, then pastes text with mixed line ends and a very large one.
  void clipboardConvertsLineEnds() {
    CLucidTextBuffer buffer;
    Fill(buffer, "one\r\ntwo");
    ColouredView view;
    view.AttachToBuffer(&buffer);
    view.SelectAll();
    view.Copy();
    QCOMPARE(QApplication::clipboard()->text(), QString("one\ntwo"));
    // A lone line feed and a lone carriage return must each end a line on pasting.
    QApplication::clipboard()->setText("a\nb\rc");
    view.SetAnchor({3, 1});
    view.SetSelection({3, 1}, {3, 1});
    view.SetCursorPos({3, 1});
    view.RunCommand(57637);
    // The text goes in behind "two", giving "one", "twoa", "b" and "c".
    QCOMPARE(buffer.GetLineCount(), 4);
    QCOMPARE(std::string(buffer.GetLine(1)), std::string("twoa"));
    // A big clipboard: 50 MB of short lines pasted in one step.
    QApplication::clipboard()->setText(QString(QStringLiteral("0123456789abcdef\n")).repeated(3 * 1024 * 1024));
    view.RunCommand(57637);
    // Each of the 3145728 pasted line feeds adds one line to the four already there.
    QCOMPARE(buffer.GetLineCount(), 4 + 3 * 1024 * 1024);
    view.DetachFromBuffer();
  }

  void dropsTextAndRefusesOtherData() {
    CLucidTextBuffer buffer;
    Fill(buffer, "drop here");
    ColouredView view;
    QVERIFY(ShowAttached(view, buffer, 300, 100));
    // One pixel inside column 5, which is the place before "here".
    const QPoint at(view.GetMarginWidth() + 5 * view.GetCharWidth() + 1, 3);
    QMimeData image;
    image.setData("image/png", QByteArray("\x89PNG", 4));
    // The event only points to the data, which must live until the event has been handled.
    QDragEnterEvent refused(at, Qt::CopyAction | Qt::MoveAction, &image, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &refused);
    QVERIFY(!refused.isAccepted());
    QMimeData words;
    words.setText("new ");
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &words, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &enter);
    QVERIFY(enter.isAccepted());
    QCOMPARE(enter.dropAction(), Qt::MoveAction);  // without Ctrl
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &words, Qt::LeftButton, Qt::ControlModifier);
    QApplication::sendEvent(view.viewport(), &move);
    QCOMPARE(move.dropAction(), Qt::CopyAction);  // with Ctrl
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &words, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &drop);
    // The drop carries no Ctrl, and the text goes in at the point of the drop, not at the cursor.
    QCOMPARE(QString::fromStdString(std::string(buffer.GetLine(0))), QString("drop new here"));
    view.DetachFromBuffer();
  }

  // Feeds the drawing a line of 10 MB, all byte values, broken UTF-8 and a font that is not
  // installed; the view must still measure, move and paint.
  void badInputIsDrawn() {
    CLucidTextBuffer buffer;
    std::string bytes(10 * 1024 * 1024, 'x');
    bytes += "\r\n";
    // The two line end characters become question marks, otherwise the 256 bytes would not stay on
    // one line.
    for (int c = 0; c < 256; ++c) bytes += static_cast<char>(c == '\r' || c == '\n' ? '?' : c);
    // A lead byte with a wrong follower, a sequence cut short, then a whole four-byte character.
    bytes += "\r\n\xC3\x28\xE2\x82\xF0\x9F\x98\x80";
    Fill(buffer, bytes);
    ColouredView view;
    LOGFONT missing;
    missing.lfHeight = 14;
    SetFaceName(missing, "No Such Font Family");
    view.SetFont(missing);
    QVERIFY(ShowAttached(view, buffer, 500, 200));
    // A width of 0 would break every computation of a column, so the missing font must be replaced
    // by one with real metrics.
    QVERIFY(view.GetCharWidth() > 0);
    view.SetCursorPos({0, 0});
    view.RunCommand(32859);  // End of the 10 MB line
    QCOMPARE(view.GetCursorPos().x, 10 * 1024 * 1024);
    QImage image = view.viewport()->grab().toImage();
    QVERIFY(!image.isNull());
    view.SetCursorPos({0, 1});
    view.RunCommand(32851);
    QVERIFY(view.grab().save(ScreenPath("editor-control-bytes.png")));
    // Lines count from 1, so 0 and -1 are refused like a number past the end.
    QVERIFY(!view.GoToLine(0, false) && !view.GoToLine(-1, false) && !view.GoToLine(1000000000, false));
    view.DetachFromBuffer();
  }

  // The values are hundredths of a millimetre, so 1500 is 15 mm. One margin is stored beforehand,
  // one is changed in the dialog and one left at its default.
  void pageSetupKeepsTheMarginsInHundredthsOfAMillimetre() {
    CMemoryProfile profile;
    profile.WriteProfileInt("LucidEdit\\PageSetup", "TopMargin", 1500);
    ColouredView view;
    view.SetEnvironment(nullptr, &profile, nullptr);
    bool seen = false;
    // Started before the command, because the modal dialog holds RunCommand until it is closed;
    // the timer fires inside the dialog's own event loop.
    QTimer::singleShot(200, [&] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      seen = true;
      // The boxes come in the order left, right, top, bottom, and the indices below depend on it.
      const QList<QSpinBox*> boxes = dialog->findChildren<QSpinBox*>();
      if (boxes.size() == 4) {
        QCOMPARE(boxes[2]->value(), 1500);  // Top
        QCOMPARE(boxes[0]->value(), 1000);  // Left, the default
        boxes[3]->setValue(2500);            // Bottom
      }
      dialog->grab().save(ScreenPath("editor-page-setup.png"));
      dialog->accept();
    });
    view.RunCommand(57605);
    // Proves that the lambda found the dialog; without this its checks could be skipped unnoticed.
    QVERIFY(seen);
    QCOMPARE(profile.GetProfileInt("LucidEdit\\PageSetup", "BottomMargin", 0), 2500);
    // The fallback here is 0, so 1000 shows that accepting wrote the untouched default too.
    QCOMPARE(profile.GetProfileInt("LucidEdit\\PageSetup", "LeftMargin", 0), 1000);
    QCOMPARE(profile.GetProfileInt("LucidEdit\\PageSetup", "TopMargin", 0), 1500);
  }

  // Prints 301 lines and reads the file back as text for order and footers and as a picture for
  // the top margin, then tries an empty buffer, a bad path and huge margins.
  void printsToPdf() {
    CLucidTextBuffer buffer;
    std::string text;
    for (int i = 1; i <= 300; ++i) text += "source line " + std::to_string(i) + "\tend\r\n";
    Fill(buffer, text + "last");
    ColouredView view;
    view.AttachToBuffer(&buffer);
    QTemporaryDir dir;
    const QString pdf = dir.filePath("out.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageSize(QPageSize(QPageSize::A4));
    // With the full page and no printer margins, the distances on paper come from the view's own
    // page setup alone.
    printer.setFullPage(true);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QVERIFY(view.PrintTo(printer));
    QByteArray layout;
    QVERIFY(Run("pdftotext", {"-layout", pdf, "-"}, &layout));
    // pdftotext ends each page with a form feed, so the empty piece after the last one is skipped.
    const QStringList pages = QString::fromUtf8(layout).split('\f', Qt::SkipEmptyParts);
    int expected = 1;
    QStringList footers;
    for (const QString& page : pages) {
      for (QString row : page.split('\n')) {
        // Squeezes the blanks that stand for the tab into one, so the row can be compared as a
        // whole.
        row = row.simplified();
        if (row.startsWith("Page ")) {
          footers << row;
        } else if (row.startsWith("source line")) {
          // The running number catches a line that is lost, printed twice or out of order at a
          // page break.
          QCOMPARE(row, QString("source line %1 end").arg(expected));
          ++expected;
        }
      }
    }
    // One past the last numbered line, because it is raised after each match.
    QCOMPARE(expected, 301);
    QVERIFY(footers.size() >= 2);
    QCOMPARE(footers.size(), pages.size());
    // Both places of %1 take the same number, so the last of three pages reads "Page 3/3".
    QCOMPARE(footers.last(), QString("Page %1/%1").arg(pages.size()));
    // Page 1 at 72 dpi: the first dark row 10 mm (28 points) to 10 mm plus
    // one print line below the top.
    QVERIFY(Run("pdftoppm", {"-r", "72", "-f", "1", "-l", "1", "-gray", pdf, dir.filePath("page")}));
    // pdftoppm pads page numbers to the width of the highest one, so this name holds while the
    // print has fewer than ten pages.
    QImage page(dir.filePath("page-1.pgm"));
    QVERIFY(!page.isNull());
    int firstDark = -1;
    // The condition on firstDark ends the outer loop, since the break below leaves only the inner
    // one.
    for (int y = 0; y < page.height() && firstDark < 0; ++y)
      for (int x = 0; x < page.width(); ++x)
        if (qGray(page.pixel(x, y)) < 128) {
          firstDark = y;
          break;
        }
    // Turns the height of a print line into pixels at 72 dpi, plus 2 to spare. A font height of 16
    // on a 96 dpi screen gives 12 * 72 / 96 + 2 = 11, so rows 28 to 39 pass.
    const int lineAt72 = (std::abs(view.GetBaseFont().lfHeight) / 2 + 4) * 72 / view.logicalDpiY() + 2;
    QVERIFY2(firstDark >= 28 && firstDark <= 28 + lineAt72, qPrintable(QString::number(firstDark)));
    page.save(ScreenPath("editor-print-page1.png"));
    // An empty buffer is one page with its footer; a path that cannot be
    // written is refused.
    CLucidTextBuffer empty;
    empty.InitNew();
    view.AttachToBuffer(&empty);
    const QString emptyPdf = dir.filePath("empty.pdf");
    printer.setOutputFileName(emptyPdf);
    QVERIFY(view.PrintTo(printer));
    QVERIFY(Run("pdftotext", {"-layout", emptyPdf, "-"}, &layout));
    // With no text on the page, the footer is all that pdftotext finds.
    QCOMPARE(QString::fromUtf8(layout).simplified(), QString("Page 1/1"));
    printer.setOutputFileName("/nonexistent-folder/x.pdf");
    QVERIFY(!view.PrintTo(printer));
    // Margins larger than the page: one line a page.
    CMemoryProfile profile;
    // 50000 is 500 mm, more than either side of an A4 page, so no room is left for text.
    for (const char* side : {"LeftMargin", "RightMargin", "TopMargin", "BottomMargin"})
      profile.WriteProfileInt("LucidEdit\\PageSetup", side, 50000);
    view.SetEnvironment(nullptr, &profile, nullptr);
    CLucidTextBuffer three;
    Fill(three, "one\r\ntwo\r\nthree");
    view.AttachToBuffer(&three);
    const QString marginsPdf = dir.filePath("margins.pdf");
    printer.setOutputFileName(marginsPdf);
    QVERIFY(view.PrintTo(printer));
    QVERIFY(Run("pdfinfo", {marginsPdf}, &layout));
    // The word boundary keeps 30 or more pages from passing as 3.
    QVERIFY2(QString::fromUtf8(layout).contains(QRegularExpression("Pages:\\s+3\\b")), layout.constData());
    // The buffer three was declared after the view and is destroyed before it, so the view must
    // let go of it here.
    view.DetachFromBuffer();
  }
};

// Supplies main with the application object that widgets, clipboard and printing need.
QTEST_MAIN(EditorViewTest)
#include "editor_view_test.moc"
