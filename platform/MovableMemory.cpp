// Movable memory blocks: a header with a magic word, the size and the lock
// count sits in front of the bytes. The magic word lets a stray or freed
// handle be refused instead of corrupting the heap. Ids are handed out from
// a counter that skips 0 and ids still in use, so an id freed long ago is not
// reused while the counter has not wrapped; the table is guarded by a mutex
// because blocks may be freed on any thread.
#include "platform/MovableMemory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>

namespace platform {
namespace {

constexpr uint64_t kLiveMagic = 0x4E4F5256424C4B31ull;  // "NORVBLK1"
constexpr uint64_t kDeadMagic = 0x4E4F525646524545ull;  // "NORVFREE"

struct alignas(std::max_align_t) BlockHeader {
  uint64_t magic;
  std::size_t size;
  unsigned locks;
  uint32_t id;  // 0 while the block is not registered
};

struct IdTable {
  std::mutex mutex;
  std::unordered_map<uint32_t, BlockHeader*> blocks;
  uint32_t next = 1;
};

IdTable& Ids() {
  static IdTable table;
  return table;
}

BlockHeader* Header(HGLOBAL block) {
  auto* header = static_cast<BlockHeader*>(block);
  if (header == nullptr || header->magic != kLiveMagic) return nullptr;
  return header;
}

}  // namespace

HGLOBAL GlobalAlloc(std::size_t size) {
  if (size > SIZE_MAX - sizeof(BlockHeader)) return nullptr;
  void* raw = std::calloc(1, sizeof(BlockHeader) + size);
  if (raw == nullptr) return nullptr;
  auto* header = new (raw) BlockHeader{kLiveMagic, size, 0, 0};
  return header;
}

void* GlobalLock(HGLOBAL block) {
  BlockHeader* header = Header(block);
  if (header == nullptr) return nullptr;
  ++header->locks;
  return header + 1;
}

bool GlobalUnlock(HGLOBAL block) {
  BlockHeader* header = Header(block);
  if (header == nullptr || header->locks == 0) return false;
  return --header->locks != 0;
}

HGLOBAL GlobalFree(HGLOBAL block) {
  BlockHeader* header = Header(block);
  if (header == nullptr) return block;
  if (header->id != 0) {
    IdTable& ids = Ids();
    std::lock_guard<std::mutex> guard(ids.mutex);
    ids.blocks.erase(header->id);
  }
  header->magic = kDeadMagic;
  std::free(header);
  return nullptr;
}

std::size_t GlobalSize(HGLOBAL block) {
  BlockHeader* header = Header(block);
  return header == nullptr ? 0 : header->size;
}

unsigned GlobalLockCount(HGLOBAL block) {
  BlockHeader* header = Header(block);
  return header == nullptr ? 0 : header->locks;
}

uint32_t GlobalBlockId(HGLOBAL block) {
  BlockHeader* header = Header(block);
  if (header == nullptr) return 0;
  IdTable& ids = Ids();
  std::lock_guard<std::mutex> guard(ids.mutex);
  if (header->id != 0) return header->id;
  while (ids.next == 0 || ids.blocks.count(ids.next) != 0) ++ids.next;
  header->id = ids.next++;
  ids.blocks.emplace(header->id, header);
  return header->id;
}

HGLOBAL GlobalFromId(uint32_t id) {
  if (id == 0) return nullptr;
  IdTable& ids = Ids();
  std::lock_guard<std::mutex> guard(ids.mutex);
  auto found = ids.blocks.find(id);
  return found == ids.blocks.end() ? nullptr : found->second;
}

}  // namespace platform
