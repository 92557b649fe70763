// The sdcc-built fixture programs on the flat host against s51: the final
// registers, internal RAM, the standard SFRs, the first KB of external RAM
// and the machine cycles (s51 ticks / 12) at the halt address, and the
// state after each of the first steps. The golden s51 outputs are committed
// (see fixtures/README.md); the live comparison runs when s51 is installed.
//
// Where this simulator and s51 differ on purpose, the fixtures stay clear of
// it and the behaviour is checked against this simulator's own rules in
// instructions_test.cpp and step_test.cpp:
// - PUSH SP pushes the value SP had before;
// - a write to a timer register lands at the end of the instruction, so a
//   two-cycle load (MOV TL0,#n) is not counted on the loaded value; s51
//   counts its second cycle;
// - MOVC and relative jumps do not wrap at 64 KB in the core (the flat host
//   wraps code addresses);
// - writes to SBUF and 0xA6 start the transmitter and the watchdog sequence;
// - interrupt latency follows the data sheet's response time, with two
//   cycles for the hardware call (s51 enters a cycle or an instruction
//   earlier: interrupts_test.cpp); idle and power-down follow the step's
//   own rules.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "debug/simulator/tests/FlatHost.h"
#include "debug/simulator/tests/S51Output.h"

namespace {

struct Program {
  std::string name;
  uint32_t halt;
};

std::vector<Program> Programs() {
  std::vector<Program> programs;
  std::ifstream in(FixtureDir() + "/programs.txt");
  std::string name, halt;
  while (in >> name >> halt) programs.push_back({name, static_cast<uint32_t>(std::stoul(halt, nullptr, 16))});
  return programs;
}

class ChipScope {
 public:
  explicit ChipScope(uint16_t code = 4, uint8_t timers = 2) : chip_(MakeChip(code, timers)) { Set_SIM_Ref(&chip_); }
  ~ChipScope() { ResetGlimmerModuleState(); }

