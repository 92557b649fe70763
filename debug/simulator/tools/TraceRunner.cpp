// glimmer-trace's work: option parsing, the run on the flat host through
// the Go protocol, and the output. Numbers on the command line are decimal
// or hexadecimal with 0x; everything printed is hexadecimal except the
// counts.
#include "debug/simulator/tools/TraceRunner.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#include "common/Opcodes8051.h"
#include "debug/chipdb/Ledgerly.h"
#include "debug/simulator/tests/FlatHost.h"

namespace {

// Runs one Intel HEX program on a simulated 8051 and reports what each instruction did, then the
// final registers, the requested dumps and the totals. Arguments are checked in full before
// anything is simulated, so later steps rely on their ranges and dump space names without testing
// them again. The chip record must be built and handed to the simulator before the reset, and the
// image loaded over filled code memory before the first instruction. One loop then drives either
// the fast run or single steps, and the reason it ended decides the message and the exit status.
const char kUsage[] =
    "usage: glimmer-trace [--chip CODE] [--timers N] [--steps N] [--until ADDR] [--quiet]\n"
    "                     [--step-by-step] [--dump SPACE:START:LENGTH]... FILE.ihx\n"
    "       glimmer-trace --help\n"
    "  --chip CODE     the chip type code, as in the type code column of ledgerly-dump\n"
    "                  (default 4, the 80C51); the chip database's record of it\n"
    "                  selects the simulated peripherals, as in a debug session\n"
    "  --timers N      the chip's timers, 1 to 3 (default: those of its record)\n"
    "  --steps N       stop after N instructions (default 1000000; no limit when\n"
    "                  --until is given alone)\n"
    "  --until ADDR    stop when the PC reaches ADDR; a run that ends by its step\n"
    "                  limit first says so and exits 1\n"
    "  --quiet         no trace line per instruction\n"
    "  --step-by-step  every instruction by the simulator's single step over the\n"
    "                  host's calls (the fast run over the host's arrays is the\n"
    "                  default; both give the same results)\n"
    "  --dump SPACE:START:LENGTH\n"
    "                  print LENGTH bytes from START at the end; SPACE is one of\n"
    "                  data, idata, sfr, xdata, code\n"
    "Numbers are decimal or hexadecimal with 0x. An interrupt entry has a trace\n"
    "line of its own and counts as an instruction. Exit status: 0 done, 1 run\n"
    "error or step limit before --until, 2 usage or file error.\n";

// Applies when --steps is absent and --until is absent too; with --until alone this value stays in
// Options but is not used as a limit.
constexpr unsigned long kDefaultSteps = 1000000;

// ParseDump fills this only with a known space name and a range inside that space, which PrintDump
// relies on.
struct Dump {
  std::string space;
  unsigned long start;
  unsigned long length;
};

struct Options {
  uint16_t chip = 4;  // 80C51
  // Empty means the timer count of the chip record is kept.
  std::optional<unsigned> timers;
  unsigned long steps = kDefaultSteps;
  // Tells an explicit --steps from the default, since only an explicit one limits a run that has
  // --until.
  bool stepsGiven = false;
  std::optional<uint32_t> until;
  bool quiet = false;
  bool stepByStep = false;
  bool help = false;
  std::vector<Dump> dumps;
  std::string file;
};

// Accepts text only if strtoul consumes it to the end, so "12x" fails because end stops at the x.
// errno is cleared first because strtoul sets it on overflow but does not reset it on success. A
// leading minus is refused since strtoul would otherwise wrap -1 to the largest value.
bool ParseNumber(const std::string& text, unsigned long& value) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  value = std::strtoul(text.c_str(), &end, 0);
  return errno == 0 && end != nullptr && *end == '\0' && text[0] != '-';
}

// The width is a minimum padded with zeros: 5 at width 2 gives "05", while 0x123 at width 2 still
// prints all three digits. The buffer holds the 16 digits of a 64-bit value and the terminator.
std::string Hex(unsigned long value, int width) {
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "%0*lX", width, value);
  return buffer;
}

