// The fast run against the step: every sdcc fixture of the simulator, the
// device and the samples on one chip of each kind of simulated units in the
// chip database, run once by RunFast over the flat host's direct view (the
// full step where it stops) and once by SimGo over the host calls, with the
// whole state compared every 1000 instructions and at the end; the timer,
// serial and interrupt fixtures after every instruction; and runs that stop
// at 10 and 1000 addresses the program reaches, at the same places both ways.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>

#include "debug/simulator/tests/ChipRecord.h"
#include "debug/simulator/tests/FlatHost.h"
#include "debug/simulator/tests/S51Output.h"

namespace {

namespace fs = std::filesystem;

// One chip of the database for each combination of simulated units, timer
// count and interrupt family.
std::vector<ChipInfo> ChipsOfEachKind() {
  std::vector<ChipInfo> chips;
  std::set<std::vector<int>> seen;
  for (unsigned short index = 1;; ++index) {
    ChipInfo chip;
    if (!FetchChip(index, chip)) break;
    const ChipTraits& t = TraitsOfChipType(chip.chipType);
    const std::vector<int> kind = {t.captureCompareUnit, t.pwmKind, t.compareTimerKind, t.watchdogKind,
                                   t.pca, t.adcKind, static_cast<int>(t.interrupts), chip.timerCount,
                                   chip.featureFlags & 1};
    if (seen.insert(kind).second) chips.push_back(chip);
  }
  return chips;
}

std::string FixtureRoot() { return fs::path(FixtureDir()).parent_path().parent_path().parent_path().parent_path(); }

struct Fixture {
  std::string path;
  bool everyInstruction;  // timers, serial port or interrupts: compared after each
};

std::vector<Fixture> Fixtures() {
  // The benchmark's programs (bench/sim_kinds) among them: timer 1 as a
  // baud clock at TH1 = 0xFD and at 0xFF with SMOD (a carry every cycle),
  // two timer handlers, timer 0 every 100 cycles, timer 2 auto-reload, and
  // MUL, DIV, calls, PUSH and POP of sdcc's long arithmetic.
  const std::set<std::string> eventful = {"ticks",  "uart",      "banks",  "txint",  "tmodes",
                                          "cpubound_timer", "polled", "t2", "nest", "int0",
                                          "uart2",  "twotimers", "timer0", "timer2", "uart_every_cycle",
                                          "reload", "ipwrite", "serialtime"};
  std::vector<Fixture> list;
  for (const char* folder : {"debug/simulator/tests/fixtures", "debug/emulator/tests/fixtures", "samples/blinky",
                             "samples/pulse", "bench/sim_kinds"}) {
    const fs::path dir = fs::path(FixtureRoot()) / folder;
    if (!fs::is_directory(dir)) continue;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir))
      if (entry.path().extension() == ".ihx") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) list.push_back({file.string(), eventful.count(file.stem().string()) != 0});
  }
  return list;
}

