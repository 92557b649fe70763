// The process-wide settings record and its end-of-run reset: the fields
// restored are copied from a default record, the kept ones saved around it,
// so a field added to the record is restored unless it is listed here.
#include "Converter/driver/TranslatorSettings.h"

#include <utility>

void TranslatorSettings::resetRun() {
  TranslatorSettings fresh;
  fresh.noDummyLocations = noDummyLocations;
  fresh.hashPrefix = hashPrefix;
  fresh.rtxMain = rtxMain;
  fresh.listingWidth = listingWidth;
  fresh.listingHeight = listingHeight;
  fresh.listingEventDump = listingEventDump;
  fresh.linkListMode = linkListMode;
  fresh.memoryPoolStart = std::move(memoryPoolStart);
  fresh.memoryPoolLength = std::move(memoryPoolLength);
  *this = std::move(fresh);
}

TranslatorSettings& translatorSettings() {
  static TranslatorSettings settings;
  return settings;
}
