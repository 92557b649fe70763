// The debugger's dialogs.
#include "ide/debugger/qt/DebugDialogsQt.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ide {

namespace {

// The connections go to the virtual accept and reject, so pressing OK runs the override of the
// dialog at hand, which may refuse to close. The box is a child of the dialog and is deleted with
// it.
QDialogButtonBox* OkCancel(QDialog* dialog) {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return buttons;
}

// The id becomes the object name in decimal, so 2347 is found as "2347". The parent owns the
// button.
QRadioButton* Radio(const char* text, int id, QWidget* parent) {
  auto* r = new QRadioButton(text, parent);
  r->setObjectName(QString::number(id));
  return r;
}

}  // namespace

// ---- Add Breakpoint ----

CAddBreakpointDlgQt::CAddBreakpointDlgQt(QWidget* parent) : QDialog(parent) {
  setObjectName("4192");
  setWindowTitle("Add Breakpoint");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel("Break at...", this));
  text = new QLineEdit(this);
  text->setObjectName("2370");
  layout->addWidget(text);
  line = Radio("Line", 2347, this);
  address = Radio(" Address", 2371, this);
  // The group makes the two buttons exclusive. Neither is checked at first, so accept can still
  // meet BreakAtKind::None.
  auto* group = new QButtonGroup(this);
  group->addButton(line);
  group->addButton(address);
  auto* row = new QHBoxLayout;
  row->addWidget(line);
  row->addWidget(address);
  layout->addLayout(row);
  layout->addWidget(OkCancel(this));
  text->setFocus();
}

// Closes only when ReadBreakAt yields a place: otherwise onEmpty is called and QDialog::accept is
// not reached, which leaves the text open for correction. onOk runs while the dialog is still
// open. Either callback may be unset.
void CAddBreakpointDlgQt::accept() {
  const BreakAtKind kind = line->isChecked()      ? BreakAtKind::Line
                           : address->isChecked() ? BreakAtKind::Address
                                                  : BreakAtKind::None;
  std::optional<BreakAt> at = ReadBreakAt(text->text().toStdString(), kind);
  if (!at) {
    if (onEmpty) onEmpty();
    return;
  }
  if (onOk) onOk(*at);
  QDialog::accept();
}

// ---- Communication ----

CCommunicationDlgQt::CCommunicationDlgQt(const CDebugOptions& options, QWidget* parent) : QDialog(parent) {
  setObjectName("3044");
  setWindowTitle("Communication");
  // The three values are copied, and the options themselves are neither kept nor written here. The
  // user's choices collect in the public model.
  model.autodetect = options.autodetect;
  model.baudRate = options.baudRate;
  model.comPort = options.comPort;
  auto* layout = new QVBoxLayout(this);
  autodetect_ = new QCheckBox("Autodetection", this);
  autodetect_->setObjectName("2441");
  layout->addWidget(autodetect_);
  auto* row = new QHBoxLayout;
  auto* portBox = new QGroupBox("Port", this);
  auto* portLayout = new QVBoxLayout(portBox);
  auto* portGroup = new QButtonGroup(this);
  // The index serves as group id and as the value of model.comPort, while the object names count
  // from 2431: i = 0 is COM1 with name "2431", i = 3 is COM4 with "2434".
  for (int i = 0; i < 4; ++i) {
    ports_[i] = Radio(("COM" + std::to_string(i + 1)).c_str(), 2431 + i, portBox);
    portGroup->addButton(ports_[i], i);
    portLayout->addWidget(ports_[i]);
  }
  auto* baudBox = new QGroupBox("Baudrate", this);
  auto* baudLayout = new QVBoxLayout(baudBox);
  auto* baudGroup = new QButtonGroup(this);
  for (int i = 0; i < 6; ++i) {
    bauds_[i] = Radio(CCommunicationDlg::BaudText(i), 2435 + i, baudBox);
    // Which baud buttons are enabled is settled once here. Show changes only their checks, whereas
    // it sets the port buttons' enabling each time.
    bauds_[i]->setEnabled(CCommunicationDlg::BaudButtonEnabled(i));
    baudGroup->addButton(bauds_[i], i);
    baudLayout->addWidget(bauds_[i]);
  }
  row->addWidget(portBox);
  row->addWidget(baudBox);
  layout->addLayout(row);
  layout->addWidget(OkCancel(this));
  // clicked and idClicked come from the user's clicks and not from setChecked, so Show can set the
  // buttons from within a handler without calling it again.
  connect(autodetect_, &QCheckBox::clicked, this, [this] {
    model.OnAutodetection();
    Show();
  });
  connect(portGroup, &QButtonGroup::idClicked, this, [this](int id) { model.comPort = id; });
  connect(baudGroup, &QButtonGroup::idClicked, this, [this](int id) { model.baudRate = id; });
  Show();
}

