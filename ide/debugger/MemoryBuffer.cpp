/*
 * Turns a window's worth of target memory into fixed-width hex dump text and keeps a scrolling
 * view over it. Vertical moves end in SetTop, which clamps the top line and has FormMemoryBuffer
 * read the target once and rebuild the rows. Mouse hits go the other way: ByteAddressAt takes the
 * address back out of a formed line, so the column constants and the row format must change
 * together. EditByte then works on the target directly and forms the rows again. The screen line
 * count must be set first, since zero lines form nothing.
 */
#include "ide/debugger/MemoryBuffer.h"

#include <algorithm>
#include <cstdio>

#include "debug/engine/DebugClass.h"

namespace ide {

namespace {

constexpr int kMemoryWindowCategory = 2;
const std::string kTrailingLine(43, ' ');

bool IsAsciiAlnum(unsigned char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

char CMemoryBuffer::LocationToChar(LOCATE space) {
  if (space == kEepromSpace) return 'E';
  switch (space) {
    case LOC_CODE: return 'C';
    case LOC_DEFDATA: return 'D';
    case LOC_XDATA: return 'X';
    case LOC_SFR: return 'S';
    default: return 'Z';
  }
}

int CMemoryBuffer::GetLineBytes(unsigned line, unsigned char* out) const {
  if (bytes_.empty()) return 0;
  std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(line) * kDumpBytesPerLine, kDumpBytesPerLine, out);
  return kDumpBytesPerLine;
}

// A zero count returns before anything is touched, so earlier lines stay. Without a debug object
// all count rows are formed from zero bytes.
unsigned CMemoryBuffer::FormMemoryBuffer(LOCATE space, unsigned first, unsigned count) {
  if (count == 0) return 0;
  lines_.clear();
  TDebugClass* debug = host_ != nullptr ? host_->DebugObject() : nullptr;
  const uint32_t start = SpaceBase(space) + first * kDumpBytesPerLine;
  // Only the rows inside the space are formed and read.
  unsigned rows = count;
  if (debug != nullptr) {
    const int32_t size = debug->SizeMem(space);
    const uint64_t end = SpaceBase(space) + static_cast<uint64_t>(size > 0 ? size : 0);
    // Rounds up so a partly filled last row counts: a space of 100 bytes with first 5 starts at
    // 80, and (20 + 15) / 16 gives 2 rows.
    const uint64_t inside = end > start ? (end - start + kDumpBytesPerLine - 1) / kDumpBytesPerLine : 0;
    rows = static_cast<unsigned>(std::min<uint64_t>(rows, inside));
  }
  bytes_.assign(static_cast<std::size_t>(rows) * kDumpBytesPerLine + 1, 0);
  readFailed_ = false;
  if (debug != nullptr && rows != 0) {
    const int32_t size = debug->SizeMem(space);
    const uint64_t end = SpaceBase(space) + static_cast<uint64_t>(size);
    // Stops the read at the end of the space: in that example 20 bytes, not 32, and the other 12
    // keep their zeros.
    const uint32_t length = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{rows} * kDumpBytesPerLine, end - start));
    ++reads_;
    readBytes_ += length;
    // One read covers all rows, so a failure turns every byte of the dump into dashes and every
    // character into a dot.
    readFailed_ = debug->ReadBlock(space, start, static_cast<int32_t>(length), bytes_.data(), -1) != EC_OK;
  }
  const char letter = LocationToChar(space);
  for (unsigned row = 0; row < rows; ++row) {
    unsigned char b[kDumpBytesPerLine];
    GetLineBytes(row, b);
    char text[kDumpLineLength + 1];
    // A prefix of 12 characters, the bytes in 47, 4 blanks and 16 characters make 79, leaving one
    // place in text for the zero.
    int at = std::snprintf(text, sizeof text, "%c:%06X    ", letter,
                           static_cast<unsigned>(start + row * kDumpBytesPerLine));
    for (int k = 0; k < kDumpBytesPerLine; ++k) {
      if (readFailed_)
        at += std::snprintf(text + at, sizeof text - static_cast<std::size_t>(at), k + 1 < kDumpBytesPerLine ? "-- " : "--");
      else
        at += std::snprintf(text + at, sizeof text - static_cast<std::size_t>(at), k + 1 < kDumpBytesPerLine ? "%02X " : "%02X",
                            b[k]);
    }
    at += std::snprintf(text + at, sizeof text - static_cast<std::size_t>(at), "    ");
    for (int k = 0; k < kDumpBytesPerLine; ++k) text[at++] = !readFailed_ && IsAsciiAlnum(b[k]) ? static_cast<char>(b[k]) : '.';
    text[at] = '\0';
    lines_.emplace_back(text);
  }
  // Closes the dump with a blank row. Its 43 characters are not the 79 of a dump line, so
  // ByteAddressAt refuses it.
  lines_.push_back(kTrailingLine);
  bytes_.clear();
  bytes_.shrink_to_fit();
  return first;
}

long CMemoryViewCore::GetLineCount() const {
  TDebugClass* debug = host_.DebugObject();
  if (debug == nullptr) return -1;
  const int32_t size = debug->SizeMem(space_);
  return size > 0 ? size / kDumpBytesPerLine : 0;
}

