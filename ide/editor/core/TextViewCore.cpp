// The text view's plain rules: buffer binding, metrics, caches, the
// update notifications, cursor and selection, scrolling state and the
// moves. The find engine and the brace commands are in TextViewFind.cpp,
// the mouse and bookmarks in TextViewMouse.cpp.
#include "ide/editor/core/TextViewCore.h"

#include <algorithm>
#include <cstdio>

#include "ide/editor/core/AsciiChar.h"

namespace {

// One switch for all views. GetMarginWidth reads it on each call, so pixel positions follow a
// change at once.
bool g_selectionMargin = true;
// Shared by all views: ResetView on one of them, and so attaching it to a buffer, clears the last
// search for the others too.
SLastSearch g_lastSearch;

// The C locale's rules whatever the process locale: bytes from 0x80 are
// neither blanks nor word characters.
bool IsSpace(char c) { return AsciiIsSpace(c); }
bool IsWordByte(char c) { return AsciiIsWordChar(c); }

}  // namespace

CTextViewCore::CTextViewCore() = default;

CTextViewCore::~CTextViewCore() {
  // AddView gave the buffer this pointer, so it has to be taken back before the object goes.
  if (m_pTextBuffer != nullptr) m_pTextBuffer->RemoveView(this);
}

// ---- Virtual operations ----

void CTextViewCore::ResetView() {
  m_nTopLine = 0;
  m_nOffsetChar = 0;
  // -1 marks a value as unknown; the matching getters measure or compute it on the next call.
  m_nLineHeight = m_nCharWidth = -1;
  m_nMaxLineLength = -1;
  m_nScreenLines = m_nScreenChars = -1;
  m_nIdealCharPos = -1;
  // Cached lengths, marks and columns depend on the tab size, so ForgetCaches has to follow in
  // this reset.
  m_nTabSize = m_pOptionsTabSize != nullptr ? *m_pOptionsTabSize : 4;
  m_ptAnchor = {};
  ForgetCaches();
  m_ptCursorPos = m_ptSelStart = m_ptSelEnd = m_ptDrawSelStart = m_ptDrawSelEnd = {};
  m_bBookmarkExist = false;
  if (m_pTextBuffer != nullptr) m_bBookmarkExist = m_pTextBuffer->FindNextBookmarkLine(0) >= 0;
  m_bDragSelection = m_bWordSelection = m_bLineSelection = false;
  m_bPreparingToDrag = false;
  m_nWheelRest = 0;
  UpdateCaret();
  ResetLastSearch();
  m_bShowInactiveSelection = false;
  m_bPrintHeader = false;
  m_bPrintFooter = true;
}

std::string CTextViewCore::GetPrintHeaderText(int) { return {}; }

std::string CTextViewCore::GetPrintFooterText(int page) {
  char text[64];
  // Two ints take at most 11 characters each, so the text needs no more than 29 bytes with its
  // terminator and fits.
  std::snprintf(text, sizeof text, "Page %d/%d", page, m_nPrintPages);
  return text;
}

// Null stands for no buffer or a line outside it. Line turns it into an empty view, so the column
// walks need no check of their own.
const char* CTextViewCore::GetLineChars(int line) {
  if (m_pTextBuffer == nullptr || line < 0 || line >= m_pTextBuffer->GetLineCount()) return nullptr;
  return m_pTextBuffer->GetLineChars(line);
}

void CTextViewCore::UpdateSiblingScrollPos(bool) {}

void CTextViewCore::OnUpdateSibling(CTextViewCore* source, bool vertical) {
  if (source == nullptr || source == this) return;
  if (vertical) {
    // The other view's position is clamped to this view's own lines. The siblings are not notified
    // from here, so two views following each other don't send the scroll back and forth.
    ScrollToLine(std::clamp(source->m_nTopLine, 0, std::max(GetLineCount() - 1, 0)), false);
  } else {
    ScrollToChar(std::max(source->m_nOffsetChar, 0), false);
  }
  UpdateCaret();
}

int CTextViewCore::GetLineCount() {
  // At least 1 even without a buffer, so that `count - 1` is a valid upper bound for the clamps in
  // ClampPos, ClientToText and the scroll methods.
  return m_pTextBuffer != nullptr && m_pTextBuffer->GetLineCount() > 0 ? m_pTextBuffer->GetLineCount() : 1;
}

int CTextViewCore::GetLineLength(int line) {
  if (m_pTextBuffer == nullptr || line < 0 || line >= m_pTextBuffer->GetLineCount()) return 0;
  return m_pTextBuffer->GetLineLength(line);
}

// Borrows the characters and copies nothing, so the view must not be kept across an edit of the
// buffer.
std::string_view CTextViewCore::Line(int line) {
  const char* chars = GetLineChars(line);
  if (chars == nullptr) return {};
  return {chars, static_cast<size_t>(std::max(GetLineLength(line), 0))};
}

int CTextViewCore::ComputeDisplayLength(int line) {
  if (const CColumnMarks* marks = ColumnMarksOf(line)) return marks->DisplayLength();
  return GetDisplayLength(Line(line), GetTabSize());
}

