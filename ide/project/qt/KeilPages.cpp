// The Keil tool chain's pages: Target, Output, Listing, C51, A51, BL51
// Locate and BL51 Misc, each a layout of its controls over its page model.
#include <QHBoxLayout>
#include <QSpinBox>
#include <map>
#include <QVBoxLayout>

#include "ide/project/ControlStrings.h"
#include "ide/project/qt/PageWidgets.h"
#include "ide/project/qt/ProjectSheet.h"

namespace ide {

using namespace pagewidgets;
using P = CProjectSheetModel;

namespace {

// Each edit is paired with a pointer to the record field it stands for. The same table drives
// ReadTexts and ShowTexts, so an edit entered in it once is covered in both directions and cannot
// be read into one field and shown from another.
template <class Rec>
void ReadTexts(const std::vector<std::pair<QLineEdit*, std::string Rec::*>>& texts, Rec& r) {
  for (const auto& [edit, field] : texts) r.*field = S(edit->text());
}
// The record is const here: showing goes from the model to the edits and must not change the
// page's values.
template <class Rec>
void ShowTexts(const std::vector<std::pair<QLineEdit*, std::string Rec::*>>& texts, const Rec& r) {
  for (const auto& [edit, field] : texts) SetText(edit, r.*field);
}

// The compiler's and assembler's strings are shown in upper case, as their
// edits convert them; the linker's edits show the text as it is.
void ShowString(QPlainTextEdit* e, const std::string& s) { SetText(e, S(Q(s).toUpper())); }

}  // namespace

// ---- Target ----

TargetPropertyPage::TargetPropertyPage(CProjectPropertiesSheet& sheet)
    : CSheetPage(sheet, P::kTarget, 4197) {
  // m refers to the sheet's model, not to a local. The handlers connected below keep that
  // reference and run long after the constructor has returned, so the model has to live as long as
  // the page can still receive signals.
  CTargetPageModel& m = Model().target;
  xtal_ = Edit(this, 2489);
  // The position of an item is the number stored in the record, here and in the next two lists:
  // Read stores currentIndex, so "Large" is 2. Reordering or inserting items would change the
  // meaning of values already stored.
  model_ = DropList(this, 2494, {"Small: variables in DATA", "Compact: variables in PDATA",
                                 "Large: variables in XDATA"});
  rom_ = DropList(this, 2495, {"Small: program 2K or less", "Compact: 2K functions, 64K program",
                               "Large:  64K program    "});
  os_ = DropList(this, 2496, {"None", "RTX-51 Tiny Real Time OS", "RTX-51 Full Real Time OS    "});
  // Unlike the lists above, this one is editable and its text is stored, not its index, so a bank
  // count that is not among the items can be typed and kept.
  banks_ = DropList(this, 2591, {"2", "4", "8", "16", "32"});
  banks_->setEditable(true);
  banks_->setMinimumContentsLength(4);
  auto* top = new QGridLayout;
  top->addWidget(Label(this, "&Xtal (MHz):", xtal_), 0, 0);
  top->addWidget(xtal_, 0, 1);
  top->addWidget(Label(this, "Memory Model:", model_), 1, 0);
  top->addWidget(model_, 1, 1);
  top->addWidget(Label(this, "Code ROM Size:", rom_), 2, 0);
  top->addWidget(rom_, 2, 1);
  top->addWidget(Label(this, "Operating System:", os_), 3, 0);
  top->addWidget(os_, 3, 1);
  // One row per check box: control id, label and the record field it switches. The field pointer
  // is used twice, for the checks_ table that Read and Show walk and for telling the model which
  // field changed.
  struct CheckSpec {
    int id;
    const char* text;
    int TargetOptions::*field;
  };
  const CheckSpec checks[] = {
      {2765, "Use On-chip ROM", &TargetOptions::useOnChipRom},
      {2766, "Use multiple DPTR registers", &TargetOptions::useMultipleDptr},
      {2767, "Use On-chip XRAM", &TargetOptions::useOnChipXram},
      {2768, "Code Banking", &TargetOptions::codeBanking},
      {2769, "'far' memory type support", &TargetOptions::farMemory},
      {2770, "Save address extension SFR in interrupts", &TargetOptions::saveAddressExtSfr},
  };
  auto* flags = new QGridLayout;
  int row = 0;
  for (const CheckSpec& c : checks) {
    QCheckBox* box = Check(this, c.id, c.text);
    checks_.push_back({box, c.field});
    // Fills two columns row by row: box 0 goes to (0,0), box 1 to (0,1), box 2 to (1,0) and box 5
    // to (2,1).
    flags->addWidget(box, row / 2, row % 2);
    ++row;
    // Show does not touch the enabled state of these boxes, so disabling them once is enough. They
    // stay in checks_, so their stored values are still shown and read back.
    if (c.id == 2769 || c.id == 2770) box->setEnabled(false);  // disabled in the dialog
    // Only these two boxes have a handler in the model; the state of the other boxes reaches the
    // record through Read alone.
    if (c.id == 2766 || c.id == 2768)
      connect(box, &QCheckBox::clicked, this, [this, &m, f = c.field] { Handle([&m, f] { m.Changed(f); }); });
  }
  QLineEdit* bankStart = Edit(this, 2552, 6);
  QLineEdit* bankEnd = Edit(this, 2549, 6);
  auto* banking = new QHBoxLayout;
  banking->addWidget(Label(this, "Banks:", banks_));
  banking->addWidget(banks_);
  banking->addWidget(new QLabel("Bank Area:", this));
  banking->addWidget(Label(this, "Start:", bankStart));
  banking->addWidget(bankStart);
  banking->addWidget(Label(this, "End:", bankEnd));
  banking->addWidget(bankEnd);
  // This assignment replaces the whole table, so it has to come before the areas calls, which
  // append the memory edits to it.
  texts_ = {{bankStart, &TargetOptions::bankAreaStart}, {bankEnd, &TargetOptions::bankAreaEnd}};
  struct AreaSpec {
    int startId, sizeId;
    std::string TargetOptions::*start;
    std::string TargetOptions::*size;
  };
  // Builds the grid of one memory kind and, as a side effect, appends its six edits to texts_. The
  // parameter is a reference to an array of exactly three rows, so a table of another length does
  // not compile.
  auto areas = [this](const char* name, const AreaSpec (&rows)[3]) {
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("Start:", this), 0, 1);
    grid->addWidget(new QLabel("Size:", this), 0, 2);
    for (int i = 0; i < 3; ++i) {
      QLineEdit* start = Edit(this, rows[i].startId, 6);
      QLineEdit* size = Edit(this, rows[i].sizeId, 7);
      grid->addWidget(new QLabel(name, this), i + 1, 0);
      grid->addWidget(start, i + 1, 1);
      grid->addWidget(size, i + 1, 2);
      texts_.push_back({start, rows[i].start});
      texts_.push_back({size, rows[i].size});
    }
    return grid;
  };
  const AreaSpec code[3] = {{2517, 2503, &TargetOptions::eprom1Start, &TargetOptions::eprom1Size},
                            {2523, 2520, &TargetOptions::eprom2Start, &TargetOptions::eprom2Size},
                            {2529, 2526, &TargetOptions::eprom3Start, &TargetOptions::eprom3Size}};
  const AreaSpec xdata[3] = {{2569, 2565, &TargetOptions::xram1Start, &TargetOptions::xram1Size},
                             {2575, 2572, &TargetOptions::xram2Start, &TargetOptions::xram2Size},
                             {2582, 2578, &TargetOptions::xram3Start, &TargetOptions::xram3Size}};
  auto* memory = new QHBoxLayout;
  memory->addWidget(Group(this, "Off-chip Code memory", areas("Eprom", code)));
  memory->addWidget(Group(this, "Off-chip Xdata memory", areas("Ram", xdata)));
  // Runs after both areas calls so that it reaches the two bank edits and the twelve memory edits.
  // The field is copied into the lambda as f because the loop's binding is gone when the signal
  // arrives. Qt emits textChanged for text set by the program too, not only for typing.
  for (const auto& [edit, field] : texts_)
    connect(edit, &QLineEdit::textChanged, this, [this, &m, f = field] { Handle([&m, f] { m.Changed(f); }); });
  // The lambdas ignore the chosen index, since Read takes it from the combo box. Qt emits
  // activated only for a choice by the user, so setting the index from code does not reach these
  // handlers.
  for (auto [combo, field] : {std::pair{model_, &TargetOptions::memoryModel},
                              std::pair{rom_, &TargetOptions::codeRomSize},
                              std::pair{os_, &TargetOptions::operatingSystem}})
    connect(combo, &QComboBox::activated, this, [this, &m, f = field] { Handle([&m, f] { m.Changed(f); }); });
  // Created with the page as parent, this becomes the page's layout. The layouts above were made
  // without a parent; adding them here hands them over, and the controls in them become children
  // of the page.
  auto* all = new QVBoxLayout(this);
  all->addLayout(top);
  all->addLayout(flags);
  all->addLayout(banking);
  all->addLayout(memory);
  all->addStretch();
}

