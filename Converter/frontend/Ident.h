// The identifier table and identifier handles. Every spelling the translator
// meets has one registered CpppIdentEntry, found through CpppIdentTable by
// its text, so two CpppIdent handles name the same identifier exactly when
// they hold the same entry. An entry carries the token code of a reserved
// word, the code of a pragma word, the name written into the C output, the
// per-identifier scope bindings of the semantic stage and a generated flag.
// rebind() makes a private entry that is not in the table, so renaming one
// name node for the output leaves every other use of the spelling alone.
#pragma once

#include <cstdint>
#include <new>

#include "Converter/frontend/HashTable.h"
#include "Converter/frontend/Name.h"
#include "Converter/frontend/Tracked.h"

class CpppScopeBindings;  // the scope stage's per-identifier binding table

// How the scope stage makes and destroys its binding tables. Until it
// installs these, CpppIdent::symbolData answers null.
struct CpppScopeBindingHooks {
  CpppScopeBindings* (*make)() = nullptr;
  void (*destroy)(CpppScopeBindings*) = nullptr;
};
void setScopeBindingHooks(const CpppScopeBindingHooks& hooks);

class CpppIdentEntry : public CpppTracked {
 public:
  CpppIdentEntry(const char* text, int32_t keyword, int32_t pragma);
  ~CpppIdentEntry() override;
  // Entries of the table outlive every tree: they come from a pool of their
  // own. A private entry (rebind) names one node of a unit for the output:
  // it comes from the running unit's cells and goes with the unit, as the
  // node does (one stayed behind for every renamed name of every unit).
  struct InUnit {};
  static void* operator new(std::size_t size) {
    void* p = size == sizeof(CpppIdentEntry) ? CpppCellPool<sizeof(CpppIdentEntry)>::instance().take()
                                             : ::operator new(size, std::nothrow);
    if (!p) throw std::bad_alloc();
    return p;
  }
  static void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return size == sizeof(CpppIdentEntry) ? CpppCellPool<sizeof(CpppIdentEntry)>::instance().take()
                                          : ::operator new(size, std::nothrow);
  }
  static void* operator new(std::size_t size, InUnit) noexcept { return CpppNodeCells::take(size); }
  static void operator delete(void* p, InUnit) noexcept { CpppNodeCells::give(p, sizeof(CpppIdentEntry)); }
  // Either kind goes back to the pool its cell came from.
  static void operator delete(void* p, std::size_t size) noexcept {
    if (!p) return;
    if (size != sizeof(CpppIdentEntry))
      ::operator delete(p);
    else
      CpppSizedPool::ownerOf(p)->give(p);
  }

  CpppName spelling;      // the text looked up
  CpppName outputName;    // the text written into the C output
  int32_t keywordCode;    // token code of a reserved word, -1 otherwise
  int32_t pragmaCode;     // code of a pragma word, -1 otherwise
  CpppScopeBindings* symbolData = nullptr;  // owned; made on first request
  uint8_t generated = 0;  // 1 for names the translator made
  uint32_t blockBoundParse = 0;  // the parse in which a block or parameter clause bound it (DeclContext.cpp)
  uint32_t boundParse = 0;       // the parse in which any context bound it (DeclContext.cpp)
  uint32_t laterParse = 0;       // the parse in which a class body declared it ahead (DeclContext.cpp)

 private:
  friend class CpppIdent;
  friend class CpppIdentTable;
  CpppIdentEntry() : keywordCode(-1), pragmaCode(-1) {}  // a private entry
  // An entry of the spelling that the table stores itself (findOrAdd).
  struct Unlisted {};
  CpppIdentEntry(const char* text, Unlisted) : spelling(text), outputName(spelling), keywordCode(-1), pragmaCode(-1) {}
};

struct CpppIdentKey : CpppHashRecord {
  uint32_t hash() const override { return stringHash(text); }
  bool used = false;
  bool hasValue = false;
  const char* text = nullptr;   // the characters of the entry's spelling record
  CpppIdentEntry* entry = nullptr;
};

class CpppIdentTable : public CpppSlotTable<CpppIdentKey> {
 public:
  explicit CpppIdentTable(int32_t expected) : CpppSlotTable<CpppIdentKey>(expected) {}

  bool find(const char* text, CpppIdentEntry*& entry) const;
  int32_t insert(const char* text, CpppIdentEntry* entry);
  // The entry of the spelling, made and stored when there is none, in one
  // probe of the table; null when no entry can be made.
  CpppIdentEntry* findOrAdd(const char* text);

  // The library's table (made at load with room for 4096 entries).
  static CpppIdentTable& global();
  static void destroyGlobal();

 protected:
  bool matches(int32_t index, const CpppHashRecord& key) const override;
};

class CpppIdent {
 public:
  CpppIdent() = default;
  explicit CpppIdent(const char* text) { assign(text); }
  explicit CpppIdent(CpppIdentEntry* entry) : entry_(entry) {}

  void assign(const char* text);
  void setConcat(const char* a, const char* b);

  const char* text() const;        // "*NONE*" for the empty handle
  const char* outputText() const;  // "*NONE*" for the empty handle
  const CpppName* spelling() const { return entry_ ? &entry_->spelling : nullptr; }
  const CpppName* outputName() const { return entry_ ? &entry_->outputName : nullptr; }
  void setOutputName(const char* text);
  void rebind(const CpppName& name);

  bool isKeyword() const { return entry_ && entry_->keywordCode >= 0; }
  int32_t keywordCode() const { return entry_ ? entry_->keywordCode : -1; }
  bool isPragmaWord() const { return entry_ && entry_->pragmaCode >= 0; }
  int32_t pragmaCode() const { return entry_ ? entry_->pragmaCode : -1; }
  bool isGenerated() const { return entry_ && entry_->generated; }
  void setGenerated(bool flag) {
    if (entry_) entry_->generated = flag ? 1 : 0;
  }
  CpppScopeBindings* symbolData() const;

  static CpppIdent makeKeyword(const char* text, int32_t code);
  static CpppIdent makePragmaWord(const char* text, int32_t code);

  bool empty() const { return entry_ == nullptr; }
  CpppIdentEntry* entry() const { return entry_; }
  bool operator==(const CpppIdent& other) const { return entry_ == other.entry_; }
  bool operator!=(const CpppIdent& other) const { return entry_ != other.entry_; }
  bool operator==(const CpppIdentEntry* entry) const { return entry_ == entry; }
  bool operator!=(const CpppIdentEntry* entry) const { return entry_ != entry; }

 private:
  CpppIdentEntry* entry_ = nullptr;
};