// Holds the marks of one line at a time: asking for another long line rebuilds them and changes
// what an earlier returned pointer shows. Null means the line is short enough for a plain walk.
const CColumnMarks* CTextViewCore::ColumnMarksOf(int line) {
  const std::string_view text = Line(line);
  if (text.size() < static_cast<size_t>(kMarkedLineLength)) return nullptr;
  SColumnCache& c = m_columnMarks;
  const int tab = GetTabSize();
  // An edit that rewrites bytes in place could leave the line, pointer, length and tab all equal,
  // so this test alone is not enough; UpdateView also sets the cached line to -1.
  if (c.line != line || c.chars != text.data() || c.length != text.size() || c.tab != tab) {
    c.marks.Build(text, tab);
    c.line = line;
    c.chars = text.data();
    c.length = text.size();
    c.tab = tab;
  }
  return &c.marks;
}

int CTextViewCore::GetLineDisplayLength(int line) {
  const int count = GetLineCount();
  if (line < 0 || line >= count) return 0;
  // An array of another size belongs to other lines, so it starts again with -1, meaning not
  // measured. Lengths are then filled in one by one as they are asked for.
  if (static_cast<int>(m_aActualLineLength.size()) != count) {
    m_aActualLineLength.assign(static_cast<size_t>(count), -1);
    ForgetLongestLine();  // the counts were of the lines before
  }
  int& entry = m_aActualLineLength[static_cast<size_t>(line)];
  if (entry < 0) entry = ComputeDisplayLength(line);
  return entry;
}

uint32_t CTextViewCore::GetLineFlags(int line) {
  if (m_pTextBuffer == nullptr || line < 0 || line >= m_pTextBuffer->GetLineCount()) return 0;
  return m_pTextBuffer->GetLineFlags(line);
}

void CTextViewCore::GetText(CTextPos start, CTextPos end, std::string& text) {
  text.clear();
  if (m_pTextBuffer == nullptr || m_pTextBuffer->GetLineCount() == 0) return;
  m_pTextBuffer->GetText(start.y, start.x, end.y, end.x, text, "\r\n");
}

bool CTextViewCore::IsClipboardTextAvailable() { return false; }
bool CTextViewCore::PutToClipboard(const std::string&) { return false; }
bool CTextViewCore::GetFromClipboard(std::string&) { return false; }

std::string CTextViewCore::PrepareDragData() {
  if (!HasSelection()) return {};
  CTextPos start, end;
  GetSelection(start, end);
  std::string text;
  GetText(start, end, text);
  // The dragged range is kept apart from the selection so that UpdateView can move it along with
  // edits made during the drag.
  m_ptDraggedTextBegin = start;
  m_ptDraggedTextEnd = end;
  return text;
}

uint32_t CTextViewCore::GetDropEffect() { return DROPEFFECT_COPY; }
void CTextViewCore::OnDropSource(uint32_t) {}

uint32_t CTextViewCore::GetColor(int index) {
  switch (index) {
    case 0: case 1: case 3: case 4:
      return 0;
    case 2: case 5: case 6: case 7: case 8: case 9: case 11:
      return 0xFFFFFFFF;
    default:
      return static_cast<uint32_t>(index);
  }
}

void CTextViewCore::GetLineColors(int line, uint32_t& background, uint32_t& text, bool& fillRow) {
  const uint32_t flags = GetLineFlags(line);
  fillRow = true;
  text = 0xFFFFFF;
  // The order of the tests is the priority: a line with both the execution and the breakpoint flag
  // gets the execution colour. A line with none of the three gets kNoColor twice and no row fill.
  if (flags & LF_EXECUTION) {
    background = 0x008000;
  } else if (flags & LF_BREAKPOINT) {
    background = 0x0000FF;
  } else if (flags & LF_DARK_YELLOW) {
    background = 0x008080;
  } else {
    background = text = kNoColor;
    fillRow = false;
  }
}

bool CTextViewCore::GetItalic(int) { return false; }
bool CTextViewCore::GetBold(int) { return false; }

uint32_t CTextViewCore::ParseLine(uint32_t, int, TEXTBLOCK*, int&) { return 0; }

CLucidTextBuffer* CTextViewCore::LocateTextBuffer() { return nullptr; }

