// tarvel-run's stops against the peers: s51 (stops, registers, memory and
// cycles, one "run" per stop) and glimmer-trace (the state at the halt loop),
// for sdcc-built fixtures with loops, calls and the serial port, in
// simulation and on the virtual emulator in the tool's process.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "common/ResultNames.h"
#include "debug/emulator/tests/DeviceFixture.h"
#include "debug/simulator/tests/S51Output.h"

namespace {

const std::string kFixtures = devicetest::SourceDir() + "/debug/simulator/tests/fixtures";

struct Stop {
  uint32_t pc = 0;
  std::optional<uint64_t> cycles;  // none on the emulator ("-")
  unsigned a = 0, b = 0, psw = 0, sp = 0, dptr = 0, r[8] = {};
  std::vector<unsigned> idata, xdata;
};

// The command's output; its exit status into *status when given.
std::string Output(const std::string& command, int* status = nullptr) {
  std::string text;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return text;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
  const int waited = pclose(pipe);
  if (status != nullptr) *status = WIFEXITED(waited) ? WEXITSTATUS(waited) : -1;
  return text;
}

// The bytes of "SPACE AAAA: HH HH ..." dump lines.
void DumpBytes(const std::string& line, std::vector<unsigned>& into) {
  std::istringstream bytes(line.substr(line.find(':') + 1));
  for (unsigned byte; bytes >> std::hex >> byte;) into.push_back(byte);
}

// tarvel-run's "stop ..." lines and the two dumps after each.
std::vector<Stop> DeviceStops(const std::string& text) {
  std::vector<Stop> stops;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    unsigned pc = 0;
    char cycles[24] = {};
    Stop s;
    if (std::sscanf(line.c_str(),
                    "stop 0x%x cycles %23s A=%x B=%x PSW=%x SP=%x DPTR=%x R0=%x R1=%x R2=%x R3=%x R4=%x R5=%x "
                    "R6=%x R7=%x",
                    &pc, cycles, &s.a, &s.b, &s.psw, &s.sp, &s.dptr, &s.r[0], &s.r[1], &s.r[2], &s.r[3], &s.r[4],
                    &s.r[5], &s.r[6], &s.r[7]) == 15) {
      s.pc = pc;
      if (std::string(cycles) != "-") s.cycles = std::stoull(cycles);
      stops.push_back(s);
    } else if (!stops.empty() && (line.rfind("idata ", 0) == 0 || line.rfind("xdata ", 0) == 0)) {
      DumpBytes(line, line[0] == 'i' ? stops.back().idata : stops.back().xdata);
    }
  }
  return stops;
}

// s51's records: each run's stop, the ticks summed up to it, and the
// dumps (the 8051's 128 bytes of IRAM, then 64 of XRAM) printed after its
// "Host usage" line.
std::vector<Stop> PeerStops(const std::string& text) {
  std::vector<S51Stop> records = ParseS51Stops(text);
  std::vector<uint64_t> ticks = S51RunTicks(text);
  std::vector<Stop> stops;
  for (std::size_t i = 0; i < records.size() && i < ticks.size(); ++i) {
    const S51Stop& r = records[i];
    Stop s;
    s.pc = r.pc;
    s.cycles = ticks[i] / 12;
    s.a = r.a, s.b = r.b, s.psw = r.psw, s.sp = r.sp, s.dptr = r.dptr;
    for (int k = 0; k < 8; ++k) s.r[k] = r.r[k];
    stops.push_back(s);
  }
  std::istringstream in(text);
  std::size_t run = 0;  // runs ended so far
  bool dumping = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("Host usage", 0) == 0) {
      ++run;
      dumping = true;
    } else if (line.rfind("Simulation started", 0) == 0) {
      dumping = false;
    } else if (dumping && run >= 1 && run <= stops.size()) {
      // "0xAA   BB ." lines of IRAM, "0xAAAA   BB ." of XRAM.
      unsigned address = 0, byte = 0;
      int width = 0;
      if (std::sscanf(line.c_str(), "0x%x%n %2x", &address, &width, &byte) == 2 && line.find("  ") != std::string::npos)
        (width == 4 ? stops[run - 1].idata : stops[run - 1].xdata).push_back(byte);
    }
  }
  return stops;
}

std::optional<std::vector<Stop>> RunPeer(const std::string& ihx, const std::vector<unsigned>& breaks, int count) {
  std::vector<std::string> commands;
  char text[32];
  for (unsigned address : breaks) {
    std::snprintf(text, sizeof text, "break 0x%X", address);
    commands.push_back(text);
  }
  for (int i = 0; i < count; ++i) {
    commands.push_back("run");
    commands.push_back("dump iram 0 0xff 1");
    commands.push_back("dump xram 0 0x3f 1");
  }
  std::optional<std::string> peerText = RunS51(S51Commands(ihx, commands));
  if (!peerText) return std::nullopt;
  return PeerStops(*peerText);
}

// One way of running a fixture through tarvel-run.
struct Way {
  const char* name;
  const char* options;
  bool emulator;
};

const Way kSimulation = {"simulation", "", false};
const Way kOnePerCall = {"simulation, one instruction per call", "--one-per-call", false};

const Way kEmulatorSerial = {"the virtual emulator, serial halt", "--mode emu --virtual-emulator --halt-mech 0", true};
const Way kEmulatorTimer0 = {"the virtual emulator, timer 0 halt with its vector free",
                             "--mode emu --virtual-emulator --halt-mech 3 --halt-variant 1", true};
