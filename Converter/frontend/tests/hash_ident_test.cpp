// The hash table base (capacity, probing, growth points, iteration, the
// hashes) and the identifier table with its reserved words and pragma words.
#include <set>
#include <string>
#include <vector>

#include "Converter/frontend/tests/FrontendFixture.h"

using HashIdent = FrontendTest;

namespace {

// A table keyed by one pointer-sized word, as the pair and memo tables of
// the later stages are.
struct WordSlot : CpppHashRecord {
  uint32_t hash() const override { return cpppWordHash(key); }
  bool used = false;
  uintptr_t key = 0;
  int value = 0;
};

class WordTable : public CpppSlotTable<WordSlot> {
 public:
  explicit WordTable(int32_t n) : CpppSlotTable<WordSlot>(n) {}
  int32_t insert(uintptr_t key, int value) {
    WordSlot probe;
    probe.key = key;
    probe.value = value;
    return lookup(probe, true);
  }
  int32_t find(uintptr_t key) {
    WordSlot probe;
    probe.key = key;
    return lookup(probe, false);
  }

 protected:
  bool matches(int32_t index, const CpppHashRecord& key) const override {
    return slots_[index].key == static_cast<const WordSlot&>(key).key;
  }
};

}  // namespace

TEST_F(HashIdent, CapacityForExpectedEntries) {
  struct Case {
    int32_t n, capacity;
    uint32_t shift;
  } cases[] = {{0, 16, 28}, {4, 16, 28}, {13, 16, 28}, {14, 32, 27}, {4096, 8192, 19}, {8192, 16384, 18}};
  for (const Case& c : cases) {
    WordTable t(c.n);
    EXPECT_EQ(t.capacity, c.capacity) << c.n;
    EXPECT_EQ(t.shift, c.shift) << c.n;
    EXPECT_EQ(t.mask, static_cast<uint32_t>(c.capacity - 1));
    EXPECT_EQ(t.count, 0);
  }
}

TEST_F(HashIdent, GrowthHappensOnTheFifteenthInsertionOfASixteenSlotTable) {
  WordTable t(4);
  for (uintptr_t k = 1; k <= 14; ++k) {
    t.insert(k * 8, static_cast<int>(k));
    EXPECT_EQ(t.capacity, 16) << "after " << k << " insertions";
  }
  t.insert(15 * 8, 15);
  EXPECT_EQ(t.capacity, 32);
  EXPECT_EQ(t.shift, 27u);
  EXPECT_EQ(t.count, 15);
  for (uintptr_t k = 1; k <= 15; ++k) {
    int32_t slot = t.find(k * 8);
    ASSERT_GE(slot, 0);
    EXPECT_EQ(t.slot(slot).value, static_cast<int>(k));
  }
}

TEST_F(HashIdent, LookupOfPresentAndAbsentKeys) {
  WordTable t(16);
  int32_t slot = t.insert(0x1000, 7);
  EXPECT_EQ(t.count, 1);
  EXPECT_EQ(t.insert(0x1000, 8), slot);  // present: its slot, nothing stored
  EXPECT_EQ(t.slot(slot).value, 7);
  EXPECT_EQ(t.count, 1);
  EXPECT_EQ(t.find(0x2000), -1);
  EXPECT_EQ(t.count, 1);
}

TEST_F(HashIdent, ManyEntriesStayFindableThroughRepeatedGrowth) {
  WordTable t(4);
  for (uintptr_t k = 0; k < 20000; ++k) t.insert(k << 4, static_cast<int>(k));
  EXPECT_EQ(t.count, 20000);
  EXPECT_EQ(t.capacity, 32768);
  for (uintptr_t k = 0; k < 20000; k += 97) EXPECT_EQ(t.slot(t.find(k << 4)).value, static_cast<int>(k));
}

TEST_F(HashIdent, IterationVisitsExactlyTheUsedSlotsInOrder) {
  WordTable t(16);
  for (uintptr_t k = 1; k <= 9; ++k) t.insert(k * 4096, 0);
  std::vector<int32_t> expected, seen;
  for (int32_t i = 0; i < t.capacity; ++i)
    if (!t.isEmpty(i)) expected.push_back(i);
  CpppHashTableIter it;
  for (it.start(&t); it.valid(); it.next(&t)) seen.push_back(it.index);
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(seen.size(), 9u);
  CpppHashTableIter none;
  none.start(nullptr);
  EXPECT_FALSE(none.valid());
}

