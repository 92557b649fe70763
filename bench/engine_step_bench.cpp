// Source-line steps of the debug session, as pathwise-debug's run
// controller makes them, on the bundled sample samples/pulse (a loop that
// calls a function): line steps per second in simulation, and over the link
// to the virtual emulator on a pseudo-terminal, unthrottled and with the
// emulator pacing 57600 baud, with the link's requests and bytes per step
// (both directions, counted from the virtual emulator's log of the timed
// steps). Target: at least 10000 line steps per second in simulation.
//
//   engine_step_bench [STEPS_IN_SIMULATION]
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "debug/emulator/tests/virtual/VirtualEmulator.h"
#include "debug/engine/DebugClass.h"
#include "debug/engine/tools/RunController.h"
#include "debug/serial/COMDriver.h"
#include "platform/Registry.h"

namespace {

struct Figures {
  double stepsPerSecond = 0;
  double stepsPerCpuSecond = 0;  // by the process's processor time: less moved by a loaded machine
  double framesPerStep = 0;
  double bytesPerStep = 0;
  unsigned long wrong = 0;  // steps that did not end at a line start
};

std::string Folder() {
  char pattern[] = "/tmp/engine-step-bench-XXXXXX";
  return mkdtemp(pattern) != nullptr ? std::string(pattern) + "/" : "/tmp/";
}

// Bytes of the "> XX XX" and "< XX" lines of the virtual emulator's log.
uint64_t LoggedBytes(const std::vector<std::string>& log) {
  uint64_t bytes = 0;
  for (const std::string& line : log) {
    if (line.rfind("> ", 0) != 0 && line.rfind("< ", 0) != 0) continue;
    std::istringstream in(line.substr(2));
    for (std::string byte; in >> byte;) ++bytes;
  }
  return bytes;
}

// A session on the sample started as pathwise-debug starts one, stopped at
// main; then `steps` line steps over calls, timed.
Figures Measure(bool emulator, uint32_t baud, unsigned steps) {
  const std::string folder = Folder();
  setenv("NORVANE_REGISTRY", (folder + "registry.ini").c_str(), 1);
  std::unique_ptr<tarvel::VirtualEmulator> virtualEmulator;
  if (emulator) {
    tarvel::VirtualOptions options;
    options.baud = baud;
    virtualEmulator = std::make_unique<tarvel::VirtualEmulator>(options);
    if (!virtualEmulator->Start()) return {};
    platform::RegistryWrite(portwell::kPortKey, "COM1", virtualEmulator->SlavePath());
  }
  Figures figures;
  {
    TDebugClass debug(DT_EMULATOR, folder);
    debug.SetEMUMode(emulator ? EM_EMULATOR : EM_SIMULATOR);
    debug.SetSearchAllPorts(0);
    debug.SetRefParam();
    debug.Init();
    debug.InitSimulator();
    if (emulator && (debug.InitICE() != EC_OK || debug.Reset() != EC_OK)) return {};
    debug.SetGoMode(0);
    debug.SetPCCounter(debug.ResetPCCounter());
    debug.PrepareLoad(0);
    debug.CreateSourceLevelDebug();
    const std::string sample = std::string(NORVANE_SOURCE_DIR) + "/samples/pulse/";
    std::vector<std::string> project{sample};
    if (debug.SLDLoadProgram((sample + "pulse.omf").c_str(), nullptr, 0, project) != EC_OK) return {};
    if (debug.GetLoadCode() != 0) debug.SetLoadCode(0);
    RunController run(debug);
    StopInfo stop;
    if (debug.SetStartupSkip() != EC_OK || run.StartUp(stop) != EC_OK) return {};

    const uint64_t framesBefore = emulator ? virtualEmulator->Frames() : 0;
    if (emulator) virtualEmulator->ClearLog();
    const auto start = std::chrono::steady_clock::now();
    const std::clock_t cpuStart = std::clock();
    for (unsigned i = 0; i < steps; ++i) {
      if (run.StepOver(stop) != EC_OK || stop.reason != StopReason::Step || debug.IsOriginSource() == 0)
        ++figures.wrong;
      benchmark::DoNotOptimize(stop.pc);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    figures.stepsPerSecond = steps / seconds;
    figures.stepsPerCpuSecond = steps / (static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC);
    if (emulator) {
      figures.framesPerStep = static_cast<double>(virtualEmulator->Frames() - framesBefore) / steps;
      figures.bytesPerStep = static_cast<double>(LoggedBytes(virtualEmulator->Log())) / steps;
    }
  }
  virtualEmulator.reset();
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  const unsigned simSteps = argc > 1 ? static_cast<unsigned>(std::strtoul(argv[1], nullptr, 10)) : 200000;
  struct Run {
    const char* name;
    bool emulator;
    uint32_t baud;
    unsigned steps;
  };
  const Run runs[] = {{"simulation", false, 0, simSteps},
                      {"virtual emulator, unthrottled", true, 0, 400},
                      {"virtual emulator, 57600 baud", true, 57600, 40}};
  double simulated = 0, simulatedCpu = 0;
  for (const Run& r : runs) {
    Figures f = Measure(r.emulator, r.baud, r.steps);
    if (!r.emulator) simulated = f.stepsPerSecond, simulatedCpu = f.stepsPerCpuSecond;
    std::printf("%-32s %7u line steps  %10.0f steps/s  %10.0f per cpu second", r.name, r.steps, f.stepsPerSecond,
                f.stepsPerCpuSecond);
    if (r.emulator) std::printf("  %6.1f requests/step  %7.1f bytes/step", f.framesPerStep, f.bytesPerStep);
    std::printf("  wrong_stops=%lu\n", f.wrong);
  }
  std::printf("summary: simulation %.0f line steps/s (%.0f per cpu second), %.2f x the target of 10000\n", simulated,
              simulatedCpu, simulated / 10000.0);
  return 0;
}
