// Watches of real sdcc programs: the bit variables of emu_sfr16.c
// (debug/emulator/tests/fixtures/emu) and its 16-bit SFR TIMER0 over
// TH0:TL0, read and changed through both of its SFRs; and the variables of
// every type of types.c (debug/loader/tests/fixtures/sdcctypes), whole and
// by their members, elements and targets, against s51's memory.
#include <gtest/gtest.h>

#include <cstdio>

#include "libs/evaluate/tests/PeerMemory.h"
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

// The variables of types.c at its last line (0x0183), each in the text the
// Watch window shows, made from the bytes s51 holds at the same stop
// (sdcc stores values low byte first).
TEST(SdccWatches, VariablesOfEveryTypeShowWholeAndByTheirParts) {
  const std::string folderOf = SourceDir() + "debug/loader/tests/fixtures/sdcctypes/";
  TempFolder folder;
  const std::vector<PeerMemory> peer = RunS51To(folderOf + "types.ihx", {0x0183}, folder, true);
  ASSERT_EQ(peer.size(), 1u);
  const PeerMemory& m = peer[0];
  const auto Le = [&m](int space, unsigned at, unsigned size) { return m.LowFirst(space, at, size); };
  const auto Hex = [](uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return std::string(text);
  };
  // A signed integer of `size` bytes: its hex and, when negative, its value.
  const auto Signed = [&](int space, unsigned at, unsigned size) {
    const uint32_t raw = Le(space, at, size);
    const int64_t value = (raw >> (size * 8 - 1) & 1) != 0 ? int64_t{raw} - (int64_t{1} << (size * 8)) : raw;
    return Hex(raw) + (value < 0 ? " (" + std::to_string(value) + ")" : "");
  };
  const auto Char = [&](int space, unsigned at) {
    const uint32_t c = Le(space, at, 1);
    return Hex(c) + (c >= 0x20 && c < 0x7F ? std::string(" '") + static_cast<char>(c) + "'" : "");
  };
  // st at D:0x08, xs at X:0x01: head, count, total, name[3].
  const auto Node = [&](int space, unsigned at) {
    return "{head=" + Char(space, at) + ", count=" + Signed(space, at + 1, 2) + ", total=" + Signed(space, at + 3, 4) +
           ", name={" + Char(space, at + 7) + ", " + Char(space, at + 8) + ", " + Char(space, at + 9) + "}}";
  };
  const struct {
    const char* watch;
    std::string text;
  } cases[] = {
      {"st", Node(LOC_DATA, 0x08)},
      {"st.head", Char(LOC_DATA, 0x08)},
      {"st.count", Signed(LOC_DATA, 0x09, 2)},
      {"st.count", "0xFED4 (-300)"},
      {"st.name[1]", Char(LOC_DATA, 0x10)},
      {"xs", Node(LOC_XDATA, 0x01)},
      {"xs.count", "0x2A"},
      {"arr", "{" + Signed(LOC_DATA, 0x12, 2) + ", " + Signed(LOC_DATA, 0x14, 2) + ", " + Signed(LOC_DATA, 0x16, 2) +
                  ", " + Signed(LOC_DATA, 0x18, 2) + "}"},
      {"arr[2]", Signed(LOC_DATA, 0x16, 2)},
      {"arr[2]", "0x7CF"},
      {"big", Signed(LOC_DATA, 0x1A, 4)},
      {"word", Hex(Le(LOC_DATA, 0x1E, 2))},
      {"letter", Char(LOC_DATA, 0x20)},
      {"small", Signed(LOC_DATA, 0x21, 1)},
      {"p", "D:0x" + Hex(Le(LOC_DATA, 0x22, 1)).substr(2)},
      {"p->count", Signed(LOC_DATA, 0x09, 2)},
      {"p->name[2]", Char(LOC_DATA, 0x11)},
      // A generic pointer: low byte, high byte, space tag (0x40 internal RAM).
      {"*gp", Char(LOC_DATA, Le(LOC_DATA, 0x23, 2))},
      {"gp[1]", "0x62 'b'"},
      {"xl[1]", Signed(LOC_XDATA, 0x0F, 4)},
      {"uu.l", Hex(Le(LOC_DATA, 0x26, 4))},
      {"uu.b[3]", Hex(Le(LOC_DATA, 0x29, 1))},
      {"bf.a", "0x5"},
      {"bf.b", Hex(Le(LOC_DATA, 0x2A, 1) >> 3 & 0x1F)},
      {"bf.c", Hex(Le(LOC_DATA, 0x2B, 1) & 0xF)},
      {"pr[0].next->val.l", Signed(LOC_DATA, 0x35 + 3, 4)},
      {"pr[1].f.b", "0x1E"},
      {"fl", "1.5"},
      {"iv", Signed(LOC_IDATA, 0x59, 2)},
      {"cb.c", "0x3"},
  };
  WatchSession session;
  ASSERT_TRUE(session.Start(folderOf + "types.omf"));
  ASSERT_TRUE(session.RunToLine("types", 58));
  ASSERT_EQ(session.debug.GetPCCounter(), 0x0183u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.watch);
    const WatchText shown = Watch(c.watch);
    EXPECT_EQ(shown.set, 1);
    EXPECT_EQ(shown.text, c.text);
  }
}

}  // namespace