// For programs whose start-up code runs through the vectors.
const Way kEmulatorNoVector = {"the virtual emulator, the halt without a vector",
                               "--mode emu --virtual-emulator --halt-mech 5", true};
// No mechanism set, as a new user starts: the device takes the first one
// the program leaves free.
const Way kEmulatorDefault = {"the virtual emulator, the halt mechanism it picks", "--mode emu --virtual-emulator",
                              true};

// Bytes of internal RAM whose value follows the serial port's timing.
struct Range {
  unsigned first, last;
};

struct Case {
  std::string program;  // the .ihx file, or an object file beside it
  std::vector<unsigned> breaks;
  int stops;
  std::vector<Way> ways;
  // The serial port's timing differs from s51's on purpose (the simulator
  // gives a character ten bit times of the baud divider as the data sheet
  // does): where it shows, the cycles, the registers or the bytes in
  // `timed` are not compared with s51 (glimmer-trace gives them exactly).
  bool cyclesAsS51, registersAsS51;
  std::vector<Range> timed;
};

const std::string kOwnFixtures = devicetest::SourceDir() + "/debug/emulator/tests/fixtures";

// calls: nested and repeated calls, breakpoints on two called functions and
// the halt loop (whose patch on the emulator would cover the function after
// it, so it is left out there; its start-up code runs through the serial
// vector, so the halt there has no vector). uart: timer 1 in mode 2 clocks the serial
// port, TI polled (its poll counts at 0x08-0x13); a breakpoint on each
// byte's count; sdcc placed its start-up code over the vectors, so it runs
// in simulation only. txint: the serial interrupt (in bank 1) sends each
// byte, timer 0's stamps at 0x22-0x31; a breakpoint in its handler. polled:
// TI polled with interrupts off, a breakpoint in the function that counts
// each byte and on the halt loop.
const Case kCases[] = {
    {kFixtures + "/calls.ihx", {0x64, 0xAD, 0x62}, 7, {kSimulation, kOnePerCall}, true, true, {}},
    {kFixtures + "/calls.ihx", {0x64, 0xAD}, 7, {kEmulatorNoVector, kEmulatorDefault}, true, true, {}},
    {kFixtures + "/uart.ihx", {0xAA, 0x62}, 7, {kSimulation, kOnePerCall}, false, false, {{0x00, 0x13}}},
    {kFixtures + "/txint.ihx", {0x87, 0x85}, 9, {kSimulation, kOnePerCall}, false, false, {{0x00, 0x0F}, {0x22, 0x31}}},
    {kFixtures + "/txint.ihx", {0x87}, 8, {kEmulatorSerial, kEmulatorTimer0}, false, false, {{0x00, 0x0F}, {0x22, 0x31}}},
    {kOwnFixtures + "/polled.ihx", {0x94, 0xAF}, 9, {kSimulation, kOnePerCall, kEmulatorSerial, kEmulatorTimer0}, false,
     true, {}},
};

// On the emulator the instruction bound is a time in microseconds: each
// case ends at its last breakpoint long before it, and a loaded machine
// (the virtual emulator under the sanitizers, beside other tests) must not
// halt a run before that breakpoint; so there it is 90 s, under the 100 s
// each run may take.
std::string RunCommand(const Case& c, const Way& way) {
  const std::string bound = way.emulator ? " --max-instructions 90000000 --timeout 100" : " --max-instructions 5000000";
  std::string command = "timeout 120 " + std::string(TARVEL_RUN) + " " + way.options + " --stops " +
                        std::to_string(c.stops) + bound + " --dump idata:0:256 --dump xdata:0:64";
  for (unsigned address : c.breaks) command += " --break " + std::to_string(address);
  return command + " '" + c.program + "'";
}

void ExpectSameRegisters(const Stop& d, const Stop& p) {
  EXPECT_EQ(d.pc, p.pc);
  EXPECT_EQ(d.a, p.a);
  EXPECT_EQ(d.b, p.b);
  EXPECT_EQ(d.psw, p.psw);
  EXPECT_EQ(d.sp, p.sp);
  EXPECT_EQ(d.dptr, p.dptr);
  for (int r = 0; r < 8; ++r) EXPECT_EQ(d.r[r], p.r[r]) << "R" << r;
}

void ExpectSameStop(const Case& c, const Stop& d, const Stop& p, bool emulator) {
  if (c.registersAsS51) {
    ExpectSameRegisters(d, p);
  } else {
    EXPECT_EQ(d.pc, p.pc);
    EXPECT_EQ(d.sp, p.sp);
    EXPECT_EQ(d.dptr, p.dptr);
  }
  if (c.cyclesAsS51 && !emulator) {
    EXPECT_EQ(d.cycles, p.cycles);
  }
  ASSERT_EQ(p.idata.size(), 128u);
  ASSERT_GE(d.idata.size(), 128u);
  // On the emulator the monitor's entry pushes a return address above SP.
  const unsigned compared = emulator ? std::min(p.sp + 1, 128u) : 128u;
  for (unsigned a = 0; a < compared; ++a) {
    bool timed = false;
    for (const Range& r : c.timed) timed = timed || (a >= r.first && a <= r.last);
    if (!timed) {
      EXPECT_EQ(d.idata[a], p.idata[a]) << "idata " << a;
    }
  }
  EXPECT_EQ(d.xdata, p.xdata);
}

