// The text view's mouse selection, focus, bookmarks, go-to-line, the status
// text and the clipboard copy.
#include <algorithm>
#include <cstdio>

#include "ide/editor/core/TextViewCore.h"

// Turns mouse input, focus changes, bookmark commands and go-to-line into the view's cursor,
// anchor and selection, and copies the selected text. A press sets the anchor and the line or word
// mode and takes the mouse capture and the timer; moves and timer ticks extend the selection from
// the anchor until the release or the loss of focus gives both back. A selection of whole lines
// ends at the start of the following line, so the last line's break belongs to it; the document's
// last line ends at its own length.
CTextPos CTextViewCore::LineStartSelectionEnd(int line) {
  const int last = GetLineCount() - 1;
  return line < last ? CTextPos{0, line + 1} : CTextPos{GetLineLength(last), last};
}

void CTextViewCore::SelectLines(int first, int last) {
  SetSelection({0, first}, LineStartSelectionEnd(last));
}

void CTextViewCore::OnLButtonDown(int x, int y, MouseKeys keys) {
  int ax = x, ay = y;
  AdjustTextPoint(ax, ay);
  const CTextPos pos = ClientToText(ax, ay);
  if (IsOverMargin(x)) {
    // Returns before the capture and the timer are taken, so no drag follows.
    if (keys.ctrl) {
      SelectAll();
      return;
    }
    m_ptCursorPos = {0, pos.y};
    if (!keys.shift) m_ptAnchor = m_ptCursorPos;
    m_bLineSelection = true;
    m_bWordSelection = false;
    UpdateCaret();
    EnsureVisible(m_ptCursorPos);
    SelectLines(std::min(pos.y, m_ptAnchor.y), std::max(pos.y, m_ptAnchor.y));
  } else {
    // A press inside the selection may begin a text drag, so the cursor and the selection stay.
    // The next OnMouseMove starts the drag; a release without a move makes it a plain click.
    if (HasSelection() && IsInsideSelection(ClientToText(x, y))) {
      m_bPreparingToDrag = true;
      return;
    }
    m_ptCursorPos = pos;
    if (!keys.shift) m_ptAnchor = m_ptCursorPos;
    m_bLineSelection = false;
    m_bWordSelection = keys.ctrl;
    CTextPos start = m_ptAnchor, end = m_ptCursorPos;
    if (m_bWordSelection) {
      // With Shift the anchor may lie behind the cursor. Sorting the two first lets both ends grow
      // outwards to whole words.
      const CTextPos earlier = std::min(m_ptAnchor, m_ptCursorPos), later = std::max(m_ptAnchor, m_ptCursorPos);
      start = WordStart(earlier);
      end = WordEnd(later);
      m_ptCursorPos = end;
    }
    UpdateCaret();
    EnsureVisible(m_ptCursorPos);
    SetSelection(start, end);
  }
  m_nIdealCharPos = CharToColumn(m_ptCursorPos.y, m_ptCursorPos.x);
  SetMouseCapture(true);
  SetSelectionTimer(true);
  // OnMouseMove and OnSelectionTimer extend a selection only while this is set. Whoever clears it
  // must also give back the capture and the timer.
  m_bDragSelection = true;
}

void CTextViewCore::OnLButtonDblClk(int x, int y) {
  if (m_bDragSelection) return;
  const CTextPos pos = ClientToText(x, y);
  // The anchor stays at the clicked character and not at the word's start; OnMouseMove works out
  // the bounds of the anchor's word from it as the drag goes on by words.
  m_ptAnchor = m_ptCursorPos = pos;
  const CTextPos start = WordStart(pos), end = WordEnd(pos);
  m_ptCursorPos = end;
  m_nIdealCharPos = CharToColumn(end.y, end.x);
  UpdateCaret();
  EnsureVisible(m_ptCursorPos);
  SetSelection(start, end);
  SetMouseCapture(true);
  SetSelectionTimer(true);
  m_bWordSelection = true;
  m_bLineSelection = false;
  m_bDragSelection = true;
}

void CTextViewCore::OnMouseMove(int x, int y) {
  if (m_bPreparingToDrag) {
    // Cleared before the drag runs, so that one press starts one drag at most.
    m_bPreparingToDrag = false;
    const std::string text = PrepareDragData();
    if (text.empty()) return;
    // Opened only once there is text to drag, so the return above leaves no group open. It spans
    // the drag and OnDropSource, so that edits to this buffer in either fall into one undo group.
    if (m_pTextBuffer != nullptr) m_pTextBuffer->BeginUndoGroup(false);
    m_bDraggingText = true;
    const uint32_t effect = DoDragText(text, GetDropEffect());
    if (effect != DROPEFFECT_NONE) OnDropSource(effect);
    m_bDraggingText = false;
    if (m_pTextBuffer != nullptr) m_pTextBuffer->FlushUndoGroup(this);
    return;
  }
  if (!m_bDragSelection) return;
  int ax = x, ay = y;
  AdjustTextPoint(ax, ay);
  const CTextPos pos = ClientToText(ax, ay);
  // Leaving the margin ends line mode for the rest of the drag, since only a press in the margin
  // sets it.
  if (m_bLineSelection) {
    if (IsOverMargin(x)) {
      SelectLines(std::min(pos.y, m_ptAnchor.y), std::max(pos.y, m_ptAnchor.y));
      m_ptCursorPos = {0, pos.y};
      UpdateCaret();
      return;
    }
    m_bLineSelection = false;  // over the text: characters from here on
  }
  if (m_bWordSelection) {
    // The anchor's word stays selected in both directions. In "one two three" with the anchor in
    // "two", a move right takes "two three" and a move left "one two", with the cursor at the
    // front.
    if (pos < m_ptAnchor) {
      m_ptCursorPos = WordStart(pos);
      SetSelection(WordEnd(m_ptAnchor), m_ptCursorPos);
    } else {
      m_ptCursorPos = WordEnd(pos);
      SetSelection(WordStart(m_ptAnchor), m_ptCursorPos);
    }
  } else {
    m_ptCursorPos = pos;
    SetSelection(m_ptAnchor, m_ptCursorPos);
  }
  UpdateCaret();
}

