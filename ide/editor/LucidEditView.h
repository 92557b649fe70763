// CLucidEditView: the editable text view. Typing, overwrite mode, Enter
// and auto-indent, Tab and Shift+Tab, Delete, Backspace, Cut, Paste, Undo
// and Redo are CEditViewCore's rules; this class passes the keys and menu
// commands to them, gives Undo and Redo their menu texts and takes text
// dropped on it through CEditDropTarget.
#pragma once

#include <memory>

#include "ide/editor/LucidTextView.h"
#include "ide/editor/core/EditViewCore.h"

namespace ide {

class CLucidEditView;

// The drop target of an edit view: Qt's drag events, each decision the
// view's.
class CEditDropTarget {
 public:
  explicit CEditDropTarget(CLucidEditView& view) : view_(view) {}
  void OnDragEnter(QDragEnterEvent* event);
  void OnDragOver(QDragMoveEvent* event);
  void OnDragLeave();
  void OnDrop(QDropEvent* event);

 private:
  // The effect for the Ctrl key: copy with it, move without.
  static Qt::DropAction EffectFor(const QDropEvent* event);
  CLucidEditView& view_;
};

class CLucidEditView : public CLucidTextView, public CEditViewCore {
  Q_OBJECT
 public:
  explicit CLucidEditView(QWidget* parent = nullptr);
  ~CLucidEditView() override;

  // The Replace dialog of the source document, run modally with the
  // settings it opens with, leaving those it closes with; empty: Replace is
  // disabled.
  std::function<void(CLucidEditView&, SReplaceSettings&)> onReplace;
  // Replace (57641): the dialog with the selection saved and followed.
  void OnEditReplace();
  void ShowDropCaret(bool shown, int x, int y) override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  friend class CEditDropTarget;
  void RegisterEditCommands();
  void TypeText(const QString& text);

  std::unique_ptr<CEditDropTarget> m_pDropTarget;
  bool m_bDropCaretShown = false;
  QRect m_dropCaret;
};

}  // namespace ide
