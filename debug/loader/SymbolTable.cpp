// Scope tree building, symbol insertion and the lookups by name, address and
// scope id. See SymbolTable.h for the shapes of the tree and the lists.
#include "debug/loader/SymbolTable.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>

#include "debug/loader/FileFrameTables.h"
#include "debug/loader/TableHolder.h"
#include "debug/loader/TypeTable.h"

namespace {

uint64_t SymbolKey(LOCATE space, uint32_t address) {
  return (uint64_t{static_cast<uint32_t>(space)} << 32) | address;
}

bool SameName(const SymbolName& a, const char* b, bool caseSensitive) {
  return caseSensitive ? a == b : strcasecmp(a.c_str(), b) == 0;
}

// The name as the name index keys it: lower case, as strcasecmp compares
// (ASCII letters inline: a call of tolower per character took a sixth of a
// lookup's time, perf).
std::string FoldName(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) {
    unsigned char u = static_cast<unsigned char>(c);
    c = static_cast<char>(u < 0x80 ? (u >= 'A' && u <= 'Z' ? u + ('a' - 'A') : u) : std::tolower(u));
  }
  return folded;
}

bool ListOrderBefore(const TSymbolElement* a, const TSymbolElement* b) {
  return SymbolKey(a->space, a->address) < SymbolKey(b->space, b->address);
}

void CopyName(char* to, std::size_t room, std::string_view from) {
  std::size_t n = std::min(from.size(), room - 1);
  std::memcpy(to, from.data(), n);
  to[n] = '\0';
}

}  // namespace

// ---- Elements ----

TSymbolElement& TSymbolElement::operator=(const SymbolInfo& info) {
  symbolClass = info.symbolClass;
  space = info.space;
  type = info.type;
  scope = info.scope;
  address = info.address;
  return *this;
}

void TSymbolElement::Return_symbol(Info_Union& info) const {
  SymbolInfo& out = info.symbol;
  CopyName(out.name, sizeof out.name, name.empty() ? std::string_view("UNKNOWN") : name.view());
  out.scope = scope;
  out.symbolClass = symbolClass;
  out.space = space;
  out.address = address;
  out.type = type;
}

bool TSymbolElement::operator==(const TSymbolElement& other) const {
  return (scope & 0xFFFF) == (other.scope & 0xFFFF) && space == other.space && address == other.address &&
         symbolClass == other.symbolClass && type == other.type && name == other.name;
}

// The symbols belong to the table's pool.
TModuleElement::~TModuleElement() { TFrameElement::Flush(frames); }

TModuleElement& TModuleElement::operator=(const ElementInfo& info) {
  scopeId = info.scope.scopeId;
  scopeKind = info.scope.scopeKind;
  language = info.scope.language;
  start = info.scope.start;
  end = info.scope.end;
  name.assign(info.scope.name, strnlen(info.scope.name, sizeof info.scope.name));
  return *this;
}

void TModuleElement::Return_module_info(Info_Union& info) const {
  ScopeForm& out = info.scope;
  out.scopeId = scopeId;
  out.scopeKind = scopeKind;
  out.language = language;
  out.start = start;
  out.end = end;
  CopyName(out.name, sizeof out.name, name);
  CopyName(out.fileName, sizeof out.fileName, file != nullptr ? file->name : std::string());
}

int TModuleElement::IsLineList() const {
  for (const TModuleElement* scope = this; scope != nullptr; scope = scope->child)
    if (scope->lines != nullptr) return 1;
  return 0;
}

int TModuleElement::IsLibraryModule() const {
  if (language == LT_LIBRARY) return 1;
  return language != LT_PLM && lines == nullptr && child == nullptr && symbols == nullptr ? 1 : 0;
}

const TSymbolIndex& TModuleElement::Index() const {
  if (!indexBuilt) {
    symbolIndex.Clear();
    for (TSymbolElement* symbol = symbols; symbol != nullptr; symbol = symbol->next)
      symbolIndex.Add(SymbolKey(symbol->space, symbol->address), symbol);
    indexBuilt = true;
  }
  return symbolIndex;
}