// Everything a step may change, as numbers: the host's memories, the
// simulator's state and the module-wide state.
std::vector<int64_t> StateOf(FlatHost& h) {
  std::vector<int64_t> s;
  auto add = [&s](auto value) { s.push_back(static_cast<int64_t>(value)); };
  for (unsigned a = 0; a < 256; ++a) add(h.Data(static_cast<uint8_t>(a)));
  for (unsigned a = 0x80; a < 0x100; ++a) add(h.Sfr(static_cast<uint8_t>(a)));
  add(h.pc);
  add(h.prevPc);
  add(h.cycleCount);
  add(h.entryCount);
  add(h.lastEntryVector);
  add(h.stepTmod);
  add(h.accessError);
  add(h.bankBase);
  add(h.goRunning);
  for (auto v : h.portRowChanged) add(v);
  add(h.interruptHold);
  add(h.polledRequests);
  add(h.youngRequests);
  add(h.lastInstructionPc);
  add(h.intRaisedAt);
  for (auto v : h.levelInService) add(v);
  for (auto v : h.levelRequest) add(v);
  for (auto v : h.compareLowWritten) add(v);
  add(h.sfrDeWritten);
  for (auto v : h.channelTransfer) add(v);
  for (auto v : h.channelShadowed) add(v);
  add(h.compareShadowCopy);
  for (auto v : h.channelBypass) add(v);
  for (auto v : h.p4ChannelBypass) add(v);
  // The timer flags the last step noted for the interrupt's response time
  // (the poll reads them only when that step noted them), as sets.
  const bool noted = h.timerFlagsAt == h.cycleCount;
  for (const auto& [flags, count] : {std::pair<const uint8_t*, uint8_t>{h.lateTimerFlags, h.lateCount},
                                     {h.earlyTimerFlags, h.earlyCount}}) {
    std::set<uint8_t> set;
    if (noted) set.insert(flags, flags + count);
    add(set.size());
    for (uint8_t bit : set) add(bit);
  }
  add(h.txBitTimes);
  add(h.baudDivider);
  add(h.txDone);
  add(h.txBusy);
  add(h.txData);
  add(h.timer0Overflowed);
  add(h.timer1Overflowed);
  add(h.timer2Overflowed);
  add(h.wdtArmed);
  add(h.wdtResetRequest);
  add(h.wdtCount);
  add(h.wdtPrescale);
  add(h.wdtHold);
  add(h.wdtRunning);
  add(h.pcaLowCarry);
  for (auto v : h.pwmToggle) add(v);
  add(h.compareTimerLow);
  add(h.compareTimerHigh);
  add(h.secondTimerLow);
  add(h.secondTimerHigh);
  add(h.pwmCounter);
  for (auto v : h.pwmOutput) add(v);
  add(h.adcIdle);
  add(h.adcResult);
  add(h.adcCycles);
  add(h.adcBits);
  add(static_cast<int64_t>(h.adcTrial * 1e6));
  add(h.pcaCompareMode);
  for (auto v : h.portShadow) add(v);
  for (auto v : h.cmLowShadow) add(v);
  for (auto v : h.cmHighShadow) add(v);
  for (auto v : h.ccLowShadow) add(v);
  for (auto v : h.ccHighShadow) add(v);
  add(h.sfrDeCopy);
  add(h.sfrDfCopy);
  add(h.i2cTimerRequest);
  add(h.pwmRequest);
  for (auto v : h.portPins) add(v);
  for (auto v : h.lastPinLevel) add(v);
  for (auto v : h.callers) add(v);
  for (auto v : h.callees) add(v);
  add(h.callDepth);
  add(h.executionControlCount);
  add(h.executionControls.size());
  if (!h.executionControls.empty()) add(h.executionControls.back().second);
  const GlimmerModuleState& g = gGlimmer;
  add(g.timer2Prescale);
  add(g.pwmPrescale);
  add(g.unitPrescale);
  for (auto v : g.captureCompareMatched) add(v);
  for (auto v : g.compareMatched) add(v);
  for (auto v : g.cmMatched) add(v);
  add(g.comSetMatched);
  add(g.comClrMatched);
  add(g.pwmPeriodMatched);
  add(g.compareTimerPrescale);
  add(g.periodCount);
  add(g.countDown);
  add(g.trapLatched);
  return s;
}

// One way of running: a host and its copy of the module-wide state, which
// the two ways take turns at.
struct Way {
  std::unique_ptr<FlatHost> host = std::make_unique<FlatHost>();
  GlimmerModuleState module;
  bool fast = false;
  const uint64_t* stops = nullptr;  // the addresses a run stops before
  // With `traced`, the fast runs write the trace ring the device gives them
  // (the fast run's traced form keeps some state apart from the plain one).
  bool traced = false;
  std::vector<uint32_t> tracePcs = std::vector<uint32_t>(TSimProtocol::kFastTraceSlots);
  std::vector<uint32_t> traceCycles = std::vector<uint32_t>(TSimProtocol::kFastTraceSlots);
  TSimProtocol::FastTraceRing ring{tracePcs.data(), traceCycles.data(), 0};
  uint64_t instructions = 0;
  std::vector<std::pair<uint64_t, uint32_t>> stopsSeen;  // instruction count and PC of each stop

  std::vector<int64_t> State() {
    std::swap(module, gGlimmer);
    std::vector<int64_t> state = StateOf(*host);
    std::swap(module, gGlimmer);
    return state;
  }

  // Attaches the host's direct view while the way's chip is registered, as
  // the device does: the view's marks are the registered chip's.
  void Attach() {
    std::swap(module, gGlimmer);
    host->AttachDirectView(host->DirectView());
    std::swap(module, gGlimmer);
  }

