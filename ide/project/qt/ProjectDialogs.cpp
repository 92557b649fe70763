// The New Project and Remove Files dialogs: thin windows over their models.
#include "ide/project/qt/ProjectDialogs.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace ide {

namespace {

// Lets the user name and place a new project, or pick files out of a list, and leaves the result
// for the caller in Model() or Chosen(). In the first dialog each edit or folder choice copies the
// name into the model, runs the model's handler and then calls Show, which writes the model back
// to the controls. The second has no model: it fills its list once and collects the selected rows
// when it is accepted.
QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

CNewProjectDlg::CNewProjectDlg(IFolderChooser& chooser, QWidget* parent) : QDialog(parent), chooser_(chooser) {
  setObjectName("3001");
  setWindowTitle("New Project");
  auto* grid = new QGridLayout(this);
  name_ = new QLineEdit(this);
  name_->setObjectName("2015");
  location_ = new QLineEdit(this);
  location_->setObjectName("2014");
  location_->setReadOnly(true);
  browse_ = new QPushButton("...", this);
  browse_->setObjectName("2000");
  // Buttons in a dialog are auto-default, so one with the focus would take the Enter key; turning
  // this off here and on Cancel leaves Enter to Create.
  browse_->setAutoDefault(false);
  create_ = new QPushButton("Create", this);
  create_->setObjectName("1");
  create_->setDefault(true);
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setObjectName("2");
  cancel->setAutoDefault(false);
  auto* nameLabel = new QLabel("New Project Name:", this);
  nameLabel->setBuddy(name_);
  grid->addWidget(nameLabel, 0, 0);
  grid->addWidget(name_, 0, 1, 1, 2);
  grid->addWidget(new QLabel("New Project Location:", this), 1, 0);
  grid->addWidget(location_, 1, 1);
  grid->addWidget(browse_, 1, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(create_);
  buttons->addWidget(cancel);
  grid->addLayout(buttons, 2, 0, 1, 3);
  location_->setMinimumWidth(300);
  // textEdited comes only from the user's typing, not from setText, so the setText in Show does
  // not start this handler again.
  connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) {
    model_.name = text.toStdString();
    model_.OnNameChange();
    Show();
  });
  // Runs on Enter or when the field loses the focus, and reads the field itself, so a name put
  // there by setText reaches the model too.
  connect(name_, &QLineEdit::editingFinished, this, [this] {
    model_.name = name_->text().toStdString();
    model_.OnNameChange();
    Show();
  });
  connect(browse_, &QPushButton::clicked, this, &CNewProjectDlg::OnBrowse);
  connect(create_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // Brings the controls in line with the fresh model; without it Create would stay enabled, as new
  // buttons are, until the first edit.
  Show();
}

void CNewProjectDlg::OnBrowse() {
  std::string path, display;
  // A cancelled choice or an empty path leaves both model and controls as they were.
  if (!chooser_.ChooseFolder("Directory Name: ", model_.base, path, display) || path.empty()) return;
  model_.name = name_->text().toStdString();
  model_.OnBrowse(path);
  Show();
}

void CNewProjectDlg::Show() {
  // setText would move the cursor to the end, so an unchanged name is not written; typing in the
  // middle of the name goes on undisturbed.
  if (name_->text().toStdString() != model_.name) name_->setText(Q(model_.name));
  location_->setText(Q(model_.location));
  create_->setEnabled(model_.CreateEnabled());
}

CRemoveFilesDlg::CRemoveFilesDlg(const std::vector<std::string>& offered, QWidget* parent) : QDialog(parent) {
  setObjectName("3008");
  setWindowTitle("Remove Files From Project");
  auto* layout = new QVBoxLayout(this);
  list_ = new QListWidget(this);
  list_->setObjectName("2031");
  // Each click toggles one row, with no need to hold Ctrl.
  list_->setSelectionMode(QAbstractItemView::MultiSelection);
  list_->setSortingEnabled(true);
  for (const std::string& path : offered) list_->addItem(Q(path));
  list_->sortItems(Qt::AscendingOrder);
  layout->addWidget(list_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* remove = new QPushButton("&Remove", this);
  remove->setObjectName("1");
  remove->setDefault(true);
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setObjectName("2");
  buttons->addWidget(remove);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  connect(remove, &QPushButton::clicked, this, &CRemoveFilesDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  resize(420, 260);
}

// Rebuilds the result from the top row down, in the sorted order of the list and not the order
// offered: with a.c, b.c and c.c shown and the first and last selected, it holds a.c and c.c. With
// nothing selected the dialog still closes as accepted, with an empty result. Cancel does not come
// through here.
void CRemoveFilesDlg::accept() {
  chosen_.clear();
  for (int row = 0; row < list_->count(); ++row)
    if (list_->item(row)->isSelected()) chosen_.push_back(list_->item(row)->text().toStdString());
  QDialog::accept();
}

}  // namespace ide
