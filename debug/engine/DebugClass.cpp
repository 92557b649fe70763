// The debug-session object's life and program load: construction and
// destruction, the session set-up (Init, InitSimulator), the type table,
// loading a program at source level, the start-up skip to main, the
// project's file names and the end of the loaded code.
//
// SLDLoadProgram never changes the process's folder: the program's folder
// is made absolute (against the current folder) and becomes the module path
// of the path collection, where the modules' sources are looked for.
#include "debug/engine/DebugClass.h"

#include <algorithm>
#include <filesystem>
#include <new>
#include <optional>

#include "debug/engine/DebugState.h"
#include "debug/engine/EngineState.h"
#include "debug/engine/FileNames.h"
#include "debug/engine/PathCollection.h"

namespace {

// Code from here up is not examined for the end of the program (the
// emulator's monitor lives there).
constexpr uint32_t kCodeEndLimit = 0xF400;
constexpr uint32_t kCodeEndBlock = 1024;

// The language state a vendor format implies; nothing for the formats that
// leave it as it is.
std::optional<LANGSTATE> VendorLanguage(VENDORFORMAT vendor) {
  switch (static_cast<int32_t>(vendor)) {
    case 4:
      return LS_PLM;
    case 6:
    case 7:
      return LS_ASM;
    case 8:
    case 9:
    case 11:
    case 14:
    case 16:
    case 17:
      return std::nullopt;
    default:
      if (vendor > 19) return std::nullopt;
      return LS_C;
  }
}

// The language state of a program's main language.
LANGSTATE MainLanguageState(LANGUAGETYPE language) {
  switch (language) {
    case LT_C:
      return LS_C;
    case LT_PLM:
      return LS_PLM;
    default:
      return LS_ASM;
  }
}

}  // namespace

TDebugClass::TDebugClass(DEVTYPE, const std::string& traceFolder) : CTarvelDevice(traceFolder) { Construct(); }

TDebugClass::TDebugClass(COMDriver* driver) : CTarvelDevice(driver) { Construct(); }

void TDebugClass::Construct() {
  SetCommErr(0);
  pathwise::SetLastDebugObject(this);
  startupSkip_ = startupSkipSaved_ = ResetPCCounter();
}

TDebugClass::~TDebugClass() {
  SLDDelete();
  InitTypeTableInChipConfigClass(nullptr);
  delete typeTable_;
  typeTable_ = nullptr;
  TPathCollection& paths = pathwise::PathCollection();
  if (paths.GetPathNum() != 0) paths.RemoveAllPathes();
  pathwise::ForgetDebugObject(this);
}

ERRORCODE TDebugClass::Init(void*) {
  CTarvelDevice::Init();
  TPathCollection& paths = pathwise::PathCollection();
  if (paths.GetPathNum() == 0) paths.InitColl();
  InitTypeTableInChipConfigClass(nullptr);
  delete typeTable_;
  typeTable_ = new TTypeTable(GetBufferClassPtr(), vendorFormat, langState);
  InitTypeTableInChipConfigClass(typeTable_);
  return EC_OK;
}

void TDebugClass::InitSimulator() {
  EMUMODE mode = GetEMUMode();
  SetEMUMode(EM_SIMULATOR);
  InitICE();
  BankSwitch();
  ClearCode();
  Reset();
  SetEMUMode(mode);
}

ERRORCODE TDebugClass::ChangeTypeTable() {
  if (typeTable_ == nullptr) return EC_FAIL;
  ERRORCODE result = typeTable_->Update_predefined_type_table(vendorFormat, langState);
  InitTypeTableInChipConfigClass(typeTable_);
  return result;
}

void TDebugClass::PrepareLoad(int keepCode) {
  if (keepCode == 0) ClearCode();
}

ERRORCODE TDebugClass::CreateSourceLevelDebug(void* instance) {
  // One source-level object at a time: its registrations are library-wide.
  SLDDelete();
  sld_ = new (std::nothrow) TSLDClass(instance, typeTable_);
  return sld_ != nullptr ? EC_OK : EC_FAIL;
}

