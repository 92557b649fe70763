/*
 * Checks the debug options: what a reset restores, how the setters limit their arguments, and how
 * a profile carries the options from one object to another. Out-of-range numbers meet two
 * different rules, since the setters move them to the nearest limit while Load falls back to the
 * default.
 */
#include "ide/shell/core/DebugOptions.h"

#include <gtest/gtest.h>

#include "ide/shell/core/IProfile.h"

namespace ide {
namespace {

TEST(DebugOptions, RestoreDefaultsKeepsSkipStartupCode) {
  CDebugOptions o;
  o.skipStartupCode = false;
  // The settings are moved away from their defaults first, so a reset that missed one would show
  // below.
  o.SetWindowOptions(false, 3, true);
  o.SetCommunication(false, 2, 5);
  o.SetPresentationDelay(250);
  EXPECT_EQ(o.memoryCopies, 3);
  EXPECT_EQ(o.comPort, 2);
  EXPECT_EQ(o.baudRate, 5);
  o.RestoreDefaults();
  EXPECT_FALSE(o.skipStartupCode);
  EXPECT_EQ(o.memoryCopies, 1);
  EXPECT_TRUE(o.memoryInOneSpace);
  EXPECT_FALSE(o.targetInOneSpace);
  EXPECT_TRUE(o.autodetect);
  EXPECT_EQ(o.comPort, 0);
  EXPECT_EQ(o.baudRate, 0);
  EXPECT_EQ(o.presentationDelay, 100);
}

// 9 copies become 3, port -4 becomes 0 and baud choice 17 becomes 5.
TEST(DebugOptions, ChoicesOutsideTheirRangesAreClamped) {
  CDebugOptions o;
  o.SetWindowOptions(true, 9, false);
  o.SetCommunication(true, -4, 17);
  EXPECT_EQ(o.memoryCopies, 3);
  EXPECT_EQ(o.comPort, 0);
  EXPECT_EQ(o.baudRate, 5);
}

// The options outlive the IDE: what one run saves the next reads back,
// and a stored value outside its range leaves the default.
TEST(DebugOptions, TheProfileKeepsEveryOption) {
  CMemoryProfile profile;
  CDebugOptions first;
  first.SetWindowOptions(false, 2, true);
  first.SetCommunication(false, 3, 4);
  first.SetPresentationDelay(250);
  first.skipStartupCode = false;
  first.chip = 0x0123;
  first.Save(profile);
  // A second object does the reading, so the values can only have come from the profile.
  CDebugOptions next;
  next.Load(profile);
  EXPECT_FALSE(next.memoryInOneSpace);
  EXPECT_EQ(next.memoryCopies, 2);
  EXPECT_TRUE(next.targetInOneSpace);
  EXPECT_FALSE(next.skipStartupCode);
  EXPECT_FALSE(next.autodetect);
  EXPECT_EQ(next.comPort, 3);
  EXPECT_EQ(next.baudRate, 4);
  EXPECT_EQ(next.presentationDelay, 250);
  EXPECT_EQ(next.chip, 0x0123);

  // Each text breaks its entry's rule: 6 is one above the highest baud choice, 2 is neither false
  // nor true, 70000 does not fit in 16 bits and "many" is no number.
  const struct {
    const char* entry;
    const char* text;
  } bad[] = {{"MemoryCopies", "7"}, {"ComPort", "-1"}, {"BaudRate", "6"}, {"MemoryOneSpace", "2"},
             {"Chip", "70000"}, {"PresentationDelay", "many"}};
  CMemoryProfile broken;
  for (const auto& b : bad) broken.WriteProfileString("Debug Options", b.entry, b.text);
  CDebugOptions defaults;
  defaults.Load(broken);
  // The stored 7 gives the default 1 here, where the setter would have made it 3.
  EXPECT_EQ(defaults.memoryCopies, 1);
  EXPECT_EQ(defaults.comPort, 0);
  EXPECT_EQ(defaults.baudRate, 0);
  EXPECT_TRUE(defaults.memoryInOneSpace);
  EXPECT_EQ(defaults.chip, 0);
  EXPECT_EQ(defaults.presentationDelay, 100);
}

}  // namespace
}  // namespace ide
