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

// The array stays for the next unit. Freed, every unit regrew it through
// its doublings onto fresh pages: perf on units of 20k overloads put 26 %
// of the time in the index's insert, nearly all of it the first write of a
// rebuilt array. Kept (and the node record's array with it), the processor
// time per overload at 20k over 1k went from 2.4 to 1.3.
void clear() { table().clearKeepingArray(); }

std::size_t size() { return table().size(); }

}  // namespace CpppTypeIndex