// Copies the controls into the model without checking them. The crystal frequency stays a text of
// the model, beside the page record, so a half-typed number can be held while the user is still
// editing.
void TargetPropertyPage::Read() {
  CTargetPageModel& m = Model().target;
  m.xtalText = S(xtal_->text());
  // currentIndex is -1 while nothing is selected; the old value is then kept, so that -1 is never
  // stored as a memory model. The next two lists follow the same rule.
  m.page.memoryModel = model_->currentIndex() >= 0 ? model_->currentIndex() : m.page.memoryModel;
  m.page.codeRomSize = rom_->currentIndex() >= 0 ? rom_->currentIndex() : m.page.codeRomSize;
  m.page.operatingSystem = os_->currentIndex() >= 0 ? os_->currentIndex() : m.page.operatingSystem;
  m.page.banks = S(banks_->currentText());
  ReadChecks(checks_, m.page);
  ReadTexts(texts_, m.page);
}

void TargetPropertyPage::Show() {
  const CTargetPageModel& m = Model().target;
  SetText(xtal_, m.xtalText);
  SetCombo(model_, m.page.memoryModel);
  SetCombo(rom_, m.page.codeRomSize);
  SetCombo(os_, m.page.operatingSystem);
  // Setting the text moves the cursor to its end, so it is set only when it differs from what the
  // box already shows.
  if (banks_->currentText() != Q(m.page.banks)) banks_->setEditText(Q(m.page.banks));
  ShowChecks(checks_, m.page);
  ShowTexts(texts_, m.page);
}

// ---- Output ----

