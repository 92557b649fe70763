// Registry of live translator objects; see Tracked.h.
#include "Converter/frontend/Tracked.h"

#include <algorithm>
#include <bit>
#include <mutex>

namespace {

CpppRegistry* theRegistry = nullptr;
std::mutex libraryLock;  // taken only when the registry is first made

}  // namespace

CpppTracked::CpppTracked() { CpppRegistry::instance().insert(this); }

CpppTracked::~CpppTracked() {
  if (theRegistry) theRegistry->erase(this);
}

CpppRegistry::CpppRegistry() : slots_(1024), mask_(1023) {}

CpppRegistry& CpppRegistry::instance() {
  if (!theRegistry) {
    std::lock_guard<std::mutex> hold(libraryLock);
    if (!theRegistry) theRegistry = new CpppRegistry;
  }
  return *theRegistry;
}

namespace {

static_assert(alignof(CpppTracked) >= 8, "one bit per 8-byte word identifies an object");

constexpr unsigned kPageShift = 12;

uintptr_t pageOf(const CpppTracked* object) { return reinterpret_cast<uintptr_t>(object) >> kPageShift; }

// The object's word within its page: word index (0..511) split into bitmap
// word and bit.
unsigned wordIndex(const CpppTracked* object) {
  return static_cast<unsigned>(reinterpret_cast<uintptr_t>(object) >> 3) & 511u;
}

}  // namespace

std::size_t CpppRegistry::home(uintptr_t page) const {
  // Neighbouring pages are neighbouring numbers: mix every bit into the low
  // ones the mask keeps.
  uint64_t x = static_cast<uint64_t>(page);
  x ^= x >> 33;
  x *= 0xFF51AFD7ED558CCDull;
  x ^= x >> 33;
  return static_cast<std::size_t>(x) & mask_;
}

std::size_t CpppRegistry::slotOf(uintptr_t page) const {
  std::size_t i = home(page);
  while (slots_[i].page && slots_[i].page != page) i = (i + 1) & mask_;
  return i;
}

void CpppRegistry::grow() {
  std::vector<PageEntry> old(slots_.size() * 2);
  old.swap(slots_);
  mask_ = slots_.size() - 1;
  for (const PageEntry& entry : old)
    if (entry.page) slots_[slotOf(entry.page)] = entry;
}

void CpppRegistry::insert(const CpppTracked* object) {
  if (!object) return;
  std::size_t i = slotOf(pageOf(object));
  if (!slots_[i].page) {
    if ((pages_ + 1) * 2 > slots_.size()) {
      grow();
      i = slotOf(pageOf(object));
    }
    slots_[i].page = pageOf(object);
    ++pages_;
  }
  unsigned w = wordIndex(object);
  uint64_t bit = uint64_t{1} << (w & 63);
  uint64_t& word = slots_[i].words[w >> 6];
  if (word & bit) return;  // already registered
  word |= bit;
  ++count_;
}

void CpppRegistry::erase(const CpppTracked* object) {
  if (!object) return;
  std::size_t i = slotOf(pageOf(object));
  PageEntry& entry = slots_[i];
  if (!entry.page) return;  // not registered
  unsigned w = wordIndex(object);
  uint64_t bit = uint64_t{1} << (w & 63);
  if (!(entry.words[w >> 6] & bit)) return;
  entry.words[w >> 6] &= ~bit;
  --count_;
  for (uint64_t word : entry.words)
    if (word) return;
  removeSlot(i);
}

void CpppRegistry::removeSlot(std::size_t i) {
  slots_[i] = PageEntry();
  --pages_;
  // Backward shift: move later entries of the probe run into the hole unless
  // their home lies cyclically after the hole.
  for (std::size_t j = (i + 1) & mask_; slots_[j].page; j = (j + 1) & mask_) {
    std::size_t k = home(slots_[j].page);
    bool stays = i <= j ? (i < k && k <= j) : (i < k || k <= j);
    if (stays) continue;
    slots_[i] = slots_[j];
    slots_[j] = PageEntry();
    i = j;
  }
}

bool CpppRegistry::find(const CpppTracked* object) const {
  if (!object) return false;
  const PageEntry& entry = slots_[slotOf(pageOf(object))];
  if (!entry.page) return false;
  unsigned w = wordIndex(object);
  return (entry.words[w >> 6] >> (w & 63)) & 1u;
}

bool CpppRegistry::isLive(const CpppTracked* object) {
  return theRegistry && object && theRegistry->find(object);
}

void CpppRegistry::cleanup() {
  CpppRegistry& registry = instance();
  std::vector<const CpppTracked*> snapshot;
  snapshot.reserve(registry.count_);
  for (const PageEntry& entry : registry.slots_) {
    if (!entry.page) continue;
    for (unsigned w = 0; w < 8; ++w)
      for (uint64_t bits = entry.words[w]; bits; bits &= bits - 1) {
        uintptr_t word = (entry.page << kPageShift) + (uintptr_t{w} * 64 + static_cast<unsigned>(std::countr_zero(bits))) * 8;
        snapshot.push_back(reinterpret_cast<const CpppTracked*>(word));
      }
  }
  std::sort(snapshot.begin(), snapshot.end());
  for (const CpppTracked* object : snapshot) {
    if (!registry.find(object)) continue;  // deleted by an earlier object
    registry.erase(object);
    delete const_cast<CpppTracked*>(object);
  }
  delete theRegistry;
  theRegistry = nullptr;
}