// Called with the buffer already changed, so GetLineCount gives the new count. The caches are
// brought in line first, then the lines are invalidated and the stored positions moved; the scroll
// bars come last because they read the corrected caches and top line.
void CTextViewCore::UpdateView(ILucidTextBufferView*, CUpdateContext* context, uint32_t hints, int line) {
  m_columnMarks.line = -1;
  if (hints & UPDATE_FONT) {
    // Forgotten before the hook runs, so metrics asked for inside OnFontHint are measured anew.
    ForgetMetrics();
    OnFontHint();
  }
  if (hints & UPDATE_RESET) {
    // A reset drops the caches, cursor and selection altogether, so there is nothing left to
    // adjust and the method ends here.
    ResetView();
    RecalcVertScrollBar();
    RecalcHorzScrollBar();
    InvalidateAll();
    return;
  }
  const int count = GetLineCount();
  if (line < 0) line = 0;
  bool rangeKnown = false;
  if (context != nullptr && !(hints & UPDATE_FLAGSONLY)) {
    // The changed lines: [line, changedEnd] now, [line, oldEnd] before.
    int newEnd = line, oldEnd = line;
    if (auto* insert = dynamic_cast<CInsertContext*>(context)) {
      newEnd = insert->m_ptEnd.y;
      rangeKnown = true;
    } else if (auto* remove = dynamic_cast<CDeleteContext*>(context)) {
      oldEnd = remove->m_ptEnd.y;
      rangeKnown = true;
    }
    if (rangeKnown) {
      const int oldCount = count - (newEnd - line) + (oldEnd - line);
      // A cookie depends on the lines above it, so those before the changed line stay known.
      // Entries from there on may now belong to other lines, but GetParseCookie parses them again
      // before it reads them, so resizing at the end is enough.
      m_nCookiesKnown = std::min(m_nCookiesKnown, line);
      if (!m_aParseCookies.empty()) m_aParseCookies.resize(static_cast<size_t>(count), 0xFFFFFFFF);
      // Entries can be shifted only if the array matched the text before the edit; otherwise it is
      // dropped and the lengths are measured again on demand.
      if (static_cast<int>(m_aActualLineLength.size()) == oldCount && line <= oldEnd && oldEnd < oldCount) {
        // The old entries of the changed lines leave the counts; the array
        // grows or shrinks by the difference only, so an edit inside a line
        // moves no entries.
        const bool counted = m_nMaxLineLength >= 0;
        for (int i = line; i <= oldEnd; ++i) {
          int& entry = m_aActualLineLength[static_cast<size_t>(i)];
          if (counted) CountLineLength(entry, -1);
          entry = -1;
        }
        const int oldLines = oldEnd - line + 1, newLines = newEnd - line + 1;
        // In the examples above, the insert adds two unmeasured entries after entry 5, and the
        // delete keeps entry 5 and erases 6 and 7. The array then has `count` entries again.
        if (newLines > oldLines)
          m_aActualLineLength.insert(m_aActualLineLength.begin() + oldEnd + 1, static_cast<size_t>(newLines - oldLines), -1);
        else if (newLines < oldLines)
          m_aActualLineLength.erase(m_aActualLineLength.begin() + line + newLines, m_aActualLineLength.begin() + oldEnd + 1);
        if (counted) {
          // Must come after the resize: with a wrong size GetLineDisplayLength would restart the
          // array and empty the counts being updated here.
          for (int i = line; i <= newEnd; ++i) CountLineLength(GetLineDisplayLength(i), 1);
          m_nMaxLineLength = m_lineLengthCounts.empty() ? 0 : m_lineLengthCounts.rbegin()->first;
        }
      } else {
        m_aActualLineLength.clear();
        ForgetLongestLine();
      }
    }
  }
  // Reached without a context, with one of another type, or for a change of flags only.
  if (!rangeKnown) {
    if (hints & UPDATE_SINGLELINE) {
      m_nCookiesKnown = std::min(m_nCookiesKnown, line);
      if (line < static_cast<int>(m_aActualLineLength.size())) {
        int& entry = m_aActualLineLength[static_cast<size_t>(line)];
        // With the longest line known, the old length must leave the counts before the new one
        // enters. A change of flags alone keeps the length, so nothing is measured.
        if (m_nMaxLineLength >= 0 && !(hints & UPDATE_FLAGSONLY)) {
          CountLineLength(entry, -1);
          entry = -1;
          CountLineLength(GetLineDisplayLength(line), 1);
          m_nMaxLineLength = m_lineLengthCounts.empty() ? 0 : m_lineLengthCounts.rbegin()->first;
        } else if (m_nMaxLineLength < 0) {
          entry = -1;
        }
      }
    } else {
      // Without a range, any line from this one down may have changed. Their cookies and lengths
      // are given up, and with them the longest line.
      m_nCookiesKnown = std::min(m_nCookiesKnown, line);
      if (!m_aParseCookies.empty()) m_aParseCookies.resize(static_cast<size_t>(count), 0xFFFFFFFF);
      if (static_cast<int>(m_aActualLineLength.size()) != count) {
        m_aActualLineLength.clear();
      } else {
        std::fill(m_aActualLineLength.begin() + std::min(line, count), m_aActualLineLength.end(), -1);
      }
      ForgetLongestLine();
    }
  }
  // A single-line update limits the repaint to its line only if the vertical range stays the same;
  // otherwise lines below may have moved and the last line is passed as -1.
  InvalidateLines(line, (hints & UPDATE_SINGLELINE) && !(hints & UPDATE_VERTRANGE) ? line : -1);
  if (context != nullptr) {
    context->RecalcPoint(m_ptCursorPos);
    context->RecalcPoint(m_ptSelStart);
    context->RecalcPoint(m_ptSelEnd);
    context->RecalcPoint(m_ptAnchor);
    if (m_bDraggingText) {
      context->RecalcPoint(m_ptDraggedTextBegin);
      context->RecalcPoint(m_ptDraggedTextEnd);
    }
    // The top line goes through the same adjustment as the cursor, as a point at its column 0, so
    // the scroll position follows edits made above it.
    CTextPos top{0, m_nTopLine};
    context->RecalcPoint(top);
    m_nTopLine = top.y;
    m_ptCursorPos = ClampPos(m_ptCursorPos);
    UpdateCaret();
  }
  if (hints & UPDATE_VERTRANGE) RecalcVertScrollBar();
  if (hints & UPDATE_HORZRANGE) RecalcHorzScrollBar();
}

void CTextViewCore::OnEditOperation(int, std::string_view) {}

// ---- Buffer ----

void CTextViewCore::AttachToBuffer(CLucidTextBuffer* buffer) {
  // The old buffer is left before the new one is taken, so the view is never registered with both.
  // A null argument asks LocateTextBuffer, whose version here gives null and leaves the view
  // unbound.
  if (m_pTextBuffer != nullptr) m_pTextBuffer->RemoveView(this);
  if (buffer == nullptr) buffer = LocateTextBuffer();
  m_pTextBuffer = buffer;
  if (m_pTextBuffer != nullptr) m_pTextBuffer->AddView(this);
  // After the new pointer is set, because ResetView looks for bookmarks in the bound buffer.
  ResetView();
  RecalcVertScrollBar();
  RecalcHorzScrollBar();
}

