// The Format page over its controls' state, with a fake font list (one
// scalable face, one raster-only face) at 96 dots per inch.
#include <gtest/gtest.h>

#include <cstring>

#include "ide/shell/core/FormatPage.h"

namespace ide {
namespace {

// Stands in for the machine's font database, so that a raster-only face
// can be listed; the Qt list is checked against fontconfig in the Qt test.
struct FakeFonts : IFontList {
  // The bool marks a face as scalable. "Fixed" is the one raster face, so tests can take both
  // paths through the page's size list.
  std::vector<Face> FixedPitchFaces() const override {
    return {{"Fixed", false}, {"DejaVu Sans Mono", true}, {"Courier New", true}};
  }
  std::vector<Font> FontsOf(const std::string& face) const override {
    // Raster heights are in pixels. At 96 dots per inch, points are pixels * 72 / 96, so 10, 13
    // and 20 give 7.5, 9.75 and 15, which the page lists rounded as 8, 10 and 15.
    if (face == "Fixed") return {{false, 10}, {false, 13}, {false, 20}};
    // Any other name but "Fixed" gets a scalable font, even one that FixedPitchFaces does not
    // list. The empty size list expected for "Not Installed" therefore cannot come from asking for
    // that face by name.
    if (face.empty()) return {};
    return {{true, 0}};
  }
};

std::vector<std::string> Texts(const ListControlState& s) {
  std::vector<std::string> out;
  for (const auto& e : s.entries) out.push_back(e.text);
  return out;
}

// Only moves the selection, as a click in the control would; the page learns of it when the test
// calls the matching OnSelchange, OnChangeFormat or OnOK handler. An unknown text records a
// failure without ending the test and leaves the selection alone.
int Select(ListControlState& s, const std::string& text) {
  for (size_t i = 0; i < s.entries.size(); ++i)
    if (s.entries[i].text == text) return s.selection = static_cast<int>(i);
  ADD_FAILURE() << "no entry " << text;
  return -1;
}

// Returns a reference into the options, not a copy, so it shows later edits too. A test that needs
// the old values must copy the whole COptions first. A missing name throws, since there is no item
// to refer to.
const CColorItem& ItemOf(COptions& o, int category, const std::string& name) {
  for (const CColorItem& i : o.Format(category).Items())
    if (i.GetName() == name) return i;
  throw std::runtime_error(name);
}

class FormatPage : public ::testing::Test {
 protected:
  FakeFonts fonts;
  COptions options;
  // Built from the two members above, so it has to stay declared after them. The page edits
  // `options` directly, which is where the tests read the results.
  CFormatPageModel page{options, fonts, 96};
};

TEST_F(FormatPage, OpeningShowsSourceWindowWithNoItemSelected) {
  // Set before Init, so that the sample and the combo below have to come from the options and not
  // from a default.
  options.Format(kSourceWindow).Items()[0].SetBackColor(RGB(0, 0, 128));  // "Background"
  page.Init();
  ASSERT_TRUE(page.category.HasSelection());
  EXPECT_EQ(page.category.Selected().text, "Source Window");
  // Although no item is selected, the sample and the background combo already show the colours of
  // "Background"; entry 5 of the combo is RGB(0, 0, 128).
  EXPECT_EQ(page.colorItems.selection, -1);
  EXPECT_EQ(page.colorItems.entries.front().text, "Background");
  EXPECT_EQ(page.colorItems.entries.size(), 19u);
  EXPECT_EQ(page.sampleBack, RGB(0, 0, 128));
  EXPECT_EQ(page.sampleText, RGB(0, 0, 0));
  EXPECT_EQ(page.background.selection, 5);
  ASSERT_TRUE(page.face.HasSelection());
  EXPECT_EQ(page.face.Selected().text, "Courier New");
  ASSERT_TRUE(page.size.HasSelection());
  // The size list is in points and the font in pixels: 16 * 72 / 96 = 12.
  EXPECT_EQ(page.size.Selected().text, "12");  // 16 pixels
  EXPECT_TRUE(page.sampleHasFont);
  EXPECT_STREQ(page.sampleFont.lfFaceName, "Courier New");
  EXPECT_EQ(page.sampleFont.lfHeight, 16);
  EXPECT_EQ(Texts(page.category).size(), 12u);
}

TEST_F(FormatPage, ShortListItemsAreEditedExactly) {
  page.Init();
  Select(page.category, "Memory Window");
  page.OnSelchangeCategory();
  EXPECT_EQ(Texts(page.colorItems),
            (std::vector<std::string>{"Background", "Highlights", "Text", "Text Selection",
                                      "White Space"}));
  for (const char* name : {"Background", "Highlights"}) {
    // A full copy taken in each round, because ItemOf on `options` would show the values after the
    // edit. The second round thus compares against the result of the first.
    COptions before = options;
    Select(page.colorItems, name);
    page.OnSelchangeColorItem();
    page.foreground.selection = 13;  // blue
    page.background.selection = 12;  // yellow
    page.OnChangeFormat();
    // Looks at each item of the window, so that an edit landing on a neighbour in this shorter
    // list is caught and named.
    for (const CColorItem& i : options.Format(kMemoryWindow).Items()) {
      const CColorItem& was = ItemOf(before, kMemoryWindow, i.GetName());
      if (i.GetName() == name) {
        EXPECT_EQ(i.GetTextColor(), RGB(0, 0, 255)) << name;
        EXPECT_EQ(i.GetBackColor(), RGB(255, 255, 0)) << name;
      } else {
        EXPECT_EQ(i.GetTextColor(), was.GetTextColor()) << name << " touched " << i.GetName();
        EXPECT_EQ(i.GetBackColor(), was.GetBackColor()) << name << " touched " << i.GetName();
      }
    }
    EXPECT_EQ(page.sampleText, RGB(0, 0, 255));
  }
}

TEST_F(FormatPage, HighlightsAndStringTakeTheSameColours) {
  page.Init();
  Select(page.colorItems, "String");
  page.OnSelchangeColorItem();
  page.foreground.selection = 3;
  page.OnChangeFormat();
  EXPECT_EQ(ItemOf(options, kSourceWindow, "String").GetTextColor(), RGB(0, 128, 0));
  // Only "String" was selected, yet "Highlights" of the same window follows it. The pairing stays
  // within the source window: "String" of the CPU window keeps its red below.
  EXPECT_EQ(ItemOf(options, kSourceWindow, "Highlights").GetTextColor(), RGB(0, 128, 0));
  // Both start at 1, which is not the expected colour, so a call that left `text` unwritten would
  // fail the check.
  COLORREF back = 1, text = 1;
  options.GetWindowColors(kSourceWindow, 10, back, text);
  EXPECT_EQ(text, RGB(0, 128, 0));
  EXPECT_EQ(ItemOf(options, kCpuWindow, "String").GetTextColor(), RGB(255, 0, 0));
}

TEST_F(FormatPage, SizesConvertAtTheScreensResolution) {
  page.Init();
  Select(page.face, "DejaVu Sans Mono");
  page.OnSelchangeFontName();
  Select(page.size, "10");
  page.OnChangeFormat();
  // 10 points are 10 * 96 / 72 = 13.33 pixels, rounded to 13.
  EXPECT_EQ(options.Format(kSourceWindow).GetFont().lfHeight, 13);
  EXPECT_STREQ(options.Format(kSourceWindow).GetFont().lfFaceName, "DejaVu Sans Mono");
  EXPECT_EQ(Texts(page.size).front(), " 8");  // "%2d": numeric order
  EXPECT_EQ(Texts(page.size).size(), 16u);
  CFormatPageModel at120(options, fonts, 120);
  // At 120 dots per inch 10 points are 16.67 pixels, rounded to 17. Back again, 17 * 72 / 120 =
  // 10.2 gives 10, and the sign of a negative height is dropped.
  EXPECT_EQ(at120.PixelsFromPoints(10), 17);
  EXPECT_EQ(at120.PointsFromPixels(-17), 10);
}

TEST_F(FormatPage, ARasterFaceListsOnlyItsSizes) {
  page.Init();
  Select(page.face, "Fixed");
  page.OnSelchangeFontName();
  EXPECT_EQ(Texts(page.size), (std::vector<std::string>{" 8", "10", "15"}));
  // A size typed for a raster face is ignored.
  page.size.selection = -1;
  page.size.editText = "30";
  // A copy, so that the height before the typed size can still be compared after OnChangeFormat.
  LOGFONT before = options.Format(kSourceWindow).GetFont();
  page.OnChangeFormat();
  EXPECT_EQ(options.Format(kSourceWindow).GetFont().lfHeight, before.lfHeight);
  EXPECT_EQ(page.size.entries.size(), 3u);
}

TEST_F(FormatPage, TypedSizesOfAScalableFaceAreCheckedBeforeTheyJoin) {
  page.Init();
  struct Case {
    const char* typed;
    // An accepted size is stored in pixels: 30 points * 96 / 72 = 40. The refused ones cover a
    // negative number, an empty text, more digits than a 64-bit integer holds, letters, and a
    // plain number that is too large.
    int height;  // 0: the font stays
  } cases[] = {{"30", 40}, {"-5", 0}, {"", 0}, {"99999999999999999999", 0}, {"abc", 0},
               {"1000", 0}};
  for (const Case& c : cases) {
    // Read anew for each case, since all cases run on the same page and the accepted 30 has
    // already changed both the font and the list.
    LOGFONT before = options.Format(kSourceWindow).GetFont();
    size_t entries = page.size.entries.size();
    // No selected entry plus a text in the edit field is how a typed size looks to the page.
    page.size.selection = -1;
    page.size.editText = c.typed;
    page.OnChangeFormat();
    int now = options.Format(kSourceWindow).GetFont().lfHeight;
    if (c.height) {
      EXPECT_EQ(now, c.height) << c.typed;
      EXPECT_EQ(page.size.entries.size(), entries + 1);
    } else {
      EXPECT_EQ(now, before.lfHeight) << c.typed;
      EXPECT_EQ(page.size.entries.size(), entries) << c.typed;
    }
  }
}

TEST_F(FormatPage, OkCopiesTheFontOfAllWindowsOnly) {
  page.Init();
  Select(page.face, "DejaVu Sans Mono");
  page.OnSelchangeFontName();
  Select(page.size, "14");
  page.OnOK();
  // With "Source Window" shown, OK must leave the fonts of other windows alone; the CPU window
  // stands for them here.
  EXPECT_STREQ(options.Format(kCpuWindow).GetFont().lfFaceName, "Courier New");
  Select(page.category, "All Windows");
  page.OnSelchangeCategory();
  Select(page.face, "DejaVu Sans Mono");
  page.OnSelchangeFontName();
  Select(page.size, "18");
  // OnChangeFormat was not called after the size was chosen, so OnOK itself has to apply it. 18
  // points become 18 * 96 / 72 = 24 pixels in every category.
  page.OnOK();
  for (int c = 0; c < kWindowCategories; ++c) {
    EXPECT_STREQ(options.Format(c).GetFont().lfFaceName, "DejaVu Sans Mono") << c;
    EXPECT_EQ(options.Format(c).GetFont().lfHeight, 24) << c;
  }
}

TEST_F(FormatPage, ResetAllShowsTheCurrentValuesAgain) {
  page.Init();
  Select(page.colorItems, "Keyword");
  page.OnSelchangeColorItem();
  page.foreground.selection = 10;
  page.OnChangeFormat();
  page.foreground.selection = 0;  // changed in the combo, not applied
  page.OnResetAll();
  // Entry 0 is black, so red here shows that the choice never handed to OnChangeFormat did not
  // reach the options.
  EXPECT_EQ(ItemOf(options, kSourceWindow, "Keyword").GetTextColor(), RGB(255, 0, 0));
  EXPECT_EQ(page.colorItems.Selected().text, "Background");
  EXPECT_EQ(page.foreground.selection, 0);  // "Background"'s black text
}

TEST_F(FormatPage, CommentsKeepTheirGreenWhenOnlyTheBackgroundChanges) {
  page.Init();
  Select(page.colorItems, "Comments");
  page.OnSelchangeColorItem();
  // The text colour RGB(88, 150, 80) matches no entry of the combo, hence no selection.
  // OnChangeFormat must take -1 as "leave this colour", or changing the background would overwrite
  // the green.
  EXPECT_EQ(page.foreground.selection, -1);
  EXPECT_EQ(page.background.selection, 1);
  page.background.selection = 8;
  page.OnChangeFormat();
  EXPECT_EQ(ItemOf(options, kSourceWindow, "Comments").GetTextColor(), RGB(88, 150, 80));
  EXPECT_EQ(ItemOf(options, kSourceWindow, "Comments").GetBackColor(), RGB(230, 230, 230));
  EXPECT_EQ(page.sampleText, RGB(88, 150, 80));
}

TEST_F(FormatPage, AFaceTheListLacksLeavesTheFontAsItWas) {
  LOGFONT lf = options.Format(kSourceWindow).GetFont();
  SetFaceName(lf, "Not Installed");
  // The height is set as well, so that a fallback to another font during Init would show in either
  // field.
  lf.lfHeight = 20;
  options.Format(kSourceWindow).SetFont(lf);
  page.Init();
  EXPECT_EQ(page.face.selection, -1);
  // Without a selected face there is nothing to list sizes for. Init only fills the controls; the
  // stored face and height must survive it, as the two checks below require.
  EXPECT_TRUE(page.size.entries.empty());
  EXPECT_STREQ(options.Format(kSourceWindow).GetFont().lfFaceName, "Not Installed");
  EXPECT_EQ(options.Format(kSourceWindow).GetFont().lfHeight, 20);
}

}  // namespace
}  // namespace ide
