// Breakpoint manager speed:
// - IsBPCondition per call with 0, 10, 1000 and 30000 breakpoints, asked for
//   a walk of instruction addresses as the simulator asks it (about one in
//   sixty addresses holds a breakpoint with 1000), and the ratio of each to
//   the figure with none (target: within 1.2 for 1000);
// - FastBPUpdate placing 1000 software breakpoints on a 64 KB code buffer
//   (and 30000, most of them refused), with the restore after it;
// - the simulator's CPU-bound fixture run to its halt with the manager
//   asked before every instruction, with none and with 1000 breakpoints that
//   the program never reaches, and s51 on the same program with the same
//   1000 breakpoints when it is installed, with the ratio of the two.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "debug/simulator/tests/FlatHost.h"
#include "debug/simulator/tests/S51Output.h"
#include "libs/haltkeeper/Haltkeeper.h"

namespace {

const std::string kFixtures = std::string(NORVANE_SOURCE_DIR) + "/debug/simulator/tests/fixtures";
constexpr uint32_t kHalt = 0x62;  // the fixture's halt loop (bench_program.txt)

// Deterministic addresses: a linear congruential walk over the code space.
std::vector<uint32_t> SpreadAddresses(size_t count, uint32_t seed, uint32_t first = 0) {
  std::vector<uint32_t> out;
  uint32_t x = seed;
  while (out.size() < count) {
    x = x * 1664525u + 1013904223u;
    const uint32_t a = x >> 16;
    if (a >= first) out.push_back(a);
  }
  return out;
}

std::map<int64_t, double> g_conditionNs;  // breakpoints -> ns per call

void BM_IsBPCondition(benchmark::State& state) {
  THaltkeeper keeper;
  for (uint32_t a : SpreadAddresses(static_cast<size_t>(state.range(0)), 12345)) keeper.AddToggleBP(a);
  // Instruction addresses as a program runs through code: steps of 1 to 3.
  std::vector<uint32_t> pcs(1 << 14);
  uint32_t pc = 0;
  for (size_t i = 0; i < pcs.size(); ++i) pcs[i] = pc = (pc + 1 + (i * 7) % 3) & 0xFFFF;
  size_t hits = 0;
  for (auto _ : state) {
    for (uint32_t at : pcs) {
      ActionType action = AT_STOP;
      int hasAction = 0;
      hits += static_cast<size_t>(keeper.IsBPCondition(at, kNoAddress, CM_EXECUTE, action, hasAction));
    }
  }
  benchmark::DoNotOptimize(hits);
  const double calls = static_cast<double>(state.iterations()) * static_cast<double>(pcs.size());
  state.counters["ns_per_call"] = benchmark::Counter(calls, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["hits_per_walk"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(static_cast<int64_t>(calls));
}
BENCHMARK(BM_IsBPCondition)->Arg(0)->Arg(10)->Arg(1000)->Arg(30000);

// Each figure against the one with none, measured again here in one go so
// the ratio compares runs made under the same load.
void BM_IsBPConditionRatio(benchmark::State& state) {
  auto nsPerCall = [](int count) {
    THaltkeeper keeper;
    for (uint32_t a : SpreadAddresses(static_cast<size_t>(count), 12345)) keeper.AddToggleBP(a);
    std::vector<uint32_t> pcs(1 << 14);
    uint32_t pc = 0;
    for (size_t i = 0; i < pcs.size(); ++i) pcs[i] = pc = (pc + 1 + (i * 7) % 3) & 0xFFFF;
    double best = 1e9;
    size_t hits = 0;
    for (int round = 0; round < 200; ++round) {
      const auto start = std::chrono::steady_clock::now();
      for (uint32_t at : pcs) {
        ActionType action = AT_STOP;
        int hasAction = 0;
        hits += static_cast<size_t>(keeper.IsBPCondition(at, kNoAddress, CM_EXECUTE, action, hasAction));
      }
      const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
      best = std::min(best, ns / static_cast<double>(pcs.size()));
    }
    benchmark::DoNotOptimize(hits);
    return best;
  };
  for (auto _ : state) {
    const double none = nsPerCall(0);
    state.counters["ns_0"] = none;
    state.counters["ratio_10"] = nsPerCall(10) / none;
    state.counters["ratio_1000"] = nsPerCall(1000) / none;
    state.counters["ratio_30000"] = nsPerCall(30000) / none;
  }
}
BENCHMARK(BM_IsBPConditionRatio)->Iterations(1)->Unit(benchmark::kMillisecond);

// The emulator's code memory as a 64 KB buffer.
class CodeBuffer : public THaltkeeper {
 public:
  CodeBuffer() : code(0x10000) {
    for (size_t i = 0; i < code.size(); ++i) code[i] = static_cast<uint8_t>((i * 37) ^ (i >> 8));
  }
  EMUMODE GetEMUMode() override { return EM_EMULATOR; }
  ERRORCODE HereReadBlock(LOCATE, uint32_t address, int32_t length, uint8_t* buffer) override {
    if (length <= 0 || address + static_cast<uint32_t>(length) > code.size()) return EC_FAIL;
    std::copy_n(code.begin() + address, length, buffer);
    return EC_OK;
  }
  ERRORCODE HereWriteBlock(LOCATE, uint32_t address, int32_t length, uint8_t* buffer) override {
    if (length <= 0 || address + static_cast<uint32_t>(length) > code.size()) return EC_FAIL;
    std::copy_n(buffer, length, code.begin() + address);
    return ValidateBPCode(address, static_cast<uint32_t>(length));
  }
  // Blocks of the map the device would write.
  int Blocks() {
    int blocks = 0;
    BPMapInfo block{};
    for (int more = FirstBPBlock(block); more; more = NextBPBlock(block)) ++blocks;
    return blocks;
  }
  std::vector<uint8_t> code;
};

// Breakpoints every `spacing` bytes: with 64 each one is placed; with 2
// (30000 breakpoints) most of them fall under a neighbour's patch and are
// refused, which costs no more than placing them.
void AddSpaced(CodeBuffer& device, uint32_t count, uint32_t spacing) {
  for (uint32_t i = 0; i < count; ++i) device.AddToggleBP(i * spacing);
}

void BM_FastBPUpdate(benchmark::State& state) {
  CodeBuffer device;
  AddSpaced(device, static_cast<uint32_t>(state.range(0)), static_cast<uint32_t>(state.range(1)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(device.FastBPUpdate());
    state.PauseTiming();
    device.BPHaltOperation();
    state.ResumeTiming();
  }
  device.FastBPUpdate();
  state.counters["placed"] = static_cast<double>(device.Blocks());
  device.BPHaltOperation();
}
BENCHMARK(BM_FastBPUpdate)->Args({1000, 64})->Args({30000, 2})->Unit(benchmark::kMicrosecond);

void BM_FastBPUpdateAndRestore(benchmark::State& state) {
  CodeBuffer device;
  AddSpaced(device, static_cast<uint32_t>(state.range(0)), 64);
  for (auto _ : state) {
    benchmark::DoNotOptimize(device.FastBPUpdate());
    benchmark::DoNotOptimize(device.BPHaltOperation());
  }
}
BENCHMARK(BM_FastBPUpdateAndRestore)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The flat host asking the manager before every instruction, as the
// simulator device does.
class ManagedHost : public FlatHost, public THaltkeeper {
 public:
  ERRORCODE HereReadBlock(LOCATE space, uint32_t address, int32_t length, uint8_t* buffer) override {
    return FlatHost::HereReadBlock(space, address, length, buffer);
  }
  ERRORCODE HereWriteBlock(LOCATE space, uint32_t address, int32_t length, uint8_t* buffer) override {
    return FlatHost::HereWriteBlock(space, address, length, buffer);
  }
  int IsBPSim(uint32_t pc, uint32_t) override {
    ActionType action = AT_STOP;
    int hasAction = 0;
    return IsBPCondition(pc, kNoAddress, CM_EXECUTE, action, hasAction);
  }
};

ChipInfo g80C51 = MakeChip(4, 2);

// Breakpoints in code the program never reaches (above its code).
std::vector<uint32_t> UnreachedBreakpoints() { return SpreadAddresses(999, 777, 0x2000); }

double RunManaged(size_t breakpoints, uint64_t& steps) {
  Set_SIM_Ref(&g80C51);
  auto host = std::make_unique<ManagedHost>();
  std::string error;
  host->LoadIntelHex(kFixtures + "/cpubound.ihx", error);
  host->SimReset();
  host->AddToggleBP(kHalt);
  std::vector<uint32_t> more = UnreachedBreakpoints();
  for (size_t i = 0; i + 1 < breakpoints && i < more.size(); ++i) host->AddToggleBP(more[i]);
  const auto start = std::chrono::steady_clock::now();
  ERRORCODE runError = EC_OK;
  steps = 0;
  host->BeginGo();
  while (host->IsGoSim(runError)) {
    host->SimGo();
    ++steps;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  Set_SIM_Ref(nullptr);
  return seconds;
}

void BM_SimulatorWithManager(benchmark::State& state) {
  uint64_t steps = 0;
  double seconds = 0;
  for (auto _ : state) {
    seconds = RunManaged(static_cast<size_t>(state.range(0)), steps);
    state.SetIterationTime(seconds);
  }
  state.counters["instructions"] = static_cast<double>(steps);
  state.counters["MIPS"] = static_cast<double>(steps) / seconds / 1e6;
}
BENCHMARK(BM_SimulatorWithManager)->Arg(1)->Arg(1000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// s51 with the same 1000 breakpoints, and the ratio of its time to ours
// (the fastest of three runs each; s51's time includes its start-up).
void BM_RatioToS51With1000(benchmark::State& state) {
  if (!S51Available()) {
    state.SkipWithError("s51 is not installed");
    return;
  }
  char halt[16];
  std::snprintf(halt, sizeof halt, "break 0x%X", kHalt);
  std::vector<std::string> commands = {halt};
  for (uint32_t a : UnreachedBreakpoints()) {
    char text[16];
    std::snprintf(text, sizeof text, "break 0x%X", a);
    commands.push_back(text);
  }
  commands.push_back("run");
  const std::string script = S51Commands(kFixtures + "/cpubound.ihx", commands);
  for (auto _ : state) {
    double ours = 1e9, s51 = 1e9;
    uint64_t steps = 0;
    for (int i = 0; i < 3; ++i) ours = std::min(ours, RunManaged(1000, steps));
    for (int i = 0; i < 3; ++i) {
      const auto start = std::chrono::steady_clock::now();
      RunS51(script);
      s51 = std::min(s51, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["ours_ms"] = ours * 1e3;
    state.counters["s51_ms"] = s51 * 1e3;
    state.counters["ratio"] = s51 / ours;
  }
}
BENCHMARK(BM_RatioToS51With1000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
