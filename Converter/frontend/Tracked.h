// The live-object registry of the translator. Every translator object (node,
// type, object, scope, position record, identifier entry, diagnostic
// collector) derives from CpppTracked, which enters the object's address into
// the one CpppRegistry while the object lives. Deleting code asks the
// registry whether an object still exists before deleting it, so a tree whose
// parts were deleted elsewhere is never deleted twice; the clean-up at
// unload deletes everything still registered, each object once.
//
// The set is a two-level table over the address space, each entry a bitmap
// with one bit per 8-byte word, since a tracked object is polymorphic and so
// 8-byte aligned: a small open-addressing table (linear probing, at most
// half full) of 16 MB regions, each holding the bitmaps of its 4096 pages
// (64 bytes a page, made zeroed, so pages of a region that hold no object
// cost no resident memory). Every node made and deleted goes through the
// registry, and nodes made one after another mostly share a page and a
// region: the regions found recently are kept, so a lookup is mostly one bit
// test.
// Measured on a parse of 1.16 M tokens: the earlier open-addressing table
// of pages (72 bytes an entry, at most half full, doubled as it grew) took
// 9.4 MB at the peak; the regions take 1/64 of the memory they cover (about
// 3 MB). The clean-up walks a snapshot in address order, so that its order
// does not depend on the table layout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CpppTracked {
 public:
  CpppTracked();
  CpppTracked(const CpppTracked&) = delete;
  CpppTracked& operator=(const CpppTracked&) = delete;
  virtual ~CpppTracked();
};

class CpppRegistry {
 public:
  static constexpr unsigned kRegionShift = 24;  // 16 MB regions
  // The registry, made on first call (under the library lock).
  static CpppRegistry& instance();

  // Inline for an object in a region found recently, which is nearly
  // every object made or deleted: the call cost about a quarter of the
  // work (callgrind, 10k lines of overloads: 544 000 inserts).
  void insert(const CpppTracked* object) {
    auto address = reinterpret_cast<uintptr_t>(object);
    Region* bitmaps = object ? recentRegion(address) : nullptr;
    if (!bitmaps) {
      insertAnywhere(object);
      return;
    }
    const std::size_t w = wordIndex(address);
    uint64_t& word = bitmaps->words[w];
    const uint64_t bit = bitIndex(address);
    if (word & bit) return;  // already registered
    word |= bit;
    bitmaps->groupsUsed |= uint64_t{1} << (w >> kGroupShift);
    ++count_;
  }
  void erase(const CpppTracked* object) {
    auto address = reinterpret_cast<uintptr_t>(object);
    Region* bitmaps = object ? recentRegion(address) : nullptr;
    if (!bitmaps) {
      eraseAnywhere(object);
      return;
    }
    uint64_t& word = bitmaps->words[wordIndex(address)];
    const uint64_t bit = bitIndex(address);
    if (!(word & bit)) return;
    word &= ~bit;
    --count_;
  }
  bool find(const CpppTracked* object) const;
  std::size_t size() const { return count_; }
  // The objects registered now, in address order.
  std::vector<const CpppTracked*> liveObjects() const;

  // Deletes every object still registered, each once, in address order, then
  // destroys the registry. A later tracked object makes a fresh registry.
  static void cleanup();

  // True when the object is registered (false when no registry exists).
  // Inline for the common case of an object in a region found recently:
  // deleting a tree asks this of every son, and the call through find and
  // regionOf cost 40 instructions an answer (callgrind, a 200-deep class
  // chain: 6.4 M answers, 12 % of the run).
  static bool isLive(const CpppTracked* object) {
    const CpppRegistry* registry = current_;
    if (!registry || !object) return false;
    auto address = reinterpret_cast<uintptr_t>(object);
    uintptr_t key = (address >> kRegionShift) + 1;
    const Recent& recent = registry->recent_[recentIndex(key)];
    if (recent.key != key) return registry->find(object);
    return recent.bitmaps && (recent.bitmaps->words[(address & ((uintptr_t{1} << kRegionShift) - 1)) >> 9] &
                              (uint64_t{1} << ((address >> 3) & 63)));
  }

 private:
  // The bitmaps of the 4096 pages of one 16 MB region.
  struct Region {
    uint64_t words[4096 * 8];  // bit i of page p: the word at page p + 8 i
    // Bit g: some object was entered in words[512 g .. 512 g + 511] (the
    // 256 KB those cover). The snapshot reads only those groups: reading a
    // page of bitmaps never written maps it, and every region cost 64 page
    // faults at each unload.
    uint64_t groupsUsed;
  };
  struct Recent {
    uintptr_t key = 0;          // the region's key, 0 when the entry is unused
    Region* bitmaps = nullptr;  // null: the region has none
  };
  static constexpr unsigned kGroupShift = 9;  // words of bitmaps per group
  struct Slot {
    uintptr_t region = 0;       // address >> 24, plus one; 0 marks a free slot
    Region* bitmaps = nullptr;  // made on first insert, kept until clean-up
  };

  friend class CpppTracked;
  static std::size_t wordIndex(uintptr_t address) {
    return (address & ((uintptr_t{1} << kRegionShift) - 1)) >> 9;
  }
  static uint64_t bitIndex(uintptr_t address) { return uint64_t{1} << ((address >> 3) & 63); }
  // The bitmaps of the address's region when it is a recent one that has
  // them, else null.
  Region* recentRegion(uintptr_t address) const {
    uintptr_t key = (address >> kRegionShift) + 1;
    const Recent& recent = recent_[recentIndex(key)];
    return recent.key == key ? recent.bitmaps : nullptr;
  }
  // insert and erase for any object, through the slots.
  void insertAnywhere(const CpppTracked* object);
  void eraseAnywhere(const CpppTracked* object);
  static CpppRegistry* current_;  // the registry, null before the first object

  CpppRegistry();
  ~CpppRegistry();
  // The region's bitmaps, or null when none were made: a recent region
  // inline, any other through the slots.
  Region* regionOf(uintptr_t address) const {
    uintptr_t key = (address >> kRegionShift) + 1;
    const Recent& recent = recent_[recentIndex(key)];
    return recent.key == key ? recent.bitmaps : probeRegion(key);
  }
  Region* probeRegion(uintptr_t key) const;
  Region* makeRegion(uintptr_t address);
  void grow();

  std::vector<Slot> slots_;  // a power of two
  std::size_t mask_ = 0;
  std::size_t regions_ = 0;  // slots in use
  std::size_t count_ = 0;    // objects registered
  // The regions found recently, one per slot of their key's low bits (a
  // null bitmaps pointer: the region holds no object). One remembered region
  // was not enough: objects on the stack (resolve requests, declaration
  // records), in the node cells and on the heap follow each other, and each
  // change of region cost a probe of the slots (callgrind, the 10k-line
  // whole-language unit: 1.5 M registry calls, 7 % of the run).
  static constexpr std::size_t kRecent = 16;
  static std::size_t recentIndex(uintptr_t key) { return key & (kRecent - 1); }
  mutable Recent recent_[kRecent] = {};
};

inline CpppTracked::CpppTracked() {
  CpppRegistry* registry = CpppRegistry::current_;
  (registry ? *registry : CpppRegistry::instance()).insert(this);
}
