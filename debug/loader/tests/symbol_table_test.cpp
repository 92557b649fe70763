// The scope tree and the symbol lists: insertion order, duplicate drop, the
// lookups by name, address and id, and the end of a scope level.
#include <gtest/gtest.h>
#include <strings.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "debug/loader/tests/TableBuilders.h"

namespace {

// Copies the names along the scope's next chain, so the result is the list order itself. A scope
// without symbols gives an empty vector; the scope pointer is read unchecked and must not be null.
std::vector<std::string> Listed(const TModuleElement* scope) {
  std::vector<std::string> names;
  for (const TSymbolElement* s = scope->symbols; s != nullptr; s = s->next) names.push_back(s->name);
  return names;
}

// A program: global scope, module MAIN (1) with procedure main (2) holding a
// block (3), and module UTIL (4) with procedure helper (5).
class ProgramTables : public ::testing::Test {
 protected:
  // A new scope opens inside the current one, so the ends between the adds shape the tree. The
  // three ends after block 3 climb to main, to MAIN and to the global scope; without them UTIL
  // would not start from the global scope.
  void SetUp() override {
    ASSERT_EQ(table.Add_New_Element(GlobalScope()), EC_OK);
    Add(NewScope(1, SK_MODULE, "MAIN"));
    Add(NewScope(2, SK_PROCEDURE, "main"));
    Add(NewScope(3, SK_BLOCK, ""));
    table.End_of_level(nullptr, BT_BLOCK);
    table.End_of_level(nullptr, BT_PROCEDURE);
    table.End_of_level(nullptr, BT_MODULE);
    Add(NewScope(4, SK_MODULE, "UTIL"));
    Add(NewScope(5, SK_PROCEDURE, "helper"));
    table.End_of_level(nullptr, BT_PROCEDURE);
    table.End_of_level(nullptr, BT_MODULE);
  }
  // ASSERT_EQ returns only from the function it stands in, and that function must return void. A
  // failed add therefore marks the test as failed but leaves SetUp running.
  void Add(const ElementInfo& info) { ASSERT_EQ(table.Add_New_Element(info), EC_OK); }
  // Finding the scope moves the table's search cursor, and the helper hands back that cursor, so a
  // call also changes where a later lookup starts. EXPECT is used because ASSERT cannot stand in a
  // function that returns a value.
  TModuleElement* Scope(uint16_t id) {
    EXPECT_EQ(table.Find_module_id(id), 0);
    return table.SearchCursor();
  }
  TSymbolTable table;
};

TEST_F(ProgramTables, TreeHasGlobalScopeAndModulesAsOneChain) {
  TModuleElement* root = table.Root();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->scopeKind, SK_GLOBAL);
  // Modules hang on the root's next link, beside the global scope, and not below it. Code that
  // walks children from the root meets no module at all.
  EXPECT_EQ(root->child, nullptr);
  ASSERT_NE(root->next, nullptr);
  EXPECT_EQ(root->next->name, "MAIN");
  EXPECT_EQ(root->next->next->name, "UTIL");
  EXPECT_EQ(root->next->child->name, "main");
  EXPECT_EQ(root->next->child->child->scopeKind, SK_BLOCK);
  EXPECT_EQ(root->next->child->child->parent, root->next->child);
  EXPECT_EQ(root->next->next->child->parent, root->next->next);
}

// One row of an id lookup: the id asked for, the return value (0 when found, 1 when not) and the
// scope the cursor is on afterwards.
struct FindIdCase {
  uint16_t id;
  int result;
  uint16_t cursorId;  // where the search cursor stays
};

// The ids were given in the order the scopes were opened, which is also the pre-order of the tree.
// The rows share one table, so their order matters: a miss for 6 leaves the cursor on 5, where the
// row before it put it.
TEST_F(ProgramTables, FindModuleIdWalksThePreOrder) {
  const FindIdCase cases[] = {
      {0, 0, 0}, {1, 0, 1}, {2, 0, 2}, {3, 0, 3}, {4, 0, 4}, {5, 0, 5}, {6, 1, 5},
  };
  for (const FindIdCase& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(table.Find_module_id(c.id), c.result);
    EXPECT_EQ(table.FindedModuleId(), c.cursorId);
  }
}

TEST_F(ProgramTables, ModuleLookupsByName) {
  // Letter case does not count here: "util" finds UTIL, id 4.
  EXPECT_EQ(table.FindModuleNameOnly("util"), 0);
  EXPECT_EQ(table.FindedModuleId(), 4);
  EXPECT_EQ(table.FindModuleNameOnly("PROGRAM"), 1);  // the global scope is not a module
  // A failed lookup by name clears the cursor, unlike a failed lookup by id, and the id read
  // through a null cursor is 0xFFFF.
  EXPECT_EQ(table.SearchCursor(), nullptr);
  EXPECT_EQ(table.FindedModuleId(), 0xFFFF);

  EXPECT_EQ(table.FindModuleInScope("HELPER", 4), 0);
  EXPECT_EQ(table.FindedModuleId(), 5);
  // MAIN (1) equals "main" when case is ignored and is tested before its child, so the answer is 1
  // and not procedure 2.
  EXPECT_EQ(table.FindModuleInScope("main", 1), 0);  // the scope itself first, without case
  EXPECT_EQ(table.FindedModuleId(), 1);
  EXPECT_EQ(table.FindModuleInScope("main", 3), 1);  // the walk goes down and on, never back
  EXPECT_EQ(table.FindModuleInScope("", 2), 0);      // the unnamed block below main
  EXPECT_EQ(table.FindedModuleId(), 3);
  EXPECT_EQ(table.FindModuleInScope("nothing", 1), 1);
  // A start scope that does not exist gives the same 1 as a name that is not found.
  EXPECT_EQ(table.FindModuleInScope("main", 9), 1);

  ASSERT_NE(table.RetModuleName(5), nullptr);
  EXPECT_STREQ(table.RetModuleName(5), "helper");
  EXPECT_EQ(table.RetModuleName(9), nullptr);

  unsigned short id = 0;
  // Scope(3) first puts the cursor on the block. FindMainModule then climbs from block 3 through
  // procedure 2 to module 1, writes that id and moves the cursor there as well.
  EXPECT_EQ(table.FindMainModule(Scope(3), id), 0);
  EXPECT_EQ(id, 1);
  EXPECT_EQ(table.FindedModuleId(), 1);
  EXPECT_EQ(table.FindMainModule(nullptr, id), 1);

  // The cursor stands on MAIN after the climb above, so the walk must be reset before it can meet
  // MAIN as the first module. The third step fails and leaves the cursor on UTIL (4).
  table.Restart();
  EXPECT_EQ(table.Find_module_next(), 0);
  EXPECT_EQ(table.FindedModuleId(), 1);
  EXPECT_EQ(table.Find_module_next(), 0);
  EXPECT_EQ(table.Find_module_next(), 1);
  EXPECT_EQ(table.FindedModuleId(), 4);

  Info_Union info{};
  // Return_module_find describes the scope under the search cursor, so the cursor is set first.
  table.Find_module_id(2);
  ASSERT_EQ(table.Return_module_find(info), EC_OK);
  EXPECT_EQ(info.scope.scopeId, 2u);
  EXPECT_EQ(info.scope.scopeKind, SK_PROCEDURE);
  EXPECT_STREQ(info.scope.name, "main");
  EXPECT_STREQ(info.scope.fileName, "");
}

