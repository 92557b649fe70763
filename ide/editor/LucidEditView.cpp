// The edit view's window: keys and typed text, the edit commands with
// their enabling and texts, the indicators, and drops.
#include "ide/editor/LucidEditView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>

#include "ide/res/ResourceAccess.h"

namespace ide {

// Turns keys, typed text, menu commands and drops into calls on the editing core, and draws the
// drop caret over the painted text. A key is looked up as a command first and typed as text
// otherwise; commands run through the commands_ table, where an update handler says whether one is
// enabled. Typed and committed text meet in TypeText, which feeds the core one character at a
// time. Drag events go to the CEditDropTarget the view owns, which asks the view back whether and
// where text may land.
CLucidEditView::CLucidEditView(QWidget* parent) : CLucidTextView(parent) {
  m_pDropTarget = std::make_unique<CEditDropTarget>(*this);
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
  RegisterEditCommands();
}

// Detached here although the base destructor does it too: while this body runs the object is still
// a CLucidEditView, so a virtual call made on the way reaches this class's overrides.
CLucidEditView::~CLucidEditView() { DetachFromBuffer(); }

void CLucidEditView::RegisterEditCommands() {
  auto editable = [this](CCmdUI& ui) { ui.Enable(IsEditable()); };
  commands_.On(57637, [this](uint32_t) { OnEditPaste(); });
  commands_.OnUpdate(57637, [this](CCmdUI& ui) { ui.Enable(IsEditable() && IsClipboardTextAvailable()); });
  commands_.On(57635, [this](uint32_t) { OnEditCut(); });
  commands_.OnUpdate(57635, [this](CCmdUI& ui) { ui.Enable(IsEditable() && HasSelection()); });
  commands_.On(32816, [this](uint32_t) { OnEditDelete(); });
  commands_.OnUpdate(32816, editable);
  commands_.On(32817, [this](uint32_t) { OnEditDeleteBack(); });
  commands_.OnUpdate(32817, editable);
  commands_.On(32867, [this](uint32_t) { OnEditTab(); });
  commands_.OnUpdate(32867, editable);
  commands_.On(32881, [this](uint32_t) { OnEditUntab(); });
  commands_.OnUpdate(32881, editable);
  commands_.On(32866, [this](uint32_t) { OnEditSwitchOvrMode(); });
  commands_.OnUpdate(32866, [this](CCmdUI& ui) {
    ui.Enable();
    ui.SetCheck(m_bOverwrite);
  });
  commands_.On(57641, [this](uint32_t) { OnEditReplace(); });
  commands_.OnUpdate(57641, [this](CCmdUI& ui) { ui.Enable(IsEditable() && static_cast<bool>(onReplace)); });
  commands_.On(57643, [this](uint32_t) { OnEditUndo(); });
  commands_.OnUpdate(57643, [this](CCmdUI& ui) {
    ui.Enable(GetBuffer() != nullptr && GetBuffer()->CanUndo());
    ui.SetText(GetUndoMenuText());
  });
  commands_.On(57644, [this](uint32_t) { OnEditRedo(); });
  commands_.OnUpdate(57644, [this](CCmdUI& ui) {
    ui.Enable(GetBuffer() != nullptr && GetBuffer()->CanRedo());
    ui.SetText(GetRedoMenuText());
  });
  // The indicators show their string while enabled, nothing otherwise.
  auto indicator = [](CCmdUI& ui, bool on) {
    ui.Enable(on);
    ui.SetText(on ? platform::LoadString(IdeStringTable(), ui.id) : std::string());
  };
  commands_.OnUpdate(59140, [this, indicator](CCmdUI& ui) { indicator(ui, m_bOverwrite); });
  commands_.OnUpdate(148, [this, indicator](CCmdUI& ui) {
    indicator(ui, GetBuffer() != nullptr && GetBuffer()->GetReadOnly());
  });
}

void CLucidEditView::OnEditReplace() {
  if (!IsEditable() || !onReplace) return;
  SReplaceSettings settings = LoadReplaceSettings(Profile());
  if (HasSelection()) {
    // The block's bounds are read from the saved selection, so PushSelection has to come before
    // them.
    PushSelection();
    settings.current = settings.blockStart = m_ptSavedSelStart;
    settings.blockEnd = m_ptSavedSelEnd;
    settings.selectionScope = settings.selectionEnabled = true;
  } else {
    settings.current = GetCursorPos();
  }
  m_bShowInactiveSelection = true;
  // The callback has to return only after the dialog has closed: the selection is restored and the
  // settings are stored right behind it.
  onReplace(*this, settings);
  m_bShowInactiveSelection = false;
  PopSelection();
  InvalidateAll();
  StoreReplaceSettings(settings, Profile());
}

void CLucidEditView::TypeText(const QString& text) {
  // A character is ignored while a mouse button is held down.
  if (QApplication::mouseButtons() & (Qt::LeftButton | Qt::RightButton)) return;
  for (int i = 0; i < text.size(); ++i) {
    // A surrogate pair is one character of two QChars and goes to OnChar as one UTF-8 string. For
    // U+1F600, size is 2, four bytes are passed, and i skips the second half.
    const int size = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    const QByteArray bytes = text.mid(i, size).toUtf8();
    OnChar(std::string(bytes.constData(), static_cast<size_t>(bytes.size())));
    i += size - 1;
  }
}

void CLucidEditView::keyPressEvent(QKeyEvent* event) {
  const uint32_t id = CommandForKey(event->key(), event->modifiers());
  if (id != 0 && commands_.Dispatch(id, CmdMsg::Query, nullptr)) {
    // The key counts as used even if RunCommand finds the command disabled. Tab in a view that is
    // not editable therefore ends here and is not typed as text further down.
    RunCommand(id);
    event->accept();
    return;
  }
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    TypeText(QStringLiteral("\r"));
    event->accept();
    return;
  }
  const QString text = event->text();
  // Control characters below 32, such as the 27 of Escape, are not typed but left to the base
  // class.
  if (!text.isEmpty() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && text.at(0) >= QChar(32)) {
    TypeText(text);
    event->accept();
    return;
  }
  CLucidTextView::keyPressEvent(event);
}

