// The module records and the loading of their text. A module's text is
// indexed again on every load (the file may have changed since); lines are
// read from the file on demand through the source view's window.
#include "debug/engine/ModuleClass.h"

#include <algorithm>
#include <cstring>

#include "debug/engine/FileNames.h"
#include "libs/rowmend/Rowmend.h"
#include "platform/MovableMemory.h"

// ---- ModuleStruct ----

ModuleStruct::~ModuleStruct() { ReleaseLineMap(); }

// Resetting the id makes a repeated call harmless: the destructor runs this again after an
// explicit release, and the block must not be freed twice.
void ModuleStruct::ReleaseLineMap() {
  if (lineMap != 0) platform::GlobalFree(platform::GlobalFromId(lineMap));
  lineMap = 0;
  lineMapCount = -1;
}

namespace {

// The entries of a PL/M line map, locked while the object lives; empty when
// the module has no usable map.
class PlmMapView {
 public:
  explicit PlmMapView(const ModuleStruct& module) {
    // A module failing this test leaves the view unusable, and the conversions then return their
    // line unchanged. Assembler modules end here too, even with a map.
    if (module.language != LT_PLM || module.lineMap == 0 || module.lineMapCount <= 0) return;
    block_ = platform::GlobalFromId(module.lineMap);
    const void* bytes = block_ != nullptr ? platform::GlobalLock(block_) : nullptr;
    if (bytes == nullptr) return;
    bytes_ = static_cast<const unsigned char*>(bytes);
    // The smaller of the recorded count and what the block can hold: a count of 100 with room for
    // 80 entries gives 80, so no read passes the end of the block.
    count_ = std::min<std::size_t>(static_cast<std::size_t>(module.lineMapCount),
                                   platform::GlobalSize(block_) / sizeof(rowmend::PlmEntry));
  }
  // A copy would unlock the same block a second time in its destructor.
  PlmMapView(const PlmMapView&) = delete;
  PlmMapView& operator=(const PlmMapView&) = delete;
  ~PlmMapView() {
    if (bytes_ != nullptr) platform::GlobalUnlock(block_);
  }

  bool Usable() const { return bytes_ != nullptr; }
  std::size_t Count() const { return count_; }
  // The index is not checked and must be below Count(). Copying the bytes out avoids relying on
  // the block's alignment for an entry.
  rowmend::PlmEntry At(std::size_t index) const {
    rowmend::PlmEntry entry;
    std::memcpy(&entry, bytes_ + index * sizeof entry, sizeof entry);
    return entry;
  }

 private:
  platform::HGLOBAL block_ = nullptr;
  const unsigned char* bytes_ = nullptr;
  std::size_t count_ = 0;
};

// Entry k of the map belongs to source line k + 1; line 0 starts at entry 0.
std::size_t EntryOfSourceLine(uint16_t line) { return line == 0 ? 0 : line - 1u; }

}  // namespace

uint16_t ModuleStruct::ConvertSource2List(uint16_t sourceLine) const {
  PlmMapView map(*this);
  if (!map.Usable()) return sourceLine;
  for (std::size_t k = EntryOfSourceLine(sourceLine); k < map.Count(); ++k)
    if (map.At(k).b != 0) return map.At(k).b;
  return 0;
}

uint16_t ModuleStruct::ConvertList2Source(uint16_t start, uint16_t listLine) const {
  PlmMapView map(*this);
  if (!map.Usable()) return listLine;
  for (std::size_t k = EntryOfSourceLine(start); k < map.Count(); ++k)
    if (map.At(k).b == listLine) return static_cast<uint16_t>(map.At(k).a + 1);
  return 0;
}

uint16_t ModuleStruct::SourceLineOfList(uint16_t listLine) const { return ConvertList2Source(0, listLine); }

// ---- TModuleClass ----

TModuleClass::~TModuleClass() { Clear(); }

void TModuleClass::Clear() {
  // The raw pointers and the index refer to records owned by records_, so they are emptied before
  // the records are destroyed. Each destructor then frees its line map.
  first_ = last_ = current_ = nullptr;
  byId_.clear();
  records_.clear();
}

void TModuleClass::AddModule(std::unique_ptr<ModuleStruct> module) {
  // The raw pointer is taken first because the move leaves `module` empty.
  ModuleStruct* record = module.get();
  records_.push_back(std::move(module));
  record->next = nullptr;
  (last_ != nullptr ? last_->next : first_) = record;
  last_ = record;
  // emplace does not replace an existing key. A later record with the same id stays in the list
  // and can be reached by walking it or by file name, but not through FindModule.
  byId_.emplace(record->moduleId, record);  // the first of an id answers
}

