// The line table: both orders, the address finds with their tie rules, the
// finds by scope, and the removal of entries.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "debug/loader/tests/TableBuilders.h"

namespace {

std::vector<uint32_t> AddressOrder(const TLineTable& table) {
  std::vector<uint32_t> order;
  for (const TLineElement* e = table.head_line_address; e != nullptr; e = e->nextAddress) order.push_back(e->address);
  return order;
}

std::vector<uint32_t> GroupLines(const TLineElement* head) {
  std::vector<uint32_t> lines;
  for (const TLineElement* e = head; e != nullptr; e = e->nextInGroup) lines.push_back(e->line);
  return lines;
}

// Every entry's neighbours point back at it, in both orders.
void ExpectConsistent(const TLineTable& table) {
  const TLineElement* previous = nullptr;
  for (const TLineElement* e = table.head_line_address; e != nullptr; e = e->nextAddress) {
    EXPECT_EQ(e->prevAddress, previous);
    if (previous != nullptr) {
      EXPECT_LE(previous->address, e->address);
    }
    previous = e;
  }
  const TLineElement* previousGroup = nullptr;
  for (const TLineElement* g = table.head_module; g != nullptr; g = g->nextGroup) {
    EXPECT_EQ(g->prevGroup, previousGroup);
    EXPECT_EQ(g->prevInGroup, nullptr);
    for (const TLineElement* e = g; e->nextInGroup != nullptr; e = e->nextInGroup) {
      EXPECT_EQ(e->nextInGroup->prevInGroup, e);
      EXPECT_LE(e->LineNumber(), e->nextInGroup->LineNumber());
    }
    previousGroup = g;
  }
}

struct PlacementCase {
  const char* name;
  std::vector<LineInfo> lines;
  std::vector<uint32_t> addressOrder;
  std::vector<std::vector<uint32_t>> groups;  // line numbers per group, in group order
};

TEST(LinePlacement, BothOrders) {
  const PlacementCase cases[] = {
      {"addresses out of order",
       {Line(1, 1, 0x100, 10), Line(1, 1, 0x120, 12), Line(1, 1, 0x110, 11)},
       {0x100, 0x110, 0x120},
       {{10, 11, 12}}},
      {"a line below the head becomes the head",
       {Line(1, 1, 0x100, 10), Line(1, 1, 0x104, 8), Line(1, 1, 0x108, 9)},
       {0x100, 0x104, 0x108},
       {{8, 9, 10}}},
      {"equal line numbers go after the earlier ones",
       {Line(1, 1, 0x100, 10), Line(1, 1, 0x104, 12), Line(1, 1, 0x108, 10)},
       {0x100, 0x104, 0x108},
       {{10, 10, 12}}},
      {"a new block opens a new group, a return to an earlier block reuses it",
       {Line(1, 1, 0x100, 10), Line(1, 2, 0x110, 20), Line(1, 1, 0x120, 11), Line(1, 2, 0x130, 21)},
       {0x100, 0x110, 0x120, 0x130},
       {{10, 11}, {20, 21}}},
      {"another module ends the backward search",
       {Line(1, 1, 0x100, 10), Line(2, 2, 0x200, 5), Line(1, 1, 0x110, 11)},
       {0x100, 0x110, 0x200},
       {{10}, {5}, {11}}},
      {"an address below the head goes first; equal addresses stay together",
       {Line(1, 1, 0x200, 1), Line(1, 1, 0x100, 2), Line(1, 1, 0x200, 3), Line(1, 1, 0x150, 4)},
       {0x100, 0x150, 0x200, 0x200},
       {{1, 2, 3, 4}}},
      {"a new head of an earlier group keeps the group chain",
       {Line(1, 1, 0x100, 10), Line(1, 2, 0x110, 20), Line(1, 1, 0x120, 5)},
       {0x100, 0x110, 0x120},
       {{5, 10}, {20}}},
  };
  for (const PlacementCase& c : cases) {
    SCOPED_TRACE(c.name);
    TLineTable table;
    for (const LineInfo& line : c.lines) ASSERT_EQ(table.Add_New_Element(line), EC_OK);
    EXPECT_EQ(AddressOrder(table), c.addressOrder);
    std::vector<std::vector<uint32_t>> groups;
    for (const TLineElement* g = table.head_module; g != nullptr; g = g->nextGroup) groups.push_back(GroupLines(g));
    EXPECT_EQ(groups, c.groups);
    ExpectConsistent(table);
  }
}

TEST(LinePlacement, TiesInAddressOrderFollowTheWalkDirection) {
  // Near the insertion cursor the walk goes backward and puts the new entry
  // before the equal ones; from the far end it goes forward and puts it after.
  TLineTable table;
  ASSERT_EQ(table.Add_New_Element(Line(1, 1, 0x100, 1)), EC_OK);
  ASSERT_EQ(table.Add_New_Element(Line(1, 1, 0x1F0, 2)), EC_OK);
  ASSERT_EQ(table.Add_New_Element(Line(1, 1, 0x1F8, 3)), EC_OK);
  ASSERT_EQ(table.Add_New_Element(Line(1, 1, 0x1F0, 4)), EC_OK);  // backward from 0x1F8: before line 2
  ASSERT_EQ(table.Add_New_Element(Line(1, 1, 0x1F8, 5)), EC_OK);  // at the cursor's address: forward, after 3
  std::vector<uint32_t> lines;
  for (const TLineElement* e = table.head_line_address; e != nullptr; e = e->nextAddress) lines.push_back(e->line);
  EXPECT_EQ(lines, (std::vector<uint32_t>{1, 4, 2, 3, 5}));
  ExpectConsistent(table);
}

// Long runs of equal and nearby addresses, where a walk from the cursor or
// the head would pass many entries: every line lands where the walk rule
// puts it (after the entries not above its address going forward, before
// the equal ones going back from the cursor), through batches that take the
// appending path and removals in between. The model below states the rule
// on a plain vector.
TEST(LinePlacement, LongRunsKeepTheWalkRule) {
  struct Model {
    std::vector<std::pair<uint32_t, uint32_t>> entries;  // address, line
    std::size_t cursor = SIZE_MAX;                        // none
    void Add(uint32_t address, uint32_t line) {
      auto lastNotAbove = [&] {
        std::size_t at = 0;
        while (at < entries.size() && entries[at].first <= address) ++at;
        return at;
      };
      std::size_t at;
      if (entries.empty() || address < entries.front().first) {
        at = 0;
      } else if (cursor == SIZE_MAX || address >= entries[cursor].first) {
        at = lastNotAbove();
      } else if (entries[cursor].first - address <= address - entries.front().first) {
        at = 0;
        while (at < entries.size() && entries[at].first < address) ++at;
      } else {
        at = lastNotAbove();
      }
      entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(at), {address, line});
      cursor = at;
    }
    void Remove(std::size_t at) {
      entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(at));
      if (cursor == at) cursor = at > 0 ? at - 1 : 0;
      else if (cursor != SIZE_MAX && cursor > at) --cursor;
      if (entries.empty()) cursor = SIZE_MAX;
    }
  };
  TLineTable table;
  Model model;
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t bound) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % bound;
  };
  uint32_t lineNumber = 0;
  uint32_t top = 0x140;  // addresses above it go at the end, batches of them on the appending path
  for (int step = 0; step < 400; ++step) {
    std::vector<LineInfo> batch;
    std::size_t size = 1 + next(4);
    for (std::size_t i = 0; i < size; ++i) {
      uint32_t address = next(3) == 0 ? top += 2 : 0x100 + 4 * next(16);
      batch.push_back(Line(1, 1, address, ++lineNumber));
      model.Add(address, lineNumber);
    }
    std::size_t added = 0;
    ASSERT_EQ(table.AddLines(batch.data(), batch.size(), added), EC_OK);
    if (step % 9 == 8) {
      std::size_t at = next(static_cast<uint32_t>(model.entries.size()));
      TLineElement* victim = table.head_line_address;
      for (std::size_t i = 0; i < at; ++i) victim = victim->nextAddress;
      ASSERT_EQ(table.ExcludeLine(victim), EC_OK);
      model.Remove(at);
    }
  }
  std::vector<uint32_t> expected, lines;
  for (const auto& [address, line] : model.entries) expected.push_back(line);
  for (const TLineElement* e = table.head_line_address; e != nullptr; e = e->nextAddress) lines.push_back(e->line);
  EXPECT_EQ(lines, expected);
  ExpectConsistent(table);
}

