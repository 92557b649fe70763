// The environment options sheet and its pages.
#include "ide/shell/qt/OptionsSheet.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include "platform/Resources.h"

// Builds the tabbed options dialog, its four pages and the folder list with in-place editing. Each
// page fills a model when its tab is first shown, moves values between widgets and model around
// its handlers, and has the model store them when the sheet is accepted. The sheet first asks the
// Editor and Debug pages whether their input is acceptable. The folder list and its header work on
// one shared list model, and the view is rebuilt from it by Sync. Object names hold control ids as
// decimal text, which the help lookup and the in-place controls read back.
platform::ByteResource IdeHeaderStrip();

namespace ide {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

// Stores the control id as the object name, so 2035 becomes "2035", and the sheet can turn it back
// into a number to look up a help topic. Returning the same pointer lets the call wrap a new
// expression without losing the widget's type.
template <class W>
W* Named(W* w, int id) {
  w->setObjectName(QString::number(id));
  return w;
}

int ScreenDpi() {
  QScreen* s = QGuiApplication::primaryScreen();
  // Adding 0.5 before the cast rounds to the nearest whole number, so 95.6 gives 96. Without a
  // primary screen the result is 96 as well.
  return s ? static_cast<int>(s->logicalDotsPerInchY() + 0.5) : 96;
}

// Draws each entry of a colour combo as a framed rectangle of its colour.
class ColorDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
    QRect r = o.rect;
    // A tenth of the row height is left free on each side: 2 pixels in a row 20 high.
    int inset = r.height() / 10;
    r.adjust(inset, inset, -inset, -inset);
    p->save();
    // The highlight fills the whole row and must come before the swatch, which then leaves it
    // visible only as a border.
    if (o.state & QStyle::State_Selected) p->fillRect(o.rect, o.palette.highlight());
    p->setPen(QPen(Qt::black, 0));
    p->setBrush(ColorFromRef(static_cast<COLORREF>(i.data(Qt::UserRole).toULongLong())));
    // An outlined rectangle reaches one pixel beyond its width and height, so both are reduced by
    // one to stay inside the row.
    p->drawRect(r.adjusted(0, 0, -1, -1));
    if (o.state & QStyle::State_HasFocus) {
      p->setPen(QPen(o.palette.text().color(), 0, Qt::DotLine));
      p->setBrush(Qt::NoBrush);
      p->drawRect(o.rect.adjusted(0, 0, -1, -1));
    }
    // The view uses the same painter for further rows, so pen and brush must not carry over to
    // them.
    p->restore();
  }
};

// Setting the layout also makes the widgets in it children of the group box, although callers
// create them with the page as parent.
QWidget* Group(const QString& title, QLayout* inside, QWidget* parent) {
  auto* g = new QGroupBox(title, parent);
  g->setLayout(inside);
  return g;
}

void FillList(QListWidget* w, const ListControlState& s) {
  // Signals are blocked while the list is filled, because a change of the current row would
  // otherwise run the page's handler in the middle of the update.
  w->blockSignals(true);
  // The rows are rebuilt only when their number or one of their texts differs. Otherwise the
  // existing items stay and just the selection is set, which spares the list a reset on each
  // handler call.
  bool same = w->count() == static_cast<int>(s.entries.size());
  for (int i = 0; same && i < w->count(); ++i)
    same = w->item(i)->text() == Q(s.entries[static_cast<size_t>(i)].text);
  if (!same) {
    w->clear();
    for (const auto& e : s.entries) w->addItem(Q(e.text));
  }
  w->setCurrentRow(s.selection);
  // The current row and the selection are separate states in a list widget, so having no selection
  // is set for both. ReadWidgets relies on this when it reports -1.
  if (s.selection < 0) w->clearSelection();
  w->blockSignals(false);
}

void FillCombo(QComboBox* w, const ListControlState& s) {
  w->blockSignals(true);
  bool same = w->count() == static_cast<int>(s.entries.size());
  for (int i = 0; same && i < w->count(); ++i)
    same = w->itemText(i) == Q(s.entries[static_cast<size_t>(i)].text);
  if (!same) {
    w->clear();
    // The entry's number travels as user data in the type qulonglong, the same type the colour
    // combos use for their colours.
    for (const auto& e : s.entries) w->addItem(Q(e.text), QVariant::fromValue<qulonglong>(e.data));
  }
  w->setCurrentIndex(s.selection);
  if (s.selection < 0 && w->isEditable()) w->setEditText({});
  w->blockSignals(false);
}

}  // namespace