TEST_F(HashIdent, StringHash) {
  struct Case {
    const char* text;
    uint32_t hash;
  } cases[] = {
      {"", 0},
      {"A", 0x01000000},          // 65 << 24, low 30 bits
      {"AB", 0x01420000},
      {"ABCDE", 0x04424344},      // the fifth byte goes back to shift 24
      {"\x01\x01\x80", 0x3EFE8000},  // 0x80 sign-extends above its own byte
  };
  for (const Case& c : cases) EXPECT_EQ(stringHash(c.text), c.hash) << c.text;
}

TEST_F(HashIdent, WordHashUsesEveryBitOfAPointer) {
  // Keys that differ only above bit 32, or only in aligned middle bits,
  // must spread over the slots instead of landing on one.
  std::set<uint32_t> high, aligned;
  for (uint64_t i = 0; i < 1024; ++i) {
    high.insert(cpppWordHash(static_cast<uintptr_t>(i << 40)) >> 22);
    aligned.insert((cpppWordHash(static_cast<uintptr_t>(0x7f0000000000ull + i * 64)) * 0x9E3779B9u) >> 22);
  }
  EXPECT_GT(high.size(), 500u);
  EXPECT_GT(aligned.size(), 500u);
  EXPECT_NE(cpppWordHash(1, 2), cpppWordHash(2, 1));  // pairs are ordered
  EXPECT_NE(cpppWordHash(1, 2, 3), cpppWordHash(3, 2, 1));
  EXPECT_NE(cpppWordHash(8, 8), cpppWordHash(16, 16));  // XOR would map both to 0
}

// ---------------------------------------------------------------- identifiers

TEST_F(HashIdent, IdentifierTableIsMadeForFourThousandEntries) {
  CpppIdentTable& table = CpppIdentTable::global();
  EXPECT_EQ(table.capacity, 8192);
  EXPECT_EQ(table.shift, 19u);
  EXPECT_EQ(table.mask, 8191u);
  EXPECT_EQ(table.count, 71 + 33);
}

TEST_F(HashIdent, SameSpellingSameEntryCaseMatters) {
  CpppIdent a("counter"), b("counter"), c("Counter");
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.entry(), b.entry());
  EXPECT_NE(a, c);
  EXPECT_STREQ(a.text(), "counter");
  EXPECT_STREQ(a.outputText(), "counter");
  EXPECT_FALSE(a.isKeyword());
  EXPECT_EQ(a.keywordCode(), -1);
  EXPECT_EQ(a.pragmaCode(), -1);
  EXPECT_EQ(a.entry()->spelling.record(), a.entry()->outputName.record());  // one record for both texts
}

namespace {

// Checks "code word code word ..." against the identifier table: each word
// carries that code as keyword (or pragma) code and no code of the other kind.
int expectCodes(const char* table, bool pragma) {
  std::istringstream in(table);
  int code, n = 0;
  std::string word;
  while (in >> code >> word) {
    CpppIdent id(word.c_str());
    EXPECT_EQ(pragma ? id.pragmaCode() : id.keywordCode(), code) << word;
    EXPECT_EQ(pragma ? id.keywordCode() : id.pragmaCode(), -1) << word;
    EXPECT_EQ(pragma ? id.isPragmaWord() : id.isKeyword(), true) << word;
    ++n;
  }
  return n;
}

}  // namespace

TEST_F(HashIdent, EveryReservedWordHasItsCode) {
  const char* table =
      "257 asm 258 auto 259 break 260 case 261 catch 262 char 264 const 265 continue 266 default "
      "267 delete 268 do 269 double 270 enum 271 extern 272 alien 273 __at_ 274 small 275 compact "
      "276 large 277 reentrant 278 float 279 for 280 friend 281 goto 282 bdata 283 code 284 data "
      "285 far 286 idata 287 near 288 pdata 289 xdata 290 inline 291 int 292 long 293 bool 294 bit "
      "295 sbit 296 sfr 297 sfr16 298 new 299 operator 300 private 301 protected 302 public "
      "303 register 304 return 305 short 306 signed 307 static 309 switch 310 template 311 this "
      "312 throw 313 __task_ 314 using 316 interrupt 317 try 318 typedef 320 unsigned 321 virtual "
      "322 void 323 volatile 324 while 325 explicit 349 sizeof 382 if 383 else 385 class 386 struct "
      "387 union";
  EXPECT_EQ(expectCodes(table, false), 71);
}

