// Registry of live translator objects; see Tracked.h.
#include "Converter/frontend/Tracked.h"

#include <algorithm>
#include <mutex>

namespace {

CpppRegistry* theRegistry = nullptr;
std::mutex libraryLock;  // taken only when the registry is first made

}  // namespace

CpppTracked::CpppTracked() { CpppRegistry::instance().insert(this); }

CpppTracked::~CpppTracked() {
  if (theRegistry) theRegistry->erase(this);
}

CpppRegistry::CpppRegistry() : slots_(8192, nullptr), mask_(8191) {}

CpppRegistry& CpppRegistry::instance() {
  if (!theRegistry) {
    std::lock_guard<std::mutex> hold(libraryLock);
    if (!theRegistry) theRegistry = new CpppRegistry;
  }
  return *theRegistry;
}

std::size_t CpppRegistry::home(const CpppTracked* object) const {
  // Addresses are aligned: mix every bit into the low ones the mask keeps.
  uint64_t x = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(object));
  x ^= x >> 33;
  x *= 0xFF51AFD7ED558CCDull;
  x ^= x >> 33;
  return static_cast<std::size_t>(x) & mask_;
}

void CpppRegistry::grow() {
  std::vector<const CpppTracked*> old(slots_.size() * 2, nullptr);
  old.swap(slots_);
  mask_ = slots_.size() - 1;
  count_ = 0;
  for (const CpppTracked* object : old)
    if (object) insert(object);
}

void CpppRegistry::insert(const CpppTracked* object) {
  if ((count_ + 1) * 2 > slots_.size()) grow();
  std::size_t i = home(object);
  while (slots_[i]) {
    if (slots_[i] == object) return;
    i = (i + 1) & mask_;
  }
  slots_[i] = object;
  ++count_;
}

void CpppRegistry::erase(const CpppTracked* object) {
  std::size_t i = home(object);
  while (slots_[i] != object) {
    if (!slots_[i]) return;  // not registered
    i = (i + 1) & mask_;
  }
  slots_[i] = nullptr;
  --count_;
  // Backward shift: move later entries of the probe run into the hole unless
  // their home lies cyclically after the hole.
  for (std::size_t j = (i + 1) & mask_; slots_[j]; j = (j + 1) & mask_) {
    std::size_t k = home(slots_[j]);
    bool stays = i <= j ? (i < k && k <= j) : (i < k || k <= j);
    if (stays) continue;
    slots_[i] = slots_[j];
    slots_[j] = nullptr;
    i = j;
  }
}

bool CpppRegistry::find(const CpppTracked* object) const {
  for (std::size_t i = home(object); slots_[i]; i = (i + 1) & mask_)
    if (slots_[i] == object) return true;
  return false;
}

bool CpppRegistry::isLive(const CpppTracked* object) {
  return theRegistry && object && theRegistry->find(object);
}

void CpppRegistry::cleanup() {
  CpppRegistry& registry = instance();
  std::vector<const CpppTracked*> snapshot;
  snapshot.reserve(registry.count_);
  for (const CpppTracked* object : registry.slots_)
    if (object) snapshot.push_back(object);
  std::sort(snapshot.begin(), snapshot.end());
  for (const CpppTracked* object : snapshot) {
    if (!registry.find(object)) continue;  // deleted by an earlier object
    registry.erase(object);
    delete const_cast<CpppTracked*>(object);
  }
  delete theRegistry;
  theRegistry = nullptr;
}
