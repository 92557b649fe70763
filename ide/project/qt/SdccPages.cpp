// The SDCC pages: Make, Compiler, Linker, Assembler, Optimization and
// Miscellaneous, each a layout of its controls over its plain settings page.
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "ide/project/qt/PageWidgets.h"
#include "ide/project/qt/ProjectSheet.h"

namespace ide {

using namespace pagewidgets;
using P = CProjectSheetModel;

namespace {

// Returns the position of the first checked radio, so the array order is the stored value: with
// the third of three checked the result is 2. When none is checked it returns keep, and the
// callers pass the model's present value there so that an unset group does not overwrite it.
template <std::size_t N>
int Chosen(const std::array<QRadioButton*, N>& radios, int keep) {
  for (std::size_t i = 0; i < N; ++i)
    if (radios[i]->isChecked()) return static_cast<int>(i);
  return keep;
}

// The inverse of Chosen: for value 1 over three radios the calls pass false, true, false. The
// array order must therefore match the numbering of the model field.
template <std::size_t N>
void Choose(const std::array<QRadioButton*, N>& radios, int value) {
  for (std::size_t i = 0; i < N; ++i) radios[i]->setChecked(static_cast<int>(i) == value);
}

// The layout is created without a parent, so it owns no widgets yet. The caller has to hand it to
// a container, as the Make page does through Group.
QVBoxLayout* Column(std::initializer_list<QWidget*> widgets) {
  auto* l = new QVBoxLayout;
  for (QWidget* w : widgets) l->addWidget(w);
  return l;
}

}  // namespace

// ---- Compiler ----

CCompilerSettingsPage::CCompilerSettingsPage(CProjectPropertiesSheet& sheet)
    : CSheetPage(sheet, P::kCompiler, 3036) {
  // The click handlers below keep this reference after the constructor returns. The compiler
  // settings object must therefore stay at the same place in the model for as long as the page can
  // receive clicks.
  CCompilerSettings& m = Model().compiler;
  small_ = Radio(this, 2083, "&Small");
  large_ = Radio(this, 2084, "&Large");
  debug_ = Check(this, 2039, "Generate &debug information");
  autoStack_ = Check(this, 2047, "&Auto stack");
  noOverlay_ = Check(this, 2053, "&No overlay");
  line_ = MultiLine(this, 2386, true);
  // The box displays generated text. Read never takes it back, so the command line flows one way,
  // from the model to the page.
  line_->setEnabled(false);
  // All five controls feed the command line, so each click rebuilds it. A new option that affects
  // the line needs its button in this list as well as lines in Read and Show.
  for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{small_, large_, debug_, autoStack_, noOverlay_})
    connect(b, &QAbstractButton::clicked, this, [this, &m] { Handle([&m] { m.BuildCommandLine(); }); });
  auto* model = new QHBoxLayout;
  model->addWidget(new QLabel("Memory model:", this));
  model->addWidget(small_);
  model->addWidget(large_);
  model->addStretch();
  auto* all = new QVBoxLayout(this);
  all->addLayout(model);
  all->addWidget(debug_);
  all->addWidget(autoStack_);
  all->addWidget(noOverlay_);
  all->addWidget(new QLabel("Command Line:", this));
  all->addWidget(line_);
  all->addStretch();
}

void CCompilerSettingsPage::Read() {
  CCompilerSettings& m = Model().compiler;
  // Large stores 1 and small stores 0. With neither radio checked the old value is kept instead of
  // falling back to small.
  m.model = large_->isChecked() ? 1 : small_->isChecked() ? 0 : m.model;
  m.debug = debug_->isChecked();
  m.autoStack = autoStack_->isChecked();
  m.noOverlay = noOverlay_->isChecked();
}

void CCompilerSettingsPage::Show() {
  const CCompilerSettings& m = Model().compiler;
  small_->setChecked(m.model == 0);
  large_->setChecked(m.model == 1);
  debug_->setChecked(m.debug);
  autoStack_->setChecked(m.autoStack);
  noOverlay_->setChecked(m.noOverlay);
  // The text comes from the last BuildCommandLine. Show itself builds nothing, so a change made
  // elsewhere to the model appears here only after a rebuild.
  SetText(line_, m.commandLine);
}

// ---- Linker ----

