// Timers and counters 0, 1 and 2 and the serial transmitter: the modes,
// the one carry per step, gates and counter inputs, the 8052 timer 2 and
// the baud clocks that end a transmission.
#include "debug/simulator/tests/SimFixture.h"

namespace {

using Timers = SimFixture;

// Steps `count` instructions of the given bytes placed at 0 (the PC is set
// back to 0 before each).
void Repeat(FlatHost& host, std::initializer_list<uint8_t> bytes, int count) {
  host.Poke(0, bytes);
  for (int i = 0; i < count; ++i) {
    host.pc = 0;
    host.SimStep();
  }
}

TEST_F(Timers, Mode1OverflowSetsTf0) {
  host->Sfr(0x89) = 0x01;
  host->Sfr(0x88) = 0x10;
  host->Sfr(0x8A) = 0xFF;
  host->Sfr(0x8C) = 0xFF;
  Repeat(*host, {0x00}, 1);
  EXPECT_EQ(host->Sfr(0x8A), 0x00);
  EXPECT_EQ(host->Sfr(0x8C), 0x00);
  EXPECT_EQ(host->Sfr(0x88) & 0x20, 0x20);
  EXPECT_EQ(host->timer0Overflowed, 1);
}

TEST_F(Timers, Mode1FourCycleStepCarriesOnce) {
  host->Sfr(0x89) = 0x01;
  host->Sfr(0x88) = 0x10;
  host->Sfr(0x8A) = 0xFE;
  host->Sfr(0x8C) = 0x12;
  Repeat(*host, {0xA4}, 1);  // MUL AB: 4 cycles
  EXPECT_EQ(host->Sfr(0x8A), 0x02);
  EXPECT_EQ(host->Sfr(0x8C), 0x13);
}

TEST_F(Timers, Mode0Carries13Bits) {
  host->Sfr(0x89) = 0x00;
  host->Sfr(0x88) = 0x10;
  host->Sfr(0x8A) = 0x1F;
  host->Sfr(0x8C) = 0x40;
  Repeat(*host, {0x00}, 1);
  EXPECT_EQ(host->Sfr(0x8A), 0x00);
  EXPECT_EQ(host->Sfr(0x8C), 0x41);
}

TEST_F(Timers, Mode2ReloadsAndFlagsTimer1Overflows) {
  host->Sfr(0x89) = 0x20;
  host->Sfr(0x88) = 0x40;
  host->Sfr(0x8B) = 0xFE;
  host->Sfr(0x8D) = 0xFD;
  Repeat(*host, {0xA4}, 1);  // 4 ticks: FE -> carry, the excess dropped
  EXPECT_EQ(host->Sfr(0x8B), 0xFD);
  EXPECT_EQ(host->Sfr(0x88) & 0x80, 0x80);
  EXPECT_EQ(host->timer1Overflowed, 1);
}

TEST_F(Timers, Mode3SplitsTimer0AndHoldsTimer1) {
  host->Sfr(0x89) = 0x33;  // both in mode 3
  host->Sfr(0x88) = 0x50;  // TR0, TR1
  host->Sfr(0x8A) = 0x10;
  host->Sfr(0x8C) = 0xFF;  // TH0 carries on the first tick
  host->Sfr(0x8B) = 0x55;
  Repeat(*host, {0x00}, 1);
  EXPECT_EQ(host->Sfr(0x8A), 0x11);
  EXPECT_EQ(host->Sfr(0x8C), 0x00);
  EXPECT_EQ(host->Sfr(0x88) & 0xA0, 0x80) << "TF1 from TH0, TF0 not";
  EXPECT_EQ(host->Sfr(0x8B), 0x55) << "timer 1 in mode 3 holds";
  host->Sfr(0x88) = 0x10;  // TR1 off: TH0 still sets TF1
  host->Sfr(0x8C) = 0xFF;
  Repeat(*host, {0x00}, 1);
  EXPECT_EQ(host->Sfr(0x88) & 0x80, 0x80);
}

TEST_F(Timers, CounterCountsFallingEdgesOnly) {
  host->Sfr(0x89) = 0x05;  // counter, mode 1
  host->Sfr(0x88) = 0x10;
  Repeat(*host, {0xA4}, 10);
  EXPECT_EQ(host->Sfr(0x8A), 0) << "no edge, no count";
  for (int i = 0; i < 3; ++i) {
    host->portPins[3] &= static_cast<uint8_t>(~0x10);
    Repeat(*host, {0xA4}, 2);
    host->portPins[3] |= 0x10;
    Repeat(*host, {0xA4}, 1);
  }
  EXPECT_EQ(host->Sfr(0x8A), 3);
}

TEST_F(Timers, GateLowStopsTimer0) {
  host->Sfr(0x89) = 0x09;  // GATE0, mode 1
  host->Sfr(0x88) = 0x10;
  host->portPins[3] &= static_cast<uint8_t>(~0x04);
  Repeat(*host, {0x00}, 5);
  EXPECT_EQ(host->Sfr(0x8A), 0);
  host->portPins[3] |= 0x04;
  Repeat(*host, {0x00}, 5);
  EXPECT_EQ(host->Sfr(0x8A), 5);
}

TEST_F(Timers, OneTimerChipNeverTouchesTmodOrTimer1) {
  UseChip(21, 1);
  auto recording = std::make_unique<RecordingFlatHost>();
  recording->SimReset();
  recording->Sfr(0x88) = 0x50;  // TR0 and TR1
  recording->Sfr(0x8A) = 0xFF;
  recording->Sfr(0x8C) = 0xFF;
  recording->Sfr(0x8B) = 0x34;  // reload low
  recording->Sfr(0x8D) = 0x12;  // reload high
  recording->calls.clear();
  recording->SimStep();
  for (const HostCall& c : recording->calls)
    EXPECT_FALSE(c.space == LOC_SFR && c.kind == HostCall::Read && c.address == 0x89) << "read TMOD";
  EXPECT_EQ(recording->Sfr(0x8A), 0x34) << "16-bit count reloaded from 0x8B/0x8D";
  EXPECT_EQ(recording->Sfr(0x8C), 0x12);
  EXPECT_EQ(recording->Sfr(0x88) & 0x20, 0x20);
}

TEST_F(Timers, Timer2BaudGeneratorSixTicksReloadsWithoutTf2) {
  UseChip(2, 3);
  host->Sfr(0xC8) = 0x14;  // TCLK, TR2
  host->Sfr(0xCA) = 0xFE;
  host->Sfr(0xCB) = 0xFF;
  host->Sfr(0xCC) = 0xFE;
  host->Sfr(0xCD) = 0xFF;
  Repeat(*host, {0x00}, 1);
  EXPECT_EQ(host->Sfr(0xCC), 0xFE);
  EXPECT_EQ(host->Sfr(0xCD), 0xFF);
  EXPECT_EQ(host->timer2Overflowed, 1);
  EXPECT_EQ(host->Sfr(0xC8) & 0x80, 0);
}

TEST_F(Timers, Timer2CaptureOnT2exAndOverflowWithoutReload) {
  UseChip(2, 3);
  host->Sfr(0xC8) = 0x0D;  // EXEN2, TR2, CP/RL2
  host->Sfr(0xCC) = 0x10;
  host->Sfr(0xCD) = 0x20;
  host->portPins[1] &= static_cast<uint8_t>(~0x02);
  Repeat(*host, {0x00}, 1);
  EXPECT_EQ(host->Sfr(0xCA), 0x10);
  EXPECT_EQ(host->Sfr(0xCB), 0x20);
  EXPECT_EQ(host->Sfr(0xC8) & 0x40, 0x40) << "EXF2";
  host->Sfr(0xCC) = 0xFF;
  host->Sfr(0xCD) = 0xFF;
  Repeat(*host, {0x00}, 1);
  EXPECT_EQ(host->Sfr(0xC8) & 0x80, 0x80) << "TF2";
  EXPECT_EQ(host->Sfr(0xCC), 0x00);
  EXPECT_EQ(host->Sfr(0xCD), 0x00);
}

TEST_F(Timers, Timer2AutoReloadAndDownCount) {
  UseChip(2, 3);
  host->Sfr(0xC8) = 0x04;
  host->Sfr(0xCA) = 0x34;
  host->Sfr(0xCB) = 0x12;
  host->Sfr(0xCC) = 0xFF;
  host->Sfr(0xCD) = 0xFF;
  Repeat(*host, {0x00}, 1);
  EXPECT_EQ(host->Sfr(0xCD) << 8 | host->Sfr(0xCC), 0x1234);
  EXPECT_EQ(host->Sfr(0xC8) & 0x80, 0x80);

  UseChip(2, 3);
  host->Sfr(0xC8) = 0x04;
  host->Sfr(0xC9) = 0x01;  // DCEN; T2EX high: down
  host->Sfr(0xCC) = 0x00;
  host->Sfr(0xCD) = 0x00;
  Repeat(*host, {0x00}, 1);
  EXPECT_EQ(host->Sfr(0xCD) << 8 | host->Sfr(0xCC), 0xFFFF);
  EXPECT_EQ(host->Sfr(0xC8) & 0xC0, 0xC0) << "TF2 and EXF2 toggled";
}

TEST_F(Timers, TransmitterMode1SetsTiAfter320Timer1Overflows) {
  host->Sfr(0x98) = 0x40;  // mode 1
  host->Sfr(0x89) = 0x20;  // timer 1 mode 2
  host->Sfr(0x8D) = 0xFF;  // reload FF: one overflow a step
  host->Sfr(0x8B) = 0xFF;
  host->Sfr(0x88) = 0x40;
  host->Poke(0, {0x75, 0x99, 0x41});  // MOV SBUF,#0x41: 2 cycles, one overflow
  host->SimStep();
  int steps = 1;
  host->Poke(3, {0x80, 0xFE});  // SJMP $: one overflow a step
  while ((host->Sfr(0x98) & 0x02) == 0 && steps < 1000) {
    host->SimStep();
    ++steps;
  }
  EXPECT_EQ(steps, 320);
  EXPECT_EQ(host->Sfr(0x99), 0) << "SBUF itself is not written";
}

TEST_F(Timers, TransmitterModes0And2EndAfterTheirBitTimes) {
  struct Case {
    uint8_t scon, pcon;
    uint32_t cycles;  // of the frame
  };
  for (const Case c : {Case{0x00, 0x00, 8}, Case{0x80, 0x00, 59}, Case{0x80, 0x80, 30}}) {
    host = std::make_unique<FlatHost>();
    host->SimReset();
    host->Sfr(0x98) = c.scon;
    host->Sfr(0x87) = c.pcon;
    host->Poke(0, {0x75, 0x99, 0x55, 0x00, 0x80, 0xFE});  // MOV SBUF,#0x55; NOP; SJMP $
    while ((host->Sfr(0x98) & 0x02) == 0 && host->cycleCount < 1000) host->SimStep();
    EXPECT_GE(host->cycleCount, c.cycles) << std::hex << +c.scon;
    EXPECT_LT(host->cycleCount, c.cycles + 2) << std::hex << +c.scon;
  }
}

}  // namespace
