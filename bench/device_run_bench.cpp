// Run control through the device against the bare simulator core and s51:
// the sdcc-built CPU-bound fixture run from reset to its halt loop, in
// instructions per second, the fastest of three runs each.
//   - the bare core over the flat test host (no breakpoint test at all);
//   - the device in EMUMODE 2 with 0, 10 and 1000 breakpoints set at
//     addresses the program never reaches, polled by GoAction (one
//     instruction per call) and by the many-instructions call;
//   - s51 on the same file, its own time from its "Host usage" line.
// Printed: each figure, its ratio to s51 and to the bare core, and the
// device's polls per instruction, by wall clock and by CPU time (this
// thread's, and s51's user and system time): on a shared machine the wall
// clock of a run follows the machine's load, its CPU time much less.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "bench/MinimalInterpreter.h"
#include "debug/emulator/TarvelDevice.h"
#include "debug/loader/Loader.h"
#include "debug/simulator/tests/FlatHost.h"
#include "debug/simulator/tests/S51Output.h"

namespace {

const std::string kFixtures = std::string(NORVANE_SOURCE_DIR) + "/debug/simulator/tests/fixtures";
// The program of the figures: the CPU-bound fixture, or the same with timer
// 0 and its interrupt running ("cpubound_timer").
std::string gName = "cpubound";
std::string kProgram = kFixtures + "/cpubound.ihx";

uint32_t HaltAddress() {
  std::ifstream in(kFixtures + "/bench_program.txt");
  std::string name, halt;
  while (in >> name >> halt)
    if (name == gName) return static_cast<uint32_t>(std::stoul(halt, nullptr, 16));
  return 0;
}

struct Figure {
  double seconds = 1e9;     // wall clock
  double cpuSeconds = 1e9;  // CPU time
  uint64_t instructions = 0;
  uint64_t polls = 0;
};

// The wall clock and this thread's CPU time of a run.
class Stopwatch {
 public:
  Stopwatch() : wall_(std::chrono::steady_clock::now()), cpu_(ThreadCpu()) {}
  // The fastest of the runs counts.
  void Keep(Figure& f) const {
    f.seconds = std::min(f.seconds, std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_).count());
    f.cpuSeconds = std::min(f.cpuSeconds, ThreadCpu() - cpu_);
  }

 private:
  static double ThreadCpu() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
  }
  std::chrono::steady_clock::time_point wall_;
  double cpu_;
};

// User and system time of the children waited for so far.
double ChildrenCpu() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The CPU-bound program loaded into a flat host, reset.
bool LoadAndReset(FlatHost& host) {
  std::string error;
  if (!host.LoadIntelHex(kProgram, error)) return false;
  host.SimReset();
  return true;
}

// Runs of each figure; the fastest counts. 1 for a profile (see main).
int gRuns = 3;

Figure Bare(uint32_t halt) {
  ChipInfo chip = MakeChip(4, 2);
  Set_SIM_Ref(&chip);
  Figure f;
  for (int i = 0; i < gRuns; ++i) {
    FlatHost host;
    if (!LoadAndReset(host)) return f;
    uint64_t steps = 0;
    Stopwatch watch;
    while (host.pc != halt && steps < 100000000) {
      host.SimStep();
      ++steps;
    }
    watch.Keep(f);
    f.instructions = steps;
  }
  return f;
}

// The bare core's fast run over the flat host's arrays, to the halt loop.
Figure Fast(uint32_t halt) {
  ChipInfo chip = MakeChip(4, 2);
  Set_SIM_Ref(&chip);
  Figure f;
  for (int i = 0; i < gRuns; ++i) {
    FlatHost host;
    if (!LoadAndReset(host)) return f;
    host.breakAddress = halt;
    Stopwatch watch;
    host.AttachDirectView(host.DirectView());
    const uint64_t* stops = host.BreakStops();
    host.BeginGo();
    uint64_t steps = 0;
    ERRORCODE e = EC_OK;
    while (host.IsGoSim(e) && steps < 100000000) {
      const uint32_t ran = host.RunFast(1u << 30, stops);
      steps += ran;
      if (ran == 0) {
        host.SimGo();
        ++steps;
      }
    }
    watch.Keep(f);
    f.instructions = host.pc == halt ? steps : 0;
  }
  return f;
}

// The minimal interpreter of the same instructions (bench/MinimalInterpreter.h).
Figure Minimal(uint32_t halt) {
  Figure f;
  auto minimal = std::make_unique<MinimalInterpreter>();
  {
    FlatHost host;
    std::string error;
    if (!host.LoadIntelHex(kProgram, error)) return f;
    for (uint32_t a = 0; a < 0x10000; ++a) minimal->code[a] = host.Code(static_cast<uint16_t>(a));
  }
  for (int i = 0; i < gRuns; ++i) {
    minimal->Reset();
    Stopwatch watch;
    const uint64_t steps = minimal->Run(static_cast<uint16_t>(halt), 100000000);
    watch.Keep(f);
    f.instructions = minimal->pc == halt ? steps : 0;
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
    Stopwatch watch;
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
    watch.Keep(f);
    f.instructions = executed;
    f.polls = polls;
    if (device->RetPCCounter() != halt) f.instructions = 0;
  }
  return f;
}