 private:
  ChipInfo chip_;
};

std::unique_ptr<FlatHost> Loaded(const std::string& name) {
  auto host = std::make_unique<FlatHost>();
  std::string error;
  EXPECT_TRUE(host->LoadIntelHex(FixtureDir() + "/" + name + ".ihx", error)) << error;
  host->SimReset();
  return host;
}

const uint8_t kStandardSfrs[] = {0x80, 0x81, 0x82, 0x83, 0x87, 0x88, 0x89, 0x8A, 0x8B, 0x8C,
                                 0x8D, 0x90, 0x98, 0xA0, 0xA8, 0xB0, 0xB8, 0xD0, 0xE0, 0xF0};

// The registers, internal RAM, standard SFRs and first KB of external RAM of
// a run to the halt address against s51's.
void ExpectSameState(FlatHost& host, const S51Final& s51) {
  for (uint32_t a = 0; a < 0x80; ++a) EXPECT_EQ(host.Data(static_cast<uint8_t>(a)), s51.iram.at(a)) << "iram " << a;
  for (uint8_t sfr : kStandardSfrs) EXPECT_EQ(host.Sfr(sfr), s51.sfr.at(sfr)) << "sfr 0x" << std::hex << +sfr;
  for (uint32_t a = 0; a < 0x400; ++a)
    EXPECT_EQ(host.XData(static_cast<uint16_t>(a)), s51.xram.at(a)) << "xram 0x" << std::hex << a;
}

void ExpectSameFinalState(const Program& program, const S51Final& s51) {
  ChipScope chip;
  auto host = Loaded(program.name);
  host->breakAddress = program.halt;
  host->BeginGo();
  ERRORCODE error = EC_OK;
  unsigned long steps = 0;
  while (host->IsGoSim(error) && steps < 5000000) {
    host->SimGo();
    ++steps;
  }
  ASSERT_EQ(error, EC_OK);
  ASSERT_EQ(host->pc, program.halt) << "did not reach the halt address";
  EXPECT_EQ(s51.stop.pc, program.halt);
  EXPECT_EQ(host->cycleCount, s51.ticks / 12) << "machine cycles";
  ExpectSameState(*host, s51);
}

// sdcc's start-up copies initialised xdata with P2 as the page and MOVX
// @R0; xinit.c places it from 0x1F8 across the page boundary at 0x200, and
// main reads it back (addresses from the linker map).
TEST(S51Compare, InitialisedXdataAbovePageZeroReachesMain) {
  ChipScope chip;
  auto host = Loaded("xinit");
  host->breakAddress = 0x62;
  host->BeginGo();
  ERRORCODE error = EC_OK;
  for (int steps = 0; host->IsGoSim(error) && steps < 100000; ++steps) host->SimGo();
  ASSERT_EQ(host->pc, 0x62u);
  EXPECT_EQ(host->XData(0x1F8) | host->XData(0x1F9) << 8, 0xBEEF) << "w";
  EXPECT_EQ(host->Data(0x08) | host->Data(0x09) << 8, 0xBEEF) << "seen = w in main";
  const std::string text = "page-cross";
  for (size_t i = 0; i < text.size(); ++i) EXPECT_EQ(host->XData(static_cast<uint16_t>(0x1FA + i)), text[i]);
  EXPECT_EQ(host->XData(0x0000), 0) << "page 0 untouched";
}

// Runs s51 live (as the chip `type`) to the halt address and reads the final state.
std::optional<S51Final> LiveFinalState(const std::string& name, uint32_t halt, const char* type = "8051") {
  std::ostringstream breakCommand;
  breakCommand << "break 0x" << std::hex << halt;
  const auto output = RunS51(S51Commands(FixtureDir() + "/" + name + ".ihx",
                                         {breakCommand.str(), "run", "dump iram 0 0x7f 16", "dump sfr 0x80 0xff 16",
                                          "dump xram 0 0x3ff 16"}),
                             type);
  if (!output) return std::nullopt;
  return ParseS51Final(*output);
}

TEST(S51Compare, FixtureListNamesEveryProgram) {
  const std::vector<Program> programs = Programs();
  ASSERT_EQ(programs.size(), 10u);
  for (const Program& p : programs) EXPECT_NE(p.halt, 0u) << p.name;
}

TEST(S51Compare, FinalStateMatchesGoldenS51Output) {
  for (const Program& program : Programs()) {
    SCOPED_TRACE(program.name);
    const auto s51 = ParseS51Final(ReadTextFile(FixtureDir() + "/golden/" + program.name + ".final.txt"));
    ASSERT_TRUE(s51.has_value()) << "golden output unreadable";
    ExpectSameFinalState(program, *s51);
  }
}

TEST(S51Compare, EveryStepMatchesGoldenS51Trace) {
  for (const Program& program : Programs()) {
    SCOPED_TRACE(program.name);
    const std::vector<S51Stop> stops = ParseS51Stops(ReadTextFile(FixtureDir() + "/golden/" + program.name + ".steps.txt"));
    ASSERT_GE(stops.size(), 100u);
    ChipScope chip;
    auto host = Loaded(program.name);
    for (size_t i = 0; i < stops.size(); ++i) {
      const uint32_t before = host->cycleCount;
      host->SimStep();
      const S51Stop& s = stops[i];
      SCOPED_TRACE("step " + std::to_string(i + 1));
      ASSERT_EQ(host->pc, s.pc);
      ASSERT_EQ(host->cycleCount - before, s.ticks / 12);
      ASSERT_EQ(host->Sfr(0xE0), s.a);
      ASSERT_EQ(host->Sfr(0xF0), s.b);
      ASSERT_EQ(host->Sfr(0xD0), s.psw);
      ASSERT_EQ(host->Sfr(0x81), s.sp);
      ASSERT_EQ(host->Sfr(0x83) << 8 | host->Sfr(0x82), s.dptr);
      for (unsigned r = 0; r < 8; ++r) ASSERT_EQ(host->Data(static_cast<uint8_t>((s.psw & 0x18) + r)), s.r[r]) << "R" << r;
    }
  }
}

TEST(S51Compare, FinalStateMatchesLiveS51) {
  if (!S51Available()) GTEST_SKIP() << "s51 is not installed";
  for (const Program& program : Programs()) {
    SCOPED_TRACE(program.name);
    const auto s51 = LiveFinalState(program.name, program.halt);
    ASSERT_TRUE(s51.has_value());
    ExpectSameFinalState(program, *s51);
  }
}

// The interrupt-driven fixtures: a timer 0 tick counter and a polled mode 1
// UART send loop with timer 1 as the baud clock. They agree with s51 on the
// number of timer interrupts (within one) and of bytes sent; the cycle
// counts and the polls of TI differ on purpose (interrupt latency: the
// entry follows the data sheet's response time and its call takes two
// cycles, s51's one; a mode 1 character here takes ten
// bit times of the baud divider, 32 timer 1 carries each with SMOD 0, as
// the data sheet gives, and the first one's start bit waits for the
// divider's next rollover).
// banks raises timer 0 and external interrupt 0 by setting their flags, with
// handlers in register banks 1 and 2: every register, RAM byte and SFR
// agrees with s51, only the cycle count differs by the entry latency.
// txint sends a text from the serial interrupt in mode 1 at SMOD 1 and
// TH1 = 0xF4 and keeps timer 0's count at each TI: a character takes ten bit
// times of 16 carries of 12 cycles, 1920 cycles, here (s51 gives 1967 to
// 1969); both send the same text.
struct InterruptProgram {
  std::string name;
  uint32_t halt;
  std::map<std::string, uint8_t> vars;
};

std::vector<InterruptProgram> InterruptPrograms() {
  std::vector<InterruptProgram> programs;
  std::ifstream in(FixtureDir() + "/interrupt_programs.txt");
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    InterruptProgram p;
    std::string halt, var;
    fields >> p.name >> halt;
    p.halt = static_cast<uint32_t>(std::stoul(halt, nullptr, 16));
    while (fields >> var) {
      const size_t eq = var.find('=');
      p.vars[var.substr(0, eq)] = static_cast<uint8_t>(std::stoul(var.substr(eq + 1), nullptr, 16));
    }
    programs.push_back(p);
  }
  return programs;
}

