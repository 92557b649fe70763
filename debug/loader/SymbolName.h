// A symbol's name as the symbol table keeps it: a view of NUL-terminated
// text that lives in the table's text pool and goes with the table, and the
// pool itself. One std::string per symbol cost an OMF load of 5000 symbols
// about 35 instructions a name to build, a heap block for every name past
// the short-string buffer, and a pass over all symbols to destroy them; the
// view makes the symbol element trivially destructible and 16 bytes smaller.
// A name reads like a const std::string: c_str, size, empty, comparison
// with text, and conversion to std::string or std::string_view.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "debug/loader/ElementPool.h"

class SymbolName {
 public:
  SymbolName() = default;  // the empty name
  // `text` holds `size` characters and a NUL after them, and outlives the name.
  SymbolName(const char* text, uint32_t size) : text_(text), size_(size) {}

  const char* c_str() const { return text_; }
  const char* data() const { return text_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::string_view view() const { return {text_, size_}; }
  operator std::string_view() const { return view(); }
  operator std::string() const { return std::string(text_, size_); }

  friend bool operator==(const SymbolName& a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const SymbolName& a, const SymbolName& b) { return a.view() == b.view(); }
  friend std::string operator+(const SymbolName& a, std::string_view b) { return std::string(a.view()).append(b); }
  friend std::ostream& operator<<(std::ostream& out, const SymbolName& name);

 private:
  const char* text_ = "";
  uint32_t size_ = 0;
};

// Text copied side by side into chunks of the pool cache, freed together
// with the pool. Each copy is one text of less than a chunk.
class TextPool {
 public:
  TextPool() = default;
  TextPool(const TextPool&) = delete;
  TextPool& operator=(const TextPool&) = delete;
  ~TextPool() {
    for (void* chunk : chunks_) GiveBackPoolChunk(chunk);
  }

  // The name of at most `size` characters (below kPoolChunkBytes - 8) that
  // ends at the first NUL among them, copied with a NUL after it; the empty
  // name without a copy; false when memory is short.
  //
  // The whole `size` is copied first and the NUL looked for in the copy,
  // eight bytes at a time (the chunk keeps eight bytes of slack past every
  // copy, so the last word read stays inside it): a memchr over the
  // reader's bytes and a memcpy after it left an OMF load of 5000 symbols
  // at 1.97 M instructions, this at 1.86 M (callgrind).
  bool CopyToNul(const char* text, std::size_t size, SymbolName& name) {
    if (size == 0) {
      name = SymbolName();
      return true;
    }
    if (size + 8 >= static_cast<std::size_t>(end_ - next_) && !NextChunk()) return false;
    char* copy = next_;
    std::memcpy(copy, text, size);
    std::size_t length = 0;
    for (;; length += 8) {
      uint64_t word;
      std::memcpy(&word, copy + length, sizeof word);
      std::size_t left = size - length;
      if (left < 8) word |= ~uint64_t{0} << (left * 8);  // bytes past the name count as not NUL
      uint64_t zeros = (word - 0x0101010101010101u) & ~word & 0x8080808080808080u;
      if (zeros != 0) {
        length += static_cast<std::size_t>(__builtin_ctzll(zeros)) / 8;
        break;
      }
      if (left <= 8) {
        length = size;
        break;
      }
    }
    if (length == 0) {
      name = SymbolName();
      return true;
    }
    copy[length] = '\0';
    next_ += length + 1;
    name = SymbolName(copy, static_cast<uint32_t>(length));
    return true;
  }

 private:
  bool NextChunk();

  std::vector<void*> chunks_;
  char* next_ = nullptr;
  char* end_ = nullptr;
};