void CLucidEditView::inputMethodEvent(QInputMethodEvent* event) {
  if (!event->commitString().isEmpty()) TypeText(event->commitString());
  event->accept();
}

void CLucidEditView::paintEvent(QPaintEvent* event) {
  // The base has ended its own painter on the viewport when it returns; a second one may begin
  // only then.
  CLucidTextView::paintEvent(event);
  if (m_bDropCaretShown) {
    QPainter painter(viewport());
    painter.fillRect(m_dropCaret, QColor(128, 128, 128));
  }
}

void CLucidEditView::ShowDropCaret(bool shown, int x, int y) {
  // The old place is invalidated before m_dropCaret is overwritten, or the old bar would stay on
  // the screen.
  if (m_bDropCaretShown) viewport()->update(m_dropCaret);
  m_bDropCaretShown = shown;
  m_dropCaret = QRect(x, y, 2, GetLineHeight());
  if (shown) viewport()->update(m_dropCaret);
}

void CLucidEditView::dragEnterEvent(QDragEnterEvent* event) { m_pDropTarget->OnDragEnter(event); }
void CLucidEditView::dragMoveEvent(QDragMoveEvent* event) { m_pDropTarget->OnDragOver(event); }
void CLucidEditView::dragLeaveEvent(QDragLeaveEvent*) { m_pDropTarget->OnDragLeave(); }
void CLucidEditView::dropEvent(QDropEvent* event) { m_pDropTarget->OnDrop(event); }

// ---- Drop target ----

Qt::DropAction CEditDropTarget::EffectFor(const QDropEvent* event) {
  return (event->modifiers() & Qt::ControlModifier) ? Qt::CopyAction : Qt::MoveAction;
}

void CEditDropTarget::OnDragEnter(QDragEnterEvent* event) {
  if (!event->mimeData()->hasText()) {
    view_.HideDropIndicator();
    event->ignore();
    return;
  }
  const QPoint at = event->position().toPoint();
  view_.ShowDropIndicator(at.x(), at.y());
  event->setDropAction(EffectFor(event));
  event->accept();
}

void CEditDropTarget::OnDragOver(QDragMoveEvent* event) {
  if (!event->mimeData()->hasText() || !view_.IsEditable()) {
    view_.HideDropIndicator();
    event->ignore();
    return;
  }
  const QPoint at = event->position().toPoint();
  // When the view scrolls for the drag, the indicator is not placed for this event.
  if (!view_.DoDragScroll(at.x(), at.y())) view_.ShowDropIndicator(at.x(), at.y());
  event->setDropAction(EffectFor(event));
  event->accept();
}

void CEditDropTarget::OnDragLeave() { view_.HideDropIndicator(); }

void CEditDropTarget::OnDrop(QDropEvent* event) {
  // A drop ends the drag without a leave event, so the indicator is hidden here, ahead of the
  // refusals below.
  view_.HideDropIndicator();
  const QMimeData* data = event->mimeData();
  if (!view_.IsEditable() || !data->hasText()) {
    event->ignore();
    return;
  }
  const QByteArray bytes = data->text().toUtf8();
  // The limit counts UTF-8 bytes, not characters, and is the one pasting uses.
  if (static_cast<size_t>(bytes.size()) > CLucidTextView::kMaxClipboardText) {
    event->ignore();
    return;
  }
  const QPoint at = event->position().toPoint();
  if (view_.DoDropText(std::string(bytes.constData(), static_cast<size_t>(bytes.size())), at.x(), at.y())) {
    // The action is what the source gets back from its drag, so it is set once the text has been
    // taken.
    event->setDropAction(EffectFor(event));
    event->accept();
  } else {
    event->ignore();
  }
}

}  // namespace ide