// A COLORREF has red in its low byte, so 0x0000FF becomes pure red, where QColor's own 0xRRGGBB
// reading would give blue.
QColor ColorFromRef(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

SystemColors SystemColorsFromPalette() {
  QPalette p = QApplication::palette();
  QColor base = p.color(QPalette::Base), text = p.color(QPalette::Text);
  // The values are matched to the structure's fields by position: the palette's base colour first,
  // then its text colour.
  return {RGB(base.red(), base.green(), base.blue()), RGB(text.red(), text.green(), text.blue())};
}

std::vector<IFontList::Face> CQtFontList::FixedPitchFaces() const {
  std::vector<Face> out;
  for (const QString& family : QFontDatabase::families()) {
    // Proportional families are left out here, so the face list offers only fixed-pitch ones, each
    // with a mark for whether it scales smoothly.
    if (!QFontDatabase::isFixedPitch(family)) continue;
    out.push_back({S(family), QFontDatabase::isSmoothlyScalable(family)});
  }
  return out;
}

std::vector<IFontList::Font> CQtFontList::FontsOf(const std::string& face) const {
  QString family = Q(face);
  // A scalable face has no list of its own sizes; one entry marked scalable, with height 0, stands
  // for all of them.
  if (QFontDatabase::isSmoothlyScalable(family)) return {{true, 0}};
  std::vector<Font> out;
  for (int points : QFontDatabase::pointSizes(family))
    out.push_back({false, (points * dpi_ + 36) / 72});
  return out;
}

// ---- Editor ----

COptionsEditorPropertyPage::COptionsEditorPropertyPage(COptions& options, IPrompt& prompt,
                                                       QWidget* parent)
    : QWidget(parent), options_(options), prompt_(prompt) {
  // The page itself has a numeric name too, so the sheet's search for controls with help topics
  // also considers it.
  setObjectName("3005");
  vert_ = Named(new QCheckBox("Ve&rtical scroll bar", this), 2035);
  horz_ = Named(new QCheckBox("Hori&zontal scroll bar", this), 2045);
  margin_ = Named(new QCheckBox("Sele&ction margin", this), 2051);
  tab_ = Named(new QLineEdit(this), 2291);
  indent_ = Named(new QLineEdit(this), 2292);
  saveBefore_ = Named(new QCheckBox("&Save before running tools", this), 2056);
  promptBefore_ = Named(new QCheckBox("&Prompt before saving files", this), 2060);
  reload_ = Named(new QCheckBox("&Automatically reloads externally modified files", this), 2065);
  // This limits only the length of the text. Whether it is an acceptable size is decided later by
  // the model's Check.
  for (QLineEdit* e : {tab_, indent_}) e->setMaxLength(20);
  auto* grid = new QGridLayout;
  grid->addWidget(vert_, 0, 0);
  grid->addWidget(horz_, 1, 0);
  grid->addWidget(margin_, 2, 0);
  auto* tabLabel = new QLabel("&Tab size:", this);
  // The buddy makes the label's mnemonic move the focus to the edit, since a label cannot take it.
  tabLabel->setBuddy(tab_);
  auto* indentLabel = new QLabel("&Indent size:", this);
  indentLabel->setBuddy(indent_);
  grid->addWidget(tabLabel, 0, 1);
  grid->addWidget(tab_, 0, 2);
  grid->addWidget(indentLabel, 1, 1);
  grid->addWidget(indent_, 1, 2);
  auto* save = new QVBoxLayout;
  save->addWidget(saveBefore_);
  save->addWidget(promptBefore_);
  save->addWidget(reload_);
  auto* all = new QVBoxLayout(this);
  all->addLayout(grid);
  all->addWidget(Group("Save Options", save, this));
  all->addStretch();
}

// Called once by the sheet, when the page is first shown. The two sizes are kept as text in the
// model, so that whatever the user typed reaches Check unchanged.
void COptionsEditorPropertyPage::OnInitDialog() {
  model_.Init(options_);
  vert_->setChecked(model_.vertScrollBar);
  horz_->setChecked(model_.horzScrollBar);
  margin_->setChecked(model_.selMargin);
  saveBefore_->setChecked(model_.saveBeforeTools);
  promptBefore_->setChecked(model_.promptBeforeSave);
  reload_->setChecked(model_.autoReload);
  tab_->setText(Q(model_.tabSize));
  indent_->setText(Q(model_.indentSize));
}

bool COptionsEditorPropertyPage::Check() {
  // Nothing is copied while the user types, so the model holds old values until this call. A false
  // result makes the sheet stay open on this page.
  ReadControls();
  return model_.Check(prompt_);
}

bool COptionsEditorPropertyPage::OnOK() {
  // Reads the widgets again, so storing does not depend on Check having run just before.
  ReadControls();
  return model_.OnOK(options_, prompt_);
}

void COptionsEditorPropertyPage::ReadControls() {
  model_.vertScrollBar = vert_->isChecked();
  model_.horzScrollBar = horz_->isChecked();
  model_.selMargin = margin_->isChecked();
  model_.saveBeforeTools = saveBefore_->isChecked();
  model_.promptBeforeSave = promptBefore_->isChecked();
  model_.autoReload = reload_->isChecked();
  model_.tabSize = S(tab_->text());
  model_.indentSize = S(indent_->text());
}

// ---- Format ----

CColorComboBox::CColorComboBox(QWidget* parent) : QComboBox(parent) {
  // The entries have no text; the delegate paints each row of the open list from the colour in its
  // user data.
  setItemDelegate(new ColorDelegate(this));
  // The closed combo shows its entry's icon: a swatch of the colour.
  const QSize swatch(48, 12);
  setIconSize(swatch);
  for (COLORREF c : kComboColors) {
    QPixmap pixmap(swatch);
    pixmap.fill(ColorFromRef(c));
    QPainter p(&pixmap);
    p.setPen(QPen(Qt::black, 0));
    p.drawRect(0, 0, swatch.width() - 1, swatch.height() - 1);
    // The painter has to finish before the pixmap is copied into the icon, because a pixmap must
    // not be copied while it is being painted on.
    p.end();
    addItem(QIcon(pixmap), QString(), QVariant::fromValue<qulonglong>(c));
  }
  // Adding the first item to an empty combo selects it. Going back to -1 leaves no colour chosen
  // until the model supplies one.
  setCurrentIndex(-1);
}

int CColorComboBox::SelectColor(COLORREF color) {
  // The colour is wrapped in the same type that the constructor stored, so the comparison is like
  // with like. A colour that is not in the list gives -1, which clears the choice and is also the
  // result.
  setCurrentIndex(findData(QVariant::fromValue<qulonglong>(color)));
  return currentIndex();
}

CFontNameComboBox::CFontNameComboBox(QWidget* parent) : QComboBox(parent) {
  setEditable(true);
  // Text typed and confirmed with Return is not added as an entry, so the list stays as the model
  // filled it.
  setInsertPolicy(QComboBox::NoInsert);
  // Wide enough for the usual monospaced family names, and a chosen name
  // shown from its first letter (an editable combo scrolls to its end).
  setMinimumContentsLength(16);
  setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  connect(this, &QComboBox::currentIndexChanged, this, [this] { lineEdit()->setCursorPosition(0); });
}

CFontSizeComboBox::CFontSizeComboBox(QWidget* parent) : QComboBox(parent) {
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);
  lineEdit()->setMaxLength(20);
}

