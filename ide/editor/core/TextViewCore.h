// CTextViewCore: every rule of the editor's text view that needs no
// window: the text accessors over an attached CLucidTextBuffer, the tab
// and client mappings, the per-line caches (parse cookies, display lengths,
// the longest line), cursor and selection, the keyboard and mouse moves,
// scrolling state, bookmarks, the find engine, the brace commands and the
// update notifications. The Qt view (CLucidTextView) derives from it and
// supplies the window through the platform hooks below; tests derive a
// recording view instead.
//
// Positions are (character, line) pairs as in the buffer (CTextPos).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "ide/editor/core/ColorIndexes.h"
#include "ide/editor/core/TextBuffer.h"
#include "ide/editor/core/TextLayout.h"

namespace ide {
class IPrompt;
}

// Search flags.
constexpr uint32_t FIND_MATCH_CASE = 0x0001;
constexpr uint32_t FIND_WHOLE_WORD = 0x0002;
constexpr uint32_t FIND_DIRECTION_UP = 0x0010;
constexpr uint32_t FIND_CHARSET = 0x0020;
constexpr uint32_t FIND_REGEXP = 0x0200;
constexpr uint32_t FIND_ALL_DOCUMENTS = 0x0400;

// Drop effects.
constexpr uint32_t DROPEFFECT_NONE = 0;
constexpr uint32_t DROPEFFECT_COPY = 1;
constexpr uint32_t DROPEFFECT_MOVE = 2;



// A colour with the meaning "use the colour indexes".
constexpr uint32_t kNoColor = 0xFFFFFFFF;

// String `id` of the IDE's table with its "%s" filled in.
std::string LoadFormattedString(uint32_t id, const std::string& argument);

// The process-wide state of the last Find command.
struct SLastSearch {
  bool valid = false;
  uint32_t flags = 0;
  std::string text;
};

class CTextViewCore : public ILucidTextBufferView {
 public:
  CTextViewCore();
  ~CTextViewCore() override;
  CTextViewCore(const CTextViewCore&) = delete;
  CTextViewCore& operator=(const CTextViewCore&) = delete;

  // ---- The view's virtual operations, in slot order ----
  virtual void ResetView();
  virtual std::string GetPrintHeaderText(int page);
  virtual std::string GetPrintFooterText(int page);
  virtual const char* GetLineChars(int line);
  virtual void UpdateSiblingScrollPos(bool vertical);
  virtual void OnUpdateSibling(CTextViewCore* source, bool vertical);
  virtual int GetLineCount();
  virtual int GetLineLength(int line);
  virtual int GetLineDisplayLength(int line);
  virtual uint32_t GetLineFlags(int line);
  virtual void GetText(CTextPos start, CTextPos end, std::string& text);
  virtual bool IsClipboardTextAvailable();
  virtual bool PutToClipboard(const std::string& text);
  virtual bool GetFromClipboard(std::string& text);
  // The selected text to drag, remembering the dragged block; empty when
  // nothing is selected.
  virtual std::string PrepareDragData();
  virtual uint32_t GetDropEffect();
  virtual void OnDropSource(uint32_t effect);
  virtual uint32_t GetColor(int index);
  virtual void GetLineColors(int line, uint32_t& background, uint32_t& text, bool& fillRow);
  virtual bool GetItalic(int colorIndex);
  virtual bool GetBold(int colorIndex);
  virtual uint32_t ParseLine(uint32_t cookie, int line, TEXTBLOCK* blocks, int& actualItems);
  virtual CLucidTextBuffer* LocateTextBuffer();
  void UpdateView(ILucidTextBufferView* source, CUpdateContext* context, uint32_t hints,
                  int line) override;
  void OnEditOperation(int action, std::string_view text) override;

  // ---- Buffer ----
  void AttachToBuffer(CLucidTextBuffer* buffer = nullptr);
  void DetachFromBuffer();
  CLucidTextBuffer* GetBuffer() const { return m_pTextBuffer; }
  std::string_view Line(int line);

