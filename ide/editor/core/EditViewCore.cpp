// The edit view's plain rules. Each command first asks IsEditable (Undo
// and Redo rely on the buffer, which refuses changes while read-only).
// Characters step over whole UTF-8 sequences: overwrite, Delete and
// Backspace remove one character, not one byte.
#include "ide/editor/core/EditViewCore.h"

#include <algorithm>

#include "ide/editor/core/AsciiChar.h"
#include "ide/res/ResourceAccess.h"


// A CR takes a directly following LF with it, so an existing pair is not doubled: "a\nb\r\nc"
// becomes "a\r\nb\r\nc". The extra reserve is only a guess that saves reallocations.
std::string ToBufferLineEnds(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 32);
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') {
      out += "\r\n";
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      out += "\r\n";
    } else {
      out += c;
    }
  }
  return out;
}

// Only the CR of a CR LF pair is dropped; a lone CR passes through unchanged.
std::string ToClipboardLineEnds(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

CEditViewCore::CEditViewCore() { m_bAutoIndent = true; }

void CEditViewCore::ResetView() {
  m_bAutoIndent = true;
  m_bOverwrite = false;
  CTextViewCore::ResetView();
}

uint32_t CEditViewCore::GetDropEffect() { return DROPEFFECT_COPY | DROPEFFECT_MOVE; }

// Second half of a move: the dragged range is removed only when the drop ended as a move, so a
// copy leaves the source text alone.
void CEditViewCore::OnDropSource(uint32_t effect) {
  if (!m_bDraggingText || effect != DROPEFFECT_MOVE || m_pTextBuffer == nullptr) return;
  m_pTextBuffer->DeleteText(this, m_ptDraggedTextBegin.y, m_ptDraggedTextBegin.x, m_ptDraggedTextEnd.y,
                            m_ptDraggedTextEnd.x, CE_ACTION_DRAGDROP);
}

// The selection saved by PushSelection is not the live one, so its two ends are mapped through the
// edit here. Without this, PopSelection would restore positions from before the edit.
void CEditViewCore::UpdateView(ILucidTextBufferView* source, CUpdateContext* context, uint32_t hints, int line) {
  CTextViewCore::UpdateView(source, context, hints, line);
  if (m_bSelectionPushed && context != nullptr) {
    context->RecalcPoint(m_ptSavedSelStart);
    context->RecalcPoint(m_ptSavedSelEnd);
  }
}

bool CEditViewCore::IsEditable() { return m_pTextBuffer != nullptr && !m_pTextBuffer->GetReadOnly(); }

// Positions are written as {character, line}, the reverse of the line, character order the buffer
// calls take.
void CEditViewCore::PlaceCursor(CTextPos pos) {
  m_ptAnchor = pos;
  SetSelection(pos, pos);
  SetCursorPos(pos);
  EnsureVisible(pos);
}

// The cursor goes to the end position InsertText reports, which also covers text of several lines.
// If the insert is refused, cursor and selection stay as they were.
void CEditViewCore::InsertAtCursor(const std::string& text, int action) {
  int endLine = 0, endChar = 0;
  if (!m_pTextBuffer->InsertText(this, m_ptCursorPos.y, m_ptCursorPos.x, text.c_str(), endLine, endChar, action))
    return;
  PlaceCursor({endChar, endLine});
}

// Expects the cursor to be on the new line already and copies the leading white space of the line
// above it. After Enter behind "\t\tfoo;" it inserts two tabs and puts the cursor at character 2.
// The insert carries CE_ACTION_AUTOINDENT, which fails the CE_ACTION_TYPING test, so an indent
// cannot set off another one.
void CEditViewCore::OnEditOperation(int action, std::string_view text) {
  if (!m_bAutoIndent || action != CE_ACTION_TYPING || text != "\r\n" || m_bOverwrite || m_pTextBuffer == nullptr)
    return;
  const int above = m_ptCursorPos.y - 1;
  if (above < 0) return;
  std::string_view line = Line(above);
  size_t count = 0;
  while (count < line.size() && AsciiIsSpace(line[count])) ++count;
  if (count == 0) return;
  // A copy is needed because line is only a view of the text that the insert is about to change,
  // and InsertText takes a terminated string.
  const std::string indent(line.substr(0, count));
  int endLine = 0, endChar = 0;
  if (m_pTextBuffer->InsertText(this, m_ptCursorPos.y, m_ptCursorPos.x, indent.c_str(), endLine, endChar,
                                CE_ACTION_AUTOINDENT))
    PlaceCursor({endChar, endLine});
}

// The cursor moves to the start before the text goes, because the start is still a valid position
// afterwards while the end may not be. The result tells whether there was a selection; what
// DeleteText returns is not looked at.
bool CEditViewCore::DeleteCurrentSelection() {
  if (!HasSelection() || m_pTextBuffer == nullptr) return false;
  CTextPos start, end;
  GetSelection(start, end);
  PlaceCursor(start);
  m_pTextBuffer->DeleteText(this, start.y, start.x, end.y, end.x, CE_ACTION_DELSEL);
  return true;
}

bool CEditViewCore::ReplaceSelection(const std::string& text) {
  if (!HasSelection() || m_pTextBuffer == nullptr) return false;
  DeleteCurrentSelection();
  const CTextPos start = m_ptCursorPos;
  // Preset to the start, so an empty replacement leaves an empty selection there.
  int endLine = start.y, endChar = start.x;
  if (!text.empty())
    m_pTextBuffer->InsertText(this, start.y, start.x, text.c_str(), endLine, endChar, CE_ACTION_REPLACE);
  const CTextPos end{endChar, endLine};
  m_ptAnchor = end;
  SetSelection(start, end);
  SetCursorPos(end);
  EnsureVisible(end);
  return true;
}

void CEditViewCore::OnChar(const std::string& character) {
  if (character.empty()) return;
  const unsigned char first = static_cast<unsigned char>(character[0]);
  if (first == '\r' || first == '\n') {
    // In overwrite mode Enter only steps to the next line, which needs no editable buffer and so
    // comes before that test. On the last line there is nowhere to step, and a line break is
    // inserted instead.
    if (m_bOverwrite && m_ptCursorPos.y < GetLineCount() - 1) {
      PlaceCursor({0, m_ptCursorPos.y + 1});
      return;
    }
    if (!IsEditable()) return;
    m_pTextBuffer->BeginUndoGroup(false);
    DeleteCurrentSelection();
    InsertAtCursor("\r\n", CE_ACTION_TYPING);
    m_pTextBuffer->FlushUndoGroup(this);
    return;
  }
  // The unsigned first byte lets UTF-8 lead bytes, 0x80 and above, pass this test. A tab character
  // is dropped here too; OnEditTab handles that key.
  if (first < 32 || first == 0x7F || !IsEditable()) return;
  m_pTextBuffer->BeginUndoGroup(character != " ");
  // A selection takes precedence over overwrite mode, so typing over it removes no further
  // character. At the end of a line overwrite simply inserts and leaves the line break alone.
  if (HasSelection()) {
    DeleteCurrentSelection();
  } else if (m_bOverwrite && m_ptCursorPos.x < GetLineLength(m_ptCursorPos.y)) {
    const int next = NextCharIndex(Line(m_ptCursorPos.y), m_ptCursorPos.x);
    m_pTextBuffer->DeleteText(this, m_ptCursorPos.y, m_ptCursorPos.x, m_ptCursorPos.y, next, CE_ACTION_TYPING);
  }
  InsertAtCursor(character, CE_ACTION_TYPING);
  m_pTextBuffer->FlushUndoGroup(this);
}

bool CEditViewCore::TakeBlock(int& first, int& last) {
  CTextPos start, end;
  GetSelection(start, end);
  if (start.y == end.y) return false;
  first = start.y;
  last = end.x == 0 ? end.y - 1 : end.y;
  const int lastLine = GetLineCount() - 1;
  const CTextPos selEnd = last < lastLine ? CTextPos{0, last + 1} : CTextPos{GetLineLength(lastLine), lastLine};
  m_ptAnchor = {0, first};
  SetSelection(m_ptAnchor, selEnd);
  SetCursorPos(selEnd);
  return true;
}

// Indents a block when the selection spans lines, moves the cursor in overwrite mode, and
// otherwise inserts a tab in place of any selection. The block's inserts share one undo group.
void CEditViewCore::OnEditTab() {
  if (!IsEditable()) return;
  int first = 0, last = 0;
  if (HasSelection() && m_ptSelStart.y != m_ptSelEnd.y) {
    m_pTextBuffer->BeginUndoGroup(false);
    TakeBlock(first, last);
    // The inserts move the selection's end right on the last line only
    // when it ends inside it; the block's own end stays at column 0.
    for (int line = first; line <= last; ++line) {
      int endLine = 0, endChar = 0;
      m_pTextBuffer->InsertText(this, line, 0, "\t", endLine, endChar, CE_ACTION_INDENT);
    }
    // The first insert lands exactly on the selection's start, so start and anchor are set back to
    // column 0 to keep the new tab inside the block.
    m_ptSelStart = {0, first};
    m_ptAnchor = m_ptSelStart;
    RecalcHorzScrollBar();
    m_pTextBuffer->FlushUndoGroup(this);
    return;
  }
  if (m_bOverwrite && m_ptCursorPos.x < GetLineLength(m_ptCursorPos.y)) {
    const int tab = GetTabSize();
    std::string_view line = Line(m_ptCursorPos.y);
    const int column = CharToColumn(m_ptCursorPos.y, m_ptCursorPos.x);
    // Characters left to the next tab stop: with a tab size of 4 and column 5 this is 3.
    int steps = tab - column % tab;
    int x = m_ptCursorPos.x;
    while (steps-- > 0 && x < static_cast<int>(line.size())) {
      // A tab character already reaches the next stop, so the walk ends behind it. In "ab\tcd"
      // with a tab size of 4, starting at character 1, it passes "b" and the tab and stops at
      // character 3, column 4.
      const bool wasTab = line[static_cast<size_t>(x)] == '\t';
      x = NextCharIndex(line, x);
      if (wasTab) break;
    }
    PlaceCursor({x, m_ptCursorPos.y});
    return;
  }
  m_pTextBuffer->BeginUndoGroup(false);
  DeleteCurrentSelection();
  InsertAtCursor("\t", CE_ACTION_TYPING);
  m_pTextBuffer->FlushUndoGroup(this);
}

void CEditViewCore::OnEditUntab() {
  if (!IsEditable()) return;
  const int tab = GetTabSize();
  int first = 0, last = 0;
  if (HasSelection() && m_ptSelStart.y != m_ptSelEnd.y) {
    m_pTextBuffer->BeginUndoGroup(false);
    TakeBlock(first, last);
    for (int line = first; line <= last; ++line) {
      std::string_view text = Line(line);
      // Counts one indent level: up to a full tab size of spaces, or fewer spaces and the tab
      // after them. With a tab size of 4, six spaces lose four, two spaces and a tab lose all
      // three, and a line without indent is left alone.
      int prefix = 0;
      while (prefix < tab && prefix < static_cast<int>(text.size()) && text[static_cast<size_t>(prefix)] == ' ')
        ++prefix;
      if (prefix < tab && prefix < static_cast<int>(text.size()) && text[static_cast<size_t>(prefix)] == '\t')
        ++prefix;
      if (prefix > 0) m_pTextBuffer->DeleteText(this, line, 0, line, prefix, CE_ACTION_INDENT);
    }
    RecalcHorzScrollBar();
    m_pTextBuffer->FlushUndoGroup(this);
    return;
  }
  // From here on only the cursor moves back to the previous tab stop; the text is not changed.
  if (m_ptCursorPos.x == 0) return;
  const int column = CharToColumn(m_ptCursorPos.y, m_ptCursorPos.x);
  // With a tab size of 4, column 6 goes to 4, and column 8, already on a stop, goes to 4 as well.
  int target = tab * (column / tab);
  if (target == column && target > 0) target -= tab;
  // The first character whose start column reaches the target.
  std::string_view line = Line(m_ptCursorPos.y);
  int x = 0;
  // The body adds the width of character x before x steps on, so start is again the column of
  // character x at each test.
  for (int start = 0; x < static_cast<int>(line.size()) && start < target; x = NextCharIndex(line, x))
    start = line[static_cast<size_t>(x)] == '\t' ? start + tab - start % tab : start + 1;
  PlaceCursor({x, m_ptCursorPos.y});
}

void CEditViewCore::OnEditDelete() {
  if (!IsEditable()) return;
  CTextPos start, end;
  if (HasSelection()) {
    GetSelection(start, end);
  } else {
    start = end = m_ptCursorPos;
    const int length = GetLineLength(start.y);
    if (start.x < length) {
      end.x = NextCharIndex(Line(start.y), start.x);
    } else if (start.y < GetLineCount() - 1) {
      // At the end of a line the range runs to the start of the next one, so the line break is
      // deleted and the lines join.
      end = {0, start.y + 1};
    } else {
      return;
    }
  }
  PlaceCursor(start);
  m_pTextBuffer->DeleteText(this, start.y, start.x, end.y, end.x, CE_ACTION_DELETE);
}

// A selection is handed to OnEditDelete and so carries CE_ACTION_DELETE, not CE_ACTION_BACKSPACE.
// At column 0 the line break before the cursor is removed.
void CEditViewCore::OnEditDeleteBack() {
  if (HasSelection()) {
    OnEditDelete();
    return;
  }
  if (!IsEditable()) return;
  const CTextPos end = m_ptCursorPos;
  CTextPos start = end;
  if (end.x > 0) {
    start.x = PrevCharIndex(Line(end.y), end.x);
  } else if (end.y > 0) {
    start = {GetLineLength(end.y - 1), end.y - 1};
  } else {
    return;
  }
  PlaceCursor(start);
  m_pTextBuffer->DeleteText(this, start.y, start.x, end.y, end.x, CE_ACTION_BACKSPACE);
}

void CEditViewCore::OnEditCut() {
  if (!IsEditable() || !HasSelection()) return;
  CTextPos start, end;
  GetSelection(start, end);
  std::string text;
  // The text must be fetched before the delete, while the range still holds it.
  GetText(start, end, text);
  PutToClipboard(text);
  PlaceCursor(start);
  m_pTextBuffer->DeleteText(this, start.y, start.x, end.y, end.x, CE_ACTION_CUT);
}

void CEditViewCore::OnEditPaste() {
  if (!IsEditable()) return;
  m_pTextBuffer->BeginUndoGroup(false);
  DeleteCurrentSelection();
  std::string text;
  // The selection is already gone at this point, even when the clipboard gives no text. Deletion
  // and insertion lie in the same undo group.
  if (GetFromClipboard(text) && !text.empty()) InsertAtCursor(ToBufferLineEnds(text), CE_ACTION_PASTE);
  m_pTextBuffer->FlushUndoGroup(this);
}

void CEditViewCore::OnEditUndo() {
  if (m_pTextBuffer == nullptr || !m_pTextBuffer->CanUndo()) return;
  CTextPos pos;
  if (m_pTextBuffer->Undo(pos)) PlaceCursor(pos);
}

void CEditViewCore::OnEditRedo() {
  if (m_pTextBuffer == nullptr || !m_pTextBuffer->CanRedo()) return;
  CTextPos pos;
  if (m_pTextBuffer->Redo(pos)) PlaceCursor(pos);
}

std::string CEditViewCore::GetUndoMenuText() {
  std::string description;
  if (m_pTextBuffer != nullptr && m_pTextBuffer->CanUndo() && m_pTextBuffer->GetUndoDescription(description))
    return LoadFormattedString(10016, description);
  return platform::LoadString(IdeStringTable(), 10015);
}

std::string CEditViewCore::GetRedoMenuText() {
  std::string description;
  if (m_pTextBuffer != nullptr && m_pTextBuffer->CanRedo() && m_pTextBuffer->GetRedoDescription(description))
    return LoadFormattedString(10014, description);
  return "&Redo\tCtrl+Y";
}

// Only inserts; removing the source of a move is left to OnDropSource. The dropped text ends up
// selected, with the cursor at its end.
bool CEditViewCore::DoDropText(const std::string& text, int x, int y) {
  if (!IsEditable()) return false;
  const CTextPos pos = ClientToText(x, y);
  // Text dropped into its own selection is not inserted; the cursor is placed there and the false
  // result reports that no drop took place.
  if (m_bDraggingText && IsInsideSelection(pos)) {
    PlaceCursor(pos);
    return false;
  }
  int endLine = 0, endChar = 0;
  if (!m_pTextBuffer->InsertText(this, pos.y, pos.x, ToBufferLineEnds(text).c_str(), endLine, endChar,
                                 CE_ACTION_DRAGDROP))
    return false;
  const CTextPos end{endChar, endLine};
  m_ptAnchor = pos;
  SetSelection(pos, end);
  SetCursorPos(end);
  EnsureVisible(end);
  return true;
}

void CEditViewCore::ShowDropIndicator(int x, int y) {
  // Only the first call of a drag saves the cursor; later calls just move the drop caret.
  // HideDropIndicator puts the saved cursor back.
  if (!m_bDropShown) {
    m_bCursorHidden = true;
    UpdateCaret();
    m_ptSavedCursor = m_ptCursorPos;
    m_bDropShown = true;
  }
  m_ptDrop = ClientToText(x, y);
  // A position scrolled out to the left has no visible place, so its caret is hidden.
  if (CharToColumn(m_ptDrop.y, m_ptDrop.x) < m_nOffsetChar) {
    ShowDropCaret(false, 0, 0);
  } else {
    int cx = 0, cy = 0;
    TextToClient(m_ptDrop, cx, cy);
    ShowDropCaret(true, cx, cy);
  }
}

void CEditViewCore::HideDropIndicator() {
  if (!m_bDropShown) return;
  ShowDropCaret(false, 0, 0);
  SetCursorPos(m_ptSavedCursor);
  m_bCursorHidden = false;
  UpdateCaret();
  m_bDropShown = false;
}

// Scrolls by at most one line or column per call. The top and bottom edges are tested first, so a
// point in a corner scrolls vertically only.
bool CEditViewCore::DoDragScroll(int x, int y) {
  int top = m_nTopLine, offset = m_nOffsetChar;
  if (y < 5) {
    --top;
  } else if (y >= m_nClientHeight - 5) {
    ++top;
  } else if (x < GetMarginWidth() + 5) {
    --offset;
  } else if (x >= m_nClientWidth - 5) {
    ++offset;
  } else {
    return false;
  }
  top = std::clamp(top, 0, GetLineCount() - 1);
  // The inner max keeps the upper bound from falling below 0 when all lines are empty, since
  // std::clamp needs ordered bounds.
  offset = std::clamp(offset, 0, std::max(GetMaxLineLength() - 1, 0));
  if (top == m_nTopLine && offset == m_nOffsetChar) return false;
  // The drop caret is placed in client pixels, so it is taken down before the scroll and shown
  // again at the position the same point then has.
  HideDropIndicator();
  if (top != m_nTopLine) {
    ScrollToLine(top);
    UpdateSiblingScrollPos(true);
  }
  if (offset != m_nOffsetChar) {
    ScrollToChar(offset);
    UpdateSiblingScrollPos(false);
  }
  ShowDropIndicator(x, y);
  return true;
}

// Without a selection nothing is saved, and an earlier pushed selection stays in place.
void CEditViewCore::PushSelection() {
  if (!HasSelection()) return;
  GetSelection(m_ptSavedSelStart, m_ptSavedSelEnd);
  m_bSelectionPushed = true;
}

// Works once per push. The anchor returns to the start and the cursor to the end, whichever way
// the selection was made.
void CEditViewCore::PopSelection() {
  if (!m_bSelectionPushed) return;
  m_ptAnchor = m_ptSavedSelStart;
  SetSelection(m_ptSavedSelStart, m_ptSavedSelEnd);
  SetCursorPos(m_ptSavedSelEnd);
  m_bSelectionPushed = false;
}