void CFormatSampleStatic::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setPen(palette().color(QPalette::WindowText));
  p.setBrush(ColorFromRef(back_));
  p.drawRect(rect().adjusted(0, 0, -1, -1));
  // Until the model has supplied a font the sample is drawn in the widget's own font.
  if (hasFont_) p.setFont(font_);
  p.setPen(ColorFromRef(text_));
  p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, "Sample");
}

COptionsFormatPropertyPage::COptionsFormatPropertyPage(COptions& options, QWidget* parent)
    : QWidget(parent), options_(options) {
  setObjectName("3006");
  category_ = Named(new QListWidget(this), 2446);
  sample_ = Named(new CFormatSampleStatic(this), 2448);
  face_ = Named(new CFontNameComboBox(this), 2009);
  size_ = Named(new CFontSizeComboBox(this), 2010);
  colorItems_ = Named(new QListWidget(this), 2449);
  foreground_ = Named(new CColorComboBox(this), 2450);
  background_ = Named(new CColorComboBox(this), 2451);
  auto* reset = Named(new QPushButton("&Reset All", this), 2447);
  sample_->setMinimumHeight(60);

  // Group takes a layout, so a single widget is wrapped in one of its own first.
  auto one = [this](QWidget* w) {
    auto* l = new QVBoxLayout;
    l->addWidget(w);
    return l;
  };
  auto* grid = new QGridLayout(this);
  grid->addWidget(Group("&Category ", one(category_), this), 0, 0, 2, 1);
  grid->addWidget(Group("&Sample", one(sample_), this), 0, 1, 1, 2);
  grid->addWidget(Group("&Font", one(face_), this), 1, 1);
  grid->addWidget(Group("&Size", one(size_), this), 1, 2);
  grid->addWidget(Group("&Colors", one(colorItems_), this), 2, 0, 2, 1);
  grid->addWidget(Group("Foreground", one(foreground_), this), 2, 1);
  grid->addWidget(Group("Background", one(background_), this), 2, 2);
  grid->addWidget(reset, 3, 2, Qt::AlignRight | Qt::AlignBottom);

  // The lists report each change of the current row, by mouse or keyboard, while the combos below
  // use activated, which is sent for a user's choice and not when code sets the index. Each
  // handler goes through Run, which keeps widgets and model in step.
  connect(category_, &QListWidget::currentRowChanged, this,
          [this] { Run(&CFormatPageModel::OnSelchangeCategory); });
  connect(face_, qOverload<int>(&QComboBox::activated), this,
          [this] { Run(&CFormatPageModel::OnSelchangeFontName); });
  connect(size_, qOverload<int>(&QComboBox::activated), this,
          [this] { Run(&CFormatPageModel::OnChangeFormat); });
  // A typed size has no list entry to activate, so it is taken when Return is pressed or the edit
  // loses the focus.
  connect(size_->lineEdit(), &QLineEdit::editingFinished, this,
          [this] { Run(&CFormatPageModel::OnChangeFormat); });
  for (QComboBox* c : {static_cast<QComboBox*>(foreground_), static_cast<QComboBox*>(background_)})
    connect(c, qOverload<int>(&QComboBox::activated), this,
            [this] { Run(&CFormatPageModel::OnChangeFormat); });
  connect(colorItems_, &QListWidget::currentRowChanged, this,
          [this] { Run(&CFormatPageModel::OnSelchangeColorItem); });
  connect(reset, &QPushButton::clicked, this, [this] { Run(&CFormatPageModel::OnResetAll); });
}

void COptionsFormatPropertyPage::ReadWidgets() {
  CFormatPageModel& m = *model_;
  m.category.selection = category_->currentRow();
  // A list can keep a current row while nothing is selected, so the selection is tested first and
  // its absence reported as -1.
  m.colorItems.selection = colorItems_->selectedItems().isEmpty() ? -1 : colorItems_->currentRow();
  m.face.selection = face_->currentIndex();
  // The text of an editable combo can differ from the entry its index points at. The typed name is
  // then looked up without regard to case, and an unknown name gives -1.
  if (m.face.selection >= 0 && face_->currentText() != face_->itemText(m.face.selection))
    m.face.selection = face_->findText(face_->currentText(), Qt::MatchFixedString);
  // A size missing from the list gives -1 here, while the text itself goes along in editText, so
  // the model can still use a typed value.
  m.size.selection = size_->findText(size_->currentText());
  m.size.editText = S(size_->currentText());
  m.foreground.selection = foreground_->currentIndex();
  m.background.selection = background_->currentIndex();
}

void COptionsFormatPropertyPage::ShowModel() {
  CFormatPageModel& m = *model_;
  // While this is set Run returns at once, so a signal caused by the update cannot read
  // half-updated widgets back into the model.
  showing_ = true;
  FillList(category_, m.category);
  FillList(colorItems_, m.colorItems);
  FillCombo(face_, m.face);
  FillCombo(size_, m.size);
  // The colour combos keep the fixed entries from their constructor, so only the index is set,
  // with signals off as in FillCombo.
  foreground_->blockSignals(true);
  foreground_->setCurrentIndex(m.foreground.selection);
  foreground_->blockSignals(false);
  background_->blockSignals(true);
  background_->setCurrentIndex(m.background.selection);
  background_->blockSignals(false);
  sample_->SetBackColor(m.sampleBack);
  sample_->SetTextColor(m.sampleText);
  if (m.sampleHasFont) sample_->SetSampleFont(m.sampleFont);
  showing_ = false;
}

// The one path for user changes: copy the widgets into the model, let the handler work on the
// model alone, then show the result. Handlers therefore do not touch widgets, and whatever they
// change in the model's fields appears afterwards.
void COptionsFormatPropertyPage::Run(void (CFormatPageModel::*handler)()) {
  // Signals caused by ShowModel are ignored, as are signals that arrive before OnInitDialog has
  // made the model.
  if (showing_ || !model_) return;
  ReadWidgets();
  ((*model_).*handler)();
  ShowModel();
}

