// The index of derived types: finds the type of a kind with a key derived
// from a base type (or, for member-function types, held by a class) without
// walking the base's derived list. Several types may share a key (function
// types whose argument lists hash alike); the caller's test picks the one.
// The lists themselves stay as they are: the index only finds in them.
#pragma once

#include <cstdint>
#include "Converter/frontend/HashTable.h"
#include "Converter/semantics/FlatMultiMap.h"

class CpppTypeInfo;

namespace CpppTypeIndex {

// Pointer-sized keys through the front end's word hash, which mixes every
// bit so aligned addresses spread over the table.
inline uint64_t mix(uint64_t x) { return cpppWordHash(static_cast<uintptr_t>(x)); }
inline uint64_t combine(uint64_t a, uint64_t b) {
  return cpppWordHash(static_cast<uintptr_t>(a), static_cast<uintptr_t>(b));
}

// The first indexed type under (owner, kind, key) for which accept answers
// true, or null.
template <class Accept>
CpppTypeInfo* find(CpppTypeInfo* owner, int32_t kind, uint64_t key, Accept accept);
void add(CpppTypeInfo* owner, int32_t kind, uint64_t key, CpppTypeInfo* type);
// Takes the type out of the entry under (owner, kind, key).
void remove(CpppTypeInfo* owner, int32_t kind, uint64_t key, CpppTypeInfo* type);
void clear();
std::size_t size();

// --- implementation ---
struct Key {
  CpppTypeInfo* owner;
  int32_t kind;
  uint64_t key;
  bool operator==(const Key& other) const { return owner == other.owner && kind == other.kind && key == other.key; }
};
struct KeyHash {
  std::size_t operator()(const Key& k) const {
    return combine(combine(mix(reinterpret_cast<uintptr_t>(k.owner)), static_cast<uint64_t>(k.kind)), k.key);
  }
};
using Table = CpppFlatMultiMap<Key, CpppTypeInfo, KeyHash>;
Table& table();

template <class Accept>
CpppTypeInfo* find(CpppTypeInfo* owner, int32_t kind, uint64_t key, Accept accept) {
  return table().find(Key{owner, kind, key}, accept);
}

}  // namespace CpppTypeIndex
