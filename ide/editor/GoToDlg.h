// The "Go To " dialog (template 3010) of the text view's go-to-line
// command: the edit field 2033 "Enter Line &Number:" holding a signed
// number (0 at the start), "&Go To" and "&Close". A text that is not a
// number keeps the dialog open with "Please enter an integer.".
#pragma once

#include <QDialog>
#include <optional>

class QLineEdit;

namespace ide {

class IPrompt;

class CGoToDlg : public QDialog {
  Q_OBJECT
 public:
  // `prompt` tells a bad number; without one the dialog only stays open.
  explicit CGoToDlg(IPrompt* prompt, QWidget* parent = nullptr);
  QLineEdit* Field() const { return m_pField; }
  // The number on the last successful Go To.
  int GetLine() const { return m_nLine; }
  // The field as a signed number of int's range: blanks around it, a sign,
  // decimal digits; nothing for any other text.
  static std::optional<int> ParseLine(const QString& text);
  // Runs the dialog modally: the number on Go To, nothing on Close.
  static std::optional<int> Ask(IPrompt* prompt, QWidget* parent);

  void accept() override;

 private:
  IPrompt* m_pPrompt;
  QLineEdit* m_pField;
  int m_nLine = 0;
};

}  // namespace ide
