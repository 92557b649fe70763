// The address map; see AddressMap.h. Erasing uses the backward shift of
// linear probing: each later entry of the run moves into the hole unless
// its home slot lies cyclically after the hole (then it is already as close
// to home as it can be).
#include "Converter/frontend/AddressMap.h"

#include "Converter/frontend/HashTable.h"

CpppAddressMap::CpppAddressMap() : slots_(kInitialSlots), mask_(kInitialSlots - 1) {}

std::size_t CpppAddressMap::home(const void* key) const {
  return cpppWordHash(reinterpret_cast<uintptr_t>(key)) & mask_;
}

void* CpppAddressMap::find(const void* key) const {
  for (std::size_t i = home(key);; i = (i + 1) & mask_) {
    const Slot& slot = slots_[i];
    if (slot.key == key) return slot.value;
    if (!slot.key) return nullptr;
  }
}

void CpppAddressMap::insert(const void* key, void* value) {
  if ((used_ + 1) * 2 > slots_.size()) rehash(slots_.size() * 2);
  std::size_t i = home(key);
  while (slots_[i].key) i = (i + 1) & mask_;
  slots_[i] = Slot{key, value};
  ++used_;
}

void* CpppAddressMap::erase(const void* key) {
  std::size_t hole = home(key);
  while (slots_[hole].key != key) {
    if (!slots_[hole].key) return nullptr;
    hole = (hole + 1) & mask_;
  }
  void* value = slots_[hole].value;
  for (std::size_t next = (hole + 1) & mask_; slots_[next].key; next = (next + 1) & mask_) {
    std::size_t want = home(slots_[next].key);
    // The entry may fill the hole when its home is not in (hole, next].
    bool between = hole <= next ? (want > hole && want <= next) : (want > hole || want <= next);
    if (between) continue;
    slots_[hole] = slots_[next];
    hole = next;
  }
  slots_[hole] = Slot{};
  if (--used_ == 0 && slots_.size() > kInitialSlots) rehash(kInitialSlots);
  return value;
}

void CpppAddressMap::rehash(std::size_t slots) {
  std::vector<Slot> old(slots);
  old.swap(slots_);
  mask_ = slots - 1;
  for (const Slot& slot : old) {
    if (!slot.key) continue;
    std::size_t i = home(slot.key);
    while (slots_[i].key) i = (i + 1) & mask_;
    slots_[i] = slot;
  }
}