// One kind of end applied while block 3 is current, with the id that the call returns and the id
// of the current scope after it.
struct EndCase {
  const char* name;
  BLOCKTYPE blockType;
  uint16_t returned;
  uint16_t currentAfter;
};

// Inside MAIN / main / block: what each kind of end closes.
TEST(EndOfLevel, EachKindClosesWhatItNames) {
  // A procedure end climbs one level from where it stands. From the block that is 3 to 2, the same
  // step as a block end, and not out of the procedure to module 1.
  const EndCase cases[] = {
      {"block returns to the procedure", BT_BLOCK, 2, 2},
      {"procedure end returns to the enclosing scope", BT_PROCEDURE, 2, 2},
      {"module end goes to the global scope from any depth", BT_MODULE, 0, 0},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.name);
    // End_of_level changes the current scope, so each row builds its own table and starts again
    // inside the block.
    TSymbolTable table;
    ASSERT_EQ(table.Add_New_Element(GlobalScope()), EC_OK);
    ASSERT_EQ(table.Add_New_Element(NewScope(1, SK_MODULE, "MAIN")), EC_OK);
    ASSERT_EQ(table.Add_New_Element(NewScope(2, SK_PROCEDURE, "main")), EC_OK);
    ASSERT_EQ(table.Add_New_Element(NewScope(3, SK_BLOCK, "")), EC_OK);
    EXPECT_EQ(table.End_of_level(nullptr, c.blockType), c.returned);
    EXPECT_EQ(table.Current_module(), c.currentAfter);
    // After an end, the scope that receives symbols is the one that has just become current.
    EXPECT_EQ(table.ReceivingScope(), table.Current_module_ptr());
  }
  // A module end clears nesting: the next scope is a sibling module.
  TSymbolTable table;
  ASSERT_EQ(table.Add_New_Element(GlobalScope()), EC_OK);
  ASSERT_EQ(table.Add_New_Element(NewScope(1, SK_MODULE, "A")), EC_OK);
  ASSERT_EQ(table.Add_New_Element(NewScope(2, SK_PROCEDURE, "f")), EC_OK);
  EXPECT_EQ(table.End_of_level(nullptr, BT_MODULE), 0);
  ASSERT_EQ(table.Add_New_Element(NewScope(3, SK_MODULE, "B")), EC_OK);
  EXPECT_EQ(table.Root()->next->next->name, "B");
  // A module has no parent link, although the global scope was current when it was added. A climb
  // through the parents therefore stops at the module.
  EXPECT_EQ(table.Root()->next->next->parent, nullptr);
  // On the global scope a procedure end has no parent to go to.
  EXPECT_EQ(table.End_of_level(nullptr, BT_MODULE), 0);
  EXPECT_EQ(table.End_of_level(nullptr, BT_PROCEDURE), 0);
  EXPECT_EQ(table.Current_module_ptr(), table.Root());
}

TEST(ScopeEntries, BadKindsAndASecondGlobalScope) {
  TSymbolTable table;
  // A valid global entry with only its kind changed, so the kind alone causes the refusal. Values
  // above and below the known ones are tried, and neither leaves a root behind.
  ElementInfo unknown = GlobalScope();
  unknown.entryKind = 3;
  EXPECT_EQ(table.Add_New_Element(unknown), EC_INCONSISTENT);
  unknown.entryKind = -1;
  EXPECT_EQ(table.Add_New_Element(unknown), EC_INCONSISTENT);
  EXPECT_EQ(table.Root(), nullptr);
  // A symbol before any scope has nowhere to go.
  EXPECT_EQ(table.Add_New_Element(SymbolEntry("x", 0, LOC_DATA, 1)), EC_INCONSISTENT);

  ASSERT_EQ(table.Add_New_Element(GlobalScope("FIRST")), EC_OK);
  ASSERT_EQ(table.Add_New_Element(NewScope(1, SK_MODULE, "M")), EC_OK);
  // A second global entry reports EC_OK but has no effect: the root keeps its name, module 1 stays
  // current and nothing is chained after it.
  EXPECT_EQ(table.Add_New_Element(GlobalScope("SECOND")), EC_OK);
  EXPECT_EQ(table.Root()->name, "FIRST");
  EXPECT_EQ(table.Current_module(), 1);
  EXPECT_EQ(table.Root()->next->next, nullptr);
}

// Symbols in the order they are added, and the names expected along the list afterwards.
struct InsertCase {
  const char* name;
  std::vector<ElementInfo> symbols;
  std::vector<std::string> order;
};

