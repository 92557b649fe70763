// The live-object registry of the translator. Every translator object (node,
// type, object, scope, position record, identifier entry, diagnostic
// collector) derives from CpppTracked, which enters the object's address into
// the one CpppRegistry while the object lives. Deleting code asks the
// registry whether an object still exists before deleting it, so a tree whose
// parts were deleted elsewhere is never deleted twice; the clean-up at
// unload deletes everything still registered, each object once.
//
// The set is an open-addressing table of 4 KB pages (linear probing, at most
// half full, erasure by backward shift); each entry holds a bitmap with one
// bit per 8-byte word of its page, since a tracked object is polymorphic and
// so 8-byte aligned. Every node made and deleted goes through the registry,
// and nodes made one after another mostly share a page: they hit one entry
// that is already in the cache. A table of single addresses, hashed apart,
// cost one cache miss per node once it outgrew the caches: 13 % of the
// parse of 1M tokens in the registry's insert, against 10 % at 10k. The
// clean-up walks a snapshot in address order, so that its order does not
// depend on the table layout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CpppTracked {
 public:
  CpppTracked();
  CpppTracked(const CpppTracked&) = delete;
  CpppTracked& operator=(const CpppTracked&) = delete;
  virtual ~CpppTracked();
};

class CpppRegistry {
 public:
  // The registry, made on first call (under the library lock).
  static CpppRegistry& instance();

  void insert(const CpppTracked* object);
  void erase(const CpppTracked* object);
  bool find(const CpppTracked* object) const;
  std::size_t size() const { return count_; }

  // Deletes every object still registered, each once, in address order, then
  // destroys the registry. A later tracked object makes a fresh registry.
  static void cleanup();

  // True when the object is registered (false when no registry exists).
  static bool isLive(const CpppTracked* object);

 private:
  // The registered objects of one page: bit i for the word at page + 8 i.
  struct PageEntry {
    uintptr_t page = 0;  // address >> 12; 0 marks a free slot (no object lives there)
    uint64_t words[8] = {};
  };

  CpppRegistry();
  std::size_t home(uintptr_t page) const;
  std::size_t slotOf(uintptr_t page) const;  // the entry's slot, or a free one
  void grow();
  void removeSlot(std::size_t i);

  std::vector<PageEntry> slots_;  // a power of two
  std::size_t mask_ = 0;
  std::size_t pages_ = 0;  // slots in use
  std::size_t count_ = 0;  // objects registered
};
