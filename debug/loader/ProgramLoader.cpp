// Program loading: the reader chosen by the vendor format, the fix-up of the
// tables after a load with the vendor's rules, and the vendor registry.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "debug/loader/Ad2500Reader.h"
#include "debug/loader/HexFormat.h"
#include "debug/loader/Ieee695Reader.h"
#include "debug/loader/OmfReader.h"
#include "debug/loader/SdccTables.h"
#include "debug/loader/TableHolder.h"
#include "debug/loader/UbrofReader.h"
#include "platform/Platform.h"

// Loads a program with the reader its vendor format calls for and then completes the symbol
// tables. LoadPGM records the path and vendor in the holder, readies the predefined types, runs
// one reader and adjusts its result code. FixupSymbolTable takes the vendor from the holder, so it
// has to run after LoadPGM. The registry functions translate between vendor codes and one-based
// indexes, and the same index selects a vendor's display string.
const platform::StringTable& VendorStrings();
platform::ByteResource VendorFilterText();

namespace {

// The position in this list plus one is the index that GetVendorIndex returns and GetVendorString
// uses as a string number, so reordering it changes which text belongs to which vendor.
constexpr VENDORFORMAT kRegistry[] = {VF_KEIL,    VF_IAR,      VF_IAR_BANKED, VF_BSO_OMF, VF_BSO_IEEE,
                                      VF_OLD_BSO, VF_2500AD,   VF_INTEL,      VF_METALINK, VF_MCC,
                                      VF_OMF51,   VF_FRANKLIN, VF_INTELHEX,   VF_OMF251};
constexpr int kRegistrySize = static_cast<int>(sizeof kRegistry / sizeof kRegistry[0]);

// Decides two things: that LoadPGM uses TOmfFormat, and that FixupSymbolTable finishes with the
// sdcc supplement.
bool ReadsOmf(VENDORFORMAT vendor) {
  switch (vendor) {
    case VF_KEIL:
    case VF_BSO_OMF:
    case VF_INTEL:
    case VF_MCC:
    case VF_METALINK:
    case VF_OMF51:
    case VF_OLD_BSO:
    case VF_FRANKLIN: return true;
    default: return false;
  }
}

}  // namespace

ERRORCODE TLoader::LoadPGM(const char* path, void*, VENDORFORMAT vendor, int symbolsOnly, LANGSTATE language) {
  holder.programPath = path;
  holder.vendor = vendor;
  formatError_.clear();
  notes_.clear();
  program_ = path != nullptr ? std::string(path) : std::string();
  // Done before a reader exists, because the OMF reader looks up the predefined types during its
  // load and keeps the pointers.
  if (holder.typeTable != nullptr) {
    holder.typeTable->Update_predefined_type_table(vendor, language);
    holder.typeTable->SetLoadingOwner(&holder);
  }
  ERRORCODE result;
  if (ReadsOmf(vendor)) {
    std::unique_ptr<TOmfFormat> reader(new (std::nothrow) TOmfFormat(this, path, symbolsOnly));
    if (reader == nullptr) return EC_NOMEMORY;
    result = reader->Load(vendor);
    // Close runs whether or not Load succeeded, and the result is passed on after it.
    reader->Close();
  } else if (vendor == VF_IAR || vendor == VF_IAR_BANKED) {
    // Both readers are held through a TUbrofFormat pointer, so one pair of Load and Close calls
    // serves the plain and the banked format.
    std::unique_ptr<TUbrofFormat> reader(vendor == VF_IAR ? new (std::nothrow) TUbrofFormat(this, path, symbolsOnly)
                                                          : new (std::nothrow) TUbrofBankedFormat(this, path, symbolsOnly));
    if (reader == nullptr) return EC_NOMEMORY;
    result = reader->Load();
    reader->Close();
  } else if (vendor == VF_BSO_IEEE) {
    std::unique_ptr<TIeeeFormat> reader(new (std::nothrow) TIeeeFormat(this, path, symbolsOnly));
    if (reader == nullptr) return EC_NOMEMORY;
    result = reader->Load(vendor);
    reader->Close();
  } else if (vendor == VF_2500AD) {
    std::unique_ptr<TAd2500Format> reader(new (std::nothrow) TAd2500Format(this, path, symbolsOnly));
    if (reader == nullptr) return EC_NOMEMORY;
    result = reader->Load(vendor);
    reader->Close();
  } else if (vendor == VF_INTELHEX) {
    result = EC_OK;
    // With symbolsOnly set the HEX file is not opened here; the EC_OK above still becomes
    // EC_HEXLOADED below.
    if (symbolsOnly == 0) {
      std::unique_ptr<THexFormat> reader(new (std::nothrow) THexFormat(this, path));
      if (reader == nullptr) return EC_NOMEMORY;
      result = reader->LoadHexFile();
      formatError_ = reader->BadLineText();
    }
  } else {
    return EC_BADFORMAT;  // no reader for this format
  }
  if (holder.symbolTable != nullptr) holder.symbolTable->SetVendor(vendor);
  // An overlap counts as a completed HEX load too, so the caller gets EC_HEXLOADED for it; other
  // errors pass unchanged.
  if (vendor == VF_INTELHEX && (result == EC_OK || result == EC_OVERLAP)) result = EC_HEXLOADED;
  return result;
}

