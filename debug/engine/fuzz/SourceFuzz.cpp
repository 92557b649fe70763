// Any bytes as a source file: indexed, then every line read through buffers
// of several sizes (the first input byte picks the tab size). A line without
// tabs and NULs must come back as its bytes, without its CR LF or LF end and
// cut at the buffer; nothing may be read or written past a buffer.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "debug/engine/Pathwise.h"

namespace {

std::string InputPath() {
  const char* folder = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  return std::string(folder) + "/engine_source_fuzz_" + std::to_string(::getpid()) + ".c";
}

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = InputPath();
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return 0;
  if (size != 0) std::fwrite(data, 1, size, out);
  std::fclose(out);

  TSourceFile file(path.c_str());
  file.SetTabSize(size != 0 ? data[0] % 12 : 8);
  if (file.BuildLineIndex() != 1) return 0;
  const char* text = reinterpret_cast<const char*>(data);
  std::size_t start = 0;
  for (uint32_t line = 0; line < file.LineCount(); ++line) {
    const void* feed = std::memchr(text + start, '\n', size - start);
    std::size_t end = feed != nullptr ? static_cast<std::size_t>(static_cast<const char*>(feed) - text) : size;
    std::size_t length = end - start;
    if (feed != nullptr && length > 0 && text[end - 1] == '\r') --length;
    const bool plain = std::memchr(text + start, '\t', length) == nullptr && std::memchr(text + start, '\0', length) == nullptr;
    for (std::size_t room : {std::size_t{2}, std::size_t{17}, std::size_t{255}}) {
      std::string buffer(room + 2, '#');
      Check(file.GetLine(line, buffer.data(), room) == 1);
      Check(buffer[room + 1] == '#');
      if (plain) {
        std::size_t expected = std::min({length, room, std::size_t{255}});
        Check(std::strlen(buffer.c_str()) == expected);
        Check(std::memcmp(buffer.data(), text + start, expected) == 0);
      }
    }
    start = end + 1;
  }
  char small[4];
  Check(file.GetLine(file.LineCount(), small, 3) == 0);
  return 0;
}