// glimmer-trace's trace to the halt: the state before each instruction at a
// breakpoint (the registers of the line before it, the cycles of all lines
// before it), in order, then the state at the halt with its dumps.
std::vector<Stop> TraceStops(const std::string& text, const std::vector<unsigned>& breaks) {
  std::vector<Stop> stops;
  Stop state;
  uint64_t cycles = 0;
  bool first = true;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    unsigned pc = 0, n = 0;
    std::size_t at = line.find("cycles=");
    if (at != std::string::npos && std::sscanf(line.c_str(), "%x", &pc) == 1) {
      const bool interrupt = line.find("interrupt") != std::string::npos;
      if (!interrupt && !first && std::find(breaks.begin(), breaks.end(), pc) != breaks.end()) {
        stops.push_back(state);
        stops.back().pc = pc;
        stops.back().cycles = cycles;
      }
      first = false;
      std::sscanf(line.c_str() + at, "cycles=%u", &n);
      cycles += n;
      std::size_t regs = line.find("A=");
      if (regs != std::string::npos)
        std::sscanf(line.c_str() + regs, "A=%x B=%x PSW=%x SP=%x DPTR=%x R=%x %x %x %x %x %x %x %x", &state.a, &state.b,
                    &state.psw, &state.sp, &state.dptr, &state.r[0], &state.r[1], &state.r[2], &state.r[3],
                    &state.r[4], &state.r[5], &state.r[6], &state.r[7]);
    } else if (line.rfind("A=", 0) == 0 && line.find(" PC=") != std::string::npos) {
      // The end of the run, at the halt: the registers of the last line.
      std::sscanf(line.c_str() + line.find(" PC="), " PC=%x", &pc);
      stops.push_back(state);
      stops.back().pc = pc;
      stops.back().cycles = cycles;
    } else if (line.rfind("idata ", 0) == 0 && !stops.empty()) {
      DumpBytes(line, stops.back().idata);
    } else if (line.rfind("xdata ", 0) == 0 && !stops.empty()) {
      DumpBytes(line, stops.back().xdata);
    } else if (unsigned long long total = 0; std::sscanf(line.c_str(), "cycles %llu", &total) == 1) {
      EXPECT_EQ(total, cycles) << "the trace's cycles add up to its total";
    }
  }
  return stops;
}

// Every way of the case gives s51's stops (its breakpoints, as many stops).
void ExpectStopsAsS51(const Case& c) {
  std::optional<std::vector<Stop>> peer =
      RunPeer(std::filesystem::path(c.program).replace_extension(".ihx").string(), c.breaks, c.stops);
  ASSERT_TRUE(peer.has_value()) << c.program;
  ASSERT_EQ(peer->size(), static_cast<std::size_t>(c.stops)) << c.program;
  for (const Way& way : c.ways) {
    SCOPED_TRACE(c.program + " in " + way.name);
    std::string output = Output(RunCommand(c, way));
    std::vector<Stop> device = DeviceStops(output);
    ASSERT_EQ(device.size(), peer->size()) << output;
    EXPECT_NE(output.find("result 0"), std::string::npos) << output;
    for (std::size_t i = 0; i < device.size(); ++i) {
      SCOPED_TRACE("stop " + std::to_string(i));
      ExpectSameStop(c, device[i], (*peer)[i], way.emulator);
    }
  }
}

}  // namespace

TEST(TarvelRunStops, EqualS51sStopsRegistersAndMemory) {
  if (!S51Available()) GTEST_SKIP() << "s51 is not installed";
  for (const Case& c : kCases) {
    ExpectStopsAsS51(c);
  }
}

// Every stop's registers and cycles as glimmer-trace runs the same program
// on the same chip, and the memory at the halt loop (the last stop).
TEST(TarvelRunStops, EqualGlimmerTraceAtEveryStop) {
  for (const Case& c : kCases) {
    if (c.ways.front().emulator) continue;
    SCOPED_TRACE(c.program);
    const std::string& ihx = c.program;
    const unsigned halt = c.breaks.back();
    std::vector<Stop> trace = TraceStops(Output("timeout 120 " + std::string(GLIMMER_TRACE) + " --chip 5 --until " +
                                                std::to_string(halt) + " --dump idata:0:256 --dump xdata:0:64 '" +
                                                ihx + "'"),
                                         c.breaks);
    // The trace ends at the first arrival at the halt loop.
    ASSERT_FALSE(trace.empty());
    ASSERT_TRUE(trace.size() >= static_cast<std::size_t>(c.stops) || trace.back().pc == halt);
    std::string output = Output(RunCommand(c, kSimulation));
    std::vector<Stop> device = DeviceStops(output);
    ASSERT_EQ(device.size(), static_cast<std::size_t>(c.stops)) << output;
    const std::size_t compared = std::min(device.size(), trace.size());
    for (std::size_t i = 0; i < compared; ++i) {
      SCOPED_TRACE("stop " + std::to_string(i));
      ExpectSameRegisters(device[i], trace[i]);
      EXPECT_EQ(device[i].cycles, trace[i].cycles);
    }
    if (compared == trace.size() && trace.back().pc == halt) {
      EXPECT_EQ(device[compared - 1].idata, trace.back().idata);
      EXPECT_EQ(device[compared - 1].xdata, trace.back().xdata);
    }
  }
}

