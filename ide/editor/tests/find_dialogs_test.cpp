// The Find and Replace dialogs over edit views of real buffers on the
// offscreen platform: their buttons clicked, their boxes typed into, their
// messages answered by a scripted prompt. Pictures of both dialogs go to
// build-test/ide-screens/.
#include <QApplication>
#include <climits>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

#include "ide/editor/FindDialogs.h"
#include "ide/editor/GoToDlg.h"
#include "ide/editor/GotoLineDlg.h"
#include "ide/editor/LucidEditView.h"
#include "ide/shell/core/IPrompt.h"

using namespace ide;

namespace {

void Fill(CLucidTextBuffer& buffer, const std::string& text) {
  buffer.InitNew();
  int endLine = 0, endChar = 0;
  buffer.InternalInsertText(nullptr, 0, 0, std::string_view(text), endLine, endChar);
}

// Copies the lines out, so a list stays valid when the buffer is edited afterwards. Tests compare
// them without line separators.
std::vector<std::string> Lines(CLucidTextBuffer& buffer) {
  std::vector<std::string> out;
  for (int i = 0; i < buffer.GetLineCount(); ++i) out.emplace_back(buffer.GetLine(i));
  return out;
}

// A dialog's controls carry their numeric id, in decimal, as object name. The result is null when
// no child has that name, and also when the one that has it is not a W.
template <class W>
W* Control(QWidget& dialog, int id) {
  return dialog.findChild<W*>(QString::number(id));
}

// The enabled check matters because a click on a disabled button does nothing, and the test would
// then fail later for a less obvious reason. A failing QVERIFY returns from this helper only; the
// calling test is marked failed but runs on.
void Click(QWidget& dialog, int id) {
  QPushButton* button = Control<QPushButton>(dialog, id);
  QVERIFY(button != nullptr);
  QVERIFY(button->isEnabled());
  QTest::mouseClick(button, Qt::LeftButton);
}

// Positions are {character, line}, both counted from 0: {4, 1} is the fifth character of the
// second line.
CTextPos SelStart(CTextViewCore& view) {
  CTextPos s, e;
  view.GetSelection(s, e);
  return s;
}

CTextPos SelEnd(CTextViewCore& view) {
  CTextPos s, e;
  view.GetSelection(s, e);
  return e;
}

// Creates the folder on demand, since saving a picture does not create missing directories.
QString ScreenPath(const QString& name) {
  QDir().mkpath(QStringLiteral(BUILD_DIR "/ide-screens"));
  return QStringLiteral(BUILD_DIR "/ide-screens/") + name;
}

// A view with its own buffer.
struct Doc {
  // The buffer gets its text before the view is attached, so the view starts on the finished
  // document.
  explicit Doc(const std::string& text) {
    Fill(buffer, text);
    view.resize(400, 200);
    view.AttachToBuffer(&buffer);
  }
  // Detaches in the destructor body, while both members are still alive.
  ~Doc() { view.DetachFromBuffer(); }
  // Declared before the view and therefore destroyed after it: members go in reverse order.
  CLucidTextBuffer buffer;
  CLucidEditView view;
};

}  // namespace

// Qt Test finds the tests as private slots and runs them in order of declaration on one object, so
// whatever a test leaves in a member or a global is seen by the next one.
class FindDialogsTest : public QObject {
  Q_OBJECT
 private slots:
  // Qt Test calls this before each test. The two histories are shared by the whole process and the
  // prompt by all tests here, so checks such as "exactly one message" hold only after this
  // clearing.
  void init() {
    FindTextHistory().Clear();
    ReplaceTextHistory().Clear();
    prompt.Clear();
  }

