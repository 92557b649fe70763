// haltkeeper-run's work: the options, a host that is both the flat test
// host and the breakpoint manager (as the device object is both the
// simulator and the manager), and the run with its stops.
//
// The host's physical code space (20) is its code array, so the manager's
// patches land in the code the simulator executes. In the soft mode the
// host plays the emulator: it stops before an LCALL 0000, which is where the
// emulator's monitor gets control, and a stop there that the manager does
// not know as a breakpoint is an error (a patch in the wrong place).
#include "libs/haltkeeper/tools/HaltRunner.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "debug/simulator/tests/FlatHost.h"
#include "libs/haltkeeper/Haltkeeper.h"

namespace {

const char kUsage[] =
    "usage: haltkeeper-run [--soft] [--chip CODE] [--break ADDR]... [--stops N]\n"
    "                      [--max-instructions M] FILE.ihx\n";

struct Options {
  bool soft = false;
  uint16_t chip = 4;  // 80C51
  std::vector<uint32_t> breaks;
  unsigned long stops = 1;
  unsigned long maxInstructions = 100000000;
  std::string file;
};

bool ParseNumber(const std::string& text, unsigned long& value) {
  if (text.empty() || text[0] == '-') return false;
  errno = 0;
  char* end = nullptr;
  value = std::strtoul(text.c_str(), &end, 0);
  return errno == 0 && end != nullptr && *end == '\0';
}

bool ParseOptions(const std::vector<std::string>& args, Options& options, std::string& error) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--soft") {
      options.soft = true;
      continue;
    }
    if (arg == "--chip" || arg == "--break" || arg == "--stops" || arg == "--max-instructions") {
      unsigned long number = 0;
      if (i + 1 >= args.size() || !ParseNumber(args[i + 1], number)) {
        error = arg + " needs a number";
        return false;
      }
      ++i;
      if (arg == "--chip") {
        if (number > 0xFFFF) { error = "chip type code out of range"; return false; }
        options.chip = static_cast<uint16_t>(number);
      } else if (arg == "--break") {
        if (number > 0xFFFF) { error = "--break address beyond 0xFFFF"; return false; }
        options.breaks.push_back(static_cast<uint32_t>(number));
      } else if (arg == "--stops") {
        options.stops = number;
      } else {
        options.maxInstructions = number;
      }
      continue;
    }
    if (!arg.empty() && arg[0] == '-') {
      error = "unknown option " + arg;
      return false;
    }
    if (!options.file.empty()) {
      error = "more than one file given";
      return false;
    }
    options.file = arg;
  }
  if (options.file.empty()) {
    error = "no HEX file given";
    return false;
  }
  return true;
}

class HaltHost : public FlatHost, public THaltkeeper {
 public:
  explicit HaltHost(bool soft) : soft_(soft) {}

  // One answer for the simulator and the manager, as on the device.
  ERRORCODE HereReadBlock(LOCATE space, uint32_t address, int32_t length, uint8_t* buffer) override {
    return FlatHost::HereReadBlock(space == kPhysicalCode ? LOC_CODE : space, address, length, buffer);
  }
  ERRORCODE HereWriteBlock(LOCATE space, uint32_t address, int32_t length, uint8_t* buffer) override {
    return FlatHost::HereWriteBlock(space == kPhysicalCode ? LOC_CODE : space, address, length, buffer);
  }
  EMUMODE GetEMUMode() override { return soft_ ? EM_EMULATOR : EM_SIMULATOR; }

  // Before each instruction of a run.
  int IsBPSim(uint32_t pc, uint32_t) override {
    if (soft_) {  // the emulator: the monitor is called
      const uint16_t at = static_cast<uint16_t>(pc);
      return Code(at) == 0x12 && Code(static_cast<uint16_t>(at + 1)) == 0 && Code(static_cast<uint16_t>(at + 2)) == 0;
    }
    ActionType action = AT_STOP;
    int hasAction = 0;
    if (!IsBPCondition(pc, kNoAddress, CM_EXECUTE, action, hasAction)) return 0;
    return hasAction && (action == AT_TRACEON || action == AT_RECORD) ? 0 : 1;
  }

 private:
  bool soft_;
};