// calls.ihx with a breakpoint on its halt loop (SJMP $) on the emulator: the
// patch there would cover the start of the function after it, which the
// program calls before it halts. The breakpoint is refused when it is set
// (before, the program ran into the patch and astray); the bounded runs
// then end with their halts, never a hang nor a stop at the patch.
// A run the emulator cannot halt at its time-out (emu_dispatch never sets
// EA, so the serial mechanism the user set is never taken) ends with 34 and
// a line that says why (before, the result alone).
TEST(TarvelRunStops, AHaltTheProgramDoesNotLetInSaysWhy) {
  int status = 0;
  const std::string output =
      Output("timeout 60 " + std::string(TARVEL_RUN) + " --mode emu --virtual-emulator --halt-mech 0 --stops 1 "
                 "--timeout 1 '" + devicetest::SourceDir() + "/debug/emulator/tests/fixtures/emu/emu_dispatch.ihx'",
             &status);
  EXPECT_NE(output.find("the target did not stop at the halt: the halt mechanism's interrupt (serial interrupt) was "
                        "not taken, the program keeping it disabled (EA or its enable bit clear); a breakpoint stops "
                        "such a program\n"),
            std::string::npos)
      << output;
  EXPECT_NE(output.find("result " + results::Text(EC_DEVICE) + "\n"), std::string::npos) << output;
}

// emu_wrap keeps interrupts off and runs over 0xFFFF into its reset, whose
// trampoline in the monitor enables the halt mechanism's interrupt (external
// interrupt 0) before the program's own reset jump: a time-out's halt is
// taken there, inside the monitor. The stop names the program's reset
// address, where the trampoline stands for it (before, stop 0x1414, an
// address in the monitor, with result 0).
TEST(TarvelRunStops, AHaltTakenInTheResetTrampolineStopsAtTheProgramsReset) {
  int status = 0;
  const std::string output = Output("timeout 60 " + std::string(TARVEL_RUN) +
                                        " --mode emu --virtual-emulator --halt-mech 1 --stops 1 --timeout 1 '" +
                                        kOwnFixtures + "/emu/emu_wrap.omf'",
                                    &status);
  EXPECT_EQ(status, 0) << output;
  EXPECT_NE(output.find("timeout 1 seconds\nstop 0x0000 "), std::string::npos) << output;
  EXPECT_NE(output.find("result " + results::Text(0) + "\n"), std::string::npos) << output;
}

// emu_zero's main calls address 0 (LCALL 0, 12 00 00, written into code by
// the load's memory writes): the emulator takes it for a breakpoint's call
// and halts the target at it, with no halt asked for and no breakpoint
// there. The run ends with the device error and says why, in simulation it
// runs on (before, result 17, a communication failure, as if the line had
// turned a status order into a halt).
TEST(TarvelRunStops, TheProgramsOwnCallOfZeroStopsTheEmulatorAndSaysWhy) {
  const std::string program = " --stops 1 --timeout 1 '" + kOwnFixtures + "/emu/emu_zero.omf'";
  for (const char* mech : {"1", "5"}) {
    SCOPED_TRACE(mech);
    const std::string output =
        Output("timeout 60 " + std::string(TARVEL_RUN) + " --mode emu --virtual-emulator --halt-mech " + mech + program);
    EXPECT_NE(output.find("the target stopped at the program's own LCALL 0 at 0x0062: the emulator takes every "
                          "LCALL 0 written into code for a breakpoint's\n"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("result " + results::Text(EC_DEVICE) + "\n"), std::string::npos) << output;
  }
  const std::string simulated = Output("timeout 60 " + std::string(TARVEL_RUN) + program);
  EXPECT_NE(simulated.find("timeout 1 seconds\nstop 0x"), std::string::npos) << simulated;
  EXPECT_NE(simulated.find("result " + results::Text(0) + "\n"), std::string::npos) << simulated;
}

// A run's status polls whose answers the line loses cost the link its
// time-out each (about 0.6 s): that time is the line's, not the program's.
// The run's deadline leaves it out, and a line that spoils answers for
// longer than the line-wait limit in one run ends it with 17 (before, the
// time-out counted the lost answers, and the run ended at it as a
// "timeout" stop with result 0). emu_crc loops for ever: only the time-out
// or the line ends its run.
TEST(TarvelRunStops, TheLinesLostAnswersAreNoTimeoutOfTheRun) {
  char folder[] = "/tmp/tarvel-run-line-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string log = std::string(folder) + "/virtual.log";
  int status = 0;
  const std::string output =
      Output("timeout 120 " + std::string(TARVEL_RUN) +
                 " --mode emu --virtual-emulator --virtual-option fault=lose-status:1000 --virtual-option log=" + log +
                 " --halt-mech 5 --stops 1 --timeout 2 --line-wait-limit 1 '" + devicetest::SourceDir() +
                 "/debug/emulator/tests/fixtures/emu/emu_crc.ihx'",
             &status);
  std::string logged;
  if (FILE* f = std::fopen(log.c_str(), "r")) {
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) logged.append(buffer, n);
    std::fclose(f);
  }
  std::filesystem::remove_all(folder);
  EXPECT_NE(logged.find("status lost"), std::string::npos) << "the fault did not act";
  EXPECT_EQ(output.find("timeout 2 seconds"), std::string::npos) << output;
  EXPECT_NE(output.find("result " + results::Text(EC_COMMFAIL) + "\n"), std::string::npos) << output;
}

TEST(TarvelRunStops, ABreakpointWhosePatchCoversTheNextFunctionIsRefused) {
  int status = 0;
  std::string output = Output("timeout 60 " + std::string(TARVEL_RUN) +
                                  " --mode emu --virtual-emulator --halt-mech 5 --stops 2 --break 0x62"
                                  " --max-instructions 200000 '" +
                                  kFixtures + "/calls.ihx'",
                              &status);
  EXPECT_NE(status, 124) << "tarvel-run did not end by itself\n" << output;
  EXPECT_NE(output.find("break 0x0062 refused: its patch covers 0x0064, which the program jumps to\n"), std::string::npos)
      << output;
  EXPECT_NE(output.find("result " + results::Text(0) + "\n"), std::string::npos) << output;
}