int CMemoryViewCore::GetLineLength(unsigned row) const {
  const int length = static_cast<int>(std::string(buffer_.GetLine(row)).size());
  return length == 0 ? kMemoryViewColumns : length;
}

uint32_t CMemoryViewCore::GetColor(int index) const { return DebugWindowColor(host_, kMemoryWindowCategory, index); }

void CMemoryViewCore::Refresh() {
  if (host_.DebugObject() == nullptr) return;
  buffer_.BottomMemoryBuffer(space_, topLine_, screenLines_);
}

void CMemoryViewCore::SetTop(long line) {
  const long count = GetLineCount();
  // The upper limit goes first: an empty space has count 0 and gives -1, which the lower limit
  // lifts to 0.
  if (line > count - 1) line = count - 1;
  if (line < 0) line = 0;
  topLine_ = static_cast<unsigned>(line);
  buffer_.GotoLine(space_, topLine_, screenLines_);
}

bool CMemoryViewCore::OnVScroll(int code, unsigned position) {
  if (host_.DebugObject() == nullptr || code == kThumbTrack) return false;
  const long count = GetLineCount();
  const long top = topLine_, page = screenLines_;
  long next = top;
  switch (code) {
    case kLineUp: if (top > 0) next = top - 1; break;
    case kLineDown: if (top + page < count) next = top + 1; break;
    // Pages overlap by one line, and max keeps a page of one line moving.
    case kPageUp: next = top - std::max(page - 1, 1L); break;
    case kPageDown: next = top + std::max(page - 1, 1L); break;
    case kThumbPosition: next = static_cast<long>(position); break;
    case kScrollTop: next = 0; break;
    case kScrollBottom: next = count - page + 1; break;
    default: return false;
  }
  SetTop(next);
  return topLine_ != static_cast<unsigned>(top);
}

bool CMemoryViewCore::ScrollBy(int lines) {
  if (host_.DebugObject() == nullptr || lines == 0) return false;
  const long count = GetLineCount();
  const unsigned top = topLine_;
  // The limit below includes top so that a turn down never moves the view up after kScrollBottom:
  // with 16 lines, 10 on screen and top 7, it is max(6, 7), and the view stays.
  long next = static_cast<long>(top) + lines;
  // Down only while the last line is not on screen yet.
  if (lines > 0) next = std::min(next, std::max(count - static_cast<long>(screenLines_), static_cast<long>(top)));
  SetTop(next);
  return topLine_ != top;
}

bool CMemoryViewCore::OnHScroll(int code, int pageWidth, int position) {
  const int old = firstColumn_;
  int next = old;
  switch (code) {
    case kLineUp: next = old - 1; break;
    case kLineDown: next = old + 1; break;
    case kPageUp: next = old - std::max(pageWidth - 1, 1); break;
    case kPageDown: next = old + std::max(pageWidth - 1, 1); break;
    case kThumbPosition: next = position; break;
    case kScrollTop: next = 0; break;
    case kScrollBottom: next = kMemoryViewColumns + 1 - pageWidth; break;
    default: return false;
  }
  firstColumn_ = std::clamp(next, 0, kMemoryViewColumns - 1);
  return firstColumn_ != old;
}

bool CMemoryViewCore::FitWidth(int pageWidth) {
  if (pageWidth < kMemoryViewColumns || firstColumn_ == 0) return false;
  firstColumn_ = 0;
  return true;
}

bool CMemoryViewCore::ByteAddressAt(unsigned row, int column, uint32_t& address) const {
  const std::string line = buffer_.GetLine(row);
  if (line.size() != static_cast<std::size_t>(kDumpLineLength) || column < 0) return false;
  int byte = -1;
  if (column >= kDumpFirstByteColumn && column < kDumpFirstByteColumn + 3 * kDumpBytesPerLine)
    byte = (column - kDumpFirstByteColumn) / 3;
  else if (column >= kDumpCharColumn && column < kDumpCharColumn + kDumpBytesPerLine)
    byte = column - kDumpCharColumn;
  if (byte < 0) return false;
  // The address comes from the row's own six digits: on row D:000010, column 19 gives (19 - 12) /
  // 3 = 2 and so 0x12, as does character column 65.
  address = static_cast<uint32_t>(std::stoul(line.substr(2, 6), nullptr, 16)) + static_cast<uint32_t>(byte);
  return true;
}

bool CMemoryViewCore::EditByte(unsigned row, int column) {
  TDebugClass* debug = host_.DebugObject();
  uint32_t address = 0;
  if (debug == nullptr || row >= screenLines_ || !ByteAddressAt(row, column, address)) return false;
  unsigned char byte = 0;
  // Read afresh from the target, so the preset does not depend on a dump that may be old or show
  // dashes.
  if (debug->ReadBlock(space_, address, 1, &byte, -1) != EC_OK) return false;
  char preset[8];
  std::snprintf(preset, sizeof preset, "0x%X", byte);
  unsigned long value = 0;
  if (!host_.EnterValue(preset, value) || value > 0xFF) return false;
  byte = static_cast<unsigned char>(value & 0xFF);
  const bool written = debug->WriteBlock(space_, address, 1, &byte, -1) == EC_OK;
  Refresh();
  return written;
}

}  // namespace ide
