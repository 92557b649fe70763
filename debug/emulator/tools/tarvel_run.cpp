// tarvel-run: loads a program into the target through the device object,
// on the simulator or on an emulator over a serial port, and prints what
// the target then holds.
//
//   tarvel-run [--mode sim|emu] [--chip CODE] [--vendor N] [--virtual-emulator]
//              [--virtual-option KEY=VALUE]... [--port PATH] [--port-map N=PATH]...
//              [--search-all-ports] [--allow-firmware-update]
//              [--dump SPACE:START:LENGTH]... [--break ADDR]... [--stops N]
//              [--halt-mech N] [--halt-variant N] [--one-per-call] [--max-instructions N]
//              [--timeout SECONDS] [--line-wait-limit SECONDS] FILE
//
// With --stops the program runs from reset after the load, with the
// breakpoints placed as the user's: each stop prints
// "stop 0xPC cycles N A=HH ... R7=HH" and the dumps, and the run goes on
// from there; then "run instructions N seconds S" (the runs' host time).
// A read that fails prints "not read: RESULT" in place of its values
// ("stop 0xPC cycles N registers not read: RESULT"), nothing is read
// after it and the tool ends with that result.
// --max-instructions bounds each run (the target is halted there; on the
// emulator after N microseconds). --halt-variant 1 makes the interrupt of
// the halt mechanism the monitor's alone (the program leaves its vector
// free), 0 chains the program's own handler. --timeout bounds each run in
// host time (10 s): the target is halted there, its stop printed after
// "timeout", and no further run starts. On the emulator the time of the
// polls during which the link saw a spoilt answer (the read's time-out,
// the repeats) is the line's, not the program's: the run's deadline moves
// on by it, and past --line-wait-limit of it in one run (60 s) the run
// ends with 17, as a pathwise-debug command does.
// On the emulator a breakpoint whose patch would change the program is
// refused ("break 0xADDR refused: REASON"): the code is walked from reset,
// the vectors and, for an object file with symbols, its functions and line
// records; a file without function records (Intel HEX) takes no breakpoint
// where that walk meets no instruction start.
// The ports are named in a registry file of the tool's own (a temporary
// folder that also takes the serial trace), never the user's.
// --virtual-emulator serves COM1 by a virtual emulator in this process;
// its options: chip=CODE, boot-loader=IDHEX, clock-synth=0|1, baud=RATE,
// fault=KIND[:ARG], log=FILE.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/ResultNames.h"
#include "debug/emulator/TarvelDevice.h"
#include "debug/emulator/tests/virtual/VirtualEmulator.h"
#include "debug/loader/CodeStarts.h"
#include "debug/loader/Loader.h"
#include "debug/emulator/tools/CountingDriver.h"
#include "debug/emulator/tools/EmulatorOptions.h"
#include "debug/serial/COMDriver.h"
#include "platform/Registry.h"

