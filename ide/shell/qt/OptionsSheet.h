// The environment options sheet and its four pages (Editor, Format,
// Directories, Debug). The pages are thin: each copies its widgets into
// the plain page model and back, and the model holds the rules.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <functional>
#include <memory>

#include "ide/shell/core/FormatPage.h"
#include "ide/shell/core/ListBoxEx.h"
#include "ide/shell/core/OptionsPages.h"
#include "ide/shell/qt/OutputBar.h"

namespace ide {

QColor ColorFromRef(COLORREF c);
// The palette's Base and Text as the system window colours.
SystemColors SystemColorsFromPalette();

// The fixed-pitch families of QFontDatabase.
class CQtFontList : public IFontList {
 public:
  explicit CQtFontList(int dpi) : dpi_(dpi) {}
  std::vector<Face> FixedPitchFaces() const override;
  std::vector<Font> FontsOf(const std::string& face) const override;

 private:
  int dpi_;
};

class COptionsEditorPropertyPage : public QWidget {
  Q_OBJECT
 public:
  COptionsEditorPropertyPage(COptions& options, IPrompt& prompt, QWidget* parent = nullptr);
  void OnInitDialog();
  bool Check();
  bool OnOK();

 private:
  void ReadControls();
  COptions& options_;
  IPrompt& prompt_;
  CEditorPageModel model_;
  QCheckBox *vert_, *horz_, *margin_, *saveBefore_, *promptBefore_, *reload_;
  QLineEdit *tab_, *indent_;
};

class CColorComboBox : public QComboBox {
  Q_OBJECT
 public:
  explicit CColorComboBox(QWidget* parent = nullptr);
  int SelectColor(COLORREF color);
};

// The face combo: the fixed-pitch families (entry data 1 scalable, 0 bitmap,
// held by the page model), typed text never inserted.
class CFontNameComboBox : public QComboBox {
  Q_OBJECT
 public:
  explicit CFontNameComboBox(QWidget* parent = nullptr);
};

// The size combo; its entries come from `CFormatPageModel::FillSizes` and
// `CFormatPageModel::SelectSize`.
class CFontSizeComboBox : public QComboBox {
  Q_OBJECT
 public:
  explicit CFontSizeComboBox(QWidget* parent = nullptr);
};

class CFormatSampleStatic : public QWidget {
  Q_OBJECT
 public:
  explicit CFormatSampleStatic(QWidget* parent = nullptr) : QWidget(parent) {}
  void SetBackColor(COLORREF c) { back_ = c; update(); }
  void SetTextColor(COLORREF c) { text_ = c; update(); }
  void SetSampleFont(const LOGFONT& lf) { font_ = FontFromLogFont(lf); hasFont_ = true; update(); }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  COLORREF back_ = RGB(255, 255, 255), text_ = RGB(0, 0, 0);
  QFont font_;
  bool hasFont_ = false;
};

class COptionsFormatPropertyPage : public QWidget {
  Q_OBJECT
 public:
  COptionsFormatPropertyPage(COptions& options, QWidget* parent = nullptr);
  void OnInitDialog();
  bool OnOK();
  CFormatPageModel& Model() { return *model_; }

 private:
  // The widgets' state into the model, a handler, the model's state back.
  void Run(void (CFormatPageModel::*handler)());
  void ReadWidgets();
  void ShowModel();
  COptions& options_;
  std::unique_ptr<CQtFontList> fonts_;
  std::unique_ptr<CFormatPageModel> model_;
  QListWidget *category_, *colorItems_;
  CFontNameComboBox* face_;
  CFontSizeComboBox* size_;
  CColorComboBox *foreground_, *background_;
  CFormatSampleStatic* sample_;
  bool showing_ = false;
};

class CInPlaceEdit;
class CInPlaceButton;

// The folder list: the plain `CDirListBox` shown in a QListWidget, with the
// in-place edit and its "..." button.
class CDirListBoxView : public QListWidget {
  Q_OBJECT
 public:
  CDirListBoxView(IPrompt& prompt, IFolderChooser& chooser, QWidget* parent = nullptr);
  CDirListBox& Model() { return model_; }
  // Shows the model's items and edit.
  void Sync();
  // What an in-place control reports (the record the controls hand over).
  int CtrlMsg(const CtrlMsgInfo& info);
  CInPlaceEdit* Edit() const { return edit_; }
  // The item above which a drag would drop the selected folder (the item
  // count: at the end), -1 while no drag is under way.
  int DropMarker() const { return dropMarker_; }

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  int DropTargetAt(const QPoint& pos) const;
  void EndDrag();

