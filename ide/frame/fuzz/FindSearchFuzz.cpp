// libFuzzer target: the first line of the input is a find-what text, its
// first byte the search flags, the rest a file. Compiling the pattern
// never fails hard, a search of the file ends in bounded time, every
// reported line number lies within the file's lines and every shown text
// is at most one 999-character piece; masks split and match without
// failing.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "ide/frame/core/FindInFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  uint32_t flags = 0;
  if (data[0] & 1) flags |= ide::FIND_MATCH_CASE;
  if (data[0] & 2) flags |= ide::FIND_WHOLE_WORD;
  if (data[0] & 4) flags |= ide::FIND_REGEXP;
  std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::size_t nl = rest.find('\n');
  std::string what = rest.substr(0, nl);
  std::string file = nl == std::string::npos ? std::string() : rest.substr(nl + 1);
  what = what.c_str();  // the dialog's text holds no NUL

  for (const std::string& mask : ide::SplitMasks(what)) ide::MaskMatches(mask, file.substr(0, 64));

  ide::CFileSearcher searcher(what, flags);
  if (!searcher.IsValid()) return 0;
  // One scratch file for the run, removed at its end.
  static std::string path = [] {
    char pattern[] = "/tmp/ide-find-fuzz-XXXXXX";
    int fd = mkstemp(pattern);
    if (fd >= 0) close(fd);
    std::atexit([] { unlink(path.c_str()); });
    return std::string(pattern);
  }();
  std::ofstream(path, std::ios::binary | std::ios::trunc) << file;
  long lines = 1;
  for (char c : file) lines += c == '\n';
  std::string error;
  searcher.SearchFile(path, [&](const std::string& text, int line) {
    if (line < 1 || line > lines || text.size() > ide::kFindPieceLength) std::abort();
  }, nullptr, &error);
  return 0;
}