// Brings the buttons in line with the model. The check moves through setChecked(true) on the
// matching button, as Qt ignores setChecked(false) on the checked button of an exclusive group.
void CCommunicationDlgQt::Show() {
  autodetect_->setChecked(model.autodetect);
  for (int i = 0; i < 4; ++i) {
    ports_[i]->setEnabled(model.PortButtonsEnabled());
    ports_[i]->setChecked(i == model.comPort);
  }
  for (int i = 0; i < 6; ++i) bauds_[i]->setChecked(i == model.baudRate);
}

// Nothing is left to copy: the click handlers have already put each choice into the model.
void CCommunicationDlgQt::accept() { QDialog::accept(); }

// ---- Debugger Mode ----

CDebugModeDlgQt::CDebugModeDlgQt(QWidget* parent) : QDialog(parent) {
  setObjectName("3045");
  setWindowTitle("Debugger Mode");
  auto* layout = new QVBoxLayout(this);
  simulation_ = Radio("Simulation", 2442, this);
  emulation_ = Radio("Emulation", 2443, this);
  auto* modes = new QButtonGroup(this);
  // The group ids are the values of model.mode, 0 for simulation and 1 for emulation, so the click
  // handler can store the id as it is. Show compares with the same numbers.
  modes->addButton(simulation_, 0);
  modes->addButton(emulation_, 1);
  layout->addWidget(simulation_);
  layout->addWidget(emulation_);
  group_ = new QGroupBox("Select device: ", this);
  group_->setObjectName("2445");
  auto* groupLayout = new QVBoxLayout(group_);
  devices_ = new QComboBox(group_);
  devices_->setObjectName("2444");
  for (const std::string& d : CDebugModeDlg::Devices()) devices_->addItem(QString::fromStdString(d));
  groupLayout->addWidget(devices_);
  layout->addWidget(group_);
  layout->addWidget(OkCancel(this));
  connect(modes, &QButtonGroup::idClicked, this, [this](int id) {
    model.mode = id;
    Show();
  });
  Show();
}

void CDebugModeDlgQt::Show() {
  simulation_->setChecked(model.mode == 0);
  emulation_->setChecked(model.mode == 1);
  group_->setEnabled(model.DeviceListEnabled());
}

// The device is read only on OK, while the mode follows each click. The list's current text is
// taken even when the group is disabled.
void CDebugModeDlgQt::accept() {
  model.device = devices_->currentText().toStdString();
  QDialog::accept();
}

// ---- Chip ----