ModuleStruct* TModuleClass::FindModule(uint16_t moduleId) const {
  auto found = byId_.find(moduleId);
  return found != byId_.end() ? found->second : nullptr;
}

ERRORCODE TModuleClass::Load(ModuleStruct& module, int makeCurrent) {
  if (module.fileName.empty() || module.fileFound == 0) return static_cast<ERRORCODE>(23);
  // The source object is kept between loads and only its line index is rebuilt. Code that changes
  // the folder or file name must reset it, or the old path would be opened.
  if (module.source == nullptr) {
    module.source = std::make_unique<TSourceFile>(pathwise::JoinPath(module.folder, module.fileName).c_str());
    if (!module.source->PathCopied()) {
      module.source.reset();
      return static_cast<ERRORCODE>(23);
    }
  }
  TSourceFile& source = *module.source;
  if (source.Open() != EC_OK) return static_cast<ERRORCODE>(23);
  int indexed = source.BuildLineIndex();
  // Closed before the result is tested, so a failed indexing does not leave the file open.
  source.Close();
  if (indexed == 0) return static_cast<ERRORCODE>(23);
  // Set last, so any failure above leaves the current module as it was.
  if (makeCurrent != 0) current_ = &module;
  return EC_OK;
}

ERRORCODE TModuleClass::MakeCurrent(uint16_t moduleId) {
  ModuleStruct* module = FindModule(moduleId);
  if (module == nullptr) return EC_INCONSISTENT;
  current_ = module;
  return EC_OK;
}

ERRORCODE TModuleClass::LoadFile(uint16_t moduleId, int makeCurrent) {
  ModuleStruct* module = FindModule(moduleId);
  return module != nullptr ? Load(*module, makeCurrent) : EC_INCONSISTENT;
}

ERRORCODE TModuleClass::LoadFile(const char* fileName, int makeCurrent) {
  if (fileName == nullptr) return EC_INCONSISTENT;
  for (ModuleStruct* module = first_; module != nullptr; module = module->next)
    if (module->fileName == fileName) return Load(*module, makeCurrent);
  return EC_INCONSISTENT;
}

ERRORCODE TModuleClass::GetSourceLine(uint16_t moduleId, uint32_t line, char* buffer, std::size_t size) {
  ModuleStruct* module = FindModule(moduleId);
  if (module == nullptr) return EC_INCONSISTENT;
  // Text is loaded on the first request, with 0 so that reading a line does not change the current
  // module. Once Load succeeds, `source` is set and can be used below.
  if ((module->source == nullptr || !module->source->Indexed()) && Load(*module, 0) != EC_OK) return EC_FAIL;
  return module->source->GetLine(line, buffer, size) != 0 ? EC_OK : EC_FAIL;
}

ERRORCODE TModuleClass::GetFullPath(std::string& path, uint16_t moduleId) const {
  const ModuleStruct* module = FindModule(moduleId);
  if (module == nullptr) return EC_INCONSISTENT;
  if (module->fileName.empty() || module->fileFound == 0) return static_cast<ERRORCODE>(23);
  if (module->source != nullptr && module->source->Indexed())
    path = pathwise::JoinPath(module->folder, module->fileName);
  return EC_OK;
}

// An unknown id gives 0, the same answer as a module whose file was not found.
int TModuleClass::IsModuleFileListExist(uint16_t moduleId) const {
  const ModuleStruct* module = FindModule(moduleId);
  return module != nullptr ? module->fileFound : 0;
}

int TModuleClass::IsFileListExist() const { return FindExistModule() != 0xFFFF ? 1 : 0; }

// Takes the first match in list order, so the order of AddModule calls decides which module is
// answered.
uint16_t TModuleClass::FindExistModule() const {
  for (const ModuleStruct* module = first_; module != nullptr; module = module->next)
    if (module->fileFound != 0) return module->moduleId;
  return 0xFFFF;
}

// 0 stands for both an unknown module and a listing line missing from the map; modules without a
// usable PL/M map get their line back unchanged.
uint16_t TModuleClass::FindSourceLineInModule(uint16_t moduleId, uint16_t line) const {
  const ModuleStruct* module = FindModule(moduleId);
  return module != nullptr ? module->SourceLineOfList(line) : 0;
}
