// The debug bars' table.
#include "ide/debugger/DebugBars.h"

#include "debug/engine/DebugClass.h"

namespace ide {

// The table is built at the first call and lives until the program ends, so the returned reference
// stays valid and callers may keep it. The order of the rows is the order of creation.
const std::vector<DebugBarSpec>& FixedDebugBars() {
  static const std::vector<DebugBarSpec> bars = {
      {"Trace", 33075, 100, 100, BarSide::Bottom},
      {"Variables", 33085, 100, 100, BarSide::Bottom},
      {"Watch", 32973, 100, 100, BarSide::Bottom},
      {"Stack", 33084, 100, 100, BarSide::Bottom},
  };
  return bars;
}

const DebugBarSpec& MemoryBarSpec() {
  static const DebugBarSpec bar{"Memory", 12021, 400, 100, BarSide::Bottom};
  return bar;
}

const DebugBarSpec& TargetBarSpec() {
  static const DebugBarSpec bar{"Target", 12020, 300, 100, BarSide::Right};
  return bar;
}

namespace {

constexpr LOCATE kEeprom = static_cast<LOCATE>(32);  // the device's EEPROM space

}  // namespace

// Goes space by space, then copy by copy: two copies give CODE_1, CODE_2, DATA_1 and so on, ten
// bars in all.
std::vector<MemorySpaceBar> MemorySpaceBars(int copies) {
  struct Space {
    const char* name;
    LOCATE space;
    uint32_t first, second, third;
  };
  static const Space kSpaces[] = {
      {"CODE", LOC_CODE, 34077, 34078, 34085},   {"DATA", LOC_DEFDATA, 34079, 34080, 34086},
      {"XDATA", LOC_XDATA, 34081, 34082, 34087}, {"SFR", LOC_SFR, 34083, 34084, 34088},
      {"EEPROM", kEeprom, 34097, 34098, 34099},
  };
  if (copies < 1 || copies > 3) copies = 1;
  std::vector<MemorySpaceBar> bars;
  for (const Space& s : kSpaces) {
    if (copies == 1) {
      bars.push_back({s.name, s.first, s.space});
      continue;
    }
    // Copy c takes the id in column c, so XDATA with three copies becomes XDATA_1 34081, XDATA_2
    // 34082 and XDATA_3 34087. The ids don't run on and have to come from the table.
    const uint32_t ids[] = {s.first, s.second, s.third};
    for (int c = 0; c < copies; ++c) bars.push_back({std::string(s.name) + "_" + std::to_string(c + 1), ids[c], s.space});
  }
  return bars;
}

uint32_t MemoryMenuOf(int copies) { return copies == 2 ? 155 : copies == 3 ? 156 : 154; }

// A category without a name is skipped, yet its id stays unused: ids follow the category number,
// not the position in the result.
std::vector<TargetCategoryBar> TargetCategoryBars(TDebugClass* device) {
  std::vector<TargetCategoryBar> bars;
  if (device == nullptr) return bars;
  for (unsigned short c = 0; c < 16; ++c) {
    if (device->IsCategExist(c) == 0) continue;
    char name[256] = {};
    if (device->CategoryName(name, c) == nullptr || name[0] == 0) continue;
    std::string text(name);
    if (text.size() > 50) text.resize(50);
    // Category 0 gets 32782 and category 15 gets 32797, so 32781 itself stays free for
    // ID_VIEW_TARGET.
    bars.push_back({text, 32781u + c + 1u, c});
  }
  return bars;
}

}  // namespace ide
