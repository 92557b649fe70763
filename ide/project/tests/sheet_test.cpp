// The project settings sheet's Qt pages over their models: ids, labels,
// limits, and that a change on one page reaches the strings on the others.
#include <QApplication>
#include <QtTest/QtTest>
#include <filesystem>

#include "ide/project/qt/ProjectSheet.h"

namespace ide {
namespace {

// Fills in both results and returns true without opening a dialog, so a page that asks for a
// folder goes on as if the user had picked one.
struct Folders : IFolderChooser {
  bool ChooseFolder(const std::string&, const std::string&, std::string& path, std::string& name) override {
    path = "/tmp/objects";
    name = "objects";
    return true;
  }
};

struct Files : ILinkerFileDialogs {
  // Left empty, it plays a cancelled dialog; a path plays the user's choice. The save and the open
  // dialog both return it.
  std::optional<std::string> answer;
  std::vector<std::string> filters;  // of the open dialogs asked
  std::optional<std::string> ChooseSaveFile(const std::string&, const std::string&) override { return answer; }
  std::optional<std::string> ChooseOpenFile(const std::string&, const std::string& filter) override {
    filters.push_back(filter);
    return answer;
  }
};

struct Documents : ISourceDocumentOpener {
  std::vector<std::string> opened;
  bool OpenSourceDocument(const std::string& path) override {
    opened.push_back(path);
    return true;
  }
};

}  // namespace

// QtTest runs each private slot as a test of its own, except init(), which it calls before each of
// them. The sheets work on project_ through a pointer, so a test can read the settings after a
// sheet is gone or open a second sheet on the same project.
class SheetTest : public QObject {
  Q_OBJECT

  CPrjInfo project_;
  CScriptedPrompt prompt_;
  Folders folders_;
  Files files_;
  Documents documents_;

  // Points at the fixture's own members, so what a sheet asks or opens can be read back from
  // prompt_, files_ and documents_. The second entry is null in all these tests.
  ProjectSheetContext Context() { return {&project_, nullptr, &prompt_, &folders_, &files_, &documents_}; }

  // Controls carry their number as Qt object name, and the search covers the whole tree below the
  // given page. findChild() also gives null when the name fits but the type is not W; qFatal()
  // then aborts the run, so no test goes on with a null pointer.
  template <class W>
  static W* Find(CProjectPropertiesSheet& sheet, CProjectSheetModel::Page page, int id) {
    W* w = sheet.Page(page)->findChild<W*>(QString::number(id));
    if (!w) qFatal("control %d missing", id);
    return w;
  }
  // The captions keep their ampersands, which mark the shortcut letters, so expected lists must
  // contain them too.
  static QStringList Captions(CProjectPropertiesSheet& sheet) {
    QStringList out;
    for (int i = 0; i < sheet.Tabs()->count(); ++i) out << sheet.Tabs()->tabText(i);
    return out;
  }

 private slots:
  // Resets the project and the recorded prompts, but not files_ or documents_. A test that depends
  // on an empty answer or filter list has to reset those itself.
  void init() {
    project_ = CPrjInfo();
    project_.SetProjectFolder("/work/blink");
    project_.SetProjectPath("/work/blink/blink.uv2");
    project_.SetProjectFileName("blink", "uv2");
    // Must come after the assignment of a fresh CPrjInfo, which would wipe these defaults. The
    // output name is set last so that it holds whatever the defaults put there.
    CWorkspaceTreeCore().SetNewProjectDefaults("blink", project_.settings, true);
    project_.settings.sdccOutputName = "blink";
    prompt_.Clear();
  }

