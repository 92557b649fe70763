// Names, positions, shared lists with their iterator states, the registry
// teardown and the address map.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include <algorithm>
#include <random>

#include "Converter/frontend/AddressMap.h"
#include "Converter/frontend/CellPool.h"
#include "Converter/frontend/Scratch.h"
#include "Converter/frontend/tests/FrontendFixture.h"

using SupportTypes = FrontendTest;

// ---------------------------------------------------------------- CpppName

TEST_F(SupportTypes, NameCopiesCountAndTheLastReleaseFrees) {
  CpppName a("main");
  CpppNameRec* rec = a.record();
  EXPECT_EQ(rec->count, 1);
  {
    CpppName b(a);
    EXPECT_EQ(b.record(), rec);
    EXPECT_EQ(rec->count, 2);
    CpppName c;
    c = b;
    EXPECT_EQ(rec->count, 3);
    c = b;  // the same record again: no change
    EXPECT_EQ(rec->count, 3);
  }
  EXPECT_EQ(rec->count, 1);
  a.release();  // frees the record; ASan reports a double free or a leak
  EXPECT_TRUE(a.empty());
  EXPECT_STREQ(a.text(), "");
}

TEST_F(SupportTypes, PermanentRecordIsNeverCountedOrFreed) {
  CpppNameRec rec("int");
  rec.count = CpppNameRec::kPermanent;
  for (int i = 0; i < 5; ++i) {
    CpppName h;
    h = &rec;
    CpppName copy(h);
    EXPECT_EQ(rec.count, CpppNameRec::kPermanent);
  }
  EXPECT_EQ(rec.release(), CpppNameRec::kPermanent);
  EXPECT_STREQ(rec.text, "int");
}

TEST_F(SupportTypes, FreshRecordBecomesOneWhenFirstHeld) {
  auto* rec = new CpppNameRec("x");
  EXPECT_EQ(rec->count, CpppNameRec::kFresh);
  CpppName h;
  h = rec;
  EXPECT_EQ(rec->count, 1);
}

TEST_F(SupportTypes, NameRecordReleaseBelowOneIsAnInternalError) {
  CpppNameRec rec("x");
  rec.count = 0;
  EXPECT_THROW(rec.release(), CppComp::InternalError);
  rec.count = 1;
  EXPECT_EQ(rec.release(), 0);
}

TEST_F(SupportTypes, NameJoining) {
  CpppName empty;
  CpppName abc("abc");
  CpppName def("def");
  CpppName nullText(static_cast<const char*>(nullptr));

  CpppName r1 = empty + abc;  // only b has text: b's very record
  EXPECT_EQ(r1.record(), abc.record());
  CpppName r2 = abc + empty;  // only a has text: a's record
  EXPECT_EQ(r2.record(), abc.record());
  CpppName r3 = abc + def;  // both: a new record
  EXPECT_NE(r3.record(), abc.record());
  EXPECT_STREQ(r3.text(), "abcdef");
  CpppName r4 = empty + empty;
  EXPECT_TRUE(r4.empty());
  CpppName r5 = abc + nullText;  // a null text counts as no text
  EXPECT_EQ(r5.record(), abc.record());

  CpppName grow("x");
  grow += def;
  EXPECT_STREQ(grow.text(), "xdef");
  EXPECT_EQ(def.record()->count, 1);  // joining did not keep def's record
}

TEST_F(SupportTypes, NameCompare) {
  struct Case {
    const char* held;  // null: empty handle
    const char* arg;
    int expected;
  } cases[] = {
      {"abc", "abc", 0}, {"abc", "abd", -1}, {"abd", "abc", 1},   {nullptr, "", 0},
      {nullptr, nullptr, 0}, {"", nullptr, 0}, {"a", nullptr, 1}, {"\xE9", "z", 1},  // unsigned bytes
  };
  for (const Case& c : cases) {
    CpppName n = c.held ? CpppName(c.held) : CpppName();
    EXPECT_EQ(n.compare(c.arg), c.expected) << (c.held ? c.held : "(empty)");
  }
}

// ---------------------------------------------------------------- CpppPosition

TEST_F(SupportTypes, PositionSetAdjustsLinesAndReusesTheLastRecord) {
  struct Case {
    int32_t line;
    int32_t stored;
  } cases[] = {{0, 1}, {-1, 0}, {5, 5}, {123456, 123456}};
  for (const Case& c : cases) {
    CpppPosition p("a.c", c.line);
    EXPECT_EQ(p.line(), c.stored) << c.line;
    EXPECT_STREQ(p.file(), "a.c");
  }
  CpppPosition a("b.c", 5), b("b.c", 5);
  EXPECT_EQ(a.record(), b.record());
  CpppPosition c("b.c", 6), d("b.c", 5);  // not the most recent any more: a new record
  EXPECT_NE(d.record(), a.record());
  EXPECT_TRUE(d == a);                    // but equal by file and line
  CpppPosition none(nullptr, 3);
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(none.line(), 0);
  EXPECT_EQ(none.file(), nullptr);
}

TEST_F(SupportTypes, PositionPrint) {
  struct Case {
    const char* file;
    int32_t line;
    const char* text;
  } cases[] = {{"a.c", 3, "a.c:3:"}, {"a.c", -1, "a.c:"}, {nullptr, 3, ""}, {"x.cpp", 0, "x.cpp:1:"}};
  for (const Case& c : cases) {
    std::ostringstream out;
    CpppPosition(c.file, c.line).print(out);
    EXPECT_EQ(out.str(), c.text);
  }
}

TEST_F(SupportTypes, PositionOrderAndEquality) {
  CpppPosition empty;
  CpppPosition a3("a.c", 3), a7("a.c", 7), b3("b.c", 3);
  CpppPosition a3again = a3;
  struct Case {
    const CpppPosition& x;
    const CpppPosition& y;
    bool before, after, equal;
  } cases[] = {
      {empty, a3, true, true, false},   {a3, empty, false, false, false}, {a3, a7, true, false, false},
      {a7, a3, false, true, false},     {a3, b3, false, false, false},    {a3, a3again, false, false, true},
      {empty, empty, true, true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.x.isBefore(c.y), c.before);
    EXPECT_EQ(CpppPosition::isAfter(c.x, c.y), c.after);
    EXPECT_EQ(c.x == c.y, c.equal);
  }
}

TEST_F(SupportTypes, PositionNextLineAndMostRecent) {
  CpppPosition p("a.c", 9);
  p.nextLine();
  EXPECT_EQ(p.line(), 10);
  EXPECT_STREQ(p.file(), "a.c");
  EXPECT_EQ(CpppPosition::mostRecent().record(), p.record());
  CpppPosition empty;
  empty.nextLine();
  EXPECT_TRUE(empty.empty());
}

