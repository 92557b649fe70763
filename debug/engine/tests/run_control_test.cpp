// Run control of the debug session in simulation, on the committed
// two-module sdcc program (tests/fixtures/twomod, large model): the run
// states of ProgramGo, the step breakpoints, the breakpoint commands, the
// halt evaluation, the trace text, the call-stack walk and the commands of
// the run controller.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <map>
#include <cstring>
#include <string>
#include <vector>

#include "debug/engine/CallStack.h"
#include "debug/engine/tests/SimSession.h"
#include "debug/engine/tools/RunController.h"
#include "debug/simulator/tests/S51Output.h"

namespace {

// A session on the two-module program, started as the IDE's worker starts
// one, with the start-up skip's breakpoint at main placed.
struct TwoModules {
  SimSession session;
  TDebugClass& debug = session.debug;
  RunController run{debug};

  TwoModules() {
    EXPECT_EQ(session.Load(FixtureFolder() + "main.omf"), EC_OK);
    EXPECT_EQ(debug.SetStartupSkip(), EC_OK);
  }

  // The address of a source line of the module of file ("main.c", "util.c").
  unsigned long Line(const std::string& file, unsigned short line) {
    for (ModuleStruct* m = debug.SLDModuleListHead(); m != nullptr; m = m->next) {
      if (m->fileName != file) continue;
      EXPECT_EQ(debug.SLDLoadModuleFile(m->moduleId), EC_OK);
      unsigned long address = 0;
      EXPECT_EQ(debug.FindExactExeLine(line, &address), 1) << file << ":" << line;
      return address;
    }
    ADD_FAILURE() << "no module of " << file;
    return 0;
  }
  // The source line of the record at exactly pc; 0 when none starts there.
  unsigned short LineAt(uint32_t pc) {
    TLineElement* line = debug.FindNearestLine(pc);
    return line != nullptr && line->address == pc ? debug.FindSourceLine(line) : 0;
  }
  unsigned char Xdata(const char* name) {
    Info_Union found{};
    char bit = -1;
    std::string text = name;
    EXPECT_EQ(debug.FindSymbol(text.data(), found, bit), EC_OK) << name;
    unsigned char value = 0;
    EXPECT_EQ(debug.ReadBlock(found.symbol.space, found.symbol.address, 1, &value, -1), EC_OK);
    return value;
  }
  StopInfo Stop(ERRORCODE (RunController::*command)(StopInfo&)) {
    StopInfo stop;
    EXPECT_EQ((run.*command)(stop), EC_OK);
    EXPECT_EQ(debug.GetGoMode(), 0);
    EXPECT_EQ(debug.runState, ST_STOPPED);
    return stop;
  }
};

TEST(RunControl, TheStartUpSkipStopsAtMain) {
  TwoModules t;
  StopInfo stop = t.Stop(&RunController::StartUp);
  EXPECT_EQ(stop.pc, t.debug.FindStartupSkip());
  EXPECT_EQ(stop.pc, 0x86u);  // _main in the map
  EXPECT_EQ(stop.reason, StopReason::StartUp);
  EXPECT_EQ(ProcedureAt(t.debug, stop.pc), "main");
  // The skip's internal breakpoint is gone with the halt.
  EXPECT_EQ(t.debug.IsAddrInBP(stop.pc), 0);
}

TEST(RunControl, UnknownRunStatesGiveThreeAndTheReport) {
  for (int state : {1, 2, 3, 10, -1}) {
    TwoModules t;
    t.debug.runState = static_cast<STATE>(state);
    const uint32_t pc = t.debug.RetPCCounter();
    EXPECT_EQ(t.debug.ProgramGo(), 3) << state;
    EXPECT_EQ(t.debug.EngineMessage(), "Unknown state value");
    EXPECT_EQ(t.debug.EngineMessageTitle(), "Internal error");
    EXPECT_EQ(t.debug.GetGoMode(), 0) << state;
    EXPECT_EQ(t.debug.RetPCCounter(), pc);
  }
}

TEST(RunControl, InstructionStepOverANonBranchPlacesOneBreakpointAtTheNextInstruction) {
  TwoModules t;
  t.Stop(&RunController::StartUp);
  // 0x86: the first instruction of main, two bytes, not a branch.
  unsigned char opcode = 0;
  ASSERT_EQ(t.debug.ReadBlock(LOC_CODE, 0x86, 1, &opcode, -1), EC_OK);
  const uint32_t next = 0x86 + static_cast<uint32_t>(t.debug.AsmCommandSize(&opcode));
  ASSERT_EQ(t.debug.IsBranchCommand(&opcode, 1), 0);
  EXPECT_EQ(t.debug.SetInternalBP(ST_STEP_ASM_OVER), 1);
  EXPECT_EQ(t.debug.IsAddrInBP(next), 1);
  EXPECT_EQ(t.debug.stepRangeStart, 0u);
  EXPECT_EQ(t.debug.stepRangeEnd, 0u);
  t.debug.DeleteNonVisibleBP();
  EXPECT_EQ(t.Stop(&RunController::StepInstructionOver).pc, next);
  // One instruction by state 6 as well.
  ASSERT_EQ(t.debug.ReadBlock(LOC_CODE, next, 1, &opcode, -1), EC_OK);
  EXPECT_EQ(t.Stop(&RunController::StepInstruction).pc, next + static_cast<uint32_t>(t.debug.AsmCommandSize(&opcode)));
}

TEST(RunControl, InstructionStepOverACallRunsThroughIt) {
  TwoModules t;
  t.Stop(&RunController::StartUp);
  // Line 18 calls add_scaled: run to the call, then step over it.
  const unsigned long line18 = t.Line("main.c", 18);
  StopInfo stop;
  ASSERT_EQ(t.run.RunTo(line18, stop), EC_OK);
  uint32_t pc = stop.pc;
  unsigned char code[3] = {};
  for (int i = 0; i < 8; ++i) {
    ASSERT_EQ(t.debug.ReadBlock(LOC_CODE, pc, 3, code, -1), EC_OK);
    if (t.debug.IsCall(code) != 0) break;
    pc = t.Stop(&RunController::StepInstruction).pc;
  }
  ASSERT_NE(t.debug.IsCall(code), 0);
  const uint32_t after = pc + static_cast<uint32_t>(t.debug.AsmCommandSize(code));
  EXPECT_EQ(t.Stop(&RunController::StepInstructionOver).pc, after);
}

TEST(RunControl, StepOverALibraryCallStopsAtTheNextLine) {
  // util.c line 7 multiplies with __mulint, a library function without
  // source: both source-line steps pass over it to line 8.
  for (auto command : {&RunController::StepOver, &RunController::StepInto}) {
    TwoModules t;
    t.Stop(&RunController::StartUp);
    StopInfo stop;
    ASSERT_EQ(t.run.RunTo(t.Line("util.c", 7), stop), EC_OK);
    ASSERT_EQ(stop.reason, StopReason::RunTo);
    stop = t.Stop(command);
    EXPECT_EQ(stop.pc, t.Line("util.c", 8));
    EXPECT_EQ(stop.reason, StopReason::Step);
  }
}

TEST(RunControl, StepOverACallWithSourceStopsAtTheNextLineOfTheCaller) {
  TwoModules t;
  t.Stop(&RunController::StartUp);
  StopInfo stop;
  ASSERT_EQ(t.run.RunTo(t.Line("main.c", 18), stop), EC_OK);
  const unsigned char before = t.Xdata("total");
  stop = t.Stop(&RunController::StepOver);
  EXPECT_EQ(stop.pc, t.Line("main.c", 19));
  EXPECT_EQ(ProcedureAt(t.debug, stop.pc), "main");
  // add_scaled ran: with i = 0 total stays; on the second pass it grows by 3.
  EXPECT_EQ(t.Xdata("total"), before);
  // Over the loop's head back to line 18, every stop at a line start.
  for (int i = 0; i < 3 && t.LineAt(t.debug.RetPCCounter()) != 18; ++i)
    EXPECT_NE(t.LineAt(t.Stop(&RunController::StepOver).pc), 0);
  ASSERT_EQ(t.LineAt(t.debug.RetPCCounter()), 18);
  stop = t.Stop(&RunController::StepOver);
  EXPECT_EQ(t.LineAt(stop.pc), 19);
  EXPECT_EQ(t.Xdata("total"), before + 3);
}

TEST(RunControl, StepIntoACallWithSourceStopsAtTheCallThenEntersTheFunction) {
  TwoModules t;
  t.Stop(&RunController::StartUp);
  StopInfo stop;
  ASSERT_EQ(t.run.RunTo(t.Line("main.c", 18), stop), EC_OK);
  // The internal breakpoint goes on the call, with the flag that asks for
  // one more instruction into it.
  EXPECT_EQ(t.debug.SetInternalBP(ST_STEP_INTO), 1);
  EXPECT_EQ(t.debug.internalBP, 1);
  t.debug.DeleteNonVisibleBP();
  stop = t.Stop(&RunController::StepInto);
  EXPECT_EQ(ProcedureAt(t.debug, stop.pc), "add_scaled");
  EXPECT_EQ(t.debug.IsOriginSource(), 1);
  EXPECT_EQ(stop.pc, t.Line("util.c", 5));
}

TEST(RunControl, TheCallStackAndStepOut) {
  TwoModules t;
  t.Stop(&RunController::StartUp);
  StopInfo stop;
  ASSERT_EQ(t.run.RunTo(t.Line("util.c", 8), stop), EC_OK);
  std::vector<CallFrame> frames = WalkCallStack(t.debug);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].address, stop.pc);
  EXPECT_EQ(frames[0].procedure, "add_scaled");
  EXPECT_EQ(frames[1].procedure, "main");
  ASSERT_NE(frames[1].line, nullptr);
  EXPECT_EQ(t.debug.FindSourceLine(frames[1].line), 18);
  // Out of add_scaled: the rest of line 18 runs, the stop is at line 19.
  stop = t.Stop(&RunController::StepOut);
  EXPECT_EQ(stop.pc, t.Line("main.c", 19));
  EXPECT_EQ(WalkCallStack(t.debug).size(), 1u);
}

