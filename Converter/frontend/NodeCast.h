// cpppNodeAs<T>(node): dynamic_cast<T*>(node) for the translator's tree
// classes, answered from a small cache of the dynamic types already asked
// about for T. The answer depends on the dynamic type alone (the classes
// use no virtual bases), so one real dynamic_cast per type and T suffices.
//
// Why: a failed dynamic_cast compares the type's name with the name of
// every class above it; the C writer asks several of them of every node
// it passes (callgrind, 10k lines of small classes: 13 % of the run in
// the casts and their name comparisons).
#pragma once

#include <cstddef>
#include <cstdint>
#include <typeinfo>

template <class T, class N>
T* cpppNodeAs(N* node) {
  if (!node) return nullptr;
  const std::type_info* type = &typeid(*node);
  struct Entry {
    const std::type_info* type = nullptr;
    bool is = false;
  };
  // Per thread: each translation runs on a thread of its own. Two ways a
  // slot, the newer answer first: two types a walk meets in turn that fall
  // in one slot no longer displace each other (callgrind, 10k lines of the
  // joined firmware programs: 8 771 real casts in the writer's cast walk
  // with one way).
  static thread_local Entry cache[2][32];
  const std::size_t slot = (reinterpret_cast<std::uintptr_t>(type) >> 4) & 31;
  Entry& newer = cache[0][slot];
  if (newer.type == type) return newer.is ? static_cast<T*>(node) : nullptr;
  Entry& older = cache[1][slot];
  Entry found = older;
  if (found.type != type) found = Entry{type, dynamic_cast<T*>(node) != nullptr};
  older = newer;
  newer = found;
  return found.is ? static_cast<T*>(node) : nullptr;
}
