// The Find in Files dialog's widgets: a grid of labels and combos with the
// folder button, the check boxes beneath, Find and Cancel on the right.
#include "ide/frame/qt/FindInFilesDlg.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "ide/editor/FindDialogs.h"

namespace ide {

// Builds the dialog's widgets over a model owned by the caller, which has to outlive the dialog,
// and fills the combos and check boxes from it. While the dialog is open, edits of the find text
// and the folder go straight into the model, whose CanFind then decides whether Find is enabled.
// The masks and the check boxes reach the model only in accept, which closes the dialog only if
// CanFind agrees. The edit signals are connected after the combos have their texts, so the last
// call in the constructor gives Find its first state.
CFindInFilesDlg::CFindInFilesDlg(CFindInFilesDlgModel& model, QWidget* parent)
    : QDialog(parent), model_(model) {
  setObjectName("3009");
  setWindowTitle("Find in Files");
  const FindInFilesHistories& h = model_.Histories();
  // The find box is the editor's pattern box, as in the Find dialog.
  what_ = Combo(new CRegExpComboBox(this), "2022", h.what, model_.what);
  masks_ = Combo(new QComboBox(this), "2023", h.masks, model_.masks);
  folder_ = Combo(new QComboBox(this), "2029", h.folders, model_.folder);
  auto* browse = new QPushButton("...", this);
  browse->setObjectName("2000");
  browse->setFixedWidth(28);
  // The regular-expression menu's button is hidden and disabled in the form.
  auto* regexpMenu = new QPushButton(this);
  regexpMenu->setObjectName("2003");
  regexpMenu->setEnabled(false);
  regexpMenu->hide();

  auto* grid = new QGridLayout;
  // The buddy is what makes the letter after & work: Alt with that letter moves the focus to the
  // combo. Without a buddy a QLabel shows the ampersand as plain text.
  auto label = [this](const char* text, QWidget* buddy) {
    auto* l = new QLabel(text, this);
    l->setBuddy(buddy);
    return l;
  };
  grid->addWidget(label("Fi&nd what:", what_), 0, 0);
  grid->addWidget(what_, 0, 1, 1, 2);
  grid->addWidget(label("In files/file &types:", masks_), 1, 0);
  grid->addWidget(masks_, 1, 1, 1, 2);
  grid->addWidget(label("In f&older:", folder_), 2, 0);
  // One column wide, where the other two combos span two, because the folder button takes column 2
  // of this row.
  grid->addWidget(folder_, 2, 1);
  grid->addWidget(browse, 2, 2);
  grid->setColumnStretch(1, 1);

  wholeWord_ = Check("2030", "Match &whole word only", model_.wholeWord);
  matchCase_ = Check("2032", "Match ca&se", model_.matchCase);
  regExp_ = Check("2007", "Regular &expression", model_.regExp);
  subfolders_ = Check("2027", "Loo&k in subfolders", model_.subfolders);
  secondTab_ = Check("2028", "Output to pane 2", model_.secondTab);
  auto* checks = new QGridLayout;
  checks->addWidget(wholeWord_, 0, 0);
  checks->addWidget(subfolders_, 0, 1);
  checks->addWidget(matchCase_, 1, 0);
  checks->addWidget(secondTab_, 1, 1);
  checks->addWidget(regExp_, 2, 0);

  find_ = new QPushButton("&Find", this);
  find_->setObjectName("1");
  find_->setDefault(true);
  auto* cancel = new QPushButton("&Cancel", this);
  cancel->setObjectName("2");
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(find_);
  buttons->addWidget(cancel);
  buttons->addStretch();

  auto* left = new QVBoxLayout;
  left->addLayout(grid);
  left->addLayout(checks);
  // Given the dialog as parent, this layout becomes the dialog's own; the inner layouts have no
  // parent until addLayout hands them over.
  auto* all = new QHBoxLayout(this);
  all->addLayout(left, 1);
  all->addLayout(buttons);

  connect(find_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(what_, &QComboBox::editTextChanged, this, [this] { UpdateFindButton(); });
  connect(folder_, &QComboBox::editTextChanged, this, [this] { UpdateFindButton(); });
  connect(browse, &QPushButton::clicked, this, [this] {
    std::optional<std::string> chosen;
    std::string start = folder_->currentText().toStdString();
    // Looked up at each click, so the hook can be set after the dialog is built.
    if (chooseFolder) {
      chosen = chooseFolder(start);
    } else {
      QFileDialog dialog(this, "Directory Name: ", QString::fromStdString(start));
      dialog.setFileMode(QFileDialog::Directory);
      dialog.setOption(QFileDialog::ShowDirsOnly);
      if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        chosen = dialog.selectedFiles().first().toStdString();
    }
    // An empty answer keeps the folder as typed. Setting the text emits editTextChanged, which
    // brings the model and the Find button up to date.
    if (chosen) folder_->setEditText(QString::fromStdString(*chosen));
  });
  resize(520, sizeHint().height());
  UpdateFindButton();
}

QComboBox* CFindInFilesDlg::Combo(QComboBox* combo, const char* id, const std::vector<std::string>& history,
                                  const std::string& text) {
  combo->setObjectName(id);
  combo->setEditable(true);
  // Without this, Enter in the edit field would add the typed text to the list, which is meant to
  // show just the history given.
  combo->setInsertPolicy(QComboBox::NoInsert);
  for (const std::string& entry : history) combo->addItem(QString::fromStdString(entry));
  // Has to follow the items: the first one added to an empty combo becomes current and puts its
  // own text in the edit field.
  combo->setEditText(QString::fromStdString(text));
  return combo;
}

QCheckBox* CFindInFilesDlg::Check(const char* id, const char* text, bool checked) {
  auto* box = new QCheckBox(text, this);
  box->setObjectName(id);
  box->setChecked(checked);
  return box;
}

void CFindInFilesDlg::UpdateFindButton() {
  model_.what = what_->currentText().toStdString();
  model_.folder = folder_->currentText().toStdString();
  find_->setEnabled(model_.CanFind());
}

void CFindInFilesDlg::accept() {
  model_.what = what_->currentText().toStdString();
  model_.masks = masks_->currentText().toStdString();
  model_.folder = folder_->currentText().toStdString();
  // Reached with nothing to find when accept is called other than by the button; the dialog stays
  // open and the check boxes are not copied.
  if (!model_.CanFind()) return;
  model_.wholeWord = wholeWord_->isChecked();
  model_.matchCase = matchCase_->isChecked();
  model_.regExp = regExp_->isChecked();
  model_.subfolders = subfolders_->isChecked();
  model_.secondTab = secondTab_->isChecked();
  // Runs before the base class closes the dialog, so a caller waiting in exec finds the model
  // complete.
  model_.Accept();
  QDialog::accept();
}

}  // namespace ide