const std::vector<TSymbolElement*>* TModuleElement::NamedRun(const std::string& folded, bool& indexed) const {
  indexed = false;
  if (!nameIndexBuilt) {
    try {
      nameIndex.clear();
      for (TSymbolElement* symbol = symbols; symbol != nullptr; symbol = symbol->next)
        nameIndex[FoldName(symbol->name.view())].push_back(symbol);
      nameIndexBuilt = true;
    } catch (const std::bad_alloc&) {
      nameIndex.clear();
      return nullptr;
    }
  }
  indexed = true;
  auto run = nameIndex.find(folded);
  return run != nameIndex.end() ? &run->second : nullptr;
}

void TModuleElement::NoteNamed(TSymbolElement* symbol) {
  if (!nameIndexBuilt) return;
  try {
    // The list is in key order (space, then address), a new symbol after
    // every one of its key: so is its run.
    std::vector<TSymbolElement*>& run = nameIndex[FoldName(symbol->name.view())];
    run.insert(std::upper_bound(run.begin(), run.end(), symbol,
                                [](const TSymbolElement* a, const TSymbolElement* b) { return ListOrderBefore(a, b); }),
               symbol);
  } catch (const std::bad_alloc&) {
    nameIndexBuilt = false;  // built again from the list when next needed
    nameIndex.clear();
  }
}

// ---- Building ----

TSymbolTable::~TSymbolTable() {
  // The scopes go with their pool.
  root_ = nullptr;
  receiving_ = nullptr;
  FreeProcList();
}

inline ERRORCODE TSymbolTable::InsertSymbol(TModuleElement& scope, TSymbolElement* symbol, int32_t& kept) {
  // The symbol the new one follows: the last one of the greatest key not
  // above its own (space first, then address). Readers meet the symbols of
  // a space in address order, so it is nearly always the last symbol of the
  // space, or for a space new to the list the last symbol of the nearest
  // space below; the index answers otherwise.
  const uint32_t space = static_cast<uint32_t>(symbol->space);
  const uint64_t key = SymbolKey(symbol->space, symbol->address);
  if (space >= TModuleElement::kTrackedSpaces) scope.spacesTracked = false;  // the index places symbols from now on
  TSymbolElement** lastOfSpace = scope.spacesTracked ? &scope.lastOfSpace[space] : nullptr;
  TSymbolElement* previous = nullptr;
  SymbolKeyRun* sameKey = nullptr;  // the index's run of this key, when it was searched and has one
  bool lastOfItsSpace = false;      // the new symbol ends the run of its space
  if (lastOfSpace != nullptr && *lastOfSpace != nullptr && (*lastOfSpace)->address <= symbol->address) {
    previous = *lastOfSpace;
    lastOfItsSpace = true;
  } else if (lastOfSpace != nullptr && *lastOfSpace == nullptr) {
    for (uint32_t below = space; below-- > 0;)
      if (scope.lastOfSpace[below] != nullptr) {
        previous = scope.lastOfSpace[below];
        break;
      }
    lastOfItsSpace = true;
  } else {
    // Before the last symbol of its space (or the spaces are untracked): the
    // index. The last symbols of the spaces stay what they are.
    SymbolKeyRun* before;
    try {
      scope.Index();
      before = scope.symbolIndex.FloorForInsertion(key);
    } catch (const std::bad_alloc&) {
      scope.indexBuilt = false;
      return EC_NOMEMORY;
    }
    previous = before != nullptr ? before->last : nullptr;
    if (before != nullptr && before->key == key) sameKey = before;
  }
  if (previous != nullptr && *previous == *symbol) return EC_OK;  // an exact copy of the one it would follow
  if (previous == nullptr) {
    symbol->next = scope.symbols;
    scope.symbols = symbol;
  } else {
    symbol->next = previous->next;
    previous->next = symbol;
  }
  scope.lastSymbol = previous == scope.lastSymbol ? symbol : scope.lastSymbol;
  if (lastOfItsSpace) *lastOfSpace = symbol;
  scope.NoteNamed(symbol);
  if (sameKey != nullptr) {
    sameKey->last = symbol;  // one search for the place and the index
  } else if (scope.indexBuilt) {
    try {
      scope.symbolIndex.Add(key, symbol);
    } catch (const std::bad_alloc&) {
      scope.indexBuilt = false;  // built again from the list when next needed
    }
  }
  ++kept;
  return EC_OK;
}