void CTextViewCore::OnSelectionTimer(int x, int y) {
  if (!m_bDragSelection) return;
  const int height = GetLineHeight();
  int top = m_nTopLine, offset = m_nOffsetChar;
  if (y < 0) {
    top -= y < -height ? 3 : 1;
  } else if (y >= m_nClientHeight) {
    top += y >= m_nClientHeight + height ? 3 : 1;
  }
  if (x < 0) {
    --offset;
  } else if (x >= m_nClientWidth) {
    ++offset;
  }
  top = std::clamp(top, 0, GetLineCount() - 1);
  offset = std::clamp(offset, 0, std::max(GetMaxLineLength() - 1, 0));
  bool moved = false;
  if (top != m_nTopLine) {
    ScrollToLine(top);
    UpdateSiblingScrollPos(true);
    moved = true;
  }
  if (offset != m_nOffsetChar) {
    ScrollToChar(offset);
    UpdateSiblingScrollPos(false);
    moved = true;
  }
  if (!moved) return;
  int ax = x, ay = y;
  AdjustTextPoint(ax, ay);
  // After the scroll the same pointer position lies over other text, so the cursor is worked out
  // anew although the mouse has not moved.
  m_ptCursorPos = ClientToText(ax, ay);
  SetSelection(m_ptAnchor, m_ptCursorPos);
  UpdateCaret();
}

void CTextViewCore::OnLButtonUp(int x, int y) {
  if (m_bDragSelection) {
    int ax = x, ay = y;
    AdjustTextPoint(ax, ay);
    const CTextPos pos = ClientToText(ax, ay);
    // Handled here and not by OnMouseMove, which would drop line mode if the button is released
    // over the text.
    if (m_bLineSelection) {
      SelectLines(std::min(pos.y, m_ptAnchor.y), std::max(pos.y, m_ptAnchor.y));
      m_ptCursorPos = {0, pos.y};
    } else {
      // Takes in the final pointer position. It must run before m_bDragSelection is cleared, or
      // OnMouseMove would return at once.
      OnMouseMove(x, y);
    }
    EnsureVisible(m_ptCursorPos);
    UpdateCaret();
    SetMouseCapture(false);
    SetSelectionTimer(false);
    m_bDragSelection = false;
    return;
  }
  // Pressed inside the selection and released without a move: the cursor goes to the point and the
  // selection collapses there.
  if (m_bPreparingToDrag) {
    m_bPreparingToDrag = false;
    int ax = x, ay = y;
    AdjustTextPoint(ax, ay);
    m_ptCursorPos = ClientToText(ax, ay);
    m_ptAnchor = m_ptCursorPos;
    SetSelection(m_ptCursorPos, m_ptCursorPos);
    UpdateCaret();
  }
}

void CTextViewCore::OnRButtonDown(int x, int y) {
  int ax = x, ay = y;
  AdjustTextPoint(ax, ay);
  const CTextPos pos = ClientToText(ax, ay);
  // A press inside the selection leaves it and the cursor as they are.
  if (!IsInsideSelection(pos)) {
    m_ptCursorPos = m_ptAnchor = pos;
    SetSelection(pos, pos);
    EnsureVisible(pos);
    UpdateCaret();
  }
}

void CTextViewCore::OnSetFocus() {
  m_bFocused = true;
  // The selection may run backwards, as after a drag to the left, so min and max put its lines in
  // order.
  if (HasSelection()) InvalidateLines(std::min(m_ptSelStart.y, m_ptSelEnd.y), std::max(m_ptSelStart.y, m_ptSelEnd.y));
  UpdateCaret();
}

void CTextViewCore::OnKillFocus() {
  m_bFocused = false;
  UpdateCaret();
  if (HasSelection()) InvalidateLines(std::min(m_ptSelStart.y, m_ptSelEnd.y), std::max(m_ptSelStart.y, m_ptSelEnd.y));
  // The button's release may go elsewhere once the focus is lost, so the drag is ended here just
  // as OnLButtonUp ends it.
  if (m_bDragSelection) {
    SetMouseCapture(false);
    SetSelectionTimer(false);
    m_bDragSelection = false;
  }
}

