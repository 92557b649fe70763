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
// size); a class without a returned cell takes one of a class a little
// larger before it touches fresh memory. Why: two thirds of a parse went to malloc and free (a node and a
// son array per reduced rule, freed one by one with the tree); see
// Ast.h for the figures.
//
// Blocks are 64 KB, aligned to 64 KB, and begin with the pool that owns
// them, so a cell finds its pool from its own address. That lets each
// translation unit have node pools of its own (beginUnit): the nodes,
// types, objects and scopes of one translation share no block with those
// of another or with the load-time nodes, and when the unit is retired
// (endUnit, called by the end of a translation) all its blocks go back to
// the system together once its last cell has come back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

// Without the address checker these are no-ops.
#include <sanitizer/asan_interface.h>

class CpppCellArena;

// 64 KB blocks aligned to their size, carved from 2 MB chunks mapped from
// the system; a few chunks whose blocks have all come back are kept for the
// next taker (a unit's pools are made afresh every unit: mapping and
// touching fresh pages each time made a small unit 20 times slower), the
// rest leave the resident memory at once.
namespace CpppCellBlocks {
constexpr std::size_t kBlockSize = 65536;
constexpr std::size_t kChunkSize = 32 * kBlockSize;
// Whom a block serves: the pools of a translation unit, or those of the
// process, whose blocks outlive units. The two take from chunks of their
// own, so that a long-lived block never keeps a unit's chunk mapped.
enum class Use : uint8_t { unit, process };
void* take(Use use = Use::unit) noexcept;  // null when memory is exhausted
void give(void* block) noexcept;
std::size_t held();          // blocks taken and not given back
std::size_t mappedChunks();  // chunks mapped now, in use or kept
bool owns(const void* address);  // inside a block of a chunk mapped now
}  // namespace CpppCellBlocks

// A pool of cells of one size, chosen when the pool is made.
class CpppSizedPool {
 public:
  explicit CpppSizedPool(std::size_t cellSize, CpppCellArena* arena = nullptr)
      : cellSize_(roundUp(cellSize)), cellsPerBlock_((kBlockSize - kHeader) / cellSize_), arena_(arena) {}
  CpppSizedPool(const CpppSizedPool&) = delete;
  CpppSizedPool& operator=(const CpppSizedPool&) = delete;
  ~CpppSizedPool() { releaseBlocks(); }

  // A cell, or null when memory is exhausted: a returned one first, else the
  // next untouched cell of the newest block.
  void* take() {
    if (FreeCell* cell = free_) {
      ASAN_UNPOISON_MEMORY_REGION(cell, cellSize_);
      free_ = cell->next;
      if (!free_) markReturned(false);
      ++live_;
      return cell;
    }
    if (fresh_ == freshEnd_ && !addBlock()) return nullptr;
    void* cell = fresh_;
    fresh_ += cellSize_;
    ++live_;
    return cell;
  }

  // A returned cell, or null when none waits: for a smaller size class
  // whose own pool has none (CpppNodeCells::take).
  void* takeReturned() {
    FreeCell* cell = free_;
    if (!cell) return nullptr;
    ASAN_UNPOISON_MEMORY_REGION(cell, cellSize_);
    free_ = cell->next;
    if (!free_) markReturned(false);
    ++live_;
    return cell;
  }
  bool hasReturned() const { return free_ != nullptr; }
  // Keeps bit in *word set exactly while the pool holds a returned cell
  // (CpppNodeCells finds the classes that can lend a cell in one look).
  void trackReturnedIn(uint64_t* word, uint64_t bit) {
    returnedWord_ = word;
    returnedBit_ = bit;
    markReturned(free_ != nullptr);
  }

  // Gives back a cell of this pool; may end the pool's retired arena.
  void give(void* p);