std::unique_ptr<FlatHost> RunToHalt(const std::string& name, uint32_t halt) {
  auto host = Loaded(name);
  host->breakAddress = halt;
  host->BeginGo();
  ERRORCODE error = EC_OK;
  for (unsigned long steps = 0; host->IsGoSim(error) && steps < 5000000; ++steps) host->SimGo();
  EXPECT_EQ(error, EC_OK);
  EXPECT_EQ(host->pc, halt) << name << " did not reach its halt";
  return host;
}

void ExpectInterruptProgramAgrees(const InterruptProgram& p, const S51Final& s51) {
  ChipScope chip;
  auto host = RunToHalt(p.name, p.halt);
  EXPECT_EQ(s51.stop.pc, p.halt);
  if (p.name == "ticks") {
    const uint8_t ticks = p.vars.at("ticks"), loops = p.vars.at("loops");
    // Each entry's call takes two cycles here and one in s51, so the run of
    // 2000 loops takes one interrupt more or less.
    EXPECT_NEAR(host->Data(ticks), s51.iram.at(ticks), 1) << "timer 0 interrupts";
    EXPECT_GT(host->Data(ticks), 150) << "about one interrupt per 200 cycles";
    EXPECT_EQ(host->Data(loops) | host->Data(loops + 1) << 8, 2000);
    EXPECT_EQ(s51.iram.at(loops) | s51.iram.at(loops + 1) << 8, 2000);
  } else if (p.name == "banks") {
    EXPECT_EQ(host->Data(p.vars.at("t0count")), 4) << "timer 0 entries";
    EXPECT_EQ(host->Data(p.vars.at("x0count")), 9) << "three external interrupt 0 entries";
    EXPECT_NEAR(host->cycleCount, s51.ticks / 12, 7) << "entry latency only";
    ExpectSameState(*host, s51);
  } else if (p.name == "txint") {
    const uint8_t next = p.vars.at("next"), stamps = p.vars.at("stamps");
    EXPECT_EQ(host->Data(next), 8) << "every character sent";
    EXPECT_EQ(s51.iram.at(next), 8);
    auto stampOf = [&](uint8_t i) { return host->Data(stamps + 2 * i) | host->Data(stamps + 2 * i + 1) << 8; };
    for (uint8_t i = 1; i < 8; ++i) EXPECT_EQ(stampOf(i) - stampOf(i - 1), 1920) << "character " << +i;
    for (uint8_t sfr : {0x87, 0x89, 0x8D, 0x98, 0xA8}) EXPECT_EQ(host->Sfr(sfr), s51.sfr.at(sfr)) << "sfr " << +sfr;
  } else {
    const uint8_t sent = p.vars.at("sent"), polls = p.vars.at("polls");
    EXPECT_EQ(host->Data(sent), 6);
    EXPECT_EQ(s51.iram.at(sent), 6);
    for (uint8_t i = 0; i < 6; ++i) {
      const int ours = host->Data(polls + 2 * i) | host->Data(polls + 2 * i + 1) << 8;
      const int theirs = s51.iram.at(polls + 2 * i) | s51.iram.at(polls + 2 * i + 1) << 8;
      EXPECT_NEAR(ours, theirs, theirs / 10 + 1) << "byte " << +i;
    }
  }
}

