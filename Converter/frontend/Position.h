// CpppPosition: a one-word handle of a shared (file, line) record. Records
// are registered tracked objects that are never freed one by one; the
// registry clean-up deletes them at unload. set() reuses the most recently
// made record when file and line are equal, so the tokens of one line share
// one record; the most recent record also tells where the translation stands
// (messages without a position print it).
//
// Records are allocated from a pool of their own, in blocks, not among the
// syntax-tree nodes: one record per line outlives every tree, and scattered
// through the heap it keeps the memory of a deleted tree from coalescing.
// Measured: 10k-token parses after one parse of 1M tokens (200k lines)
// averaged 1000 ns per token with records among the nodes, 710 with the
// pool (420 with no large parse before).
//
// The file text is not copied: whoever makes a position keeps the text alive
// for as long as the position may be used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <new>

#include "Converter/frontend/Tracked.h"

class CpppPositionRec : public CpppTracked {
 public:
  CpppPositionRec(const char* f, int32_t l) : file(f), line(l) {}
  // Records come from a pool of their own (see Position.cpp).
  static void* operator new(std::size_t size);
  static void* operator new(std::size_t size, const std::nothrow_t&) noexcept;
  static void operator delete(void* p, std::size_t size) noexcept;

  const char* file;  // not owned
  int32_t line;
};

class CpppPosition {
 public:
  CpppPosition() = default;
  CpppPosition(const char* file, int32_t line) { set(file, line); }

  void set(const char* file, int32_t line);
  bool empty() const { return rec_ == nullptr; }
  int32_t line() const { return rec_ ? rec_->line : 0; }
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