OutputPropertyPage::OutputPropertyPage(CProjectPropertiesSheet& sheet)
    : CSheetPage(sheet, P::kOutput, 4198) {
  // The two radio buttons stand for one field, createLibrary, with 0 for an executable and 1 for a
  // library. The path edits beside them are results the model works out, so Show fills them and
  // Read leaves them alone.
  COutputPageModel& m = Model().output;
  QPushButton* folder = Button(this, 2508, "Select Folder For &Objects...");
  name_ = Edit(this, 2511);
  executable_ = Radio(this, 2514, "Create Executable:");
  library_ = Radio(this, 2536, "Create Library:");
  exePath_ = ReadOnlyEdit(this, 2522);
  libPath_ = ReadOnlyEdit(this, 2541);
  debug_ = Check(this, 2771, "&Debug Information");
  browse_ = Check(this, 2773, "&Browse Information");
  hex_ = Check(this, 2772, "Create HE&X File");
  hexFormat_ = DropList(this, 2533, {"HEX-80"});
  auto* grid = new QGridLayout;
  grid->addWidget(folder, 0, 0);
  grid->addWidget(Label(this, "&Name Of Executable:", name_), 0, 1);
  grid->addWidget(name_, 0, 2);
  auto* group = new QGridLayout;
  group->addWidget(executable_, 0, 0);
  group->addWidget(exePath_, 0, 1);
  group->addWidget(debug_, 1, 0);
  group->addWidget(browse_, 2, 0);
  auto* hexRow = new QHBoxLayout;
  hexRow->addWidget(hex_);
  hexRow->addWidget(Label(this, "&HEX Format:", hexFormat_));
  hexRow->addWidget(hexFormat_);
  hexRow->addStretch();
  group->addLayout(hexRow, 3, 0, 1, 2);
  group->addWidget(library_, 4, 0);
  group->addWidget(libPath_, 4, 1);
  group->setColumnStretch(1, 1);
  // The folder chooser comes from the sheet's context when the button is clicked, not when the
  // page is built. It is passed by reference, so the context must hold one by then.
  connect(folder, &QPushButton::clicked, this, [this, &m] {
    Handle([this, &m] { m.ChooseObjectFolder(*sheet_.Context().folders); });
  });
  // The action is empty for both radio buttons because the model has no handler of its own for
  // them; Read is what turns the checked button into createLibrary.
  connect(executable_, &QRadioButton::clicked, this, [this] { Handle([] {}); });
  connect(library_, &QRadioButton::clicked, this, [this] { Handle([] {}); });
  connect(debug_, &QCheckBox::clicked, this, [this, &m] { Handle([&m] { m.Changed(&OutputOptions::debugInfo); }); });
  connect(browse_, &QCheckBox::clicked, this, [this, &m] { Handle([&m] { m.Changed(&OutputOptions::browseInfo); }); });
  // The name has its own model function instead of Changed with a field, unlike the two check
  // boxes above.
  connect(name_, &QLineEdit::textChanged, this, [this, &m] { Handle([&m] { m.NameChanged(); }); });
  auto* all = new QVBoxLayout(this);
  all->addLayout(grid);
  all->addWidget(Group(this, "", group));
  all->addStretch();
}

// Only controls that hold a choice of the user are read. The HEX box has no handler, so this is
// the one place where its state enters the record.
void OutputPropertyPage::Read() {
  COutputPageModel& m = Model().output;
  m.page.executableName = S(name_->text());
  // Two separate tests instead of one assignment: when neither button is checked, createLibrary
  // keeps the value it had.
  if (executable_->isChecked()) m.page.createLibrary = 0;
  if (library_->isChecked()) m.page.createLibrary = 1;
  m.page.debugInfo = debug_->isChecked();
  m.page.browseInfo = browse_->isChecked();
  m.page.createHex = hex_->isChecked();
  // Without a selection the stored format stays. A format that is not in the list therefore
  // survives: Show finds no item for it and selects nothing, and this line then leaves the text as
  // it is.
  if (hexFormat_->currentIndex() >= 0) m.page.hexFormat = S(hexFormat_->currentText());
}

void OutputPropertyPage::Show() {
  const COutputPageModel& m = Model().output;
  SetText(name_, m.page.executableName);
  // Qt keeps radio buttons with the same parent exclusive, so checking one clears the other. A
  // value other than 0 and 1 asks for neither.
  executable_->setChecked(m.page.createLibrary == 0);
  library_->setChecked(m.page.createLibrary == 1);
  SetText(exePath_, m.ExecutablePath());
  SetText(libPath_, m.LibraryPath());
  debug_->setChecked(m.page.debugInfo);
  browse_->setChecked(m.page.browseInfo);
  hex_->setChecked(m.page.createHex);
  // findText gives -1 for a format that is not in the list, and index -1 clears the selection.
  hexFormat_->setCurrentIndex(hexFormat_->findText(Q(m.page.hexFormat)));
  // The format list follows the same condition as the HEX box, so the two are enabled and disabled
  // together.
  hex_->setEnabled(m.HexEnabled());
  hexFormat_->setEnabled(m.HexEnabled());
}

// ---- Listing ----

