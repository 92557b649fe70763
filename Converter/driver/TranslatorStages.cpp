// The process-wide stage table; empty until the stages register.
#include "Converter/driver/TranslatorStages.h"

TranslatorStages& translatorStages() {
  static TranslatorStages stages;
  return stages;
}

std::string stageNotBuilt(const char* stage) {
  return std::string("cannot translate: ") + stage + " is not built";
}
