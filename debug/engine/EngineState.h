// The process-wide values of the engine library, kept in one place: the one
// path collection, the source-level object that SegmentFind consults and the
// module the line fix-up works on. Each is cleared when its owner goes away;
// ResetEngineState puts all of them back to their start values (for tests).
#pragma once

#include <cstdint>

class TPathCollection;
class TSLDClass;

namespace pathwise {

// The one path collection of the process (constructed on first use).
TPathCollection& PathCollection();

// The source-level object registered by its constructor; null when none.
TSLDClass* CurrentSLD();
void SetCurrentSLD(TSLDClass* sld);

// The module the line fix-up handles now (SegmentFind looks locals up in it).
uint16_t CurrentFixupModule();
void SetCurrentFixupModule(uint16_t moduleId);

// Empties the path collection and forgets the registrations.
void ResetEngineState();

}  // namespace pathwise