void COptionsFormatPropertyPage::OnInitDialog() {
  int dpi = ScreenDpi();
  // The font list must exist before the model, which is constructed with a reference to it.
  fonts_ = std::make_unique<CQtFontList>(dpi);
  model_ = std::make_unique<CFormatPageModel>(options_, *fonts_, dpi);
  model_->Init();
  ShowModel();
}

bool COptionsFormatPropertyPage::OnOK() {
  // Without a model the page was not opened and there is nothing to store. This page does not
  // refuse input, so the result is true either way.
  if (!model_) return true;
  ReadWidgets();
  model_->OnOK();
  return true;
}

// ---- In-place list ----

CInPlaceEdit::CInPlaceEdit(CDirListBoxView* owner) : QLineEdit(owner->viewport()), owner_(owner) {
  // The names "1" for the edit and "2" for the button are how the two focusOutEvent methods
  // recognise each other; changing one means changing the other class as well.
  setObjectName("1");
  setMaxLength(32767);
  hide();
}

void CInPlaceEdit::keyPressEvent(QKeyEvent* e) {
  // Passed on, these keys would reach the dialog, where Escape closes the sheet and Return presses
  // its default button. Both Return keys count as the same one.
  if (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    int key = e->key() == Qt::Key_Escape ? CListBoxEx::kEscape : CListBoxEx::kEnter;
    owner_->CtrlMsg({CtrlMsgInfo::kEdit, CtrlMsgInfo::kKey, key, 0, 0});
    return;  // the key goes no further
  }
  QLineEdit::keyPressEvent(e);
}

void CInPlaceEdit::focusOutEvent(QFocusEvent* e) {
  if (isVisible()) {
    // The application has already switched to the new focus widget when this event arrives, so it
    // tells where the focus is going.
    QWidget* to = QApplication::focusWidget();
    // The model learns whether the user really left the entry. Moving to the browse button still
    // belongs to the edit, and 0 means anywhere else. Comparing parents keeps a widget that merely
    // has the same name from being taken for this button.
    int value = to == this ? CtrlMsgInfo::kEdit
                : (to && to->objectName() == "2" && to->parent() == parent()) ? CtrlMsgInfo::kBrowseButton
                                                                              : 0;
    owner_->CtrlMsg({CtrlMsgInfo::kEdit, CtrlMsgInfo::kFocusLost, value, 0, 0});
  }
  QLineEdit::focusOutEvent(e);
}

CInPlaceButton::CInPlaceButton(CDirListBoxView* owner)
    : QPushButton("...", owner->viewport()), owner_(owner) {
  setObjectName("2");
  hide();
  connect(this, &QPushButton::clicked, this, [this] {
    // Handling the click can move the focus away from the button. While busy_ is set focusOutEvent
    // does not report that, so it is not mistaken for the user leaving the entry.
    busy_ = true;
    owner_->CtrlMsg({CtrlMsgInfo::kNone, CtrlMsgInfo::kButton, 2, 0, 0});
    busy_ = false;
  });
}

void CInPlaceButton::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) {
    owner_->CtrlMsg({CtrlMsgInfo::kNone, CtrlMsgInfo::kKey, CListBoxEx::kEscape, 0, 0});
    return;
  }
  QPushButton::keyPressEvent(e);
}

void CInPlaceButton::focusOutEvent(QFocusEvent* e) {
  if (isVisible() && !busy_) {
    QWidget* to = QApplication::focusWidget();
    // Going back to the edit of the same list is reported as such and not as leaving the entry,
    // the counterpart of the test in CInPlaceEdit.
    int value = to && to->objectName() == "1" && to->parent() == parent() ? CtrlMsgInfo::kEdit : 0;
    owner_->CtrlMsg({CtrlMsgInfo::kNone, CtrlMsgInfo::kFocusLost, value, 0, 0});
  }
  QPushButton::focusOutEvent(e);
}

CDirListBoxView::CDirListBoxView(IPrompt& prompt, IFolderChooser& chooser, QWidget* parent)
    : QListWidget(parent),
      model_(prompt, chooser, [](const std::string& p) { return QFileInfo::exists(Q(p)); }) {
  setObjectName("2375");
  setSelectionMode(QAbstractItemView::SingleSelection);
  // The view's own item editing is switched off, since edits are run by the model and shown in
  // edit_.
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  edit_ = new CInPlaceEdit(this);
  button_ = new CInPlaceButton(this);
  // The model calls this when an edit opens. Its text must reach the widget then, because CtrlMsg
  // copies the widget's text back into the model before each message.
  model_.onEditShown = [this] {
    edit_->setText(Q(model_.editText));
    edit_->selectAll();
  };
}

// Rebuilds the rows, the selection, the edit and the button from the model. Whoever changes the
// model calls this afterwards; nothing is read from the widgets here except their geometry and
// focus.
void CDirListBoxView::Sync() {
  // An empty list has no row to measure, so the height is then estimated from the font, plus 2
  // pixels.
  int rowHeight = sizeHintForRow(0) > 0 ? sizeHintForRow(0) : fontMetrics().height() + 2;
  model_.SetGeometry(viewport()->width(), rowHeight);
  // Clearing and refilling would otherwise report current-row changes for states that exist only
  // during the rebuild.
  blockSignals(true);
  clear();
  for (const auto& item : model_.items) addItem(Q(item.text));
  setCurrentRow(model_.selection);
  blockSignals(false);
  if (model_.editShown) {
    // The model's rectangles, moved to where the view has scrolled the item.
    const ListRect& r = model_.editRect;
    QRect item = visualItemRect(this->item(model_.Edited()));
    // The edit is slightly taller than its row: for a row at 32 with height 16 it starts at 30 and
    // is 20 high. Left and right come from the model, the vertical place from the view.
    edit_->setGeometry(r.left, item.top() - 2, r.right - r.left, item.height() + 4);
    edit_->setTextMargins(2, 0, 0, 0);
    // The focus is taken only when the edit first appears. A later Sync during the same edit must
    // not pull it away from the browse button.
    if (!edit_->isVisible()) {
      edit_->show();
      edit_->setFocus();
    }
    if (model_.buttonShown) {
      const ListRect& b = model_.buttonRect;
      // Uses the edit's position and height, so the edit has to be placed first.
      button_->setGeometry(b.left, edit_->y(), b.right - b.left, edit_->height());
      button_->show();
    } else {
      button_->hide();
    }
  } else {
    // Asked before hiding, because a hidden widget loses the focus. The list then takes it over,
    // so the keyboard goes on working in the list instead of moving to some other control.
    bool hadFocus = edit_->hasFocus() || button_->hasFocus();
    edit_->hide();
    button_->hide();
    if (hadFocus) setFocus();
  }
}

