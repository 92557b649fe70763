// Sorted blocks of key runs; see SymbolIndex.h.
#include "debug/loader/SymbolIndex.h"

#include <algorithm>
#include <cstdint>

namespace {

template <class Runs>
auto LowerBound(Runs& runs, uint64_t key) {
  return std::lower_bound(runs.begin(), runs.end(), key, [](const SymbolKeyRun& run, uint64_t k) { return run.key < k; });
}

}  // namespace

void TSymbolIndex::Clear() {
  blocks_.clear();
  firstKeys_.clear();
  fingerValid_ = false;
}

std::size_t TSymbolIndex::BlockOf(uint64_t key) const {
  auto after = std::upper_bound(firstKeys_.begin(), firstKeys_.end(), key);
  return after == firstKeys_.begin() ? 0 : static_cast<std::size_t>(after - firstKeys_.begin()) - 1;
}

const SymbolKeyRun* TSymbolIndex::Find(uint64_t key) const {
  const SymbolKeyRun* run = Floor(key);
  return run != nullptr && run->key == key ? run : nullptr;
}

const SymbolKeyRun* TSymbolIndex::Floor(uint64_t key) const {
  if (blocks_.empty() || key < firstKeys_.front()) return nullptr;
  const std::vector<SymbolKeyRun>& block = blocks_[BlockOf(key)];
  auto after = std::upper_bound(block.begin(), block.end(), key,
                                [](uint64_t k, const SymbolKeyRun& run) { return k < run.key; });
  return &*(after - 1);  // the block's first key is not above the key
}

SymbolKeyRun* TSymbolIndex::FloorForInsertion(uint64_t key) {
  if (fingerValid_) {
    // The finger's run or one of the next few, when the run after it is
    // above the key. The block's bounds are taken once: through the vector
    // of vectors at every step the finger cost 65 instructions (callgrind).
    std::vector<SymbolKeyRun>& block = blocks_[fingerBlock_];
    SymbolKeyRun* run = block.data() + fingerRun_;
    SymbolKeyRun* const end = block.data() + block.size();
    const uint64_t afterBlock = fingerBlock_ + 1 < blocks_.size() ? firstKeys_[fingerBlock_ + 1] : UINT64_MAX;
    for (SymbolKeyRun* stop = std::min(end, run + 4); run != stop && run->key <= key; ++run) {
      uint64_t nextKey = run + 1 != end ? run[1].key : afterBlock;
      if (nextKey > key) {
        fingerRun_ = static_cast<std::size_t>(run - block.data());
        return run;
      }
    }
  }
  const SymbolKeyRun* found = Floor(key);
  if (found == nullptr) {
    fingerValid_ = false;
    return nullptr;
  }
  fingerBlock_ = BlockOf(key);
  fingerRun_ = static_cast<std::size_t>(found - blocks_[fingerBlock_].data());
  fingerValid_ = true;
  return const_cast<SymbolKeyRun*>(found);
}

const SymbolKeyRun* TSymbolIndex::Ceiling(uint64_t key) const {
  if (blocks_.empty()) return nullptr;
  std::size_t b = BlockOf(key);
  auto at = LowerBound(blocks_[b], key);
  if (at != blocks_[b].end()) return &*at;
  return b + 1 < blocks_.size() ? &blocks_[b + 1].front() : nullptr;
}

void TSymbolIndex::Add(uint64_t key, TSymbolElement* symbol) {
  if (blocks_.empty()) {
    fingerValid_ = false;
    firstKeys_.reserve(8);
    firstKeys_.push_back(key);
    blocks_.emplace_back();
    blocks_.back().reserve(kBlock + 1);
    blocks_.back().push_back({key, symbol, symbol});
    return;
  }
  // Keys met in rising order go to the end without a search; while the
  // last block has room that is one push (the general path below took 84
  // instructions for it, callgrind). No run moves, so the finger stays.
  std::vector<SymbolKeyRun>& lastBlock = blocks_.back();
  if (lastBlock.back().key < key && lastBlock.size() < kBlock) {
    lastBlock.push_back({key, symbol, symbol});
    return;
  }
  std::size_t b = lastBlock.back().key <= key ? blocks_.size() - 1 : BlockOf(key);
  std::vector<SymbolKeyRun>& block = blocks_[b];
  auto at = &block == &lastBlock && lastBlock.back().key < key ? block.end() : LowerBound(block, key);
  if (at != block.end() && at->key == key) {
    at->last = symbol;
    return;
  }
  if (b == fingerBlock_ && static_cast<std::size_t>(at - block.begin()) <= fingerRun_) fingerValid_ = false;  // runs move
  block.insert(at, {key, symbol, symbol});
  firstKeys_[b] = block.front().key;
  if (block.size() <= kBlock) return;
  // Split a full block in halves.
  fingerValid_ = false;
  std::vector<SymbolKeyRun> upper;
  upper.reserve(kBlock + 1);
  upper.assign(block.begin() + kBlock / 2, block.end());
  uint64_t upperFirst = upper.front().key;
  firstKeys_.insert(firstKeys_.begin() + static_cast<std::ptrdiff_t>(b) + 1, upperFirst);
  try {
    blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(b) + 1, std::move(upper));
  } catch (...) {
    firstKeys_.erase(firstKeys_.begin() + static_cast<std::ptrdiff_t>(b) + 1);
    throw;  // the block stays one entry over its size, which is harmless
  }
  blocks_[b].resize(kBlock / 2);
}
