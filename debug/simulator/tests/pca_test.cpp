// The programmable counter array and the 80C552 capture/compare unit.
#include "debug/simulator/tests/SimFixture.h"

namespace {

using Pca = SimFixture;

// The program counter is put back to 0 before each step, so the one poked opcode runs `count`
// times. The default NOP takes one machine cycle, which makes `count` also the number of cycles
// passed; 0xA4 (MUL AB) passes four per step.
void Steps(FlatHost& host, int count, uint8_t instruction = 0x00) {
  host.Poke(0, {instruction});
  for (int i = 0; i < count; ++i) {
    host.pc = 0;
    host.SimStep();
  }
}

class PcaChip : public Pca {
 protected:
  void SetUp() override {
    Pca::SetUp();
    UseChip(27, 3);  // 80C51FA
    // These match latches live in the global gGlimmer, not in the host, so a latch set by one test
    // could suppress the first match of the next.
    for (int32_t& m : gGlimmer.captureCompareMatched) m = 0;
  }
};

TEST_F(PcaChip, StoppedCounterDoesNothing) {
  host->Sfr(0xDA) = 0x42;  // module 0 compare
  // The nonzero start value exposes a clear as well as a count. CCON stays 0, so CR is off
  // although module 0 is enabled.
  host->Sfr(0xE9) = 0x10;
  Steps(*host, 10);
  EXPECT_EQ(host->Sfr(0xE9), 0x10);
  EXPECT_EQ(host->Sfr(0xD8), 0x00);
}

TEST_F(PcaChip, Timer0OverflowClockTakesEveryCarry) {
  host->Sfr(0xD8) = 0x40;  // CR
  host->Sfr(0xD9) = 0x04;  // clock select 10: timer 0 overflow
  host->Sfr(0x89) = 0x02;  // timer 0 mode 2
  // With TL0 and its reload TH0 both 0xFF, timer 0 overflows on each cycle, so the single
  // four-cycle MUL must deliver four counts, not one per step.
  host->Sfr(0x8A) = 0xFF;
  host->Sfr(0x8C) = 0xFF;
  host->Sfr(0x88) = 0x10;
  Steps(*host, 1, 0xA4);  // 4 cycles, reload period 1: four carries
  EXPECT_EQ(host->Sfr(0xE9), 4);
  // From 0x80 the next overflow is 128 cycles away and the three MULs pass only 12, so CL must
  // stay at 4. A carry left over from the first step would show up here as a further count.
  host->Sfr(0x8A) = 0x80;  // period 128: no carry in the next steps
  host->Sfr(0x8C) = 0x80;
  Steps(*host, 3, 0xA4);
  EXPECT_EQ(host->Sfr(0xE9), 4) << "no carry, no count";
  EXPECT_EQ(host->timer0Overflowed, 0) << "consumed";
}

TEST_F(PcaChip, CompareMatchesOncePerPass) {
  host->Sfr(0xD8) = 0x40;
  host->Sfr(0xDC) = 0x48;  // module 2: ECOM, MAT
  host->Sfr(0xEC) = 0x00;
  host->Sfr(0xFC) = 0x01;  // CCAP2 = 0x0100
  // The first step brings the count to 0x00FF, still below the compare value; the next two reach
  // 0x0100 and 0x0101.
  host->Sfr(0xE9) = 0xFE;
  Steps(*host, 1);
  EXPECT_EQ(host->Sfr(0xD8) & 0x04, 0);
  Steps(*host, 2);
  EXPECT_EQ(host->Sfr(0xD8) & 0x04, 0x04) << "CCF2 at 0x0100";
  // Clears CCF2 but keeps CR, so the counter runs on above 0x0100 and a repeated match would be
  // visible.
  host->Sfr(0xD8) = 0x40;
  Steps(*host, 20);
  EXPECT_EQ(host->Sfr(0xD8) & 0x04, 0) << "not again while at or above";
  // Dropping below the compare value re-arms the module: from 0x00F0 the 16th of the 20 steps
  // reaches 0x0100 again.
  host->Sfr(0xF9) = 0x00;  // count back below
  host->Sfr(0xE9) = 0xF0;
  Steps(*host, 20);
  EXPECT_EQ(host->Sfr(0xD8) & 0x04, 0x04);
}

TEST_F(PcaChip, WriteToACaptureLowByteStopsComparesUntilAHighByte) {
  host->Sfr(0xD8) = 0x40;
  host->Sfr(0xDA) = 0x48;  // module 0 compare at 0x0005
  // The low byte is written by an executed instruction, because it is the step that notes such
  // writes in pcaCompareMode. MOV and nine SJMPs take 20 cycles, well past 0x0005, so a missing
  // flag means compares are off, not that the count fell short.
  host->Poke(0x10, {0x75, 0xEA, 0x05, 0x80, 0xFE});  // MOV CCAP0L,#5; SJMP $
  host->pc = 0x10;
  for (int i = 0; i < 10; ++i) host->SimStep();
  EXPECT_EQ(host->pcaCompareMode, 0);
  EXPECT_EQ(host->Sfr(0xD8) & 0x01, 0) << "no compare after a low-byte write";
  // Writing 0 leaves the compare value at 0x0005. The count is already above it, and a match is
  // taken at or above the value, so CCF0 rises without waiting for a wrap.
  host->Poke(0x20, {0x75, 0xFA, 0x00, 0x80, 0xFE});  // MOV CCAP0H,#0
  host->pc = 0x20;
  for (int i = 0; i < 3; ++i) host->SimStep();
  EXPECT_EQ(host->Sfr(0xD8) & 0x01, 0x01);
}

TEST_F(PcaChip, CaptureWithBothEdgesSelectedTakesFallingEdges) {
  host->Sfr(0xD8) = 0x40;
  host->Sfr(0xDB) = 0x30;  // module 1: CAPP and CAPN (pin P1.4)
  // Runs with the pin high first, so that the change below is seen as a falling edge.
  Steps(*host, 5);
  host->portPins[1] &= static_cast<uint8_t>(~0x10);
  Steps(*host, 1);
  EXPECT_EQ(host->Sfr(0xD8) & 0x02, 0x02);
  EXPECT_EQ(host->Sfr(0xEB), host->Sfr(0xE9)) << "CCAP1L took CL";
  // CCF1 must be cleared by hand, or the flag of the falling edge would hide whether the rising
  // edge captured.
  host->Sfr(0xD8) = 0x40;
  host->portPins[1] |= 0x10;
  Steps(*host, 1);
  EXPECT_EQ(host->Sfr(0xD8) & 0x02, 0) << "the rising edge does not capture";
}

TEST_F(PcaChip, PwmOutputFollowsTheDutyRegister) {
  host->Sfr(0xD8) = 0x40;
  host->Sfr(0xDA) = 0x02;  // module 0 PWM on P1.3
  // The output is low while CL is below the duty value and high from it on: CL near 0x10 gives 0,
  // near 0x90 gives 1. Low and high duty bytes are equal, so a reload from the high byte would
  // change nothing.
  host->Sfr(0xEA) = 0x80;
  host->Sfr(0xFA) = 0x80;
  host->Sfr(0xE9) = 0x10;
  Steps(*host, 1);
  EXPECT_EQ(host->Sfr(0x90) & 0x08, 0);
  host->Sfr(0xE9) = 0x90;
  Steps(*host, 1);
  EXPECT_EQ(host->Sfr(0x90) & 0x08, 0x08);
}

class UnitChip : public Pca {
 protected:
  void SetUp() override {
    Pca::SetUp();
    UseChip(72, 2);  // 87C552: the unit's timer T2, no 8052 timer 2
    for (int32_t& m : gGlimmer.captureCompareMatched) m = 0;
    // The prescaler count is global as well; a remainder from another test would shift the cycle
    // at which T2 first counts.
    gGlimmer.unitPrescale = 0;
  }
};

TEST_F(UnitChip, StoppedModeCountsNothing) {
  host->Sfr(0xEB) = 0x01;  // capture on rising edges of P1.0
  host->Sfr(0xEC) = 0x20;
  Steps(*host, 5);
  // A full low-then-high sequence on P1.0 gives channel 0 the edge it is set to capture, so only
  // the stopped timer can explain the missing flag.
  host->portPins[1] &= static_cast<uint8_t>(~0x01);
  Steps(*host, 1);
  host->portPins[1] |= 0x01;
  Steps(*host, 1);
  EXPECT_EQ(host->Sfr(0xEC), 0x20);
  EXPECT_EQ(host->Sfr(0xC8), 0x00) << "no capture while T2MS is 00";
}

TEST_F(UnitChip, Channel0MatchSetsTheSteBitsOfP4) {
  host->Sfr(0xC0) = 0x00;
  host->Sfr(0xEA) = 0x01;  // T2MS 01, prescale 00
  host->Sfr(0xEE) = 0x05;  // STE
  // T2 counts one per NOP and reaches 0x0010 on the 16th of the 20 steps. P4 starts at 0, so bits
  // found set afterwards come from the match.
  host->Sfr(0xA9) = 0x10;  // CML0
  host->Sfr(0xC9) = 0x00;
  Steps(*host, 20);
  EXPECT_EQ(host->Sfr(0xC0) & 0x3F, 0x05);
  EXPECT_EQ(host->Sfr(0xC8) & 0x10, 0x10) << "CMI0";
  EXPECT_EQ(host->portRowChanged[4], 1);
}

TEST_F(UnitChip, Channel3CapturesButNeverCompares) {
  host->Sfr(0xEA) = 0x01;
  host->Sfr(0xEB) = 0x40;  // channel 3 on rising edges of P1.3
  // Compare values of 0xFFFF keep channels 0 to 2 quiet, since T2 counts only a few cycles here.
  // Any flag in 0x70 would then be a false match.
  for (uint8_t i = 0; i < 3; ++i) host->Sfr(static_cast<uint8_t>(0xA9 + i)) = host->Sfr(static_cast<uint8_t>(0xC9 + i)) = 0xFF;
  host->portPins[1] &= static_cast<uint8_t>(~0x08);
  Steps(*host, 3);
  host->portPins[1] |= 0x08;
  Steps(*host, 1);
  EXPECT_EQ(host->Sfr(0xC8) & 0x08, 0x08) << "CTI3";
  EXPECT_EQ(host->Sfr(0xAF), host->Sfr(0xEC));
  EXPECT_EQ(host->Sfr(0xC8) & 0x70, 0) << "no compare flag of channels 0-2 below 0xFFFF, none of channel 3";
}

TEST_F(UnitChip, ToggleOutputsAlternateAtChannel2Matches) {
  host->Sfr(0xEA) = 0x01;
  host->Sfr(0xEF) = 0x40;  // RTE bit 6: P4.6 toggles
  host->Sfr(0xAB) = 0x08;  // CML2
  // P4 starts all ones because the first match drives the toggle outputs to 0; from a cleared
  // latch that write would not show.
  host->Sfr(0xC0) = 0xFF;
  Steps(*host, 10);
  EXPECT_EQ(host->Sfr(0xC0) & 0x40, 0x00) << "first match writes the toggle state 0";
  // Taking T2 back below 8 re-arms channel 2, and the second match writes the opposite state, 1.
  host->Sfr(0xEC) = 0x00;  // below again
  Steps(*host, 10);
  EXPECT_EQ(host->Sfr(0xC0) & 0x40, 0x40);
}

}  // namespace