  void keilPagesInOrderWithTheirIds() {
    CProjectPropertiesSheet sheet(Context());
    QCOMPARE(sheet.windowTitle(), QString("Show project settings"));
    QCOMPARE(Captions(sheet), (QStringList{"Target", "Output", "Listing", "C51", "A51", "BL51 Locate",
                                           "BL51 Misc", "&Make"}));
    // Listed in tab order, since entry i is compared with tab i. The last id, 3038, does not
    // continue the run from 4197 to 4203, so the ids cannot be computed from the index.
    const int ids[] = {4197, 4198, 4199, 4200, 4201, 4202, 4203, 3038};
    for (int i = 0; i < 8; ++i) QCOMPARE(sheet.Tabs()->widget(i)->objectName(), QString::number(ids[i]));
    auto* string = Find<QPlainTextEdit>(sheet, CProjectSheetModel::kC51, 2697);
    QVERIFY(string->isReadOnly());
    QCOMPARE(Find<QLineEdit>(sheet, CProjectSheetModel::kC51, 2702)->maxLength(), 6);
    QCOMPARE(Find<QLineEdit>(sheet, CProjectSheetModel::kTarget, 2503)->maxLength(), 7);
    QVERIFY(!Find<QCheckBox>(sheet, CProjectSheetModel::kTarget, 2769)->isEnabled());
    QCOMPARE(Find<QComboBox>(sheet, CProjectSheetModel::kC51, 2681)->itemText(4), QString("default"));
    // QSpinBox clamps values to its range, so these limits decide what can get through to the
    // settings: 132 is the widest page, and 133 would become 132.
    auto* width = Find<QSpinBox>(sheet, CProjectSheetModel::kListing, 2546);
    QCOMPARE(width->minimum(), 72);
    QCOMPARE(width->maximum(), 132);
    QCOMPARE(Find<QSpinBox>(sheet, CProjectSheetModel::kListing, 2553)->maximum(), 32760);
    QCOMPARE(Find<QSpinBox>(sheet, CProjectSheetModel::kListing, 2632)->maximum(), 16);
    // With the escapes resolved the label reads &C++\C Compiler Listing:  .\*.lst, with two spaces
    // before the path.
    QCOMPARE(Find<QCheckBox>(sheet, CProjectSheetModel::kListing, 2555)->text(),
             QString("&C++\\C Compiler Listing:  .\\*.lst"));
  }

  // Shows two different fates on Cancel. The Target page's choices are already in the project and
  // stay there, while the rebuilt C51 string is only displayed and the stored one is left alone.
  void largeModelReachesTheToolPagesAndCancelKeepsIt() {
    CCommonPrjSettings& s = project_.settings;
    s.c51.controlString = "STORED";
    {
      CProjectPropertiesSheet sheet(Context());
      // Opens each page once and returns to Target, so the later checks cover pages that were
      // already shown before the model changed.
      for (int i = 0; i < sheet.Tabs()->count(); ++i) sheet.Tabs()->setCurrentIndex(i);
      sheet.Tabs()->setCurrentIndex(0);
      auto* model = Find<QComboBox>(sheet, CProjectSheetModel::kTarget, 2494);
      // QComboBox emits activated() only for a user's choice, not for setCurrentIndex(). The test
      // therefore moves the index and then emits the signal itself.
      model->setCurrentIndex(2);
      emit model->activated(2);
      QString c51 = Find<QPlainTextEdit>(sheet, CProjectSheetModel::kC51, 2697)->toPlainText();
      QVERIFY2(c51.startsWith("LARGE "), qPrintable(c51));
      QVERIFY(Find<QPlainTextEdit>(sheet, CProjectSheetModel::kA51, 2711)->toPlainText().contains("SET (LARGE)"));
      auto* os = Find<QComboBox>(sheet, CProjectSheetModel::kTarget, 2496);
      // This signal comes before the test has moved the index, the next one after it. The Locate
      // text is checked only once both have been handled.
      emit os->activated(2);
      os->setCurrentIndex(2);
      emit os->activated(2);
      QVERIFY(Find<QPlainTextEdit>(sheet, CProjectSheetModel::kBL51Locate, 2730)->toPlainText().contains("\" Rtx51 RAMSIZE"));
      sheet.reject();
    }
    // Read after the block has destroyed the sheet, so whatever reject() and the destructor do to
    // the settings is included.
    QCOMPARE(s.target.memoryModel, 2);
    QCOMPARE(s.target.operatingSystem, 2);
    QCOMPARE(s.c51.controlString, std::string("STORED"));
  }