namespace {


struct Dump {
  std::string space;
  LOCATE locate;
  unsigned long start, length;
};

struct Options : tool_options::DeviceOptions {
  tool_options::EmulatorOptions emulatorOptions;
  std::vector<Dump> dumps;
  std::vector<uint32_t> breaks;
  unsigned long stops = 0;
  bool onePerCall = false;
  unsigned long timeout = 10;  // seconds per run
  unsigned long lineWaitLimit = 60;  // seconds of spoilt answers per run
  std::string file;
};

// The usage on standard error after a usage error (2), or on standard
// output for --help (0).
int Usage(const std::string& error = "", bool help = false) {
  if (!error.empty()) std::cerr << "tarvel-run: " << error << "\n";
  (help ? std::cout : std::cerr) << "usage: tarvel-run [--mode sim|emu] [--chip CODE] [--vendor N] [--virtual-emulator]\n"
               "                  [--virtual-option KEY=VALUE]... [--port PATH] [--port-map N=PATH]...\n"
               "                  [--search-all-ports] [--allow-firmware-update]\n"
               "                  [--dump SPACE:START:LENGTH]... [--break ADDR]... [--stops N]\n"
               "                  [--halt-mech N] [--halt-variant N] [--one-per-call] [--max-instructions N]\n"
               "                  [--timeout SECONDS] [--line-wait-limit SECONDS] FILE\n"
               "  SPACE: data, idata, sfr, xdata, code\n"
               "  virtual options: chip=CODE boot-loader=IDHEX clock-synth=0|1 baud=RATE fault=KIND[:ARG] log=FILE\n"
               "  --help: this text\n";
  return help ? 0 : 2;
}

using tool_options::Number;

bool ParseDump(const std::string& text, Dump& dump) {
  struct Space {
    const char* name;
    LOCATE locate;
    unsigned long first, end;
  };
  static const Space kSpaces[] = {{"data", LOC_DATA, 0, 0x100},
                                  {"idata", LOC_IDATA, 0, 0x100},
                                  {"sfr", LOC_SFR, 0x80, 0x100},
                                  {"xdata", LOC_XDATA, 0, 0x10000},
                                  {"code", LOC_CODE, 0, 0x10000}};
  std::size_t first = text.find(':'), second = first == std::string::npos ? first : text.find(':', first + 1);
  if (second == std::string::npos) return false;
  dump.space = text.substr(0, first);
  for (const Space& s : kSpaces) {
    if (dump.space != s.name) continue;
    dump.locate = s.locate;
    return Number(text.substr(first + 1, second - first - 1), dump.start) &&
           Number(text.substr(second + 1), dump.length) && dump.start >= s.first && dump.start < s.end &&
           dump.length <= s.end - dump.start;
  }
  return false;
}

bool Parse(int argc, char** argv, Options& options, std::string& error) {
  auto own = [&](int& i) {
    std::string arg = argv[i];
    auto value = [&](std::string& out) { return tool_options::NextValue(argc, argv, i, out); };
    std::string text;
    unsigned long n = 0;
    if (arg == "--dump" && value(text)) {
      Dump dump{};
      if (!ParseDump(text, dump)) {
        error = "bad --dump '" + text + "'";
        return -1;
      }
      options.dumps.push_back(dump);
    } else if (arg == "--break" && value(text) && Number(text, n) && n <= 0xFFFF) {
      options.breaks.push_back(static_cast<uint32_t>(n));
    } else if (arg == "--stops" && value(text) && Number(text, n)) options.stops = n;
    else if (arg == "--one-per-call") options.onePerCall = true;
    else if (arg == "--timeout" && value(text) && Number(text, n) && n > 0 && n < 1000000) options.timeout = n;
    else if (arg == "--line-wait-limit" && value(text) && Number(text, n) && n < 1000000) options.lineWaitLimit = n;
    else if (!arg.empty() && arg[0] != '-' && options.file.empty()) options.file = arg;
    else return 0;
    return 1;
  };
  if (!tool_options::ParseArguments(argc, argv, options, options.emulatorOptions, error, own)) return false;
  if (options.file.empty()) error = "no program file";
  return error.empty();
}

// The loader's blocks, counted on their way to the device's sink.
uint64_t gLoadedBytes = 0;
ERRORCODE CountingSink(LOCATE space, uint32_t address, int32_t length, unsigned char* bytes) {
  ERRORCODE result = LoadDumpFunc(space, address, length, bytes);
  if (result == EC_OK) gLoadedBytes += static_cast<uint64_t>(length);
  return result;
}

// A read that failed prints as not read, with its result, never as the
// buffer's bytes; once the link has failed nothing more is read (each read
// over a dead line waits for its answer's time-out).
std::string NotRead(ERRORCODE e) { return "not read: " + results::Text(e); }

bool PrintDump(CTarvelDevice& device, const Dump& dump, ERRORCODE& result) {
  for (unsigned long line = 0; line < dump.length; line += 16) {
    unsigned long n = std::min<unsigned long>(16, dump.length - line);
    unsigned char bytes[16] = {};
    ERRORCODE e = device.ReadBlock(dump.locate, static_cast<uint32_t>(dump.start + line), static_cast<int32_t>(n),
                                   bytes, -1);
    std::printf("%s %04lX:", dump.space.c_str(), dump.start + line);
    if (e != EC_OK) {
      if (result == EC_OK) result = e;
      std::printf(" %s\n", NotRead(e).c_str());
      return false;
    }
    for (unsigned long i = 0; i < n; ++i) std::printf(" %02X", bytes[i]);
    std::printf("\n");
  }
  return true;
}

// The dumps, up to the first read that fails.
void PrintDumps(CTarvelDevice& device, const std::vector<Dump>& dumps, ERRORCODE& result) {
  for (const Dump& dump : dumps)
    if (!PrintDump(device, dump, result)) return;
}

// "stop 0xPC cycles N A=HH B=HH PSW=HH SP=HH DPTR=HHHH R0=HH .. R7=HH", or
// "stop 0xPC cycles N registers not read: RESULT".
bool PrintStop(CTarvelDevice& device, bool emulator, ERRORCODE& result) {
  unsigned char sfr[0x80] = {}, bank[8] = {};
  ERRORCODE e = device.ReadBlock(LOC_SFR, 0x80, 0x80, sfr, -1);
  auto at = [&](unsigned address) { return static_cast<unsigned>(sfr[address - 0x80]); };
  if (e == EC_OK) e = device.ReadBlock(LOC_IDATA, at(0xD0) & 0x18, 8, bank, -1);
  std::printf("stop 0x%04X cycles ", static_cast<unsigned>(device.RetPCCounter()));
  if (emulator) std::printf("-");
  else std::printf("%u", static_cast<unsigned>(device.GetSystemTime()));
  if (e != EC_OK) {
    if (result == EC_OK) result = e;
    std::printf(" registers %s\n", NotRead(e).c_str());
    return false;
  }
  std::printf(" A=%02X B=%02X PSW=%02X SP=%02X DPTR=%02X%02X", at(0xE0), at(0xF0), at(0xD0), at(0x81), at(0x83),
              at(0x82));
  for (int r = 0; r < 8; ++r) std::printf(" R%d=%02X", r, bank[r]);
  std::printf("\n");
  return true;
}

// One run from where the target stands to its next stop; the instructions
// it ran (simulation) and the result.
bool refusedShown = false;

ERRORCODE RunToStop(CTarvelDevice& device, const Options& options, unsigned long& instructions, bool& timedOut) {
  // On the emulator the run first leaves the breakpoint it stands on: every
  // instruction its patch covers is simulated, before the patches go back
  // in; steps that come back to a breakpoint are the run's stop.
  if (options.emulator) {
    int again = 0;
    if (ERRORCODE e = device.StepOffBreakpoint(again); e != EC_OK) return e;
    if (again) return EC_OK;
  }
  // A breakpoint whose patch would cross another's or a reserved area is
  // refused when it is set; one the manager still refuses here (1) refuses
  // the run, with none of its patches written.
  if (ERRORCODE e = device.FastBPUpdate(); e == EC_FAIL) {
    if (!refusedShown) std::printf("breakpoints refused: a patch would overlap another or a reserved area\n");
    refusedShown = true;
    return e;
  } else if (e != EC_OK) {
    return e;
  }
  if (ERRORCODE e = device.PrepareGoMode(); e != EC_OK && !tarveldevice::VectorCheck(e)) {
    return e;
  } else if (e != EC_OK) {
    std::printf("warning %s\n", results::Text(e).c_str());
    if (tarveldevice::RefusesRun(e)) {
      std::printf("%s\n", tool_options::HaltMechNote(device, e).c_str());
      // The run would go astray: refused, the program's bytes put back.
      device.FixupMonitor(0);
      device.BPHaltOperation();
      return e;
    }
  }
  device.SetGoMode(1);
  if (ERRORCODE e = device.Go(); e != EC_OK) return e;
  unsigned long run = options.emulator ? 0 : 1;
  const unsigned long limit = options.emulatorOptions.maxInstructions;
  int running = 1;
  ERRORCODE halted = EC_OK;
  auto started = std::chrono::steady_clock::now();
  // The time of the device calls during which the link saw a spoilt answer.
  std::chrono::steady_clock::duration lineWait{};
  auto overLink = [&](auto call) {
    const uint32_t faults = device.LineFaults();
    const auto before = std::chrono::steady_clock::now();
    auto result = call();
    if (device.LineFaults() != faults) lineWait += std::chrono::steady_clock::now() - before;
    return result;
  };
  // A halt that fails (the target was reset instead, or the link is gone)
  // ends the run with its result.
  auto halt = [&] {
    halted = overLink([&] { return device.Halt(); });
    running = halted == EC_OK ? overLink([&] { return device.IsGo(); }) : 0;
  };
  const auto deadline = started + std::chrono::seconds(options.timeout);
  while (running) {
    if (lineWait > std::chrono::seconds(options.lineWaitLimit)) {
      // The line, not the program: the run ends as the link's failure.
      halt();
      halted = EC_COMMFAIL;
      break;
    }
    if (std::chrono::steady_clock::now() - lineWait >= deadline) {
      timedOut = true;
      halt();
      if (running) halted = EC_DEVICE;  // it did not stop
      // The device reset a target that did not stop (34): say why.
      if (halted == EC_DEVICE && options.emulator)
        std::printf("%s; a breakpoint stops such a program\n", tool_options::HaltNotTaken(device).c_str());
      break;
    }
    if (options.emulator) {
      running = overLink([&] { return device.GoAction(); });
      if (running) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      if (running && limit != 0 &&
          std::chrono::steady_clock::now() - started > std::chrono::milliseconds(limit / 1000 + 1))
        halt();
    } else if (options.onePerCall) {
      running = device.GoAction();
      if (running) ++run;
    } else {
      unsigned long chunk = limit == 0 ? 100000 : std::min<unsigned long>(100000, limit - std::min(limit, run));
      run += device.GoActions(chunk == 0 ? 1 : chunk, running);
    }
    if (running && !options.emulator && limit != 0 && run >= limit) halt();
  }
  device.SetGoMode(0);
  instructions += run;
  // The halt handling: the program's code back, the caches dropped, the
  // breakpoints' bytes restored.
  // A halt handling that fails (the link) leaves the target's code unknown:
  // the run ends with that failure.
  ERRORCODE result = halted != EC_OK ? halted : device.GetErrorState();
  if (result == EC_DEVICE && device.OwnCallOfZeroStop())
    std::printf("%s\n", tool_options::OwnCallOfZeroNote(*device.OwnCallOfZeroStop()).c_str());
  const ERRORCODE fixed = device.FixupMonitor(0);
  device.ClearBufferFlags();
  const ERRORCODE restored = device.BPHaltOperation();
  if (result == EC_OK) result = fixed != EC_OK ? fixed : restored;
  return result;
}

ERRORCODE RunStops(CTarvelDevice& device, const Options& options) {
  ERRORCODE result = device.Reset();
  if (tarveldevice::VectorCheck(result)) {
    std::printf("warning %s\n", results::Text(result).c_str());
    result = EC_OK;
  } else if (result == EC_OK && device.HaltMechPicked()) {
    std::printf("%s\n", tool_options::HaltMechNote(device, EC_OK).c_str());
  }
  if (result != EC_OK) return result;
  for (uint32_t address : options.breaks)
    if (device.AddToggleBP(address) != EC_OK)
      std::printf("break 0x%04X refused: %s\n", static_cast<unsigned>(address), device.BreakRefusal(address).c_str());
  unsigned long instructions = 0;
  double seconds = 0;
  bool timedOut = false;
  for (unsigned long stop = 0; stop < options.stops && result == EC_OK && !timedOut; ++stop) {
    auto start = std::chrono::steady_clock::now();
    result = RunToStop(device, options, instructions, timedOut);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (result != EC_OK) break;
    if (timedOut) std::printf("timeout %lu seconds\n", options.timeout);
    if (PrintStop(device, options.emulator, result)) PrintDumps(device, options.dumps, result);
  }
  if (options.emulator) std::printf("run instructions - seconds %.3f\n", seconds);
  else std::printf("run instructions %lu seconds %.3f\n", instructions, seconds);
  return result;
}

// The tool's device: the breakpoint checks also walk the code from the
// loaded file's functions and line records (an object file with symbols).
class ToolDevice : public CTarvelDevice {
 public:
  using CTarvelDevice::CTarvelDevice;
  std::vector<uint32_t> functions, lines;

