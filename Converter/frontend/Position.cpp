// Shared position records; see Position.h.
#include "Converter/frontend/Position.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <ostream>
#include <vector>

namespace {

CpppPositionRec* lastMade = nullptr;  // the library-wide position cache

bool sameText(const char* a, const char* b) {
  if (!a || !b) return a == b;
  return std::strcmp(a, b) == 0;
}

// Fixed-size cells for position records, carved from blocks and kept on a
// free list; when the last live record goes (the clean-up at unload) the
// blocks are freed.
class RecordPool {
 public:
  void* take() {
    if (!free_) {
      auto* block = static_cast<Cell*>(std::malloc(sizeof(Cell) * kCellsPerBlock));
      if (!block) return nullptr;
      blocks_.push_back(block);
      for (std::size_t i = kCellsPerBlock; i-- > 0;) {
        block[i].next = free_;
        free_ = &block[i];
      }
    }
    Cell* cell = free_;
    free_ = cell->next;
    ++live_;
    return cell;
  }
  void give(void* p) {
    auto* cell = static_cast<Cell*>(p);
    cell->next = free_;
    free_ = cell;
    if (--live_ == 0) {
      for (Cell* block : blocks_) std::free(block);
      blocks_.clear();
      free_ = nullptr;
    }
  }

 private:
  union Cell {
    Cell* next;
    alignas(CpppPositionRec) unsigned char bytes[sizeof(CpppPositionRec)];
  };
  static constexpr std::size_t kCellsPerBlock = 2048;
  Cell* free_ = nullptr;
  std::vector<Cell*> blocks_;
  std::size_t live_ = 0;
};

RecordPool& recordPool() {
  static RecordPool* pool = new RecordPool;  // outlives every record, even at exit
  return *pool;
}

}  // namespace

void* CpppPositionRec::operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (size != sizeof(CpppPositionRec)) return ::operator new(size, std::nothrow);
  return recordPool().take();
}

void* CpppPositionRec::operator new(std::size_t size) {
  void* p = operator new(size, std::nothrow);
  if (!p) throw std::bad_alloc();
  return p;
}

void CpppPositionRec::operator delete(void* p, std::size_t size) noexcept {
  if (!p) return;
  if (size != sizeof(CpppPositionRec)) {
    ::operator delete(p);
    return;
  }
  recordPool().give(p);
}

void CpppPosition::set(const char* file, int32_t line) {
  if (!file) {
    rec_ = nullptr;
    return;
  }
  if (lastMade && CpppRegistry::isLive(lastMade) && lastMade->line == line &&
      sameText(lastMade->file, file)) {
    rec_ = lastMade;
    return;
  }
  int32_t stored = line == 0 ? 1 : (line == -1 ? 0 : line);
  rec_ = new (std::nothrow) CpppPositionRec(file, stored);
  if (rec_) lastMade = rec_;
}

void CpppPosition::print(std::ostream& out) const {
  if (!rec_) return;
  out << (rec_->file ? rec_->file : "") << ':';
  if (rec_->line > 0) out << rec_->line << ':';
}

bool CpppPosition::isBefore(const CpppPosition& other) const {
  if (!rec_) return true;
  if (!other.rec_ || rec_ == other.rec_) return false;
  return sameText(rec_->file, other.rec_->file) && rec_->line < other.rec_->line;
}

bool CpppPosition::isAfter(const CpppPosition& a, const CpppPosition& b) {
  if (!a.rec_) return true;
  if (!b.rec_ || a.rec_ == b.rec_) return false;
  return sameText(a.rec_->file, b.rec_->file) && b.rec_->line < a.rec_->line;
}

void CpppPosition::nextLine() {
  if (rec_) set(rec_->file, rec_->line + 1);
}

bool CpppPosition::operator==(const CpppPosition& other) const {
  if (rec_ == other.rec_) return true;
  if (!rec_ || !other.rec_) return false;
  return rec_->line == other.rec_->line && sameText(rec_->file, other.rec_->file);
}

CpppPosition CpppPosition::mostRecent() {
  CpppPosition p;
  if (lastMade && CpppRegistry::isLive(lastMade)) p.rec_ = lastMade;
  return p;
}

void CpppPosition::resetCache() { lastMade = nullptr; }
