// Reading and writing the bars' stored state. Every value is checked on its
// own, so that one damaged value leaves the others in force.
#include "ide/shell/core/BarState.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace ide {
namespace {

// Moves the value to unsigned first, so a negative number shifts as its plain bit pattern, and
// emits the low byte first whatever the host's byte order: 44 becomes 2C 00 00 00, -1 becomes four
// FF bytes.
void PutInt(std::vector<uint8_t>& out, int32_t v) {
  uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

// Does no bounds check: the caller must ensure that `at + 4` bytes exist. Each byte is widened to
// unsigned before the shift, because a byte of 80 hex or more moved up by 24 would not fit a
// signed int.
int32_t GetInt(const std::vector<uint8_t>& in, std::size_t at) {
  uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(in[at + i]) << (8 * i);
  return static_cast<int32_t>(u);
}

const char kPlacementSection[] = "Settings\\WindowPlacement";

}  // namespace

std::vector<uint8_t> EncodePlacement(const WindowPlacement& p) {
  std::vector<uint8_t> out;
  out.reserve(kPlacementBytes);
  // This order is the stored format and must match `fields` in DecodePlacement. Eleven integers of
  // four bytes make the 44 that the first one announces.
  for (int32_t v : {int32_t(kPlacementBytes), p.flags, p.showCmd, p.minX, p.minY, p.maxX, p.maxY,
                    p.normal.left, p.normal.top, p.normal.right, p.normal.bottom})
    PutInt(out, v);
  return out;
}

std::optional<WindowPlacement> DecodePlacement(const std::vector<uint8_t>& bytes) {
  // The size test has to come first, since GetInt would read past the end of an empty or short
  // record.
  if (bytes.size() != kPlacementBytes || GetInt(bytes, 0) != int32_t(kPlacementBytes))
    return std::nullopt;
  WindowPlacement p;
  int32_t* fields[] = {&p.flags, &p.showCmd, &p.minX, &p.minY, &p.maxX,
                       &p.maxY, &p.normal.left, &p.normal.top, &p.normal.right, &p.normal.bottom};
  // Integer 0 is the length already checked, so field 0 starts at byte 4 and field 9 at byte 40,
  // ending on the last byte, 43.
  for (std::size_t i = 0; i < 10; ++i) *fields[i] = GetInt(bytes, 4 * (i + 1));
  return p;
}

// Relies on the five ids being consecutive; the floating bar's id counts as valid too.
bool IsDockBarId(int id) { return id >= AFX_IDW_DOCKBAR_TOP && id <= AFX_IDW_DOCKBAR_FLOAT; }

std::string BarSection(const std::string& barName) { return "Bars\\" + barName; }

CBarState LoadBarState(IProfile& profile, const std::string& barName, const CBarDefaults& defaults) {
  std::string section = BarSection(barName);
  CBarState state;
  if (auto bytes = profile.GetProfileBinary(section, "Place")) state.place = DecodePlacement(*bytes);
  std::string style = profile.GetProfileString(section, "style");
  // strtoul alone would accept a sign, blanks or a "0x" prefix and stop quietly at a bad
  // character, so the text must be hex digits only. Eight digits are the most that fit 32 bits.
  if (!style.empty() && style.size() <= 8 &&
      style.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos)
    state.style = static_cast<uint32_t>(std::strtoul(style.c_str(), nullptr, 16));
  int dock = profile.GetProfileInt(section, "DockBarID", defaults.dockBarId);
  // With the default 0 a missing entry fails this test, so dockStored stays false and the bottom
  // side is used.
  state.dockStored = IsDockBarId(dock);
  state.dockBarId = state.dockStored ? dock : AFX_IDW_DOCKBAR_BOTTOM;
  state.visible = profile.GetProfileInt(section, "Visibility", defaults.visible ? 1 : 0) != 0;
  return state;
}

void SaveBarState(IProfile& profile, const std::string& barName, const CBarState& state) {
  std::string section = BarSection(barName);
  // An absent place or style is not written, so an entry stored earlier is left as it was.
  if (state.place) profile.WriteProfileBinary(section, "Place", EncodePlacement(*state.place));
  if (state.style) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%x", *state.style);
    profile.WriteProfileString(section, "style", hex);
  }
  profile.WriteProfileInt(section, "DockBarID", state.dockBarId);
  profile.WriteProfileInt(section, "Visibility", state.visible ? 1 : 0);
}

std::optional<WindowPlacement> LoadWindowPlacement(IProfile& profile) {
  auto bytes = profile.GetProfileBinary(kPlacementSection, "Place");
  if (!bytes) return std::nullopt;
  return DecodePlacement(*bytes);
}

void SaveWindowPlacement(IProfile& profile, const WindowPlacement& placement) {
  profile.WriteProfileBinary(kPlacementSection, "Place", EncodePlacement(placement));
}

std::optional<Rect> UsableRectangle(const WindowPlacement& placement,
                                    const std::vector<Rect>& availableScreens) {
  const Rect& r = placement.normal;
  if (r.Width() <= 0 || r.Height() <= 0) return std::nullopt;
  for (const Rect& screen : availableScreens) {
    // Intersects compares strictly: a window whose left edge is 1920 does not meet a screen ending
    // at 1920. A partial overlap is enough, and the rectangle is returned unclipped.
    if (r.Intersects(screen)) return r;
  }
  return std::nullopt;
}

std::vector<std::string> SplitBarNames(const std::string& joined) {
  std::vector<std::string> names;
  std::size_t start = 0;
  // For "ab;c" start goes 0, 3, 5 and the loop ends, as 5 exceeds the size 4. Empty pieces are
  // dropped, so "a;;b" gives two names.
  while (start <= joined.size()) {
    std::size_t end = joined.find(';', start);
    if (end == std::string::npos) end = joined.size();
    if (end > start) names.push_back(joined.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

// A name must not contain ';', or SplitBarNames will read it back as two.
std::string JoinBarNames(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) {
    if (!out.empty()) out += ';';
    out += n;
  }
  return out;
}

bool BarNamesKnown(const std::vector<std::string>& names, const std::vector<std::string>& known) {
  // all_of is true for an empty list, so that case is refused here.
  if (names.empty()) return false;
  return std::all_of(names.begin(), names.end(), [&](const std::string& n) {
    return std::find(known.begin(), known.end(), n) != known.end();
  });
}

}  // namespace ide
