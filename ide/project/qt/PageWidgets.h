// Small helpers of the settings pages: controls named by their ids, and
// showing a value without moving the cursor of the control being typed in.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <string>
#include <vector>

namespace ide::pagewidgets {

// Creates the controls of a settings page and moves values between them and a model. The creating
// functions pass each control its parent, so Qt deletes it with that parent, and the controls that
// take an id get it through one naming step. The text setters compare before they write, so a
// refresh that changes nothing leaves cursor and undo history alone. The check box functions work
// in pairs over the same table of boxes and member pointers, one for each direction.
inline QString Q(const std::string& s) { return QString::fromStdString(s); }
inline std::string S(const QString& s) { return s.toStdString(); }

template <class W>
W* Named(W* w, int id) {
  w->setObjectName(QString::number(id));
  return w;
}

inline QLineEdit* Edit(QWidget* parent, int id, int maxLength = 0) {
  auto* e = Named(new QLineEdit(parent), id);
  // A limit of 0 or less leaves Qt's own default length in place.
  if (maxLength > 0) e->setMaxLength(maxLength);
  return e;
}

inline QLineEdit* ReadOnlyEdit(QWidget* parent, int id) {
  QLineEdit* e = Edit(parent, id);
  e->setReadOnly(true);
  return e;
}

inline QCheckBox* Check(QWidget* parent, int id, const char* text) {
  return Named(new QCheckBox(text, parent), id);
}

inline QRadioButton* Radio(QWidget* parent, int id, const char* text) {
  return Named(new QRadioButton(text, parent), id);
}

inline QPushButton* Button(QWidget* parent, int id, const char* text) {
  return Named(new QPushButton(text, parent), id);
}

inline QComboBox* DropList(QWidget* parent, int id, const std::vector<std::string>& items) {
  auto* c = Named(new QComboBox(parent), id);
  for (const std::string& i : items) c->addItem(Q(i));
  return c;
}

// A multi-line edit: read-only and upper case for the control strings,
// disabled for the SDCC command lines; the text wraps.
inline QPlainTextEdit* MultiLine(QWidget* parent, int id, bool readOnly, int lines = 4) {
  auto* e = Named(new QPlainTextEdit(parent), id);
  e->setReadOnly(readOnly);
  e->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  e->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  // Tab moves on to the next control instead of typing a tab character into the text.
  e->setTabChangesFocus(true);
  // The height follows the font: with a line spacing of 15 and 4 lines it is 15 * 4 + 12 = 72
  // pixels.
  e->setFixedHeight(e->fontMetrics().lineSpacing() * lines + 12);
  return e;
}

inline QLabel* Label(QWidget* parent, const char* text, QWidget* buddy) {
  auto* l = new QLabel(text, parent);
  if (buddy) l->setBuddy(buddy);
  return l;
}

inline QGroupBox* Group(QWidget* parent, const char* title, QLayout* inside) {
  auto* g = new QGroupBox(title, parent);
  g->setLayout(inside);
  return g;
}

inline void SetText(QLineEdit* e, const std::string& text) {
  QString t = Q(text);
  if (e->text() != t) e->setText(t);
}

inline void SetText(QPlainTextEdit* e, const std::string& text) {
  QString t = Q(text);
  if (e->toPlainText() == t) return;
  int at = e->textCursor().position();
  e->setPlainText(t);
  QTextCursor c = e->textCursor();
  // setPlainText puts the cursor back at the start, so the old position is restored, cut to the
  // new length: position 10 in a new text of 6 characters becomes 6.
  c.setPosition(std::min(at, static_cast<int>(t.size())));
  e->setTextCursor(c);
}

inline void SetCombo(QComboBox* c, int index) {
  // An index outside the list shows no selection: with 3 items, 0 to 2 are kept and 3 becomes -1.
  c->setCurrentIndex(index >= 0 && index < c->count() ? index : -1);
}

// Check boxes bound to flag fields of a record or page model.
template <class Rec>
void ReadChecks(const std::vector<std::pair<QCheckBox*, int Rec::*>>& checks, Rec& r) {
  // Only 0 or 1 is stored, so a field holding 2 shows as checked and reads back as 1.
  for (const auto& [box, field] : checks) r.*field = box->isChecked() ? 1 : 0;
}
template <class Rec>
void ShowChecks(const std::vector<std::pair<QCheckBox*, int Rec::*>>& checks, const Rec& r) {
  for (const auto& [box, field] : checks) box->setChecked(r.*field != 0);
}

}  // namespace ide::pagewidgets
