#include "ide/shell/core/DebugOptions.h"

#include <gtest/gtest.h>

namespace ide {
namespace {

TEST(DebugOptions, RestoreDefaultsKeepsSkipStartupCode) {
  CDebugOptions o;
  o.skipStartupCode = false;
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

TEST(DebugOptions, ChoicesOutsideTheirRangesAreClamped) {
  CDebugOptions o;
  o.SetWindowOptions(true, 9, false);
  o.SetCommunication(true, -4, 17);
  EXPECT_EQ(o.memoryCopies, 3);
  EXPECT_EQ(o.comPort, 0);
  EXPECT_EQ(o.baudRate, 5);
}

}  // namespace
}  // namespace ide