// The list is ordered by space number, then by address, and a new symbol goes behind those with an
// equal key. With a20 and a30 present, b20 lands between them. A copy is compared only with the
// symbol it would directly follow, so a20, b20, a20 keeps both a20 entries.
TEST(SymbolInsertion, SortedBySpaceThenAddressTiesAfterAndCopiesDropped) {
  const InsertCase cases[] = {
      {"address order within a space",
       {SymbolEntry("a30", 0, LOC_DEFDATA, 0x30), SymbolEntry("a20", 0, LOC_DEFDATA, 0x20)},
       {"a20", "a30"}},
      {"an equal address goes after the earlier one",
       {SymbolEntry("a30", 0, LOC_DEFDATA, 0x30), SymbolEntry("a20", 0, LOC_DEFDATA, 0x20),
        SymbolEntry("b20", 0, LOC_DEFDATA, 0x20)},
       {"a20", "b20", "a30"}},
      {"an exact copy of the symbol it would follow is dropped",
       {SymbolEntry("a20", 0, LOC_DEFDATA, 0x20), SymbolEntry("a20", 0, LOC_DEFDATA, 0x20)},
       {"a20"}},
      {"a copy that differs in class is kept",
       {SymbolEntry("a20", 0, LOC_DEFDATA, 0x20), SymbolEntry("a20", 0, LOC_DEFDATA, 0x20, nullptr, 2)},
       {"a20", "a20"}},
      {"a copy that does not directly precede it is kept",
       {SymbolEntry("a20", 0, LOC_DEFDATA, 0x20), SymbolEntry("b20", 0, LOC_DEFDATA, 0x20),
        SymbolEntry("a20", 0, LOC_DEFDATA, 0x20)},
       {"a20", "b20", "a20"}},
      {"spaces ascend before addresses",
       {SymbolEntry("code", 0, LOC_CODE, 0x10), SymbolEntry("x", 0, LOC_XDATA, 0x5),
        SymbolEntry("d", 0, LOC_DATA, 0x7F), SymbolEntry("bit", 0, LOC_BIT, 0x0)},
       {"d", "bit", "x", "code"}},
      {"a lower address in a higher space goes after the lower space",
       {SymbolEntry("x0", 0, LOC_XDATA, 0), SymbolEntry("d9", 0, LOC_DATA, 9), SymbolEntry("x1", 0, LOC_XDATA, 1)},
       {"d9", "x0", "x1"}},
  };
  for (const InsertCase& c : cases) {
    SCOPED_TRACE(c.name);
    TSymbolTable table;
    ASSERT_EQ(table.Add_New_Element(GlobalScope()), EC_OK);
    // A dropped copy also returns EC_OK, so the return code does not tell whether the list grew.
    // Only the comparison of the names shows it.
    for (const ElementInfo& symbol : c.symbols) ASSERT_EQ(table.Add_New_Element(symbol), EC_OK);
    EXPECT_EQ(Listed(table.Root()), c.order);
  }
}

TEST(SymbolInsertion, ScopeWordZeroGoesToTheGlobalList) {
  TSymbolTable table;
  ASSERT_EQ(table.Add_New_Element(GlobalScope()), EC_OK);
  ASSERT_EQ(table.Add_New_Element(NewScope(1, SK_MODULE, "M")), EC_OK);
  ASSERT_EQ(table.Add_New_Element(NewScope(2, SK_PROCEDURE, "p")), EC_OK);
  // Procedure 2 is current here, yet scope word 0 sends the symbol to the root's list. The scope
  // word of the entry decides, not the nesting.
  ASSERT_EQ(table.Add_New_Element(SymbolEntry("pub", 0, LOC_CODE, 0x100)), EC_OK);
  ASSERT_EQ(table.Add_New_Element(SymbolEntry("loc", 2, LOC_DATA, 0x08)), EC_OK);
  // Scope word 0x10000 has low 16 bits 0: global as well.
  ASSERT_EQ(table.Add_New_Element(SymbolEntry("wide", 0x10000, LOC_CODE, 0x200)), EC_OK);
  EXPECT_EQ(Listed(table.Root()), (std::vector<std::string>{"pub", "wide"}));
  EXPECT_EQ(Listed(table.Current_module_ptr()), (std::vector<std::string>{"loc"}));
  // Adding to the global list does not redirect later symbols: the procedure is still the
  // receiving scope after "wide" went to the root.
  EXPECT_EQ(table.ReceivingScope(), table.Current_module_ptr());
  Info_Union info{};
  ASSERT_EQ(table.Return_symbol_find(info), EC_OK);  // the receiving list's first symbol
  EXPECT_STREQ(info.symbol.name, "loc");
}

// The list order against a plain model (walk the list, insert after the
// last key not above, drop an exact copy of the one it would follow), for
// symbols in any order: rising addresses, falling ones, many equal keys,
// spaces out of order and repeated copies. Lookups between insertions make
// the table use its address index while the list still grows.
struct ModelSymbol {
  std::string name;
  LOCATE space;
  uint32_t address;
  uint32_t symbolClass;
  // Compares name, space, address and class together. This is what the model means by an exact
  // copy, so two symbols that differ only in class are both kept.
  bool operator==(const ModelSymbol&) const = default;
};

// One generated run of insertions. The seed is fixed, so a failing pattern repeats with the same
// symbols.
struct OrderPattern {
  const char* what;
  unsigned seed;
  int count;
  uint32_t addressRange;  // addresses below it
  bool rising;            // addresses mostly rise, as a reader meets them
  int lookupEvery;        // 0: no lookups while inserting
  // A count taken from the front of the array of spaces: 10 stops before the values 40 and -2, and
  // 12 takes them in. It must be at least 1, being a divisor, and not above the array's length,
  // since it bounds the index.
  std::size_t spaces;     // how many of the spaces below are used
};

