// Splitting of file names and the module name; see ModuleName.h.
#include "Converter/driver/ModuleName.h"

#include <cctype>

SourceNameParts splitSourceName(std::string_view name) {
  SourceNameParts parts;
  if (!name.empty() && name.front() == '"') {
    name.remove_prefix(1);
    // A trailing quote goes only if a leading one did; the empty test covers a name that is a lone
    // quote.
    if (!name.empty() && name.back() == '"') name.remove_suffix(1);
  }
  parts.fullName = std::string(name);
  std::size_t separator = name.find_last_of("/\\");
  std::string_view file = name;
  if (separator != std::string_view::npos) {
    parts.folder = std::string(name.substr(0, separator));
    file = name.substr(separator + 1);
  }
  parts.fileName = std::string(file);
  // Searching `file`, not `name`, keeps a dot in a folder out of it: "a.b/main" has no extension.
  std::size_t dot = file.rfind('.');
  // Without a dot, `dot` is npos and substr takes the whole file name.
  parts.baseName = std::string(file.substr(0, dot));
  if (dot != std::string_view::npos) parts.extension = std::string(file.substr(dot + 1));
  return parts;
}

std::string moduleName(std::string_view baseName, std::string_view extension) {
  constexpr std::string_view kPrep = "_prep";
  // The size test comes first because the unsigned subtraction would wrap for a shorter name and
  // make substr throw.
  if (baseName.size() >= kPrep.size() && baseName.substr(baseName.size() - kPrep.size()) == kPrep)
    baseName.remove_suffix(kPrep.size());
  std::string name(baseName);
  if (extension.empty()) return name;
  // "m_prep" with "i" or "I" gives "m.cpp"; the cast keeps negative char values out of tolower.
  bool preprocessed = extension.size() == 1 && std::tolower(static_cast<unsigned char>(extension[0])) == 'i';
  name += '.';
  name += preprocessed ? std::string_view("cpp") : extension;
  return name;
}

std::string moduleName(std::string_view sourceName) {
  SourceNameParts parts = splitSourceName(sourceName);
  return moduleName(parts.baseName, parts.extension);
}
