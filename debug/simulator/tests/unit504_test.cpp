// The capture/compare unit of the 8xC504 (kind 6) and 8xC508 (kind 5): the
// second timer's channels with their windows, match flags, captures, the
// trap and hall block commutation; the first timer's P1.0 output; the
// shadow registers loaded at period events.
#include "debug/simulator/tests/SimFixture.h"

namespace {

class Unit504 : public SimFixture {
 protected:
  void SetUp() override {
    SimFixture::SetUp();
    UseUnitChip(63);
  }
  void UseUnitChip(uint16_t code) {
    UseChip(code, 3);
    const ChipInfo* record = gGlimmer.chip;
    ResetGlimmerModuleState();
    Set_SIM_Ref(record);
    host->Poke(0, {0x80, 0xFE});  // SJMP $: 2 cycles a step
  }
  // Second timer running up-only with 3 ticks a cycle (6 a step), period,
  // offset 0 and channel 0's register.
  void SecondTimer(uint16_t period, uint16_t cc0, uint8_t control = 0x0B) {
    host->Sfr(0xE1) = control;
    host->Sfr(0xDE) = static_cast<uint8_t>(period);
    host->Sfr(0xDF) = static_cast<uint8_t>(period >> 8);
    host->Sfr(0xF2) = static_cast<uint8_t>(cc0);
    host->Sfr(0xF3) = static_cast<uint8_t>(cc0 >> 8);
    // Channels 1 and 2 out of the way: above the window, mode 0.
    for (uint8_t reg : {0xF4, 0xF6}) host->Sfr(reg) = host->Sfr(static_cast<uint8_t>(reg + 1)) = 0xFF;
  }
  unsigned Count() const { return static_cast<unsigned>(host->secondTimerHigh << 8 | host->secondTimerLow); }
  bool Bit(uint8_t sfr, int bit) { return (host->Sfr(sfr) >> bit & 1) != 0; }
};

TEST_F(Unit504, Channel0Mode1IsActiveFromItsValueToThePeriod) {
  SecondTimer(0x0100, 0x0080);
  host->Sfr(0xE3) = 0x01;  // channel 0 mode 1
  host->Sfr(0xE2) = 0x00;  // passive levels 0
  int matchFlags = 0, periodFlags = 0, wrong = 0;
  for (int i = 0; i < 2 * 0x100 / 6 + 2; ++i) {
    host->SimStep();
    if (Bit(0x90, 2) != (Count() >= 0x80)) ++wrong;
    if (Bit(0xE5, 0)) ++matchFlags;
    if (Bit(0xE5, 7)) ++periodFlags;
    host->Sfr(0xE5) = 0;
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(matchFlags, 2) << "once per period";
  EXPECT_EQ(periodFlags, 2);
}

TEST_F(Unit504, RegisterAtTheOffsetHoldsTheOutputActiveWithoutFlags) {
  SecondTimer(0x0100, 0x0000);
  host->Sfr(0xE3) = 0x01;
  for (int i = 0; i < 100; ++i) {
    host->SimStep();
    ASSERT_TRUE(Bit(0x90, 2));
    ASSERT_FALSE(Bit(0xE5, 0));
  }
}

TEST_F(Unit504, RegisterAboveTheWindowKeepsOutputsPassive) {
  SecondTimer(0x0100, 0x0200);
  host->Sfr(0xE3) = 0x03;
  host->Sfr(0xE2) = 0x03;  // passive high
  host->Sfr(0x90) = 0x00;
  for (int i = 0; i < 100; ++i) host->SimStep();
  EXPECT_TRUE(Bit(0x90, 2));
  EXPECT_TRUE(Bit(0x90, 3));
}

TEST_F(Unit504, UpAndDownRaisesEachDirectionsFlagOnce) {
  SecondTimer(0x0100, 0x0080, 0x8B);  // up and down
  host->Sfr(0xE3) = 0x01;
  int up = 0, down = 0, bottoms = 0, downSteps = 0, downWithoutFlag = 0;
  for (int i = 0; i < 2 * 2 * 0x100 / 6 + 4; ++i) {
    host->SimStep();
    up += Bit(0xE5, 0);
    down += Bit(0xE5, 1);
    bottoms += Bit(0xE5, 6);
    if (gGlimmer.countDown) {
      ++downSteps;
      downWithoutFlag += !Bit(0xE5, 7);
    }
    host->Sfr(0xE5) = 0;
  }
  EXPECT_EQ(up, 2);
  EXPECT_EQ(down, 2);
  EXPECT_EQ(bottoms, 2);
  EXPECT_GT(downSteps, 0);
  EXPECT_EQ(downWithoutFlag, 0) << "bit 7 is set by every clocking that ends counting down";
}

TEST_F(Unit504, TrapForcesTheProgrammedLevelsUntilReleased) {
  SecondTimer(0x0100, 0x0080);
  host->Sfr(0xE3) = 0x03;  // channel 0 mode 3
  host->Sfr(0xCF) = 0x83;  // trap enable, both outputs of channel 0
  host->Sfr(0xF9) = 0x02;  // trapped: P1.2 = 0, P1.3 = 1
  for (int i = 0; i < 30; ++i) host->SimStep();  // count near 0xB4: outputs active
  host->portPins[1] &= static_cast<uint8_t>(~0x02);
  host->SimStep();
  EXPECT_FALSE(Bit(0x90, 2));
  EXPECT_TRUE(Bit(0x90, 3));
  EXPECT_TRUE(Bit(0xCF, 6)) << "trap flag";
  EXPECT_EQ(gGlimmer.trapLatched, 1);
  host->portPins[1] |= 0x02;  // the trap input goes high again
  int steps = 0;
  while (gGlimmer.trapLatched && steps < 200) {
    host->SimStep();
    ++steps;
    if (gGlimmer.trapLatched) {
      ASSERT_FALSE(Bit(0x90, 2)) << "no compare output while trapped";
    }
  }
  EXPECT_EQ(gGlimmer.trapLatched, 0) << "released at a period event";
}

TEST_F(Unit504, HallPatternFiveDrivesChannel1FirstAndChannel2Second) {
  host->Sfr(0xE1) = 0x0B;
  host->Sfr(0xDE) = 0x00;
  host->Sfr(0xDF) = 0x10;  // period 0x1000
  for (uint8_t reg : {0xF2, 0xF4, 0xF6}) {
    host->Sfr(reg) = 0x00;
    host->Sfr(static_cast<uint8_t>(reg + 1)) = 0x08;  // inside the window
  }
  host->Sfr(0xE3) = 0x33;
  host->Sfr(0xE4) = 0x03;
  host->Sfr(0xD7) = 0x05;  // block commutation, hall inputs, sub-mode 1
  host->Sfr(0xE2) = 0x00;  // passive 0
  host->portPins[3] = static_cast<uint8_t>((host->portPins[3] | 0x04) & ~0x08);  // P3.2 = 1, P3.3 = 0
  host->portPins[5] |= 0x10;                                                    // P5.4 = 1
  host->SimStep();
  EXPECT_EQ(host->Sfr(0x90) & 0xFC, 0x10 | 0x80) << "P1.4 and P1.7 active";
}

TEST_F(Unit504, CaptureOnChannel2TakesFallingEdgesOfItsPinOnly) {
  SecondTimer(0x1000, 0xFFFF);
  host->Sfr(0xE4) = 0x07;  // channel 2: capture on both edges
  host->Sfr(0xE3) = 0x77;  // channels 0, 1 capture too, on their own pins
  for (int i = 0; i < 5; ++i) host->SimStep();
  host->portPins[1] &= static_cast<uint8_t>(~0x40);
  host->SimStep();
  EXPECT_EQ(host->Sfr(0xF7) << 8 | host->Sfr(0xF6), static_cast<int>(Count()));
  EXPECT_TRUE(Bit(0xE5, 5));
  EXPECT_EQ(host->Sfr(0xE5) & 0x0F, 0) << "channels 0 and 1 saw no edge";
}

TEST_F(Unit504, ChannelRegisterWritesGoToTheShadowUntilAPeriodEvent) {
  SecondTimer(0x0100, 0x0000);
  host->Sfr(0xE3) = 0x01;
  // Before the first clocking a program write goes to the register and its shadow.
  host->Poke(0x20, {0x75, 0xF2, 0x80});  // MOV 0xF2,#0x80
  host->pc = 0x20;
  host->SimStep();
  EXPECT_EQ(host->Sfr(0xF2), 0x80);
  EXPECT_EQ(host->ccLowShadow[0], 0x80);
  host->pc = 0;
  host->SimStep();  // a clocking: writes now go to the shadow
  host->Poke(0x10, {0x75, 0xF2, 0x40, 0x80, 0xFE});  // MOV 0xF2,#0x40; SJMP $
  host->pc = 0x10;
  host->SimStep();
  EXPECT_EQ(host->Sfr(0xF2), 0x80) << "the register keeps its value";
  EXPECT_EQ(host->ccLowShadow[0], 0x40);
  host->Sfr(0xE1) |= 0x20;  // load at the next period event
  for (int i = 0; i < 60 && host->Sfr(0xF2) != 0x40; ++i) host->SimStep();
  EXPECT_EQ(host->Sfr(0xF2), 0x40);
  EXPECT_FALSE(Bit(0xE1, 5));
}

TEST_F(Unit504, FirstTimerDrivesP10AgainstItsCompareValue) {
  UseUnitChip(120);        // 8xC508: first timer control at 0xF1
  host->Sfr(0xF1) = 0x0B;  // mode 01, 3 ticks a cycle
  host->Sfr(0xD2) = 0x00;
  host->Sfr(0xD3) = 0x01;  // period 0x0100
  host->Sfr(0xD4) = 0x80;  // compare 0x0080
  host->Sfr(0xE2) = 0x00;
  int wrong = 0;
  for (int i = 0; i < 40; ++i) {
    host->SimStep();
    const unsigned count = static_cast<unsigned>(host->compareTimerHigh << 8 | host->compareTimerLow);
    if (Bit(0x90, 0) != (count >= 0x80)) ++wrong;
  }
  EXPECT_EQ(wrong, 0);
}

}  // namespace
