// Running one build tool: the program (through the ".exe" launcher when it
// applies) with an argument vector, in the project folder, its input the
// null device, its output and error one pipe that is read with poll as the
// tool writes and split into lines for a filter, whose kept lines reach the
// output in batches (at most every 50 ms, or every 4096 lines). A cancel
// token ends the tool's process group at once; a tool that ended but left
// a program of its own holding the pipe has that group ended too.
#pragma once

#include <string>
#include <vector>

#include "ide/project/BuildOutput.h"
#include "ide/project/ToolOutputFilter.h"
#include "platform/Process.h"

namespace ide {

struct ToolRunRequest {
  std::string program;                 // the tool's path
  std::vector<std::string> arguments;  // after the program itself
  std::string workingFolder;           // empty: this process's folder
};

struct ToolRunOutcome {
  bool started = false;
  bool cancelled = false;
  std::string reason;              // why it did not start
  platform::ExitStatus status;     // how it ended, when it started and was not cancelled
};

ToolRunOutcome RunToolProcess(const ToolRunRequest& request, CToolLineCollector& filter, IBuildOutput* output,
                              const CBuildCancelToken* cancel);

}  // namespace ide