// Where a dump space lies, and its size.
struct DumpSpace {
  LOCATE locate;
  // Addresses run from first up to but not including end; sfr starts at 0x80, so a lower start is
  // refused there.
  unsigned long first, end;
};

std::optional<DumpSpace> DumpSpaceOf(const std::string& name) {
  if (name == "data") return DumpSpace{LOC_DATA, 0, 0x100};
  if (name == "idata") return DumpSpace{LOC_IDATA, 0, 0x100};
  if (name == "sfr") return DumpSpace{LOC_SFR, 0x80, 0x100};
  if (name == "xdata") return DumpSpace{LOC_XDATA, 0, 0x10000};
  if (name == "code") return DumpSpace{LOC_CODE, 0, 0x10000};
  return std::nullopt;
}

// Splits at the first two colons, so "data:0x10:16" gives start 16 and length 16. A third colon
// lands in the length text and fails as a bad number.
bool ParseDump(const std::string& text, Dump& dump, std::string& error) {
  const size_t first = text.find(':');
  const size_t second = first == std::string::npos ? first : text.find(':', first + 1);
  if (second == std::string::npos) {
    error = "--dump expects SPACE:START:LENGTH, got '" + text + "'";
    return false;
  }
  dump.space = text.substr(0, first);
  const auto space = DumpSpaceOf(dump.space);
  if (!space) {
    error = "unknown dump space '" + dump.space + "' (data, idata, sfr, xdata, code)";
    return false;
  }
  if (!ParseNumber(text.substr(first + 1, second - first - 1), dump.start) ||
      !ParseNumber(text.substr(second + 1), dump.length)) {
    error = "bad number in --dump '" + text + "'";
    return false;
  }
  // The length is compared with the room left after start, as start + length could wrap for huge
  // numbers. For sfr from 0xF0 the room is 0x100 - 0xF0 = 16 bytes. The start test comes first and
  // keeps the subtraction from going below zero.
  if (dump.start < space->first || dump.start >= space->end || dump.length > space->end - dump.start) {
    error = "--dump '" + text + "' lies outside the " + dump.space + " space";
    return false;
  }
  return true;
}

// Stops at the first error with its text in error. A repeated option overwrites the earlier value,
// except --dump, which adds one more range in command line order.
bool ParseOptions(const std::vector<std::string>& args, Options& options, std::string& error) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      options.help = true;
      // Returns before the check for a file, so --help works alone; an error in an earlier
      // argument still wins.
      return true;
    }
    // Takes the next argument whatever it looks like and advances i so that the loop does not
    // parse it again. In "--steps --quiet" the second word becomes the value and then fails as a
    // number.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = arg + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string text;
    unsigned long number = 0;
    if (arg == "--quiet") {
      options.quiet = true;
    } else if (arg == "--step-by-step") {
      options.stepByStep = true;
    } else if (arg == "--chip" || arg == "--timers" || arg == "--steps" || arg == "--until") {
      if (!value(text)) return false;
      if (!ParseNumber(text, number)) {
        error = "bad number for " + arg + ": '" + text + "'";
        return false;
      }
      if (arg == "--chip") {
        if (number > 0xFFFF) { error = "chip type code out of range"; return false; }
        options.chip = static_cast<uint16_t>(number);
      } else if (arg == "--timers") {
        if (number < 1 || number > 3) { error = "--timers expects 1, 2 or 3"; return false; }
        options.timers = static_cast<unsigned>(number);
      } else if (arg == "--steps") {
        options.steps = number;
        options.stepsGiven = true;
      } else {
        if (number > 0xFFFF) { error = "--until address beyond 0xFFFF"; return false; }
        options.until = static_cast<uint32_t>(number);
      }
    } else if (arg == "--dump") {
      Dump dump;
      if (!value(text) || !ParseDump(text, dump, error)) return false;
      options.dumps.push_back(dump);
    } else if (!arg.empty() && arg[0] == '-') {
      error = "unknown option " + arg;
      return false;
    } else if (options.file.empty()) {
      options.file = arg;
    } else {
      error = "more than one file given";
      return false;
    }
  }
  if (options.file.empty()) {
    error = "no HEX file given";
    return false;
  }
  return true;
}