  CDirListBox model_;
  CInPlaceEdit* edit_;
  CInPlaceButton* button_;
  bool pressed_ = false;  // the left button went down on an item of the list
  QPoint pressAt_;
  int dropMarker_ = -1;
};

class CInPlaceEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit CInPlaceEdit(CDirListBoxView* owner);

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;

 private:
  CDirListBoxView* owner_;
};

class CInPlaceButton : public QPushButton {
  Q_OBJECT
 public:
  explicit CInPlaceButton(CDirListBoxView* owner);
  bool Busy() const { return busy_; }

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;

 private:
  CDirListBoxView* owner_;
  bool busy_ = false;
};

// The caption strip over the list, with its four buttons.
class CListBoxExHeaderView : public QWidget {
  Q_OBJECT
 public:
  CListBoxExHeaderView(const QString& caption, CDirListBoxView* list, QWidget* parent = nullptr);
  CListBoxExHeader& Model() { return model_; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void leaveEvent(QEvent*) override;
  bool event(QEvent* e) override;

 private:
  CListBoxExHeader model_;
  CDirListBoxView* list_;
  QString caption_;
  QImage strip_;
};

class COptionDirsPropPage : public QWidget {
  Q_OBJECT
 public:
  COptionDirsPropPage(COptions& options, DirectorySettings& settings, std::string projectFolder,
                      std::string keilRoot, std::string stdInclude, std::string stdLib,
                      IPrompt& prompt, IFolderChooser& chooser, QWidget* parent = nullptr);
  void OnInitDialog();
  bool OnOK();
  void OnSelchangeShowFor();
  void OnSetDefault();
  void OnBrowseOutput();

 private:
  void TakeList();
  void ShowList();
  COptions& options_;
  DirectorySettings& settings_;
  std::string projectFolder_, keilRoot_, stdInclude_, stdLib_;
  IFolderChooser& chooser_;
  CDirsPageModel model_;
  QLabel* output_;
  QComboBox* showFor_;
  CDirListBoxView* list_;
};

class CPropPageGui : public QWidget {
  Q_OBJECT
 public:
  CPropPageGui(CDebugOptions& options, IPrompt& prompt, QWidget* parent = nullptr);
  void OnInitDialog();
  bool Check();
  bool OnOK();
  void OnOneSpaceMemory();

 private:
  void ReadControls();
  void EnableCopies();
  CDebugOptions& options_;
  IPrompt& prompt_;
  CDebugPageModel model_;
  QCheckBox *memoryOne_, *targetOne_, *skip_;
  QLineEdit *copies_, *delay_;
  QWidget *copiesGroup_, *copiesLabel_, *explanation_;
};

struct OptionsSheetContext {
  COptions* options;
  CDebugOptions* debugOptions;
  DirectorySettings* settings;
  std::string projectFolder, keilRoot, stdInclude, stdLib;
  IPrompt* prompt;
  IFolderChooser* chooser;
  std::function<void()> help;  // F1: the help file
  // Context help on a control of the help-id table: its help context id,
  // and whether its context menu asked (else F1 or the title bar's button).
  std::function<void(uint32_t contextId, bool contextMenu)> contextHelp;
};

class COptionsPropertySheet : public QDialog {
  Q_OBJECT
 public:
  COptionsPropertySheet(const OptionsSheetContext& context, QWidget* parent);
  QTabWidget* Tabs() const { return tabs_; }
  // Selects a page by its caption; false when there is none.
  bool SelectPage(const QString& caption);
  void accept() override;

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  // Help requests of the controls in the help-id table.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void InitPage(int index);
  std::function<void()> help_;
  std::function<void(uint32_t, bool)> contextHelp_;
  QTabWidget* tabs_;
  COptionsEditorPropertyPage* editor_;
  COptionsFormatPropertyPage* format_;
  COptionDirsPropPage* dirs_;
  CPropPageGui* debug_;
  bool inited_[4] = {false, false, false, false};
};

}  // namespace ide
