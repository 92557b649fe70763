// CpppRefList: an intrusive, reference-counted, singly linked list whose
// element chains may be shared by several lists. Each element holds one
// count on its successor and a list holds one count on its head, so copying
// a list costs one count; releasing the last holder of an element deletes it
// and, through its destructor, the unshared rest of the chain. deepCopy is the
// only operation that copies elements. Each list keeps its own tail and count,
// so a change made through one list is seen by its sharers but only the list
// that made it has its tail and count updated.
//
// CpppRefListIter walks a chain with explicit states (idle, restart, at head,
// inside, past the end, current taken out) so that its users can remove the
// element they stand on and go on.
#pragma once

#include <cstdint>

class CpppAst;
class CpppRefListIter;

class CpppRefListItem {
 public:
  CpppRefListItem() = default;
  CpppRefListItem(const CpppRefListItem&) = delete;
  CpppRefListItem& operator=(const CpppRefListItem&) = delete;
  virtual ~CpppRefListItem();  // releases the successor

  virtual bool match(const void* key) const = 0;
  // Copies the chain from this element to its end; tail receives the last new
  // element and count the number of elements copied.
  virtual CpppRefListItem* clone(CpppRefListItem*& tail, int32_t& count) const = 0;
  virtual intptr_t apply(void* argument) = 0;

  void addRef() { ++refCount; }
  // Drops one count; deletes the element at 0. Releasing an element whose
  // count is 0 is an internal fault (CppComp::InternalError).
  void release();
  // The same for destructors, which must not throw: an element already at
  // count 0 is left alone.
  void releaseFromDestructor() noexcept;

  int32_t refCount = 0;
  CpppRefListItem* next = nullptr;  // counted

 protected:
  // The common body of clone: copies the successor chain, then links the
  // given copy of this element in front of it.
  CpppRefListItem* cloneChainInto(CpppRefListItem* copy, CpppRefListItem*& tail, int32_t& count) const;
};

class CpppRefListNodeItem : public CpppRefListItem {
 public:
  explicit CpppRefListNodeItem(CpppAst* v) : value(v) {}
  bool match(const void* key) const override { return key == value; }
  CpppRefListItem* clone(CpppRefListItem*& tail, int32_t& count) const override;
  intptr_t apply(void* argument) override;

  CpppAst* value;
};

class CpppRefList {
 public:
  CpppRefList() = default;
  CpppRefList(const CpppRefList& other);
  CpppRefList& operator=(const CpppRefList& other);
  ~CpppRefList();

  void initEmpty() { head = tail = nullptr, count = 0; }
  CpppRefListItem* at(int32_t n) const;
  CpppRefListItem* find(const void* key, CpppRefListItem** previous = nullptr) const;
  void remove(const void* key);
  void removeAt(int32_t n);
  void removeAfter(CpppRefListItem* element);
  CpppRefListItem* insertAfter(CpppRefListItem* element, CpppRefListItem* item);
  CpppRefListItem* append(CpppAst* value);
  void appendAll(const CpppRefList& other);  // appends the values of other
  // Moves the elements of other to the end of this list and leaves other
  // empty. When other alone holds its chain and this list's tail ends the
  // chain it is on, the chain is linked on whole in O(1); otherwise its
  // values are copied.
  void spliceAll(CpppRefList& other);
  intptr_t applyAt(int32_t n, void* argument);
  void deepCopy(const CpppRefList& other);
  void clear();
  // Makes this list `prefix` again, where `prefix` is an earlier copy of it
  // that has since only been appended to: the elements appended after
  // prefix's tail are unlinked from the shared chain (and deleted when no
  // other list holds them). Costs the number of elements unlinked, so a
  // block that saves its list at entry and restores it at its end costs
  // O(1) amortised however deep the blocks nest.
  void restorePrefix(const CpppRefList& prefix);

  // An iterator standing on the second element (past the end when there is
  // none).
  CpppRefListIter iterateFromSecond();

  // The value of the head element (null when empty) and its removal.
  CpppAst* headValue() const;
  void removeHead() { removeAfter(nullptr); }

  CpppRefListItem* head = nullptr;  // counted
  CpppRefListItem* tail = nullptr;  // not counted
  int32_t count = 0;
};

class CpppRefListIter {
 public:
  enum State : int32_t { kIdle = 0, kRestart = 1, kAtHead = 2, kInside = 3, kPastEnd = 4, kTakenOut = 5 };

  explicit CpppRefListIter(CpppRefListItem** listCell = nullptr) : cell(listCell) {}
  CpppRefListIter(const CpppRefListIter&) = default;
  CpppRefListIter& operator=(const CpppRefListIter&) = default;
  ~CpppRefListIter();  // releases the chain of the owned copy

  void start(CpppRefListItem** listCell);
  void start(CpppRefList& list) { start(&list.head); }
  void startCopy(const CpppRefList& list);
  void reset();
  void next();
  bool valid();
  // The node of the element the iterator stands on; asking while not valid is
  // an internal fault (CppComp::InternalError).
  CpppAst* current() const;
  void currentInto(CpppAst*& out) const { out = current(); }

  CpppRefListItem* currentItem = nullptr;
  CpppRefListItem* previous = nullptr;
  CpppRefListItem** cell = nullptr;
  CpppRefList ownedCopy;
  int32_t state = kIdle;
  bool ownsCopy = false;
};