TEST(S51Compare, InterruptProgramsAgreeWithGoldenS51Output) {
  const std::vector<InterruptProgram> programs = InterruptPrograms();
  ASSERT_EQ(programs.size(), 4u);
  for (const InterruptProgram& p : programs) {
    SCOPED_TRACE(p.name);
    const auto s51 = ParseS51Final(ReadTextFile(FixtureDir() + "/golden/" + p.name + ".final.txt"));
    ASSERT_TRUE(s51.has_value());
    ExpectInterruptProgramAgrees(p, *s51);
  }
}

TEST(S51Compare, InterruptProgramsAgreeWithLiveS51) {
  if (!S51Available()) GTEST_SKIP() << "s51 is not installed";
  for (const InterruptProgram& p : InterruptPrograms()) {
    SCOPED_TRACE(p.name);
    const auto s51 = LiveFinalState(p.name, p.halt);
    ASSERT_TRUE(s51.has_value());
    ExpectInterruptProgramAgrees(p, *s51);
  }
}

TEST(S51Compare, UartTakesTheSamePollsForEveryByte) {
  // A character takes ten bit times whatever the byte. The first one's start
  // bit waits for the baud divider's next rollover, so its polls may differ
  // by up to a bit time (96 cycles, some five polls); every later one is
  // written within its predecessor's stop bit and keeps the divider's pace.
  ChipScope chip;
  const InterruptProgram p = InterruptPrograms().at(1);
  ASSERT_EQ(p.name, "uart");
  auto host = RunToHalt(p.name, p.halt);
  const uint8_t polls = p.vars.at("polls");
  auto pollsOf = [&](uint8_t i) { return host->Data(polls + 2 * i) | host->Data(polls + 2 * i + 1) << 8; };
  const int second = pollsOf(1);
  EXPECT_GT(second, 0);
  EXPECT_NEAR(pollsOf(0), second, 5) << "within a bit time";
  for (uint8_t i = 2; i < 6; ++i) EXPECT_EQ(pollsOf(i), second) << "byte " << +i;
}

// The halt address of a program of timing_programs.txt.
uint32_t TimingProgramHalt(const std::string& name) {
  std::ifstream in(FixtureDir() + "/timing_programs.txt");
  std::string program, halt;
  while (in >> program >> halt)
    if (program == name) return static_cast<uint32_t>(std::stoul(halt, nullptr, 16));
  ADD_FAILURE() << name << " is not in timing_programs.txt";
  return 0;
}

// The machine cycles at which a fixture, run from reset on the registered
// chip, has entered the interrupt of `vector` (the cycles of the entry
// included, as s51 counts them at a breakpoint on the vector), up to its
// halt address.
// `interrupted`, when given, gets the return address each entry pushed.
std::vector<uint64_t> EntryCycles(const std::string& name, uint32_t halt, uint32_t vector,
                                  std::vector<uint32_t>* interrupted = nullptr) {
  auto host = Loaded(name);
  std::vector<uint64_t> entries;
  for (unsigned long steps = 0; host->pc != halt && steps < 5000000; ++steps) {
    const uint32_t before = host->entryCount;
    host->SimStep();
    if (host->entryCount == before || host->pc != vector) continue;
    entries.push_back(host->cycleCount);
    const uint8_t sp = host->Sfr(0x81);
    if (interrupted) interrupted->push_back(host->Data(sp) << 8 | host->Data(static_cast<uint8_t>(sp - 1)));
  }
  EXPECT_EQ(host->pc, halt) << name << " did not reach its halt";
  return entries;
}