int CDirListBoxView::CtrlMsg(const CtrlMsgInfo& info) {
  // Messages from the edit and the button pass through here. The typed text is copied first, so
  // the model decides on what the user sees, and Sync then shows the outcome.
  model_.editText = S(edit_->text());
  int answer = model_.OnCtrlMsg(info);
  Sync();
  return answer;
}

void CDirListBoxView::keyPressEvent(QKeyEvent* e) {
  if (dropMarker_ >= 0 && e->key() == Qt::Key_Escape) {
    EndDrag();  // the drag is cancelled, the list stays as it was
    return;
  }
  if (e->modifiers() & Qt::AltModifier) {
    // Alt with another key than an arrow gives 0 and falls through to the normal handling.
    int key = e->key() == Qt::Key_Up ? CListBoxEx::kUp : e->key() == Qt::Key_Down ? CListBoxEx::kDown
              : e->key() == Qt::Key_Left ? CListBoxEx::kLeft : e->key() == Qt::Key_Right ? CListBoxEx::kRight : 0;
    if (key) {
      // The base class moves the current row on its own, so the model is brought up to date before
      // it acts on the selection.
      model_.selection = currentRow();
      model_.OnAltKey(key);
      Sync();
      return;
    }
  }
  // The base class goes first, so that currentRow below is already the row the key moved to.
  QListWidget::keyPressEvent(e);
  if (e->key() == Qt::Key_F2 || e->key() == Qt::Key_Delete) {
    model_.OnKeyDown(e->key() == Qt::Key_F2 ? CListBoxEx::kF2 : CListBoxEx::kDelete);
    Sync();
  } else {
    model_.selection = currentRow();
  }
}

void CDirListBoxView::mousePressEvent(QMouseEvent* e) {
  QListWidgetItem* item = itemAt(e->pos());
  // The model hears of the press before the base class moves the selection, so it can still
  // compare the clicked row with the previous one. A press on empty space is passed as -1.
  model_.OnLButtonDown(item ? row(item) : -1);
  QListWidget::mousePressEvent(e);
  model_.selection = currentRow();
  // Only a left press on an item can become a drag; mouseMoveEvent measures the distance from
  // pressAt_.
  pressed_ = e->button() == Qt::LeftButton && item != nullptr;
  pressAt_ = e->pos();
}

int CDirListBoxView::DropTargetAt(const QPoint& pos) const {
  // Above the item under the pointer; below the last item: at the end.
  for (int i = 0; i < count(); ++i) {
    // The upper half of a row means above it, the lower half below: with a top of 20 and a height
    // of 16, y = 27 gives this row and y = 28 the next. Results run from 0 to count().
    const QRect r = visualItemRect(item(i));
    if (pos.y() < r.top() + r.height() / 2) return i;
  }
  return count();
}

void CDirListBoxView::mouseMoveEvent(QMouseEvent* e) {
  // A drag moves the selected folder; it starts past the system's drag
  // distance and only when the model allows moving and no edit is open.
  if (pressed_ && dropMarker_ < 0 &&
      (e->pos() - pressAt_).manhattanLength() >= QApplication::startDragDistance() && model_.OnBeginDrag())
    dropMarker_ = DropTargetAt(e->pos());
  // During a drag the base class does not see the moves, so it cannot change the selection and
  // with it the folder being moved.
  if (dropMarker_ >= 0) {
    const int target = DropTargetAt(e->pos());
    if (target != dropMarker_) {
      dropMarker_ = target;
      viewport()->update();
    }
    return;
  }
  QListWidget::mouseMoveEvent(e);
}

void CDirListBoxView::mouseReleaseEvent(QMouseEvent* e) {
  if (dropMarker_ >= 0) {
    // The result is a gap between rows, counted while the dragged folder is still in the list, so
    // it can equal count().
    const int to = DropTargetAt(e->pos());
    // The marker is cleared before the list is rebuilt, since its position refers to the old
    // order.
    EndDrag();
    model_.selection = currentRow();
    model_.Drop(to);
    Sync();
    return;
  }
  pressed_ = false;
  QListWidget::mouseReleaseEvent(e);
}

// Ends a drag without touching the list, which is why Escape can use it to cancel and a release to
// finish before it calls Drop.
void CDirListBoxView::EndDrag() {
  pressed_ = false;
  dropMarker_ = -1;
  viewport()->update();
}

void CDirListBoxView::paintEvent(QPaintEvent* e) {
  // The rows are painted first, so the marker lies on top of them.
  QListWidget::paintEvent(e);
  if (dropMarker_ < 0) return;
  // The insert marker: a bar 4 pixels high on the top edge of the item the
  // folder would go above, from 5 pixels inside the left edge to 5 inside
  // the right, and at each end a bar 3 wide and 12 high on the same line.
  const int y = dropMarker_ < count() ? visualItemRect(item(dropMarker_)).top()
                                      : (count() > 0 ? visualItemRect(item(count() - 1)).bottom() + 1 : 0);
  const int left = 5, right = viewport()->width() - 5;
  QPainter p(viewport());
  const QColor colour = palette().color(QPalette::Text);
  p.fillRect(QRect(left, y - 2, right - left, 4), colour);
  p.fillRect(QRect(left - 3, y - 6, 3, 12), colour);
  p.fillRect(QRect(right, y - 6, 3, 12), colour);
}