// Bytes below main's stack that happen to form a return address (here R7
// and R6 of bank 0, just below SP = 7 at main, holding the address after
// main's call of clamp, 0x00A0) are left over, not a frame: main is the
// outermost frame, with or without them, in main and in a callee.
TEST(RunControl, NoFrameBelowMain) {
  TwoModules t;
  t.Stop(&RunController::StartUp);
  unsigned char sp = 0;
  ASSERT_EQ(t.debug.ReadBlock(LOC_SFR, 0x81, 1, &sp, -1), EC_OK);
  ASSERT_EQ(sp, 7);
  unsigned char stale[2] = {0xA0, 0x00};  // low byte at SP - 1, high at SP
  ASSERT_EQ(t.debug.WriteBlock(LOC_IDATA, 6, 2, stale, -1), EC_OK);
  std::vector<CallFrame> frames = WalkCallStack(t.debug);
  ASSERT_EQ(frames.size(), 1u) << std::hex << frames.back().address;
  EXPECT_EQ(frames[0].procedure, "main");
  StopInfo stop;
  ASSERT_EQ(t.run.RunTo(t.Line("util.c", 8), stop), EC_OK);
  ASSERT_EQ(t.debug.WriteBlock(LOC_IDATA, 6, 2, stale, -1), EC_OK);
  frames = WalkCallStack(t.debug);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[1].procedure, "main");
  EXPECT_FALSE(frames[1].interrupted);
}

