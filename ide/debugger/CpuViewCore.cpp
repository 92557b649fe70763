/*
 * Keeps one page of composed code memory lines for the CPU window and answers the view's questions
 * about it. Methods that move or refill the page call Bind first, then let lines_ form the lines
 * and store the returned address in nextAddr_ only when the read succeeded. A click stores
 * selAddr_, which New pc and Assemble act on later. breakpoints_ is a copy of the engine's toggle
 * breakpoints, rebuilt on a refresh and read when line flags are asked for. The debugger object is
 * fetched from the host again on each use, because a session can end between two calls.
 */
#include "ide/debugger/CpuViewCore.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "debug/engine/DebugClass.h"
#include "libs/vaultcell/Vaultcell.h"

namespace ide {

namespace {

// The position in this table is the icon's number, so reordering entries changes the icons drawn.
constexpr uint32_t kIconFlags[kMarginIcons] = {kPcLineFlag, kBreakpointFlag, kPcBreakpointFlag, 0x40000, 0x2, 0x4,
                                               0x8, 0x10, 0x20, 0x40, 0x80, 0x100, 0x200, 0x1, 0x100000,
                                               0x400000, 0x800000};
constexpr int kCpuWindowCategory = 1;
constexpr unsigned short kListingPage = 64;  // lines formed at a time for a listing

// The cast is needed because isalnum is undefined for negative values, which a plain char above
// 0x7F can have.
bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

}  // namespace

// Takes the lowest index, not the most specific flag: 0x10000 and 0x20000 together give icon 0.
// GetLineFlags therefore reports a breakpoint at the PC as the single flag 0x200000, which gives
// icon 2.
int MarginIconOf(uint32_t flags) {
  for (int i = 0; i < kMarginIcons; ++i)
    if ((flags & kIconFlags[i]) != 0) return i;
  return -1;
}

CCpuViewCore::CCpuViewCore(IDebugWindowHost& host) : host_(host) { lines_.SetPDebug(host_.DebugObject()); }

CCpuViewCore::~CCpuViewCore() {
  lines_.FreeList();
  breakpoints_.clear();
}

// Lines formed for one debugger object must not outlive a change to another, so they are freed
// before the container gets the new pointer. That pointer may be null; callers test the result
// before using it.
TDebugClass* CCpuViewCore::Bind() {
  TDebugClass* debug = host_.DebugObject();
  if (debug != lines_.RetPDebug()) {
    lines_.FreeList();
    lines_.SetPDebug(debug);
  }
  return debug;
}

void CCpuViewCore::NormaliseTop(TDebugClass& debug) {
  const uint32_t last = debug.LastMemAddr(LOC_CODE);
  TAddressExtend first(last, debug.GetChipLastCode(), static_cast<uint32_t>(topAddr_));
  TAddressExtend second(last, debug.GetChipLastCode(), static_cast<uint32_t>(topAddr_));
  // The address goes to an offset and back, which leaves topAddr_ in the form TAddressExtend gives
  // that offset.
  second.SetOffset(first.RetOffset());
  topAddr_ = second.RetAddress();
  // With last 0xFFFF and 20 lines, a top of 0xFFF8 becomes 0xFFEB. Code memory smaller than the
  // page starts at 0, which also keeps the unsigned subtraction from wrapping.
  if (topAddr_ + screenLines_ > last) topAddr_ = last > screenLines_ ? last - screenLines_ : 0;
}

void CCpuViewCore::OnUpdate() {
  TDebugClass* debug = Bind();
  if (debug == nullptr) return;
  NormaliseTop(*debug);
  const uint32_t pc = debug->RetPCCounter();
  if (pc > topAddr_) topAddr_ = pc;
  ERRORCODE error = EC_OK;
  const unsigned long next = lines_.GotoAsmBuffer(topAddr_, PageSize(), error);
  if (error == EC_OK) nextAddr_ = next;
  // Runs after a failed read too, so the margin follows the engine even when the lines could not
  // be formed.
  RefreshBreakpoints();
}

void CCpuViewCore::ShowAddress(unsigned long address) {
  TDebugClass* debug = Bind();
  if (debug == nullptr) return;
  TAddressExtend ext(debug->LastMemAddr(LOC_CODE), debug->GetChipLastCode(), static_cast<uint32_t>(address));
  topAddr_ = ext.RetAddress();
  OnUpdate();
}

// Works on local copies of the top and next addresses and stores them only at the end, so an early
// return leaves both members as they were. Thumb tracking is ignored; the page moves when the
// final thumb position arrives.
bool CCpuViewCore::OnVScroll(int code, uint32_t position) {
  TDebugClass* debug = Bind();
  if (debug == nullptr || code == kThumbTrack) return false;
  const uint32_t last = debug->LastMemAddr(LOC_CODE);
  const unsigned short n = PageSize();
  // The bar's positions span every code address, the last one included.
  TOffsetExpr offset(last + 1, 0);
  offset += position;
  TAddressExtend ext(last, debug->GetChipLastCode(), static_cast<uint32_t>(topAddr_));
  ERRORCODE error = EC_OK;
  unsigned long top = topAddr_, next = nextAddr_;
  switch (code) {
    case kLineUp:
      if (top == 0) return false;
      next = lines_.ScrollLineUp(top, n, error);
      break;
    case kLineDown:
      // The same limit as in NormaliseTop: with last 0xFFFF and 20 lines, scrolling down stops at
      // top 0xFFEB.
      if (top + screenLines_ >= last) return false;
      // The top address steps on by one instruction only when the line leaving the page is not a
      // source line; a source line scrolls off without moving it.
      if (lines_.IsFirstLineSLD() == 0) {
        ERRORCODE step = EC_OK;
        top = debug->NextAddress(top, &step);
        if (step != EC_OK) return false;
      }
      next = lines_.ScrollLineDown(next, n, error);
      break;
    case kPageUp:
      next = lines_.PageUp(top, n, error);
      break;
    case kPageDown:
      // The address after the old page becomes the new top, so pages join without a gap or an
      // overlap.
      top = next;
      next = lines_.PageDown(next, n, error);
      break;
    case kThumbPosition:
      ext.SetOffset(offset.RetValue());
      top = ext.RetAddress();
      next = lines_.GotoAsmBuffer(top, n, error);
      break;
    case kScrollTop:
      ext.SetOffset(0);
      top = ext.RetAddress();
      next = lines_.TopAsmBuffer(top, n, error);
      break;
    case kScrollBottom:
      ext.SetOffset(last);
      top = ext.RetAddress();
      next = lines_.BottomAsmBuffer(top, n, error);
      break;
    default:
      return false;
  }
  // A failed read keeps the lines, so the addresses stay with them.
  if (error != EC_OK) return false;
  topAddr_ = top;
  nextAddr_ = next;
  return true;
}

void CCpuViewCore::OnSize(unsigned short lines) {
  screenLines_ = lines;
  TDebugClass* debug = Bind();
  if (debug == nullptr) return;
  NormaliseTop(*debug);
  ERRORCODE error = EC_OK;
  const unsigned long next = lines_.GotoAsmBuffer(topAddr_, PageSize(), error);
  if (error == EC_OK) nextAddr_ = next;
}

long CCpuViewCore::GetLineCount() const {
  TDebugClass* debug = host_.DebugObject();
  if (debug == nullptr) return 0;
  if (lines_.LineCount() == 0) return 1;
  return static_cast<long>(debug->LastMemAddr(LOC_CODE));
}

const char* CCpuViewCore::GetLineChars(int line) {
  if (line < 0 || line > 0xFFFF) return "";
  TUnweaveLine* l = lines_.RetLinePtr(static_cast<unsigned short>(line));
  return l != nullptr ? l->GetUnweaveLine() : "";
}

int CCpuViewCore::GetLineLength(int line) { return static_cast<int>(std::string(GetLineChars(line)).size()); }

uint32_t CCpuViewCore::GetLineFlags(int line) const {
  TDebugClass* debug = host_.DebugObject();
  if (debug == nullptr || line < 0 || line > 0xFFFF) return 0;
  const TUnweaveLine* l = lines_.RetLinePtr(static_cast<unsigned short>(line));
  if (l == nullptr) return 0;
  const std::string text = std::string(l->RetTitleLPSTR()) + "  " + l->LineContLPSTR();
  // A line whose title starts with '#' gets no flag, even if its address is the PC or has a
  // breakpoint. The two blanks joined in above mean that content after an empty title cannot
  // trigger this.
  if (!text.empty() && text[0] == '#') return 0;
  const uint32_t pc = debug->RetPCCounter();
  const bool breakpoint = std::find(breakpoints_.begin(), breakpoints_.end(), l->RetAddress()) != breakpoints_.end();
  if (breakpoint) return l->RetAddress() == pc ? kPcBreakpointFlag : kBreakpointFlag;
  return l->RetAddress() == pc ? kPcLineFlag : 0;
}

uint32_t CCpuViewCore::GetColor(int index) const { return DebugWindowColor(host_, kCpuWindowCategory, index); }

void CCpuViewCore::RefreshBreakpoints() {
  breakpoints_.clear();
  TDebugClass* debug = host_.DebugObject();
  if (debug == nullptr) return;
  int index = debug->GetBPLineIndx(BK_TOGGLE);
  for (;;) {
    const int32_t address = debug->GetToggleBPAddr(index, BK_TOGGLE);
    // The engine ends its list with -1, so the index just counts up until that appears.
    if (address == -1) break;
    ToggleBreakpointAddress(static_cast<uint32_t>(address));
    ++index;
  }
}

void CCpuViewCore::ToggleBreakpointAddress(uint32_t address) {
  // This is -1 as an unsigned value, the engine's mark for no address, and must not enter the
  // list.
  if (address == 0xFFFFFFFFu) return;
  // Removing 0x10 from {0x10, 0x20, 0x10} leaves {0x20}; only an address with no copy in the list
  // is appended.
  auto end = std::remove(breakpoints_.begin(), breakpoints_.end(), address);
  if (end != breakpoints_.end())
    breakpoints_.erase(end, breakpoints_.end());
  else
    breakpoints_.push_back(address);
}

std::string CCpuViewCore::SelectedText(int line, int startColumn, int endLine, int endColumn) const {
  if (line < 0 || line > 0xFFFF) return {};
  const TUnweaveLine* l = lines_.RetLinePtr(static_cast<unsigned short>(line));
  if (l == nullptr) return {};
  // Columns count from the start of the composed line. A title of 6 characters puts the content at
  // column 9, so columns 9 to 12 give its first three characters.
  const int contentStart = l->RetTitleLen() + 3;
  const std::string content = l->LineContLPSTR();
  // A selection running on to later lines contributes only this line's remainder, so the end
  // column given for another line is replaced.
  if (endLine > line) endColumn = contentStart + static_cast<int>(content.size());
  if (startColumn < contentStart || endColumn <= startColumn) return {};
  const std::size_t from = static_cast<std::size_t>(startColumn - contentStart);
  if (from >= content.size()) return {};
  // An end column beyond the content is harmless, as substr stops at the end of the string.
  return content.substr(from, static_cast<std::size_t>(endColumn - startColumn));
}

// Grows outwards from the column in both directions. In "AB  X_1" column 5 gives [4, 7), while
// column 3 touches no word character and gives the empty range [3, 3). A missing line or a column
// outside the text also gives an empty range.
void CCpuViewCore::WordAt(int line, int column, int& start, int& end) const {
  start = end = column;
  if (line < 0 || line > 0xFFFF) return;
  TUnweaveLine* l = lines_.RetLinePtr(static_cast<unsigned short>(line));
  if (l == nullptr) return;
  const std::string text = l->GetUnweaveLine();
  const int length = static_cast<int>(text.size());
  if (column < 0 || column > length) return;
  while (start > 0 && IsWordChar(text[static_cast<std::size_t>(start - 1)])) --start;
  while (end < length && IsWordChar(text[static_cast<std::size_t>(end)])) ++end;
}

std::string CCpuViewCore::CopyText(int line, int startColumn, int endLine, int endColumn) const {
  if (host_.DebugObject() == nullptr) return {};
  return SelectedText(line, startColumn, endLine, endColumn);
}

bool CCpuViewCore::OnAddWatch(int line, int startColumn, int endLine, int endColumn) {
  if (startColumn == endColumn && endLine == line) {
    // The column is passed by value, so startColumn can be both the input and the output. The word
    // may lie in the title, in which case SelectedText returns nothing and no watch is added.
    WordAt(line, startColumn, startColumn, endColumn);
    if (startColumn == endColumn) return false;
  }
  const std::string text = SelectedText(line, startColumn, endLine, endColumn);
  if (text.empty()) return false;
  host_.AddWatch(text);
  return true;
}

std::string CCpuViewCore::PrepareDragData(int line, int startColumn, int endLine, int endColumn) const {
  // A drag made backwards arrives with its ends reversed. Lines and columns are swapped together,
  // because SelectedText expects the start first.
  if (endLine < line || (endLine == line && endColumn < startColumn)) {
    std::swap(line, endLine);
    std::swap(startColumn, endColumn);
  }
  if (line == endLine && startColumn == endColumn) return {};
  return SelectedText(line, startColumn, endLine, endColumn);
}

bool CCpuViewCore::OnLButtonDown(int line) {
  unsigned long address = 0;
  // On failure selAddr_ keeps the earlier selection, which New pc and Assemble would still use.
  if (line < 0 || line > 0xFFFF || lines_.RetLineAddress(address, static_cast<unsigned short>(line)) == 0)
    return false;
  selAddr_ = static_cast<uint32_t>(address);
  return true;
}

bool CCpuViewCore::OnLButtonDblClk(int x, int line) {
  // Past this test the answer is true even if no breakpoint could be toggled, so a double click in
  // the margin does not fall through to word selection.
  if (x > kBreakpointClickWidth) return false;
  TDebugClass* debug = host_.DebugObject();
  unsigned long address = 0;
  if (debug == nullptr || line < 0 || line > 0xFFFF ||
      lines_.RetLineAddress(address, static_cast<unsigned short>(line)) == 0)
    return true;
  // The engine's own list is changed here, not breakpoints_; the host is then told to refresh the
  // marks.
  debug->ToggleBP(address, 1);
  host_.RefreshBreakpointMarks();
  return true;
}

void CCpuViewCore::OnOrigin() {
  TDebugClass* debug = Bind();
  // Does nothing while the engine reports a go mode other than 0; OnNewPc has the same guard.
  if (debug == nullptr || debug->GetGoMode() != 0) return;
  const uint32_t pc = debug->RetPCCounter();
  ShowAddress(pc);
  selAddr_ = pc;
}

void CCpuViewCore::OnNewPc() {
  TDebugClass* debug = host_.DebugObject();
  if (debug == nullptr || debug->GetGoMode() != 0) return;
  if (ERRORCODE e = debug->SetNewPCCounter(selAddr_); e != EC_OK) host_.ShowDebugError(e);
}

bool CCpuViewCore::MixedEnabled() const {
  TDebugClass* debug = host_.DebugObject();
  // A HEX file loads no line records: no source lines to mix in.
  return debug != nullptr && debug->RetSLDPtr() != nullptr && debug->IsSLDExist() != 0 &&
         debug->SLDIsModuleListExist() != 0;
}

bool CCpuViewCore::MixedChecked() const {
  TDebugClass* debug = host_.DebugObject();
  return debug != nullptr && debug->IsMixedSource() != 0;
}

void CCpuViewCore::OnMixed() {
  TDebugClass* debug = host_.DebugObject();
  if (debug == nullptr) return;
  debug->ToggleSource();
  // The lines held were formed under the previous setting, so the page is formed again from the
  // current top.
  ShowAddress(topAddr_);
}

void CCpuViewCore::OnAssemble(const std::string& text) {
  TDebugClass* debug = host_.DebugObject();
  if (debug == nullptr || text.empty()) return;
  // OnLineAsm takes a pointer to writable characters, so it gets a copy and the caller's text
  // stays unchanged.
  std::string line = text;
  unsigned short position = 0;
  const ERRORCODE e = debug->OnLineAsm(line.data(), &position, selAddr_);
  // EC_FAIL is reported with the position in the text; other errors go to the host's general error
  // display.
  if (e == EC_FAIL) {
    host_.ShowMessage("Cannot assemble '" + text + "' (position " + std::to_string(position) + ")");
    return;
  }
  if (e != EC_OK) {
    host_.ShowDebugError(e);
    return;
  }
  // The page still shows the old instruction, so it is formed again after the code changed.
  ShowAddress(topAddr_);
}

bool CCpuViewCore::OnPrintToFile(const std::string& path, unsigned long start, unsigned long stop) {
  TDebugClass* debug = host_.DebugObject();
  if (debug == nullptr) return false;
  // Tested before stop is limited to the last code address, so the message concerns the range as
  // entered.
  if (stop < start) {
    host_.ShowMessage("The stop address lies below the start address: nothing was written.");
    return false;
  }
  const unsigned long last = debug->LastMemAddr(LOC_CODE);
  stop = std::min(stop, last);
  namespace fs = std::filesystem;
  // Writing beside the target keeps an existing file at path intact until the listing is complete,
  // and the rename stays within one directory.
  const std::string temporary = path + ".tmp~";
  bool written = false;
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (out) {
      // A container of its own lets the listing page through memory without disturbing the lines
      // on screen.
      TUnweaveCont listing;
      listing.SetPDebug(debug);
      unsigned long address = start;
      bool first = true, done = start > last;
      while (!done) {
        ERRORCODE error = EC_OK;
        const unsigned long from = address;
        const unsigned long next = first ? listing.GotoAsmBuffer(address, kListingPage, error)
                                         : listing.PageDown(address, kListingPage, error);
        first = false;
        if (error != EC_OK) {
          // Marks the stream as failed, so a read error takes the same path as a write error: the
          // partial file is removed and the message shown.
          out.setstate(std::ios::failbit);
          break;
        }
        for (std::size_t i = 0; i < listing.LineCount(); ++i) {
          TUnweaveLine* l = listing.RetLinePtr(static_cast<unsigned short>(i));
          // Compares where the line begins, so with stop 0x10 an instruction starting at 0x10 is
          // written whole, even if its bytes run past it.
          if (l->RetAddress() > stop) {
            done = true;
            break;
          }
          out << l->GetUnweaveLine() << '\n';
        }
        // The end of code memory: the next page would wrap to its start.
        if (next <= from || listing.LineCount() == 0) done = true;
        address = next;
      }
      out.close();
      // Checked only after close, because the last buffered lines are flushed there and that write
      // can fail too.
      written = !out.fail();
    }
  }
  std::error_code ec;
  if (written) {
    fs::rename(temporary, path, ec);
    // A failed rename counts as a failed listing, so the temporary file is removed below.
    written = !ec;
  }
  if (!written) {
    fs::remove(temporary, ec);
    host_.ShowMessage("Cannot write the listing to '" + path + "'.");
  }
  return written;
}

}  // namespace ide
