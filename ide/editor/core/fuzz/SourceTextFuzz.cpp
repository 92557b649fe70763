// libFuzzer target of what the source view reads from files: the C
// colouring and the class browse reader.
//
// Byte 0 chooses. Even: lines of C text, each parsed from the previous
// line's cookie with and without a block buffer; the two cookies must be
// equal and never 0xFFFFFFFF, the blocks must fit the buffer of three per
// character, stand in non-decreasing order inside the line and carry a
// colour of the colouring. Odd: a browse file's text, walked into a
// reader and finished; a refused text must give one line of the form
// "PATH(LINE): class browse file malformed: REASON".
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "ide/editor/core/EditorCore.h"

namespace {

#define Check(ok) CheckAt((ok), __LINE__)
void CheckAt(bool ok, int line) {
  if (ok) return;
  std::fprintf(stderr, "source_text_fuzz: the check on line %d failed\n", line);
  std::abort();
}

bool KnownColour(int colour) {
  return colour == COLORINDEX_NORMALTEXT || colour == COLORINDEX_KEYWORD || colour == COLORINDEX_COMMENT ||
         colour == COLORINDEX_NUMBER || colour == COLORINDEX_STRING || colour == COLORINDEX_PREPROCESSOR;
}

void FuzzColouring(const std::string& text) {
  std::istringstream in(text);
  uint32_t cookie = 0;
  for (std::string line; std::getline(in, line);) {
    std::vector<TEXTBLOCK> blocks(line.size() * 3);
    int count = 0, none = 0;
    const uint32_t drawn = ParseCLine(cookie, line, blocks.empty() ? nullptr : blocks.data(), count);
    const uint32_t plain = ParseCLine(cookie, line, nullptr, none);
    Check(drawn == plain && drawn != 0xFFFFFFFFu && none == 0);
    Check(count >= 0 && static_cast<size_t>(count) <= blocks.size());
    for (int i = 0; i < count; ++i) {
      Check(blocks[i].charPos >= 0 && static_cast<size_t>(blocks[i].charPos) <= line.size());
      Check(i == 0 || blocks[i].charPos >= blocks[i - 1].charPos);
      Check(KnownColour(blocks[i].colorIndex));
    }
    cookie = drawn;
  }
}

void FuzzBrowse(const std::string& text) {
  ClassInfoReader reader;
  std::string message;
  const bool read = ReadClassBrowseText(text, "f_browse.xml", reader, message);
  if (!read) {
    Check(message.rfind("f_browse.xml(", 0) == 0);
    Check(message.find("): class browse file malformed: ") != std::string::npos);
    Check(message.find('\n') == std::string::npos);
  } else {
    Check(message.empty());
  }
  reader.Finish();
  for (const auto& [key, info] : reader.Classes()) Check(info.key == key && info.type >= 0 && info.type <= 2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  if (data[0] & 1) FuzzBrowse(rest);
  else FuzzColouring(rest);
  return 0;
}
