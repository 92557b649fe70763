// The debugger's list windows after a stop: one refresh of the variables
// bar with every global of the pulse sample and of four watch lists of 20
// watches each (milliseconds per refresh, evaluations per second), beside
// pathwise-debug's print of the same names in one process (its time with
// the prints less its time without them); the ratio is our evaluations per
// second over its prints per second. Target: a refresh within 50 ms in
// simulation. On the virtual emulator (a pseudo-terminal, unthrottled) the
// same refresh with the link's bytes (both ways) per refresh.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/BestOfThree.h"
#include "debug/emulator/tests/virtual/VirtualEmulator.h"
#include "debug/engine/DebugClass.h"
#include "debug/engine/tools/RunController.h"
#include "debug/serial/COMDriver.h"
#include "ide/debugger/WatchBars.h"
#include "platform/Registry.h"

namespace {

const char* const kWatches[] = {"level", "slot", "received", "history", "history[3]", "history[slot]",
                                "&history[2]", "P1", "P1_0", "ACC.3", "R7", "X:0x9", "#pulse#27", "sample",
                                "*(unsigned int xdata *)&level", "smooth", "main", "B", "SP", "DPL"};

std::string Folder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "debug-lists-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return "";
  return pattern + "/";
}

uint64_t LoggedBytes(const std::vector<std::string>& log) {
  uint64_t bytes = 0;
  for (const std::string& line : log) {
    if (line.size() < 2 || (line[0] != '>' && line[0] != '<')) continue;
    std::istringstream in(line.substr(1));
    for (std::string byte; in >> byte;) ++bytes;
  }
  return bytes;
}

struct Figures {
  bool ok = false;
  double millisecondsPerRefresh = 0;
  double evaluationsPerSecond = 0;
  double bytesPerRefresh = 0;
  int globals = 0;
};

Figures Measure(bool emulator, unsigned refreshes) {
  Figures figures;
  const std::string folder = Folder();
  setenv("NORVANE_REGISTRY", (folder + "registry.ini").c_str(), 1);
  std::unique_ptr<tarvel::VirtualEmulator> virtualEmulator;
  if (emulator) {
    virtualEmulator = std::make_unique<tarvel::VirtualEmulator>(tarvel::VirtualOptions{});
    if (!virtualEmulator->Start()) return figures;
    platform::RegistryWrite(portwell::kPortKey, "COM1", virtualEmulator->SlavePath());
  }
  {
    TDebugClass debug(DT_EMULATOR, folder);
    debug.SetEMUMode(emulator ? EM_EMULATOR : EM_SIMULATOR);
    debug.SetSearchAllPorts(0);
    debug.SetRefParam();
    debug.Init();
    debug.InitSimulator();
    if (emulator && (debug.InitICE() != EC_OK || debug.Reset() != EC_OK)) return figures;
    debug.SetGoMode(0);
    debug.SetPCCounter(debug.ResetPCCounter());
    debug.PrepareLoad(0);
    debug.CreateSourceLevelDebug();
    const std::string sample = std::string(NORVANE_SOURCE_DIR) + "/samples/pulse/";
    std::vector<std::string> project{sample};
    if (debug.SLDLoadProgram((sample + "pulse.omf").c_str(), nullptr, 0, project) != EC_OK) return figures;
    if (debug.GetLoadCode() != 0) debug.SetLoadCode(0);
    RunController run(debug);
    StopInfo stop;
    uint32_t line17 = 0;
    std::string module = "pulse";
    if (debug.SetStartupSkip() != EC_OK || run.StartUp(stop) != EC_OK ||
        debug.SetLineValue(&line17, 17, debug.SLDFindModuleID(module.data()), 1) == 0 ||
        run.RunTo(line17, stop) != EC_OK)
      return figures;

    ide::CWatchBar watches;
    for (int list = 0; list < ide::kWatchListCount; ++list) {
      watches.SetActiveTab(list);
      for (const char* w : kWatches) watches.AddWatch(w);
    }
    ide::CVariablesBar variables;
    ide::CDebuggerSymbols symbols(debug);
    variables.RefreshSymbols(&symbols);
    figures.globals = variables.global.RowCount() + variables.local.RowCount();
    if (emulator) virtualEmulator->ClearLog();
    const auto start = std::chrono::steady_clock::now();
    for (unsigned r = 0; r < refreshes; ++r) {
      variables.RefreshSymbols(&symbols);
      for (int list = 0; list < ide::kWatchListCount; ++list) {
        watches.SetActiveTab(list);
        watches.RefreshValues();
      }
      benchmark::DoNotOptimize(watches.List(3).CellText(19, 1));
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double evaluations = static_cast<double>(refreshes) * (figures.globals + ide::kWatchListCount * 20);
    figures.millisecondsPerRefresh = seconds * 1000 / refreshes;
    figures.evaluationsPerSecond = evaluations / seconds;
    if (emulator) figures.bytesPerRefresh = static_cast<double>(LoggedBytes(virtualEmulator->Log())) / refreshes;
    figures.ok = true;
  }
  virtualEmulator.reset();
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return figures;
}

// pathwise-debug's prints of the same names per second: one process with
// `count` rounds of prints less one without them.
double PeerPrintsPerSecond(unsigned rounds) {
  const std::string program = std::string(NORVANE_SOURCE_DIR) + "/samples/pulse/pulse.omf";
  std::string script = "run-to pulse.c:17";
  unsigned prints = 0;
  for (unsigned r = 0; r < rounds; ++r)
    for (const char* w : kWatches) {
      script += std::string("; print ") + w;
      ++prints;
    }
  // print refuses some texts the watch window takes (and exits 1): the status is not the measure.
  const std::string base =
      std::string(PATHWISE_DEBUG) + " --commands 'run-to pulse.c:17' " + program + " > /dev/null; true";
  const std::string with = std::string(PATHWISE_DEBUG) + " --commands '" + script + "' " + program + " > /dev/null; true";
  const double t0 = bestOfThreeSeconds(base), t1 = bestOfThreeSeconds(with);
  if (t0 < 0 || t1 < 0 || t1 <= t0) return -1;
  return prints / (t1 - t0);
}

}  // namespace

int main(int argc, char** argv) {
  const unsigned refreshes = argc > 1 ? static_cast<unsigned>(std::strtoul(argv[1], nullptr, 10)) : 200;
  const Figures sim = Measure(false, refreshes);
  if (!sim.ok) {
    std::printf("simulation: the session did not start\n");
    return 0;
  }
  std::printf("simulation: %d variables + 4 x 20 watches: %.3f ms/refresh (target 50), %.0f evaluations/s\n",
              sim.globals, sim.millisecondsPerRefresh, sim.evaluationsPerSecond);
  const double peer = PeerPrintsPerSecond(200);
  if (peer > 0)
    std::printf("pathwise-debug print: %.0f prints/s; ratio %.2f (ours / print)\n", peer,
                sim.evaluationsPerSecond / peer);
  else
    std::printf("pathwise-debug print: not measured\n");
  const Figures emu = Measure(true, 5);
  if (emu.ok)
    std::printf("virtual emulator, unthrottled: %.1f ms/refresh, %.0f link bytes/refresh\n", emu.millisecondsPerRefresh,
                emu.bytesPerRefresh);
  else
    std::printf("virtual emulator: the session did not start\n");
  return 0;
}