  // The pool a cell of some pool came from.
  static CpppSizedPool* ownerOf(const void* cell) {
    auto block = reinterpret_cast<uintptr_t>(cell) & ~static_cast<uintptr_t>(kBlockSize - 1);
    return reinterpret_cast<const BlockHeader*>(block)->owner;
  }

  std::size_t blocks() const { return blocks_.size(); }
  std::size_t live() const { return live_; }
  std::size_t cellSize() const { return cellSize_; }
  // Calls visit (first cell, end of the cells handed out, cell size) for
  // each of its blocks, live cells and returned ones alike.
  template <class Visit>
  void forEachBlock(Visit visit) const {
    for (unsigned char* block : blocks_) {
      unsigned char* end = block + kHeader + cellsPerBlock_ * cellSize_;
      if (fresh_ && fresh_ >= block && fresh_ < block + kBlockSize) end = fresh_;
      visit(block + kHeader, end, cellSize_);
    }
  }

 private:
  static constexpr std::size_t kBlockSize = CpppCellBlocks::kBlockSize;
  struct BlockHeader {
    CpppSizedPool* owner;
  };
  static constexpr std::size_t kHeader = 16;  // the header, rounded to keep cells 16-byte placed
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
    auto* block = static_cast<unsigned char*>(
        CpppCellBlocks::take(arena_ ? CpppCellBlocks::Use::unit : CpppCellBlocks::Use::process));
    if (!block) return false;
    try {
      blocks_.push_back(block);
    } catch (const std::bad_alloc&) {
      CpppCellBlocks::give(block);
      return false;
    }
    reinterpret_cast<BlockHeader*>(block)->owner = this;
    // Cells are handed out in address order as they are needed, so records
    // made one after another lie one after another, and a small pool never
    // touches the rest of its block (a unit's pools are fresh every unit).
    fresh_ = block + kHeader;
    freshEnd_ = fresh_ + cellsPerBlock_ * cellSize_;
    return true;
  }

  void markReturned(bool returned) {
    if (!returnedWord_) return;
    if (returned)
      *returnedWord_ |= returnedBit_;
    else
      *returnedWord_ &= ~returnedBit_;
  }

  void releaseBlocks() {
    for (unsigned char* block : blocks_) CpppCellBlocks::give(block);
    blocks_.clear();
    free_ = nullptr;
    markReturned(false);
    fresh_ = freshEnd_ = nullptr;
  }

  std::size_t cellSize_;
  std::size_t cellsPerBlock_;
  CpppCellArena* arena_;  // the unit arena this pool belongs to, or null
  FreeCell* free_ = nullptr;
  unsigned char* fresh_ = nullptr;     // the newest block's cells not yet handed out
  unsigned char* freshEnd_ = nullptr;
  std::vector<unsigned char*> blocks_;
  std::size_t live_ = 0;
  uint64_t* returnedWord_ = nullptr;  // the mask word of trackReturnedIn, or null
  uint64_t returnedBit_ = 0;
};

