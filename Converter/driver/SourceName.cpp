// Splitting a file name: one leading double quote is removed and then one
// trailing one; the folder ends at the last separator, the extension starts
// after the file name's last dot. Case is kept in every part.
#include "Converter/driver/SourceName.h"

CpppSourceName::CpppSourceName(const std::string& name) : fullName_(name) {
  if (!fullName_.empty() && fullName_.front() == '"') {
    fullName_.erase(0, 1);
    if (!fullName_.empty() && fullName_.back() == '"') fullName_.pop_back();
  }
  size_t separator = fullName_.find_last_of("/\\");
  if (separator == std::string::npos) {
    fileName_ = fullName_;
  } else {
    fileName_ = fullName_.substr(separator + 1);
    folder_ = fullName_.substr(0, separator);
  }
  size_t dot = fileName_.rfind('.');
  if (dot == std::string::npos) {
    baseName_ = fileName_;
  } else {
    extension_ = fileName_.substr(dot + 1);
    baseName_ = fileName_.substr(0, dot);
  }
}

std::string CpppSourceName::baseNameWithoutPrep() const {
  size_t prep = baseName_.rfind("_prep");
  return prep == std::string::npos ? baseName_ : baseName_.substr(0, prep);
}
