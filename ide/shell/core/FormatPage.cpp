// The Format page's rules over its controls' state.
#include "ide/shell/core/FormatPage.h"

#include <cstdio>
#include <cstdlib>

#include "ide/shell/core/OptionsPages.h"

namespace ide {
namespace {

// The width of two pads one-digit sizes with a space, so " 8" sorts ahead of "10" in the sorted
// size list, and a prefix search for " 8" cannot hit a longer number.
std::string SizeText(int points) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%2d", points);
  return buf;
}

const int kStandardSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
constexpr int kMaxPixels = 512;  // what the profile keeps

bool SharesHighlightColours(int category) { return category == kCpuWindow || category == kSourceWindow; }

}  // namespace

const COLORREF kComboColors[16] = {
    RGB(0, 0, 0),       RGB(255, 255, 255), RGB(128, 0, 0),   RGB(0, 128, 0),
    RGB(128, 128, 0),   RGB(0, 0, 128),     RGB(128, 0, 128), RGB(0, 128, 128),
    RGB(230, 230, 230), RGB(128, 128, 128), RGB(255, 0, 0),   RGB(0, 255, 0),
    RGB(255, 255, 0),   RGB(0, 0, 255),     RGB(255, 0, 255), RGB(0, 255, 255)};

// A sorted list takes the new entry behind those that compare equal, an unsorted one at its end;
// duplicates are kept. Returns the entry's index.
int ListControlState::AddString(const std::string& text, intptr_t data) {
  size_t at = entries.size();
  if (sorted) {
    at = 0;
    while (at < entries.size() && CompareNoCase(entries[at].text, text) <= 0) ++at;
  }
  entries.insert(entries.begin() + static_cast<long>(at), {text, data});
  // Keeps the same entry selected when the new one lands at or before it: with entry 2 selected,
  // an insertion at 1 makes the selection 3. No selection (-1) stays -1.
  if (selection >= static_cast<int>(at)) ++selection;
  return static_cast<int>(at);
}

// A longer entry also matches, so a search for "Courier" can find "Courier New" when the list has
// no plain "Courier" ahead of it. An empty prefix matches the first entry.
int ListControlState::FindString(const std::string& prefix) const {
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i].text.size() >= prefix.size() &&
        CompareNoCase(entries[i].text.substr(0, prefix.size()), prefix) == 0)
      return static_cast<int>(i);
  return -1;
}

CFormatPageModel::CFormatPageModel(COptions& options, const IFontList& fonts, int dpi)
    : options_(options), fonts_(fonts), dpi_(dpi > 0 ? dpi : 96) {
  category.sorted = colorItems.sorted = face.sorted = size.sorted = true;
  for (COLORREF c : kComboColors) {
    // The colour travels in the entry's data and the text stays empty. These two lists are not
    // sorted, so their order is that of kComboColors.
    foreground.AddString("", static_cast<intptr_t>(c));
    background.AddString("", static_cast<intptr_t>(c));
  }
  // Data 1 marks a scalable face; ReadControls and the FillSizes calls test for it.
  for (const IFontList::Face& f : fonts_.FixedPitchFaces()) face.AddString(f.name, f.scalable ? 1 : 0);
  if (!face.entries.empty()) face.selection = 0;
}

// Rounds to the nearest point and ignores the sign of the height. At 96 dpi 16 pixels give (16 *
// 72 + 48) / 96 = 12. The 64-bit arithmetic keeps the product from overflowing.
int CFormatPageModel::PointsFromPixels(int pixels) const {
  long long p = std::llabs(static_cast<long long>(pixels));
  return static_cast<int>((p * 72 + dpi_ / 2) / dpi_);
}

// Adds half of the divisor 72 to round to the nearest pixel: 10 points at 96 dpi give (960 + 36) /
// 72 = 13, which PointsFromPixels turns back into 10.
int CFormatPageModel::PixelsFromPoints(int points) const {
  long long p = points;
  return static_cast<int>((p * dpi_ + 36) / 72);
}

// Only an exact match is selected. For a colour outside the list the selection stays -1, and
// ApplyChanges then leaves the item's own colour alone.
int CFormatPageModel::SelectColor(ListControlState& combo, COLORREF color) {
  combo.selection = -1;
  for (size_t i = 0; i < combo.entries.size(); ++i)
    if (static_cast<COLORREF>(combo.entries[i].data) == color) {
      combo.selection = static_cast<int>(i);
      break;
    }
  return combo.selection;
}

