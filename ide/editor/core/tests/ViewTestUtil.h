// A text view over a real buffer for the view tests: it records what it
// asks of the window (repaints, beeps, the clipboard) and counts the
// ParseLine calls of a parser that reads every character.
#pragma once

#include <string>
#include <vector>

#include "ide/editor/core/EditViewCore.h"

class TestView : public CEditViewCore {
 public:
  // Lines joined by CR LF; a client area of 80 x 10 characters (8 x 16 pixels).
  explicit TestView(const std::vector<std::string>& lines, int screenLines = 10) {
    buffer.InitNew();
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\r\n" : "") + lines[i];
    int endLine = 0, endChar = 0;
    buffer.InternalInsertText(nullptr, 0, 0, std::string_view(text), endLine, endChar);
    AttachToBuffer(&buffer);
    SetClientSize(GetMarginWidth() + 80 * 8, screenLines * 16);
    m_bFocused = true;
  }
  ~TestView() override { DetachFromBuffer(); }

  std::vector<std::string> Lines() {
    std::vector<std::string> out;
    for (int i = 0; i < buffer.GetLineCount(); ++i) out.emplace_back(buffer.GetLine(i));
    return out;
  }
  void Select(CTextPos start, CTextPos end) {
    m_ptAnchor = start;
    SetSelection(start, end);
    m_ptCursorPos = end;
  }
  void Cursor(CTextPos pos) { Select(pos, pos); }
  CTextPos SelStart() { CTextPos s, e; GetSelection(s, e); return s; }
  CTextPos SelEnd() { CTextPos s, e; GetSelection(s, e); return e; }
  int KnownCookies() const { return m_nCookiesKnown; }
  int IdealColumn() const { return m_nIdealCharPos; }

  uint32_t ParseLine(uint32_t cookie, int line, TEXTBLOCK*, int&) override {
    ++parseCalls;
    uint32_t sum = cookie;
    for (char c : Line(line)) sum = sum * 31 + static_cast<unsigned char>(c);
    return sum & 0x7FFFFFFF;
  }
  bool PutToClipboard(const std::string& text) override {
    clipboard = text;
    return !text.empty();
  }
  bool GetFromClipboard(std::string& text) override {
    text = clipboard;
    return !clipboard.empty();
  }
  bool IsClipboardTextAvailable() override { return !clipboard.empty(); }
  void Beep() override { ++beeps; }

  CLucidTextBuffer buffer;
  std::string clipboard;
  int parseCalls = 0;
  int beeps = 0;
};

inline bool operator!=(const CTextPos& a, const CTextPos& b) { return !(a == b); }