ListingPropertyPage::ListingPropertyPage(CProjectPropertiesSheet& sheet)
    : CSheetPage(sheet, P::kListing, 4199) {
  CListingPageModel& m = Model().listing;
  // The range is set before a value is: QSpinBox forces a value into its range, so a stored number
  // outside the limits is shown as the nearest limit, and Read then takes that limit.
  auto spin = [this](int id, int low, int high) {
    auto* s = Named(new QSpinBox(this), id);
    s->setRange(low, high);
    return s;
  };
  length_ = spin(2553, CListingPageModel::kLengthMin, CListingPageModel::kLengthMax);
  width_ = spin(2546, CListingPageModel::kWidthMin, CListingPageModel::kWidthMax);
  tab_ = spin(2632, CListingPageModel::kTabMin, CListingPageModel::kTabMax);
  // The tab width is only displayed. Read still copies it back, which returns the value that Show
  // put in.
  tab_->setReadOnly(true);
  tab_->setButtonSymbols(QAbstractSpinBox::NoButtons);  // its spin is disabled
  macros_ = DropList(this, 2625, {"Final expansion only", "1st Level expansion", "All expansions"});
  // The group ties a box to the listing it belongs to, and Show enables each group as a whole. A
  // box without a handler, here only the comment records, is stored by Read without telling the
  // model.
  struct CheckSpec {
    int id;
    const char* text;
    int ListingOptions::*field;
    int group;  // 0 switch, 1 C, 2 assembler, 3 linker
    bool handler;
  };
  const CheckSpec specs[] = {
      {2555, "&C++\\C Compiler Listing:  .\\*.lst", &ListingOptions::cListing, 0, true},
      {2560, "Conditional", &ListingOptions::cConditional, 1, true},
      {2566, "Symbols", &ListingOptions::cSymbols, 1, true},
      {2571, "#include Files", &ListingOptions::cIncludeFiles, 1, true},
      {2579, "Assembly Code", &ListingOptions::cAssemblyCode, 1, true},
      {2586, "&C++\\C Preprocessor Listing:  .\\*.i", &ListingOptions::preprocessorListing, 0, true},
      {2593, "&Assembler Listing:  .\\*.lst", &ListingOptions::asmListing, 0, true},
      {2598, "Conditional", &ListingOptions::asmConditional, 2, true},
      {2606, "Symbols", &ListingOptions::asmSymbols, 2, true},
      {2616, "Cross Reference", &ListingOptions::asmCrossReference, 2, true},
      {2638, "Linker Listing:  .\\*.m51", &ListingOptions::linkerListing, 0, true},
      {2649, "&Memory Map", &ListingOptions::linkMemoryMap, 3, true},
      {2655, "&Public Symbols", &ListingOptions::linkPublicSymbols, 3, true},
      {2676, "&Local Symbols", &ListingOptions::linkLocalSymbols, 3, true},
      {2690, "Line &Numbers", &ListingOptions::linkLineNumbers, 3, true},
      {2696, "Commen&t Records", &ListingOptions::linkCommentRecords, 3, false},
      {2670, "Cross Reference", &ListingOptions::linkCrossReference, 3, true},
      {2665, "&Generated Symbols", &ListingOptions::linkGeneratedSymbols, 3, true},
      {2686, "Library Symb&ols", &ListingOptions::linkLibrarySymbols, 3, true},
  };
  // Indexed by the group number of a row, so the numbers must stay within 0 to 3. Slot 0 is null
  // because switches belong to no group, and the loop tests the number before it uses the pointer.
  std::vector<QWidget*>* groups[4] = {nullptr, &cGroup_, &asmGroup_, &linkerGroup_};
  // Lets the layout below name the boxes by id. Looking up an id that is not in specs would give a
  // null box, so the rows may use only ids from that table.
  std::map<int, QCheckBox*> byId;
  for (const CheckSpec& c : specs) {
    QCheckBox* box = Check(this, c.id, c.text);
    byId[c.id] = box;
    checks_.push_back({box, c.field});
    if (c.group) groups[c.group]->push_back(box);
    if (c.handler)
      connect(box, &QCheckBox::clicked, this, [this, &m, f = c.field] { Handle([&m, f] { m.Changed(f); }); });
  }
  // The macro list joins the assembler boxes so that it is enabled with them; it is no check box,
  // which is why the groups hold plain QWidget pointers.
  asmGroup_.push_back(macros_);
  connect(macros_, &QComboBox::activated, this,
          [this, &m] { Handle([&m] { m.Changed(&ListingOptions::asmMacros); }); });
  // QSpinBox emits valueChanged also when the value is set from code, so this signal is not proof
  // of an action by the user.
  connect(length_, &QSpinBox::valueChanged, this,
          [this, &m] { Handle([&m] { m.Changed(&ListingOptions::pageLength); }); });
  connect(width_, &QSpinBox::valueChanged, this,
          [this, &m] { Handle([&m] { m.Changed(&ListingOptions::pageWidth); }); });
  QPushButton* folder = Button(this, 2535, "Select Folder For Listings...");
  connect(folder, &QPushButton::clicked, this, [this, &m] {
    Handle([this, &m] { m.ChooseListingFolder(*sheet_.Context().folders); });
  });
  auto* top = new QHBoxLayout;
  top->addWidget(folder);
  top->addWidget(Label(this, "Page &Width:", width_));
  top->addWidget(width_);
  top->addWidget(Label(this, "Page &Length:", length_));
  top->addWidget(length_);
  top->addStretch();
  // Places boxes side by side from column col on. The default of 1 leaves column 0 to the switch,
  // so its options stand indented below it: row 1 of the C grid puts 2560, 2566, 2571 and 2579 in
  // columns 1 to 4.
  auto row = [&byId](QGridLayout* g, int r, std::initializer_list<int> ids, int col = 1) {
    for (int id : ids) g->addWidget(byId[id], r, col++);
  };
  auto* c = new QGridLayout;
  row(c, 0, {2555}, 0);
  row(c, 1, {2560, 2566, 2571, 2579});
  row(c, 2, {2586}, 0);
  auto* a = new QGridLayout;
  row(a, 0, {2593}, 0);
  row(a, 1, {2598, 2606, 2616});
  a->addWidget(Label(this, "Macros:", macros_), 2, 1);
  a->addWidget(macros_, 2, 2);
  a->addWidget(Label(this, "&Tab Space:", tab_), 2, 3);
  a->addWidget(tab_, 2, 4);
  auto* l = new QGridLayout;
  row(l, 0, {2638}, 0);
  row(l, 1, {2649, 2655, 2676, 2690});
  row(l, 2, {2696, 2670, 2665, 2686});
  auto* all = new QVBoxLayout(this);
  all->addLayout(top);
  all->addWidget(Group(this, "", c));
  all->addWidget(Group(this, "", a));
  all->addWidget(Group(this, "", l));
  all->addStretch();
}

