// haltkeeper-run: runs an Intel HEX file on the flat test host with the
// breakpoint manager's breakpoints. See HaltRunner.h.
#include <iostream>

#include "libs/haltkeeper/tools/HaltRunner.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return RunHaltkeeper(args, std::cout, std::cerr);
}