// Lines handed over in one batch land as they do one by one: rising runs
// that fill several pool chunks, runs broken by a lower address, a lower
// line number, another block or another module, and equal addresses.
TEST(LinePlacement, ABatchPlacesLinesAsOneByOne) {
  std::vector<LineInfo> lines;
  const int perChunk = static_cast<int>(kPoolChunkBytes / sizeof(TLineElement));
  uint32_t address = 0x100;
  for (int i = 0; i < 2 * perChunk + 7; ++i) lines.push_back(Line(1, 1, address += 2, static_cast<uint32_t>(i + 1)));
  lines.push_back(Line(1, 1, 0x80, 5000));                 // below the run's addresses
  lines.push_back(Line(1, 1, address + 4, 3));             // below the group's last line number
  lines.push_back(Line(1, 1, address + 4, 6000));          // an equal address
  for (int i = 0; i < perChunk; ++i) lines.push_back(Line(1, 2, address + 8 + 2 * i, static_cast<uint32_t>(i)));
  lines.push_back(Line(2, 2, 0x10, 1));                    // another module
  for (int i = 0; i < 40; ++i) lines.push_back(Line(2, 2, 0x12 + i, static_cast<uint32_t>(i + 2)));
  lines.push_back(Line(1, 1, address + 2, 7000));          // back to an earlier group

  auto orders = [](const TLineTable& table) {
    std::vector<std::vector<uint32_t>> result{{}};
    for (const TLineElement* e = table.head_line_address; e != nullptr; e = e->nextAddress) {
      result[0].push_back(e->address);
      result[0].push_back(e->line);
    }
    for (const TLineElement* g = table.head_module; g != nullptr; g = g->nextGroup) result.push_back(GroupLines(g));
    return result;
  };
  TLineTable single;
  for (const LineInfo& line : lines) ASSERT_EQ(single.Add_New_Element(line), EC_OK);
  TLineTable batched;
  std::size_t added = 0;
  ASSERT_EQ(batched.AddLines(lines.data(), lines.size(), added), EC_OK);
  EXPECT_EQ(added, lines.size());
  auto expected = orders(single);
  EXPECT_EQ(expected[0].size(), 2 * lines.size());
  EXPECT_EQ(orders(batched), expected);
  ExpectConsistent(batched);
  ExpectConsistent(single);
}