// The macro list is read only when an item is selected; the spin boxes need no such test, since
// they hold a number at all times.
void ListingPropertyPage::Read() {
  CListingPageModel& m = Model().listing;
  ReadChecks(checks_, m.page);
  m.page.pageLength = length_->value();
  m.page.pageWidth = width_->value();
  m.page.asmTabSpace = tab_->value();
  if (macros_->currentIndex() >= 0) m.page.asmMacros = macros_->currentIndex();
}

void ListingPropertyPage::Show() {
  const CListingPageModel& m = Model().listing;
  ShowChecks(checks_, m.page);
  length_->setValue(m.page.pageLength);
  width_->setValue(m.page.pageWidth);
  tab_->setValue(m.page.asmTabSpace);
  SetCombo(macros_, m.page.asmMacros);
  // The switches themselves are in none of the groups and stay enabled. Otherwise a listing that
  // was turned off could not be turned on again from this page.
  for (QWidget* w : cGroup_) w->setEnabled(m.CEnabled());
  for (QWidget* w : asmGroup_) w->setEnabled(m.AsmEnabled());
  for (QWidget* w : linkerGroup_) w->setEnabled(m.LinkerEnabled());
}

// ---- C51 ----

CC51PropertyPage::CC51PropertyPage(CProjectPropertiesSheet& sheet) : CSheetPage(sheet, P::kC51, 4200) {
  // The four lists of this page are stored by their handlers and not by Read, because an item's
  // position is not in each case the stored value. Read covers the check boxes, the texts and the
  // vector address.
  CC51PageModel& m = Model().c51;
  QLineEdit* define = Edit(this, 2631);
  // Read-only, but listed in texts_ all the same, so that its stored text is shown; Read puts the
  // same text back.
  QLineEdit* undefine = ReadOnlyEdit(this, 2633);
  // Starts empty, since the model supplies the levels; Show fills it before it selects one.
  level_ = DropList(this, 2656, {});
  emphasis_ = DropList(this, 2647, {"Favor code size", "Favor execution speed", "<default>"});
  warnings_ = DropList(this, 2674, {"Warninglevel 0 (disable)", "Warninglevel 1", "Warninglevel 2", "<default>"});
  fuzzy_ = DropList(this, 2681, {"4", "5", "6", "7", "default"});
  vector_ = Edit(this, 2702, 6);
  QLineEdit* include = Edit(this, 2691);
  QLineEdit* misc = Edit(this, 2694);
  string_ = MultiLine(this, 2697, true);
  texts_ = {{define, &C51Options::define}, {undefine, &C51Options::undefine},
            {include, &C51Options::includePaths}, {misc, &C51Options::miscControls}};
  struct CheckSpec {
    int id;
    const char* text;
    int C51Options::*field;
  };
  // The order matters to the layout below, which takes the boxes by position: 0 goes into the
  // optimization group, 1 to 3 into the right column and 4 beside the vector address.
  const CheckSpec specs[] = {
      {2604, "Global Register Coloring", &C51Options::globalRegisterColoring},
      {2612, "Don't &use absolute register accesses", &C51Options::noAbsoluteRegisters},
      {2620, "Enable &ANSI integer promotion rules", &C51Options::ansiIntegerPromotion},
      {2627, "&Keep variables in order", &C51Options::keepVariableOrder},
      {2666, "&Interrupt vectors at address:", &C51Options::interruptVectors},
  };
  for (const CheckSpec& c : specs) {
    QCheckBox* box = Check(this, c.id, c.text);
    checks_.push_back({box, c.field});
    connect(box, &QCheckBox::clicked, this, [this, &m, f = c.field] { Handle([&m, f] { m.Changed(f); }); });
  }
  // The undefine edit gets no handler because the user cannot change it.
  for (const auto& [edit, field] : texts_)
    if (edit != undefine)
      connect(edit, &QLineEdit::textChanged, this, [this, &m, f = field] { Handle([&m, f] { m.Changed(f); }); });
  connect(vector_, &QLineEdit::textChanged, this, [this, &m] { Handle([&m] { m.VectorTextChanged(); }); });
  // The model gets the position in the list and turns it into a level itself; LevelSelection goes
  // the other way when the page is shown.
  connect(level_, &QComboBox::activated, this, [this, &m](int i) { Handle([&m, i] { m.SelectLevel(i); }); });
  // The position is not the stored value here: FloatValue converts it on the way in and
  // FloatSelection converts it back in Show. The two have to agree with the order of the items.
  connect(fuzzy_, &QComboBox::activated, this, [this, &m](int i) {
    Handle([&m, i] {
      m.page.floatFuzzy = CC51PageModel::FloatValue(i);
      m.Changed(&C51Options::floatFuzzy);
    });
  });
  // For these two the position itself is stored, so "<default>" is 2 for the emphasis and 3 for
  // the warnings. The value must be in the record before Changed is called, since Changed receives
  // only the field.
  for (auto [combo, field] : {std::pair{emphasis_, &C51Options::optimizeEmphasis},
                              std::pair{warnings_, &C51Options::warningLevel}})
    connect(combo, &QComboBox::activated, this, [this, &m, f = field](int i) {
      Handle([&m, f, i] {
        m.page.*f = i;
        m.Changed(f);
      });
    });
  auto* grid = new QGridLayout;
  grid->addWidget(Label(this, "&Define:", define), 0, 0);
  grid->addWidget(define, 0, 1, 1, 3);
  grid->addWidget(Label(this, "U&ndefine:", undefine), 1, 0);
  grid->addWidget(undefine, 1, 1, 1, 3);
  auto* optimize = new QGridLayout;
  optimize->addWidget(Label(this, "Level:", level_), 0, 0);
  optimize->addWidget(level_, 0, 1);
  optimize->addWidget(Label(this, "Emphasis:", emphasis_), 1, 0);
  optimize->addWidget(emphasis_, 1, 1);
  optimize->addWidget(checks_[0].first, 2, 0, 1, 2);
  grid->addWidget(Group(this, "Code Optimization", optimize), 2, 0, 1, 2);
  auto* right = new QVBoxLayout;
  // The cast turns the int counter into the vector's unsigned index type.
  for (int i = 1; i < 4; ++i) right->addWidget(checks_[static_cast<size_t>(i)].first);
  auto* vector = new QHBoxLayout;
  vector->addWidget(checks_[4].first);
  vector->addWidget(vector_);
  right->addLayout(vector);
  grid->addLayout(right, 2, 2, 1, 2);
  grid->addWidget(Label(this, "&Warnings:", warnings_), 3, 0);
  grid->addWidget(warnings_, 3, 1);
  grid->addWidget(Label(this, "Bits to &round for float compare:", fuzzy_), 3, 2);
  grid->addWidget(fuzzy_, 3, 3);
  grid->addWidget(Label(this, "&Include Paths", include), 4, 0);
  grid->addWidget(include, 4, 1, 1, 3);
  grid->addWidget(Label(this, "&Misc Controls", misc), 5, 0);
  grid->addWidget(misc, 5, 1, 1, 3);
  grid->addWidget(Label(this, "Compiler control string", string_), 6, 0);
  grid->addWidget(string_, 6, 1, 1, 3);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);
  auto* all = new QVBoxLayout(this);
  all->addLayout(grid);
  all->addStretch();
}