  bool StopsAt(uint32_t pc) const { return stops != nullptr && pc <= 0xFFFF && (stops[pc >> 6] >> (pc & 63) & 1); }

  // Runs `count` instructions as a Go run; a stop address is recorded and
  // stepped over. False when the run has ended.
  bool Run(uint64_t count) {
    std::swap(module, gGlimmer);
    ERRORCODE error = EC_OK;
    bool alive = true;
    for (uint64_t done = 0; done < count;) {
      if (!host->IsGoSim(error)) {
        alive = false;
        break;
      }
      if (fast) {
        const uint32_t ran = host->RunFast(static_cast<uint32_t>(std::min<uint64_t>(count - done, 1u << 30)), stops,
                                           traced ? &ring : nullptr);
        done += ran;
        instructions += ran;
        if (done == count) break;
        if (ran != 0 && !host->IsGoSim(error)) {
          alive = false;
          break;
        }
      }
      if (StopsAt(host->pc) && (stopsSeen.empty() || stopsSeen.back().first != instructions))
        stopsSeen.emplace_back(instructions, host->pc);
      host->SimGo();
      ++done;
      ++instructions;
    }
    std::swap(module, gGlimmer);
    return alive;
  }
};

std::string FirstDifference(Way& fast, Way& step) {
  if (std::memcmp(&fast.host->XData(0), &step.host->XData(0), 0x10000) != 0) return "external data differs";
  if (std::memcmp(&fast.host->Code(0), &step.host->Code(0), 0x10000) != 0) return "code differs";
  const std::vector<int64_t> a = fast.State(), b = step.State();
  if (a.size() != b.size()) return "state sizes differ";
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) {
      std::ostringstream text;
      text << "state entry " << i << " (256 data, 128 SFRs, then the fields): fast " << a[i] << ", step " << b[i];
      return text.str();
    }
  return "";
}

// Runs a fixture both ways on a chip; `chunk` instructions between the
// comparisons (one after each of the first `everyFirst`), at most `limit`
// in all or until the step's PC is `haltAt` after a comparison; `dataOut`
// gets the internal RAM at the end; `traced`: the fast run with a trace ring.
void Compare(const ChipInfo& chip, const std::string& file, uint64_t chunk, uint64_t limit,
             const uint64_t* stops = nullptr, std::vector<std::pair<uint64_t, uint32_t>>* stopsOut = nullptr,
             uint64_t everyFirst = 0, std::vector<uint8_t>* dataOut = nullptr, uint32_t haltAt = 0x10000,
             bool traced = false) {
  Way ways[2];
  ways[0].fast = true;
  ways[0].traced = traced;
  for (Way& way : ways) {
    std::string error;
    ASSERT_TRUE(way.host->LoadIntelHex(file, error)) << error;
    way.stops = stops;
    std::swap(way.module, gGlimmer);
    Set_SIM_Ref(&chip);
    way.host->SimReset();
    // Voltages on the A/D inputs, so that conversions find ones as well as
    // zeros (the last at full scale and above).
    constexpr float kInputs[8] = {0.37f, 0.97f, 1.57f, 2.5f, 3.1f, 3.77f, 4.4f, 5.2f};
    std::copy(std::begin(kInputs), std::end(kInputs), way.host->analogInput);
    way.host->BeginGo();
    std::swap(way.module, gGlimmer);
  }
  ways[0].Attach();
  uint64_t total = 0;
  while (total < limit) {
    const uint64_t run = total < everyFirst ? 1 : chunk;
    const bool fastAlive = ways[0].Run(run);
    const bool stepAlive = ways[1].Run(run);
    total += run;
    const std::string difference = FirstDifference(ways[0], ways[1]);
    ASSERT_EQ(difference, "") << "after " << ways[1].instructions << " instructions";
    ASSERT_EQ(fastAlive, stepAlive);
    ASSERT_EQ(ways[0].instructions, ways[1].instructions);
    if (!fastAlive || ways[1].host->pc == haltAt) break;
  }
  EXPECT_EQ(ways[0].stopsSeen, ways[1].stopsSeen);
  if (stopsOut != nullptr) *stopsOut = ways[1].stopsSeen;
  if (dataOut != nullptr)
    for (unsigned a = 0; a < 256; ++a) dataOut->push_back(ways[1].host->Data(static_cast<uint8_t>(a)));
}

class FastRun : public ::testing::Test {
 protected:
  void TearDown() override { ResetGlimmerModuleState(); }
};

