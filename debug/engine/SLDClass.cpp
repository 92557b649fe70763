// The source-level object's queries: each selects a scope, a symbol or a
// line record in the loaded tables and hands back what it found. Without a
// symbol or line table every query gives its "nothing" answer.
#include "debug/engine/SLDClass.h"

#include <string>

#include "debug/engine/EngineState.h"

// Registers the new object as the current one at once, replacing whatever was registered before;
// nothing is loaded until LoadProgram runs.
TSLDClass::TSLDClass(void*, TTypeTable* typeTable) : loader_(typeTable) { pathwise::SetCurrentSLD(this); }

TSLDClass::~TSLDClass() {
  // The pointer is cleared only while it still names this object, so destroying an older object
  // can't unregister a newer one.
  if (pathwise::CurrentSLD() == this) pathwise::SetCurrentSLD(nullptr);
}

// The steps build on each other: the symbol table is fixed up before the module list is formed,
// the list must exist before its files are looked for, and the line fix-up comes last because it
// works on the modules in that list.
ERRORCODE TSLDClass::LoadProgram(const char* path, void* window, VENDORFORMAT vendor, int symbolsOnly,
                                 LANGSTATE language) {
  ERRORCODE result = loader_.LoadPGM(path, window, vendor, symbolsOnly, language);
  // Overlapping code still counts as loaded, so EC_OVERLAP goes through all the steps and is
  // handed back at the end. Any other result leaves here, before programPath_ and the module list
  // are touched.
  if (result != EC_OK && result != EC_OVERLAP) return result;
  loader_.FixupSymbolTable();
  programPath_ = path != nullptr ? path : "";
  if (ERRORCODE listResult = FormModuleList(); listResult != EC_OK) return listResult;
  FindModuleFiles(false);
  LoadFixupIfNeeded();
  return result;
}

// Only a banked program needs the mapping; otherwise the address comes back unchanged.
// FindNearestSymbolAddr and FindLine go through here, while the other queries pass their address
// on as given.
uint32_t TSLDClass::DebugAddress(uint32_t address) const {
  return loader_.holder.IsBank() != 0 ? loader_.GetDebugInfoAddr(address) : address;
}

// ---- Symbols ----

ERRORCODE TSLDClass::FindSymbolInScope(const char* name, unsigned short scopeId) {
  TSymbolTable* symbols = Symbols();
  if (symbols == nullptr || name == nullptr) return EC_FAIL;
  // Find_module_id selects the scope for the Find_symbol call below and returns 0 on success. A
  // nonzero value is itself the error code and reaches the caller.
  if (int found = symbols->Find_module_id(scopeId); found != 0) return static_cast<ERRORCODE>(found);
  return symbols->Find_symbol(name, symbols->IsLangSens(), 0) != nullptr ? EC_OK : EC_FAIL;
}

// Unlike FindSymbolInScope, this turns a failed scope selection into plain EC_FAIL and passes 0
// where that method passes IsLangSens(). The caller's info is written only when the symbol was
// found.
ERRORCODE TSLDClass::FindLocalSymbol(const char* name, unsigned short scopeId, Info_Union& info) {
  TSymbolTable* symbols = Symbols();
  if (symbols == nullptr || name == nullptr) return EC_FAIL;
  if (symbols->Find_module_id(scopeId) != 0) return EC_FAIL;
  const TSymbolElement* symbol = symbols->Find_symbol(name, 0, 0);
  if (symbol == nullptr) return EC_FAIL;
  symbol->Return_symbol(info);
  return EC_OK;
}

ERRORCODE TSLDClass::FindPublicSymbol(const char* name, Info_Union& info) { return FindLocalSymbol(name, 0, info); }

