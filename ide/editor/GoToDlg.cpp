// The "Go To " dialog.
#include "ide/editor/GoToDlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <climits>

#include "ide/shell/core/IPrompt.h"

namespace ide {

// Asks for a line number in a modal dialog and hands it back as an optional int. Ask runs the
// dialog on its own stack; Go To lands in the accept override, which passes the field's text
// through ParseLine and closes the dialog once that yields a number. The number waits in m_nLine
// until Ask reads it, so GetLine is still 0 before the first accepted run.
CGoToDlg::CGoToDlg(IPrompt* prompt, QWidget* parent) : QDialog(parent), m_pPrompt(prompt) {
  setObjectName(QStringLiteral("3010"));
  setWindowTitle(QStringLiteral("Go To "));
  m_pField = new QLineEdit(QStringLiteral("0"));
  m_pField->setObjectName(QStringLiteral("2033"));
  auto* label = new QLabel(QStringLiteral("Enter Line &Number:"));
  label->setBuddy(m_pField);
  auto* buttons = new QDialogButtonBox;
  QPushButton* go = buttons->addButton(QStringLiteral("&Go To"), QDialogButtonBox::AcceptRole);
  QPushButton* close = buttons->addButton(QStringLiteral("&Close"), QDialogButtonBox::RejectRole);
  go->setObjectName(QStringLiteral("1"));
  go->setDefault(true);
  close->setObjectName(QStringLiteral("2"));
  connect(buttons, &QDialogButtonBox::accepted, this, &CGoToDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label);
  layout->addWidget(m_pField);
  layout->addWidget(buttons);
  m_pField->selectAll();
  m_pField->setFocus();
}

std::optional<int> CGoToDlg::ParseLine(const QString& text) {
  const QString trimmed = text.trimmed();
  int i = 0;
  bool negative = false;
  if (i < trimmed.size() && (trimmed[i] == '-' || trimmed[i] == '+')) negative = trimmed[i++] == '-';
  // An empty text or a lone sign ends here; without this test both would come out as 0.
  if (i == trimmed.size()) return std::nullopt;
  long long value = 0;
  for (; i < trimmed.size(); ++i) {
    if (trimmed[i] < '0' || trimmed[i] > '9') return std::nullopt;
    value = value * 10 + (trimmed[i].unicode() - '0');
    // Tested after each digit, so value cannot overflow however long the text is. INT_MAX + 1
    // passes because -2147483648 needs it; the test after the sign then refuses +2147483648.
    if (value > static_cast<long long>(INT_MAX) + 1) return std::nullopt;
  }
  if (negative) value = -value;
  if (value < INT_MIN || value > INT_MAX) return std::nullopt;
  return static_cast<int>(value);
}

void CGoToDlg::accept() {
  std::optional<int> line = ParseLine(m_pField->text());
  if (!line) {
    if (m_pPrompt != nullptr) m_pPrompt->Ask({{}, "Please enter an integer.", PromptButtons::Ok, PromptIcon::Warning});
    m_pField->selectAll();
    m_pField->setFocus();
    return;
  }
  m_nLine = *line;
  QDialog::accept();
}

std::optional<int> CGoToDlg::Ask(IPrompt* prompt, QWidget* parent) {
  CGoToDlg dialog(prompt, parent);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.GetLine();
}

}  // namespace ide
