// The watchdog of every kind on a chip of that kind: a program that feeds it
// runs a million cycles without a reset; one that starts it and stops
// feeding is reset after the kind's period; an unstarted watchdog never
// resets; the restart keeps the count's rules of each kind.
#include "debug/simulator/tests/SimFixture.h"

namespace {

// Counts the resets the watchdog causes and the cycle of the first.
class ResetCounting : public FlatHost {
 public:
  void SimReset() override {
    if (armed) {
      ++resets;
      if (resets == 1) firstResetCycle = cycleCount;
    }
    FlatHost::SimReset();
  }
  bool armed = false;
  int resets = 0;
  uint32_t firstResetCycle = 0;
};

using Watchdog = SimFixtureOf<ResetCounting>;

struct KindCase {
  int kind;
  uint16_t chip;
  uint8_t timers;
  uint32_t minPeriod, maxPeriod;  // cycles from the start to the reset without feeding
};

// Prologue: WDTREL 0x10 (kind 5), limit 0xFF in 0xC1 (kind 3), the start bits
// SWDT (0xB8.6, 0xA9.6) and EWT (0xD8.1); one restart sequence (the start of
// the kinds that start on it). Then `feed`: either the restart sequence, a
// 100-step delay and a jump back, or a jump to itself.
void LoadProgram(FlatHost& host, bool feed) {
  host.Poke(0x0000, {0x75, 0x86, 0x10,    // MOV 0x86,#0x10
                     0x75, 0xC1, 0xFF,    // MOV 0xC1,#0xFF
                     0x43, 0xB8, 0x40,    // ORL 0xB8,#0x40
                     0x43, 0xA9, 0x40,    // ORL 0xA9,#0x40
                     0x43, 0xD8, 0x02,    // ORL 0xD8,#0x02
                     0x75, 0xA6, 0x1E,    // MOV 0xA6,#0x1E
                     0x75, 0xA6, 0xE1});  // MOV 0xA6,#0xE1
  if (feed) {
    host.Poke(0x0015, {0x75, 0xA6, 0x1E, 0x75, 0xA6, 0xE1,  // the restart sequence
                       0x7F, 0x64, 0xDF, 0xFE,              // MOV R7,#100; DJNZ R7,$
                       0x80, 0xF4});                        // SJMP 0x0015
  } else {
    host.Poke(0x0015, {0x80, 0xFE});  // SJMP $
  }
}

const KindCase kKinds[] = {
    {1, 136, 3, 16384, 16400},
    {2, 10, 2, 256 * 2048, 257 * 2048},
    {3, 71, 2, 32 + 200, 32 + 600},
    {4, 107, 3, 32895, 32920},
    {5, 35, 3, 256 * 0x10, 256 * 0x10 + 30},
    {7, 176, 3, 1, 2100},
};

TEST_F(Watchdog, FedWatchdogNeverResetsInAMillionCycles) {
  for (const KindCase& k : kKinds) {
    SCOPED_TRACE(testing::Message() << "kind " << k.kind << " chip " << k.chip);
    UseChip(k.chip, k.timers);
    ASSERT_EQ(WatchdogKind(), k.kind);
    LoadProgram(*host, true);
    host->armed = true;
    // A reset sets the cycle count back, so the run is bounded by its steps.
    uint64_t cycles = 0;
    for (int steps = 0; cycles < 1000000 && steps < 2000000; ++steps) {
      const uint32_t before = host->cycleCount;
      host->SimStep();
      cycles += host->cycleCount - before;
      if (host->resets != 0) break;
    }
    EXPECT_EQ(host->resets, 0);
    EXPECT_GE(cycles, 1000000u);
  }
}

TEST_F(Watchdog, StartedWatchdogWithoutFeedingResetsAfterItsPeriod) {
  for (const KindCase& k : kKinds) {
    SCOPED_TRACE(testing::Message() << "kind " << k.kind << " chip " << k.chip);
    UseChip(k.chip, k.timers);
    LoadProgram(*host, false);
    host->armed = true;
    for (int steps = 0; host->resets == 0 && steps < 400000; ++steps) host->SimStep();
    ASSERT_EQ(host->resets, 1);
    EXPECT_GE(host->firstResetCycle, k.minPeriod);
    EXPECT_LE(host->firstResetCycle, k.maxPeriod);
    EXPECT_EQ(host->pc, 0u);
    EXPECT_EQ(host->Sfr(0x81), 0x07) << "the SFRs are reset";
    EXPECT_EQ(host->wdtRunning, 0) << "the reset stops the watchdog";
  }
}

TEST_F(Watchdog, UnstartedWatchdogNeverResets) {
  for (const KindCase& k : kKinds) {
    SCOPED_TRACE(testing::Message() << "kind " << k.kind);
    UseChip(k.chip, k.timers);
    host->Poke(0, {0x80, 0xFE});  // SJMP $
    host->armed = true;
    for (int steps = 0; steps < 300000 && host->resets == 0; ++steps) host->SimStep();
    EXPECT_EQ(host->resets, 0);
  }
}

TEST_F(Watchdog, Kind1KeepsTheExcessOverThePeriod) {
  UseChip(136, 3);
  LoadProgram(*host, false);
  host->armed = true;
  for (int steps = 0; steps < 100000 && host->resets == 0; ++steps) host->SimStep();
  ASSERT_EQ(host->resets, 1);
  // 2-cycle steps reach 0x4000 or 0x4001: the count holds that excess.
  EXPECT_LE(host->wdtCount, 1);
}

TEST_F(Watchdog, Kind4WithTheLongerLimitsNeverExpires) {
  UseChip(107, 3);
  LoadProgram(*host, false);
  host->Poke(0x0015, {0x75, 0x8E, 0x40, 0x80, 0xFE});  // CKCON bits 7-6 = 01; SJMP $
  host->armed = true;
  for (int steps = 0; steps < 300000 && host->resets == 0; ++steps) host->SimStep();
  EXPECT_EQ(host->resets, 0);
}

// Kind 7 expires at the first increment of its count, 2048 cycles of the
// prescaler: the restart sets the prescaler back as well, or a program that
// restarts the watchdog every 1500 cycles would still be reset.
TEST_F(Watchdog, Kind7RestartAlsoRestartsThePrescaler) {
  UseChip(176, 3);
  ASSERT_EQ(WatchdogKind(), 7);
  host->Poke(0x0000, {0x75, 0xA6, 0x1E, 0x75, 0xA6, 0xE1,  // the restart sequence (starts it)
                      0x7F, 0xFA,                          // MOV R7,#250
                      0xDF, 0xFE, 0xDF, 0xFE, 0xDF, 0xFE,  // DJNZ R7,$ three times: 1500 cycles
                      0x80, 0xF0});                        // SJMP 0
  host->armed = true;
  for (int steps = 0; steps < 300000 && host->resets == 0; ++steps) host->SimStep();
  EXPECT_EQ(host->resets, 0);

  host->pc = 0;
  host->wdtPrescale = 0x7F0;
  host->SimStep();  // MOV 0xA6,#0x1E
  host->SimStep();  // MOV 0xA6,#0xE1: restart, then this step's two cycles
  EXPECT_EQ(host->wdtPrescale, 2);
  EXPECT_EQ(host->wdtCount, 0);
}

TEST_F(Watchdog, Kind6NeverResetsAndKind0HasNoWatchdog) {
  for (uint16_t chip : {uint16_t{14}, uint16_t{4}}) {
    UseChip(chip, 3);
    LoadProgram(*host, false);
    host->armed = true;
    for (int steps = 0; steps < 300000 && host->resets == 0; ++steps) host->SimStep();
    EXPECT_EQ(host->resets, 0) << chip;
    EXPECT_EQ(host->wdtCount, 0) << chip;
  }
}

}  // namespace
