// The table holder, the loader object around it, the current loader, and
// the code-bank rules: the check against the debugger's bank controls, the
// bank-switch call test and the mapping of banked addresses to the form the
// tables record.
#include "debug/loader/TableHolder.h"

#include <new>

#include "debug/loader/TargetAccess.h"
#include "libs/vaultcell/Vaultcell.h"

namespace {

TLoader*& CurrentLoaderSlot() {
  static TLoader* current = nullptr;
  return current;
}

}  // namespace

TLoader* CurrentLoader() { return CurrentLoaderSlot(); }

// Each table is allocated without throwing, so a failed one stays null. The type table is attached
// only when the symbol, line and frame tables all exist; otherwise typeTable stays null and the
// destructor skips the type cleanup.
TTableHolder::TTableHolder(void* types) {
  symbolTable = new (std::nothrow) TSymbolTable;
  lineTable = new (std::nothrow) TLineTable;
  fileTable = new (std::nothrow) TFileTable;
  frameTable = new (std::nothrow) TFrameTable;
  if (symbolTable != nullptr) symbolTable->AttachHolder(this);
  if (lineTable != nullptr) lineTable->AttachHolder(this);
  if (symbolTable != nullptr && lineTable != nullptr && frameTable != nullptr && types != nullptr) {
    typeTable = static_cast<TTypeTable*>(types);
    // The type table is given the address of this member, so the destructor must detach with that
    // same address.
    typeTable->AttachHolder(&typeTable);
    typeTable->SetLoadingOwner(this);
  }
}

TTableHolder::~TTableHolder() {
  delete frameTable;
  delete fileTable;
  delete lineTable;
  delete symbolTable;
  // Symbols point to type elements, so the types are freed only after the symbol table is gone.
  if (typeTable != nullptr) {
    // Only this program's types: a newer loader's stay.
    typeTable->FreeUserDefTypes(this);
    if (typeTable->LoadingOwner() == this) typeTable->SetLoadingOwner(nullptr);
    typeTable->DetachHolder(&typeTable);
  }
}

void TTableHolder::ResetTable() {
  if (symbolTable != nullptr) symbolTable->Restart();
  if (lineTable != nullptr) lineTable->Restart();
  if (fileTable != nullptr) fileTable->Restart();
  if (typeTable != nullptr) typeTable->Restart();
}

// The low byte of word[7] is kept only if word[6] is nonzero and that byte is at least
// userBankCount. Otherwise only that byte is replaced: with a count of 4, 0x0102 becomes 0x0104.
ERRORCODE TTableHolder::ValidateBankInfo() {
  if (DebugControls* controls = RegisteredDebugControls()) {
    bool keep = controls->word[6] != 0 && (controls->word[7] & 0xFF) >= bankInfo.userBankCount;
    if (!keep) controls->word[7] = (controls->word[7] & ~0xFF) | bankInfo.userBankCount;
  }
  bankInfo.banking = 1;
  return EC_OK;
}

TLoader::TLoader(void* typeTable) : holder(typeTable) { CurrentLoaderSlot() = this; }

TLoader::~TLoader() {
  // A newer loader may hold the slot by now. Clearing it does not bring back an earlier loader.
  if (CurrentLoaderSlot() == this) CurrentLoaderSlot() = nullptr;
}

// Bank entries are compared with the full address, the routine area with its low 16 bits only.
// With start 0x100 and 4 entries of 5 bytes the area ends before 0x114, so 0x10113 matches and
// 0x114 does not.
int TLoader::IsBankSwitchCall(uint32_t address) const {
  const BankInfoStruct& bank = holder.bankInfo;
  for (const BankEntry& entry : bank.banks)
    if (entry.present != 0 && entry.switchAddress == address) return 1;
  uint32_t low = address & 0xFFFF;
  uint64_t areaEnd = uint64_t{bank.routineStart} + uint64_t{bank.routineEntryCount} * bank.routineEntrySize;
  return low >= bank.routineStart && low < areaEnd ? 1 : 0;
}

uint32_t TLoader::GetDebugInfoAddr(uint32_t address) const {
  const BankInfoStruct& bank = holder.bankInfo;
  if (bank.banking == 0) return address;
  uint32_t low = address & 0xFFFF;
  // Outside the banked area, both ends of which are inclusive, the bank bits are dropped: with an
  // area from 0x8000, 0x21234 gives 0x1234.
  if (low < bank.areaStart || low > bank.areaStop) return low;
  TFrameTable* frames = holder.frameTable;
  if (frames == nullptr || frames->First() == nullptr) return address;
  // Inside the area the full address wins over its low 16 bits; if no frame holds either, it is
  // returned unchanged.
  if (frames->First()->FindFrame(address) != nullptr) return address;
  if (frames->First()->FindFrame(low) != nullptr) return low;
  return address;
}

void TLoader::BankInfoFromRuntimeSymbols() {
  TSymbolTable* symbols = holder.symbolTable;
  if (symbols == nullptr || symbols->Root() == nullptr) return;
  TModuleElement* savedSearch = symbols->SearchCursor();
  if (symbols->Find_module_id(0) != 0) {
    symbols->SetSearchCursor(savedSearch);
    return;
  }
  BankInfoStruct& bank = holder.bankInfo;
  if (const TSymbolElement* call = symbols->Find_symbol("?X_CALL_L18", 0, 0)) {
    bank.routineStart = call->address;
    bank.routineEntryCount = 1;
    // The size includes the address of the second symbol: 0x100 and 0x110 give 0x11.
    if (const TSymbolElement* ret = symbols->Find_symbol("?X_RET_L18", 0, 0))
      bank.routineEntrySize = static_cast<uint16_t>(ret->address - bank.routineStart + 1);
  }
  if (bank.mode == 1) {
    if (const TSymbolElement* current = symbols->Find_symbol("?X_CURBNK_L18", 0, 0)) {
      bank.registerAddress = current->address;
      bank.registerSpace = LOC_DATA;
      SetUserBankInfo(bank);
    }
  }
}