TEST(RunControl, ABreakpointInTheLoopStopsEachPass) {
  TwoModules t;
  t.Stop(&RunController::StartUp);
  const unsigned long line19 = t.Line("main.c", 19);
  ASSERT_EQ(t.debug.ToggleBP(19, 0), EC_OK);
  for (unsigned char pass = 0; pass < 3; ++pass) {
    StopInfo stop = t.Stop(&RunController::Go);
    EXPECT_EQ(stop.pc, line19);
    EXPECT_EQ(stop.reason, StopReason::Breakpoint);
    EXPECT_EQ(t.Xdata("count"), pass);  // record ran once per earlier pass
  }
  // The toggle removes it again: the next go runs into the endless loop.
  EXPECT_EQ(t.debug.ToggleBP(19, 0), 8);
  t.run.SetDeadline(std::chrono::milliseconds(300));
  StopInfo stop = t.Stop(&RunController::Go);
  EXPECT_EQ(stop.reason, StopReason::Timeout);
  // for (;;) {}: a jump to itself.
  unsigned char code[2] = {};
  ASSERT_EQ(t.debug.ReadBlock(LOC_CODE, stop.pc, 2, code, -1), EC_OK);
  EXPECT_EQ(code[0], 0x80);
  EXPECT_EQ(code[1], 0xFE);
  EXPECT_EQ(t.Xdata("count"), 10);
}

