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

CpppRegistry& CpppRegistry::instance() {
  if (!theRegistry) {
    std::lock_guard<std::mutex> hold(libraryLock);
    if (!theRegistry) {
      theRegistry = new CpppRegistry;
      theRegistry->objects_.reserve(4096);
    }
  }
  return *theRegistry;
}

void CpppRegistry::insert(const CpppTracked* object) { objects_.insert(object); }

void CpppRegistry::erase(const CpppTracked* object) { objects_.erase(object); }

bool CpppRegistry::find(const CpppTracked* object) const { return objects_.count(object) != 0; }

bool CpppRegistry::isLive(const CpppTracked* object) {
  return theRegistry && object && theRegistry->find(object);
}

void CpppRegistry::cleanup() {
  CpppRegistry& registry = instance();
  std::vector<const CpppTracked*> snapshot(registry.objects_.begin(), registry.objects_.end());
  std::sort(snapshot.begin(), snapshot.end());
  for (const CpppTracked* object : snapshot) {
    if (!registry.find(object)) continue;  // deleted by an earlier object
    registry.erase(object);
    delete const_cast<CpppTracked*>(object);
  }
  delete theRegistry;
  theRegistry = nullptr;
}
