// The process-wide stage table: the semantic pass is built and always
// linked with the front end; the C writer and the browse file are not yet.
#include "Converter/driver/TranslatorStages.h"

#include "Converter/frontend/Diag.h"
#include "Converter/frontend/TreeHolder.h"
#include "Converter/semantics/Translation.h"

namespace {

void runSemanticPass(CpppParser& parser, CpppDiagSink sink, bool trace) { parser.semanticPass(sink, trace); }

TranslatorStages builtStages() {
  TranslatorStages stages;
  stages.semanticPass = runSemanticPass;
  stages.endTranslationUnit = CpppSemantics::endTranslationUnit;
  return stages;
}

}  // namespace

TranslatorStages& translatorStages() {
  static TranslatorStages stages = builtStages();
  return stages;
}

std::string stageNotBuilt(const char* stage) {
  return std::string("cannot translate: ") + stage + " is not built";
}
