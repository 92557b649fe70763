#include "ide/debugger/HexFormat.h"

#include <cstdio>

namespace ide {

void FormatHex4(uint32_t value, char* buffer) { std::snprintf(buffer, 9, "%04X", static_cast<unsigned>(value)); }

void FormatHex2(uint8_t value, char* buffer) {
  static const char kDigits[] = "0123456789ABCDEF";
  buffer[0] = kDigits[value >> 4];
  buffer[1] = kDigits[value & 0xF];
  buffer[2] = '\0';
}

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

}  // namespace ide