namespace {

TEST(PcaCompare, MatchReadsNoStraySfrAndNeverResets) {
  ChipInfo chip = MakeChip(136, 3);  // 80C51RA+
  Set_SIM_Ref(&chip);
  for (int32_t& m : gGlimmer.captureCompareMatched) m = 0;
  RecordingFlatHost host;
  host.SimReset();
  host.Data(0x40) = 0xFF;  // a nonzero byte at 0x40
  host.Sfr(0xD8) = 0x40;   // CR
  host.Sfr(0xDE) = 0x48;   // module 4 compare at 0x0002
  host.Sfr(0xEE) = 0x02;
  host.Poke(0x0100, {0x80, 0xFE});
  // The loop sits at 0x0100 rather than 0, so that a reset, which sets the program counter to 0,
  // can be told from normal looping. Five two-cycle SJMPs carry the count past 2.
  host.pc = 0x0100;
  host.calls.clear();
  for (int i = 0; i < 5; ++i) host.SimStep();
  EXPECT_EQ(host.Sfr(0xD8) & 0x10, 0x10) << "CCF4";
  EXPECT_EQ(host.pc, 0x0100u) << "no reset";
  for (const HostCall& c : host.calls) EXPECT_FALSE(c.kind == HostCall::Read && c.address == 0x40);
  // A plain TEST has no fixture to tear it down, so the module state is reset here, before the
  // local `chip` goes out of scope.
  ResetGlimmerModuleState();
}

}  // namespace