void CTextViewCore::DetachFromBuffer() {
  if (m_pTextBuffer != nullptr) {
    m_pTextBuffer->RemoveView(this);
    // Cleared before ResetView, which would otherwise read the bookmarks of the buffer just left.
    m_pTextBuffer = nullptr;
    ResetView();
  }
}

// ---- Metrics ----

void CTextViewCore::ForgetMetrics() {
  m_nLineHeight = m_nCharWidth = -1;
  m_nScreenLines = m_nScreenChars = -1;
}

int CTextViewCore::GetLineHeight() {
  if (m_nLineHeight < 0) {
    // One call measures both sizes. They are raised to at least 1 because ClientToText and the
    // screen size methods divide by them.
    MeasureFont(m_nLineHeight, m_nCharWidth);
    m_nLineHeight = std::max(m_nLineHeight, 1);
    m_nCharWidth = std::max(m_nCharWidth, 1);
  }
  return m_nLineHeight;
}

int CTextViewCore::GetCharWidth() {
  // Works because height and width are always forgotten together: with the height still known,
  // GetLineHeight would measure nothing and the width would stay -1.
  if (m_nCharWidth < 0) GetLineHeight();
  return m_nCharWidth;
}

int CTextViewCore::GetMarginWidth() const { return g_selectionMargin ? 20 : 1; }
bool CTextViewCore::GetSelectionMarginOn() { return g_selectionMargin; }

// True only when the switch really changed. No view is touched here: a screen width in characters
// already computed with the old margin stays until SetClientSize, ForgetMetrics or ResetView drops
// it.
bool CTextViewCore::SetSelectionMarginSwitch(bool on) {
  if (g_selectionMargin == on) return false;
  g_selectionMargin = on;
  return true;
}

int CTextViewCore::GetScreenLines() {
  // Only whole lines count: a height of 100 with lines of 16 gives 6, and a window lower than one
  // line gives 0.
  if (m_nScreenLines < 0) m_nScreenLines = std::max(m_nClientHeight / GetLineHeight(), 0);
  return m_nScreenLines;
}

int CTextViewCore::GetScreenChars() {
  // The margin comes off first: width 400, margin 20 and characters of 8 give 380 / 8 = 47. A
  // window narrower than its margin gives 0.
  if (m_nScreenChars < 0) m_nScreenChars = std::max((m_nClientWidth - GetMarginWidth()) / GetCharWidth(), 0);
  return m_nScreenChars;
}

void CTextViewCore::SetClientSize(int width, int height) {
  m_nClientWidth = std::max(width, 0);
  m_nClientHeight = std::max(height, 0);
  m_nScreenLines = m_nScreenChars = -1;
}

int CTextViewCore::GetMaxLineLength() {
  if (m_nMaxLineLength < 0) {
    m_lineLengthCounts.clear();
    const int count = GetLineCount();
    // GetLineDisplayLength may restart its array and clear the counts, but that happens on the
    // first line, before anything has been counted. Afterwards UpdateView can keep the counts
    // current without walking all lines.
    for (int i = 0; i < count; ++i) CountLineLength(GetLineDisplayLength(i), 1);
    m_nMaxLineLength = m_lineLengthCounts.empty() ? 0 : m_lineLengthCounts.rbegin()->first;
  }
  return m_nMaxLineLength;
}

void CTextViewCore::ForgetLongestLine() {
  m_nMaxLineLength = -1;
  m_lineLengthCounts.clear();
}

// Keeps how many lines have each length. A length whose count falls to 0 is erased, so the last
// key is the longest one in use: with lines of 80, 80 and 120, taking out the 120 makes 80 the
// maximum. Negative lengths are unmeasured entries and were never counted.
void CTextViewCore::CountLineLength(int length, int delta) {
  if (length < 0) return;
  auto it = m_lineLengthCounts.try_emplace(length, 0).first;
  it->second += delta;
  if (it->second <= 0) m_lineLengthCounts.erase(it);
}

int CTextViewCore::CharToColumn(int line, int index) {
  if (const CColumnMarks* marks = ColumnMarksOf(line)) return marks->CharToColumn(Line(line), index);
  // The leading :: is needed, as the plain name would find this member and not the free function.
  return ::CharToColumn(Line(line), index, GetTabSize());
}

int CTextViewCore::ColumnToChar(int line, int column) {
  if (const CColumnMarks* marks = ColumnMarksOf(line)) return marks->ColumnToChar(Line(line), column);
  return ::ColumnToChar(Line(line), column, GetTabSize());
}

int CTextViewCore::ColumnToCharAt(int line, int column) {
  if (const CColumnMarks* marks = ColumnMarksOf(line)) return marks->ColumnToCharAt(Line(line), column);
  return ::ColumnToCharAt(Line(line), column, GetTabSize());
}

std::string CTextViewCore::DisplayTextOf(int line, int offset, int count) {
  // Getting the column here lets a long line use its marks; DisplayText would otherwise walk from
  // the line's start.
  const int column = offset <= 0 ? 0 : CharToColumn(line, offset);
  return DisplayText(Line(line), offset, count, GetTabSize(), column);
}

