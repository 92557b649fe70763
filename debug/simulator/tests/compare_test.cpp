// The compare and capture units of timer 2 (80C515, 80C517), the 80C517's
// concurrent compare registers and compare timer, the 8xC752 PWM, and the
// shadow latch of a port that a compare channel holds.
#include "debug/simulator/tests/SimFixture.h"

namespace {

class Compare : public SimFixture {
 protected:
  void UseCompareChip(uint16_t code) {
    UseChip(code, 3);
    ResetGlimmerModuleStateKeepingChip();
  }
  void ResetGlimmerModuleStateKeepingChip() {
    const ChipInfo* chipRecord = gGlimmer.chip;
    ResetGlimmerModuleState();
    Set_SIM_Ref(chipRecord);
  }
  void Nops(int count) {
    host->Poke(0, {0x00});
    for (int i = 0; i < count; ++i) {
      host->pc = 0;
      host->SimStep();
    }
  }
  void SetTimer2(uint16_t value) {
    host->Sfr(0xCC) = static_cast<uint8_t>(value);
    host->Sfr(0xCD) = static_cast<uint8_t>(value >> 8);
  }
};

TEST_F(Compare, C515Channel1CompareMode0SetsAtTheMatchClearsAtOverflow) {
  UseCompareChip(35);
  host->Sfr(0xC8) = 0x01;  // T2I 01: timer function, compare mode 0
  host->Sfr(0xC1) = 0x08;  // channel 1 compare
  host->Sfr(0xC2) = 0x00;
  host->Sfr(0xC3) = 0x80;  // CC1 = 0x8000
  host->Sfr(0x90) = 0xFD;  // P1.1 low
  SetTimer2(0x7FFE);
  Nops(1);
  EXPECT_EQ(host->Sfr(0x90) & 0x02, 0);
  Nops(1);
  EXPECT_EQ(host->Sfr(0x90) & 0x02, 0x02) << "set when timer 2 reaches 0x8000";
  EXPECT_EQ(host->Sfr(0xC0) & 0x08, 0x08) << "IRCON bit 3";
  SetTimer2(0xFFFF);
  Nops(1);
  EXPECT_EQ(host->Sfr(0xC0) & 0x40, 0x40) << "TF2";
  EXPECT_EQ(host->Sfr(0x90) & 0x02, 0) << "cleared at the overflow";
}

TEST_F(Compare, C515Channel1CapturesOnARisingEdge) {
  UseCompareChip(35);
  host->Sfr(0xC8) = 0x01;
  host->Sfr(0xC1) = 0x04;  // channel 1 mode 01
  host->portPins[1] &= static_cast<uint8_t>(~0x02);
  SetTimer2(0x1234);
  Nops(1);
  host->portPins[1] |= 0x02;
  Nops(1);
  EXPECT_EQ(host->Sfr(0xC3) << 8 | host->Sfr(0xC2), 0x1236);
  EXPECT_EQ(host->Sfr(0xC0) & 0x08, 0x08);
}

TEST_F(Compare, CaptureOnWriteCopiesTimer2AtTheEndOfTheStep) {
  UseCompareChip(35);
  host->Sfr(0xC8) = 0x01;
  host->Sfr(0xC1) = 0x03;  // channel 0 mode 11
  SetTimer2(0x2000);
  Step({0x75, 0xCA, 0x55});  // MOV CRCL,#0x55: two cycles
  EXPECT_EQ(host->Sfr(0xCA), 0x02);
  EXPECT_EQ(host->Sfr(0xCB), 0x20);
  EXPECT_EQ(host->compareLowWritten[0], 0);
}

TEST_F(Compare, C517Cm3FollowsTheCompareTimer) {
  UseCompareChip(37);
  host->Sfr(0xF6) = 0x08;  // CMEN bit 3
  host->Sfr(0xF7) = 0x08;  // CMSEL bit 3: the compare timer
  host->Sfr(0xE2) = 0x10;  // CM3 = 0x0010
  host->Sfr(0xE8) = 0x00;  // P4
  Step({0x75, 0xDE, 0x00});  // MOV CTRELL,#0: the compare timer may run
  host->pc = 0;
  Nops(4);
  EXPECT_EQ(host->Sfr(0xE8) & 0x08, 0x08) << "set at the match";
  host->compareTimerLow = 0xFE;
  host->compareTimerHigh = 0xFF;
  Nops(1);
  EXPECT_EQ(host->Sfr(0xE1) & 0x08, 0x08) << "compare timer overflow";
  EXPECT_EQ(host->Sfr(0xE8) & 0x08, 0) << "cleared at its overflow";
}

// On the 80C517 0xA6 is CLRMSK: a program's write keeps its value, so the
// clear compare clears the P5 bits it names; the write still counts in the
// watchdog's restart sequence, the only restart the model has.
TEST_F(Compare, C517ClrmskWriteKeepsItsValueForTheClearCompare) {
  UseCompareChip(37);
  Step({0x75, 0xA6, 0x05});  // MOV CLRMSK,#0x05
  EXPECT_EQ(host->Sfr(0xA6), 0x05);
  host->Sfr(0xA3) = 0x10;  // COMCLR = 0x0010
  host->Sfr(0xA4) = 0x00;
  host->Sfr(0xA1) = 0xFF;  // COMSET = 0xFFFF: not reached
  host->Sfr(0xA2) = 0xFF;
  host->Sfr(0xC9) = 0x31;  // CC4EN: set/clear compare on, P5.0-P5.3
  host->Sfr(0xF8) = 0xFF;  // P5
  host->Sfr(0xC8) = 0x01;  // T2I 01: timer 2 runs
  SetTimer2(0x000E);
  Nops(2);
  EXPECT_EQ(host->Sfr(0xF8), 0xFA) << "P5.0 and P5.2 cleared by the mask";
  EXPECT_EQ(host->Sfr(0xE1) & 0x20, 0x20) << "CTCON clear-compare flag";

  Step({0x75, 0xA6, 0x1E});
  EXPECT_EQ(host->wdtArmed, 1);
  host->wdtCount = 100;
  Step({0x75, 0xA6, 0xE1});
  EXPECT_EQ(host->wdtCount, 0) << "the watchdog restarted";
  EXPECT_EQ(host->Sfr(0xA6), 0xE1);

  // Where 0xA6 is the watchdog reset register it holds nothing.
  UseCompareChip(35);
  host->Sfr(0xA6) = 0x00;
  Step({0x75, 0xA6, 0x1E});
  EXPECT_EQ(host->Sfr(0xA6), 0x00);
  EXPECT_EQ(host->wdtArmed, 1);
}

TEST_F(Compare, C752PwmOutputIsLowForTheFirstHalf) {
  UseChip(42, 1);
  ResetGlimmerModuleStateKeepingChip();
  host->Sfr(0x8E) = 0x80;
  host->Sfr(0xFE) = 0x01;  // PWENA: the PWM runs
  host->Poke(0, {0x80, 0xFE});  // SJMP $
  // One PWM count every 256 steps: run to the first wrap, then a period.
  for (int i = 0; i < 70000 && !(host->pwmCounter == 0 && host->pwmRequest); ++i) host->SimStep();
  ASSERT_EQ(host->pwmCounter, 0);
  int wrong = 0;
  for (int i = 0; i < 256 * 256; ++i) {
    host->SimStep();
    const bool high = (host->Sfr(0x80) & 0x10) != 0;
    if (high != (host->pwmCounter >= 0x80)) ++wrong;
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(host->pwmRequest, 1);
}

TEST_F(Compare, PortWritesGoToTheShadowWhileAChannelHoldsThePort) {
  UseCompareChip(35);
  host->Sfr(0xC8) = 0x05;  // T2I 01 and T2CM: compare mode 1
  host->Sfr(0xC1) = 0x08;  // channel 1 compare
  host->Sfr(0xC3) = 0x80;  // CC1 = 0x8000
  SetTimer2(0x0000);
  Nops(1);  // the channel now holds P1
  Step({0x75, 0x90, 0x00});  // MOV P1,#0
  EXPECT_EQ(host->Sfr(0x90), 0xFF) << "the pins keep their level";
  EXPECT_EQ(host->portShadow[0], 0x00);
  SetTimer2(0x7FFF);
  Nops(1);
  EXPECT_EQ(host->Sfr(0x90) & 0x02, 0) << "the match moves the shadow's bit to P1.1";
}

}  // namespace