// The list a symbol of this scope word goes to: the receiving scope's, or the
// global scope's for a scope word whose low 16 bits are 0; null when there
// is no scope at all.
TModuleElement* TSymbolTable::ScopeForSymbols(uint32_t scopeWord) const {
  TModuleElement* scope = (scopeWord & 0xFFFF) != 0 ? receiving_ : root_;
  if (scope == nullptr) scope = receiving_ != nullptr ? receiving_ : root_;
  return scope;
}

ERRORCODE TSymbolTable::AddSymbol(std::string_view name, uint32_t scopeWord, uint32_t symbolClass, LOCATE space,
                                  uint32_t address, TTypeElement* type) {
  const SymbolToAdd entry{name.data(), static_cast<uint32_t>(std::min<std::size_t>(name.size(), UINT32_MAX)), space,
                          address, type};
  std::size_t added;
  return AddSymbols(&entry, 1, scopeWord, symbolClass, added);
}

ERRORCODE TSymbolTable::AddSymbols(const SymbolToAdd* entries, std::size_t count, uint32_t scopeWord,
                                   uint32_t symbolClass, std::size_t& added) {
  added = 0;
  TModuleElement* scope = ScopeForSymbols(scopeWord);
  if (scope == nullptr) return EC_INCONSISTENT;  // no scope at all to receive them
  return AddSymbolsInto(*scope, entries, count, scopeWord, symbolClass, added);
}

ERRORCODE TSymbolTable::AddSymbolsInto(TModuleElement& scope, const SymbolToAdd* entries, std::size_t count,
                                       uint32_t scopeWord, uint32_t symbolClass, std::size_t& added) {
  added = 0;
  int32_t kept = 0;  // counted in the holder once: per symbol through its pointer took 4 instructions
  ERRORCODE result = EC_OK;
  while (added < count && result == EC_OK) {
    // Room for the batch in one step: taking each element from the pool
    // reloaded its ends for every symbol (9 instructions, callgrind).
    std::size_t room;
    TSymbolElement* run = symbolPool_.AllocateRun(count - added, room);
    if (run == nullptr) {
      result = EC_NOMEMORY;
      break;
    }
    std::size_t made = 0;  // elements constructed in the run
    while (made < room) {
      const SymbolToAdd& entry = entries[added];
      // The name ends at its first NUL; at most 255 characters are kept.
      SymbolName name;
      if (!symbolNames_.CopyToNul(entry.name, std::min<std::size_t>(entry.nameLength, sizeof(SymbolInfo::name) - 1),
                                  name)) {
        result = EC_NOMEMORY;
        break;
      }
      TSymbolElement* symbol = new (run + made)
          TSymbolElement{name, symbolClass, entry.space, entry.type, scopeWord, entry.address, nullptr};
      ++made;  // a symbol that could not be linked stays in the pool
      if (result = InsertSymbol(scope, symbol, kept); result != EC_OK) break;
      ++added;
    }
    symbolPool_.GiveBackRun(made);
  }
  if (holder_ != nullptr) holder_->AddSymbolNumber(kept);
  return result;
}