// ---- Bookmarks ----

void CTextViewCore::GoToLineStart(int line) {
  // The line is not checked here; the bookmark commands turn away a negative result before they
  // call.
  m_ptCursorPos = m_ptAnchor = {0, line};
  SetSelection(m_ptCursorPos, m_ptCursorPos);
  m_nIdealCharPos = 0;
  EnsureVisible(m_ptCursorPos);
  UpdateCaret();
}

void CTextViewCore::ScrollLineToThirdRow(int line) {
  if (line < 0 || line >= GetLineCount()) return;
  // A line just above the first row is off the screen too: it scrolls.
  if (line >= m_nTopLine && line + 1 < m_nTopLine + GetScreenLines()) return;
  const int top = std::clamp(line - 2, 0, GetLineCount() - 1);
  if (top == m_nTopLine) return;
  ScrollToLine(top);
  UpdateSiblingScrollPos(true);
}

void CTextViewCore::ShowExecutionLine(int line) {
  if (line < 0 || line >= GetLineCount()) return;
  m_ptCursorPos = m_ptAnchor = {0, line};
  SetSelection(m_ptCursorPos, m_ptCursorPos);
  m_nIdealCharPos = 0;
  // Comes before EnsureVisible: once that had brought the line onto the screen,
  // ScrollLineToThirdRow could find it visible and leave it at the edge.
  ScrollLineToThirdRow(line);
  EnsureVisible(m_ptCursorPos);
  UpdateCaret();
}

void CTextViewCore::OnToggleBookmark() {
  if (m_pTextBuffer == nullptr) return;
  const int line = m_ptCursorPos.y;
  const bool set = (GetLineFlags(line) & LF_BOOKMARK) == 0;
  m_pTextBuffer->SetLineFlag(line, LF_BOOKMARK, set, false);
  // Asked of the buffer again, since other bookmarks may remain after this one is removed.
  m_bBookmarkExist = m_pTextBuffer->FindNextBookmarkLine(0) >= 0;
}

void CTextViewCore::OnNextBookmark() {
  if (m_pTextBuffer == nullptr) return;
  const int line = m_pTextBuffer->FindNextBookmarkLine(m_ptCursorPos.y);
  if (line < 0) return;
  GoToLineStart(line);
}

void CTextViewCore::OnPrevBookmark() {
  if (m_pTextBuffer == nullptr) return;
  const int line = m_pTextBuffer->FindPrevBookmarkLine(m_ptCursorPos.y);
  if (line < 0) return;
  GoToLineStart(line);
}

void CTextViewCore::OnClearAllBookmarks() {
  if (m_pTextBuffer == nullptr) return;
  for (int line = m_pTextBuffer->FindNextBookmarkLine(0); line >= 0;) {
    m_pTextBuffer->SetLineFlag(line, LF_BOOKMARK, false, false);
    const int next = m_pTextBuffer->FindNextBookmarkLine(line);
    if (next <= line) break;  // the search wraps round to the first
    line = next;
  }
  m_bBookmarkExist = false;
}

void CTextViewCore::OnToggleBookmark(int n) {
  if (m_pTextBuffer == nullptr || n < 0 || n > 9) return;
  // The numbered bookmarks use ten bits in a row from LF_BOOKMARK_FIRST; the range check above
  // keeps the shift within them.
  const uint32_t flag = LF_BOOKMARK_FIRST << n;
  const int line = m_ptCursorPos.y;
  m_pTextBuffer->SetLineFlag(line, flag, (GetLineFlags(line) & flag) == 0, true);
}

void CTextViewCore::OnGoBookmark(int n) {
  if (m_pTextBuffer == nullptr || n < 0 || n > 9) return;
  const int line = m_pTextBuffer->GetLineWithFlag(LF_BOOKMARK_FIRST << n);
  if (line < 0) return;
  GoToLineStart(line);
}

bool CTextViewCore::GoToLine(int number, bool mark) {
  // Numbers count from 1, lines from 0. A number out of range changes nothing and returns false.
  if (number < 1 || number > GetLineCount()) return false;
  const CTextPos pos{0, number - 1};
  // The selection goes with the cursor: an edit must not act on a
  // selection left behind elsewhere.
  m_ptAnchor = pos;
  SetSelection(pos, pos);
  SetCursorPos(pos);
  EnsureVisible(pos);
  TakeFocus();
  if (mark && m_pTextBuffer != nullptr) m_pTextBuffer->SetLineFlag(number - 1, LF_MARKED, true, true);
  return true;
}

std::string CTextViewCore::GetStatusText() const {
  char text[64];
  // Both values count from 1. Col is the character index and not the display column, so a tab
  // counts as one.
  std::snprintf(text, sizeof text, "Ln %d, Col %d", m_ptCursorPos.y + 1, m_ptCursorPos.x + 1);
  return text;
}

void CTextViewCore::Copy() {
  if (!HasSelection()) return;
  CTextPos start, end;
  GetSelection(start, end);
  std::string text;
  GetText(start, end, text);
  PutToClipboard(text);
}
