// The Tools and Edit Tools dialogs: thin windows over their models.
#include "ide/project/qt/ToolsDialogs.h"

#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace ide {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Qt makes push buttons in a dialog auto-default, so one that has the focus would take over the
// Enter key. Turning that off here keeps Enter with the button marked by setDefault, OK or Close.
QPushButton* Button(const char* text, const char* id, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(id);
  b->setAutoDefault(false);
  return b;
}

}  // namespace

// The model and the prompt are held by reference and must outlive the dialog. Edits go into the
// model as they are typed, and Cancel does not undo them, so the caller should pass a copy it can
// discard.
CEditToolDlg::CEditToolDlg(const QString& caption, CEditToolModel& model, IPrompt& prompt, QWidget* parent)
    : QDialog(parent), model_(model), prompt_(prompt) {
  setObjectName("3041");
  setWindowTitle(caption);
  auto* grid = new QGridLayout(this);
  name_ = new QLineEdit(this);
  name_->setObjectName("2416");
  executable_ = new QLineEdit(this);
  executable_->setObjectName("2417");
  // The filter lets the dialog notice when this edit loses the focus, without a subclass of
  // QLineEdit.
  executable_->installEventFilter(this);
  browse_ = Button("&Browse...", "2419", this);
  background_ = new QCheckBox("Run as background process", this);
  background_->setObjectName("2034");
  parameters_ = new QPlainTextEdit(this);
  parameters_->setObjectName("2418");
  parameters_->setMaximumHeight(60);
  commandLine_ = new QPlainTextEdit(this);
  commandLine_->setObjectName("2420");
  commandLine_->setReadOnly(true);
  commandLine_->setMaximumHeight(60);
  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("1");
  ok->setDefault(true);
  auto* cancel = Button("Cancel", "2", this);
  grid->addWidget(new QLabel("Tool Name: ", this), 0, 0);
  grid->addWidget(name_, 0, 1, 1, 2);
  grid->addWidget(new QLabel("Executive file:", this), 1, 0);
  grid->addWidget(executable_, 1, 1);
  grid->addWidget(browse_, 1, 2);
  grid->addWidget(background_, 2, 1, 1, 2);
  grid->addWidget(new QLabel("Parameters:", this), 3, 0);
  grid->addWidget(parameters_, 3, 1, 1, 2);
  grid->addWidget(new QLabel("Command line:", this), 4, 0);
  grid->addWidget(commandLine_, 4, 1, 1, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  grid->addLayout(buttons, 5, 0, 1, 3);
  resize(460, 300);
  // The model sets its opening state from the caption, so this must come before the Show that ends
  // the constructor. Until that Show the widgets are empty, and a Read would copy that emptiness
  // over the model.
  model_.OnInitDialog(caption.toStdString());
  // The three text handlers share one cycle: Read brings the widgets into the model, the model
  // reacts to the field that changed, and Show writes back whatever it derived. The showing_ test
  // keeps Show's own writes from starting the cycle again.
  connect(name_, &QLineEdit::textChanged, this, [this] {
    if (showing_) return;
    Read();
    model_.OnChangeName();
    Show();
  });
  connect(executable_, &QLineEdit::textChanged, this, [this] {
    if (showing_) return;
    Read();
    model_.OnChangeExecutable();
    Show();
  });
  connect(parameters_, &QPlainTextEdit::textChanged, this, [this] {
    if (showing_) return;
    Read();
    model_.OnChangeParameters();
    Show();
  });
  // Needs no showing_ test: when Show sets the box, this writes back the value that was just taken
  // from the model.
  connect(background_, &QCheckBox::toggled, this, [this](bool on) { model_.background = on; });
  connect(browse_, &QPushButton::clicked, this, &CEditToolDlg::OnBrowse);
  connect(ok, &QPushButton::clicked, this, &CEditToolDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  Show();
}

// Copies the four inputs. The command line is left out because it is the model's result and its
// box is read-only.
void CEditToolDlg::Read() {
  model_.name = name_->text().toStdString();
  model_.executable = executable_->text().toStdString();
  model_.parameters = parameters_->toPlainText().toStdString();
  model_.background = background_->isChecked();
}

void CEditToolDlg::Show() {
  // Setting a text emits textChanged at once. Without the flag a handler would Read while later
  // widgets still hold old values, and those would overwrite the model.
  showing_ = true;
  // Text is written only where it differs. Show runs after each keystroke, and resetting an
  // unchanged text would move the cursor away from where the user is typing.
  if (name_->text() != Q(model_.name)) name_->setText(Q(model_.name));
  if (executable_->text() != Q(model_.executable)) executable_->setText(Q(model_.executable));
  if (parameters_->toPlainText() != Q(model_.parameters)) parameters_->setPlainText(Q(model_.parameters));
  commandLine_->setPlainText(Q(model_.commandLine));
  background_->setChecked(model_.background);
  executable_->setEnabled(model_.executableEnabled);
  browse_->setEnabled(model_.browseEnabled);
  background_->setEnabled(model_.backgroundEnabled);
  parameters_->setEnabled(model_.parametersEnabled);
  showing_ = false;
}

bool CEditToolDlg::eventFilter(QObject* watched, QEvent* event) {
  // The event is observed, not consumed: it passes on to the base class, so the edit still does
  // its own focus handling.
  if (watched == executable_ && event->type() == QEvent::FocusOut) OnKillFocusExecutable();
  return QDialog::eventFilter(watched, event);
}

// The model checks the file and may adjust its values, which Show displays before any message
// appears. An empty message means there is no complaint; otherwise the focus returns to the edit
// once the prompt is answered.
void CEditToolDlg::OnKillFocusExecutable() {
  Read();
  std::string message = model_.OnKillFocusExecutable();
  Show();
  if (!message.empty()) {
    prompt_.Ask({{}, message, PromptButtons::Ok, PromptIcon::Warning});
    executable_->setFocus();
  }
}

void CEditToolDlg::OnBrowse() {
  QString path = QFileDialog::getOpenFileName(this, "Browse");
  // An empty path means the file dialog was cancelled, and the model stays untouched.
  if (path.isEmpty()) return;
  Read();
  model_.OnBrowse(path.toStdString());
  Show();
}

// A message from OnOK keeps the dialog open, so exec returns Accepted only after the model has
// raised no objection.
void CEditToolDlg::accept() {
  Read();
  if (std::string message = model_.OnOK(); !message.empty()) {
    prompt_.Ask({{}, message, PromptButtons::Ok, PromptIcon::Warning});
    return;
  }
  QDialog::accept();
}

CToolsDlg::CToolsDlg(CTools& tools, IPrompt& prompt, QWidget* parent)
    : QDialog(parent), model_(tools), prompt_(prompt) {
  setObjectName("3042");
  setWindowTitle("Tools");
  auto* layout = new QHBoxLayout(this);
  list_ = new QListWidget(this);
  list_->setObjectName("2411");
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  layout->addWidget(list_);
  auto* column = new QVBoxLayout;
  auto* close = new QPushButton("&Close", this);
  close->setObjectName("1");
  close->setDefault(true);
  auto* add = Button("&New...", "2412", this);
  auto* edit = Button("&Edit...", "2413", this);
  auto* remove = Button("&Delete", "2414", this);
  auto* all = Button("Remove &All", "2415", this);
  for (QPushButton* b : {close, add, edit, remove, all}) column->addWidget(b);
  column->addStretch();
  layout->addLayout(column);
  resize(420, 260);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  connect(add, &QPushButton::clicked, this, &CToolsDlg::OnNew);
  connect(edit, &QPushButton::clicked, this, &CToolsDlg::OnEdit);
  connect(remove, &QPushButton::clicked, this, &CToolsDlg::OnDelete);
  connect(all, &QPushButton::clicked, this, &CToolsDlg::OnRemoveAll);
  connect(list_, &QListWidget::itemDoubleClicked, this, &CToolsDlg::OnEdit);
  // Keeps the model's selection equal to the list's row, -1 when there is none. Edit and Delete
  // act on this number and do not ask the list.
  connect(list_, &QListWidget::currentRowChanged, this, [this](int row) { model_.selected = row; });
  Show();
}

void CToolsDlg::Show() {
  // Clearing the list would emit currentRowChanged with -1, and the handler would wipe
  // model_.selected before the last line uses it to restore the row.
  QSignalBlocker block(list_);
  list_->clear();
  for (const std::string& name : model_.Names()) list_->addItem(Q(name));
  list_->setCurrentRow(model_.selected);
}

// The dialog lives on the stack for the length of exec. edit_ exposes it during that time and must
// be reset before returning, or EditDialog would hand out a dangling pointer.
bool CToolsDlg::RunEditDialog(const QString& caption, CEditToolModel& tool) {
  CEditToolDlg dialog(caption, tool, prompt_, this);
  edit_ = &dialog;
  int result = dialog.exec();
  edit_ = nullptr;
  return result == QDialog::Accepted;
}

void CToolsDlg::OnNew() {
  // A local model takes the edits, so Cancel simply drops it and the list is unchanged.
  CEditToolModel tool;
  if (!RunEditDialog("New Tool", tool)) return;
  model_.AddNew(tool);
  Show();
}

void CToolsDlg::OnEdit() {
  CEditToolModel tool;
  // PrepareEdit fills the local copy, and its false result stops before a dialog opens. The
  // selected tool is replaced only after OK.
  if (!model_.PrepareEdit(tool) || !RunEditDialog("Edit Tools", tool)) return;
  model_.ReplaceSelected(tool);
  Show();
}

void CToolsDlg::OnDelete() {
  model_.DeleteSelected();
  Show();
}

void CToolsDlg::OnRemoveAll() {
  model_.RemoveAll();
  Show();
}

}  // namespace ide
