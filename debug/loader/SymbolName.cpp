// The text pool's chunks and the printed form of a symbol name.
#include "debug/loader/SymbolName.h"

#include <new>
#include <ostream>

std::ostream& operator<<(std::ostream& out, const SymbolName& name) { return out << name.view(); }

bool TextPool::NextChunk() {
  void* chunk = TakePoolChunk();
  if (chunk == nullptr) return false;
  try {
    chunks_.push_back(chunk);
  } catch (const std::bad_alloc&) {
    GiveBackPoolChunk(chunk);
    return false;
  }
  next_ = static_cast<char*>(chunk);
  end_ = next_ + kPoolChunkBytes;
  return true;
}
