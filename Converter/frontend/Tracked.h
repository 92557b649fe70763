// The live-object registry of the translator. Every translator object (node,
// type, object, scope, position record, identifier entry, diagnostic
// collector) derives from CpppTracked, which enters the object's address into
// the one CpppRegistry while the object lives. Deleting code asks the
// registry whether an object still exists before deleting it, so a tree whose
// parts were deleted elsewhere is never deleted twice; the clean-up at
// unload deletes everything still registered, each object once.
//
// The set is a hash set of addresses; the clean-up walks a snapshot in
// address order, so that its order does not depend on the hash layout.
#pragma once

#include <cstddef>
#include <unordered_set>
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
  std::size_t size() const { return objects_.size(); }

  // Deletes every object still registered, each once, in address order, then
  // destroys the registry. A later tracked object makes a fresh registry.
  static void cleanup();

  // True when the object is registered (false when no registry exists).
  static bool isLive(const CpppTracked* object);

 private:
  CpppRegistry() = default;
  std::unordered_set<const CpppTracked*> objects_;
};