CChipDlgQt::CChipDlgQt(TDebugClass* debugger, QWidget* parent) : QDialog(parent), model(debugger) {
  setObjectName("3043");
  setWindowTitle("Chip");
  auto* grid = new QGridLayout(this);
  vendors_ = new QListWidget(this);
  vendors_->setObjectName("2421");
  chips_ = new QListWidget(this);
  chips_->setObjectName("2422");
  grid->addWidget(new QLabel("Vendor", this), 0, 0);
  grid->addWidget(new QLabel("Chip", this), 0, 1);
  grid->addWidget(vendors_, 1, 0);
  grid->addWidget(chips_, 1, 1);
  auto* fields = new QFormLayout;
  core_ = new QLabel(this);
  core_->setObjectName("2430");
  name_ = new QLabel(this);
  name_->setObjectName("2427");
  rom_ = new QLabel(this);
  rom_->setObjectName("2428");
  ram_ = new QLabel(this);
  ram_->setObjectName("2429");
  fields->addRow("Core:", core_);
  fields->addRow("Name:", name_);
  fields->addRow("ROM:", rom_);
  fields->addRow("RAM:", ram_);
  grid->addLayout(fields, 1, 2);
  description_ = new QPlainTextEdit(this);
  description_->setObjectName("2425");
  description_->setReadOnly(true);
  description_->setMaximumHeight(60);
  grid->addWidget(description_, 2, 0, 1, 3);
  grid->addWidget(OkCancel(this), 3, 0, 1, 3);
  // The model has to be initialised before its vendors, chips and fields are read. The signals are
  // connected after the lists are filled, so selecting the first vendor here does not call
  // OnVendorChange.
  model.OnInitDialog();
  for (const std::string& v : model.Vendors()) vendors_->addItem(QString::fromStdString(v));
  vendors_->setCurrentRow(0);
  ShowChips();
  ShowFields();
  connect(vendors_, &QListWidget::currentRowChanged, this, [this](int row) {
    model.OnVendorChange(row);
    ShowChips();
  });
  connect(chips_, &QListWidget::currentRowChanged, this, [this](int row) {
    // A row of -1 means that the list has no current chip, so there is nothing to hand to the
    // model.
    if (row < 0) return;
    model.OnChipChange(row);
    description_->setPlainText(QString::fromStdString(model.Description()));
  });
}

// Covers a dialog destroyed without having been finished. After a normal end done has already
// called Close, so Close runs a second time here.
CChipDlgQt::~CChipDlgQt() { model.Close(); }

void CChipDlgQt::ShowChips() {
  // Clearing and refilling would emit currentRowChanged and pass passing rows to OnChipChange.
  // With the signals blocked, the selection is taken from the model and not written back to it.
  QSignalBlocker block(chips_);
  chips_->clear();
  for (const std::string& c : model.Chips()) chips_->addItem(QString::fromStdString(c));
  if (!model.Chips().empty()) chips_->setCurrentRow(model.Selected());
}

void CChipDlgQt::ShowFields() {
  core_->setText(QString::fromStdString(model.Core()));
  name_->setText(QString::fromStdString(model.ChipName()));
  rom_->setText(QString::fromStdString(model.RomSize()));
  ram_->setText(QString::fromStdString(model.RamSize()));
  description_->setPlainText(QString::fromStdString(model.Description()));
}

// OnOK must come first: QDialog::accept ends in done, which closes the model.
void CChipDlgQt::accept() {
  model.OnOK();
  QDialog::accept();
}

// OK, Cancel and Escape all arrive here, so the model is closed whichever way the dialog ends.
void CChipDlgQt::done(int result) {
  model.Close();
  QDialog::done(result);
}

// ---- Enter new value ----

CEnterValueDlgQt::CEnterValueDlgQt(CEnterValueDlg& model, QWidget* parent) : QDialog(parent), model_(model) {
  setObjectName("3046");
  setWindowTitle("Enter new value");
  auto* layout = new QVBoxLayout(this);
  // The dialog keeps only a reference to the caller's model, which must outlive it.
  text_ = new QLineEdit(QString::fromStdString(model.Text()), this);
  text_->setObjectName("2453");
  layout->addWidget(text_);
  layout->addWidget(OkCancel(this));
  text_->setFocus();
}

// OnOK judges the text just stored in the model. A returned string is the reason for refusal: it
// goes to onRefused, if set, and the dialog stays open with the text as typed. No string means
// accepted.
void CEnterValueDlgQt::accept() {
  model_.SetText(text_->text().toStdString());
  if (std::optional<std::string> refused = model_.OnOK()) {
    if (onRefused) onRefused(*refused);
    return;
  }
  QDialog::accept();
}

}  // namespace ide
