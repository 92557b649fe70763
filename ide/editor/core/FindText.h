// The plain search of the text view's find (`FindStringInLine`)
// and the unescaping of a search text (step 4 of `FindTextInBlock`, also
// used by the Replace dialog and Find in Files).
#pragma once

#include <string>

// The offset of the first occurrence of pattern in the NUL-terminated text
// (exact bytes), or -1. With wholeWord an occurrence is skipped when the
// character before it or after it is a word character (isalnum or "_"),
// and the search goes on one character after the skipped occurrence's start.
int FindStringInLine(const char* text, const char* pattern, bool wholeWord);

// Replaces, in this order and each everywhere: "\\\\" by "\\", then "\\a",
// "\\b", "\\f", "\\n", "\\r", "\\t", "\\v" by their control characters, "\\\""
// by '"' and "\\'" by "'". Being successive passes, a doubled backslash
// before n also ends as a line feed, as the replacements run one after another.
std::string UnescapeSearchText(const std::string& text);

// True for a character of a word: a letter, a digit or "_" (C locale).
bool IsSearchWordChar(char c);