// Cells for nodes and son arrays: a pool per 8-byte size class up to
// kLargestCell bytes; larger requests go to the heap. The process's pools are
// made on first use and never destroyed, so cells freed during exit still
// find them; a unit's pools live in an arena of their own.
namespace CpppNodeCells {

constexpr std::size_t kGrain = 8;
constexpr std::size_t kLargestCell = 1024;
constexpr std::size_t kClasses = kLargestCell / kGrain + 1;
// A take whose own size class holds no returned cell takes one returned to
// a class at most this many grains larger before it touches fresh memory:
// the pass frees many nodes the parse made (names, lists, literals) and
// makes smaller ones after, which the freed cells then serve. Measured
// (peak resident, 10k-line generated sources): overloads 60.6 MB without,
// 58.3 MB with 4 classes, 60.5 MB with 8 (a wider reach takes cells their
// own class needs later); the 10k joined firmware programs 41.2 MB, 39.0.
constexpr std::size_t kBorrowClasses = 4;

// Under the address checker a unit's cell given back is never handed out
// again, so that a pointer that outlived its node reads poisoned memory
// instead of the next node made in the cell.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUnitCellsReused = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kUnitCellsReused = false;
#else
constexpr bool kUnitCellsReused = true;
#endif
#else
constexpr bool kUnitCellsReused = true;
#endif

// Memory for size bytes, or null when exhausted: from the running unit's
// pools when a unit runs, else from the process's. A cell returned to the
// size class comes first, then one returned to a class up to
// kBorrowClasses larger (it stays that class's cell: give sends it back
// there), then a fresh one.
void* take(std::size_t size) noexcept;

// Gives back memory that take(size) gave, with the same size.
inline void give(void* p, std::size_t size) noexcept {
  if (!p) return;
  if (size > kLargestCell) {
    std::free(p);
    return;
  }
  CpppSizedPool::ownerOf(p)->give(p);
}

// Memory that outlives any unit: from the process's pools (son arrays, which
// a node of the process's pools may grow during a unit).
void* takeOutsideUnit(std::size_t size) noexcept;

// How many takes answered null since the process began: a caller that made
// nodes with the non-throwing forms compares it before and after, since a
// node left out there changes what was parsed.
std::size_t exhaustedTakes() noexcept;

// Starts pools of a new translation unit: the nodes made from now on come
// from them. A unit still running is ended first.
void beginUnit();
// Ends the running unit: deletes every node still living in its pools (the
// tree of the unit included, whose holder then finds its root gone) and
// gives their blocks back to the system. Nodes made afterwards come from the
// process's pools until the next beginUnit.
void endUnit();
// Blocks held by units: the running one, and ended ones that a cell
// outside the registry still holds (none, while only nodes come from them).
std::size_t unitBlocks();

// The use of one pool, for a report of what a unit leaves resident.
struct PoolUse {
  std::size_t cellSize;
  std::size_t blocks;
  std::size_t live;  // cells in use
  bool unit;         // a pool of the running unit, else of the process
};
std::vector<PoolUse> poolUse();
// Calls visit(cell, cell size, unit) for every cell that the running unit's
// pools and the process's have handed out, in use and given back alike.
template <class Visit>
void forEachCell(Visit visit);
// The pools behind poolUse and forEachCell: the running unit's, then the
// process's (null entries for size classes never used).
std::vector<const CpppSizedPool*> pools(bool unit);

template <class Visit>
void forEachCell(Visit visit) {
  for (bool unit : {true, false})
    for (const CpppSizedPool* pool : pools(unit))
      if (pool)
        pool->forEachBlock([&](unsigned char* begin, unsigned char* end, std::size_t step) {
          for (unsigned char* cell = begin; cell < end; cell += step) visit(static_cast<const void*>(cell), step, unit);
        });
}

}  // namespace CpppNodeCells

// A standard allocator over the process's node pools, for containers whose
// many small nodes are made and freed one by one (the binding tables' hash
// nodes: one for each name and scope that holds a declaration). The
// process's pools, not the unit's: a table outlives the unit that filled it.
// Measured (callgrind, Release, a 200-deep class chain, 410 000 nodes):
// malloc took 200 instructions a node, the pools 40; the run went from
// 1 656 M to 1 518 M instructions.
template <class T>
struct CpppPooledAllocator {
  using value_type = T;
  CpppPooledAllocator() = default;
  template <class U>
  CpppPooledAllocator(const CpppPooledAllocator<U>&) {}
  T* allocate(std::size_t n) {
    void* p = CpppNodeCells::takeOutsideUnit(n * sizeof(T));
    if (!p) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t n) noexcept { CpppNodeCells::give(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const CpppPooledAllocator<U>&) const { return true; }
};

// The process's pool of one record size, for the records that declare
// CPPP_POOLED_ALLOCATION.
template <std::size_t CellSize>
class CpppCellPool {
  static_assert(CellSize <= 4096, "a 64 KB block holds at least 15 cells");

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