  // ---- Metrics and layout ----
  int GetLineHeight();
  int GetCharWidth();
  int GetTabSize() const { return NormalTabSize(m_nTabSize); }
  int GetMarginWidth() const;
  static bool GetSelectionMarginOn();
  // Changes the process-wide switch; true when it changed.
  static bool SetSelectionMarginSwitch(bool on);
  int GetScreenLines();
  int GetScreenChars();
  int GetMaxLineLength();
  // The client area in pixels, set by the window on every resize.
  void SetClientSize(int width, int height);
  int ClientWidth() const { return m_nClientWidth; }
  int ClientHeight() const { return m_nClientHeight; }
  // Columns and character indexes of a line; a long line's walks start at
  // the marks of m_columnMarks, so a position costs a mark's step, not the
  // line up to it.
  int CharToColumn(int line, int index);
  int ColumnToChar(int line, int column);
  int ColumnToCharAt(int line, int column);
  // DisplayText of the line's bytes from `offset`, its column found as above.
  std::string DisplayTextOf(int line, int offset, int count);
  CTextPos ClientToText(int x, int y);
  void TextToClient(CTextPos pos, int& x, int& y);
  void AdjustTextPoint(int& x, int& y);
  std::string ExpandTabs(int line, int offset, int count);
  uint32_t GetParseCookie(int line);
  // Stores a cookie computed while drawing the line.
  void StoreParseCookie(int line, uint32_t cookie);

  // ---- Cursor and selection ----
  CTextPos GetCursorPos() const { return m_ptCursorPos; }
  void SetCursorPos(CTextPos pos);
  void SetSelection(CTextPos start, CTextPos end);
  void SetAnchor(CTextPos pos) { m_ptAnchor = pos; }
  CTextPos GetAnchor() const { return m_ptAnchor; }
  bool HasSelection() const { return !(m_ptSelStart == m_ptSelEnd); }
  void OrderSelection();
  void GetSelection(CTextPos& start, CTextPos& end);
  bool IsInsideSelection(CTextPos pos);
  // Whether the selection is drawn now (focus, or the inactive switch).
  bool IsSelectionDrawn() const { return m_bFocused || m_bShowInactiveSelection; }
  CTextPos WordStart(CTextPos pos);
  CTextPos WordEnd(CTextPos pos);
  void EnsureVisible(CTextPos pos);
  // The debugger's program-counter line (0-based): when it is not on the
  // screen, or on the last whole row, the top line becomes two lines above
  // it, so the line lands on the third row with the two before it in view
  // (not above the first line). A line on the screen does not scroll.
  void ScrollLineToThirdRow(int line);
  // The cursor, anchor and an empty selection at the start of the 0-based
  // line, the line placed as ScrollLineToThirdRow places it (a window too
  // low for three rows shows it on its last row).
  void ShowExecutionLine(int line);
  void ScrollToLine(int top, bool trackScrollBar = true);
  void ScrollToChar(int offset, bool trackScrollBar = true);
  int GetTopLine() const { return m_nTopLine; }
  int GetOffsetChar() const { return m_nOffsetChar; }

  // ---- Moves (select: the Shift variant) ----
  void MoveLeft(bool select);
  void MoveRight(bool select);
  void MoveWordLeft(bool select);
  void MoveWordRight(bool select);
  void MoveUp(bool select);
  void MoveDown(bool select);
  void MovePgUp(bool select);
  void MovePgDn(bool select);
  void MoveHome(bool select);
  void MoveEnd(bool select);
  void MoveCtrlHome(bool select);
  void MoveCtrlEnd(bool select);
  void ScrollUp();
  void ScrollDown();
  void SelectAll();
  // Scroll-bar actions, the wheel and the page sizes.
  enum class ScrollAction { LineUp, LineDown, PageUp, PageDown, Top, Bottom, Thumb };
  void OnVScroll(ScrollAction action, int thumb = 0);
  void OnHScroll(ScrollAction action, int thumb = 0);
  // A wheel turn in eighths of a degree (120 = one notch); partial turns add up.
  void OnMouseWheel(int delta);

