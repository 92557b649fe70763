// The engine's source-level view of the loaded program: it owns the loader
// and its tables, loads the absolute file, forms the module list and answers
// the engine's questions about scopes, symbols, line records and module
// files. One exists at a time; while it lives it is the object SegmentFind
// consults.
#pragma once

#include <cstdint>
#include <string>

#include "common/DebugRecords.h"
#include "debug/engine/ModuleClass.h"
#include "debug/loader/Loader.h"

class TSLDClass {
 public:
  // The instance handle is not used.
  TSLDClass(void* instance, TTypeTable* typeTable);
  TSLDClass(const TSLDClass&) = delete;
  TSLDClass& operator=(const TSLDClass&) = delete;
  ~TSLDClass();

  // Loads the file, fixes up the symbol table and forms the module list;
  // the loader's result (0, 19 for overlapping code, 21 for a HEX file),
  // or the list's error.
  ERRORCODE LoadProgram(const char* path, void* window, VENDORFORMAT vendor, int symbolsOnly, LANGSTATE language);
  ERRORCODE FormModuleList();
  // Finds every module's file on the search paths (modules without a fixed
  // location). A module whose folder changes drops its text and its line
  // map; one of language 2 or 4 gets a new map from its listing, and the
  // fix-up file is saved again. Returns IsModuleListExist.
  int UpdateModulePathList();

  // Line fix-up of PL/M and assembler modules through the fix-up library.
  // The maps of the modules: from the program's fix-up file when there is a
  // sound one, else made from the listings.
  void LoadFixupFile();
  // LoadFixupFile when a module of language 2 or 4 is in the list (the
  // program loader's step after the load); 1 when it ran.
  int LoadFixupIfNeeded();
  int HasFixupModules() const;
  void CreateAllModuleInfo();
  void UpdateAllModuleInfo();
  // Writes the fix-up file beside the absolute file; 1 when written.
  int SaveFixupFile();
  // The module's file name may hold a folder (as the project list sets it):
  // it is split, the file found again, and when name or folder changed the
  // map is made again.
  void UpdateModuleFixup(ModuleStruct& module);
  // Replaces an assembler module's line records and code frames by those of
  // its map.
  void FixupLines(ModuleStruct& module);
  // The map's records one by one: 1 while one was delivered, 0 after the
  // last (counted with lineCounter and segmentCounter).
  int FirstLine(const ModuleStruct& module, uint32_t& address, uint16_t& line);
  int NextLine(const ModuleStruct& module, uint32_t& address, uint16_t& line);
  int FirstSeg(const ModuleStruct& module, uint32_t& start, uint32_t& end);
  int NextSeg(const ModuleStruct& module, uint32_t& start, uint32_t& end);

  // Symbols.
  ERRORCODE FindSymbolInScope(const char* name, unsigned short scopeId);
  ERRORCODE FindLocalSymbol(const char* name, unsigned short scopeId, Info_Union& info);
  ERRORCODE FindPublicSymbol(const char* name, Info_Union& info);
  ERRORCODE FindNewWatch(uint32_t address, const char* name, Info_Union& info);
  ERRORCODE FindSymbolAddr(uint32_t address, uint32_t value, LOCATE space);
  ERRORCODE FindNearestSymbolAddr(uint32_t address, uint32_t value, LOCATE space);
  ERRORCODE FindModuleOnlyID(uint32_t address, unsigned short& moduleId);
  int IsInSourceModule(uint32_t address);
  ERRORCODE SetCurrentScope(uint32_t address);
  ERRORCODE ReturnFindSymbol(Info_Union& info);
  int SetFirstPublicSymbol();
  int SetFirstLocalSymbol();
  int SetNextSymbol();

  // Modules.
  TModuleElement* SetCurrentModule();
  TModuleElement* SetCurrentModule(unsigned short scopeId);
  unsigned short FindModuleID(const char* name);
  unsigned short FindModuleInScopeID(const char* name, unsigned short scopeId);
  int IsLineListExist(unsigned short moduleId);
  int IsModuleListExist() const { return modules_.IsFileListExist(); }
  unsigned short FindExistModule() const { return modules_.FindExistModule(); }
  int IsModuleFileListExist(unsigned short moduleId) const { return modules_.IsModuleFileListExist(moduleId); }
  const char* RetModuleName(unsigned short scopeId);
  LANGUAGETYPE GetModuleLanguage() const;
  LANGUAGETYPE GetFirstModuleLanguage() const;

  // Lines.
  TLineElement* FindLineAddress(uint32_t address);
  TLineElement* FindNearestLineAddress(uint32_t address);
  TLineElement* FindNearestLineAddressBack(uint32_t address);
  ERRORCODE FindLine(uint32_t address);
  unsigned short FindSourceLine(const TLineElement* line) const;
  unsigned short ConvertSource2List(unsigned short line) const;
  unsigned short ConvertList2Source(unsigned short start, unsigned short line) const;
  TLineElement* FindLineInModule(unsigned short line, int exact);
  TLineElement* FindLineWithSameAddress(TLineElement* line) const;
  TLineElement* ReturnFindLine() const;
  TLineElement* SetLinePointer(TLineElement* line);
  unsigned short ReturnFindLineModId() const;
  ERRORCODE ReturnLineInfo(Info_Union& info) const;

  // Scope ranges and case.
  ERRORCODE IsInModule(uint32_t address);
  int IsSLDExist() const { return Symbols() != nullptr ? 1 : 0; }
  void SearchRange(uint32_t address, FRAME& range) const;
  int IsSearchCaseSens() const;
  void SetCaseFlag(int caseSensitive);

  // The owned parts.
  TLoader& Loader() { return loader_; }
  const TLoader& Loader() const { return loader_; }
  TModuleClass& Modules() { return modules_; }
  const TModuleClass& Modules() const { return modules_; }
  TSymbolTable* Symbols() const { return loader_.holder.symbolTable; }
  TLineTable* Lines() const { return loader_.holder.lineTable; }

  // Counters of the line fix-up's map iteration.
  uint16_t lineCounter = 0;
  uint16_t segmentCounter = 0;

 private:
  // Finds every module's file; true when any module's folder or name changed
  // (those modules drop their text and map; `remap` makes their maps again).
  bool FindModuleFiles(bool remap);
  // Makes a module's map from its listing (language 2 or 4 only) and fixes
  // an assembler module up.
  void CreateModuleMap(ModuleStruct& module);
  // Takes the map of a record; an assembler module with one is fixed up.
  void TakeMap(ModuleStruct& module, uint32_t mapId, int32_t count);

  // The debug-table address of a code address (banking mapped).
  uint32_t DebugAddress(uint32_t address) const;

  // The scope list by address is rebuilt once after a pass that fixed up
  // modules, not once per module.
  void BeginFixupPass();
  void EndFixupPass();

  TLoader loader_;
  TModuleClass modules_;
  std::string programPath_;  // the absolute file last loaded
  bool inFixupPass_ = false;
  bool scopesChanged_ = false;
};