// The chip database's record of a chip type code, as the debug session
// hands it to the simulator (feature flags such as a second data pointer
// included); --timers replaces its timer count.
bool ChipRecordOf(const Options& options, ChipInfo& chip) {
  const ledgerly::ChipDatabase database(ledgerly::BuiltInTable());
  unsigned short index = 0;
  // The first lookup turns the type code into the index that the second one needs; an unknown code
  // ends here and becomes exit status 2.
  if (!database.ReturnChipIndex(options.chip, index) || !database.BuildChipInfo(index, chip)) return false;
  // Has to follow BuildChipInfo, which fills the record. The parser has already limited the value
  // to 1 to 3, so the cast loses nothing.
  if (options.timers) chip.timerCount = static_cast<uint8_t>(*options.timers);
  return true;
}

void PrintRegisters(FlatHost& host, std::ostream& out) {
  out << "A=" << Hex(host.Sfr(0xE0), 2) << " B=" << Hex(host.Sfr(0xF0), 2) << " PSW=" << Hex(host.Sfr(0xD0), 2)
      << " SP=" << Hex(host.Sfr(0x81), 2) << " DPTR=" << Hex(host.Sfr(0x83) << 8 | host.Sfr(0x82), 4);
}

// Takes the pc from before the instruction but is called after it ran: the address and bytes name
// the instruction, while the registers show its result. Shorter instructions are padded to three
// byte columns to keep the lines aligned.
void PrintStep(FlatHost& host, uint32_t pc, std::ostream& out, unsigned cycles) {
  const uint8_t opcode = host.Code(static_cast<uint16_t>(pc));
  const unsigned length = i8051::kOpcodes[opcode].length;
  std::string bytes;
  for (unsigned i = 0; i < 3; ++i)
    bytes += i < length ? Hex(host.Code(static_cast<uint16_t>(pc + i)), 2) + " " : std::string("   ");
  out << Hex(pc & 0xFFFFu, 4) << "  " << bytes << " ";
  PrintRegisters(host, out);
  out << " R=";
  // PSW bits 3 and 4 select the register bank, and masked in place they are already its address:
  // PSW 0x10 puts R0 to R7 at data 0x10 to 0x17.
  const uint8_t bank = host.Sfr(0xD0) & 0x18u;
  for (unsigned r = 0; r < 8; ++r) out << (r ? " " : "") << Hex(host.Data(static_cast<uint8_t>(bank + r)), 2);
  out << " cycles=" << cycles << "\n";
}

void PrintDump(FlatHost& host, const Dump& dump, std::ostream& out) {
  // Dereferenced without a test because ParseDump accepted the name.
  const DumpSpace space = *DumpSpaceOf(dump.space);
  // Rows count from the start address and are not aligned to 16: start 0x25 with length 20 prints
  // 16 bytes at 0025 and 4 at 0035. A length of 0 prints nothing.
  for (unsigned long line = 0; line < dump.length; line += 16) {
    out << dump.space << " " << Hex(dump.start + line, 4) << ":";
    for (unsigned long i = line; i < dump.length && i < line + 16; ++i) {
      uint8_t byte = 0;
      host.HereReadBlock(space.locate, static_cast<uint32_t>(dump.start + i), 1, &byte);
      out << " " << Hex(byte, 2);
    }
    out << "\n";
  }
}

}  // namespace

