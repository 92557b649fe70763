// The stops of a session run twice: by pathwise-debug with "regs" (and
// other commands) after each run command, and in the test's own session
// with the same run commands, so a window's rows can be compared with the
// tool's lines and with s51's memory at every stop.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>

#include "debug/engine/tests/SimSession.h"
#include "libs/evaluate/tests/PeerMemory.h"
#include "libs/evaluate/tests/WatchSession.h"

struct ToolStop {
  unsigned pc = 0;
  std::map<std::string, unsigned> regs;  // regs: A B PSW SP DPTR PC R0..R7
  std::vector<std::string> lines;        // every other line up to the next stop
};

inline std::string ReadFileText(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs pathwise-debug with `after` following the start-up and each run
// command; one ToolStop per stop (the first is main).
inline std::vector<ToolStop> ToolStops(const std::string& program, const std::vector<std::string>& runs,
                                       const std::string& after, const TempFolder& folder) {
  std::string script = after + "; ";
  for (const std::string& run : runs) script += run + "; " + after + "; ";
  RunProgram({PATHWISE_DEBUG, "--commands", script, program}, folder.path + "tool", folder.path + "tool.err");
  std::vector<ToolStop> stops;
  std::regex stop(R"(^stop 0x([0-9A-F]+) )");
  std::regex reg(R"(([A-Z0-9]+)=([0-9A-F]+))");
  std::istringstream in(ReadFileText(folder.path + "tool"));
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (std::regex_search(line, m, stop)) {
      stops.emplace_back();
      stops.back().pc = std::stoul(m[1], nullptr, 16);
    } else if (stops.empty()) {
      continue;
    } else if (line.rfind("regs ", 0) == 0) {
      for (std::sregex_iterator r(line.begin(), line.end(), reg), end; r != end; ++r)
        stops.back().regs[(*r)[1]] = std::stoul((*r)[2], nullptr, 16);
    } else {
      stops.back().lines.push_back(line);
    }
  }
  return stops;
}

// A C source of the source tree built with sdcc --model-large in folder.
inline std::string BuildFixture(const TempFolder& folder, const std::string& source) {
  const std::string name = std::filesystem::path(source).filename().string();
  folder.Write(name, ReadFileText(SourceDir() + source));
  return SdccBuild(folder, {name}, {"--model-large"});
}

// The sessions the window tests run: the pulse sample and the engine's
// recur fixture (nested calls three deep at the last stop), each built
// with sdcc, with the run commands after the start-up.
struct SessionProgram {
  std::string source;  // from the source tree
  std::vector<std::string> runs;
};
inline std::vector<SessionProgram> SampleSessions() {
  return {{"samples/pulse/pulse.c", {"next", "next", "next", "step", "next", "out", "run-to pulse.c:27", "next"}},
          {"debug/engine/tests/fixtures/recur/recur.c",
           {"next", "next", "step", "step", "step", "out", "out", "run-to recur.c:14", "out", "out", "next",
            "run-to recur.c:20"}}};
}
