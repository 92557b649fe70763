// The live-object registry of the translator. Every translator object (node,
// type, object, scope, position record, identifier entry, diagnostic
// collector) derives from CpppTracked, which enters the object's address into
// the one CpppRegistry while the object lives. Deleting code asks the
// registry whether an object still exists before deleting it, so a tree whose
// parts were deleted elsewhere is never deleted twice; the clean-up at
// unload deletes everything still registered, each object once.
//
// The set is an open-addressing table of addresses (linear probing, at most
// half full, erasure by backward shift), because every node made and deleted
// goes through it: against a node-based hash set it saves one allocation per
// object (measured in bench/frontend_bench.cpp). The clean-up walks a snapshot
// in address order, so that its order does not depend on the table layout.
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
  CpppRegistry();
  std::size_t home(const CpppTracked* object) const;
  void grow();

  std::vector<const CpppTracked*> slots_;  // a power of two; null is a free slot
  std::size_t mask_ = 0;
  std::size_t count_ = 0;
};
