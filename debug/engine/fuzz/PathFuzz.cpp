// Any text as a source path setting: every source path entry must be an
// absolute folder without "." or ".." parts, ending in one separator, one
// per non-blank piece between ";" and in their order; the path text is kept
// whole.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "debug/engine/Pathwise.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A setting is a C string: it ends at the first NUL.
  std::string text(reinterpret_cast<const char*>(data), size);
  text.resize(std::strlen(text.c_str()));
  TPathCollection paths;
  paths.InitColl();
  std::string module = "/prog/";
  paths.SetAbsModulePath(module);
  ERRORCODE result = paths.SetSourcePath(text.c_str());
  std::size_t pieces = 0;
  for (std::string_view rest(text);;) {
    std::size_t cut = rest.find(';');
    std::string_view piece = rest.substr(0, cut);
    if (piece.find_first_not_of(" \t") != std::string_view::npos) ++pieces;
    if (cut == std::string_view::npos) break;
    rest = rest.substr(cut + 1);
  }
  std::size_t sources = 0;
  for (int i = 0; i < paths.GetPathNum(); ++i) {
    if (paths.GetPathType(i) != PT_SOURCE) continue;
    Check(i == static_cast<int>(sources));  // at the front
    ++sources;
    std::string_view folder = paths.GetPathToFind(i);
    Check(!folder.empty() && folder.front() == '/' && folder.back() == '/');
    Check(folder.find("//") == std::string_view::npos);
    Check(folder.find("/./") == std::string_view::npos && folder.find("/../") == std::string_view::npos);
  }
  Check(paths.GetPathNum() == static_cast<int>(sources) + 3);
  if (result == EC_OK) {
    Check(sources == pieces);
    std::vector<char> copy(text.size() + 1);
    paths.MakeFindPath(copy.data(), copy.size());
    Check(text == copy.data());
  } else {
    Check(result == 7 && sources == 0);
  }
  return 0;
}
