// CpppScratch<T, Use>: the work list of one walk, borrowed from a spare
// list kept per thread and per use, so a walk that runs for every body,
// type or ranking allocates no list of its own and keeps the room the
// earlier walks grew. A walk that starts while another of the same use
// holds the spare (a ranking inside a ranking) takes a list of its own.
// The list is handed back empty; one grown past kKeptCapacity elements is
// freed instead of kept, so a very large input leaves no large list behind.
//
// Why: the writer's walks over each body and each written type and the
// conversion ranking's frame stack each made and freed a vector a call
// (callgrind, 10k lines of overloads: about 70 000 allocations, each with
// the copies of its growth).
#pragma once

#include <cstddef>
#include <vector>

template <class T, class Use>
class CpppScratch {
 public:
  CpppScratch() : list_(claim()) {}
  CpppScratch(const CpppScratch&) = delete;
  CpppScratch& operator=(const CpppScratch&) = delete;
  ~CpppScratch() {
    if (list_ == &own_) return;
    list_->clear();
    if (list_->capacity() > kKeptCapacity) std::vector<T>().swap(*list_);
    spare().inUse = false;
  }

  std::vector<T>& operator*() { return *list_; }
  std::vector<T>* operator->() { return list_; }

 private:
  static constexpr std::size_t kKeptCapacity = std::size_t{1} << 16;
  struct Spare {
    std::vector<T> list;
    bool inUse = false;
  };
  static Spare& spare() {
    static thread_local Spare kept;
    return kept;
  }
  std::vector<T>* claim() {
    Spare& kept = spare();
    if (kept.inUse) return &own_;
    kept.inUse = true;
    kept.list.clear();
    return &kept.list;
  }

  std::vector<T> own_;
  std::vector<T>* list_;
};
