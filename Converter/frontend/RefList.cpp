// Shared, counted element chains; see RefList.h.
#include "Converter/frontend/RefList.h"

#include <new>

#include "Converter/frontend/Fault.h"

// The unshared rest of the chain goes in a loop, not by each element's
// destructor releasing the next one: a chain of a million elements would
// otherwise nest a million destructor calls.
CpppRefListItem::~CpppRefListItem() {
  CpppRefListItem* successor = next;
  next = nullptr;
  while (successor && successor->refCount > 0 && --successor->refCount == 0) {
    CpppRefListItem* after = successor->next;
    successor->next = nullptr;
    delete successor;
    successor = after;
  }
}

void CpppRefListItem::releaseFromDestructor() noexcept {
  if (refCount > 0 && --refCount == 0) delete this;
}

void CpppRefListItem::release() {
  if (refCount == 0) throw CppComp::InternalError("INTERR: list element released at count 0");
  if (--refCount == 0) delete this;
}

namespace {

// True while cloneChainInto copies a chain: the clone calls it makes for the
// successors then copy one element each, and the outer call links them.
bool cloningChain = false;

}  // namespace

CpppRefListItem* CpppRefListItem::cloneChainInto(CpppRefListItem* copy, CpppRefListItem*& tailOut,
                                                 int32_t& countOut) const {
  tailOut = copy;
  countOut = 1;
  if (cloningChain) return copy;
  cloningChain = true;
  struct EndCloning {
    ~EndCloning() { cloningChain = false; }
  } endCloning;
  for (const CpppRefListItem* e = next; e; e = e->next) {
    CpppRefListItem* ignoredTail = nullptr;
    int32_t ignoredCount = 0;
    CpppRefListItem* successor = e->clone(ignoredTail, ignoredCount);
    tailOut->next = successor;
    successor->addRef();
    tailOut = successor;
    ++countOut;
  }
  return copy;
}

CpppRefListItem* CpppRefListNodeItem::clone(CpppRefListItem*& tailOut, int32_t& countOut) const {
  return cloneChainInto(new CpppRefListNodeItem(value), tailOut, countOut);
}

intptr_t CpppRefListNodeItem::apply(void* argument) {
  value = static_cast<CpppAst*>(argument);
  return 1;
}

CpppRefList::CpppRefList(const CpppRefList& other)
    : head(other.head), tail(other.tail), count(other.count) {
  if (head) head->addRef();
}

CpppRefList& CpppRefList::operator=(const CpppRefList& other) {
  CpppRefListItem* old = head;
  head = other.head;
  tail = other.tail;
  count = other.count;
  if (head) head->addRef();
  if (old) old->release();
  return *this;
}

CpppRefList::~CpppRefList() {
  if (head) head->releaseFromDestructor();
}

CpppRefListItem* CpppRefList::at(int32_t n) const {
  if (n < 0) return nullptr;
  CpppRefListItem* e = head;
  while (e && n-- > 0) e = e->next;
  return e;
}

CpppRefListItem* CpppRefList::find(const void* key, CpppRefListItem** previous) const {
  CpppRefListItem* before = nullptr;
  for (CpppRefListItem* e = head; e; before = e, e = e->next) {
    if (e->match(key)) {
      if (previous) *previous = before;
      return e;
    }
  }
  if (previous) *previous = before;
  return nullptr;
}

void CpppRefList::remove(const void* key) {
  CpppRefListItem* before = nullptr;
  if (find(key, &before)) removeAfter(before);
}

void CpppRefList::removeAt(int32_t n) {
  if (n == 0) {
    removeAfter(nullptr);
    return;
  }
  CpppRefListItem* before = at(n - 1);
  if (before && before->next) removeAfter(before);
}

void CpppRefList::removeAfter(CpppRefListItem* element) {
  CpppRefListItem** cellp = element ? &element->next : &head;
  CpppRefListItem* victim = *cellp;
  if (!victim) return;
  *cellp = victim->next;
  if (victim == tail) tail = element;
  --count;
  if (victim->next) victim->next->addRef();  // the cell now holds it too
  victim->release();
}

CpppRefListItem* CpppRefList::insertAfter(CpppRefListItem* element, CpppRefListItem* item) {
  if (!item) return nullptr;
  CpppRefListItem** cellp = element ? &element->next : &head;
  item->next = *cellp;  // the successor's one count moves from the cell to item
  *cellp = item;
  if (!item->next) tail = item;
  item->addRef();
  ++count;
  return item;
}

