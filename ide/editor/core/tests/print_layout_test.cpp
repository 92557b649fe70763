// The print area and page breaking.
#include <gtest/gtest.h>

#include "ide/editor/core/PrintLayout.h"

// Computes the printable area from page, margins and header or footer bands, then splits lines of
// given heights into pages. A page is represented by the index of its first line.
TEST(PrintLayout, AreaFromMarginsAndBands) {
  const SPrintRect page{0, 0, 595, 842};  // A4 at 72 dpi
  const SPrintRect plain = ComputePrintArea(page, {}, 72, 72, 10, false, false);
  // 10 mm at 72 dpi is 28.3, cut to 28.
  EXPECT_EQ(plain.top, 28);  // 10 mm
  EXPECT_EQ(plain.left, 28);
  EXPECT_EQ(plain.bottom, 842 - 28);
  const SPrintRect banded = ComputePrintArea(page, {}, 72, 72, 10, true, true);
  EXPECT_EQ(banded.top, 28 + 15);
  EXPECT_EQ(banded.bottom, 842 - 28 - 15);
}

TEST(PrintLayout, PagesBreakWhereALinePassesTheBottom) {
  const SPrintRect area{0, 0, 100, 50};
  auto height = [](int line) { return line == 7 ? 40 : 10; };
  // 0..4 fill 50; 5, 6, then 7 (40) passes and starts a page with 8; 9 passes again.
  EXPECT_EQ(BreakPages(12, height, area), (std::vector<int>{0, 5, 7, 9}));
  EXPECT_EQ(BreakPages(0, height, area), (std::vector<int>{0}));
  EXPECT_EQ(BreakPages(1, height, area), (std::vector<int>{0}));
}

TEST(PrintLayout, AnAreaWithoutRoomStillTakesOneLineAPage) {
  const SPrintRect page{0, 0, 200, 200};
  const SPrintMargins huge{10000, 10000, 10000, 10000};
  const SPrintRect area = ComputePrintArea(page, huge, 72, 72, 10, false, true);
  // The margins exceed the page, so no line fits. Each page still takes its first line, which
  // keeps the breaking from standing still.
  EXPECT_LT(area.bottom, area.top);
  EXPECT_EQ(BreakPages(3, [](int) { return 10; }, area), (std::vector<int>{0, 1, 2}));
}