TEST(RunControl, ToggleByLineAndByAddress) {
  TwoModules t;
  ASSERT_EQ(t.Line("main.c", 19), 0x93u);  // main.c current
  const int before = t.debug.BreakpointCount();
  struct Case {
    unsigned long where;
    int byAddress;
    ERRORCODE result;
    int count;  // breakpoints after
  } cases[] = {
      {19, 0, EC_OK, 1},                               // a line with code: added
      {19, 0, static_cast<ERRORCODE>(8), 0},           // again: removed
      {15, 0, EC_OK, 0},                               // a declaration without code: nothing
      {0x96, 1, EC_OK, 1},                             // an address without a breakpoint: added
      {0x96, 1, EC_OK, 0},                             // and removed
      {0x93, 1, EC_OK, 1},                             // the address of line 19: a line breakpoint
      {19, 0, static_cast<ERRORCODE>(8), 0},           // which the line toggles off
  };
  for (const Case& c : cases) {
    EXPECT_EQ(t.debug.ToggleBP(c.where, c.byAddress), c.result) << c.where;
    EXPECT_EQ(t.debug.BreakpointCount() - before, c.count) << c.where;
  }
  EXPECT_EQ(t.debug.CheckModuleBP(15), nullptr);
  EXPECT_EQ(t.debug.SetExecuteBP(15, 0), EC_FAIL);
}

TEST(RunControl, ProgramThatNeverReachesMainEndsAtTheDeadline) {
  TwoModules t;
  // An endless jump at the reset address.
  unsigned char loop[] = {0x80, 0xFE};
  ASSERT_EQ(t.debug.WriteBlock(LOC_CODE, 0, 2, loop, -1), EC_OK);
  t.run.SetDeadline(std::chrono::milliseconds(200));
  StopInfo stop = t.Stop(&RunController::StartUp);
  EXPECT_EQ(stop.reason, StopReason::Timeout);
  EXPECT_EQ(stop.pc, 0u);
}

TEST(RunControl, RestartPutsThePCAtTheResetAddress) {
  TwoModules t;
  t.Stop(&RunController::StartUp);
  StopInfo stop;
  EXPECT_EQ(t.run.Restart(stop), EC_OK);
  EXPECT_EQ(stop.reason, StopReason::Reset);
  EXPECT_EQ(stop.pc, t.debug.ResetPCCounter());
}

TEST(RunControl, ANewPCBeyondTheCodeSpaceIsRefused) {
  TwoModules t;
  t.Stop(&RunController::StartUp);
  const uint32_t at = t.debug.RetPCCounter();
  EXPECT_EQ(t.debug.SetNewPCCounter(0x10000), static_cast<ERRORCODE>(15));
  EXPECT_EQ(t.debug.RetPCCounter(), at);
  EXPECT_EQ(t.debug.SetNewPCCounter(0xFFFF), EC_OK);
  EXPECT_EQ(t.debug.RetPCCounter(), 0xFFFFu);
}

TEST(HaltEvaluation, HaltOperationWhileRunningGivesThree) {
  TwoModules t;
  t.debug.SetGoMode(1);
  EXPECT_EQ(t.debug.HaltOperation(), 3);
  t.debug.SetGoMode(0);
  EXPECT_EQ(t.debug.HaltOperation(), EC_OK);
}

TEST(HaltEvaluation, CleanBPOnTheEmulator) {
  // The breakpoint manager and the halt record are real; only the mode
  // says emulator (CleanBP talks to no hardware).
  {
    TwoModules t;
    ASSERT_EQ(t.debug.AddToggleBP(0x93), EC_OK);
    ASSERT_EQ(t.debug.SetBPAction(0x93, AT_RECORD), EC_OK);
    t.debug.ResetHaltInfo();
    ASSERT_NE(t.debug.IsBPOcurred(0x93, 0, CM_EXECUTE, t.debug.GetHaltInfo(), 0x93), 0);
    t.debug.SetEMUMode(EM_EMULATOR);
    EXPECT_EQ(t.debug.CleanBP(0), 0);
    EXPECT_EQ(t.debug.recording, 1);
    t.debug.SetEMUMode(EM_SIMULATOR);
  }
  {
    // Neither a user nor a breakpoint halt, no trace information: the
    // execution breakpoints go and the stop stands.
    TwoModules t;
    ASSERT_EQ(t.debug.SetExecuteBP(0x93, 1), EC_OK);
    ASSERT_EQ(t.debug.IsAddrInBP(0x93), 1);
    t.debug.ResetHaltInfo();
    t.debug.SetEMUMode(EM_EMULATOR);
    EXPECT_EQ(t.debug.CleanBP(0), 1);
    EXPECT_EQ(t.debug.IsAddrInBP(0x93), 0);
    t.debug.SetEMUMode(EM_SIMULATOR);
  }
  {
    // In simulation every stop stands.
    TwoModules t;
    EXPECT_EQ(t.debug.CleanBP(0), 1);
  }
}

