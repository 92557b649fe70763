// Shared position records; see Position.h.
#include "Converter/frontend/Position.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <ostream>
#include <vector>

namespace CpppPositionSlots {
CpppPositionRec** records = nullptr;
uint32_t size = 0;
}  // namespace CpppPositionSlots

namespace {

// Slots given back by deleted records, reused before the table grows. Made
// on first use and never destroyed: records are deleted at unload, which
// may come after the static destructors.
std::vector<uint32_t>& freeSlots() {
  static auto* slots = new std::vector<uint32_t>;
  return *slots;
}

// A slot for the record, or 0 when memory is exhausted.
uint32_t takeSlot(CpppPositionRec* record) {
  using namespace CpppPositionSlots;
  std::vector<uint32_t>& spare = freeSlots();
  uint32_t slot;
  if (!spare.empty()) {
    slot = spare.back();
    spare.pop_back();
  } else {
    static uint32_t used = 1;  // slot 0 stays empty
    if (used >= size) {
      uint32_t grown = size ? size * 2 : 1024;
      if (grown <= size) return 0;  // 4 G records: the handle cannot count more
      auto* table = static_cast<CpppPositionRec**>(std::realloc(records, sizeof(CpppPositionRec*) * grown));
      if (!table) return 0;
      for (uint32_t i = size; i < grown; ++i) table[i] = nullptr;
      records = table;
      size = grown;
    }
    slot = used++;
  }
  records[slot] = record;
  return slot;
}

CpppPositionRec* lastMade = nullptr;  // the library-wide position cache

}  // namespace

CpppPositionRec::CpppPositionRec(const char* f, int64_t l) : file(f), line(l) { slot = takeSlot(this); }

CpppPositionRec::~CpppPositionRec() {
  // Its cell may hold another record or node next: the cache forgets it.
  if (lastMade == this) lastMade = nullptr;
  if (!slot) return;
  // The slot is not handed out again: a handle still held past its record
  // (by an object that outlives the unit) reads no position, never the line
  // of a later unit's record.
  CpppPositionSlots::records[slot] = nullptr;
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
    slot_ = 0;
    return;
  }
  if (lastMade && CpppRegistry::isLive(lastMade) && lastMade->line == line &&
      sameText(lastMade->file, file)) {
    slot_ = lastMade->slot;
    return;
  }
  int64_t stored = line == 0 ? 1 : (line == -1 ? 0 : line);
  CpppPositionRec* made = new (std::nothrow) CpppPositionRec(file, stored);
  if (made && !made->slot) {  // no slot to be had: no position either
    delete made;
    made = nullptr;
  }
  slot_ = made ? made->slot : 0;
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
  if (slot_ == other.slot_) return true;
  CpppPositionRec* rec = record();
  CpppPositionRec* otherRec = other.record();
  if (rec == otherRec) return true;
  if (!rec || !otherRec) return false;
  return rec->line == otherRec->line && sameText(rec->file, otherRec->file);
}

CpppPosition CpppPosition::mostRecent() {
  CpppPosition p;
  if (lastMade && CpppRegistry::isLive(lastMade)) p.slot_ = lastMade->slot;
  return p;
}

void CpppPosition::resetCache() { lastMade = nullptr; }
