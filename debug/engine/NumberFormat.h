// Numbers of the four expression languages: the format detection that
// decides whether a text is a hexadecimal or decimal number of a language
// (or none), and the value readers that go with it.
//
// Language 0 writes hexadecimal as "0X1F", languages 1 and 2 as "1FH"
// (language 2 also allows a "D" suffix on decimals), language 3 as "$1F".
// The detection upper-cases the text and trims it in place, and drops the
// suffix it recognised, so the reader then sees the digits alone.
//
// A value wider than the reader (more than 4 significant hexadecimal digits
// for the 16-bit reader, 8 for the 32-bit one, or a decimal above the
// width) is no number: the readers report it instead of cutting it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace pathwise {

enum NumberFormat : int {
  NF_HEX = 0,   // hexadecimal
  NF_DEC = 1,   // decimal
  NF_NONE = 2,  // not a number
};

// The format of text in the language; text is upper-cased, trimmed, cut
// after its first blank or comma and stripped of a recognised suffix.
NumberFormat DetectNumberFormat(int language, std::string& text);

// Hexadecimal digits after leading zeros, up to the first other character;
// nothing when more significant digits follow than `digits`.
std::optional<uint32_t> ReadHexDigits(const std::string& text, std::size_t from, int digits);
// The run of decimal digits at the end of the text; nothing when its value
// does not fit `bits` bits.
std::optional<uint32_t> ReadDecimalTail(const std::string& text, int bits);

// The value of a text the detection gave `format` for, read as the
// language writes it (prefixes skipped), in 16 or 32 bits; nothing for
// NF_NONE or a value too wide.
std::optional<uint32_t> ReadNumber(int language, NumberFormat format, const std::string& text, int bits);

// Detection and reading in one: the value, or nothing when the text is no
// number of the language.
std::optional<uint32_t> ParseNumber(int language, std::string text, int bits);

}  // namespace pathwise
