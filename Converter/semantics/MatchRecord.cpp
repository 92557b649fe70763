// The match record and its chain of conversion chunks. A record's numbers
// are copied by value; its chain is shared by counting, so copies made while
// candidates are compared cost no allocation. combine and accumulate change
// chunks in place: every record sharing a chunk sees the change.
#include <algorithm>
#include <utility>

#include "Converter/frontend/Specifiers.h"
#include "Converter/semantics/Match.h"
#include "Converter/semantics/Objects.h"
#include "Converter/semantics/TypeInfo.h"

CpppObjectInfo*& convertBuiltin() {
  static CpppObjectInfo* convert = nullptr;
  return convert;
}

// --- chunks ---

CpppMatchList* CpppMatchList::share(CpppMatchList* chunk) {
  if (!chunk) return new CpppMatchList();
  ++chunk->refCount;
  return chunk;
}

void CpppMatchList::release(CpppMatchList* chunk) {
  while (chunk && --chunk->refCount == 0) {
    CpppMatchList* next = chunk->next;
    delete chunk;
    chunk = next;
  }
}

// A chunk holds the conversions of one argument, a handful at most: one per
// wrapper of the source type and one per user conversion. A seventeenth pair
// would mean a type nested deeper than EC++ can write; it is dropped and the
// chunk marked, so that applying it fails visibly instead of converting
// half-way.
void CpppMatchList::push(CpppAst* item, CpppAst* datum) {
  if (!item) return;
  if (count == kCapacity) {
    overflowed = true;
    return;
  }
  items[count] = item;
  data[count] = datum;
  ++count;
}

void CpppMatchList::merge(CpppMatchList* other) {
  if (!other || other == this) return;
  for (int32_t i = 0; i < other->count; ++i) push(other->items[i], other->data[i]);
  if (other->overflowed) overflowed = true;
}

CpppMatchList* CpppMatchList::appendChain(CpppMatchList* other, CpppMatchList* from) {
  CpppMatchList* last = from ? from : this;
  while (last->next) last = last->next;
  last->next = share(other);
  return last->next;
}

CpppMatchList* CpppMatchList::at(int32_t position) {
  CpppMatchList* chunk = this;
  for (int32_t i = 0; chunk && i < position; ++i) chunk = chunk->next;
  return chunk;
}

// --- records ---

CpppMatch::CpppMatch(int32_t k) { set(k, 0, nullptr); }

CpppMatch::CpppMatch(const CpppMatch& other)
    : kind(other.kind), count(other.count), value(other.value), subRank(other.subRank),
      list(other.list ? CpppMatchList::share(other.list) : nullptr), skipped(other.skipped),
      explicitConstructors(other.explicitConstructors), booleanContext(other.booleanContext), last(other.last) {}

CpppMatch& CpppMatch::operator=(const CpppMatch& other) {
  copyFields(other);
  CpppMatchList* old = list;
  list = other.list ? CpppMatchList::share(other.list) : nullptr;
  CpppMatchList::release(old);
  return *this;
}

namespace {

bool keepsNoList(int32_t kind) { return kind == 0 || kind == 9 || kind == 10 || kind == 11; }

}  // namespace

void CpppMatch::startList(int32_t k, int32_t v, CpppAst* item, CpppAst* datum) {
  CpppMatchList::release(list);
  list = nullptr;
  last = nullptr;
  kind = k;
  value = v;
  skipped = 0;
  if (keepsNoList(k) || !item) {
    count = 0;
    subRank = 0;
    return;
  }
  count = 1;
  subRank = 1;
  list = CpppMatchList::share(nullptr);
  list->push(item, datum);
}

void CpppMatch::set(int32_t k, int32_t v, CpppObjectInfo* function) {
  CpppAst* result = nullptr;
  if (function && function->type) result = function->type->stripRefAndQual()->baseType;
  startList(k, v, function, result);
}

