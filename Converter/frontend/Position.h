// CpppPosition: a one-word handle of a shared (file, line) record. Records
// are registered tracked objects that are never freed one by one; the
// registry clean-up deletes them at unload. set() reuses the most recently
// made record when file and line are equal, so the tokens of one line share
// one record; the most recent record also tells where the translation stands
// (messages without a position print it).
//
// Records come from a pool of their own (CellPool.h): one record per line
// outlives every tree.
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
  CpppPositionRec(const char* f, int64_t l) : file(f), line(l) {}
  CPPP_POOLED_ALLOCATION(CpppPositionRec)

  const char* file;  // not owned
  int64_t line;
};

class CpppPosition {
 public:
  CpppPosition() = default;
  CpppPosition(const char* file, int64_t line) { set(file, line); }

  void set(const char* file, int64_t line);
  bool empty() const { return rec_ == nullptr; }
  int64_t line() const { return rec_ ? rec_->line : 0; }
  const char* file() const { return rec_ ? rec_->file : nullptr; }
  CpppPositionRec* record() const { return rec_; }

  void print(std::ostream& out) const;
  bool isBefore(const CpppPosition& other) const;
  static bool isAfter(const CpppPosition& a, const CpppPosition& b);
  void nextLine();
  bool operator==(const CpppPosition& other) const;
  bool operator==(const CpppPositionRec* record) const { return rec_ == record; }
  bool operator!=(const CpppPositionRec* record) const { return rec_ != record; }

  // The most recently made record (the translation's current position), or
  // the empty position.
  static CpppPosition mostRecent();
  // Forgets the most recent record (library reset).
  static void resetCache();

 private:
  CpppPositionRec* rec_ = nullptr;
};