TEST_F(HashIdent, EveryPragmaWordHasItsCode) {
  const char* table =
      "397 CODE 398 COMPACT 399 DB 400 DISABLE 401 EJECT 402 FF 403 I2 404 IV 405 NOIV 406 LARGE "
      "407 LISTINCLUDE 408 MAXARGS 409 NOAM 410 NOEXTEND 411 OJ 412 NOOJ 413 OT 414 OR 415 PL 416 PW "
      "417 PARM51 418 PARM251 419 PR 420 NOPR 421 REGFILE 422 ROM 423 SAVE 424 RESTORE 425 SMALL "
      "426 SYMBOLS 427 WARNINGLEVEL 428 REGPARMS 429 NOREGPARMS";
  EXPECT_EQ(expectCodes(table, true), 33);
}

TEST_F(HashIdent, WordsThatAreNotReserved) {
  for (const char* w : {"Class", "ASM", "Small", "true", "false", "_at_", "_task_", "Code", "code_"}) {
    CpppIdent id(w);
    EXPECT_FALSE(id.isKeyword()) << w;
    EXPECT_FALSE(id.isPragmaWord()) << w;
  }
  EXPECT_EQ(CpppIdent("code").keywordCode(), 283);   // lower case: the memory space
  EXPECT_EQ(CpppIdent("CODE").pragmaCode(), 397);    // upper case: the pragma word
  EXPECT_EQ(CpppIdent("CODE").keywordCode(), -1);
  EXPECT_EQ(CpppIdent("class").pragmaCode(), -1);
}

TEST_F(HashIdent, JoiningMeetsTheRegisteredEntry) {
  CpppIdent joined;
  joined.setConcat("_4private_", "12");
  EXPECT_EQ(joined, CpppIdent("_4private_12"));
  CpppIdent nothing;
  nothing.setConcat(nullptr, "x");
  EXPECT_EQ(nothing, CpppIdent("x"));

  std::string a(700, 'a'), b(700, 'b');
  CpppIdent longer;
  longer.setConcat(a.c_str(), b.c_str());
  EXPECT_EQ(std::string(longer.text()), a + std::string(323, 'b'));  // 1023 characters kept
}

TEST_F(HashIdent, RebindMakesAPrivateEntry) {
  CpppIdent original("widget");
  original.setOutputName("_widget_c");
  original.setGenerated(true);
  CpppIdent renamed = original;
  CpppName newName("Widget_1");
  renamed.rebind(newName);
  EXPECT_STREQ(renamed.text(), "Widget_1");
  EXPECT_STREQ(renamed.outputText(), "_widget_c");
  EXPECT_TRUE(renamed.isGenerated());
  EXPECT_EQ(renamed.entry()->spelling.record(), newName.record());  // shared, counted
  EXPECT_EQ(newName.record()->count, 2);
  // The output text is the old entry's record, not a copy; a later output
  // name of either entry leaves the other's alone.
  EXPECT_EQ(renamed.entry()->outputName.record(), original.entry()->outputName.record());
  original.setOutputName("_widget_d");
  EXPECT_STREQ(renamed.outputText(), "_widget_c");
  CpppIdent fresh("widget");
  EXPECT_EQ(fresh, original);
  EXPECT_NE(fresh, renamed);
  EXPECT_STREQ(fresh.text(), "widget");
  CpppIdentEntry* found = nullptr;
  EXPECT_FALSE(CpppIdentTable::global().find("Widget_1", found));  // not in the table
}

