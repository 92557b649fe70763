/*
 * Checks how a bar's placement, style, dock side and visibility are written to a profile and read
 * back, and what a missing or damaged value turns into. Sample() supplies the one good placement
 * that the encoding, profile and screen tests compare against. The profiles live in memory and are
 * made anew for each test or case, so no case sees another's values. The last tests cover saved
 * rectangles that miss the screens and the lists of bar names.
 */
#include <gtest/gtest.h>

#include "ide/shell/core/BarState.h"

namespace ide {
namespace {

// The bottom edge, 780, is above 255 on purpose: it needs two bytes and so shows the byte order.
WindowPlacement Sample() {
  WindowPlacement p;
  p.flags = 2;
  p.showCmd = SW_SHOWMAXIMIZED;
  p.normal = {100, 80, 1100, 780};
  return p;
}

TEST(BarState, APlacementIsElevenLittleEndianIntegers) {
  std::vector<uint8_t> bytes = EncodePlacement(Sample());
  // Eleven integers of four bytes make 44, and the first integer holds that size itself.
  ASSERT_EQ(bytes.size(), 44u);
  EXPECT_EQ(bytes[0], 44);
  EXPECT_EQ(bytes[4], 2);
  EXPECT_EQ(bytes[8], 3);
  // Seven integers come before the rectangle, so it starts at 7 * 4 = 28, and its bottom edge lies
  // at 28 + 3 * 4 = 40.
  EXPECT_EQ(bytes[28], 100);  // normal.left
  EXPECT_EQ(bytes[40], 780 & 0xff);
  // 780 is 3 * 256 + 12, so byte 40 holds 12 and byte 41 holds 3.
  EXPECT_EQ(bytes[41], 780 >> 8);
  EXPECT_EQ(DecodePlacement(bytes), Sample());
}

// The side and the visibility differ from what a missing value gives, so one that was not stored
// would show.
TEST(BarState, WritesAndReadsEveryValue) {
  CMemoryProfile profile;
  CBarState state;
  state.place = Sample();
  state.style = 0x8a2f;
  state.dockBarId = AFX_IDW_DOCKBAR_LEFT;
  state.visible = false;
  SaveBarState(profile, "Project Space", state);
  // The style is stored as hexadecimal text without a prefix, the dock bar as a decimal number.
  EXPECT_EQ(profile.GetProfileString("Bars\\Project Space", "style"), "8a2f");
  EXPECT_EQ(profile.GetProfileInt("Bars\\Project Space", "DockBarID", 0), 59420);
  EXPECT_EQ(profile.GetProfileInt("Bars\\Project Space", "Visibility", 1), 0);
  CBarState back = LoadBarState(profile, "Project Space");
  EXPECT_EQ(back.place, state.place);
  EXPECT_EQ(back.style, state.style);
  EXPECT_EQ(back.dockBarId, AFX_IDW_DOCKBAR_LEFT);
  EXPECT_FALSE(back.visible);
}

TEST(BarState, MissingValuesGiveTheBottomSideShown) {
  CMemoryProfile profile;
  CBarState s = LoadBarState(profile, "Output");
  EXPECT_FALSE(s.place);
  EXPECT_FALSE(s.style);
  EXPECT_EQ(s.dockBarId, AFX_IDW_DOCKBAR_BOTTOM);
  EXPECT_FALSE(s.dockStored);
  EXPECT_TRUE(s.visible);
}

// Each case damages one value and keeps the other two good, to show that a bad value does not take
// its neighbours with it.
TEST(BarState, DamagedValuesAreIgnoredOneByOne) {
  struct Case {
    const char* what;
    std::vector<uint8_t> place;
    const char* style;
    const char* dock;
  } cases[] = {
      {"place too short", std::vector<uint8_t>(40, 0), "10", "59420"},
      {"place too long", std::vector<uint8_t>(48, 0), "10", "59420"},
      {"length field wrong", std::vector<uint8_t>(44, 7), "10", "59420"},
      {"dock not a number", EncodePlacement(Sample()), "10", "left"},
      {"dock unknown", EncodePlacement(Sample()), "10", "1234"},
      {"style not hex", EncodePlacement(Sample()), "zz", "59420"},
      {"style too long", EncodePlacement(Sample()), "123456789", "59420"},
  };
  for (const Case& c : cases) {
    CMemoryProfile profile;
    profile.WriteProfileBinary("Bars\\Output", "Place", c.place);
    profile.WriteProfileString("Bars\\Output", "style", c.style);
    profile.WriteProfileString("Bars\\Output", "DockBarID", c.dock);
    CBarState s = LoadBarState(profile, "Output");
    // What to expect is worked out from the case itself. For "place too short" the placement is
    // missing, while the left side and the style are still read.
    bool goodPlace = c.place == EncodePlacement(Sample());
    EXPECT_EQ(s.place.has_value(), goodPlace) << c.what;
    bool goodDock = std::string(c.dock) == "59420";
    EXPECT_EQ(s.dockBarId, goodDock ? AFX_IDW_DOCKBAR_LEFT : AFX_IDW_DOCKBAR_BOTTOM) << c.what;
    EXPECT_EQ(s.dockStored, goodDock) << c.what;
    EXPECT_EQ(s.style.has_value(), std::string(c.style) == "10") << c.what;
  }
}

TEST(WindowPlacement, ARectangleMeetingNoScreenIsIgnored) {
  std::vector<Rect> screens = {{0, 0, 1600, 970}};
  WindowPlacement p = Sample();
  EXPECT_EQ(UsableRectangle(p, screens), p.normal);
  p.normal = {3000, 2000, 3800, 2600};
  EXPECT_FALSE(UsableRectangle(p, screens));
  // Columns 0 to 10 of this rectangle lie on the screen.
  p.normal = {-500, 100, 10, 700};  // a corner on screen is enough
  EXPECT_TRUE(UsableRectangle(p, screens));
  p.normal = {200, 200, 200, 700};  // empty
  EXPECT_FALSE(UsableRectangle(p, screens));
}

TEST(BarNames, SplitJoinAndCheckAgainstTheFramesBars) {
  std::vector<std::string> known = {"Standard", "Build", "Edit", "Debug", "Project Space", "Output"};
  // Empty pieces, from a doubled or a trailing semicolon, are dropped.
  EXPECT_EQ(SplitBarNames("Standard;;Build;"), (std::vector<std::string>{"Standard", "Build"}));
  EXPECT_EQ(JoinBarNames({"Standard", "Output"}), "Standard;Output");
  EXPECT_TRUE(BarNamesKnown(SplitBarNames("Standard;Output"), known));
  // One unknown name fails the whole list, and so does an empty list.
  EXPECT_FALSE(BarNamesKnown(SplitBarNames("Standard;Memory"), known));
  EXPECT_FALSE(BarNamesKnown({}, known));
}

}  // namespace
}  // namespace ide