// A record made during a unit goes with it; the next record takes its slot
// again, and a handle kept past the unit reads no position, never the new
// record's line (debug builds also report the read as an internal error).
TEST_F(SupportTypes, APositionHeldPastItsUnitReadsAsEmptyWhenItsSlotIsTakenAgain) {
  CpppNodeCells::beginUnit();
  CpppPosition held("first.c", 4);
  CpppNodeCells::endUnit();
  CpppNodeCells::beginUnit();
  CpppPosition fresh("second.c", 4);
  EXPECT_EQ(fresh.line(), 4);
  EXPECT_STREQ(fresh.file(), "second.c");
  cpppState().messages.clear();
  cpppState().translationError = false;
  EXPECT_FALSE(held.empty());
  EXPECT_EQ(held.record(), nullptr);
  EXPECT_EQ(held.line(), 0);
  EXPECT_EQ(held.file(), nullptr);
  EXPECT_FALSE(held == fresh);
#ifndef NDEBUG
  ASSERT_FALSE(cpppState().messages.empty());
  EXPECT_EQ(cpppState().messages.back().kind, 1);
  EXPECT_NE(cpppState().messages.back().text.find("Internal error"), std::string::npos);
  EXPECT_TRUE(cpppState().translationError);
#endif
  cpppState().messages.clear();
  cpppState().translationError = false;
  CpppNodeCells::endUnit();
}

// Units that each make many records leave the slot table as long as the
// first one made it.
TEST_F(SupportTypes, TheSlotTableDoesNotGrowFromUnitToUnit) {
  uint32_t sizeAfterFirst = 0;
  for (int unit = 0; unit < 20; ++unit) {
    CpppNodeCells::beginUnit();
    std::vector<CpppPosition> lines;
    for (int line = 1; line <= 5000; ++line) lines.emplace_back("unit.c", line);
    EXPECT_EQ(lines.back().line(), 5000);
    CpppNodeCells::endUnit();
    if (unit == 0) sizeAfterFirst = CpppPositionSlots::size;
  }
  EXPECT_EQ(CpppPositionSlots::size, sizeAfterFirst);
}

// ---------------------------------------------------------------- CpppRefList

namespace {

CpppAst* word(intptr_t n) { return reinterpret_cast<CpppAst*>(n); }

std::vector<intptr_t> values(const CpppRefList& list) {
  std::vector<intptr_t> out;
  for (CpppRefListItem* e = list.head; e; e = e->next)
    out.push_back(reinterpret_cast<intptr_t>(static_cast<CpppRefListNodeItem*>(e)->value));
  return out;
}

void expectConsistent(const CpppRefList& list) {
  if (list.count == 0) {
    EXPECT_EQ(list.head, nullptr);
    EXPECT_EQ(list.tail, nullptr);
    return;
  }
  CpppRefListItem* e = list.head;
  for (int i = 1; i < list.count; ++i) e = e->next;
  EXPECT_EQ(e, list.tail);
  EXPECT_EQ(list.tail->next, nullptr);
}

}  // namespace

TEST_F(SupportTypes, ListAppendFindAtRemove) {
  CpppRefList list;
  for (intptr_t i = 1; i <= 4; ++i) list.append(word(i));
  EXPECT_EQ(values(list), (std::vector<intptr_t>{1, 2, 3, 4}));
  EXPECT_EQ(list.count, 4);
  expectConsistent(list);

  CpppRefListItem* before = nullptr;
  EXPECT_EQ(list.find(word(3), &before), list.at(2));
  EXPECT_EQ(before, list.at(1));
  EXPECT_EQ(list.find(word(1), &before), list.head);
  EXPECT_EQ(before, nullptr);
  EXPECT_EQ(list.find(word(9), &before), nullptr);
  EXPECT_EQ(before, list.tail);  // nothing matched: the last element
  EXPECT_EQ(list.at(4), nullptr);
  EXPECT_EQ(list.at(-1), nullptr);

  list.remove(word(9));  // absent: nothing
  EXPECT_EQ(list.count, 4);
  list.remove(word(2));
  EXPECT_EQ(values(list), (std::vector<intptr_t>{1, 3, 4}));
  list.removeAt(2);  // the tail
  EXPECT_EQ(values(list), (std::vector<intptr_t>{1, 3}));
  expectConsistent(list);
  list.removeAt(5);  // no such element
  EXPECT_EQ(list.count, 2);
  list.removeAt(0);
  EXPECT_EQ(values(list), (std::vector<intptr_t>{3}));
  expectConsistent(list);
}

TEST_F(SupportTypes, ListRemoveAfterMovesTheTailBackAndEmptiesCleanly) {
  CpppRefList list;
  list.append(word(1));
  list.append(word(2));
  list.append(word(3));
  list.removeAfter(list.at(1));  // the tail's predecessor
  EXPECT_EQ(list.tail, list.at(1));
  EXPECT_EQ(list.count, 2);
  expectConsistent(list);

  CpppRefList one;
  one.append(word(7));
  one.removeAfter(nullptr);
  EXPECT_EQ(one.head, nullptr);
  EXPECT_EQ(one.tail, nullptr);
  EXPECT_EQ(one.count, 0);
  one.removeAfter(nullptr);  // nothing to remove
  EXPECT_EQ(one.count, 0);
}

TEST_F(SupportTypes, ListInsertAfter) {
  CpppRefList list;
  EXPECT_EQ(list.insertAfter(nullptr, nullptr), nullptr);
  EXPECT_EQ(list.count, 0);
  list.insertAfter(nullptr, new CpppRefListNodeItem(word(2)));  // into an empty list
  list.insertAfter(nullptr, new CpppRefListNodeItem(word(1)));  // at the head
  list.insertAfter(list.tail, new CpppRefListNodeItem(word(4)));
  list.insertAfter(list.at(1), new CpppRefListNodeItem(word(3)));
  EXPECT_EQ(values(list), (std::vector<intptr_t>{1, 2, 3, 4}));
  for (CpppRefListItem* e = list.head; e; e = e->next) EXPECT_EQ(e->refCount, 1);
  expectConsistent(list);
}

TEST_F(SupportTypes, SharedChainsSurviveTheirSharers) {
  auto* list = new CpppRefList;
  list->append(word(1));
  list->append(word(2));
  CpppRefList other(*list);
  EXPECT_EQ(other.head, list->head);
  EXPECT_EQ(list->head->refCount, 2);
  list->clear();
  EXPECT_EQ(list->count, 0);
  EXPECT_EQ(values(other), (std::vector<intptr_t>{1, 2}));
  delete list;

  CpppRefList third;
  third.append(word(9));
  third = other;  // releases the old chain, shares other's
  EXPECT_EQ(values(third), (std::vector<intptr_t>{1, 2}));
  EXPECT_EQ(third.count, 2);
  third = third;  // self-assignment keeps the chain
  EXPECT_EQ(values(third), (std::vector<intptr_t>{1, 2}));
}