void CDirListBoxView::mouseDoubleClickEvent(QMouseEvent* e) {
  QListWidget::mouseDoubleClickEvent(e);
  QListWidgetItem* item = itemAt(e->pos());
  model_.OnDoubleClick(item ? row(item) : -1);
  Sync();
}

void CDirListBoxView::resizeEvent(QResizeEvent* e) {
  QListWidget::resizeEvent(e);
  model_.SetGeometry(viewport()->width(), sizeHintForRow(0) > 0 ? sizeHintForRow(0) : 16);
}

CListBoxExHeaderView::CListBoxExHeaderView(const QString& caption, CDirListBoxView* list,
                                           QWidget* parent)
    : QWidget(parent), list_(list), caption_(caption) {
  setObjectName("2372");
  // Without tracking, moves arrive only while a button is held, and the header could not highlight
  // a button under a mere hover.
  setMouseTracking(true);
  setMinimumHeight(24);
  platform::ByteResource r = IdeHeaderStrip();
  strip_.loadFromData(r.data, static_cast<int>(r.size), "BMP");
  // The header acts on the very model the list shows, so a button press changes the list's entries
  // directly and only a Sync is needed to show them.
  model_.Attach(&list->Model());
}

void CListBoxExHeaderView::resizeEvent(QResizeEvent*) { model_.OnSize(width(), height()); }

void CListBoxExHeaderView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().color(QPalette::Button));
  p.setPen(palette().color(QPalette::WindowText));
  p.drawText(rect().adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
             QString(caption_).remove('&'));
  int y = (height() - CListBoxExHeader::kStripHeight) / 2;
  p.drawImage(width() - CListBoxExHeader::kStripWidth, y, strip_);
  // The strip image already shows the buttons; only the one under the pointer gets a frame on top.
  if (model_.Hot() != CListBoxExHeader::kNone) {
    const ListRect& b = model_.Button(model_.Hot());
    QRect r(b.left, b.top, b.right - b.left, b.bottom - b.top);
    QColor light = palette().color(QPalette::Light), dark = palette().color(QPalette::Dark);
    // A pressed button swaps the light and dark edges, which makes the raised frame look pushed
    // in.
    bool sunken = model_.Pressed();
    p.setPen(sunken ? dark : light);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(sunken ? light : dark);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
  }
}

void CListBoxExHeaderView::mouseMoveEvent(QMouseEvent* e) {
  model_.OnMouseMove(e->pos().x(), e->pos().y());
  update();
}

void CListBoxExHeaderView::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  model_.OnLButtonDown(e->pos().x(), e->pos().y());
  update();
}

void CListBoxExHeaderView::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  // The release can trigger an action on the selected entry, so the model first gets the row that
  // is current in the view.
  list_->Model().selection = list_->currentRow();
  model_.OnLButtonUp(e->pos().x(), e->pos().y());
  // The action may have changed entries or opened an edit, and the list view does not notice
  // changes to the model by itself.
  list_->Sync();
  update();
}

void CListBoxExHeaderView::leaveEvent(QEvent*) {
  // A point outside the header tells the model that the pointer is over no button, which removes
  // the highlight.
  model_.OnMouseMove(-1, -1);
  update();
}

bool CListBoxExHeaderView::event(QEvent* e) {
  if (e->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(e);
    int hit = model_.HitTest(help->pos().x(), help->pos().y());
    // Tooltip takes the hit value plus one: a hit of 0 asks for Tooltip(1). Between buttons a tip
    // still showing is hidden.
    if (hit != CListBoxExHeader::kNone)
      QToolTip::showText(help->globalPos(), CListBoxExHeader::Tooltip(hit + 1), this);
    else
      QToolTip::hideText();
    return true;
  }
  return QWidget::event(e);
}

// ---- Directories ----

COptionDirsPropPage::COptionDirsPropPage(COptions& options, DirectorySettings& settings,
                                         std::string projectFolder, std::string keilRoot,
                                         std::string stdInclude, std::string stdLib,
                                         IPrompt& prompt, IFolderChooser& chooser, QWidget* parent)
    : QWidget(parent),
      options_(options),
      settings_(settings),
      projectFolder_(std::move(projectFolder)),
      keilRoot_(std::move(keilRoot)),
      stdInclude_(std::move(stdInclude)),
      stdLib_(std::move(stdLib)),
      chooser_(chooser) {
  setObjectName("3034");
  output_ = Named(new QLabel(this), 2377);
  output_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  // A path is shown exactly as written; left to itself the label might take one with angle
  // brackets for markup.
  output_->setTextFormat(Qt::PlainText);
  auto* browse = Named(new QToolButton(this), 2385);
  browse->setText("...");
  showFor_ = Named(new QComboBox(this), 2378);
  // The entries follow the order of kShowForNames, and their index is what the model receives in
  // OnSelchangeShowFor.
  for (const char* name : CDirsPageModel::kShowForNames) showFor_->addItem(QString(name).toUpper());
  list_ = new CDirListBoxView(prompt, chooser, this);
  auto* header = new CListBoxExHeaderView("Directories:", list_, this);
  auto* setDefault = Named(new QPushButton("&Set Default", this), 2384);

  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel("Output project location:", this), 0, 0, 1, 2);
  grid->addWidget(output_, 1, 0);
  grid->addWidget(browse, 1, 1);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel("Show directories for: ", this));
  row->addWidget(showFor_, 1);
  grid->addLayout(row, 2, 0, 1, 2);
  grid->addWidget(header, 3, 0, 1, 2);
  grid->addWidget(list_, 4, 0, 1, 2);
  grid->addWidget(setDefault, 5, 1, Qt::AlignRight);

  // Sent only when the user chooses an entry, so the index set by ShowList does not call the
  // handler again.
  connect(showFor_, qOverload<int>(&QComboBox::activated), this, [this] { OnSelchangeShowFor(); });
  connect(setDefault, &QPushButton::clicked, this, [this] { OnSetDefault(); });
  connect(browse, &QToolButton::clicked, this, [this] { OnBrowseOutput(); });
}

