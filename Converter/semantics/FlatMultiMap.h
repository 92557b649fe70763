// CpppFlatMultiMap: a multimap from a small key to object pointers, kept in
// one contiguous slot array with linear probing. A slot is the key and the
// pointer; a null pointer marks a free slot, a reserved address a removed
// one. Removed slots are skipped by probes and dropped when the array is
// rebuilt; inserts never reuse them. The entries of one key come in no
// promised order: callers that need one sort what they find.
//
// Speed: the derived-type index and the per-scope overload index held
// std::unordered_multimap, a heap node per entry: a probe touched the bucket
// array and then the node, and emptying a table freed every node. With 20k
// overloads of one name those misses made the time per declaration grow by
// 1.9 times from 1k to 20k at the same instruction count; one slot array
// reads one cache line per probe and frees in one step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

template <class Key, class T, class Hash>
class CpppFlatMultiMap {
 public:
  CpppFlatMultiMap() = default;
  CpppFlatMultiMap(const CpppFlatMultiMap&) = delete;
  CpppFlatMultiMap& operator=(const CpppFlatMultiMap&) = delete;
  CpppFlatMultiMap(CpppFlatMultiMap&& other) noexcept { swap(other); }
  CpppFlatMultiMap& operator=(CpppFlatMultiMap&& other) noexcept {
    CpppFlatMultiMap taken;
    taken.swap(other);
    swap(taken);
    return *this;
  }

  // Calls visit(value) for each entry under key until it answers true;
  // answers the value it stopped at, or null.
  template <class Visit>
  T* find(const Key& key, Visit visit) const {
    if (!slots_) return nullptr;
    for (std::size_t i = Hash()(key) & mask_;; i = (i + 1) & mask_) {
      const Slot& slot = slots_[i];
      if (!slot.value) return nullptr;
      if (slot.value != removed() && slot.key == key && visit(slot.value)) return slot.value;
    }
  }

  void insert(const Key& key, T* value) {
    if ((used_ + removed_ + 1) * 4 > capacity() * 3) rebuild();
    std::size_t i = Hash()(key) & mask_;
    while (slots_[i].value) i = (i + 1) & mask_;
    slots_[i].key = key;
    slots_[i].value = value;
    ++used_;
  }

  // Takes one entry of key with this value out; false when there is none.
  bool erase(const Key& key, const T* value) {
    if (!slots_) return false;
    for (std::size_t i = Hash()(key) & mask_; slots_[i].value; i = (i + 1) & mask_) {
      Slot& slot = slots_[i];
      if (slot.value == value && slot.key == key) {
        slot.value = removed();
        --used_;
        ++removed_;
        return true;
      }
    }
    return false;
  }

  // Empties the map and gives its array back.
  void clear() {
    CpppFlatMultiMap empty;
    swap(empty);
  }

  // Empties the map and keeps its array for the next fill, so a map that
  // is filled to the same size again neither rebuilds nor writes to fresh
  // pages.
  void clearKeepingArray() {
    for (std::size_t i = 0; i < capacity(); ++i) slots_[i] = Slot{};
    used_ = 0;
    removed_ = 0;
  }

  std::size_t size() const { return used_; }

 private:
  struct Slot {
    Key key{};
    T* value = nullptr;
  };

  // No object lives at address 1.
  static T* removed() { return reinterpret_cast<T*>(uintptr_t{1}); }
  std::size_t capacity() const { return slots_ ? mask_ + 1 : 0; }

  void swap(CpppFlatMultiMap& other) noexcept {
    std::swap(slots_, other.slots_);
    std::swap(mask_, other.mask_);
    std::swap(used_, other.used_);
    std::swap(removed_, other.removed_);
  }

  // A fresh array at most half full with the live entries, in slot order.
  void rebuild() {
    std::size_t size = 16;
    while (size < (used_ + 1) * 2) size *= 2;
    std::unique_ptr<Slot[]> old = std::move(slots_);
    std::size_t oldCapacity = old ? mask_ + 1 : 0;
    slots_ = std::make_unique<Slot[]>(size);
    mask_ = size - 1;
    removed_ = 0;
    for (std::size_t i = 0; i < oldCapacity; ++i) {
      const Slot& slot = old[i];
      if (!slot.value || slot.value == removed()) continue;
      std::size_t j = Hash()(slot.key) & mask_;
      while (slots_[j].value) j = (j + 1) & mask_;
      slots_[j] = slot;
    }
  }

  std::unique_ptr<Slot[]> slots_;
  std::size_t mask_ = 0;
  std::size_t used_ = 0;
  std::size_t removed_ = 0;
};
