// Movable memory blocks: what the chip database, the register database and
// the line fix-up library hand to their callers. A block is allocated zeroed,
// locked to get at its bytes, unlocked, and freed by whoever received it,
// possibly in another library. The handle is the address of a small header
// in front of the bytes, so a block may cross library boundaries freely; a
// process-wide table of the live blocks lets a freed or stray handle be
// refused without reading it.
//
// Where a handle has to live in a 32-bit field of a record (the line fix-up
// library's module record), the block is registered and the field holds its
// id, kept in the same table.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

using HGLOBAL = void*;

// A new zero-filled block of `size` bytes, or null when memory is short.
HGLOBAL GlobalAlloc(std::size_t size);
// The block's bytes and one more lock, or null for a handle that is no block.
void* GlobalLock(HGLOBAL block);
// One lock less; true while the block stays locked.
bool GlobalUnlock(HGLOBAL block);
// Frees the block; null on success, the handle itself when it is no block.
HGLOBAL GlobalFree(HGLOBAL block);
// Size of the block in bytes, 0 for a handle that is no block.
std::size_t GlobalSize(HGLOBAL block);
// Number of locks now held on the block.
unsigned GlobalLockCount(HGLOBAL block);

// The block's 32-bit id, registering the block on first use; 0 (never an id)
// for a handle that is no block. Freeing the block forgets its id.
uint32_t GlobalBlockId(HGLOBAL block);
// The block registered under `id`, or null when no live block has that id.
HGLOBAL GlobalFromId(uint32_t id);

}  // namespace platform