// The level, emphasis, warning and rounding lists are left out on purpose: a stored value for
// which a list has no item stays as it is until the user picks one.
void CC51PropertyPage::Read() {
  CC51PageModel& m = Model().c51;
  ReadChecks(checks_, m.page);
  ReadTexts(texts_, m.page);
  m.vectorText = S(vector_->text());
}

void CC51PropertyPage::Show() {
  const CC51PageModel& m = Model().c51;
  ShowChecks(checks_, m.page);
  ShowTexts(texts_, m.page);
  SetText(vector_, m.vectorText);
  std::vector<std::string> levels = m.LevelItems();
  // Refilled only when the number of levels differs, because clearing the list also drops its
  // selection. Two lists of equal length are taken to be the same, so the model must not offer
  // different texts in equal number.
  if (level_->count() != static_cast<int>(levels.size())) {
    level_->clear();
    for (const std::string& l : levels) level_->addItem(Q(l));
  }
  // Comes after the refill, since an item can be selected only once it is in the list.
  SetCombo(level_, m.LevelSelection());
  SetCombo(emphasis_, CC51PageModel::EmphasisSelection(m.page.optimizeEmphasis));
  SetCombo(warnings_, CC51PageModel::WarningSelection(m.page.warningLevel));
  SetCombo(fuzzy_, CC51PageModel::FloatSelection(m.page.floatFuzzy));
  vector_->setEnabled(m.VectorEditEnabled());
  // The upper case is for display only. Read does not take this edit back, so the model's string
  // keeps its own case.
  ShowString(string_, m.page.controlString);
}

// ---- A51 ----

A51PropertyPage::A51PropertyPage(CProjectPropertiesSheet& sheet) : CSheetPage(sheet, P::kA51, 4201) {
  // All three boxes and the three editable texts report to the model. The control string is a
  // result: it is shown but not read.
  CA51PageModel& m = Model().a51;
  QCheckBox* standard = Check(this, 2717, "S&tandard");
  QCheckBox* mpl = Check(this, 2718, "M&PL");
  QCheckBox* sfr = Check(this, 2722, "&Define 8051 SFR Names");
  checks_ = {{standard, &A51Options::standardMacros}, {mpl, &A51Options::mplMacros},
             {sfr, &A51Options::defineSfrNames}};
  QLineEdit* set = Edit(this, 2741);
  QLineEdit* reset = ReadOnlyEdit(this, 2742);
  // The ids 2691 and 2694 are also used on the C51 page, so an id names a control only together
  // with its page.
  QLineEdit* include = Edit(this, 2691);
  QLineEdit* misc = Edit(this, 2694);
  string_ = MultiLine(this, 2711, true);
  texts_ = {{set, &A51Options::setSymbols}, {reset, &A51Options::resetSymbols},
            {include, &A51Options::includePaths}, {misc, &A51Options::miscControls}};
  for (const auto& [box, field] : checks_)
    connect(box, &QCheckBox::clicked, this, [this, &m, f = field] { Handle([&m, f] { m.Changed(f); }); });
  // The reset symbols stay in the table so that they are shown, but being read-only they need no
  // handler.
  for (const auto& [edit, field] : texts_)
    if (edit != reset)
      connect(edit, &QLineEdit::textChanged, this, [this, &m, f = field] { Handle([&m, f] { m.Changed(f); }); });
  auto* macros = new QHBoxLayout;
  macros->addWidget(standard);
  macros->addWidget(mpl);
  auto* sfrs = new QHBoxLayout;
  sfrs->addWidget(sfr);
  auto* symbols = new QGridLayout;
  symbols->addWidget(Label(this, "&Set:", set), 0, 0);
  symbols->addWidget(set, 0, 1);
  symbols->addWidget(Label(this, "&Reset:", reset), 1, 0);
  symbols->addWidget(reset, 1, 1);
  auto* top = new QHBoxLayout;
  top->addWidget(Group(this, "Macro processor", macros));
  top->addWidget(Group(this, "Special Function Registers", sfrs));
  auto* grid = new QGridLayout;
  grid->addWidget(Label(this, "&Include Paths", include), 0, 0);
  grid->addWidget(include, 0, 1);
  grid->addWidget(Label(this, "&Misc Controls", misc), 1, 0);
  grid->addWidget(misc, 1, 1);
  grid->addWidget(Label(this, "Assembler control string", string_), 2, 0);
  grid->addWidget(string_, 2, 1);
  auto* all = new QVBoxLayout(this);
  all->addLayout(top);
  all->addWidget(Group(this, "Conditional assembly control Symbols", symbols));
  all->addLayout(grid);
  all->addStretch();
}

