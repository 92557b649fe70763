// The step: power-down and idle, the rejected opcode A5, the parity flag,
// the predicted writes to SBUF and the watchdog register, the port rows, a
// step before a chip is registered, and a failing host.
#include "debug/simulator/tests/SimFixture.h"

namespace {

using StepTest = SimFixture;

TEST_F(StepTest, PowerDownExecutesNothingAndPassesNoTime) {
  // PCON bit 1 selects power-down. INC A would change A, pc and the cycle count together, so any
  // execution shows.
  host->Sfr(0x87) = 0x02;
  host->Poke(0, {0x04});  // INC A
  host->SimStep();
  EXPECT_EQ(host->pc, 0u);
  EXPECT_EQ(host->cycleCount, 0u);
  EXPECT_EQ(A(), 0);
}

TEST_F(StepTest, IdleKeepsThePcAndCountsTheCyclesOfTheOpcodeThere) {
  host->Sfr(0x87) = 0x01;
  // A four-cycle opcode shows that idle time is charged by the opcode at pc, though it does not
  // execute: two steps give 8 cycles, where a fixed charge of one would give 2.
  host->Poke(0, {0xA4});  // MUL AB: 4 cycles
  host->SimStep();
  host->SimStep();
  EXPECT_EQ(host->pc, 0u);
  EXPECT_EQ(host->cycleCount, 8u);
}

TEST_F(StepTest, RejectedOpcodeA5StopsAGoRunAndSkipsIt) {
  host->Poke(0, {0x00, 0xA5, 0x00});
  host->BeginGo();
  ERRORCODE error = EC_OK;
  int steps = 0;
  // The NOP is the first step and A5 the second, which ends the run without an error code. The
  // limit of 10 keeps the test finite if A5 fails to stop it.
  while (host->IsGoSim(error) && steps < 10) {
    host->SimGo();
    ++steps;
  }
  EXPECT_EQ(steps, 2);
  EXPECT_EQ(error, EC_OK);
  EXPECT_EQ(host->pc, 2u) << "moved past A5 by the host's length";
  EXPECT_EQ(host->prevPc, 1u);
}

TEST_F(StepTest, OpcodeA5AcceptedByTheHostRepeats) {
  struct AcceptAll : FlatHost {
    // Accepting the opcode bypasses the rejection path, which is what moves pc past A5 in the test
    // above; the core itself does not advance it.
    int HereInstExist(unsigned char*) override { return 1; }
  };
  AcceptAll accepting;
  accepting.SimReset();
  accepting.Poke(0, {0xA5});
  accepting.SimStep();
  EXPECT_EQ(accepting.pc, 0u);
}

TEST_F(StepTest, ParityFlagFollowsA) {
  // P is 1 for an odd number of ones in A: 7 has three, 3 has two.
  Step({0x74, 0x07});  // MOV A,#7
  EXPECT_EQ(Psw() & 1, 1);
  Step({0x74, 0x03});
  EXPECT_EQ(Psw() & 1, 0);
}

TEST_F(StepTest, WriteToSbufStartsTheTransmitterWithoutWritingSbuf) {
  host->Sfr(0x98) = 0x40;    // mode 1: the frame takes timer 1 overflows
  Step({0x75, 0x99, 0x41});  // MOV SBUF,#0x41
  // SBUF's SFR byte stands for the receive side, so reading it back must not return what was sent;
  // the outgoing byte goes to txData.
  EXPECT_EQ(host->Sfr(0x99), 0);
  EXPECT_EQ(host->txBusy, 1);
  EXPECT_EQ(host->txData, 0x41);
  EXPECT_EQ(host->txBitTimes, 0);
  EXPECT_EQ(host->pc, 3u);
}

TEST_F(StepTest, WritesToSbufStillCompleteTheirInstruction) {
  host->Sfr(0x98) = 0x40;
  host->Sfr(0x99) = 0x5A;  // what a program reads back from SBUF
  Sp() = 0x30;
  host->Data(0x30) = 0x41;
  // The popped byte comes from 0x30, where SP points, and goes to the transmitter while SP still
  // drops to 0x2F.
  Step({0xD0, 0x99});  // POP SBUF
  EXPECT_EQ(Sp(), 0x2F) << "POP SBUF moves the stack pointer";
  EXPECT_EQ(host->txData, 0x41);
  EXPECT_EQ(host->Sfr(0x99), 0x5A);
  A() = 0x33;
  // The exchange reads the receive side and writes the transmit side: A gets 0x5A, and the old A,
  // 0x33, is sent.
  Step({0xC5, 0x99});  // XCH A,SBUF
  EXPECT_EQ(A(), 0x5A);
  EXPECT_EQ(host->txData, 0x33);
  const uint32_t at = host->pc;
  // The decrement works on the byte read, 0x5A, giving 0x59. That is not zero, so the branch goes
  // 16 bytes beyond the three-byte instruction.
  Step({0xD5, 0x99, 0x10});  // DJNZ SBUF,+16
  EXPECT_EQ(host->pc, at + 3 + 0x10) << "the branch is taken";
}

TEST_F(StepTest, MovSbufFromAtRiWritesSbufAndSetsTi) {
  host->Sfr(0x98) = 0x00;  // mode 0: eight cycles a frame
  host->Data(0x00) = 0x40;  // R0
  host->Data(0x40) = 0x77;
  // Unlike the writes in the tests above, this form also stores the byte in the SFR itself.
  host->Poke(0, {0x86, 0x99, 0x80, 0xFE});  // MOV SBUF,@R0; SJMP $
  host->SimStep();
  EXPECT_EQ(host->Sfr(0x99), 0x77);
  EXPECT_EQ(host->txData, 0x77);
  // Five two-cycle SJMPs give ten cycles, enough for the eight-cycle frame, and the loop stops
  // early once TI is set.
  for (int i = 0; i < 5 && !(host->Sfr(0x98) & 0x02); ++i) host->SimStep();
  EXPECT_EQ(host->Sfr(0x98) & 0x02, 0x02);
}

TEST_F(StepTest, WatchdogRestartNeeds1EThenE1) {
  Step({0x75, 0xA6, 0xE1});
  EXPECT_EQ(host->wdtResetRequest, 0) << "E1 alone does nothing";
  // 0x1E only arms the sequence. The 0xE1 that follows raises the request and disarms it, so
  // another restart needs both bytes again.
  Step({0x75, 0xA6, 0x1E});
  EXPECT_EQ(host->wdtArmed, 1);
  Step({0x75, 0xA6, 0xE1});
  EXPECT_EQ(host->wdtResetRequest, 1);
  EXPECT_EQ(host->wdtArmed, 0);
}

TEST_F(StepTest, CompareAndPcaWritesAreNoted) {
  Step({0x75, 0xC4, 0x10});  // low byte at 0xC4
  EXPECT_EQ(host->compareLowWritten[2], 1);
  EXPECT_EQ(host->Sfr(0xC4), 0x10) << "the write itself happens";
  Step({0x75, 0xEA, 0x00});
  EXPECT_EQ(host->pcaCompareMode, 0);
  // The low byte written above belongs to module 0 and this high byte to module 1, yet both act on
  // the one pcaCompareMode flag.
  Step({0x75, 0xFB, 0x00});
  EXPECT_EQ(host->pcaCompareMode, 1);
}

TEST_F(StepTest, PortRowsOfProgramWrites) {
  struct Case {
    uint8_t address;
    int row;
  };
  for (const Case c : {Case{0x80, 0}, Case{0x90, 1}, Case{0xA0, 2}, Case{0xB0, 3}, Case{0xC0, 4}}) {
    // A fresh host for each case starts with no row marked, so the loop over all ten rows can
    // demand exactly one change.
    host = std::make_unique<FlatHost>();
    host->SimReset();
    Step({0x75, c.address, 0x00});
    for (int row = 0; row < 10; ++row) EXPECT_EQ(host->portRowChanged[row], row == c.row) << std::hex << +c.address;
  }
  host = std::make_unique<FlatHost>();
  // The same address, 0xE8, maps to a row by chip: none on the fixture's default chip, row 5 on
  // chip 181, row 4 on chip 35.
  Step({0x75, 0xE8, 0x00});
  EXPECT_EQ(host->portRowChanged[4] + host->portRowChanged[5], 0) << "P4 row only for compare-timer chips";
  UseChip(181, 3);
  Step({0x75, 0xE8, 0x00});
  EXPECT_EQ(host->portRowChanged[5], 1);
  UseChip(35, 3);
  Step({0x75, 0xE8, 0x00});
  EXPECT_EQ(host->portRowChanged[4], 1);
}

TEST_F(StepTest, StepAndResetBeforeSetSimRefAreRefused) {
  // The fixture has already registered a chip, so that registration is undone first.
  ResetGlimmerModuleState();
  FlatHost bare;
  bare.Poke(0, {0x04});
  bare.SimReset();
  EXPECT_EQ(bare.accessError, EC_FAIL);
  EXPECT_EQ(bare.Sfr(0x81), 0) << "reset did not run";
  // Clears the EC_FAIL left by the refused reset; otherwise the error read below could be that one
  // instead of the step's own.
  bare.HaltSim();
  bare.BeginGo();
  bare.SimGo();
  ERRORCODE error = EC_OK;
  EXPECT_EQ(bare.IsGoSim(error), 0);
  EXPECT_EQ(error, EC_FAIL);
  EXPECT_EQ(bare.pc, 0u);
  EXPECT_EQ(bare.Sfr(0xE0), 0);
}

TEST_F(StepTest, FailingHostLatchesTheFirstErrorAndSkipsTheRest) {
  RecordingFlatHost failing;
  failing.SimReset();
  failing.Poke(0, {0xF0});  // MOVX @DPTR,A
  failing.failSpace = {{LOC_XDATA, EC_NOACCESS}};
  failing.BeginGo();
  // Drops the calls made by reset and setup, so the indices below cover the single step.
  failing.calls.clear();
  failing.SimGo();
  size_t failedAt = 0;
  for (size_t i = 0; i < failing.calls.size(); ++i)
    if (failing.calls[i].space == LOC_XDATA) failedAt = i;
  // An index of 0 would mean that external RAM was not touched at all, or that nothing, such as
  // the opcode fetch, came before it.
  ASSERT_GT(failedAt, 0u);
  for (size_t i = failedAt + 1; i < failing.calls.size(); ++i)
    EXPECT_NE(failing.calls[i].kind, HostCall::Read) << "a read after the failure reached the host";
  ERRORCODE error = EC_OK;
  EXPECT_EQ(failing.IsGoSim(error), 0);
  EXPECT_EQ(error, EC_NOACCESS);
  // Asking again must give the same answer, since IsGoSim reports the error without clearing it.
  EXPECT_EQ(failing.IsGoSim(error), 0);
  EXPECT_EQ(error, EC_NOACCESS) << "stays latched";
}

}  // namespace
