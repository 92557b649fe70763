// The scope tree and the symbol table of the loaded program.
//
// Scopes form a tree: the global scope and the modules make one sibling
// chain (global scope first); procedures and blocks hang below their module.
// Each scope keeps its symbols in a singly linked list sorted by memory space
// and then by address, a new symbol following every symbol of its space whose
// address is not above its own. The place of a new symbol is found without
// walking the list (a load of 5000 symbols would otherwise be quadratic):
// after the last symbol of its space, when its address is not below that
// one's, or after the last symbol of the nearest lower space for the first
// of a space (the usual cases: readers meet the symbols of each space in
// address order); otherwise through an ordered index from
// (space, address) to the first and last symbol of that key. The index is
// built when a lookup or such an insertion first needs it. The lists, their
// order and every cursor effect are the same with or without the index.
//
// Lookups leave their result under a cursor (symbol cursor, search cursor,
// line cursor); the Return_*_find members copy it into an Info_Union.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/DebugRecords.h"
#include "debug/loader/ElementPool.h"
#include "debug/loader/SymbolIndex.h"
#include "debug/loader/SymbolName.h"

class TLineElement;
class TFrameElement;
class TFileElement;
class TFrameTable;
class TLineTable;
class TTypeElement;
class TTableHolder;

class TSymbolElement {
 public:
  SymbolName name;            // in the table's text pool; empty when the symbol has none
  uint32_t symbolClass = 0;   // 0 public, 1 local, 2 segment symbol
  LOCATE space = LOC_NONE;
  TTypeElement* type = nullptr;
  uint32_t scope = 0;         // owning scope id; the low 16 bits count
  uint32_t address = 0;
  TSymbolElement* next = nullptr;

  // Every field but the name, which lives in a table's text pool: the
  // table sets it (Add_New_Element), and a lone element keeps the one it has.
  TSymbolElement& operator=(const SymbolInfo& info);
  void Return_symbol(Info_Union& info) const;
  // Scope word (16 bits), space, address, class, type element and name.
  bool operator==(const TSymbolElement& other) const;
};

class TModuleElement {
 public:
  int32_t scopeKind = SK_GLOBAL;
  uint16_t scopeId = 0;
  LANGUAGETYPE language = LT_NOTSET;
  std::string name;           // empty when the scope has none
  uint32_t start = kNoAddress;
  uint32_t end = kNoAddress;  // inclusive
  TSymbolElement* symbols = nullptr;
  TModuleElement* next = nullptr;    // next sibling
  TModuleElement* parent = nullptr;
  TModuleElement* child = nullptr;   // first child
  TLineElement* lines = nullptr;     // head of the scope's line group
  TFrameElement* frames = nullptr;   // the scope's own code ranges
  TFileElement* file = nullptr;      // source file

  TSymbolElement* lastSymbol = nullptr;  // the end of `symbols`
  // The last symbol of each space in `symbols`, by space, while every space
  // of the list is below kTrackedSpaces. Found by the space itself, the
  // place of a symbol costs no search and no branch on which space came
  // before: a sorted array of the spaces present, searched for each symbol,
  // mispredicted a branch for every third symbol of a load whose code and
  // data symbols alternate (callgrind branch simulation).
  static constexpr uint32_t kTrackedSpaces = LOC_CODE2 + 1;
  TSymbolElement* lastOfSpace[kTrackedSpaces] = {};
  bool spacesTracked = true;
  // Built at the first lookup or the first insertion that needs it, kept up
  // to date from then on.
  mutable TSymbolIndex symbolIndex;
  mutable bool indexBuilt = false;
  const TSymbolIndex& Index() const;
  // The symbols by name folded to lower case, each run in list order; built
  // at the first lookup by name, kept up to date from then on. A lookup
  // walked the whole list, comparing every name twice (as given and with a
  // "_" before it): 12 us for a public of 5000 symbols, 74 us for a name no
  // scope holds (bench/engine_queries).
  using NameRuns = std::unordered_map<std::string, std::vector<TSymbolElement*>>;
  mutable NameRuns nameIndex;
  mutable bool nameIndexBuilt = false;
  // The run of a folded name; null when no symbol has it (or the index
  // could not be built: the caller then walks the list).
  const std::vector<TSymbolElement*>* NamedRun(const std::string& folded, bool& indexed) const;
  // The linked symbol joins its run, when the index exists.
  void NoteNamed(TSymbolElement* symbol);

  TModuleElement() = default;
  TModuleElement(const TModuleElement&) = delete;
  TModuleElement& operator=(const TModuleElement&) = delete;
  ~TModuleElement();

