// Timers and counters 0, 1 and 2 and the serial transmitter: the modes,
// the one carry per step, gates and counter inputs, the 8052 timer 2 and
// the baud clocks that end a transmission.
#include <set>
#include <string>
#include <vector>

#include "debug/simulator/tests/S51Output.h"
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

// Mode 2 keeps the ticks beyond each carry: a step of n ticks advances the
// count by n, every carry reloads from TH, sets TF and reaches the baud
// clock, and the count goes on from the reload value.
TEST_F(Timers, Mode2KeepsTheTicksBeyondEachCarry) {
  struct Case {
    uint8_t tl, th, opcode;  // the opcode gives the step's cycles
    uint8_t tlAfter;
    int carries;
  };
  const Case cases[] = {
      {0xFE, 0xFD, 0xA4, 0xFF, 1},  // MUL AB, 4 ticks: FF, carry to FD, FE, FF
      {0xFD, 0xFD, 0xA4, 0xFE, 1},  // FE, FF, carry to FD, FE
      {0xFF, 0xFF, 0xA4, 0xFF, 4},  // a reload period of one tick: a carry a tick
      {0xFF, 0xFE, 0xA4, 0xFF, 2},  // period two: carries at ticks 1 and 3
      {0xFE, 0xFD, 0x00, 0xFF, 0},  // NOP, one tick: no carry
      {0xFF, 0x00, 0x00, 0x00, 1},  // reload 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << "TL " << +c.tl << " TH " << +c.th << " op " << +c.opcode);
    host = std::make_unique<FlatHost>();
    host->SimReset();
    host->Sfr(0x89) = 0x22;  // timers 0 and 1 in mode 2
    host->Sfr(0x88) = 0x50;  // TR0, TR1
    host->Sfr(0x8A) = host->Sfr(0x8B) = c.tl;
    host->Sfr(0x8C) = host->Sfr(0x8D) = c.th;
    Repeat(*host, {c.opcode}, 1);
    EXPECT_EQ(host->Sfr(0x8A), c.tlAfter) << "timer 0";
    EXPECT_EQ(host->Sfr(0x8B), c.tlAfter) << "timer 1";
    EXPECT_EQ(host->Sfr(0x88) & 0xA0, c.carries ? 0xA0 : 0) << "TF0 and TF1";
    EXPECT_EQ(host->timer0Overflowed, c.carries) << "the carries for the PCA's timer 0 clock";
    EXPECT_EQ(host->baudDivider, c.carries) << "the serial port's baud clock sees every carry";
  }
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

// The gate is the INT0 pin, low when an outside driver (the host's image)
// or the port latch pulls it low.
TEST_F(Timers, GateLowStopsTimer0) {
  for (const bool byLatch : {false, true}) {
    SCOPED_TRACE(byLatch ? "the latch" : "the driver");
    UseChip(4, 2);
    host->Sfr(0x89) = 0x09;  // GATE0, mode 1
    host->Sfr(0x88) = 0x10;
    uint8_t& low = byLatch ? host->Sfr(0xB0) : host->portPins[3];
    low &= static_cast<uint8_t>(~0x04);
    Repeat(*host, {0x00}, 5);
    EXPECT_EQ(host->Sfr(0x8A), 0);
    low |= 0x04;
    Repeat(*host, {0x00}, 5);
    EXPECT_EQ(host->Sfr(0x8A), 5);
  }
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
  Repeat(*host, {0x00}, 1);  // six ticks, a carry every two: three reloads
  EXPECT_EQ(host->Sfr(0xCC), 0xFE);
  EXPECT_EQ(host->Sfr(0xCD), 0xFF);
  EXPECT_EQ(host->baudDivider, 3) << "every carry reaches the baud clock";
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

  // RCAP2 is loaded at the overflow itself: the ticks of the step after it
  // count on from the reload value (MUL AB: 4 cycles, the first overflows).
  UseChip(2, 3);
  host->Sfr(0xC8) = 0x04;
  host->Sfr(0xCA) = 0x01;
  host->Sfr(0xCB) = 0xFF;
  host->Sfr(0xCC) = 0xFF;
  host->Sfr(0xCD) = 0xFF;
  Repeat(*host, {0xA4}, 1);
  EXPECT_EQ(host->Sfr(0xCD) << 8 | host->Sfr(0xCC), 0xFF04);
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
  host->Sfr(0x8D) = 0xFF;  // reload FF: a carry every cycle
  host->Sfr(0x8B) = 0xFF;
  host->Sfr(0x88) = 0x40;
  // MOV SBUF,#0x41 (2 cycles), then NOP (1 cycle) steps: the baud divider
  // starts at 0 after the reset, so the 10th rollover of the divide-by-32
  // counter is the 320th carry after the write.
  host->Poke(0, {0x75, 0x99, 0x41});
  host->SimStep();
  int steps = 1;
  while ((host->Sfr(0x98) & 0x02) == 0 && steps < 1000) {
    host->pc = 3;  // the NOP at 3
    host->SimStep();
    ++steps;
  }
  EXPECT_EQ(host->cycleCount, 320u);
  EXPECT_EQ(steps, 319) << "two carries in the first step, one in each NOP";
  EXPECT_EQ(host->Sfr(0x99), 0) << "SBUF itself is not written";
}

// A program that sends 16 characters in mode 1, polling TI: one character
// every ten bit times, 32 (SMOD 0) or 16 (SMOD 1) timer 1 carries a bit, or
// 16 carries of the 8052 timer 2 as the baud generator (it counts six ticks
// a machine cycle). The start bit waits for the divider's next rollover, so
// the polling loop takes nothing from the pace.
TEST_F(Timers, PolledUartSendsACharacterEveryTenBitTimes) {
  struct Case {
    const char* clock;
    uint8_t timers;
    std::vector<uint8_t> setup;  // starts the baud clock
    double cyclesPerCharacter;   // 10 bits x carries a bit x cycles a carry
  };
  auto timer1 = [](uint8_t th1, uint8_t pcon) {
    return std::vector<uint8_t>{0x75, 0x87, pcon,  // MOV PCON,#pcon
                                0x75, 0x89, 0x20,  // MOV TMOD,#0x20
                                0x75, 0x8D, th1,   // MOV TH1,#th1
                                0x75, 0x8B, th1,   // MOV TL1,#th1
                                0xD2, 0x8E};       // SETB TR1
  };
  auto timer2 = [](uint8_t rcap2l) {
    return std::vector<uint8_t>{0x75, 0xCB, 0xFF,    // MOV RCAP2H,#0xFF
                                0x75, 0xCA, rcap2l,  // MOV RCAP2L,#rcap2l
                                0x75, 0xCD, 0xFF,    // MOV TH2,#0xFF
                                0x75, 0xCC, rcap2l,  // MOV TL2,#rcap2l
                                0x75, 0xC8, 0x34};   // MOV T2CON,#0x34: RCLK, TCLK, TR2
  };
  const Case cases[] = {
      {"timer 1, TH1 FD", 2, timer1(0xFD, 0x00), 960},     // 9600 baud at 11.0592 MHz
      {"timer 1, TH1 FD, SMOD", 2, timer1(0xFD, 0x80), 480},  // 19200 baud
      {"timer 1, TH1 FA", 2, timer1(0xFA, 0x00), 1920},    // 4800 baud
      {"timer 2, RCAP2 FFDC", 3, timer2(0xDC), 960},       // 9600 baud: 16 x 36 / 6 cycles a bit
      {"timer 2, RCAP2 FFB8", 3, timer2(0xB8), 1920},      // 4800 baud
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clock);
    UseChip(4, c.timers);
    std::vector<uint8_t> program = {0x75, 0x98, 0x40};  // MOV SCON,#0x40
    program.insert(program.end(), c.setup.begin(), c.setup.end());
    program.insert(program.end(), {0x7F, 0x10,         // MOV R7,#16
                                   0x74, 0x41,         // MOV A,#'A'
                                   0xF5, 0x99,         // MOV SBUF,A
                                   0x30, 0x99, 0xFD,   // JNB TI,$
                                   0xC2, 0x99,         // CLR TI
                                   0x04,               // INC A
                                   0xDF, 0xF6});       // DJNZ R7,MOV SBUF
    const uint16_t end = static_cast<uint16_t>(program.size());
    program.insert(program.end(), {0x80, 0xFE});       // SJMP $
    for (size_t i = 0; i < program.size(); ++i) host->Code(static_cast<uint16_t>(i)) = program[i];
    std::vector<uint32_t> tiRises;
    bool ti = false;
    for (int steps = 0; steps < 200000 && host->pc != end; ++steps) {
      host->SimStep();
      const bool now = (host->Sfr(0x98) & 0x02) != 0;
      if (now && !ti) tiRises.push_back(host->cycleCount);
      ti = now;
    }
    ASSERT_EQ(host->pc, end) << "the loop ends";
    ASSERT_EQ(tiRises.size(), 16u);
    for (size_t i = 1; i < tiRises.size(); ++i)
      EXPECT_NEAR(tiRises[i] - tiRises[i - 1], c.cyclesPerCharacter, 4) << "character " << i;
    EXPECT_NEAR((tiRises.back() - tiRises.front()) / 15.0, c.cyclesPerCharacter, 1.0);
  }
}

