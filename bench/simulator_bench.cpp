// Simulator speed: instructions per second of the core on the flat host for
// the sdcc-built CPU-bound fixture (a prime sieve and a CRC, run to its halt
// loop), bare and built with timer 0 and its interrupt running; the bare
// program on s51 when it is installed; their ratio; and the number of host
// calls per instruction (counted on a separate run, so the counting does not
// slow the timed one).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "debug/simulator/tests/FlatHost.h"
#include "debug/simulator/tests/S51Output.h"

namespace {

const std::string kFixtures = std::string(NORVANE_SOURCE_DIR) + "/debug/simulator/tests/fixtures";

const std::string kBare = "cpubound";
const std::string kTimer0 = "cpubound_timer";

uint32_t HaltAddress(const std::string& program = kBare) {
  std::ifstream in(kFixtures + "/bench_program.txt");
  std::string name, halt;
  while (in >> name >> halt)
    if (name == program) return static_cast<uint32_t>(std::stoul(halt, nullptr, 16));
  return 0;
}

template <typename Host>
std::unique_ptr<Host> LoadedHost(const std::string& program = kBare) {
  auto host = std::make_unique<Host>();
  std::string error;
  if (!host->LoadIntelHex(kFixtures + "/" + program + ".ihx", error)) std::fprintf(stderr, "%s\n", error.c_str());
  host->SimReset();
  host->breakAddress = HaltAddress(program);
  return host;
}

// Runs the program to its halt with the Go protocol; returns the steps.
template <typename Host>
uint64_t RunToHalt(Host& host) {
  uint64_t steps = 0;
  ERRORCODE error = EC_OK;
  host.BeginGo();
  while (host.IsGoSim(error)) {
    host.SimGo();
    ++steps;
  }
  return steps;
}

// The same by the fast run over the host's arrays (the step where it stops).
uint64_t RunFastToHalt(FlatHost& host) {
  uint64_t steps = 0;
  ERRORCODE error = EC_OK;
  host.AttachDirectView(host.DirectView());
  const uint64_t* stops = host.BreakStops();
  host.BeginGo();
  while (host.IsGoSim(error)) {
    const uint32_t ran = host.RunFast(1u << 30, stops);
    steps += ran;
    if (ran == 0) {
      host.SimGo();
      ++steps;
    }
  }
  host.DetachDirectView();
  return steps;
}

ChipInfo g80C51 = MakeChip(4, 2);

// The program run to its halt, step by step or by the fast run.
void RunProgram(benchmark::State& state, const std::string& program, bool fast = false) {
  Set_SIM_Ref(&g80C51);
  uint64_t instructions = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto host = LoadedHost<FlatHost>(program);
    state.ResumeTiming();
    instructions += fast ? RunFastToHalt(*host) : RunToHalt(*host);
  }
  state.counters["instr/s"] = benchmark::Counter(static_cast<double>(instructions), benchmark::Counter::kIsRate);
}

void BM_GlimmerFastRun(benchmark::State& state) { RunProgram(state, kBare, true); }
BENCHMARK(BM_GlimmerFastRun)->Unit(benchmark::kMillisecond);

void BM_GlimmerFastRunTimer0(benchmark::State& state) { RunProgram(state, kTimer0, true); }
BENCHMARK(BM_GlimmerFastRunTimer0)->Unit(benchmark::kMillisecond);

void BM_GlimmerFlatHost(benchmark::State& state) { RunProgram(state, kBare); }
BENCHMARK(BM_GlimmerFlatHost)->Unit(benchmark::kMillisecond);

void BM_GlimmerFlatHostTimer0(benchmark::State& state) { RunProgram(state, kTimer0); }
BENCHMARK(BM_GlimmerFlatHostTimer0)->Unit(benchmark::kMillisecond);

