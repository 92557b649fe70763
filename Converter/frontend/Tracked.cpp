// Registry of live translator objects; see Tracked.h.
#include "Converter/frontend/Tracked.h"

#include <sys/mman.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <iterator>
#include <new>
#include <mutex>

namespace {

std::mutex libraryLock;  // taken only when the registry is first made

}  // namespace

CpppRegistry* CpppRegistry::current_ = nullptr;

// Out of line: the first virtual function is the class's key function, so
// its table is made here alone (code that includes the header without the
// library, as the IDE's tests do, needs neither).
CpppTracked::~CpppTracked() {
  if (CpppRegistry::current_) CpppRegistry::current_->erase(this);
}

CpppRegistry::CpppRegistry() : slots_(64), mask_(63) {}

namespace {

// A region's bitmaps are mapped straight from the system: fresh pages read
// as zeros and cost no resident memory until written. (From the heap they
// were cleared whole once the heap had grown past them: 64 pages at once.)
void* mapRegion(std::size_t bytes) {
  void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return p == MAP_FAILED ? nullptr : p;
}

}  // namespace

CpppRegistry::~CpppRegistry() {
  for (Slot& slot : slots_)
    if (slot.bitmaps) munmap(slot.bitmaps, sizeof(Region));
}

CpppRegistry& CpppRegistry::instance() {
  if (!CpppRegistry::current_) {
    std::lock_guard<std::mutex> hold(libraryLock);
    if (!CpppRegistry::current_) CpppRegistry::current_ = new CpppRegistry;
  }
  return *CpppRegistry::current_;
}

namespace {

static_assert(alignof(CpppTracked) >= 8, "one bit per 8-byte word identifies an object");

constexpr unsigned kRegionShift = CpppRegistry::kRegionShift;

// The region's key in the slots (never 0).
uintptr_t regionKey(uintptr_t address) { return (address >> kRegionShift) + 1; }

// The object's word within its region: bitmap word and bit.
std::size_t wordOf(uintptr_t address) { return (address & ((uintptr_t{1} << kRegionShift) - 1)) >> 9; }
uint64_t bitOf(uintptr_t address) { return uint64_t{1} << ((address >> 3) & 63); }

std::size_t home(uintptr_t key, std::size_t mask) {
  uint64_t x = static_cast<uint64_t>(key);
  x ^= x >> 33;
  x *= 0xFF51AFD7ED558CCDull;
  x ^= x >> 33;
  return static_cast<std::size_t>(x) & mask;
}

}  // namespace

CpppRegistry::Region* CpppRegistry::probeRegion(uintptr_t key) const {
  Recent& recent = recent_[recentIndex(key)];
  std::size_t i = home(key, mask_);
  while (slots_[i].region && slots_[i].region != key) i = (i + 1) & mask_;
  recent.key = key;
  recent.bitmaps = slots_[i].region ? slots_[i].bitmaps : nullptr;
  return recent.bitmaps;
}

CpppRegistry::Region* CpppRegistry::makeRegion(uintptr_t address) {
  if ((regions_ + 1) * 2 > slots_.size()) grow();
  uintptr_t key = regionKey(address);
  std::size_t i = home(key, mask_);
  while (slots_[i].region) i = (i + 1) & mask_;
  // A page of bitmaps is only resident once an object lives in the 512 KB
  // it covers.
  auto* bitmaps = static_cast<Region*>(mapRegion(sizeof(Region)));
  if (!bitmaps) throw std::bad_alloc();
  slots_[i] = Slot{key, bitmaps};
  ++regions_;
  recent_[recentIndex(key)] = Recent{key, bitmaps};
  return bitmaps;
}

void CpppRegistry::grow() {
  std::vector<Slot> old(slots_.size() * 2);
  old.swap(slots_);
  mask_ = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (!slot.region) continue;
    std::size_t i = home(slot.region, mask_);
    while (slots_[i].region) i = (i + 1) & mask_;
    slots_[i] = slot;
  }
}

void CpppRegistry::insertAnywhere(const CpppTracked* object) {
  if (!object) return;
  auto address = reinterpret_cast<uintptr_t>(object);
  Region* bitmaps = regionOf(address);
  if (!bitmaps) bitmaps = makeRegion(address);
  std::size_t w = wordOf(address);
  uint64_t& word = bitmaps->words[w];
  uint64_t bit = bitOf(address);
  if (word & bit) return;  // already registered
  word |= bit;
  bitmaps->groupsUsed |= uint64_t{1} << (w >> kGroupShift);
  ++count_;
}

void CpppRegistry::eraseAnywhere(const CpppTracked* object) {
  if (!object) return;
  auto address = reinterpret_cast<uintptr_t>(object);
  Region* bitmaps = regionOf(address);
  if (!bitmaps) return;  // not registered
  uint64_t& word = bitmaps->words[wordOf(address)];
  uint64_t bit = bitOf(address);
  if (!(word & bit)) return;
  word &= ~bit;
  --count_;
}

bool CpppRegistry::find(const CpppTracked* object) const {
  if (!object) return false;
  auto address = reinterpret_cast<uintptr_t>(object);
  const Region* bitmaps = regionOf(address);
  return bitmaps && (bitmaps->words[wordOf(address)] & bitOf(address));
}

std::vector<const CpppTracked*> CpppRegistry::liveObjects() const {
  std::vector<const CpppTracked*> snapshot;
  snapshot.reserve(count_);
  std::vector<Slot> regions;
  for (const Slot& slot : slots_)
    if (slot.region) regions.push_back(slot);
  std::sort(regions.begin(), regions.end(), [](const Slot& a, const Slot& b) { return a.region < b.region; });
  for (const Slot& slot : regions) {
    uintptr_t base = (slot.region - 1) << kRegionShift;
    constexpr std::size_t kGroupWords = std::size_t{1} << kGroupShift;
    static_assert(sizeof(Region::words) / sizeof(uint64_t) == 64 * kGroupWords, "the groups are the bits of one word");
    for (uint64_t groups = slot.bitmaps->groupsUsed; groups; groups &= groups - 1) {
      std::size_t first = static_cast<std::size_t>(std::countr_zero(groups)) * kGroupWords;
      for (std::size_t w = first; w < first + kGroupWords; ++w)
        for (uint64_t bits = slot.bitmaps->words[w]; bits; bits &= bits - 1) {
          uintptr_t word = base + (w * 64 + static_cast<unsigned>(std::countr_zero(bits))) * 8;
          snapshot.push_back(reinterpret_cast<const CpppTracked*>(word));
        }
    }
  }
  return snapshot;
}

void CpppRegistry::cleanup() {
  CpppRegistry& registry = instance();
  std::vector<const CpppTracked*> snapshot = registry.liveObjects();
  for (const CpppTracked* object : snapshot) {
    if (!registry.find(object)) continue;  // deleted by an earlier object
    registry.erase(object);
    delete const_cast<CpppTracked*>(object);
  }
  delete CpppRegistry::current_;
  CpppRegistry::current_ = nullptr;
}