TEST_F(FastRun, EveryFixtureOnEveryKindOfChipGivesTheStateOfTheStep) {
  const std::vector<ChipInfo> chips = ChipsOfEachKind();
  const std::vector<Fixture> fixtures = Fixtures();
  std::cout << chips.size() << " kinds of chips, " << fixtures.size() << " fixtures\n";
  ASSERT_GT(chips.size(), 10u);
  ASSERT_GE(fixtures.size(), 18u);
  for (const ChipInfo& chip : chips) {
    for (const Fixture& fixture : fixtures) {
      SCOPED_TRACE(testing::Message() << fs::path(fixture.path).filename().string() << " on chip type "
                                      << chip.chipType << " (" << std::string(chip.name, strnlen(chip.name, 16))
                                      << ", " << int(chip.timerCount) << " timers)");
      Compare(chip, fixture.path, 1000, 10000);
      if (HasFatalFailure()) return;
    }
  }
}

// The first chip of a plain 80C51, an 8052, the 80C552 family, a PCA and an
// A/D converter in the list.
std::vector<ChipInfo> OneOfEachUnit(const std::vector<ChipInfo>& chips) {
  std::vector<ChipInfo> found;
  std::set<int> kinds;
  for (const ChipInfo& chip : chips) {
    const ChipTraits& t = TraitsOfChipType(chip.chipType);
    const bool units = t.captureCompareUnit || t.pwmKind || t.compareTimerKind || t.watchdogKind || t.pca || t.adcKind;
    const int kind = !units ? chip.timerCount : t.captureCompareUnit ? 10 : t.pca ? 11 : t.adcKind ? 12 : -1;
    if (kind >= 0 && kinds.insert(kind).second) found.push_back(chip);
  }
  return found;
}

TEST_F(FastRun, TimerSerialAndInterruptFixturesAfterEveryInstruction) {
  const std::vector<ChipInfo> chips = OneOfEachUnit(ChipsOfEachKind());
  ASSERT_GE(chips.size(), 5u);
  for (const Fixture& fixture : Fixtures()) {
    if (!fixture.everyInstruction) continue;
    for (const ChipInfo& chip : chips) {
      SCOPED_TRACE(testing::Message() << fixture.path << " on chip type " << chip.chipType);
      Compare(chip, fixture.path, 1, 5000);
      if (HasFatalFailure()) return;
    }
    // Longer, to the programs' ends, on the 80C51 and the 8052; and in
    // runs of three instructions, so that the state is compared after the
    // instructions a run takes past its first (each run starts on the
    // loop's own path, where the host may have changed the pins), plain
    // and with the trace ring.
    for (const uint8_t timers : {2, 3}) {
      const ChipInfo chip = MakeChip(timers == 2 ? 4 : 5, timers);
      SCOPED_TRACE(testing::Message() << fixture.path << " with " << int(timers) << " timers");
      Compare(chip, fixture.path, 997, 300000);
      if (HasFatalFailure()) return;
      Compare(chip, fixture.path, 3, 6000);
      if (HasFatalFailure()) return;
      Compare(chip, fixture.path, 3, 6000, nullptr, nullptr, 0, nullptr, 0x10000, true);
      if (HasFatalFailure()) return;
    }
  }
}

