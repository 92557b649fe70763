// The translator's three text channels: the message stream (progress, "Error
// parsing file", link debug lines), the error stream (illegal options, the
// preprocessor launch messages) and standard output (usage text, the
// diagnostics when no "-ERR:" file is named). They are the process's
// standard output and standard error; tests point them at their own streams.
#pragma once

#include <iosfwd>

struct TranslatorStreams {
  std::ostream* message;         // progress messages
  std::ostream* error;           // option and launch errors
  std::ostream* standardOutput;  // usage text, diagnostics
};

// The process-wide channels; std::cout, std::cerr and std::cout at load.
TranslatorStreams& translatorStreams();
