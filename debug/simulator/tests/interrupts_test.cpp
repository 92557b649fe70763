// The interrupt controller of every chip family: each source position with
// its request and enable set is entered at the vector the chip's table
// gives, with its flag cleared on entry where the chip does so; levels order
// the sources; an interrupt in service blocks equal and lower levels until
// RETI; the external interrupt inputs.
#include <bitset>

#include "debug/simulator/InterruptTables.h"
#include "debug/simulator/tests/SimFixture.h"

namespace {

struct FamilyCase {
  uint16_t chip;
  uint8_t timers;
  std::vector<uint8_t> vectors;  // per polling position, as the data sheets give them
  const char* clears;            // per position: 1 when entry clears the request
};

// Written from the chips' interrupt tables, independently of InterruptTables.h.
const FamilyCase kFamilies[] = {
    {4, 2, {0x03, 0x0B, 0x13, 0x1B, 0x23, 0x2B}, "111100"},
    {2, 3, {0x03, 0x0B, 0x13, 0x1B, 0x23, 0x2B}, "111100"},
    {151, 3, {0x03, 0x0B, 0x13, 0x1B, 0x23, 0x2B}, "111100"},
    {8, 2, {0x03, 0x0B, 0x13, 0x1B, 0x23}, "11110"},
    {21, 1, {0x03, 0x0B, 0x13, 0x1B, 0x1B}, "11100"},
    {93, 1, {0x03, 0x0B, 0x13}, "111"},
    {27, 3, {0x03, 0x0B, 0x13, 0x1B, 0x33, 0x23, 0x2B}, "1111000"},
    {76, 3, {0x03, 0x0B, 0x13, 0x1B, 0x23, 0x2B, 0x33}, "1111000"},
    {42, 1, {0x03, 0x0B, 0x13, 0x33, 0x1B, 0x23, 0x2B}, "1111100"},
    {66, 3, {0x03, 0x53, 0x53, 0x0B, 0x13, 0x1B, 0x23}, "1011110"},
    {71, 2, {0x03, 0x0B, 0x13, 0x1B, 0x23, 0x2B, 0x33}, "1111001"},
    {117, 2, {0x03, 0x0B, 0x13, 0x1B, 0x33, 0x23, 0x2B}, "1111000"},
    {163, 3, {0x03, 0x53, 0x0B, 0x13, 0x1B, 0x23, 0x2B, 0x33}, "10111000"},
    {14, 3, {0x03, 0x53, 0x53, 0x0B, 0x33, 0x5B, 0x13, 0x3B, 0x63, 0x1B, 0x43, 0x6B, 0x23, 0x4B, 0x73},
     "100100100100000"},
    {43, 3, {0x03, 0x53, 0x53, 0x0B, 0x33, 0x5B, 0x13, 0x3B, 0x63, 0x1B, 0x43, 0x6B, 0x23, 0x4B, 0x73},
     "100100100100000"},
    {160, 3, {0x03, 0x53, 0x53, 0x0B, 0x33, 0x5B, 0x13, 0x3B, 0x63, 0x1B, 0x43, 0x6B, 0x23, 0x4B, 0x73},
     "100100100100000"},
    {16, 3, {0x03, 0x2B, 0x0B, 0x33, 0x5B, 0x13, 0x3B, 0x63, 0x1B, 0x43, 0x6B, 0x23, 0x4B, 0x73},
     "10100100100000"},
    {127, 2, {0x03, 0x53, 0x0B, 0x33, 0x5B, 0x13, 0x3B, 0x63, 0x1B, 0x43, 0x4B, 0x73}, "101001001000"},
    {108, 3, {0x03, 0x0B, 0x13, 0x1B, 0x23, 0x2B, 0x3B, 0x43, 0x4B, 0x53, 0x5B, 0x63, 0x6B}, "1111000111110"},
    {107, 3, {0x03, 0x0B, 0x13, 0x1B, 0x23, 0x2B, 0x3B, 0x43, 0x4B, 0x53, 0x5B, 0x63}, "111100011111"},
    {35, 3, {0x03, 0x43, 0x0B, 0x4B, 0x13, 0x53, 0x1B, 0x5B, 0x23, 0x63, 0x2B, 0x6B}, "101111110101"},
    {63, 3, {0x03, 0x43, 0x0B, 0x4B, 0x13, 0x53, 0x1B, 0x5B, 0x23, 0x63, 0x2B, 0xAB}, "101110100000"},
    {37, 3, {0x03, 0x83, 0x43, 0x0B, 0x4B, 0x13, 0x93, 0x53, 0x1B, 0x9B, 0x5B, 0x23, 0xA3, 0x63, 0x2B, 0xAB, 0x6B},
     "10011101111011011"},
    {120, 3, {0x03, 0x43, 0x0B, 0x4B, 0x13, 0x93, 0x53, 0xD3, 0x1B, 0x9B, 0x5B, 0xDB, 0x23, 0xA3, 0x63, 0xE3, 0x2B,
              0xAB, 0x6B},
     "1011101110110011001"},
};

using Interrupts = SimFixture;

// Raises the request of a row; returns false when the request did not come
// from SFR bits (and so cannot be seen in them afterwards).
void Raise(FlatHost& host, const sim::irq::Request& r) {
  using sim::irq::Test;
  switch (r.test) {
    case Test::Any: case Test::Either: case Test::All: case Test::AllOrAny:
      host.Sfr(r.sfrA) |= r.maskA;
      break;
    case Test::Both:
      host.Sfr(r.sfrA) |= r.maskA;
      host.Sfr(r.sfrB) |= r.maskB;
      break;
    case Test::I2cTimer: host.i2cTimerRequest = 1; break;
    case Test::Pwm: host.pwmRequest = 1; break;
    case Test::Pca: host.Sfr(0xD8) |= 0x01; host.Sfr(0xDA) |= 0x01; break;
    case Test::T2Of552: host.Sfr(0xC8) |= 0x80; host.Sfr(0xEA) |= 0x80; break;
  }
}

bool StillRequested(FlatHost& host, const sim::irq::Request& r) {
  using sim::irq::Test;
  switch (r.test) {
    case Test::I2cTimer: return host.i2cTimerRequest != 0;
    case Test::Pwm: return host.pwmRequest != 0;
    case Test::Pca: return (host.Sfr(0xD8) & 1) != 0;
    case Test::T2Of552: return (host.Sfr(0xC8) & 0x80) != 0;
    default: return (host.Sfr(r.sfrA) & r.maskA) != 0;
  }
}

TEST_F(Interrupts, EveryFamilyEveryPositionEntersItsVector) {
  for (const FamilyCase& f : kFamilies) {
    const sim::irq::Family& family = sim::irq::FamilyOf(TraitsOfChipType(f.chip).interrupts);
    ASSERT_EQ(family.count, f.vectors.size()) << "chip " << f.chip;
    for (unsigned n = 0; n < family.count; ++n) {
      SCOPED_TRACE(testing::Message() << "chip " << f.chip << " position " << n);
      const sim::irq::Source& s = family.source[n];
      UseChip(f.chip, f.timers);
      host->pc = 0x0200;
      Raise(*host, s.request);
      host->SimStep();
      EXPECT_EQ(host->pc, 0x0201u) << "entered without its enable bit";
      host->Sfr(0xA8) |= 0x80;
      host->Sfr(s.enable.sfr) |= static_cast<uint8_t>(1u << s.enable.bit);
      host->SimStep();
      EXPECT_EQ(host->pc, f.vectors[n]);
      EXPECT_EQ(host->Data(0x08), 0x01) << "return address low";
      EXPECT_EQ(host->Data(0x09), 0x02) << "return address high";
      EXPECT_EQ(!StillRequested(*host, s.request), f.clears[n] == '1');
      EXPECT_EQ(host->callers[0], 0x0201 - 3);
    }
  }
}

TEST_F(Interrupts, C751SerialEntryClearsTheI2cTimerRequest) {
  UseChip(21, 1);
  host->i2cTimerRequest = 1;
  host->Sfr(0x98) = 0x40;
  host->Sfr(0xA8) = 0x90;  // EA and IE.4 only: position 4
  host->SimStep();
  EXPECT_EQ(host->pc, 0x001Bu);
  EXPECT_EQ(host->i2cTimerRequest, 0);
  EXPECT_EQ(host->Sfr(0x98), 0x40);
}

TEST_F(Interrupts, EaClearBlocksEverything) {
  host->Sfr(0x88) = 0xAA;  // IE0, IE1, TF0, TF1
  host->Sfr(0xA8) = 0x7F;
  uint32_t low, high;
  EXPECT_EQ(host->PollInterrupt(low, high), 0u);
  host->SimStep();
  EXPECT_EQ(host->pc, 1u);
}

TEST_F(Interrupts, Timer0EntryPushesJumpsAndClearsTf0) {
  host->pc = 0x0123;
  host->Sfr(0xA8) = 0x82;
  host->Sfr(0x88) = 0x20;
  host->SimStep();
  EXPECT_EQ(host->pc, 0x000Bu);
  EXPECT_EQ(host->Sfr(0x88) & 0x20, 0);
  EXPECT_EQ(host->Sfr(0x81), 0x09);
  EXPECT_EQ(host->Data(0x08), 0x23);
  EXPECT_EQ(host->Data(0x09), 0x01);
  EXPECT_EQ(host->levelInService[0], 1);
}

// The response time of the data sheet: a request is latched at S5P2 of a
// machine cycle and polled in the next, and the hardware call (two
// cycles) follows the instruction whose last cycle that poll falls in. A
// timer overflow in an instruction's last cycle is therefore taken after
// the next instruction; a flag or INT pin an instruction writes lands at
// S6P2 of its last cycle, is latched in the next cycle and polled in the
// one after; a write to IE or IP holds the entry for one more instruction,
// also for a request polled during the write (the data sheet blocks the
// call while the instruction in progress is RETI or a write to IE or IP).
// Each case runs a program from 0x0100 to the vector and reads the return
// address the entry pushed (the instruction it interrupted) and its
// cycles. s51 enters one instruction earlier in the software and pin cases
// and charges one cycle for the call.
TEST_F(Interrupts, EntryFollowsTheDataSheetResponseTime) {
  struct Case {
    const char* name;
    uint8_t ie, tcon, tl0;
    std::vector<uint8_t> program;  // at 0x0100
    uint16_t vector, interrupted;
  } cases[] = {
      {"overflow before the last cycle", 0x82, 0x10, 0xFF, {0x85, 0x31, 0x30, 0xA4, 0x00}, 0x0B, 0x0103},
      {"overflow in the last cycle", 0x82, 0x10, 0xFF, {0x00, 0xA4, 0x00}, 0x0B, 0x0102},
      {"overflow in a two-cycle instruction's last", 0x82, 0x10, 0xFE, {0x85, 0x31, 0x30, 0x00, 0x00}, 0x0B, 0x0104},
      {"SETB TF0, one-cycle instructions", 0x82, 0x00, 0x00, {0xD2, 0x8D, 0x00, 0x00, 0x00}, 0x0B, 0x0104},
      {"SETB TF0, a two-cycle instruction", 0x82, 0x00, 0x00, {0xD2, 0x8D, 0x85, 0x31, 0x30, 0x00}, 0x0B, 0x0105},
      {"CLR P3.2 with IT0 set", 0x81, 0x01, 0x00, {0xC2, 0xB2, 0x00, 0x00, 0x00}, 0x03, 0x0104},
      {"SETB EA with TF0 pending", 0x02, 0x20, 0x00, {0xD2, 0xAF, 0x00, 0x00, 0x00}, 0x0B, 0x0103},
      // The overflow in MOV IP,#0's first cycle is polled in its second,
      // but the write to IP blocks the call: the NOP after it runs first.
      {"overflow during MOV IP,#0", 0x82, 0x10, 0xFF, {0x75, 0xB8, 0x00, 0x00, 0x00}, 0x0B, 0x0104},
      {"overflow during MOV IE,#0x82", 0x82, 0x10, 0xFF, {0x75, 0xA8, 0x82, 0x00, 0x00}, 0x0B, 0x0104},
      // The same write of another SFR lets the call follow it.
      {"overflow during MOV B,#0", 0x82, 0x10, 0xFF, {0x75, 0xF0, 0x00, 0x00, 0x00}, 0x0B, 0x0103},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseChip(4, 2);
    host->Sfr(0x89) = 0x01;  // timer 0 in mode 1
    host->Sfr(0x8C) = 0xFF;
    host->Sfr(0x8A) = c.tl0;
    host->Sfr(0x88) = c.tcon;
    host->Sfr(0xA8) = c.ie;
    for (size_t i = 0; i < c.program.size(); ++i) host->Poke(static_cast<uint16_t>(0x100 + i), {c.program[i]});
    host->pc = 0x0100;
    uint32_t entryCycles = 0;
    for (int step = 0; step < 8 && host->pc != c.vector; ++step) {
      const uint32_t before = host->cycleCount;
      host->SimStep();
      entryCycles = host->cycleCount - before;
    }
    ASSERT_EQ(host->pc, c.vector);
    const uint8_t sp = host->Sfr(0x81);
    EXPECT_EQ(host->Data(sp) << 8 | host->Data(static_cast<uint8_t>(sp - 1)), c.interrupted);
    EXPECT_EQ(entryCycles, 2u) << "the hardware call";
  }
}

TEST_F(Interrupts, HigherLevelWinsOverLowerPosition) {
  host->Sfr(0xA8) = 0x89;  // EA, EX0, ET1
  host->Sfr(0x88) = 0x82;  // TF1, IE0
  host->Sfr(0xB8) = 0x08;  // PT1
  host->SimStep();
  EXPECT_EQ(host->pc, 0x001Bu);
  EXPECT_EQ(host->levelInService[1], 1);
  // IE0 (level 0) waits while level 1 is in service, then follows RETI
  // after one more instruction.
  host->Poke(0x001B, {0x00, 0x32});  // NOP; RETI
  host->SimStep();
  EXPECT_EQ(host->pc, 0x001Cu);
  host->SimStep();
  EXPECT_EQ(host->pc, 0x0000u);
  EXPECT_EQ(host->levelInService[1], 0);
  host->SimStep();
  EXPECT_EQ(host->pc, 0x0001u) << "RETI holds interrupts for one instruction";
  host->SimStep();
  EXPECT_EQ(host->pc, 0x0003u);
}

TEST_F(Interrupts, InServiceLevelBlocksEqualAndLowerButNotHigher) {
  UseChip(2, 3);  // 8052: four levels
  host->levelInService[1] = 1;
  host->Sfr(0xA8) = 0x82;
  host->Sfr(0x88) = 0x20;
  host->Sfr(0xB8) = 0x02;  // TF0 at level 1
  host->SimStep();
  EXPECT_EQ(host->pc, 1u) << "level 1 waits while level 1 is served";
  host->Sfr(0xB7) = 0x02;  // TF0 at level 3
  host->SimStep();
  EXPECT_EQ(host->pc, 0x000Bu);
  EXPECT_EQ(host->levelInService[3], 1);
}

TEST_F(Interrupts, PendingWhileTopLevelInServiceExecutesTheInstruction) {
  host->levelInService[3] = 1;
  host->Sfr(0xA8) = 0x82;
  host->Sfr(0x88) = 0x20;
  host->Poke(0, {0x74, 0x42});  // MOV A,#0x42
  host->SimStep();
  EXPECT_EQ(A(), 0x42);
}

TEST_F(Interrupts, PcaChipSerialRequestWithoutPcaFlag) {
  UseChip(27, 3);
  host->Sfr(0xA8) = 0xD0;  // EA, EC (IE.6), ES
  host->Sfr(0x98) = 0x01;  // RI
  uint32_t low, high;
  EXPECT_EQ(host->PollInterrupt(low, high), 1u << 5);
  host->SimStep();
  EXPECT_EQ(host->pc, 0x0023u);
  EXPECT_EQ(host->Sfr(0x98), 0x01) << "the serial flag stays";
}

TEST_F(Interrupts, C515IrconBit1IsClearedBit0Stays) {
  UseChip(35, 3);
  host->Sfr(0xA8) = 0x80;
  host->Sfr(0xB8) = 0x03;
  host->Sfr(0xC0) = 0x02;
  host->SimStep();
  EXPECT_EQ(host->pc, 0x004Bu);
  EXPECT_EQ(host->Sfr(0xC0) & 0x02, 0);
  UseChip(35, 3);
  host->Sfr(0xA8) = 0x80;
  host->Sfr(0xB8) = 0x01;
  host->Sfr(0xC0) = 0x01;
  host->SimStep();
  EXPECT_EQ(host->pc, 0x0043u);
  EXPECT_EQ(host->Sfr(0xC0) & 0x01, 1);
}

// The INT pins as the interrupt logic sees them: an outside driver (the
// host's pin image) or the port latch pulls a pin low, so a program that
// clears P3.2 or P3.3 itself makes the edge, as on the chip.
TEST_F(Interrupts, EdgeTriggeredIntIsSetOncePerFallingEdge) {
  struct Case {
    const char* name;
    bool byLatch;    // the program's latch, else the host's pin image
    uint8_t pin;     // P3 bit
    uint8_t flag;    // TCON bit of IE0 or IE1
  } cases[] = {{"INT0 by its driver", false, 0x04, 0x02}, {"INT0 by the latch", true, 0x04, 0x02},
               {"INT1 by its driver", false, 0x08, 0x08}, {"INT1 by the latch", true, 0x08, 0x08}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseChip(4, 2);
    const uint8_t modes = 0x05;  // IT0, IT1
    host->Sfr(0x88) = modes;
    host->SimStep();
    EXPECT_EQ(host->Sfr(0x88) & c.flag, 0);
    uint8_t& low = c.byLatch ? host->Sfr(0xB0) : host->portPins[3];
    low &= static_cast<uint8_t>(~c.pin);
    host->SimStep();
    EXPECT_EQ(host->Sfr(0x88) & 0x0A, c.flag);
    host->Sfr(0x88) = modes;
    host->SimStep();
    EXPECT_EQ(host->Sfr(0x88) & 0x0A, 0) << "not again while the pin stays low";
  }
}

TEST_F(Interrupts, LevelTriggeredInt0ReRaisesAfterEntry) {
  host->portPins[3] &= static_cast<uint8_t>(~0x04);
  host->Sfr(0xA8) = 0x81;
  host->SimStep();  // the pin is latched in this NOP's cycle
  EXPECT_EQ(host->Sfr(0x88) & 0x02, 0x02);
  host->SimStep();  // and polled in this one's
  EXPECT_EQ(host->pc, 0x0002u);
  host->SimStep();  // entry clears IE0, the low pin sets it again
  EXPECT_EQ(host->pc, 0x0003u);
  EXPECT_EQ(host->Sfr(0x88) & 0x02, 0x02);
}

TEST_F(Interrupts, PinsNeverChangedRaiseNothing) {
  host->Sfr(0x88) = 0x05;
  for (int i = 0; i < 50; ++i) host->SimStep();
  EXPECT_EQ(host->Sfr(0x88) & 0x0A, 0);
}

TEST_F(Interrupts, ExternalInterruptEndsPowerDown) {
  host->Sfr(0x87) = 0x02;
  host->Sfr(0xA8) = 0x81;
  host->Sfr(0x88) = 0x02;
  host->SimStep();
  EXPECT_EQ(host->pc, 0u) << "the step that finds power-down does nothing";
  EXPECT_EQ(host->Sfr(0x87) & 0x02, 0);
  host->SimStep();
  EXPECT_EQ(host->pc, 0x0003u);
}

TEST_F(Interrupts, AnyRequestEndsIdle) {
  host->Sfr(0x87) = 0x01;
  host->Sfr(0xA8) = 0x82;
  host->Sfr(0x88) = 0x20;
  host->SimStep();
  EXPECT_EQ(host->Sfr(0x87) & 0x01, 0);
  EXPECT_EQ(host->pc, 0x000Bu);
}

TEST_F(Interrupts, DallasInputsSetTheirFlagsOnTheirEdges) {
  UseChip(108, 3);
  host->portPins[1] = 0x5F;  // P1.5 and P1.7 fall
  host->SimStep();
  EXPECT_EQ(host->Sfr(0x91) & 0xF0, 0xA0);
  host->portPins[1] = 0xFF;  // P1.5 and P1.7 rise: nothing new
  host->Sfr(0x91) = 0;
  host->SimStep();
  EXPECT_EQ(host->Sfr(0x91) & 0xF0, 0x00);
}

}  // namespace