  void findEnablesItsButtonsByTheTextAndTheAllDocumentsBox() {
    Doc doc("alpha");
    CSearchHistory history;
    CFindDlg dialog(doc.view, history, &prompt);
    // Opened with default settings the search text is empty, which is why both buttons start
    // disabled.
    dialog.Open({}, {0, 0});
    dialog.show();
    QPushButton* next = Control<QPushButton>(dialog, 1);
    QPushButton* mark = Control<QPushButton>(dialog, 2002);
    QVERIFY(!next->isEnabled() && !mark->isEnabled());
    QTest::keyClicks(dialog.FindBox()->lineEdit(), "al");
    QVERIFY(next->isEnabled() && mark->isEnabled());
    // Searching all documents rules out Mark All but not Find Next; the second click on the box
    // brings Mark All back.
    Control<QCheckBox>(dialog, 2006)->click();
    QVERIFY(next->isEnabled() && !mark->isEnabled());
    Control<QCheckBox>(dialog, 2006)->click();
    QVERIFY(mark->isEnabled());
    QPushButton* pattern = Control<QPushButton>(dialog, 2003);
    // isHidden looks at the button's own hidden state, not at whether its dialog is on the screen.
    QVERIFY(pattern != nullptr && pattern->isHidden() && !pattern->isEnabled());
  }

  void findNextSelectsAndClosesOrSaysWhyAndStays() {
    Doc doc("one two\r\ntwo three");
    CSearchHistory history;
    CFindDlg dialog(doc.view, history, &prompt);
    SFindSettings s;
    s.text = "absent";
    dialog.Open(s, {0, 0});
    dialog.show();
    Click(dialog, 1);
    QVERIFY(dialog.isVisible());
    QCOMPARE(prompt.Records().size(), size_t{1});
    QCOMPARE(prompt.Records()[0].request.text, std::string("Cannot find the string \"absent\"."));
    // The failed search left the dialog open, so the same one is used again with a new text.
    dialog.FindBox()->SetText("three");
    Click(dialog, 1);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(SelStart(doc.view), (CTextPos{4, 1}));
    QCOMPARE(SelEnd(doc.view), (CTextPos{9, 1}));
    // Newest first, and a text that was not found is remembered as well.
    QCOMPARE(history.Entries(), (std::vector<std::string>{"three", "absent"}));
  }

  void markAllSetsOneBookmarkALineOrStaysOpen() {
    Doc doc("ab ab ab\r\nnone\r\nab");
    CSearchHistory history;
    CFindDlg dialog(doc.view, history, &prompt);
    SFindSettings s;
    s.text = "zz";
    // This setting opens the dialog with Mark All disabled, and the search direction is up, so
    // that the failed marking below can be seen to switch it to down.
    s.allOpenDocuments = true;
    s.up = true;
    dialog.Open(s, {0, 0});
    dialog.show();
    Control<QCheckBox>(dialog, 2006)->click();  // Mark All is enabled again
    Click(dialog, 2002);
    QVERIFY(dialog.isVisible());
    QCOMPARE(prompt.Records().size(), size_t{1});
    QVERIFY(Control<QRadioButton>(dialog, 2011)->isChecked());  // down chosen
    dialog.FindBox()->SetText("ab");
    Click(dialog, 2002);
    QVERIFY(!dialog.isVisible());
    QVERIFY(doc.view.BookmarkExists());
    QCOMPARE(doc.buffer.GetLineFlags(0) & LF_BOOKMARK, LF_BOOKMARK);
    QCOMPARE(doc.buffer.GetLineFlags(1) & LF_BOOKMARK, 0u);
    QCOMPARE(doc.buffer.GetLineFlags(2) & LF_BOOKMARK, LF_BOOKMARK);
    QVERIFY(doc.view.GetBuffer()->GetLineWithFlag(LF_BOOKMARK) == 0);
    // One press of Next Bookmark from line 0 goes to line 2: line 0 has one mark.
    doc.view.SetCursorPos({5, 0});
    doc.view.OnNextBookmark();
    QCOMPARE(doc.view.GetCursorPos().y, 2);
  }

