// The stored state of a docking bar and of the main window's placement.
//
// A bar keeps, in profile section "Bars\<name>": "Place", 44 bytes of eleven
// little-endian int32 (record length 44, flags, show command, minimised x y,
// maximised x y, normal rectangle left top right bottom); "style", its style
// flags as lower-case hexadecimal; "DockBarID", the dock side it belongs
// to; "Visibility", 1 shown, 0 hidden. The main window keeps the same
// eleven integers as "Place" in section "Settings\WindowPlacement".
// Values that do not read (a wrong length, a non-numeric id, an unknown
// side) are ignored one by one.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ide/shell/core/IProfile.h"

namespace ide {

// Dock-bar ids of the four sides and of a floating bar.
enum DockBarId : int {
  AFX_IDW_DOCKBAR_TOP = 59419,
  AFX_IDW_DOCKBAR_LEFT = 59420,
  AFX_IDW_DOCKBAR_RIGHT = 59421,
  AFX_IDW_DOCKBAR_BOTTOM = 59422,
  AFX_IDW_DOCKBAR_FLOAT = 59423,
};

// Show commands of a placement.
enum ShowCommand : int { SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_SHOWMINIMIZED = 2, SW_SHOWMAXIMIZED = 3 };

struct Rect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  bool Intersects(const Rect& o) const {
    return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
  }
  bool operator==(const Rect&) const = default;
};

struct WindowPlacement {
  int32_t flags = 0;
  int32_t showCmd = SW_SHOWNORMAL;
  int32_t minX = -1, minY = -1;
  int32_t maxX = -1, maxY = -1;
  Rect normal;
  bool operator==(const WindowPlacement&) const = default;
};

constexpr std::size_t kPlacementBytes = 44;

std::vector<uint8_t> EncodePlacement(const WindowPlacement& placement);
// Nothing unless the bytes are exactly 44 and their first integer says 44.
std::optional<WindowPlacement> DecodePlacement(const std::vector<uint8_t>& bytes);

struct CBarState {
  std::optional<WindowPlacement> place;
  std::optional<uint32_t> style;
  int dockBarId = AFX_IDW_DOCKBAR_BOTTOM;  // the bottom side when absent or unreadable
  bool dockStored = false;                 // a readable "DockBarID" was there
  bool visible = true;                     // shown when absent
};

// What a bar takes for a key that is missing: the output bar docks at the
// bottom and shows; each kind of debug bar has its own.
struct CBarDefaults {
  int dockBarId = 0;  // 0: stays where its frame made it
  bool visible = true;
};

bool IsDockBarId(int id);
std::string BarSection(const std::string& barName);  // "Bars\<name>"
CBarState LoadBarState(IProfile& profile, const std::string& barName, const CBarDefaults& defaults = {});
void SaveBarState(IProfile& profile, const std::string& barName, const CBarState& state);

// The main window's placement under "Settings\WindowPlacement".
std::optional<WindowPlacement> LoadWindowPlacement(IProfile& profile);
void SaveWindowPlacement(IProfile& profile, const WindowPlacement& placement);
// The rectangle to create the window with: the stored one when it meets a
// screen's available area, else nothing.
std::optional<Rect> UsableRectangle(const WindowPlacement& placement,
                                    const std::vector<Rect>& availableScreens);

// "Settings\Project Space": the layout ("State") and the bars it names
// ("BarNames", joined with ';').
std::vector<std::string> SplitBarNames(const std::string& joined);
std::string JoinBarNames(const std::vector<std::string>& names);
// True when every name is one of the frame's bars (and there is at least one).
bool BarNamesKnown(const std::vector<std::string>& names, const std::vector<std::string>& known);

}  // namespace ide
