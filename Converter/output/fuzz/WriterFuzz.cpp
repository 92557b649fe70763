// Fuzz target of the C writer: the input is preprocessed EC++ text. It is
// parsed; a tree without syntax errors goes through the semantic pass, and
// a tree the pass left without errors is written as C, as the translator
// writes it (only such trees reach the writer). The library is reloaded
// every 64 inputs, as for the semantic stage's targets.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "Converter/frontend/Parser.h"
#include "Converter/output/CWriter.h"
#include "Converter/semantics/Semantics.h"
#include "Converter/semantics/fuzz/FuzzRun.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CpppFuzzRun run;
  CpppDiag& diag = run.diag;
  std::string text(reinterpret_cast<const char*>(data), size);
  CpppParser holder;
  int result = CpppParser::parseText(holder, CpppDiagSink(&diag), text, "fuzz.c");
  if (result == 0 && !CpppParser::hasErrors(&holder) && !cpppState().translationError) {
    holder.semanticPass(CpppDiagSink(&diag), false);
    if (!CpppParser::hasErrors(&holder) && !cpppState().translationError && holder.root) {
      resetOutputState();
      std::ostringstream c;
      {
        CpppOutput writer(c);
        holder.root->cOutput(writer);
      }
    }
  }
  holder.releaseTree();
  CpppSemantics::endTranslationUnit();
  return 0;
}
