// Forming the module list from the loaded scopes, and finding each module's
// file on the search paths. A module without a recorded source file is named
// after itself: ".c" for C, ".LST" (its listing) for PL/M and assembler.
#include <new>

#include "debug/engine/EngineState.h"
#include "debug/engine/FileNames.h"
#include "debug/engine/PathCollection.h"
#include "debug/engine/SLDClass.h"

namespace {

std::string DefaultFileName(const std::string& moduleName, LANGUAGETYPE language) {
  if (language == LT_C) return moduleName + ".c";
  if (language == LT_PLM || language == LT_ASM) return moduleName + ".LST";
  return {};
}

}  // namespace

ERRORCODE TSLDClass::FormModuleList() {
  modules_.Clear();
  TSymbolTable* symbols = Symbols();
  if (symbols == nullptr) return EC_OK;
  symbols->Restart();
  while (symbols->Find_module_next() == 0) {
    Info_Union info;
    if (symbols->Return_module_find(info) != EC_OK) break;
    std::unique_ptr<ModuleStruct> module(new (std::nothrow) ModuleStruct);
    if (module == nullptr) return EC_NOMEMORY;
    module->moduleId = static_cast<uint16_t>(info.scope.scopeId);
    module->moduleName = info.scope.name;
    module->language = info.scope.language;
    module->hasLineList = symbols->IsLineList(module->moduleId);
    std::string file = info.scope.fileName[0] != '\0' ? std::string(info.scope.fileName)
                                                       : DefaultFileName(module->moduleName, module->language);
    std::string folder, name;
    pathwise::SplitPath(file, folder, name);
    module->fileName = name.empty() ? file : name;
    if (!folder.empty()) module->folder = folder;
    modules_.AddModule(std::move(module));
  }
  return EC_OK;
}

bool TSLDClass::FindModuleFiles(bool remap) {
  const TPathCollection& paths = pathwise::PathCollection();
  // Each folder is read once for the whole list: a read per module and
  // folder cost 3.5 ms a module, once per list 43 us (200 modules, three
  // folders of 2000 files, bench/engine_queries).
  pathwise::FolderCache folders;
  bool changed = false;
  for (ModuleStruct* module = modules_.First(); module != nullptr; module = module->next) {
    if (module->fixedLocation != 0) {
      module->fileFound = 1;
      continue;
    }
    if (module->fileName.empty()) {
      module->fileFound = 0;
      continue;
    }
    std::string folder, diskName;
    if (paths.GetPathOfFindFile(module->fileName.c_str(), folder, &diskName, &folders) != EC_OK &&
        !module->folder.empty()) {
      // The folder the object file recorded, last (relative to the module path).
      const char* modulePath = nullptr;
      for (int i = 0; i < paths.GetPathNum(); ++i)
        if (paths.GetPathType(i) == PT_MODULE) modulePath = paths.GetPathToFind(i);
      std::string recorded = module->folder;
      for (char& c : recorded)
        if (c == '\\') c = pathwise::kSeparator;
      if (recorded.front() != pathwise::kSeparator && modulePath != nullptr)
        recorded = pathwise::JoinPath(modulePath, recorded);
      diskName = folders.Find(recorded, module->fileName);
      if (!diskName.empty()) folder = recorded;
    }
    if (diskName.empty()) {
      module->fileFound = 0;
      continue;
    }
    module->fileFound = 1;
    if (folder != module->folder || diskName != module->fileName) {
      module->folder = folder;
      module->fileName = diskName;
      module->source.reset();
      module->ReleaseLineMap();
      changed = true;
      if (remap) CreateModuleMap(*module);
    }
  }
  return changed;
}

int TSLDClass::UpdateModulePathList() {
  BeginFixupPass();
  bool changed = FindModuleFiles(true);
  EndFixupPass();
  // Only programs with modules the fix-up handles keep a fix-up file.
  if (changed && HasFixupModules() != 0) SaveFixupFile();
  return IsModuleListExist();
}
