// The Qt view of a source document until the editor's own view is built: a
// plain-text edit that hands each change to the document.
#pragma once

#include <QPlainTextEdit>

#include "ide/editor/SampleDoc.h"

namespace ide {

class CSampleView : public QPlainTextEdit, public IDocView, public CCommandTarget {
  Q_OBJECT
 public:
  // The view handles the edit commands: Undo, Redo, Cut, Copy, Paste.
  CSampleView(CSampleDoc& document, QWidget* parent = nullptr);
  ~CSampleView() override;
  CSampleDoc& GetDocument() { return document_; }
  void OnUpdate(IDocView* sender, uint32_t hint) override;

 private:
  bool CanUndo() const { return document()->isUndoAvailable(); }
  bool CanRedo() const { return document()->isRedoAvailable(); }
  bool HasSelection() const { return textCursor().hasSelection(); }
  bool CanChange() const { return HasSelection() && !isReadOnly(); }
  bool CanPaste() const { return !isReadOnly() && canPaste(); }

  CSampleDoc& document_;
  bool updating_ = false;
};

}  // namespace ide
