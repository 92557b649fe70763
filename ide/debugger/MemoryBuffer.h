// The memory windows' lines: CMemoryBuffer forms the hex dump of the lines
// on screen from one read of the target, and CMemoryViewCore holds a memory
// view's rules: its space, top line, scrolling, colours and the byte a
// double click edits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/DebugRecords.h"
#include "ide/debugger/DebugWindowHost.h"
#include "ide/debugger/ScrollCodes.h"

namespace ide {

// A dump line: "D:000010    00 01 ... 0F    ................" (79 characters).
constexpr int kDumpBytesPerLine = 16;
constexpr int kDumpLineLength = 79;
constexpr int kDumpFirstByteColumn = 12;  // the first byte's two digits
constexpr int kDumpCharColumn = 63;       // the character column
constexpr int kMemoryViewColumns = 80;
constexpr LOCATE kEepromSpace = static_cast<LOCATE>(32);

class CMemoryBuffer {
 public:
  // The debugger object comes from the host at each forming (none: zeros).
  explicit CMemoryBuffer(IDebugWindowHost* host = nullptr) : host_(host) {}
  ~CMemoryBuffer() { lines_.clear(); }

  // All seven form the lines from a first line for a line count and return
  // the first line; 0 for no lines.
  unsigned TopMemoryBuffer(LOCATE space, unsigned first, unsigned count) { return FormMemoryBuffer(space, first, count); }
  unsigned BottomMemoryBuffer(LOCATE space, unsigned first, unsigned count) { return FormMemoryBuffer(space, first, count); }
  unsigned GotoLine(LOCATE space, unsigned first, unsigned count) { return FormMemoryBuffer(space, first, count); }
  unsigned PageDown(LOCATE space, unsigned first, unsigned count) { return FormMemoryBuffer(space, first, count); }
  unsigned PageUp(LOCATE space, unsigned first, unsigned count) { return FormMemoryBuffer(space, first, count); }
  unsigned ScrollLineDown(LOCATE space, unsigned first, unsigned count) { return FormMemoryBuffer(space, first, count); }
  unsigned ScrollLineUp(LOCATE space, unsigned first, unsigned count) { return FormMemoryBuffer(space, first, count); }
  // The line's text; "" past the last line.
  const char* GetLine(unsigned index) const { return index < lines_.size() ? lines_[index].c_str() : ""; }
  unsigned LineCount() const { return static_cast<unsigned>(lines_.size()); }
  void SetPDebug(void*) {}

  // The space's first address (0x80 for SFR) and the dump letter.
  static uint32_t SpaceBase(LOCATE space) { return space == LOC_SFR ? 0x80 : 0; }
  static char LocationToChar(LOCATE space);

  uint64_t ReadCount() const { return reads_; }
  uint64_t ReadBytes() const { return readBytes_; }

 private:
  unsigned FormMemoryBuffer(LOCATE space, unsigned first, unsigned count);
  // The 16 bytes of a line of the block being formed; 0 without one.
  int GetLineBytes(unsigned line, unsigned char* out) const;

  IDebugWindowHost* host_;
  std::vector<std::string> lines_;
  std::vector<unsigned char> bytes_;  // only while forming
  bool readFailed_ = false;
  uint64_t reads_ = 0;
  uint64_t readBytes_ = 0;
};

class CMemoryViewCore {
 public:
  explicit CMemoryViewCore(IDebugWindowHost& host, LOCATE space = LOC_NONE) : host_(host), space_(space), buffer_(&host) {}

  void SetSpace(LOCATE space) { space_ = space; }
  LOCATE Space() const { return space_; }
  void SetScreenLines(unsigned lines) { screenLines_ = lines; }
  unsigned ScreenLines() const { return screenLines_; }
  unsigned TopLine() const { return topLine_; }

  // -1 without a session, else the space's size / 16.
  long GetLineCount() const;
  // Buffer line i is screen row i.
  const char* GetLineChars(unsigned row) const { return buffer_.GetLine(row); }
  int GetLineLength(unsigned row) const;
  // Category 2, "Memory Window".
  uint32_t GetColor(int index) const;

  // The update, size change and refresh: the lines on screen formed again
  // from the top line.
  void Refresh();
  void OnSize(unsigned lines) {
    screenLines_ = lines;
    Refresh();
  }
  // true when the top line changed.
  bool OnVScroll(int code, unsigned position = 0);
  // Horizontal scrolling of the 80 columns; true when the first column changed.
  bool OnHScroll(int code, int pageWidth, int position = 0);
  int FirstColumn() const { return firstColumn_; }
  // When the whole width fits, a scrolled view goes back to column 0.
  bool FitWidth(int pageWidth);
  // Scrolls by a count of lines (the wheel: three a notch); true when moved.
  bool ScrollBy(int lines);

  // The address of the byte under a text column (counted from the text's
  // start) of a screen row: its two digits or the blank after them, or its
  // character; false elsewhere.
  bool ByteAddressAt(unsigned row, int column, uint32_t& address) const;
  // Double click: reads the byte, asks for the new value (preset "0x%X")
  // and writes its low byte; false when nothing was written.
  bool EditByte(unsigned row, int column);

  CMemoryBuffer& Buffer() { return buffer_; }

 private:
  void SetTop(long line);

  IDebugWindowHost& host_;
  LOCATE space_;
  CMemoryBuffer buffer_;
  unsigned topLine_ = 0;
  unsigned screenLines_ = 0;
  int firstColumn_ = 0;
};

}  // namespace ide
