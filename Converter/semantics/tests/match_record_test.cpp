// The match record: set, setKind, combine, accumulate and compare, and the
// counted chain of conversion chunks its copies share.
#include "Converter/semantics/tests/MatchingFixture.h"

using namespace CpppTypes;

namespace {

class MatchRecord : public MatchingTest {
 protected:
  static CpppMatch record(int32_t kind, int32_t count, int32_t value, int32_t subRank) {
    CpppMatch m(kind);
    m.count = count;
    m.value = value;
    m.subRank = subRank;
    return m;
  }
  static CpppMatch converting(int32_t kind, CpppTypeInfo* to) {
    CpppMatch m;
    m.setKind(kind, 0, to);
    return m;
  }
  static int32_t chainLength(const CpppMatch& m) {
    int32_t n = 0;
    for (CpppMatchList* c = m.list; c; c = c->next) ++n;
    return n;
  }
};

TEST_F(MatchRecord, Compare) {
  struct Case {
    CpppMatch a, b;
    bool useCount;
    int32_t order;
  } cases[] = {
      {CpppMatch(), CpppMatch(10), true, 1},                      // a fresh record is the worse
      {CpppMatch(0), CpppMatch(1), true, 0},
      {CpppMatch(1), CpppMatch(0), true, 0},
      {CpppMatch(0), CpppMatch(2), true, -1},
      {CpppMatch(4), CpppMatch(2), true, 1},
      {record(3, 5, 9, 1), record(3, 1, 0, 2), true, -1},         // subRank first
      {record(3, 1, 0, 2), record(3, 5, 9, 1), true, 1},
      {record(3, 2, 0, 1), record(3, 1, 9, 1), true, 1},          // then the count
      {record(3, 2, 0, 1), record(3, 1, 9, 1), false, -1},        // ... only when asked
      {record(4, 1, 1, 1), record(4, 1, 2, 1), true, -1},         // then the value
      {record(4, 1, 2, 1), record(4, 1, 2, 1), true, 0},
      {record(6, 1, 0, 1), record(6, 1, 0, 1), true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.a.kind) + " against " + std::to_string(c.b.kind));
    EXPECT_EQ(c.a.compare(c.b, c.useCount), c.order);
  }
}

TEST_F(MatchRecord, SetAndSetKind) {
  CpppObjectInfo* conversion = firstOf(t("S")->classScope()->registers().conversions)->asObjectInfo();
  CpppMatch byFunction;
  byFunction.set(6, 0, conversion);
  EXPECT_EQ(byFunction.count, 1);
  EXPECT_EQ(byFunction.subRank, 1);
  ASSERT_TRUE(byFunction.list);
  EXPECT_EQ(byFunction.list->items[0], conversion);
  EXPECT_EQ(byFunction.list->data[0], intType);  // the function's return type

  CpppMatch user;
  user.setKind(6, 0, intType);
  EXPECT_EQ(user.count, 0);
  EXPECT_FALSE(user.list);

  for (int32_t kind : {1, 2, 3, 4, 5, 7, 8}) {
    SCOPED_TRACE(kind);
    CpppMatch m = converting(kind, longType);
    EXPECT_EQ(m.count, 1);
    EXPECT_EQ(m.subRank, 1);
    ASSERT_TRUE(m.list);
    EXPECT_EQ(m.list->items[0], convertBuiltin());
    EXPECT_EQ(m.list->data[0], longType);
  }
  for (int32_t kind : {0, 9, 10, 11, 12}) {
    SCOPED_TRACE(kind);
    CpppMatch m = converting(kind, longType);
    EXPECT_EQ(m.count, 0);
    EXPECT_EQ(m.subRank, 0);
    EXPECT_FALSE(m.list);
    CpppMatch f;
    f.set(kind, 0, conversion);
    EXPECT_EQ(f.list != nullptr, kind == 12);
  }
  CpppMatch none;
  none.set(4, 2, nullptr);
  EXPECT_EQ(none.kind, 4);
  EXPECT_EQ(none.value, 2);
  EXPECT_FALSE(none.list);
  // A new set releases the old list.
  byFunction.set(10);
  EXPECT_FALSE(byFunction.list);
}

TEST_F(MatchRecord, Combine) {
  CpppMatch fresh;
  fresh.combine(record(4, 2, 3, 1));
  EXPECT_EQ(fresh.kind, 4);
  EXPECT_EQ(fresh.value, 3);
  EXPECT_EQ(fresh.subRank, 1);
  EXPECT_EQ(fresh.count, 2);

  CpppMatch twoFresh;
  twoFresh.count = 3;
  twoFresh.combine(CpppMatch());
  EXPECT_EQ(twoFresh.kind, 11);
  EXPECT_EQ(twoFresh.count, 0);

  CpppMatch equal = record(4, 1, 1, 1);
  equal.combine(record(4, 1, 5, 3));
  EXPECT_EQ(equal.value, 5);  // the larger
  EXPECT_EQ(equal.subRank, 1);
  EXPECT_EQ(equal.count, 2);

  CpppMatch worse = record(6, 1, 0, 1);
  worse.combine(record(2, 1, 7, 1));
  EXPECT_EQ(worse.kind, 6);
  EXPECT_EQ(worse.value, 0);

  // Lists: a record without one shares the other's; with one, the pairs of
  // the other's first chunk are pushed onto its own.
  CpppMatch a = converting(2, intType);
  CpppMatch b = converting(3, longType);
  CpppMatch shared;
  shared.set(0);
  shared.combine(b);
  EXPECT_EQ(shared.list, b.list);
  EXPECT_EQ(b.list->refCount, 2);
  a.combine(b);
  ASSERT_EQ(a.list->count, 2);
  EXPECT_EQ(a.list->data[0], intType);
  EXPECT_EQ(a.list->data[1], longType);
  // Combining a record with itself does not double its conversions.
  CpppMatch self = a;
  a.combine(self);
  EXPECT_EQ(a.list->count, 2);
}