TEST_F(SupportTypes, DeepCopyMakesAPrivateChain) {
  CpppRefList source;
  for (intptr_t i = 1; i <= 3; ++i) source.append(word(i));
  CpppRefList copy;
  copy.append(word(99));
  copy.deepCopy(source);
  EXPECT_EQ(values(copy), (std::vector<intptr_t>{1, 2, 3}));
  EXPECT_EQ(copy.count, 3);
  expectConsistent(copy);
  EXPECT_NE(copy.head, source.head);
  copy.applyAt(1, word(20));
  EXPECT_EQ(values(source), (std::vector<intptr_t>{1, 2, 3}));
  EXPECT_EQ(values(copy), (std::vector<intptr_t>{1, 20, 3}));
  EXPECT_EQ(copy.applyAt(7, word(1)), 0);

  CpppRefList shared(source);
  shared.deepCopy(shared);  // copying the chain it shares
  EXPECT_EQ(values(shared), (std::vector<intptr_t>{1, 2, 3}));
  EXPECT_NE(shared.head, source.head);
  CpppRefList empty;
  copy.deepCopy(empty);
  EXPECT_EQ(copy.count, 0);
  EXPECT_EQ(copy.head, nullptr);
}

// Nested blocks save the list at entry and restore it at their end: what a
// block appended goes, the enclosing blocks' elements stay, and appending
// after the restore never links the removed elements back in.
TEST_F(SupportTypes, RestoringAPrefixUnlinksOnlyWhatWasAppended) {
  CpppRefList list;
  CpppRefList outside(list);  // empty: the block's first element starts a chain
  list.append(word(1));
  CpppRefList outer(list);
  list.append(word(2));
  CpppRefList inner(list);
  list.append(word(3));
  list.append(word(4));
  CpppRefList heldByAJump(list);  // a sharer that goes before the block ends
  EXPECT_EQ(values(heldByAJump), (std::vector<intptr_t>{1, 2, 3, 4}));
  heldByAJump.clear();

  list.restorePrefix(inner);
  EXPECT_EQ(values(list), (std::vector<intptr_t>{1, 2}));
  expectConsistent(list);
  list.append(word(5));
  EXPECT_EQ(values(list), (std::vector<intptr_t>{1, 2, 5}));
  expectConsistent(list);
  EXPECT_EQ(outer.count, 1);  // a shorter view of the same chain
  EXPECT_EQ(outer.tail, list.head);
  list.restorePrefix(outer);
  EXPECT_EQ(values(list), (std::vector<intptr_t>{1}));
  expectConsistent(list);
  EXPECT_EQ(list.head->refCount, 3);  // list, outer, inner
  list.restorePrefix(outside);
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(list.head, nullptr);
  list.restorePrefix(list);  // a list as its own prefix stays
  EXPECT_EQ(list.count, 0);
}

// An element unlinked by the restore that another list still holds stays
// alive for that list.
TEST_F(SupportTypes, RestoringAPrefixLeavesUnlinkedElementsToTheirOtherHolders) {
  CpppRefList list;
  list.append(word(1));
  CpppRefList prefix(list);
  list.append(word(2));
  list.append(word(3));
  CpppRefList rest;
  rest.head = list.head->next;  // a list whose chain starts inside the block
  rest.head->addRef();
  rest.tail = list.tail;
  rest.count = 2;
  list.restorePrefix(prefix);
  EXPECT_EQ(values(list), (std::vector<intptr_t>{1}));
  EXPECT_EQ(values(rest), (std::vector<intptr_t>{2, 3}));
  EXPECT_EQ(rest.head->refCount, 1);
}

TEST_F(SupportTypes, AppendAllAndHead) {
  CpppRefList a, b;
  a.append(word(1));
  b.append(word(2));
  b.append(word(3));
  a.appendAll(b);
  EXPECT_EQ(values(a), (std::vector<intptr_t>{1, 2, 3}));
  CpppRefList self(b);
  self.appendAll(self);
  EXPECT_EQ(self.count, 4);
  expectConsistent(self);
  EXPECT_EQ(a.headValue(), word(1));
  a.removeHead();
  EXPECT_EQ(a.headValue(), word(2));
  CpppRefList none;
  EXPECT_EQ(none.headValue(), nullptr);
}

TEST_F(SupportTypes, SplicingMovesAnUnsharedChainAndCopiesASharedOne) {
  // Unshared: the elements themselves move, and the source ends empty.
  CpppRefList a, b;
  a.append(word(1));
  b.append(word(2));
  b.append(word(3));
  CpppRefListItem* moved = b.head;
  a.spliceAll(b);
  EXPECT_EQ(values(a), (std::vector<intptr_t>{1, 2, 3}));
  EXPECT_EQ(a.count, 3);
  EXPECT_EQ(a.head->next, moved);
  EXPECT_EQ(moved->refCount, 1);
  EXPECT_EQ(b.count, 0);
  expectConsistent(a);
  expectConsistent(b);
  a.append(word(4));  // the moved tail is the list's own tail
  EXPECT_EQ(values(a), (std::vector<intptr_t>{1, 2, 3, 4}));
  expectConsistent(a);

  // Into an empty list.
  CpppRefList empty, c;
  c.append(word(5));
  empty.spliceAll(c);
  EXPECT_EQ(values(empty), (std::vector<intptr_t>{5}));
  expectConsistent(empty);
  expectConsistent(c);

  // Shared: the sharer keeps its elements unchanged, the target gets copies.
  CpppRefList d, e;
  d.append(word(6));
  e.append(word(7));
  e.append(word(8));
  CpppRefList sharer(e);
  d.spliceAll(e);
  EXPECT_EQ(values(d), (std::vector<intptr_t>{6, 7, 8}));
  EXPECT_EQ(e.count, 0);
  EXPECT_NE(d.head->next, sharer.head);
  d.append(word(9));
  EXPECT_EQ(values(sharer), (std::vector<intptr_t>{7, 8}));
  expectConsistent(d);
  expectConsistent(sharer);

  // A list spliced onto itself and an empty source leave the list as it was.
  d.spliceAll(d);
  d.spliceAll(e);
  EXPECT_EQ(values(d), (std::vector<intptr_t>{6, 7, 8, 9}));
  expectConsistent(d);
}

TEST_F(SupportTypes, IteratingFromTheSecondElement) {
  CpppRefList list;
  list.append(word(1));
  list.append(word(2));
  CpppRefListIter it = list.iterateFromSecond();
  ASSERT_TRUE(it.valid());
  EXPECT_EQ(it.current(), word(2));
  CpppRefList one;
  one.append(word(1));
  EXPECT_FALSE(one.iterateFromSecond().valid());
}

TEST_F(SupportTypes, HandlesCompareWithPlainPointers) {
  CpppName n("a");
  EXPECT_TRUE(n == n.record());
  EXPECT_TRUE(n != nullptr);
  CpppPosition p("f.c", 2);
  EXPECT_TRUE(p == p.record());
  CpppIdent id("a");
  EXPECT_TRUE(id == id.entry());
  auto* node = new CpppAst;
  CpppAstPtr handle(node);
  EXPECT_TRUE(handle == node);
  EXPECT_EQ(handle.get(), node);
  EXPECT_EQ(handle->kindName, node->kindName);
  EXPECT_TRUE(handle != EMPTY);
  delete node;
}