// Bit 4 of SFR 0xC8 is TCLK only on a chip with an 8052 timer 2; on the
// 80C552 family it is TM2IR's compare flag CMI0, on the 80C515 T2CON's
// reload bit T2R0, and a plain 80C51 has no SFR there. With timer 1 as the
// baud clock the character must go out on those chips; on an 8052 TCLK
// hands the clock to timer 2, which is stopped, so TI never rises.
TEST_F(Timers, TransmitterTakesTimer2AsBaudClockOnlyOnAn8052) {
  struct Case {
    uint16_t chip;
    uint8_t timers;
    bool sends;
  };
  const Case cases[] = {
      {72, 3, true},  // 87C552: TM2IR
      {14, 3, true},  // 80C552: TM2IR, its unit not modelled
      {33, 3, true},  // 80C515: T2CON of the compare timer
      {4, 2, true},   // 80C51: no timer 2
      {5, 3, false},  // 80C52: TCLK
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "chip " << c.chip);
    UseChip(c.chip, c.timers);
    host->Poke(0x0000, {0x75, 0x98, 0x40,  // MOV SCON,#0x40
                        0x75, 0x89, 0x20,  // MOV TMOD,#0x20
                        0x75, 0x8D, 0xFD,  // MOV TH1,#0xFD
                        0x75, 0x8B, 0xFD,  // MOV TL1,#0xFD
                        0xD2, 0x8E,        // SETB TR1
                        0x75, 0xC8, 0x10,  // MOV 0xC8,#0x10
                        0xF5, 0x99,        // MOV SBUF,A
                        0x30, 0x99, 0xFD,  // JNB TI,$
                        0x80, 0xFE});      // 0x0016: SJMP $
    for (int steps = 0; steps < 5000 && host->pc != 0x16; ++steps) host->SimStep();
    EXPECT_EQ(host->pc == 0x16, c.sends);
    if (c.sends) { EXPECT_NEAR(host->cycleCount, 960 + 20, 96 + 20) << "one character at 9600 baud"; }
  }
}

