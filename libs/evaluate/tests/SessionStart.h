// A debug session on the simulator without a test framework (the Qt tests
// and the fuzz target use it): started as the IDE's worker starts one,
// a program loaded with its folder as the project, a run to a line.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "debug/engine/DebugClass.h"
#include "debug/engine/tools/RunController.h"

inline void StartSimulator(TDebugClass& debug) {
  debug.SetEMUMode(EM_SIMULATOR);
  debug.SetRefParam();
  debug.Init();
  debug.InitSimulator();
  debug.SetGoMode(0);
  debug.SetPCCounter(debug.ResetPCCounter());
  debug.PrepareLoad(0);
}

inline ERRORCODE LoadProgram(TDebugClass& debug, const std::string& path, VENDORFORMAT vendor = VF_KEIL) {
  if (ERRORCODE e = debug.CreateSourceLevelDebug(); e != EC_OK) return e;
  debug.vendorFormat = vendor;
  std::vector<std::string> project{std::filesystem::path(path).parent_path().string() + "/"};
  return debug.SLDLoadProgram(path.c_str(), nullptr, 0, project);
}

// Runs to the code of a line of the module.
inline bool RunToModuleLine(TDebugClass& debug, RunController& run, const std::string& module, unsigned line) {
  uint32_t address = 0;
  std::string name = module;
  if (debug.SetLineValue(&address, line, debug.SLDFindModuleID(name.data()), 1) == 0) return false;
  StopInfo stop;
  return run.RunTo(address, stop) == EC_OK;
}
