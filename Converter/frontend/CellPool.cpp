// The aligned blocks of the cell pools, and the node pools of the process
// and of the translation units; see CellPool.h.
//
// A block is mapped straight from the system: a 128 KB mapping trimmed to
// the 64 KB-aligned block inside it. Up to 256 blocks given back are kept
// for the next taker; the others are unmapped, so the memory of a large
// unit leaves the process with it. Under the leak
// checker each block is a root region: the records in it hold the only
// references to their own heap memory (texts, lists), as they did when the
// blocks came from the heap.
#include "Converter/frontend/CellPool.h"

#include <sys/mman.h>

#include <algorithm>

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
std::size_t heldBlocks = 0;
// Blocks given back and kept, at most kKept (16 MB).
constexpr std::size_t kKept = 256;
void* kept[kKept];
std::size_t keptCount = 0;
}

void* take() noexcept {
  if (keptCount > 0) {
    ++heldBlocks;
    return kept[--keptCount];
  }
  void* mapped = mmap(nullptr, 2 * kBlockSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  auto start = reinterpret_cast<uintptr_t>(mapped);
  uintptr_t block = (start + kBlockSize - 1) & ~static_cast<uintptr_t>(kBlockSize - 1);
  if (block > start) munmap(mapped, block - start);
  uintptr_t end = start + 2 * kBlockSize;
  if (end > block + kBlockSize) munmap(reinterpret_cast<void*>(block + kBlockSize), end - block - kBlockSize);
#ifdef CPPP_LEAK_CHECKED
  __lsan_register_root_region(reinterpret_cast<void*>(block), kBlockSize);
#endif
  ++heldBlocks;
  return reinterpret_cast<void*>(block);
}

void give(void* block) noexcept {
  if (!block) return;
  if (keptCount < kKept) {
    kept[keptCount++] = block;
    --heldBlocks;
    return;
  }
#ifdef CPPP_LEAK_CHECKED
  __lsan_unregister_root_region(block, kBlockSize);
#endif
  munmap(block, kBlockSize);
  --heldBlocks;
}

std::size_t held() { return heldBlocks; }

}  // namespace CpppCellBlocks

// The node pools of one translation unit, one per size class, made on first
// use. Retired, it deletes itself (and so unmaps its blocks) when the last
// of its cells comes back.
class CpppCellArena {
 public:
  CpppCellArena() = default;
  CpppCellArena(const CpppCellArena&) = delete;
  CpppCellArena& operator=(const CpppCellArena&) = delete;
  ~CpppCellArena() {
    for (CpppSizedPool* pool : pools_) delete pool;
  }

  CpppSizedPool*& poolFor(std::size_t size) { return pools_[(size + CpppNodeCells::kGrain - 1) / CpppNodeCells::kGrain]; }

  // Deletes every tracked object still living in its blocks, each once and
  // in address order (as the registry's clean-up does), then itself.
  void sweepAndRetire();
  // A cell of one of its pools came back.
  void cellReturned() {
    --live_;
    endIfDone();
  }
  void cellTaken() { ++live_; }

  std::size_t blocks() const {
    std::size_t n = 0;
    for (const CpppSizedPool* pool : pools_)
      if (pool) n += pool->blocks();
    return n;
  }

 private:
  void endIfDone();

  CpppSizedPool* pools_[CpppNodeCells::kClasses] = {};
  std::size_t live_ = 0;  // cells of its pools in use
  bool retired_ = false;
};

namespace {

// The arenas of units: the running one (null when none runs) and the
// retired ones whose cells are still in use. Made on first use and never
// destroyed, like the process's pools.
struct Units {
  CpppCellArena* running = nullptr;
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
// took a quarter of the sweep of a large unit).
void CpppCellArena::sweepAndRetire() {
  struct Span {
    unsigned char* begin;
    unsigned char* end;
    std::size_t step;
  };
  std::vector<Span> spans;
  for (std::size_t c = 0; c < CpppNodeCells::kClasses; ++c) {
    if (const CpppSizedPool* pool = pools_[c])
      pool->forEachBlock([&](unsigned char* begin, unsigned char* end, std::size_t step) {
        spans.push_back({begin, end, step});
      });
  }
  std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.begin < b.begin; });
  std::vector<CpppTracked*> live;
  for (const Span& span : spans)
    for (unsigned char* cell = span.begin; cell < span.end; cell += span.step) {
      auto* object = reinterpret_cast<CpppTracked*>(cell);
      if (CpppRegistry::isLive(object)) live.push_back(object);
    }
  retired_ = true;
  live_ += 1;  // held while the sweep deletes, so the arena outlives it
  for (CpppTracked* object : live)
    if (CpppRegistry::isLive(object)) delete object;  // an earlier one may have taken it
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
  cell->next = free_;
  free_ = cell;
  --live_;
  if (arena_) {
    arena_->cellReturned();  // may delete the arena, and this pool with it
    return;
  }
  if (live_ == 0 && blocks_.size() > 1) releaseBlocks();
}

namespace CpppNodeCells {

namespace {

CpppSizedPool*& processPoolFor(std::size_t size) {
  static CpppSizedPool** pools = new CpppSizedPool*[kClasses]();
  return pools[(size + kGrain - 1) / kGrain];
}

}  // namespace

void* take(std::size_t size) noexcept {
  if (size > kLargestCell) return std::malloc(size);
  CpppCellArena* arena = units().running;
  CpppSizedPool*& pool = arena ? arena->poolFor(size) : processPoolFor(size);
  if (!pool) {
    pool = new (std::nothrow) CpppSizedPool((size + kGrain - 1) / kGrain * kGrain, arena);
    if (!pool) return nullptr;
  }
  void* cell = pool->take();
  if (cell && arena) arena->cellTaken();
  return cell;
}

void beginUnit() {
  endUnit();
  units().running = new CpppCellArena;
}

void endUnit() {
  Units& u = units();
  CpppCellArena* arena = u.running;
  if (!arena) return;
  u.running = nullptr;
  u.retired.push_back(arena);
  arena->sweepAndRetire();  // deletes it at once unless a cell outside the registry is live
}

void* takeOutsideUnit(std::size_t size) noexcept {
  if (size > kLargestCell) return std::malloc(size);
  CpppSizedPool*& pool = processPoolFor(size);
  if (!pool) {
    pool = new (std::nothrow) CpppSizedPool((size + kGrain - 1) / kGrain * kGrain);
    if (!pool) return nullptr;
  }
  return pool->take();
}

std::size_t unitBlocks() {
  Units& u = units();
  std::size_t n = u.running ? u.running->blocks() : 0;
  for (const CpppCellArena* arena : u.retired) n += arena->blocks();
  return n;
}

}  // namespace CpppNodeCells
