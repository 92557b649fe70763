// Shared position records; see Position.h.
#include "Converter/frontend/Position.h"

#include "Converter/frontend/Library.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <ostream>
#include <vector>

namespace CpppPositionSlots {
CpppPositionRec** records = nullptr;
uint32_t size = 0;

void staleRead(uint32_t handle) {
  if (!handle) return;  // the empty position
  // The read gives no position; the translation fails with an internal
  // error instead of going on with a wrong line.
  static const char* const kText = "Internal error: a source position was read after its record was deleted";
  CpppFrontendState& state = cpppState();
  state.translationError = true;
  if (state.messages.empty() || state.messages.back().text != kText) state.messages.add(1, "", 0, 0, kText);
}
}  // namespace CpppPositionSlots

namespace {

// Handles of deleted records, whose slots are taken again before the table
// grows. Made on first use and never destroyed: records are deleted at
// unload, which may come after the static destructors.
std::vector<uint32_t>& freeHandles() {
  static auto* handles = new std::vector<uint32_t>;
  return *handles;
}

// A handle for the record, or 0 when memory or the slots are exhausted.
uint32_t takeHandle(CpppPositionRec* record) {
  using namespace CpppPositionSlots;
  std::vector<uint32_t>& spare = freeHandles();
  uint32_t handle;
  if (!spare.empty()) {
    // The slot's next generation; slot bits are never 0, so neither is it.
    handle = spare.back() + (uint32_t{1} << kSlotBits);
    spare.pop_back();
  } else {
    static uint32_t used = 1;  // slot 0 stays empty
    if (used > kSlotMask) return 0;  // the handle cannot name more slots
    if (used >= size) {
      uint32_t grown = size ? size * 2 : 1024;
      if (grown > kSlotMask + 1) grown = kSlotMask + 1;
      auto* table = static_cast<CpppPositionRec**>(std::realloc(records, sizeof(CpppPositionRec*) * grown));
      if (!table) return 0;
      for (uint32_t i = size; i < grown; ++i) table[i] = nullptr;
      records = table;
      size = grown;
    }
    handle = used++;
  }
  records[handle & kSlotMask] = record;
  return handle;
}

CpppPositionRec* lastMade = nullptr;  // the library-wide position cache

}  // namespace

CpppPositionRec::CpppPositionRec(const char* f, int64_t l) : file(f), line(l) { handle = takeHandle(this); }

CpppPositionRec::~CpppPositionRec() {
  // Its cell may hold another record or node next: the cache forgets it.
  if (lastMade == this) lastMade = nullptr;
  if (!handle) return;
  CpppPositionSlots::records[handle & CpppPositionSlots::kSlotMask] = nullptr;
  try {
    freeHandles().push_back(handle);
  } catch (const std::bad_alloc&) {
    // The slot stays unused.
  }
}

namespace {

bool sameText(const char* a, const char* b) {
  if (a == b) return true;  // the records of one file mostly share its text
  if (!a || !b) return false;
  return std::strcmp(a, b) == 0;
}

}  // namespace

void CpppPosition::set(const char* file, int64_t line) {
  if (!file) {
    handle_ = 0;
    return;
  }
  if (lastMade && CpppRegistry::isLive(lastMade) && lastMade->line == line &&
      sameText(lastMade->file, file)) {
    handle_ = lastMade->handle;
    return;
  }
  int64_t stored = line == 0 ? 1 : (line == -1 ? 0 : line);
  CpppPositionRec* made = new (std::nothrow) CpppPositionRec(file, stored);
  if (made && !made->handle) {  // no slot to be had: no position either
    delete made;
    made = nullptr;
  }
  handle_ = made ? made->handle : 0;
  if (made) lastMade = made;
}

void CpppPosition::print(std::ostream& out) const {
  CpppPositionRec* rec = record();
  if (!rec) return;
  out << (rec->file ? rec->file : "") << ':';
  if (rec->line > 0) out << rec->line << ':';
}

bool CpppPosition::isBeforeRecord(const CpppPosition& other) const {
  CpppPositionRec* rec = record();
  if (!rec) return true;
  CpppPositionRec* otherRec = other.record();
  if (!otherRec || rec == otherRec) return false;
  return sameText(rec->file, otherRec->file) && rec->line < otherRec->line;
}

bool CpppPosition::isAfter(const CpppPosition& a, const CpppPosition& b) {
  CpppPositionRec* aRec = a.record();
  if (!aRec) return true;
  CpppPositionRec* bRec = b.record();
  if (!bRec || aRec == bRec) return false;
  return sameText(aRec->file, bRec->file) && bRec->line < aRec->line;
}

void CpppPosition::nextLine() {
  if (CpppPositionRec* rec = record()) set(rec->file, rec->line + 1);
}

bool CpppPosition::operator==(const CpppPosition& other) const {
  if (handle_ == other.handle_) return true;
  CpppPositionRec* rec = record();
  CpppPositionRec* otherRec = other.record();
  if (rec == otherRec) return true;
  if (!rec || !otherRec) return false;
  return rec->line == otherRec->line && sameText(rec->file, otherRec->file);
}

CpppPosition CpppPosition::mostRecent() {
  CpppPosition p;
  if (lastMade && CpppRegistry::isLive(lastMade)) p.handle_ = lastMade->handle;
  return p;
}

void CpppPosition::resetCache() { lastMade = nullptr; }