// Breakpoints whose patch would change what the program does are refused
// on the emulator when they are set, each with its reason (before, they
// were accepted with result 0 and the runs went astray): one on an operand
// byte (pulse.ihx, inside SETB EA at 0xC4: the program never reaches 0xC5),
// one whose three-byte patch covers the loop start the program jumps back
// to (0xC6). The loop start itself takes its breakpoint and stops there.
TEST(TarvelRunStops, BreakpointsWhosePatchWouldChangeTheProgramAreRefusedWithTheReason) {
  const std::string program = devicetest::SourceDir() + "/samples/pulse/pulse.ihx";
  struct Case {
    unsigned address;
    const char* refusal;  // null: placed
  } cases[] = {
      {0xC5, "break 0x00C5 refused: inside the instruction at 0x00C4\n"},
      {0xC4, "break 0x00C4 refused: its patch covers 0x00C6, which the program jumps to\n"},
      {0xC6, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    int status = 0;
    std::string output = Output("timeout 60 " + std::string(TARVEL_RUN) +
                                    " --mode emu --virtual-emulator --halt-mech 5 --stops 1 --timeout 5 --break " +
                                    std::to_string(c.address) + " '" + program + "'",
                                &status);
    if (c.refusal != nullptr) {
      EXPECT_NE(output.find(c.refusal), std::string::npos) << output;
    } else {
      EXPECT_EQ(output.find("refused"), std::string::npos) << output;
      EXPECT_NE(output.find("stop 0x00C6 "), std::string::npos) << output;
    }
  }
}

namespace {

// tarvel-run's stop lines without their cycles, its data dumps and its result.
std::string StopLines(const std::string& output) {
  std::string kept;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("stop ", 0) == 0 || line.rfind("data ", 0) == 0 || line.rfind("result ", 0) == 0)
      kept += line.substr(0, line.find(" cycles ")) + (line.rfind("stop ", 0) == 0 ? line.substr(line.find(" A=")) : "") + "\n";
  return kept;
}

}  // namespace

// A breakpoint the emulator placed: the run in simulation with the same
// options stops there first, and both runs make the same stops.
static void ExpectPlacedAndStoppingAsInSimulation(const std::string& options, unsigned address,
                                                  const std::string& emulated) {
  EXPECT_EQ(emulated.find("refused"), std::string::npos) << emulated;
  int status = 0;
  const std::string simulated = Output("timeout 60 " + std::string(TARVEL_RUN) + options, &status);
  char first[16];
  std::snprintf(first, sizeof first, "stop 0x%04X ", address);
  EXPECT_NE(simulated.find(first), std::string::npos) << simulated;
  EXPECT_EQ(StopLines(emulated), StopLines(simulated)) << emulated;
}

// A breakpoint on the emulator: refused when set with the text given, or
// placed and stopping as in simulation.
struct BreakCase {
  std::string program;
  unsigned address;
  std::string refusal;  // empty: placed, and the stops equal simulation's
};

// Runs tarvel-run with options and each case's breakpoint on the virtual
// emulator (with emulatorOptions too), and in simulation for a placed one.
static void ExpectRefusedOrAsInSimulation(const std::vector<BreakCase>& cases, const std::string& emulatorOptions,
                                          const std::string& options) {
  for (const BreakCase& c : cases) {
    SCOPED_TRACE(c.program + " " + std::to_string(c.address));
    const std::string run = options + " --break " + std::to_string(c.address) + " '" + c.program + "'";
    int status = 0;
    const std::string emulated = Output(
        "timeout 60 " + std::string(TARVEL_RUN) + " --mode emu --virtual-emulator" + emulatorOptions + run, &status);
    if (c.refusal.empty()) {
      ExpectPlacedAndStoppingAsInSimulation(run, c.address, emulated);
      continue;
    }
    EXPECT_NE(emulated.find(c.refusal), std::string::npos) << emulated;
    EXPECT_NE(emulated.find("result " + results::Text(0) + "\n"), std::string::npos) << emulated;
  }
}