// Copies the view's entries back to the page's model. The handlers and OnOK call it first, because
// the user edits the list widget's own model and the page's copy is out of date until then.
void COptionDirsPropPage::TakeList() {
  // An entry still being edited is ended as if the focus had gone elsewhere, so the model settles
  // it before the list is copied.
  if (list_->Model().Edited() >= 0) list_->CtrlMsg({0, CtrlMsgInfo::kFocusLost, 0, 0, 0});
  model_.list.clear();
  for (const auto& item : list_->Model().items) model_.list.push_back(item.text);
}

void COptionDirsPropPage::ShowList() {
  CDirListBox& l = list_->Model();
  l.items.clear();
  for (const std::string& s : model_.list) l.items.push_back({s, 0});
  // The old row number means nothing in the newly loaded list, so it starts without a selection.
  l.selection = -1;
  l.SetReadOnly(model_.SourceReadOnly());
  // With no directory kind chosen (shown below 0) there is no list to edit, and the widget is
  // hidden.
  list_->setVisible(model_.shown >= 0);
  list_->Sync();
  output_->setText(Q(model_.outputLocation));
  showFor_->setCurrentIndex(model_.comboSelection);
}

void COptionDirsPropPage::OnInitDialog() {
  // Without a project the default is empty. With project folder "/prj" it is "/prj/CObject",
  // unless the settings name an objects folder, which then takes its place.
  std::string defaultOutput = projectFolder_.empty() ? std::string() : projectFolder_ + "/CObject";
  if (!projectFolder_.empty() && !settings_.objectsFolder.empty()) defaultOutput = settings_.objectsFolder;
  model_.Init(settings_, projectFolder_, defaultOutput);
  ShowList();
}

void COptionDirsPropPage::OnSelchangeShowFor() {
  // Must come before the switch: the entries belong to the kind shown until now and would
  // otherwise be stored under the newly chosen one.
  TakeList();
  model_.OnSelchangeShowFor(showFor_->currentIndex());
  ShowList();
}

void COptionDirsPropPage::OnSetDefault() {
  // Pending edits are taken over first, so ShowList does not discard them when it refills the
  // widget from the model.
  TakeList();
  model_.OnSetDefault(settings_, keilRoot_, stdInclude_, stdLib_);
  ShowList();
}

void COptionDirsPropPage::OnBrowseOutput() {
  TakeList();
  model_.OnBrowseOutput(chooser_);
  ShowList();
}

bool COptionDirsPropPage::OnOK() {
  // The sheet can be accepted while an entry is still open, so the list is collected once more
  // before storing.
  TakeList();
  model_.OnOK(settings_, options_);
  return true;
}

// ---- Debug ----

CPropPageGui::CPropPageGui(CDebugOptions& options, IPrompt& prompt, QWidget* parent)
    : QWidget(parent), options_(options), prompt_(prompt) {
  setObjectName("3047");
  memoryOne_ = Named(new QCheckBox("One space", this), 2467);
  copies_ = Named(new QLineEdit(this), 2468);
  copies_->setMaxLength(20);
  copiesLabel_ = Named(new QLabel("copies", this), 2469);
  explanation_ = Named(
      new QLabel("Use the option for multiple views of memory spaces(like CODE, DATA).", this), 2472);
  static_cast<QLabel*>(explanation_)->setWordWrap(true);
  targetOne_ = Named(new QCheckBox("One space", this), 2471);
  delay_ = Named(new QLineEdit(this), 2476);
  delay_->setMaxLength(20);
  skip_ = Named(new QCheckBox("Skip startup code", this), 2043);

  auto* copiesRow = new QHBoxLayout;
  copiesRow->addWidget(copies_);
  copiesRow->addWidget(copiesLabel_);
  copiesGroup_ = Named(Group("Enter a number(1-3):", copiesRow, this), 2470);
  auto* memory = new QVBoxLayout;
  memory->addWidget(memoryOne_);
  memory->addWidget(copiesGroup_);
  memory->addWidget(explanation_);
  auto* target = new QVBoxLayout;
  target->addWidget(targetOne_);
  auto* targetText =
      new QLabel("If the option is checked all targets will be browsed in a one tabbed window.  ", this);
  targetText->setWordWrap(true);
  target->addWidget(targetText);
  auto* language = new QVBoxLayout;
  // The loop gives the three boxes the ids 2473, 2474 and 2475, in the order of the names.
  int id = 2473;
  for (const char* name : {"C", "C++", "Assembler"}) {
    auto* box = Named(new QCheckBox(name, this), id++);
    box->setEnabled(false);
    language->addWidget(box);
  }
  auto* presentation = new QHBoxLayout;
  presentation->addWidget(new QLabel("Delay time in milliseconds", this));
  presentation->addWidget(delay_);
  auto* startup = new QVBoxLayout;
  startup->addWidget(skip_);

  auto* grid = new QGridLayout(this);
  grid->addWidget(Group("Memory windows ", memory, this), 0, 0);
  grid->addWidget(Group("Target windows", target, this), 0, 1);
  grid->addWidget(Group("Source language", language, this), 1, 0, 2, 1);
  grid->addWidget(Group("Presentation", presentation, this), 1, 1);
  grid->addWidget(Group("Startup", startup, this), 2, 1);
  // Sent for a user's click only, so the setChecked calls in OnInitDialog and OnOneSpaceMemory do
  // not come back here.
  connect(memoryOne_, &QCheckBox::clicked, this, [this] { OnOneSpaceMemory(); });
}

// Brings the copies field, its label, its group and the explanation in line with the model. It has
// to run after each change of the one-space option, which decides whether a number of copies
// applies.
void CPropPageGui::EnableCopies() {
  bool on = model_.CopiesEnabled();
  for (QWidget* w : {copiesGroup_, copiesLabel_, explanation_, static_cast<QWidget*>(copies_)})
    w->setEnabled(on);
  copies_->setReadOnly(!on);
}

