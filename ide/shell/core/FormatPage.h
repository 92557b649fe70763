// The Format page of the options sheet as a plain model over the state of
// its seven controls: the category list, the colour item list, the face
// and size combos, the two colour combos and the sample. Every change is
// written straight into the options record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ide/shell/core/Options.h"

namespace ide {

// The fonts of the screen, as the page lists them.
class IFontList {
 public:
  struct Face {
    std::string name;
    bool scalable = true;
  };
  struct Font {
    bool scalable = true;  // a scalable font ends the list of a face's sizes
    int pixelHeight = 0;   // of a raster font
  };
  virtual ~IFontList() = default;
  virtual std::vector<Face> FixedPitchFaces() const = 0;
  virtual std::vector<Font> FontsOf(const std::string& face) const = 0;
};

// A list box or combo box's entries and selection.
struct ListControlState {
  struct Entry {
    std::string text;
    intptr_t data = 0;
  };
  bool sorted = false;
  std::vector<Entry> entries;
  int selection = -1;
  std::string editText;  // the typed text of an editable combo

  int AddString(const std::string& text, intptr_t data = 0);
  void Reset() { entries.clear(); selection = -1; }
  // The first entry that begins with `prefix` (without case), or -1.
  int FindString(const std::string& prefix) const;
  bool HasSelection() const { return selection >= 0 && selection < static_cast<int>(entries.size()); }
  const Entry& Selected() const { return entries[static_cast<size_t>(selection)]; }
};

// The sixteen colours of a colour combo, in entry order.
extern const COLORREF kComboColors[16];

class CFormatPageModel {
 public:
  CFormatPageModel(COptions& options, const IFontList& fonts, int dpi);

  void Init();
  void ReadControls();
  void ApplyChanges();
  void OnSelchangeCategory();
  void OnSelchangeFontName();
  void OnSelchangeColorItem();
  void OnChangeFormat() { ApplyChanges(); }
  void OnResetAll() { ReadControls(); OnSelchangeCategory(); }
  void OnOK();

  void FillSizes(const std::string& face, bool scalable, int pixelHeight);
  void SelectSize(int pixelHeight);
  static int SelectColor(ListControlState& combo, COLORREF color);
  int PointsFromPixels(int pixels) const;
  int PixelsFromPoints(int points) const;

  // The controls.
  ListControlState category, colorItems, face, size, foreground, background;
  // The sample.
  COLORREF sampleBack = RGB(255, 255, 255), sampleText = RGB(0, 0, 0);
  bool sampleHasFont = false;
  LOGFONT sampleFont;

  // What ReadControls found.
  COLORREF chosenBack = static_cast<COLORREF>(-1);
  COLORREF chosenText = 0;
  int chosenItem = -1, chosenSize = -1, chosenCategory = -1;
  std::string chosenFace;
  bool sizeScalable = false;

 private:
  void SelectCategoryFace();
  COptions& options_;
  const IFontList& fonts_;
  int dpi_;
};

}  // namespace ide
