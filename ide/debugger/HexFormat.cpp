#include "ide/debugger/HexFormat.h"

namespace ide {

namespace {
const char kDigits[] = "0123456789ABCDEF";
}  // namespace

void FormatHex4(uint32_t value, char* buffer) {
  // Every CPU line's title: by hand rather than through snprintf.
  int digits = 4;
  while (digits < 8 && (value >> (4 * digits)) != 0) ++digits;
  for (int i = 0; i < digits; ++i) buffer[i] = kDigits[(value >> (4 * (digits - 1 - i))) & 0xF];
  buffer[digits] = '\0';
}

void FormatHex2(uint8_t value, char* buffer) {
  buffer[0] = kDigits[value >> 4];
  buffer[1] = kDigits[value & 0xF];
  buffer[2] = '\0';
}

bool IsHexCharacter(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

}  // namespace ide