CTextPos CTextViewCore::ClientToText(int x, int y) {
  const int count = GetLineCount();
  int line = y / GetLineHeight();
  // Integer division rounds towards zero, so a point just above the text would fall on the top
  // line. With height 16, y = -5 gives 0 and is corrected to -1, while y = -16 already gives -1.
  if (y < 0 && y % GetLineHeight() != 0) --line;
  line = std::clamp(line + m_nTopLine, 0, count - 1);
  const int column = std::max((x - GetMarginWidth()) / GetCharWidth() + m_nOffsetChar, 0);
  return {ColumnToCharAt(line, column), line};
}

void CTextViewCore::TextToClient(CTextPos pos, int& x, int& y) {
  // The left edge of the character, which may lie outside the window when scrolled: column 10 with
  // offset 4, width 8 and margin 20 gives 8 * 6 + 20 = 68.
  x = GetCharWidth() * (CharToColumn(pos.y, pos.x) - m_nOffsetChar) + GetMarginWidth();
  y = GetLineHeight() * (pos.y - m_nTopLine);
}

// Half a character to the right makes ClientToText choose the nearest gap between characters: with
// width 8, a point 5 pixels into column 3 becomes 24 + 5 + 4 = 33 and falls in column 4.
void CTextViewCore::AdjustTextPoint(int& x, int&) { x += GetCharWidth() / 2; }

std::string CTextViewCore::ExpandTabs(int line, int offset, int count) {
  return ::ExpandTabs(Line(line), offset, count, GetTabSize());
}

uint32_t CTextViewCore::GetParseCookie(int line) {
  if (line < 0) return 0;
  const int count = GetLineCount();
  if (static_cast<int>(m_aParseCookies.size()) != count) m_aParseCookies.resize(static_cast<size_t>(count), 0xFFFFFFFF);
  if (line >= count) line = count - 1;
  // After the text got shorter, the known run must not reach past the last line.
  m_nCookiesKnown = std::min(m_nCookiesKnown, count);
  while (m_nCookiesKnown <= line) {
    const int l = m_nCookiesKnown;
    int items = 0;
    const uint32_t before = l == 0 ? 0 : m_aParseCookies[static_cast<size_t>(l - 1)];
    m_aParseCookies[static_cast<size_t>(l)] = ParseLine(before, l, nullptr, items);
    ++m_nCookiesKnown;
  }
  return m_aParseCookies[static_cast<size_t>(line)];
}

// Saves a second parse when the caller has already parsed the line. The cookie must come from the
// known cookie of the line before, since later lines build on it.
void CTextViewCore::StoreParseCookie(int line, uint32_t cookie) {
  // Kept only where it extends the known run (the line before is known).
  if (line < 0 || line != m_nCookiesKnown) return;
  const int count = GetLineCount();
  if (static_cast<int>(m_aParseCookies.size()) != count) m_aParseCookies.resize(static_cast<size_t>(count), 0xFFFFFFFF);
  if (line >= count) return;
  m_aParseCookies[static_cast<size_t>(line)] = cookie;
  ++m_nCookiesKnown;
}

void CTextViewCore::ForgetCaches() {
  m_columnMarks.line = -1;
  m_aParseCookies.clear();
  m_nCookiesKnown = 0;
  m_aActualLineLength.clear();
  ForgetLongestLine();
}

// ---- Cursor and selection ----

CTextPos CTextViewCore::ClampPos(CTextPos pos) {
  // The line is clamped first because the limit of x is the length of the line finally chosen.
  pos.y = std::clamp(pos.y, 0, GetLineCount() - 1);
  pos.x = std::clamp(pos.x, 0, GetLineLength(pos.y));
  return pos;
}

void CTextViewCore::SetCursorPos(CTextPos pos) {
  m_ptCursorPos = ClampPos(pos);
  // Sets the column that MoveUp and MoveDown aim for. The anchor and selection stay as they are
  // and the view does not scroll; the moves do that through Finish.
  m_nIdealCharPos = CharToColumn(m_ptCursorPos.y, m_ptCursorPos.x);
  UpdateCaret();
}

void CTextViewCore::SetSelection(CTextPos start, CTextPos end) {
  if (start == m_ptSelStart) {
    if (!(end == m_ptSelEnd)) InvalidateLines(std::min(end.y, m_ptSelEnd.y), std::max(end.y, m_ptSelEnd.y));
  } else {
    InvalidateLines(std::min(start.y, end.y), std::max(start.y, end.y));
    InvalidateLines(std::min(m_ptSelStart.y, m_ptSelEnd.y), std::max(m_ptSelStart.y, m_ptSelEnd.y));
  }
  m_ptSelStart = start;
  m_ptSelEnd = end;
}

// The ordered copy goes to the draw pair, so the original start and end keep their direction when
// the cursor lies before the anchor.
void CTextViewCore::OrderSelection() {
  if (m_ptSelEnd < m_ptSelStart) {
    m_ptDrawSelStart = m_ptSelEnd;
    m_ptDrawSelEnd = m_ptSelStart;
  } else {
    m_ptDrawSelStart = m_ptSelStart;
    m_ptDrawSelEnd = m_ptSelEnd;
  }
}

void CTextViewCore::GetSelection(CTextPos& start, CTextPos& end) {
  OrderSelection();
  start = m_ptDrawSelStart;
  end = m_ptDrawSelEnd;
}

