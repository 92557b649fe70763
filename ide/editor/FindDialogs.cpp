// The Find and Replace dialogs as Qt widgets. Layout: the boxes with their
// labels at the top left, the check boxes and the direction or scope group
// below, the action buttons in a column on the right. The pattern buttons
// (2003, 2004, 2005) exist, hidden and disabled, as in the templates.
#include "ide/editor/FindDialogs.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ide/editor/GoToDlg.h"
#include "ide/editor/LucidEditView.h"
#include "ide/res/ResourceAccess.h"
#include "ide/shell/core/ResourceTables.h"

namespace ide {

namespace {

// The length is passed along, so a zero byte inside the text does not end it; S is the way back to
// UTF-8.
QString Q(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

std::string S(const QString& text) {
  const QByteArray bytes = text.toUtf8();
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

const ResourceTables& Menus() { return IdeResources(); }

// Returns the widget it was given, with its type, so that a control can be created and named in
// one expression.
template <class W>
W* Named(W* widget, int id) {
  widget->setObjectName(QString::number(id));
  return widget;
}

QCheckBox* Check(const char* text, int id) { return Named(new QCheckBox(QString::fromUtf8(text)), id); }

QPushButton* Button(const char* text, int id) { return Named(new QPushButton(QString::fromUtf8(text)), id); }

// A hidden, disabled pattern button that opens a submenu of 4006 for a box.
QPushButton* PatternButton(int id, CRegExpComboBox* box, int submenu, QCheckBox* regExp, QWidget* owner) {
  QPushButton* button = Button(">", id);
  button->setVisible(false);
  button->setEnabled(false);
  // The owner is the connection's context, so the handler goes away with the dialog that holds the
  // box and the check box it uses.
  QObject::connect(button, &QPushButton::clicked, owner, [=] {
    // Ticked before the menu opens, so it stays ticked even when the menu is dismissed without a
    // choice.
    regExp->setChecked(true);
    QMenu* menu = box->PatternMenu(submenu, owner);
    menu->exec(button->mapToGlobal(QPoint(0, 0)));
    // The menu is built anew for each click; deleteLater lets the current event finish before it
    // is destroyed.
    menu->deleteLater();
  });
  return button;
}

// The buddy gets the focus when the label's mnemonic is pressed: Alt+N for "Fi&nd what:".
QLabel* Label(const char* text, QWidget* buddy) {
  auto* label = new QLabel(QString::fromUtf8(text));
  label->setBuddy(buddy);
  return label;
}

}  // namespace

// ---- CRegExpComboBox ----

CRegExpComboBox::CRegExpComboBox(QWidget* parent) : QComboBox(parent) {
  setEditable(true);
  // Pressing Enter adds nothing to the list; its entries come from the search history through
  // Fill.
  setInsertPolicy(QComboBox::NoInsert);
  setDuplicatesEnabled(true);
  setCompleter(nullptr);  // the history is case sensitive and never completes
  // The width follows the 28 characters set below and not the longest entry, so a long search text
  // in the history cannot widen the dialog.
  setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  setMinimumContentsLength(28);
}

std::string CRegExpComboBox::Text() const { return S(currentText()); }

void CRegExpComboBox::SetText(const std::string& text) { setEditText(Q(text)); }

// Clearing the list also clears the edit line, and the first item added to an empty box becomes
// its text, so the typed text is saved first and put back last. Text change signals fire on the
// way; the final one leaves listeners with the restored text.
void CRegExpComboBox::Fill(const CSearchHistory& history) {
  const QString text = currentText();
  clear();
  for (const std::string& entry : history.Entries()) addItem(Q(entry));
  setEditText(text);
}

// Replaces the selection, or inserts at the caret when there is none, by working on the UTF-8 text
// and converting positions both ways. Returns false with the text untouched when PatternText knows
// no text for the command.
bool CRegExpComboBox::OnPatternCommand(uint32_t command) {
  const char* inserted = PatternText(command);
  QLineEdit* edit = lineEdit();
  if (inserted == nullptr || edit == nullptr) return false;
  const std::string text = S(edit->text());
  // Without a selection start and end are equal, which makes the replacement a plain insertion.
  int start = edit->cursorPosition(), end = start;
  if (edit->hasSelectedText()) {
    start = edit->selectionStart();
    end = start + static_cast<int>(edit->selectedText().size());
  }
  // The edit control counts UTF-16 units; the insertion works on bytes.
  const int byteStart = static_cast<int>(edit->text().left(start).toUtf8().size());
  // With the text "äb" and the caret after the ä, position 1 becomes byte 2, since ä takes two
  // bytes in UTF-8.
  const int byteEnd = static_cast<int>(edit->text().left(end).toUtf8().size());
  int caret = 0;
  const std::string result = InsertPattern(text, byteStart, byteEnd, inserted, caret);
  edit->setText(Q(result));
  // The caret comes back as a byte offset into the result, so the text before it is converted and
  // its UTF-16 length taken: 3 bytes of "ä." make position 2. This must follow setText, which
  // moves the cursor to the end.
  edit->setCursorPosition(static_cast<int>(Q(result.substr(0, static_cast<size_t>(caret))).size()));
  return true;
}

// Builds a new menu on each call, owned by `parent` and free for the caller to delete sooner. A
// missing menu resource or a submenu number out of range gives an empty menu, never null, so the
// caller can show it unchecked.
QMenu* CRegExpComboBox::PatternMenu(int submenu, QWidget* parent) {
  auto* menu = new QMenu(parent);
  auto found = Menus().menus.find(4006);
  if (found == Menus().menus.end()) return menu;
  const MenuResource& resource = found->second;
  // Children are indices into resource.nodes, and node 0 is the root whose children are the
  // popups; the resource must therefore have at least that one node.
  const std::vector<int>& popups = resource.nodes[0].children;
  if (submenu < 0 || submenu >= static_cast<int>(popups.size())) return menu;
  const MenuNode& popup = resource.nodes[static_cast<size_t>(popups[static_cast<size_t>(submenu)])];
  menu->setTitle(Q(popup.text));
  for (int child : popup.children) {
    const MenuNode& node = resource.nodes[static_cast<size_t>(child)];
    if (node.kind == MenuNode::Kind::Separator) {
      menu->addSeparator();
      continue;
    }
    QAction* action = menu->addAction(Q(node.text));
    // The id is stored for code that looks an action up; the handler below uses its own copy. The
    // box is the connection's context, so a menu that outlives it no longer calls into it.
    action->setData(node.id);
    const uint32_t id = node.id;
    connect(action, &QAction::triggered, this, [this, id] { OnPatternCommand(id); });
  }
  return menu;
}

// ---- CFindDlg ----

CFindDlg::CFindDlg(CLucidTextView& view, CSearchHistory& history, IPrompt* prompt, QWidget* parent)
    : QDialog(parent), m_view(view), m_history(history), m_pPrompt(prompt) {
  setObjectName(QStringLiteral("3002"));
  setWindowTitle(QStringLiteral("Find"));
  m_pFindBox = Named(new CRegExpComboBox, 2022);
  m_pWholeWord = Check("Match &whole word only", 2023);
  m_pMatchCase = Check("Match ca&se", 2013);
  m_pRegExp = Check("Regular &expression", 2007);
  m_pAllDocuments = Check("Check &all open documents", 2006);
  m_pUp = Named(new QRadioButton(QStringLiteral("&Up")), 2012);
  m_pDown = Named(new QRadioButton(QStringLiteral("&Down")), 2011);
  m_pFindNext = Button("&Find Next", 1);
  m_pMarkAll = Button("&Mark All", 2002);
  QPushButton* cancel = Button("&Cancel", 2);
  // Enter in the dialog presses Find Next.
  m_pFindNext->setDefault(true);

  auto* direction = new QGroupBox(QStringLiteral("Direction"));
  auto* directionLayout = new QHBoxLayout(direction);
  directionLayout->addWidget(m_pUp);
  directionLayout->addWidget(m_pDown);

  auto* grid = new QGridLayout;
  grid->addWidget(Label("Fi&nd what:", m_pFindBox), 0, 0);
  grid->addWidget(m_pFindBox, 0, 1, 1, 2);
  // The button takes its grid cell but stays hidden; submenu 0 holds the find patterns.
  grid->addWidget(PatternButton(2003, m_pFindBox, 0, m_pRegExp, this), 0, 3);
  auto* checks = new QVBoxLayout;
  for (QCheckBox* box : {m_pWholeWord, m_pMatchCase, m_pRegExp, m_pAllDocuments}) checks->addWidget(box);
  grid->addLayout(checks, 1, 0, 1, 2);
  grid->addWidget(direction, 1, 2, Qt::AlignTop);
  auto* buttons = new QVBoxLayout;
  for (QPushButton* b : {m_pFindNext, m_pMarkAll, cancel}) buttons->addWidget(b);
  buttons->addStretch();
  // The controls were created without a parent; they become children of the dialog, and are
  // deleted with it, once their layouts are added to this one.
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(buttons);

  // Connected after all controls exist, because UpdateEnabling reads the box and the check box and
  // sets both buttons.
  connect(m_pFindBox, &QComboBox::editTextChanged, this, [this] { UpdateEnabling(); });
  // Mark All depends on this box as well as on the text, so a toggle has to refresh the buttons
  // too.
  connect(m_pAllDocuments, &QCheckBox::toggled, this, [this] { UpdateEnabling(); });
  connect(m_pFindNext, &QPushButton::clicked, this, [this] { OnFindNext(); });
  connect(m_pMarkAll, &QPushButton::clicked, this, [this] { OnMarkAll(); });
  // Cancel records nothing in the history; only Find Next does that here.
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

CFindDlg::~CFindDlg() = default;

void CFindDlg::Open(const SFindSettings& settings, CTextPos current) {
  // Kept for OnFindNext, which searches from this position and not from wherever the cursor is by
  // then.
  m_ptCurrent = current;
  m_pFindBox->Fill(m_history);
  m_pFindBox->SetText(settings.text);
  m_pMatchCase->setChecked(settings.matchCase);
  m_pWholeWord->setChecked(settings.wholeWord);
  m_pRegExp->setChecked(settings.regExp);
  m_pAllDocuments->setChecked(settings.allOpenDocuments);
  (settings.up ? m_pUp : m_pDown)->setChecked(true);
  // Called outright, since setting a control to the value it already has sends no signal: opening
  // with an empty text would otherwise leave the buttons as they were built.
  UpdateEnabling();
}

// Depends only on the controls, so it can also be called after the dialog has closed, as
// InstallFindDialogs does.
SFindSettings CFindDlg::Read() const {
  SFindSettings s;
  s.text = m_pFindBox->Text();
  s.matchCase = m_pMatchCase->isChecked();
  s.wholeWord = m_pWholeWord->isChecked();
  s.regExp = m_pRegExp->isChecked();
  s.allOpenDocuments = m_pAllDocuments->isChecked();
  s.up = m_pUp->isChecked();
  return s;
}

void CFindDlg::UpdateEnabling() {
  const std::string text = m_pFindBox->Text();
  m_pFindNext->setEnabled(FindActionsEnabled(text));
  m_pMarkAll->setEnabled(MarkAllEnabled(text, m_pAllDocuments->isChecked()));
}

// The text is recorded before the search, so one that is not found still enters the history. The
// dialog closes only when the step reports success; otherwise it stays open for another try.
void CFindDlg::OnFindNext() {
  const SFindSettings s = Read();
  m_history.Record(s.text);
  m_pFindBox->Fill(m_history);
  if (FindDialogFindNext(m_view, s, m_ptCurrent, m_pPrompt)) accept();
}

// Marking works on this document and downwards, so both controls are set before Read takes their
// values. Checking Down clears Up, as radio buttons of one group exclude each other. The changes
// remain in the controls and so reach the settings read after closing.
void CFindDlg::OnMarkAll() {
  m_pAllDocuments->setChecked(false);
  m_pDown->setChecked(true);
  if (FindDialogMarkAll(m_view, Read(), m_pPrompt)) accept();
}

// ---- CReplaceDlg ----

CReplaceDlg::CReplaceDlg(CLucidEditView& view, CSearchHistory& findHistory, CSearchHistory& replaceHistory,
                         IPrompt* prompt, QWidget* parent)
    : QDialog(parent), m_findHistory(findHistory), m_replaceHistory(replaceHistory), m_run(view, prompt) {
  setObjectName(QStringLiteral("3003"));
  setWindowTitle(QStringLiteral("Replace"));
  m_pFindBox = Named(new CRegExpComboBox, 2022);
  m_pReplaceBox = Named(new CRegExpComboBox, 2018);
  m_pWholeWord = Check("Match &whole word only", 2023);
  m_pMatchCase = Check("Match ca&se", 2013);
  m_pRegExp = Check("Regular &expression", 2007);
  m_pSelection = Named(new QRadioButton(QStringLiteral("Se&lection")), 2019);
  m_pWholeFile = Named(new QRadioButton(QStringLiteral("Wh&ole file")), 2020);
  m_pFindNext = Button("&Find Next", 2021);
  m_pReplace = Button("&Replace", 2016);
  m_pReplaceAll = Button("Replace &All", 2017);
  QPushButton* cancel = Button("&Cancel", 2);
  m_pFindNext->setDefault(true);

  auto* scope = new QGroupBox(QStringLiteral("Replace in"));
  auto* scopeLayout = new QVBoxLayout(scope);
  scopeLayout->addWidget(m_pSelection);
  scopeLayout->addWidget(m_pWholeFile);

  auto* grid = new QGridLayout;
  grid->addWidget(Label("Fi&nd what:", m_pFindBox), 0, 0);
  grid->addWidget(m_pFindBox, 0, 1, 1, 2);
  grid->addWidget(PatternButton(2004, m_pFindBox, 0, m_pRegExp, this), 0, 3);
  grid->addWidget(Label("Re&place with:", m_pReplaceBox), 1, 0);
  grid->addWidget(m_pReplaceBox, 1, 1, 1, 2);
  // Submenu 1 holds the replace templates. This button ticks the same regular expression box as
  // the one beside the find text.
  grid->addWidget(PatternButton(2005, m_pReplaceBox, 1, m_pRegExp, this), 1, 3);
  auto* checks = new QVBoxLayout;
  for (QCheckBox* box : {m_pWholeWord, m_pMatchCase, m_pRegExp}) checks->addWidget(box);
  grid->addLayout(checks, 2, 0, 1, 2);
  grid->addWidget(scope, 2, 2, Qt::AlignTop);
  auto* buttons = new QVBoxLayout;
  for (QPushButton* b : {m_pFindNext, m_pReplace, m_pReplaceAll, cancel}) buttons->addWidget(b);
  buttons->addStretch();
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(buttons);

  // Only the find text is watched, because the replacement has no part in enabling the buttons.
  connect(m_pFindBox, &QComboBox::editTextChanged, this, [this] { UpdateEnabling(); });
  // Each action first copies the controls into m_run, which works from its own settings and would
  // otherwise use those of the previous action. The dialog stays open afterwards, so actions can
  // follow one another.
  connect(m_pFindNext, &QPushButton::clicked, this, [this] {
    ReadControls();
    m_run.FindNext();
  });
  connect(m_pReplace, &QPushButton::clicked, this, [this] {
    ReadControls();
    m_run.Replace();
  });
  connect(m_pReplaceAll, &QPushButton::clicked, this, [this] {
    ReadControls();
    m_run.ReplaceAll();
  });
  // The controls are read on Cancel too, so that Settings() returns what was last typed and both
  // texts enter the histories.
  connect(cancel, &QPushButton::clicked, this, [this] {
    ReadControls();
    reject();
  });
}

CReplaceDlg::~CReplaceDlg() = default;

// Loads m_run first and then the controls, so that settings without a control of their own, such
// as the block, are in place before ReadControls writes the others back.
void CReplaceDlg::Open(const SReplaceSettings& settings) {
  m_run.settings = settings;
  m_run.regExp = false;
  m_pFindBox->SetText(settings.findWhat);
  m_pReplaceBox->SetText(settings.replaceWith);
  m_pMatchCase->setChecked(settings.matchCase);
  m_pWholeWord->setChecked(settings.wholeWord);
  m_pRegExp->setChecked(false);
  // The selection can be chosen only when the caller says there is one to replace in.
  m_pSelection->setEnabled(settings.selectionEnabled);
  (settings.selectionScope ? m_pSelection : m_pWholeFile)->setChecked(true);
  // Besides copying the values back, this fills both lists, which nothing earlier in Open does.
  ReadControls();
  UpdateEnabling();
}

void CReplaceDlg::ReadControls() {
  // A reference, not a copy: fields not assigned here keep what the last replace step left in
  // them.
  SReplaceSettings& s = m_run.settings;
  s.findWhat = m_pFindBox->Text();
  s.replaceWith = m_pReplaceBox->Text();
  s.matchCase = m_pMatchCase->isChecked();
  s.wholeWord = m_pWholeWord->isChecked();
  s.selectionScope = m_pSelection->isChecked();
  m_run.regExp = m_pRegExp->isChecked();
  m_findHistory.Record(s.findWhat);
  m_replaceHistory.Record(s.replaceWith);
  // Filled after recording so that the new entries show up in the lists; Fill keeps the edit
  // texts, so reading the controls does not change them.
  m_pFindBox->Fill(m_findHistory);
  m_pReplaceBox->Fill(m_replaceHistory);
}

// An empty replacement is allowed, as it deletes what was found, so the replace box is not looked
// at.
void CReplaceDlg::UpdateEnabling() {
  const bool enabled = FindActionsEnabled(m_pFindBox->Text());
  for (QPushButton* b : {m_pFindNext, m_pReplace, m_pReplaceAll}) b->setEnabled(enabled);
}

// ---- The view's seams ----

void InstallFindDialogs(CLucidTextView& view, IPrompt* prompt) {
  // The handler captures the prompt pointer alone and gets the view as an argument, so the prompt
  // must live as long as the handler can be called.
  view.onFind = [prompt](CLucidTextView& v, SFindSettings& settings) {
    CFindDlg dialog(v, FindTextHistory(), prompt, v.window());
    dialog.Open(settings, v.GetCursorPos());
    dialog.exec();
    // Copied back however the dialog was closed, so a cancelled dialog also passes on its values.
    settings = dialog.Read();
  };
  view.onGoToLineDialog = [prompt](CLucidTextView& v) { return CGoToDlg::Ask(prompt, v.window()); };
}

void InstallFindDialogs(CLucidEditView& view, IPrompt* prompt) {
  // The cast selects the overload for text views, which sets onFind and onGoToLineDialog; without
  // it this function would call itself without end.
  InstallFindDialogs(static_cast<CLucidTextView&>(view), prompt);
  view.onReplace = [prompt](CLucidEditView& v, SReplaceSettings& settings) {
    CReplaceDlg dialog(v, FindTextHistory(), ReplaceTextHistory(), prompt, v.window());
    dialog.Open(settings);
    dialog.exec();
    // Taken from m_run and not from the controls, so it includes the block and position that the
    // replace steps changed.
    settings = dialog.Settings();
  };
}

}  // namespace ide