TEST(TraceText, TheLineOfAnInstructionAndOfAnInterruptAcknowledge) {
  TwoModules t;
  unsigned char code[] = {0x74, 0x5A};  // MOV A,#5AH
  ASSERT_EQ(t.debug.WriteBlock(LOC_CODE, 0x1234, 2, code, -1), EC_OK);
  char text[256] = {};
  t.debug.AsmCommand(0, code, text, 1, 0x1234, 2);
  ASSERT_NE(text[0], '\0');
  std::string line = "x";
  EXPECT_EQ(t.debug.FormatAsmTraceBuffer(line, 0x1234), EC_OK);
  EXPECT_EQ(line, std::string("x 1234  ") + text);
  line.clear();
  EXPECT_EQ(t.debug.FormatIntAckTraceBuffer(line), EC_OK);
  EXPECT_EQ(line, " ---- Interrupt Ack");
}

TEST(TraceText, TheTraceFlag) {
  glClearTraceOn();
  EXPECT_EQ(glGetTraceOn(), 0);
  glSetTraceOn();
  EXPECT_EQ(glGetTraceOn(), 1);
  glClearTraceOn();
  EXPECT_EQ(glGetTraceOn(), 0);
}

TEST(TraceText, TheLastExecutedInstructionIsTheNewestTracePoint) {
  TwoModules t;
  t.Stop(&RunController::StartUp);
  const uint32_t before = t.debug.RetPCCounter();
  t.Stop(&RunController::StepInstruction);
  EXPECT_EQ(t.debug.TraceLastInst(), before);
  EXPECT_EQ(t.debug.LastInst(0), before);
}

}  // namespace

namespace {

// The device's call chain (the IDE's call-stack view) on the reentrant
// factorial of tests/fixtures/recur: at every stop in fact the chain holds
// one level per frame below the PC, each caller the LCALL before the return
// address the stack walk found, the innermost callee fact itself.
TEST(DeviceCallChain, FollowsTheRecursionAsTheStackWalkDoes) {
  SimSession session;
  TDebugClass& debug = session.debug;
  ASSERT_EQ(session.Load(FixtureFolder() + "../recur/recur.omf"), EC_OK);
  ASSERT_EQ(debug.SetStartupSkip(), EC_OK);
  RunController run{debug};
  StopInfo stop;
  ASSERT_EQ(run.StartUp(stop), EC_OK);
  CTarvelDevice& device = debug;
  EXPECT_EQ(device.GetDeviceID(), DT_EMULATOR);
  EXPECT_EQ(device.GetCallLevel(), 0) << "main is reached by a jump";
  Info_Union fact{};
  char bit = -1;
  std::string name = "fact";
  ASSERT_EQ(debug.FindSymbol(name.data(), fact, bit), EC_OK);
  const unsigned long entry = fact.symbol.address;
  ASSERT_EQ(debug.SetExecuteBP(entry, 1), EC_OK);
  std::vector<unsigned> levels;
  for (int stops = 0; stops < 12; ++stops) {
    ASSERT_EQ(run.Go(stop), EC_OK);
    ASSERT_EQ(stop.pc, entry);
    std::vector<CallFrame> frames = WalkCallStack(debug);
    const unsigned level = device.GetCallLevel();
    levels.push_back(level);
    ASSERT_EQ(level + 1, frames.size()) << "stop " << stops;
    EXPECT_EQ(device.GetCallee(level - 1), entry);
    for (unsigned j = 1; j <= level; ++j)
      EXPECT_EQ(device.GetCaller(static_cast<int>(level - j)) + 3u, frames[j].address) << "frame " << j;
    EXPECT_EQ(device.GetCaller(static_cast<int>(level)), 0) << "a level not recorded";
    EXPECT_EQ(device.GetCallee(-1), 0);
  }
  // fact(0), fact(1), fact(2) with fact(1), fact(3) with fact(2), fact(1), ...
  const std::vector<unsigned> expected = {1, 1, 1, 2, 1, 2, 3, 1, 2, 3, 4, 1};
  EXPECT_EQ(levels, expected);
}

}  // namespace