TEST(SymbolInsertion, OrderEqualsAPlainSortedInsertion) {
  const OrderPattern patterns[] = {
      {"random keys, many ties", 1, 3000, 64, false, 0, 10},
      {"random keys, few ties", 2, 3000, 0x10000, false, 0, 10},
      {"rising addresses in interleaved spaces", 3, 3000, 0x10000, true, 0, 10},
      {"random keys with lookups while inserting", 4, 3000, 256, false, 7, 10},
      {"rising addresses with lookups while inserting", 5, 3000, 0x10000, true, 13, 10},
      {"a few symbols", 6, 12, 8, false, 3, 10},
      {"few spaces, random keys", 7, 3000, 128, false, 0, 4},
      {"few spaces, rising addresses", 8, 3000, 0x10000, true, 0, 3},
      {"few spaces, rising addresses with lookups", 9, 3000, 0x10000, true, 11, 5},
      {"one space, falling addresses", 10, 500, 0x10000, false, 0, 1},
      // Space numbers no reader gives (above every named space, negative)
      // are placed by the index alone.
      {"odd space numbers too, rising addresses", 11, 3000, 0x10000, true, 0, 12},
      {"odd space numbers too, random keys with lookups", 12, 3000, 256, false, 5, 12},
  };
  const LOCATE spaces[] = {LOC_DATA, LOC_CODE, LOC_XDATA, LOC_BIT, LOC_IDATA, static_cast<LOCATE>(15), LOC_CODE2,
                           LOC_NUMBER, LOC_SFR, LOC_PDATA, static_cast<LOCATE>(40), static_cast<LOCATE>(-2)};
  for (const OrderPattern& pattern : patterns) {
    SCOPED_TRACE(pattern.what);
    std::mt19937 random(pattern.seed);
    TSymbolTable table;
    ASSERT_EQ(table.Add_New_Element(GlobalScope()), EC_OK);
    std::vector<ModelSymbol> model;
    std::vector<ModelSymbol> made;
    // One counter for each space, so addresses climb within a space while the spaces themselves
    // are mixed.
    uint32_t rising[sizeof spaces / sizeof spaces[0]] = {};
    for (int i = 0; i < pattern.count; ++i) {
      ModelSymbol symbol;
      // About one draw in eight repeats an earlier symbol with all its fields. The emptiness test
      // comes first because the draw from made divides by its size.
      if (!made.empty() && random() % 8 == 0) {
        symbol = made[random() % made.size()];  // a copy of an earlier one
      } else {
        std::size_t space = random() % pattern.spaces;
        // In a rising pattern about 15 draws in 16 advance the space's counter by 0 to 3; a step
        // of 0 gives an equal key. The rest jump anywhere below addressRange. 3000 steps of at
        // most 3 reach 9000, so the addresses stay within 16 bits.
        uint32_t address = pattern.rising && random() % 16 != 0 ? rising[space] += random() % 4
                                                                : static_cast<uint32_t>(random() % pattern.addressRange);
        // With only 50 names and two classes, symbols with equal keys are sometimes identical and
        // sometimes differ in one field, which exercises both dropping and keeping.
        symbol = {Numbered("s", static_cast<int>(random() % 50)), spaces[space], address,
                  static_cast<uint32_t>(random() % 2)};
        made.push_back(symbol);
      }
      // The space is compared as unsigned, so -2 becomes 0xFFFFFFFE and sorts behind 40 instead of
      // in front of the named spaces.
      auto key = [](const ModelSymbol& m) { return std::make_pair(static_cast<uint32_t>(m.space), m.address); };
      // Finds the first entry with a key above the new one, which places the symbol behind its
      // ties. For keys 5, 5, 8 in one space, a new 5 goes in at position 2.
      auto at = std::upper_bound(model.begin(), model.end(), symbol,
                                 [&](const ModelSymbol& a, const ModelSymbol& b) { return key(a) < key(b); });
      // Only the entry just before the position is compared. At the front there is none, so
      // begin() must be tested before at - 1 is read.
      if (at == model.begin() || !(*(at - 1) == symbol)) model.insert(at, symbol);
      ASSERT_EQ(table.Add_New_Element(SymbolEntry(symbol.name.c_str(), 0, symbol.space, symbol.address, nullptr,
                                                  symbol.symbolClass)),
                EC_OK);
      if (pattern.lookupEvery != 0 && i % pattern.lookupEvery == 0) {
        // Restart puts the search back on the global scope, whose list holds every symbol of this
        // test.
        table.Restart();
        TSymbolElement* found = table.FindSymbolAddr(static_cast<unsigned short>(symbol.address), symbol.space, 0);
        // The symbol is there even if the insertion above was dropped, because its equal twin is
        // already in the list. Only the address is compared, since an earlier tie with another
        // name may be the one found.
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->address, symbol.address);
      }
    }
    std::vector<ModelSymbol> listed;
    for (const TSymbolElement* s = table.Root()->symbols; s != nullptr; s = s->next)
      listed.push_back({s->name, s->space, s->address, s->symbolClass});
    // Compares length, order and all four fields at once, so a lost, doubled or misplaced symbol
    // fails here.
    ASSERT_EQ(listed, model);
    // An address lookup finds the first symbol of its key in list order.
    table.Restart();
    for (std::size_t k = 0; k < model.size(); ++k) {
      // Only the first entry of a run with the same space and address is looked up; the later ones
      // cannot be reached by address.
      if (k > 0 && model[k - 1].space == model[k].space && model[k - 1].address == model[k].address) continue;
      // The lookup takes a 16-bit address. A wider one would be cut by the cast and ask for
      // another symbol.
      if (model[k].address > 0xFFFF) continue;
      TSymbolElement* found = table.FindSymbolAddr(static_cast<unsigned short>(model[k].address), model[k].space, 0);
      ASSERT_NE(found, nullptr);
      EXPECT_EQ((ModelSymbol{found->name, found->space, found->address, found->symbolClass}), model[k]);
    }
  }
}