CLinkerSettingsPage::CLinkerSettingsPage(CProjectPropertiesSheet& sheet)
    : CSheetPage(sheet, P::kLinker, 3037) {
  hex_ = Radio(this, 2387, "&Intel HEX");
  omf_ = Radio(this, 2388, "&OMF51");
  name_ = Edit(this, 2397);
  line_ = MultiLine(this, 2394, true);
  line_->setEnabled(false);
  // One row of the tables below: the control id, a length handed to Edit, the caption, and the
  // string member of the settings that the edit is bound to. The member pointer lets Read and Show
  // treat all rows in one loop.
  struct Spec {
    int id, length;
    const char* label;
    std::string CLinkerSettings::*field;
  };
  const Spec limits[] = {{2379, 6, "CODE:", &CLinkerSettings::codeSize},
                         {2398, 4, "IRAM:", &CLinkerSettings::iramSize},
                         {2399, 6, "XRAM:", &CLinkerSettings::xramSize}};
  const Spec locations[] = {{2389, 6, "CODE:", &CLinkerSettings::codeLoc},
                            {2390, 4, "DATA:", &CLinkerSettings::dataLoc},
                            {2391, 4, "IDATA:", &CLinkerSettings::idataLoc},
                            {2392, 4, "STACK:", &CLinkerSettings::stackLoc},
                            {2393, 6, "XDATA:", &CLinkerSettings::xramLoc}};
  // Builds one caption and edit pair per row and also records each edit with its field in values_.
  // That recording is what binds the edit: Read, Show, the change handlers and the focus search
  // all go through values_.
  auto grid = [this](const Spec* specs, int n) {
    auto* g = new QGridLayout;
    for (int i = 0; i < n; ++i) {
      QLineEdit* e = Edit(this, specs[i].id, specs[i].length);
      values_.push_back({e, specs[i].field});
      g->addWidget(Label(this, specs[i].label, e), i, 0);
      g->addWidget(e, i, 1);
    }
    // Row n lies just below the last pair, row 3 for the limits and row 5 for the locations.
    // Giving it the stretch keeps the shorter grid packed at the top beside the taller one.
    g->setRowStretch(n, 1);
    return g;
  };
  // The counts must equal the array lengths, because the lambda receives bare pointers and cannot
  // check them. Both calls have to come before the loop that connects the edits in values_.
  QLayout* limitGrid = grid(limits, 3);
  QLayout* locationGrid = grid(locations, 5);
  QPushButton* defaults = Button(this, 0, "&Default");
  defaults->setObjectName("Default");
  for (QLineEdit* e : {name_})
    connect(e, &QLineEdit::textChanged, this, [this] { Rebuild(); });
  // Runs over values_ after both grids have filled it. An edit added to values_ later would not
  // trigger Rebuild.
  for (const auto& [edit, field] : values_)
    connect(edit, &QLineEdit::textChanged, this, [this] { Rebuild(); });
  for (QRadioButton* r : {hex_, omf_}) connect(r, &QRadioButton::clicked, this, [this] { Rebuild(); });
  connect(defaults, &QPushButton::clicked, this, [this] {
    Handle([this] {
      CLinkerSettings& m = Model().linker;
      // The defaults go in first, so that the command line is then built from them and not from
      // the values they replace.
      m.Default();
      m.BuildCommandLine(*sheet_.Context().prompt);
    });
  });
  auto* format = new QHBoxLayout;
  format->addWidget(new QLabel("Output format:", this));
  format->addWidget(hex_);
  format->addWidget(omf_);
  format->addStretch();
  format->addWidget(defaults);
  auto* name = new QHBoxLayout;
  name->addWidget(Label(this, "Output name: ", name_));
  name->addWidget(name_);
  auto* groups = new QHBoxLayout;
  groups->addWidget(Group(this, "Limits:", limitGrid));
  groups->addWidget(Group(this, "Locations:", locationGrid));
  auto* all = new QVBoxLayout(this);
  all->addLayout(format);
  all->addLayout(name);
  all->addLayout(groups);
  all->addWidget(new QLabel("Command Line:", this));
  all->addWidget(line_);
  all->addStretch();
}

