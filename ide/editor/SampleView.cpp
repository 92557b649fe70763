// The source document's plain-text view.
#include "ide/editor/SampleView.h"

#include <QFontDatabase>

namespace ide {

CSampleView::CSampleView(CSampleDoc& document, QWidget* parent)
    : QPlainTextEdit(parent), document_(document) {
  setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  setLineWrapMode(QPlainTextEdit::NoWrap);
  document_.AddView(this);
  OnUpdate(nullptr, 0);
  struct Edit {
    uint32_t id;
    void (QPlainTextEdit::*run)();
    bool (CSampleView::*enabled)() const;
  };
  static const Edit edits[] = {
      {57643, &QPlainTextEdit::undo, &CSampleView::CanUndo},
      {57644, &QPlainTextEdit::redo, &CSampleView::CanRedo},
      {57635, &QPlainTextEdit::cut, &CSampleView::CanChange},
      {57634, &QPlainTextEdit::copy, &CSampleView::HasSelection},
      {57637, &QPlainTextEdit::paste, &CSampleView::CanPaste},
  };
  for (const Edit& e : edits) {
    commands_.On(e.id, [this, e](uint32_t) { (this->*e.run)(); });
    commands_.OnUpdate(e.id, [this, e](CCmdUI& ui) { ui.Enable((this->*e.enabled)()); });
  }
  connect(this, &QPlainTextEdit::textChanged, this, [this] {
    if (updating_) return;
    updating_ = true;
    document_.SetText(toPlainText().toStdString());
    updating_ = false;
  });
}

CSampleView::~CSampleView() { document_.RemoveView(this); }

void CSampleView::OnUpdate(IDocView*, uint32_t) {
  if (updating_) return;
  updating_ = true;
  QString text = QString::fromStdString(document_.Text());
  if (toPlainText() != text) setPlainText(text);
  setReadOnly(document_.IsReadOnly());
  updating_ = false;
}

}  // namespace ide
