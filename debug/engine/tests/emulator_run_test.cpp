// Run control over the link to the virtual emulator of the tests (the
// emulator hardware is not here): a run that starts on a breakpoint first
// steps one simulated instruction off it, and the command then goes on to
// where it would have stopped without the breakpoint.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "debug/engine/CallStack.h"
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
  // main's MOV R7,#0 at 0x86 takes no breakpoint on the emulator: its patch
  // would cover 0x88, where the loop jumps back.
  EXPECT_EQ(t.debug.ToggleBP(0x86, 1), EC_FAIL);
  EXPECT_EQ(t.debug.BreakRefusal(0x86), "its patch covers 0x0088, which the program jumps to");
  ASSERT_EQ(t.debug.ToggleBP(0x88, 1), EC_OK);
  RunController first(t.debug, std::chrono::seconds(5));
  StopInfo stop;
  ASSERT_EQ(first.Go(stop), EC_OK);
  ASSERT_EQ(stop.pc, 0x88u);
  t.debug.runState = ST_GO;
  ASSERT_EQ(t.debug.ProgramGo(), EC_OK);
  EXPECT_EQ(t.debug.IsTrapStep(), 1);
  EXPECT_EQ(t.debug.IsAsmStep(), 1);
  EXPECT_EQ(t.debug.GetEMUMode(), EM_SIM_STEP);  // over the emulator's memory
  for (int polls = 0; polls < 100 && t.debug.GoAction() != 0; ++polls) {
  }
  t.debug.SetGoMode(0);
  EXPECT_EQ(t.debug.RetPCCounter(), 0x8Au);  // MOV DPL,R7 is two bytes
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

// The emu_ fixtures of the device's tests (sdcc programs; see their README).
std::string EmuFixture(const std::string& name) {
  return std::string(NORVANE_SOURCE_DIR) + "/debug/emulator/tests/fixtures/emu/" + name;
}

// A restore after a halt that fails over a lost link is reported, not
// taken for done: the breakpoints' bytes are still in the target's code.
TEST(EmulatorRunControl, ARestoreOverALostLinkIsAFailure) {
  EmuTwoModules t;
  ASSERT_EQ(t.debug.ToggleBP(0x93, 1), EC_OK);
  StopInfo stop;
  ASSERT_EQ(t.run.Go(stop), EC_OK);
  ASSERT_EQ(stop.pc, 0x93u);
  // The patches as a run places them, then the link goes.
  ASSERT_EQ(t.debug.FastBPUpdate(), EC_OK);
  ASSERT_EQ(t.debug.IsAddrInSoftBPArea(0x93), 1);
  t.session.emulator->AddFault({tarvel::Fault::HangUp, 0});
  EXPECT_NE(t.debug.HaltOperation(), EC_OK);
}

// The load's last piece of code goes to the emulator within SLDLoadProgram:
// a program shorter than one piece over a link that is gone fails its load.
TEST(EmulatorRunControl, ALoadWhoseLastPieceIsNotWrittenFails) {
  EmuSession session;
  ASSERT_EQ(session.login, EC_OK);
  const std::string path = session.folder.path + "short.ihx";
  {
    std::ofstream out(path);
    out << ":03000000020000FB\n:00000001FF\n";  // LJMP 0000
  }
  session.emulator->AddFault({tarvel::Fault::HangUp, 0});
  const ERRORCODE load = session.Load(path, VF_INTELHEX);
  EXPECT_NE(load, EC_HEXLOADED);
  EXPECT_NE(load, EC_OK);
}