// Shared reaction to any edit or format click. It builds the command line inside Handle, then
// serves a focus request that the model may hold as a control id in m.focus, where 0 means none.
void CLinkerSettingsPage::Rebuild() {
  CLinkerSettings& m = Model().linker;
  Handle([this, &m] { m.BuildCommandLine(*sheet_.Context().prompt); });
  if (m.focus == 0) return;
  // The id is compared in decimal with the edits' object names: a focus of 2398 looks for "2398",
  // the id given to the IRAM edit. Only the limit and location edits are searched.
  for (const auto& [edit, field] : values_)
    if (edit->objectName() == QString::number(m.focus)) edit->setFocus();
  // The request is used up here. Left in place, it would pull the cursor back to the same edit on
  // the next keystroke in another one.
  m.focus = 0;
}

void CLinkerSettingsPage::Read() {
  CLinkerSettings& m = Model().linker;
  // OMF51 stores 1 and Intel HEX stores 0; with neither checked the old format stays.
  m.outputFormat = omf_->isChecked() ? 1 : hex_->isChecked() ? 0 : m.outputFormat;
  m.outputName = S(name_->text());
  // The sizes and addresses are stored as the typed text, with no conversion to numbers at this
  // point, so empty or half-typed entries reach the model too.
  for (const auto& [edit, field] : values_) m.*field = S(edit->text());
}

void CLinkerSettingsPage::Show() {
  const CLinkerSettings& m = Model().linker;
  hex_->setChecked(m.outputFormat == 0);
  omf_->setChecked(m.outputFormat == 1);
  SetText(name_, m.outputName);
  for (const auto& [edit, field] : values_) SetText(edit, m.*field);
  SetText(line_, m.commandLine);
}

// ---- Make ----

CMakeRulesPage::CMakeRulesPage(CProjectPropertiesSheet& sheet) : CSheetPage(sheet, P::kMake, 3038) {
  // Positions in these arrays are the stored values, through Chosen and Choose: "Run Linker" is
  // outputKind 1 and "SDCC tools" is toolSet 1. Reordering a list changes the meaning of saved
  // settings.
  output_ = {Radio(this, 2396, "&Create Li&brary"), Radio(this, 2380, "Run &Linker")};
  useRules_ = Check(this, 2041, "&Use the rules");
  rules_ = {Radio(this, 2404, "Run only &preprocessor"),
            Radio(this, 2405, "Stop after &compilation(don't run assembling)"),
            Radio(this, 2406, "Stop after compilation and &assembling")};
  toolSet_ = {Radio(this, 2478, "Norvane EC++ for 8051"), Radio(this, 2479, "SDCC tools")};
  // Qt makes radio buttons with the same parent exclude each other. The three sets need separate
  // boxes, or a choice of tool set would clear the choice of output.
  outputGroup_ = Group(this, "&Output", Column({output_[0], output_[1]}));
  rulesGroup_ = Group(this, "&Rules", Column({useRules_, rules_[0], rules_[1], rules_[2]}));
  QWidget* toolGroup = Group(this, "Tool Set", Column({toolSet_[0], toolSet_[1]}));
  // The action is empty because the click changes nothing beyond the controls. Handle is still
  // needed so that the page follows the box, as the rule radios are enabled according to the
  // model.
  connect(useRules_, &QCheckBox::clicked, this, [this] { Handle([] {}); });
  for (QRadioButton* r : toolSet_)
    connect(r, &QRadioButton::clicked, this, [this] {
      // This goes before ArrangePages, so that the page's own handling of the new choice is
      // finished when the sheet rearranges itself.
      Handle([] {});
      // The other pages follow the tool set at once.
      sheet_.ArrangePages();
    });
  auto* all = new QVBoxLayout(this);
  all->addWidget(toolGroup);
  all->addWidget(outputGroup_);
  all->addWidget(rulesGroup_);
  all->addStretch();
}

void CMakeRulesPage::Read() {
  CMakeRules& m = Model().make;
  m.outputKind = Chosen(output_, m.outputKind);
  m.useRules = useRules_->isChecked();
  m.rule = Chosen(rules_, m.rule);
  m.toolSet = Chosen(toolSet_, m.toolSet);
}