// Line_belong_block finds the group of every pair that opened one, from
// the current group back, including a group whose head changed and a group
// linked after a move; pairs without lines have no group.
TEST(LineGroups, BelongBlockFindsEveryOpenedGroupAndNoOther) {
  TLineTable table;
  for (uint16_t module = 1; module <= 40; ++module)
    for (uint16_t block = 1; block <= 5; ++block)
      ASSERT_EQ(table.Add_New_Element(Line(module, static_cast<uint16_t>(module * 8 + block), 0x100u * module + block, 10)),
                EC_OK);
  ASSERT_EQ(table.Add_New_Element(Line(40, 40 * 8 + 5, 0x4000, 3)), EC_OK);  // a new head of the current group
  for (uint16_t module = 1; module <= 40; ++module) {
    for (uint16_t block = 1; block <= 5; ++block) {
      const TLineElement* group = table.Line_belong_block(module, static_cast<uint16_t>(module * 8 + block));
      ASSERT_NE(group, nullptr) << module << " " << block;
      EXPECT_EQ(group->moduleId, module);
      EXPECT_EQ(group->prevInGroup, nullptr);  // a head
    }
    EXPECT_EQ(table.Line_belong_block(module, module), nullptr);  // the module scope itself has no lines
    EXPECT_EQ(table.Line_belong_block(module, static_cast<uint16_t>(module * 8 + 6)), nullptr);
  }
  EXPECT_EQ(table.Line_belong_block(40, 40 * 8 + 5)->LineNumber(), 3);

  // A detached entry linked in as a group of its own before the current
  // one is found too.
  TLineTable moved;
  ASSERT_EQ(moved.Add_New_Element(Line(1, 1, 0x100, 1)), EC_OK);
  TLineElement* first = moved.head_module;
  ASSERT_EQ(moved.Add_New_Element(Line(1, 1, 0x104, 2)), EC_OK);
  TLineElement* second = first->nextInGroup;
  first->nextInGroup = nullptr;
  second->prevInGroup = nullptr;
  second->blockId = 7;  // a procedure's lines cut out of the module's group
  moved.LinkGroupBefore(first, second);
  EXPECT_EQ(moved.head_module, second);
  EXPECT_EQ(moved.Line_belong_block(1, 7), second);
}

