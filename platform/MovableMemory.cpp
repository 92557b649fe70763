// Movable memory blocks: a header with the size, the lock count and the id
// sits in front of the bytes. The live blocks are kept in a table, and a
// handle is looked up there before its header is read, so a stray or freed
// handle is refused without touching memory that is no block (a freed
// block's memory may belong to someone else by then). Ids are handed out
// from a counter that skips 0 and ids still in use, so an id freed long ago
// is not reused while the counter has not wrapped. The tables are guarded
// by one mutex because blocks may be used and freed on any thread.
#include "platform/MovableMemory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>
#include <unordered_set>

namespace platform {
namespace {

struct alignas(std::max_align_t) BlockHeader {
  std::size_t size;
  unsigned locks;
  uint32_t id;  // 0 while the block is not registered
};

struct BlockTable {
  std::mutex mutex;
  std::unordered_set<BlockHeader*> live;                // every block not yet freed
  std::unordered_map<uint32_t, BlockHeader*> blocks;   // the registered ones by id
  uint32_t next = 1;
};

BlockTable& Table() {
  static BlockTable table;
  return table;
}

// The header of a live block, or null; the caller holds the table's mutex.
BlockHeader* Header(BlockTable& table, HGLOBAL block) {
  auto* header = static_cast<BlockHeader*>(block);
  if (header == nullptr || table.live.count(header) == 0) return nullptr;
  return header;
}

}  // namespace

HGLOBAL GlobalAlloc(std::size_t size) {
  if (size > SIZE_MAX - sizeof(BlockHeader)) return nullptr;
  void* raw = std::calloc(1, sizeof(BlockHeader) + size);
  if (raw == nullptr) return nullptr;
  auto* header = new (raw) BlockHeader{size, 0, 0};
  BlockTable& table = Table();
  try {
    std::lock_guard<std::mutex> guard(table.mutex);
    table.live.insert(header);
  } catch (const std::bad_alloc&) {
    std::free(raw);
    return nullptr;
  }
  return header;
}

void* GlobalLock(HGLOBAL block) {
  BlockTable& table = Table();
  std::lock_guard<std::mutex> guard(table.mutex);
  BlockHeader* header = Header(table, block);
  if (header == nullptr) return nullptr;
  ++header->locks;
  return header + 1;
}

bool GlobalUnlock(HGLOBAL block) {
  BlockTable& table = Table();
  std::lock_guard<std::mutex> guard(table.mutex);
  BlockHeader* header = Header(table, block);
  if (header == nullptr || header->locks == 0) return false;
  return --header->locks != 0;
}

HGLOBAL GlobalFree(HGLOBAL block) {
  BlockTable& table = Table();
  {
    std::lock_guard<std::mutex> guard(table.mutex);
    BlockHeader* header = Header(table, block);
    if (header == nullptr) return block;
    if (header->id != 0) table.blocks.erase(header->id);
    table.live.erase(header);
  }
  std::free(block);
  return nullptr;
}

std::size_t GlobalSize(HGLOBAL block) {
  BlockTable& table = Table();
  std::lock_guard<std::mutex> guard(table.mutex);
  BlockHeader* header = Header(table, block);
  return header == nullptr ? 0 : header->size;
}

unsigned GlobalLockCount(HGLOBAL block) {
  BlockTable& table = Table();
  std::lock_guard<std::mutex> guard(table.mutex);
  BlockHeader* header = Header(table, block);
  return header == nullptr ? 0 : header->locks;
}

uint32_t GlobalBlockId(HGLOBAL block) {
  BlockTable& ids = Table();
  std::lock_guard<std::mutex> guard(ids.mutex);
  BlockHeader* header = Header(ids, block);
  if (header == nullptr) return 0;
  if (header->id != 0) return header->id;
  while (ids.next == 0 || ids.blocks.count(ids.next) != 0) ++ids.next;
  header->id = ids.next++;
  ids.blocks.emplace(header->id, header);
  return header->id;
}

HGLOBAL GlobalFromId(uint32_t id) {
  if (id == 0) return nullptr;
  BlockTable& ids = Table();
  std::lock_guard<std::mutex> guard(ids.mutex);
  auto found = ids.blocks.find(id);
  return found == ids.blocks.end() ? nullptr : found->second;
}

}  // namespace platform
