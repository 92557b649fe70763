// The target register windows on the pulse sample (rows against s51's
// SFRs at main), the row format and the failing reads.
#include <gtest/gtest.h>

#include "debug/simulator/tests/S51Output.h"
#include "ide/debugger/TargetBars.h"
#include "ide/debugger/tests/SessionStops.h"

namespace {

using ide::CCategoryList;
using ide::CTargetBar;
using ide::CTargetCategoryBar;

TEST(TargetBars, RowsAreTheDevicesCategoriesWithS51sValues) {
  if (!S51Available()) GTEST_SKIP() << "s51 is not installed";
  TempFolder folder;
  WatchSession session;
  ASSERT_TRUE(session.Start(SourceDir() + "samples/pulse/pulse.omf"));
  const std::vector<PeerMemory> peer =
      RunS51To(SourceDir() + "samples/pulse/pulse.ihx", {session.debug.GetPCCounter()}, folder);
  ASSERT_EQ(peer.size(), 1u);
  ide::CDeviceRegisters registers(session.debug);
  CTargetBar bar;
  for (int c = 1; c <= 8; ++c) bar.categories.emplace_back(c, "Category " + std::to_string(c));
  ide::CScriptedPrompt prompt;
  bar.Create(&registers, &prompt);
  EXPECT_TRUE(prompt.Records().empty());
  ASSERT_EQ(bar.categories[0].RowCount(), 4);
  EXPECT_EQ(bar.categories[0].CellText(0, 0), "P0(P:0x80)");  // SFRs are space 10: P
  EXPECT_EQ(bar.categories[0].CellText(1, 0), "P1(P:0x90)");
  EXPECT_EQ(bar.categories[7].RowCount(), 0);  // a category without registers: an empty tab
  int rows = 0;
  for (const CCategoryList& list : bar.categories) {
    for (int row = 0; row < list.RowCount(); ++row, ++rows) {
      const std::string name = list.CellText(row, 0);
      const unsigned address = std::stoul(name.substr(name.find(":0x") + 3), nullptr, 16);
      const char letter = name[name.find(":0x") - 1];
      const std::vector<int>& sfr = peer[0].sfr;
      // SFRs (P), the bank's registers (R), and the two device registers DPTR and PC (U).
      const int value = letter == 'P'                  ? sfr[address]
                        : letter == 'R'                ? peer[0].iram[(sfr[0xD0] & 0x18) + static_cast<int>(address)]
                        : name.rfind("DPTR", 0) == 0 ? sfr[0x83] * 256 + sfr[0x82]
                                                       : static_cast<int>(session.debug.GetPCCounter());
      char expected[16];
      std::snprintf(expected, sizeof expected, "0x%02X", static_cast<unsigned>(value));
      EXPECT_EQ(list.CellText(row, 1), expected) << name;
    }
  }
  EXPECT_EQ(rows, 31);

  // A refresh after a change shows it; the names stay.
  unsigned char p1 = 0x5A;
  session.debug.WriteBlock(LOC_SFR, 0x90, 1, &p1, -1);
  bar.RefreshValues(&registers, &prompt);
  EXPECT_EQ(bar.categories[0].CellText(1, 1), "0x5A");
  EXPECT_EQ(bar.categories[0].CellText(1, 0), "P1(P:0x90)");

  CTargetCategoryBar timers(2, "&Timers");
  EXPECT_EQ(timers.Title(), "Timers");
  timers.FillRegisters(&registers, &prompt);
  EXPECT_EQ(timers.list.RowCount(), 6);
  EXPECT_EQ(timers.list.CellText(0, 0), "TCON(P:0x88)");
}

TEST(TargetBars, MemorySpaceLetters) {
  const std::pair<int, char> cases[] = {{2, 'D'}, {4, 'D'}, {17, 'D'}, {3, 'B'}, {9, 'B'}, {11, 'B'}, {5, 'I'},
                                        {6, 'X'}, {7, 'X'}, {19, 'X'}, {8, 'R'}, {10, 'P'}, {18, 'P'}, {12, 'Y'},
                                        {13, 'C'}, {16, 'C'}, {20, 'C'}, {21, 'C'}, {14, 'S'}, {15, 'S'}, {0, 'U'},
                                        {1, 'U'}, {22, 'U'}, {-1, 'U'}};
  for (const auto& [space, letter] : cases) EXPECT_EQ(ide::MemorySpaceLetter(space), letter) << space;
}

// A register table of the test's own: the 8051's tables hold no register
// of two or more than four bytes, and reads in simulation never fail.
struct TableRegisters : ide::IRegisterSource {
  struct Reg {
    int category;
    std::string name;
    LOCATE space;
    uint32_t address;
    unsigned length;
    uint32_t value;
    bool fails = false;
  };
  std::vector<Reg> table;
  std::size_t at = 0;
  int reads = 0;
  ERRORCODE Seek(unsigned short mask, std::size_t from) {
    for (at = from; at < table.size(); ++at)
      if ((1u << (table[at].category - 1)) == mask) return EC_OK;
    return EC_FAIL;
  }
  ERRORCODE FindPurReg(unsigned short mask) override { return Seek(mask, 0); }
  ERRORCODE NextPurReg(unsigned short mask) override { return Seek(mask, at + 1); }
  void CategRegNumber(unsigned short) override {}
  void Current(std::string& name, LOCATE& space, uint32_t& address, unsigned& length) override {
    name = table[at].name;
    space = table[at].space;
    address = table[at].address;
    length = table[at].length;
  }
  ERRORCODE ReadValue(LOCATE, uint32_t address, unsigned, uint32_t& value) override {
    ++reads;
    for (const Reg& r : table)
      if (r.address == address) {
        value = r.value;
        return r.fails ? EC_NOANSWER : EC_OK;
      }
    return EC_FAIL;
  }
};

TEST(TargetBars, FormatWideRegistersAndFailingReads) {
  TableRegisters registers;
  registers.table = {{1, "SP", static_cast<LOCATE>(14), 0x81, 1, 0x07},
                     {1, "CRC", static_cast<LOCATE>(10), 0xEA, 2, 0x1234},
                     {2, "T2", static_cast<LOCATE>(10), 0xCC, 1, 0x01},
                     {3, "X3", static_cast<LOCATE>(10), 0xD1, 1, 0x02},
                     {4, "X4", static_cast<LOCATE>(10), 0xD9, 1, 0x03},
                     {4, "WIDE", static_cast<LOCATE>(10), 0xF9, 8, 0}};
  CTargetBar bar;
  for (int c = 1; c <= 4; ++c) bar.categories.emplace_back(c, "C");
  ide::CScriptedPrompt prompt;
  bar.Create(&registers, &prompt);
  EXPECT_EQ(bar.categories[0].CellText(0, 0), "SP(S:0x81)");
  EXPECT_EQ(bar.categories[0].CellText(1, 0), "CRC(P:0xEA)");
  EXPECT_EQ(bar.categories[0].CellText(1, 1), "0x1234");
  EXPECT_EQ(bar.categories[3].CellText(1, 1), "?");

  // The third category's read fails: the first two refresh, the third is
  // emptied, the fourth keeps its old values; one box.
  for (auto& r : registers.table) r.value += 0x10;
  registers.table[3].fails = true;
  bar.RefreshValues(&registers, &prompt);
  EXPECT_EQ(bar.categories[0].CellText(0, 1), "0x17");
  EXPECT_EQ(bar.categories[1].CellText(0, 1), "0x11");
  EXPECT_EQ(bar.categories[2].RowCount(), 0);
  EXPECT_EQ(bar.categories[3].CellText(0, 1), "0x03");
  ASSERT_EQ(prompt.Records().size(), 1u);
  EXPECT_EQ(prompt.Records()[0].request.text, "Error number 22");

  // A fill pass with two failing categories shows one box.
  registers.table[2].fails = true;
  ide::CScriptedPrompt fillPrompt;
  CTargetBar again;
  for (int c = 1; c <= 4; ++c) again.categories.emplace_back(c, "C");
  again.Create(&registers, &fillPrompt);
  EXPECT_EQ(fillPrompt.Records().size(), 1u);
  EXPECT_EQ(again.categories[1].RowCount(), 0);
  EXPECT_EQ(again.categories[2].RowCount(), 0);
  EXPECT_EQ(again.categories[3].RowCount(), 2);

  // A copy takes the number and the name, not the rows.
  CCategoryList copy = bar.categories[0];
  EXPECT_EQ(copy.categoryNumber, 1);
  EXPECT_EQ(copy.RowCount(), 0);
  ide::CMemoryProfile profile;
  bar.keys.visibility = 1;
  bar.SaveState(profile);
  CTargetBar loaded;
  loaded.LoadState(profile);
  EXPECT_EQ(loaded.keys.visibility, 1);
  EXPECT_EQ(loaded.keys.dockBarId, 0);
}

// Values are paired with rows by position, so rows that name other
// registers are made again: after a chip change (the bars outlive the
// session they were filled in), and after a failed read emptied a list
// (its next refresh fills it again). Rows that still name the registers
// are only given new values, one read each.
TEST(TargetBars, ARefreshRemakesRowsThatNameOtherRegisters) {
  const LOCATE sfr = static_cast<LOCATE>(10);
  TableRegisters first;
  first.table = {{2, "TCON", sfr, 0x88, 1, 0x10}, {2, "TMOD", sfr, 0x89, 1, 0x21}, {2, "TL0", sfr, 0x8A, 1, 0x33}};
  CTargetBar bar;
  bar.categories.emplace_back(2, "Timer/Counter");
  CTargetCategoryBar single(2, "Timer/Counter");
  ide::CScriptedPrompt prompt;
  bar.Create(&first, &prompt);
  single.FillRegisters(&first, &prompt);
  ASSERT_EQ(bar.categories[0].RowCount(), 3);

  TableRegisters second;  // another chip: a register in the middle
  second.table = {{2, "TCON", sfr, 0x88, 1, 0x11},
                  {2, "T2CON", sfr, 0xC8, 1, 0x04},
                  {2, "TMOD", sfr, 0x89, 1, 0x22},
                  {2, "TL0", sfr, 0x8A, 1, 0x44}};
  bar.RefreshValues(&second, &prompt);
  single.RefreshValues(&second, &prompt);
  const std::pair<const char*, const char*> expected[] = {
      {"TCON(P:0x88)", "0x11"}, {"T2CON(P:0xC8)", "0x04"}, {"TMOD(P:0x89)", "0x22"}, {"TL0(P:0x8A)", "0x44"}};
  for (const CCategoryList* list : {&bar.categories[0], &single.list}) {
    ASSERT_EQ(list->RowCount(), 4);
    for (int row = 0; row < 4; ++row) {
      EXPECT_EQ(list->CellText(row, 0), expected[row].first) << row;
      EXPECT_EQ(list->CellText(row, 1), expected[row].second) << expected[row].first;
    }
  }
  // Back to fewer registers: the rows shrink.
  bar.RefreshValues(&first, &prompt);
  EXPECT_EQ(bar.categories[0].RowCount(), 3);
  EXPECT_EQ(bar.categories[0].CellText(2, 0), "TL0(P:0x8A)");

  // A failed read empties the list; the next refresh fills it again.
  first.table[1].fails = true;
  bar.RefreshValues(&first, &prompt);
  EXPECT_EQ(bar.categories[0].RowCount(), 0);
  first.table[1].fails = false;
  first.table[2].value = 0x35;
  bar.RefreshValues(&first, &prompt);
  ASSERT_EQ(bar.categories[0].RowCount(), 3);
  EXPECT_EQ(bar.categories[0].CellText(2, 1), "0x35");

  // The same registers again: each is read once.
  first.reads = 0;
  bar.RefreshValues(&first, &prompt);
  EXPECT_EQ(first.reads, 3);
  EXPECT_TRUE(prompt.Records().size() == 1u);  // the one failed read
}

}  // namespace
