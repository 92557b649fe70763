// The derived-type index; see TypeIndex.h.
#include "Converter/semantics/TypeIndex.h"

namespace CpppTypeIndex {

Table& table() {
  static auto* t = new Table;  // outlives the unload at exit
  return *t;
}

void add(CpppTypeInfo* owner, int32_t kind, uint64_t key, CpppTypeInfo* type) {
  table().insert(Key{owner, kind, key}, type);
}

void remove(CpppTypeInfo* owner, int32_t kind, uint64_t key, CpppTypeInfo* type) {
  table().erase(Key{owner, kind, key}, type);
}

void clear() {
  table().clear();  // gives the slot array back too
}

std::size_t size() { return table().size(); }

}  // namespace CpppTypeIndex