  // ---- Bookmarks and lines ----
  void OnToggleBookmark();
  void OnNextBookmark();
  void OnPrevBookmark();
  void OnClearAllBookmarks();
  void OnToggleBookmark(int n);
  void OnGoBookmark(int n);
  bool BookmarkExists() const { return m_bBookmarkExist; }
  // A plain bookmark was set on the buffer from outside (Mark All).
  void NoteBookmarkSet() { m_bBookmarkExist = true; }
  // Line number from 1; false when out of range.
  bool GoToLine(int number, bool mark);
  // "Ln %d, Col %d".
  std::string GetStatusText() const;

  // ---- Clipboard and drag ----
  void Copy();

  // ---- Mouse (client pixels) ----
  struct MouseKeys {
    bool ctrl = false;
    bool shift = false;
  };
  void OnLButtonDown(int x, int y, MouseKeys keys);
  void OnLButtonDblClk(int x, int y);
  void OnMouseMove(int x, int y);
  void OnLButtonUp(int x, int y);
  void OnRButtonDown(int x, int y);
  // Timer 1001 of a mouse selection, with the mouse's client position.
  void OnSelectionTimer(int x, int y);
  void OnSetFocus();
  void OnKillFocus();
  bool IsMouseSelecting() const { return m_bDragSelection; }
  bool IsPreparingToDrag() const { return m_bPreparingToDrag; }
  bool IsDraggingText() const { return m_bDraggingText; }
  // Whether a client point is over the margin.
  bool IsOverMargin(int x) const { return x < GetMarginWidth(); }

  // ---- Find ----
  int FindTextInBlock(const std::string& text, CTextPos start, CTextPos blockStart, CTextPos blockEnd,
                      uint32_t flags, bool wrap, CTextPos& found);
  int FindText(const std::string& text, CTextPos start, uint32_t flags, bool wrap, CTextPos& found);
  bool HighlightText(CTextPos pos, int length);
  bool NextCharPos(CTextPos& pos);
  // Repeat find (F3) and find previous (Shift+F3).
  void OnEditRepeat();
  void OnEditFindPrevious();
  static SLastSearch& LastSearch();
  static void ResetLastSearch();
  // The message of a failed find: for a regular expression that does not
  // compile, its compile error; else that nothing was found.
  static std::string NotFoundMessage(const std::string& text, uint32_t flags);
  // The other views a search of all documents visits, in order: every
  // view of every open document's buffer except this one. The window layer
  // fills it; activating a view brings its frame forward.
  virtual std::vector<CTextViewCore*> GetAllDocumentViews() { return {}; }
  virtual void ActivateView() {}
  // The search of all open documents: this view from start, then every
  // other view from its edge, then this view from its edge, all without
  // wrap-around; the match is selected in its view. False when none.
  bool FindInAllDocuments(const std::string& text, CTextPos start, uint32_t flags);
  void SetPrompt(ide::IPrompt* prompt) { m_pPrompt = prompt; }

  // ---- Braces ----
  void OnMatchBrace();
  void OnMatchBraceExtend();
  void OnLevelDown();

  // ---- Printing switches ----
  bool m_bPrintHeader = false;
  bool m_bPrintFooter = true;
  int m_nPrintPages = 0;