void TDebugClass::SLDDelete() {
  delete sld_;
  sld_ = nullptr;
  loaded_ = false;
  ++lineGeneration_;
}

ERRORCODE TDebugClass::SLDLoadProgram(const char* path, void* window, int flag,
                                      std::vector<std::string>& projectFiles) {
  if (path == nullptr) return EC_NOFILE;
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  std::string folder, name;
  pathwise::SplitPath(error ? std::string(path) : absolute.string(), folder, name);
  pathwise::PathCollection().SetAbsModulePath(folder);
  EMUMODE mode = GetEMUMode();
  bool onEmulator = mode == EM_EMULATOR || mode == EM_SIM_ATTACHED;
  if (onEmulator) SetLoadCode(1);
  if (std::optional<LANGSTATE> language = VendorLanguage(vendorFormat)) langState = *language;
  if (sld_ == nullptr) return EC_FAIL;
  ++lineGeneration_;
  ERRORCODE result = sld_->LoadProgram(path, window, vendorFormat, flag, langState);
  // The last piece of the code goes to the emulator now (the flag stays
  // set for the caller): a failed write fails the load.
  if (onEmulator && (result == EC_OK || result == EC_HEXLOADED || result == EC_OVERLAP))
    if (ERRORCODE sent = SendLoadCode(); sent != EC_OK) result = sent;
  loaded_ = result == EC_OK || result == EC_HEXLOADED || result == EC_OVERLAP;
  if (typeTable_ != nullptr) typeTable_->SetLowByteFirst(loaded_ && IsSdccProgram());
  if (result != EC_OK && result != EC_HEXLOADED) return result;
  LANGSTATE main = MainLanguageState(sld_->Loader().holder.GetMainLang());
  if (main != langState) {
    langState = main;
    ChangeTypeTable();
  }
  if (onEmulator) DefineGuardedBP();
  UpdateProjectInfo(projectFiles);
  return result;
}

bool TDebugClass::IsSdccProgram() {
  for (ModuleStruct* m = SLDModuleListHead(); m != nullptr; m = m->next)
    if (m->moduleName == "OTHER_SDCC_STUFF") return true;
  return false;
}

bool TDebugClass::FindCodeSymbol(std::initializer_list<const char*> names, unsigned long& address) {
  for (const char* name : names) {
    Info_Union found{};
    char bit = -1;
    std::string text = name;
    if (FindSymbol(text.data(), found, bit) == EC_OK && found.symbol.space == LOC_CODE) {
      address = found.symbol.address;
      return true;
    }
  }
  return false;
}

ERRORCODE TDebugClass::SetStartupSkip() {
  const unsigned long reset = ResetPCCounter();
  startupSkip_ = startupSkipSaved_ = reset;
  unsigned long skip = reset;
  bool found = FindCodeSymbol({"_main", "main"}, skip);
  if (!found && sld_ != nullptr && sld_->Symbols() != nullptr) {
    if (sld_->GetFirstModuleLanguage() != LT_PLM) {
      found = FindCodeSymbol({"_MAIN", "MAIN"}, skip);
    } else if (const char* module = sld_->RetModuleName(1); module != nullptr) {
      // A PL/M program starts at the procedure named after its first module.
      Info_Union local{};
      std::string name = module;
      if (FindLocalSymbol(name.data(), 1, local) == EC_OK && local.symbol.space == LOC_CODE) {
        skip = local.symbol.address;
        found = true;
      }
    }
  }
  if (found) startupSkip_ = startupSkipSaved_ = skip;
  if (startupSkip_ == reset) return EC_FAIL;
  int style = GetAddressBPStyle(startupSkip_, static_cast<unsigned long>(GetMaxSWBPLen()));
  return AddInternalBP(static_cast<uint32_t>(startupSkip_), style);
}

