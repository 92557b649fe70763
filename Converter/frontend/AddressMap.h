// CpppAddressMap: a map from object addresses to one word each, for data
// that few objects have and that would cost every object a word if it were
// a member (the nodes' marks records). One flat array with linear probing,
// at most half full; erasing shifts the later entries of the run back, so
// no tombstones pile up when records come and go. A map emptied again goes
// back to its first size, so the memory of a large unit leaves with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CpppAddressMap {
 public:
  CpppAddressMap();

  // The word stored for the key, or null.
  void* find(const void* key) const;
  // Stores value for a key that is not in the map (the caller checks).
  void insert(const void* key, void* value);
  // Removes the key; its value, or null when it was absent.
  void* erase(const void* key);
  std::size_t size() const { return used_; }

 private:
  struct Slot {
    const void* key = nullptr;  // null: a free slot
    void* value = nullptr;
  };
  static constexpr std::size_t kInitialSlots = 64;

  std::size_t home(const void* key) const;
  void rehash(std::size_t slots);

  std::vector<Slot> slots_;  // a power of two
  std::size_t mask_;
  std::size_t used_ = 0;
};
