// The plain search of the text view's find (`FindStringInLine`)
// and the unescaping of a search text (step 4 of `FindTextInBlock`, also
// used by the Replace dialog and Find in Files).
#pragma once

#include <cstddef>
#include <string>

// The offset of the first occurrence of pattern in the NUL-terminated text
// (exact bytes), or -1. With wholeWord an occurrence is skipped when the
// character before it or after it is a word character (isalnum or "_"),
// and the search goes on one character after the skipped occurrence's start.
int FindStringInLine(const char* text, const char* pattern, bool wholeWord);
// The same over the textLength bytes at text, which may hold NUL bytes.
int FindStringInLine(const char* text, size_t textLength, const char* pattern, bool wholeWord);

// Decodes, in one pass from left to right, "\\\\" to "\\", "\\a", "\\b",
// "\\f", "\\n", "\\r", "\\t", "\\v" to their control characters, "\\\""
// to '"' and "\\'" to "'"; a backslash before any other character, or at
// the end, stays. So a doubled backslash before n is a backslash and n.
std::string UnescapeSearchText(const std::string& text);

// True for a character of a word: an ASCII letter, a digit or "_", whatever
// the process locale.
bool IsSearchWordChar(char c);

// The message for a regular expression that does not compile: the text as
// the user gave it and the compile error's fixed text.
std::string RefusedRegExpMessage(const std::string& text, const std::string& error);