TEST_F(SupportTypes, ElementReleaseAtZeroIsAnInternalError) {
  CpppRefListNodeItem item(word(1));
  EXPECT_THROW(item.release(), CppComp::InternalError);
}

// ---------------------------------------------------------------- iterator states

TEST_F(SupportTypes, IteratorStates) {
  CpppRefList list;
  for (intptr_t i = 1; i <= 3; ++i) list.append(word(i));

  CpppRefListIter idle;
  EXPECT_EQ(idle.state, CpppRefListIter::kIdle);
  EXPECT_FALSE(idle.valid());
  idle.next();
  EXPECT_EQ(idle.state, CpppRefListIter::kIdle);
  EXPECT_THROW(idle.current(), CppComp::InternalError);

  CpppRefListIter it;
  it.start(list);
  EXPECT_EQ(it.state, CpppRefListIter::kAtHead);
  EXPECT_TRUE(it.valid());
  EXPECT_EQ(it.current(), word(1));
  it.next();
  EXPECT_EQ(it.state, CpppRefListIter::kInside);
  EXPECT_EQ(it.current(), word(2));
  EXPECT_EQ(it.previous, list.head);
  it.next();
  EXPECT_EQ(it.current(), word(3));
  it.next();
  EXPECT_EQ(it.state, CpppRefListIter::kPastEnd);
  EXPECT_FALSE(it.valid());
  EXPECT_THROW(it.current(), CppComp::InternalError);
  it.next();
  EXPECT_EQ(it.state, CpppRefListIter::kPastEnd);

  it.state = CpppRefListIter::kRestart;  // restart: valid() steps to the head
  EXPECT_TRUE(it.valid());
  EXPECT_EQ(it.state, CpppRefListIter::kAtHead);
  EXPECT_EQ(it.current(), word(1));

  CpppRefList empty;
  CpppRefListIter none;
  none.start(empty);
  EXPECT_EQ(none.state, CpppRefListIter::kPastEnd);
  EXPECT_FALSE(none.valid());
  none.state = CpppRefListIter::kRestart;
  EXPECT_FALSE(none.valid());
}