// The programs that make the chips' units run (unit_programs.txt: each with
// the unit it drives, its halt address and the data addresses of counters
// that only the unit's events advance), on every kind of chip with that
// unit (timer 2's modes on the chips without further units and the first
// 8xC504, timers 0 and 1 on one such chip of each timer count, one PCA
// chip and one 8xC366, and with reload periods of a few cycles also on one
// 80C552-unit chip, timer 2's compare channels on the 80C515, 80C517 and
// 8xC508 kinds, the 8xC504/508 unit's first timer on each of the two; the
// two data pointers' program on every kind of chip that has them): the
// state after each of the first 5000 instructions and then every 997 to the
// halt, and the counters moved, so the units did act.
TEST_F(FastRun, UnitProgramsOnTheChipsOfTheirUnitsGiveTheStateOfTheStep) {
  std::ifstream list(FixtureDir() + "/unit_programs.txt");
  ASSERT_TRUE(list) << "unit_programs.txt";
  const std::vector<ChipInfo> chips = ChipsOfEachKind();
  std::string line;
  unsigned programs = 0;
  while (std::getline(list, line)) {
    std::istringstream fields(line);
    std::string name, unit, halt, counter;
    fields >> name >> unit >> halt;
    std::vector<std::pair<std::string, unsigned>> counters;
    while (fields >> counter) {
      const size_t equals = counter.find('=');
      counters.emplace_back(counter.substr(0, equals), std::stoul(counter.substr(equals + 1), nullptr, 0));
    }
    ++programs;
    unsigned chipsRun = 0;
    // The timers' programs run on the first chip of each timer count
    // without units and on the first PCA chip, the short reload periods'
    // also on the first chip with the 80C552's unit.
    unsigned pcaRun = 0, unitRun = 0;
    // Timer 2's programs also run on the first 8xC504, whose timer 2 is an 8052's.
    unsigned c504Run = 0;
    // The timers' program also runs on the first 8xC366, whose gates are
    // not its INT pins.
    unsigned c366Run = 0;
    std::set<int> timerCounts;
    for (const ChipInfo& chip : chips) {
      const ChipTraits& t = TraitsOfChipType(chip.chipType);
      const bool units = t.captureCompareUnit || t.pwmKind || t.compareTimerKind || t.watchdogKind || t.pca ||
                         t.adcKind;
      const bool has = unit == "pca"        ? t.pca != 0
                       : unit == "unit552"  ? t.captureCompareUnit != 0
                       : unit == "watchdog" ? t.watchdogKind != 0 && t.watchdogKind != 6
                       : unit == "adc"      ? t.adcKind != 0
                       : unit == "c366"     ? t.interrupts == InterruptFamily::C366
                       : unit == "compare"  ? t.compareTimerKind != 0
                       : unit == "t2compare" ? t.compareTimerKind >= 3 && t.compareTimerKind <= 5
                       : unit == "unit504"  ? t.compareTimerKind == 6
                       : unit == "unit508"  ? t.compareTimerKind == 5
                       : unit == "onetimer" ? chip.timerCount == 1
                       : unit == "dptr2"    ? (chip.featureFlags & 1u) != 0
                       : unit == "timers"   ? chip.timerCount >= 2 &&
                                                  (t.interrupts == InterruptFamily::C366 ? !c366Run++
                                                   : units ? t.pca && !pcaRun++
                                                           : timerCounts.insert(chip.timerCount).second)
                       : unit == "reload"   ? chip.timerCount >= 2 &&
                                                (units ? (t.pca && !pcaRun++) || (t.captureCompareUnit && !unitRun++)
                                                       : timerCounts.insert(chip.timerCount).second)
                       : unit == "timer2"   ? chip.timerCount > 2 && !HasTm2irAtT2con(t) &&
                                                  (!units || (t.compareTimerKind == 6 && !c504Run++))
                                            : false;
      if (!has) continue;
      ++chipsRun;
      SCOPED_TRACE(testing::Message() << name << " on chip type " << chip.chipType << " ("
                                      << std::string(chip.name, strnlen(chip.name, 16)) << ")");
      std::vector<uint8_t> data;
      // Traced on every other chip: the device's runs write the trace ring.
      Compare(chip, FixtureDir() + "/" + name + ".ihx", 997, 3000000, nullptr, nullptr, 5000, &data,
              std::stoul(halt, nullptr, 0), chipsRun % 2 == 0);
      if (HasFatalFailure()) return;
      for (const auto& [what, address] : counters) EXPECT_NE(data.at(address), 0) << what << " never moved";
    }
    EXPECT_GT(chipsRun, 0u) << name << ": no chip with its unit";
  }
  EXPECT_GT(programs, 0u);
}

// Addresses the program reaches, taken from a step-by-step run.
std::vector<uint32_t> ReachedAddresses(const ChipInfo& chip, const std::string& file, uint64_t steps) {
  FlatHost host;
  std::string error;
  EXPECT_TRUE(host.LoadIntelHex(file, error)) << error;
  Set_SIM_Ref(&chip);
  host.SimReset();
  host.BeginGo();
  std::set<uint32_t> seen;
  ERRORCODE e = EC_OK;
  for (uint64_t i = 0; i < steps && host.IsGoSim(e); ++i) {
    seen.insert(host.pc);
    host.SimGo();
  }
  return {seen.begin(), seen.end()};
}

