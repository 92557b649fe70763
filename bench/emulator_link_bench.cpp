// The emulator link against the virtual emulator over a pseudo-terminal:
// status round trips per second and WriteSpace data bytes per second, with
// the emulator unthrottled and pacing 57600 baud (10 bits a byte each way).
// Each figure is printed beside the line-rate bound of the bytes that
// crossed (counted by the driver) and the ratio of the two. A program run
// on the emulator's target is measured beside the simulator alone.
//
// The load of 64 KB of code (an Intel HEX file objcopy makes from random
// bytes) through the device's content sink, logged in to the emulator, paced
// and unthrottled: each load's seconds beside the line-rate bound of the
// bytes it sent and received, and the unthrottled load over the paced one.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <vector>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "debug/emulator/EmuLink.h"
#include "debug/emulator/TarvelDevice.h"
#include "debug/loader/Loader.h"
#include "debug/emulator/tests/virtual/VirtualEmulator.h"
#include "debug/emulator/tools/CountingDriver.h"
#include "debug/serial/COMDriver.h"
#include "debug/simulator/tests/FlatHost.h"
#include "platform/Registry.h"

namespace {


class BenchLink : public CTarvelEmu {
 public:
  explicit BenchLink(CountingDriver* driver) : CTarvelEmu(driver), counter(driver) {}
  int GetEraseForce() override { return 0; }
  int GetDevice() override { return 0; }
  unsigned char SetFrequency() override { return 0; }
  CountingDriver* counter;
};

struct Setup {
  std::string dir;
  std::unique_ptr<tarvel::VirtualEmulator> emulator;
  std::unique_ptr<BenchLink> link;
  explicit Setup(uint32_t baud) {
    char folder[] = "/tmp/emulink-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr) return;
    dir = folder;
    setenv("NORVANE_REGISTRY", (dir + "/registry.ini").c_str(), 1);
    tarvel::VirtualOptions options;
    options.baud = baud;
    emulator = std::make_unique<tarvel::VirtualEmulator>(options);
    if (!emulator->Start()) return;
    platform::RegistryWrite(portwell::kPortKey, "COM9", emulator->SlavePath());
    link = std::make_unique<BenchLink>(new CountingDriver(dir + "/trace.rtf"));
    if (!link->InitPort(9, 57600)) link.reset();
  }
  ~Setup() {
    link.reset();
    emulator.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
};

// Counters: the measured rate, the rate the line allows for the bytes
// that crossed (57600 baud, 10 bits a byte), and measured / bound.
void Report(benchmark::State& state, const char* name, double units, uint64_t lineBytes) {
  state.counters[name] = benchmark::Counter(units, benchmark::Counter::kIsRate);
  double lineSeconds = lineBytes * 10.0 / 57600.0;
  double bound = lineSeconds > 0 ? units / lineSeconds : 0;
  state.counters[std::string(name) + "_bound57600"] = bound;
  // lineSeconds / elapsed = measured rate / bound
  state.counters["ratio_to_line"] = benchmark::Counter(lineSeconds, benchmark::Counter::kIsRate);
}

void BM_StatusRoundTrip(benchmark::State& state) {
  Setup setup(static_cast<uint32_t>(state.range(0)));
  if (!setup.link) return state.SkipWithError("no link");
  uint64_t before = setup.link->counter->bytes;
  int64_t trips = 0;
  for (auto _ : state) {
    if (setup.link->ReadStatus() != 0) return state.SkipWithError("status failed");
    ++trips;
  }
  Report(state, "round_trips", static_cast<double>(trips), setup.link->counter->bytes - before);
}
BENCHMARK(BM_StatusRoundTrip)->Arg(0)->Arg(57600)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_WriteSpace(benchmark::State& state) {
  Setup setup(static_cast<uint32_t>(state.range(0)));
  if (!setup.link) return state.SkipWithError("no link");
  unsigned char data[100];
  for (int i = 0; i < 100; ++i) data[i] = static_cast<unsigned char>(i);
  uint64_t before = setup.link->counter->bytes;
  int64_t bytes = 0;
  for (auto _ : state) {
    if (setup.link->WriteSpace(LOC_XDATA, 0x1000, 0x1000 + 99, data) != 0) return state.SkipWithError("write failed");
    bytes += 100;
  }
  Report(state, "data_bytes", static_cast<double>(bytes), setup.link->counter->bytes - before);
}
BENCHMARK(BM_WriteSpace)->Arg(0)->Arg(57600)->UseRealTime()->Unit(benchmark::kMicrosecond);

struct LoadFigures {
  double seconds = 0;
  double boundSeconds = 0;
  bool ok = false;
};

// One 64 KB load over the link, the emulator pacing `baud` (0 unthrottled).
LoadFigures LoadOverLink(const std::string& dir, const std::string& hex, const std::vector<unsigned char>& code,
                         uint32_t baud) {
  LoadFigures figures;
  tarvel::VirtualOptions options;
  options.baud = baud;
  tarvel::VirtualEmulator emulator(options);
  if (!emulator.Start()) return figures;
  platform::RegistryWrite(portwell::kPortKey, "COM1", emulator.SlavePath());
  auto* driver = new CountingDriver(dir + "/load-trace.rtf");
  CTarvelDevice device(driver);
  device.Init();
  *device.GetChip() = 5;
  device.SetRefParam();
  device.SetEmuMode(EM_EMULATOR);
  device.SetSearchAllPorts(0);
  if (device.InitICE() != EC_OK || device.ClearCode() != EC_OK) return figures;
  TTypeTable types(&device, VF_KEIL, LS_C);
  TLoader loader(&types);
  uint64_t before = driver->bytes;
  auto start = std::chrono::steady_clock::now();
  device.SetMapCodeFlag(1);
  device.SetLoadCode(1);
  ERRORCODE result = loader.LoadPGM(hex.c_str(), nullptr, VF_INTELHEX, 0, LS_C);
  device.SetLoadCode(0);
  if (device.LoadFlushResult() != EC_OK) result = device.LoadFlushResult();
  figures.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  figures.boundSeconds = static_cast<double>(driver->bytes - before) * 10.0 / 57600.0;
  figures.ok = result == EC_HEXLOADED && emulator.Memory(1) == code;  // arrived byte for byte
  return figures;
}

void BM_Load64KCode(benchmark::State& state) {
  char folder[] = "/tmp/emulink-bench-XXXXXX";
  if (mkdtemp(folder) == nullptr) return state.SkipWithError("no folder");
  std::string dir = folder;
  setenv("NORVANE_REGISTRY", (dir + "/registry.ini").c_str(), 1);
  std::vector<unsigned char> code(0x10000);
  std::mt19937 random(51);
  for (unsigned char& byte : code) byte = static_cast<unsigned char>(random() & 0xFF);
  std::ofstream(dir + "/code.bin", std::ios::binary).write(reinterpret_cast<const char*>(code.data()), code.size());
  std::string hex = dir + "/code.ihx";
  std::string command = "objcopy -I binary -O ihex " + dir + "/code.bin " + hex;
  if (std::system(command.c_str()) != 0) return state.SkipWithError("objcopy failed");
  LoadFigures paced, free;
  for (auto _ : state) {
    paced = LoadOverLink(dir, hex, code, 57600);
    free = LoadOverLink(dir, hex, code, 0);
    if (!paced.ok || !free.ok) state.SkipWithError("load failed");
  }
  state.counters["paced_s"] = paced.seconds;
  state.counters["paced_bound_s"] = paced.boundSeconds;
  state.counters["paced_over_bound"] = paced.boundSeconds > 0 ? paced.seconds / paced.boundSeconds : 0;
  state.counters["free_s"] = free.seconds;
  state.counters["free_over_paced"] = paced.seconds > 0 ? free.seconds / paced.seconds : 0;
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}
BENCHMARK(BM_Load64KCode)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
// A run of the simulator's benchmark program (cpubound) on the emulator's
// target while the host reads the status every 50 ms, then halts it:
// instructions per second, beside the simulator alone on the flat host
// running as many instructions of the same program in the same run, and
// the ratio of the two.
void BM_ProgramRun(benchmark::State& state) {
  FlatHost image;
  std::string error;
  if (!image.LoadIntelHex(std::string(NORVANE_SOURCE_DIR) + "/debug/simulator/tests/fixtures/cpubound.ihx", error))
    return state.SkipWithError(error.c_str());
  std::vector<unsigned char> code(0x10000);
  for (uint32_t a = 0; a < code.size(); ++a) code[a] = image.Code(static_cast<uint16_t>(a));
  uint64_t steps = 0;
  double seconds = 0;
  {
    Setup setup(0);
    if (!setup.link) return state.SkipWithError("no link");
    setup.emulator->PokeMemory(1, 0, code);
    for (auto _ : state) {
      if (setup.link->ResetOrder() != 0 || setup.link->GoOrder() != 0) return state.SkipWithError("go failed");
      const uint64_t before = setup.emulator->StepsRun();
      const auto start = std::chrono::steady_clock::now();
      for (int poll = 0; poll < 4; ++poll) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (setup.link->ReadStatus() != 0) return state.SkipWithError("status failed");
      }
      if (setup.link->HaltOrder() != 0) return state.SkipWithError("halt failed");
      seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      steps += setup.emulator->StepsRun() - before;
    }
  }
  // The simulator alone, after the emulator's target is gone (the chip
  // registration is process-wide).
  ChipInfo chip = MakeChip(4);
  Set_SIM_Ref(&chip);
  FlatHost flat;
  flat.LoadIntelHex(std::string(NORVANE_SOURCE_DIR) + "/debug/simulator/tests/fixtures/cpubound.ihx", error);
  flat.SimReset();
  flat.BeginGo();
  const auto start = std::chrono::steady_clock::now();
  for (uint64_t n = 0; n < steps; ++n) flat.SimGo();
  const double flatSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  Set_SIM_Ref(nullptr);
  const double rate = seconds > 0 ? steps / seconds : 0, flatRate = flatSeconds > 0 ? steps / flatSeconds : 0;
  state.counters["instructions_per_s"] = rate;
  state.counters["flat_host_instructions_per_s"] = flatRate;
  state.counters["ratio_to_flat_host"] = flatRate > 0 ? rate / flatRate : 0;
}
BENCHMARK(BM_ProgramRun)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
