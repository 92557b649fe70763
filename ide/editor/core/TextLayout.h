// The text view's column rules over one line of bytes: UTF-8 stepping
// (a valid sequence is one character of one column; any other byte is a
// character of its own), tab expansion to the next stop, and the display
// form of a line for the screen (tabs as blanks, bytes from 0x80 outside a
// valid sequence as their Latin-1 character, control bytes as Unicode
// control pictures). Character indexes stay byte offsets.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// A tab size outside 1 to 32 is used as 4.
int NormalTabSize(int tab);

// The length of the valid UTF-8 sequence that starts at byte i, or 1 (an
// ASCII byte, a stray continuation byte, a bad or cut sequence).
int Utf8SequenceLength(std::string_view line, int i);
// The index of the next character after i (the line's length at most).
int NextCharIndex(std::string_view line, int i);
// The index of the character before i (0 at least).
int PrevCharIndex(std::string_view line, int i);

// The display column after `index` bytes; a sequence counts once its
// first byte is before the index.
int CharToColumn(std::string_view line, int index, int tab);
int GetDisplayLength(std::string_view line, int tab);
// The character index for a display column, by the half-tab rule: at the
// first character whose end reaches the column, the index after it when
// (its end - tab / 2) is below the column, else its own index.
int ColumnToChar(std::string_view line, int column, int tab);
// The character at a display column: the first one whose end passes it,
// or the line's length.
int ColumnToCharAt(std::string_view line, int column, int tab);

// Where the walks of a long line start: the column at a character start
// about every kStep bytes, made in one walk of the line. CharToColumn and
// the two ColumnToChar rules then walk from the nearest mark before the
// place, so a position costs at most kStep bytes instead of the line up to
// it. The marks hold for the line's bytes and tab size they were made from.
class CColumnMarks {
 public:
  static constexpr int kStep = 64;
  void Build(std::string_view line, int tab);
  int CharToColumn(std::string_view line, int index) const;
  int ColumnToChar(std::string_view line, int column) const;
  int ColumnToCharAt(std::string_view line, int column) const;
  int DisplayLength() const { return displayLength_; }

 private:
  struct SMark {
    int index, column;
  };
  // The last mark at or before the index, or before the column (`strict`:
  // whose column is below it, else at most it).
  const SMark& AtIndex(int index) const;
  const SMark& BeforeColumn(int column, bool strict) const;
  int tab_ = 4;
  int displayLength_ = 0;
  std::vector<SMark> marks_;  // the first is (0, 0)
};

// The walks from a known character start (index, its column) on, for the
// marks; the plain forms start at (0, 0).
int CharToColumnFrom(std::string_view line, int from, int fromColumn, int index, int tab);
int ColumnToCharFrom(std::string_view line, int from, int fromColumn, int column, int tab);
int ColumnToCharAtFrom(std::string_view line, int from, int fromColumn, int column, int tab);

// The display text of `count` bytes from `offset` (clamped to the line),
// tabs aligned as drawn from the line's start and turned into blanks, and
// the bytes as ExpandTabs leaves them.
std::string ExpandTabs(std::string_view line, int offset, int count, int tab);
// The same run as UTF-8 for the screen, one character per column.
std::string DisplayText(std::string_view line, int offset, int count, int tab);
// The same with the column of `offset` known (-1: walked from the start).
std::string DisplayText(std::string_view line, int offset, int count, int tab, int offsetColumn);

// The geometry that maps client pixels to text positions.
struct CViewGeometry {
  int lineHeight = 1;
  int charWidth = 1;
  int marginWidth = 0;
  int topLine = 0;
  int offsetChar = 0;
};