TEST_F(FastRun, RunsWithTenAndAThousandStopAddressesStopAtTheSamePlaces) {
  std::mt19937 random(70);
  for (const char* name : {"cpubound_timer", "txint", "fmath", "banks"}) {
    const std::string file = FixtureDir() + "/" + name + ".ihx";
    for (const uint8_t timers : {2, 3}) {
      const ChipInfo chip = MakeChip(timers == 2 ? 4 : 5, timers);
      std::vector<uint32_t> reached = ReachedAddresses(chip, file, 30000);
      ASSERT_GT(reached.size(), 20u) << name;
      for (const size_t count : {size_t{0}, size_t{10}, size_t{1000}}) {
        SCOPED_TRACE(testing::Message() << name << ", " << count << " stop addresses, " << int(timers) << " timers");
        std::vector<uint64_t> stops(0x10000 / 64, 0);
        std::shuffle(reached.begin(), reached.end(), random);
        for (size_t i = 0; i < count; ++i) {
          // Among reached addresses, and the rest anywhere in code.
          const uint32_t a = i < reached.size() ? reached[i] : random() & 0xFFFFu;
          stops[a >> 6] |= uint64_t{1} << (a & 63);
        }
        std::vector<std::pair<uint64_t, uint32_t>> seen;
        Compare(chip, file, 5000, 30000, stops.data(), &seen);
        if (count > 0) {
          EXPECT_FALSE(seen.empty()) << "stop addresses among those reached stop the run";
        }
        if (HasFatalFailure()) return;
      }
    }
  }
}

