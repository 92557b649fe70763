// The process-wide naming state: hash-prefix setting, local-static counter
// and name map, with makeCName and localStaticName reading them.
#include "Converter/output/Naming.h"

#include <algorithm>
#include <new>

namespace {

struct NamingState {
  bool hashPrefix = true;
  uint32_t localStatics = 0;
  CpppNameMap map;
};

// Built at the first call, so use during another file's static initialisation is sound.
NamingState& state() {
  static NamingState s;
  return s;
}

}  // namespace

bool hashPrefixOn() { return state().hashPrefix; }

void setHashPrefix(bool on) { state().hashPrefix = on; }

std::string makeCName(std::string_view mangled, int kind) {
  return mangling::makeCName(mangled, kind, state().hashPrefix);
}

std::string localStaticName(std::string_view name) {
  // The name takes the counter's value before the increment, so the first one gets 0.
  return mangling::localStaticName(name, state().localStatics++);
}

uint32_t localStaticCounter() { return state().localStatics; }

// The kind and the hash prefix count only when the entry is made; a later call with another kind
// gets the first name back.
const CpppName& CpppNameMap::cNameFor(std::string_view mangled, int kind) {
  auto it = entries_.find(mangled);
  if (it == entries_.end()) {
    CpppName cName(makeCName(mangled, kind).c_str());
    // Checked before the insertion, so a failed allocation leaves no entry without text in the
    // map.
    if (!cName.record() || !cName.record()->text) throw std::bad_alloc();
    it = entries_.emplace(std::string(mangled), cName).first;
  }
  return it->second;
}

const CpppName* CpppNameMap::find(std::string_view mangled) const {
  auto it = entries_.find(mangled);
  return it == entries_.end() ? nullptr : &it->second;
}

// The views point into the map's own keys and end with their entries, so use them before clear().
std::vector<std::string_view> CpppNameMap::keysInOrder() const {
  std::vector<std::string_view> keys;
  keys.reserve(entries_.size());
  for (const auto& entry : entries_) keys.push_back(entry.first);
  std::sort(keys.begin(), keys.end());
  return keys;
}

CpppNameMap& nameMap() { return state().map; }

void clearNameMap() { state().map.clear(); }

// Replaces the map too, which ends every reference cNameFor gave out.
void resetNamingState() { state() = NamingState(); }