// Each raster font adds its own height in points, while the first scalable font adds the standard
// sizes and ends the list. A height of 0 selects the first entry; a face without fonts leaves the
// list empty and nothing selected.
void CFormatPageModel::FillSizes(const std::string& faceName, bool scalable, int pixelHeight) {
  sizeScalable = scalable;
  size.Reset();
  for (const IFontList::Font& f : fonts_.FontsOf(faceName)) {
    if (!f.scalable) {
      size.AddString(SizeText(PointsFromPixels(f.pixelHeight)));
      continue;
    }
    for (int s : kStandardSizes) size.AddString(SizeText(s));
    break;
  }
  if (size.entries.empty()) return;
  if (pixelHeight != 0)
    SelectSize(pixelHeight);
  else
    size.selection = 0;
}

// A scalable face gets a missing size added: 17 pixels at 96 dpi are 13 points, which goes between
// 12 and 14. A raster face cannot take it, so nothing is selected.
void CFormatPageModel::SelectSize(int pixelHeight) {
  std::string text = SizeText(PointsFromPixels(pixelHeight));
  size.selection = size.FindString(text);
  if (size.selection < 0 && sizeScalable) size.selection = size.AddString(text);
}

void CFormatPageModel::ReadControls() {
  chosenCategory = category.HasSelection() ? static_cast<int>(category.Selected().data) : -1;
  chosenItem = colorItems.HasSelection() ? static_cast<int>(colorItems.Selected().data) : -1;
  // Without a selection chosenText keeps its earlier value, unlike chosenBack; ApplyChanges
  // therefore checks the combos' selections before it writes either colour.
  if (foreground.HasSelection()) chosenText = static_cast<COLORREF>(foreground.Selected().data);
  chosenBack = background.HasSelection() ? static_cast<COLORREF>(background.Selected().data)
                                         : static_cast<COLORREF>(-1);
  chosenFace = face.HasSelection() ? face.Selected().text : std::string();
  chosenSize = -1;
  if (size.HasSelection()) {
    chosenSize = LeadingNumber(size.Selected().text);
  } else if (face.HasSelection() && face.Selected().data == 1) {
    // A typed size of a scalable face joins the list when it is usable.
    int typed = LeadingNumber(size.editText);
    if (typed > 0 && PixelsFromPoints(typed) <= kMaxPixels &&
        WholeNumberIn(size.editText, 1, kMaxPixels)) {
      size.selection = size.AddString(SizeText(typed));
      chosenSize = typed;
    }
  }
  // The limit applies to pixels, not points: at 96 dpi 384 points still pass as 512 pixels, and
  // 385 become 513 and are refused. From here on -1 means no usable size.
  if (chosenSize <= 0 || PixelsFromPoints(chosenSize) > kMaxPixels) chosenSize = -1;
}

// Colours and font are written independently: without a chosen item the font can still change, and
// without a usable face and size the colours can. The sample is then read back from the record.
void CFormatPageModel::ApplyChanges() {
  ReadControls();
  if (chosenCategory < 0 || chosenCategory >= options_.m_formats.Count()) return;
  CWindowFormat& format = options_.m_formats[chosenCategory];
  std::vector<CColorItem>& items = format.Items();
  if (chosenItem >= 0 && chosenItem < static_cast<int>(items.size())) {
    CColorItem& item = items[static_cast<size_t>(chosenItem)];
    // "Highlights" and "String" share a colour index: the view draws the
    // first, so both take what is chosen for either.
    bool shared = SharesHighlightColours(chosenCategory) &&
                  (item.GetName() == "Highlights" || item.GetName() == "String");
    for (CColorItem& target : items) {
      if (&target != &item && !(shared && (target.GetName() == "Highlights" ||
                                           target.GetName() == "String")))
        continue;
      if (background.HasSelection()) target.SetBackColor(chosenBack);
      if (foreground.HasSelection()) target.SetTextColor(chosenText);
    }
    sampleBack = item.GetBackColor();
    sampleText = item.GetTextColor();
  }
  if (!chosenFace.empty() && chosenSize != -1) {
    LOGFONT lf;
    lf.lfHeight = PixelsFromPoints(chosenSize);
    SetFaceName(lf, chosenFace);
    format.SetFont(lf);
    sampleFont = format.GetFont();
    sampleHasFont = true;
  }
}

