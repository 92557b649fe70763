// Fuzz target of the semantic stage: the input is preprocessed EC++ text.
// It is parsed; a tree without syntax errors goes through the semantic pass
// with the trace on, is dumped with the types, and the translation is ended
// as the compile driver ends it. The library is reloaded every 64 inputs
// only: the translations between must leave it as the load did, which the
// end of translation promises (the reload bounds what the front end keeps
// until unload, the permanent nodes of syntax errors). An input that starts
// as the corpus's "// ecpp-sem options: --inline" line is translated with
// simple inline functions expanded at their calls.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Converter/frontend/Parser.h"
#include "Converter/semantics/Calls.h"
#include "Converter/semantics/Semantics.h"
#include "Converter/semantics/fuzz/FuzzRun.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CpppFuzzRun run;
  CpppDiag& diag = run.diag;
  std::ostream& out = run.out;
  std::string text(reinterpret_cast<const char*>(data), size);
  CpppCalls::settings().expandInline = text.starts_with("// ecpp-sem options: --inline");
  CpppParser holder;
  int result = CpppParser::parseText(holder, CpppDiagSink(&diag), text, "fuzz.c");
  if (result == 0 && !CpppParser::hasErrors(&holder) && !cpppState().translationError) {
    cpppState().verbose = true;
    cpppState().verboseOut = &out;
    holder.semanticPass(CpppDiagSink(&diag), true);
    cpppState().verbose = false;
    cpppState().verboseOut = nullptr;
    holder.dumpText(out);
    CpppAst::deleteNode(holder.root->copyTree());
  }
  holder.releaseTree();
  CpppSemantics::endTranslationUnit();
  CpppCalls::settings().expandInline = false;
  return 0;
}