  void allDocumentsActivatesTheOtherWindowAndKeepsTheFirstSelection() {
    Doc first("nothing here"), second("x\r\nthe target");
    // The view learns of the other windows only through this callback; here it lists the searched
    // view first.
    first.view.onAllDocumentViews = [&] { return std::vector<CTextViewCore*>{&first.view, &second.view}; };
    bool activated = false;
    second.view.onActivate = [&](CLucidTextView& v) { activated = &v == &second.view; };
    // Selects "nothing" as a marker: a search that ends in the other window must leave it in
    // place.
    first.view.SetSelection({0, 0}, {7, 0});
    CSearchHistory history;
    CFindDlg dialog(first.view, history, &prompt);
    SFindSettings s;
    s.text = "target";
    s.allOpenDocuments = true;
    dialog.Open(s, {0, 0});
    dialog.show();
    Click(dialog, 1);
    QVERIFY(!dialog.isVisible());
    QVERIFY(activated);
    QCOMPARE(SelStart(second.view), (CTextPos{4, 1}));
    QCOMPARE(SelStart(first.view), (CTextPos{0, 0}));
    QCOMPARE(SelEnd(first.view), (CTextPos{7, 0}));
    // The first document has no match, but that alone gives no message, as the second one has.
    QVERIFY(prompt.Records().empty());
  }

  void theSameTextSearchedTwiceIsOneEntryAtTheTop() {
    Doc doc("beta alpha beta");
    CSearchHistory history;
    // Each round uses a new dialog on the same history. The list goes from beta, to alpha beta, to
    // beta alpha: a repeated text moves to the top instead of being added again.
    for (const char* text : {"beta", "alpha", "beta"}) {
      CFindDlg dialog(doc.view, history, &prompt);
      SFindSettings s;
      s.text = text;
      dialog.Open(s, {0, 0});
      dialog.show();
      Click(dialog, 1);
    }
    QCOMPARE(history.Entries(), (std::vector<std::string>{"beta", "alpha"}));
    // One more dialog, only opened, to see that its drop-down list is filled from the history.
    CFindDlg dialog(doc.view, history, &prompt);
    dialog.Open({}, {0, 0});
    QCOMPARE(dialog.FindBox()->count(), 2);
    QCOMPARE(dialog.FindBox()->itemText(0), QStringLiteral("beta"));
  }

  void replaceFirstSelectsThenReplacesAndSelectsTheNext() {
    Doc doc("cat dog cat");
    CReplaceDlg dialog(doc.view, FindTextHistory(), ReplaceTextHistory(), &prompt);
    SReplaceSettings s;
    s.findWhat = "cat";
    s.replaceWith = "mouse";
    dialog.Open(s);
    dialog.show();
    // Without a selection offered in the settings, the Selection scope (2019) cannot be chosen and
    // 2020 is the default.
    QVERIFY(!Control<QRadioButton>(dialog, 2019)->isEnabled());
    QVERIFY(Control<QRadioButton>(dialog, 2020)->isChecked());
    QCOMPARE(FindTextHistory().Entries(), (std::vector<std::string>{"cat"}));  // at the start already
    QCOMPARE(ReplaceTextHistory().Entries(), (std::vector<std::string>{"mouse"}));
    // Nothing is selected yet, so the first Replace only finds and selects; the text changes with
    // the second press.
    Click(dialog, 2016);
    QCOMPARE(Lines(doc.buffer)[0], std::string("cat dog cat"));
    QCOMPARE(SelStart(doc.view), (CTextPos{0, 0}));
    Click(dialog, 2016);
    QCOMPARE(Lines(doc.buffer)[0], std::string("mouse dog cat"));
    // The second "cat" stood at character 8; "mouse" is two characters longer than "cat", so it is
    // now at 10.
    QCOMPARE(SelStart(doc.view), (CTextPos{10, 0}));
    QVERIFY(dialog.isVisible());
  }

