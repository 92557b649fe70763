// File-name texts of the engine: names recorded in object files and project
// lists come with "\" or "/" separators and sometimes a drive ("C:\SRC\A.C");
// on disk the separator is "/". These helpers take such a name apart and join
// a folder with a name, and find a name in a folder without regard to case.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pathwise {

// The separator of folder texts kept by the engine.
inline constexpr char kSeparator = '/';

inline bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// The part after the last separator or, without one, after the last ":".
std::string_view FileNamePart(std::string_view path);

// The folder (everything up to and with the last separator, or up to and
// with the drive colon) and the name with its extension.
void SplitPath(std::string_view path, std::string& folder, std::string& name);

// folder + name with one separator between them (the folder's own trailing
// separator is used when it has one); the name alone for an empty folder.
std::string JoinPath(std::string_view folder, std::string_view name);

// Whether two names are equal without regard to ASCII letter case.
bool SameNameNoCase(std::string_view a, std::string_view b);

// The entry of `folder` named `name` without regard to case, exactly as
// it is on disk ("" when the folder holds none). An entry whose name equals
// `name` exactly is preferred. Nothing is matched as a pattern.
std::string FindInFolder(const std::string& folder, std::string_view name);

// FindInFolder for many names in a row (a module list): each folder is read
// at most once, when a name is not there as given.
class FolderCache {
 public:
  std::string Find(const std::string& folder, std::string_view name);

 private:
  // The entries of one folder by their lower-case names.
  using Listing = std::unordered_map<std::string, std::vector<std::string>>;
  const Listing& ListingOf(const std::string& folder);

  std::unordered_map<std::string, Listing> folders_;
};

}  // namespace pathwise