// Timer 0 in mode 2 with its interrupt: the period is 256 - TH0 cycles on
// average, with a main loop of mixed 1- and 2-cycle instructions whose
// steps cross the carry with ticks to spare.
TEST_F(Timers, Mode2InterruptPeriodIs256MinusTh0) {
  for (const uint8_t th0 : {uint8_t{0x38}, uint8_t{0x9C}, uint8_t{0xE1}}) {
    SCOPED_TRACE(testing::Message() << std::hex << "TH0 " << +th0);
    host = std::make_unique<FlatHost>();
    host->SimReset();
    host->Poke(0x0000, {0x02, 0x00, 0x30});  // LJMP 0x0030
    host->Poke(0x000B, {0x32});              // RETI
    host->Poke(0x0030, {0x75, 0x89, 0x02,    // MOV TMOD,#0x02
                        0x75, 0x8C, th0,     // MOV TH0,#th0
                        0x75, 0x8A, th0,     // MOV TL0,#th0
                        0x75, 0xA8, 0x82,    // MOV IE,#0x82
                        0xD2, 0x8C,          // SETB TR0
                        0x00,                // 0x003E: NOP
                        0x80, 0xFD});        // SJMP 0x003E
    std::vector<uint32_t> entries;
    for (int steps = 0; steps < 400000 && entries.size() < 101; ++steps) {
      const uint32_t before = host->entryCount;
      const uint32_t cycles = host->cycleCount;
      host->SimStep();
      if (host->entryCount != before) entries.push_back(cycles);
    }
    ASSERT_EQ(entries.size(), 101u);
    EXPECT_NEAR((entries.back() - entries.front()) / 100.0, 256 - th0, 0.05);
  }
}

