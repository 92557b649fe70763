// The text pool's chunks and the printed form of a symbol name.
#include "debug/loader/SymbolName.h"

#include <ostream>

std::ostream& operator<<(std::ostream& out, const SymbolName& name) { return out << name.view(); }

bool TextPool::NextChunk() {
  void* chunk = TakePoolChunkInto(chunks_);
  if (chunk == nullptr) return false;
  next_ = static_cast<char*>(chunk);
  end_ = next_ + kPoolChunkBytes;
  return true;
}
