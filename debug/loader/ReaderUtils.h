// Small helpers shared by the object-file readers, the HEX code, the type
// table and the exported queries: byte-order reads, hexadecimal digits, the
// space of a generic pointer, the file-name part of a path, address texts
// and a byte-pattern search.
#pragma once

#include <cstdint>

#include "common/DebugRecords.h"

// Space of a generic pointer from its tag byte under a vendor's scheme
// (4: sdcc's, 0x00 xdata, 0x40 idata, 0x60 pdata, 0x80 code).
LOCATE DefPointerSpace(unsigned char tag, unsigned char scheme);

// Value of n bytes (n taken modulo 256), least significant first; bytes
// beyond the fourth no longer change a 32-bit value.
uint32_t ReadLittleEndian(const unsigned char* bytes, unsigned n);
// Value of n bytes, most significant first; at most 4 bytes count.
uint32_t ReadBigEndian(const unsigned char* bytes, unsigned n);
// 16-bit value, least significant byte first.
uint16_t ReadWord(const unsigned char* bytes);

int HexDigitValue(char c);
int IsHexDigit(char c);
char NibbleChar(unsigned value);
// Converts `length` hexadecimal characters in place into length / 2 bytes.
void HexTextToBytes(char* text, unsigned length);

// The part after the last '\\' or '/', else after the last ':', else the path.
const char* FileNameOf(const char* path);

// "<letter>:0x1234" in C, "<letter>:01234h" otherwise, using the registered
// access object's space letter and language. `text` holds at least 16 bytes.
// Exported with C names (the query functions of the library).
extern "C" int PrintAddress(uint32_t address, LOCATE space, char* text);
extern "C" int PrintAddressG(uint32_t address, LOCATE space, char* text);

// True when the pattern occurs in the data; false for an empty pattern.
bool FindPattern(const char* data, unsigned length, const char* pattern, unsigned patternLength);
