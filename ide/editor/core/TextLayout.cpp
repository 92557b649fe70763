// Column rules of the text view. Every walk goes character by character
// from the line's start, so a tab's width follows the columns before it.
#include "ide/editor/core/TextLayout.h"

#include <algorithm>

namespace {

unsigned char Byte(std::string_view line, int i) { return static_cast<unsigned char>(line[static_cast<size_t>(i)]); }
bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// A tab moves to the next multiple of the tab size, and one already on a stop moves a whole stop:
// with tab 4, column 5 becomes 5 + 4 - 1 = 8 and column 4 becomes 8. A tab size of 0 would divide
// by zero, so the walks pass it through NormalTabSize first.
int Advance(int column, char c, int tab) { return c == '\t' ? column + tab - column % tab : column + 1; }

void AppendUtf8(std::string& out, unsigned code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    // Enough for codes up to 0xFFFF; DisplayText passes at most 0x2421. For example 0x2400 becomes
    // E2 90 80.
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace

// The result is itself in range, so normalising a size twice on the way through nested calls
// changes nothing.
int NormalTabSize(int tab) { return tab < 1 || tab > 32 ? 4 : tab; }

int Utf8SequenceLength(std::string_view line, int i) {
  const int size = static_cast<int>(line.size());
  if (i < 0 || i >= size) return 1;
  const unsigned char c = Byte(line, i);
  int need;
  unsigned lowest;
  // C0 and C1 are left out because they could only start overlong forms of ASCII; leads from F5 up
  // would pass 0x10FFFF.
  if (c >= 0xC2 && c <= 0xDF) {
    need = 2, lowest = 0x80;
  } else if (c >= 0xE0 && c <= 0xEF) {
    need = 3, lowest = 0x800;
  } else if (c >= 0xF0 && c <= 0xF4) {
    need = 4, lowest = 0x10000;
  } else {
    return 1;
  }
  // A sequence cut by the end of the line must not be read past it, so its lead byte counts alone.
  if (i + need > size) return 1;
  // The shift leaves the lead byte's payload bits: mask 0x1F for two bytes, 0x0F for three, 0x07
  // for four.
  unsigned code = c & (0x3F >> (need - 1));
  for (int k = 1; k < need; ++k) {
    const unsigned char d = Byte(line, i + k);
    if (!IsContinuation(d)) return 1;
    code = (code << 6) | (d & 0x3F);
  }
  // Right bit patterns are not enough: E0 80 80 decodes to 0, below the 0x800 a three-byte form
  // needs, ED A0 80 is the surrogate 0xD800, and F4 90 80 80 is 0x110000.
  if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 1;
  return need;
}

int NextCharIndex(std::string_view line, int i) {
  const int size = static_cast<int>(line.size());
  if (i >= size) return size;
  return std::min(size, std::max(i, 0) + Utf8SequenceLength(line, std::max(i, 0)));
}

int PrevCharIndex(std::string_view line, int i) {
  i = std::min(i, static_cast<int>(line.size()));
  if (i <= 0) return 0;
  // Goes back over continuation bytes to a possible lead, which counts only if its sequence ends
  // exactly at i. For 'a' followed by a stray 0x80 and i = 2, the 'a' has length 1 and not 2, so
  // the stray byte is its own character and the result is 1.
  for (int k = 1; k <= 4 && i - k >= 0; ++k) {
    if (IsContinuation(Byte(line, i - k))) continue;
    if (Utf8SequenceLength(line, i - k) == k) return i - k;
    break;
  }
  return i - 1;
}

// `from` must be a character start and fromColumn its column, or tabs after it get the wrong
// width. An index at or before `from` gives fromColumn.
int CharToColumnFrom(std::string_view line, int from, int fromColumn, int index, int tab) {
  tab = NormalTabSize(tab);
  index = std::min(index, static_cast<int>(line.size()));
  int column = fromColumn;
  // An ASCII byte is a character of its own: only the other bytes need the
  // UTF-8 sequence rules, which cost a call each.
  for (int i = from; i < index;) {
    const char c = line[static_cast<size_t>(i)];
    column = Advance(column, c, tab);
    i = static_cast<unsigned char>(c) < 0x80 ? i + 1 : NextCharIndex(line, i);
  }
  return column;
}

int CharToColumn(std::string_view line, int index, int tab) { return CharToColumnFrom(line, 0, 0, index, tab); }

int GetDisplayLength(std::string_view line, int tab) {
  return CharToColumn(line, static_cast<int>(line.size()), tab);
}

int ColumnToCharFrom(std::string_view line, int from, int fromColumn, int column, int tab) {
  tab = NormalTabSize(tab);
  if (column <= 0) return 0;
  const int size = static_cast<int>(line.size());
  int current = fromColumn;
  for (int i = from; i < size;) {
    const int next = NextCharIndex(line, i);
    current = Advance(current, line[static_cast<size_t>(i)], tab);
    // With tab 4 and a tab at column 0, the end is 4 and 4 - 2 = 2: columns 1 and 2 give the tab's
    // own index, columns 3 and 4 the index after it.
    if (current >= column) return current - tab / 2 < column ? next : i;
    i = next;
  }
  return size;
}

int ColumnToChar(std::string_view line, int column, int tab) { return ColumnToCharFrom(line, 0, 0, column, tab); }

int ColumnToCharAtFrom(std::string_view line, int from, int fromColumn, int column, int tab) {
  tab = NormalTabSize(tab);
  const int size = static_cast<int>(line.size());
  int current = fromColumn;
  for (int i = from; i < size; i = NextCharIndex(line, i)) {
    current = Advance(current, line[static_cast<size_t>(i)], tab);
    // The test is strict, so a tab covering columns 0 to 3 is hit by all four of them, and column
    // 4 belongs to the next character.
    if (current > column) return i;
  }
  return size;
}

int ColumnToCharAt(std::string_view line, int column, int tab) { return ColumnToCharAtFrom(line, 0, 0, column, tab); }

void CColumnMarks::Build(std::string_view line, int tab) {
  tab_ = NormalTabSize(tab);
  marks_.clear();
  // This mark keeps the list from being empty after Build, so the lookups can fall back on
  // front().
  marks_.push_back({0, 0});
  const int size = static_cast<int>(line.size());
  int column = 0, nextMark = kStep;
  for (int i = 0; i < size;) {
    // A mark is set only at a character start, at or after the step. If a three-byte character
    // starts at 63, the mark goes to 66 and the next is due at 130.
    if (i >= nextMark) {
      marks_.push_back({i, column});
      nextMark = i + kStep;
    }
    const char c = line[static_cast<size_t>(i)];
    column = Advance(column, c, tab_);
    i = static_cast<unsigned char>(c) < 0x80 ? i + 1 : NextCharIndex(line, i);
  }
  displayLength_ = column;
}

const CColumnMarks::SMark& CColumnMarks::AtIndex(int index) const {
  // The marks' indexes rise: the last one not after the index.
  auto it = std::upper_bound(marks_.begin(), marks_.end(), index,
                             [](int i, const SMark& m) { return i < m.index; });
  return it == marks_.begin() ? marks_.front() : *(it - 1);
}

// With marks at columns 0, 64 and 128, column 64 finds the mark at 0 when strict and the mark at
// 64 otherwise.
const CColumnMarks::SMark& CColumnMarks::BeforeColumn(int column, bool strict) const {
  // Columns rise too (never fall along a line).
  auto it = strict ? std::lower_bound(marks_.begin(), marks_.end(), column,
                                      [](const SMark& m, int c) { return m.column < c; })
                   : std::upper_bound(marks_.begin(), marks_.end(), column,
                                      [](int c, const SMark& m) { return c < m.column; });
  return it == marks_.begin() ? marks_.front() : *(it - 1);
}

int CColumnMarks::CharToColumn(std::string_view line, int index) const {
  const SMark& m = AtIndex(index);
  return CharToColumnFrom(line, m.index, m.column, index, tab_);
}

int CColumnMarks::ColumnToChar(std::string_view line, int column) const {
  // The walk returns at the first character whose end reaches the column:
  // no character before a mark whose column is below it does.
  if (column <= 0) return 0;
  // Strict, because the character ending exactly at the column lies before a mark at that column
  // and the walk still has to meet it.
  const SMark& m = BeforeColumn(column, true);
  return ColumnToCharFrom(line, m.index, m.column, column, tab_);
}

int CColumnMarks::ColumnToCharAt(std::string_view line, int column) const {
  // The first character whose end passes the column: none before a mark
  // whose column is at most it.
  const SMark& m = BeforeColumn(column, false);
  return ColumnToCharAtFrom(line, m.index, m.column, column, tab_);
}

std::string ExpandTabs(std::string_view line, int offset, int count, int tab) {
  tab = NormalTabSize(tab);
  const int size = static_cast<int>(line.size());
  offset = std::clamp(offset, 0, size);
  const int end = std::clamp(offset + std::max(count, 0), offset, size);
  std::string out;
  // The start column comes from the whole line before the offset, so a tab keeps its drawn width:
  // for "a\tb" from offset 1 with tab 4 it becomes three blanks, not four.
  int column = CharToColumn(line, offset, tab);
  for (int i = offset; i < end; ++i) {
    const char c = line[static_cast<size_t>(i)];
    if (c == '\t') {
      const int next = Advance(column, c, tab);
      out.append(static_cast<size_t>(next - column), ' ');
      column = next;
    } else {
      out += c;
      // Continuation bytes are copied but add no column, so a valid sequence counts once, at its
      // lead byte.
      if (!IsContinuation(static_cast<unsigned char>(c))) ++column;
    }
  }
  return out;
}

std::string DisplayText(std::string_view line, int offset, int count, int tab) {
  return DisplayText(line, offset, count, tab, -1);
}

std::string DisplayText(std::string_view line, int offset, int count, int tab, int offsetColumn) {
  tab = NormalTabSize(tab);
  const int size = static_cast<int>(line.size());
  offset = std::clamp(offset, 0, size);
  const int end = std::clamp(offset + std::max(count, 0), offset, size);
  std::string out;
  out.reserve(static_cast<size_t>(end - offset));
  // A caller that knows the column saves this walk; a wrong one would shift the tabs of the run.
  int column = offsetColumn >= 0 ? offsetColumn : CharToColumn(line, offset, tab);
  for (int i = offset; i < end;) {
    const unsigned char c = Byte(line, i);
    const int length = Utf8SequenceLength(line, i);
    if (c == '\t') {
      const int next = Advance(column, '\t', tab);
      out.append(static_cast<size_t>(next - column), ' ');
      column = next;
    } else {
      if (length > 1) {
        out.append(line.substr(static_cast<size_t>(i), static_cast<size_t>(std::min(length, end - i))));
      } else if (c < 0x20) {
        // The control pictures lie in the order of the control codes, so byte 0x01 becomes U+2401.
        // 0x7F is outside that run and has its own picture below.
        AppendUtf8(out, 0x2400 + c);
      } else if (c == 0x7F) {
        AppendUtf8(out, 0x2421);
      } else {
        AppendUtf8(out, c);  // ASCII, or a byte from 0x80 as Latin-1
      }
      ++column;
    }
    i += length;
  }
  return out;
}
