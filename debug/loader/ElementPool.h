// A pool of table elements allocated in chunks and freed together with the
// table. A load adds tens of thousands of line and symbol elements; one
// allocation each made malloc and free the largest cost of a load (measured
// with bench/loader_load_bench). Elements are never freed one by one: an
// element taken out of its table stays in the pool until the table goes.
//
// Every pool takes chunks of the same size from one process-wide cache, and
// a table that goes gives its chunks back to it. The next program's tables
// so write into memory that is already mapped: in a loop that loads one OMF
// file of 20000 lines again and again, malloc gave the chunks back to the
// system at every unload, and the next load took 26 page faults and 2.1 ms
// instead of none and 0.7 ms. The cache keeps at most kMaxCachedChunks
// chunks; ReleaseCachedPoolChunks frees them all.
#pragma once

#include <algorithm>
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

constexpr std::size_t kPoolChunkBytes = 64 * 1024;
constexpr std::size_t kMaxCachedChunks = 256;  // 16 MB

// A chunk of kPoolChunkBytes (from the cache when it holds one), or null.
void* TakePoolChunk();
// Keeps the chunk for the next table, or frees it when the cache is full.
void GiveBackPoolChunk(void* chunk);
// Frees every cached chunk (tests, and a host that wants the memory back).
void ReleaseCachedPoolChunks();
std::size_t CachedPoolChunkCount();

// A chunk taken for a pool and kept in its list `chunks`, or null when
// memory is short (the list unchanged).
inline void* TakePoolChunkInto(std::vector<void*>& chunks) {
  void* chunk = TakePoolChunk();
  if (chunk == nullptr) return nullptr;
  try {
    chunks.push_back(chunk);
  } catch (const std::bad_alloc&) {
    GiveBackPoolChunk(chunk);
    return nullptr;
  }
  return chunk;
}

template <class T>
class ElementPool {
  static_assert(alignof(T) <= alignof(std::max_align_t), "chunks have the alignment of malloc");
  static constexpr std::size_t kChunk = kPoolChunkBytes / sizeof(T);  // elements a chunk holds

 public:
  ElementPool() = default;
  ElementPool(const ElementPool&) = delete;
  ElementPool& operator=(const ElementPool&) = delete;
  ~ElementPool() {
    for (std::size_t i = 0; i < chunks_.size(); ++i) {
      if constexpr (!std::is_trivially_destructible_v<T>) {
        T* elements = static_cast<T*>(chunks_[i]);
        T* end = i + 1 == chunks_.size() ? next_ : elements + kChunk;
        for (T* element = elements; element != end; ++element) element->~T();
      }
      GiveBackPoolChunk(chunks_[i]);
    }
  }

  // A new element made from the arguments (default-constructed without),
  // or null when memory is short.
  template <class... Args>
  T* New(Args&&... args) {
    if (next_ == end_ && !NextChunk()) return nullptr;
    return new (next_++) T{std::forward<Args>(args)...};
  }

  // Room for up to `wanted` consecutive elements, all in one chunk: `got`
  // of them (0 when memory is short). The caller constructs the first `used`
  // of them, in order, with placement new and hands the rest back with
  // GiveBackRun(used) before it uses the pool again (the pool destroys
  // exactly the elements it handed out). A reader's run of lines or
  // symbols so goes into the table with the pool's ends in registers.
  T* AllocateRun(std::size_t wanted, std::size_t& got) {
    got = 0;
    if (wanted == 0 || (next_ == end_ && !NextChunk())) return nullptr;
    T* run = next_;
    got = std::min<std::size_t>(wanted, static_cast<std::size_t>(end_ - next_));
    next_ += got;
    runStart_ = run;
    return run;
  }
  void GiveBackRun(std::size_t used) { next_ = runStart_ + used; }

 private:
  bool NextChunk() {
    void* chunk = TakePoolChunkInto(chunks_);
    if (chunk == nullptr) return false;
    next_ = static_cast<T*>(chunk);
    end_ = next_ + kChunk;
    return true;
  }

  std::vector<void*> chunks_;
  T* next_ = nullptr;  // the next free element of the last chunk
  T* end_ = nullptr;   // the end of the last chunk
  T* runStart_ = nullptr;  // the run AllocateRun handed out last
};