void CMakeRulesPage::Show() {
  const CMakeRules& m = Model().make;
  Choose(output_, m.outputKind);
  useRules_->setChecked(m.useRules);
  Choose(rules_, m.rule);
  Choose(toolSet_, m.toolSet);
  // The tool set group is left out of the disabling, so the user can still switch back when the
  // other two groups are disabled.
  outputGroup_->setEnabled(m.SdccGroupsEnabled());
  rulesGroup_->setEnabled(m.SdccGroupsEnabled());
  // A second, narrower condition on the rule radios. A widget inside a disabled box stays disabled
  // in Qt, so RulesEnabled has a visible effect only while rulesGroup_ is enabled.
  for (QRadioButton* r : rules_) r->setEnabled(m.RulesEnabled());
}

// ---- Miscellaneous ----

CMiscSettingsPage::CMiscSettingsPage(CProjectPropertiesSheet& sheet)
    : CSheetPage(sheet, P::kMiscellaneous, 3039) {
  define_ = Edit(this, 2085);
  undefine_ = Edit(this, 2087);
  // Each box is paired with the bool member it edits. ReadChecks and ShowChecks take this list, so
  // a new option needs only one more pair here.
  checks_ = {{Check(this, 2054, "&Floating point library as reentrant"), &CMiscSettings::floatReentrant},
             {Check(this, 2048, "Integer types as &reentrant"), &CMiscSettings::intReentrant},
             {Check(this, 2400, "&Hide pedantic warnings"), &CMiscSettings::hidePedantic},
             {Check(this, 2059, "&Ignore default include path"), &CMiscSettings::ignoreDefaultInclude},
             {Check(this, 2064, "I&gnore default library path"), &CMiscSettings::ignoreDefaultLibrary}};
  useFile_ = Check(this, 2401, "&Use external file as command line");
  file_ = Edit(this, 2402);
  browse_ = Button(this, 2403, "&Browse...");
  connect(browse_, &QPushButton::clicked, this, [this] {
    Handle([this] {
      // The sheet's context may carry no file dialogs, in which case the button does nothing. A
      // dialog that yields no path leaves the stored file as it was.
      if (ILinkerFileDialogs* files = sheet_.Context().files)
        if (std::optional<std::string> path = files->ChooseOpenFile("", CMiscSettings::kCommandFileFilter))
          Model().miscSdcc.commandFile = *path;
    });
  });
  auto* pre = new QGridLayout;
  pre->addWidget(Label(this, "&Define:", define_), 0, 0);
  pre->addWidget(define_, 0, 1);
  pre->addWidget(Label(this, "&Undefine:", undefine_), 1, 0);
  pre->addWidget(undefine_, 1, 1);
  auto* file = new QHBoxLayout;
  file->addWidget(file_);
  file->addWidget(browse_);
  auto* all = new QVBoxLayout(this);
  all->addWidget(Group(this, "&Preprocessor", pre));
  for (const auto& [box, field] : checks_) all->addWidget(box);
  all->addWidget(useFile_);
  all->addLayout(file);
  all->addStretch();
}

void CMiscSettingsPage::Read() {
  CMiscSettings& m = Model().miscSdcc;
  m.define = S(define_->text());
  m.undefine = S(undefine_->text());
  ReadChecks(checks_, m);
  // The path is taken from the edit only while the model allows editing it. Otherwise the stored
  // path stands, whatever the edit holds.
  if (m.CommandFileEditable()) m.commandFile = S(file_->text());
}

void CMiscSettingsPage::Show() {
  const CMiscSettings& m = Model().miscSdcc;
  SetText(define_, m.define);
  SetText(undefine_, m.undefine);
  ShowChecks(checks_, m);
  useFile_->setChecked(m.useCommandFile);
  SetText(file_, m.commandFile);
  useFile_->setEnabled(false);
  // The edit and its browse button follow the same condition that Read tests, so the page does not
  // offer input that Read would drop. Keep the three in step.
  file_->setEnabled(m.CommandFileEditable());
  browse_->setEnabled(m.CommandFileEditable());
}

// ---- Optimization ----

