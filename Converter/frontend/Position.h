// CpppPosition: a one-word handle of a shared (file, line) record. Records
// are registered tracked objects that are never freed one by one; the
// registry clean-up deletes them at unload. set() reuses the most recently
// made record when file and line are equal, so the tokens of one line share
// one record; the most recent record also tells where the translation stands
// (messages without a position print it).
//
// Records are cells of the node pools (CellPool.h): those made while a
// translation unit runs live in the unit's blocks and go with the unit at
// its end (one record per source line, which would otherwise stay behind
// after every translation); those made at load time stay with the process.
//
// The handle is 32 bits, not a pointer: every node holds two positions, and
// the four bytes saved on each are 11 MB on a parse of a million tokens. Its
// low 24 bits are the record's slot in the table of live records, its high 8
// bits the slot's generation. A deleted record gives its slot back for the
// next record, which takes the slot's next generation; so the slot table is
// as long as the most records ever live at once, and a handle that outlived
// its record (held past its unit) no longer matches and reads as empty,
// never as the later record's line. Debug builds also report such a read as
// an internal error: it is a holder that forgot to drop the handle.
//
// The file text is not copied: whoever makes a position keeps the text alive
// for as long as the position may be used.
//
// Lines are 64-bit: a line marker may name line 2147483647, and the lines
// after it must still count on.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <new>

#include "Converter/frontend/CellPool.h"
#include "Converter/frontend/Tracked.h"

class CpppPositionRec : public CpppTracked {
 public:
  CpppPositionRec(const char* f, int64_t l);
  ~CpppPositionRec() override;
  static void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return CpppNodeCells::take(size); }
  static void* operator new(std::size_t size) {
    void* p = CpppNodeCells::take(size);
    if (!p) throw std::bad_alloc();
    return p;
  }
  static void operator delete(void* p, std::size_t size) noexcept { CpppNodeCells::give(p, size); }

  const char* file;  // not owned
  int64_t line;
  uint32_t handle = 0;  // its slot and the slot's generation (0: no slot)
};

// The table of live records by slot; slot 0 is never used.
namespace CpppPositionSlots {
constexpr unsigned kSlotBits = 24;
constexpr uint32_t kSlotMask = (uint32_t{1} << kSlotBits) - 1;
extern CpppPositionRec** records;
extern uint32_t size;  // slots in the table
// Debug builds: a handle whose record is gone was read.
void staleRead(uint32_t handle);
inline CpppPositionRec* at(uint32_t handle) {
  const uint32_t slot = handle & kSlotMask;
  CpppPositionRec* record = slot < size ? records[slot] : nullptr;
  if (record && record->handle == handle) return record;
#ifndef NDEBUG
  staleRead(handle);
#endif
  return nullptr;
}
}  // namespace CpppPositionSlots

class CpppPosition {
 public:
  CpppPosition() = default;
  CpppPosition(const char* file, int64_t line) { set(file, line); }

  void set(const char* file, int64_t line);
  bool empty() const { return handle_ == 0; }
  int64_t line() const {
    CpppPositionRec* r = record();
    return r ? r->line : 0;
  }
  const char* file() const {
    CpppPositionRec* r = record();
    return r ? r->file : nullptr;
  }
  CpppPositionRec* record() const { return handle_ ? CpppPositionSlots::at(handle_) : nullptr; }

  void print(std::ostream& out) const;
  // Inline for one record on both sides (a node and the son it takes mostly
  // stand on one line: 730 k asks on the 10k-line whole-language unit).
  bool isBefore(const CpppPosition& other) const {
    if (handle_ != 0 && handle_ == other.handle_ && record()) return false;
    return isBeforeRecord(other);
  }
  static bool isAfter(const CpppPosition& a, const CpppPosition& b);
  // The same handle (the same record, or both empty): no record is read.
  bool sameHandle(const CpppPosition& other) const { return handle_ == other.handle_; }
  void nextLine();
  bool operator==(const CpppPosition& other) const;
  bool operator==(const CpppPositionRec* rec) const { return record() == rec; }
  bool operator!=(const CpppPositionRec* rec) const { return record() != rec; }

  // The most recently made record (the translation's current position), or
  // the empty position.
  static CpppPosition mostRecent();
  // Forgets the most recent record (library reset).
  static void resetCache();

 private:
  bool isBeforeRecord(const CpppPosition& other) const;  // isBefore by the records
  uint32_t handle_ = 0;  // the record's handle; 0 is the empty position
};
