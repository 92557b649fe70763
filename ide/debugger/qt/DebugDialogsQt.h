// The debugger's dialogs as Qt windows over their plain models: "Add
// Breakpoint" (4192), "Communication" (3044), "Debugger Mode" (3045),
// "Chip" (3043) and "Enter new value" (3046). Controls carry their ids as
// object names.
#pragma once

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <functional>

#include "ide/debugger/DebugDialogs.h"
#include "ide/shell/core/DebugOptions.h"

namespace ide {

class CAddBreakpointDlgQt : public QDialog {
  Q_OBJECT
 public:
  explicit CAddBreakpointDlgQt(QWidget* parent = nullptr);
  std::function<void(const BreakAt&)> onOk;
  std::function<void()> onEmpty;  // an empty or non-numeric text: the dialog stays
  void accept() override;

  QLineEdit* text;
  QRadioButton* line;
  QRadioButton* address;
};

class CCommunicationDlgQt : public QDialog {
  Q_OBJECT
 public:
  CCommunicationDlgQt(const CDebugOptions& options, QWidget* parent = nullptr);
  CCommunicationDlg model;
  void accept() override;

 private:
  void Show();
  QCheckBox* autodetect_;
  QRadioButton* bauds_[6];
  QRadioButton* ports_[4];
};

class CDebugModeDlgQt : public QDialog {
  Q_OBJECT
 public:
  explicit CDebugModeDlgQt(QWidget* parent = nullptr);
  CDebugModeDlg model;
  void accept() override;

 private:
  void Show();
  QRadioButton* simulation_;
  QRadioButton* emulation_;
  QGroupBox* group_;
  QComboBox* devices_;
};

class CChipDlgQt : public QDialog {
  Q_OBJECT
 public:
  CChipDlgQt(TDebugClass* debugger, QWidget* parent = nullptr);
  ~CChipDlgQt() override;
  void accept() override;
  void done(int result) override;
  CChipDlg model;

 private:
  void ShowChips();
  void ShowFields();
  QListWidget* vendors_;
  QListWidget* chips_;
  QLabel* core_;
  QLabel* name_;
  QLabel* rom_;
  QLabel* ram_;
  QPlainTextEdit* description_;
};

class CEnterValueDlgQt : public QDialog {
  Q_OBJECT
 public:
  explicit CEnterValueDlgQt(CEnterValueDlg& model, QWidget* parent = nullptr);
  std::function<void(const std::string&)> onRefused;  // the message of a refused text
  void accept() override;

 private:
  CEnterValueDlg& model_;
  QLineEdit* text_;
};

}  // namespace ide