// A halt the program cannot take (the serial mechanism, EA never set):
// the command ends with 34 and the stop of the reset the device made, the
// breakpoints' bytes back in the code; the next command starts from there.
TEST(EmulatorRunControl, AFailedHaltEndsAtTheResetWithItsResult) {
  EmuSession session;
  ASSERT_EQ(session.login, EC_OK);
  TDebugClass& debug = *session.debug;
  ASSERT_EQ(session.Load(EmuFixture("emu_fptr.omf"), VF_KEIL), EC_OK);
  debug.SetHaltMech(static_cast<HaltMechOp>(0));  // the user's choice: the device would pick another
  RunController run(debug, std::chrono::milliseconds(300));
  ASSERT_EQ(debug.SetStartupSkip(), EC_OK);
  StopInfo stop;
  ASSERT_EQ(run.StartUp(stop), EC_OK);
  ASSERT_EQ(stop.pc, 0x77u);  // main
  ASSERT_EQ(debug.ToggleBP(0x146, 1), EC_OK);  // the start-up's, never reached again
  EXPECT_EQ(run.Go(stop), EC_DEVICE);
  EXPECT_EQ(stop.reason, StopReason::Reset);
  EXPECT_EQ(stop.pc, 0u);
  EXPECT_EQ(debug.RetPCCounter(), 0u);
  EXPECT_EQ(debug.IsAddrInSoftBPArea(0x146), 0) << "the patch is gone";
  unsigned char code[3] = {};
  ASSERT_EQ(debug.HereReadBlock(kPhysicalCode, 0x146, 3, code), EC_OK);
  EXPECT_NE(code[0], 0x12) << "no LCALL 0 left in the code";
  ASSERT_EQ(debug.DeleteToggleBP(0x146), EC_OK);
  ASSERT_EQ(debug.ToggleBP(0x77, 1), EC_OK);
  run.SetDeadline(std::chrono::seconds(5));
  EXPECT_EQ(run.Go(stop), EC_OK);
  EXPECT_EQ(stop.pc, 0x77u) << "main again, from the reset";
}

// A run the vector checks refuse (sdcc's start-up code of emu_timer0 has a
// JZ at the serial vector, and the serial mechanism is the user's choice) ends with 16 before the target runs, and leaves
// none of its patches in the code: neither the vectors' nor the
// breakpoints'.
TEST(EmulatorRunControl, ARefusedRunLeavesNoPatchBehind) {
  EmuSession session;
  ASSERT_EQ(session.login, EC_OK);
  TDebugClass& debug = *session.debug;
  ASSERT_EQ(session.Load(EmuFixture("emu_timer0.omf"), VF_KEIL), EC_OK);
  debug.SetHaltMech(static_cast<HaltMechOp>(0));
  std::vector<unsigned char> before(0x100);
  ASSERT_EQ(debug.HereReadBlock(kPhysicalCode, 0, 0x100, before.data()), EC_OK);
  ASSERT_EQ(debug.ToggleBP(0x7D, 1), EC_OK);  // main
  RunController run(debug, std::chrono::seconds(5));
  StopInfo stop;
  EXPECT_EQ(run.Go(stop), tarveldevice::kVectorInCode);
  EXPECT_EQ(debug.LastGoWarning(), tarveldevice::kVectorInCode);
  EXPECT_EQ(stop.pc, 0u) << "the target never ran";
  EXPECT_EQ(debug.IsAddrInSoftBPArea(0x7D), 0);
  std::vector<unsigned char> after(0x100);
  ASSERT_EQ(debug.HereReadBlock(kPhysicalCode, 0, 0x100, after.data()), EC_OK);
  EXPECT_EQ(after, before);
  const std::vector<unsigned char> target = session.emulator->Memory(1);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), target.begin())) << "the emulator's own code memory";
}

