// The folders in which the engine looks for the source files of the loaded
// program: the user's source paths (first, in the order given), the folder
// of the running program, a root placeholder entry and the folder of the
// loaded absolute file (the module path). FileFind and SegmentFind are the
// two call-backs handed to the line fix-up library.
//
// The process's current folder never changes: relative source paths are
// resolved against the module path when there is one, else against the
// current folder. Names are found literally and without regard to case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/DebugRecords.h"
#include "debug/engine/FileNames.h"

// The kind of a path entry.
enum PathType : int32_t {
  PT_PROGRAM = 0,  // folder of the running program
  PT_ROOT = 1,     // root placeholder
  PT_SOURCE = 2,   // user source path
  PT_MODULE = 3,   // folder of the loaded absolute file
};

struct FindPathStruct {
  std::string folder;  // ends in the separator
  PathType type;
};

class TPathCollection {
 public:
  TPathCollection() = default;
  TPathCollection(const TPathCollection&) = delete;
  TPathCollection& operator=(const TPathCollection&) = delete;
  ~TPathCollection() { FreePath(); }

  // Appends the program-folder entry and the root entry.
  void InitColl();
  // Replaces the user source paths by the pieces of `text` (separated by
  // ";"); 7 when a piece cannot be made absolute (no source path is then kept).
  ERRORCODE SetSourcePath(const char* text);
  // The module-path entry becomes `folder` (given a trailing separator in
  // place); 1 for an empty folder.
  ERRORCODE SetAbsModulePath(std::string& folder);
  void FreeSourcePath();
  void RemoveAllPathes();
  void FreePath() { RemoveAllPathes(); }

  // The folder of the first entry that holds the file-name part of `name`
  // (0), or an empty folder (1). `diskName`, when given, receives the name
  // as it is on disk; `cache`, when given, keeps the folders it read.
  ERRORCODE GetPathOfFindFile(const char* name, std::string& folder, std::string* diskName = nullptr,
                              pathwise::FolderCache* cache = nullptr) const;
  // Folder text of entry `index`, null beyond the count.
  const char* GetPathToFind(int index) const;
  // Folder of the first root entry, or null.
  const char* GetWorkingPath() const;
  int GetPathNum() const { return static_cast<int>(entries_.size()); }
  PathType GetPathType(int index) const { return entries_[static_cast<std::size_t>(index)].type; }
  // The source path text, at most size - 1 characters and a terminator.
  void MakeFindPath(char* buffer, std::size_t size) const;

 private:
  void AddNewPath(std::string folder, PathType type);
  void InsertNewPath(std::size_t position, std::string folder, PathType type);
  void DeletePathByType(PathType type);
  const FindPathStruct* GetPathByType(PathType type) const;
  template <class Test>
  const FindPathStruct* firstThat(Test test) const;

  std::vector<FindPathStruct> entries_;
  std::string sourcePath_;  // the text last given to SetSourcePath
};

// The line fix-up library's call-backs (their types are the library's).
// FileFind: the folder that holds the file (at most 259 characters and a
// terminator into `folder`, 260 bytes); 0 found, 1 not.
int32_t FileFind(const char* fileName, char* folder);
// SegmentFind: 1 when `name` is a code symbol (its address stored), else 0.
int SegmentFind(const char* name, uint16_t* address);