TEST_F(HashIdent, ANewOutputNameLeavesTheSharedSpellingRecordAlone) {
  CpppIdent made("gauge_reading");
  EXPECT_EQ(made.entry()->spelling.record()->count, 2);
  made.setOutputName("_gauge");
  EXPECT_STREQ(made.text(), "gauge_reading");
  EXPECT_STREQ(made.outputText(), "_gauge");
  EXPECT_EQ(made.entry()->spelling.record()->count, 1);
}

TEST_F(HashIdent, EmptyHandle) {
  CpppIdent none;
  EXPECT_STREQ(none.text(), "*NONE*");
  EXPECT_STREQ(none.outputText(), "*NONE*");
  EXPECT_FALSE(none.isKeyword());
  EXPECT_EQ(none.keywordCode(), -1);
  EXPECT_FALSE(none.isPragmaWord());
  EXPECT_EQ(none.pragmaCode(), -1);
  EXPECT_EQ(none.symbolData(), nullptr);
  EXPECT_EQ(none.outputName(), nullptr);
}

namespace {
int bindingsMade = 0, bindingsDestroyed = 0;
struct FakeBindings {};
}  // namespace

TEST_F(HashIdent, SymbolDataComesFromTheScopeStageAndDiesWithTheEntry) {
  CpppIdent id("x");
  // Counting hooks in place of the stage's, until the reload below installs
  // the stage's again.
  setScopeBindingHooks({[]() {
                          ++bindingsMade;
                          return reinterpret_cast<CpppScopeBindings*>(new FakeBindings);
                        },
                        [](CpppScopeBindings* b) {
                          ++bindingsDestroyed;
                          delete reinterpret_cast<FakeBindings*>(b);
                        }});
  CpppScopeBindings* data = id.symbolData();
  EXPECT_NE(data, nullptr);
  EXPECT_EQ(id.symbolData(), data);  // made once
  EXPECT_EQ(bindingsMade, 1);
  CpppLibrary::reload();  // the entry goes with the registry clean-up
  EXPECT_EQ(bindingsDestroyed, 1);
  EXPECT_NE(CpppIdent("y").symbolData(), nullptr);  // the load installed the stage's hooks again
}

TEST_F(HashIdent, ManyIdentifiersGrowTheTable) {
  std::vector<CpppIdent> ids;
  for (int i = 0; i < 10000; ++i) ids.emplace_back(("name" + std::to_string(i)).c_str());
  EXPECT_EQ(CpppIdentTable::global().capacity, 16384);
  for (int i = 0; i < 10000; i += 333) EXPECT_EQ(CpppIdent(("name" + std::to_string(i)).c_str()), ids[i]);
  EXPECT_EQ(CpppIdent("while").keywordCode(), 324);  // reserved words survive the growth
}

// Names the scanner adds are stored by a probe of their own: the table's
// general lookup must find each in its slot, before and after growth, and
// the count must follow.
TEST_F(HashIdent, NamesAddedOneAtATimeAreFoundByTheTablesLookup) {
  CpppIdentTable& table = CpppIdentTable::global();
  const int32_t before = table.count;
  const int32_t startCapacity = table.capacity;
  std::vector<CpppIdent> ids;
  auto expectAllFound = [&](std::size_t upTo) {
    for (std::size_t i = 0; i < upTo; ++i) {
      CpppIdentEntry* found = nullptr;
      const std::string text = "probe" + std::to_string(i);
      ASSERT_TRUE(table.find(text.c_str(), found)) << text;
      EXPECT_EQ(found, ids[i].entry()) << text;
    }
  };
  for (int i = 0; i < 2000; ++i) ids.emplace_back(("probe" + std::to_string(i)).c_str());
  EXPECT_EQ(table.capacity, startCapacity);  // no growth yet
  EXPECT_EQ(table.count, before + 2000);
  expectAllFound(ids.size());
  for (int i = 2000; i < 9000; ++i) ids.emplace_back(("probe" + std::to_string(i)).c_str());
  EXPECT_GT(table.capacity, startCapacity);
  EXPECT_EQ(table.count, before + 9000);
  expectAllFound(ids.size());
  // Asked again, every spelling gives its entry and adds nothing.
  for (int i = 0; i < 9000; i += 7) EXPECT_EQ(CpppIdent(("probe" + std::to_string(i)).c_str()), ids[i]);
  EXPECT_EQ(table.count, before + 9000);
}