  TModuleElement& operator=(const ElementInfo& info);
  void Return_module_info(Info_Union& info) const;
  int IsLineList() const;
  int IsLibraryModule() const;
};

// One symbol of a batch for TSymbolTable::AddSymbols. Plain fields, so a
// reader's batch array costs nothing to set up.
struct SymbolToAdd {
  const char* name;  // `nameLength` characters, as AddSymbol takes its name
  uint32_t nameLength;
  LOCATE space;
  uint32_t address;
  TTypeElement* type;
};

// One entry of the address-sorted scope list.
struct ListAddr {
  TModuleElement* scope;
  ListAddr* next;
};

class TSymbolTable {
 public:
  TSymbolTable() = default;
  TSymbolTable(const TSymbolTable&) = delete;
  TSymbolTable& operator=(const TSymbolTable&) = delete;
  ~TSymbolTable();

  // Building.
  ERRORCODE Add_New_Element(const ElementInfo& info);
  // The same as an EK_SYMBOL entry with these fields, the name given apart:
  // it ends at its first NUL, and at most 255 characters are kept. Readers
  // call it to skip filling a 300-byte entry per symbol.
  ERRORCODE AddSymbol(std::string_view name, uint32_t scope, uint32_t symbolClass, LOCATE space, uint32_t address,
                      TTypeElement* type);
  // AddSymbol for each entry in order, all with one scope word and class;
  // `added` tells how many were taken (or dropped as copies) before a
  // failure.
  ERRORCODE AddSymbols(const SymbolToAdd* entries, std::size_t count, uint32_t scope, uint32_t symbolClass,
                       std::size_t& added);
  // AddSymbol into a scope of the finished tree (the readers add to the
  // receiving scope): fix-ups after a load.
  ERRORCODE AddSymbolToScope(TModuleElement& scope, std::string_view name, uint32_t scopeWord, uint32_t symbolClass,
                             LOCATE space, uint32_t address, TTypeElement* type);
  unsigned short End_of_level(TLineElement* lines, BLOCKTYPE blockType);
  unsigned short Current_module() const { return current_ != nullptr ? current_->scopeId : 0; }
  TModuleElement* Current_module_ptr() const { return current_; }
  void Current_module_file(TFileElement* file);
  LANGUAGETYPE GetLanguageType() const { return current_ != nullptr ? current_->language : LT_NOTSET; }
  unsigned short FunctionScope() const;
  int FixupModuleInfo(TLineElement* lines);
  TModuleElement* SetCurrentModule(unsigned short id);
  void SetProcRange(const FRAME& range);
  void StartFrameAddr(uint32_t address);
  void SetStopFrameAddr(uint32_t address);
  void DefineStopAddr(uint32_t length);
  void SetBlockRange(TModuleElement* scope, const LineInfo& line);
  void Stop_loading_table(TFrameElement* frames);
  void SetVendor(VENDORFORMAT vendor) { vendor_ = vendor; }
  VENDORFORMAT RetVendor() const { return vendor_; }
  void SetCaseSens(int caseSensitive) { caseSensitive_ = caseSensitive; }
  int IsLangSens() const { return caseSensitive_; }
  void SetLang(TModuleElement* scope, LANGUAGETYPE language);
  LANGUAGETYPE GetFirstModuleLanguage() const;

  // Scope lookups; all move the search cursor.
  void Restart();
  int Find_module_id(unsigned short id);
  int Find_module_next();
  unsigned short FindedModuleId() const { return search_ != nullptr ? search_->scopeId : 0xFFFF; }
  int FindModuleNameOnly(const char* name);
  int FindModuleInScope(const char* name, unsigned short id);
  const char* RetModuleName(unsigned short id);
  int FindMainModule(TModuleElement* scope, unsigned short& id);
  ERRORCODE Return_module_find(Info_Union& info) const;

  // Symbol lookups; all set the symbol cursor to the result.
  TSymbolElement* Find_symbol(const char* name, int caseSensitive, int searchInner);
  TSymbolElement* Find_symbolLoc(const char* name, int caseSensitive, int searchInner, LOCATE space);
  TSymbolElement* FindSymbolAddr(unsigned short address, LOCATE space, int searchInner);
  TSymbolElement* FindNearestSymbolAddr(unsigned short address, LOCATE space, int searchInner);
  int FindNextSymbol(unsigned short& size);
  int SetFirstPublicSymbol();
  int SetFirstLocalSymbol();
  int SetNextSymbol();
  ERRORCODE Return_symbol_find(Info_Union& info) const;

