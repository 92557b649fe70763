// The environment options record: defaults, the colour lists, its profile
// and bad stored values.
#include <gtest/gtest.h>

#include <cstring>

#include "ide/shell/core/Options.h"

namespace ide {
namespace {

// The name must match exactly, unlike CColorItem::IndexFromName, which ignores case. The result
// points into the record's own list, so it is good only while o and that list stay unchanged. A
// name that is not in the category gives nullptr.
const CColorItem* Item(COptions& o, int category, const std::string& name) {
  for (const CColorItem& i : o.Format(category).Items())
    if (i.GetName() == name) return &i;
  return nullptr;
}

// The two folders passed to Load stand in when the profile has no lists of its own. Font height 12
// is the fallback for a missing profile value and differs from the 16 that the constructor sets,
// so this also shows that Load replaced the font.
TEST(Options, AnEmptyProfileGivesTheDefaults) {
  CMemoryProfile profile;
  COptions o;
  o.Load(profile, "/ide/Include", "/ide/Lib");
  EXPECT_EQ(o.m_bSaveBeforeTools, 1);
  EXPECT_EQ(o.m_bPromptBeforeSave, 0);
  EXPECT_EQ(o.m_bAutoReload, 0);
  EXPECT_EQ(o.m_nTabSize, 4);
  EXPECT_EQ(o.m_nIndentSize, 4);
  EXPECT_EQ(o.m_strInclude, "/ide/Include");
  EXPECT_EQ(o.m_strLibs, "/ide/Lib");
  for (int c = 0; c < kWindowCategories; ++c) {
    LOGFONT lf;
    o.GetWindowFont(lf, c);
    EXPECT_STREQ(lf.lfFaceName, "Courier New") << c;
    EXPECT_EQ(lf.lfHeight, 12) << c;
    EXPECT_EQ(lf.lfWeight, 400) << c;
    // Categories 1 and 5 carry the long list of 19 colour items, the others the short one of 5.
    // The same item can therefore sit at different positions in two categories.
    EXPECT_EQ(o.Format(c).Items().size(), c == 1 || c == 5 ? 19u : 5u) << c;
  }
  EXPECT_EQ(Item(o, 5, "Comments")->GetTextColor(), RGB(88, 150, 80));
  EXPECT_EQ(Item(o, 5, "Comments")->GetBackColor(), RGB(255, 255, 255));
  EXPECT_EQ(Item(o, 5, "Background Selection")->GetBackColor(), RGB(0, 0, 0));
  EXPECT_EQ(Item(o, 5, "Margin selection")->GetBackColor(), RGB(230, 230, 230));
  EXPECT_EQ(Item(o, 2, "Highlights")->GetTextColor(), RGB(255, 0, 0));
}

// Reset picks colours by index, not by name. "Highlights" and "String" share index 10 and so share
// red text, and an unknown name falls back to index 1, the background. Names are matched without
// regard to case.
TEST(Options, DefaultColoursFollowEveryIndex) {
  // These two colours match none of the fixed defaults, so a case that expects them proves the
  // value came from the system colours: the first for indexes 0 and 1, the second for the text of
  // index 2.
  const SystemColors sys{RGB(1, 2, 3), RGB(4, 5, 6)};
  struct Case {
    const char* name;
    int index;
    COLORREF back, text;
  } cases[] = {
      {"White Space", 0, RGB(1, 2, 3), 0},        {"background", 1, RGB(1, 2, 3), 0},
      {"Text", 2, 0xFFFFFF, RGB(4, 5, 6)},         {"MARGIN SELECTION", 3, RGB(230, 230, 230), 0},
      {"Background Selection", 4, 0, 0},           {"Text Selection", 5, 0xFFFFFF, 0xFFFFFF},
      {"Keyword", 6, 0xFFFFFF, RGB(0, 0, 255)},    {"Comments", 7, 0xFFFFFF, RGB(88, 150, 80)},
      {"Number", 8, 0xFFFFFF, RGB(128, 0, 0)},     {"Operator", 9, 0xFFFFFF, 0},
      {"Highlights", 10, 0xFFFFFF, RGB(255, 0, 0)}, {"String", 10, 0xFFFFFF, RGB(255, 0, 0)},
      {"Preprocessor Directive", 11, 0xFFFFFF, RGB(0, 0, 255)},
      {"Error Background", 12, 0xFFFFFF, 0},       {"Error text", 13, 0xFFFFFF, 0},
      {"Execution Background", 14, 0xFFFFFF, 0},   {"Execution Text", 15, 0xFFFFFF, 0},
      {"Breakpoint Background", 16, 0xFFFFFF, 0},  {"Breakpoint Text", 17, 0xFFFFFF, 0},
      {"no such item", 1, RGB(1, 2, 3), 0},
  };
  for (const Case& c : cases) {
    CColorItem item;
    item.SetIndex(CColorItem::IndexFromName(c.name));
    EXPECT_EQ(item.GetIndex(), c.index) << c.name;
    // An odd colour is put in first so that Reset has something to overwrite; otherwise a fresh
    // item's own value could pass for the default.
    item.SetBackColor(RGB(9, 9, 9));
    item.Reset(sys);
    EXPECT_EQ(item.GetBackColor(), c.back) << c.name;
    EXPECT_EQ(item.GetTextColor(), c.text) << c.name;
  }
}

// The flags add up: 2 is reload, 4 is prompt and 8 is save, as 3, 5 and 9 show with 1 also set.
// Stored "0" does not mean all flags off; it reads like a missing value and keeps saving on. To
// get all three off, the value is "1".
TEST(Options, AllOptionsBitsDecideTheThreeFlags) {
  struct Case {
    const char* stored;  // nullptr: missing
    int saveBefore, prompt, reload;
  } cases[] = {{nullptr, 1, 0, 0}, {"0", 1, 0, 0}, {"1", 0, 0, 0}, {"3", 0, 0, 1},
               {"5", 0, 1, 0},     {"9", 1, 0, 0}, {"15", 1, 1, 1}};
  for (const Case& c : cases) {
    CMemoryProfile p;
    // A null case writes no key at all, which is not the same as storing an empty text.
    if (c.stored) p.WriteProfileString("Options", "AllOptions", c.stored);
    COptions o;
    o.Load(p);
    EXPECT_EQ(o.m_bSaveBeforeTools, c.saveBefore) << (c.stored ? c.stored : "missing");
    EXPECT_EQ(o.m_bPromptBeforeSave, c.prompt);
    EXPECT_EQ(o.m_bAutoReload, c.reload);
  }
}

// Load falls back to 4 for text that is no number, for an empty text and for numbers outside 1 to
// 32, including one too large for 32 bits. The second half checks that both ends of the range are
// accepted.
TEST(Options, UnusableTabAndIndentSizesReadAsFour) {
  for (const char* stored : {"0", "-3", "abc", "33", "99999999999", ""}) {
    CMemoryProfile p;
    p.WriteProfileString("Options", "Tab size", stored);
    p.WriteProfileString("Options", "Indent size", stored);
    COptions o;
    // The fields start at 7 so that a 4 afterwards must come from Load and cannot be left over
    // from the constructor.
    o.m_nTabSize = o.m_nIndentSize = 7;
    o.Load(p);
    EXPECT_EQ(o.m_nTabSize, 4) << stored;
    EXPECT_EQ(o.m_nIndentSize, 4) << stored;
  }
  CMemoryProfile p;
  p.WriteProfileInt("Options", "Tab size", 32);
  p.WriteProfileInt("Options", "Indent size", 1);
  COptions o;
  o.Load(p);
  EXPECT_EQ(o.m_nTabSize, 32);
  EXPECT_EQ(o.m_nIndentSize, 1);
}

// Index 10 belongs to both "Highlights" and "String", so the two get different colours here to
// show which one is answered. The first in list order wins, so the text colour is RGB(1, 1, 1) and
// the one set for "String" stays out of sight.
TEST(Options, WindowColorsAnswerTheFirstItemOfTheIndex) {
  COptions o;
  for (int c : {1, 5}) {
    for (CColorItem& i : o.Format(c).Items()) {
      if (i.GetName() == "Highlights") i.SetTextColor(RGB(1, 1, 1));
      if (i.GetName() == "String") i.SetTextColor(RGB(2, 2, 2));
    }
    COLORREF back = 0, text = 0;
    o.GetWindowColors(c, 10, back, text);
    EXPECT_EQ(text, RGB(1, 1, 1)) << c;
    EXPECT_EQ(back, RGB(255, 255, 255));
  }
  // When nothing is found, the caller's variables must keep their values. The calls try an index
  // that the short list lacks and then two unusable category numbers, and 77 and 88 have to
  // survive all three.
  COLORREF back = 77, text = 88;
  o.GetWindowColors(2, 7, back, text);
  o.GetWindowColors(12, 1, back, text);
  o.GetWindowColors(-1, 1, back, text);
  EXPECT_EQ(back, 77u);
  EXPECT_EQ(text, 88u);
  o.GetWindowColors(2, 1, back, text);  // short list's "Background", position 3
  EXPECT_EQ(back, RGB(255, 255, 255));
  EXPECT_EQ(text, 0u);
}

// The changed values differ from the defaults, so a field that Save or Load skipped would show up.
// The folders passed to Load also differ from the stored ones, which proves that they are used
// only when the profile has none.
TEST(Options, SaveThenLoadGivesTheSameRecord) {
  COptions a;
  a.m_bAutoReload = 1;
  a.m_bSaveBeforeTools = 0;
  a.m_nTabSize = 8;
  a.m_nIndentSize = 2;
  a.m_strInclude = "/a;/b";
  a.m_strLibs = "/l";
  // The font is copied, changed and set back. Its negative height is stored with its sign, since
  // Windows reads a negative lfHeight as character height and a positive one as cell height.
  LOGFONT lf = a.Format(3).GetFont();
  lf.lfHeight = -17;
  SetFaceName(lf, "DejaVu Sans Mono");
  a.Format(3).SetFont(lf);
  a.Format(5).Items()[4].SetTextColor(RGB(10, 20, 30));
  a.Format(11).Items()[0].SetBackColor(RGB(40, 50, 60));
  CMemoryProfile p;
  a.Save(p);
  COptions b;
  b.Load(p, "/std/inc", "/std/lib");
  EXPECT_EQ(b.m_bAutoReload, 1);
  EXPECT_EQ(b.m_bSaveBeforeTools, 0);
  EXPECT_EQ(b.m_bPromptBeforeSave, 0);
  EXPECT_EQ(b.m_nTabSize, 8);
  EXPECT_EQ(b.m_nIndentSize, 2);
  EXPECT_EQ(b.m_strInclude, "/a;/b");
  EXPECT_EQ(b.m_strLibs, "/l");
  EXPECT_EQ(b.Format(3).GetFont().lfHeight, -17);
  EXPECT_STREQ(b.Format(3).GetFont().lfFaceName, "DejaVu Sans Mono");
  EXPECT_EQ(b.Format(5).Items()[4].GetTextColor(), RGB(10, 20, 30));
  EXPECT_EQ(b.Format(11).Items()[0].GetBackColor(), RGB(40, 50, 60));
}

// Saving first gives the profile a full set of fonts and colours, and loading again then undoes
// the edits made in memory. This works only for values that have a profile key, so the margin flag
// keeps its edited 0.
TEST(Options, CancelReloadsFontsAndColoursFromTheProfile) {
  COptions o;
  CMemoryProfile p;
  o.Save(p);
  LOGFONT lf = o.Format(5).GetFont();
  lf.lfHeight = 30;
  SetFaceName(lf, "Other");
  o.Format(5).SetFont(lf);
  o.Format(5).Items()[0].SetBackColor(RGB(1, 2, 3));
  o.m_bSelMargin = 0;
  o.Load(p);
  EXPECT_EQ(o.Format(5).GetFont().lfHeight, 16);  // the constructor's font was saved
  EXPECT_STREQ(o.Format(5).GetFont().lfFaceName, "Courier New");
  EXPECT_EQ(o.Format(5).Items()[0].GetBackColor(), RGB(255, 255, 255));
  EXPECT_EQ(o.m_bSelMargin, 0);  // not in the profile
}

// Each bad value is handled by itself: text that is no number and heights of 0 or 100000 give the
// default of 12, while -20 is a valid height and stays. Face names are cut to 31 bytes, which
// leaves room for the closing zero in a 32-character field.
TEST(Options, BadStoredValuesTakeTheirDefaultsOrAreCut) {
  CMemoryProfile p;
  std::string longFace(200, 'F');
  p.WriteProfileString("Options\\Cpu Window", "FontName", longFace);
  p.WriteProfileString("Options\\Cpu Window", "FontHeight", "huge");
  // A two-byte character across the 31-byte cut goes as a whole.
  p.WriteProfileString("Options\\Memory Window", "FontName", std::string(30, 'a') + "\xc3\xa9");
  p.WriteProfileInt("Options\\Memory Window", "FontHeight", 100000);
  p.WriteProfileInt("Options\\Output Window", "FontHeight", 0);
  p.WriteProfileInt("Options\\Stack Window", "FontHeight", -20);
  // The colour is expected as a plain decimal number, so this hexadecimal text is unusable and the
  // item keeps its white background.
  p.WriteProfileString("Options\\Source Window\\Comments", "backcolor", "0x123");
  // Only the low 24 bits make up a colour, so 0x7F123456 becomes 0x123456. The -1 below ends as
  // 0xFFFFFF, which is both its low 24 bits and this item's default.
  p.WriteProfileInt("Options\\Source Window\\Keyword", "forecolor", 0x7F123456);
  p.WriteProfileInt("Options\\Source Window\\Keyword", "backcolor", -1);
  // Folder lists have no such cut: all 10000 characters must come back.
  std::string folders(10000, 'x');
  p.WriteProfileString("Directories", "Include", folders);
  COptions o;
  o.Load(p);
  EXPECT_EQ(std::string(o.Format(1).GetFont().lfFaceName), std::string(31, 'F'));
  EXPECT_EQ(o.Format(1).GetFont().lfHeight, 12);
  EXPECT_EQ(std::string(o.Format(2).GetFont().lfFaceName), std::string(30, 'a'));
  EXPECT_EQ(o.Format(2).GetFont().lfHeight, 12);
  EXPECT_EQ(o.Format(3).GetFont().lfHeight, 12);
  EXPECT_EQ(o.Format(6).GetFont().lfHeight, -20);
  EXPECT_EQ(Item(o, 5, "Comments")->GetBackColor(), RGB(255, 255, 255));
  EXPECT_EQ(Item(o, 5, "Keyword")->GetTextColor(), 0x123456u);
  EXPECT_EQ(Item(o, 5, "Keyword")->GetBackColor(), 0xFFFFFFu);
  EXPECT_EQ(o.m_strInclude, folders);
  // The next save writes clean values.
  CMemoryProfile clean;
  // Saving to a second, empty profile shows what the record itself holds. The cut face name and
  // the masked colour are written, not the raw values that were read.
  o.Save(clean);
  EXPECT_EQ(clean.GetProfileString("Options\\Cpu Window", "FontName"), std::string(31, 'F'));
  EXPECT_EQ(clean.GetProfileInt("Options\\Source Window\\Keyword", "forecolor", 0), 0x123456);
}

// The fallback works per value, not per item or category. "Highlights" has a stored background but
// no stored text colour, so it takes RGB(5, 5, 5) for the one and keeps its default red for the
// other.
TEST(Options, ACategoryMissingHalfItsItemsKeepsTheRestsDefaults) {
  CMemoryProfile p;
  p.WriteProfileInt("Options\\Watch Window\\Text", "forecolor", RGB(0, 0, 200));
  p.WriteProfileInt("Options\\Watch Window\\Highlights", "backcolor", RGB(5, 5, 5));
  COptions o;
  o.Load(p);
  EXPECT_EQ(Item(o, 10, "Text")->GetTextColor(), RGB(0, 0, 200));
  EXPECT_EQ(Item(o, 10, "Highlights")->GetBackColor(), RGB(5, 5, 5));
  EXPECT_EQ(Item(o, 10, "Highlights")->GetTextColor(), RGB(255, 0, 0));
  EXPECT_EQ(Item(o, 10, "Text Selection")->GetTextColor(), RGB(255, 255, 255));
}

}  // namespace
}  // namespace ide
