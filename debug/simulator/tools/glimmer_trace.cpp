// glimmer-trace: runs an Intel HEX file on the simulator's flat host and
// prints one line per step and the final state. See TraceRunner.h.
#include <iostream>

#include "debug/simulator/tools/TraceRunner.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return RunGlimmerTrace(args, std::cout, std::cerr);
}
