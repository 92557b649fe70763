// The debug bars as data: the four fixed bars, the one-space memory and
// target bars, the per-space memory bars by the number of copies, the
// per-category target bars of a device, the View menu's items 6 and 10,
// and the profile names of the two layouts and of the workspace and output
// bars while debugging.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/DebugRecords.h"

class TDebugClass;

namespace ide {

enum class BarSide { Bottom, Right };  // where a bar docks at its creation

struct DebugBarSpec {
  std::string title;
  uint32_t id;
  int width, height;
  BarSide side;
};

// Trace, variables, watch and stack, in their order of creation.
const std::vector<DebugBarSpec>& FixedDebugBars();
const DebugBarSpec& MemoryBarSpec();  // "Memory" 12021
const DebugBarSpec& TargetBarSpec();  // "Target" 12020

struct MemorySpaceBar {
  std::string title;
  uint32_t id;
  LOCATE space;
};

// The per-space memory bars of 1 to 3 copies, in their order of creation
// (copies outside 1 to 3 count as 1).
std::vector<MemorySpaceBar> MemorySpaceBars(int copies);
// The pop-up of View item 6 for the copies: 154, 155 or 156.
uint32_t MemoryMenuOf(int copies);

struct TargetCategoryBar {
  std::string name;  // the category's name, up to 50 characters
  uint32_t id;       // 32781 + category + 1
  int category;
};
// One per register category 0 to 15 the device has, with a name; none
// without a device.
std::vector<TargetCategoryBar> TargetCategoryBars(TDebugClass* device);

// Ids of the View items.
enum : uint32_t {
  ID_VIEW_MEMORY = 33073,
  ID_VIEW_TARGET = 32781,
  ID_VIEW_TRACE = 33075,
  ID_VIEW_VARIABLES = 33085,
  ID_VIEW_STACK = 33084,
  ID_VIEW_WATCH_BAR = 32973,
};

// Profile sections of the layouts and the names of the shell's bars
// while debugging.
inline constexpr const char* kEditLayoutSection = "Settings\\Project Space";
inline constexpr const char* kDebugLayoutSection = "Debug Settings\\Debug";
inline constexpr const char* kDebugSpaceName = "Debug Space";
inline constexpr const char* kDebugOutputName = "Debug Output";

}  // namespace ide
