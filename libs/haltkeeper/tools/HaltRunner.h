// haltkeeper-run as a function: loads an Intel HEX file into the
// simulator's flat test host, resets it and runs it from 0 with the given
// breakpoints held by THaltkeeper, printing the state at every stop.
// Without --soft the host asks IsBPCondition before each instruction, as
// the simulator device does; with --soft the breakpoints are LCALL 0000
// patches written through FastBPUpdate and the device slots, the host
// stops where it is about to execute a patch, the code is restored with
// BPHaltOperation, one instruction steps off the breakpoint and the patches
// are written again. Returns the exit status: 0 all stops seen, 1 the
// instruction limit passed or the run failed, 2 usage or file error.
#pragma once

#include <ostream>
#include <string>
#include <vector>

int RunHaltkeeper(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