// The address selects the scope, then the name is looked up from there. If that fails, the name is
// tried once more with a leading underscore as a public symbol.
ERRORCODE TSLDClass::FindNewWatch(uint32_t address, const char* name, Info_Union& info) {
  TSymbolTable* symbols = Symbols();
  if (symbols == nullptr || name == nullptr) return EC_FAIL;
  if (ERRORCODE result = symbols->FindModuleProcRange(address, loader_.holder.frameTable); result != EC_OK)
    return result;
  // With no scope under the cursor the result is EC_OK and info stays as the caller passed it.
  if (symbols->SearchCursor() == nullptr) return EC_OK;
  if (const TSymbolElement* symbol = symbols->Find_symbol(name, symbols->IsLangSens(), 0)) {
    symbol->Return_symbol(info);
    // PL/M words of Intel programs: a symbol two bytes before the next one
    // is shown as a word.
    unsigned short distance = 0;
    // The tests run left to right, so FindNextSymbol is called only for Intel PL/M programs. A
    // symbol at 30h followed by one at 32h gives distance 2 and becomes a word; distance 1 or 4
    // keeps its own type. This must come after Return_symbol, which fills the info changed here.
    if (loader_.holder.vendor == VF_INTEL && loader_.holder.GetMainLang() == LT_PLM &&
        symbols->FindNextSymbol(distance) != 0 && distance == 2 && loader_.holder.typeTable != nullptr) {
      info.symbol.type = loader_.holder.typeTable->Pred_type_pointer(T_WORD);
    }
    return EC_OK;
  }
  // Built by appending: "_" + name draws a false -Wrestrict from GCC 12.
  std::string underscored = "_";
  // A watch on "count" is retried as "_count" in scope 0.
  underscored += name;
  return FindPublicSymbol(underscored.c_str(), info);
}

// Two addresses play different parts: `address` picks the scope to search, `value` is the address
// of the wanted symbol. Only the low 16 bits of `value` are used, so 12345h is searched as 2345h.
ERRORCODE TSLDClass::FindSymbolAddr(uint32_t address, uint32_t value, LOCATE space) {
  TSymbolTable* symbols = Symbols();
  if (symbols == nullptr) return EC_FAIL;
  symbols->FindModuleProcRange(address, loader_.holder.frameTable);
  const TModuleElement* scope = symbols->SearchCursor();
  if (scope == nullptr) return EC_OK;
  // `inner` is 1 only when IsLangSens() is 0 and the scope is a module or a procedure; any other
  // kind of scope gives 0.
  int inner = symbols->IsLangSens() == 0 && (scope->scopeKind == SK_MODULE || scope->scopeKind == SK_PROCEDURE);
  return symbols->FindSymbolAddr(static_cast<unsigned short>(value), space, inner) != nullptr ? EC_OK : EC_FAIL;
}

ERRORCODE TSLDClass::FindNearestSymbolAddr(uint32_t address, uint32_t value, LOCATE space) {
  TSymbolTable* symbols = Symbols();
  if (symbols == nullptr) return EC_FAIL;
  // Only the scope address is mapped for banking; `value` goes to the search unmapped. The return
  // value is not used, because the cursor read next shows whether a scope was found.
  symbols->FindModuleProcRange(DebugAddress(address), loader_.holder.frameTable);
  const TModuleElement* scope = symbols->SearchCursor();
  if (scope == nullptr) return EC_OK;
  int inner = symbols->IsLangSens() == 0 && (scope->scopeKind == SK_MODULE || scope->scopeKind == SK_PROCEDURE);
  return symbols->FindNearestSymbolAddr(static_cast<unsigned short>(value), space, inner) != nullptr ? EC_OK
                                                                                                      : EC_FAIL;
}

ERRORCODE TSLDClass::FindModuleOnlyID(uint32_t address, unsigned short& moduleId) {
  TSymbolTable* symbols = Symbols();
  if (symbols == nullptr) return EC_FAIL;
  symbols->FindModuleProcRange(address, loader_.holder.frameTable);
  // Here a missing scope is EC_FAIL, whereas the two address searches above answer EC_OK.
  if (symbols->SearchCursor() == nullptr) return EC_FAIL;
  return static_cast<ERRORCODE>(symbols->FindMainModule(symbols->SearchCursor(), moduleId));
}

