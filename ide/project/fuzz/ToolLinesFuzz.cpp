// libFuzzer target: a tool's output, fed to the line splitter in pieces
// whose sizes the first byte chooses. The lines joined with LF must equal
// lines of the whole text split at once (for inputs below the length
// limit), and no line may be longer than the limit.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "ide/project/ToolRun.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::size_t piece = 1 + data[0] % 64;
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  ide::CToolLineSplitter splitter;
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size(); at += piece)
    splitter.Feed(text.data() + at, std::min(piece, text.size() - at), lines);
  splitter.Flush(lines);
  // The lines as the whole text gives them: split at LF, one CR before
  // it dropped; the text after the last LF is a line when it is not empty
  // after its own CR is dropped.
  std::vector<std::string> expected;
  std::size_t from = 0;
  for (;;) {
    std::size_t lf = text.find('\n', from);
    std::string line = text.substr(from, lf == std::string::npos ? std::string::npos : lf - from);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (lf == std::string::npos) {
      if (!line.empty()) expected.push_back(line);
      break;
    }
    expected.push_back(line);
    from = lf + 1;
  }
  for (const std::string& l : lines)
    if (l.size() > ide::CToolLineSplitter::kMaxLine) std::abort();
  if (text.size() < ide::CToolLineSplitter::kMaxLine && lines != expected) std::abort();
  return 0;
}
