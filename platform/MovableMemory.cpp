// Movable memory blocks: a header with a magic word, the size and the lock
// count sits in front of the bytes. The magic word lets a stray or freed
// handle be refused instead of corrupting the heap.
#include "platform/MovableMemory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace platform {
namespace {

constexpr uint64_t kLiveMagic = 0x4E4F5256424C4B31ull;  // "NORVBLK1"
constexpr uint64_t kDeadMagic = 0x4E4F525646524545ull;  // "NORVFREE"

struct alignas(std::max_align_t) BlockHeader {
  uint64_t magic;
  std::size_t size;
  unsigned locks;
};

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
  auto* header = new (raw) BlockHeader{kLiveMagic, size, 0};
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

}  // namespace platform