// A write to a timer register lands at the end of the instruction's last
// machine cycle: the instruction that starts a timer is not counted, the
// one that stops it is, a loaded count goes on from the instruction after
// the load, and a new mode or run bit acts from the next instruction. Each
// program runs from 0 step by step and by the fast run.
TEST_F(Timers, WritesToTimerRegistersTakeEffectAfterTheInstruction) {
  struct Case {
    const char* name;
    uint8_t timers, tmod, tcon, low, high;  // timer 0's (timer 2's for three timers) count before
    std::vector<uint8_t> program;
    int instructions;
    uint8_t lowAfter, highAfter, tconAfter;
  };
  const Case cases[] = {
      {"SETB TR0 is not counted", 2, 0x01, 0x00, 0x00, 0x00, {0xD2, 0x8C, 0x00, 0x00}, 3, 0x02, 0x00, 0x10},
      {"MOV TCON,#10h is not counted", 2, 0x01, 0x00, 0x00, 0x00, {0x75, 0x88, 0x10, 0x00}, 2, 0x01, 0x00, 0x10},
      {"CLR TR0 is counted", 2, 0x01, 0x10, 0x05, 0x00, {0xC2, 0x8C, 0x00}, 2, 0x06, 0x00, 0x00},
      {"MOV TL0,#40h: the count goes on after the load", 2, 0x01, 0x10, 0x05, 0x00, {0x75, 0x8A, 0x40, 0x00}, 2,
       0x41, 0x00, 0x10},
      {"MOV TH0,#40h over a carry of its own cycles", 2, 0x01, 0x10, 0xFF, 0x12, {0x75, 0x8C, 0x40}, 1, 0x01, 0x40,
       0x10},
      {"MOV TMOD,#02h counts its cycles in the old mode", 2, 0x01, 0x10, 0xFF, 0x80, {0x75, 0x89, 0x02, 0x00}, 2,
       0x02, 0x81, 0x10},
      {"SETB TR1 in an overflowing step keeps TF0", 2, 0x01, 0x10, 0xFF, 0xFF, {0xD2, 0x8E}, 1, 0x00, 0x00, 0x70},
      {"JBC TF0 on a clear flag keeps the overflow of its cycles", 2, 0x01, 0x10, 0xFE, 0xFF, {0x10, 0x8D, 0x00}, 1,
       0x00, 0x00, 0x30},
      {"SETB TR2 is not counted", 3, 0x00, 0x00, 0x00, 0x00, {0xD2, 0xCA, 0x00, 0x00}, 3, 0x02, 0x00, 0x00},
      {"MOV TL2,#40h: the count goes on after the load", 3, 0x00, 0x00, 0x05, 0x00, {0x75, 0xCC, 0x40, 0x00}, 2,
       0x41, 0x00, 0x00},
  };
  for (const Case& c : cases) {
    for (const bool fast : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (fast ? ", fast run" : ", step by step"));
      UseChip(4, c.timers);
      const bool timer2 = c.timers == 3;
      host->Sfr(0x89) = c.tmod;
      host->Sfr(0x88) = c.tcon;
      if (timer2) host->Sfr(0xC8) = 0x04;  // TR2, unless the program sets it
      if (timer2 && c.program[0] == 0xD2) host->Sfr(0xC8) = 0x00;
      host->Sfr(timer2 ? 0xCC : 0x8A) = c.low;
      host->Sfr(timer2 ? 0xCD : 0x8C) = c.high;
      for (std::size_t i = 0; i < c.program.size(); ++i) host->Code(static_cast<uint16_t>(i)) = c.program[i];
      host->pc = 0;
      if (fast) {
        host->BeginGo();
        host->AttachDirectView(host->DirectView());
        EXPECT_EQ(host->RunFast(static_cast<uint32_t>(c.instructions), nullptr),
                  static_cast<uint32_t>(c.instructions));
      } else {
        for (int i = 0; i < c.instructions; ++i) host->SimStep();
      }
      EXPECT_EQ(host->Sfr(timer2 ? 0xCC : 0x8A), c.lowAfter);
      EXPECT_EQ(host->Sfr(timer2 ? 0xCD : 0x8C), c.highAfter);
      EXPECT_EQ(host->Sfr(0x88), c.tconAfter);
      if (timer2) { EXPECT_EQ(host->Sfr(0xC8), 0x04); }
    }
  }
}

