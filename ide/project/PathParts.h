// Splitting and composing paths in the manner of the C library's
// _splitpath and _makepath, for Windows and Linux forms alike: both "\" and
// "/" separate folders; "X:" followed by a separator (or ending the path) is
// a drive; a path that starts with "/" has no drive.
#pragma once

#include <string>

namespace ide {

struct PathParts {
  std::string drive;   // "C:" or empty
  std::string folder;  // with its trailing separator, or empty
  std::string name;    // base name
  std::string ext;     // with its full stop, or empty
};

inline bool IsSeparator(char c) { return c == '\\' || c == '/'; }
PathParts SplitPath(const std::string& path);
std::string MakePath(const std::string& drive, const std::string& folder, const std::string& name,
                     const std::string& ext);
// The separator a path uses: '\' when it holds one and no '/', else '/'.
char SeparatorOf(const std::string& path);
// ASCII lower case, for comparisons without regard to case.
std::string Lower(std::string s);
bool EndsWithNoCase(const std::string& s, const std::string& tail);
bool EqualNoCase(const std::string& a, const std::string& b);

}  // namespace ide
