// The aligned blocks of the cell pools, and the node pools of the process
// and of the translation units; see CellPool.h.
//
// Blocks are carved from 2 MB chunks mapped straight from the system and
// aligned to their size, 32 blocks a chunk, handed out lowest address
// first. Why: with a mapping per block, a 100k-line translation
// (150 MB of nodes) made 7000 mmap and munmap calls and 50 000 page faults
// (12 500 with chunks), the kernel took a quarter of its processor time,
// and its processor time per line was 2.4 times that of a 1k-line one,
// whose blocks all came from kept ones (1.1 times with chunks); per line
// the instructions were the same. A new chunk's pages are made present in
// one call (its blocks are handed out lowest first, so a chunk is filled
// before the next is mapped) instead of a fault per page. It is not asked
// for huge pages: on a machine whose memory is fragmented the kernel then
// compacts memory at the fault, and on 100k-line units that took 0.3 to
// 0.8 s of system time more than the populated small pages (overloads
// 1.0-1.25 s against 0.57-0.62 s, same peak resident memory). A chunk
// whose blocks have all come back is kept while at most kKeptChunks
// (16 MB) are kept, else unmapped, so the memory of a large unit leaves
// the process with it. The process's
// pools (the binding tables' nodes, son arrays grown during a unit, the
// long-lived records) take their blocks from chunks of their own: taken
// among a unit's blocks, the 197 blocks they held after a 100k-line unit
// kept all 71 of its chunks (142 MB) mapped, and resident, for good. A
// chunk whose blocks have all come back serves either kind. Under the leak
// checker each chunk is a root region: the records in it hold the only
// references to their own heap memory (texts, lists), as they did when the
// blocks came from the heap.
#include "Converter/frontend/CellPool.h"

#include <sys/mman.h>

#include <algorithm>
#include <bit>
#include <unordered_map>

#include "Converter/frontend/Tracked.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CPPP_LEAK_CHECKED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define CPPP_LEAK_CHECKED 1
#endif
#ifdef CPPP_LEAK_CHECKED
#include <sanitizer/lsan_interface.h>
#endif

namespace CpppCellBlocks {

namespace {

constexpr std::size_t kBlocksPerChunk = kChunkSize / kBlockSize;
static_assert(kBlocksPerChunk == 32, "a chunk's free blocks are the bits of one 32-bit mask");
constexpr uint32_t kAllFree = ~uint32_t{0};
// Chunks with every block free that are kept for the next taker (16 MB):
// a unit's pools are made afresh every unit, and mapping and touching fresh
// pages each time made a small unit 20 times slower.
constexpr std::size_t kKeptChunks = 8;

struct Chunk {
  uint32_t freeBlocks = kAllFree;  // bit i: block i is free
  bool listed = false;             // on the list of chunks with free blocks of its use
  Use use = Use::unit;             // whom its blocks serve while one is taken
};

struct Chunks {
  std::unordered_map<uintptr_t, Chunk> byBase;  // every mapped chunk
  // Per use: chunks that had a free block when listed; the newest taken
  // from first. An entry whose chunk now serves the other use is dropped
  // when reached.
  std::vector<uintptr_t> withFree[2];
  std::size_t wholeFree = 0;  // mapped chunks with every block free
  std::size_t heldBlocks = 0;

