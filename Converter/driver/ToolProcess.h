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
// program path and the tool's arguments. A program inherits this process's
// standard descriptors and environment, unless it is given an environment of
// its own or is run piped (its output and error then go into a pipe that
// only the child's descriptor set-up sees).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class ChildProcess;
}

namespace tools {

// The full path of `name`, or an empty text when it is found nowhere.
std::string findProgram(const std::string& name, const std::string& searchFolder);

// Removes the file at `path` before a tool writes it anew; a folder of
// that name, empty or not, stays (unlink, never rmdir).
void removeOldOutput(const std::string& path);

// The launcher for ".exe" programs; empty when none is set.
std::string exeLauncher();

// An environment of "NAME=value" entries; nothing means the inherited one.
using Environment = std::optional<std::vector<std::string>>;

// Starts `programPath` with `arguments` after it (element 0 of the vector is
// the path itself) and waits for it. Returns the exit code, or 128 + the
// signal for a program killed by a signal. Throws CppComp::CppSpawnException
// with `programPath` + ":" + the system's reason when it cannot be started.
int runProgram(const std::string& programPath, const std::vector<std::string>& arguments,
               const Environment& environment = std::nullopt);

// A run whose standard output and standard error go into a pipe of its own
// (set up in the child by the spawn, so this process's descriptors are never
// switched) and whose standard input is the null device. `prepare` makes the
// pipe and opens the null device; `run` starts the program as `runProgram`
// does, hands every chunk the program writes to `onOutput` as it arrives,
// reads to the end (or until the program has ended and its output is read:
// a program it left behind holding the pipe is ended with its group) and
// then waits. The descriptors are closed when the object goes, whatever
// happened.
class PipedRun {
 public:
  PipedRun() = default;
  ~PipedRun();
  PipedRun(const PipedRun&) = delete;
  PipedRun& operator=(const PipedRun&) = delete;

  // False with the system's reason in `error` when the pipe or the null
  // input cannot be had; then nothing may be started.
  bool prepare(std::string* error = nullptr);
  // The exit code as `runProgram` gives it; throws as `runProgram` does.
  int run(const std::string& programPath, const std::vector<std::string>& arguments,
          const std::function<void(std::string_view)>& onOutput);

 private:
  void readUntilExit(platform::ChildProcess& child, const std::function<void(std::string_view)>& onOutput);

  int readEnd_ = -1;    // this process's end of the output pipe
  int writeEnd_ = -1;   // the child's end; closed here once it is started
  int nullInput_ = -1;  // the null device, the child's standard input
};

// The inherited environment with `name` set to `value`: every inherited
// entry of that name, in any letter case (the Windows tools read names
// without regard to case), gives way to the new one.
std::vector<std::string> environmentWith(const std::string& name, const std::string& value);

// Ends the process group of the program being run, if any; safe to call
// from a signal handler (the compile's interrupt handler does).
void endRunningProgram();

}  // namespace tools
