// The assembler line map: built from a module's .lst (and its .rst when the
// linker left one), stored in a movable block in the layout of Rowmend.h,
// and read back entry by entry with bounds checks.
#pragma once

#include <cstdint>
#include <vector>

#include "libs/rowmend/Rowmend.h"
#include "libs/rowmend/SdasListing.h"
#include "platform/MovableMemory.h"

namespace rowmend {

struct AsmMap {
  std::vector<AsmLineRecord> lines;        // one per source line, in source order
  std::vector<AsmSegmentRecord> segments;  // one per area with code
};

// Builds the map. With `relocated` each area's base is its absolute address;
// without it the base comes from `segmentFind` of the area's first global
// label (an area without one, or whose label is not found, gets base 0).
// A line listed twice keeps its first address; a line beyond 0xFFFF or whose
// offset does not fit 16 bits is left out.
AsmMap BuildAsmMap(const SdasListing& listing, const SdasListing* relocated,
                   SegmentFindProc segmentFind);

// A new block holding the map, null when memory is short.
platform::HGLOBAL StoreAsmMap(const AsmMap& map);

// Reads entry `index` of the map in `block`: 1 and the entry when it lies
// within the block, 0 otherwise (also when the block cannot be locked).
int ReadAsmLine(platform::HGLOBAL block, uint32_t index, uint16_t& line, uint16_t& address);
int ReadAsmSegment(platform::HGLOBAL block, uint32_t index, uint16_t& start, uint16_t& end);

}  // namespace rowmend
