// The process-wide cache of pool chunks (see ElementPool.h). Besides the
// registrations of TargetAccess.cpp it is the library's only process-wide
// value; a mutex guards it, so tables may live on several threads.
#include "debug/loader/ElementPool.h"

#include <cstdlib>
#include <mutex>

namespace {

struct ChunkCache {
  std::mutex lock;
  std::vector<void*> chunks;
};

ChunkCache& Cache() {
  static ChunkCache* cache = new ChunkCache;  // never destroyed: tables may go after static destruction
  return *cache;
}

}  // namespace

void* TakePoolChunk() {
  ChunkCache& cache = Cache();
  {
    std::lock_guard<std::mutex> hold(cache.lock);
    if (!cache.chunks.empty()) {
      void* chunk = cache.chunks.back();
      cache.chunks.pop_back();
      return chunk;
    }
  }
  return std::malloc(kPoolChunkBytes);
}

void GiveBackPoolChunk(void* chunk) {
  if (chunk == nullptr) return;
  ChunkCache& cache = Cache();
  {
    std::lock_guard<std::mutex> hold(cache.lock);
    if (cache.chunks.size() < kMaxCachedChunks) {
      try {
        cache.chunks.push_back(chunk);
        return;
      } catch (const std::bad_alloc&) {
        // no room to remember it: freed below
      }
    }
  }
  std::free(chunk);
}

void ReleaseCachedPoolChunks() {
  ChunkCache& cache = Cache();
  std::vector<void*> chunks;
  {
    std::lock_guard<std::mutex> hold(cache.lock);
    chunks.swap(cache.chunks);
  }
  for (void* chunk : chunks) std::free(chunk);
}

std::size_t CachedPoolChunkCount() {
  ChunkCache& cache = Cache();
  std::lock_guard<std::mutex> hold(cache.lock);
  return cache.chunks.size();
}