class ThreeLines : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const LineInfo& line : {Line(1, 1, 0x100, 10), Line(1, 1, 0x110, 11), Line(1, 1, 0x120, 12)})
      ASSERT_EQ(table.Add_New_Element(line), EC_OK);
    table.Restart();
  }
  uint32_t Cursor() const { return table.ReturnFindLine() != nullptr ? table.ReturnFindLine()->address : kNoAddress; }
  TLineTable table;
};

struct FindCase {
  uint32_t cursorAt;  // address to put the cursor on first (kNoAddress: head)
  uint32_t address;
  ERRORCODE result;
  uint32_t landed;    // cursor afterwards
};

TEST_F(ThreeLines, FindLineAddressExactFromEitherSide) {
  const FindCase cases[] = {
      {kNoAddress, 0x110, EC_OK, 0x110}, {0x120, 0x110, EC_OK, 0x110}, {0x100, 0x120, EC_OK, 0x120},
      {0x120, 0x100, EC_OK, 0x100},      {0x100, 0x115, EC_FAIL, 0x120}, {0x120, 0x115, EC_FAIL, 0x110},
      {0x100, 0x130, EC_FAIL, 0x100},     {0x120, 0x0F0, EC_FAIL, 0x120},
  };
  for (const FindCase& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.cursorAt << " -> " << c.address);
    table.Restart();
    if (c.cursorAt != kNoAddress) {
      ASSERT_EQ(table.FindLineAddress(c.cursorAt), EC_OK);
    }
    EXPECT_EQ(table.FindLineAddress(c.address), c.result);
    EXPECT_EQ(Cursor(), c.landed);
  }
}

TEST_F(ThreeLines, NearestAndBackward) {
  EXPECT_EQ(table.FindNearestLineAddress(0x110), EC_OK);
  EXPECT_EQ(Cursor(), 0x120u);
  EXPECT_EQ(table.FindNearestLineAddress(0x0FF), EC_FAIL);
  EXPECT_EQ(table.FindNearestLineAddress(0x120), EC_FAIL);  // nothing above
  EXPECT_EQ(table.FindNearestLineAddress(0x105), EC_OK);
  EXPECT_EQ(Cursor(), 0x110u);

  table.Restart();
  EXPECT_EQ(table.FindNearestLineAddressBack(0x115), EC_OK);  // forward walk, then one back
  EXPECT_EQ(Cursor(), 0x110u);
  EXPECT_EQ(table.FindNearestLineAddressBack(0x105), EC_OK);  // backward walk
  EXPECT_EQ(Cursor(), 0x100u);
  EXPECT_EQ(table.FindNearestLineAddressBack(0x120), EC_OK);
  EXPECT_EQ(Cursor(), 0x120u);
  EXPECT_EQ(table.FindNearestLineAddressBack(0x130), EC_FAIL);  // above the last entry
  EXPECT_EQ(table.FindNearestLineAddressBack(0x0F0), EC_FAIL);  // below the first

  Info_Union info{};
  ASSERT_EQ(table.FindLineAddress(0x110), EC_OK);
  ASSERT_EQ(table.Return_line_find(info), EC_OK);
  EXPECT_EQ(info.line.address, 0x110u);
  EXPECT_EQ(info.line.line, 11u);
  EXPECT_EQ(table.ReturnFindLineModId(), 1);
}