bool CTextViewCore::IsInsideSelection(CTextPos pos) {
  OrderSelection();
  // The end is exclusive, so an empty selection contains no position, not even its own.
  const CTextPos s = m_ptDrawSelStart, e = m_ptDrawSelEnd;
  if (pos.y > s.y && pos.y < e.y) return true;
  if (s.y < e.y) {
    if (pos.y == s.y) return pos.x >= s.x;
    if (pos.y == e.y) return pos.x < e.x;
    return false;
  }
  return pos.y == s.y && pos.x >= s.x && pos.x < e.x;
}

bool CTextViewCore::IsWordChar(int line, int index) {
  std::string_view text = Line(line);
  return index >= 0 && index < static_cast<int>(text.size()) && IsWordByte(text[static_cast<size_t>(index)]);
}

// Only ASCII bytes are word characters, so going byte by byte cannot stop inside a UTF-8 sequence.
// A position with no word character before it comes back unchanged.
CTextPos CTextViewCore::WordStart(CTextPos pos) {
  while (pos.x > 0 && IsWordChar(pos.y, pos.x - 1)) --pos.x;
  return pos;
}

CTextPos CTextViewCore::WordEnd(CTextPos pos) {
  const int length = GetLineLength(pos.y);
  while (pos.x < length && IsWordChar(pos.y, pos.x)) ++pos.x;
  return pos;
}

void CTextViewCore::InvalidateLines(int, int) {}

void CTextViewCore::RecalcVertScrollBar(bool positionOnly) {
  if (positionOnly) return;
  // When the whole text fits, a scrolled view would show empty rows for nothing, so it goes back
  // to the first line. Position-only calls, as made by ScrollToLine, change nothing here.
  if (GetScreenLines() >= GetLineCount() && m_nTopLine > 0) {
    m_nTopLine = 0;
    InvalidateAll();
    UpdateCaret();
  }
}

void CTextViewCore::RecalcHorzScrollBar(bool positionOnly) {
  if (positionOnly) return;
  if (GetScreenChars() >= GetMaxLineLength() && m_nOffsetChar > 0) {
    m_nOffsetChar = 0;
    InvalidateAll();
    UpdateCaret();
  }
}

void CTextViewCore::EnsureVisible(CTextPos pos) {
  const int screenLines = GetScreenLines();
  int top = m_nTopLine;
  if (pos.y >= top + screenLines) top = pos.y - screenLines + 1;
  if (pos.y < top) top = pos.y;
  top = std::clamp(top, 0, GetLineCount() - 1);
  if (top != m_nTopLine) {
    ScrollToLine(top);
    UpdateSiblingScrollPos(true);
  }
  const int column = CharToColumn(pos.y, pos.x);
  const int screenChars = GetScreenChars();
  int offset = m_nOffsetChar;
  // A cursor may stand right at the edge: offset 0 with 80 characters still shows column 80, while
  // column 90 moves the offset to 10.
  if (offset + screenChars < column) offset = column - screenChars;
  if (column < offset) offset = column;
  // The longest line bounds the offset; a line longer than the cached
  // longest (not yet seen) still gets its column shown.
  offset = std::max(std::min(offset, std::max(GetMaxLineLength(), column) - 1), 0);
  if (offset != m_nOffsetChar) {
    ScrollToChar(offset);
    UpdateCaret();
    UpdateSiblingScrollPos(false);
  }
}

// Takes the line unchecked, so callers clamp it. Siblings are not told either: callers that want
// them to follow call UpdateSiblingScrollPos afterwards.
void CTextViewCore::ScrollToLine(int top, bool trackScrollBar) {
  if (top == m_nTopLine) return;
  const int old = m_nTopLine;
  m_nTopLine = top;
  ScrollWindowContents(0, old - top);
  if (trackScrollBar) RecalcVertScrollBar(true);
}

void CTextViewCore::ScrollToChar(int offset, bool trackScrollBar) {
  if (offset == m_nOffsetChar) return;
  const int old = m_nOffsetChar;
  m_nOffsetChar = offset;
  ScrollWindowContents(old - offset, 0);
  if (trackScrollBar) RecalcHorzScrollBar(true);
}

// ---- Moves ----

void CTextViewCore::Finish(bool select, bool keepIdeal) {
  if (!keepIdeal) m_nIdealCharPos = CharToColumn(m_ptCursorPos.y, m_ptCursorPos.x);
  EnsureVisible(m_ptCursorPos);
  UpdateCaret();
  // Without selecting, the anchor joins the cursor and the call below makes the selection empty.
  // When selecting, the anchor stays and the selection runs from it to the cursor.
  if (!select) m_ptAnchor = m_ptCursorPos;
  SetSelection(m_ptAnchor, m_ptCursorPos);
}

void CTextViewCore::MoveLeft(bool select) {
  // A plain move with a selection only drops it and goes to its start, without a further step.
  if (HasSelection() && !select) {
    CTextPos start, end;
    GetSelection(start, end);
    m_ptCursorPos = start;
  } else if (m_ptCursorPos.x == 0) {
    if (m_ptCursorPos.y > 0) m_ptCursorPos = {GetLineLength(m_ptCursorPos.y - 1), m_ptCursorPos.y - 1};
  } else {
    m_ptCursorPos.x = PrevCharIndex(Line(m_ptCursorPos.y), m_ptCursorPos.x);
  }
  Finish(select, false);
}