namespace {

// sdcc stores multi-byte values low byte first. The timer program of
// tests/fixtures/sess_isr at the third pass of main's loop (work ran three
// times: wide 0x1234 + 9, big -2 + 3, small -5 - 2), against the bytes s51 dumps at the
// same breakpoint: each typed read of the sdcc program takes them low byte
// first; the same bytes loaded from the program's HEX file (no sdcc module,
// so the 8051 tools' order) read high byte first. A typed write goes back
// in the program's order.
TEST(SdccByteOrder, MultiByteValuesAgainstTheBytesS51Dumps) {
  if (!S51Available()) GTEST_SKIP() << "s51 (sdcc-ucsim) is not installed";
  const std::string folder = FixtureFolder() + "../sess_isr/";
  const uint32_t loop = 0xD9;  // sess_isr.c:38, after the call of work
  const auto s51 = RunS51(S51Commands(folder + "sess_isr.ihx", {"break 0xd9", "run", "run", "run", "dump iram 0 0x7f 16"}));
  ASSERT_TRUE(s51.has_value());
  const std::vector<S51Stop> stops = ParseS51Stops(*s51);
  ASSERT_EQ(stops.size(), 3u) << *s51;
  ASSERT_EQ(stops.back().pc, loop);
  // The dump's lines: "0xAA", blanks to column 26, then up to 16 bytes of
  // three columns each (s51 breaks its lines where the program's symbols are).
  std::map<uint32_t, uint8_t> iram;
  std::istringstream dump(s51->substr(s51->find("\n0x00 ") + 1));
  for (std::string line; std::getline(dump, line) && line.rfind("0x", 0) == 0;) {
    uint32_t at = static_cast<uint32_t>(std::stoul(line.substr(2, 2), nullptr, 16));
    std::istringstream bytes(line.size() > 26 ? line.substr(26, 48) : "");
    for (std::string byte; bytes >> byte;) iram[at++] = static_cast<uint8_t>(std::stoul(byte, nullptr, 16));
  }
  struct Case {
    const char* name;
    uint32_t address;
    TYPE code;
    unsigned size;
    uint32_t value;  // low byte first
  } cases[] = {{"wide", 0x09, T_UINT, 2, 0x123D}, {"big", 0x0B, T_LONG, 4, 1}, {"small", 0x0F, T_CHAR, 1, 0xF9}};
  for (const Case& c : cases) {
    uint32_t lowFirst = 0, highFirst = 0;
    for (unsigned i = 0; i < c.size; ++i) {
      lowFirst |= uint32_t{iram.at(c.address + i)} << (8 * i);
      highFirst = highFirst << 8 | iram.at(c.address + i);
    }
    ASSERT_EQ(lowFirst, c.value) << c.name << ": s51's bytes";
    for (const char* program : {"sess_isr.omf", "sess_isr.ihx"}) {
      SCOPED_TRACE(std::string(program) + " " + c.name);
      const bool sdcc = std::string(program).find(".omf") != std::string::npos;
      SimSession session;
      TDebugClass& debug = session.debug;
      ASSERT_EQ(session.Load(folder + program, sdcc ? VF_KEIL : VF_INTELHEX), sdcc ? EC_OK : EC_HEXLOADED);
      RunController run{debug};
      StopInfo stop;
      for (int pass = 0; pass < 3; ++pass) {
        ASSERT_EQ(run.RunTo(loop, stop), EC_OK);
        ASSERT_EQ(stop.pc, loop);
      }
      TTypeTable* types = debug.GetTypeTablePtr();
      ASSERT_NE(types, nullptr);
      EXPECT_EQ(types->LowByteFirst(), sdcc);
      ValueUnion value{};
      ASSERT_EQ(types->SimpleTypeValue(types->FindTypeID(c.code), {c.address, LOC_DATA}, &value), EC_OK);
      const uint32_t mask = c.size == 4 ? 0xFFFFFFFFu : (1u << (8 * c.size)) - 1;
      EXPECT_EQ(value.value & mask, sdcc ? lowFirst : highFirst);
      if (!sdcc) continue;
      // A typed write of 0x01020304 (cut to the size) lands low byte first.
      uint32_t host = 0x01020304u & mask;
      unsigned char bytes[8] = {};
      std::memcpy(bytes, &host, 4);
      ASSERT_EQ(debug.Value2Bytes(LOC_DATA, c.address, types->FindTypeID(c.code), bytes, sizeof bytes), EC_OK);
      for (unsigned i = 0; i < c.size; ++i) EXPECT_EQ(bytes[i], host >> (8 * i) & 0xFF) << i;
    }
  }
}

}  // namespace