ERRORCODE TSymbolTable::AddSymbolToScope(TModuleElement& scope, std::string_view name, uint32_t scopeWord,
                                         uint32_t symbolClass, LOCATE space, uint32_t address, TTypeElement* type) {
  const SymbolToAdd entry{name.data(), static_cast<uint32_t>(std::min<std::size_t>(name.size(), UINT32_MAX)), space,
                          address, type};
  std::size_t added;
  return AddSymbolsInto(scope, &entry, 1, scopeWord, symbolClass, added);
}

ERRORCODE TSymbolTable::Add_New_Element(const ElementInfo& info) {
  switch (info.entryKind) {
    case EK_SYMBOL: {
      TModuleElement* scope = ScopeForSymbols(info.symbol.scope);
      if (scope == nullptr) return EC_INCONSISTENT;  // no scope at all to receive it
      TSymbolElement* symbol = symbolPool_.New();
      if (symbol == nullptr) return EC_NOMEMORY;
      *symbol = info.symbol;
      if (!symbolNames_.CopyToNul(info.symbol.name, sizeof info.symbol.name, symbol->name))
        return EC_NOMEMORY;
      int32_t kept = 0;
      ERRORCODE result = InsertSymbol(*scope, symbol, kept);
      if (holder_ != nullptr) holder_->AddSymbolNumber(kept);
      return result;
    }
    case EK_NEW_SCOPE: {
      TModuleElement* scope = scopePool_.New();
      if (scope == nullptr) return EC_NOMEMORY;
      *scope = info;
      if (current_ == nullptr) {
        root_ = scope;
      } else if (nesting_ != 0) {
        scope->parent = current_;
        TModuleElement** link = &current_->child;
        while (*link != nullptr) link = &(*link)->next;
        *link = scope;
      } else {
        // The top-level chain's end is kept: walking the modules to it for
        // each new one touched every module again (1275 steps, each a cache
        // miss, for a program of 50 modules).
        TModuleElement* last = current_->parent == nullptr && topLevelTail_ != nullptr ? topLevelTail_ : current_;
        while (last->next != nullptr) last = last->next;
        last->next = scope;
        scope->parent = current_->parent;
      }
      if (scope->parent == nullptr) topLevelTail_ = scope;
      nesting_ = 1;
      current_ = scope;
      receiving_ = scope;
      if (holder_ != nullptr) {
        if (scope->scopeKind == SK_MODULE) holder_->IncModuleNumber();
        if (scope->scopeKind == SK_PROCEDURE) holder_->IncProcNumber();
      }
      return EC_OK;
    }
    case EK_GLOBAL_SCOPE: {
      if (current_ != nullptr || root_ != nullptr) return EC_OK;  // a second global scope changes nothing
      TModuleElement* scope = scopePool_.New();
      if (scope == nullptr) return EC_NOMEMORY;
      *scope = info;
      root_ = current_ = receiving_ = topLevelTail_ = scope;
      return EC_OK;
    }
    default:
      return EC_INCONSISTENT;
  }
}

unsigned short TSymbolTable::End_of_level(TLineElement* lines, BLOCKTYPE blockType) {
  if (current_ == nullptr) return 0;
  current_->lines = lines;
  if (blockType != BT_MODULE && current_->parent != nullptr) {
    current_ = receiving_ = current_->parent;
    return current_->scopeId;
  }
  nesting_ = 0;
  current_ = receiving_ = root_;
  return 0;
}

void TSymbolTable::Current_module_file(TFileElement* file) {
  if (current_ != nullptr) current_->file = file;
}

unsigned short TSymbolTable::FunctionScope() const {
  for (const TModuleElement* scope = current_; scope != nullptr; scope = scope->parent)
    if (scope->scopeKind != SK_BLOCK) return scope->scopeId;
  return 0;
}

int TSymbolTable::FixupModuleInfo(TLineElement* lines) {
  if (current_ == nullptr) return 0;
  current_->lines = lines;
  return 1;
}

