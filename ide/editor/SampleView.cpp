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