  std::vector<uintptr_t>& listFor(Use use) { return withFree[static_cast<std::size_t>(use)]; }
};

// Made on first use and never destroyed, so blocks given back during exit
// still find it.
Chunks& chunks() {
  static auto* c = new Chunks;
  return *c;
}

uintptr_t chunkOf(const void* block) { return reinterpret_cast<uintptr_t>(block) & ~(uintptr_t{kChunkSize} - 1); }

// Maps a chunk aligned to its size, all blocks free; 0 when memory is
// exhausted.
uintptr_t mapChunk(Chunks& c, Use use) {
  void* mapped = mmap(nullptr, 2 * kChunkSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return 0;
  auto start = reinterpret_cast<uintptr_t>(mapped);
  uintptr_t base = (start + kChunkSize - 1) & ~(uintptr_t{kChunkSize} - 1);
  if (base > start) munmap(mapped, base - start);
  uintptr_t end = start + 2 * kChunkSize;
  if (end > base + kChunkSize) munmap(reinterpret_cast<void*>(base + kChunkSize), end - base - kChunkSize);
#ifdef MADV_POPULATE_WRITE
  madvise(reinterpret_cast<void*>(base), kChunkSize, MADV_POPULATE_WRITE);  // fine if refused: faults then
#endif
  try {
    c.byBase.emplace(base, Chunk{kAllFree, false, use});
    c.listFor(use).push_back(base);
  } catch (const std::bad_alloc&) {
    c.byBase.erase(base);
    munmap(reinterpret_cast<void*>(base), kChunkSize);
    return 0;
  }
  c.byBase[base].listed = true;
  ++c.wholeFree;
#ifdef CPPP_LEAK_CHECKED
  __lsan_register_root_region(reinterpret_cast<void*>(base), kChunkSize);
#endif
  return base;
}

void unmapChunk(Chunks& c, uintptr_t base) {
  // The addresses may be mapped again by anyone: they must read as clean.
  ASAN_UNPOISON_MEMORY_REGION(reinterpret_cast<void*>(base), kChunkSize);
#ifdef CPPP_LEAK_CHECKED
  __lsan_unregister_root_region(reinterpret_cast<void*>(base), kChunkSize);
#endif
  munmap(reinterpret_cast<void*>(base), kChunkSize);
  c.byBase.erase(base);  // a stale entry on the free list is dropped when reached
  --c.wholeFree;
}

}  // namespace

void* take(Use use) noexcept {
  Chunks& c = chunks();
  std::vector<uintptr_t>& withFree = c.listFor(use);
  while (true) {
    if (withFree.empty() && !mapChunk(c, use)) return nullptr;
    auto found = c.byBase.find(withFree.back());
    if (found == c.byBase.end() || found->second.use != use) {
      withFree.pop_back();  // unmapped, or listed again for the other use
      continue;
    }
    if (found->second.freeBlocks == 0) {
      found->second.listed = false;
      withFree.pop_back();
      continue;
    }
    Chunk& chunk = found->second;
    if (chunk.freeBlocks == kAllFree) --c.wholeFree;
    int index = std::countr_zero(chunk.freeBlocks);  // the lowest free block: blocks follow one another
    chunk.freeBlocks &= ~(uint32_t{1} << index);
    ++c.heldBlocks;
    void* block = reinterpret_cast<void*>(found->first + static_cast<uintptr_t>(index) * kBlockSize);
    ASAN_UNPOISON_MEMORY_REGION(block, kBlockSize);
    return block;
  }
}

void give(void* block) noexcept {
  if (!block) return;
  Chunks& c = chunks();
  uintptr_t base = chunkOf(block);
  auto found = c.byBase.find(base);
  if (found == c.byBase.end()) return;  // not one of ours
  Chunk& chunk = found->second;
  auto index = static_cast<unsigned>((reinterpret_cast<uintptr_t>(block) - base) / kBlockSize);
  chunk.freeBlocks |= uint32_t{1} << index;
  ASAN_POISON_MEMORY_REGION(block, kBlockSize);  // a free block is no one's to touch
  --c.heldBlocks;
  if (chunk.freeBlocks == kAllFree) {
    ++c.wholeFree;
    if (c.wholeFree > kKeptChunks) {
      unmapChunk(c, base);
      return;
    }
    // Kept whole for the next unit, the usual taker of fresh chunks; its
    // entry on the process's list, if any, is dropped when reached.
    if (chunk.use != Use::unit) {
      chunk.use = Use::unit;
      chunk.listed = false;
    }
  }
  if (!chunk.listed) {
    try {
      c.listFor(chunk.use).push_back(base);
      chunk.listed = true;
    } catch (const std::bad_alloc&) {
      // Not listed: its free blocks wait until it is listed again.
    }
  }
}

std::size_t held() { return chunks().heldBlocks; }

std::size_t mappedChunks() { return chunks().byBase.size(); }

bool owns(const void* address) { return address && chunks().byBase.count(chunkOf(address)) != 0; }

}  // namespace CpppCellBlocks

namespace CpppNodeCells {
namespace {

// The pools of a set, one per size class, made on first use, and a mask of
// the classes whose pools hold a returned cell: a take finds its own class
// or the nearest one that can lend a cell in one look at the mask instead
// of asking each pool in reach (callgrind, 10k-line overloads: 72
// instructions a take on average with the walk over the pools, 60 with the
// mask).
struct ClassPools {
  static constexpr std::size_t kMaskWords = (kClasses + 63) / 64 + 1;  // one more: a window's top word
  CpppSizedPool* pools[kClasses] = {};
  uint64_t returned[kMaskWords] = {};  // bit c: pools[c] holds a returned cell