  void outputLibraryDisablesHexAndListingGroups() {
    // Set before the sheet exists, so the page has to show library mode from the start, without a
    // click.
    project_.settings.output.createLibrary = 1;
    CProjectPropertiesSheet sheet(Context());
    sheet.SelectPage("Output");
    QVERIFY(!Find<QCheckBox>(sheet, CProjectSheetModel::kOutput, 2772)->isEnabled());
    QVERIFY(!Find<QComboBox>(sheet, CProjectSheetModel::kOutput, 2533)->isEnabled());
    QVERIFY(Find<QRadioButton>(sheet, CProjectSheetModel::kOutput, 2536)->isChecked());
    QCOMPARE(Find<QLineEdit>(sheet, CProjectSheetModel::kOutput, 2541)->text(),
             QString::fromStdString(sheet.Model().output.LibraryPath()));
    // Leaving library mode must enable the hex box again at once, with no page change in between.
    Find<QRadioButton>(sheet, CProjectSheetModel::kOutput, 2514)->click();
    QVERIFY(Find<QCheckBox>(sheet, CProjectSheetModel::kOutput, 2772)->isEnabled());

    // C51 is opened once and then left. The new page width must reach its text while Listing is
    // still the current page.
    sheet.SelectPage("C51");
    sheet.SelectPage("Listing");
    Find<QSpinBox>(sheet, CProjectSheetModel::kListing, 2546)->setValue(132);
    QVERIFY(Find<QPlainTextEdit>(sheet, CProjectSheetModel::kC51, 2697)->toPlainText().contains("PAGEWIDTH (132)"));
    auto* linker = Find<QCheckBox>(sheet, CProjectSheetModel::kListing, 2638);
    QVERIFY(linker->isChecked());
    // The box was just found checked, so click() clears it. The eight dependent boxes must then go
    // grey and the linker's control string must gain NOPRINT.
    linker->click();
    for (int id : {2649, 2655, 2676, 2690, 2696, 2670, 2665, 2686})
      QVERIFY(!Find<QCheckBox>(sheet, CProjectSheetModel::kListing, id)->isEnabled());
    QVERIFY(sheet.Model().locate.page.controlString.find("NOPRINT ") != std::string::npos);
    // Neither accept() nor reject() has run yet: the listing choice is written to the project as
    // soon as the box is clicked.
    QCOMPARE(project_.settings.listing.linkerListing, 0);
  }

  // The tool set behaves unlike the memory model: reject() leaves the stored value at 0, and it
  // becomes 1 after accept().
  void toolSetSwapsThePages() {
    {
      CProjectPropertiesSheet sheet(Context());
      sheet.SelectPage("Make");
      // Found before the swap and used again after it, so the Make page must keep its widgets
      // while the pages around it are replaced.
      auto* outputGroup = Find<QRadioButton>(sheet, CProjectSheetModel::kMake, 2380);
      QVERIFY(!outputGroup->isEnabled());
      Find<QRadioButton>(sheet, CProjectSheetModel::kMake, 2479)->click();
      QCOMPARE(Captions(sheet), (QStringList{"&Make", "&Compiler", "&Linker", "&Assembler",
                                             "&Optimization", "Mi&scellaneous"}));
      // Make moves from the last place, index 7, to index 0 and has to remain the selected page.
      QCOMPARE(sheet.Tabs()->currentIndex(), 0);
      QVERIFY(outputGroup->isEnabled());
      sheet.reject();
    }
    QCOMPARE(project_.settings.toolSet, 0);
    CProjectPropertiesSheet again(Context());
    QCOMPARE(again.Tabs()->count(), 8);
    again.SelectPage("Make");
    Find<QRadioButton>(again, CProjectSheetModel::kMake, 2479)->click();
    again.accept();
    QCOMPARE(again.result(), int(QDialog::Accepted));
    QCOMPARE(project_.settings.toolSet, 1);
  }