TEST(LineFinds, EmptyTableFindsNothing) {
  TLineTable table;
  Info_Union info{};
  EXPECT_EQ(table.FindLineAddress(0), EC_FAIL);
  EXPECT_EQ(table.FindNearestLineAddress(0), EC_FAIL);
  EXPECT_EQ(table.FindNearestLineAddressBack(0), EC_FAIL);
  EXPECT_EQ(table.Return_line_find(info), EC_FAIL);
  EXPECT_EQ(table.ReturnFindLineModId(), 0);
}

TEST(LineFinds, SameAddressPrefersTheHighestLineOfTheModule) {
  TLineTable table;
  ASSERT_EQ(table.Add_New_Element(Line(1, 1, 0x100, 10)), EC_OK);
  ASSERT_EQ(table.Add_New_Element(Line(1, 1, 0x104, 11)), EC_OK);
  ASSERT_EQ(table.Add_New_Element(Line(1, 1, 0x104, 12)), EC_OK);
  ASSERT_EQ(table.Add_New_Element(Line(1, 1, 0x104, 9)), EC_OK);
  ASSERT_EQ(table.Add_New_Element(Line(1, 1, 0x108, 13)), EC_OK);
  table.Restart();
  ASSERT_EQ(table.FindLineAddress(0x104), EC_OK);
  EXPECT_EQ(table.ReturnFindLine()->line, 12u);
  // Entering from above walks backward and chooses the same way.
  ASSERT_EQ(table.FindLineAddress(0x108), EC_OK);
  ASSERT_EQ(table.FindLineAddress(0x104), EC_OK);
  EXPECT_EQ(table.ReturnFindLine()->address, 0x104u);
  EXPECT_GE(table.ReturnFindLine()->line, 11u);
}

// The tie rule among entries of one address: scanning from the entry first
// reached (module m, line L), a later entry of m takes the cursor when its
// line is above L, where L stays the first entry's line (so the last such
// entry wins, not the highest line); an entry of another module takes it,
// and its module becomes m, when it and the next entry by address both have
// a follower in their groups.
TEST(LineFinds, TieRuleKeepsTheFirstReachedLine) {
  struct TieCase {
    const char* name;
    std::vector<LineInfo> lines;                // added in this order
    std::vector<uint32_t> runLines;             // the run at 0x104 in address order, as built
    uint32_t enterFrom;                         // cursor first put here (kNoAddress: none)
    uint32_t chosenLine;
  };
  const TieCase cases[] = {
      {"forward: the last line above L, not the highest",
       {Line(1, 1, 0x100, 10), Line(1, 1, 0x104, 11), Line(1, 1, 0x104, 13), Line(1, 1, 0x104, 12),
        Line(1, 1, 0x108, 14)},
       {11, 13, 12}, kNoAddress, 12},
      {"backward from above: scanned from the run's last entry",
       {Line(1, 1, 0x100, 10), Line(1, 1, 0x104, 11), Line(1, 1, 0x104, 13), Line(1, 1, 0x104, 12),
        Line(1, 1, 0x108, 14)},
       {11, 13, 12}, 0x108, 13},
      {"a line not above L leaves the cursor on the first",
       {Line(1, 1, 0x100, 10), Line(1, 1, 0x104, 11), Line(1, 1, 0x104, 9), Line(1, 1, 0x108, 14)},
       {11, 9}, kNoAddress, 11},
      {"another module whose group goes on takes the cursor; L stays",
       {Line(1, 1, 0x100, 10), Line(1, 1, 0x104, 20), Line(2, 2, 0x104, 5), Line(2, 2, 0x104, 7),
        Line(2, 2, 0x108, 8), Line(1, 1, 0x10C, 21)},
       {20, 5, 7}, kNoAddress, 5},
      {"another module whose group ends there does not",
       {Line(1, 1, 0x100, 10), Line(1, 1, 0x104, 20), Line(2, 2, 0x104, 5), Line(1, 1, 0x108, 21)},
       {20, 5}, kNoAddress, 20},
  };
  for (const TieCase& c : cases) {
    SCOPED_TRACE(c.name);
    TLineTable table;
    for (const LineInfo& line : c.lines) ASSERT_EQ(table.Add_New_Element(line), EC_OK);
    std::vector<uint32_t> run;
    for (const TLineElement* e = table.head_line_address; e != nullptr; e = e->nextAddress)
      if (e->address == 0x104) run.push_back(e->line);
    ASSERT_EQ(run, c.runLines);  // the fixture is the run it means to be
    table.Restart();
    if (c.enterFrom != kNoAddress) {
      ASSERT_EQ(table.FindLineAddress(c.enterFrom), EC_OK);
    }
    ASSERT_EQ(table.FindLineAddress(0x104), EC_OK);
    EXPECT_EQ(table.ReturnFindLine()->address, 0x104u);
    EXPECT_EQ(table.ReturnFindLine()->line, c.chosenLine);
  }
}

