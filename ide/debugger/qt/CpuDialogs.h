// The CPU window's dialogs: "Write instruction" (an instruction to assemble),
// "Goto specified address" (an address whose characters must be hexadecimal
// digits) and the save dialog of "&Print to file..." with its start and
// stop address fields. Their rules are in CpuDialogsCore.h.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>

#include "ide/shell/core/IPrompt.h"

class QLabel;

namespace ide {

// Template 3049: group "Instruction:", combo 2477 (editable, sorted, no
// items, 20 characters), OK and Cancel.
class CWriteInstructionDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CWriteInstructionDlg(QWidget* parent = nullptr);
  std::string Instruction() const;
  QComboBox* Combo() const { return combo_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QComboBox* combo_;
};

// Template 4191: group "Enter the address: ", "0x", edit 2086 (6
// characters, letters upper case), "h", OK and Cancel. Every change of the
// edit removes what is not a hexadecimal digit, with one message each,
// through the prompt.
class CGotoAddressDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CGotoAddressDlg(IPrompt& prompt, QWidget* parent = nullptr);
  unsigned long GetAddress() const;
  QLineEdit* Edit() const { return edit_; }

 private:
  void OnChange(const QString& text);

  IPrompt& prompt_;
  QLineEdit* edit_;
  bool writing_ = false;  // the filtered text is being written back
};

// The edit with a sunken client edge of the save dialog's address fields.
class CClientEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit CClientEdit(const QString& text, QWidget* parent = nullptr);
};

// A save dialog for "LOG File (*.log)" (default extension ".log", button
// "&Save", overwrite confirmed) with "Start address: " "0x0000" and "Stop
// address: " "0xFFFF" in a band below the file fields.
class CCpuSaveDlg : public QFileDialog {
  Q_OBJECT
 public:
  explicit CCpuSaveDlg(QWidget* parent = nullptr);
  // The two fields read as hexadecimal numbers; true always.
  bool GetRange(unsigned long& start, unsigned long& stop) const;
  CClientEdit* StartEdit() const { return start_; }
  CClientEdit* StopEdit() const { return stop_; }
  // The chosen file, "" before one was chosen.
  std::string FileName() const;

 private:
  CClientEdit* start_;
  CClientEdit* stop_;
};

}  // namespace ide