  void replaceAllInTheSelectionMovesTheBlockEnd() {
    Doc doc("ab ab\r\nab ab ab");
    CReplaceDlg dialog(doc.view, FindTextHistory(), ReplaceTextHistory(), &prompt);
    SReplaceSettings s;
    s.findWhat = "ab";
    s.replaceWith = "long";
    s.selectionScope = s.selectionEnabled = true;
    s.current = s.blockStart = {3, 0};
    s.blockEnd = {5, 1};
    dialog.Open(s);
    dialog.show();
    QVERIFY(Control<QRadioButton>(dialog, 2019)->isChecked());
    Click(dialog, 2017);
    QCOMPARE(Lines(doc.buffer), (std::vector<std::string>{"ab long", "long long ab"}));
    // Two replacements on the block's last line add two characters each: 5 + 2 * 2 = 9. If the end
    // stayed at 5, a further Replace All would cover too little.
    QCOMPARE(dialog.Settings().blockEnd, (CTextPos{9, 1}));
    QCOMPARE(prompt.Records().back().request.text, std::string("3 occurrence(s) have been replaced."));
  }

  void replaceAllCoversTheWholeFileTellsHowManyAndUndoesAtOnce() {
    Doc doc("x1 x2\r\nx3");
    // The cursor stands behind the first "x", which must be replaced all the same: three
    // replacements, not two.
    doc.view.SetCursorPos({1, 0});
    CReplaceDlg dialog(doc.view, FindTextHistory(), ReplaceTextHistory(), &prompt);
    SReplaceSettings s;
    s.findWhat = "x";
    s.replaceWith = "yy";
    s.current = {1, 0};
    dialog.Open(s);
    dialog.show();
    Click(dialog, 2017);
    QCOMPARE(Lines(doc.buffer), (std::vector<std::string>{"yy1 yy2", "yy3"}));
    QCOMPARE(prompt.Records().size(), size_t{1});
    QCOMPARE(prompt.Records()[0].request.text, std::string("3 occurrence(s) have been replaced."));
    QVERIFY(dialog.isVisible());
    // A single undo takes back all three replacements, on both lines.
    doc.view.OnEditUndo();
    QCOMPARE(Lines(doc.buffer), (std::vector<std::string>{"x1 x2", "x3"}));
  }

  void regularExpressionWithoutMatchCaseReplacesOtherCase() {
    Doc doc("ABC and abc");
    CReplaceDlg dialog(doc.view, FindTextHistory(), ReplaceTextHistory(), &prompt);
    SReplaceSettings s;
    s.findWhat = "abc";
    // In a regular expression's replacement "&" stands for the matched text, so each match keeps
    // its own case inside the brackets.
    s.replaceWith = "<&>";
    dialog.Open(s);
    dialog.show();
    QVERIFY(!Control<QCheckBox>(dialog, 2007)->isChecked());  // cleared at every opening
    Control<QCheckBox>(dialog, 2007)->click();
    Click(dialog, 2017);
    QCOMPARE(Lines(doc.buffer)[0], std::string("<ABC> and <abc>"));
    QCOMPARE(prompt.Records().back().request.text, std::string("2 occurrence(s) have been replaced."));
  }

