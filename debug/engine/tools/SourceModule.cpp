// The module of a source file.
#include "debug/engine/tools/SourceModule.h"

#include "debug/engine/FileNames.h"
#include "debug/engine/ModuleClass.h"

// Finds a file's module and makes its lines current for MakeLinesCurrent's caller. An exact file
// name ends the search at once; weaker matches are only remembered, the first of each kind, so an
// exact one later in the list still wins.
unsigned short ModuleOfFile(TDebugClass& debug, const std::string& file) {
  ModuleStruct* byCase = nullptr;
  ModuleStruct* byName = nullptr;
  for (ModuleStruct* m = debug.SLDModuleListHead(); m != nullptr; m = m->next) {
    if (m->fileName == file) return m->moduleId;
    if (byCase == nullptr && pathwise::SameNameNoCase(m->fileName, file)) byCase = m;
    if (byName == nullptr && pathwise::SameNameNoCase(m->moduleName, file)) byName = m;
  }
  if (byCase != nullptr) return byCase->moduleId;
  return byName != nullptr ? byName->moduleId : 0xFFFF;
}

ERRORCODE MakeLinesCurrent(TDebugClass& debug, const std::string& file, unsigned short& module) {
  if (!debug.IsSLDExist()) return EC_FAIL;
  module = ModuleOfFile(debug, file);
  if (module == 0xFFFF) return EC_INCONSISTENT;
  ERRORCODE e = debug.SLDLoadModuleFile(module);
  // The fallback's result replaces the load error, so a missing source file alone does not fail
  // the call.
  if (e != EC_OK) e = debug.RetSLDPtr()->Modules().MakeCurrent(module);
  return e;
}