struct ExcludeCase {
  const char* name;
  uint32_t removeLine;
  std::vector<uint32_t> addressLines;  // line numbers in address order afterwards
  std::vector<std::vector<uint32_t>> groups;
};

TEST(ExcludeLine, HeadMiddleAndLoneEntry) {
  // Group A (block 1): lines 10, 11, 12; group B (block 2): line 20 alone; group C (block 3): 30.
  const ExcludeCase cases[] = {
      {"a head with followers hands the group to the next entry", 10, {11, 12, 20, 30}, {{11, 12}, {20}, {30}}},
      {"a middle entry is cut out", 11, {10, 12, 20, 30}, {{10, 12}, {20}, {30}}},
      {"a lone head leaves the group chain", 20, {10, 11, 12, 30}, {{10, 11, 12}, {30}}},
      {"the last lone group", 30, {10, 11, 12, 20}, {{10, 11, 12}, {20}}},
  };
  for (const ExcludeCase& c : cases) {
    SCOPED_TRACE(c.name);
    TLineTable table;
    for (const LineInfo& line : {Line(1, 1, 0x100, 10), Line(1, 1, 0x104, 11), Line(1, 1, 0x108, 12),
                                 Line(1, 2, 0x110, 20), Line(1, 3, 0x120, 30)})
      ASSERT_EQ(table.Add_New_Element(line), EC_OK);
    TLineElement* victim = nullptr;
    for (TLineElement* e = table.head_line_address; e != nullptr; e = e->nextAddress)
      if (e->line == c.removeLine) victim = e;
    ASSERT_NE(victim, nullptr);
    ASSERT_EQ(table.ExcludeLine(victim), EC_OK);
    std::vector<uint32_t> lines;
    for (const TLineElement* e = table.head_line_address; e != nullptr; e = e->nextAddress) lines.push_back(e->line);
    EXPECT_EQ(lines, c.addressLines);
    std::vector<std::vector<uint32_t>> groups;
    for (const TLineElement* g = table.head_module; g != nullptr; g = g->nextGroup) groups.push_back(GroupLines(g));
    EXPECT_EQ(groups, c.groups);
    ExpectConsistent(table);
    // The table still takes lines and finds them.
    ASSERT_EQ(table.Add_New_Element(Line(1, 3, 0x124, 31)), EC_OK);
    table.Restart();
    EXPECT_EQ(table.FindLineAddress(0x124), EC_OK);
    ExpectConsistent(table);
  }
}

