// Shared position records; see Position.h.
#include "Converter/frontend/Position.h"

#include <cstring>
#include <new>
#include <ostream>

namespace {

CpppPositionRec* lastMade = nullptr;  // the library-wide position cache

bool sameText(const char* a, const char* b) {
  if (!a || !b) return a == b;
  return std::strcmp(a, b) == 0;
}

}  // namespace

void CpppPosition::set(const char* file, int64_t line) {
  if (!file) {
    rec_ = nullptr;
    return;
  }
  if (lastMade && CpppRegistry::isLive(lastMade) && lastMade->line == line &&
      sameText(lastMade->file, file)) {
    rec_ = lastMade;
    return;
  }
  int64_t stored = line == 0 ? 1 : (line == -1 ? 0 : line);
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
