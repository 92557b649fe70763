// A test's text in a buffer: the buffer started empty and filled with the
// text (lines split at CR LF), with no undo step.
#pragma once

#include <string>
#include <string_view>

#include "ide/editor/core/TextBuffer.h"

namespace ide::editor_tests {

inline void Fill(CLucidTextBuffer& buffer, const std::string& text) {
  buffer.InitNew();
  int endLine = 0, endChar = 0;
  buffer.InternalInsertText(nullptr, 0, 0, std::string_view(text), endLine, endChar);
}

}  // namespace ide::editor_tests