  // ---- Platform hooks (no-ops here) ----
  virtual void InvalidateLines(int first, int last);  // last -1: to the bottom
  virtual void InvalidateAll() {}
  virtual void UpdateCaret() {}
  virtual void RecalcVertScrollBar(bool positionOnly = false);
  virtual void RecalcHorzScrollBar(bool positionOnly = false);
  // The window contents moved by whole lines (dy) or columns (dx).
  virtual void ScrollWindowContents(int dxColumns, int dyLines) {
    (void)dxColumns;
    (void)dyLines;
  }
  virtual void SetMouseCapture(bool on) { (void)on; }
  virtual void SetSelectionTimer(bool on) { (void)on; }
  // Runs a drag of text; the effect it ended with.
  virtual uint32_t DoDragText(const std::string& text, uint32_t allowed) {
    (void)text;
    (void)allowed;
    return DROPEFFECT_NONE;
  }
  virtual void Beep() {}
  // The view takes the keyboard focus (go to line).
  virtual void TakeFocus() {}
  // Metrics of the normal font: height and width of "M".
  virtual void MeasureFont(int& lineHeight, int& charWidth) {
    lineHeight = 16;
    charWidth = 8;
  }
  // Hint 0x0400: the window takes the source window's font again.
  virtual void OnFontHint() {}
  // Drops the measured metrics and screen sizes (font change).
  void ForgetMetrics();

  // Fields the window layer and subclasses read.
  bool m_bFocused = false;
  bool m_bCursorHidden = false;
  bool m_bShowInactiveSelection = false;
  int m_nTabSize = 4;
  // Read at every reset; the window layer points it at the options.
  const int* m_pOptionsTabSize = nullptr;
  // The dragged text offered as a watch expression (the CPU view's).
  bool m_bDraggedTextIsWatch = false;
  char m_szDraggedText[255] = {};

 protected:
  void Finish(bool select, bool keepIdeal);
  void ShowMessage(const std::string& text);
  bool IsWordChar(int line, int index);
  CTextPos LineStartSelectionEnd(int anchorLine);
  void SelectLines(int first, int last);
  // Cursor, anchor and an empty selection at the line's start, made visible.
  void GoToLineStart(int line);
  CTextPos ClampPos(CTextPos pos);
  void ForgetCaches();
  // The longest-line upkeep (see m_lineLengthCounts).
  void ForgetLongestLine();
  void CountLineLength(int length, int delta);
  void RepeatFind(uint32_t flags);
  // The display length of a line computed without the cache.
  int ComputeDisplayLength(int line);
  // The marks of a line of at least kMarkedLineLength bytes, made on first
  // use; null for a shorter line.
  const CColumnMarks* ColumnMarksOf(int line);
  static constexpr int kMarkedLineLength = 4096;

  CLucidTextBuffer* m_pTextBuffer = nullptr;
  CTextPos m_ptCursorPos, m_ptAnchor, m_ptSelStart, m_ptSelEnd, m_ptDrawSelStart, m_ptDrawSelEnd;
  CTextPos m_ptDraggedTextBegin, m_ptDraggedTextEnd;
  int m_nIdealCharPos = -1;
  int m_nTopLine = 0;
  int m_nOffsetChar = 0;
  int m_nLineHeight = -1, m_nCharWidth = -1;
  int m_nScreenLines = -1, m_nScreenChars = -1;
  int m_nClientWidth = 0, m_nClientHeight = 0;
  bool m_bBookmarkExist = false;
  bool m_bPreparingToDrag = false;
  bool m_bDraggingText = false;
  bool m_bDragSelection = false, m_bWordSelection = false, m_bLineSelection = false;
  int m_nWheelRest = 0;
  ide::IPrompt* m_pPrompt = nullptr;

  // Caches. Cookies: the entries before m_nCookiesKnown hold; the array
  // follows the line count. Display lengths: -1 unknown. The longest line:
  // -1 unknown; once known, every line's display length is known and
  // m_lineLengthCounts holds how many lines have each, so an edit updates
  // the longest line by the lines it changed instead of rescanning all.
  std::vector<uint32_t> m_aParseCookies;
  int m_nCookiesKnown = 0;
  std::vector<int> m_aActualLineLength;
  int m_nMaxLineLength = -1;
  std::map<int, int> m_lineLengthCounts;
  // The column marks of the last long line asked for, dropped on every
  // change the buffer tells (and checked against the line's bytes and the
  // tab size, which can change without one).
  struct SColumnCache {
    int line = -1;
    const char* chars = nullptr;
    size_t length = 0;
    int tab = 0;
    CColumnMarks marks;
  } m_columnMarks;
};