// A breakpoint on the RET that ends a function whose next function the
// program reaches only through its table of pointers: the patch would
// cover that function's start, known by its symbol, so it is refused when
// set; the halt loop's SJMP $ before main's own RET is not.
TEST(EmulatorRunControl, ABreakpointOverTheNextFunctionIsRefusedWhenSet) {
  EmuSession session;
  ASSERT_EQ(session.login, EC_OK);
  TDebugClass& debug = *session.debug;
  ASSERT_EQ(session.Load(EmuFixture("emu_fptr.omf"), VF_KEIL), EC_OK);
  struct Case {
    uint32_t address;
    bool accepted;
    const char* what;
  } cases[] = {
      {0x64, true, "op_add's first instruction"},
      {0x6B, false, "op_add's RET, op_shl at 0x6C"},
      {0x72, false, "op_shl's RET, op_xor at 0x73"},
      {0x76, false, "op_xor's RET, main at 0x77"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(debug.ToggleBP(c.address, 1) == EC_OK, c.accepted);
    EXPECT_EQ(debug.IsAddrInBP(c.address) != 0, c.accepted);
  }
}

// One answer the line spoilt within a line step costs the link its whole
// time-out (a read of 64 SFRs: 14.4 s), longer than the command's deadline:
// that wait is the link's, not the program's, so the step ends at its own
// stop. A line that spoils answers past the line-wait limit ends the
// command as the link's failure, never as the program's time-out (there a
// read of 6 code bytes, 2.8 s).
TEST(EmulatorRunControl, AnAnswerTheLineSpoiltWithinAStepIsNoTimeout) {
  struct Case {
    const char* name;
    uint32_t address;  // of the read whose answer is lost, once
    int space;         // its wire space id
    std::chrono::milliseconds lineWaitLimit;
    ERRORCODE result;
  };
  const Case cases[] = {
      {"within the limit", 0x80, 5, RunController::kLineWaitLimit, EC_OK},
      {"past the limit", 0, 1, std::chrono::seconds(1), EC_COMMFAIL},
  };
  StopInfo clean;
  {
    EmuTwoModules t;
    ASSERT_EQ(t.run.StepOver(clean), EC_OK);
    ASSERT_EQ(clean.reason, StopReason::Step);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmuTwoModules t;
    t.run.SetDeadline(std::chrono::seconds(2));
    t.run.SetLineWaitLimit(c.lineWaitLimit);
    t.session.emulator->ClearLog();
    tarvel::FaultSpec drop{tarvel::Fault::DropRead, c.address};
    drop.space = c.space;
    t.session.emulator->AddFault(drop);
    StopInfo stop;
    EXPECT_EQ(t.run.StepOver(stop), c.result);
    const std::vector<std::string> log = t.session.emulator->Log();
    EXPECT_NE(std::find(log.begin(), log.end(), "read not answered"), log.end()) << "the fault was taken";
    if (c.result != EC_OK) continue;
    EXPECT_EQ(stop.reason, StopReason::Step);
    EXPECT_EQ(stop.pc, clean.pc);
  }
}

// The call-stack walk reads code on the emulator to tell a return address
// (a call before it) and a handler's entry. A read the link cannot serve
// ends the walk with that read's result and the frames found before it:
// never a stack that lacks the frame behind the bytes it could not read,
// and no further reads (each one costs a log-in attempt when the link is
// gone). nest.omf stopped in timer1_isr nested in timer0_isr: main's frame
// 0x0133 is a return address because of the LCALL read at 0x0130.
TEST(EmulatorRunControl, AStackWalkEndsAtTheFirstReadTheLinkCannotServe) {
  tarvel::VirtualOptions options;
  options.chip = 4;
  EmuSession session(options, 4);
  ASSERT_EQ(session.login, EC_OK);
  TDebugClass& debug = *session.debug;
  debug.SetHaltMech(static_cast<HaltMechOp>(5));
  ASSERT_EQ(session.Load(std::string(NORVANE_SOURCE_DIR) + "/debug/simulator/tests/fixtures/nest.omf", VF_KEIL), EC_OK);
  ASSERT_EQ(debug.SetStartupSkip(), EC_OK);
  RunController run(debug);
  StopInfo stop;
  ASSERT_EQ(run.StartUp(stop), EC_OK);
  ASSERT_EQ(debug.ToggleBP(0xEE, 1), EC_OK);
  for (int go = 0; go < 3; ++go) {
    ASSERT_EQ(run.Go(stop), EC_OK);
    ASSERT_EQ(stop.pc, 0xEEu);
  }
  ERRORCODE failure = EC_FAIL;
  const std::vector<CallFrame> clean = WalkCallStack(debug, &failure);
  EXPECT_EQ(failure, EC_OK);
  ASSERT_EQ(clean.size(), 3u);
  EXPECT_EQ(clean[1].procedure, "timer0_isr");
  EXPECT_EQ(clean[2].address, 0x133u);

  tarvel::FaultSpec mute{tarvel::Fault::MuteRead, 0x130};
  mute.space = 1;  // code
  session.emulator->AddFault(mute);
  session.emulator->ClearLog();
  const std::vector<CallFrame> frames = WalkCallStack(debug, &failure);
  EXPECT_EQ(failure, EC_COMMFAIL);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[1].address, clean[1].address);
  // The muted read is the last one of code the walk asked for.
  std::string lastCodeRead;
  for (const std::string& line : session.emulator->Log())
    if (line.rfind("> 04 05 00 01 ", 0) == 0) lastCodeRead = line;
  EXPECT_EQ(lastCodeRead, "> 04 05 00 01 01 30 01 32");
  // A step out of the handler needs the walk: it fails with it.
  EXPECT_EQ(run.StepOut(stop), EC_COMMFAIL);
}

}  // namespace
