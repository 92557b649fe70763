// The line fix-up of PL/M and assembler modules: the module records handed
// to the fix-up library, the maps it returns, and the replacement of an
// assembler module's line records and code frames by those of its map.
#include <algorithm>
#include <cstring>
#include <vector>

#include "debug/engine/EngineState.h"
#include "debug/engine/FileNames.h"
#include "debug/engine/FixupMaps.h"
#include "debug/engine/PathCollection.h"
#include "debug/engine/SLDClass.h"
#include "libs/rowmend/Rowmend.h"

namespace {

bool TakesMap(LANGUAGETYPE language) { return language == LT_PLM || language == LT_ASM; }

char LanguageLetter(LANGUAGETYPE language) {
  constexpr char kLetters[] = "UCPSAL";
  return language >= 0 && language <= 5 ? kLetters[language] : 'U';
}

// Copies `text` into a record field of `size` bytes, cut to fit and terminated.
void CopyField(char* field, std::size_t size, const std::string& text) {
  std::size_t n = std::min(text.size(), size - 1);
  std::memcpy(field, text.data(), n);
  std::memset(field + n, 0, size - n);
}

// A record field as text, even when the library left it unterminated.
std::string FieldText(const char* field, std::size_t size) { return std::string(field, strnlen(field, size)); }

// The record of a module; the module becomes the current fix-up module.
rowmend::ModuleInfo FillModuleInfo(const ModuleStruct& module) {
  rowmend::ModuleInfo info;
  std::memset(&info, 0, sizeof info);
  info.language = LanguageLetter(module.language);
  CopyField(info.fileName, sizeof info.fileName, module.fileName);
  CopyField(info.moduleName, sizeof info.moduleName, module.moduleName);
  CopyField(info.folder, sizeof info.folder, module.folder);
  info.mapId = module.lineMap;
  info.fixedLocation = module.fixedLocation;
  info.fileFound = module.fileFound;
  info.hasLineList = module.hasLineList;
  pathwise::SetCurrentFixupModule(module.moduleId);
  return info;
}

}  // namespace

void TSLDClass::BeginFixupPass() {
  rowmend::FixupBegin(&SegmentFind, &FileFind);
  inFixupPass_ = true;
}

// Ends the library's reading, forgets the current module and brings the
// scope list by address up to date.
void TSLDClass::EndFixupPass() {
  rowmend::CloseFixup();
  pathwise::SetCurrentFixupModule(0xFFFF);
  inFixupPass_ = false;
  if (scopesChanged_ && Symbols() != nullptr) Symbols()->FormProcList();
  scopesChanged_ = false;
}

int TSLDClass::HasFixupModules() const {
  for (const ModuleStruct* module = modules_.First(); module != nullptr; module = module->next)
    if (TakesMap(module->language)) return 1;
  return 0;
}

int TSLDClass::LoadFixupIfNeeded() {
  if (HasFixupModules() == 0) return 0;
  LoadFixupFile();
  return 1;
}

void TSLDClass::LoadFixupFile() {
  BeginFixupPass();
  if (rowmend::IsFixupFileExist(programPath_.c_str(), loader_.holder.vendor) != 0) UpdateAllModuleInfo();
  else CreateAllModuleInfo();
  EndFixupPass();
}

void TSLDClass::TakeMap(ModuleStruct& module, uint32_t mapId, int32_t count) {
  if (module.lineMap != mapId) module.ReleaseLineMap();
  module.lineMap = mapId;
  module.lineMapCount = mapId != 0 ? count : -1;
  if (module.language == LT_ASM && module.lineMap != 0 && module.lineMapCount != -1) FixupLines(module);
}

void TSLDClass::CreateModuleMap(ModuleStruct& module) {
  if (module.fileFound == 0 || !TakesMap(module.language)) return;
  rowmend::ModuleInfo info = FillModuleInfo(module);
  info.mapId = 0;
  int32_t count = rowmend::CreateModuleInfo(&info);
  TakeMap(module, info.mapId, count);
}

void TSLDClass::CreateAllModuleInfo() {
  FindModuleFiles(false);
  for (ModuleStruct* module = modules_.First(); module != nullptr; module = module->next) {
    // A module whose file is not found is not handed to the library.
    if (module->fileFound == 0) continue;
    module->ReleaseLineMap();
    rowmend::ModuleInfo info = FillModuleInfo(*module);
    info.mapId = 0;
    int32_t count = rowmend::CreateModuleInfo(&info);
    TakeMap(*module, info.mapId, count);
  }
}

void TSLDClass::UpdateAllModuleInfo() {
  for (ModuleStruct* module = modules_.First(); module != nullptr; module = module->next) {
    module->ReleaseLineMap();
    rowmend::ModuleInfo info = FillModuleInfo(*module);
    info.mapId = 0;
    int32_t count = rowmend::UpdateModuleInfo(&info);
    std::string fileName = FieldText(info.fileName, sizeof info.fileName);
    std::string folder = FieldText(info.folder, sizeof info.folder);
    if (fileName != module->fileName || folder != module->folder) module->source.reset();
    module->fileName = fileName;
    module->folder = folder;
    module->fileFound = info.fileFound;
    module->fixedLocation = info.fixedLocation;
    TakeMap(*module, info.mapId, count);
  }
}

