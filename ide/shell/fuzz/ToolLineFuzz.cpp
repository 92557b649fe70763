// libFuzzer target: any bytes as one line of tool output and as the texts
// of the msg_out forms. The split must stay inside the message (its parts
// are pieces of it), the shown line is the parts joined as the writer
// joins them, and a double click on the resulting record never points at
// one of the files that are not opened.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ide/shell/core/OutputWindow.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string message(reinterpret_cast<const char*>(data), size);
  ide::ToolLineParts parts = ide::SplitToolLine(message);
  if (parts.empty != (size <= 3)) std::abort();
  if (!parts.empty) {
    if (message.find(parts.file) == std::string::npos || message.find(parts.text) == std::string::npos)
      std::abort();
  }
  ide::OutputLine line = ide::ToolOutputLine(message);
  if (message.find("ASlink") == std::string::npos && !parts.empty) {
    std::string shown = parts.file.empty() ? parts.text : parts.file + ":" + parts.line + ":" + parts.text;
    // A line without a file part points nowhere, whatever its number.
    int number = parts.file.empty() ? 0 : ide::ToolLineNumber(parts.line);
    if (line.text != shown || line.line != number) std::abort();
  }
  ide::FormCLine(message, [](const std::string& f) { return "/prj/" + f; });
  std::string text = message.c_str();  // the forms take NUL-terminated texts
  ide::FormFLine(static_cast<int>(size % 11) - 1, text.c_str(), static_cast<int>(size) - 5, text.c_str(),
                 static_cast<long>(size), text.c_str(), nullptr);
  ide::FormDLine(static_cast<int>(size % 4), static_cast<long>(size), text.c_str(), 1, text.c_str());
  if (auto target = ide::OutputLineTarget(line, static_cast<int>(size % 4), "/nonexistent/")) {
    std::string p = target->path;
    for (const char* ext : {".hex", ".HEX", ".obj", ".lib"})
      if (p.size() >= 4 && p.compare(p.size() - 4, 4, ext) == 0) std::abort();
  }
  return 0;
}
