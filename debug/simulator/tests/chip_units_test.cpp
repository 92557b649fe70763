// The shipped chip database on the simulator: every chip whose family has a
// unit of its own (a capture/compare unit, compare timers, a PCA, PWM, an
// A/D converter or a watchdog) is registered with the record FillChipInfo
// hands out, as the emulator device registers it, and runs a loop that
// starts nothing. No SFR may change: a unit that runs by itself (the 8052
// timer 2 over the 80C552's TM2IR, CTH0/CTH1 and CMH registers) would.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "debug/simulator/tests/ChipRecord.h"
#include "debug/simulator/tests/FlatHost.h"

namespace {

bool HasUnitOfItsOwn(const ChipTraits& t) {
  return t.captureCompareUnit || t.pwmKind || t.compareTimerKind || t.watchdogKind || t.pca || t.adcKind;
}

std::array<uint8_t, 128> Sfrs(FlatHost& host) {
  std::array<uint8_t, 128> sfrs;
  for (unsigned a = 0; a < 128; ++a) sfrs[a] = host.Sfr(static_cast<uint8_t>(0x80 + a));
  return sfrs;
}

TEST(ChipUnits, NoUnitRunsByItselfOnTheChipsOfTheDatabase) {
  bool saw80C552Family = false, saw80C552 = false;
  unsigned checked = 0;
  for (unsigned short index = 1;; ++index) {
    ChipInfo chip;
    if (!FetchChip(index, chip)) break;
    const ChipTraits& traits = TraitsOfChipType(chip.chipType);
    if (!HasUnitOfItsOwn(traits)) continue;
    ++checked;
    SCOPED_TRACE(testing::Message() << "chip " << index << " " << std::string(chip.name, strnlen(chip.name, 16))
                                    << " type " << chip.chipType);
    ResetGlimmerModuleState();
    Set_SIM_Ref(&chip);
    // On the 80C552 families (by their interrupt sources, which put TM2IR at
    // 0xC8) also write TM2IR, where an 8052 keeps T2CON: 0x04 would be TR2
    // there. The 80C552 and 83C552 (types 14, 15) belong here although
    // their capture/compare unit is not modelled.
    using F = InterruptFamily;
    const bool unit552 = traits.interrupts == F::C552 || traits.interrupts == F::C552Ext ||
                         traits.interrupts == F::C552Four || traits.interrupts == F::C562;
    saw80C552Family |= unit552 && chip.chipType == 72;
    saw80C552 |= unit552 && chip.chipType == 14;
    for (const bool writeTm2ir : {false, true}) {
      if (writeTm2ir && !unit552) continue;
      FlatHost host;
      host.SimReset();
      if (writeTm2ir) {
        host.Poke(0, {0x75, 0xC8, 0x04, 0x80, 0xFE});  // MOV 0xC8,#04h; SJMP $
        host.SimStep();
      } else {
        host.Poke(0, {0x80, 0xFE});  // SJMP $
      }
      const std::array<uint8_t, 128> before = Sfrs(host);
      // A PWM counter steps once in 256 steps: run it past its wrap.
      const int steps = traits.pwmKind ? 256 * 256 + 1000 : 20000;
      for (int step = 0; step < steps; ++step) host.SimStep();
      const std::array<uint8_t, 128> after = Sfrs(host);
      for (unsigned a = 0; a < 128; ++a)
        EXPECT_EQ(after[a], before[a]) << std::hex << "SFR 0x" << 0x80 + a << (writeTm2ir ? " after MOV 0xC8,#04h" : "");
      EXPECT_EQ(host.pc, writeTm2ir ? 3u : 0u) << "no reset, no interrupt";
    }
  }
  ResetGlimmerModuleState();
  EXPECT_TRUE(saw80C552Family) << "the 87C552 (type 72) is in the database";
  EXPECT_TRUE(saw80C552) << "the 80C552 (type 14) is in the database";
  EXPECT_GT(checked, 0u);
}

}  // namespace
