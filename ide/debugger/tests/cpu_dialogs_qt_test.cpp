// The CPU window's dialogs on the offscreen platform: keys through QTest,
// messages through the scripted prompt; each dialog's picture is written
// to CPU_WINDOW_SHOTS (when set) for a person to look at.
#include <QApplication>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include "ide/debugger/CpuDialogsCore.h"
#include "ide/debugger/qt/CpuDialogs.h"

namespace ide {

// Drives the three CPU window dialogs as a user would and reads back what their accessors report:
// typed keys and pasted text for the Goto field, the combo box for an instruction, and the two
// address fields of the save dialog. Refused characters end up as records in a CScriptedPrompt, so
// no message box blocks the run. The remembered Goto caret is state shared by the tests and is set
// back before each one. Pictures are a by-product and take no part in the checks.
class CpuDialogsTest : public QObject {
  Q_OBJECT

 private:
  // Without the variable the widget isn't even shown, so a test that needs focus has to show its
  // dialog itself. The folder must already exist, as saving a picture doesn't create it. A failing
  // QVERIFY leaves this helper alone, but the test is still marked as failed.
  void Shot(QWidget& widget, const char* name) {
    const QByteArray folder = qgetenv("CPU_WINDOW_SHOTS");
    if (folder.isEmpty()) return;
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    QVERIFY(widget.grab().save(QString::fromUtf8(folder) + "/" + name + ".png"));
  }

 private slots:
  // QtTest runs this before each test slot. The caret is kept outside the dialog, so a position
  // left by one test would otherwise reach the next.
  void init() { GotoRememberedCaret() = 0; }

  void GotoRefusesWhatIsNotAHexDigit() {
    CScriptedPrompt prompt;
    CGotoAddressDlg dialog(prompt);
    QCOMPARE(dialog.windowTitle(), QString("Goto specified address"));
    QTest::keyClicks(dialog.Edit(), "1g");
    QCOMPARE(dialog.Edit()->text(), QString("1"));
    QCOMPARE(prompt.Records().size(), std::size_t{1});
    QCOMPARE(QString::fromStdString(prompt.Records()[0].request.text),
             QString("The only next symbols should be used here: 0123456789ABCDEF!"));
    QCOMPARE(dialog.GetAddress(), 0x1ul);
    // Pasted text: one message for each character removed.
    prompt.Clear();
    // The insert arrives as one change of text, unlike typed keys: from "x1y2" the x and the y go
    // in a single pass, which still gives two records.
    dialog.Edit()->clear();
    dialog.Edit()->insert("x1y2");
    QCOMPARE(dialog.Edit()->text(), QString("12"));
    QCOMPARE(prompt.Records().size(), std::size_t{2});
    QCOMPARE(dialog.GetAddress(), 0x12ul);
  }

  void GotoShowsUpperCaseAndTakesSixCharacters() {
    CScriptedPrompt prompt;
    CGotoAddressDlg dialog(prompt);
    QCOMPARE(dialog.GetAddress(), 0ul);
    QTest::keyClicks(dialog.Edit(), "ffff");
    QCOMPARE(dialog.Edit()->text(), QString("FFFF"));
    QCOMPARE(dialog.GetAddress(), 0xFFFFul);
    dialog.Edit()->clear();
    // The seventh character is dropped by the length limit and not by the hex filter, hence no
    // message.
    QTest::keyClicks(dialog.Edit(), "1234567");
    QCOMPARE(dialog.Edit()->text(), QString("123456"));
    QVERIFY(prompt.Records().empty());
    // Typing in the middle keeps the caret where it was.
    dialog.Edit()->clear();
    QTest::keyClicks(dialog.Edit(), "12");
    // With the caret between 1 and 2, the typed a lands at index 1 and the caret moves to 2.
    // Putting the upper-case text back with a plain setText would leave it at the end, 3.
    dialog.Edit()->setCursorPosition(1);
    QTest::keyClicks(dialog.Edit(), "a");
    QCOMPARE(dialog.Edit()->text(), QString("1A2"));
    QCOMPARE(dialog.Edit()->cursorPosition(), 2);
    Shot(dialog, "goto-dialog");
  }

  void GotoMessageBox() {
    // The message as the main frame's prompt shows it.
    QMessageBox box(QMessageBox::Warning, "Wrenfield", kHexDigitsOnlyMessage, QMessageBox::Ok);
    Shot(box, "goto-message");
  }

  void WriteInstructionTakesTwentyCharacters() {
    CWriteInstructionDlg dialog;
    QCOMPARE(dialog.windowTitle(), QString("Write instruction"));
    QCOMPARE(dialog.findChild<QGroupBox*>()->title(), QString("Instruction:"));
    QCOMPARE(dialog.Combo()->count(), 0);
    dialog.show();
    // Focus is given to an active window, so the check of the combo box has to wait for the
    // exposed dialog.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(dialog.Combo()->hasFocus());
    QTest::keyClicks(dialog.Combo(), QString(21, 'A'));
    QCOMPARE(dialog.Instruction(), std::string(20, 'A'));
    dialog.Combo()->setEditText("MOV A,#12H");
    QCOMPARE(dialog.Instruction(), std::string("MOV A,#12H"));
    auto* ok = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    QVERIFY(ok->isDefault());
    Shot(dialog, "write-instruction");
  }

  void SaveDialogDefaults() {
    CCpuSaveDlg dialog;
    QCOMPARE(dialog.acceptMode(), QFileDialog::AcceptSave);
    QCOMPARE(dialog.defaultSuffix(), QString("log"));
    QCOMPARE(dialog.nameFilters(), QStringList{"LOG File (*.log)"});
    QCOMPARE(dialog.labelText(QFileDialog::Accept), QString("&Save"));
    QCOMPARE(dialog.StartEdit()->text(), QString("0x0000"));
    QCOMPARE(dialog.StopEdit()->text(), QString("0xFFFF"));
    QVERIFY(dialog.StartEdit()->hasFrame());
    // Both start at 1, so the 0 expected for the start proves that GetRange wrote it.
    unsigned long start = 1, stop = 1;
    QVERIFY(dialog.GetRange(start, stop));
    QCOMPARE(start, 0ul);
    QCOMPARE(stop, 0xFFFFul);
    dialog.StartEdit()->setText("0x200");
    // The prefix is optional: "100" is read as 0x100. That puts the stop below the start, and the
    // range is still accepted.
    dialog.StopEdit()->setText("100");
    QVERIFY(dialog.GetRange(start, stop));
    QCOMPARE(start, 0x200ul);
    QCOMPARE(stop, 0x100ul);
    bool labels = false;
    // A file dialog has labels of its own, so the search goes over all of them for the added one.
    for (QLabel* label : dialog.findChildren<QLabel*>()) labels = labels || label->text() == "Start address: ";
    QVERIFY(labels);
    dialog.StartEdit()->setText("0x0000");
    dialog.StopEdit()->setText("0x00FF");
    dialog.resize(640, 420);
    Shot(dialog, "print-to-file");
  }
};

}  // namespace ide

// QTEST_MAIN supplies the QApplication the widgets need; the moc include after it is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(ide::CpuDialogsTest)
#include "cpu_dialogs_qt_test.moc"
