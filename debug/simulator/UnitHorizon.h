// Small helpers of the units' plans in a fast run (FastUnits.cpp,
// FastCompare.cpp): the cycles a count needs and the quietness of a compare.
#pragma once

#include <algorithm>
#include <cstdint>

namespace sim {

inline constexpr uint32_t kNoUnitLimit = 1u << 30;

// Cycles before `ticks` counts at `rate` a cycle are reached (no limit at rate 0).
inline uint32_t CyclesFor(uint32_t ticks, unsigned rate) {
  return rate == 0 ? kNoUnitLimit : (ticks + rate - 1) / rate;
}

// A module's or channel's compare of a count that grows by `rate` a cycle:
// false where the next step changes its match latch; else the ticks before
// it would (unchanged where only the count's wrap, an event of its own, can).
inline bool CompareQuiet(unsigned count, unsigned compare, int32_t latch, unsigned rate, uint32_t& ticks) {
  if (count < compare) {
    if (latch != 0) return false;  // cleared in the next step
    if (rate != 0) ticks = std::min(ticks, compare - count);
    return true;
  }
  return latch != 0;  // at or above with the latch clear: a match now
}

}  // namespace sim
