// The path functions. A name's file part starts after its last separator;
// its extension is that part from its last dot (a leading dot included, as
// the Windows path splitting takes ".txt" for an extension).
#include "Converter/driver/DriverPaths.h"

#include <strings.h>
#include <cerrno>
#include <unistd.h>

#include <vector>

#include "Converter/driver/PathNoCase.h"

namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }

size_t fileStart(const std::string& path) {
  const size_t last = path.find_last_of("/\\");
  return last == std::string::npos ? 0 : last + 1;
}

size_t extensionStart(const std::string& path) {
  const size_t start = fileStart(path);
  const size_t dot = path.rfind('.');
  return dot == std::string::npos || dot < start ? path.size() : dot;
}

}  // namespace

std::string currentFolder() {
  std::vector<char> buffer(4096);
  while (!::getcwd(buffer.data(), buffer.size())) {
    if (errno != ERANGE) return {};
    buffer.resize(buffer.size() * 2);
  }
  return buffer.data();
}

std::string fileExtension(const std::string& path) { return path.substr(extensionStart(path)); }

std::string pathWithoutExtension(const std::string& path) { return path.substr(0, extensionStart(path)); }

std::string fileBaseName(const std::string& path) {
  const size_t start = fileStart(path);
  return path.substr(start, extensionStart(path) - start);
}

std::string fileNameOf(const std::string& path) { return path.substr(fileStart(path)); }

std::string folderOf(const std::string& path) { return path.substr(0, fileStart(path)); }

bool hasFolder(const std::string& path) { return path.find_first_of("/\\") != std::string::npos; }

std::string shortPathName(const std::string& path) { return path; }

std::string diskCasePath(const std::string& path) {
  if (path.empty()) return path;
  std::string absolute = path;
  if (!isSeparator(path.front())) {
    const std::string cwd = currentFolder();
    if (cwd.empty()) return path;
    absolute = cwd + "/" + path;
  }
  // Rebuild part by part; "." and empty parts fall away, ".." is looked up
  // like any name (every folder has it).
  std::string result;
  size_t at = 0;
  while (at < absolute.size()) {
    while (at < absolute.size() && isSeparator(absolute[at])) ++at;
    if (at == absolute.size()) break;
    size_t end = at;
    while (end < absolute.size() && !isSeparator(absolute[end])) ++end;
    const std::string part = absolute.substr(at, end - at);
    at = end;
    if (part == ".") continue;
    const std::string found = tools::findEntryNoCase(result.empty() ? "/" : result, part);
    if (found.empty()) return path;
    result = found;
  }
  if (result.empty()) result = "/";
  else if (isSeparator(absolute.back())) result += '/';
  return result;
}

bool equalsNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

bool startsWithNoCase(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() && ::strncasecmp(text.data(), prefix.data(), prefix.size()) == 0;
}