TModuleElement* TSymbolTable::SetCurrentModule(unsigned short id) {
  for (TModuleElement* scope = root_; scope != nullptr; scope = scope->next)
    if (scope->scopeId == id) return current_ = receiving_ = scope;
  return nullptr;
}

void TSymbolTable::SetProcRange(const FRAME& range) {
  if (current_ == nullptr) return;
  current_->start = range.start;
  current_->end = range.end;
}

void TSymbolTable::StartFrameAddr(uint32_t address) {
  if (current_ != nullptr) current_->start = address;
}

void TSymbolTable::SetStopFrameAddr(uint32_t address) {
  if (current_ != nullptr) current_->end = address;
}

void TSymbolTable::DefineStopAddr(uint32_t length) {
  if (current_ == nullptr) return;
  current_->end = current_->start == kNoAddress ? kNoAddress : current_->start + length;
}

void TSymbolTable::SetBlockRange(TModuleElement* scope, const LineInfo& line) {
  if (scope == nullptr) return;
  if (scope->start == kNoAddress) scope->start = line.address;
  scope->end = line.address;
}

void TSymbolTable::Stop_loading_table(TFrameElement* frames) {
  if (root_ == nullptr) return;
  if (root_->frames != frames) TFrameElement::Flush(root_->frames);
  root_->frames = frames;
}

void TSymbolTable::SetLang(TModuleElement* scope, LANGUAGETYPE language) {
  for (; scope != nullptr; scope = scope->child) scope->language = language;
}

LANGUAGETYPE TSymbolTable::GetFirstModuleLanguage() const {
  for (const TModuleElement* scope = root_; scope != nullptr; scope = scope->next)
    if (scope->language != LT_NOTSET) return scope->language;
  return LT_NOTSET;
}

// ---- Scope lookups ----

void TSymbolTable::Restart() { current_ = search_ = receiving_ = root_; }

int TSymbolTable::Find_module_id(unsigned short id) {
  TModuleElement* scope = root_;
  search_ = scope;
  if (scope == nullptr) return 1;
  // Ids grow along the pre-order walk, so every move goes to a larger id
  // and the walk ends.
  for (;;) {
    search_ = scope;
    if (scope->scopeId > id) return 1;
    if (scope->scopeId == id) return 0;
    if (scope->next != nullptr && scope->next->scopeId <= id) scope = scope->next;
    else if (scope->child != nullptr) scope = scope->child;
    else if (scope->parent != nullptr && scope->parent->next != nullptr) scope = scope->parent->next;
    else return 1;
  }
}

int TSymbolTable::Find_module_next() {
  if (search_ == nullptr || search_->next == nullptr) return 1;
  search_ = search_->next;
  return 0;
}

int TSymbolTable::FindModuleNameOnly(const char* name) {
  if (root_ != nullptr && name != nullptr) {
    for (TModuleElement* scope = root_->next; scope != nullptr; scope = scope->next) {
      if (strcasecmp(scope->name.c_str(), name) == 0) {
        search_ = scope;
        return 0;
      }
    }
  }
  search_ = nullptr;
  return 1;
}

int TSymbolTable::FindModuleInScope(const char* name, unsigned short id) {
  if (root_ == nullptr || name == nullptr || Find_module_id(id) != 0) return 1;
  for (TModuleElement* scope = search_; scope != nullptr;) {
    if (strcasecmp(scope->name.c_str(), name) == 0) {
      search_ = scope;
      return 0;
    }
    if (scope->child != nullptr) scope = scope->child;
    else if (scope->next != nullptr) scope = scope->next;
    else scope = scope->parent != nullptr ? scope->parent->next : nullptr;
  }
  return 1;
}

const char* TSymbolTable::RetModuleName(unsigned short id) {
  if (Find_module_id(id) != 0) return nullptr;
  return search_->name.c_str();
}

int TSymbolTable::FindMainModule(TModuleElement* scope, unsigned short& id) {
  if (scope == nullptr) return 1;
  while (scope->parent != nullptr) scope = scope->parent;
  search_ = scope;
  id = scope->scopeId;
  return 0;
}