void TLoader::FixupSymbolTable() {
  TSymbolTable* symbols = holder.symbolTable;
  if (symbols == nullptr) return;
  VENDORFORMAT vendor = holder.vendor;
  symbols->Restart();
  switch (vendor) {
    case VF_KEIL:
    case VF_IAR:
    case VF_IAR_BANKED:
    case VF_VENDOR13:
    case VF_2500AD:
    case VF_FRANKLIN: symbols->SetCaseSens(1); break;
    case VF_BSO_IEEE:
    case VF_OMF251:
    case VF_VENDOR20: break;  // as the reader set it
    default: symbols->SetCaseSens(0); break;
  }
  bool cVendor = vendor == VF_IAR || vendor == VF_IAR_BANKED || vendor == VF_BSO_IEEE;
  // A first value only: the module loop below can raise LT_ASM to C or PL/M.
  holder.SetMainLang(cVendor ? LT_C : LT_ASM);
  if (!cVendor && symbols->Root() != nullptr) {
    // Starts after the root, which holds the global scope and gets no language here.
    for (TModuleElement* module = symbols->Root()->next; module != nullptr; module = module->next) {
      if (module->IsLineList() == 0) {
        symbols->SetLang(module, LT_ASM);
        continue;
      }
      switch (vendor) {
        case VF_KEIL:
        case VF_BSO_OMF:
        case VF_MCC:
        case VF_2500AD:
        case VF_FRANKLIN:
          symbols->SetLang(module, LT_C);
          holder.SetMainLang(LT_C);
          break;
        case VF_INTEL:
          symbols->SetLang(module, LT_PLM);
          if (holder.GetMainLang() == LT_ASM) holder.SetMainLang(LT_PLM);
          break;
        case VF_METALINK:
        case VF_OMF51:
        case VF_OLD_BSO: symbols->SetLang(module, LT_ASM); break;
        default: break;
      }
    }
  }
  // The main language stays what the modules made it: C when a C module has
  // lines, PL/M for PL/M programs, assembler otherwise.
  if (vendor == VF_IAR_BANKED) BankInfoFromRuntimeSymbols();
  // This first pass gives modules the start address that PLMLanguageSupport consults when it works
  // out their ends.
  if (vendor != VF_BSO_IEEE && vendor != VF_VENDOR20) symbols->DefStartAddr();
  if (vendor == VF_INTEL && holder.lineTable != nullptr) symbols->PLMLanguageSupport(*holder.lineTable);
  // PLMLanguageSupport may have replaced a module's line list, and a start can come from the first
  // line, so the starts are derived again before the list is sorted by them.
  if (vendor != VF_BSO_IEEE && vendor != VF_OMF251) symbols->DefStartAddr();
  // Sorts the scopes by start address. FixedLineFrame looks up missing ranges in this list, and
  // DefStopAddr takes missing ends from later entries, then drops scopes still without a range.
  symbols->FormProcList();
  if (vendor != VF_INTEL) symbols->FixedLineFrame(holder.lineTable);
  if (vendor != VF_BSO_IEEE && vendor != VF_OMF251 && vendor != VF_VENDOR20) symbols->DefStopAddr(holder.frameTable);
  if (holder.lineTable != nullptr) holder.lineTable->Restart();
  // With the procedures' ranges set: what an sdcc program's OMF file leaves out.
  if (ReadsOmf(vendor)) SupplementSdccTables(holder, program_, notes_);
}

// Gives a one-based index, leaving 0 for a vendor not in the registry: VF_KEIL gives 1 and
// VF_OMF51, the eleventh entry, gives 11.
int TLoader::GetVendorIndex(VENDORFORMAT vendor) {
  for (int i = 0; i < kRegistrySize; ++i)
    if (kRegistry[i] == vendor) return i + 1;
  return 0;
}

// The inverse of GetVendorIndex, except that an index outside the registry, 0 included, gives
// VF_OMF51.
VENDORFORMAT TLoader::SetIndxVend(int index) {
  return index >= 1 && index <= kRegistrySize ? kRegistry[index - 1] : VF_OMF51;
}

// The buffer must have room for 256 characters, the limit passed to LoadString. An unregistered
// vendor gets the text of VF_OMF51.
void TLoader::GetVendorString(VENDORFORMAT vendor, char* buffer) {
  if (buffer == nullptr) return;
  int index = GetVendorIndex(vendor);
  if (index == 0) index = GetVendorIndex(VF_OMF51);
  platform::LoadString(VendorStrings(), static_cast<uint32_t>(index), buffer, 256);
}

// The caller receives the global memory block and has to release it. Filter text beyond 1024 bytes
// is cut off.
void* TLoader::GetFiltersArray() {
  platform::HGLOBAL block = platform::GlobalAlloc(1024);
  if (block == nullptr) return nullptr;
  platform::ByteResource text = VendorFilterText();
  if (auto* bytes = static_cast<char*>(platform::GlobalLock(block))) {
    std::memcpy(bytes, text.data, std::min<std::size_t>(text.size, 1024));
    platform::GlobalUnlock(block);
  }
  return block;
}