// s51's machine cycles at each of its first `count` stops at the vector.
std::optional<std::vector<uint64_t>> S51EntryCycles(const std::string& name, const char* type, uint32_t vector,
                                                     size_t count) {
  std::ostringstream breakCommand;
  breakCommand << "break 0x" << std::hex << vector;
  std::vector<std::string> commands{breakCommand.str()};
  commands.insert(commands.end(), count, "run");
  const auto output = RunS51(S51Commands(FixtureDir() + "/" + name + ".ihx", commands), type);
  if (!output) return std::nullopt;
  std::vector<uint64_t> cycles;
  for (uint64_t ticks : S51RunTicks(*output)) cycles.push_back(ticks / 12);
  return cycles;
}

// Each entry within `cycles` of s51's (run live when it is installed).
void ExpectEntriesNearS51(const std::string& name, const char* type, uint32_t vector,
                          const std::vector<uint64_t>& entries, unsigned cycles) {
  if (!S51Available()) return;
  const auto s51 = S51EntryCycles(name, type, vector, entries.size());
  ASSERT_TRUE(s51.has_value());
  ASSERT_EQ(s51->size(), entries.size());
  for (size_t i = 0; i < entries.size(); ++i)
    EXPECT_NEAR(static_cast<double>(entries[i]), static_cast<double>((*s51)[i]), cycles) << "entry " << i;
}

// t2.c: timer 2 of an 8052 in auto-reload mode with RCAP2 = 0xFF01. The
// data sheet's auto-reload loads RCAP2 at the overflow itself, so the
// counter overflows every 0x10000 - 0xFF01 = 255 machine cycles, however
// the instructions' cycles fall across the overflow; the entries follow
// the overflows within the interrupt latency (3 to 8 cycles). s51 agrees.
TEST(S51Compare, Timer2AutoReloadOverflowsEvery255Cycles) {
  ChipScope chip(5, 3);
  const std::vector<uint64_t> entries = EntryCycles("t2", TimingProgramHalt("t2"), 0x2B);
  ASSERT_EQ(entries.size(), 100u);
  for (size_t i = 1; i < entries.size(); ++i) {
    EXPECT_NEAR(static_cast<double>(entries[i] - entries[0]), 255.0 * static_cast<double>(i), 6.0) << "entry " << i;
  }
  ExpectEntriesNearS51("t2", "8052", 0x2B, entries, 6);
}

// int0.c: no outside driver holds P3.2, so the pin follows its latch and
// the program's own CLR P3.2 is the falling edge the edge-triggered INT0
// takes (five of them), then P3.2 held at 0 the level the level-triggered
// INT0 takes until the handler has counted ten; as on the chip, where the
// port pin is the latch's output with a pull-up. The pin changes at S6P2
// of the CLR's cycle, is latched in the next (SETB P3.2's) and polled in
// the one after (INC R7's), so the call follows INC R7 at 0x7E. s51 takes
// the same edges and level, but enters right after the CLR (and takes one
// more entry in the level phase).
TEST(S51Compare, Int0TakesTheEdgesAndTheLevelTheProgramMakesOnP32) {
  ChipScope chip;
  const uint32_t halt = TimingProgramHalt("int0");
  std::vector<uint32_t> interrupted;
  const std::vector<uint64_t> entries = EntryCycles("int0", halt, 0x03, &interrupted);
  ASSERT_GE(entries.size(), 10u);
  auto host = Loaded("int0");
  host->breakAddress = halt;
  host->BeginGo();
  ERRORCODE error = EC_OK;
  for (int steps = 0; host->IsGoSim(error) && steps < 100000; ++steps) host->SimGo();
  EXPECT_EQ(host->Data(0x08), entries.size()) << "edges: every entry counted";
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(interrupted[i], 0x007Fu) << "edge " << i;
  // The five edges come one loop pass apart.
  for (size_t i = 1; i < 5; ++i) EXPECT_EQ(entries[i] - entries[i - 1], entries[1] - entries[0]) << "edge " << i;
  if (!S51Available()) GTEST_SKIP() << "s51 is not installed";
  const auto s51 = LiveFinalState("int0", halt);
  ASSERT_TRUE(s51.has_value());
  // The level held low lets one instruction of main's loop run after each
  // return (RETI holds the next entry for one): where the loop stands when
  // the count reaches ten follows the entry timing, which differs by one
  // instruction from s51's, and so may the last count.
  EXPECT_NEAR(s51->iram.at(0x08), host->Data(0x08), 1) << "s51's edges";
}