  void linkerPageRefusesALetter() {
    project_.settings.toolSet = 1;
    CProjectPropertiesSheet sheet(Context());
    sheet.show();
    // QApplication::focusWidget() reports a widget only in the active window, so the focus check
    // further down needs the sheet shown and active.
    QApplication::setActiveWindow(&sheet);
    QVERIFY(sheet.SelectPage("Linker"));
    auto* data = Find<QLineEdit>(sheet, CProjectSheetModel::kLinker, 2390);
    auto* code = Find<QLineEdit>(sheet, CProjectSheetModel::kLinker, 2389);
    auto* line = Find<QPlainTextEdit>(sheet, CProjectSheetModel::kLinker, 2394);
    QVERIFY(!line->isEnabled());
    code->setText("0x2000");
    // The address is put in capitals, prefix included: 0x2000 becomes 0X2000. The leading space
    // belongs to the string.
    QCOMPARE(line->toPlainText(), QString(" --code-loc 0X2000 --debug"));
    // G is no hex digit. It is cut off, leaving 0x8, and the command line stays as it was. Exactly
    // one message may appear, although the correction changes the text a second time.
    data->setText("0x8G");
    QCOMPARE(prompt_.Records().size(), size_t(1));
    QCOMPARE(QString::fromStdString(prompt_.Records()[0].request.text), QString("start address value is wrong!"));
    QCOMPARE(data->text(), QString("0x8"));
    QCOMPARE(line->toPlainText(), QString(" --code-loc 0X2000 --debug"));
    // Runs the event loop and retries until the focus is back in the field or the time is up,
    // since focus may move only when events are handled.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(data));
    // Default empties the whole line, --debug included, and puts the code address back to 0x0000.
    sheet.findChild<QPushButton*>("Default")->click();
    QCOMPARE(line->toPlainText(), QString(""));
    QCOMPARE(code->text(), QString("0x0000"));
    sheet.SelectPage("Optimization");
    sheet.findChild<QPushButton*>("2409")->click();
    QVERIFY(Find<QCheckBox>(sheet, CProjectSheetModel::kOptimization, 2070)->isChecked());
    sheet.SelectPage("Miscellaneous");
    QVERIFY(!Find<QCheckBox>(sheet, CProjectSheetModel::kMiscellaneous, 2401)->isEnabled());
    sheet.SelectPage("Assembler");
    auto* listing = Find<QCheckBox>(sheet, CProjectSheetModel::kAssembler, 2046);
    QVERIFY(listing->isChecked());
    listing->click();
    QVERIFY(!Find<QCheckBox>(sheet, CProjectSheetModel::kAssembler, 2034)->isEnabled());
    QVERIFY(!Find<QRadioButton>(sheet, CProjectSheetModel::kAssembler, 2482)->isEnabled());
    // One OK stores the work of several pages. The code address saved is the one Default restored,
    // not the 0x2000 typed before it.
    sheet.accept();
    QCOMPARE(project_.settings.sdccOptInitializedXdata, 1);
    QCOMPARE(project_.settings.sdccAsmListing, 0);
    QCOMPARE(project_.settings.sdccCodeLoc, std::string("0x0000"));
  }

  // The Miscellaneous page's command file: the box is never editable; with
  // the stored box checked, "&Browse..." asks for a text file and its path
  // is stored on OK (Cancel of the dialog keeps the path); unchecked, the
  // path and the button are off and the stored path stays.
  void miscellaneousBrowseChoosesTheCommandFile() {
    // The Miscellaneous page belongs to tool set 1, so this has to be set before the sheet is
    // built.
    project_.settings.toolSet = 1;
    project_.settings.sdccUseCommandFile = 1;
    project_.settings.sdccCommandFile = "/work/blink/old.txt";
    // init() does not touch files_, and an answer left by another test would turn the first,
    // cancelled Browse into a choice.
    files_ = Files();
    {
      CProjectPropertiesSheet sheet(Context());
      sheet.show();
      QVERIFY(sheet.SelectPage("Miscellaneous"));
      auto* box = Find<QCheckBox>(sheet, CProjectSheetModel::kMiscellaneous, 2401);
      auto* path = Find<QLineEdit>(sheet, CProjectSheetModel::kMiscellaneous, 2402);
      auto* browse = Find<QPushButton>(sheet, CProjectSheetModel::kMiscellaneous, 2403);
      QVERIFY(box->isChecked() && !box->isEnabled());
      QVERIFY(path->isEnabled() && browse->isEnabled());
      QCOMPARE(path->text(), QString("/work/blink/old.txt"));
      browse->click();  // cancelled
      QCOMPARE(path->text(), QString("/work/blink/old.txt"));
      files_.answer = "/work/blink/cmds.txt";
      browse->click();
      // Two equal entries: the cancelled dialog was asked with the same filter as the one that
      // gave a path.
      QCOMPARE(files_.filters, (std::vector<std::string>(2, "Text files(.txt)|*.txt|All files(*.*)|*.*||")));
      QCOMPARE(path->text(), QString("/work/blink/cmds.txt"));
      sheet.accept();
    }
    QCOMPARE(project_.settings.sdccCommandFile, std::string("/work/blink/cmds.txt"));
    QCOMPARE(project_.settings.sdccUseCommandFile, 1);
    project_.settings.sdccUseCommandFile = 0;
    files_.filters.clear();
    CProjectPropertiesSheet sheet(Context());
    sheet.show();
    QVERIFY(sheet.SelectPage("Miscellaneous"));
    QVERIFY(!Find<QLineEdit>(sheet, CProjectSheetModel::kMiscellaneous, 2402)->isEnabled());
    QVERIFY(!Find<QPushButton>(sheet, CProjectSheetModel::kMiscellaneous, 2403)->isEnabled());
    // A disabled QLineEdit still accepts text set by code. The box now differs from the stored
    // path when accept() runs, and the stored path must win.
    Find<QLineEdit>(sheet, CProjectSheetModel::kMiscellaneous, 2402)->setText("/elsewhere");
    sheet.accept();
    QCOMPARE(project_.settings.sdccCommandFile, std::string("/work/blink/cmds.txt"));
    QVERIFY(files_.filters.empty());
  }

