// The running program's own file and folder, read from the system
// (/proc/self/exe), whatever their length.
#pragma once

#include <string>

namespace platform {

// The full path of the running program; empty when the system cannot say.
std::string RunningProgramPath();

// Its folder, ending with '/'; empty when the system cannot say.
std::string RunningProgramFolder();

}  // namespace platform