  // Line lookups over the scope tree (ScopeLines.cpp).
  TLineElement* FindLineInModule(unsigned short line, int exact);
  int IsLineLastInModule(unsigned short line);
  TLineElement* FindNextLineNumberInModule(unsigned short line);
  int IsLineList(unsigned short scopeId);
  TLineElement* FindLineWithSameAddress(TLineElement* entry) const;
  TLineElement* SetLinePointer(TLineElement* entry) { return lineCursor_ = entry; }
  TLineElement* LinePointer() const { return lineCursor_; }

  // Scope address ranges and the procedure list (ScopeRanges.cpp).
  void DefStartAddr();
  void PLMLanguageSupport(TLineTable& lineTable);
  void FormProcList();
  // Moves procedure lines within the line table's group chain.
  void FixedLineFrame(TLineTable* lineTable);
  void DefStopAddr(TFrameTable* frames);
  ERRORCODE FindModuleProcRange(uint32_t address, TFrameTable* frames);
  int SearchRange(uint32_t address, FRAME& range) const;
  void ProcRange(uint32_t address, FRAME& range) const;
  TSymbolElement* FindModuleNameAddress(const TModuleElement* scope) const;
  const ListAddr* ProcList() const { return procList_; }

  // Inspection for the loader, the engine and tests.
  TModuleElement* Root() const { return root_; }
  TModuleElement* SearchCursor() const { return search_; }
  void SetSearchCursor(TModuleElement* scope) { search_ = scope; }
  TSymbolElement* SymbolCursor() const { return symbolCursor_; }
  TModuleElement* ReceivingScope() const { return receiving_; }
  void AttachHolder(TTableHolder* holder) { holder_ = holder; }

 private:
  TModuleElement* ScopeForSymbols(uint32_t scopeWord) const;
  // Links the symbol into the scope's list; `kept` counts it unless it was
  // dropped as a copy.
  ERRORCODE InsertSymbol(TModuleElement& scope, TSymbolElement* symbol, int32_t& kept);
  ERRORCODE AddSymbolsInto(TModuleElement& scope, const SymbolToAdd* entries, std::size_t count, uint32_t scopeWord,
                           uint32_t symbolClass, std::size_t& added);
  TSymbolElement* FindInList(const TModuleElement& scope, const char* name, bool caseSensitive, bool retry,
                             bool matchSpace, LOCATE space) const;
  TSymbolElement* FindNamed(const TModuleElement& scope, const char* name, bool caseSensitive, bool matchSpace,
                            LOCATE space) const;
  TSymbolElement* FindInSubtree(const TModuleElement* first, const char* name, bool caseSensitive, bool retry,
                                bool matchSpace, LOCATE space) const;
  template <class ListSearch>
  TSymbolElement* SearchScopes(int searchInner, ListSearch inList);
  void AddToProcList(TModuleElement* scope);
  void FreeProcList();

  ListAddr* procList_ = nullptr;          // head of the address-sorted scope list
  ListAddr* procTail_ = nullptr;          // its building tail
  TSymbolElement* symbolCursor_ = nullptr;
  TModuleElement* current_ = nullptr;     // where readers add scopes and symbols
  TModuleElement* search_ = nullptr;      // where lookups start
  TLineElement* lineCursor_ = nullptr;
  VENDORFORMAT vendor_ = VF_KEIL;
  int caseSensitive_ = 0;
  int nesting_ = 0;                       // the next new scope becomes a child of the current one
  // The root of the scope tree and the scope whose list receives new symbols.
  // One program is loaded at a time; each table keeps its own, so deleting
  // an old table never touches a newer one.
  TModuleElement* root_ = nullptr;
  TModuleElement* receiving_ = nullptr;
  TModuleElement* topLevelTail_ = nullptr;  // the last scope of the top-level chain
  TTableHolder* holder_ = nullptr;        // counts what is added; may be null
  ElementPool<TSymbolElement> symbolPool_;  // every symbol of the table
  TextPool symbolNames_;                     // their names
  // Every scope of the table, freed with it. One allocation per scope and a
  // walk of the tree to free them took 25000 instructions of a synthetic
  // OMF load of 150 scopes (callgrind), besides their scattered blocks.
  ElementPool<TModuleElement> scopePool_;
  // The global scope's code symbols by name, while DefStartAddr runs.
  const std::unordered_map<std::string, TSymbolElement*>* globalCodeNames_ = nullptr;
};
