// A pool of table elements allocated in chunks and freed together with the
// table. A load adds tens of thousands of line and symbol elements; one
// allocation each made malloc and free the largest cost of a load (measured
// with bench/loader_load_bench). Elements are never freed one by one: an
// element taken out of its table stays in the pool until the table goes.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

template <class T, std::size_t kChunk = 1024>
class ElementPool {
 public:
  ElementPool() = default;
  ElementPool(const ElementPool&) = delete;
  ElementPool& operator=(const ElementPool&) = delete;
  ~ElementPool() {
    for (std::size_t i = 0; i < chunks_.size(); ++i) {
      std::size_t count = i + 1 == chunks_.size() ? used_ : kChunk;
      T* elements = reinterpret_cast<T*>(chunks_[i].get());
      for (std::size_t j = 0; j < count; ++j) elements[j].~T();
    }
  }

  // A default-constructed element, or null when memory is short.
  T* New() {
    if (chunks_.empty() || used_ == kChunk) {
      std::unique_ptr<Slot[]> chunk(new (std::nothrow) Slot[kChunk]);
      if (chunk == nullptr) return nullptr;
      try {
        chunks_.push_back(std::move(chunk));
      } catch (const std::bad_alloc&) {
        return nullptr;
      }
      used_ = 0;
    }
    T* element = new (&chunks_.back()[used_]) T();
    ++used_;
    return element;
  }

 private:
  struct Slot {
    alignas(T) unsigned char bytes[sizeof(T)];
  };
  std::vector<std::unique_ptr<Slot[]>> chunks_;
  std::size_t used_ = 0;  // elements made in the last chunk
};