void HostCalls(benchmark::State& state, const std::string& program) {
  Set_SIM_Ref(&g80C51);
  double perInstruction = 0;
  for (auto _ : state) {
    auto host = LoadedHost<CountingFlatHost>(program);
    host->hostCalls = 0;
    const uint64_t steps = RunToHalt(*host);
    perInstruction = static_cast<double>(host->hostCalls) / static_cast<double>(steps);
  }
  state.counters["calls/instr"] = perInstruction;
}

void BM_HostCallsPerInstruction(benchmark::State& state) { HostCalls(state, kBare); }
BENCHMARK(BM_HostCallsPerInstruction)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_HostCallsPerInstructionTimer0(benchmark::State& state) { HostCalls(state, kTimer0); }
BENCHMARK(BM_HostCallsPerInstructionTimer0)->Unit(benchmark::kMillisecond)->Iterations(1);

// s51 on the same .ihx to the same halt address, timed from outside (its
// start-up and loading included, a few milliseconds of a run of seconds).
void BM_S51(benchmark::State& state) {
  if (!S51Available()) {
    state.SkipWithError("s51 is not installed");
    return;
  }
  Set_SIM_Ref(&g80C51);
  auto host = LoadedHost<FlatHost>();
  const uint64_t instructions = RunToHalt(*host);
  char breakCommand[32];
  std::snprintf(breakCommand, sizeof breakCommand, "break 0x%X", HaltAddress());
  const std::string commands = S51Commands(kFixtures + "/cpubound.ihx", {breakCommand, "run"});
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const auto output = RunS51(commands);
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!output || output->find("Breakpoint") == std::string::npos) state.SkipWithError("s51 did not reach the halt");
    state.SetIterationTime(seconds);
  }
  state.counters["instr/s"] = static_cast<double>(instructions) / seconds;
}
BENCHMARK(BM_S51)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// The ratio, from the fastest of three timed runs of each.
void BM_RatioToS51(benchmark::State& state) {
  if (!S51Available()) {
    state.SkipWithError("s51 is not installed");
    return;
  }
  Set_SIM_Ref(&g80C51);
  char breakCommand[32];
  std::snprintf(breakCommand, sizeof breakCommand, "break 0x%X", HaltAddress());
  const std::string commands = S51Commands(kFixtures + "/cpubound.ihx", {breakCommand, "run"});
  auto best = [](const std::string& program, uint64_t& instructions, bool fast = false) {
    double fastest = 1e9;
    for (int i = 0; i < 3; ++i) {
      auto host = LoadedHost<FlatHost>(program);
      const auto start = std::chrono::steady_clock::now();
      instructions = fast ? RunFastToHalt(*host) : RunToHalt(*host);
      fastest = std::min(fastest, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return fastest;
  };
  for (auto _ : state) {
    uint64_t instructions = 0, timerInstructions = 0;
    const double bare = best(kBare, instructions);
    const double timer = best(kTimer0, timerInstructions);
    uint64_t fastInstructions = 0, fastTimerInstructions = 0;
    const double fast = best(kBare, fastInstructions, true);
    const double fastTimer = best(kTimer0, fastTimerInstructions, true);
    // The fastest of three s51 runs too, so that a loaded machine slows both sides alike.
    double s51 = 1e9;
    for (int i = 0; i < 3; ++i) {
      const auto start = std::chrono::steady_clock::now();
      RunS51(commands);
      s51 = std::min(s51, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["glimmer_Minstr/s"] = static_cast<double>(instructions) / bare / 1e6;
    state.counters["glimmer_timer0_Minstr/s"] = static_cast<double>(timerInstructions) / timer / 1e6;
    state.counters["s51_Minstr/s"] = static_cast<double>(instructions) / s51 / 1e6;
    state.counters["ratio"] = s51 / bare;
    state.counters["fast_Minstr/s"] = static_cast<double>(fastInstructions) / fast / 1e6;
    state.counters["fast_timer0_Minstr/s"] = static_cast<double>(fastTimerInstructions) / fastTimer / 1e6;
    state.counters["fast_ratio"] = s51 / fast;
    state.counters["instructions"] = static_cast<double>(instructions);
  }
}
BENCHMARK(BM_RatioToS51)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
