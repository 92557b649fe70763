// The module list of the loaded program: for every module the source (or
// listing) file, the folder it was found in, and its text, loaded on demand.
// Records stay in module order (a singly linked list, as callers walk it);
// an index by module id keeps the queries free of list walks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/DebugRecords.h"
#include "debug/engine/SourceFile.h"

struct ModuleStruct {
  uint16_t moduleId = 0;      // scope id of the module
  std::string moduleName;
  std::string fileName;       // source or listing file (the name on disk once found)
  std::string folder;         // where the file was found; empty until then
  LANGUAGETYPE language = LT_NOTSET;
  std::unique_ptr<TSourceFile> source;  // created on the first load

  // Line map of the line fix-up: the id of its movable block (0 for none)
  // and its entry count (-1 when there is none).
  uint32_t lineMap = 0;
  int32_t lineMapCount = -1;

  int32_t fixedLocation = 0;  // the file is looked for only in its recorded folder
  int32_t fileFound = 0;
  int32_t hasLineList = 0;    // the module has line records in the tables
  ModuleStruct* next = nullptr;

  ModuleStruct() = default;
  ModuleStruct(const ModuleStruct&) = delete;
  ModuleStruct& operator=(const ModuleStruct&) = delete;
  ~ModuleStruct();

  // Frees the line map and forgets it (count -1).
  void ReleaseLineMap();
  // Line conversions through a PL/M line map; without a map, or for any
  // other language, the line comes back unchanged.
  uint16_t ConvertSource2List(uint16_t sourceLine) const;
  uint16_t ConvertList2Source(uint16_t start, uint16_t listLine) const;
  uint16_t SourceLineOfList(uint16_t listLine) const;
};

class TModuleClass {
 public:
  TModuleClass() = default;
  TModuleClass(const TModuleClass&) = delete;
  TModuleClass& operator=(const TModuleClass&) = delete;
  ~TModuleClass();

  // Appends a record; the list owns it from now on.
  void AddModule(std::unique_ptr<ModuleStruct> module);
  // Releases every record.
  void Clear();
  ModuleStruct* First() const { return first_; }
  ModuleStruct* Current() const { return current_; }
  // The module made current without its source text (the line table's
  // queries need no file); 3 when there is no such module.
  ERRORCODE MakeCurrent(uint16_t moduleId);
  ModuleStruct* FindModule(uint16_t moduleId) const;

  // 3 no such module; 23 no file name, not found, or the file cannot be read.
  ERRORCODE LoadFile(uint16_t moduleId, int makeCurrent);
  // The module whose file name equals `fileName` exactly.
  ERRORCODE LoadFile(const char* fileName, int makeCurrent);
  // Source line `line` (0-based) into buffer (size + 1 bytes); 3 no such
  // module, 1 not copied, 0 copied.
  ERRORCODE GetSourceLine(uint16_t moduleId, uint32_t line, char* buffer, std::size_t size);
  // Folder and file name joined with one separator, once the text is
  // loaded (else `path` is left as it is); 3 no module, 23 no file.
  ERRORCODE GetFullPath(std::string& path, uint16_t moduleId) const;
  int IsModuleFileListExist(uint16_t moduleId) const;
  int IsFileListExist() const;
  uint16_t FindExistModule() const;
  uint16_t FindSourceLineInModule(uint16_t moduleId, uint16_t line) const;

 private:
  ERRORCODE Load(ModuleStruct& module, int makeCurrent);

  std::vector<std::unique_ptr<ModuleStruct>> records_;  // owns every record
  ModuleStruct* first_ = nullptr;
  ModuleStruct* last_ = nullptr;
  ModuleStruct* current_ = nullptr;
  std::unordered_map<uint16_t, ModuleStruct*> byId_;
};
