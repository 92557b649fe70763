// The ordered index beside a scope's symbol list: for each key (space << 32
// | address) the first and the last symbol of that key in the list. The keys
// sit in sorted blocks of at most kBlock entries, and a vector of the blocks'
// first keys finds a block by binary search; an insertion moves at most one
// block's entries, so any insertion order costs O(log n + kBlock). It took
// the place of a std::map, whose node per key and pointer walks were a fifth
// of an OMF load of 5000 symbols (callgrind).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class TSymbolElement;

struct SymbolKeyRun {
  uint64_t key;
  TSymbolElement* first;  // the first symbol of the key in list order
  TSymbolElement* last;   // the last one
};

class TSymbolIndex {
 public:
  void Clear();
  bool Empty() const { return blocks_.empty(); }
  // The run of exactly this key, of the greatest key not above it, and of the
  // least key not below it; null when there is none.
  const SymbolKeyRun* Find(uint64_t key) const;
  const SymbolKeyRun* Floor(uint64_t key) const;
  // As Floor, for an insertion: it first looks just after the run the last
  // such search found, where the next key of a reader that meets known keys
  // in rising order lies (a full search cost 133 instructions, callgrind).
  SymbolKeyRun* FloorForInsertion(uint64_t key);
  const SymbolKeyRun* Ceiling(uint64_t key) const;
  // The symbol becomes the last of its key, and the first of a new key.
  // Throws std::bad_alloc when memory is short (the index is then unchanged
  // or lacks only this symbol).
  void Add(uint64_t key, TSymbolElement* symbol);

 private:
  static constexpr std::size_t kBlock = 64;
  std::size_t BlockOf(uint64_t key) const;  // the block whose range holds the key; 0 below all

  std::vector<std::vector<SymbolKeyRun>> blocks_;
  std::vector<uint64_t> firstKeys_;  // first key of each block
  // Where FloorForInsertion found its run; forgotten when runs move.
  std::size_t fingerBlock_ = 0;
  std::size_t fingerRun_ = 0;
  bool fingerValid_ = false;
};
