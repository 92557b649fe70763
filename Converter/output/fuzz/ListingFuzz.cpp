// The listing on arbitrary sources and event sequences: the input's first
// bytes pick mode, width and height, then 4-byte events (kind, file, line,
// flag) up to the first NUL byte; the rest is split at the next NUL into
// the main source and an included file, both written to disk. Any input
// must give a listing without fault.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Converter/frontend/Frontend.h"
#include "Converter/output/Output.h"

namespace {

const std::string& folder() {
  static std::string path = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "norvane-listing-fuzz-XXXXXX").string();
    return std::string(mkdtemp(pattern.data()) ? pattern : std::string("/tmp"));
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool loaded = (CpppLibrary::load(), true);
  (void)loaded;
  if (size < 3) return 0;
  std::string input(reinterpret_cast<const char*>(data), size);
  static const std::string mainFile = folder() + "/main.c", includedFile = folder() + "/inc.h",
                           listingFile = folder() + "/main.LST";
  const char* files[] = {mainFile.c_str(), includedFile.c_str()};

  CpppListing& listing = CpppListing::instance();
  listing.restoreDefaults();
  listing.setMode(1 + (data[0] & 1));
  listing.setPageWidth(1 + data[1] % 100);
  listing.setPageHeight(1 + data[2] % 30);
  listing.setBanner("BANNER");
  listing.setSkipFirstRecord(data[0] & 2);
  std::ostringstream events;
  listing.setEventStream(&events);
  listing.setEventDump(data[0] & 4);
  listing.reset();
  listing.setSourceName("main.c");

  std::size_t end = input.find('\0', 3);
  if (end == std::string::npos) end = input.size();
  int messages = 0;
  for (std::size_t at = 3; at + 4 <= end; at += 4) {
    auto kind = static_cast<uint8_t>(input[at]) % 6;
    const char* file = files[static_cast<uint8_t>(input[at + 1]) & 1];
    int64_t line = static_cast<uint8_t>(input[at + 2]);
    int32_t flag = static_cast<uint8_t>(input[at + 3]) % 7;
    CpppPosition position(file, line);
    CpppPosition other(files[(static_cast<uint8_t>(input[at + 1]) >> 1) & 1], line + flag - 3);
    switch (kind) {
      case 0: listing.incNestLevel(position); break;
      case 1: listing.decNestLevel(position); break;
      case 2: listing.addMessage(position, "message " + std::to_string(messages++)); break;
      case 3: listing.noteSourceLine(position, other, flag); break;
      case 4: listing.noteSourceLine(position, CpppPosition(), flag); break;
      default: listing.noteSourceLine(CpppPosition(), position, flag); break;
    }
  }
  std::string rest = end < input.size() ? input.substr(end + 1) : std::string();
  std::size_t split = rest.find('\0');
  std::ofstream(mainFile, std::ios::binary) << rest.substr(0, split);
  std::ofstream(includedFile, std::ios::binary) << (split == std::string::npos ? "" : rest.substr(split + 1));
  if (!listing.write(listingFile)) abort();
  listing.restoreDefaults();
  return 0;
}