// The control string is missing here because the edit shows it in upper case; reading it back
// would replace the model's own text.
void A51PropertyPage::Read() {
  CA51PageModel& m = Model().a51;
  ReadChecks(checks_, m.page);
  ReadTexts(texts_, m.page);
}

void A51PropertyPage::Show() {
  const CA51PageModel& m = Model().a51;
  ShowChecks(checks_, m.page);
  ShowTexts(texts_, m.page);
  ShowString(string_, m.page.controlString);
}

// ---- BL51 Locate ----

BL51_locPropertyPage::BL51_locPropertyPage(CProjectPropertiesSheet& sheet)
    : CSheetPage(sheet, P::kBL51Locate, 4202) {
  // The two range edits are members as well as entries in texts_, because Show enables them by a
  // condition of their own.
  CBL51LocPageModel& m = Model().locate;
  useTarget_ = Check(this, 2735, "Use Memory Layout from Target Dialog");
  codeRange_ = Edit(this, 2661);
  xdataRange_ = Edit(this, 2657);
  string_ = MultiLine(this, 2730, true);
  texts_ = {{codeRange_, &BL51LocOptions::codeRange}, {xdataRange_, &BL51LocOptions::xdataRange}};
  auto* ranges = new QGridLayout;
  ranges->addWidget(useTarget_, 0, 0, 1, 2);
  ranges->addWidget(Label(this, "&Code Range:", codeRange_), 1, 0);
  ranges->addWidget(codeRange_, 1, 1);
  ranges->addWidget(Label(this, "Xd&ata Range:", xdataRange_), 2, 0);
  ranges->addWidget(xdataRange_, 2, 1);
  // An id of 0 means that the row has no edit in that column, and its member pointer is then null.
  // The loop tests only the id, so the two must be set or left out together.
  struct RowSpec {
    const char* label;
    int baseId;
    std::string BL51LocOptions::*base;
    int segmentsId;
    std::string BL51LocOptions::*segments;
  };
  const RowSpec rows[] = {
      {"&Code:", 0, nullptr, 2653, &BL51LocOptions::codeSegments},
      {"&Xdata:", 0, nullptr, 2648, &BL51LocOptions::xdataSegments},
      {"&Pdata:", 2708, &BL51LocOptions::pdataBase, 0, nullptr},
      {"&Precede:", 0, nullptr, 2643, &BL51LocOptions::precedeSegments},
      {"&Bit:", 2740, &BL51LocOptions::bitBase, 2640, &BL51LocOptions::bitSegments},
      {"&Data:", 2704, &BL51LocOptions::dataBase, 2637, &BL51LocOptions::dataSegments},
      {"&Idata:", 2706, &BL51LocOptions::idataBase, 2634, &BL51LocOptions::idataSegments},
      {"&Stack:", 0, nullptr, 2739, &BL51LocOptions::stackSegments},
  };
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel("Base", this), 0, 1);
  grid->addWidget(new QLabel("Segments", this), 0, 2);
  int r = 1;
  for (const RowSpec& row : rows) {
    // The label's shortcut key leads to the base edit when the row has one and otherwise to the
    // segments edit: "&Bit:" goes to 2740, "&Code:" to 2653.
    QWidget* buddy = nullptr;
    if (row.baseId) {
      QLineEdit* e = Edit(this, row.baseId);
      texts_.push_back({e, row.base});
      grid->addWidget(e, r, 1);
      buddy = e;
    }
    if (row.segmentsId) {
      QLineEdit* e = Edit(this, row.segmentsId);
      texts_.push_back({e, row.segments});
      grid->addWidget(e, r, 2);
      if (!buddy) buddy = e;
    }
    grid->addWidget(Label(this, row.label, buddy), r, 0);
    ++r;
  }
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(2, 3);
  // Stands after the loop over the rows so that it reaches all 13 edits: the two ranges, four
  // bases and seven segment lists.
  for (const auto& [edit, field] : texts_)
    connect(edit, &QLineEdit::textChanged, this, [this, &m, f = field] { Handle([&m, f] { m.Changed(f); }); });
  // Qt has already turned the box when clicked arrives, and the model's handler inverts the flag
  // on its own. If Read copied the box before that handler ran, the two changes would cancel: 0 to
  // 1 and back to 0.
  connect(useTarget_, &QCheckBox::clicked, this, [this, &m] { Handle([&m] { m.OnUseTargetLayout(); }); });
  auto* all = new QVBoxLayout(this);
  all->addLayout(ranges);
  all->addWidget(Group(this, "Segments", grid));
  all->addWidget(Label(this, "&Linker control string", string_));
  all->addWidget(string_);
  all->addStretch();
}

void BL51_locPropertyPage::Read() {
  CBL51LocPageModel& m = Model().locate;
  ReadTexts(texts_, m.page);
  // The layout box is the page's flag, inverted by its handler.
}

