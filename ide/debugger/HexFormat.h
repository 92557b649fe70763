// Small hexadecimal helpers of the CPU window: the address and byte texts of
// its lines and the character test of its Goto dialog.
#pragma once

#include <cstdint>

namespace ide {

// "%04X": upper case, at least four digits (0x12345 gives "12345"). The
// buffer holds at least 9 bytes.
void FormatHex4(uint32_t value, char* buffer);
// Two upper-case digits, high digit first, and a terminating zero (3 bytes).
void FormatHex2(uint8_t value, char* buffer);
// '0' to '9', 'a' to 'f', 'A' to 'F'.
bool IsHexCharacter(char c);

}  // namespace ide