CpppRefListItem* CpppRefList::append(CpppAst* value) {
  auto* item = new (std::nothrow) CpppRefListNodeItem(value);
  return insertAfter(tail, item);
}

void CpppRefList::appendAll(const CpppRefList& other) {
  // Collect first: appending to a list that shares other's chain moves its end.
  int32_t n = other.count;
  CpppRefListItem* e = other.head;
  CpppRefList values;
  for (int32_t i = 0; i < n && e; ++i, e = e->next)
    values.append(static_cast<CpppRefListNodeItem*>(e)->value);
  for (CpppRefListItem* v = values.head; v; v = v->next)
    append(static_cast<CpppRefListNodeItem*>(v)->value);
}

void CpppRefList::spliceAll(CpppRefList& other) {
  if (!other.head || &other == this) return;  // a list moved onto itself stays
  bool whole = other.head->refCount == 1 && other.tail && !other.tail->next &&
               (!tail || !tail->next) && (tail || !head);
  if (!whole) {
    appendAll(other);
    other.clear();
    return;
  }
  // other's count on its head passes to the cell that now links it.
  if (tail) tail->next = other.head;
  else head = other.head;
  tail = other.tail;
  count += other.count;
  other.head = other.tail = nullptr;
  other.count = 0;
}

intptr_t CpppRefList::applyAt(int32_t n, void* argument) {
  CpppRefListItem* e = at(n);
  return e ? e->apply(argument) : 0;
}

void CpppRefList::deepCopy(const CpppRefList& other) {
  CpppRefListItem* source = other.head;
  if (source) source->addRef();  // other may share this list's chain
  clear();
  if (source) {
    head = source->clone(tail, count);
    head->addRef();
    source->release();
  }
}

void CpppRefList::restorePrefix(const CpppRefList& prefix) {
  *this = prefix;
  if (!tail || !tail->next) return;
  CpppRefListItem* appended = tail->next;
  tail->next = nullptr;  // the tail's count on it passes to this release
  appended->release();
}

void CpppRefList::clear() {
  CpppRefListItem* old = head;
  head = tail = nullptr;
  count = 0;
  if (old) old->release();
}

CpppRefListIter CpppRefList::iterateFromSecond() {
  CpppRefListIter it;
  it.start(*this);
  it.next();
  return it;
}

CpppAst* CpppRefList::headValue() const {
  return head ? static_cast<CpppRefListNodeItem*>(head)->value : nullptr;
}

// The iterator counts no element itself; its owned copy's destructor
// releases the chain it kept alive.
CpppRefListIter::~CpppRefListIter() = default;

void CpppRefListIter::start(CpppRefListItem** listCell) {
  ownedCopy.clear();
  ownsCopy = false;
  cell = listCell;
  reset();
}

void CpppRefListIter::startCopy(const CpppRefList& list) {
  ownedCopy = list;
  ownsCopy = true;
  cell = &ownedCopy.head;
  reset();
}

void CpppRefListIter::reset() {
  if (!cell) {
    state = kIdle;
    return;
  }
  previous = nullptr;
  currentItem = *cell;
  state = currentItem ? kAtHead : kPastEnd;
}

void CpppRefListIter::next() {
  switch (state) {
    case kRestart:
      reset();
      if (!cell) state = kPastEnd;
      break;
    case kAtHead:
      previous = currentItem;
      currentItem = previous->next;
      state = currentItem ? kInside : kPastEnd;
      break;
    case kInside:
      previous = previous ? previous->next : nullptr;
      currentItem = previous ? previous->next : nullptr;
      state = currentItem ? kInside : kPastEnd;
      break;
    case kTakenOut:  // the element after previous (the head when the head was taken out)
      currentItem = previous ? previous->next : (cell ? *cell : nullptr);
      state = currentItem ? (previous ? kInside : kAtHead) : kPastEnd;
      break;
    default:  // idle and past the end stay
      break;
  }
}

bool CpppRefListIter::valid() {
  if (state == kRestart) {
    next();
    return state == kAtHead;
  }
  return state == kAtHead || state == kInside || state == kTakenOut;
}

CpppAst* CpppRefListIter::current() const {
  bool on = state == kAtHead || state == kInside || state == kTakenOut;
  // After the user took the current element out it may be gone: the element
  // now standing in its place is the one after previous.
  CpppRefListItem* item =
      state == kTakenOut ? (previous ? previous->next : (cell ? *cell : nullptr)) : currentItem;
  if (!on || !item) throw CppComp::InternalError("INTERR: list iterator asked for an element while not on one");
  return static_cast<CpppRefListNodeItem*>(item)->value;
}