void BL51_locPropertyPage::Show() {
  const CBL51LocPageModel& m = Model().locate;
  // Only the value 1 checks the box; any other number shows it cleared.
  useTarget_->setChecked(m.page.useTargetLayout == 1);
  ShowTexts(texts_, m.page);
  SetText(string_, m.page.controlString);
  bool enabled = m.LocateEnabled();
  useTarget_->setEnabled(enabled);
  // This loop also sets the two range edits, so the two calls after it must stay behind it. They
  // replace that state with the narrower condition for ranges; in the other order the loop would
  // overwrite it.
  for (const auto& [edit, field] : texts_) edit->setEnabled(enabled);
  codeRange_->setEnabled(m.RangesEnabled());
  xdataRange_->setEnabled(m.RangesEnabled());
  string_->setEnabled(enabled);
}

// ---- BL51 Misc ----

BL51_miscPropertyPage::BL51_miscPropertyPage(CProjectPropertiesSheet& sheet)
    : CSheetPage(sheet, P::kBL51Misc, 4203) {
  // Overlay and misc controls are edited over several lines here, while the string at the bottom
  // is the result shown to the user.
  CBL51MiscPageModel& m = Model().misc;
  warnings_ = Edit(this, 2743);
  useFile_ = Check(this, 2725, "use linker control file:");
  file_ = Named(new QLabel(this), 2762);
  // A label guesses by default whether its text is rich text. Plain text makes sure a path
  // containing characters that look like markup is shown literally.
  file_->setTextFormat(Qt::PlainText);
  create_ = Button(this, 2726, "&Create...");
  browse_ = Button(this, 2727, "&Browse...");
  edit_ = Button(this, 2728, "&Edit...");
  overlay_ = MultiLine(this, 2736, false, 3);
  misc_ = MultiLine(this, 2732, false, 3);
  string_ = MultiLine(this, 2730, true);
  auto* warn = new QHBoxLayout;
  warn->addWidget(Label(this, "&Disable Warning Numbers:", warnings_));
  warn->addWidget(warnings_);
  auto* file = new QGridLayout;
  file->addWidget(useFile_, 0, 0);
  file->addWidget(file_, 0, 1, 1, 3);
  file->addWidget(create_, 1, 1);
  file->addWidget(browse_, 1, 2);
  file->addWidget(edit_, 1, 3);
  file->setColumnStretch(0, 1);
  connect(warnings_, &QLineEdit::textChanged, this,
          [this, &m] { Handle([&m] { m.Changed(&BL51MiscOptions::disableWarnings); }); });
  connect(overlay_, &QPlainTextEdit::textChanged, this,
          [this, &m] { Handle([&m] { m.Changed(&BL51MiscOptions::overlay); }); });
  connect(misc_, &QPlainTextEdit::textChanged, this,
          [this, &m] { Handle([&m] { m.Changed(&BL51MiscOptions::miscControls); }); });
  // As on the Locate page, the handler inverts the stored flag, so the state of the box is not
  // passed on.
  connect(useFile_, &QCheckBox::clicked, this, [this, &m] { Handle([&m] { m.OnUseControlFile(); }); });
  // The file chooser and the prompt are taken from the sheet's context at the click and passed by
  // reference, so the context must hold both by then. Browse needs only the chooser, and Edit
  // needs the documents and the prompt.
  connect(create_, &QPushButton::clicked, this, [this, &m] {
    Handle([this, &m] { m.OnCreate(*sheet_.Context().files, *sheet_.Context().prompt); });
  });
  connect(browse_, &QPushButton::clicked, this,
          [this, &m] { Handle([this, &m] { m.OnBrowse(*sheet_.Context().files); }); });
  connect(edit_, &QPushButton::clicked, this,
          [this, &m] { Handle([this, &m] { m.OnEdit(*sheet_.Context().documents, *sheet_.Context().prompt); }); });
  auto* all = new QVBoxLayout(this);
  all->addWidget(Group(this, "&Warnings", warn));
  all->addLayout(file);
  all->addWidget(Label(this, "&Overlay", overlay_));
  all->addWidget(overlay_);
  all->addWidget(Label(this, "&Misc controls", misc_));
  all->addWidget(misc_);
  all->addWidget(Label(this, "&Linker control string", string_));
  all->addWidget(string_);
  all->addStretch();
}

// toPlainText separates lines with LF, so overlay and miscControls can hold line ends while the
// page is open. Code that needs them on one line cannot use these fields as they are.
void BL51_miscPropertyPage::Read() {
  CBL51MiscPageModel& m = Model().misc;
  m.page.disableWarnings = S(warnings_->text());
  m.page.overlay = S(overlay_->toPlainText());
  m.page.miscControls = S(misc_->toPlainText());
  // The control-file box is the page's flag, inverted by its handler.
}

void BL51_miscPropertyPage::Show() {
  const CBL51MiscPageModel& m = Model().misc;
  SetText(warnings_, m.page.disableWarnings);
  SetText(overlay_, m.page.overlay);
  SetText(misc_, m.page.miscControls);
  SetText(string_, m.page.controlString);
  // Any value but 0 checks the box here, whereas the layout box of the Locate page asks for
  // exactly 1.
  useFile_->setChecked(m.page.useControlFile != 0);
  file_->setText(Q(m.page.controlFile));
  create_->setEnabled(m.FileButtonsEnabled());
  browse_->setEnabled(m.FileButtonsEnabled());
  // Edit has a condition of its own, apart from the one shared by Create and Browse.
  edit_->setEnabled(m.EditEnabled());
  // The element type is spelled out because the list mixes QLineEdit and QPlainTextEdit pointers,
  // from which none could be deduced. The control-file box is not in it and stays enabled, so the
  // choice can be taken back.
  for (QWidget* w : std::initializer_list<QWidget*>{warnings_, overlay_, misc_, string_})
    w->setEnabled(m.TextsEnabled());
}

}  // namespace ide
