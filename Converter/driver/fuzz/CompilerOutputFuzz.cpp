// libFuzzer target: any bytes as the output of a C51-family compiler and as
// its listing. The message records must each hold one line of the output
// (or, for the "C500" record, the whole output), with a file only when the
// line names one; the listing copy must equal the part of the bytes from
// the first line that begins with the marker, found here the plain way, for
// the real marker and for a short one that random bytes meet often.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "Converter/driver/KeilMessages.h"
#include "Converter/driver/ListingMerge.h"

namespace {

// The bytes from the first line that begins with `marker`; empty without one.
std::string expectedCopy(std::string_view text, std::string_view marker) {
  size_t start = 0;
  while (start < text.size()) {
    if (text.substr(start, marker.size()) == marker) return std::string(text.substr(start));
    const size_t end = text.find('\n', start);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return {};
}

void checkCopy(std::string_view text, std::string_view marker) {
  if (text.empty()) return;
  std::FILE* in = ::fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
  char* buffer = nullptr;
  size_t size = 0;
  std::FILE* out = ::open_memstream(&buffer, &size);
  if (!in || !out) __builtin_trap();
  tools::copyFromMarker(in, out, marker);
  std::fclose(in);
  std::fclose(out);
  const bool equal = std::string_view(buffer, size) == expectedCopy(text, marker);
  std::free(buffer);
  if (!equal) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  MessageList records;
  addCompilerMessages(text, records);
  for (const MessageRecord& record : records) {
    if (record.text.empty() || (record.text != text && text.find(record.text) == std::string_view::npos)) {
      __builtin_trap();
    }
    if (record.file.empty() && record.line != 0) __builtin_trap();
    if (!record.file.empty() && record.text.find(" OF " + record.file) == std::string::npos) __builtin_trap();
    if (record.kind != 0 && record.kind != 1) __builtin_trap();
  }
  checkCopy(text, "ASSEMBLY LISTING OF GENERATED OBJECT CODE");
  checkCopy(text, "AB");
  return 0;
}
