// glimmer-trace as a function: parses the command line, loads the HEX file
// into the flat host, resets, runs and prints the trace, the final
// registers, the requested dumps and the instruction and cycle counts.
// Returns the process exit status (0 done or --help, 1 run error or a step
// limit reached before --until, 2 usage or file error).
#pragma once

#include <ostream>
#include <string>
#include <vector>

int RunGlimmerTrace(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
