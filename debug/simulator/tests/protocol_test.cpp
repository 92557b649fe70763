// Run control: the Go test, the identity block, the status word, the PC
// counter, reset values, the fast registers and the trace point.
#include <cstring>

#include "debug/simulator/tests/SimFixture.h"

namespace {

using Protocol = SimFixture;

TEST_F(Protocol, BeginGoWithoutAStepRunsWithNoError) {
  host->BeginGo();
  // Starts as a failure so that the EC_OK below must have been written by IsGoSim.
  ERRORCODE error = EC_FAIL;
  EXPECT_EQ(host->IsGoSim(error), 1);
  EXPECT_EQ(error, EC_OK);
}

TEST_F(Protocol, AccessError24EndsTheRunUntilHalt) {
  RecordingFlatHost failing;
  failing.SimReset();
  failing.Poke(0, {0xE0});  // MOVX A,@DPTR
  failing.failSpace = {{LOC_XDATA, EC_NOACCESS}};
  failing.BeginGo();
  failing.SimGo();
  ERRORCODE error = EC_OK;
  EXPECT_EQ(failing.IsGoSim(error), 0);
  EXPECT_EQ(error, EC_NOACCESS);
  // Halting clears the latched error but does not resume the run: IsGoSim still returns 0, now
  // with EC_OK.
  failing.HaltSim();
  EXPECT_EQ(failing.IsGoSim(error), 0);
  EXPECT_EQ(error, EC_OK);
}

TEST_F(Protocol, BreakpointEndsTheRun) {
  host->Poke(0, {0x00, 0x00, 0x00});
  // The run ends on arrival at the address, before its instruction executes: two NOPs take pc from
  // 0 to 2, and the third stays unexecuted.
  host->breakAddress = 2;
  host->BeginGo();
  ERRORCODE error;
  int steps = 0;
  while (host->IsGoSim(error)) {
    host->SimGo();
    ++steps;
  }
  EXPECT_EQ(steps, 2);
  EXPECT_EQ(host->pc, 2u);
}

TEST_F(Protocol, WritePcCounterKeeps16BitsSetPcKeeps32) {
  EXPECT_EQ(host->SimWritePCCounter(0x12345), EC_OK);
  EXPECT_EQ(host->SimReadPCCounter(), 0x2345u);
  host->SetPC(0x12345);
  EXPECT_EQ(host->RetPC(), 0x12345u);
}

TEST_F(Protocol, StatusWordKeepsTheCallersHighBits) {
  // Only the low byte is replaced: 0x00 when no run is active, 0x01 after BeginGo. Callers
  // therefore have to initialise the word themselves.
  STATUSFLAG status = 0xFFFFFFFFu;
  host->SimReadStatus(&status);
  EXPECT_EQ(status, 0xFFFFFF00u);
  host->BeginGo();
  status = 0;
  host->SimReadStatus(&status);
  EXPECT_EQ(status, 0x01u);
}

TEST_F(Protocol, IdentityBlockIsFortyBytes) {
  char block[48];
  // The block is ten bytes of name with its terminator plus six five-byte version fields, 10 + 6 *
  // 5 = 40. The filler in the last eight bytes reveals an overrun.
  std::memset(block, 0x7E, sizeof block);
  host->ReadInfoSim(block);
  EXPECT_STREQ(block, "SIMULATOR");
  EXPECT_EQ(block[9], 0);
  // The version fields carry no terminator, so each is compared by an explicit length of 5.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(std::string(block + 10 + 5 * i, 5), "V1.02");
  for (int i = 40; i < 48; ++i) EXPECT_EQ(block[i], 0x7E) << "wrote beyond 40 bytes";
}

TEST_F(Protocol, ResetLoadsTheHostsResetValuesAndClearsTheCore) {
  // Each field is first set to something other than its reset value, so a field that reset skipped
  // would fail below.
  host->Sfr(0xE0) = 0x55;
  host->Sfr(0x81) = 0x30;
  host->pc = 0x1234;
  host->cycleCount = 99;
  host->levelInService[2] = 1;
  host->interruptHold = 1;
  host->callDepth = 3;
  host->SimReset();
  EXPECT_EQ(host->Sfr(0xE0), 0);
  EXPECT_EQ(host->Sfr(0x81), 0x07);
  for (uint8_t port : {0x80, 0x90, 0xA0, 0xB0}) EXPECT_EQ(host->Sfr(port), 0xFF);
  EXPECT_EQ(host->pc, 0u);
  EXPECT_EQ(host->cycleCount, 0u);
  EXPECT_EQ(host->levelInService[2], 0);
  EXPECT_EQ(host->interruptHold, 0);
  EXPECT_EQ(host->callDepth, 0);
  EXPECT_EQ(host->portShadow[0], 0xFF);
}

TEST_F(Protocol, FastRegistersUseTheFirstDataPointer) {
  host->Sfr(0xE0) = 0x11;
  host->Sfr(0xD0) = 0x22;
  host->Sfr(0x83) = 0x33;
  host->Sfr(0x82) = 0x44;
  host->SimWritePCCounter(0xABCD);
  unsigned char regs[8] = {};
  host->SimReadFastRegister(regs);
  // The order is A, PC high, PC low, PSW, DPH, DPL, SP. SP was not written by the test, so 0x07 is
  // its reset value. The eighth byte must end up 0.
  const unsigned char expected[7] = {0x11, 0xAB, 0xCD, 0x22, 0x33, 0x44, 0x07};
  EXPECT_EQ(std::memcmp(regs, expected, 7), 0);
  EXPECT_EQ(regs[7], 0);
}

TEST_F(Protocol, TracePointCarriesTheSteppedAddress) {
  struct Tracing : FlatHost {
    std::vector<uint32_t> points;
    void NewTracePointSim(unsigned char* p) override {
      // The address arrives as four bytes, least significant first.
      points.push_back(static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16 | p[3] << 24));
    }
  } tracing;
  tracing.SimReset();
  tracing.Poke(0, {0x02, 0x01, 0x00});  // LJMP 0x0100
  tracing.SimStep();
  tracing.SimStep();
  // The second point is the target of the LJMP, not 0x0003: a point reports the address of the
  // instruction being stepped. SimPredInst likewise returns the address stepped last.
  EXPECT_EQ(tracing.points, (std::vector<uint32_t>{0x0000, 0x0100}));
  EXPECT_EQ(tracing.SimPredInst(), 0x0100u);
}

}  // namespace