void CTextViewCore::MoveRight(bool select) {
  if (HasSelection() && !select) {
    CTextPos start, end;
    GetSelection(start, end);
    m_ptCursorPos = end;
  } else if (m_ptCursorPos.x >= GetLineLength(m_ptCursorPos.y)) {
    if (m_ptCursorPos.y < GetLineCount() - 1) m_ptCursorPos = {0, m_ptCursorPos.y + 1};
  } else {
    m_ptCursorPos.x = NextCharIndex(Line(m_ptCursorPos.y), m_ptCursorPos.x);
  }
  Finish(select, false);
}

void CTextViewCore::MoveWordLeft(bool select) {
  if (HasSelection() && !select) {
    MoveLeft(select);
    return;
  }
  CTextPos pos = m_ptCursorPos;
  if (pos.x == 0) {
    // At the very start nothing is updated, not even the ideal column.
    if (pos.y == 0) return;
    pos = {GetLineLength(pos.y - 1), pos.y - 1};
  }
  // Skips blanks, then one run of word characters or of other signs: in "foo  bar+=" the cursor
  // goes from 10 to 8, 5 and 0. From column 0 it goes on at the end of the line above.
  std::string_view text = Line(pos.y);
  auto at = [&](int i) { return text[static_cast<size_t>(i)]; };
  while (pos.x > 0 && IsSpace(at(pos.x - 1))) --pos.x;
  if (pos.x > 0 && IsWordByte(at(pos.x - 1))) {
    pos = WordStart(pos);
  } else {
    while (pos.x > 0 && !IsWordByte(at(pos.x - 1)) && !IsSpace(at(pos.x - 1))) --pos.x;
  }
  m_ptCursorPos = pos;
  Finish(select, false);
}

void CTextViewCore::MoveWordRight(bool select) {
  if (HasSelection() && !select) {
    MoveRight(select);
    return;
  }
  CTextPos pos = m_ptCursorPos;
  if (pos.x >= GetLineLength(pos.y)) {
    if (pos.y >= GetLineCount() - 1) return;
    pos = {0, pos.y + 1};
  }
  const int length = GetLineLength(pos.y);
  // An empty line has no character to look at, and at(0) would read past it. The cursor is put on
  // the line and MoveRight takes it to the next one, if there is one.
  if (length == 0) {
    m_ptCursorPos = pos;
    MoveRight(select);
    return;
  }
  std::string_view text = Line(pos.y);
  auto at = [&](int i) { return text[static_cast<size_t>(i)]; };
  // The mirror of MoveWordLeft, but the blanks come last, so the cursor lands on the next word's
  // start: "foo  bar+=" gives 0, 5, 8 and 10.
  if (IsWordByte(at(pos.x))) {
    pos = WordEnd(pos);
  } else {
    while (pos.x < length && !IsWordByte(at(pos.x)) && !IsSpace(at(pos.x))) ++pos.x;
  }
  while (pos.x < length && IsSpace(at(pos.x))) ++pos.x;
  m_ptCursorPos = pos;
  Finish(select, false);
}

void CTextViewCore::MoveUp(bool select) {
  if (HasSelection() && !select) {
    CTextPos start, end;
    GetSelection(start, end);
    m_ptCursorPos = start;
  }
  if (m_ptCursorPos.y > 0) {
    // The wanted column is measured only when unknown, and Finish keeps it. So from column 40
    // through a line of 10 characters the cursor stands at 10, and on a longer line beyond it
    // returns to 40.
    if (m_nIdealCharPos < 0) m_nIdealCharPos = CharToColumn(m_ptCursorPos.y, m_ptCursorPos.x);
    --m_ptCursorPos.y;
    m_ptCursorPos.x = std::min(ColumnToChar(m_ptCursorPos.y, m_nIdealCharPos), GetLineLength(m_ptCursorPos.y));
  }
  Finish(select, true);
}

void CTextViewCore::MoveDown(bool select) {
  if (HasSelection() && !select) {
    CTextPos start, end;
    GetSelection(start, end);
    // Downward the move starts from the selection's end, where MoveUp starts from its beginning.
    m_ptCursorPos = end;
  }
  if (m_ptCursorPos.y < GetLineCount() - 1) {
    if (m_nIdealCharPos < 0) m_nIdealCharPos = CharToColumn(m_ptCursorPos.y, m_ptCursorPos.x);
    ++m_ptCursorPos.y;
    m_ptCursorPos.x = std::min(ColumnToChar(m_ptCursorPos.y, m_nIdealCharPos), GetLineLength(m_ptCursorPos.y));
  }
  Finish(select, true);
}

void CTextViewCore::MovePgUp(bool select) {
  const int screen = GetScreenLines();
  // Pages overlap by one line: top 50 with 20 screen lines goes to 31. The cursor moves by the
  // same 19 lines, and by at least one in a very low window.
  const int top = std::max(m_nTopLine - screen + 1, 0);
  if (top != m_nTopLine) {
    ScrollToLine(top);
    UpdateSiblingScrollPos(true);
  }
  m_ptCursorPos.y = std::max(m_ptCursorPos.y - std::max(screen - 1, 1), 0);
  m_ptCursorPos.x = std::min(m_ptCursorPos.x, GetLineLength(m_ptCursorPos.y));
  Finish(select, false);
}

void CTextViewCore::MovePgDn(bool select) {
  const int screen = GetScreenLines();
  const int last = GetLineCount() - 1;
  // The top may go as far as the last line, so the final page can be mostly empty.
  const int top = std::min(m_nTopLine + screen - 1, last);
  if (top != m_nTopLine && top >= 0) {
    ScrollToLine(top);
    UpdateSiblingScrollPos(true);
  }
  m_ptCursorPos.y = std::min(m_ptCursorPos.y + std::max(screen - 1, 1), last);
  m_ptCursorPos.x = std::min(m_ptCursorPos.x, GetLineLength(m_ptCursorPos.y));
  Finish(select, false);
}

