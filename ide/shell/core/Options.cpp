// The environment options' defaults and the part of their profile the
// shell reads.
#include "ide/shell/core/Options.h"

namespace ide {
namespace {

const char* const kCategoryNames[kWindowCategories] = {
    "All Windows",   "Cpu Window",   "Memory Window", "Output Window",
    "Register Window", "Source Window", "Stack Window", "Target Window",
    "Trace Window",  "Variables Window", "Watch Window", "Workspace Window"};

}  // namespace

void CWindowFormat::SetDefaultFont() {
  font_ = LOGFONT{};
  font_.lfHeight = 16;
  font_.lfWeight = 400;
  font_.lfFaceName = "Courier New";
}

const char* COptions::CategoryName(int category) {
  return category >= 0 && category < kWindowCategories ? kCategoryNames[category] : "";
}

COptions::COptions()
    : formats_{{{kCategoryNames[0], 0}, {kCategoryNames[1], 1}, {kCategoryNames[2], 2},
                {kCategoryNames[3], 3}, {kCategoryNames[4], 4}, {kCategoryNames[5], 5},
                {kCategoryNames[6], 6}, {kCategoryNames[7], 7}, {kCategoryNames[8], 8},
                {kCategoryNames[9], 9}, {kCategoryNames[10], 10}, {kCategoryNames[11], 11}}} {}

void COptions::LoadOptions(IProfile& profile) {
  int tab = profile.GetProfileInt("Options", "Tab size", 4);
  m_nTabSize = tab > 0 ? tab : 4;
}

void COptions::SaveOptions(IProfile& profile) const {
  profile.WriteProfileInt("Options", "Tab size", m_nTabSize);
}

void COptions::GetWindowFont(LOGFONT& font, int category) const {
  if (category >= 0 && category < kWindowCategories) font = formats_[category].GetFont();
}

}  // namespace ide
