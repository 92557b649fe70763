// Path splitting and composing (see PathParts.h).
#include "ide/project/PathParts.h"

namespace ide {

// Cuts off the drive, then splits at the last separator, then at the last full stop:
// "C:\src\main.c" gives "C:", "\src\", "main" and ".c". Joining the four parts in that order gives
// the path back.
PathParts SplitPath(const std::string& path) {
  PathParts p;
  std::size_t at = 0;
  // "C:main.c" has no separator after the colon, so "C:" stays in the name.
  if (path.size() >= 2 && path[1] == ':' && path[0] != '/' && path[0] != '\\' &&
      (path.size() == 2 || IsSeparator(path[2]))) {
    p.drive = path.substr(0, 2);
    at = 2;
  }
  std::size_t lastSep = std::string::npos;
  for (std::size_t i = at; i < path.size(); ++i)
    if (IsSeparator(path[i])) lastSep = i;
  std::size_t nameAt = at;
  if (lastSep != std::string::npos) {
    p.folder = path.substr(at, lastSep + 1 - at);
    nameAt = lastSep + 1;
  }
  std::string rest = path.substr(nameAt);
  // Searched in the last name only, so the full stop of a folder such as "v1.2/make" starts no
  // extension.
  std::size_t dot = rest.rfind('.');
  if (dot == std::string::npos) {
    p.name = rest;
  } else {
    p.name = rest.substr(0, dot);
    p.ext = rest.substr(dot);
  }
  return p;
}

char SeparatorOf(const std::string& path) {
  return path.find('\\') != std::string::npos && path.find('/') == std::string::npos ? '\\' : '/';
}

std::string MakePath(const std::string& drive, const std::string& folder, const std::string& name,
                     const std::string& ext) {
  std::string out = drive + folder;
  // An empty folder gets no separator, which keeps a bare name relative.
  if (!folder.empty() && !IsSeparator(folder.back())) out += SeparatorOf(drive + folder);
  out += name;
  if (!ext.empty()) {
    if (ext[0] != '.') out += '.';
    out += ext;
  }
  return out;
}

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

bool EndsWithNoCase(const std::string& s, const std::string& tail) {
  // The length test must come first, or the subtraction would wrap for a short s.
  return s.size() >= tail.size() && Lower(s.substr(s.size() - tail.size())) == Lower(tail);
}

bool EqualNoCase(const std::string& a, const std::string& b) { return Lower(a) == Lower(b); }

}  // namespace ide
