// CpppHashTable: the translator's one hash-table scheme, open addressing with
// double hashing over a power-of-two slot array. The slot index and the odd
// probe step come from multiplicative (Fibonacci) hashing, taking the top
// bits of a 32-bit product; the table doubles before the load passes 80 %.
// Entries are only ever added. Derived tables supply the slot record, the
// emptiness test, the key comparison and the storage; CpppSlotTable does the
// array handling for a slot record type with a `used` flag.
//
// Keys that are pointers (the pair and memo tables of later stages) are
// pointer-sized words; cpppWordHash mixes all their bits so that aligned
// addresses, whose low bits are always zero, do not cluster.
#pragma once

#include <cstdint>

// Base of every slot record; a probe key is a record of the same class.
struct CpppHashRecord {
  virtual ~CpppHashRecord() = default;
  virtual uint32_t hash() const = 0;
};

// The text hash of the identifier table: bytes taken as signed, XORed in at
// shifts 24, 16, 8, 0, 24, ...; the result keeps its low 30 bits.
uint32_t stringHash(const char* text);

// A 32-bit hash of one pointer-sized word, and of two or three combined.
uint32_t cpppWordHash(uintptr_t word);
uint32_t cpppWordHash(uintptr_t a, uintptr_t b);
uint32_t cpppWordHash(uintptr_t a, uintptr_t b, uintptr_t c);

class CpppHashTable {
 public:
  CpppHashTable() = default;
  CpppHashTable(const CpppHashTable&) = delete;
  CpppHashTable& operator=(const CpppHashTable&) = delete;
  virtual ~CpppHashTable() = default;

  // Chooses the capacity for n expected entries; does not allocate.
  void setCapacity(int32_t n);
  // The slot holding key; when absent, -1 without insert, else the new slot.
  int32_t lookup(const CpppHashRecord& key, bool insert);
  void grow();
  // The probe sequence of a hash: its first slot, and the odd step taken
  // from there while slots hold other keys.
  uint32_t firstSlot(uint32_t h) const { return (h * 0x9E3779B9u) >> shift; }
  uint32_t probeStep(uint32_t h) const { return ((h * 0x6C6214FDu) >> shift) | 1u; }
  // One more entry keeps the load within 80 % (else lookup grows first).
  bool hasRoomForOne() const { return static_cast<int64_t>(count) * 100 / 80 <= capacity; }

  int32_t capacity = 0;
  int32_t count = 0;
  uint32_t shift = 0;
  uint32_t mask = 0;

  virtual bool isEmpty(int32_t index) const = 0;

 protected:
  virtual bool matches(int32_t index, const CpppHashRecord& key) const = 0;
  virtual void store(int32_t index, const CpppHashRecord& key) = 0;
  virtual void* detachSlots() = 0;
  virtual void allocateSlots() = 0;
  virtual void reinsertSlot(void* oldSlots, int32_t index) = 0;
  virtual void freeSlots(void* oldSlots, int32_t oldCapacity) = 0;
};

// Slot array handling for a slot record type Slot (a CpppHashRecord with a
// bool `used`, default-constructible and copy-assignable). Derived classes
// give matches() and may refine store().
template <class Slot>
class CpppSlotTable : public CpppHashTable {
 public:
  explicit CpppSlotTable(int32_t expected) {
    setCapacity(expected);
    allocateSlots();
  }
  ~CpppSlotTable() override { delete[] slots_; }

  bool isEmpty(int32_t index) const override { return !slots_[index].used; }
  Slot& slot(int32_t index) { return slots_[index]; }
  const Slot& slot(int32_t index) const { return slots_[index]; }

 protected:
  void store(int32_t index, const CpppHashRecord& key) override {
    slots_[index] = static_cast<const Slot&>(key);
    slots_[index].used = true;
  }
  void* detachSlots() override {
    Slot* old = slots_;
    slots_ = nullptr;
    return old;
  }
  void allocateSlots() override { slots_ = new Slot[static_cast<uint32_t>(capacity)]; }
  void reinsertSlot(void* oldSlots, int32_t index) override {
    const Slot& old = static_cast<Slot*>(oldSlots)[index];
    if (old.used) lookup(old, true);
  }
  void freeSlots(void* oldSlots, int32_t) override { delete[] static_cast<Slot*>(oldSlots); }

  Slot* slots_ = nullptr;
};

class CpppHashTableIter {
 public:
  void start(const CpppHashTable* table);
  void next(const CpppHashTable* table);
  bool valid() const { return index < limit; }

  int32_t limit = 0;
  int32_t index = 0;
};
