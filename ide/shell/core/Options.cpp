// The environment options: defaults, the colour lists of the window
// categories, and their profile.
#include "ide/shell/core/Options.h"

#include <cstdlib>
#include <cstring>

namespace ide {
namespace {

// Builds a font and a list of colour items for each window category and keeps them, with the tab,
// directory and save settings, in the profile. COptions owns the table: its constructor fills it
// with defaults, Load puts stored values over them, and Save writes them back. Category names and
// item names double as profile section names, so changing one orphans the stored settings. Windows
// ask by category and colour index through GetWindowFont and GetWindowColors.
const char* const kCategoryNames[kWindowCategories] = {
    "All Windows",   "Cpu Window",   "Memory Window", "Output Window",
    "Register Window", "Source Window", "Stack Window", "Target Window",
    "Trace Window",  "Variables Window", "Watch Window", "Workspace Window"};

// Colour item names by colour index ("Highlights" and "String" share 10).
struct IndexName {
  const char* name;
  int index;
};
const IndexName kIndexNames[] = {
    {"White Space", 0},     {"Background", 1},        {"Text", 2},
    {"Margin selection", 3}, {"Background Selection", 4}, {"Text Selection", 5},
    {"Keyword", 6},         {"Comments", 7},          {"Number", 8},
    {"Operator", 9},        {"Highlights", 10},       {"String", 10},
    {"Preprocessor Directive", 11}, {"Error Background", 12}, {"Error text", 13},
    {"Execution Background", 14}, {"Execution Text", 15}, {"Breakpoint Background", 16},
    {"Breakpoint Text", 17}};

// The order matters where two names share an index: "Highlights" stands before "String", so
// GetWindowColors finds the colours of "Highlights" for index 10.
const char* const kLongList[] = {
    "Background", "Background Selection", "Breakpoint Background", "Breakpoint Text",
    "Comments", "Error Background", "Error text", "Execution Background", "Execution Text",
    "Highlights", "Keyword", "Margin selection", "Text", "Text Selection", "Number",
    "Operator", "Preprocessor Directive", "String", "White Space"};
const char* const kShortList[] = {"Text", "Text Selection", "Highlights", "Background",
                                  "White Space"};

bool HasLongList(int category) { return category == kCpuWindow || category == kSourceWindow; }

constexpr int kDefaultTab = 4;
constexpr int kMaxTab = 32;
constexpr int kDefaultFontHeight = 12;
constexpr int kMaxFontHeight = 512;
// Keeps the three colour bytes of a stored value and clears the top one, so a stored -1 is read as
// white.
constexpr COLORREF kColorMask = 0x00FFFFFF;

// Folds only A to Z, whatever the locale, and answers unsigned, so bytes of UTF-8 sequences sort
// after ASCII.
unsigned char LowerAscii(char c) {
  return static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
}

}  // namespace

int CompareNoCase(const std::string& a, const std::string& b) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = LowerAscii(a[i]), y = LowerAscii(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  // When one text is the start of the other, the shorter sorts first: "Text" comes before "text
  // selection".
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

void SetFaceName(LOGFONT& font, const std::string& face) {
  // One byte is kept back for the terminating zero, which the memset below supplies.
  size_t n = face.size() < LF_FACESIZE - 1 ? face.size() : LF_FACESIZE - 1;
  // Never cut inside a UTF-8 sequence: back up over continuation bytes.
  if (n < face.size()) {
    while (n > 0 && (static_cast<unsigned char>(face[n]) & 0xC0) == 0x80) --n;
  }
  std::memset(font.lfFaceName, 0, sizeof font.lfFaceName);
  std::memcpy(font.lfFaceName, face.data(), n);
}

void CColorPair::Reset(const SystemColors&) {
  back_ = RGB(255, 255, 255);
  text_ = RGB(0, 0, 0);
}

void CColorItem::Reset(const SystemColors& system) {
  CColorPair::Reset(system);
  SetDefaultColors(system);
}

void CColorItem::SetDefaultColors(const SystemColors& system) {
  // White and black are the base; a case below then replaces just one of the two, and only indexes
  // 0 to 2 depend on the system colours.
  SetBackColor(RGB(255, 255, 255));
  SetTextColor(RGB(0, 0, 0));
  switch (index_) {
    case 0: case 1: SetBackColor(system.window); break;
    case 2: SetTextColor(system.windowText); break;
    case 3: SetBackColor(RGB(230, 230, 230)); break;
    case 4: SetBackColor(RGB(0, 0, 0)); break;
    case 5: SetTextColor(RGB(255, 255, 255)); break;
    case 6: SetTextColor(RGB(0, 0, 255)); break;
    case 7: SetTextColor(RGB(88, 150, 80)); break;
    case 8: SetTextColor(RGB(128, 0, 0)); break;
    case 9: SetTextColor(RGB(0, 0, 0)); break;
    case 10: SetTextColor(RGB(255, 0, 0)); break;
    case 11: SetTextColor(RGB(0, 0, 255)); break;
    default: break;  // 12 to 17: white on black as set above
  }
}

int CColorItem::IndexFromName(const std::string& name) {
  for (const IndexName& n : kIndexNames)
    if (CompareNoCase(name, n.name) == 0) return n.index;
  // An unknown name gets the index of "Background".
  return 1;
}

void CColorItem::CopyFrom(const CColorItem& other) {
  SetName(other.GetName());
  SetBackColor(other.GetBackColor());
  SetTextColor(other.GetTextColor());
  SetIndex(other.GetIndex());
}

// The name is cut to 251 bytes; profile sections are built from the cut name.
CWindowFormat::CWindowFormat(std::string name, int id) : name_(name.substr(0, 251)), id_(id) {
  SetDefaultFont();
}

void CWindowFormat::SetDefaultFont() {
  font_ = LOGFONT{};
  // This height lasts only until LoadFormats runs: without a stored "FontHeight" it sets
  // kDefaultFontHeight, 12, instead.
  font_.lfHeight = 16;
  font_.lfWeight = 400;
  SetFaceName(font_, "Courier New");
}

// Starts over, dropping fonts and colours set before. Each format's id equals its position, which
// lets the getters of COptions use a category as the table index.
void CWindowFormatTable::Create(int count, const SystemColors& system) {
  formats_.clear();
  for (int i = 0; i < count; ++i) {
    formats_.emplace_back(i < kWindowCategories ? kCategoryNames[i] : "", i);
    FillColorItems(formats_.back(), system);
  }
}

// Appends to the format's items without clearing them, so it must be given a format that has none
// yet.
void CWindowFormatTable::FillColorItems(CWindowFormat& format, const SystemColors& system) const {
  auto add = [&](const char* const* names, size_t count) {
    for (size_t i = 0; i < count; ++i) {
      CColorItem item;
      item.SetName(names[i]);
      item.SetIndex(CColorItem::IndexFromName(names[i]));
      // The index must be set before this call, since Reset picks the default colours by it.
      item.Reset(system);
      format.Items().emplace_back();
      format.Items().back().CopyFrom(item);
    }
  };
  if (HasLongList(format.GetId()))
    add(kLongList, std::size(kLongList));
  else
    add(kShortList, std::size(kShortList));
}

// Sections nest by name, as in "Options\Cpu Window\Keyword". Of the font only the face and the
// height are stored; the weight is not.
void CWindowFormatTable::SaveFormats(IProfile& profile) const {
  for (const CWindowFormat& f : formats_) {
    std::string section = "Options\\" + f.GetName();
    LOGFONT font = f.GetFont();
    profile.WriteProfileString(section, "FontName", font.lfFaceName);
    profile.WriteProfileInt(section, "FontHeight", font.lfHeight);
    for (const CColorItem& item : f.Items()) {
      std::string itemSection = section + "\\" + item.GetName();
      profile.WriteProfileInt(itemSection, "backcolor", static_cast<int>(item.GetBackColor()));
      profile.WriteProfileInt(itemSection, "forecolor", static_cast<int>(item.GetTextColor()));
    }
  }
}

void CWindowFormatTable::LoadFormats(IProfile& profile) {
  for (CWindowFormat& f : formats_) {
    std::string section = "Options\\" + f.GetName();
    std::string face = profile.GetProfileString(section, "FontName", "Courier New");
    int height = profile.GetProfileInt(section, "FontHeight", kDefaultFontHeight);
    // Zero and anything beyond 512 either way give 12; a negative height within the range is kept,
    // as LOGFONT allows it.
    if (height == 0 || height > kMaxFontHeight || height < -kMaxFontHeight)
      height = kDefaultFontHeight;
    LOGFONT font = f.GetFont();
    font.lfHeight = height;
    SetFaceName(font, face);
    f.SetFont(font);
    for (CColorItem& item : f.Items()) {
      std::string itemSection = section + "\\" + item.GetName();
      // The item's present colour is the default, so a missing or unreadable entry leaves it
      // unchanged.
      int back = profile.GetProfileInt(itemSection, "backcolor",
                                       static_cast<int>(item.GetBackColor()));
      int text = profile.GetProfileInt(itemSection, "forecolor",
                                       static_cast<int>(item.GetTextColor()));
      item.SetBackColor(static_cast<COLORREF>(back) & kColorMask);
      item.SetTextColor(static_cast<COLORREF>(text) & kColorMask);
    }
  }
}

const char* COptions::CategoryName(int category) {
  return category >= 0 && category < kWindowCategories ? kCategoryNames[category] : "";
}

COptions::COptions(const SystemColors& system) { m_formats.Create(kWindowCategories, system); }

// Rebuilds the whole table, so loaded or edited fonts and colours are lost; call it before Load.
void COptions::SetSystemColors(const SystemColors& system) {
  m_formats.Create(kWindowCategories, system);
}

void COptions::Load(IProfile& profile, const std::string& stdInclude, const std::string& stdLib) {
  m_formats.LoadFormats(profile);
  auto size = [&](const char* entry) {
    int v = profile.GetProfileInt("Options", entry, kDefaultTab);
    // A stored size outside 1 to 32 becomes 4 rather than the nearest limit: both 0 and 40 give 4.
    return v >= 1 && v <= kMaxTab ? v : kDefaultTab;
  };
  m_nIndentSize = size("Indent size");
  m_nTabSize = size("Tab size");
  m_strInclude = profile.GetProfileString("Directories", "Include");
  // An empty entry counts as missing, so a directory list saved empty comes back as the standard
  // one.
  if (m_strInclude.empty()) m_strInclude = stdInclude;
  m_strLibs = profile.GetProfileString("Directories", "Libs");
  if (m_strLibs.empty()) m_strLibs = stdLib;
  int all = profile.GetProfileInt("Options", "AllOptions", 0);
  // Zero means that nothing was stored, and the three flags keep their values. Save always sets
  // bit 1, so even a word with all flags off is 1 and is applied here.
  if (all != 0) {
    m_bAutoReload = (all & 2) != 0;
    m_bPromptBeforeSave = (all & 4) != 0;
    m_bSaveBeforeTools = (all & 8) != 0;
  }
}

void COptions::Save(IProfile& profile) const {
  // With auto reload and save before tools on and the prompt off, the word is 1 + 2 + 8 = 11.
  int all = 1 | (m_bAutoReload ? 2 : 0) | (m_bPromptBeforeSave ? 4 : 0) |
            (m_bSaveBeforeTools ? 8 : 0);
  profile.WriteProfileInt("Options", "AllOptions", all);
  profile.WriteProfileString("Directories", "Include", m_strInclude);
  profile.WriteProfileString("Directories", "Libs", m_strLibs);
  profile.WriteProfileInt("Options", "Tab size", m_nTabSize);
  profile.WriteProfileInt("Options", "Indent size", m_nIndentSize);
  m_formats.SaveFormats(profile);
}

// An unknown category leaves the caller's font untouched, so the caller should set a fallback
// first.
void COptions::GetWindowFont(LOGFONT& font, int category) const {
  if (category >= 0 && category < m_formats.Count()) font = m_formats[category].GetFont();
}

// Answers the first item with the index. When the category is unknown or its list lacks the index,
// as the short list lacks 6, back and text keep what the caller put there.
void COptions::GetWindowColors(int category, int index, COLORREF& back, COLORREF& text) const {
  if (category < 0 || category >= m_formats.Count()) return;
  const std::vector<CColorItem>& items = m_formats[category].Items();
  // The limits lie just above the 19 and 5 items that FillColorItems adds, so they do not cut off
  // any of these.
  size_t limit = HasLongList(category) ? 20 : 6;
  for (size_t i = 0; i < items.size() && i < limit; ++i) {
    if (items[i].GetIndex() == index) {
      back = items[i].GetBackColor();
      text = items[i].GetTextColor();
      return;
    }
  }
}

}  // namespace ide
