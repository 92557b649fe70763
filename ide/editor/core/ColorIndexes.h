// The colour indexes a text view asks of GetColor and the coloured blocks
// a line is split into; the C colouring writes the syntax indexes.
#pragma once

// One coloured block of a line: from `charPos` to the next block's position.
struct TEXTBLOCK {
  int charPos = 0;
  int colorIndex = 0;
};

// Colour indexes asked of GetColor.
enum : int {
  COLORINDEX_WHITESPACE = 0,   // the area without text
  COLORINDEX_BKGND = 1,        // the text background; the margin when it is off
  COLORINDEX_NORMALTEXT = 2,
  COLORINDEX_SELMARGIN = 3,
  COLORINDEX_SELBKGND = 4,
  COLORINDEX_SELTEXT = 5,
  // The syntax colours of C sources.
  COLORINDEX_KEYWORD = 6,
  COLORINDEX_COMMENT = 7,
  COLORINDEX_NUMBER = 8,
  COLORINDEX_STRING = 10,
  COLORINDEX_PREPROCESSOR = 11,
};
