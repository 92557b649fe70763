// The input side of the developer tools ecpp-parse and ecpp-sem: the
// command-line split into the tool's own switches and the preprocessor's
// arguments, and one preprocess-and-parse of the file. The preprocessor
// runs on its own thread and writes into a pipe that the scanner reads, as
// in a compilation; built without the preprocessor library, the file is
// read as preprocessed text and no preprocessor options are taken.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "Converter/frontend/Diag.h"
#include "Converter/frontend/TreeHolder.h"

struct CpppSourceInput {
  std::vector<std::string> ppArguments;  // the program name first, the file last
  const char* file() const { return ppArguments.empty() ? "" : ppArguments.back().c_str(); }
  // True when a file is named and it is not an option.
  bool valid() const { return ppArguments.size() >= 2 && ppArguments.back()[0] != '-'; }
  // Whether preprocessor options were given (refused without the library).
  bool hasOptions() const { return ppArguments.size() > 2; }
};

// True when the tool was built with the preprocessor.
bool cpppHavePreprocessor();

// Preprocesses (when built with the preprocessor) and parses the file into
// holder; the preprocessor's own messages go to `messages`. Returns the
// parse result (0 accepted); preprocessorFailed tells whether the
// preprocessor reported an error.
int cpppPreprocessAndParse(const CpppSourceInput& input, CpppParser& holder, CpppDiagSink sink,
                           std::ostream& messages, bool& preprocessorFailed);
