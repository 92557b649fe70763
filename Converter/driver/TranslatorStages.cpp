// The process-wide stage table: the semantic pass, the C writer and the
// class browse file are built and always linked with the front end.
#include "Converter/driver/TranslatorStages.h"

#include "Converter/frontend/Diag.h"
#include "Converter/driver/TranslatorSettings.h"
#include "Converter/frontend/TreeHolder.h"
#include "Converter/output/Browse.h"
#include "Converter/output/CWriter.h"
#include "Converter/semantics/Calls.h"
#include "Converter/semantics/Statements.h"
#include "Converter/semantics/Translation.h"

namespace {

// The call resolution reads "-OPT:EIM" (also set by "-OPT:SUUM"); the
// Program's lowering of main reads "-KRTX" and the library name of
// "-LLIB:".
void runSemanticPass(CpppParser& parser, CpppDiagSink sink, bool trace) {
  const TranslatorSettings& s = translatorSettings();
  CpppCalls::settings().expandInline = (s.optimisation & 1) != 0;
  CpppStatements::MainSettings& main = CpppStatements::mainSettings();
  main.rtx = s.rtxMain;
  main.libraryName = s.libraryName;
  parser.semanticPass(sink, trace);
}

// The writer's options come from the run's settings.
bool runWriteC(CpppParser& parser, const std::string& fileName, std::string& error) {
  const TranslatorSettings& s = translatorSettings();
  CpppOutputOptions& options = cpppOutputState().options;
  options.strip = s.stripLines;
  options.lds = s.doubleBackslash;
  options.noDebugIncluded = !s.lineInfoIncluded;
  options.noDummyLocations = s.noDummyLocations;
  options.zeroLines = s.zeroLineGenerated;
  options.optimisation = s.optimisation;
  options.browse = s.browseFile;
  // Each source's browse file lists the classes of that source only.
  clearBrowseDatabase();
  return parser.writeC(fileName, error);
}

TranslatorStages builtStages() {
  TranslatorStages stages;
  stages.semanticPass = runSemanticPass;
  stages.writeC = runWriteC;
  stages.writeBrowseFile = writeBrowseFile;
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
