// The project settings sheet and its pages. The pages are thin: each one
// copies its controls into its page model (`Read`), runs the model's
// handler, and the sheet shows every page's model again (`Show`), so a
// control string on another page follows at once. Control ids are the
// widgets' objectNames.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <array>
#include <functional>
#include <vector>

#include "ide/project/SettingsPages.h"

namespace ide {

class CProjectPropertiesSheet;

// A page of the sheet: its model's values shown and read back.
class CSheetPage : public QWidget {
  Q_OBJECT
 public:
  CSheetPage(CProjectPropertiesSheet& sheet, CProjectSheetModel::Page page, int dialogId);
  virtual void Show() = 0;
  virtual void Read() = 0;

 protected:
  // Runs a handler between reading this page and showing every page.
  void Handle(const std::function<void()>& handler);
  CProjectSheetModel& Model();
  CProjectPropertiesSheet& sheet_;
  CProjectSheetModel::Page page_;
};

class TargetPropertyPage : public CSheetPage {
  Q_OBJECT
 public:
  explicit TargetPropertyPage(CProjectPropertiesSheet& sheet);
  void Show() override;
  void Read() override;

 private:
  QLineEdit* xtal_;
  QComboBox *model_, *rom_, *os_, *banks_;
  std::vector<std::pair<QCheckBox*, int TargetOptions::*>> checks_;
  std::vector<std::pair<QLineEdit*, std::string TargetOptions::*>> texts_;
};

class OutputPropertyPage : public CSheetPage {
  Q_OBJECT
 public:
  explicit OutputPropertyPage(CProjectPropertiesSheet& sheet);
  void Show() override;
  void Read() override;

 private:
  QLineEdit *name_, *exePath_, *libPath_;
  QRadioButton *executable_, *library_;
  QCheckBox *debug_, *browse_, *hex_;
  QComboBox* hexFormat_;
};

class ListingPropertyPage : public CSheetPage {
  Q_OBJECT
 public:
  explicit ListingPropertyPage(CProjectPropertiesSheet& sheet);
  void Show() override;
  void Read() override;

 private:
  QSpinBox *length_, *width_, *tab_;
  QComboBox* macros_;
  std::vector<std::pair<QCheckBox*, int ListingOptions::*>> checks_;
  std::vector<QWidget*> cGroup_, asmGroup_, linkerGroup_;
};

class CC51PropertyPage : public CSheetPage {
  Q_OBJECT
 public:
  explicit CC51PropertyPage(CProjectPropertiesSheet& sheet);
  void Show() override;
  void Read() override;

 private:
  QComboBox *level_, *emphasis_, *warnings_, *fuzzy_;
  QLineEdit* vector_;
  QPlainTextEdit* string_;
  std::vector<std::pair<QCheckBox*, int C51Options::*>> checks_;
  std::vector<std::pair<QLineEdit*, std::string C51Options::*>> texts_;
};

class A51PropertyPage : public CSheetPage {
  Q_OBJECT
 public:
  explicit A51PropertyPage(CProjectPropertiesSheet& sheet);
  void Show() override;
  void Read() override;

 private:
  QPlainTextEdit* string_;
  std::vector<std::pair<QCheckBox*, int A51Options::*>> checks_;
  std::vector<std::pair<QLineEdit*, std::string A51Options::*>> texts_;
};

class BL51_locPropertyPage : public CSheetPage {
  Q_OBJECT
 public:
  explicit BL51_locPropertyPage(CProjectPropertiesSheet& sheet);
  void Show() override;
  void Read() override;

 private:
  QCheckBox* useTarget_;
  QLineEdit *codeRange_, *xdataRange_;
  QPlainTextEdit* string_;
  std::vector<std::pair<QLineEdit*, std::string BL51LocOptions::*>> texts_;
};

class BL51_miscPropertyPage : public CSheetPage {
  Q_OBJECT
 public:
  explicit BL51_miscPropertyPage(CProjectPropertiesSheet& sheet);
  void Show() override;
  void Read() override;

 private:
  QLineEdit* warnings_;
  QCheckBox* useFile_;
  QLabel* file_;
  QPushButton *create_, *browse_, *edit_;
  QPlainTextEdit *overlay_, *misc_, *string_;
};

// The SDCC pages (their plain models are CCompilerSettings, CLinkerSettings, ...).
class CCompilerSettingsPage : public CSheetPage {
  Q_OBJECT
 public:
  explicit CCompilerSettingsPage(CProjectPropertiesSheet& sheet);
  void Show() override;
  void Read() override;

