// CpppSourceName: a file name as it comes from a command line, split into
// full name, extension, file name, base name and folder; the translator names
// its outputs from these parts. Both '/' and '\' separate folders, so names
// written for either platform split alike.
#pragma once

#include <string>

class CpppSourceName {
 public:
  CpppSourceName() = default;
  explicit CpppSourceName(const std::string& name);

  std::string fullName() const { return fullName_; }
  std::string extension() const { return extension_; }
  std::string fileName() const { return fileName_; }
  std::string baseName() const { return baseName_; }
  std::string folder() const { return folder_; }

  // The base name cut before the last "_prep" in it (m_prep gives m,
  // a_prep_b gives a); the base name itself when it holds no "_prep".
  std::string baseNameWithoutPrep() const;

 private:
  std::string fullName_;   // the name without one leading and one trailing quote
  std::string extension_;  // after the file name's last '.', without it
  std::string fileName_;   // after the last separator
  std::string baseName_;   // the file name up to its last '.'
  std::string folder_;     // before the last separator, without it
};