TEST_F(SupportTypes, IteratorGoesOnAfterTheCurrentElementIsTakenOut) {
  CpppRefList list;
  for (intptr_t i = 1; i <= 5; ++i) list.append(word(i));
  // Remove the even values while walking.
  CpppRefListIter it;
  std::vector<intptr_t> seen;
  for (it.start(list); it.valid(); it.next()) {
    intptr_t v = reinterpret_cast<intptr_t>(it.current());
    seen.push_back(v);
    if (v % 2 == 0) {
      list.removeAfter(it.previous);
      it.state = CpppRefListIter::kTakenOut;
      EXPECT_TRUE(it.valid());
      EXPECT_EQ(it.current(), word(v + 1));  // the element now in its place
    }
  }
  EXPECT_EQ(seen, (std::vector<intptr_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(values(list), (std::vector<intptr_t>{1, 3, 5}));
  expectConsistent(list);
}

TEST_F(SupportTypes, IteratorGoesOnAfterTheHeadIsTakenOut) {
  CpppRefList list;
  for (intptr_t i = 1; i <= 3; ++i) list.append(word(i));
  CpppRefListIter it;
  it.start(list);
  list.removeHead();
  it.state = CpppRefListIter::kTakenOut;
  EXPECT_EQ(it.current(), word(2));  // the new head stands in its place
  it.next();
  EXPECT_EQ(it.state, CpppRefListIter::kAtHead);
  EXPECT_EQ(it.current(), word(2));
  it.next();
  EXPECT_EQ(it.current(), word(3));
}

TEST_F(SupportTypes, IteratorOverAnOwnedCopyOutlivesTheList) {
  auto* list = new CpppRefList;
  list->append(word(1));
  list->append(word(2));
  CpppRefListIter it;
  it.startCopy(*list);
  delete list;  // the iterator's copy keeps the chain alive
  std::vector<intptr_t> seen;
  for (; it.valid(); it.next()) seen.push_back(reinterpret_cast<intptr_t>(it.current()));
  EXPECT_EQ(seen, (std::vector<intptr_t>{1, 2}));
  it.start(static_cast<CpppRefListItem**>(nullptr));  // no cell: idle
  EXPECT_EQ(it.state, CpppRefListIter::kIdle);
}

// ---------------------------------------------------------------- registry

namespace {

std::map<int, int>* destroyed = nullptr;

struct CountedNode : CpppAst {
  explicit CountedNode(int tag) : tag(tag) { reserveSons(2, true); }
  ~CountedNode() override { ++(*destroyed)[tag]; }
  int tag;
};

}  // namespace

TEST_F(SupportTypes, RegistryCleanupDeletesEachObjectOnce) {
  std::map<int, int> counts;
  destroyed = &counts;
  auto* parent = new CountedNode(1);
  auto* son = new CountedNode(2);
  auto* grandson = new CountedNode(3);
  parent->addSon(son);
  son->addSon(grandson);
  auto* shared = new CountedNode(4);
  shared->setShared();
  parent->addSon(shared);
  new CountedNode(5);  // an orphan nobody holds
  EXPECT_TRUE(CpppRegistry::isLive(grandson));

  CpppLibrary::unload();  // the registry clean-up of library unload
  EXPECT_EQ(counts, (std::map<int, int>{{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}}));
  EXPECT_FALSE(CpppRegistry::isLive(parent));
  destroyed = nullptr;
  CpppLibrary::load();
  EXPECT_NE(EMPTY, nullptr);
}

namespace {

std::vector<const void*>* deletionOrder = nullptr;

// Nodes of two sizes, so that the unit's cells come from two pools whose
// blocks interleave.
struct OrderedNode : CpppAst {
  ~OrderedNode() override {
    if (deletionOrder) deletionOrder->push_back(this);
  }
};
struct LargerOrderedNode : OrderedNode {
  char padding[200] = {};
};

}  // namespace

// The end of a unit deletes what still lives in its blocks: each object
// once (a son with its parent, not again), in address order across the
// pools of every size, and nothing that was deleted before.
TEST_F(SupportTypes, TheEndOfAUnitDeletesItsLiveObjectsOnceInAddressOrder) {
  CpppNodeCells::endUnit();
  CpppNodeCells::beginUnit();
  std::vector<OrderedNode*> made;
  for (int i = 0; i < 6000; ++i) made.push_back(i % 3 ? new OrderedNode : new LargerOrderedNode);
  for (std::size_t i = 0; i < made.size(); i += 7) {
    delete made[i];  // gone before the end
    made[i] = nullptr;
  }
  OrderedNode* parent = made[1];
  OrderedNode* son = made[2];
  parent->addSon(son);
  std::vector<const void*> order;
  deletionOrder = &order;
  CpppNodeCells::endUnit();
  deletionOrder = nullptr;
  std::vector<const void*> expected;
  for (OrderedNode* node : made)
    if (node) expected.push_back(node);
  std::vector<const void*> sorted = order;
  std::sort(sorted.begin(), sorted.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(sorted, expected);  // each live one, once
  std::vector<const void*> withoutSon;
  for (const void* p : order)
    if (p != son) withoutSon.push_back(p);
  EXPECT_TRUE(std::is_sorted(withoutSon.begin(), withoutSon.end()));
}

TEST_F(SupportTypes, RegistryKeepsEveryEntryFindableThroughGrowthAndErasure) {
  // Addresses that are never dereferenced: 64-byte aligned, as heap objects.
  CpppRegistry& r = CpppRegistry::instance();
  std::size_t before = r.size();
  auto fake = [](std::size_t i) { return reinterpret_cast<const CpppTracked*>(0x7f0000000000ull + i * 64); };
  const std::size_t n = 30000;
  for (std::size_t i = 0; i < n; ++i) r.insert(fake(i));
  r.insert(fake(5));  // at most once
  EXPECT_EQ(r.size(), before + n);
  for (std::size_t i = 0; i < n; i += 3) r.erase(fake(i));
  r.erase(fake(0));  // absent: nothing
  for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(r.find(fake(i)), i % 3 != 0) << i;
  for (std::size_t i = 0; i < n; ++i)
    if (i % 3 != 0) r.erase(fake(i));
  EXPECT_EQ(r.size(), before);
  for (std::size_t i = 0; i < n; i += 101) EXPECT_FALSE(r.find(fake(i)));
}

TEST_F(SupportTypes, RegistryTellsApartNeighbouringWordsAndPages) {
  // Objects share a page entry when they lie within 4 KB: adjacent words,
  // words either side of a page boundary, one object per page (entries
  // that empty and leave the table), and pages far apart.
  struct Case {
    std::size_t start, stride;
    const char* what;
  };
  const Case cases[] = {
      {0x7f1000000000ull, 8, "adjacent words of a few pages"},
      {0x7f1000000ff8ull, 4096, "the last word of every page"},
      {0x7f1000000000ull, 4104, "one object per page, each a word further in"},
      {0x7f1000000000ull, std::size_t{1} << 20, "pages a megabyte apart"},
  };
  CpppRegistry& r = CpppRegistry::instance();
  for (const Case& c : cases) {
    std::size_t before = r.size();
    auto fake = [&](std::size_t i) { return reinterpret_cast<const CpppTracked*>(c.start + i * c.stride); };
    const std::size_t n = 5000;
    for (std::size_t i = 0; i < n; ++i) r.insert(fake(i));
    EXPECT_EQ(r.size(), before + n) << c.what;
    EXPECT_FALSE(r.find(reinterpret_cast<const CpppTracked*>(c.start + 8 * n * c.stride))) << c.what;
    for (std::size_t i = 0; i < n; i += 2) r.erase(fake(i));
    for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(r.find(fake(i)), i % 2 != 0) << c.what << " " << i;
    for (std::size_t i = 1; i < n; i += 2) r.erase(fake(i));
    EXPECT_EQ(r.size(), before) << c.what;
    for (std::size_t i = 0; i < n; i += 7) EXPECT_FALSE(r.find(fake(i))) << c.what << " " << i;
  }
}

TEST_F(SupportTypes, RegistryAnswersForObjectsOfManyRegionsVisitedInTurn) {
  // One object in each of 20 regions of 16 MB, more regions than the
  // registry remembers as recent, and regions 8 apart, which share a place
  // among the recent ones. A region asked about before its first object
  // must still be found once it has one.
  CpppRegistry& r = CpppRegistry::instance();
  std::size_t before = r.size();
  const std::size_t regionBytes = std::size_t{1} << CpppRegistry::kRegionShift;
  auto fake = [&](std::size_t region, std::size_t word) {
    return reinterpret_cast<const CpppTracked*>(0x7f2000000000ull + region * regionBytes + word * 8);
  };
  const std::size_t regions = 20;
  for (std::size_t k = 0; k < regions; ++k) {
    EXPECT_FALSE(r.find(fake(k, 1))) << k;  // no region yet
    r.insert(fake(k, 1));
    EXPECT_TRUE(r.find(fake(k, 1))) << k;
    EXPECT_TRUE(r.find(fake(0, 1))) << k;  // back to the first region
    EXPECT_FALSE(r.find(fake(k, 2))) << k;  // its neighbour word
  }
  for (int round = 0; round < 3; ++round)
    for (std::size_t step : {1u, 8u, 7u, 13u})
      for (std::size_t i = 0, k = 0; i < regions; ++i, k = (k + step) % regions) {
        ASSERT_TRUE(r.find(fake(k, 1))) << "step " << step << " region " << k;
        ASSERT_FALSE(r.find(fake(k + 100, 1))) << "step " << step << " region " << k + 100;
      }
  for (std::size_t k = 0; k < regions; k += 2) r.erase(fake(k, 1));
  for (std::size_t k = regions; k-- > 0;) EXPECT_EQ(r.find(fake(k, 1)), k % 2 != 0) << k;
  for (std::size_t k = 1; k < regions; k += 2) r.erase(fake(k, 1));
  EXPECT_EQ(r.size(), before);
}

TEST_F(SupportTypes, RegistryRemembersRegionsWithoutMixingThemUp) {
  // The registry remembers the regions it found last, one per slot of the
  // region number's low bits. Regions 16 and 32 apart share a slot; a
  // region asked about while empty is found once an object lives in it.
  const std::uintptr_t region = std::uintptr_t{1} << CpppRegistry::kRegionShift;
  const std::uintptr_t base = 0x7f2000000000ull;
  auto at = [&](std::uintptr_t regionNumber, std::uintptr_t offset) {
    return reinterpret_cast<const CpppTracked*>(base + regionNumber * region + offset);
  };
  CpppRegistry& r = CpppRegistry::instance();
  std::size_t before = r.size();
  EXPECT_FALSE(r.find(at(0, 64)));     // no region yet: remembered as empty
  EXPECT_FALSE(CpppRegistry::isLive(at(0, 64)));
  r.insert(at(0, 64));                 // the region is made
  EXPECT_TRUE(r.find(at(0, 64)));
  EXPECT_TRUE(CpppRegistry::isLive(at(0, 64)));
  const std::uintptr_t sharing[] = {16, 32, 1, 17};
  for (std::uintptr_t n : sharing) r.insert(at(n, 128));
  // Same offset, alternating regions of one slot: each answer its own.
  for (int round = 0; round < 3; ++round) {
    EXPECT_TRUE(CpppRegistry::isLive(at(0, 64))) << round;
    EXPECT_FALSE(CpppRegistry::isLive(at(16, 64))) << round;
    EXPECT_TRUE(CpppRegistry::isLive(at(16, 128))) << round;
    EXPECT_FALSE(CpppRegistry::isLive(at(0, 128))) << round;
    EXPECT_TRUE(r.find(at(32, 128))) << round;
    EXPECT_FALSE(r.find(at(48, 128))) << round;  // a region never made
    EXPECT_TRUE(CpppRegistry::isLive(at(17, 128))) << round;
  }
  r.erase(at(16, 128));
  EXPECT_FALSE(CpppRegistry::isLive(at(16, 128)));
  EXPECT_TRUE(CpppRegistry::isLive(at(32, 128)));
  r.erase(at(0, 64));
  for (std::uintptr_t n : sharing)
    if (n != 16) r.erase(at(n, 128));
  EXPECT_EQ(r.size(), before);
}

TEST_F(SupportTypes, RegistrySnapshotListsObjectsInEveryPartOfARegion) {
  // A region's bitmaps are read in groups of 256 KB of addresses: objects
  // at the first and last word of the first, a middle and the last group,
  // and in the next region, are each listed once and in address order; an
  // erased one is not, nor are its neighbours lost.
  const std::uintptr_t region = 0x7f2000000000ull;
  const std::uintptr_t group = std::uintptr_t{1} << 18;
  const std::uintptr_t addresses[] = {region,
                                      region + group - 8,
                                      region + 17 * group,
                                      region + 17 * group + 4096,
                                      region + 64 * group - 8,
                                      region + (std::uintptr_t{1} << 24) + 5 * group + 64};
  CpppRegistry& r = CpppRegistry::instance();
  for (std::uintptr_t a : addresses) r.insert(reinterpret_cast<const CpppTracked*>(a));
  r.erase(reinterpret_cast<const CpppTracked*>(addresses[3]));
  std::vector<std::uintptr_t> listed;
  for (const CpppTracked* object : r.liveObjects()) {
    auto a = reinterpret_cast<std::uintptr_t>(object);
    if (a >= region && a < region + (std::uintptr_t{2} << 24)) listed.push_back(a);
  }
  const std::vector<std::uintptr_t> expected{addresses[0], addresses[1], addresses[2], addresses[4], addresses[5]};
  EXPECT_EQ(listed, expected);
  for (std::uintptr_t a : addresses) r.erase(reinterpret_cast<const CpppTracked*>(a));
}

TEST(CellPool, ALoneBlockStaysWhenEmptySeveralBlocksGo) {
  CpppSizedPool pool(40);
  for (int round = 0; round < 3; ++round) {  // one cell made and freed alone
    void* cell = pool.take();
    ASSERT_NE(cell, nullptr);
    pool.give(cell);
    EXPECT_EQ(pool.blocks(), 1u) << round;
  }
  std::vector<void*> cells;
  for (int i = 0; i < 4000; ++i) cells.push_back(pool.take());  // 1638 cells a block
  EXPECT_EQ(pool.blocks(), 3u);
  for (void* cell : cells) pool.give(cell);
  EXPECT_EQ(pool.blocks(), 0u);
}

// A take whose size class has no returned cell takes one returned to the
// nearest class up to kBorrowClasses grains larger, never one of a smaller
// class or of a class further up; the cell stays its class's: given back,
// it serves that class again. The classes that hold returned cells are
// kept as bits of 64-class words, so rows reach across a word's end (class
// 64 is 512 bytes) and up to the largest class. The process's pools (no
// unit runs), whose cells are handed out again under the address checker
// too; sizes no record of the library takes, their returned cells taken
// first so that the pools start empty.
TEST(CellPool, AReturnedCellOfALittleLargerClassServesASmallerTake) {
  using CpppNodeCells::kGrain;
  CpppNodeCells::endUnit();
  std::vector<std::pair<void*, std::size_t>> drained;
  auto poolOf = [](std::size_t size) { return CpppNodeCells::pools(false)[(size + kGrain - 1) / kGrain]; };
  auto drain = [&](std::size_t size) {
    while (poolOf(size) && poolOf(size)->hasReturned()) drained.push_back({CpppNodeCells::take(size), size});
  };
  auto drainAround = [&](std::size_t base) {
    for (std::size_t size = base - kGrain; size <= std::min(base + 5 * kGrain, CpppNodeCells::kLargestCell);
         size += kGrain)
      drain(size);
  };
  struct Case {
    const char* what;
    std::size_t takeSize;      // the take after the cells were given back
    std::size_t returnedSize;  // the size of the cell given back before the take
    bool served;               // whether the take gets that cell
  };
  const Case cases[] = {
      {"one grain larger", 800, 800 + kGrain, true},
      {"four grains larger", 800, 800 + 4 * kGrain, true},
      {"five grains larger", 800, 800 + 5 * kGrain, false},
      {"one grain smaller", 800, 800 - kGrain, false},
      {"one grain larger, in the next word", 504, 512, true},
      {"four grains larger, in the next word", 496, 528, true},
      {"three grains larger, both words", 488, 512, true},
      {"two grains larger, the largest class", 1008, 1024, true},
  };
  for (const Case& c : cases) {
    drainAround(c.takeSize);
    void* returned = CpppNodeCells::take(c.returnedSize);
    ASSERT_NE(returned, nullptr) << c.what;
    const CpppSizedPool* owner = CpppSizedPool::ownerOf(returned);
    CpppNodeCells::give(returned, c.returnedSize);
    const std::size_t ownerLive = owner->live();
    void* taken = CpppNodeCells::take(c.takeSize);
    ASSERT_NE(taken, nullptr) << c.what;
    EXPECT_EQ(taken == returned, c.served) << c.what;
    EXPECT_EQ(owner->live(), ownerLive + (c.served ? 1 : 0)) << c.what;
    CpppNodeCells::give(taken, c.takeSize);
    EXPECT_EQ(owner->live(), ownerLive) << c.what;
    if (c.served) {
      // Back in its own class: a take of that size gets it.
      void* again = CpppNodeCells::take(c.returnedSize);
      EXPECT_EQ(again, returned) << c.what;
      CpppNodeCells::give(again, c.returnedSize);
    }
  }
  // A cell returned to the take's own class comes before a larger one, and
  // of two larger classes the nearer lends first.
  constexpr std::size_t kBase = 800;
  drainAround(kBase);
  void* farther = CpppNodeCells::take(kBase + 3 * kGrain);
  void* nearer = CpppNodeCells::take(kBase + kGrain);
  void* own = CpppNodeCells::take(kBase);
  CpppNodeCells::give(farther, kBase + 3 * kGrain);
  CpppNodeCells::give(nearer, kBase + kGrain);
  CpppNodeCells::give(own, kBase);
  void* taken = CpppNodeCells::take(kBase);
  EXPECT_EQ(taken, own);
  void* lent = CpppNodeCells::take(kBase);
  EXPECT_EQ(lent, nearer);
  CpppNodeCells::give(lent, kBase);
  CpppNodeCells::give(taken, kBase);
  for (auto& [cell, size] : drained) CpppNodeCells::give(cell, size);
}

// Blocks come from chunks mapped from the system: aligned to their size,
// distinct, the blocks of a fresh chunk lowest address first, and the
// chunks whose blocks have all come back unmapped beyond the few kept.
TEST(CellBlocks, BlocksComeFromChunksThatGoBackWhenEmpty) {
  constexpr std::size_t kBlocks = 400;  // more than the kept chunks hold, so fresh ones are mapped
  const std::size_t mappedBefore = CpppCellBlocks::mappedChunks();
  const std::size_t heldBefore = CpppCellBlocks::held();
  std::vector<void*> blocks;
  for (std::size_t i = 0; i < kBlocks; ++i) {
    void* block = CpppCellBlocks::take();
    ASSERT_NE(block, nullptr) << i;
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % CpppCellBlocks::kBlockSize, 0u) << i;
    EXPECT_TRUE(CpppCellBlocks::owns(static_cast<char*>(block) + CpppCellBlocks::kBlockSize - 1)) << i;
    std::memset(block, 0x5A, CpppCellBlocks::kBlockSize);  // the whole block is ours to write
    blocks.push_back(block);
  }
  EXPECT_EQ(CpppCellBlocks::held(), heldBefore + kBlocks);
  std::vector<void*> sorted = blocks;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "a block handed out twice";
  // The last 32 came from one fresh chunk, one after another.
  const std::size_t perChunk = CpppCellBlocks::kChunkSize / CpppCellBlocks::kBlockSize;
  auto address = [&](std::size_t i) { return reinterpret_cast<std::uintptr_t>(blocks[i]); };
  std::size_t firstOfChunk = kBlocks - 1;
  while (firstOfChunk > 0 && address(firstOfChunk) % CpppCellBlocks::kChunkSize != 0) --firstOfChunk;
  for (std::size_t i = firstOfChunk + 1; i < kBlocks && i < firstOfChunk + perChunk; ++i)
    EXPECT_EQ(address(i), address(i - 1) + CpppCellBlocks::kBlockSize) << i;
  EXPECT_GE(CpppCellBlocks::mappedChunks() * perChunk, CpppCellBlocks::held());

  for (void* block : blocks) CpppCellBlocks::give(block);
  EXPECT_EQ(CpppCellBlocks::held(), heldBefore);
  EXPECT_FALSE(CpppCellBlocks::owns(nullptr));
  int onTheStack = 0;
  EXPECT_FALSE(CpppCellBlocks::owns(&onTheStack));
  // At most the kept chunks (16 MB) stay mapped beyond those in use before.
  EXPECT_LE(CpppCellBlocks::mappedChunks(), mappedBefore + 8);
  // Taking again reuses kept chunks: nothing new is mapped for a few blocks.
  const std::size_t mappedAfter = CpppCellBlocks::mappedChunks();
  void* again = CpppCellBlocks::take();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(CpppCellBlocks::mappedChunks(), mappedAfter);
  CpppCellBlocks::give(again);
}

// Blocks of the process's pools come from chunks of their own: a few of
// them taken among many unit blocks keep no unit chunk mapped once the unit
// blocks are back, and a chunk they leave wholly free serves units again.
TEST(CellBlocks, ProcessBlocksKeepNoUnitChunkMapped) {
  using CpppCellBlocks::Use;
  constexpr std::size_t kUnitBlocks = 480;  // 15 chunks: more than the kept ones
  const std::size_t mappedBefore = CpppCellBlocks::mappedChunks();
  auto chunkOf = [](void* block) { return reinterpret_cast<std::uintptr_t>(block) / CpppCellBlocks::kChunkSize; };
  std::vector<void*> unitBlocks, processBlocks;
  for (std::size_t i = 0; i < kUnitBlocks; ++i) {
    if (i % 20 == 0) processBlocks.push_back(CpppCellBlocks::take(Use::process));
    unitBlocks.push_back(CpppCellBlocks::take(Use::unit));
    ASSERT_NE(unitBlocks.back(), nullptr) << i;
    ASSERT_NE(processBlocks.back(), nullptr) << i;
  }
  for (void* process : processBlocks)
    for (void* unit : unitBlocks) ASSERT_NE(chunkOf(process), chunkOf(unit)) << "a chunk serves both";
  for (void* block : unitBlocks) CpppCellBlocks::give(block);
  // The 24 process blocks fit one chunk; the unit chunks beyond the kept go.
  EXPECT_LE(CpppCellBlocks::mappedChunks(), mappedBefore + 8 + 1);
  for (void* block : processBlocks) CpppCellBlocks::give(block);
  const std::size_t mappedAfter = CpppCellBlocks::mappedChunks();
  void* unit = CpppCellBlocks::take(Use::unit);
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(CpppCellBlocks::mappedChunks(), mappedAfter);  // a kept chunk, whoever used it
  CpppCellBlocks::give(unit);
}

// A large unit whose run also filled the process's pools (the binding
// tables' nodes, grown son arrays) leaves no more than the kept chunks and
// those of the process's cells mapped when it ends.
TEST(CellPool, AnEndedUnitLeavesOnlyTheKeptChunksMapped) {
  CpppNodeCells::endUnit();
  const std::size_t mappedBefore = CpppCellBlocks::mappedChunks();
  CpppNodeCells::beginUnit();
  std::vector<void*> unitCells, processCells;
  for (int i = 0; i < 200000; ++i) {  // 200 bytes each: about 40 MB, 20 chunks
    unitCells.push_back(CpppNodeCells::take(200));
    ASSERT_NE(unitCells.back(), nullptr) << i;
    if (i % 50 == 0) {
      processCells.push_back(CpppNodeCells::takeOutsideUnit(48));
      ASSERT_NE(processCells.back(), nullptr) << i;
    }
  }
  auto chunkOf = [](void* cell) { return reinterpret_cast<std::uintptr_t>(cell) / CpppCellBlocks::kChunkSize; };
  std::vector<std::uintptr_t> unitChunks;
  for (void* cell : unitCells) unitChunks.push_back(chunkOf(cell));
  std::sort(unitChunks.begin(), unitChunks.end());
  for (void* cell : processCells)
    EXPECT_FALSE(std::binary_search(unitChunks.begin(), unitChunks.end(), chunkOf(cell))) << "a process cell in a unit chunk";
  for (void* cell : unitCells) CpppNodeCells::give(cell, 200);
  CpppNodeCells::endUnit();
  EXPECT_EQ(CpppNodeCells::unitBlocks(), 0u);
  EXPECT_LE(CpppCellBlocks::mappedChunks(), mappedBefore + 8 + 1);  // 4000 cells of 48 bytes: 3 blocks
  for (void* cell : processCells) CpppNodeCells::give(cell, 48);
}

// A unit's cells come from blocks of its own; the blocks go back to the
// system with the unit's last cell, whether that comes back before the unit
// is retired or after. Cells of the process's pools go back to those.
TEST(CellPool, AUnitsBlocksGoWithItsLastCell) {
  struct Case {
    const char* what;
    bool lastCellAfterRetiring;
  };
  for (const Case& c : {Case{"all cells back before the end", false}, Case{"one cell outlives the end", true}}) {
    CpppNodeCells::endUnit();
    void* before = CpppNodeCells::take(40);  // a process cell
    ASSERT_NE(before, nullptr);
    std::size_t heldBefore = CpppCellBlocks::held();
    CpppNodeCells::beginUnit();
    std::vector<std::pair<void*, std::size_t>> cells;
    for (int i = 0; i < 5000; ++i) {
      std::size_t size = i % 3 ? 40 : 200;
      cells.push_back({CpppNodeCells::take(size), size});
      ASSERT_NE(cells.back().first, nullptr) << c.what;
      std::memset(cells.back().first, 0xA5, size);
    }
    auto* node = new CpppAst;  // nodes take their cells from the unit too
    void* sameSize = CpppNodeCells::take(sizeof(CpppAst));
    cells.push_back({sameSize, sizeof(CpppAst)});
    EXPECT_EQ(CpppSizedPool::ownerOf(node), CpppSizedPool::ownerOf(sameSize)) << c.what;
    EXPECT_NE(CpppSizedPool::ownerOf(before), CpppSizedPool::ownerOf(cells[0].first)) << c.what;
    std::size_t unitBlocks = CpppNodeCells::unitBlocks();
    EXPECT_GE(unitBlocks, 5u) << c.what;  // 3334 cells of 40 bytes, 1667 of 200
    EXPECT_EQ(CpppCellBlocks::held(), heldBefore + unitBlocks) << c.what;
    CpppNodeCells::give(before, 40);  // back to the process's pool, not the unit's
    EXPECT_EQ(CpppNodeCells::unitBlocks(), unitBlocks) << c.what;
    delete node;
    std::size_t keep = c.lastCellAfterRetiring ? 1 : 0;
    for (std::size_t i = keep; i < cells.size(); ++i) CpppNodeCells::give(cells[i].first, cells[i].second);
    CpppNodeCells::endUnit();
    if (keep) {
      EXPECT_EQ(CpppNodeCells::unitBlocks(), unitBlocks) << c.what;  // pinned by the one live cell
      CpppNodeCells::give(cells[0].first, cells[0].second);
    }
    EXPECT_EQ(CpppNodeCells::unitBlocks(), 0u) << c.what;
    EXPECT_EQ(CpppCellBlocks::held(), heldBefore) << c.what;
  }
}

TEST_F(SupportTypes, CellPoolGivesDistinctAlignedCellsAndFreesItsBlocksWhenEmpty) {
  // A pool of its own size, so that no record of the library shares it.
  using Pool = CpppCellPool<40>;
  Pool& pool = Pool::instance();
  std::vector<char*> cells;
  for (int i = 0; i < 3000; ++i) {  // three blocks
    auto* cell = static_cast<char*>(pool.take());
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(cell) % alignof(void*), 0u) << i;  // word-aligned
    std::memset(cell, i & 0xFF, 40);
    cells.push_back(cell);
  }
  for (int i = 0; i < 3000; ++i)  // no cell overlaps another
    ASSERT_EQ(static_cast<unsigned char>(cells[static_cast<std::size_t>(i)][39]), static_cast<unsigned>(i & 0xFF)) << i;
  pool.give(cells[5]);
  EXPECT_EQ(pool.take(), cells[5]);  // a returned cell is reused first
  for (char* cell : cells) pool.give(cell);  // the last one frees the blocks
  auto* again = static_cast<char*>(pool.take());  // a fresh block
  ASSERT_NE(again, nullptr);
  std::memset(again, 0, 40);
  pool.give(again);
}

TEST_F(SupportTypes, RegistryEraseAndFind) {
  CpppRegistry& r = CpppRegistry::instance();
  auto* node = new CpppAst;
  EXPECT_TRUE(r.find(node));
  std::size_t before = r.size();
  delete node;
  EXPECT_EQ(r.size(), before - 1);
  EXPECT_FALSE(CpppRegistry::isLive(node));
  EXPECT_FALSE(CpppRegistry::isLive(nullptr));
}

// ---------------------------------------------------------------- CpppAddressMap

// Erasing from a linear-probing run must keep every later key of the run
// findable: keys are erased in a shuffled order, and after each erasure all
// keys are looked up again. 2000 neighbouring words fill the first 64 slots
// many times over, so runs are long and wrap around the array's end.
TEST(AddressMap, EveryKeyStaysFindableWhileOthersAreErased) {
  std::vector<uint64_t> words(2000);
  std::vector<std::size_t> order(words.size());
  CpppAddressMap map;
  for (std::size_t i = 0; i < words.size(); ++i) {
    map.insert(&words[i], &words[(i + 1) % words.size()]);
    order[i] = i;
  }
  ASSERT_EQ(map.size(), words.size());
  std::shuffle(order.begin(), order.end(), std::mt19937(41));
  std::vector<bool> erased(words.size(), false);
  for (std::size_t step = 0; step < order.size(); ++step) {
    std::size_t gone = order[step];
    ASSERT_EQ(map.erase(&words[gone]), &words[(gone + 1) % words.size()]);
    erased[gone] = true;
    ASSERT_EQ(map.erase(&words[gone]), nullptr);  // absent now
    if (step % 7 != 0 && step + 1 != order.size()) continue;
    for (std::size_t i = 0; i < words.size(); ++i)
      ASSERT_EQ(map.find(&words[i]), erased[i] ? nullptr : &words[(i + 1) % words.size()]) << "key " << i << " after " << step;
  }
  EXPECT_EQ(map.size(), 0u);
  // Emptied, it takes keys again.
  map.insert(&words[5], &words[6]);
  EXPECT_EQ(map.find(&words[5]), &words[6]);
  EXPECT_EQ(map.find(&words[6]), nullptr);
}

// ---------------------------------------------------------------- scratch lists

// A walk inside a walk of the same use must not take the list the outer
// one is filling; a list handed back comes to the next walk empty, and one
// grown very large is not kept.
TEST(ScratchList, AWalkInsideAnotherGetsAListOfItsOwnAndEachStartsEmpty) {
  struct Use;
  const std::vector<int>* kept = nullptr;
  {
    CpppScratch<int, Use> outer;
    kept = &*outer;
    outer->assign({1, 2, 3});
    {
      CpppScratch<int, Use> inner;
      EXPECT_NE(&*inner, kept);
      EXPECT_TRUE(inner->empty());
      inner->assign(10, 7);
    }
    EXPECT_EQ(*outer, (std::vector<int>{1, 2, 3}));
  }
  {
    CpppScratch<int, Use> next;
    EXPECT_EQ(&*next, kept);  // the spare again, handed back empty
    EXPECT_TRUE(next->empty());
    EXPECT_GE(next->capacity(), 3u);
    next->resize(std::size_t{1} << 20);
  }
  CpppScratch<int, Use> after;
  EXPECT_TRUE(after->empty());
  EXPECT_LT(after->capacity(), std::size_t{1} << 20);
}