TEST_F(MatchRecord, ACombinedChunkDropsWhatItCannotHold) {
  CpppMatch many = converting(2, intType);
  for (int i = 0; i < 20; ++i) many.combine(converting(2, longType));
  EXPECT_EQ(many.list->count, CpppMatchList::kCapacity);
  EXPECT_TRUE(many.list->overflowed);
}

TEST_F(MatchRecord, Accumulate) {
  CpppMatch total = converting(2, intType);
  total.accumulate(converting(4, longType));
  total.accumulate(converting(4, doubleType));
  EXPECT_EQ(total.kind, 4);
  EXPECT_EQ(total.count, 1);
  EXPECT_EQ(total.subRank, 3);
  EXPECT_EQ(chainLength(total), 3);
  EXPECT_EQ(total.list->at(2)->data[0], doubleType);

  // Exact positions add no subRank and keep a chain of empty chunks.
  CpppMatch exact(0);
  exact.accumulate(CpppMatch(0));
  exact.accumulate(CpppMatch(0));
  EXPECT_EQ(exact.kind, 0);
  EXPECT_EQ(exact.subRank, 0);
  EXPECT_EQ(chainLength(exact), 3);
  for (CpppMatchList* c = exact.list; c; c = c->next) EXPECT_EQ(c->count, 0);

  // A worse position takes over kind, count and value and adds its subRank;
  // a better one leaves the numbers.
  CpppMatch rising = record(3, 1, 0, 1);
  rising.accumulate(record(6, 2, 4, 1));
  EXPECT_EQ(rising.kind, 6);
  EXPECT_EQ(rising.count, 2);
  EXPECT_EQ(rising.value, 4);
  EXPECT_EQ(rising.subRank, 2);
  rising.accumulate(record(0, 0, 0, 0));
  EXPECT_EQ(rising.kind, 6);
  EXPECT_EQ(rising.subRank, 2);
  // Equal kinds: the larger count brings its value; equal counts keep the
  // larger value.
  CpppMatch same = record(4, 1, 1, 1);
  same.accumulate(record(4, 2, 0, 1));
  EXPECT_EQ(same.count, 2);
  EXPECT_EQ(same.value, 0);
  same.accumulate(record(4, 2, 6, 1));
  EXPECT_EQ(same.value, 6);
  EXPECT_EQ(same.subRank, 3);
}

TEST_F(MatchRecord, CopiesShareTheChain) {
  CpppMatch a = converting(3, intType);
  {
    CpppMatch copy(a);
    EXPECT_EQ(copy.list, a.list);
    EXPECT_EQ(a.list->refCount, 2);
    CpppMatch assigned;
    assigned = a;
    EXPECT_EQ(a.list->refCount, 3);
    assigned = assigned;  // self-assignment keeps the share
    EXPECT_EQ(a.list->refCount, 3);
    assigned = CpppMatch(10);
    EXPECT_EQ(a.list->refCount, 2);
    EXPECT_FALSE(assigned.list);
  }
  EXPECT_EQ(a.list->refCount, 1);
  // A change made through one holder is seen by the other.
  CpppMatch b = a;
  b.accumulate(converting(4, longType));
  EXPECT_EQ(chainLength(a), 2);
}

TEST_F(MatchRecord, ChunkOperations) {
  CpppMatchList* chunk = CpppMatchList::share(nullptr);
  EXPECT_EQ(chunk->refCount, 1);
  chunk->push(nullptr, intType);  // a missing item is ignored
  EXPECT_EQ(chunk->count, 0);
  chunk->push(convertBuiltin(), intType);
  chunk->merge(chunk);
  EXPECT_EQ(chunk->count, 1);
  CpppMatchList* second = chunk->appendChain(nullptr);
  CpppMatchList* other = CpppMatchList::share(nullptr);
  EXPECT_EQ(chunk->appendChain(other, second), other);
  EXPECT_EQ(other->refCount, 2);
  EXPECT_EQ(chunk->at(1), second);
  EXPECT_EQ(chunk->at(2), other);
  EXPECT_FALSE(chunk->at(3));
  CpppMatchList::release(other);
  CpppMatchList::release(chunk);  // the whole chain goes (LeakSanitizer checks)
}

// A long chain is released without a recursion per chunk.
TEST_F(MatchRecord, ALongChainIsReleased) {
  CpppMatch total(0);
  for (int i = 0; i < 200000; ++i) total.accumulate(CpppMatch(0));
  EXPECT_EQ(total.list->at(200000)->count, 0);
}

TEST_F(MatchRecord, ARecordAccumulatedIntoItselfStaysAChain) {
  CpppMatch total = converting(2, intType);
  total.accumulate(total);
  EXPECT_EQ(chainLength(total), 2);
  EXPECT_EQ(total.list->next->count, 0);
}

}  // namespace
