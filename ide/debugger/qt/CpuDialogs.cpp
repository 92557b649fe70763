/*
 * Builds the widgets of three input dialogs and turns what was typed into values for the caller.
 * The text rules are kept out of the widgets: InstructionText, FilterGotoText, GotoAddressValue
 * and the free GetRange work on plain strings taken from the fields. The getters read the live
 * fields, so the caller asks them after exec() returned and before the dialog object is gone.
 * Child widgets belong to their Qt parents and are not deleted here.
 */
#include "ide/debugger/qt/CpuDialogs.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ide/debugger/CpuDialogsCore.h"

namespace ide {

namespace {

// OK (the default button) and Cancel.
QDialogButtonBox* OkCancel(QDialog* dialog) {
  // The box is a child of the dialog, which deletes it. Its two connections make exec() return
  // Accepted or Rejected.
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
  buttons->button(QDialogButtonBox::Ok)->setDefault(true);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return buttons;
}

}  // namespace

CWriteInstructionDlg::CWriteInstructionDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Write instruction");
  auto* group = new QGroupBox("Instruction:", this);
  combo_ = new QComboBox(group);
  combo_->setObjectName("2477");
  // Must come before lineEdit() is used below, since a combo box has a line edit only while it is
  // editable.
  combo_->setEditable(true);
  combo_->setInsertPolicy(QComboBox::InsertAlphabetically);
  combo_->lineEdit()->setMaxLength(kInstructionTextLength);
  combo_->setMinimumWidth(220);
  auto* inner = new QVBoxLayout(group);
  inner->addWidget(combo_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addWidget(OkCancel(this));
}

void CWriteInstructionDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Set at each show and not once in the constructor, so that typing goes to the instruction field
  // every time the dialog opens.
  combo_->setFocus();
}

std::string CWriteInstructionDlg::Instruction() const {
  return InstructionText(combo_->currentText().toStdString());
}

CGotoAddressDlg::CGotoAddressDlg(IPrompt& prompt, QWidget* parent) : QDialog(parent), prompt_(prompt) {
  setWindowTitle("Goto specified address");
  auto* group = new QGroupBox("Enter the address: ", this);
  edit_ = new QLineEdit(group);
  edit_->setObjectName("2086");
  edit_->setMaxLength(kGotoAddressLength);
  edit_->setMinimumWidth(120);
  auto* row = new QHBoxLayout(group);
  row->addWidget(new QLabel("0x", group));
  row->addWidget(edit_, 1);
  row->addWidget(new QLabel("h", group));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addWidget(OkCancel(this));
  // textChanged also fires for setText from code, unlike textEdited; OnChange therefore needs its
  // writing_ guard.
  connect(edit_, &QLineEdit::textChanged, this, &CGotoAddressDlg::OnChange);
}

void CGotoAddressDlg::OnChange(const QString& text) {
  // The setText below emits textChanged and enters this method again; without the guard the filter
  // would run a second time on its own result.
  if (writing_) return;
  // Letters show in upper case, as they are typed.
  const QString upper = text.toUpper();
  const std::string typed = upper.toStdString();
  // Read before setText, which moves the cursor to the end of the field.
  const int caret = edit_->cursorPosition();
  const GotoFilterResult result = FilterGotoText(typed, caret, [this](const std::string& message) {
    PromptRequest request;
    request.text = message;
    request.buttons = PromptButtons::Ok;
    request.icon = PromptIcon::Warning;
    prompt_.Ask(request);
  });
  // Compared with the text as typed, not with its upper-case form, so a mere change of case is
  // written back too. An unchanged text is left alone, because setText would also clear the undo
  // history.
  if (result.text != text.toStdString()) {
    writing_ = true;
    edit_->setText(QString::fromStdString(result.text));
    writing_ = false;
    // Puts the cursor back where the user was typing: "a" typed in the middle of "1234" gives
    // "12A34" with the cursor at 3. If characters were removed, the filter's own caret is used.
    edit_->setCursorPosition(result.removed != 0 ? result.caret : caret);
  }
}

unsigned long CGotoAddressDlg::GetAddress() const { return GotoAddressValue(edit_->text().toStdString()); }

CClientEdit::CClientEdit(const QString& text, QWidget* parent) : QLineEdit(text, parent) {
  // The sunken client edge: a framed edit.
  setFrame(true);
}

CCpuSaveDlg::CCpuSaveDlg(QWidget* parent) : QFileDialog(parent) {
  // Qt's own dialog, so that the address band can be added to its layout.
  setOption(QFileDialog::DontUseNativeDialog, true);
  setAcceptMode(QFileDialog::AcceptSave);
  setFileMode(QFileDialog::AnyFile);
  // mid(1) drops the dot, so ".log" is passed as "log".
  setDefaultSuffix(QString(kCpuSaveExtension).mid(1));
  setNameFilter("LOG File (*.log)");
  setLabelText(QFileDialog::Accept, "&Save");
  start_ = new CClientEdit(kCpuSaveStartDefault, this);
  start_->setObjectName("1153");
  stop_ = new CClientEdit(kCpuSaveStopDefault, this);
  stop_->setObjectName("1154");
  auto* startLabel = new QLabel("Start address: ", this);
  startLabel->setObjectName("1094");
  auto* stopLabel = new QLabel("Stop address: ", this);
  stopLabel->setObjectName("1095");
  auto* band = new QWidget(this);
  auto* row = new QHBoxLayout(band);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(startLabel);
  row->addWidget(start_);
  row->addSpacing(24);
  row->addWidget(stopLabel);
  row->addWidget(stop_);
  row->addStretch(1);
  // Qt's own dialog lays its fields out in a grid; the band becomes a new row below the last one,
  // across all columns.
  if (auto* grid = qobject_cast<QGridLayout*>(layout()))
    grid->addWidget(band, grid->rowCount(), 0, 1, grid->columnCount());
}

bool CCpuSaveDlg::GetRange(unsigned long& start, unsigned long& stop) const {
  // The member hides the free function of the same name, so the call needs the ide:: qualifier.
  return ide::GetRange(start_->text().toStdString(), stop_->text().toStdString(), start, stop);
}

std::string CCpuSaveDlg::FileName() const {
  const QStringList files = selectedFiles();
  return files.isEmpty() ? std::string() : files.front().toStdString();
}

}  // namespace ide