 private:
  QRadioButton *small_, *large_;
  QCheckBox *debug_, *autoStack_, *noOverlay_;
  QPlainTextEdit* line_;
};

class CLinkerSettingsPage : public CSheetPage {
  Q_OBJECT
 public:
  explicit CLinkerSettingsPage(CProjectPropertiesSheet& sheet);
  void Show() override;
  void Read() override;

 private:
  void Rebuild();
  QRadioButton *hex_, *omf_;
  QLineEdit* name_;
  std::vector<std::pair<QLineEdit*, std::string CLinkerSettings::*>> values_;
  QPlainTextEdit* line_;
};

class CMakeRulesPage : public CSheetPage {
  Q_OBJECT
 public:
  explicit CMakeRulesPage(CProjectPropertiesSheet& sheet);
  void Show() override;
  void Read() override;

 private:
  std::array<QRadioButton*, 2> output_, toolSet_;
  std::array<QRadioButton*, 3> rules_;
  QCheckBox* useRules_;
  QWidget *outputGroup_, *rulesGroup_;
};

class CMiscSettingsPage : public CSheetPage {
  Q_OBJECT
 public:
  explicit CMiscSettingsPage(CProjectPropertiesSheet& sheet);
  void Show() override;
  void Read() override;

 private:
  QLineEdit *define_, *undefine_, *file_;
  QCheckBox* useFile_;
  QPushButton* browse_;
  std::vector<std::pair<QCheckBox*, int CMiscSettings::*>> checks_;
};

class COptimaSettingsPage : public CSheetPage {
  Q_OBJECT
 public:
  explicit COptimaSettingsPage(CProjectPropertiesSheet& sheet);
  void Show() override;
  void Read() override;

 private:
  std::vector<std::pair<QCheckBox*, int COptimaSettings::*>> checks_;
};

class CAssemblySettingsPage : public CSheetPage {
  Q_OBJECT
 public:
  explicit CAssemblySettingsPage(CProjectPropertiesSheet& sheet);
  void Show() override;
  void Read() override;

 private:
  std::vector<std::pair<QCheckBox*, int CAssemblySettings::*>> checks_;
  std::array<QRadioButton*, 3> radix_;
};

// The desktop's file dialogs for the linker input file.
class CQtLinkerFileDialogs : public ILinkerFileDialogs {
 public:
  explicit CQtLinkerFileDialogs(QWidget* parent) : parent_(parent) {}
  std::optional<std::string> ChooseSaveFile(const std::string& title, const std::string& filter) override;
  std::optional<std::string> ChooseOpenFile(const std::string& title, const std::string& filter) override;

 private:
  QWidget* parent_;
};

struct ProjectSheetContext {
  CPrjInfo* project;
  CProjectToolConsent* consent;  // may be null
  IPrompt* prompt;
  IFolderChooser* folders;
  ILinkerFileDialogs* files;
  ISourceDocumentOpener* documents;
};

class CProjectPropertiesSheet : public QDialog {
  Q_OBJECT
 public:
  CProjectPropertiesSheet(const ProjectSheetContext& context, QWidget* parent = nullptr);
  QTabWidget* Tabs() const { return tabs_; }
  CProjectSheetModel& Model() { return model_; }
  const ProjectSheetContext& Context() const { return context_; }
  CSheetPage* Page(CProjectSheetModel::Page page) const { return pages_[page]; }
  // Selects a page by its caption (without '&'); false when it is not shown.
  bool SelectPage(const QString& caption);
  // Shows every opened page's values again.
  void ShowPages();
  // The pages of the tool set chosen on Make, Make staying current.
  void ArrangePages();
  // While the pages are being shown their change signals run no handler.
  bool Showing() const { return showing_; }
  void accept() override;

 private:
  void OnCurrentChanged(int index);
  ProjectSheetContext context_;
  CProjectSheetModel model_;
  QTabWidget* tabs_;
  std::array<CSheetPage*, CProjectSheetModel::kPageCount> pages_{};
  bool arranging_ = false;
  bool showing_ = false;
};

}  // namespace ide
