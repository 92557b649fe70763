// The device's many-instructions call (the simulator's fast run between the
// breakpoint manager's addresses) against one GoAction per instruction (the
// step at every instruction): the same stops, registers, internal RAM, SFRs,
// external RAM and cycles, on the sdcc fixtures, on chips of each kind of
// simulated units, with 0, 10 and 1000 breakpoints, and with the trace on.
#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <tuple>

#include "debug/simulator/tests/ChipRecord.h"
#include "debug/emulator/tests/DeviceFixture.h"
#include "debug/loader/Loader.h"
#include "debug/simulator/tests/FlatHost.h"

namespace {

using devicetest::DeviceTest;

const std::string kFixtures = devicetest::SourceDir() + "/debug/simulator/tests/fixtures";

struct Stop {
  uint32_t pc = 0;
  uint32_t cycles = 0;
  std::vector<unsigned char> idata, sfr, xdata;
  bool operator==(const Stop&) const = default;
};

// The type codes of a plain 80C51, an 8052, an 80C552-family chip, a PCA
// chip and an A/D chip: the first of each in the database.
std::vector<unsigned short> ChipTypes() {
  std::vector<unsigned short> found(5, 0);
  for (unsigned short index = 1;; ++index) {
    ChipInfo chip;
    if (!FetchChip(index, chip)) break;
    const ChipTraits& t = TraitsOfChipType(chip.chipType);
    const bool units = t.captureCompareUnit || t.pwmKind || t.compareTimerKind || t.watchdogKind || t.pca || t.adcKind;
    int kind = -1;
    if (!units && chip.timerCount == 2) kind = 0;
    else if (!units && chip.timerCount == 3) kind = 1;
    else if (t.captureCompareUnit) kind = 2;
    else if (t.pca) kind = 3;
    else if (t.adcKind) kind = 4;
    if (kind >= 0 && found[kind] == 0) found[kind] = chip.chipType;  // the device takes the type code
  }
  found.erase(std::remove(found.begin(), found.end(), 0), found.end());
  return found;
}

class DeviceFast : public DeviceTest {
 protected:
  CTarvelDevice& Loaded(const std::string& ihx, unsigned short chip) {
    CTarvelDevice& device = MakeDevice(EM_SIMULATOR, chip);
    EXPECT_EQ(device.InitICE(), EC_OK);
    types_ = std::make_unique<TTypeTable>(&device, VF_KEIL, LS_C);
    TLoader loader(types_.get());
    EXPECT_EQ(loader.LoadPGM(ihx.c_str(), nullptr, VF_INTELHEX, 0, LS_C), EC_HEXLOADED);
    EXPECT_EQ(device.Reset(), EC_OK);
    return device;
  }
  static Stop Take(CTarvelDevice& device) {
    Stop s;
    s.pc = device.RetPCCounter();
    s.cycles = device.GetSystemTime();
    s.idata.resize(static_cast<size_t>(std::max(device.HereSizeMem(LOC_DEFDATA), 1)));
    s.sfr.resize(128);
    s.xdata.resize(0x400);
    EXPECT_EQ(device.ReadBlock(LOC_IDATA, 0, static_cast<int32_t>(s.idata.size()), s.idata.data(), -1), EC_OK);
    EXPECT_EQ(device.ReadBlock(LOC_SFR, 0x80, 128, s.sfr.data(), -1), EC_OK);
    device.ReadBlock(LOC_XDATA, 0, 0x400, s.xdata.data(), -1);
    return s;
  }
  // Runs to each of up to `stops` stops (or `limit` instructions) one way.
  std::vector<Stop> Stops(const std::string& ihx, unsigned short chip, const std::vector<uint32_t>& breakpoints,
                          bool onePerCall, bool trace, int stops, unsigned long limit) {
    CTarvelDevice& device = Loaded(ihx, chip);
    for (uint32_t address : breakpoints) device.AddToggleBP(address);
    device.SetTraceEnable(trace ? 1 : 0);
    std::vector<Stop> seen;
    for (int stop = 0; stop < stops; ++stop) {
      if (device.FastBPUpdate() != EC_OK || device.PrepareGoMode() != EC_OK || device.Go() != EC_OK) break;
      unsigned long executed = 1;
      int running = 1;
      while (running && executed < limit) {
        if (onePerCall) {
          running = device.GoAction();
          executed += running ? 1 : 0;
        } else {
          executed += device.GoActions(std::min(limit - executed, 777ul), running);
        }
      }
      if (running) device.Halt();
      while (device.IsGo() != 0) device.Halt();
      seen.push_back(Take(device));
      device.BPHaltOperation();
      if (running) break;
    }
    if (trace) {
      unsigned short lines = 0;
      device.TraceLines(lines);
      Stop points;
      points.pc = lines;
      // Read at the dump's own point size (another size is refused).
      const unsigned short size = device.GetTracePointSize();
      std::vector<unsigned char> buffer(static_cast<size_t>(lines) * size + 4);
      EXPECT_EQ(device.ReadTrace(0, lines, size, buffer.data()), EC_OK);
      points.xdata = buffer;
      // Each point's cycles since the one before, as the trace window shows them.
      EXPECT_EQ(device.ReadAllTrace(1), EC_OK);
      for (unsigned short i = 0; i < lines; ++i) {
        char text[256] = {};
        const char* stamp = device.GetTraceTimeStamps(text, buffer.data() + size_t{i} * size, 0, 1, size, 1, i, 1);
        const std::string shown = stamp != nullptr ? std::string(stamp) + " " : "- ";
        points.sfr.insert(points.sfr.end(), shown.begin(), shown.end());
      }
      seen.push_back(points);
    }
    device_.reset();
    ResetLoaderRegistrations();
    ResetHaltkeeper();
    return seen;
  }
  std::unique_ptr<TTypeTable> types_;
};

// Addresses a program reaches on the flat host.
std::vector<uint32_t> Reached(const std::string& ihx, unsigned steps) {
  FlatHost host;
  std::string error;
  EXPECT_TRUE(host.LoadIntelHex(ihx, error)) << error;
  const ChipInfo chip = MakeChip(5, 3);
  Set_SIM_Ref(&chip);
  host.SimReset();
  host.BeginGo();
  std::set<uint32_t> seen;
  ERRORCODE e = EC_OK;
  for (unsigned i = 0; i < steps && host.IsGoSim(e); ++i) {
    seen.insert(host.pc);
    host.SimGo();
  }
  Set_SIM_Ref(nullptr);
  return {seen.begin(), seen.end()};
}

TEST_F(DeviceFast, TheManyInstructionsCallStopsAndEndsAsOneInstructionPerCall) {
  const std::vector<unsigned short> chips = ChipTypes();
  ASSERT_GE(chips.size(), 4u);
  std::mt19937 random(69);
  for (const char* name : {"calls", "cpubound_timer", "txint", "fmath", "banks", "uart", "large"}) {
    const std::string ihx = kFixtures + "/" + name + ".ihx";
    std::vector<uint32_t> reached = Reached(ihx, 20000);
    ASSERT_GT(reached.size(), 20u) << name;
    for (const unsigned short chip : chips) {
      for (const size_t count : {size_t{0}, size_t{10}, size_t{1000}}) {
        SCOPED_TRACE(testing::Message() << name << " on chip " << chip << " with " << count << " breakpoints");
        std::shuffle(reached.begin(), reached.end(), random);
        std::vector<uint32_t> breakpoints;
        for (size_t i = 0; i < count; ++i)
          breakpoints.push_back(i < reached.size() / 2 ? reached[i] : random() & 0x3FFF);
        const auto steps = Stops(ihx, chip, breakpoints, true, false, 12, 60000);
        const auto fast = Stops(ihx, chip, breakpoints, false, false, 12, 60000);
        ASSERT_FALSE(steps.empty());
        ASSERT_EQ(fast.size(), steps.size());
        for (size_t i = 0; i < steps.size(); ++i) {
          EXPECT_EQ(fast[i].pc, steps[i].pc) << "stop " << i;
          EXPECT_EQ(fast[i].cycles, steps[i].cycles) << "stop " << i;
          EXPECT_TRUE(fast[i] == steps[i]) << "stop " << i;
        }
        if (count > 0) {
          EXPECT_GT(steps.size(), 1u) << "breakpoints among the reached addresses stop the run";
        }
        if (HasFailure()) return;
      }
    }
  }
}

// Chips with 2 KB of code and no external code (the 8xC751, one timer; the
// AT89C2051, two timers and a UART): the view of their code ends below
// 64 KB, where the next address wraps to 0. The wrapping program passes
// the top four times, the others run timers, the UART and interrupts;
// each stops as by one instruction per call.
TEST_F(DeviceFast, OnAChipWithASmallCodeSpaceTheManyInstructionsCallWrapsAsTheStep) {
  struct Case {
    unsigned timers;
    std::vector<std::pair<const char*, uint32_t>> programs;  // with their halt addresses
  };
  const Case cases[] = {
      {1, {{"topwrap", 0x04}, {"onetimer", 0x62}}},
      {2, {{"topwrap", 0x04}, {"uart", 0x62}, {"ticks", 0x6D}, {"txint", 0x85}}},
  };
  for (const Case& c : cases) {
    unsigned short chip = 0;
    for (unsigned short index = 1; chip == 0; ++index) {
      ChipInfo info;
      ASSERT_TRUE(FetchChip(index, info)) << "no chip of " << c.timers << " timers with 2 KB of code";
      if (info.timerCount == c.timers && info.codeTop == 0x7FF) chip = info.chipType;  // the device takes the type code
    }
    {
      CTarvelDevice& device = MakeDevice(EM_SIMULATOR, chip);
      ASSERT_EQ(device.InitICE(), EC_OK);
      ASSERT_EQ(device.LastMemAddr(LOC_CODE), 0x7FFu) << "chip " << chip << ": its code space ends at 2 KB";
      device_.reset();
    }
    for (const auto& [name, halt] : c.programs) {
      SCOPED_TRACE(testing::Message() << name << " on chip " << chip);
      const std::string ihx = kFixtures + "/" + name + ".ihx";
      const auto steps = Stops(ihx, chip, {halt}, true, false, 1, 3000000);
      const auto fast = Stops(ihx, chip, {halt}, false, false, 1, 3000000);
      ASSERT_EQ(steps.size(), 1u);
      ASSERT_EQ(fast.size(), 1u);
      EXPECT_EQ(steps[0].pc, halt) << "the run reached its halt";
      EXPECT_EQ(fast[0].pc, steps[0].pc);
      EXPECT_EQ(fast[0].cycles, steps[0].cycles);
      EXPECT_TRUE(fast[0] == steps[0]);
    }
  }
}

// Within the trace's ring and past it: the run of 100000 instructions
// overwrites the oldest points in the middle of many-instruction calls.
// The polled UARTs' waits for TI (the fixture's to its halt, the
// benchmark's past the ring) are repeated in bulk by the fast run.
TEST_F(DeviceFast, WithTheTraceOnEveryPointIsWrittenAsByOneInstructionPerCall) {
  const std::string benchUart = devicetest::SourceDir() + "/bench/sim_kinds/uart.ihx";
  for (const auto& [ihx, halt, limit] :
       {std::tuple<std::string, uint32_t, unsigned long>{kFixtures + "/cpubound_timer.ihx", 0x6D, 30000ul},
        {kFixtures + "/cpubound_timer.ihx", 0x6D, 100000ul}, {kFixtures + "/uart.ihx", 0x62, 100000ul},
        {benchUart, 0x62, 100000ul}}) {
    SCOPED_TRACE(testing::Message() << ihx << " " << limit);
    const auto steps = Stops(ihx, 5, {halt}, true, true, 2, limit);
    const auto fast = Stops(ihx, 5, {halt}, false, true, 2, limit);
    ASSERT_EQ(fast.size(), steps.size());
    for (size_t i = 0; i < steps.size(); ++i) EXPECT_TRUE(fast[i] == steps[i]) << "stop " << i;
    EXPECT_GT(steps.back().pc, 100u) << "the trace holds points";
    if (steps[0].pc != halt && limit > vaultcell::kTraceCapacity) {
      EXPECT_EQ(steps.back().pc, vaultcell::kTraceCapacity) << "a run past the ring's capacity: a full ring";
    }
  }
}

}  // namespace
