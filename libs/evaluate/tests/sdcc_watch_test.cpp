// Watches of a real sdcc program (debug/emulator/tests/fixtures/emu,
// emu_sfr16.c): its bit variables, and its 16-bit SFR TIMER0 over TH0:TL0,
// read and changed through both of its SFRs.
#include <gtest/gtest.h>

#include <cstdio>

#include "libs/evaluate/tests/WatchSession.h"

namespace {

TEST(SdccWatches, SixteenBitSfrsReadAndChangeBothOfTheirSfrs) {
  const auto Hex = [](unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return std::string(text);
  };
  WatchSession session;
  ASSERT_TRUE(session.Start(SourceDir() + "debug/emulator/tests/fixtures/emu/emu_sfr16.omf"));
  ASSERT_TRUE(session.RunToLine("emu_sfr16", 19));  // in mix, after TIMER0 = snapshot + 0x0101
  TDebugClass& debug = session.debug;
  unsigned char sfr[128] = {};
  ASSERT_EQ(debug.ReadBlock(LOC_SFR, 0x80, 128, sfr, -1), EC_OK);
  EXPECT_EQ(Watch("TIMER0").text, Hex(sfr[0x8C - 0x80] << 8 | sfr[0x8A - 0x80]));
  EXPECT_EQ(Watch("TIMER0").text, "0x1335");  // 0x1234 + 0x0101
  unsigned char bits = 0;
  ASSERT_EQ(debug.ReadBlock(LOC_DATA, 0x20, 1, &bits, -1), EC_OK);
  EXPECT_EQ(Watch("flag").text, Hex(bits & 1u));
  EXPECT_EQ(Watch("parity").text, Hex(bits >> 1 & 1u));

  ASSERT_TRUE(Change(debug, "TIMER0", "0x4321"));
  unsigned char after[128] = {};
  ASSERT_EQ(debug.ReadBlock(LOC_SFR, 0x80, 128, after, -1), EC_OK);
  EXPECT_EQ(after[0x8C - 0x80], 0x43);  // TH0
  EXPECT_EQ(after[0x8A - 0x80], 0x21);  // TL0
  for (unsigned at = 0; at < 128; ++at) {
    if (at != 0x8C - 0x80 && at != 0x8A - 0x80) {
      EXPECT_EQ(after[at], sfr[at]) << Hex(0x80 + at);
    }
  }
  EXPECT_EQ(Watch("TIMER0").text, "0x4321");
  EXPECT_FALSE(Change(debug, "TIMER0", "0x10000"));
}

}  // namespace
