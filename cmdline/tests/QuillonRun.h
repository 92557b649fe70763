// quillon (or another program) run as a child of the test in a folder of
// the test's choice, its standard output and error caught in files.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "Converter/driver/tests/ToolTestUtil.h"

namespace tooltest {

using Args = std::vector<std::string>;

// A finished run of quillon: exit code (or 128 + signal), both streams.
struct Outcome {
  int code = -1;
  std::string out, err;
};

// Starts `argv` (element 0 the program's path) in `folder`; its streams go
// to files.
inline pid_t startIn(const std::string& folder, Args argv, const std::string& out, const std::string& err,
                     bool ignoreInterrupt = false) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (ignoreInterrupt) ::signal(SIGINT, SIG_IGN);
    if (::chdir(folder.c_str()) != 0) ::_exit(127);
    const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(o, 1);
    ::dup2(e, 2);
    std::vector<char*> vector;
    for (std::string& text : argv) vector.push_back(text.data());
    vector.push_back(nullptr);
    ::execv(vector[0], vector.data());
    ::_exit(127);
  }
  return child;
}

// Starts quillon in `folder` with `args`; its streams go to files.
inline pid_t start(const std::string& folder, const Args& args, const std::string& out, const std::string& err,
                   bool ignoreInterrupt = false) {
  Args argv = {QUILLON};
  argv.insert(argv.end(), args.begin(), args.end());
  return startIn(folder, argv, out, err, ignoreInterrupt);
}

inline int finish(pid_t child) {
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Runs `argv` in `folder` to its end.
inline Outcome runIn(const std::string& folder, const Args& argv) {
  ScratchFolder streams;
  Outcome run;
  run.code = finish(startIn(folder, argv, streams / "out", streams / "err"));
  run.out = readFile(streams / "out");
  run.err = readFile(streams / "err");
  return run;
}

inline Outcome quillon(const std::string& folder, const Args& args) {
  Args argv = {QUILLON};
  argv.insert(argv.end(), args.begin(), args.end());
  return runIn(folder, argv);
}

}  // namespace tooltest
