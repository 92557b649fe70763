// Readers of the assembler line maps the line fix-up library builds: each
// takes an entry index and the map's block id, locks the block, copies one
// entry out and unlocks it. A map is checked before an entry is read: the
// record counts and the segment table's offset must lie within the block, so
// a damaged map ends its entries early instead of being read past its end.
#pragma once

#include <cstdint>

namespace pathwise {

// Line entry `index`: its source line and the address base + start of its
// segment + its offset. 1 when delivered; 0 beyond the count, for a segment
// number the map does not hold, or when the block cannot be locked.
int ReadFixupLine(uint32_t index, uint32_t mapId, uint32_t& address, uint16_t& line);
// Segment record `index`: base + start and base + end. 1 when delivered, 0
// as for the lines.
int ReadFixupSegment(uint32_t index, uint32_t mapId, uint32_t& start, uint32_t& end);

}  // namespace pathwise
