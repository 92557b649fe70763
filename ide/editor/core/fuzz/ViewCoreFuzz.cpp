// libFuzzer target of the text and edit views' plain rules over file bytes.
//
// Byte 0 is the tab size, byte 1 the search flags; the bytes up to the
// first NUL are the text (loaded as a file would be: CR LF, LF or CR end a
// line), the rest a program of operations, one byte each: the moves, the
// edit commands, typing, brace matching, repeat find and the mouse. After
// every operation the cursor must lie inside the text, the display text of
// each line shown must take as many columns as its display length, and an
// undo of everything must give the loaded lines back, unless the history
// filled up and dropped its oldest records (a run of indents over a pasted
// block can make more than a thousand).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ide/editor/core/EditViewCore.h"

namespace {

#define Check(ok) CheckAt((ok), __LINE__)
void CheckAt(bool ok, int line) {
  if (ok) return;
  std::fprintf(stderr, "view_core_fuzz: the check on line %d failed\n", line);
  std::abort();
}

class FuzzView : public CEditViewCore {
 public:
  bool PutToClipboard(const std::string& text) override {
    clipboard = text;
    return true;
  }
  bool GetFromClipboard(std::string& text) override {
    text = clipboard;
    return true;
  }
  std::string clipboard = "pasted\ntext\r";
};

// Columns of a display text: its UTF-8 characters.
int Columns(const std::string& text) {
  int n = 0;
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int tab = data[0] % 40;
  const uint32_t flags = data[1] & (FIND_MATCH_CASE | FIND_WHOLE_WORD | FIND_DIRECTION_UP | FIND_CHARSET | FIND_REGEXP);
  size_t at = 2;
  std::string text;
  while (at < size && data[at] != 0) text += static_cast<char>(data[at++]);
  ++at;
  CLucidTextBuffer buffer;
  buffer.InitNew();
  std::vector<std::string_view> parts;
  size_t from = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '\n' || text[i] == '\r') {
      parts.emplace_back(text.data() + from, i - from);
      if (i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n') ++i;
      from = i + 1;
    }
  }
  int endLine = 0, endChar = 0;
  buffer.InternalInsertParts(nullptr, 0, 0, parts, endLine, endChar);
  std::vector<std::string> loaded;
  for (int i = 0; i < buffer.GetLineCount(); ++i) loaded.emplace_back(buffer.GetLine(i));
  FuzzView view;
  // The tab size comes from the options at the reset of the attach, as in
  // the program; set afterwards it would leave the caches of another size.
  const int tabOption = tab;
  view.m_pOptionsTabSize = &tabOption;
  view.AttachToBuffer(&buffer);
  view.SetClientSize(20 + 8 * 30, 16 * 8);
  view.m_bFocused = true;
  CTextViewCore::LastSearch() = {true, flags, text.substr(0, 3)};
  for (; at < size; ++at) {
    const uint8_t op = data[at];
    const bool shift = (op & 0x80) != 0;
    switch (op % 32) {
      case 0: view.MoveLeft(shift); break;
      case 1: view.MoveRight(shift); break;
      case 2: view.MoveWordLeft(shift); break;
      case 3: view.MoveWordRight(shift); break;
      case 4: view.MoveUp(shift); break;
      case 5: view.MoveDown(shift); break;
      case 6: view.MovePgUp(shift); break;
      case 7: view.MovePgDn(shift); break;
      case 8: view.MoveHome(shift); break;
      case 9: view.MoveEnd(shift); break;
      case 10: view.OnEditTab(); break;
      case 11: view.OnEditUntab(); break;
      case 12: view.OnEditDelete(); break;
      case 13: view.OnEditDeleteBack(); break;
      case 14: view.OnChar(std::string(1, static_cast<char>(op >> 2))); break;
      case 15: view.OnChar("\r"); break;
      case 16: view.OnEditCut(); break;
      case 17: view.OnEditPaste(); break;
      case 18: view.OnMatchBrace(); break;
      case 19: view.OnMatchBraceExtend(); break;
      case 20: view.OnLevelDown(); break;
      case 21: view.OnEditRepeat(); break;
      case 22: view.OnEditFindPrevious(); break;
      case 23: view.OnEditSwitchOvrMode(); break;
      case 24: view.OnLButtonDown(op, op * 3 % 130, {shift, false}); break;
      case 25: view.OnMouseMove(op * 5 % 300, op % 200 - 40); break;
      case 26: view.OnLButtonUp(op, op % 130); break;
      case 27: view.OnLButtonDblClk(op * 2, op % 130); break;
      case 28: view.OnSelectionTimer(op - 100, op * 7 % 300 - 60); break;
      case 29: view.OnEditUndo(); break;
      case 30: view.SelectAll(); break;
      default: view.OnToggleBookmark(op % 10); break;
    }
    const CTextPos cursor = view.GetCursorPos();
    Check(cursor.y >= 0 && cursor.y < buffer.GetLineCount());
    Check(cursor.x >= 0 && cursor.x <= buffer.GetLineLength(cursor.y));
    const int line = cursor.y;
    Check(Columns(DisplayText(buffer.GetLine(line), 0, buffer.GetLineLength(line), tab)) ==
          GetDisplayLength(buffer.GetLine(line), tab));
    Check(view.GetLineDisplayLength(line) == GetDisplayLength(buffer.GetLine(line), view.GetTabSize()));
  }
  buffer.SetReadOnly(false);
  CTextPos ignored;
  while (buffer.CanUndo() && buffer.Undo(ignored)) {
  }
  std::vector<std::string> back;
  for (int i = 0; i < buffer.GetLineCount(); ++i) back.emplace_back(buffer.GetLine(i));
  Check(buffer.GetDroppedUndoGroups() > 0 || back == loaded);
  view.DetachFromBuffer();
  CTextViewCore::ResetLastSearch();
  return 0;
}