ERRORCODE TSymbolTable::Return_module_find(Info_Union& info) const {
  if (search_ == nullptr) return EC_FAIL;
  search_->Return_module_info(info);
  return EC_OK;
}

// ---- Symbol lookups ----

// The first symbol of the list with the name (and the space): the name's
// run of the index holds every candidate in list order.
TSymbolElement* TSymbolTable::FindNamed(const TModuleElement& scope, const char* name, bool caseSensitive,
                                        bool matchSpace, LOCATE space) const {
  bool indexed = false;
  const std::vector<TSymbolElement*>* run = scope.NamedRun(FoldName(name), indexed);
  if (indexed) {
    if (run != nullptr)
      for (TSymbolElement* symbol : *run)
        if ((!matchSpace || symbol->space == space) && SameName(symbol->name, name, caseSensitive)) return symbol;
    return nullptr;
  }
  for (TSymbolElement* symbol = scope.symbols; symbol != nullptr; symbol = symbol->next)
    if ((!matchSpace || symbol->space == space) && SameName(symbol->name, name, caseSensitive)) return symbol;
  return nullptr;
}

TSymbolElement* TSymbolTable::FindInList(const TModuleElement& scope, const char* name, bool caseSensitive,
                                         bool retry, bool matchSpace, LOCATE space) const {
  if (TSymbolElement* hit = FindNamed(scope, name, caseSensitive, matchSpace, space)) return hit;
  if (!retry) return nullptr;
  std::string underscored = std::string("_") + name;
  return FindNamed(scope, underscored.c_str(), caseSensitive, matchSpace, space);
}

TSymbolElement* TSymbolTable::FindInSubtree(const TModuleElement* first, const char* name, bool caseSensitive,
                                            bool retry, bool matchSpace, LOCATE space) const {
  for (const TModuleElement* scope = first; scope != nullptr; scope = scope->next) {
    if (TSymbolElement* hit = FindInList(*scope, name, caseSensitive, retry, matchSpace, space)) return hit;
    if (TSymbolElement* hit = FindInSubtree(scope->child, name, caseSensitive, retry, matchSpace, space))
      return hit;
  }
  return nullptr;
}

// The scope order of every symbol lookup: the search cursor and its parents,
// then (with searchInner) the scopes below the cursor, then the global scope.
template <class ListSearch>
TSymbolElement* TSymbolTable::SearchScopes(int searchInner, ListSearch inList) {
  TModuleElement* from = search_ != nullptr ? search_ : root_;
  symbolCursor_ = nullptr;
  if (from == nullptr) return nullptr;
  for (TModuleElement* scope = from; scope != nullptr; scope = scope->parent)
    if (TSymbolElement* hit = inList(*scope, false)) return symbolCursor_ = hit;
  if (searchInner != 0) {
    // Depth first below the cursor: each scope's list, its children, its siblings.
    TModuleElement* scope = from->child;
    TModuleElement* stop = from;
    while (scope != nullptr) {
      if (TSymbolElement* hit = inList(*scope, true)) return symbolCursor_ = hit;
      if (scope->child != nullptr) {
        scope = scope->child;
        continue;
      }
      while (scope != nullptr && scope != stop && scope->next == nullptr) scope = scope->parent;
      scope = (scope == nullptr || scope == stop) ? nullptr : scope->next;
    }
  }
  if (from != root_ && root_ != nullptr)
    if (TSymbolElement* hit = inList(*root_, false)) return symbolCursor_ = hit;
  return nullptr;
}

TSymbolElement* TSymbolTable::Find_symbol(const char* name, int caseSensitive, int searchInner) {
  if (name == nullptr) return symbolCursor_ = nullptr;
  return SearchScopes(searchInner, [&](const TModuleElement& scope, bool inner) {
    return FindInList(scope, name, inner ? false : caseSensitive != 0, true, false, LOC_NONE);
  });
}