void CpppMatch::setKind(int32_t k, int32_t v, CpppTypeInfo* parameterType) {
  bool converts = (k >= 1 && k <= 5) || k == 7 || k == 8;
  startList(k, v, converts ? convertBuiltin() : nullptr, parameterType);
}

void CpppMatch::combine(const CpppMatch& other) {
  if (kind == 11 && other.kind == 11) {
    startList(11, 0, nullptr, nullptr);
    return;
  }
  if (kind < other.kind || kind == 11) {
    kind = other.kind;
    value = other.value;
    subRank = other.subRank;
  } else if (kind == other.kind) {
    value = std::max(value, other.value);
  }
  count += other.count;
  if (!other.list) return;
  if (!list) {
    list = CpppMatchList::share(other.list);
    last = other.last;
  } else {
    list->merge(other.list);
  }
}

void CpppMatch::accumulate(const CpppMatch& other) {
  if (kind < other.kind) {
    // Positions that count as exact weigh nothing beside a worse one: a
    // by-value Fix (1) and a const Fix & (0) beside the same int argument
    // stay alike.
    subRank = (kind <= 1 ? 0 : subRank) + other.subRank;
    kind = other.kind;
    count = other.count;
    value = other.value;
  } else if (kind == other.kind) {
    if (kind != 0) ++subRank;
    if (other.count > count) {
      count = other.count;
      value = other.value;
    } else if (other.count == count) {
      value = std::max(value, other.value);
    }
  }
  if (!list) list = CpppMatchList::share(nullptr);
  // The other's chain hangs behind ours; the walk to the new end goes on
  // from there the next time.
  // A record accumulated into itself gets an empty position rather than a
  // chain that runs back into itself.
  last = list->appendChain(other.list == list ? nullptr : other.list, last);
}

int32_t CpppRank::compare(const CpppRank& other, bool useCount) const {
  if (kind != other.kind) {
    if (kind <= 1 && other.kind <= 1) return 0;
    return kind < other.kind ? -1 : 1;
  }
  if (kind <= 1) return 0;
  if (subRank != other.subRank) return subRank < other.subRank ? -1 : 1;
  if (useCount && count != other.count) return count < other.count ? -1 : 1;
  if (value != other.value) return value < other.value ? -1 : 1;
  return 0;
}

void CpppMatch::dropFirstConversion() { skipped = 1; }

namespace {

bool isExplicitItem(CpppObjectInfo* item) {
  auto* fn = item->kind == kObjectFunction ? static_cast<CpppAst_Object_Function*>(item) : nullptr;
  return fn && fn->constructorFlag && fn->explicitSpec() == CpppSpec::specExplicit;
}

}  // namespace

CpppAst_Object_Function* CpppMatch::firstUserConversion() const {
  for (CpppMatchList* chunk = list; chunk; chunk = chunk->next)
    for (int32_t i = 0; i < chunk->count; ++i) {
      CpppObjectInfo* item = chunk->items[i] ? chunk->items[i]->asObjectInfo() : nullptr;
      if (!item || item == convertBuiltin()) continue;
      return item->kind == kObjectFunction ? static_cast<CpppAst_Object_Function*>(item) : nullptr;
    }
  return nullptr;
}

bool CpppMatch::throughExplicitConstructor() const {
  CpppAst_Object_Function* fn = firstUserConversion();
  return fn && isExplicitItem(fn);
}

bool CpppMatch::throughConstructor() const {
  CpppAst_Object_Function* fn = firstUserConversion();
  return fn && fn->constructorFlag;
}

bool CpppMatch::anyExplicitConstructor() const {
  for (CpppMatchList* chunk = list; chunk; chunk = chunk->next)
    for (int32_t i = 0; i < chunk->count; ++i) {
      CpppObjectInfo* item = chunk->items[i] ? chunk->items[i]->asObjectInfo() : nullptr;
      if (item && item != convertBuiltin() && isExplicitItem(item)) return true;
    }
  return false;
}
