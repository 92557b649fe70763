// The table holder owns the debug tables of one loaded program (the type
// table belongs to the debugger engine and is only attached), counts what the
// readers add, and keeps the program's code-bank layout. TLoader wraps one
// holder and answers the bank queries; the loader constructed last is the
// library's current loader.
#pragma once

#include <string>
#include <vector>

#include <cstdint>

#include "common/BankInfo.h"
#include "common/DebugRecords.h"
#include "debug/loader/FileFrameTables.h"
#include "debug/loader/LineTable.h"
#include "debug/loader/SymbolTable.h"
#include "debug/loader/TypeTable.h"

class TTableHolder {
 public:
  explicit TTableHolder(void* typeTable);
  TTableHolder(const TTableHolder&) = delete;
  TTableHolder& operator=(const TTableHolder&) = delete;
  ~TTableHolder();

  void ResetTable();
  void IncLineNumber() { ++lineCount; }
  void IncModuleNumber() { ++moduleCount; }
  void IncProcNumber() { ++procCount; }
  void IncSymbolNumber() { ++symbolCount; }
  void AddSymbolNumber(int32_t count) { symbolCount += count; }
  int32_t RetLineNumber() const { return lineCount; }
  int32_t RetModuleNumber() const { return moduleCount; }
  int32_t RetProcNumber() const { return procCount; }
  int32_t RetSymbolNumber() const { return symbolCount; }
  LANGUAGETYPE GetMainLang() const { return mainLanguage; }
  void SetMainLang(LANGUAGETYPE language) { mainLanguage = language; }
  int32_t IsBank() const { return bankInfo.banking; }
  ERRORCODE ValidateBankInfo();

  // Owned tables (null when one could not be made) and the attached types.
  TSymbolTable* symbolTable = nullptr;
  TLineTable* lineTable = nullptr;
  TTypeTable* typeTable = nullptr;
  TFileTable* fileTable = nullptr;
  TFrameTable* frameTable = nullptr;

  const char* programPath = nullptr;  // the caller's string, not copied
  VENDORFORMAT vendor = VF_KEIL;
  BankInfoStruct bankInfo{};
  int32_t lineCount = 0;
  int32_t moduleCount = 0;
  int32_t procCount = 0;
  int32_t symbolCount = 0;
  LANGUAGETYPE mainLanguage = LT_ASM;
};

class TLoader {
 public:
  explicit TLoader(void* typeTable);
  TLoader(const TLoader&) = delete;
  TLoader& operator=(const TLoader&) = delete;
  ~TLoader();

  // Program loading (ProgramLoader.cpp).
  // The owner window is not used. A format without a reader gives 4.
  ERRORCODE LoadPGM(const char* path, void* owner, VENDORFORMAT vendor, int symbolsOnly, LANGSTATE language);
  void FixupSymbolTable();
  // Where the last LoadPGM found its file bad, when the reader can say
  // ("line 3: not an Intel HEX record"); empty otherwise.
  const std::string& FormatErrorText() const { return formatError_; }
  // What the last LoadPGM could not take from the files beside the program
  // (an sdcc module's listing that is bad or of another build); the program
  // itself loaded.
  const std::vector<std::string>& LoadNotes() const { return notes_; }

  // The vendor registry.
  static int GetVendorIndex(VENDORFORMAT vendor);
  static VENDORFORMAT SetIndxVend(int index);
  // The display name, at most 255 characters and a NUL, into the buffer.
  static void GetVendorString(VENDORFORMAT vendor, char* buffer);
  // A movable block of 1024 bytes with the file filters of the open dialog.
  static void* GetFiltersArray();

  // Bank queries.
  unsigned char GetUserBankCount() const { return holder.bankInfo.userBankCount; }
  unsigned char GetBankMode() const { return holder.bankInfo.mode; }
  uint32_t GetBankAreaStart() const { return holder.bankInfo.areaStart; }
  uint32_t GetBankAreaStop() const { return holder.bankInfo.areaStop; }
  uint32_t GetBankSwitchAddr() const { return holder.bankInfo.switchAddress; }
  int IsBankSwitchCall(uint32_t address) const;
  uint32_t GetDebugInfoAddr(uint32_t address) const;
  // The bank layout from the IAR run-time symbols (vendor 2).
  void BankInfoFromRuntimeSymbols();

  TTableHolder holder;

 private:
  std::string formatError_;
  std::vector<std::string> notes_;
  std::string program_;  // of the last LoadPGM: the fix-up reads files beside it
};

// The loader constructed last, or null once it was deleted.
TLoader* CurrentLoader();
