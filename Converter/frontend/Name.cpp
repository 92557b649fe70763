// Counted string records behind CpppName; see Name.h.
#include "Converter/frontend/Name.h"

#include <cstring>
#include <new>

#include "Converter/frontend/Fault.h"

namespace {

// Texts of up to 31 characters (nearly every identifier) come from a pool,
// beside their records; longer ones from the heap.
constexpr std::size_t kPooledText = 32;

// The size counts the terminator: a text of 31 characters needs 32 bytes and still fits a pool
// cell, one of 32 characters goes to the heap.
char* newText(std::size_t bytes) {
  if (bytes <= kPooledText) return static_cast<char*>(CpppCellPool<kPooledText>::instance().take());
  return new (std::nothrow) char[bytes];
}

void deleteText(char* text) {
  if (!text) return;
  // Where the block came from is worked out again from the text's length, so a record's text must
  // keep its length for life. A heap text cut to 31 characters or fewer in place would be handed
  // to the pool.
  if (std::strlen(text) + 1 <= kPooledText)
    CpppCellPool<kPooledText>::instance().give(text);
  else
    delete[] text;
}

}  // namespace

CpppNameRec::CpppNameRec(const char* s) {
  if (s) {
    std::size_t n = std::strlen(s);
    text = newText(n + 1);
    if (text) std::memcpy(text, s, n + 1);
  }
}

CpppNameRec::~CpppNameRec() { deleteText(text); }

void CpppNameRec::addRef() {
  // A fresh count is set to 1 and not incremented: one step up from -3 is -2, which would make the
  // record permanent.
  if (count == kFresh)
    count = 1;
  else if (count != kPermanent)
    ++count;
}

int32_t CpppNameRec::release() {
  if (count == kPermanent) return kPermanent;
  if (count < 1) throw CppComp::InternalError("INTERR: name record released below one count");
  return --count;
}

CpppName::CpppName(const char* s) {
  // A null text still gets a record, so such a name is not empty() although text() answers "".
  record_ = new (std::nothrow) CpppNameRec(s);
  addRef();
}

CpppName::CpppName(const CpppName& other) : record_(other.record_) { addRef(); }

CpppName& CpppName::operator=(const CpppName& other) { return *this = other.record_; }

CpppName& CpppName::operator=(CpppNameRec* record) {
  if (record == record_) return *this;
  if (record) record->addRef();  // count first: the old record may be its only holder
  release();
  record_ = record;
  return *this;
}

// The temporary takes its record to 1, the assignment to 2, and the temporary's end back to 1,
// leaving this handle as the sole holder.
void CpppName::assignText(const char* s) { *this = CpppName(s); }

void CpppName::addRef() {
  if (record_) record_->addRef();
}

void CpppName::release() {
  // The handle lets go before the count drops, so a second release, such as the destructor's after
  // an explicit one, finds nothing to do.
  CpppNameRec* record = record_;
  record_ = nullptr;
  if (!record || record->count <= 0) return;  // fresh and permanent records stay
  if (record->release() == 0) delete record;
}

int CpppName::compare(const char* s) const {
  const unsigned char* a = reinterpret_cast<const unsigned char*>(text());
  const unsigned char* b = reinterpret_cast<const unsigned char*>(s ? s : "");
  int r = std::strcmp(reinterpret_cast<const char*>(a), reinterpret_cast<const char*>(b));
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

const char* CpppName::text() const { return record_ && record_->text ? record_->text : ""; }

CpppName operator+(const CpppName& a, const CpppName& b) {
  bool aText = a.record_ && a.record_->text;
  bool bText = b.record_ && b.record_->text;
  if (aText && bText) {
    std::size_t na = std::strlen(a.record_->text), nb = std::strlen(b.record_->text);
    char* joined = new char[na + nb + 1];
    std::memcpy(joined, a.record_->text, na);
    std::memcpy(joined + na, b.record_->text, nb + 1);
    CpppName result(joined);
    delete[] joined;
    return result;
  }
  // With at most one text there is nothing to join, so the result shares the record of that
  // operand (of b when neither has a text).
  return aText ? a : b;
}

CpppName& CpppName::operator+=(const CpppName& b) {
  // The sum is built in a handle of its own before this one changes, so a name can be added to
  // itself, and other holders of the old record keep their text.
  CpppName joined = *this + b;
  return *this = joined;
}
