// Locating and starting the outside programs of the back-end tools.
//
// A program is looked for in the tool chain's folder (when one is given),
// then in the absolute folders of PATH in order; never in the current folder
// or the running program's own folder, so a program planted in a project
// folder is never picked up. Inside a folder the name is matched without
// regard to case, as a tool chain installed for the Windows tools may spell
// C51.EXE or c51.exe.
//
// A program is started with an argument vector, never through a shell, in a
// process group of its own, and waited for with the system's wait. A program
// whose file name ends in ".exe" (any case) is started through the launcher
// named in the registry store (key "Software\Norvane\Tools", value
// "ExeLauncher") when that is set: then the vector is the launcher, the
// program path and the tool's arguments.
#pragma once

#include <string>
#include <vector>

namespace tools {

// The full path of `name`, or an empty text when it is found nowhere.
std::string findProgram(const std::string& name, const std::string& searchFolder);

// The launcher for ".exe" programs; empty when none is set.
std::string exeLauncher();

// Starts `programPath` with `arguments` after it (element 0 of the vector is
// the path itself) and waits for it. Returns the exit code, or 128 + the
// signal for a program killed by a signal. Throws CppComp::CppSpawnException
// with `programPath` + ":" + the system's reason when it cannot be started.
int runProgram(const std::string& programPath, const std::vector<std::string>& arguments);

// Ends the process group of the program being run, if any; safe to call
// from a signal handler (the compile's interrupt handler does).
void endRunningProgram();

}  // namespace tools
