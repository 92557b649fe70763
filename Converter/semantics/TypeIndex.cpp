// The derived-type index; see TypeIndex.h.
#include "Converter/semantics/TypeIndex.h"

namespace CpppTypeIndex {

Table& table() {
  static auto* t = new Table;  // outlives the unload at exit
  return *t;
}

void add(CpppTypeInfo* owner, int32_t kind, uint64_t key, CpppTypeInfo* type) {
  table().emplace(Key{owner, kind, key}, type);
}

void remove(CpppTypeInfo* owner, int32_t kind, uint64_t key, CpppTypeInfo* type) {
  auto range = table().equal_range(Key{owner, kind, key});
  for (auto it = range.first; it != range.second; ++it)
    if (it->second == type) {
      table().erase(it);
      return;
    }
}

void clear() {
  Table empty;
  table().swap(empty);  // gives the buckets back too
}

std::size_t size() { return table().size(); }

}  // namespace CpppTypeIndex