// Serial modes 0 and 2 by the 8051 data sheet's timing: the write to SBUF
// lands at S6P2, the last state of the writing instruction's last machine
// cycle. Mode 0 sets TI at S1P1 of the 10th machine cycle after the write,
// so the instruction that starts 9 cycles after the writing one ends is the
// first to read it set, whichever instruction wrote. Mode 2 sets TI at the
// 11th rollover after the write of a divide-by-16 counter that counts every
// phase-2 clock (SMOD 1) or every second one (SMOD 0), free running from
// reset: the delay follows the counter's phase. This counts it clock by
// clock: the first cycle boundary after the rollover, from the cycle count
// at the end of the writing instruction.
uint32_t Mode2TiCycle(uint32_t writtenAt, bool smod) {
  const uint64_t write = 12ull * writtenAt - 1;  // the oscillator period of S6P2
  unsigned counter = 0, phase2 = 0, rollovers = 0;
  for (uint64_t t = 1;; t += 2) {  // phase 2 of each state
    if (!smod && ++phase2 % 2 != 0) continue;
    counter = (counter + 1) % 16;
    if (counter != 0 || t <= write) continue;
    if (++rollovers == 11) return static_cast<uint32_t>(t / 12 + 1);
  }
}

TEST_F(Timers, TransmitterModes0And2SetTiAtTheDataSheetsCycle) {
  struct Case {
    const char* what;
    uint8_t scon, pcon;
    std::vector<uint8_t> write;  // the instruction that writes SBUF
  };
  const Case cases[] = {
      {"mode 0, MOV SBUF,A", 0x00, 0x00, {0xF5, 0x99}},
      {"mode 0, MOV SBUF,#data (two cycles)", 0x00, 0x00, {0x75, 0x99, 0x55}},
      {"mode 2, SMOD 0", 0x80, 0x00, {0xF5, 0x99}},
      {"mode 2, SMOD 1", 0x80, 0x80, {0xF5, 0x99}},
      {"mode 2, SMOD 1, MOV SBUF,#data", 0x80, 0x80, {0x75, 0x99, 0x55}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::set<uint32_t> delays;
    // 0 to 15 NOPs before the write: every phase of the mode 2 counter.
    for (uint16_t nops = 0; nops < 16; ++nops) {
      host = std::make_unique<FlatHost>();
      host->SimReset();
      host->Sfr(0x98) = c.scon;
      host->Sfr(0x87) = c.pcon;
      for (size_t k = 0; k < c.write.size(); ++k) host->Code(static_cast<uint16_t>(nops + k)) = c.write[k];
      while (host->pc < nops) host->SimStep();
      host->SimStep();
      const uint32_t writtenAt = host->cycleCount;
      while ((host->Sfr(0x98) & 0x02) == 0 && host->cycleCount < writtenAt + 100) host->SimStep();
      const uint32_t expected = c.scon == 0 ? writtenAt + 9 : Mode2TiCycle(writtenAt, c.pcon != 0);
      EXPECT_EQ(host->cycleCount, expected) << nops << " NOPs before, written at cycle " << writtenAt;
      delays.insert(host->cycleCount - writtenAt);
    }
    if (c.scon == 0) {
      EXPECT_EQ(delays, std::set<uint32_t>{9});
    } else {
      EXPECT_EQ(*delays.begin(), c.pcon != 0 ? 27u : 54u) << "the earliest phase";
      EXPECT_EQ(*delays.rbegin(), c.pcon != 0 ? 30u : 59u) << "the latest phase";
    }
  }
}

// serialtime.asm: MOV SBUF,A in mode 0, mode 2 with SMOD 0 and with SMOD 1,
// each followed by 0, 1 or 2 NOPs and a three-cycle poll loop (INC R7; JNB
// TI) whose passes it keeps, six writes a mode. The program's counts follow
// the cycles at which this run reads TI set, and those are the data sheet's
// (above). s51 agrees in mode 0 only where a one-cycle write and a count
// from the instruction after it meet: it sets TI 7 cycles after the write;
// in mode 2 it shifts at twice the data sheet's rate (about 29 cycles a
// frame with SMOD 0, 16 with SMOD 1).
TEST_F(Timers, SerialTimeFixtureSeesTiAtTheDataSheetsCycles) {
  std::string error;
  ASSERT_TRUE(host->LoadIntelHex(FixtureDir() + "/serialtime.ihx", error)) << error;
  constexpr uint32_t kHalt = 0x4D;
  std::vector<unsigned> passes;  // the expected count of each write
  uint32_t writtenAt = 0;
  unsigned nops = 0;
  bool smod = false, sending = false;
  uint8_t scon = 0;
  for (int steps = 0; host->pc != kHalt && steps < 100000; ++steps) {
    const uint32_t pc = host->pc, before = host->cycleCount;
    const bool writes = host->Code(static_cast<uint16_t>(pc)) == 0xF5 && host->Code(static_cast<uint16_t>(pc + 1)) == 0x99;
    host->SimStep();
    if (writes) {
      ASSERT_FALSE(sending) << "a write before TI";
      sending = true;
      writtenAt = host->cycleCount;
      scon = host->Sfr(0x98);
      smod = (host->Sfr(0x87) & 0x80) != 0;
      nops = 0;
      while (host->Code(static_cast<uint16_t>(host->pc + nops)) == 0x00) ++nops;
    } else if (sending && (host->Sfr(0x98) & 0x02) != 0) {
      sending = false;
      const uint32_t expected = (scon & 0xC0) == 0 ? writtenAt + 9 : Mode2TiCycle(writtenAt, smod);
      // TI is set by the step whose cycles reach that cycle.
      EXPECT_LT(before, expected) << "write " << passes.size() << " at cycle " << writtenAt;
      EXPECT_GE(host->cycleCount, expected) << "write " << passes.size() << " at cycle " << writtenAt;
      // Pass i's JNB starts nops + 3i - 2 cycles after the write.
      const uint32_t delay = expected - writtenAt;
      unsigned i = 1;
      while (nops + 3 * i - 2 < delay) ++i;
      passes.push_back(i);
    }
  }
  ASSERT_EQ(host->pc, kHalt);
  ASSERT_EQ(passes.size(), 18u);
  for (size_t k = 0; k < passes.size(); ++k) EXPECT_EQ(host->Data(static_cast<uint8_t>(0x30 + k)), passes[k]) << "write " << k;
}

}  // namespace