int TSLDClass::IsInSourceModule(uint32_t address) {
  TSymbolTable* symbols = Symbols();
  if (symbols == nullptr) return 1;
  symbols->FindModuleProcRange(address, loader_.holder.frameTable);
  const TModuleElement* scope = symbols->SearchCursor();
  // The result is 0 when the address lies in a scope other than the root that is not a library
  // module. No scope, the root scope, a library module or a missing symbol table all give 1.
  return scope != nullptr && scope != symbols->Root() && scope->IsLibraryModule() == 0 ? 0 : 1;
}

ERRORCODE TSLDClass::SetCurrentScope(uint32_t address) {
  TSymbolTable* symbols = Symbols();
  if (symbols == nullptr) return EC_FAIL;
  // Besides returning the result, this moves the search cursor, which other queries read through
  // SearchCursor(). IsInModule makes the same call and so moves it too.
  return symbols->FindModuleProcRange(address, loader_.holder.frameTable);
}

ERRORCODE TSLDClass::ReturnFindSymbol(Info_Union& info) {
  TSymbolTable* symbols = Symbols();
  // No search happens here: the symbol cursor must already stand on a symbol, or the answer is
  // EC_FAIL.
  if (symbols == nullptr || symbols->SymbolCursor() == nullptr) return EC_FAIL;
  symbols->SymbolCursor()->Return_symbol(info);
  return EC_OK;
}

int TSLDClass::SetFirstPublicSymbol() { return Symbols() != nullptr && Symbols()->SetFirstPublicSymbol() != 0; }
int TSLDClass::SetFirstLocalSymbol() { return Symbols() != nullptr && Symbols()->SetFirstLocalSymbol() != 0; }
int TSLDClass::SetNextSymbol() { return Symbols() != nullptr && Symbols()->SetNextSymbol() != 0; }

// ---- Modules ----

TModuleElement* TSLDClass::SetCurrentModule() {
  // The module list's current entry supplies the id; without a current entry no scope is selected.
  const ModuleStruct* current = modules_.Current();
  return current != nullptr ? SetCurrentModule(current->moduleId) : nullptr;
}

TModuleElement* TSLDClass::SetCurrentModule(unsigned short scopeId) {
  return Symbols() != nullptr ? Symbols()->SetCurrentModule(scopeId) : nullptr;
}

unsigned short TSLDClass::FindModuleID(const char* name) {
  TSymbolTable* symbols = Symbols();
  // The finder returns 0 on success, and only then is FindedModuleId() read. 0xFFFF stands for
  // "not found", since 0 is a scope id in use (see FindPublicSymbol).
  if (symbols == nullptr || symbols->FindModuleNameOnly(name) != 0) return 0xFFFF;
  return symbols->FindedModuleId();
}

unsigned short TSLDClass::FindModuleInScopeID(const char* name, unsigned short scopeId) {
  TSymbolTable* symbols = Symbols();
  if (symbols == nullptr || symbols->FindModuleInScope(name, scopeId) != 0) return 0xFFFF;
  return symbols->FindedModuleId();
}

int TSLDClass::IsLineListExist(unsigned short moduleId) {
  return Symbols() != nullptr ? Symbols()->IsLineList(moduleId) : 0;
}

const char* TSLDClass::RetModuleName(unsigned short scopeId) {
  return Symbols() != nullptr ? Symbols()->RetModuleName(scopeId) : nullptr;
}

LANGUAGETYPE TSLDClass::GetModuleLanguage() const {
  return Symbols() != nullptr ? Symbols()->GetLanguageType() : LT_NOTSET;
}

LANGUAGETYPE TSLDClass::GetFirstModuleLanguage() const {
  return Symbols() != nullptr ? Symbols()->GetFirstModuleLanguage() : LT_NOTSET;
}

// ---- Lines ----

