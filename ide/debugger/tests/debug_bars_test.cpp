/*
 * Checks the lists that describe the debugger's bars, without creating a window. The memory bars
 * depend on nothing but the number of copies asked for, while the target category bars are read
 * from a device, so the second test sets up a simulator before it asks for them. Expected ids are
 * written out as numbers, which pins them against accidental renumbering.
 */
#include "ide/debugger/DebugBars.h"

#include <gtest/gtest.h>

#include "debug/engine/DebugClass.h"
#include "debug/engine/tests/TempFolder.h"

namespace ide {
namespace {

std::vector<std::string> Titles(const std::vector<MemorySpaceBar>& bars) {
  std::vector<std::string> t;
  for (const MemorySpaceBar& b : bars) t.push_back(b.title + " " + std::to_string(b.id));
  return t;
}

TEST(DebugBars, PerSpaceMemoryBarsByCopies) {
  EXPECT_EQ(Titles(MemorySpaceBars(1)),
            (std::vector<std::string>{"CODE 34077", "DATA 34079", "XDATA 34081", "SFR 34083", "EEPROM 34097"}));
  const std::vector<MemorySpaceBar> two = MemorySpaceBars(2);
  // Bars are grouped by space, then by copy, so index 2 is DATA_1 and index 8 is EEPROM_1.
  EXPECT_EQ(Titles(two), (std::vector<std::string>{"CODE_1 34077", "CODE_2 34078", "DATA_1 34079", "DATA_2 34080",
                                                   "XDATA_1 34081", "XDATA_2 34082", "SFR_1 34083", "SFR_2 34084",
                                                   "EEPROM_1 34097", "EEPROM_2 34098"}));
  EXPECT_EQ(two[2].space, LOC_DEFDATA);
  EXPECT_EQ(two[8].space, static_cast<LOCATE>(32));
  const std::vector<MemorySpaceBar> three = MemorySpaceBars(3);
  ASSERT_EQ(three.size(), 15u);
  EXPECT_EQ(three[2].title, "CODE_3");
  // Third copies have ids outside the pairs used by the first two: CODE_3 follows SFR_2 (34084).
  EXPECT_EQ(three[2].id, 34085u);
  EXPECT_EQ(three[14].title, "EEPROM_3");
  EXPECT_EQ(three[14].id, 34099u);
  // Zero copies still gives one bar per space.
  EXPECT_EQ(MemorySpaceBars(0).size(), 5u);
  EXPECT_EQ(MemoryMenuOf(1), 154u);
  EXPECT_EQ(MemoryMenuOf(2), 155u);
  EXPECT_EQ(MemoryMenuOf(3), 156u);
}

TEST(DebugBars, FixedBarsAndTargetCategoriesOfTheDevice) {
  ASSERT_EQ(FixedDebugBars().size(), 4u);
  EXPECT_EQ(FixedDebugBars()[0].title, "Trace");
  EXPECT_EQ(FixedDebugBars()[2].id, 32973u);
  EXPECT_EQ(MemoryBarSpec().width, 400);
  EXPECT_EQ(TargetBarSpec().side, BarSide::Right);
  EXPECT_TRUE(TargetCategoryBars(nullptr).empty());
  TempFolder trace;
  TDebugClass debug(DT_EMULATOR, trace.path);
  debug.SetEMUMode(EM_SIMULATOR);
  debug.SetRefParam();
  debug.Init();
  debug.InitSimulator();
  const std::vector<TargetCategoryBar> bars = TargetCategoryBars(&debug);
  ASSERT_FALSE(bars.empty());
  for (const TargetCategoryBar& b : bars) {
    // The id follows the category number, not the position in the list: category 3 has id 32785
    // even if an earlier category is absent.
    EXPECT_EQ(b.id, 32782u + b.category);
    EXPECT_FALSE(b.name.empty());
    EXPECT_LE(b.name.size(), 50u);
    EXPECT_NE(debug.IsCategExist(static_cast<unsigned short>(b.category)), 0);
  }
}

}  // namespace
}  // namespace ide
