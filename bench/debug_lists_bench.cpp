// The debugger's windows after a stop: one refresh of every window a
// session can have open (the variables bar with every global of the pulse
// sample, four watch lists of 20 watches each, every target category, the
// stack and its calls, a DATA and an XDATA memory window of 16 rows):
// milliseconds per refresh and evaluations per second, beside
// pathwise-debug's print of the same names in one process (its time with
// the prints less its time without them); the ratio is our evaluations per
// second over its prints per second. Target: a refresh within 50 ms in
// simulation. On the virtual emulator (a pseudo-terminal, unthrottled and
// paced at 57 600 baud, the host's rate) the same refresh with the link's
// bytes (both ways) per refresh.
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
#include "ide/debugger/DebugBars.h"
#include "ide/debugger/DebugWindowHost.h"
#include "ide/debugger/MemoryBuffer.h"
#include "ide/debugger/StackBars.h"
#include "ide/debugger/TargetBars.h"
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

// The memory windows' host: the session's debugger, nothing shown.
struct BenchHost : ide::IDebugWindowHost {
  TDebugClass* debug = nullptr;
  TDebugClass* DebugObject() override { return debug; }
  void ShowDebugError(ERRORCODE) override {}
  void ShowMessage(const std::string&) override {}
  void RefreshBreakpointMarks() override {}
  void AddWatch(const std::string&) override {}
  void GetWindowColors(int, int, uint32_t& back, uint32_t& text) override { back = 0xFFFFFF, text = 0; }
  bool EnterValue(const std::string&, unsigned long&) override { return false; }
};

struct Figures {
  bool ok = false;
  double millisecondsPerRefresh = 0;
  double evaluationsPerSecond = 0;
  double bytesPerRefresh = 0;
  int globals = 0;
  int categories = 0;
};

Figures Measure(bool emulator, unsigned refreshes, uint32_t baud = 0) {
  Figures figures;
  const std::string folder = Folder();
  setenv("NORVANE_REGISTRY", (folder + "registry.ini").c_str(), 1);
  std::unique_ptr<tarvel::VirtualEmulator> virtualEmulator;
  if (emulator) {
    tarvel::VirtualOptions options;
    options.baud = baud;
    virtualEmulator = std::make_unique<tarvel::VirtualEmulator>(options);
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
    ide::CDeviceRegisters registers(debug);
    std::vector<ide::CTargetCategoryBar> targets;
    for (const ide::TargetCategoryBar& c : ide::TargetCategoryBars(&debug)) {
      targets.emplace_back(c.category + 1, c.name);
      targets.back().FillRegisters(&registers, nullptr);
    }
    figures.categories = static_cast<int>(targets.size());
    ide::CStackBar stack;
    BenchHost host;
    host.debug = &debug;
    ide::CMemoryViewCore data(host, LOC_DEFDATA), xdata(host, LOC_XDATA);
    data.SetScreenLines(16);
    xdata.SetScreenLines(16);
    if (emulator) virtualEmulator->ClearLog();
    const auto start = std::chrono::steady_clock::now();
    for (unsigned r = 0; r < refreshes; ++r) {
      variables.RefreshSymbols(&symbols);
      for (int list = 0; list < ide::kWatchListCount; ++list) {
        watches.SetActiveTab(list);
        watches.RefreshValues();
      }
      for (ide::CTargetCategoryBar& t : targets) t.RefreshValues(&registers, nullptr);
      stack.RefreshViews(&debug);
      data.Refresh();
      xdata.Refresh();
      benchmark::DoNotOptimize(watches.List(3).CellText(19, 1));
      benchmark::DoNotOptimize(xdata.GetLineChars(15));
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
  std::printf("simulation, every window (%d variables, 4 x 20 watches, %d target categories, the stack, DATA and "
              "XDATA memory): %.3f ms/refresh (target 50), %.0f evaluations/s\n",
              sim.globals, sim.categories, sim.millisecondsPerRefresh, sim.evaluationsPerSecond);
  const double peer = PeerPrintsPerSecond(200);
  if (peer > 0)
    std::printf("pathwise-debug print: %.0f prints/s; ratio %.2f (ours / print)\n", peer,
                sim.evaluationsPerSecond / peer);
  else
    std::printf("pathwise-debug print: not measured\n");
  for (uint32_t baud : {0u, 57600u}) {
    const Figures emu = Measure(true, baud == 0 ? 5 : 3, baud);
    const std::string rate = baud == 0 ? "unthrottled" : "at " + std::to_string(baud) + " baud";
    if (emu.ok)
      std::printf("virtual emulator, %s: %.1f ms/refresh, %.0f link bytes/refresh\n", rate.c_str(),
                  emu.millisecondsPerRefresh, emu.bytesPerRefresh);
    else
      std::printf("virtual emulator, %s: the session did not start\n", rate.c_str());
  }
  return 0;
}
