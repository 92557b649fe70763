// Child processes: start a program with an argument vector (never a shell
// command line), optionally with an environment vector of its own, with its
// standard output and/or standard error on a descriptor the caller gives
// (normally the write end of a pipe made with MakePipe), in a process group
// of its own so that the whole group can be ended at once. Waiting blocks in
// the system's wait, retried when a signal interrupts it; nothing polls.
// Every failure returns the operating system's text for it, taken at the spot
// of the failing call before anything else can overwrite errno.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace platform {

// Both ends of an anonymous pipe; -1 for an end that is not open. Both ends
// are close-on-exec, so a child sees only what it is handed explicitly.
struct Pipe {
  int readEnd = -1;
  int writeEnd = -1;
};

// Makes a pipe; false with the system's reason in `error` on failure.
bool MakePipe(Pipe& pipe, std::string* error = nullptr);

// Closes a descriptor when it is open and sets it to -1.
void CloseDescriptor(int& fd);

// Full path of `name` found as an executable regular file: a name holding a
// '/' is taken as it is; otherwise each folder of `folders` in turn, then
// each absolute folder of the PATH variable (never the current folder, so
// an empty or relative element is skipped). Nothing when it is found nowhere.
std::optional<std::string> FindProgram(const std::string& name,
                                       const std::vector<std::string>& folders = {});

// What to start. `program` is the file run: a name without '/' is looked up
// on PATH. `arguments` is the whole argument vector, element 0 included (it
// need not equal `program`). Without `environment` the child inherits ours.
struct ProcessStart {
  std::string program;
  std::vector<std::string> arguments;
  std::optional<std::vector<std::string>> environment;  // "NAME=value" entries
  int standardInput = -1;   // descriptor for the child's fd 0; -1 inherits ours
  int standardOutput = -1;  // descriptor for the child's fd 1; -1 inherits ours
  int standardError = -1;   // descriptor for the child's fd 2; -1 inherits ours
  std::string workingFolder;  // the child's current folder; empty: ours (ours never changes)
};

// How a child ended.
struct ExitStatus {
  bool exited = false;  // ended through exit(); `code` holds its status
  int code = -1;        // exit status when `exited`
  int signal = 0;       // terminating signal when it did not exit
  // True when it exited with status 0.
  bool success() const { return exited && code == 0; }
};

// One started child. Movable, not copyable. A child still running when the
// object is destroyed has its group ended and is reaped, so no child outlives
// its owner and no zombie remains.
class ChildProcess {
 public:
  ChildProcess() = default;
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  // Starts the program; false with the system's reason in `error` (naming
  // the program) when it cannot be started. An object that already holds a
  // running child refuses.
  bool start(const ProcessStart& request, std::string* error = nullptr);

  // Blocks until the child ends and returns how it ended; nothing (with the
  // reason in `error`) when there is no child or the wait fails.
  std::optional<ExitStatus> wait(std::string* error = nullptr);

  // Sends `signal` (SIGKILL by default) to the child's whole process group.
  // Only until the child is reaped: while it is unreaped its group id cannot
  // be reused, so the signal never reaches an unrelated process. False when
  // there is no unreaped child or the signal cannot be sent.
  bool endGroup(int signal = SIGKILL, std::string* error = nullptr);

  bool running() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;  // child and process-group id; -1 when none is running
};

}  // namespace platform