int TDebugClass::GetAddressBPStyle(unsigned long address, unsigned long length) {
  if (GetBPStyle() != 0 || GetDebugControl().word[10] == 0) return 0;
  return THaltkeeper::GetCodeSplitBlock(static_cast<uint32_t>(address), static_cast<uint32_t>(length)) == 0 ? 1 : 0;
}

int TDebugClass::GetCorrectFile(std::string& name, const std::vector<std::string>& projectFiles) const {
  for (std::size_t i = 1; i < projectFiles.size(); ++i) {
    if (pathwise::SameNameNoCase(pathwise::FileNamePart(projectFiles[i]), name)) {
      name = projectFiles[i];
      return 1;
    }
  }
  return 0;
}

void TDebugClass::UpdateProjectInfo(std::vector<std::string>& projectFiles) {
  if (sld_ == nullptr || projectFiles.empty()) return;
  for (ModuleStruct* module = sld_->Modules().First(); module != nullptr; module = module->next) {
    std::string name = module->fileName;
    if (name.empty() || GetCorrectFile(name, projectFiles) == 0) continue;
    // A project entry is a path of its own or one relative to the project
    // folder (entry 0); the module keeps the folder and the name apart.
    std::string full = std::filesystem::path(name).is_absolute() ? name : pathwise::JoinPath(projectFiles[0], name);
    std::string folder, file;
    pathwise::SplitPath(full, folder, file);
    module->fixedLocation = 1;
    module->fileFound = 1;
    if (module->fileName != file || module->folder != folder) module->source.reset();
    module->fileName = file;
    module->folder = folder;
  }
}

ERRORCODE TDebugClass::InitNewChip() {
  if (ERRORCODE e = InitChip(); e != EC_OK) return e;
  if (ERRORCODE e = SetupNewChip(); e != EC_OK) return e;
  return Reset();
}

// The host's program image holds every byte of code the session loaded or
// wrote, on the emulator as in simulation: read from there, the search costs
// no link traffic (the emulator's memory below the monitor is 61 KB, read in
// 64-byte requests), and bytes the emulator kept from before the session are
// no part of the program that is programmed.
int32_t TDebugClass::CodeEndAdrs() {
  unsigned char block[kCodeEndBlock];
  for (uint32_t start = kCodeEndLimit - kCodeEndBlock;; start -= kCodeEndBlock) {
    // Unloaded code is erased: the end is the highest byte that is not.
    std::fill(std::begin(block), std::end(block), tarveldevice::kErasedCode);
    ReadCodeBlock(LOC_CODE, start, static_cast<int32_t>(kCodeEndBlock), block, DIRECT_IMAGE);
    for (uint32_t i = kCodeEndBlock; i > 0; --i)
      if (block[i - 1] != tarveldevice::kErasedCode) return static_cast<int32_t>(start + i - 1);
    if (start == 0) return 0;
  }
}

ERRORCODE TDebugClass::SetNewPCCounter(unsigned long pc) {
  // A PC the code space cannot hold is refused and the PC stays (banked
  // addresses carry their bank above bit 15).
  const int32_t size = TLogicView::SizeMem(LOC_CODE);
  if (IsBankEnable() == 0 && size > 0 && pc >= static_cast<unsigned long>(size)) return static_cast<ERRORCODE>(15);
  SetPCCounter(static_cast<uint32_t>(pc));
  SetSavedPC(pc);
  return WritePCCounter(pc);
}

int32_t TDebugClass::SLDRetLineNum() const { return sld_ != nullptr ? sld_->Loader().holder.RetLineNumber() : 0; }
int32_t TDebugClass::SLDRetModuleNum() const {
  return sld_ != nullptr ? sld_->Loader().holder.RetModuleNumber() : 0;
}
int32_t TDebugClass::SLDRetProcNum() const { return sld_ != nullptr ? sld_->Loader().holder.RetProcNumber() : 0; }

LOCATE TDebugClass::RetMemorySpaceType(char letter) {
  if (letter == 'D' || letter == 'd') return LOC_DEFDATA;
  return MemorySpaceType(letter);
}
