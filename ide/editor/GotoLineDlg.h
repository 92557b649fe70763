// The "Goto line" dialog (template 3048): one edit field (12016, at most
// seven characters) in the group "Enter line number: ", OK and Cancel. The
// field starts empty every time; GetLine converts it as atol does.
#pragma once

#include <QDialog>
#include <optional>

class QLineEdit;

namespace ide {

class CGotoLineDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CGotoLineDlg(QWidget* parent = nullptr);
  // The number typed, 0 for a text that is not one.
  long GetLine() const;
  QLineEdit* Field() const { return m_pField; }
  // Runs the dialog modally: the number on OK, nothing on Cancel.
  static std::optional<int> Ask(QWidget* parent);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QLineEdit* m_pField;
};

}  // namespace ide
