// Open-addressing hash table base; see HashTable.h.
#include "Converter/frontend/HashTable.h"

namespace {

uint64_t mix64(uint64_t x) {
  // The finaliser of MurmurHash3: every input bit reaches every output bit.
  x ^= x >> 33;
  x *= 0xFF51AFD7ED558CCDull;
  x ^= x >> 33;
  x *= 0xC4CEB9FE1A85EC53ull;
  x ^= x >> 33;
  return x;
}

}  // namespace

uint32_t stringHash(const char* text) {
  uint32_t result = 0;
  int shiftBy = 24;
  // "ab" gives 0x61000000 ^ 0x00620000 = 0x61620000, masked to 0x21620000. A byte from 0x80 up is
  // sign-extended, so it also flips the bits above its own position.
  for (const char* p = text; p && *p; ++p) {
    uint32_t widened = static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*p)));
    result ^= widened << shiftBy;
    shiftBy = shiftBy == 0 ? 24 : shiftBy - 8;
  }
  return result & 0x3FFFFFFFu;
}

uint32_t cpppWordHash(uintptr_t word) {
  uint64_t h = mix64(static_cast<uint64_t>(word));
  return static_cast<uint32_t>(h ^ (h >> 32));
}

uint32_t cpppWordHash(uintptr_t a, uintptr_t b) {
  // mix64(0) is 0, so the constant keeps a zero b from dropping out; the nesting makes the order
  // of a and b matter.
  uint64_t h = mix64(static_cast<uint64_t>(a) ^ mix64(static_cast<uint64_t>(b) + 0x9E3779B97F4A7C15ull));
  return static_cast<uint32_t>(h ^ (h >> 32));
}

uint32_t cpppWordHash(uintptr_t a, uintptr_t b, uintptr_t c) {
  uint64_t h = mix64(static_cast<uint64_t>(a) ^
                     mix64(static_cast<uint64_t>(b) ^ mix64(static_cast<uint64_t>(c) + 0x9E3779B97F4A7C15ull)));
  return static_cast<uint32_t>(h ^ (h >> 32));
}

void CpppHashTable::setCapacity(int32_t n) {
  capacity = 16;
  shift = 28;
  // Keeps capacity equal to 1 << (32 - shift), which bounds firstSlot: n = 4096 needs 5120 slots
  // and ends at 8192 with shift 19.
  while (static_cast<int64_t>(capacity) < static_cast<int64_t>(n) * 100 / 80 && capacity < (1 << 30)) {
    capacity *= 2;
    --shift;
  }
  mask = static_cast<uint32_t>(capacity) - 1;
  count = 0;
}

int32_t CpppHashTable::lookup(const CpppHashRecord& key, bool insert) {
  for (;;) {
    uint32_t h = key.hash();
    uint32_t index = firstSlot(h);
    uint32_t step = 0;
    // An odd step reaches every slot of a power-of-two table, so the probe ends while one slot is
    // empty.
    while (!isEmpty(static_cast<int32_t>(index)) && !matches(static_cast<int32_t>(index), key)) {
      if (step == 0) step = probeStep(h);
      index = (index + step) & mask;
    }
    if (!isEmpty(static_cast<int32_t>(index))) return static_cast<int32_t>(index);
    if (!insert) return -1;
    if (!hasRoomForOne()) {
      grow();
      // Growing changes shift and mask, so the index found above is stale.
      continue;
    }
    store(static_cast<int32_t>(index), key);
    ++count;
    return static_cast<int32_t>(index);
  }
}

void CpppHashTable::grow() {
  // Detach first, as allocateSlots overwrites the pointer and needs the doubled capacity. Count
  // restarts at 0 because reinsertion through lookup counts each entry again.
  void* old = detachSlots();
  int32_t oldCapacity = capacity;
  capacity *= 2;
  --shift;
  mask = static_cast<uint32_t>(capacity) - 1;
  allocateSlots();
  count = 0;
  for (int32_t i = 0; i < oldCapacity; ++i) reinsertSlot(old, i);
  freeSlots(old, oldCapacity);
}

void CpppHashTableIter::start(const CpppHashTable* table) {
  limit = table ? table->capacity : 0;
  if (limit != 0) {
    // next increments first, so slot 0 is the first one examined.
    index = -1;
    next(table);
  } else {
    index = 0;
  }
}

void CpppHashTableIter::next(const CpppHashTable* table) {
  ++index;
  while (index < limit && table->isEmpty(index)) ++index;
}
