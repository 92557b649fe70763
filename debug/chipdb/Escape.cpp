// Escape notation of the chip database: decoder used at run time and encoder
// used by the table generator. The encoder writes a printable character as
// itself except right after a \x escape (whose digit run only ends at the
// next backslash) and for the backslash itself; zero bytes become the short
// "\0", every other byte "\xHH".
#include "debug/chipdb/Escape.h"

#include <cstdio>

namespace ledgerly {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::size_t DecodeEscapes(char* text, std::size_t length) {
  std::size_t in = 0, out = 0;
  while (in < length) {
    char c = text[in++];
    if (c != '\\' || in == length) {
      text[out++] = c;
      continue;
    }
    char kind = text[in];
    switch (kind) {
      case '0': text[out++] = '\0'; ++in; break;
      case 'b': text[out++] = '\x08'; ++in; break;
      case 'v': text[out++] = '\x0B'; ++in; break;
      case 'f': text[out++] = '\x0C'; ++in; break;
      case 'x': {
        ++in;
        unsigned value = 0;
        // The digit run ends at the next backslash or the end; characters
        // that are no hexadecimal digits inside it are skipped.
        while (in < length && text[in] != '\\') {
          int digit = HexDigit(text[in++]);
          if (digit >= 0) value = (value * 16 + static_cast<unsigned>(digit)) & 0xFF;
        }
        text[out++] = static_cast<char>(value);
        break;
      }
      default:
        text[out++] = '\\';  // the next character is read normally
        break;
    }
  }
  return out;
}

std::string EncodeEscapes(std::string_view bytes) {
  std::string text;
  bool afterHex = false;
  for (unsigned char byte : bytes) {
    bool literal = byte > 0x20 && byte < 0x7F && byte != '\\' && !afterHex;
    if (literal) {
      text += static_cast<char>(byte);
    } else if (byte == 0) {
      text += "\\0";
      afterHex = false;
      continue;
    } else {
      char buf[5];
      std::snprintf(buf, sizeof buf, "\\x%02X", byte);
      text += buf;
      afterHex = true;
      continue;
    }
    afterHex = false;
  }
  return text;
}

}  // namespace ledgerly
