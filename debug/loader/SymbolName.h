// A symbol's name as the symbol table keeps it: a view of NUL-terminated
// text that lives in the table's text pool and goes with the table, and the
// pool itself. One std::string per symbol cost an OMF load of 5000 symbols
// about 35 instructions a name to build, a heap block for every name past
// the short-string buffer, and a pass over all symbols to destroy them; the
// view makes the symbol element trivially destructible and 16 bytes smaller
// (48). The load of that file went from 150 to 141 us (min of 5, base and
// new builds alternating, pinned to one core).
// A name reads like a const std::string: c_str, size, empty, comparison
// with text, and conversion to std::string or std::string_view.
#pragma once

#include <bit>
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

  const char* c_str() const { return text_; }
  const char* data() const { return text_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::string_view view() const { return {text_, size_}; }
  operator std::string_view() const { return view(); }
  operator std::string() const { return std::string(text_, size_); }

  friend bool operator==(const SymbolName& a, std::string_view b) { return a.view() == b; }
  // Names of two sizes or two folds differ without a look at their text:
  // the copy check of an OMF load compares 1551 pairs of names that share
  // every other field; reading the older name's text (memcmp) took 6.6% of
  // the load's samples (perf), and the load went from 141 to 138 us.
  friend bool operator==(const SymbolName& a, const SymbolName& b) {
    return a.size_ == b.size_ && a.fold_ == b.fold_ && std::memcmp(a.text_, b.text_, a.size_) == 0;
  }
  friend std::string operator+(const SymbolName& a, std::string_view b) { return std::string(a.view()).append(b); }
  friend std::ostream& operator<<(std::ostream& out, const SymbolName& name);

 private:
  friend class TextPool;
  // `text` holds `size` characters and a NUL after them, and outlives the
  // name; `fold` is TextPool's fold of those characters.
  SymbolName(const char* text, uint32_t size, uint32_t fold) : text_(text), size_(size), fold_(fold) {}

  const char* text_ = "";
  uint32_t size_ = 0;
  uint32_t fold_ = 0;  // a hash of the characters, in room the pointer's alignment leaves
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
  // The text is read eight bytes at a time into a register (the last,
  // shorter piece by loads that stay inside the text), looked at there for
  // a NUL and stored whole (the chunk keeps eight bytes of slack past every
  // copy). A memchr over the reader's bytes and a memcpy after it left an
  // OMF load of 5000 symbols at 1.97 M instructions (callgrind); a memcpy
  // and a scan of the copy at 1.86 M but stalled on every name, the word
  // load waiting for the memcpy's narrower stores (half the samples of the
  // batch insertion, perf); this at 1.85 M without the stall.
  bool CopyToNul(const char* text, std::size_t size, SymbolName& name) {
    if (size == 0) {
      name = SymbolName();
      return true;
    }
    if (size + 8 >= static_cast<std::size_t>(end_ - next_) && !NextChunk()) return false;
    char* copy = next_;
    std::size_t length = 0;
    uint64_t fold = 0;
    for (std::size_t at = 0;; at += 8) {
      const std::size_t left = size - at;
      uint64_t word = left >= 8 ? Word(text + at) : Piece(text + at, left);
      std::memcpy(copy + at, &word, sizeof word);
      uint64_t probe = left < 8 ? word | ~uint64_t{0} << (left * 8) : word;  // bytes past the name are not NUL
      const uint64_t zeros = (probe - 0x0101010101010101u) & ~probe & 0x8080808080808080u;
      if (zeros != 0) {
        const unsigned kept = static_cast<unsigned>(__builtin_ctzll(zeros)) / 8;
        length = at + kept;
        if (kept != 0) fold = Fold(fold, word & ~uint64_t{0} >> (64 - 8 * kept));
        break;
      }
      fold = Fold(fold, word);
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
    name = SymbolName(copy, static_cast<uint32_t>(length), static_cast<uint32_t>(fold >> 32));
    return true;
  }

 private:
  static_assert(std::endian::native == std::endian::little, "the NUL scan takes the first byte as the lowest");
  static uint64_t Word(const char* at) {
    uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
  }
  static uint64_t Fold(uint64_t fold, uint64_t word) { return (fold ^ word) * 0x9E3779B97F4A7C15u; }
  // The `n` bytes at `at` (1 to 7) in the low bytes of a word, read by loads
  // that stay inside them; the bytes above are 0.
  static uint64_t Piece(const char* at, std::size_t n) {
    if (n >= 4) {
      uint32_t low, high;
      std::memcpy(&low, at, 4);
      std::memcpy(&high, at + n - 4, 4);
      return low | uint64_t{high} << ((n - 4) * 8);
    }
    const auto byte = [at](std::size_t i) { return uint64_t{static_cast<unsigned char>(at[i])} << (i * 8); };
    return byte(0) | byte(n / 2) | byte(n - 1);
  }

  bool NextChunk();

  std::vector<void*> chunks_;
  char* next_ = nullptr;
  char* end_ = nullptr;
};
