// Small text operations of the engine: trimming, cutting at a character
// set, the line text of the mixed source/assembly view. (The parts of a
// path are in FileNames.h.)
#pragma once

#include <string>
#include <string_view>

namespace pathwise {

// Removes leading blanks and tabs.
void LeftTrim(std::string& text);
// Ends the text one character after its first character that belongs to
// `set`, so that character stays.
void CutAfterFirstOf(std::string& text, std::string_view set);
// Every "\r" and "\n" becomes a blank.
void BlankLineEnds(std::string& text);
// The file-name test that accepts every name.
int AcceptAnyFileName(const char* name);

}  // namespace pathwise
