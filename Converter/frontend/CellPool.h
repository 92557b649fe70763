// CpppCellPool: fixed-size cells for the translator's long-lived small
// records (position records, identifier entries, name records and short
// name texts), carved from blocks of their own and kept on a free list.
//
// Why: these records outlive the syntax tree. Allocated among the nodes,
// each pinned a few bytes inside the memory of a tree once it was deleted,
// so that memory could not coalesce, and every later parse allocated from
// thousands of fragments. Measured: 10k-token parses after one parse of 1M
// tokens (42k new identifiers, 95k lines) took 2150 ns per token on
// average (best 1470); with the pools 520 (best 320), as on a fresh heap.
//
// A pool of several blocks frees them when its last cell comes back (the
// registry clean-up at unload, the end of a translation), so memory does not
// stay with a size class that a large unit used once. A pool of one block
// keeps it: a record made and freed alone (a temporary node in each lookup)
// would otherwise cost a fresh block and the threading of all its cells each
// time. Single-threaded, like the rest of the translator.
//
// CpppNodeCells serves the syntax-tree nodes and their son arrays the same
// way, with one pool per 8-byte size class (the node classes differ in
// size). Why: two thirds of a parse went to malloc and free (a node and a
// son array per reduced rule, freed one by one with the tree); see
// Ast.h for the figures.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>
#include <vector>

// A pool of cells of one size, chosen when the pool is made.
class CpppSizedPool {
 public:
  explicit CpppSizedPool(std::size_t cellSize)
      : cellSize_(roundUp(cellSize)), cellsPerBlock_(cellSize_ >= 4096 ? 16 : 65536 / cellSize_) {}

  // A cell, or null when memory is exhausted.
  void* take() {
    if (!free_ && !addBlock()) return nullptr;
    FreeCell* cell = free_;
    free_ = cell->next;
    ++live_;
    return cell;
  }

  void give(void* p) {
    if (!p) return;
    auto* cell = static_cast<FreeCell*>(p);
    cell->next = free_;
    free_ = cell;
    if (--live_ == 0 && blocks_.size() > 1) releaseBlocks();
  }

  std::size_t blocks() const { return blocks_.size(); }

 private:
  struct FreeCell {
    FreeCell* next;
  };
  // Cells are aligned to a word: no record kept here needs more, and the
  // 8-byte steps let nodes of 104 or 168 bytes take no more than that.
  static std::size_t roundUp(std::size_t size) {
    std::size_t a = alignof(void*);
    if (size < sizeof(FreeCell)) size = sizeof(FreeCell);
    return (size + a - 1) / a * a;
  }

  bool addBlock() {
    auto* block = static_cast<unsigned char*>(std::malloc(cellSize_ * cellsPerBlock_));
    if (!block) return false;
    blocks_.push_back(block);
    // Threaded in address order, so that records made one after another lie
    // one after another.
    for (std::size_t i = cellsPerBlock_; i-- > 0;) {
      auto* cell = reinterpret_cast<FreeCell*>(block + i * cellSize_);
      cell->next = free_;
      free_ = cell;
    }
    return true;
  }

  void releaseBlocks() {
    for (unsigned char* block : blocks_) std::free(block);
    blocks_.clear();
    free_ = nullptr;
  }

  std::size_t cellSize_;
  std::size_t cellsPerBlock_;
  FreeCell* free_ = nullptr;
  std::vector<unsigned char*> blocks_;
  std::size_t live_ = 0;
};

// Cells for nodes and son arrays: a pool per 8-byte size class up to
// kLargestCell bytes; larger requests go to the heap. The pools are made on
// first use and never destroyed, so cells freed during exit still find them.
namespace CpppNodeCells {

constexpr std::size_t kGrain = 8;
constexpr std::size_t kLargestCell = 1024;

inline CpppSizedPool*& poolFor(std::size_t size) {
  static CpppSizedPool** pools = new CpppSizedPool*[kLargestCell / kGrain + 1]();
  return pools[(size + kGrain - 1) / kGrain];
}

// Memory for size bytes, or null when exhausted.
inline void* take(std::size_t size) noexcept {
  if (size > kLargestCell) return std::malloc(size);
  CpppSizedPool*& pool = poolFor(size);
  if (!pool) {
    pool = new (std::nothrow) CpppSizedPool((size + kGrain - 1) / kGrain * kGrain);
    if (!pool) return nullptr;
  }
  return pool->take();
}

// Gives back memory that take(size) gave, with the same size.
inline void give(void* p, std::size_t size) noexcept {
  if (!p) return;
  if (size > kLargestCell) {
    std::free(p);
    return;
  }
  poolFor(size)->give(p);
}

}  // namespace CpppNodeCells

// The process's pool of one record size, for the records that declare
// CPPP_POOLED_ALLOCATION.
template <std::size_t CellSize>
class CpppCellPool {
 public:
  // Made on first use and never destroyed, so records freed during exit
  // still find it.
  static CpppCellPool& instance() {
    static CpppCellPool* pool = new CpppCellPool;
    return *pool;
  }

  // A cell, or null when memory is exhausted.
  void* take() { return cells_.take(); }
  void give(void* p) { cells_.give(p); }

 private:
  CpppSizedPool cells_{CellSize};
};

// Class-level allocation through the pool of the class's size; a derived
// class of another size (none exists) falls back to the global heap.
#define CPPP_POOLED_ALLOCATION(Class)                                                        \
  static void* operator new(std::size_t size, const std::nothrow_t&) noexcept {             \
    if (size != sizeof(Class)) return ::operator new(size, std::nothrow);                    \
    return CpppCellPool<sizeof(Class)>::instance().take();                                   \
  }                                                                                          \
  static void* operator new(std::size_t size) {                                              \
    void* p = operator new(size, std::nothrow);                                              \
    if (!p) throw std::bad_alloc();                                                          \
    return p;                                                                                \
  }                                                                                          \
  static void operator delete(void* p, std::size_t size) noexcept {                         \
    if (!p) return;                                                                          \
    if (size != sizeof(Class))                                                               \
      ::operator delete(p);                                                                  \
    else                                                                                     \
      CpppCellPool<sizeof(Class)>::instance().give(p);                                       \
  }