// Programs no compiler would make: self-modifying code (MOVX into code is
// not possible, so the host writes code between chunks), a stack pointer
// that wraps, interrupts nested to the stack's end and reserved opcodes;
// and interrupt entries on the edge of what the fast run takes as the
// step does, on the chip they need.
TEST_F(FastRun, HostileProgramsGiveTheStateOfTheStep) {
  struct Case {
    const char* what;
    std::vector<uint8_t> program;
    int32_t dataSize;
    uint16_t chipType = 0;  // 0: the 80C51 and the 8052
    uint8_t timers = 3;
    unsigned chunk = 37;  // instructions between the comparisons, 200 times
    uint8_t p3Pins = 0xFF;  // the host's P3 pin image (an outside driver pulls a pin low)
  };
  // A program at 0x0080 after LJMP 0080h, with code at vectors: `vectors`
  // pairs of address and bytes.
  auto withVectors = [](std::vector<std::pair<uint16_t, std::vector<uint8_t>>> vectors, std::vector<uint8_t> main) {
    std::vector<uint8_t> code(0x80, 0x00);
    code[0] = 0x02, code[1] = 0x00, code[2] = 0x80;
    for (const auto& [at, bytes] : vectors) std::copy(bytes.begin(), bytes.end(), code.begin() + at);
    code.insert(code.end(), main.begin(), main.end());
    return code;
  };
  const Case cases[] = {
      // MOV SP,#0F0h; loop: PUSH ACC; INC A; SJMP loop (the stack wraps past 0xFF, and at 0x80 with 128 bytes)
      {"pushes past the end of the stack", {0x75, 0x81, 0xF0, 0xC0, 0xE0, 0x04, 0x80, 0xFB}, 256},
      {"pushes past 128 bytes of data", {0x75, 0x81, 0x70, 0xC0, 0xE0, 0x04, 0x80, 0xFB}, 128},
      // MOV IE,#82h; MOV TMOD,#2; SETB TR0; SJMP $; vector 0x0B: SETB TF0; ACALL 0x0B (calls nested
      // within the handler to the stack's end, with the timer's request pending)
      {"interrupts nested to the stack's end",
       {0x75, 0xA8, 0x82, 0x75, 0x89, 0x02, 0xD2, 0x8C, 0x80, 0xFE, 0x00, 0xD2, 0x8D, 0x11, 0x0B}, 256},
      // the same with RETI at the vector: an entry at every other instruction
      {"an interrupt at every other instruction",
       {0x75, 0xA8, 0x82, 0x75, 0x89, 0x02, 0xD2, 0x8C, 0x80, 0xFE, 0x00, 0xD2, 0x8D, 0x32}, 256},
      // a run of reserved opcodes after a jump into them
      {"a reserved opcode", {0x74, 0x05, 0x14, 0x70, 0xFD, 0xA5, 0x00}, 256},
      // SJMP 8; at 8: CLR P3.2; SETB P3.2; SJMP 8 (INT0 edges made by bit writes alone, with no
      // instruction of the step's own path between them to renew what the fast run knows of the pins)
      {"INT0 edges the program makes", {0x80, 0x06, 0, 0, 0, 0, 0, 0, 0xC2, 0xB2, 0xD2, 0xB2, 0x80, 0xFA}, 256},
      // JMP @A+DPTR into the top of code, where fetches wrap
      {"code at the end of the address space", {0x90, 0xFF, 0xF0, 0x74, 0x0E, 0x73}, 256},
      // MOV IE,#82h; MOV TMOD,#2; SETB TR0; SJMP 0Dh; vector 0x0B: INC R0; RETI; at 0x0D: ORL PCON,#1;
      // INC A; SJMP 0Dh (idle entered by a program write and left by the timer's interrupt)
      {"idle until the timer's interrupt",
       {0x75, 0xA8, 0x82, 0x75, 0x89, 0x02, 0xD2, 0x8C, 0x80, 0x03, 0x00, 0x08, 0x32, 0x43, 0x87, 0x01, 0x04, 0x80,
        0xFA},
       256},
      // INC A; ORL PCON,#80h (SMOD alone); INC A; MOV PCON,#2 (power-down); INC A; SJMP $
      {"power-down after a write of SMOD", {0x04, 0x43, 0x87, 0x80, 0x04, 0x75, 0x87, 0x02, 0x04, 0x80, 0xFE}, 256},
      // Timer 2's flag (low priority, left set on entry) let through by SETB EA, and timer 1's
      // (high) set by the next instruction: timer 2 is entered while timer 1's request is still
      // young, and timer 1 is entered, nested, at the handler's first instruction. loop:
      // MOV IP,#08h; MOV IE,#28h; SETB TF2; SETB EA; SETB TF1; INC A; SJMP loop. Timer 1's
      // handler: INC R1; RETI; timer 2's: INC R2; CLR TF2; RETI.
      {"a higher level's request young at another's entry",
       withVectors({{0x1B, {0x09, 0x32}}, {0x2B, {0x0A, 0xC2, 0xCF, 0x32}}},
                   {0x75, 0xB8, 0x08, 0x75, 0xA8, 0x28, 0xD2, 0xCF, 0xD2, 0xAF, 0xD2, 0x8F, 0x04, 0x80, 0xF1}),
       256, 5, 3, 4},
      // INT0 level-triggered, held low by the program's CLR P3.2, with timer 0 running: the
      // handler disables it, and the main line runs on with IE0 set again at every step.
      // MOV IE,#81h; MOV TMOD,#01h; MOV TCON,#10h; CLR P3.2; loop: INC A; MOV R2,A;
      // SJMP loop. The handler: CLR EX0; INC R3; RETI.
      {"INT0 level-triggered held low by the latch, the handler disabling it",
       withVectors({{0x03, {0xC2, 0xA8, 0x0B, 0x32}}},
                   {0x75, 0xA8, 0x81, 0x75, 0x89, 0x01, 0x75, 0x88, 0x10, 0xC2, 0xB2, 0x04, 0xFA, 0x80, 0xFC}),
       256},
      // The same input held low by an outside driver and a handler that returns while it is
      // low, entered again after each RETI's one instruction. MOV IE,#81h; MOV TMOD,#01h;
      // MOV TCON,#10h; loop: INC A; MOV R2,A; SJMP loop. The handler: INC R3; RETI.
      {"INT0 level-triggered held low by a driver, the handler returning while it is low",
       withVectors({{0x03, {0x0B, 0x32}}},
                   {0x75, 0xA8, 0x81, 0x75, 0x89, 0x01, 0x75, 0x88, 0x10, 0x04, 0xFA, 0x80, 0xFC}),
       256, 0, 3, 37, 0xFB},
      // 80C515: timer 2 overflows once (TF2 stays set), and then compare channel 0 in mode 0
      // sets IRCON bit 2 at every clock; its entry clears that flag, which the units' plan read.
      // MOV CCEN,#02h; MOV TH2,#0FFh; MOV IEN1,#04h; MOV IE,#80h; MOV T2CON,#01h;
      // loop: INC A; SJMP loop. The handler at 0x53: MOV R7,IRCON; INC R6; RETI.
      {"an entry that clears a flag of a compare unit",
       withVectors({{0x53, {0xAF, 0xC0, 0x0E, 0x32}}},
                   {0x75, 0xC1, 0x02, 0x75, 0xCD, 0xFF, 0x75, 0xB8, 0x04, 0x75, 0xA8, 0x80, 0x75, 0xC8, 0x01,
                    0x04, 0x80, 0xFD}),
       256, 35, 3},
      // 8xC562: the program sets ADCI in the middle of a conversion, which holds it, and clears
      // it again two instructions later, which lets it count on; the next start clears the ADCI
      // of its end. loop: MOV ADCON,#08h; INC A; ORL ADCON,#10h; INC A; INC A; ANL ADCON,#0EFh;
      // INC A; INC A; INC A; SJMP loop.
      {"ADCI set and cleared by the program during a conversion",
       {0x75, 0xC5, 0x08, 0x04, 0x43, 0xC5, 0x10, 0x04, 0x04, 0x53, 0xC5, 0xEF, 0x04, 0x04, 0x04, 0x80, 0xF1},
       256, 16, 3, 5},
      // Timer 0's handler never returns and rewrites IE with the value it holds: each of
      // its writes holds back the blocked request's call once more. MOV TMOD,#02h;
      // MOV IE,#82h; SETB TR0; SJMP $. The handler: MOV IE,#82h; NOP; SJMP handler.
      {"a handler that never returns rewriting IE",
       withVectors({{0x0B, {0x75, 0xA8, 0x82, 0x00, 0x80, 0xFA}}},
                   {0x75, 0x89, 0x02, 0x75, 0xA8, 0x82, 0xD2, 0x8C, 0x80, 0xFE}),
       256},
      // The 8xC751's one timer, gated (TCON bit 3, which is also IE1) and counting P3.4's
      // falling edges (bit 2), with P3 held low: INT1's entry clears IE1 and so opens the
      // gate, and the timer counts the edge its latch has waited for. MOV TCON,#1Ch;
      // MOV IE,#84h; loop: INC A; SJMP loop. INT1's handler: INC R3; RETI.
      {"an entry that opens the one timer's gate",
       withVectors({{0x13, {0x0B, 0x32}}}, {0x75, 0x88, 0x1C, 0x75, 0xA8, 0x84, 0x04, 0x80, 0xFD}), 256, 21, 1,
       37, 0x00},
      // An 80C517 whose record counts two timers: timer 2 and the compare timer are not
      // scheduled at all, though the program starts both. MOV T2CON,#01h; MOV 0DEh,#00h;
      // loop: INC A; SJMP loop.
      {"timer 2 of a compare-timer chip whose record has two timers",
       {0x75, 0xC8, 0x01, 0x75, 0xDE, 0x00, 0x04, 0x80, 0xFD}, 256, 37, 2},
  };
  for (const uint8_t timers : {1, 2, 3}) {
    for (const Case& c : cases) {
      if (c.chipType != 0 ? timers != c.timers : timers == 1) continue;
      const ChipInfo chip = c.chipType != 0 ? MakeChip(c.chipType, c.timers) : MakeChip(timers == 2 ? 4 : 5, timers);
      SCOPED_TRACE(c.what);
      Way ways[2];
      ways[0].fast = true;
      for (Way& way : ways) {
        std::swap(way.module, gGlimmer);
        Set_SIM_Ref(&chip);
        for (size_t i = 0; i < c.program.size(); ++i) way.host->Code(static_cast<uint16_t>(i)) = c.program[i];
        way.host->Code(0xFFFE) = 0x04;  // INC A at the top, then the fetch wraps to 0
        way.host->Code(0xFFFF) = 0x00;
        way.host->dataSize = c.dataSize;
        way.host->portPins[3] = c.p3Pins;
        way.host->SimReset();
        way.host->BeginGo();
        std::swap(way.module, gGlimmer);
      }
      for (int round = 0; round < 200; ++round) {
        if (round == 0 || round == 100) ways[0].Attach();
        ways[0].Run(c.chunk);
        ways[1].Run(c.chunk);
        // The host writes code while the program runs.
        for (Way& way : ways) way.host->Code(static_cast<uint16_t>(5 + round % 3)) = static_cast<uint8_t>(round);
        ASSERT_EQ(FirstDifference(ways[0], ways[1]), "") << "round " << round;
      }
    }
  }
}

}  // namespace