int RunGlimmerTrace(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Options options;
  std::string error;
  if (!ParseOptions(args, options, error)) {
    err << "glimmer-trace: " << error << "\n" << kUsage;
    return 2;
  }
  if (options.help) {
    out << kUsage;
    return 0;
  }
  ChipInfo chip;
  if (!ChipRecordOf(options, chip)) {
    err << "glimmer-trace: no chip of type code " << options.chip << " in the chip database\n";
    return 2;
  }
  // --until alone runs until the address is reached.
  const bool limited = options.stepsGiven || !options.until;
  auto host = std::make_unique<FlatHost>();
  // Code the file does not load reads 0xFF, erased code memory, as in a
  // debug session and in s51.
  for (uint32_t address = 0; address <= 0xFFFFu; ++address) host->Code(static_cast<uint16_t>(address)) = 0xFF;
  // Must come after the fill, which would otherwise erase the loaded program.
  if (!host->LoadIntelHex(options.file, error)) {
    err << "glimmer-trace: " << options.file << ": " << error << "\n";
    return 2;
  }
  // The simulator is given the address of a local record, so the reference is set back to null
  // before this function returns.
  Set_SIM_Ref(&chip);
  host->SimReset();
  host->breakAddress = options.until;

  unsigned long instructions = 0;
  ERRORCODE runError = EC_OK;
  bool rejected = false;
  bool limitReached = false;
  host->BeginGo();
  const uint64_t* stops = nullptr;
  if (!options.stepByStep) {
    // The view and the stops are needed only by RunFast; with --step-by-step stops stays null and
    // is not used.
    host->AttachDirectView(host->DirectView());
    stops = host->BreakStops();
  }
  while (true) {
    if (!host->IsGoSim(runError)) {
      // A stop without a memory error and away from the --until address leaves a refused opcode as
      // the reason.
      rejected = runError == EC_OK && !(options.until && host->pc == *options.until);
      break;
    }
    // Tested after IsGoSim, so reaching the --until address on the very last allowed instruction
    // counts as success and not as the limit.
    if (limited && instructions >= options.steps) {
      limitReached = true;
      break;
    }
    const uint32_t pc = host->pc;
    const uint32_t before = host->cycleCount;
    // A changed count afterwards shows that this step entered an interrupt instead of running the
    // instruction at pc.
    const uint32_t entries = host->entryCount;
    if (!options.stepByStep) {
      // Quiet: as many instructions as the limit leaves; else one, for its line.
      const unsigned long left = limited ? options.steps - instructions : 1ul << 30;
      // The cap of 2^30 keeps the count within 32 bits; a longer run simply goes round the loop
      // again. A quiet run with 1000000 steps allowed and 400000 done asks for at most 600000.
      const uint32_t ran = host->RunFast(options.quiet ? static_cast<uint32_t>(std::min(left, 1ul << 30)) : 1, stops);
      instructions += ran;
      if (ran != 0 && (options.quiet || host->entryCount == entries)) {
        if (!options.quiet) PrintStep(*host, pc, out, host->cycleCount - before);
        continue;
      }
    }
    // An entry the fast run made is a step of its own: its line says so.
    if (options.stepByStep || host->entryCount == entries) {
      host->SimGo();
      ++instructions;
    }
    if (options.quiet) continue;
    if (host->entryCount != entries) {
      out << Hex(pc & 0xFFFFu, 4) << "  interrupt " << Hex(host->lastEntryVector, 4) << " cycles="
          << host->cycleCount - before << "\n";
    } else {
      PrintStep(*host, pc, out, host->cycleCount - before);
    }
  }
  host->DetachDirectView();
  Set_SIM_Ref(nullptr);

  PrintRegisters(*host, out);
  out << " PC=" << Hex(host->pc & 0xFFFFu, 4) << "\n";
  for (const Dump& dump : options.dumps) PrintDump(*host, dump, out);
  out << "instructions " << instructions << "\n";
  out << "cycles " << host->cycleCount << "\n";
  if (runError != EC_OK) {
    err << "glimmer-trace: stopped after PC=" << Hex(host->prevPc & 0xFFFFu, 4) << ": memory access error "
        << runError << "\n";
    return 1;
  }
  if (rejected) {
    err << "glimmer-trace: stopped at PC=" << Hex(host->prevPc & 0xFFFFu, 4) << ": unknown opcode "
        << Hex(host->Code(static_cast<uint16_t>(host->prevPc)), 2) << "\n";
    return 1;
  }
  // Reaching the limit is an error only if an address was asked for; a plain run that uses up its
  // steps exits 0.
  if (limitReached && options.until) {
    err << "glimmer-trace: step limit of " << options.steps << " instructions reached before PC="
        << Hex(*options.until, 4) << "\n";
    return 1;
  }
  return 0;
}
