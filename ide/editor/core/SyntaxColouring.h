// C syntax colouring of the source view: a single pass over one line that
// starts from the parse state (cookie) the previous line left, splits the
// line into coloured blocks and returns the state for the next line. The
// text view caches the cookies per line and asks without a block buffer
// when it only needs the state.
#pragma once

#include <cstdint>
#include <string_view>

#include "ide/editor/core/ColorIndexes.h"

// Cookie bits: the state at a line boundary (the first line starts at 0).
constexpr uint32_t COOKIE_LINE_COMMENT = 0x01;  // inside a "//" comment
constexpr uint32_t COOKIE_DIRECTIVE = 0x02;     // inside a preprocessor directive
constexpr uint32_t COOKIE_COMMENT = 0x04;       // inside a "/*" comment not yet closed
constexpr uint32_t COOKIE_STRING = 0x08;        // inside a string constant
constexpr uint32_t COOKIE_CHAR = 0x10;          // inside a character constant

// True when the first length characters of text equal one of the 70 words
// of the C, C++ and 8051-C keyword table (exactly, case-sensitively).
bool IsCKeyword(const char* text, int length);

// True for a number: "0x" and more than nothing after it, all hexadecimal
// digits; or a decimal digit followed by digits, "+", "-", ".", "E", "e".
bool IsCNumber(const char* text, int length);

// True when the path ends, in any case, in ".cpp", ".hpp", ".c" or ".h":
// only such documents are coloured.
bool IsCSourceFile(std::string_view path);

// The cookie at the end of line, given the cookie at its start. With a
// block buffer (room for three blocks per character of the line) the
// blocks are appended from blocks[count] on, in non-decreasing position,
// and count is advanced; without one (null) only the state is computed,
// and the words are not classified. A string or character constant closes
// at a quote after an even number of backslashes; the two characters of
// "/*", "*/" and "//" belong to one pair only, so "/*/" stays open and
// "*//" that ends a comment starts no line comment.
uint32_t ParseCLine(uint32_t cookie, std::string_view line, TEXTBLOCK* blocks, int& count);