  void patternMenusInsertAtTheCaret() {
    CRegExpComboBox box;
    box.show();
    QMenu* finds = box.PatternMenu(0, &box);
    QMenu* templates = box.PatternMenu(1, &box);
    QList<QAction*> actions = finds->actions();
    QCOMPARE(actions.size(), 21);
    std::vector<uint32_t> ids;
    for (QAction* a : actions) ids.push_back(a->data().toUInt());
    // Sorted because the menu's order need not follow the ids; the 21 of them must run without a
    // gap from 32899 to 32919.
    std::sort(ids.begin(), ids.end());
    for (size_t i = 0; i < ids.size(); ++i) QCOMPARE(ids[i], uint32_t(32899 + i));
    QCOMPARE(templates->actions().size(), 10);
    QCOMPARE(templates->actions()[0]->text(), QStringLiteral("Find What Text"));
    QCOMPARE(templates->actions()[9]->data().toUInt(), 32929u);
    box.SetText("ab");
    box.lineEdit()->setCursorPosition(1);
    QAction* number = nullptr;
    for (QAction* a : actions)
      if (a->text() == QStringLiteral("Number")) number = a;
    QVERIFY(number != nullptr);
    number->trigger();
    QCOMPARE(box.Text(), std::string("a([0-9]+\\.[0-9]*|[0-9]*\\.[0-9]+|[0-9]+)b"));
    // The inserted pattern is 38 characters long and the cursor was at 1, so it ends up right
    // behind the insertion, before "b".
    QCOMPARE(box.lineEdit()->cursorPosition(), 1 + 38);
    box.lineEdit()->setSelection(0, 1);
    templates->actions()[3]->trigger();  // Tagged Expression 3 over the selected "a"
    QCOMPARE(box.Text().substr(0, 3), std::string("\\3("));
    // The caller deletes the menus. Deleting a child also removes it from its parent, so the box
    // does not delete it a second time.
    delete finds;
    delete templates;
  }

  void theViewCommandsOpenTheInstalledDialogs() {
    Doc doc("int counter;\r\nvoid delay(unsigned n)\r\n{\r\n\twhile (n--)\r\n\t\t;\r\n}");
    // Keeps the settings in memory, where the test can read back what the dialogs stored.
    CMemoryProfile profile;
    doc.view.SetEnvironment(nullptr, &profile, &prompt);
    InstallFindDialogs(doc.view, &prompt);
    doc.view.show();
    bool seen = false;
    // RunCommand returns only after the modal dialog has closed, so the answer is scheduled
    // beforehand and runs inside the dialog's event loop. `seen` proves that the expected dialog
    // really came up.
    QTimer::singleShot(100, [&] {
      auto* dialog = qobject_cast<CFindDlg*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      seen = true;
      QTest::keyClicks(dialog->FindBox()->lineEdit(), "delay");
      Control<QCheckBox>(*dialog, 2023)->click();
      dialog->grab().save(ScreenPath("find-dialog.png"));
      Click(*dialog, 1);
    });
    doc.view.RunCommand(57636);
    QVERIFY(seen);
    QCOMPARE(SelStart(doc.view), (CTextPos{5, 1}));
    QCOMPARE(profile.GetProfileString("LucidEdit\\Find", "FindWhat", ""), std::string("delay"));
    QCOMPARE(profile.GetProfileInt("LucidEdit\\Find", "WholeWord", 0), 1);

    seen = false;
    doc.view.SetSelection({0, 3}, {12, 4});  // two lines: the Selection scope
    QTimer::singleShot(100, [&] {
      auto* dialog = qobject_cast<CReplaceDlg*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      seen = true;
      dialog->FindBox()->SetText("n");
      dialog->ReplaceBox()->SetText("count");
      Control<QCheckBox>(*dialog, 2023)->click();
      dialog->grab().save(ScreenPath("replace-dialog.png"));
      Click(*dialog, 2017);
      // Replace All leaves the dialog open; without this click RunCommand would never return.
      Click(*dialog, 2);
    });
    doc.view.RunCommand(57641);
    QVERIFY(seen);
    QCOMPARE(Lines(doc.buffer)[1], std::string("void delay(unsigned n)"));  // outside the block
    QCOMPARE(Lines(doc.buffer)[3], std::string("\twhile (count--)"));
    QCOMPARE(profile.GetProfileString("LucidEdit\\Replace", "ReplaceWith", ""), std::string("count"));
    QCOMPARE(FindTextHistory().Entries()[0], std::string("n"));
  }

