// Line, module and bank queries of the debug-session object: which line
// record belongs to a code address and which address a source line has,
// which module holds the PC, the module's file and source text, the
// mixed-view header line and the code-banking layout. Every query goes
// through the source-level object; without one each gives its "nothing"
// answer (null, 0, 0xFFFF or 1).
//
// "The current module" is the module list's current one, the module whose
// source was last loaded with SLDLoadModuleFile; the line searches of the
// symbol table work on its current scope, which is set to that module first.
#include <algorithm>
#include <cstring>
#include <string>

#include "debug/engine/DebugClass.h"
#include "debug/engine/EngineText.h"

namespace {

// Answered wherever no module can be named: no session object, no current module in the list, or a
// null name handed in. SetLineValue refuses this id before it selects a scope.
constexpr unsigned short kNoModule = 0xFFFF;
constexpr std::size_t kHeaderLength = 255;  // header and source texts, without the terminator

// `out` must have room for length + 1 bytes, since the terminator goes after the copied text. With
// kHeaderLength that means buffers of 256 bytes; what lies beyond the terminator is left as it
// was.
void CopyCut(const std::string& text, char* out, std::size_t length) {
  std::size_t n = std::min(text.size(), length);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

}  // namespace

// ---- lines ----

int TDebugClass::FindLineNumbered(uint32_t address, Info_Union& out, char* moduleName, int length) {
  if (sld_ == nullptr) return 0;
  TLineElement* line = sld_->FindLineAddress(address);
  if (line == nullptr) return 0;
  // The same-address search is run with the line pointer already on the first match, and the
  // pointer is moved again to the record it yields. The symbol-table state therefore changes even
  // when a later step answers 0.
  sld_->SetLinePointer(line);
  line = sld_->FindLineWithSameAddress(line);
  if (line == nullptr) return 0;
  sld_->SetLinePointer(line);
  // `out` is filled before the module name is looked up, so a return of 0 does not prove that it
  // is untouched.
  line->Return_line_info(out);
  const char* name = sld_->RetModuleName(line->moduleId);
  if (name == nullptr) return 0;
  // `length` counts the terminator: with length 8 and a name of 10 characters, 7 are copied and
  // the zero goes to index 7. A null buffer or a length of 0 or less skips the copy but still
  // succeeds.
  if (moduleName != nullptr && length > 0) {
    std::size_t n = std::min(std::strlen(name), static_cast<std::size_t>(length - 1));
    std::memcpy(moduleName, name, n);
    moduleName[n] = '\0';
  }
  return 1;
}

// Takes the same two lookup steps as FindLineNumbered, but leaves the line pointer on the first
// match and hands back the second record without selecting it.
TLineElement* TDebugClass::FindBPLine(uint32_t address) {
  if (sld_ == nullptr) return nullptr;
  TLineElement* line = sld_->FindLineAddress(address);
  if (line == nullptr) return nullptr;
  sld_->SetLinePointer(line);
  return sld_->FindLineWithSameAddress(line);
}

// Differs from FindBPLine in its first step alone: the nearest-line search replaces the lookup by
// address, so an address without a record of its own can still give a line.
TLineElement* TDebugClass::FindNearestLine(unsigned long address) {
  if (sld_ == nullptr) return nullptr;
  TLineElement* line = sld_->FindNearestLineAddressBack(static_cast<uint32_t>(address));
  if (line == nullptr) return nullptr;
  sld_->SetLinePointer(line);
  return sld_->FindLineWithSameAddress(line);
}

// The plain lookup: it neither sets the line pointer nor goes on to the record with the same
// address, so its result can differ from that of FindBPLine for one address.
TLineElement* TDebugClass::FindLine(unsigned long address) {
  return sld_ != nullptr ? sld_->FindLineAddress(static_cast<uint32_t>(address)) : nullptr;
}

unsigned short TDebugClass::FindSourceLine(TLineElement* line) {
  return sld_ != nullptr && line != nullptr ? sld_->FindSourceLine(line) : 0;
}

int TDebugClass::FindExactExeLine(unsigned short sourceLine, unsigned long* address) {
  if (sld_ == nullptr || address == nullptr || sld_->SetCurrentModule() == nullptr) return 0;
  // Line records are searched by listing number, so the source line is converted first; 0 means it
  // has no listing line. `address` is written only once a record has been found.
  unsigned short listing = sld_->ConvertSource2List(sourceLine);
  if (listing == 0) return 0;
  TLineElement* line = sld_->FindLineInModule(listing, 1);
  if (line == nullptr) return 0;
  *address = line->address;
  return 1;
}

int TDebugClass::IsLineExecutable(unsigned short sourceLine, unsigned short module) {
  if (sld_ == nullptr || sld_->SetCurrentModule(module) == nullptr) return 0;
  unsigned short listing = sld_->ConvertSource2List(sourceLine);
  if (listing == 0) return 0;
  TLineElement* line = sld_->FindLineInModule(listing, 1);
  if (line == nullptr) return 0;
  line = sld_->FindLineWithSameAddress(line);
  if (line == nullptr) return 0;
  // When the conversion left the number unchanged, the record's own number is compared directly
  // and no way back through the map is needed.
  unsigned short back = listing != sourceLine ? sld_->FindSourceLine(line) : line->LineNumber();
  return back == sourceLine ? 1 : 0;
}

// A looser test than IsLineExecutable: without the conversion back, a line that merely leads to a
// later line with code also gives 1.
int TDebugClass::HasLineCode(unsigned short sourceLine, unsigned short module) {
  if (sld_ == nullptr || sld_->SetCurrentModule(module) == nullptr) return 0;
  unsigned short listing = sld_->ConvertSource2List(sourceLine);
  return listing != 0 && sld_->FindLineInModule(listing, 1) != nullptr ? 1 : 0;
}

int TDebugClass::SetLineValue(uint32_t* address, uint32_t line, int module, int useModule) {
  if (sld_ == nullptr || address == nullptr) return 0;
  // `module` counts only when useModule is nonzero; otherwise the module list's current one is
  // used. `line` is not converted, so for a mapped module it has to be a listing number.
  unsigned short id = useModule != 0 ? static_cast<unsigned short>(module) : SLDCurrentModuleId();
  if (id == kNoModule || sld_->SetCurrentModule(id) == nullptr) return 0;
  TLineElement* record = sld_->FindLineInModule(static_cast<unsigned short>(line), 0);
  if (record == nullptr) return 0;
  *address = record->address;
  return 1;
}

// Searches whatever scope is current, so select the module with SLDSetCurrentModule before the
// call.
TLineElement* TDebugClass::SLDFindLineInModule(unsigned short line, int withCode) {
  return sld_ != nullptr ? sld_->FindLineInModule(line, withCode) : nullptr;
}

ERRORCODE TDebugClass::FormatAmbrelSourceLine(char* header, char* text, unsigned long address) {
  if (sld_ == nullptr) return EC_FAIL;
  // FindLine selects the record that ReturnLineInfo then reads, so these two calls must stay in
  // this order.
  if (ERRORCODE e = sld_->FindLine(static_cast<uint32_t>(address)); e != EC_OK) return e;
  Info_Union info{};
  if (ERRORCODE e = sld_->ReturnLineInfo(info); e != EC_OK) return e;
  const unsigned short module = info.line.moduleId;
  const unsigned short listing = static_cast<unsigned short>(info.line.line);
  std::string source;
  unsigned short sourceLine = sld_->Modules().FindSourceLineInModule(module, listing);
  // A line without a source counterpart, or whose text cannot be read, still gives EC_OK with a
  // header and an empty text.
  if (sourceLine != 0) {
    char buffer[kHeaderLength + 1] = {};
    if (sld_->Modules().GetSourceLine(module, sourceLine - 1u, buffer, kHeaderLength) == EC_OK) source = buffer;
    pathwise::BlankLineEnds(source);
  }
  const char* name = sld_->RetModuleName(module);
  std::string head = "#" + std::string(name != nullptr ? name : "") + "#" + std::to_string(listing) + ":";
  if (header != nullptr) CopyCut(head, header, kHeaderLength);
  if (text != nullptr) CopyCut(source, text, kHeaderLength);
  return EC_OK;
}

// ---- modules ----

unsigned short TDebugClass::SLDCurrentModuleId() {
  // Reads the module list, not the symbol table's scope; the two are set separately and may name
  // different modules.
  if (sld_ == nullptr) return kNoModule;
  const ModuleStruct* current = sld_->Modules().Current();
  return current != nullptr ? current->moduleId : kNoModule;
}

TModuleElement* TDebugClass::SLDSetCurrentModule(unsigned short module) {
  return sld_ != nullptr ? sld_->SetCurrentModule(module) : nullptr;
}

TModuleElement* TDebugClass::SLDSetCurrentModule() { return sld_ != nullptr ? sld_->SetCurrentModule() : nullptr; }

const char* TDebugClass::SLDRetModuleName(unsigned short module) {
  return sld_ != nullptr ? sld_->RetModuleName(module) : nullptr;
}

// Turns the null answer into an empty string, since constructing a std::string from a null pointer
// is undefined.
std::string TDebugClass::GetModuleName(unsigned short module) {
  const char* name = SLDRetModuleName(module);
  return name != nullptr ? name : "";
}

unsigned short TDebugClass::SLDFindModuleID(char* name) {
  return sld_ != nullptr && name != nullptr ? sld_->FindModuleID(name) : kNoModule;
}

unsigned short TDebugClass::SLDFindModuleInScopeID(char* name, unsigned short scope) {
  return sld_ != nullptr && name != nullptr ? sld_->FindModuleInScopeID(name, scope) : kNoModule;
}

int TDebugClass::FindModuleOrigin(unsigned short& module) {
  if (sld_ == nullptr) return 0;
  return sld_->FindModuleOnlyID(DebugPC(), module) == EC_OK ? 1 : 0;
}

ERRORCODE TDebugClass::IsAddrInModule(unsigned long address) {
  constexpr ERRORCODE kNoProgram = static_cast<ERRORCODE>(23);
  if (sld_ == nullptr || !loaded_ || sld_->Symbols() == nullptr) return kNoProgram;
  TSymbolTable* symbols = sld_->Symbols();
  // Taken before IsInModule runs, so that the comparison below uses the module that was current on
  // entry.
  const TModuleElement* current = symbols->Current_module_ptr();
  if (ERRORCODE e = sld_->IsInModule(static_cast<uint32_t>(address)); e != EC_OK) return e;
  // The scope found must be a procedure (or a block in one) of the current
  // module.
  const TModuleElement* scope = symbols->SearchCursor();
  if (current == nullptr || scope == nullptr || (scope->scopeKind != SK_PROCEDURE && scope->scopeKind != SK_BLOCK))
    return EC_FAIL;
  while (scope->parent != nullptr && scope->parent != symbols->Root()) scope = scope->parent;
  // The climb stops at the scope directly below the root. For a block B in procedure P of module M
  // it goes from B to P to M, and M is compared with the current module.
  return scope == current ? EC_OK : EC_FAIL;
}

ModuleStruct* TDebugClass::SLDModuleListHead() { return sld_ != nullptr ? sld_->Modules().First() : nullptr; }

int TDebugClass::SLDIsModuleListExist() { return sld_ != nullptr ? sld_->IsModuleListExist() : 0; }

int TDebugClass::SLDIsModuleFileListExist(unsigned short module) {
  return sld_ != nullptr ? sld_->IsModuleFileListExist(module) : 0;
}

// Passing 1 makes the module current once its text is indexed; a failed load keeps the previous
// current module.
ERRORCODE TDebugClass::SLDLoadModuleFile(unsigned short module) {
  return sld_ != nullptr ? sld_->Modules().LoadFile(module, 1) : EC_FAIL;
}

ERRORCODE TDebugClass::SLDLoadModuleFile(const char* fileName) {
  return sld_ != nullptr && fileName != nullptr ? sld_->Modules().LoadFile(fileName, 1) : EC_FAIL;
}

// EC_OK does not prove that `path` was written: it stays as passed in until the module's text has
// been indexed. Load the module first, or start with an empty string.
ERRORCODE TDebugClass::GetModulePath(unsigned short module, std::string& path) {
  return sld_ != nullptr ? sld_->Modules().GetFullPath(path, module) : EC_FAIL;
}

// ---- banks ----

namespace {

// Folds "no session" and "program without banks" into one null answer, which lets each bank query
// need a single test. The loader is borrowed from the source-level object and must not be kept
// beyond it.
const TLoader* BankedLoader(const TSLDClass* sld) {
  return sld != nullptr && sld->Loader().holder.IsBank() != 0 ? &sld->Loader() : nullptr;
}

}  // namespace

int TDebugClass::IsBankEnable() { return BankedLoader(sld_) != nullptr ? 1 : 0; }

unsigned char TDebugClass::GetBankNum() { return BankedLoader(sld_) != nullptr ? GetCurBank() : 0; }

// Without banking there is nothing to define, so this succeeds and callers need not ask
// IsBankEnable first.
ERRORCODE TDebugClass::SetCurrentBank() { return BankedLoader(sld_) != nullptr ? DefineCurrentBank() : EC_OK; }

unsigned char TDebugClass::UserBankNumber() const {
  const TLoader* loader = BankedLoader(sld_);
  return loader != nullptr ? loader->GetUserBankCount() : 0;
}

uint32_t TDebugClass::GetBankStartAddr() const {
  const TLoader* loader = BankedLoader(sld_);
  return loader != nullptr ? loader->GetBankAreaStart() : 0;
}

uint32_t TDebugClass::GetBankStopAddr() const {
  const TLoader* loader = BankedLoader(sld_);
  return loader != nullptr ? loader->GetBankAreaStop() : 0;
}

unsigned char TDebugClass::GetBankMode() const {
  const TLoader* loader = BankedLoader(sld_);
  return loader != nullptr ? loader->GetBankMode() : 0;
}

uint32_t TDebugClass::GetBankSwitchAddr() const {
  const TLoader* loader = BankedLoader(sld_);
  return loader != nullptr ? loader->GetBankSwitchAddr() : 0;
}

// Without banking the address comes back unchanged, so callers can pass any address through here.
uint32_t TDebugClass::GetDebugInfoAddr(uint32_t address) {
  const TLoader* loader = BankedLoader(sld_);
  return loader != nullptr ? loader->GetDebugInfoAddr(address) : address;
}
