// Character classes of the C locale, whatever locale the process has set:
// letters, digits and case are ASCII only, so bytes 0x80 to 0xFF are never
// letters and never change case (the <cctype> functions follow setlocale).
#pragma once

inline bool AsciiIsUpper(char c) { return c >= 'A' && c <= 'Z'; }
inline bool AsciiIsLower(char c) { return c >= 'a' && c <= 'z'; }
inline bool AsciiIsAlpha(char c) { return AsciiIsUpper(c) || AsciiIsLower(c); }
inline bool AsciiIsDigit(char c) { return c >= '0' && c <= '9'; }
inline bool AsciiIsAlnum(char c) { return AsciiIsAlpha(c) || AsciiIsDigit(c); }
inline bool AsciiIsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
inline bool AsciiIsWordChar(char c) { return AsciiIsAlpha(c) || AsciiIsDigit(c) || c == '_'; }
inline char AsciiUpper(char c) { return AsciiIsLower(c) ? static_cast<char>(c - 'a' + 'A') : c; }
inline char AsciiLower(char c) { return AsciiIsUpper(c) ? static_cast<char>(c - 'A' + 'a') : c; }
