// Splitting a file name: one leading double quote is removed and then one
// trailing one; the folder ends at the last separator, the extension starts
// after the file name's last dot. Case is kept in every part.
#include "Converter/driver/SourceName.h"

#include <utility>

#include "Converter/driver/ModuleName.h"

// The splitting is the module name's own, so a source and its module are
// always cut at the same separator and dot.
CpppSourceName::CpppSourceName(const std::string& name) {
  SourceNameParts parts = splitSourceName(name);
  fullName_ = std::move(parts.fullName);
  extension_ = std::move(parts.extension);
  fileName_ = std::move(parts.fileName);
  baseName_ = std::move(parts.baseName);
  folder_ = std::move(parts.folder);
}

std::string CpppSourceName::baseNameWithoutPrep() const {
  size_t prep = baseName_.rfind("_prep");
  return prep == std::string::npos ? baseName_ : baseName_.substr(0, prep);
}