// A batch lands as its symbols do one by one, across pool chunks, with
// copies dropped and counted once, and names cut at a NUL.
TEST(SymbolInsertion, ABatchPlacesSymbolsAsOneByOne) {
  // 700 distinct symbols, data addresses out of order, then exact copies.
  std::vector<std::string> names;
  // Every 97th name, starting with 0, gets a NUL and an "x" behind it, so the batch carries names
  // whose given length goes past their end.
  for (int i = 0; i < 700; ++i) names.push_back(Numbered("b", i) + (i % 97 == 0 ? std::string(1, '\0') + "x" : ""));
  std::vector<SymbolToAdd> batch;
  // As many symbols as three whole pool chunks hold, plus five. The count has to reach 700 for the
  // expected number of distinct symbols to hold.
  const int count = 3 * static_cast<int>(kPoolChunkBytes / sizeof(TSymbolElement)) + 5;
  for (int i = 0; i < count; ++i) {
    if (i >= 700) {
      // Entries from 700 on repeat the first 700 in turn. The standard library allows push_back of
      // the vector's own element, even when the vector grows.
      batch.push_back(batch[static_cast<std::size_t>(i % 700)]);
      continue;
    }
    const std::string& name = names[static_cast<std::size_t>(i)];
    // The entry points into names, which must stay unchanged while the batch is in use. The keys
    // are all distinct: code addresses are i itself, and 701 is prime, so i * 7 modulo 701 does
    // not repeat below 701. The data addresses jump about: 1 gives 7, 100 gives 700, 101 gives 6.
    // With unique keys, each repeat lands right behind its twin and is dropped.
    batch.push_back({name.data(), static_cast<uint32_t>(name.size()), i % 3 == 0 ? LOC_CODE : LOC_DATA,
                     static_cast<uint32_t>(i % 3 == 0 ? i : (i * 7) % 701), nullptr});
  }
  // Writes each symbol as name@space:address, so two tables can be compared by value although
  // their elements lie in different memory.
  auto listed = [](const TSymbolTable& table) {
    std::vector<std::string> out;
    for (const TSymbolElement* s = table.Root()->symbols; s != nullptr; s = s->next)
      out.push_back(s->name + "@" + std::to_string(s->space) + ":" + std::to_string(s->address));
    return out;
  };
  TTableHolder single(nullptr), batched(nullptr);
  ASSERT_EQ(single.symbolTable->Add_New_Element(GlobalScope()), EC_OK);
  ASSERT_EQ(batched.symbolTable->Add_New_Element(GlobalScope()), EC_OK);
  for (const SymbolToAdd& entry : batch)
    ASSERT_EQ(single.symbolTable->AddSymbol(std::string_view(entry.name, entry.nameLength), 0, 0, entry.space,
                                            entry.address, nullptr),
              EC_OK);
  std::size_t added = 0;
  ASSERT_EQ(batched.symbolTable->AddSymbols(batch.data(), batch.size(), 0, 0, added), EC_OK);
  // The count covers each entry taken from the batch, dropped copies included; RetSymbolNumber
  // below counts only what stayed in the list.
  EXPECT_EQ(added, batch.size());
  EXPECT_EQ(listed(*batched.symbolTable), listed(*single.symbolTable));
  EXPECT_EQ(batched.RetSymbolNumber(), 700);  // the copies are dropped
  EXPECT_EQ(single.RetSymbolNumber(), 700);
  std::vector<std::string> kept = listed(*batched.symbolTable);
  // Entry 0 is a code symbol at address 0, and 13 is the number of LOC_CODE.
  EXPECT_NE(std::find(kept.begin(), kept.end(), "b0@13:0"), kept.end());  // "b0", NUL, "x" is "b0"
  for (const std::string& entry : kept) EXPECT_EQ(entry.find('\0'), std::string::npos);
}

// A name ends at its first NUL wherever that falls in the words the table
// scans, keeps at most 255 characters, and stays intact when the names fill
// more than one chunk of the table's text pool.
TEST(SymbolInsertion, NamesEndAtTheFirstNulAndAreCutAt255) {
  TTableHolder holder(nullptr);
  TSymbolTable& table = *holder.symbolTable;
  ASSERT_EQ(table.Add_New_Element(GlobalScope()), EC_OK);
  // The name as handed over, which may hold a NUL, and the name the table should keep.
  struct Case {
    std::string given;
    std::string kept;
  };
  std::vector<Case> cases;
  // Each length puts the NUL at every place after the first character, so the cut falls at each
  // offset within a machine word. A length of n gives n cases, one plain and n - 1 cut, which
  // makes 1 + 2 + ... + 24 = 300 in all.
  for (std::size_t length = 1; length <= 24; ++length) {
    std::string plain;
    for (std::size_t i = 0; i < length; ++i) plain += static_cast<char>('a' + i);
    cases.push_back({plain, plain});
    for (std::size_t nul = 1; nul < length; ++nul) {
      std::string cut = plain;
      cut[nul] = '\0';
      cases.push_back({cut, plain.substr(0, nul)});
    }
  }
  // Taken just before the long name is added, so it is that name's index: 300.
  const uint32_t longAddress = static_cast<uint32_t>(cases.size());  // each symbol's address is its place
  cases.push_back({std::string(300, 'L'), std::string(255, 'L')});
  cases.push_back({std::string(1, '\0') + "hidden", ""});
  // 250-character names past one 64 KB chunk.
  for (int i = 0; i < 400; ++i) {
    // Each name is filled to 250 characters, and 400 of them need 100,000 bytes, more than one
    // chunk of 65,536. The letter changes from name to name, so text overwritten by a neighbour
    // would show.
    std::string name = Numbered("long", i) + std::string(240, static_cast<char>('A' + i % 26));
    name.resize(250, 'z');
    cases.push_back({name, name});
  }
  // Rising addresses make the list order equal to the order of the cases. They also keep cases
  // with the same kept name, such as the many that end as "a", from being dropped as copies.
  uint32_t address = 0;
  for (const Case& c : cases)
    ASSERT_EQ(table.AddSymbol(c.given, 0, 0, LOC_DATA, address++, nullptr), EC_OK) << c.kept;
  std::vector<std::string> expected;
  for (const Case& c : cases) expected.push_back(c.kept);
  EXPECT_EQ(Listed(table.Root()), expected);
  Info_Union out{};
  // Finds the one symbol with an empty name, the case that begins with a NUL. The list keeps it
  // empty, and Return_symbol puts "UNKNOWN" in its place.
  const TSymbolElement* hidden = table.Root()->symbols;
  while (hidden != nullptr && !hidden->name.empty()) hidden = hidden->next;
  ASSERT_NE(hidden, nullptr);
  hidden->Return_symbol(out);
  EXPECT_STREQ(out.symbol.name, "UNKNOWN");
  const TSymbolElement* cutName = table.Find_symbol(std::string(255, 'L').c_str(), 1, 0);
  ASSERT_NE(cutName, nullptr);
  EXPECT_EQ(cutName->address, longAddress);
}