  // Bit i: class sizeClass + i holds a returned cell, for i up to
  // kBorrowClasses.
  uint64_t returnedFrom(std::size_t sizeClass) const {
    const std::size_t word = sizeClass / 64, bit = sizeClass % 64;
    uint64_t window = returned[word] >> bit;
    if (bit != 0) window |= returned[word + 1] << (64 - bit);
    return window & ((uint64_t{1} << (kBorrowClasses + 1)) - 1);
  }
  CpppSizedPool* make(std::size_t sizeClass, CpppCellArena* arena) {
    auto* pool = new (std::nothrow) CpppSizedPool(sizeClass * kGrain, arena);
    if (!pool) return nullptr;
    pool->trackReturnedIn(&returned[sizeClass / 64], uint64_t{1} << (sizeClass % 64));
    pools[sizeClass] = pool;
    return pool;
  }
};

}  // namespace
}  // namespace CpppNodeCells

// The node pools of one translation unit, one per size class, made on first
// use. Retired, it deletes itself (and so unmaps its blocks) when the last
// of its cells comes back.
class CpppCellArena {
 public:
  CpppCellArena() = default;
  CpppCellArena(const CpppCellArena&) = delete;
  CpppCellArena& operator=(const CpppCellArena&) = delete;
  ~CpppCellArena() {
    for (CpppSizedPool* pool : classes_.pools) delete pool;
  }


  // Deletes every tracked object still living in its blocks, each once and
  // in address order (as the registry's clean-up does), then itself.
  void sweepAndRetire();
  // A cell of one of its pools came back.
  void cellReturned() {
    --live_;
    endIfDone();
  }
  void cellTaken() { ++live_; }

  CpppNodeCells::ClassPools& classes() { return classes_; }

  std::size_t blocks() const {
    std::size_t n = 0;
    for (const CpppSizedPool* pool : classes_.pools)
      if (pool) n += pool->blocks();
    return n;
  }

 private:
  void endIfDone();

  CpppNodeCells::ClassPools classes_;
  std::size_t live_ = 0;  // cells of its pools in use
  bool retired_ = false;
};

namespace {

// The arenas of units: the running one (null when none runs) and the
// retired ones whose cells are still in use. Made on first use and never
// destroyed, like the process's pools. The running one is a constant-
// initialised pointer of its own: every take reads it, and the first-use
// guard of the record cost a test and a load a take.
CpppCellArena* runningArena = nullptr;
struct Units {
  std::vector<CpppCellArena*> retired;
};

Units& units() {
  static auto* u = new Units;
  return *u;
}

}  // namespace

// The live objects are deleted in address order. Blocks do not overlap and
// a block hands out its cells in address order, so walking the blocks in
// address order gives that order without sorting the objects (sorting them
// took a quarter of the sweep of a large unit). Each cell is asked as the
// walk reaches it: no cell of a retired arena is handed out again, so a
// cell live when reached was live before the sweep and has not gone with an
// earlier deletion. (A list of the live objects made first cost a fifth of
// the page faults of a 65 536-entry table, all of it fresh memory.)
void CpppCellArena::sweepAndRetire() {
  struct Span {
    unsigned char* begin;
    unsigned char* end;
    std::size_t step;
  };
  std::vector<Span> spans;
  for (std::size_t c = 0; c < CpppNodeCells::kClasses; ++c) {
    if (const CpppSizedPool* pool = classes_.pools[c])
      pool->forEachBlock([&](unsigned char* begin, unsigned char* end, std::size_t step) {
        spans.push_back({begin, end, step});
      });
  }
  std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.begin < b.begin; });
  retired_ = true;
  live_ += 1;  // held while the sweep deletes, so the arena and its blocks outlive it
  for (const Span& span : spans)
    for (unsigned char* cell = span.begin; cell < span.end; cell += span.step) {
      auto* object = reinterpret_cast<CpppTracked*>(cell);
      if (CpppRegistry::isLive(object)) delete object;
    }
  cellReturned();
}

void CpppCellArena::endIfDone() {
  if (!retired_ || live_ != 0) return;
  std::vector<CpppCellArena*>& retired = units().retired;
  for (std::size_t i = 0; i < retired.size(); ++i) {
    if (retired[i] != this) continue;
    retired[i] = retired.back();
    retired.pop_back();
    break;
  }
  delete this;
}