TLineElement* TSLDClass::FindLineAddress(uint32_t address) {
  TLineTable* lines = Lines();
  // The search leaves its record in the line table and ReturnFindLine fetches it. Checking for
  // EC_OK first keeps a failed search from handing out a record it did not find.
  return lines != nullptr && lines->FindLineAddress(address) == EC_OK ? lines->ReturnFindLine() : nullptr;
}

TLineElement* TSLDClass::FindNearestLineAddress(uint32_t address) {
  TLineTable* lines = Lines();
  return lines != nullptr && lines->FindNearestLineAddress(address) == EC_OK ? lines->ReturnFindLine() : nullptr;
}

TLineElement* TSLDClass::FindNearestLineAddressBack(uint32_t address) {
  TLineTable* lines = Lines();
  if (lines == nullptr || lines->FindNearestLineAddressBack(address) != EC_OK) return nullptr;
  // The record found is passed on through the symbol table, so this query needs both tables and
  // gives null when either is missing.
  return FindLineWithSameAddress(lines->ReturnFindLine());
}

ERRORCODE TSLDClass::FindLine(uint32_t address) {
  TLineTable* lines = Lines();
  // Only the result code is returned; the record itself is fetched afterwards with ReturnFindLine
  // or ReturnLineInfo.
  return lines != nullptr ? lines->FindLineAddress(DebugAddress(address)) : EC_FAIL;
}

unsigned short TSLDClass::FindSourceLine(const TLineElement* line) const {
  if (line == nullptr) return 0;
  // The module is taken from the record itself, not from the list's current entry as in the two
  // conversions below.
  return modules_.FindSourceLineInModule(line->moduleId, line->LineNumber());
}

unsigned short TSLDClass::ConvertSource2List(unsigned short line) const {
  const ModuleStruct* current = modules_.Current();
  return current != nullptr ? current->ConvertSource2List(line) : 0;
}

unsigned short TSLDClass::ConvertList2Source(unsigned short start, unsigned short line) const {
  const ModuleStruct* current = modules_.Current();
  return current != nullptr ? current->ConvertList2Source(start, line) : 0;
}

TLineElement* TSLDClass::FindLineInModule(unsigned short line, int exact) {
  return Symbols() != nullptr ? Symbols()->FindLineInModule(line, exact) : nullptr;
}

TLineElement* TSLDClass::FindLineWithSameAddress(TLineElement* line) const {
  return Symbols() != nullptr && line != nullptr ? Symbols()->FindLineWithSameAddress(line) : nullptr;
}

TLineElement* TSLDClass::ReturnFindLine() const { return Lines() != nullptr ? Lines()->ReturnFindLine() : nullptr; }

TLineElement* TSLDClass::SetLinePointer(TLineElement* line) {
  return Symbols() != nullptr ? Symbols()->SetLinePointer(line) : nullptr;
}

unsigned short TSLDClass::ReturnFindLineModId() const {
  return Lines() != nullptr ? Lines()->ReturnFindLineModId() : 0;
}

ERRORCODE TSLDClass::ReturnLineInfo(Info_Union& info) const {
  return Lines() != nullptr ? Lines()->Return_line_find(info) : EC_FAIL;
}

// ---- Scope ranges and case ----

ERRORCODE TSLDClass::IsInModule(uint32_t address) {
  return Symbols() != nullptr ? Symbols()->FindModuleProcRange(address, loader_.holder.frameTable) : EC_FAIL;
}

void TSLDClass::SearchRange(uint32_t address, FRAME& range) const {
  // Both ends are preset, so without a symbol table the caller gets kNoAddress and not the old
  // contents of range.
  range.start = range.end = kNoAddress;
  if (Symbols() != nullptr) Symbols()->SearchRange(address, range);
}

int TSLDClass::IsSearchCaseSens() const { return Symbols() != nullptr ? Symbols()->IsLangSens() : 0; }

void TSLDClass::SetCaseFlag(int caseSensitive) {
  // Without a symbol table the setting is dropped, not kept for a later load.
  if (Symbols() != nullptr) Symbols()->SetCaseSens(caseSensitive);
}
