// CEditViewCore: the editable text view's plain rules: typing with
// overwrite mode, Enter with automatic indentation, Tab and Shift+Tab as
// cursor moves or block indent and unindent, Delete, Backspace, Cut,
// Paste, Undo and Redo with their menu texts, the Replace dialog's
// selection operations, and dropping text. Every change goes through the
// buffer with its action code. The Qt edit view (CLucidEditView) derives
// from it and from the Qt text view, which share the CTextViewCore base.
#pragma once

#include <string>

#include "ide/editor/core/TextViewCore.h"

// Turns every LF and lone CR of incoming text into CR LF.
std::string ToBufferLineEnds(const std::string& text);
// Turns every CR LF of outgoing text into LF.
std::string ToClipboardLineEnds(const std::string& text);

class CEditViewCore : public virtual CTextViewCore {
 public:
  CEditViewCore();

  // The edit view's slots.
  void ResetView() override;
  uint32_t GetDropEffect() override;
  void OnDropSource(uint32_t effect) override;
  void UpdateView(ILucidTextBufferView* source, CUpdateContext* context, uint32_t hints, int line) override;
  void OnEditOperation(int action, std::string_view text) override;
  virtual bool IsEditable();

  // Typing: one character as UTF-8 ("\r" is Enter); other control
  // characters are ignored.
  void OnChar(const std::string& character);
  void OnEditTab();
  void OnEditUntab();
  void OnEditDelete();
  void OnEditDeleteBack();
  void OnEditCut();
  void OnEditPaste();
  void OnEditUndo();
  void OnEditRedo();
  void OnEditSwitchOvrMode() { m_bOverwrite = !m_bOverwrite; }
  bool DeleteCurrentSelection();
  bool ReplaceSelection(const std::string& text);
  // The Edit menu's Undo and Redo texts now.
  std::string GetUndoMenuText();
  std::string GetRedoMenuText();

  // Drops (client pixels). DoDropText: false when the drop fails.
  bool DoDropText(const std::string& text, int x, int y);
  void ShowDropIndicator(int x, int y);
  void HideDropIndicator();
  // Scrolls when the point is near an edge; true when it did.
  bool DoDragScroll(int x, int y);
  // The drop caret of the window layer (grey, 2 pixels wide).
  virtual void ShowDropCaret(bool shown, int x, int y) {
    (void)shown;
    (void)x;
    (void)y;
  }

  // The Replace dialog's saved selection, followed through edits.
  void PushSelection();
  void PopSelection();

  bool m_bOverwrite = false;
  bool m_bDropShown = false;
  CTextPos m_ptSavedCursor;
  CTextPos m_ptDrop;
  bool m_bSelectionPushed = false;
  CTextPos m_ptSavedSelStart, m_ptSavedSelEnd;
  bool m_bAutoIndent = true;

 protected:
  // Anchor, empty selection and cursor at the position, made visible.
  void PlaceCursor(CTextPos pos);
  // The lines of a multi-line selection as a block, the selection widened
  // to whole lines; false when the selection is on one line.
  bool TakeBlock(int& first, int& last);
  void InsertAtCursor(const std::string& text, int action);
};