// uart2.c: a polled mode 1 UART with timer 2 as the baud generator, a bit
// time of 24 cycles. On the chip the bit times are synchronised to the
// serial port's divide-by-16 counter, not to the write to SBUF, and TI
// rises at its 10th rollover after the write: so TI rises on rollovers
// only, and with the loop's own work after each TI the characters come a
// whole number of bit times apart, the same every time (here 12). s51
// times a character from the write instead (246 cycles from the write to
// TI, 10 1/4 bit times, so 294 cycles a character on this loop); both send
// all eight bytes.
TEST(S51Compare, UartBitTimesFollowTheBaudDividerNotTheWrite) {
  ChipScope chip(5, 3);
  auto host = Loaded("uart2");
  const uint32_t halt = TimingProgramHalt("uart2");
  host->breakAddress = halt;
  host->BeginGo();
  ERRORCODE error = EC_OK;
  for (int steps = 0; host->IsGoSim(error) && steps < 100000; ++steps) host->SimGo();
  ASSERT_EQ(host->pc, halt);
  EXPECT_EQ(host->Data(0x18), 8) << "bytes sent";
  auto stampOf = [&](uint8_t i) { return host->Data(0x08 + 2 * i) | host->Data(0x09 + 2 * i) << 8; };
  for (uint8_t i = 2; i < 8; ++i) EXPECT_EQ(stampOf(i) - stampOf(i - 1), stampOf(1) - stampOf(0)) << "byte " << +i;
  EXPECT_EQ((stampOf(1) - stampOf(0)) % 24, 0) << "a whole number of bit times";
  if (!S51Available()) GTEST_SKIP() << "s51 is not installed";
  const auto s51 = LiveFinalState("uart2", halt, "8052");
  ASSERT_TRUE(s51.has_value());
  EXPECT_EQ(s51->iram.at(0x18), 8) << "s51's bytes sent";
}

// ipwrite.asm: timer 0 reloading every 7 cycles with its interrupt beside a
// loop of writes to IE and IP by MOV #data, ORL, ANL, MOV from a register,
// POP and SETB. The data sheet blocks the hardware call while the
// instruction in progress writes IE or IP (as after RETI), so at least one
// more instruction runs first: no entry interrupts the instruction right
// after such a write, whatever the overflow's cycle. The other places of
// the loop are all interrupted. s51 enters right after the writes too
// (its return addresses include 0x60, 0x66, 0x6B and 0x74).
TEST(S51Compare, NoEntryFollowsAWriteOfIeOrIp) {
  ChipScope chip;
  std::vector<uint32_t> interrupted;
  const std::vector<uint64_t> entries = EntryCycles("ipwrite", 0x7A, 0x0B, &interrupted);
  ASSERT_GT(entries.size(), 500u);
  // The addresses after MOV IE,#, MOV IP,#, ORL IP,#, ANL IE,#, MOV IP,R6,
  // POP IE, SETB EA and the last MOV IE,#0.
  const std::set<uint32_t> afterWrites = {0x57, 0x60, 0x63, 0x66, 0x69, 0x6B, 0x6F, 0x74, 0x7A};
  std::map<uint32_t, int> seen;
  for (uint32_t at : interrupted) ++seen[at];
  std::ostringstream wrong;
  for (const auto& [at, count] : seen)
    if (afterWrites.count(at) != 0) wrong << " 0x" << std::hex << at << " (" << std::dec << count << " times)";
  EXPECT_EQ(wrong.str(), "") << "entries right after a write of IE or IP";
  // After DJNZ's jump back to the loop, PUSH IE, MOV B,#0 and NOP.
  for (uint32_t at : {0x5Du, 0x6Du, 0x72u, 0x75u})
    EXPECT_GT(seen[at], 0) << "no entry at 0x" << std::hex << at;
}

}  // namespace
