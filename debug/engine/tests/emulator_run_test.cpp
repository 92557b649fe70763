// Run control over the link to the virtual emulator of the tests (the
// emulator hardware is not here): a run that starts on a breakpoint first
// steps one simulated instruction off it, and the command then goes on to
// where it would have stopped without the breakpoint.
#include <gtest/gtest.h>

#include "debug/engine/tests/EmuSession.h"
#include "debug/engine/tests/SimSession.h"
#include "debug/engine/tools/RunController.h"

namespace {

struct EmuTwoModules {
  EmuSession session;
  TDebugClass& debug = *session.debug;
  RunController run{debug};

  EmuTwoModules() {
    EXPECT_EQ(session.login, EC_OK);
    // sdcc's start-up code of main.omf runs through the serial vector (an
    // instruction there would be cut by its patch): the halt without a vector.
    debug.SetHaltMech(static_cast<HaltMechOp>(5));
    EXPECT_EQ(session.Load(FixtureFolder() + "main.omf", VF_KEIL), EC_OK);
    EXPECT_EQ(debug.SetStartupSkip(), EC_OK);
    StopInfo stop;
    EXPECT_EQ(run.StartUp(stop), EC_OK);
    EXPECT_EQ(stop.pc, 0x86u);  // main
  }
};

TEST(EmulatorRunControl, AGoOnABreakpointStepsOneSimulatedInstructionFirst) {
  EmuTwoModules t;
  ASSERT_EQ(t.debug.ToggleBP(0x86, 1), EC_OK);
  t.debug.runState = ST_GO;
  ASSERT_EQ(t.debug.ProgramGo(), EC_OK);
  EXPECT_EQ(t.debug.IsTrapStep(), 1);
  EXPECT_EQ(t.debug.IsAsmStep(), 1);
  EXPECT_EQ(t.debug.GetEMUMode(), EM_SIM_STEP);  // over the emulator's memory
  for (int polls = 0; polls < 100 && t.debug.GoAction() != 0; ++polls) {
  }
  t.debug.SetGoMode(0);
  EXPECT_EQ(t.debug.RetPCCounter(), 0x88u);  // MOV R7,#0 is two bytes
  EXPECT_EQ(t.debug.GetEMUMode(), EM_EMULATOR);
}

TEST(EmulatorRunControl, CommandsThatStartOnABreakpointStopWhereTheyWouldWithoutIt) {
  // From main.c:18 (0x88: MOV DPL,R7; PUSH AR7; LCALL add_scaled; ...)
  // with a breakpoint there: the step off it leaves the line unfinished.
  struct Case {
    const char* name;
    ERRORCODE (RunController::*command)(StopInfo&);
    uint32_t pc;
  };
  const Case cases[] = {
      {"next over a line with a call", &RunController::StepOver, 0x93},
      {"step into the call", &RunController::StepInto, 0xAE},
      {"step over an instruction", &RunController::StepInstructionOver, 0x8A},
      {"go to a breakpoint further on", &RunController::Go, 0x93},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmuTwoModules t;
    StopInfo stop;
    ASSERT_EQ(t.run.StepOver(stop), EC_OK);
    ASSERT_EQ(stop.pc, 0x88u);
    ASSERT_EQ(t.debug.ToggleBP(0x88, 1), EC_OK);
    if (c.command == &RunController::Go) { ASSERT_EQ(t.debug.ToggleBP(0x93, 1), EC_OK); }
    ASSERT_EQ((t.run.*c.command)(stop), EC_OK);
    EXPECT_EQ(stop.pc, c.pc);
    EXPECT_NE(stop.reason, StopReason::Timeout);
    EXPECT_EQ(t.debug.GetGoMode(), 0);
  }
}

}  // namespace
