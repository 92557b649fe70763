// The parts of a file name as a command line gives it, and the module name
// of a source. The module name is what the module's initialiser and cleaner
// are named after, by the semantic pass that defines them and by the link
// object that calls them, so both take it from here: the base name without
// a trailing "_prep", a dot and the extension, an "i" extension (a kept
// preprocessor output) read as "cpp". A name without extension keeps no dot.
#pragma once

#include <string>
#include <string_view>

struct SourceNameParts {
  std::string fullName;   // without one leading and one trailing double quote
  std::string extension;  // after the file name's last '.', empty without one
  std::string fileName;   // after the last '/' or '\'
  std::string baseName;   // the file name up to its last '.'
  std::string folder;     // before the last '/' or '\', empty without one
};

SourceNameParts splitSourceName(std::string_view name);

std::string moduleName(std::string_view baseName, std::string_view extension);
std::string moduleName(std::string_view sourceName);
