// The engine library's process-wide values, in one place.
#include "debug/engine/EngineState.h"

#include "debug/engine/PathCollection.h"

namespace pathwise {

namespace {

TSLDClass* currentSLD = nullptr;
// 0xFFFF is the start value; ResetEngineState writes the same number, so change both together.
uint16_t currentFixupModule = 0xFFFF;

}  // namespace

TPathCollection& PathCollection() {
  static TPathCollection collection;
  return collection;
}

TSLDClass* CurrentSLD() { return currentSLD; }
void SetCurrentSLD(TSLDClass* sld) { currentSLD = sld; }

uint16_t CurrentFixupModule() { return currentFixupModule; }
void SetCurrentFixupModule(uint16_t moduleId) { currentFixupModule = moduleId; }

// The collection is emptied, not destroyed, so references handed out by PathCollection() stay
// valid.
void ResetEngineState() {
  PathCollection().RemoveAllPathes();
  currentSLD = nullptr;
  currentFixupModule = 0xFFFF;
}

}  // namespace pathwise
