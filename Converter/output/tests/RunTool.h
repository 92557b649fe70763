// Runs an outside program of the test machine (cc, sdcc, xmllint, a built
// program) with an argument vector, its standard output and error together
// in a file the caller names, and gives back how it ended and what it
// printed.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/Process.h"

struct ToolRun {
  bool started = false;
  int code = -1;       // exit status, -1 when it did not exit
  std::string output;  // standard output and error
};

inline ToolRun runTool(const std::vector<std::string>& arguments, const std::filesystem::path& outputFile) {
  ToolRun result;
  int fd = ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return result;
  platform::ProcessStart start;
  start.program = arguments.front();
  start.arguments = arguments;
  start.standardOutput = fd;
  start.standardError = fd;
  platform::ChildProcess child;
  std::string error;
  result.started = child.start(start, &error);
  ::close(fd);
  if (!result.started) {
    result.output = error;
    return result;
  }
  if (auto status = child.wait(&error); status && status->exited) result.code = status->code;
  std::ifstream in(outputFile, std::ios::binary);
  result.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return result;
}

// xmllint --noout on the file: empty when it is well-formed, else what
// xmllint said.
inline std::string xmlProblems(const std::string& file) {
  ToolRun run = runTool({"xmllint", "--noout", file}, file + ".xmllint.txt");
  if (!run.started) return "xmllint could not be started: " + run.output;
  return run.code == 0 ? std::string() : run.output.empty() ? "xmllint failed" : run.output;
}