 protected:
  void KnownInstructionStarts(std::vector<uint32_t>& f, std::vector<uint32_t>& l) override {
    f = functions;
    l = lines;
  }
};

int Run(const Options& options, const std::string& folder) {
  std::unique_ptr<tarvel::VirtualEmulator> emulator;
  if (std::string error; !tool_options::SetUpPorts(options.emulatorOptions, folder, emulator, error)) {
    std::cerr << "tarvel-run: " << error << "\n";
    return 1;
  }

  auto* driver = new CountingDriver(folder + "/debugger.rtf");
  ToolDevice device(driver);
  device.Init();
  *device.GetChip() = options.chip;
  device.SetRefParam();
  device.SetEmuMode(options.emulator ? EM_EMULATOR : EM_SIMULATOR);
  tool_options::ApplyTo(options.emulatorOptions, device);

  ERRORCODE result = device.InitICE();
  for (const auto& board : device.SkippedBootLoaders())
    std::printf("skipped boot-loader %02X%02X port %u\n", board.first, board.second, board.port);
  if (!device.LogInReport().empty()) std::printf("%s\n", device.LogInReport().c_str());
  if (result != EC_OK) {
    std::printf("result %s\n", results::Text(result).c_str());
    return 1;
  }
  if (options.emulator) {
    std::printf("identity %s %s probe %u port %u\n", device.deviceInfo.Name(), device.deviceInfo.Version(),
                static_cast<unsigned>(device.GetInfoVer().probe), device.SavedPort());
    if (device.IsChipSubstituted())
      std::printf("chip %u substituted by %u\n", device.RequestedChip(), static_cast<unsigned>(*device.GetChip()));
  }
  result = device.ClearCode();

  TTypeTable types(&device, VF_KEIL, LS_C);
  device.InitTypeTableInChipConfigClass(&types);
  ERRORCODE load = EC_OK;
  {
    TLoader loader(&types);
    InitCallBackSymbolFunc(CountingSink);
    uint64_t frames = driver->frames, bytes = driver->bytes;
    auto start = std::chrono::steady_clock::now();
    if (options.emulator) {
      device.SetMapCodeFlag(1);
      device.SetLoadCode(1);
    }
    load = loader.LoadPGM(options.file.c_str(), nullptr, tool_options::VendorOf(options, options.file), 0, LS_C);
    if (options.emulator) {
      device.SetLoadCode(0);  // sends the code still gathered
      if ((load == EC_OK || load == EC_HEXLOADED) && device.LoadFlushResult() != EC_OK) load = device.LoadFlushResult();
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("load %d bytes %llu seconds %.3f", static_cast<int>(load), static_cast<unsigned long long>(gLoadedBytes),
                seconds);
    if (options.emulator)
      std::printf(" link-frames %llu link-bytes %llu", static_cast<unsigned long long>(driver->frames - frames),
                  static_cast<unsigned long long>(driver->bytes - bytes));
    std::printf("\n");
    if (!loader.FormatErrorText().empty()) std::printf("error %s: %s\n", options.file.c_str(), loader.FormatErrorText().c_str());
    if (load == EC_OK || load == EC_OVERLAP) {
      loader.FixupSymbolTable();  // the functions' scopes in address order
      KnownCodeStarts(loader.holder.symbolTable, loader.holder.lineTable, device.functions, device.lines);
    }
    InitCallBackSymbolFunc(LoadDumpFunc);
  }
  if (result == EC_OK && load != EC_OK && load != EC_HEXLOADED) result = load;
  if (options.stops != 0) {
    if (result == EC_OK) result = RunStops(device, options);
  } else {
    PrintDumps(device, options.dumps, result);
  }
  device.InitTypeTableInChipConfigClass(nullptr);
  std::printf("result %s\n", results::Text(result).c_str());
  std::fflush(stdout);
  return result == EC_OK ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // A line at a time: what was printed survives a run that is cut short.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--help") == 0) return Usage("", true);
  Options options;
  std::string error;
  if (!Parse(argc, argv, options, error)) return Usage(error);
  char folder[] = "/tmp/tarvel-run-XXXXXX";
  if (mkdtemp(folder) == nullptr) {
    std::perror("tarvel-run: temporary folder");
    return 1;
  }
  int status = Run(options, folder);
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return status;
}
