// The simulator through the device object against the flat test host: the
// sdcc-built CPU-bound fixture (a prime sieve and a CRC) run to its halt
// loop on each, in instructions per second, and their ratio. The device runs
// in EMUMODE 2, where every access of the simulator goes through its memory
// slots into the memory model's host buffers.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "bench/FastestReporter.h"
#include "debug/emulator/TarvelDevice.h"
#include "debug/loader/Loader.h"
#include "debug/simulator/tests/FlatHost.h"

namespace {

const std::string kFixtures = std::string(NORVANE_SOURCE_DIR) + "/debug/simulator/tests/fixtures";

uint32_t HaltAddress() {
  std::ifstream in(kFixtures + "/bench_program.txt");
  std::string name, halt;
  while (in >> name >> halt)
    if (name == "cpubound") return static_cast<uint32_t>(std::stoul(halt, nullptr, 16));
  return 0;
}

template <typename Host>
uint64_t RunToHalt(Host& host, uint32_t halt) {
  uint64_t steps = 0;
  host.SimReset();
  while (host.pc != halt && steps < 100000000) {
    host.SimStep();
    ++steps;
  }
  return steps;
}

void BM_FlatHost(benchmark::State& state) {
  ChipInfo chip = MakeChip(4, 2);
  Set_SIM_Ref(&chip);
  uint64_t instructions = 0;
  for (auto _ : state) {
    state.PauseTiming();
    FlatHost host;
    std::string error;
    if (!host.LoadIntelHex(kFixtures + "/cpubound.ihx", error)) return state.SkipWithError(error.c_str());
    state.ResumeTiming();
    instructions += RunToHalt(host, HaltAddress());
  }
  state.counters["instr/s"] = benchmark::Counter(static_cast<double>(instructions), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FlatHost)->Unit(benchmark::kMillisecond);

void BM_Device(benchmark::State& state) {
  uint64_t instructions = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto device = std::make_unique<CTarvelDevice>(std::string("/tmp"));
    device->Init();
    *device->GetChip() = 4;
    device->SetRefParam();
    device->SetEmuMode(EM_SIMULATOR);
    device->InitICE();
    TTypeTable types(device.get(), VF_KEIL, LS_C);
    {
      TLoader loader(&types);
      std::string path = kFixtures + "/cpubound.ihx";
      if (loader.LoadPGM(path.c_str(), nullptr, VF_INTELHEX, 0, LS_C) != EC_HEXLOADED)
        return state.SkipWithError("load failed");
    }
    state.ResumeTiming();
    instructions += RunToHalt(*device, HaltAddress());
  }
  state.counters["instr/s"] = benchmark::Counter(static_cast<double>(instructions), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Device)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  FastestReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  double flat = reporter.Fastest("BM_FlatHost/"), device = reporter.Fastest("BM_Device/");
  if (flat > 0 && device > 0) std::printf("device time / flat host time: %.2f\n", device / flat);
  benchmark::Shutdown();
  return 0;
}
