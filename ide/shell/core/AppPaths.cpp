// Path rules of the application, by path components rather than by
// character counts.
#include "ide/shell/core/AppPaths.h"

#include <filesystem>
#include <strings.h>

namespace ide {
namespace {

// Derives names and folders from path text alone, without looking at the disk. The file-type tests
// share one extension comparison, the temp-name pair adds and removes the same mark, and the
// Include, Lib and Help paths all build on InstallFolderOf, passing on its empty result.
std::string Extension(const std::string& path) {
  return std::filesystem::path(path).extension().string();
}

bool ExtensionIs(const std::string& path, const char* ext) {
  return strcasecmp(Extension(path).c_str(), ext) == 0;
}

}  // namespace

bool IsProjectFile(const std::string& path) {
  return ExtensionIs(path, ".uv2") || ExtensionIs(path, ".prj");
}

std::string TempCopyName(const std::string& path) {
  std::filesystem::path p(path);
  // The stem ends at the last dot: "a.b.c" becomes "a.b__temp.c".
  std::string name = p.stem().string() + "__temp" + p.extension().string();
  return (p.parent_path() / name).string();
}

std::string OriginalOfTempCopy(const std::string& tempPath) {
  std::filesystem::path p(tempPath);
  std::string stem = p.stem().string();
  static const std::string mark = "__temp";
  // The size test must come first: with a shorter stem the subtraction would wrap around and
  // compare would throw.
  if (stem.size() < mark.size() || stem.compare(stem.size() - mark.size(), mark.size(), mark) != 0)
    return {};
  std::string name = stem.substr(0, stem.size() - mark.size()) + p.extension().string();
  return (p.parent_path() / name).string();
}

std::string InstallFolderOf(const std::string& programPath) {
  if (programPath.empty()) return {};
  std::filesystem::path folder = std::filesystem::path(programPath).parent_path();
  std::filesystem::path parent = folder.parent_path();
  std::string out = parent.string();
  // A parent that is the root already ends in '/', so "/bin/w" gives "/" and not "//".
  if (out.empty() || out.back() != '/') out += '/';
  return out;
}

std::string StdDirectoryOf(const std::string& programPath, bool include) {
  std::string folder = InstallFolderOf(programPath);
  if (folder.empty()) return {};
  return folder + (include ? "Include" : "Lib");
}

std::string HelpFilePathOf(const std::string& programPath) {
  std::string folder = InstallFolderOf(programPath);
  if (folder.empty()) return {};
  return folder + "Help/Wrenfield.hlp";
}

bool IsCompilableName(const std::string& name) {
  return ExtensionIs(name, ".cpp") || ExtensionIs(name, ".c") || ExtensionIs(name, ".a51");
}

}  // namespace ide
