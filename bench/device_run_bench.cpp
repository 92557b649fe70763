// Run control through the device against the bare simulator core and s51:
// the sdcc-built CPU-bound fixture run from reset to its halt loop, in
// instructions per second, the fastest of three runs each.
//   - the bare core over the flat test host (no breakpoint test at all);
//   - the device in EMUMODE 2 with 0, 10 and 1000 breakpoints set at
//     addresses the program never reaches, polled by GoAction (one
//     instruction per call) and by the many-instructions call;
//   - s51 on the same file, its own time from its "Host usage" line.
// Printed: each figure, its ratio to s51 and to the bare core, and the
// device's polls per instruction.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "debug/emulator/TarvelDevice.h"
#include "debug/loader/Loader.h"
#include "debug/simulator/tests/FlatHost.h"
#include "debug/simulator/tests/S51Output.h"

namespace {

const std::string kFixtures = std::string(NORVANE_SOURCE_DIR) + "/debug/simulator/tests/fixtures";
const std::string kProgram = kFixtures + "/cpubound.ihx";

uint32_t HaltAddress() {
  std::ifstream in(kFixtures + "/bench_program.txt");
  std::string name, halt;
  while (in >> name >> halt)
    if (name == "cpubound") return static_cast<uint32_t>(std::stoul(halt, nullptr, 16));
  return 0;
}

struct Figure {
  double seconds = 1e9;
  uint64_t instructions = 0;
  uint64_t polls = 0;
};

double Since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs of each figure; the fastest counts. 1 for a profile (see main).
int gRuns = 3;

Figure Bare(uint32_t halt) {
  ChipInfo chip = MakeChip(4, 2);
  Set_SIM_Ref(&chip);
  Figure f;
  for (int i = 0; i < gRuns; ++i) {
    FlatHost host;
    std::string error;
    if (!host.LoadIntelHex(kProgram, error)) return f;
    host.SimReset();
    uint64_t steps = 0;
    auto start = std::chrono::steady_clock::now();
    while (host.pc != halt && steps < 100000000) {
      host.SimStep();
      ++steps;
    }
    f.seconds = std::min(f.seconds, Since(start));
    f.instructions = steps;
  }
  return f;
}

// The device to its halt loop, a breakpoint there and `unreached` more on
// odd addresses above the program.
Figure Device(uint32_t halt, int unreached, bool onePerCall) {
  Figure f;
  for (int i = 0; i < gRuns; ++i) {
    auto device = std::make_unique<CTarvelDevice>(std::string("/tmp"));
    device->Init();
    *device->GetChip() = 4;
    device->SetRefParam();
    device->SetEmuMode(EM_SIMULATOR);
    device->InitICE();
    TTypeTable types(device.get(), VF_KEIL, LS_C);
    {
      TLoader loader(&types);
      if (loader.LoadPGM(kProgram.c_str(), nullptr, VF_INTELHEX, 0, LS_C) != EC_HEXLOADED) return f;
    }
    device->Reset();
    device->AddToggleBP(halt);
    for (int b = 0; b < unreached; ++b) device->AddToggleBP(static_cast<uint32_t>(0x8001 + 7 * b));
    device->FastBPUpdate();
    device->PrepareGoMode();
    auto start = std::chrono::steady_clock::now();
    device->Go();
    uint64_t executed = 1, polls = 0;
    int running = 1;
    while (running) {
      ++polls;
      if (onePerCall) {
        running = device->GoAction();
        executed += running ? 1 : 0;
      } else {
        executed += device->GoActions(1u << 20, running);
      }
    }
    f.seconds = std::min(f.seconds, Since(start));
    f.instructions = executed;
    f.polls = polls;
    if (device->RetPCCounter() != halt) f.instructions = 0;
  }
  return f;
}

// s51's own time for the run, from its "Host usage: S sec" line.
double S51Seconds(uint32_t halt) {
  if (!S51Available()) return 0;
  char breakCommand[32];
  std::snprintf(breakCommand, sizeof breakCommand, "break 0x%X", halt);
  double best = 1e9;
  for (int i = 0; i < 3; ++i) {
    auto output = RunS51(S51Commands(kProgram, {breakCommand, "run"}));
    if (!output) return 0;
    std::size_t at = output->find("Host usage: ");
    if (at == std::string::npos) return 0;
    best = std::min(best, std::stod(output->substr(at + 12)));
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const uint32_t halt = HaltAddress();
  // "bare" or "device": that run alone, once, for callgrind, whose
  // instruction counts the machine's load does not move:
  //   valgrind --tool=callgrind build/bin/device_run_bench device
  if (argc == 2) {
    gRuns = 1;
    const std::string which = argv[1];
    Figure f = which == "bare" ? Bare(halt) : Device(halt, 1000, false);
    std::printf("%s: %llu instructions\n", which == "bare" ? "bare core" : "device, 1000 breakpoints, many per call",
                static_cast<unsigned long long>(f.instructions));
    return 0;
  }
  const Figure bare = Bare(halt);
  const double s51 = S51Seconds(halt);
  const double bareRate = static_cast<double>(bare.instructions) / bare.seconds;
  const double s51Rate = s51 > 0 ? static_cast<double>(bare.instructions) / s51 : 0;
  std::printf("instructions to the halt loop: %llu\n", static_cast<unsigned long long>(bare.instructions));
  std::printf("%-36s %10s %9s %9s %14s\n", "run", "Minstr/s", "to s51", "to bare", "polls/instr");
  auto row = [&](const char* name, double rate, double polls) {
    std::printf("%-36s %10.2f %9.2f %9.2f %14.6f\n", name, rate / 1e6, s51Rate > 0 ? rate / s51Rate : 0,
                rate / bareRate, polls);
  };
  row("bare core, flat host", bareRate, 0);
  if (s51Rate > 0) row("s51 (its host usage)", s51Rate, 0);
  else std::printf("s51: not installed\n");
  for (int unreached : {0, 10, 1000}) {
    for (bool onePerCall : {true, false}) {
      Figure f = Device(halt, unreached, onePerCall);
      char name[64];
      std::snprintf(name, sizeof name, "device, %d breakpoints, %s", unreached, onePerCall ? "GoAction" : "many per call");
      if (f.instructions != bare.instructions) {
        std::printf("%-36s did not stop at the halt loop after the same instructions\n", name);
        continue;
      }
      row(name, static_cast<double>(f.instructions) / f.seconds,
          static_cast<double>(f.polls) / static_cast<double>(f.instructions));
    }
  }
  return 0;
}