COptimaSettingsPage::COptimaSettingsPage(CProjectPropertiesSheet& sheet)
    : CSheetPage(sheet, P::kOptimization, 3040) {
  checks_ = {{Check(this, 2042, "&Global subexpession elimination"), &COptimaSettings::globalCse},
             {Check(this, 2049, "Loop in&ductions"), &COptimaSettings::loopInductions},
             {Check(this, 2058, "&Boundary condition check"), &COptimaSettings::boundaryCheck},
             {Check(this, 2055, "&Loop invariants "), &COptimaSettings::loopInvariants},
             {Check(this, 2068, "L&abels"), &COptimaSettings::labels},
             {Check(this, 2063, "Loop &reversal"), &COptimaSettings::loopReversal},
             {Check(this, 2070, "Initialized &xdata"), &COptimaSettings::initializedXdata}};
  QPushButton* on = Button(this, 2409, "&Enable all");
  QPushButton* off = Button(this, 2410, "&Disable all");
  // Both buttons change the model rather than the boxes; the boxes get their new state through
  // Show.
  connect(on, &QPushButton::clicked, this, [this] { Handle([this] { Model().optima.EnableAll(); }); });
  connect(off, &QPushButton::clicked, this, [this] { Handle([this] { Model().optima.DisableAll(); }); });
  auto* boxes = new QGridLayout;
  // Fills column by column, four boxes to a column: index 3 lands in row 3, column 0 and index 5
  // in row 1, column 1. The seven boxes thus stand as four and three.
  for (std::size_t i = 0; i < checks_.size(); ++i)
    boxes->addWidget(checks_[i].first, static_cast<int>(i % 4), static_cast<int>(i / 4));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(on);
  buttons->addWidget(off);
  buttons->addStretch();
  auto* all = new QVBoxLayout(this);
  all->addLayout(boxes);
  all->addLayout(buttons);
  all->addStretch();
}

void COptimaSettingsPage::Read() { ReadChecks(checks_, Model().optima); }
void COptimaSettingsPage::Show() { ShowChecks(checks_, Model().optima); }

// ---- Assembler ----

CAssemblySettingsPage::CAssemblySettingsPage(CProjectPropertiesSheet& sheet)
    : CSheetPage(sheet, P::kAssembler, 4196) {
  // Order matters here beyond the layout: the constructor uses position 1, the listing file, and
  // Show uses position 6, the pagination box. An entry inserted before them shifts both indexes.
  checks_ = {{Check(this, 2050, "Generate debug information"), &CAssemblySettings::debug},
             {Check(this, 2046, "&Listing file (*.lst)"), &CAssemblySettings::listing},
             {Check(this, 2044, "O&bject file (*.rel)"), &CAssemblySettings::object},
             {Check(this, 2045, "&Symbol file (*.sym)"), &CAssemblySettings::symbols},
             {Check(this, 2483, "Undefined as global"), &CAssemblySettings::undefinedGlobal},
             {Check(this, 2484, "User defined as global"), &CAssemblySettings::userGlobal},
             {Check(this, 2034, "&Disable listing pagination"), &CAssemblySettings::noPagination}};
  radix_ = {Radio(this, 2480, "&Decimal"), Radio(this, 2481, "&Octal"), Radio(this, 2482, "&Hexadecimal")};
  // The listing box decides about other controls, so its click has to refresh the page even though
  // the action itself is empty. The other boxes need no handler.
  connect(checks_[1].first, &QCheckBox::clicked, this, [this] { Handle([] {}); });
  auto* all = new QVBoxLayout(this);
  for (const auto& [box, field] : checks_) all->addWidget(box);
  auto* radix = new QHBoxLayout;
  for (QRadioButton* r : radix_) radix->addWidget(r);
  radix->addStretch();
  all->addLayout(radix);
  all->addStretch();
}

void CAssemblySettingsPage::Read() {
  CAssemblySettings& m = Model().assembler;
  ReadChecks(checks_, m);
  // Stored by position: 0 decimal, 1 octal, 2 hexadecimal, and unchanged when none is checked.
  m.radix = Chosen(radix_, m.radix);
}

void CAssemblySettingsPage::Show() {
  const CAssemblySettings& m = Model().assembler;
  ShowChecks(checks_, m);
  Choose(radix_, m.radix);
  // The pagination box and the radix radios are enabled together from one condition in the model.
  // Their values are still shown and read while disabled, so they survive switching the listing
  // off and on.
  checks_[6].first->setEnabled(m.ListingOptionsEnabled());
  for (QRadioButton* r : radix_) r->setEnabled(m.ListingOptionsEnabled());
}

}  // namespace ide