// Lookups by name answer the first symbol of the list with the name, also
// for symbols added after the first lookup (which builds the name index):
// checked against a walk of the list after every addition.
TEST(SymbolLookupByName, FirstInListOrderBeforeAndAfterTheIndexExists) {
  TTableHolder holder(nullptr);
  TSymbolTable& table = *holder.symbolTable;
  ASSERT_EQ(table.Add_New_Element(GlobalScope()), EC_OK);
  // Three spellings that differ only in case, and a pair that differs only in the leading
  // underscore, so both comparison modes and the second search for "_" have something to tell
  // apart.
  const char* const names[] = {"Alpha", "alpha", "ALPHA", "beta", "_beta", "gamma"};
  const LOCATE spaces[] = {LOC_CODE, LOC_DEFDATA, LOC_XDATA};
  // The reference answer: the first match in list order by plain walking. It reads the table anew
  // at each call, so it sees the symbols added meanwhile.
  auto walk = [&](const std::string& name, bool caseSensitive) -> const TSymbolElement* {
    for (const TSymbolElement* s = table.Root()->symbols; s != nullptr; s = s->next)
      if (caseSensitive ? s->name.view() == name : strcasecmp(s->name.c_str(), name.c_str()) == 0) return s;
    return nullptr;
  };
  std::mt19937 random(7);
  // A later addition can become the first match. An "alpha" in LOC_XDATA added after an "Alpha" in
  // LOC_CODE stands before it in the list, so an index that kept the older symbol would answer
  // wrongly.
  for (int i = 0; i < 300; ++i) {
    const char* name = names[random() % std::size(names)];
    ASSERT_EQ(table.AddSymbol(name, 0, 0, spaces[random() % 3], static_cast<uint32_t>(random() % 64), nullptr),
              EC_OK);
    // "delta" is not among the names, so one question misses in every round.
    for (const char* asked : {"alpha", "Alpha", "BETA", "beta", "gamma", "delta"}) {
      for (int caseSensitive : {0, 1}) {
        // The list is searched for the name, then for "_" and the name.
        const TSymbolElement* expected = walk(asked, caseSensitive != 0);
        // The underscore form is tried only after the whole list has no plain match, so a "beta"
        // far down the list wins over a "_beta" near its head.
        if (expected == nullptr) expected = walk(std::string("_") + asked, caseSensitive != 0);
        // Compares pointers, since several symbols may share the name and only the first one in
        // the list is right.
        ASSERT_EQ(table.Find_symbol(asked, caseSensitive, 0), expected) << asked << " " << i;
      }
    }
  }
}

// Module M (1) with procedure p (2); symbols placed as a reader would.
class Lookups : public ::testing::Test {
 protected:
  // A form of "count" stands in each of the three lists at its own address: 0x40 global, 0x30 in
  // the module as _COUNT and 0x10 in the procedure. The address of a result thus tells which list
  // answered.
  void SetUp() override {
    Add(GlobalScope());
    Add(SymbolEntry("count", 0, LOC_DEFDATA, 0x40));
    Add(SymbolEntry("_start", 0, LOC_CODE, 0x0));
    Add(SymbolEntry("Shared", 0, LOC_XDATA, 0x100));
    Add(NewScope(1, SK_MODULE, "M"));
    Add(SymbolEntry("_COUNT", 1, LOC_DEFDATA, 0x30));
    Add(SymbolEntry("modvar", 1, LOC_DEFDATA, 0x31));
    Add(NewScope(2, SK_PROCEDURE, "p"));
    Add(SymbolEntry("count", 2, LOC_DEFDATA, 0x10));
    Add(SymbolEntry("deep", 2, LOC_IDATA, 0x90));
    table.End_of_level(nullptr, BT_PROCEDURE);
    table.End_of_level(nullptr, BT_MODULE);
  }
  void Add(const ElementInfo& info) { ASSERT_EQ(table.Add_New_Element(info), EC_OK); }
  TSymbolTable table;
};

struct FindCase {
  const char* what;
  uint16_t from;  // search cursor scope id
  const char* name;
  int caseSensitive;
  int inner;
  // Addresses are unique across the fixture's symbols, so this one value identifies the expected
  // symbol.
  uint32_t address;  // of the expected symbol; kNoAddress when none is found
};

// Each list is searched for the name and then for "_" and the name before the search moves
// outward. From module 1, "count" without case stops at _COUNT (0x30) and does not reach the
// global count (0x40). With case, neither form fits in the module, so the global one answers.
TEST_F(Lookups, FindSymbolSearchOrder) {
  const FindCase cases[] = {
      {"the procedure's own symbol wins over its module's", 2, "count", 0, 0, 0x10},
      {"from the module, _COUNT is found for count without case", 1, "count", 0, 0, 0x30},
      {"case-sensitive: _COUNT is not count", 1, "count", 1, 0, 0x40},
      {"case-sensitive exact name in the procedure", 2, "count", 1, 0, 0x10},
      {"case-sensitive Count is not count", 2, "Count", 1, 0, kNoAddress},
      {"case-insensitive Count is count", 2, "Count", 0, 0, 0x10},
      {"the global list comes last", 2, "shared", 0, 0, 0x100},
      {"the retry with _ finds _start", 1, "start", 1, 0, 0x0},
      {"inner scopes only with searchInner", 1, "deep", 0, 0, kNoAddress},
      {"inner scopes with searchInner", 1, "deep", 0, 1, 0x90},
      {"inner search ignores case", 1, "DEEP", 1, 1, 0x90},
      {"from the global scope, inner scopes are not its children", 0, "deep", 0, 1, kNoAddress},
      {"nothing", 2, "missing", 0, 1, kNoAddress},
  };
  for (const FindCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The search starts at the search cursor, so each row sets it again.
    ASSERT_EQ(table.Find_module_id(c.from), 0);
    TSymbolElement* found = table.Find_symbol(c.name, c.caseSensitive, c.inner);
    // The symbol cursor follows every search, and a miss leaves it null, not on the earlier hit.
    EXPECT_EQ(table.SymbolCursor(), found);
    if (c.address == kNoAddress) {
      EXPECT_EQ(found, nullptr);
    } else {
      ASSERT_NE(found, nullptr);
      EXPECT_EQ(found->address, c.address);
    }
  }
}

TEST_F(Lookups, FindSymbolLocNeedsTheSpaceAndTheExactName) {
  ASSERT_EQ(table.Find_module_id(2), 0);
  ASSERT_NE(table.Find_symbolLoc("count", 0, 0, LOC_DEFDATA), nullptr);
  EXPECT_EQ(table.SymbolCursor()->address, 0x10u);
  EXPECT_EQ(table.Find_symbolLoc("count", 0, 0, LOC_XDATA), nullptr);
  // The name must match with its case even though the case argument is 0.
  EXPECT_EQ(table.Find_symbolLoc("COUNT", 0, 0, LOC_DEFDATA), nullptr);
  EXPECT_EQ(table.Find_symbolLoc("start", 0, 0, LOC_CODE), nullptr);  // no retry with _
  // Shared is in the global list, so this search also goes outward from the procedure.
  ASSERT_NE(table.Find_symbolLoc("Shared", 0, 0, LOC_XDATA), nullptr);
}

