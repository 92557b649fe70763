// Reader utilities. FindPattern is a plain substring search (std::search with
// the Boyer-Moore-Horspool searcher would pay only for long patterns, and no
// caller has one).
#include "debug/loader/ReaderUtils.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "debug/loader/TargetAccess.h"

// Stateless conversions for the readers: pointer tags to memory spaces, bytes to integers,
// hexadecimal text to bytes and paths to file names. The exception is address printing, which asks
// the registered access object for the space letter and language. Unknown tags and schemes give
// LOC_NONE instead of an error.
LOCATE DefPointerSpace(unsigned char tag, unsigned char scheme) {
  switch (scheme) {
    case 1: {
      static constexpr LOCATE kScheme1[] = {LOC_NONE, LOC_IDATA, LOC_XDATA, LOC_PDATA, LOC_DEFDATA, LOC_CODE};
      return tag < 6 ? kScheme1[tag] : LOC_NONE;
    }
    case 2: {
      static constexpr LOCATE kScheme2[] = {LOC_DEFDATA, LOC_XDATA, LOC_PDATA, LOC_CODE};
      // Only the low two bits select the space, so tag 5 gives LOC_XDATA just as tag 1 does.
      return kScheme2[tag & 3];
    }
    case 3:
      if (tag == 0) return LOC_IDATA;
      if (tag == 1) return LOC_XDATA;
      return LOC_NONE;
    case 4:
      switch (tag) {
        case 0x00: return LOC_XDATA;
        case 0x40: return LOC_IDATA;
        case 0x60: return LOC_PDATA;
        case 0x80: return LOC_CODE;
        default: return LOC_NONE;
      }
    default:
      return LOC_NONE;
  }
}

uint32_t ReadLittleEndian(const unsigned char* bytes, unsigned n) {
  n %= 256;
  uint32_t value = 0;
  // Runs from the highest used byte down to byte 0: for 34 12 (hex) and n = 2 the value goes 0x12,
  // then 0x1234.
  for (unsigned i = std::min(n, 4u); i-- > 0;) value = (value << 8) | bytes[i];
  return value;
}

uint32_t ReadBigEndian(const unsigned char* bytes, unsigned n) {
  uint32_t value = 0;
  // For n above 4 the first four bytes form the value and the rest are ignored.
  for (unsigned i = 0; i < std::min(n, 4u); ++i) value = (value << 8) | bytes[i];
  return value;
}

uint16_t ReadWord(const unsigned char* bytes) { return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)); }

// A character that is neither digit nor letter gives 0, the same as '0', so only IsHexDigit can
// tell them apart.
int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return 0;
}

int IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f') ? 1 : 0;
}

char NibbleChar(unsigned value) {
  if (value < 10) return static_cast<char>('0' + value);
  if (value < 16) return static_cast<char>('A' + value - 10);
  return 0;
}

// Working in place is possible because the write position i / 2 never passes the read position i.
// "4A" becomes 4 * 16 + 10 = 0x4A; an odd last character is ignored and no terminator is added.
void HexTextToBytes(char* text, unsigned length) {
  for (unsigned i = 0; i + 1 < length; i += 2)
    text[i / 2] = static_cast<char>(HexDigitValue(text[i]) * 16 + HexDigitValue(text[i + 1]));
}

const char* FileNameOf(const char* path) {
  const char* slash = std::strrchr(path, '\\');
  const char* forward = std::strrchr(path, '/');
  // Both pointers lie in the same path, so the larger one is the later separator: "C:\a/b.c" gives
  // "b.c".
  if (forward != nullptr && (slash == nullptr || forward > slash)) slash = forward;
  if (slash != nullptr) return slash + 1;
  if (const char* colon = std::strrchr(path, ':'); colon != nullptr) return colon + 1;
  return path;
}

int PrintAddress(uint32_t address, LOCATE space, char* text) {
  TBufferClass* access = RegisteredAccessObject();
  char letter = access != nullptr ? access->RetMemorySpaceCh(space) : ' ';
  LANGSTATE language = access != nullptr ? access->RetLangType() : LS_C;
  // The longest result, a letter with eight digits, takes 12 characters and the terminator, which
  // fits in 16. Without an access object the letter is a blank and the C form is used.
  std::snprintf(text, 16, language == LS_C ? "%c:0x%X" : "%c:0%Xh", letter, address);
  return 0;
}

int PrintAddressG(uint32_t address, LOCATE space, char* text) {
  char buffer[256];
  PrintAddress(address, space, buffer);
  std::strcpy(text, buffer);
  return 0;
}

bool FindPattern(const char* data, unsigned length, const char* pattern, unsigned patternLength) {
  if (patternLength == 0 || length < patternLength || data == nullptr || pattern == nullptr) return false;
  // std::search returns the end of the data when nothing matches; a match at the very end still
  // starts before it.
  return std::search(data, data + length, pattern, pattern + patternLength) != data + length;
}