std::string Hex(unsigned long value, int width) {
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "%0*lX", width, value);
  return buffer;
}

void PrintStop(HaltHost& host, std::ostream& out) {
  out << "stop 0x" << Hex(host.pc & 0xFFFFu, 4) << " cycles " << host.cycleCount << " A=" << Hex(host.Sfr(0xE0), 2)
      << " B=" << Hex(host.Sfr(0xF0), 2) << " PSW=" << Hex(host.Sfr(0xD0), 2) << " SP=" << Hex(host.Sfr(0x81), 2)
      << " DPTR=" << Hex(host.Sfr(0x83) << 8 | host.Sfr(0x82), 4);
  const uint8_t bank = host.Sfr(0xD0) & 0x18u;
  for (unsigned r = 0; r < 8; ++r) out << " R" << r << "=" << Hex(host.Data(static_cast<uint8_t>(bank + r)), 2);
  out << "\n";
}

}  // namespace

int RunHaltkeeper(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Options options;
  std::string error;
  if (!ParseOptions(args, options, error)) {
    err << "haltkeeper-run: " << error << "\n" << kUsage;
    return 2;
  }
  auto host = std::make_unique<HaltHost>(options.soft);
  if (!host->LoadIntelHex(options.file, error)) {
    err << "haltkeeper-run: " << options.file << ": " << error << "\n";
    return 2;
  }
  ChipInfo chip = MakeChip(options.chip);
  Set_SIM_Ref(&chip);
  Set_HALTKEEPER_Ref(&chip);
  struct Forget {
    ~Forget() {
      Set_SIM_Ref(nullptr);
      ResetHaltkeeper();
    }
  } forget;
  host->SimReset();
  host->DefineGuardedBP();
  for (const uint32_t address : options.breaks) {
    if (host->AddToggleBP(address) != EC_OK) {
      err << "haltkeeper-run: no breakpoint can be set at 0x" << Hex(address, 4) << "\n";
      return 2;
    }
  }
  if (const ERRORCODE placed = host->FastBPUpdate(); placed != EC_OK) {
    err << "haltkeeper-run: the breakpoints could not all be placed (" << placed << ")\n";
    return 2;
  }

  const auto started = std::chrono::steady_clock::now();
  unsigned long instructions = 0;
  unsigned long stops = 0;
  ERRORCODE runError = EC_OK;
  host->BeginGo();
  while (stops < options.stops) {
    if (!host->IsGoSim(runError)) {
      if (runError != EC_OK) break;
      host->ResetHaltInfo();
      if (!host->IsBPOcurred(host->pc, kNoAddress, CM_EXECUTE, host->GetHaltInfo(), host->pc)) {
        err << "haltkeeper-run: stopped at 0x" << Hex(host->pc & 0xFFFFu, 4) << " where no breakpoint is\n";
        return 1;
      }
      PrintStop(*host, out);
      ++stops;
      // Restore the code, step off the breakpoint, patch again and go on.
      if (const ERRORCODE restored = host->BPHaltOperation(); restored != EC_OK) {
        err << "haltkeeper-run: restoring the code failed (" << restored << ")\n";
        return 1;
      }
      if (stops == options.stops) break;
      // Off the breakpoint: one instruction, and in the soft mode on until the
      // PC leaves the instructions the patch covers (or meets a breakpoint).
      do {
        host->SimStep();
        ++instructions;
      } while (options.soft && host->IsAddrInBPArea(host->pc) && !host->IsAddrInBP(host->pc));
      if (const ERRORCODE placed = host->FastBPUpdate(); placed != EC_OK) {
        err << "haltkeeper-run: the breakpoints could not all be placed (" << placed << ")\n";
        return 1;
      }
      host->BeginGo();
      continue;
    }
    if (instructions >= options.maxInstructions) break;
    host->SimGo();
    ++instructions;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  if (runError != EC_OK) {
    err << "haltkeeper-run: stopped after PC=" << Hex(host->prevPc & 0xFFFFu, 4) << ": memory access error "
        << runError << "\n";
    return 1;
  }
  out << "instructions " << instructions << "\n";
  out << "seconds " << seconds << "\n";
  out << "result " << (stops == options.stops ? 0 : 1) << "\n";
  return stops == options.stops ? 0 : 1;
}
