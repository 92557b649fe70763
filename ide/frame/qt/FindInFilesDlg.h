// "Find in Files" (form 3009): three editable combos over the histories,
// the folder button "...", the hidden regular-expression button 2003, five
// check boxes, Find and Cancel. Each control's object name is its id; the
// rules are CFindInFilesDlgModel's.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <functional>
#include <optional>

#include "ide/frame/core/FindInFilesDlgModel.h"

namespace ide {

class CFindInFilesDlg : public QDialog {
  Q_OBJECT
 public:
  CFindInFilesDlg(CFindInFilesDlgModel& model, QWidget* parent);
  // The folder browser ("Directory Name: "); tests give their own.
  std::function<std::optional<std::string>(const std::string& start)> chooseFolder;

  void accept() override;

 private:
  void UpdateFindButton();
  // Sets up an editable combo of the dialog with its history and text.
  QComboBox* Combo(QComboBox* combo, const char* id, const std::vector<std::string>& history, const std::string& text);
  QCheckBox* Check(const char* id, const char* text, bool checked);

  CFindInFilesDlgModel& model_;
  QComboBox* what_;
  QComboBox* masks_;
  QComboBox* folder_;
  QCheckBox* wholeWord_;
  QCheckBox* matchCase_;
  QCheckBox* regExp_;
  QCheckBox* subfolders_;
  QCheckBox* secondTab_;
  QPushButton* find_;
};

}  // namespace ide