void CTextViewCore::MoveHome(bool select) {
  std::string_view text = Line(m_ptCursorPos.y);
  int first = 0;
  while (first < static_cast<int>(text.size()) && IsSpace(text[static_cast<size_t>(first)])) ++first;
  // Pressed again on the first non-blank character, the move goes to column 0: in "    x" the
  // cursor goes from 5 to 4, then 0, then 4. A line of blanks goes straight to 0.
  if (first == static_cast<int>(text.size()) || m_ptCursorPos.x == first) first = 0;
  m_ptCursorPos.x = first;
  Finish(select, false);
}

void CTextViewCore::MoveEnd(bool select) {
  m_ptCursorPos.x = GetLineLength(m_ptCursorPos.y);
  Finish(select, false);
}

void CTextViewCore::MoveCtrlHome(bool select) {
  m_ptCursorPos = {0, 0};
  Finish(select, false);
}

void CTextViewCore::MoveCtrlEnd(bool select) {
  const int last = GetLineCount() - 1;
  m_ptCursorPos = {GetLineLength(last), last};
  Finish(select, false);
}

void CTextViewCore::ScrollUp() {
  if (m_nTopLine > 0) {
    ScrollToLine(m_nTopLine - 1);
    UpdateSiblingScrollPos(true);
  }
}

void CTextViewCore::ScrollDown() {
  // Goes on until the last line is at the top, further than LineDown in OnVScroll. The cursor
  // stays where it is.
  if (m_nTopLine < GetLineCount() - 1) {
    ScrollToLine(m_nTopLine + 1);
    UpdateSiblingScrollPos(true);
  }
}

void CTextViewCore::SelectAll() {
  const int last = GetLineCount() - 1;
  m_ptCursorPos = {GetLineLength(last), last};
  // The anchor is set too, so a later selecting move extends from the text's start. Finish is not
  // used, which leaves the scroll position alone.
  m_ptAnchor = {0, 0};
  SetSelection({0, 0}, m_ptCursorPos);
  UpdateCaret();
}

void CTextViewCore::OnVScroll(ScrollAction action, int thumb) {
  const int count = GetLineCount();
  const int screen = GetScreenLines();
  if (count < screen) return;
  int top = m_nTopLine;
  switch (action) {
    case ScrollAction::LineUp: --top; break;
    case ScrollAction::LineDown:
      // Stops once the last line is on the screen: 100 lines with 30 on the screen scroll up to
      // top 70.
      if (count - m_nTopLine > screen) ++top;
      break;
    case ScrollAction::PageUp: top -= std::max(screen - 1, 1); break;
    case ScrollAction::PageDown: top += std::max(screen - 1, 1); break;
    case ScrollAction::Top: top = 0; break;
    // One line further than needed: 100 lines with 30 on the screen give top 71, which leaves one
    // empty row below the text.
    case ScrollAction::Bottom: top = count - screen + 1; break;
    case ScrollAction::Thumb: top = thumb; break;
  }
  top = std::clamp(top, 0, count - 1);
  if (top != m_nTopLine) {
    ScrollToLine(top);
    UpdateSiblingScrollPos(true);
  }
}

void CTextViewCore::OnHScroll(ScrollAction action, int thumb) {
  const int longest = GetMaxLineLength();
  const int screen = GetScreenChars();
  int offset = m_nOffsetChar;
  switch (action) {
    // The actions are shared with the vertical bar, so the line actions here mean one column to
    // the left or right.
    case ScrollAction::LineUp: --offset; break;
    case ScrollAction::LineDown: ++offset; break;
    case ScrollAction::PageUp: offset -= std::max(screen - 1, 1); break;
    case ScrollAction::PageDown: offset += std::max(screen - 1, 1); break;
    case ScrollAction::Top: offset = 0; break;
    case ScrollAction::Bottom: offset = longest - screen + 1; break;
    case ScrollAction::Thumb: offset = thumb; break;
  }
  // The inner maximum keeps the upper bound at 0 or more when the longest line is empty, as clamp
  // needs bounds in order.
  offset = std::clamp(offset, 0, std::max(longest - 1, 0));
  if (offset != m_nOffsetChar) {
    ScrollToChar(offset);
    UpdateCaret();
    UpdateSiblingScrollPos(false);
  }
}

void CTextViewCore::OnMouseWheel(int delta) {
  // Small turns add up across calls: two deltas of 60 scroll one line, and a delta of 300 scrolls
  // two lines and keeps 60 for later.
  m_nWheelRest += delta;
  while (m_nWheelRest >= 120) {
    m_nWheelRest -= 120;
    OnVScroll(ScrollAction::LineUp);
  }
  while (m_nWheelRest <= -120) {
    // The rest keeps its sign, so -150 scrolls one line down and leaves -30, which a turn the
    // other way first has to use up.
    m_nWheelRest += 120;
    OnVScroll(ScrollAction::LineDown);
  }
}

// ---- Last search ----

SLastSearch& CTextViewCore::LastSearch() { return g_lastSearch; }
// Assigns in place, so references handed out by LastSearch stay valid and see the cleared values.
void CTextViewCore::ResetLastSearch() { g_lastSearch = SLastSearch(); }
