// A simulator session on the pulse sample for the Qt tests (no GoogleTest
// here): started as the IDE's worker starts one, stopped at a line.
#pragma once

#include <string>

#include "debug/engine/tests/TempFolder.h"
#include "libs/evaluate/tests/SessionStart.h"

struct QtSession {
  TempFolder folder;
  TDebugClass debug{DT_EMULATOR, folder.path};
  RunController run{debug};

  QtSession() { StartSimulator(debug); }
  bool Start(const std::string& program) {
    StopInfo stop;
    return LoadProgram(debug, program) == EC_OK && debug.SetStartupSkip() == EC_OK && run.StartUp(stop) == EC_OK;
  }
  bool RunToLine(const std::string& module, unsigned line) { return RunToModuleLine(debug, run, module, line); }
};

inline std::string PulseProgram() {
  return std::string(NORVANE_SOURCE_DIR) + "/samples/pulse/pulse.omf";
}