void CPropPageGui::OnInitDialog() {
  model_.Init(options_);
  delay_->setText(Q(model_.delay));
  memoryOne_->setChecked(model_.memoryInOneSpace);
  copies_->setText(Q(model_.memoryCopies));
  targetOne_->setChecked(model_.targetInOneSpace);
  skip_->setChecked(model_.skipStartupCode);
  EnableCopies();
}

void CPropPageGui::OnOneSpaceMemory() {
  model_.OnOneSpaceMemory();
  // The model decides the new state and the box is set to match it, so the two cannot drift apart.
  memoryOne_->setChecked(model_.memoryInOneSpace);
  EnableCopies();
  update();
}

// The one-space box for memory is not read here, because OnOneSpaceMemory already keeps the model
// current with each click.
void CPropPageGui::ReadControls() {
  model_.memoryCopies = S(copies_->text());
  model_.delay = S(delay_->text());
  model_.targetInOneSpace = targetOne_->isChecked();
  model_.skipStartupCode = skip_->isChecked();
}

bool CPropPageGui::Check() {
  ReadControls();
  return model_.Check(prompt_);
}

bool CPropPageGui::OnOK() {
  ReadControls();
  return model_.OnOK(options_, prompt_);
}

// ---- The sheet ----

COptionsPropertySheet::COptionsPropertySheet(const OptionsSheetContext& c, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle("Environment");
  setObjectName("OptionsSheet");
  tabs_ = new QTabWidget(this);
  // The pointers in the context are dereferenced here without a test, so the options, settings,
  // debug options, prompt and chooser must all be set by the caller.
  editor_ = new COptionsEditorPropertyPage(*c.options, *c.prompt, tabs_);
  format_ = new COptionsFormatPropertyPage(*c.options, tabs_);
  dirs_ = new COptionDirsPropPage(*c.options, *c.settings, c.projectFolder, c.keilRoot,
                                  c.stdInclude, c.stdLib, *c.prompt, *c.chooser, tabs_);
  debug_ = new CPropPageGui(*c.debugOptions, *c.prompt, tabs_);
  tabs_->addTab(editor_, "Editor");
  tabs_->addTab(format_, "Format");
  tabs_->addTab(dirs_, "Directories");
  tabs_->addTab(debug_, "Debug");
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs_);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &COptionsPropertySheet::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &COptionsPropertySheet::reject);
  // Connected after the tabs were added, so the change sent for the first tab is missed; the
  // InitPage(0) at the end of the constructor makes up for it.
  connect(tabs_, &QTabWidget::currentChanged, this, [this](int i) { InitPage(i); });
  resize(560, 420);
  help_ = c.help;
  contextHelp_ = c.contextHelp;
  // The title bar's context-help button, and the controls that have topics.
  setWindowFlag(Qt::WindowContextHelpButtonHint, true);
  // Runs after the pages are built, so the search finds their controls at every depth. Names that
  // are not numbers, and ids without a topic, get no filter.
  for (QWidget* w : findChildren<QWidget*>()) {
    bool numeric = false;
    const int id = w->objectName().toInt(&numeric);
    if (numeric && OptionsSheetHelpContext(id) != 0) w->installEventFilter(this);
  }
  InitPage(0);
}

bool COptionsPropertySheet::eventFilter(QObject* watched, QEvent* event) {
  const uint32_t topic = OptionsSheetHelpContext(watched->objectName().toInt());
  // In the title bar button's mode the pointer shows that these have help.
  if (topic != 0 && contextHelp_ && event->type() == QEvent::QueryWhatsThis) {
    event->accept();
    return true;
  }
  // F1 on a control with a topic is taken here and opens that topic; elsewhere it goes on to
  // keyPressEvent and the general help.
  const bool f1 = event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1;
  if (topic == 0 || !contextHelp_ ||
      !(f1 || event->type() == QEvent::WhatsThis || event->type() == QEvent::ContextMenu))
    return QDialog::eventFilter(watched, event);
  // The second argument is true for a right click, which lets the receiver tell it from F1 and the
  // title bar button. Returning true afterwards keeps the control's own context menu from opening.
  contextHelp_(topic, event->type() == QEvent::ContextMenu);
  return true;
}

void COptionsPropertySheet::InitPage(int index) {
  // Each page is filled once only. Coming back to a tab must not load the options again, as that
  // would discard what the user has entered there.
  if (index < 0 || index > 3 || inited_[index]) return;
  inited_[index] = true;
  // The numbers are tab positions, so they must match the order of the addTab calls, as must the
  // indexes used in accept.
  switch (index) {
    case 0: editor_->OnInitDialog(); break;
    case 1: format_->OnInitDialog(); break;
    case 2: dirs_->OnInitDialog(); break;
    case 3: debug_->OnInitDialog(); break;
  }
}

void COptionsPropertySheet::keyPressEvent(QKeyEvent* e) {
  // F1 that no control took: the help file, through the frame.
  if (e->key() == Qt::Key_F1 && help_) {
    help_();
    return;
  }
  QDialog::keyPressEvent(e);
}

bool COptionsPropertySheet::SelectPage(const QString& caption) {
  for (int i = 0; i < tabs_->count(); ++i)
    if (tabs_->tabText(i) == caption) {
      // Changing the tab also fills the page through currentChanged, so its controls are ready
      // when this returns. The caption must match the tab's text exactly.
      tabs_->setCurrentIndex(i);
      return true;
    }
  return false;
}

void COptionsPropertySheet::accept() {
  // Every opened page is checked before any stores: a page that refuses
  // keeps the sheet open on it, and nothing has changed.
  if (inited_[0] && !editor_->Check()) {
    tabs_->setCurrentWidget(editor_);
    return;
  }
  if (inited_[3] && !debug_->Check()) {
    tabs_->setCurrentWidget(debug_);
    return;
  }
  // Pages that were not opened are skipped, because their models were not filled and have nothing
  // of the user's to store.
  if (inited_[0]) editor_->OnOK();
  if (inited_[1]) format_->OnOK();
  if (inited_[2]) dirs_->OnOK();
  if (inited_[3]) debug_->OnOK();
  QDialog::accept();
}

}  // namespace ide
