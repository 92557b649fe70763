// Test helpers for the debug-session object: a session on the simulator
// started in the IDE worker's order, and real programs made by sdcc.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "debug/engine/DebugClass.h"
#include "debug/engine/tests/TempFolder.h"
#include "debug/loader/tests/RunProgram.h"

// The folder of the committed fixture program (main.c and util.c, large
// model; see tests/fixtures/README.md).
inline std::string FixtureFolder() {
  return std::string(NORVANE_SOURCE_DIR) + "/debug/engine/tests/fixtures/twomod/";
}

// A debug session on the simulator, started as the IDE's worker starts one;
// the serial trace goes into a folder of its own.
struct SimSession {
  TempFolder traceFolder;
  TDebugClass debug{DT_EMULATOR, traceFolder.path};

  SimSession() {
    debug.SetEMUMode(EM_SIMULATOR);
    debug.SetRefParam();
    debug.Init();
    debug.InitSimulator();
    debug.SetGoMode(0);
    debug.SetPCCounter(debug.ResetPCCounter());
    debug.PrepareLoad(0);
  }

  // CreateSourceLevelDebug and SLDLoadProgram; the load's result.
  ERRORCODE Load(const std::string& path, VENDORFORMAT vendor = VF_KEIL, std::vector<std::string> project = {}) {
    if (ERRORCODE e = debug.CreateSourceLevelDebug(); e != EC_OK) return e;
    debug.vendorFormat = vendor;
    if (project.empty()) project.push_back(std::filesystem::path(path).parent_path().string() + "/");
    return debug.SLDLoadProgram(path.c_str(), nullptr, 0, project);
  }
};

// Compiles the C sources (the first holds main) with `sdcc --debug` and the
// given options into folder; the path of the absolute file, "" on failure.
inline std::string SdccBuild(const TempFolder& folder, const std::vector<std::string>& sources,
                             const std::vector<std::string>& options = {}) {
  std::vector<std::string> objects;
  for (std::size_t i = 1; i < sources.size(); ++i) {
    std::vector<std::string> args{"sdcc", "--debug", "-c"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(folder.path + sources[i]);
    args.push_back("-o");
    args.push_back(folder.path);
    if (RunProgram(args, folder.path + "sdcc.out", folder.path + "sdcc.err") != 0) return "";
    objects.push_back(folder.path + std::filesystem::path(sources[i]).stem().string() + ".rel");
  }
  std::vector<std::string> args{"sdcc", "--debug"};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back(folder.path + sources[0]);
  args.insert(args.end(), objects.begin(), objects.end());
  args.push_back("-o");
  args.push_back(folder.path);
  if (RunProgram(args, folder.path + "sdcc.out", folder.path + "sdcc.err") != 0) return "";
  return folder.path + std::filesystem::path(sources[0]).stem().string() + ".omf";
}