TSymbolElement* TSymbolTable::Find_symbolLoc(const char* name, int, int searchInner, LOCATE space) {
  if (name == nullptr) return symbolCursor_ = nullptr;
  return SearchScopes(searchInner, [&](const TModuleElement& scope, bool) {
    return FindInList(scope, name, true, false, true, space);
  });
}

TSymbolElement* TSymbolTable::FindSymbolAddr(unsigned short address, LOCATE space, int searchInner) {
  return SearchScopes(searchInner, [&](const TModuleElement& scope, bool) -> TSymbolElement* {
    const SymbolKeyRun* found = scope.Index().Find(SymbolKey(space, address));
    return found != nullptr ? found->first : nullptr;
  });
}

TSymbolElement* TSymbolTable::FindNearestSymbolAddr(unsigned short address, LOCATE space, int searchInner) {
  return SearchScopes(searchInner, [&](const TModuleElement& scope, bool) -> TSymbolElement* {
    const SymbolKeyRun* first = scope.Index().Ceiling(SymbolKey(space, 0));
    if (first == nullptr || (first->key >> 32) != static_cast<uint32_t>(space)) return nullptr;
    // The run of the space, in list order, up to the address.
    for (TSymbolElement* symbol = first->first; symbol != nullptr && symbol->space == space;
         symbol = symbol->next) {
      if (symbol->address > address) break;
      if (symbol->type == nullptr) continue;
      if (symbol->address == address || uint64_t{address} < uint64_t{symbol->address} + symbol->type->TypeLen())
        return symbol;
    }
    return nullptr;
  });
}

int TSymbolTable::FindNextSymbol(unsigned short& size) {
  TSymbolElement* symbol = symbolCursor_;
  if (symbol == nullptr || symbol->next == nullptr) return 0;
  TSymbolElement* next = symbol->next;
  if (next->space != symbol->space || symbol->space == LOC_CODE || symbol->space == LOC_BIT) return 0;
  size = static_cast<unsigned short>(next->address - symbol->address);
  if (size == 2 && search_ != root_ && root_ != nullptr) {
    TModuleElement* savedSearch = search_;
    search_ = root_;
    TSymbolElement* before =
        FindSymbolAddr(static_cast<unsigned short>(symbol->address - 1), symbol->space, 0);
    if (before != nullptr) size = static_cast<unsigned short>(next->address - before->address);
    search_ = savedSearch;
    symbolCursor_ = symbol;
  }
  return 1;
}

int TSymbolTable::SetFirstPublicSymbol() {
  search_ = root_;
  symbolCursor_ = root_ != nullptr ? root_->symbols : nullptr;
  return symbolCursor_ != nullptr ? 1 : 0;
}

int TSymbolTable::SetFirstLocalSymbol() {
  symbolCursor_ = nullptr;
  if (search_ == nullptr) return 0;
  if (search_ != root_ && search_->symbols != nullptr) {
    symbolCursor_ = search_->symbols;
  } else if (search_->parent != nullptr && search_->parent != root_) {
    search_ = search_->parent;
    symbolCursor_ = search_->symbols;
  }
  return symbolCursor_ != nullptr ? 1 : 0;
}

int TSymbolTable::SetNextSymbol() {
  if (symbolCursor_ == nullptr) return 0;
  symbolCursor_ = symbolCursor_->next;
  if (symbolCursor_ == nullptr && search_ != nullptr && search_->parent != nullptr && search_->parent != root_) {
    search_ = search_->parent;
    symbolCursor_ = search_->symbols;
  }
  return symbolCursor_ != nullptr ? 1 : 0;
}

ERRORCODE TSymbolTable::Return_symbol_find(Info_Union& info) const {
  if (receiving_ == nullptr || receiving_->symbols == nullptr) return EC_FAIL;
  receiving_->symbols->Return_symbol(info);
  return EC_OK;
}
