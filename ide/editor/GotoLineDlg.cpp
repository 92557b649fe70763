// The "Goto line" dialog; the caller decides what the number means (a
// line from 1 for the view's go-to-line, a top line for the source view).
#include "ide/editor/GotoLineDlg.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdlib>

namespace ide {

CGotoLineDlg::CGotoLineDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("3048"));
  setWindowTitle(QStringLiteral("Goto line"));
  auto* group = new QGroupBox(QStringLiteral("Enter line number: "));
  m_pField = new QLineEdit;
  m_pField->setObjectName(QStringLiteral("12016"));
  m_pField->setMaxLength(7);
  auto* groupLayout = new QVBoxLayout(group);
  groupLayout->addWidget(m_pField);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("1"));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("2"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addWidget(buttons);
}

void CGotoLineDlg::showEvent(QShowEvent* event) {
  m_pField->clear();
  m_pField->setFocus();
  QDialog::showEvent(event);
}

long CGotoLineDlg::GetLine() const { return std::atol(m_pField->text().toLatin1().constData()); }

std::optional<int> CGotoLineDlg::Ask(QWidget* parent) {
  CGotoLineDlg dialog(parent);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const long line = dialog.GetLine();  // seven characters: within int
  return static_cast<int>(line);
}

}  // namespace ide
