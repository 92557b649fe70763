// The project record: the open project's names and paths, its files with
// the names of every file that building them produces, and its settings.
// The application keeps one record for its whole run; opening, creating and
// closing a project refill or empty it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ide/project/Archive.h"
#include "ide/project/CommonPrjSettings.h"

namespace ide {

// A file's local settings; none yet, and an empty archive form.
class CLocFileSettings {
 public:
  void Serialize(CArchiveWriter&) const {}
  bool Serialize(CArchiveReader&) { return true; }
};

enum FileKind { kOtherFile = 0, kAsmFile = 1, kCFile = 2, kCppFile = 3 };

// The kind of a path by its ending, without regard to case.
int FileKindOf(const std::string& path);

class CFileInfo {
 public:
  CFileInfo() = default;
  // projectFolder: the folder outputs go to and relative paths are read
  // against; empty when no project is open (outputs lie beside the source).
  explicit CFileInfo(const std::string& path, const std::string& projectFolder = {});
  CFileInfo(const CFileInfo&) = default;
  CFileInfo& operator=(const CFileInfo& other);

  void SetPath(const std::string& path);
  const std::string& GetPath() const { return path_; }
  int GetId() const { return id_; }
  void SetId(int id) { id_ = id; }
  std::int32_t GetTime() const { return time_; }
  int GetKind() const { return kind_; }
  std::int32_t ReadFileTime(const std::string& path) const;
  void DeriveNames(const std::string& path, int kind);
  // Deletes the intermediate files that exist. Never deletes a file of the
  // project (projectFiles, this record's own path included, compared as
  // absolute paths without regard to case) nor anything but a regular file.
  // Answers the number of files deleted.
  int DeleteOutputs(const std::vector<std::string>& projectFiles = {}) const;
  void Serialize(CArchiveWriter& ar) const;
  bool Serialize(CArchiveReader& ar);

  // Derived names
  std::string preprocessed;  // O N .i
  std::string asmDebug;      // O N .adb
  std::string listing;       // O N .lst
  std::string symbols;       // O N .sym
  std::string generatedAsm;  // O N .a51
  std::string object;        // S N .obj for assembler, else O N .obj
  std::string cSource;       // the path when its extension is exactly ".c"
  std::string symbolMap;     // O N .smb
  std::string relocList;     // O N .rst
  std::string symbols2;      // O N .sym
  std::string ecppCopy;      // O N .cpp when the extension is exactly ".cpp"
  CLocFileSettings local;
  std::string projectFolder;

 private:
  std::string path_;
  std::int32_t time_ = 0;
  int id_ = 0;
  int kind_ = 0;
};

class CPrjInfo {
 public:
  explicit CPrjInfo(std::string stdInclude = {}, std::string stdLib = {})
      : settings(std::move(stdInclude), std::move(stdLib)) {}

  std::string GetProjectFileName() const { return projectFileName_; }
  std::string GetProjectPath() const { return projectPath_; }
  std::string GetHexFile() const { return hexFile_; }
  std::string GetOutputFile() const { return outputFile_; }
  std::string GetMapFile() const { return mapFile_; }
  std::string GetProjectFolder() const { return projectFolder_; }
  std::string GetCdbFile() const { return cdbFile_; }
  std::string GetLnkFile() const { return lnkFile_; }
  std::string GetMemFile() const { return memFile_; }
  std::string GetProjectName() const { return projectName_; }
  void SetProjectName(std::string s) { projectName_ = std::move(s); }
  void SetProjectPath(std::string s) { projectPath_ = std::move(s); }
  void SetHexFile(std::string s) { hexFile_ = std::move(s); }
  void SetOutputFile(std::string s) { outputFile_ = std::move(s); }
  void SetMapFile(std::string s) { mapFile_ = std::move(s); }
  void SetProjectFolder(std::string s) { projectFolder_ = std::move(s); }
  void SetProjectFileName(const std::string& name, const std::string& ext);
  void SetSdccFiles(const std::string& base);
  void SetOutputName(const std::string& name);
  // Appends a record of path with the number of records before it as id.
  CFileInfo& AddFile(const std::string& path);
  void Clear();
  void Serialize(CArchiveWriter& ar);
  bool Serialize(CArchiveReader& ar);

  std::vector<std::string> textFiles, libraries, relocatables, headers;
  std::vector<CFileInfo> files;
  CCommonPrjSettings settings;

 private:
  std::string projectName_, projectFileName_, projectPath_, hexFile_, outputFile_, mapFile_;
  std::string projectFolder_, cdbFile_, lnkFile_, memFile_;
};

}  // namespace ide