void CpppSizedPool::give(void* p) {
  if (!p) return;
  auto* cell = static_cast<FreeCell*>(p);
  if (!CpppNodeCells::kUnitCellsReused && arena_) {
    ASAN_POISON_MEMORY_REGION(cell, cellSize_);
    --live_;
    arena_->cellReturned();
    return;
  }
  if (!free_) markReturned(true);
  cell->next = free_;
  free_ = cell;
  // Under the address checker a cell given back may not be read or written
  // until it is handed out again: a pointer that outlived its record shows.
  ASAN_POISON_MEMORY_REGION(cell, cellSize_);
  --live_;
  if (arena_) {
    arena_->cellReturned();  // may delete the arena, and this pool with it
    return;
  }
  if (live_ == 0 && blocks_.size() > 1) releaseBlocks();
}

namespace CpppNodeCells {

namespace {

// Constant-initialised and trivially destroyed: never torn down, so cells
// freed during exit still find their pools.
ClassPools processClasses;

std::size_t& exhausted() {
  static std::size_t count = 0;
  return count;
}

void* counted(void* taken) noexcept {
  if (!taken) ++exhausted();
  return taken;
}

// A cell of a size class whose pools hold no returned cell in reach: a
// fresh cell of its pool, made with its first block when needed, or null
// when memory is exhausted (counted). Apart from takeFrom, so that the
// common take saves no registers for the pool's making and growth.
[[gnu::noinline]] void* takeFresh(ClassPools& classes, CpppCellArena* arena, std::size_t sizeClass) noexcept {
  CpppSizedPool* pool = classes.pools[sizeClass];
  if (!pool && !(pool = classes.make(sizeClass, arena))) return counted(nullptr);
  void* cell = pool->take();
  if (cell && arena) arena->cellTaken();
  return counted(cell);
}

[[gnu::noinline]] void* takeLarge(std::size_t size) noexcept { return counted(std::malloc(size)); }

// A cell of size bytes from a set of pools (a unit's, arena, or the
// process's, null): a returned cell of its class, else one returned to the
// nearest class a little larger, else a fresh cell of its class.
inline void* takeFrom(ClassPools& classes, CpppCellArena* arena, std::size_t size) noexcept {
  if (size > kLargestCell) return takeLarge(size);
  const std::size_t sizeClass = (size + kGrain - 1) / kGrain;
  const uint64_t returned = classes.returnedFrom(sizeClass);
  if (returned == 0) return takeFresh(classes, arena, sizeClass);
  // Its own class first, else the nearest larger one: a set bit's pool
  // holds a returned cell.
  void* cell = classes.pools[sizeClass + std::countr_zero(returned)]->takeReturned();
  if (!cell) return takeFresh(classes, arena, sizeClass);
  if (arena) arena->cellTaken();
  return cell;
}

}  // namespace

std::size_t exhaustedTakes() noexcept { return exhausted(); }

void* take(std::size_t size) noexcept {
  CpppCellArena* arena = runningArena;
  return takeFrom(arena ? arena->classes() : processClasses, arena, size);
}

void beginUnit() {
  endUnit();
  runningArena = new CpppCellArena;
}

void endUnit() {
  Units& u = units();
  CpppCellArena* arena = runningArena;
  if (!arena) return;
  runningArena = nullptr;
  u.retired.push_back(arena);
  arena->sweepAndRetire();  // deletes it at once unless a cell outside the registry is live
}

void* takeOutsideUnit(std::size_t size) noexcept { return takeFrom(processClasses, nullptr, size); }

std::vector<const CpppSizedPool*> pools(bool unit) {
  std::vector<const CpppSizedPool*> found;
  CpppCellArena* arena = runningArena;
  if (unit && !arena) return found;
  for (std::size_t c = 0; c < kClasses; ++c) found.push_back(unit ? arena->classes().pools[c] : processClasses.pools[c]);
  return found;
}

std::vector<PoolUse> poolUse() {
  std::vector<PoolUse> use;
  for (bool unit : {true, false})
    for (const CpppSizedPool* pool : pools(unit))
      if (pool && pool->blocks() > 0) use.push_back({pool->cellSize(), pool->blocks(), pool->live(), unit});
  return use;
}

std::size_t unitBlocks() {
  Units& u = units();
  std::size_t n = runningArena ? runningArena->blocks() : 0;
  for (const CpppCellArena* arena : u.retired) n += arena->blocks();
  return n;
}

}  // namespace CpppNodeCells
