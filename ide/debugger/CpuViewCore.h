// The rules of the CPU window without the window: the shown range of code
// memory (top address, next address), the selected address, the breakpoint
// addresses of the margin, scrolling by lines and pages in both directions,
// the line flags and colours, the selected text, and the commands Origin,
// New pc, Mixed, Assemble, Goto and Print to file. The Qt view asks it for
// every line it draws and hands it every user action.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/DebugRecords.h"
#include "ide/debugger/DebugWindowHost.h"
#include "ide/debugger/ScrollCodes.h"
#include "ide/debugger/UnweaveLine.h"

namespace ide {

// The line flags of the CPU view and the margin's icon order.
constexpr uint32_t kPcLineFlag = 0x10000;
constexpr uint32_t kBreakpointFlag = 0x20000;
constexpr uint32_t kPcBreakpointFlag = 0x200000;
constexpr int kMarginIcons = 17;
// Bitmap 4004's icon for a line's flags: the first entry of the table whose
// flag is set; -1 when none is.
int MarginIconOf(uint32_t flags);

// A double click at or left of this x (pixels from the view's edge) toggles
// a breakpoint; right of it the text view selects a word.
constexpr int kBreakpointClickWidth = 20;

class CCpuViewCore {
 public:
  explicit CCpuViewCore(IDebugWindowHost& host);
  ~CCpuViewCore();
  CCpuViewCore(const CCpuViewCore&) = delete;
  CCpuViewCore& operator=(const CCpuViewCore&) = delete;

  // The whole lines that fit the view (the page size).
  void SetScreenLines(unsigned short lines) { screenLines_ = lines; }
  unsigned short ScreenLines() const { return screenLines_; }

  // Refills the shown range from the top address; a top below the PC
  // becomes the PC (a refresh never leaves the PC above the top line).
  void OnUpdate();
  void ShowAddress(unsigned long address);
  // One scroll-bar notification; true when the page changed.
  bool OnVScroll(int code, uint32_t position = 0);
  bool OnLineUp() { return OnVScroll(kLineUp); }
  bool OnLineDown() { return OnVScroll(kLineDown); }
  bool OnPageUp() { return OnVScroll(kPageUp); }
  bool OnPageDown() { return OnVScroll(kPageDown); }
  void OnSize(unsigned short lines);

  // ---- the lines ----
  // 0 without a session, 1 while the container is empty, else the last
  // code address (the scroll range spans code memory).
  long GetLineCount() const;
  // The composed line (title, three blanks, content); "" for none.
  const char* GetLineChars(int line);
  int GetLineLength(int line);
  uint32_t GetLineFlags(int line) const;
  // Colour index of the text view: category 1, "Cpu Window".
  uint32_t GetColor(int index) const;

  // ---- breakpoints ----
  void RefreshBreakpoints();
  // An address present is removed (every copy), an absent one appended.
  void ToggleBreakpointAddress(uint32_t address);
  const std::vector<uint32_t>& Breakpoints() const { return breakpoints_; }

  // ---- selection and mouse ----
  // The characters shown between two columns of the composed line `line`;
  // a selection over several lines takes the start line to its end (pass
  // endLine > line). A start in the title or the blanks gives "".
  std::string SelectedText(int line, int startColumn, int endLine, int endColumn) const;
  // The word (letters, digits, '_') around a column of a line: [start, end).
  void WordAt(int line, int column, int& start, int& end) const;
  // Copy: the selected text, "" without a session.
  std::string CopyText(int line, int startColumn, int endLine, int endColumn) const;
  // Add Watch: equal columns take the word at the cursor; an empty text adds nothing.
  bool OnAddWatch(int line, int startColumn, int endLine, int endColumn);
  // Drag: the text, "" when the selection is empty or the line missing.
  std::string PrepareDragData(int line, int startColumn, int endLine, int endColumn) const;
  // A click on a line selects its address; false below the last line.
  bool OnLButtonDown(int line);
  // A double click in the margin (x at most 20) toggles a breakpoint on the
  // line's address; false when the text view is to select a word.
  bool OnLButtonDblClk(int x, int line);
  uint32_t GetSelectedAddress() const { return selAddr_; }

  // ---- commands ----
  void OnOrigin();
  void OnNewPc();
  void OnMixed();
  bool MixedEnabled() const;
  bool MixedChecked() const;
  // Assembles a text at the selected address (an empty one is not).
  void OnAssemble(const std::string& text);
  void OnGoto(unsigned long address) { ShowAddress(address); }
  // Writes the lines from start up to the instruction that begins at or
  // before stop, one a line, into path (a temporary file renamed); false
  // and a message when nothing was written.
  bool OnPrintToFile(const std::string& path, unsigned long start, unsigned long stop);

  uint32_t TopAddress() const { return topAddr_; }
  uint32_t NextAddress() const { return nextAddr_; }
  TUnweaveCont& Container() { return lines_; }
  const TUnweaveCont& Container() const { return lines_; }

 private:
  TDebugClass* Bind();
  // Steps 1 and 2 of a refresh: the top address normalised by the memory
  // model and kept a page below the end of code memory.
  void NormaliseTop(TDebugClass& debug);
  unsigned short PageSize() const { return screenLines_ != 0 ? screenLines_ : 1; }

  IDebugWindowHost& host_;
  unsigned long topAddr_ = 0;
  unsigned long nextAddr_ = 0;
  uint32_t selAddr_ = 0;
  std::vector<uint32_t> breakpoints_;
  TUnweaveCont lines_;
  unsigned short screenLines_ = 0;
};

}  // namespace ide
