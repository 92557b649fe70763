// Column rules of the text view. Every walk goes character by character
// from the line's start, so a tab's width follows the columns before it.
#include "ide/editor/core/TextLayout.h"

#include <algorithm>

namespace {

unsigned char Byte(std::string_view line, int i) { return static_cast<unsigned char>(line[static_cast<size_t>(i)]); }
bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

int Advance(int column, char c, int tab) { return c == '\t' ? column + tab - column % tab : column + 1; }

void AppendUtf8(std::string& out, unsigned code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace

int NormalTabSize(int tab) { return tab < 1 || tab > 32 ? 4 : tab; }

int Utf8SequenceLength(std::string_view line, int i) {
  const int size = static_cast<int>(line.size());
  if (i < 0 || i >= size) return 1;
  const unsigned char c = Byte(line, i);
  int need;
  unsigned lowest;
  if (c >= 0xC2 && c <= 0xDF) {
    need = 2, lowest = 0x80;
  } else if (c >= 0xE0 && c <= 0xEF) {
    need = 3, lowest = 0x800;
  } else if (c >= 0xF0 && c <= 0xF4) {
    need = 4, lowest = 0x10000;
  } else {
    return 1;
  }
  if (i + need > size) return 1;
  unsigned code = c & (0x3F >> (need - 1));
  for (int k = 1; k < need; ++k) {
    const unsigned char d = Byte(line, i + k);
    if (!IsContinuation(d)) return 1;
    code = (code << 6) | (d & 0x3F);
  }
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
  for (int k = 1; k <= 4 && i - k >= 0; ++k) {
    if (IsContinuation(Byte(line, i - k))) continue;
    if (Utf8SequenceLength(line, i - k) == k) return i - k;
    break;
  }
  return i - 1;
}

int CharToColumn(std::string_view line, int index, int tab) {
  tab = NormalTabSize(tab);
  index = std::min(index, static_cast<int>(line.size()));
  int column = 0;
  // An ASCII byte is a character of its own: only the other bytes need the
  // UTF-8 sequence rules, which cost a call each.
  for (int i = 0; i < index;) {
    const char c = line[static_cast<size_t>(i)];
    column = Advance(column, c, tab);
    i = static_cast<unsigned char>(c) < 0x80 ? i + 1 : NextCharIndex(line, i);
  }
  return column;
}

int GetDisplayLength(std::string_view line, int tab) {
  return CharToColumn(line, static_cast<int>(line.size()), tab);
}

int ColumnToChar(std::string_view line, int column, int tab) {
  tab = NormalTabSize(tab);
  if (column <= 0) return 0;
  const int size = static_cast<int>(line.size());
  int current = 0;
  for (int i = 0; i < size;) {
    const int next = NextCharIndex(line, i);
    current = Advance(current, line[static_cast<size_t>(i)], tab);
    if (current >= column) return current - tab / 2 < column ? next : i;
    i = next;
  }
  return size;
}

int ColumnToCharAt(std::string_view line, int column, int tab) {
  tab = NormalTabSize(tab);
  const int size = static_cast<int>(line.size());
  int current = 0;
  for (int i = 0; i < size; i = NextCharIndex(line, i)) {
    current = Advance(current, line[static_cast<size_t>(i)], tab);
    if (current > column) return i;
  }
  return size;
}

std::string ExpandTabs(std::string_view line, int offset, int count, int tab) {
  tab = NormalTabSize(tab);
  const int size = static_cast<int>(line.size());
  offset = std::clamp(offset, 0, size);
  const int end = std::clamp(offset + std::max(count, 0), offset, size);
  std::string out;
  int column = CharToColumn(line, offset, tab);
  for (int i = offset; i < end; ++i) {
    const char c = line[static_cast<size_t>(i)];
    if (c == '\t') {
      const int next = Advance(column, c, tab);
      out.append(static_cast<size_t>(next - column), ' ');
      column = next;
    } else {
      out += c;
      if (!IsContinuation(static_cast<unsigned char>(c))) ++column;
    }
  }
  return out;
}

std::string DisplayText(std::string_view line, int offset, int count, int tab) {
  tab = NormalTabSize(tab);
  const int size = static_cast<int>(line.size());
  offset = std::clamp(offset, 0, size);
  const int end = std::clamp(offset + std::max(count, 0), offset, size);
  std::string out;
  out.reserve(static_cast<size_t>(end - offset));
  int column = CharToColumn(line, offset, tab);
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
