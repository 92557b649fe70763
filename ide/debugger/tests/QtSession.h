// A simulator session on the pulse sample for the Qt tests (no GoogleTest
// here): started as the IDE's worker starts one, stopped at a line.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "debug/engine/DebugClass.h"
#include "debug/engine/tests/TempFolder.h"
#include "debug/engine/tools/RunController.h"

struct QtSession {
  TempFolder folder;
  TDebugClass debug{DT_EMULATOR, folder.path};
  RunController run{debug};

  QtSession() {
    debug.SetEMUMode(EM_SIMULATOR);
    debug.SetRefParam();
    debug.Init();
    debug.InitSimulator();
    debug.SetGoMode(0);
    debug.SetPCCounter(debug.ResetPCCounter());
    debug.PrepareLoad(0);
  }
  bool Start(const std::string& program) {
    std::vector<std::string> project{std::filesystem::path(program).parent_path().string() + "/"};
    if (debug.CreateSourceLevelDebug() != EC_OK || debug.SLDLoadProgram(program.c_str(), nullptr, 0, project) != EC_OK)
      return false;
    StopInfo stop;
    return debug.SetStartupSkip() == EC_OK && run.StartUp(stop) == EC_OK;
  }
  bool RunToLine(const std::string& module, unsigned line) {
    uint32_t address = 0;
    std::string name = module;
    if (debug.SetLineValue(&address, line, debug.SLDFindModuleID(name.data()), 1) == 0) return false;
    StopInfo stop;
    return run.RunTo(address, stop) == EC_OK;
  }
};

inline std::string PulseProgram() {
  const char* top = std::getenv("NORVANE_SOURCE_DIR");
  return std::string(top != nullptr ? top : ".") + "/samples/pulse/pulse.omf";
}