TEST(PLMLines, TrailingRunAndFirstEntryGo) {
  for (uint16_t module : {1, 2}) {
    SCOPED_TRACE(module);
    TLineTable table;
    for (const LineInfo& line :
         {Line(module, module, 0x100, 1), Line(module, module, 0x104, 2), Line(module, module, 0x108, 3),
          Line(module, module, 0x110, 4), Line(module, module, 0x110, 5)})
      ASSERT_EQ(table.Add_New_Element(line), EC_OK);
    TLineElement* head = table.PLMLines(table.head_module, module);
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(GroupLines(head), module >= 2 ? (std::vector<uint32_t>{2, 3}) : (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(table.head_module, head);
    ExpectConsistent(table);
  }
}

// Lines inside the scope tree: a module whose procedure has lines of its own.
TEST(LinesByScope, FindLineInModuleExactAndInexact) {
  TSymbolTable symbols;
  TLineTable lines;
  ASSERT_EQ(symbols.Add_New_Element(GlobalScope()), EC_OK);
  ASSERT_EQ(symbols.Add_New_Element(NewScope(1, SK_MODULE, "M")), EC_OK);
  ASSERT_EQ(lines.Add_New_Element(Line(1, 1, 0x100, 10)), EC_OK);
  ASSERT_EQ(lines.Add_New_Element(Line(1, 1, 0x104, 20)), EC_OK);
  ASSERT_EQ(symbols.Add_New_Element(NewScope(2, SK_PROCEDURE, "f")), EC_OK);
  ASSERT_EQ(lines.Add_New_Element(Line(1, 2, 0x200, 30)), EC_OK);
  ASSERT_EQ(lines.Add_New_Element(Line(1, 2, 0x204, 31)), EC_OK);
  symbols.End_of_level(lines.Line_belong_block(1, 2), BT_PROCEDURE);
  symbols.FixupModuleInfo(lines.Line_belong_block(1, 1));
  ASSERT_EQ(symbols.Current_module(), 1);

  struct Case {
    unsigned short line;
    int exact;
    uint32_t found;  // line number, 0 for none
  } cases[] = {{15, 1, 0}, {15, 0, 20}, {10, 1, 10}, {31, 1, 31}, {30, 0, 30}, {32, 0, 0},
               // A list whose head is above the line gives nothing, so the search
               // goes on below; a line below every head is not found.
               {25, 0, 0}, {5, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    TLineElement* found = symbols.FindLineInModule(c.line, c.exact);
    EXPECT_EQ(found != nullptr ? found->line : 0u, c.found);
    EXPECT_EQ(symbols.LinePointer(), found);
  }
  EXPECT_EQ(symbols.IsLineLastInModule(20), 1);
  EXPECT_EQ(symbols.IsLineLastInModule(10), 0);
  ASSERT_NE(symbols.FindNextLineNumberInModule(30), nullptr);
  EXPECT_EQ(symbols.FindNextLineNumberInModule(30)->line, 31u);
  EXPECT_EQ(symbols.IsLineList(1), 1);
  EXPECT_EQ(symbols.IsLineList(2), 1);
  EXPECT_EQ(symbols.IsLineList(9), 0);

  TSymbolTable empty;
  EXPECT_EQ(empty.FindLineInModule(10, 0), nullptr);
}

TEST(LinesByScope, FindLineWithSameAddressSkipsTheRunOfOneLine) {
  TLineTable lines;
  for (const LineInfo& line :
       {Line(1, 1, 0x110, 10), Line(1, 1, 0x100, 10), Line(1, 1, 0x120, 11), Line(1, 1, 0x100, 12),
        Line(1, 1, 0x130, 13), Line(1, 1, 0x100, 14)})
    ASSERT_EQ(lines.Add_New_Element(line), EC_OK);
  TSymbolTable symbols;
  TLineElement* head = lines.head_module;
  ASSERT_EQ(head->line, 10u);
  TLineElement* found = symbols.FindLineWithSameAddress(head);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->line, 14u);  // the last later entry at the run's lowest address 0x100
  TLineElement* last = head;
  while (last->nextInGroup != nullptr) last = last->nextInGroup;
  EXPECT_EQ(symbols.FindLineWithSameAddress(last), last);
}

}  // namespace
