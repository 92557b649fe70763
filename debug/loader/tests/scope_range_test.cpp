// Scope ranges after a load: starts from name symbols and lines, procedure
// lines, missing ends, the address-sorted list and the lookups over it.
#include <gtest/gtest.h>

#include <vector>

#include "debug/loader/tests/TableBuilders.h"

namespace {

// Find_module_id returns 0 when it finds the scope and leaves the search cursor on it. Calling
// this helper therefore moves the cursor, so a test that checks where another lookup left it must
// read the cursor first. The check is an EXPECT because gtest's ASSERT macros cannot be used in a
// function that returns a value.
TModuleElement* ScopeById(TSymbolTable& table, uint16_t id) {
  EXPECT_EQ(table.Find_module_id(id), 0);
  return table.SearchCursor();
}

TEST(ScopeStarts, NameSymbolsWithUnderscoresAndLines) {
  TSymbolTable table;
  TLineTable lines;
  ASSERT_EQ(table.Add_New_Element(GlobalScope()), EC_OK);
  ASSERT_EQ(table.Add_New_Element(SymbolEntry("_main", 0, LOC_CODE, 0x0120)), EC_OK);
  ASSERT_EQ(table.Add_New_Element(SymbolEntry("___isr", 0, LOC_CODE, 0x0300)), EC_OK);
  ASSERT_EQ(table.Add_New_Element(SymbolEntry("data_only", 0, LOC_DATA, 0x0030)), EC_OK);
  ASSERT_EQ(table.Add_New_Element(NewScope(1, SK_MODULE, "MAIN")), EC_OK);
  ASSERT_EQ(lines.Add_New_Element(Line(1, 1, 0x0100, 3)), EC_OK);
  ASSERT_EQ(table.Add_New_Element(NewScope(2, SK_PROCEDURE, "main")), EC_OK);
  // A null line group closes the procedure without lines, so main and isr can take their starts
  // from the name symbols alone.
  table.End_of_level(nullptr, BT_PROCEDURE);
  ASSERT_EQ(table.Add_New_Element(NewScope(3, SK_PROCEDURE, "isr")), EC_OK);
  table.End_of_level(nullptr, BT_PROCEDURE);
  ASSERT_EQ(table.Add_New_Element(NewScope(4, SK_PROCEDURE, "data_only")), EC_OK);  // not a code symbol
  // Name and symbol match here, but the symbol is in LOC_DATA at 0x0030. The expected start is
  // 0x0400, the lowest line of the procedure, which shows that the symbol's space is checked and
  // not just its name.
  ASSERT_EQ(lines.Add_New_Element(Line(1, 4, 0x0400, 40)), EC_OK);
  ASSERT_EQ(lines.Add_New_Element(Line(1, 4, 0x0408, 41)), EC_OK);
  ASSERT_EQ(table.Add_New_Element(NewScope(5, SK_BLOCK, "")), EC_OK);
  ASSERT_EQ(lines.Add_New_Element(Line(1, 5, 0x0404, 50)), EC_OK);
  ASSERT_EQ(lines.Add_New_Element(Line(1, 5, 0x0406, 51)), EC_OK);
  // Scopes close from the inside out: block 5, procedure 4, module 1. Each takes the line group
  // recorded under its own module and block number.
  table.End_of_level(lines.Line_belong_block(1, 5), BT_BLOCK);
  table.End_of_level(lines.Line_belong_block(1, 4), BT_PROCEDURE);
  table.End_of_level(lines.Line_belong_block(1, 1), BT_MODULE);
  // The language has to be set before DefStartAddr runs, because the module start expected below
  // is the one for C.
  ScopeById(table, 1)->language = LT_C;

  table.DefStartAddr();
  EXPECT_EQ(ScopeById(table, 2)->start, 0x0120u);  // main from _main
  EXPECT_EQ(ScopeById(table, 3)->start, 0x0300u);  // isr from ___isr
  EXPECT_EQ(ScopeById(table, 4)->start, 0x0400u);  // from its first line
  EXPECT_EQ(ScopeById(table, 5)->start, 0x0404u);
  // The end is the address of the block's last line, 0x0406, not the byte after it.
  EXPECT_EQ(ScopeById(table, 5)->end, 0x0406u);    // a block also gets its end
  EXPECT_EQ(ScopeById(table, 1)->start, 0x0100u);  // a C module starts at its first line
}

TEST(ScopeStarts, IntelModulesStartOneBelowTheirSymbol) {
  // Both conditions are needed for the shift. Intel with id 2 gives 0x200 - 1 = 0x1FF, while Intel
  // with id 1 and Keil with id 2 stay at the symbol's 0x200.
  for (auto [vendor, id, expected] : {std::tuple{VF_INTEL, uint16_t{2}, 0x1FFu}, std::tuple{VF_INTEL, uint16_t{1}, 0x200u},
                                      std::tuple{VF_KEIL, uint16_t{2}, 0x200u}}) {
    SCOPED_TRACE(testing::Message() << vendor << " id " << id);
    TSymbolTable table;
    table.SetVendor(vendor);
    ASSERT_EQ(table.Add_New_Element(GlobalScope()), EC_OK);
    ASSERT_EQ(table.Add_New_Element(SymbolEntry("PLMMOD", 0, LOC_CODE, 0x200)), EC_OK);
    ASSERT_EQ(table.Add_New_Element(NewScope(id, SK_MODULE, "PLMMOD")), EC_OK);
    table.DefStartAddr();
    EXPECT_EQ(ScopeById(table, id)->start, expected);
  }
}

// Global scope without range, module M [0x100, 0x3FF] with procedures at
// 0x100 and 0x180 without ends; the frame table holds [0x100, 0x3FF].
class ProcList : public ::testing::Test {
 protected:
  // The block is opened while g is open and so lies inside it. g gets no BT_PROCEDURE end of its
  // own: the module's end arrives while g is still open.
  void SetUp() override {
    ASSERT_EQ(table.Add_New_Element(GlobalScope()), EC_OK);
    ASSERT_EQ(table.Add_New_Element(NewScope(1, SK_MODULE, "M", 0x100, 0x3FF)), EC_OK);
    ASSERT_EQ(table.Add_New_Element(NewScope(2, SK_PROCEDURE, "f", 0x100)), EC_OK);
    table.End_of_level(nullptr, BT_PROCEDURE);
    ASSERT_EQ(table.Add_New_Element(NewScope(3, SK_PROCEDURE, "g", 0x180)), EC_OK);
    ASSERT_EQ(table.Add_New_Element(NewScope(4, SK_BLOCK, "", 0x1A0, 0x1B0)), EC_OK);
    table.End_of_level(nullptr, BT_BLOCK);
    table.End_of_level(nullptr, BT_MODULE);
    ASSERT_EQ(frames.Add_New_Element(FrameInfo{0, 0x100, 0x3FF}), EC_OK);
  }
  // Start addresses in list order, with kNoAddress for a scope that has none, so one comparison
  // checks both the order and the number of entries.
  std::vector<uint32_t> Starts() const {
    std::vector<uint32_t> starts;
    for (const ListAddr* e = table.ProcList(); e != nullptr; e = e->next) starts.push_back(e->scope->start);
    return starts;
  }
  TSymbolTable table;
  TFrameTable frames;
};

TEST_F(ProcList, SortedByStartUnsetLast) {
  table.FormProcList();
  // Five entries for five scopes: module M and f share 0x100, then come g and the block, and the
  // global scope without a start sorts to the end.
  EXPECT_EQ(Starts(), (std::vector<uint32_t>{0x100, 0x100, 0x180, 0x1A0, kNoAddress}));
  FRAME range{};
  // The range runs from the last start at or below the address to the start of the next entry, so
  // its end is exclusive: 0x150 gives 0x100 to 0x180. The end stored in a scope is inclusive
  // instead.
  table.ProcRange(0x150, range);
  EXPECT_EQ(range.start, 0x100u);
  EXPECT_EQ(range.end, 0x180u);
  table.ProcRange(0x1A0, range);  // at the last set start: the span to the unset one
  EXPECT_EQ(range.start, 0x1A0u);
  EXPECT_EQ(range.end, kNoAddress);
  // Below the first start there is no entry to return, which the range reports as kNoAddress.
  table.ProcRange(0x50, range);
  EXPECT_EQ(range.start, kNoAddress);
  table.FormProcList();  // rebuilding does not double the list
  EXPECT_EQ(Starts().size(), 5u);
}

// f starts where its module does; its end comes from g, the next scope that
// starts later, not from the module (which would end it below its start).
TEST_F(ProcList, StopAddressesFromTheNextScopeThatStartsLater) {
  table.FormProcList();
  // Needs the sorted list from FormProcList, because a missing end is derived from a later entry:
  // f ends at 0x180 - 1 = 0x17F and g at 0x1A0 - 1 = 0x19F. For g this holds although the block
  // that follows it is its own child.
  table.DefStopAddr(&frames);
  EXPECT_EQ(ScopeById(table, 2)->end, 0x17Fu);
  EXPECT_EQ(ScopeById(table, 3)->end, 0x19Fu);  // up to the block
  // Entries without a complete range leave the list.
  for (const ListAddr* e = table.ProcList(); e != nullptr; e = e->next) {
    EXPECT_NE(e->scope->start, kNoAddress);
    EXPECT_NE(e->scope->end, kNoAddress);
  }
  // The global scope is the entry that went: it has no start, so the list shrinks from five to
  // four.
  EXPECT_EQ(Starts(), (std::vector<uint32_t>{0x100, 0x100, 0x180, 0x1A0}));
}

TEST(StopAddress, TheLastScopeBeforeAnUnsetOneEndsAtTheLastFrame) {
  for (bool withFrames : {true, false}) {
    SCOPED_TRACE(withFrames);
    TSymbolTable table;
    TFrameTable frames;
    ASSERT_EQ(table.Add_New_Element(GlobalScope()), EC_OK);
    ASSERT_EQ(table.Add_New_Element(NewScope(1, SK_MODULE, "M")), EC_OK);
    ASSERT_EQ(table.Add_New_Element(NewScope(2, SK_PROCEDURE, "f", 0x100)), EC_OK);
    table.End_of_level(nullptr, BT_PROCEDURE);
    ASSERT_EQ(table.Add_New_Element(NewScope(3, SK_PROCEDURE, "g", 0x180)), EC_OK);
    table.End_of_level(nullptr, BT_MODULE);
    if (withFrames) {
      // Two frames, so that the expected 0x2FF can come from the last one and not from the first,
      // which ends at 0xFF.
      ASSERT_EQ(frames.Add_New_Element(FrameInfo{0, 0x0, 0xFF}), EC_OK);
      ASSERT_EQ(frames.Add_New_Element(FrameInfo{0, 0x100, 0x2FF}), EC_OK);
    }
    table.FormProcList();
    table.DefStopAddr(&frames);
    EXPECT_EQ(ScopeById(table, 2)->end, 0x17Fu);
    // g has no later start to end at. With frames it runs to the end of the last frame, 0x2FF;
    // without them it shrinks to its own start, 0x180, a range of one byte.
    EXPECT_EQ(ScopeById(table, 3)->end, withFrames ? 0x2FFu : 0x180u);
  }
}

TEST_F(ProcList, FindModuleProcRangeGivesTheInnermostScope) {
  table.FormProcList();
  table.DefStopAddr(&frames);
  // Ranges after DefStopAddr: block [0x1A0, 0x1B0], g [0x180, 0x19F], f [0x100, 0x17F], module
  // [0x100, 0x3FF]. 0x120 lies in both f and the module and goes to f. 0x500 lies in none of them
  // and still succeeds, with the global scope 0.
  struct Case {
    uint32_t address;
    uint16_t scope;
  } cases[] = {{0x1A8, 4}, {0x190, 3}, {0x120, 2}, {0x300, 1}, {0x500, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(table.FindModuleProcRange(c.address, &frames), EC_OK);
    ASSERT_NE(table.SearchCursor(), nullptr);
    EXPECT_EQ(table.SearchCursor()->scopeId, c.scope);
  }
  FRAME range{};
  EXPECT_EQ(table.SearchRange(0x190, range), 1);  // the widest entry there: the module
  EXPECT_EQ(range.start, 0x100u);
  EXPECT_EQ(range.end, 0x3FFu);
  // A miss returns 0 and also overwrites both ends of the range, so the values of the hit before
  // it do not linger.
  EXPECT_EQ(table.SearchRange(0x500, range), 0);
  EXPECT_EQ(range.start, kNoAddress);
  EXPECT_EQ(range.end, kNoAddress);
}

TEST(SearchRange, WidestEntryAtTheAddress) {
  TSymbolTable table;
  ASSERT_EQ(table.Add_New_Element(GlobalScope()), EC_OK);
  ASSERT_EQ(table.Add_New_Element(NewScope(1, SK_MODULE, "M")), EC_OK);
  ASSERT_EQ(table.Add_New_Element(NewScope(2, SK_PROCEDURE, "p", 0x100, 0x1FF)), EC_OK);
  ASSERT_EQ(table.Add_New_Element(NewScope(3, SK_BLOCK, "", 0x120, 0x140)), EC_OK);
  table.End_of_level(nullptr, BT_BLOCK);
  table.End_of_level(nullptr, BT_MODULE);
  // A module without a start found through its own code ranges.
  ASSERT_EQ(table.Add_New_Element(NewScope(4, SK_MODULE, "LIB")), EC_OK);
  TFrameTable frames;
  // Has to come before the module is closed, since Current_module_ptr supplies the module whose
  // own frame list receives the range.
  ASSERT_EQ(frames.Add_New_Element(FrameInfo{0, 0x800, 0x8FF}, &table.Current_module_ptr()->frames, 1), EC_OK);
  table.End_of_level(nullptr, BT_MODULE);
  table.FormProcList();
  table.DefStopAddr(&frames);
  FRAME range{};
  // Module M has no range here, so p [0x100, 0x1FF] is the widest entry around 0x130, wider than
  // the block [0x120, 0x140].
  EXPECT_EQ(table.SearchRange(0x130, range), 1);
  EXPECT_EQ(range.start, 0x100u);
  EXPECT_EQ(range.end, 0x1FFu);
  EXPECT_EQ(table.SearchRange(0x880, range), 1);
  EXPECT_EQ(range.start, 0x800u);
  // The same addresses through the other lookup: 0x880 leads to module 4 by its frame, and 0x130
  // to the block, where SearchRange gave p.
  EXPECT_EQ(table.FindModuleProcRange(0x880, &frames), EC_OK);
  EXPECT_EQ(table.SearchCursor()->scopeId, 4);
  EXPECT_EQ(table.FindModuleProcRange(0x130, &frames), EC_OK);
  EXPECT_EQ(table.SearchCursor()->scopeId, 3);
}

TEST(FixedLineFrame, ModuleLinesInAProcedureRangeMoveToIt) {
  // Vendor-3 style: every line is recorded for the module; the procedure
  // [0x110, 0x11F] takes the ones in its range.
  TSymbolTable table;
  TLineTable lines;
  ASSERT_EQ(table.Add_New_Element(GlobalScope()), EC_OK);
  ASSERT_EQ(table.Add_New_Element(NewScope(1, SK_MODULE, "M")), EC_OK);
  // Addresses on both sides of the limits: 0x110 is the first address of p and belongs to it,
  // 0x120 is one past its end 0x11F and does not.
  for (const LineInfo& line : {Line(1, 1, 0x100, 1), Line(1, 1, 0x110, 2), Line(1, 1, 0x118, 3), Line(1, 1, 0x120, 4)})
    ASSERT_EQ(lines.Add_New_Element(line), EC_OK);
  ASSERT_EQ(table.Add_New_Element(NewScope(2, SK_PROCEDURE, "p", 0x110, 0x11F)), EC_OK);
  table.End_of_level(nullptr, BT_PROCEDURE);
  table.End_of_level(lines.Line_belong_block(1, 1), BT_MODULE);
  // A second procedure that has a group of its own keeps it.
  ASSERT_EQ(table.SetCurrentModule(1), ScopeById(table, 1));
  table.FixedLineFrame(&lines);
  TModuleElement* module = ScopeById(table, 1);
  TModuleElement* proc = ScopeById(table, 2);
  std::vector<uint32_t> moduleLines, procLines;
  for (const TLineElement* e = module->lines; e != nullptr; e = e->nextInGroup) moduleLines.push_back(e->line);
  for (const TLineElement* e = proc->lines; e != nullptr; e = e->nextInGroup) procLines.push_back(e->line);
  EXPECT_EQ(moduleLines, (std::vector<uint32_t>{1, 4}));
  EXPECT_EQ(procLines, (std::vector<uint32_t>{2, 3}));
  // The moved run is a group of its own, right after the module's.
  EXPECT_EQ(lines.head_module, module->lines);
  EXPECT_EQ(module->lines->nextGroup, proc->lines);
  EXPECT_EQ(proc->lines->prevGroup, module->lines);
}

TEST(FixedLineFrame, ARunAtTheHeadLeavesTheRestAsTheModuleList) {
  TSymbolTable table;
  TLineTable lines;
  ASSERT_EQ(table.Add_New_Element(GlobalScope()), EC_OK);
  ASSERT_EQ(table.Add_New_Element(NewScope(1, SK_MODULE, "M")), EC_OK);
  for (const LineInfo& line : {Line(1, 1, 0x100, 1), Line(1, 1, 0x104, 2), Line(1, 1, 0x200, 3)})
    ASSERT_EQ(lines.Add_New_Element(line), EC_OK);
  ASSERT_EQ(table.Add_New_Element(NewScope(2, SK_PROCEDURE, "p", 0x100, 0x1FF)), EC_OK);
  table.End_of_level(nullptr, BT_PROCEDURE);
  ASSERT_EQ(table.Add_New_Element(NewScope(3, SK_PROCEDURE, "q", 0x200)), EC_OK);
  ASSERT_EQ(lines.Add_New_Element(Line(1, 3, 0x200, 30)), EC_OK);
  table.End_of_level(lines.Line_belong_block(1, 3), BT_PROCEDURE);
  table.End_of_level(lines.Line_belong_block(1, 1), BT_MODULE);
  table.FormProcList();
  table.FixedLineFrame(&lines);
  TModuleElement* module = ScopeById(table, 1);
  ASSERT_NE(module->lines, nullptr);
  EXPECT_EQ(module->lines->line, 3u);
  EXPECT_EQ(ScopeById(table, 2)->lines->line, 1u);
  // The module's group stays in front of p's, although p now holds the lower addresses.
  EXPECT_EQ(module->lines->nextGroup, ScopeById(table, 2)->lines);
  // q had its own lines and keeps them; its end comes from them.
  EXPECT_EQ(ScopeById(table, 3)->lines->line, 30u);
  EXPECT_EQ(ScopeById(table, 3)->end, 0x200u);
}

TEST(PLMSupport, TrimsPLMModulesAndSetsModuleEnds) {
  TSymbolTable table;
  TLineTable lines;
  ASSERT_EQ(table.Add_New_Element(GlobalScope()), EC_OK);
  ASSERT_EQ(table.Add_New_Element(NewScope(2, SK_MODULE, "PLMMOD")), EC_OK);
  for (const LineInfo& line : {Line(2, 2, 0x100, 1), Line(2, 2, 0x108, 2), Line(2, 2, 0x110, 3), Line(2, 2, 0x120, 4),
                               Line(2, 2, 0x120, 5)})
    ASSERT_EQ(lines.Add_New_Element(line), EC_OK);
  table.End_of_level(lines.Line_belong_block(2, 2), BT_MODULE);
  TModuleElement* module = ScopeById(table, 2);
  // Language and start must be in place before PLMLanguageSupport is called, as the builder set
  // neither of them.
  module->language = LT_PLM;
  module->start = 0x100;
  table.PLMLanguageSupport(lines);
  std::vector<uint32_t> kept;
  for (const TLineElement* e = module->lines; e != nullptr; e = e->nextInGroup) kept.push_back(e->line);
  EXPECT_EQ(kept, (std::vector<uint32_t>{2, 3}));
  // The end is the address of the last line kept, 0x110, not that of the dropped lines at 0x120.
  EXPECT_EQ(module->end, 0x110u);
}

}  // namespace