  void gotoLineConvertsLikeAtolAndStartsEmpty() {
    CGotoLineDlg dialog;
    const struct {
      // The field takes seven characters at most, so "123456789" is cut to 1234567. Text without a
      // leading number gives 0.
      const char* typed;
      long line;
    } cases[] = {{"12", 12}, {"abc", 0}, {" 7x", 7}, {"-4", -4}, {"123456789", 1234567}, {"", 0}};
    for (const auto& c : cases) {
      dialog.show();
      // The same dialog is shown in every round, so this also checks that the previous entry is
      // gone.
      QVERIFY(dialog.Field()->text().isEmpty());
      QTest::keyClicks(dialog.Field(), c.typed);
      QCOMPARE(dialog.GetLine(), c.line);
      dialog.hide();
    }
  }

  void goToDialogTakesSignedNumbersOnly() {
    const struct {
      const char* text;
      // An empty optional means the text is refused. The limits are those of int: 2147483647
      // passes and one more does not, while -2147483648 is still valid.
      std::optional<int> line;
    } cases[] = {{"0", 0},          {"12", 12},       {" -4 ", -4},  {"+7", 7},        {"2147483647", 2147483647},
                 {"2147483648", {}}, {"-2147483648", INT_MIN}, {"", {}}, {"-", {}}, {"1x", {}},
                 {"0x10", {}},      {"99999999999999999999", {}}};
    for (const auto& c : cases) QVERIFY2(CGoToDlg::ParseLine(c.text) == c.line, c.text);
    // The field starts at 0; a text that is not a number keeps the dialog
    // open with the message, a number closes it.
    CScriptedPrompt told;
    CGoToDlg dialog(&told);
    QCOMPARE(dialog.objectName(), QStringLiteral("3010"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Go To "));
    QCOMPARE(dialog.Field()->text(), QStringLiteral("0"));
    dialog.show();
    dialog.Field()->setText("ten");
    Click(dialog, 1);
    QVERIFY(dialog.isVisible());
    // Rejected is also the result of a dialog that was never closed, so this shows that the
    // refused text did not accept it.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(told.Records().size(), size_t(1));
    QCOMPARE(told.Records()[0].request.text, std::string("Please enter an integer."));
    dialog.Field()->setText("10");
    Click(dialog, 1);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.GetLine(), 10);
  }

  void theLineCommandGoesToTheTypedLine() {
    Doc doc("one\r\ntwo\r\nthree\r\nfour");
    InstallFindDialogs(doc.view, &prompt);
    doc.view.show();
    // Button 1 confirms the dialog and button 2 cancels it; the same number is typed both times.
    for (const char* button : {"1", "2"}) {
      bool seen = false;
      QTimer::singleShot(100, [&] {
        auto* dialog = qobject_cast<CGoToDlg*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        seen = true;
        // The field starts with "0"; selecting it lets the typed "3" replace it rather than join
        // it.
        dialog->Field()->selectAll();
        QTest::keyClicks(dialog->Field(), "3");
        if (QByteArray(button) == "1") dialog->grab().save(ScreenPath("goto-dialog.png"));
        Click(*dialog, QByteArray(button).toInt());
      });
      // Puts the cursor back, since the first round moves it.
      doc.view.SetCursorPos({1, 0});
      doc.view.RunCommand(32848);
      QVERIFY(seen);
      // Typed line numbers count from 1 and positions from 0, so 3 leads to {0, 2}. Cancel leaves
      // the cursor at {1, 0}.
      QCOMPARE(doc.view.GetCursorPos(), QByteArray(button) == "1" ? (CTextPos{0, 2}) : (CTextPos{1, 0}));
    }
  }

 private:
  CScriptedPrompt prompt;
};

// The class with Q_OBJECT is declared in a .cpp file, so its generated moc code has to be included
// here to be compiled.
QTEST_MAIN(FindDialogsTest)
#include "find_dialogs_test.moc"