  // A crystal value such as 12Z blocks both ways out, changing the page and pressing OK, yet only
  // one message may be recorded.
  void badXtalKeepsTheSheetOnTarget() {
    CProjectPropertiesSheet sheet(Context());
    sheet.SelectPage("Output");
    sheet.SelectPage("Target");
    Find<QLineEdit>(sheet, CProjectSheetModel::kTarget, 2489)->setText("12Z");
    sheet.SelectPage("Output");
    sheet.accept();
    // Rejected is also the result a QDialog starts with, so this shows that accept() did not go
    // through.
    QCOMPARE(sheet.result(), int(QDialog::Rejected));
    QCOMPARE(sheet.Tabs()->currentIndex(), 0);
    QCOMPARE(prompt_.Records().size(), size_t(1));
  }

  void linkerControlFileDisablesTheLocatePage() {
    // The process id in the name keeps test runs at the same time out of each other's folder.
    auto dir = std::filesystem::temp_directory_path() / ("sheet63-qt-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    CProjectPropertiesSheet sheet(Context());
    sheet.SelectPage("BL51 Locate");
    sheet.SelectPage("BL51 Misc");
    auto* create = Find<QPushButton>(sheet, CProjectSheetModel::kBL51Misc, 2726);
    QVERIFY(!create->isEnabled());
    // Using a control file takes over from the Locate page: its controls go grey, as does the text
    // box 2736 on this page, while the Create button comes alive.
    Find<QCheckBox>(sheet, CProjectSheetModel::kBL51Misc, 2725)->click();
    QVERIFY(create->isEnabled());
    QVERIFY(!Find<QLineEdit>(sheet, CProjectSheetModel::kBL51Locate, 2653)->isEnabled());
    QVERIFY(!Find<QCheckBox>(sheet, CProjectSheetModel::kBL51Locate, 2735)->isEnabled());
    QVERIFY(!Find<QPlainTextEdit>(sheet, CProjectSheetModel::kBL51Misc, 2736)->isEnabled());
    // Plays the user's choice in the file dialog. The label must show this path, and button 2728
    // must open the same one.
    files_.answer = (dir / "blink.lin").string();
    create->click();
    QCOMPARE(Find<QLabel>(sheet, CProjectSheetModel::kBL51Misc, 2762)->text(), QString::fromStdString(*files_.answer));
    Find<QPushButton>(sheet, CProjectSheetModel::kBL51Misc, 2728)->click();
    QCOMPARE(documents_.opened, std::vector<std::string>{*files_.answer});
    sheet.reject();
    // After reject() the check mark is kept, but the chosen path is not.
    QCOMPARE(project_.settings.bl51Misc.useControlFile, 1);
    QCOMPARE(project_.settings.bl51Misc.controlFile, std::string());
    std::filesystem::remove_all(dir);
  }
};

}  // namespace ide

// Supplies main() with a QApplication, which widgets need. The moc file is included below because
// a Q_OBJECT class declared in a .cpp file would otherwise lack its meta-object code.
QTEST_MAIN(ide::SheetTest)
#include "sheet_test.moc"