// The emulator hardware is not here: the virtual emulator answers the link.
// emu_dispatch's switch is a jump table (MOV DPTR,#0x00CF; JMP @A+DPTR at
// 0x00CE over LJMPs), which the program's flow reaches only through A: the
// cases and the table are code the program runs, so a patch on an operand
// byte there, or over the table, is refused when set; one on an
// instruction of a case runs as in simulation. Before, the walk ended at
// the JMP @A+DPTR: 0x0197 (inside POP ar7 of case 4) was placed and the run
// went astray and ended at the reset with 34.
TEST(TarvelRunStops, BreakpointsInASwitchsJumpTableAndItsCasesAreRefusedOrRunAsInSimulation) {
  const std::string program = kOwnFixtures + "/emu/emu_dispatch.ihx";
  struct Case {
    unsigned address;
    const char* refusal;  // null: placed, and the stops equal simulation's
  } cases[] = {
      {0xCE, "break 0x00CE refused: its patch covers 0x00CF, which the program jumps to\n"},
      {0xD0, "break 0x00D0 refused: inside the instruction at 0x00CF\n"},
      {0x197, "break 0x0197 refused: inside the instruction at 0x0196\n"},
      {0xCF, nullptr},
      {0xE1, nullptr},
      {0x198, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    const std::string options = " --stops 5 --timeout 5 --dump data:0x08:8 --break 0x1A7 --break " +
                                std::to_string(c.address) + " '" + program + "'";
    int status = 0;
    const std::string emulated =
        Output("timeout 60 " + std::string(TARVEL_RUN) + " --mode emu --virtual-emulator" + options, &status);
    if (c.refusal != nullptr) {
      EXPECT_NE(emulated.find(c.refusal), std::string::npos) << emulated;
      continue;
    }
    ExpectPlacedAndStoppingAsInSimulation(options, c.address, emulated);
  }
}

// emu_dispatch's handlers (add_one at 0x0087, shift, mix) are reached only
// through a code table of pointers, which the walk of the code from reset
// and the vectors does not follow. From the Intel HEX file alone (no
// function records) a breakpoint where that walk meets no instruction
// start is refused with the reason (before, 0x0088, inside add_one's first
// instruction, was placed and the run ended with the target restarted and
// 34); the object file's function records let add_one's start be placed
// and its operand byte be refused as such. A breakpoint in code the walk
// knows is placed from either file. Placed ones stop as in simulation.
TEST(TarvelRunStops, BreakpointsInFunctionsReachedOnlyThroughPointersNeedTheFunctionRecords) {
  const std::string hex = kOwnFixtures + "/emu/emu_dispatch.ihx", object = kOwnFixtures + "/emu/emu_dispatch.omf";
  const std::string unknown =
      " refused: no instruction the program runs from reset or its vectors starts there (loading the object file "
      "with its symbols lets the functions it calls through pointers be checked)\n";
  ExpectRefusedOrAsInSimulation(
      {
          {hex, 0x88, "break 0x0088" + unknown},
          {hex, 0x87, "break 0x0087" + unknown},
          {hex, 0xE1, ""},
          {object, 0x88, "break 0x0088 refused: inside the instruction at 0x0087\n"},
          {object, 0x87, ""},
          {object, 0xE1, ""},
      },
      "", " --stops 3 --timeout 5 --dump data:0x08:8 --break 0x1A7");
}

// emu_tail's store ends in MOVX @DPTR,A (0x69) and its RET (0x6A); twice
// follows at 0x6B, called only through a code pointer. A patch at either
// covers twice's first byte: on the emulator twice then ran a NOP and
// INC R0 in place of MOV A,acc, and acc stayed 01 where simulation doubles
// it at each stop, with result 0. From the Intel HEX file the walk cannot
// know twice, and the program calls through pointers: the bytes after the
// covered RET are refused with the reason; the object file's function
// records name twice as a destination. A breakpoint whose patch ends at the
// RET (0x67) is placed from either file and stops as in simulation.
TEST(TarvelRunStops, ABreakpointWhosePatchReachesPastAReturnIntoAFunctionCalledThroughAPointerIsRefused) {
  const std::string hex = kOwnFixtures + "/emu/emu_tail.ihx", object = kOwnFixtures + "/emu/emu_tail.omf";
  const std::string pointer =
      " refused: its patch covers 0x006B after the return at 0x006A, which may be a function the program calls "
      "through a pointer (loading the object file with its symbols lets that be checked)\n";
  ExpectRefusedOrAsInSimulation(
      {
          {hex, 0x69, "break 0x0069" + pointer},
          {hex, 0x6A, "break 0x006A" + pointer},
          {object, 0x69, "break 0x0069 refused: its patch covers 0x006B, which the program jumps to\n"},
          {hex, 0x67, ""},
          {object, 0x67, ""},
      },
      " --halt-mech 5", " --stops 4 --timeout 5 --dump data:0x08:1");
}

// sdcc programs of the shapes firmware has (fixtures/emu, made by its
// make_fixtures.sh), each in simulation and on the virtual emulator with the
// halt mechanism it picks when none is set and others, against s51 stop by stop. A program
// whose code occupies a mechanism's vector (sdcc's start-up code runs
// through every vector above the highest the program uses) is refused
// there with warning 16 and result 16 and never started.
TEST(TarvelRunStops, SdccProgramsOfEveryShapeEqualS51OrAreRefused) {
  if (!S51Available()) GTEST_SKIP() << "s51 is not installed";
  const std::string dir = kOwnFixtures + "/emu/";
  const Way kEmulatorTimer0Chained = {"the virtual emulator, timer 0 halt chained to the program's handler",
                                      "--mode emu --virtual-emulator --halt-mech 3 --halt-variant 0", true};
  const Way kEmulatorExt0Chained = {"the virtual emulator, external interrupt 0 halt chained",
                                    "--mode emu --virtual-emulator --halt-mech 1 --halt-variant 0", true};
  const Way kEmulatorExt1Chained = {"the virtual emulator, external interrupt 1 halt chained",
                                    "--mode emu --virtual-emulator --halt-mech 2 --halt-variant 0", true};
  const Way kEmulatorTimer0Own = {"the virtual emulator, timer 0 halt on the program's handler's vector",
                                  "--mode emu --virtual-emulator --halt-mech 3 --halt-variant 1", true};
  struct Shape {
    Case run;
    std::vector<Way> refused;  // emulator ways that must refuse the run
  };
  const Shape shapes[] = {
      // Timer 0 in mode 1 reloaded by its handler: a breakpoint in the
      // handler. The start-up code runs through the serial vector with a
      // relative jump and through external interrupt 1's cutting MOV SP,#n.
      // The reload MOV TL0,#n counts from the instruction after it, as on
      // the chip; s51 counts its second cycle, so its handler comes a cycle
      // sooner each period: past the first stop the cycles, the interrupted
      // registers and the stack they are pushed on (0x0B-0x0F) differ, the
      // program's counts at 0x08-0x0A do not.
      {{dir + "emu_timer0.ihx", {0x6D}, 3,
        {kSimulation, kEmulatorDefault, kEmulatorNoVector, kEmulatorTimer0Chained, kEmulatorExt0Chained}, false, false, {{0x0B, 0x0F}}},
       {kEmulatorSerial, kEmulatorExt1Chained, kEmulatorTimer0Own}},
      // External interrupt 0 in bank 1, requested by software, and a call.
      // The simulator takes the request one instruction after the SETB IE0
      // that makes it, as the data sheet's response time gives (the flag is
      // polled in the machine cycle after it was set); s51 enters right
      // after the SETB. So the cycles, and the return address and saved
      // byte the entry leaves on the stack (0x12 to 0x14), are not compared.
      {{dir + "emu_bank1.ihx", {0x65, 0x7B}, 6, {kSimulation, kEmulatorDefault, kEmulatorNoVector, kEmulatorExt0Chained, kEmulatorExt1Chained},
        false, true, {{0x12, 0x14}}},
       {kEmulatorSerial, kEmulatorTimer0Chained}},
      // The serial port at 9600 baud, polled: the first byte's stop (on the
      // virtual emulator the next byte's TI never comes), and in simulation
      // five (the cycles follow the serial timing, see above).
      {{dir + "emu_uart.ihx", {0x62}, 1, {kSimulation, kEmulatorDefault, kEmulatorNoVector, kEmulatorExt1Chained}, true, true, {}},
       {kEmulatorSerial}},
      {{dir + "emu_uart.ihx", {0x62}, 5, {kSimulation}, false, true, {}}, {}},
      // The large model: tables in external RAM.
      // (At fill's loop start 0x64: a breakpoint on fill's first instruction
      // is refused on the emulator, its patch covering that loop start.)
      {{dir + "emu_xlarge.ihx", {0x64}, 2, {kSimulation, kEmulatorDefault, kEmulatorNoVector, kEmulatorExt1Chained}, true, true, {}},
       {kEmulatorSerial, kEmulatorTimer0Own}},
      // Struct arrays through generic pointers to data, xdata and code.
      {{dir + "emu_structs.ihx", {0x62}, 3, {kSimulation, kEmulatorDefault, kEmulatorNoVector, kEmulatorExt1Chained}, true, true, {}},
       {kEmulatorSerial}},
      // Reentrant recursion on the stack: a stop at each activation.
      {{dir + "emu_recur.ihx", {0x62}, 6, {kSimulation, kEmulatorDefault, kEmulatorNoVector, kEmulatorExt1Chained}, true, true, {}},
       {kEmulatorSerial}},
      // A code table of function pointers: here the start-up code runs
      // through the serial vector whole (warning 14), and external interrupt
      // 1's cuts an instruction. The breakpoints are on the functions the
      // table names: tarvel-run loads the object file, whose function
      // records let the emulator place them (s51 the HEX file).
      {{dir + "emu_fptr.omf", {0x64, 0x6C, 0x73}, 6, {kSimulation, kEmulatorDefault, kEmulatorNoVector, kEmulatorSerial}, true, true, {}},
       {kEmulatorExt1Chained}},
      // Bits and sbits.
      {{dir + "emu_bits.ihx", {0x62}, 5, {kSimulation, kEmulatorDefault, kEmulatorNoVector, kEmulatorExt1Chained}, true, true, {}},
       {kEmulatorSerial}},
      // A CRC over 4 KB of code memory, vectors included: its MOVC reads
      // see the program's bytes on the emulator too, not the reset jump, the
      // halt mechanism's vector jump or the breakpoints placed over them.
      // The stops in crc_step hold each byte read and the CRC so far; the
      // stop on the halt loop (its patch in the range read throughout) the
      // CRC of all 4 KB.
      {{dir + "emu_crc.ihx", {0x62}, 3, {kSimulation, kEmulatorDefault, kEmulatorNoVector, kEmulatorExt0Chained}, true, true, {}},
       {kEmulatorSerial}},
      {{dir + "emu_crc.ihx", {0xC7}, 1, {kSimulation, kEmulatorDefault, kEmulatorNoVector, kEmulatorExt0Chained}, true, true, {}}, {}},
  };
  for (const Shape& shape : shapes) {
    const Case& c = shape.run;
    ExpectStopsAsS51(c);
    for (const Way& way : shape.refused) {
      SCOPED_TRACE(c.program + " refused in " + way.name);
      int status = 0;
      std::string output = Output(RunCommand(c, way), &status);
      EXPECT_NE(output.find("warning " + results::Text(16) + "\n"), std::string::npos) << output;
      EXPECT_NE(output.find("result " + results::Text(16) + "\n"), std::string::npos) << output;
      // The refusal names a mechanism the program leaves free.
      EXPECT_NE(output.find(") is free: --halt-mech "), std::string::npos) << output;
      EXPECT_TRUE(DeviceStops(output).empty()) << output;
      EXPECT_EQ(status, 1) << output;
    }
  }
}

// --stops without breakpoints: each run ends at the tool's own deadline
// (--timeout), halted, its stop printed after "timeout"; no further run
// starts, in simulation and on the virtual emulator.
TEST(TarvelRunStops, RunsWithoutBreakpointsEndAtTheirTimeout) {
  for (const char* mode : {"", "--mode emu --virtual-emulator --halt-mech 5"}) {
    SCOPED_TRACE(mode[0] == 0 ? "simulation" : mode);
    int status = 0;
    std::string output = Output("timeout 60 " + std::string(TARVEL_RUN) + " " + mode + " --stops 3 --timeout 1 '" +
                                    kOwnFixtures + "/emu/emu_timer0.ihx'",
                                &status);
    EXPECT_EQ(status, 0) << output;  // not 124: it ended by itself
    EXPECT_NE(output.find("timeout 1 seconds\nstop 0x"), std::string::npos) << output;
    EXPECT_EQ(DeviceStops(output).size(), 1u) << output;
    EXPECT_NE(output.find("result " + results::Text(0) + "\n"), std::string::npos) << output;
  }
}

// A read at a stop that the emulator never answers (its line fails there):
// what was not read prints as not read with the link's result, never as
// values, nothing is read after it, and the run ends with that result.
// emu_crc at 0x0062 runs in bank 0: R0-R7 are data 00-07.
TEST(TarvelRunStops, AReadThatFailsAtAStopPrintsNoValues) {
  const std::string notRead = "not read: " + results::Text(EC_COMMFAIL);
  struct Case {
    const char* name;
    const char* fault;  // mute-read:ADDRESS:SPACE-ID (4: data)
    std::vector<std::string> lines;   // printed, in this order
    std::vector<std::string> absent;  // never printed
    std::size_t stopsWithValues;
  } cases[] = {
      {"the registers' bank", "mute-read:0:4",
       {"stop 0x0062 cycles - registers " + notRead + "\n", "result " + results::Text(EC_COMMFAIL) + "\n"},
       {" R0=", "data 0000:", "data 0010:"},
       0},
      {"the second line of a dump", "mute-read:16:4",
       {" R6=FF R7=FF\n", "data 0000: 00 00 00 00 00 00 FF FF", "data 0010: " + notRead + "\n",
        "result " + results::Text(EC_COMMFAIL) + "\n"},
       {"data 0010: 00", "data 0020:", "stop 0x0062 cycles - registers not"},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int status = 0;
    const std::string output =
        Output("timeout 120 " + std::string(TARVEL_RUN) + " --mode emu --virtual-emulator --virtual-option fault=" +
                   c.fault + " --halt-mech 5 --break 0x62 --stops 2 --dump data:0:48 '" + kOwnFixtures +
                   "/emu/emu_crc.ihx'",
               &status);
    EXPECT_EQ(status, 1) << output;
    std::size_t at = 0;
    for (const std::string& line : c.lines) {
      std::size_t found = output.find(line, at);
      EXPECT_NE(found, std::string::npos) << "missing in order: " << line << "\n" << output;
      if (found != std::string::npos) at = found + line.size();
    }
    for (const std::string& text : c.absent) EXPECT_EQ(output.find(text), std::string::npos) << text << "\n" << output;
    EXPECT_EQ(DeviceStops(output).size(), c.stopsWithValues) << output;
  }
}

namespace {

TEST(TarvelRunTool, HelpPrintsTheUsageAndResultsCarryTheirNames) {
  int status = -1;
  std::string help = Output(std::string(TARVEL_RUN) + " --help 2>/dev/null", &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(help.rfind("usage: tarvel-run ", 0), 0u) << help;
  std::string missing = Output(std::string(TARVEL_RUN) + " /no/such/file.ihx", &status);
  EXPECT_EQ(status, 1);
  EXPECT_NE(missing.find("\nresult 6 (file cannot be opened)\n"), std::string::npos) << missing;
}

}  // namespace

namespace {

// The three tools that read a HEX file (the simulator's trace, the loader's
// dump, the device's run) refuse the same bad files, each naming the bad
// line, and load the same good ones.
TEST(HexFilesAcrossTheTools, AgreeOnWhichFilesAreBad) {
  struct Case {
    const char* name;
    const char* text;
    const char* bad;  // the bad line's text, "" for a good file
  } cases[] = {
      {"good", ":03000000020003F8\n:0200030080FE7D\n:00000001FF\n", ""},
      {"blank lines, CR LF and the end-of-file character", "\r\n:03000000020003F8\r\n\r\n  :0200030080FE7D\r\n:00000001FF\r\n\x1A", ""},
      {"a text line in the middle", ":03000000020003F8\nhello\n:0200030080FE7D\n:00000001FF\n",
       "line 2: not an Intel HEX record"},
      {"a start address record", ":03000000020003F8\n:0200030080FE7D\n:0400000500000000F7\n:00000001FF\n",
       "line 3: unknown record type"},
      {"a wrong checksum", ":03000000020003F8\n:0200030080FE7E\n:00000001FF\n", "line 2: checksum error"},
  };
  char folder[] = "/tmp/hex-tools-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = std::string(folder) + "/p.ihx";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.text;
    const bool bad = *c.bad != 0;
    int trace = -1, dump = -1, run = -1;
    std::string traced = Output(std::string(GLIMMER_TRACE) + " --quiet --steps 10 '" + path + "' 2>&1", &trace);
    std::string dumped = Output(std::string(LOADDUMP) + " '" + path + "' 2>&1", &dump);
    std::string ran = Output(std::string(TARVEL_RUN) + " '" + path + "' 2>&1", &run);
    EXPECT_EQ(trace != 0, bad) << traced;
    EXPECT_EQ(dump != 0, bad) << dumped;
    EXPECT_EQ(run != 0, bad) << ran;
    if (bad) {
      EXPECT_NE(traced.find(c.bad), std::string::npos) << traced;
      EXPECT_NE(dumped.find(c.bad), std::string::npos) << dumped;
      EXPECT_NE(ran.find(c.bad), std::string::npos) << ran;
      EXPECT_NE(ran.find("result 4 (format error)"), std::string::npos) << ran;
    }
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

}  // namespace