TEST_F(Lookups, FindSymbolAddrByScopeOrder) {
  ASSERT_EQ(table.Find_module_id(2), 0);
  // The procedure has nothing at 0x30; the answer comes from the list of its module.
  TSymbolElement* found = table.FindSymbolAddr(0x30, LOC_DEFDATA, 0);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->name, "_COUNT");
  EXPECT_EQ(table.FindSymbolAddr(0x30, LOC_DATA, 0), nullptr);  // another space
  ASSERT_EQ(table.Find_module_id(1), 0);
  // The symbol at 0x90 belongs to the procedure below module 1. Child scopes are searched only
  // when the last argument is 1, as the next line asks.
  EXPECT_EQ(table.FindSymbolAddr(0x90, LOC_IDATA, 0), nullptr);
  ASSERT_NE(table.FindSymbolAddr(0x90, LOC_IDATA, 1), nullptr);
}

TEST(SymbolAddress, AnAddressAbove16BitsNeverMatches) {
  TSymbolTable table;
  ASSERT_EQ(table.Add_New_Element(GlobalScope()), EC_OK);
  // The low 16 bits of 0x11234 are 0x1234, the address asked for below. The comparison has to use
  // the full width, or this symbol would match.
  ASSERT_EQ(table.Add_New_Element(SymbolEntry("banked", 0, LOC_CODE, 0x11234)), EC_OK);
  table.Restart();
  EXPECT_EQ(table.FindSymbolAddr(0x1234, LOC_CODE, 0), nullptr);
}

