// The engine's source-level view of the loaded program: it owns the loader
// and its tables, loads the absolute file, forms the module list and answers
// the engine's questions about scopes, symbols, line records and module
// files. One exists at a time; while it lives it is the object SegmentFind
// consults.
#pragma once

#include <cstdint>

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
  // location); a module whose folder changes drops its text. Returns
  // IsModuleListExist.
  int UpdateModulePathList();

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
  // The debug-table address of a code address (banking mapped).
  uint32_t DebugAddress(uint32_t address) const;

  TLoader loader_;
  TModuleClass modules_;
};