int TSLDClass::SaveFixupFile() {
  if (programPath_.empty() ||
      rowmend::CreateFixupFile(programPath_.c_str(), &SegmentFind, &FileFind, loader_.holder.vendor) == 0)
    return 0;
  for (const ModuleStruct* module = modules_.First(); module != nullptr; module = module->next) {
    rowmend::ModuleInfo info = FillModuleInfo(*module);
    rowmend::SaveModuleInfo(&info, module->lineMap != 0 ? module->lineMapCount : -1);
  }
  pathwise::SetCurrentFixupModule(0xFFFF);
  return rowmend::CloseFixupFile();
}

void TSLDClass::UpdateModuleFixup(ModuleStruct& module) {
  std::string folder, name;
  pathwise::SplitPath(module.fileName, folder, name);
  if (name.empty()) name = module.fileName;
  if (folder.empty()) folder = module.folder;
  if (module.fixedLocation != 0) {
    module.fileFound = 1;
  } else {
    // As FileFind, keeping the name as it is on disk so the text opens.
    std::string found, diskName;
    module.fileFound =
        pathwise::PathCollection().GetPathOfFindFile(name.c_str(), found, &diskName) == EC_OK ? 1 : 0;
    if (module.fileFound != 0) {
      folder = found;
      name = diskName;
    }
  }
  if (name == module.fileName && folder == module.folder) return;
  module.fileName = name;
  module.folder = folder;
  module.source.reset();
  module.ReleaseLineMap();
  BeginFixupPass();
  CreateModuleMap(module);
  EndFixupPass();
}

// ---- Map iteration ----

int TSLDClass::FirstLine(const ModuleStruct& module, uint32_t& address, uint16_t& line) {
  lineCounter = 0;
  return pathwise::ReadFixupLine(lineCounter, module.lineMap, address, line);
}

int TSLDClass::NextLine(const ModuleStruct& module, uint32_t& address, uint16_t& line) {
  ++lineCounter;
  return pathwise::ReadFixupLine(lineCounter, module.lineMap, address, line);
}

int TSLDClass::FirstSeg(const ModuleStruct& module, uint32_t& start, uint32_t& end) {
  segmentCounter = 0;
  return pathwise::ReadFixupSegment(segmentCounter, module.lineMap, start, end);
}

int TSLDClass::NextSeg(const ModuleStruct& module, uint32_t& start, uint32_t& end) {
  ++segmentCounter;
  return pathwise::ReadFixupSegment(segmentCounter, module.lineMap, start, end);
}

// ---- Lines and frames of an assembler module ----

namespace {

// Removes the line records the module was loaded with (those of the module
// scope and of every scope inside it), so the map's lines replace them
// rather than mix with listing line numbers; the program's line count
// loses them too.
void DropLoadedLines(TSymbolTable& symbols, TLineTable& lines, TModuleElement& moduleScope, int32_t& lineCount) {
  std::vector<TModuleElement*> pending{&moduleScope};  // an explicit stack: scopes nest as deep as the input
  while (!pending.empty()) {
    TModuleElement* scope = pending.back();
    pending.pop_back();
    for (TModuleElement* child = scope->child; child != nullptr; child = child->next) pending.push_back(child);
    if (scope->lines == nullptr) continue;
    TLineElement* entry = lines.Line_belong_block(scope->lines->moduleId, scope->lines->blockId);
    while (entry != nullptr) {
      TLineElement* next = entry->nextInGroup;
      if (lines.ExcludeLine(entry) == EC_OK && lineCount > 0) --lineCount;
      entry = next;
    }
    scope->lines = nullptr;
  }
  symbols.SetLinePointer(nullptr);
}

}  // namespace

void TSLDClass::FixupLines(ModuleStruct& module) {
  TSymbolTable* symbols = Symbols();
  TLineTable* lines = Lines();
  TFrameTable* frames = loader_.holder.frameTable;
  if (symbols == nullptr || lines == nullptr || frames == nullptr) return;
  TModuleElement* scope = symbols->SetCurrentModule(module.moduleId);
  if (scope == nullptr) return;
  uint32_t address = 0;
  uint16_t line = 0;
  if (FirstLine(module, address, line) == 0) return;  // a map without lines changes nothing
  DropLoadedLines(*symbols, *lines, *scope, loader_.holder.lineCount);
  do {
    LineInfo info{module.moduleId, module.moduleId, address, line};
    if (lines->Add_New_Element(info) != EC_OK) break;
  } while (NextLine(module, address, line) != 0);

  TFrameElement::Flush(scope->frames);
  scope->frames = nullptr;
  uint32_t start = 0;
  uint32_t end = 0;
  for (int more = FirstSeg(module, start, end); more != 0; more = NextSeg(module, start, end)) {
    ERRORCODE result = frames->Add_New_Element(FrameInfo{0, start, end}, &scope->frames, 1);
    if (result != EC_OK && result != EC_OVERLAP) break;
  }
  // The range the module was given from its listing-line records no longer
  // holds: its code frames decide which addresses it owns (its areas need
  // not be one range).
  if (scope->frames != nullptr) {
    scope->start = scope->end = kNoAddress;
    if (inFixupPass_) scopesChanged_ = true;
    else symbols->FormProcList();
  }
  symbols->SetCurrentModule(module.moduleId);
  symbols->FixupModuleInfo(lines->Line_belong_block(module.moduleId, module.moduleId));
}
