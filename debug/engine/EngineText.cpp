// The engine's text operations (see EngineText.h).
#include "debug/engine/EngineText.h"

#include <algorithm>

namespace pathwise {

void LeftTrim(std::string& text) {
  std::size_t first = text.find_first_not_of(" \t");
  // A text of blanks and tabs alone has no first character to keep and is erased whole.
  text.erase(0, first == std::string::npos ? text.size() : first);
}

void CutAfterFirstOf(std::string& text, std::string_view set) {
  std::size_t at = text.find_first_of(set);
  // With "AB;CD" and the set ";", at is 2 and "AB;" remains; without a match the text stays whole.
  if (at != std::string::npos) text.resize(at + 1);
}

void BlankLineEnds(std::string& text) {
  std::replace_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
}

int AcceptAnyFileName(const char*) { return 1; }

}  // namespace pathwise
