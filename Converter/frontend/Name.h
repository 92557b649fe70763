// CpppName: a one-word handle of a counted, shared string record. Copies
// share the record and count it; the last release frees it. A record made
// from a text starts "fresh" (count -3) and becomes 1 when the first handle
// takes it; a permanent record (count -2) is never counted and never freed.
#pragma once

#include <cstdint>
#include <new>

#include "Converter/frontend/CellPool.h"

struct CpppNameRec {
  static constexpr int32_t kFresh = -3;
  static constexpr int32_t kPermanent = -2;

  int32_t count = kFresh;  // -3 fresh, -2 permanent, >= 1 handles holding it
  char* text = nullptr;    // owned, NUL-terminated, or null

  explicit CpppNameRec(const char* s);
  ~CpppNameRec();
  CPPP_POOLED_ALLOCATION(CpppNameRec)  // an identifier's records outlive every tree
  CpppNameRec(const CpppNameRec&) = delete;
  CpppNameRec& operator=(const CpppNameRec&) = delete;

  void addRef();
  // Drops one count and answers the new count (the caller deletes the record
  // at 0); a permanent record answers -2 unchanged. A count below 1 is an
  // internal fault (CppComp::InternalError).
  int32_t release();
};

class CpppName {
 public:
  CpppName() = default;
  explicit CpppName(const char* s);
  CpppName(const CpppName& other);
  CpppName& operator=(const CpppName& other);
  ~CpppName() { release(); }

  // Holds the given record (nothing when it already holds it).
  CpppName& operator=(CpppNameRec* record);
  // Replaces the record by a new counted copy of the text.
  void assignText(const char* s);

  void addRef();
  void release();

  int compare(const char* s) const;
  const char* text() const;
  bool empty() const { return record_ == nullptr; }
  CpppNameRec* record() const { return record_; }
  // A handle equals a plain pointer exactly when it holds that record.
  bool operator==(const CpppNameRec* record) const { return record_ == record; }
  bool operator!=(const CpppNameRec* record) const { return record_ != record; }

  friend CpppName operator+(const CpppName& a, const CpppName& b);
  CpppName& operator+=(const CpppName& b);

 private:
  CpppNameRec* record_ = nullptr;
};
