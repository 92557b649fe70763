// The escape notation of the chip database's records. A record is kept as a
// text string; a backslash escape stands for a byte that text cannot hold:
//   \0 -> 0x00   \b -> 0x08   \v -> 0x0B   \f -> 0x0C
//   \x<digits>   -> the hexadecimal digits up to the next backslash or the
//                   end of the string, taken modulo 256 ("\x" alone is 0x00)
// A backslash before any other character (or at the very end) stays a
// backslash and the next character is read normally. Decoding runs in place:
// the decoded bytes never outnumber the characters.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ledgerly {

// Decodes the `length` characters at `text` in place and returns the number
// of decoded bytes (which may contain zero bytes).
std::size_t DecodeEscapes(char* text, std::size_t length);

// The escaped text of `bytes`: a form DecodeEscapes turns back into exactly
// these bytes, with no blank at the start (string tables trim leading blanks).
std::string EncodeEscapes(std::string_view bytes);

}  // namespace ledgerly