TEST(NearestSymbol, ExtentComesFromTheType) {
  // Declared before the symbol table, so it is destroyed after it and the type elements outlive
  // the symbols that refer to them.
  TTypeTable types(nullptr, VF_KEIL, LS_C);
  TTypeElement* dword = types.Pred_type_pointer(T_ULONG);  // 4 bytes
  TypeInfo array;
  // An array of eight T_UCHAR elements, which gives its symbol an extent of 8 bytes.
  array.code = T_ARRAY;
  array.payload.array.dimensionCount = 1;
  array.payload.array.element = {types.Pred_type_pointer(T_UCHAR), 3};
  array.payload.array.dimensions = new DimensionNode{8, nullptr};
  ERRORCODE result = EC_FAIL;
  TTypeElement* eight = types.Add_New_Element_And_Get_Id(array, result);
  ASSERT_EQ(result, EC_OK);

  TSymbolTable table;
  ASSERT_EQ(table.Add_New_Element(GlobalScope()), EC_OK);
  // Added before buf30 at the same address and so first in the list. It has no type and hence no
  // extent, and the lookup passes over it.
  ASSERT_EQ(table.Add_New_Element(SymbolEntry("untyped30", 0, LOC_DEFDATA, 0x30)), EC_OK);
  ASSERT_EQ(table.Add_New_Element(SymbolEntry("buf30", 0, LOC_DEFDATA, 0x30, eight)), EC_OK);
  ASSERT_EQ(table.Add_New_Element(SymbolEntry("long40", 0, LOC_DEFDATA, 0x40, dword)), EC_OK);
  table.Restart();
  struct Case {
    // A symbol covers its address up to, but not including, address plus size: buf30 covers 0x30
    // to 0x37 and long40 covers 0x40 to 0x43. The addresses just past each end, and the one below
    // the first symbol, find nothing.
    unsigned short address;
    const char* expected;  // null when none
  } cases[] = {{0x30, "buf30"}, {0x35, "buf30"}, {0x37, "buf30"}, {0x38, nullptr},
               {0x40, "long40"}, {0x43, "long40"}, {0x44, nullptr}, {0x2F, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    TSymbolElement* found = table.FindNearestSymbolAddr(c.address, LOC_DEFDATA, 0);
    if (c.expected == nullptr) {
      EXPECT_EQ(found, nullptr);
    } else {
      ASSERT_NE(found, nullptr);
      EXPECT_EQ(found->name, c.expected);
    }
  }
}

TEST_F(Lookups, FindNextSymbolGivesTheDistanceToTheNext) {
  unsigned short size = 0;
  ASSERT_EQ(table.Find_module_id(1), 0);
  // FindNextSymbol measures from the symbol cursor, which this lookup sets.
  ASSERT_NE(table.FindSymbolAddr(0x30, LOC_DEFDATA, 0), nullptr);
  EXPECT_EQ(table.FindNextSymbol(size), 1);
  // From _COUNT at 0x30 to modvar at 0x31.
  EXPECT_EQ(size, 1);
  ASSERT_NE(table.FindSymbolAddr(0x31, LOC_DEFDATA, 0), nullptr);
  EXPECT_EQ(table.FindNextSymbol(size), 0);  // last of its list
  table.Restart();
  ASSERT_NE(table.FindSymbolAddr(0x0, LOC_CODE, 0), nullptr);
  EXPECT_EQ(table.FindNextSymbol(size), 0);  // code symbols have no size
}

TEST(NextSymbol, DistanceTwoLooksForAGlobalOneByteBelow) {
  TSymbolTable table;
  ASSERT_EQ(table.Add_New_Element(GlobalScope()), EC_OK);
  ASSERT_EQ(table.Add_New_Element(SymbolEntry("low", 0, LOC_DEFDATA, 0x1F)), EC_OK);
  ASSERT_EQ(table.Add_New_Element(NewScope(1, SK_MODULE, "M")), EC_OK);
  ASSERT_EQ(table.Add_New_Element(SymbolEntry("a", 1, LOC_DEFDATA, 0x20)), EC_OK);
  ASSERT_EQ(table.Add_New_Element(SymbolEntry("b", 1, LOC_DEFDATA, 0x22)), EC_OK);
  ASSERT_EQ(table.Find_module_id(1), 0);
  TSymbolElement* a = table.FindSymbolAddr(0x20, LOC_DEFDATA, 0);
  ASSERT_NE(a, nullptr);
  TModuleElement* module = table.SearchCursor();
  unsigned short size = 0;
  EXPECT_EQ(table.FindNextSymbol(size), 1);
  // The next symbol, b, is at 0x22, two bytes after a. That distance triggers the look at 0x20 - 1
  // in the global list, and the size becomes 0x22 - 0x1F = 3.
  EXPECT_EQ(size, 3);  // from the global symbol at 0x1F
  // The look into the global list must not be visible to the caller: both cursors are back where
  // they were.
  EXPECT_EQ(table.SymbolCursor(), a);
  EXPECT_EQ(table.SearchCursor(), module);
}

TEST_F(Lookups, IterationWalksLocalsOutwardButNeverIntoTheGlobalScope) {
  // Puts the symbol cursor on the head of the global list; the rest is reached through the next
  // links.
  EXPECT_EQ(table.SetFirstPublicSymbol(), 1);
  std::vector<uint32_t> publics;
  for (TSymbolElement* s = table.SymbolCursor(); s != nullptr; s = s->next) publics.push_back(s->address);
  EXPECT_EQ(publics.size(), 3u);

  ASSERT_EQ(table.Find_module_id(2), 0);
  std::vector<std::string> seen;
  // The two calls return nonzero while the cursor is on a symbol. At the end of procedure 2's list
  // the walk goes on with its module's list and stops there, and the cursor is then null.
  for (int more = table.SetFirstLocalSymbol(); more != 0; more = table.SetNextSymbol())
    seen.push_back(table.SymbolCursor()->name);
  EXPECT_EQ(seen, (std::vector<std::string>{"count", "deep", "_COUNT", "modvar"}));
  EXPECT_EQ(table.SymbolCursor(), nullptr);
}

TEST(ScopeLanguage, SetLangFollowsFirstChildrenAndFirstModuleLanguage) {
  TSymbolTable table;
  ASSERT_EQ(table.Add_New_Element(GlobalScope()), EC_OK);
  EXPECT_EQ(table.GetFirstModuleLanguage(), LT_NOTSET);
  ASSERT_EQ(table.Add_New_Element(NewScope(1, SK_MODULE, "M")), EC_OK);
  ASSERT_EQ(table.Add_New_Element(NewScope(2, SK_PROCEDURE, "f")), EC_OK);
  // Closing f makes g its sibling. Without this end, g would become a child of f and lie on the
  // chain that SetLang follows.
  table.End_of_level(nullptr, BT_PROCEDURE);
  ASSERT_EQ(table.Add_New_Element(NewScope(3, SK_PROCEDURE, "g")), EC_OK);
  table.End_of_level(nullptr, BT_MODULE);
  TModuleElement* module = table.Root()->next;
  table.SetLang(module, LT_PLM);
  EXPECT_EQ(module->language, LT_PLM);
  EXPECT_EQ(module->child->language, LT_PLM);
  EXPECT_EQ(module->child->next->language, LT_NOTSET);  // a second child is not on the chain
  EXPECT_EQ(table.GetFirstModuleLanguage(), LT_PLM);
  table.SetLang(nullptr, LT_C);  // nothing happens
}

TEST(ScopeState, FunctionScopeSkipsBlocksAndRangesSetTheCurrentScope) {
  TSymbolTable table;
  // With no scope at all the answer is 0, not a failure.
  EXPECT_EQ(table.FunctionScope(), 0);
  ASSERT_EQ(table.Add_New_Element(GlobalScope()), EC_OK);
  ASSERT_EQ(table.Add_New_Element(NewScope(1, SK_MODULE, "M")), EC_OK);
  ASSERT_EQ(table.Add_New_Element(NewScope(2, SK_PROCEDURE, "f")), EC_OK);
  ASSERT_EQ(table.Add_New_Element(NewScope(3, SK_BLOCK, "")), EC_OK);
  ASSERT_EQ(table.Add_New_Element(NewScope(4, SK_BLOCK, "")), EC_OK);
  // Climbs from block 4 through block 3 to the first scope that is not a block, procedure 2.
  EXPECT_EQ(table.FunctionScope(), 2);
  TModuleElement* block = table.Current_module_ptr();
  table.SetBlockRange(block, Line(1, 4, 0x120, 5));
  // The second line extends the range: the start stays at 0x120 and the end moves to 0x128.
  table.SetBlockRange(block, Line(1, 4, 0x128, 6));
  EXPECT_EQ(block->start, 0x120u);
  EXPECT_EQ(block->end, 0x128u);
  // The start 0x120 plus 8 is 0x128, the end the block already has.
  table.DefineStopAddr(8);
  EXPECT_EQ(block->end, 0x128u);
  // With no known start there is nothing to add the length to, so the end becomes kNoAddress as
  // well.
  table.StartFrameAddr(kNoAddress);
  table.DefineStopAddr(8);
  EXPECT_EQ(block->end, kNoAddress);
  // An unknown id gives null and leaves the current scope alone; a known one is returned and
  // becomes current.
  EXPECT_EQ(table.SetCurrentModule(7), nullptr);
  EXPECT_EQ(table.Current_module_ptr(), block);
  EXPECT_EQ(table.SetCurrentModule(1), table.Root()->next);
  EXPECT_EQ(table.Current_module(), 1);
}

TEST(SymbolRecords, ReturnedFormsAndUnknownNames) {
  TSymbolElement symbol;
  SymbolInfo in{};
  in.scope = 3;
  in.space = LOC_XDATA;
  in.address = 0x1234;
  // Assigning a SymbolInfo fills the element without a table. The name was not set, so the
  // returned form says "UNKNOWN" while the other fields come back as given.
  symbol = in;
  Info_Union out{};
  symbol.Return_symbol(out);
  EXPECT_STREQ(out.symbol.name, "UNKNOWN");
  EXPECT_EQ(out.symbol.scope, 3u);
  EXPECT_EQ(out.symbol.space, LOC_XDATA);
  EXPECT_EQ(out.symbol.address, 0x1234u);

  TModuleElement library;
  // An empty scope whose language was not set counts as a library module. Setting LT_PLM is enough
  // to end that, even with nothing else in the scope.
  EXPECT_EQ(library.IsLibraryModule(), 1);  // no lines, children or symbols
  library.language = LT_PLM;
  EXPECT_EQ(library.IsLibraryModule(), 0);
  library.language = LT_LIBRARY;
  EXPECT_EQ(library.IsLibraryModule(), 1);
}

}  // namespace