// Selects the category's stored face and lists its sizes around the stored height. When the face
// is not in the list, its selection is cleared while the sizes and the sample stay as they were.
void CFormatPageModel::SelectCategoryFace() {
  LOGFONT lf;
  options_.GetWindowFont(lf, chosenCategory);
  int found = face.FindString(lf.lfFaceName);
  if (found >= 0) {
    FillSizes(face.entries[static_cast<size_t>(found)].text,
              face.entries[static_cast<size_t>(found)].data == 1, lf.lfHeight);
    sampleFont = lf;
    sampleHasFont = true;
  }
  face.selection = found;
}

void CFormatPageModel::OnSelchangeCategory() {
  ReadControls();
  colorItems.Reset();
  if (chosenCategory >= 0 && chosenCategory < options_.m_formats.Count()) {
    const std::vector<CColorItem>& items = options_.m_formats[chosenCategory].Items();
    // The list is sorted by name, so the data keeps each item's index in the format; the position
    // in the list cannot serve for that.
    for (size_t i = 0; i < items.size(); ++i)
      colorItems.AddString(items[i].GetName(), static_cast<intptr_t>(i));
    if (!colorItems.entries.empty()) colorItems.selection = 0;
    // Must come before OnSelchangeFontName, which ends in ApplyChanges: colour combos still
    // showing the former category's item would otherwise be written into the new one.
    OnSelchangeColorItem();
    SelectCategoryFace();
  }
  OnSelchangeFontName();
}

void CFormatPageModel::OnSelchangeFontName() {
  ReadControls();
  if (chosenFace.empty()) {
    size.Reset();
    return;
  }
  LOGFONT lf;
  options_.GetWindowFont(lf, chosenCategory);
  // The sizes are listed around the category's stored height, so a new face keeps the size where
  // it has it. A raster face without that size leaves none selected, and ApplyChanges then writes
  // no font.
  FillSizes(chosenFace, face.Selected().data == 1, lf.lfHeight);
  // Reads the controls again, which picks up the size FillSizes has just selected.
  ApplyChanges();
}

void CFormatPageModel::OnSelchangeColorItem() {
  ReadControls();
  if (chosenCategory < 0 || chosenCategory >= options_.m_formats.Count()) return;
  const std::vector<CColorItem>& items = options_.m_formats[chosenCategory].Items();
  if (chosenItem < 0 || chosenItem >= static_cast<int>(items.size())) return;
  const CColorItem& item = items[static_cast<size_t>(chosenItem)];
  SelectColor(foreground, item.GetTextColor());
  SelectColor(background, item.GetBackColor());
  sampleBack = item.GetBackColor();
  sampleText = item.GetTextColor();
}

void CFormatPageModel::Init() {
  category.Reset();
  for (int c = 0; c < options_.m_formats.Count(); ++c)
    category.AddString(options_.m_formats[c].GetName(), c);
  category.selection = kSourceWindow < static_cast<int>(category.entries.size()) ? kSourceWindow : -1;
  OnSelchangeCategory();
  // The page opens without a chosen item, so a font change made first writes no colours.
  // OnSelchangeColorItem then only refreshes the chosen values and returns, leaving the combos and
  // the sample as they are.
  colorItems.selection = -1;
  OnSelchangeColorItem();
  if (chosenCategory >= 0) {
    SelectCategoryFace();
    LOGFONT lf;
    options_.GetWindowFont(lf, chosenCategory);
    if (face.HasSelection()) SelectSize(lf.lfHeight);
  }
}

void CFormatPageModel::OnOK() {
  ReadControls();
  ApplyChanges();
  // Only the font spreads from the "all windows" category to the others; colours stay with the
  // category they were chosen for. Without a usable face and size nothing is spread.
  if (chosenCategory != kAllWindows || chosenFace.empty() || chosenSize == -1) return;
  LOGFONT lf;
  lf.lfHeight = PixelsFromPoints(chosenSize);
  SetFaceName(lf, chosenFace);
  for (int c = 0; c < options_.m_formats.Count(); ++c) options_.m_formats[c].SetFont(lf);
}

}  // namespace ide