// s51's run: its own time from its "Host usage: S sec" line (the wall
// clock of the run), and the CPU time of the process (its start-up and the
// load of the file with it, a few milliseconds); the fastest of three.
Figure S51(uint32_t halt) {
  Figure f;
  if (!S51Available()) return f;
  char breakCommand[32];
  std::snprintf(breakCommand, sizeof breakCommand, "break 0x%X", halt);
  for (int i = 0; i < 3; ++i) {
    const double cpuBefore = ChildrenCpu();
    auto output = RunS51(S51Commands(kProgram, {breakCommand, "run"}));
    const double cpu = ChildrenCpu() - cpuBefore;
    if (!output) return Figure{};
    std::size_t at = output->find("Host usage: ");
    if (at == std::string::npos) return Figure{};
    f.seconds = std::min(f.seconds, std::stod(output->substr(at + 12)));
    f.cpuSeconds = std::min(f.cpuSeconds, cpu);
  }
  return f;
}

}  // namespace

void Table(uint32_t halt);

int main(int argc, char** argv) {
  // A second argument "timer": the program with timer 0 and its interrupt.
  if (argc == 3 && std::string(argv[2]) == "timer") {
    gName = "cpubound_timer";
    kProgram = kFixtures + "/cpubound_timer.ihx";
  }
  const uint32_t halt = HaltAddress();
  // "bare", "fast", "minimal" or "device": that run alone, once, for
  // callgrind, whose instruction counts the machine's load does not move:
  //   valgrind --tool=callgrind build/bin/device_run_bench device [timer]
  if (argc >= 2 && std::string(argv[1]) != "all") {
    gRuns = 1;
    const std::string which = argv[1];
    Figure f = which == "bare"      ? Bare(halt)
               : which == "fast"    ? Fast(halt)
               : which == "minimal" ? Minimal(halt)
                                    : Device(halt, 1000, false);
    std::printf("%s: %llu instructions\n", which.c_str(), static_cast<unsigned long long>(f.instructions));
    return 0;
  }
  for (const char* program : {"cpubound", "cpubound_timer"}) {
    gName = program;
    kProgram = kFixtures + "/" + gName + ".ihx";
    std::printf("\n== %s ==\n", program);
    Table(HaltAddress());
  }
  return 0;
}

void Table(uint32_t halt) {
  const Figure bare = Bare(halt);
  const Figure s51 = S51(halt);
  const bool withS51 = s51.seconds < 1e9 && s51.cpuSeconds > 0;
  const double n = static_cast<double>(bare.instructions);
  std::printf("instructions to the halt loop: %llu\n", static_cast<unsigned long long>(bare.instructions));
  std::printf("%-38s %23s   %23s %12s\n", "", "------ wall clock -----", "------- CPU time ------", "");
  std::printf("%-38s %9s %6s %7s   %9s %6s %7s %12s\n", "run", "Minstr/s", "to s51", "to bare", "Minstr/s", "to s51",
              "to bare", "polls/instr");
  auto row = [&](const char* name, const Figure& f, double polls) {
    const double wall = static_cast<double>(f.instructions) / f.seconds;
    const double cpu = static_cast<double>(f.instructions) / f.cpuSeconds;
    std::printf("%-38s %9.2f %6.2f %7.2f   %9.2f %6.2f %7.2f %12.6f\n", name, wall / 1e6,
                withS51 ? wall / (n / s51.seconds) : 0, wall / (n / bare.seconds), cpu / 1e6,
                withS51 ? cpu / (n / s51.cpuSeconds) : 0, cpu / (n / bare.cpuSeconds), polls);
  };
  row("bare core, flat host, step by step", bare, 0);
  const Figure fast = Fast(halt);
  if (fast.instructions == bare.instructions) row("bare core, flat host, fast run", fast, 0);
  else std::printf("fast run: did not stop at the halt loop after the same instructions\n");
  const Figure minimal = Minimal(halt);
  if (minimal.instructions == bare.instructions) row("minimal switch interpreter", minimal, 0);
  else if (gName == "cpubound") std::printf("minimal interpreter: did not reach the halt loop\n");
  if (withS51) {
    Figure peer = s51;
    peer.instructions = bare.instructions;
    row("s51 (host usage; process CPU time)", peer, 0);
  } else {
    std::printf("s51: not installed\n");
  }
  for (int unreached : {0, 10, 1000}) {
    for (bool onePerCall : {true, false}) {
      Figure f = Device(halt, unreached, onePerCall);
      char name[64];
      std::snprintf(name, sizeof name, "device, %d breakpoints, %s", unreached, onePerCall ? "GoAction" : "many per call");
      if (f.instructions != bare.instructions) {
        std::printf("%-38s did not stop at the halt loop after the same instructions\n", name);
        continue;
      }
      row(name, f, static_cast<double>(f.polls) / static_cast<double>(f.instructions));
    }
  }
}
