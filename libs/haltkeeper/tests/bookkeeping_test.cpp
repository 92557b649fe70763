// The manager's bookkeeping without a target: adding, deleting and
// toggling by address and by line, the step and execute breakpoints, the
// halt record, the actions and the walks the IDE draws its marks with.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "libs/haltkeeper/tests/ManagerFixture.h"

namespace {

// Addresses of the kind-0 walk, as the CPU window loops over it.
std::vector<int32_t> WalkAddresses(THaltkeeper& keeper, BPKIND kind) {
  std::vector<int32_t> seen;
  int index = keeper.GetBPLineIndx(kind);
  // The call may move the index forward to the breakpoint it found, past holes and other kinds, so
  // the index is a position in the list and not a count of hits.
  for (int32_t a = keeper.GetToggleBPAddr(index, kind); a != -1; a = keeper.GetToggleBPAddr(index, kind)) {
    seen.push_back(a);
    // Steps past the breakpoint just returned; without it the next call would find the same one
    // again and the loop would not end.
    ++index;
  }
  return seen;
}

// Line records of the walk, as the source view loops over it.
std::vector<TLineElement*> WalkLines(THaltkeeper& keeper, BPKIND kind) {
  std::vector<TLineElement*> seen;
  int index = keeper.GetBPLineIndx(kind);
  // A breakpoint set by address has no line record and does not show up here, so this walk can be
  // shorter than WalkAddresses for the same kind.
  for (TLineElement* e = keeper.GetLineElements(index, kind); e != nullptr; e = keeper.GetLineElements(index, kind)) {
    seen.push_back(e);
    ++index;
  }
  return seen;
}

// Tells whether a breakpoint condition holds at the address now, which is less than whether a
// breakpoint is in the list: a disabled one gives false here and is still walked. The action and
// its flag are thrown away.
bool Breaks(THaltkeeper& keeper, uint32_t address) {
  ActionType action = AT_RECORD;
  int hasAction = 0;
  return keeper.IsBPCondition(address, kNoAddress, CM_NONE, action, hasAction) != 0;
}

enum class Op { AddToggle, DeleteToggle, AddExecute, AddInternal, AddAsmStep };

// One row of the step table. The two results are independent: a second add at the same address is
// refused (ok false) and still leaves a breakpoint behind (breaksAfter true).
struct AddressCase {
  Op op;
  uint32_t address;
  bool ok;          // 0 returned
  bool breaksAfter; // a breakpoint condition at the address afterwards
};

TEST(HaltkeeperAddress, AddDeleteToggleResults) {
  // One sequence on one manager: each step's result and what it leaves.
  const AddressCase steps[] = {
      {Op::DeleteToggle, 0x0100, false, false},  // nothing there
      {Op::AddToggle, 0x0100, true, true},
      {Op::AddToggle, 0x0100, false, true},      // already there: refused, still one
      {Op::DeleteToggle, 0x0100, true, false},
      {Op::DeleteToggle, 0x0100, false, false},
      {Op::AddToggle, 0x0FFF, true, true},       // the last code byte
      {Op::AddToggle, 0x1000, false, false},     // beyond the code space
      {Op::AddExecute, 0x1000, false, false},
      {Op::AddInternal, 0x1000, false, false},
      {Op::AddAsmStep, 0x1000, false, false},
      {Op::AddToggle, 0x20100, false, false},    // a bank without banking
      {Op::AddExecute, 0x0200, true, true},
      {Op::AddExecute, 0x0200, true, true},      // Run to cursor twice: still one
      {Op::DeleteToggle, 0x0200, false, true},   // not a toggle breakpoint
      {Op::AddInternal, 0x0300, true, true},
      {Op::AddAsmStep, 0x0304, true, true},
  };
  LineProgram program;
  EngineKeeper keeper(program);
  // Shrinks the code space to 4096 bytes, so that 0x0FFF is accepted and 0x1000 refused. It has to
  // be set before the first add.
  keeper.lastCode = 0x0FFF;
  for (const AddressCase& s : steps) {
    // Starts as a failure, so an operation the switch doesn't handle shows up in each row that
    // expects success.
    ERRORCODE r = EC_FAIL;
    switch (s.op) {
      case Op::AddToggle: r = keeper.AddToggleBP(s.address); break;
      case Op::DeleteToggle: r = keeper.DeleteToggleBP(s.address); break;
      case Op::AddExecute: r = keeper.AddExecuteBP({s.address, LOC_CODE}); break;
      case Op::AddInternal: r = keeper.AddInternalBP(s.address, 1); break;
      case Op::AddAsmStep: r = keeper.AddInternalAsmStepBP(s.address); break;
    }
    // std::hex stays on for all that follows it in the message, hence the operation number goes
    // first, in decimal.
    SCOPED_TRACE(testing::Message() << "op " << static_cast<int>(s.op) << " at 0x" << std::hex << s.address);
    EXPECT_EQ(r == EC_OK, s.ok);
    EXPECT_EQ(Breaks(keeper, s.address), s.breaksAfter);
    // The lookup by address and the condition must agree here, because nothing in this sequence
    // disables a breakpoint.
    EXPECT_EQ(keeper.IsAddrInBP(s.address) != 0, s.breaksAfter);
  }
  // The lookups by address can't see a duplicate; the count can. The second execute breakpoint at
  // 0x0200 must not have made a second entry.
  EXPECT_EQ(keeper.BreakpointCount(), 4);  // 0x0FFF, 0x0200, 0x0300, 0x0304
}

TEST(HaltkeeperAddress, BadArgumentsChangeNothing) {
  LineProgram program;
  EngineKeeper keeper(program);
  // The one valid breakpoint, against which the refused calls below are measured: it has to
  // survive them all with its action unchanged.
  ASSERT_EQ(keeper.AddToggleBP(0x40), EC_OK);
  EXPECT_NE(keeper.AddExecuteBP({0x50, LOC_XDATA}), EC_OK);  // not code
  EXPECT_NE(keeper.AddInternalBP(0x50, 7), EC_OK);           // unknown style
  EXPECT_NE(keeper.DeleteAllBPType(static_cast<BPKIND>(5)), EC_OK);
  EXPECT_NE(keeper.SetBPAction(0x40, static_cast<ActionType>(9)), EC_OK);
  EXPECT_NE(keeper.SetBPAction(0x44, AT_RECORD), EC_OK);     // no breakpoint there
  // There is a breakpoint at 0x40, yet without a halt record to fill in the answer is 0.
  EXPECT_EQ(keeper.IsBPOcurred(0x40, kNoAddress, CM_EXECUTE, nullptr, 0x40), 0);
  ActionType action = AT_STOP;
  int hasAction = 0;
  EXPECT_EQ(keeper.IsBPCondition(action, hasAction, nullptr), 0);
  EXPECT_EQ(keeper.BreakpointCount(), 1);
  EXPECT_FALSE(Breaks(keeper, 0x50));
  ASSERT_TRUE(keeper.IsBPCondition(0x40, kNoAddress, CM_NONE, action, hasAction));
  EXPECT_EQ(action, AT_STOP);  // the refused action did not stick
}

TEST(HaltkeeperAddress, BankedAddressesNeedBanking) {
  LineProgram program;
  EngineKeeper keeper(program);
  keeper.banked = true;
  // The bits above the low 16 are the bank: 0x30100 is offset 0x0100 in bank 3. The fixture's
  // default last address, 0xFFFF, limits the offset and not the whole number.
  ASSERT_EQ(keeper.AddToggleBP(0x30100), EC_OK);
  EXPECT_TRUE(Breaks(keeper, 0x30100));
  EXPECT_FALSE(Breaks(keeper, 0x00100));  // the same offset in another bank
  EXPECT_FALSE(Breaks(keeper, 0x20100));
  // 0x1000000 >> 16 is 256, one more than the highest bank, 255.
  EXPECT_NE(keeper.AddToggleBP(0x1000000), EC_OK);  // no bank 256
}

TEST(HaltkeeperLine, AddDeleteByLine) {
  LineProgram program;
  program.Load({{"MAIN", 12, 0x62}, {"MAIN", 13, 0x66}, {"UTIL", 4, 0x80}});
  EngineKeeper keeper(program);
  TLineElement* line12 = program.Record(0);
  // Nothing has been set yet, so there is nothing to delete, although the record itself is valid.
  EXPECT_EQ(keeper.DeleteToggleBPLine(line12), EC_FAIL);
  EXPECT_EQ(keeper.AddToggleBPLine(line12), EC_OK);
  EXPECT_EQ(keeper.AddToggleBPLine(line12), EC_FAIL);
  EXPECT_TRUE(Breaks(keeper, 0x62));
  EXPECT_EQ(keeper.AddExecuteBPLine(program.Record(2)), EC_OK);
  EXPECT_TRUE(Breaks(keeper, 0x80));
  EXPECT_EQ(keeper.DeleteToggleBPLine(program.Record(2)), EC_FAIL);  // an execute breakpoint, not a toggle
  EXPECT_EQ(keeper.DeleteToggleBPLine(line12), EC_OK);
  EXPECT_FALSE(Breaks(keeper, 0x62));
  EXPECT_EQ(keeper.AddToggleBPLine(nullptr), EC_FAIL);
  EXPECT_EQ(keeper.DeleteToggleBPLine(nullptr), EC_FAIL);

  // A record of another program's tables is refused.
  LineProgram other;
  other.Load({{"MAIN", 12, 0x62}});
  // Module, line and address are the same as in line12, but the fixture's IsLineOfProgram compares
  // pointers, so an equal record from elsewhere does not count.
  EXPECT_EQ(keeper.AddToggleBPLine(other.Record(0)), EC_FAIL);
  EXPECT_EQ(keeper.BreakpointCount(), 1);
}

TEST(HaltkeeperLine, SecondLoadFindsLinesAgainByModuleAndLine) {
  LineProgram program;
  program.Load({{"MAIN", 12, 0x62}, {"MAIN", 12, 0x70}, {"MAIN", 20, 0x90}, {"UTIL", 4, 0x200}});
  EngineKeeper keeper(program);
  for (size_t i : {0u, 1u, 2u, 3u}) ASSERT_EQ(keeper.AddToggleBPLine(program.Record(i)), EC_OK);
  ASSERT_EQ(keeper.AddToggleBP(0x300), EC_OK);  // by address: kept as it is

  // Two records on one source line: both are walked.
  std::vector<TLineElement*> before = WalkLines(keeper, BK_TOGGLE);
  // Five toggles are set but only four have a line record; the one at 0x300 is missing from this
  // walk.
  ASSERT_EQ(before.size(), 4u);
  EXPECT_EQ(before[0], program.Record(0));
  EXPECT_EQ(before[1], program.Record(1));

  // The program is built again: line 12 moved, line 20 is gone, UTIL stayed.
  // The old records are freed here; the manager must not read them again.
  program.Load({{"UTIL", 4, 0x210}, {"MAIN", 12, 0x64}, {"MAIN", 21, 0x94}});
  // This walk is the first call after the load, so it has to notice the new tables by itself
  // before it hands out any record pointer.
  std::vector<TLineElement*> after = WalkLines(keeper, BK_TOGGLE);
  ASSERT_EQ(after.size(), 2u);
  // The order of the breakpoints is kept, not that of the new tables, where UTIL comes first.
  EXPECT_EQ(after[0], program.Record(1));  // line 12, once
  EXPECT_EQ(after[1], program.Record(0));  // UTIL line 4
  EXPECT_EQ(WalkAddresses(keeper, BK_TOGGLE), (std::vector<int32_t>{0x64, 0x210, 0x300}));
  EXPECT_TRUE(Breaks(keeper, 0x64));
  EXPECT_FALSE(Breaks(keeper, 0x62));
  EXPECT_FALSE(Breaks(keeper, 0x90));
  EXPECT_EQ(keeper.DeleteToggleBPLine(program.Record(1)), EC_OK);

  // Without tables every line breakpoint goes; the address one stays.
  program.Delete();
  EXPECT_EQ(keeper.ValidateBPList(), 1);
  EXPECT_EQ(WalkAddresses(keeper, BK_TOGGLE), (std::vector<int32_t>{0x300}));
}

TEST(HaltkeeperLine, NewTablesAreNoticedBeforeARun) {
  // The simulator asks only IsBPCondition while it runs: the update before
  // the run must already have moved the line breakpoints.
  LineProgram program;
  program.Load({{"MAIN", 7, 0x40}});
  EngineKeeper keeper(program);
  ASSERT_EQ(keeper.AddToggleBPLine(program.Record(0)), EC_OK);
  program.Load({{"MAIN", 7, 0x48}});
  // No walk comes between the load and this call, so the update alone must compare the table
  // generation and move the breakpoint from 0x40 to 0x48.
  EXPECT_EQ(keeper.FastBPUpdate(), EC_OK);
  EXPECT_FALSE(Breaks(keeper, 0x40));
  EXPECT_TRUE(Breaks(keeper, 0x48));
}

TEST(HaltkeeperSteps, InternalBreakpointsGoAtTheNextHalt) {
  LineProgram program;
  EngineKeeper keeper(program);
  ASSERT_EQ(keeper.AddToggleBP(0x10), EC_OK);
  ASSERT_EQ(keeper.AddInternalBP(0x20, 1), EC_OK);
  // The other accepted style; both styles must go at the halt.
  ASSERT_EQ(keeper.AddInternalBP(0x24, 0), EC_OK);
  ASSERT_EQ(keeper.AddExecuteBP({0x30, LOC_CODE}), EC_OK);
  EXPECT_TRUE(Breaks(keeper, 0x20));
  EXPECT_EQ(keeper.BPHaltOperation(), EC_OK);
  EXPECT_FALSE(Breaks(keeper, 0x20));
  EXPECT_FALSE(Breaks(keeper, 0x24));
  EXPECT_TRUE(Breaks(keeper, 0x10));
  EXPECT_TRUE(Breaks(keeper, 0x30));  // execute breakpoints wait for the halt rule
}

TEST(HaltkeeperSteps, AssemblerStep) {
  LineProgram program;
  EngineKeeper keeper(program);
  EXPECT_EQ(keeper.IsAsmStep(), 0);
  // The step flag is separate from the step's breakpoint: it is set here while the list is still
  // empty.
  keeper.SetAsmStep();
  EXPECT_EQ(keeper.IsAsmStep(), 1);
  ASSERT_EQ(keeper.AddInternalAsmStepBP(0x103), EC_OK);
  ASSERT_EQ(keeper.AddToggleBP(0x100), EC_OK);

  // The step's halt: the record says assembler step.
  keeper.BreakpointHalt(0, BK_ASMSTEP, CM_EXECUTE, 0);
  // A halt of the assembler step kind counts as internal too, not only one of kind BK_INTERNAL.
  EXPECT_EQ(keeper.IsHaltInternalBP(), 1);
  ActionType action = AT_STOP;
  int hasAction = 0;
  EXPECT_EQ(keeper.IsBPCondition(action, hasAction, keeper.GetHaltInfo()), 0);  // no breakpoint record

  // The fast halt ends the step as a whole: it clears the flag and removes the breakpoint at
  // 0x103, but leaves the toggle at 0x100.
  EXPECT_EQ(keeper.BPFastHaltOperation(), EC_OK);
  EXPECT_EQ(keeper.IsAsmStep(), 0);
  EXPECT_FALSE(Breaks(keeper, 0x103));
  EXPECT_TRUE(Breaks(keeper, 0x100));
  // InitBP also ends it, and keeps the user's breakpoints.
  keeper.SetAsmStep();
  ASSERT_EQ(keeper.AddInternalBP(0x200, 1), EC_OK);
  EXPECT_EQ(keeper.InitBP(), EC_OK);
  EXPECT_EQ(keeper.IsAsmStep(), 0);
  EXPECT_FALSE(Breaks(keeper, 0x200));
  EXPECT_TRUE(Breaks(keeper, 0x100));
}

// The removal is a plain function pointer, which the lambdas in the table convert to because they
// capture nothing. The vectors hold the addresses each walk must still return, in walk order.
struct RemovalCase {
  const char* name;
  void (*remove)(THaltkeeper&);
  std::vector<int32_t> toggles, executes, internals, asmSteps;  // left afterwards
};

TEST(HaltkeeperSteps, RemovalsByKind) {
  const RemovalCase cases[] = {
      {"DeleteNonVisibleBP", [](THaltkeeper& k) { k.DeleteNonVisibleBP(); }, {0x10, 0x11}, {0x20}, {}, {}},
      {"FreeUserBP", [](THaltkeeper& k) { k.FreeUserBP(); }, {}, {}, {0x30}, {0x40}},
      {"DeleteAllBPType 1", [](THaltkeeper& k) { k.DeleteAllBPType(BK_EXECUTE); }, {0x10, 0x11}, {}, {0x30}, {0x40}},
      {"DeleteAllBPType 0", [](THaltkeeper& k) { k.DeleteAllBPType(BK_TOGGLE); }, {}, {0x20}, {0x30}, {0x40}},
      {"DeleteAllBPType 12", [](THaltkeeper& k) { k.DeleteAllBPType(BK_ASMSTEP); }, {0x10, 0x11}, {0x20}, {0x30}, {}},
      {"InitBP", [](THaltkeeper& k) { k.InitBP(); }, {0x10, 0x11}, {0x20}, {}, {}},
  };
  for (const RemovalCase& c : cases) {
    SCOPED_TRACE(c.name);
    LineProgram program;
    // Each case gets its own manager, since a removal can't be undone and would spoil the next
    // case.
    EngineKeeper keeper(program);
    ASSERT_EQ(keeper.AddToggleBP(0x10), EC_OK);
    // A second toggle, so that a removal which stops after the first match is noticed.
    ASSERT_EQ(keeper.AddToggleBP(0x11), EC_OK);
    ASSERT_EQ(keeper.AddExecuteBP({0x20, LOC_CODE}), EC_OK);
    ASSERT_EQ(keeper.AddInternalBP(0x30, 1), EC_OK);
    ASSERT_EQ(keeper.AddInternalAsmStepBP(0x40), EC_OK);
    c.remove(keeper);
    // All four kinds are walked in each case, so a removal that takes too much fails as surely as
    // one that takes too little.
    EXPECT_EQ(WalkAddresses(keeper, BK_TOGGLE), c.toggles);
    EXPECT_EQ(WalkAddresses(keeper, BK_EXECUTE), c.executes);
    EXPECT_EQ(WalkAddresses(keeper, BK_INTERNAL), c.internals);
    EXPECT_EQ(WalkAddresses(keeper, BK_ASMSTEP), c.asmSteps);
  }
}

TEST(HaltkeeperSteps, DisabledUserBreakpointsDoNotBreak) {
  LineProgram program;
  EngineKeeper keeper(program);
  ASSERT_EQ(keeper.AddToggleBP(0x10), EC_OK);
  ASSERT_EQ(keeper.AddInternalBP(0x20, 1), EC_OK);
  // Switches the user's breakpoints off without removing them, so that EnableUserBP can bring back
  // the same one below.
  keeper.DisableUserBP();
  EXPECT_FALSE(Breaks(keeper, 0x10));
  EXPECT_EQ(keeper.IsAddrInBP(0x10), 0);
  EXPECT_TRUE(Breaks(keeper, 0x20));  // a step's breakpoint is not the user's
  EXPECT_EQ(WalkAddresses(keeper, BK_TOGGLE), (std::vector<int32_t>{0x10}));  // still marked
  std::string text;
  ASSERT_EQ(keeper.PrintBPInfo(keeper.GetBPLineIndx(BK_TOGGLE), text), EC_OK);
  EXPECT_EQ(text, "toggle, disabled, stop: C:0x0010");
  keeper.EnableUserBP();
  EXPECT_TRUE(Breaks(keeper, 0x10));
}

// The halt rule of the engine for Run to cursor: after a halt that is
// neither a user halt nor a breakpoint halt the execute breakpoints go.
void ApplyExecuteRule(THaltkeeper& keeper) {
  // Reads the halt record, so it must run after UserHalt and IsBPOcurred have filled it and before
  // the next ResetHaltInfo.
  if (!keeper.IsUserHalt() && !keeper.IsBPHalt() && !keeper.IsTraceInfoValid()) keeper.DeleteAllBPType(BK_EXECUTE);
}

TEST(HaltkeeperHalt, ExecuteBreakpointsAndTheHaltRecord) {
  struct Case {
    const char* name;
    bool userHalt;
    uint32_t haltAddress;  // IsBPOcurred's address; 0xFFFF: no breakpoint there
    bool kept;
  };
  const Case cases[] = {
      {"stop at the execute breakpoint", false, 0x30, true},
      {"stop at a toggle breakpoint", false, 0x10, true},
      {"user halt elsewhere", true, 0xFFFF, true},
      {"neither", false, 0xFFFF, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LineProgram program;
    EngineKeeper keeper(program);
    ASSERT_EQ(keeper.AddToggleBP(0x10), EC_OK);
    ASSERT_EQ(keeper.AddExecuteBP({0x30, LOC_CODE}), EC_OK);
    keeper.ResetHaltInfo();
    // Comes before the lookup on purpose: a lookup that finds nothing must not wipe out the user
    // halt, or the third case would lose its execute breakpoint.
    if (c.userHalt) keeper.UserHalt();
    const int occurred = keeper.IsBPOcurred(c.haltAddress, kNoAddress, CM_EXECUTE, keeper.GetHaltInfo(), c.haltAddress);
    // 0xFFFF is a valid code address in this fixture; the lookup fails there only because no
    // breakpoint was set.
    EXPECT_EQ(occurred != 0, c.haltAddress != 0xFFFF);
    ApplyExecuteRule(keeper);
    EXPECT_EQ(WalkAddresses(keeper, BK_EXECUTE).size(), c.kept ? 1u : 0u);
    // The rule concerns execute breakpoints only; the toggle has to survive in all four cases.
    EXPECT_EQ(WalkAddresses(keeper, BK_TOGGLE).size(), 1u);
  }
}

TEST(HaltkeeperHalt, RecordAnswers) {
  LineProgram program;
  EngineKeeper keeper(program);
  ASSERT_EQ(keeper.AddToggleBP(0x10), EC_OK);
  // Set before the halt, because the halt record and the run mask are expected to reflect this
  // action.
  ASSERT_EQ(keeper.SetBPAction(0x10, AT_TRACEON), EC_OK);
  ASSERT_EQ(keeper.AddInternalBP(0x20, 1), EC_OK);
  ASSERT_EQ(keeper.AddToggleBP(0x20010), EC_FAIL);  // no banking

  // The manager hands out the same record throughout: the pointer is taken once and used across
  // the resets below.
  THaltInfo* halt = keeper.GetHaltInfo();
  ASSERT_EQ(keeper.IsBPOcurred(0x10, kNoAddress, CM_READ, halt, 0x10), 1);
  EXPECT_EQ(keeper.IsBPHalt(), 1);
  EXPECT_EQ(keeper.IsUserHalt(), 0);
  EXPECT_EQ(keeper.IsHaltInternalBP(), 0);
  EXPECT_EQ(keeper.IsHaltSoftBP(), 0);  // nothing patched in the simulator
  EXPECT_EQ(keeper.IsBPHaltBanked(), 0);
  // Only the lowest bit is tested here; after a reset, and for a breakpoint that just stops, the
  // whole mask must be 0.
  EXPECT_EQ(keeper.RetRunMask() & 1, 1);  // a trace-on breakpoint asks for trace mode 1
  EXPECT_EQ(halt->Kind(), BK_TOGGLE);
  EXPECT_EQ(halt->Address(), 0x10u);
  // Starts with a value other than the expected AT_TRACEON, so the check below proves that the
  // call wrote it.
  ActionType action = AT_STOP;
  int hasAction = 0;
  EXPECT_EQ(keeper.IsBPCondition(action, hasAction, halt), 1);
  EXPECT_EQ(action, AT_TRACEON);
  EXPECT_EQ(hasAction, 1);

  keeper.UserHalt();
  // A user halt is added to the record and does not replace the breakpoint halt already in it.
  EXPECT_EQ(keeper.IsUserHalt(), 1);
  EXPECT_EQ(keeper.IsBPHalt(), 1);
  keeper.ResetHaltInfo();
  EXPECT_EQ(keeper.IsUserHalt(), 0);
  EXPECT_EQ(keeper.IsBPHalt(), 0);
  EXPECT_EQ(keeper.RetRunMask(), 0);
  EXPECT_EQ(keeper.IsBPCondition(action, hasAction, halt), 0);

  ASSERT_EQ(keeper.IsBPOcurred(0x20, kNoAddress, CM_EXECUTE, halt, 0x20), 1);
  EXPECT_EQ(keeper.IsHaltInternalBP(), 1);
  EXPECT_EQ(keeper.RetRunMask(), 0);
  ASSERT_EQ(keeper.IsBPCondition(action, hasAction, halt), 1);
  EXPECT_EQ(action, AT_STOP);
  keeper.ResetHaltInfo();
  // The record was just reset, so a lookup that misses must leave it empty and not report a
  // breakpoint halt.
  EXPECT_EQ(keeper.IsBPOcurred(0x11, kNoAddress, CM_EXECUTE, halt, 0x11), 0);
  EXPECT_EQ(keeper.IsBPHalt(), 0);

  keeper.BreakpointHalt(3, BK_TOGGLE, CM_EXECUTE, AT_STOP);
  // Resetting through the record itself must have the same effect on the manager's answers as
  // resetting through the manager.
  halt->ResetHaltInfo();
  EXPECT_EQ(keeper.IsBPHalt(), 0);
}

TEST(HaltkeeperHalt, BankedHalt) {
  LineProgram program;
  EngineKeeper keeper(program);
  keeper.banked = true;
  ASSERT_EQ(keeper.AddToggleBP(0x10010), EC_OK);
  // The last argument is just the 16-bit offset 0x10, so the banked answer below can't come from
  // it; bank 1 is only in the full address 0x10010.
  ASSERT_EQ(keeper.IsBPOcurred(0x10010, kNoAddress, CM_EXECUTE, keeper.GetHaltInfo(), 0x10), 1);
  EXPECT_EQ(keeper.IsBPHaltBanked(), 1);
}

TEST(HaltkeeperActions, ActionsAndTriggers) {
  LineProgram program;
  EngineKeeper keeper(program);
  ASSERT_EQ(keeper.AddToggleBP(0x10), EC_OK);
  ASSERT_EQ(keeper.AddToggleBP(0x20), EC_OK);
  ASSERT_EQ(keeper.AddToggleBP(0x30), EC_OK);
  ASSERT_EQ(keeper.SetBPAction(0x20, AT_TRACEON), EC_OK);
  ASSERT_EQ(keeper.SetBPAction(0x30, AT_RECORD), EC_OK);
  struct Expect {
    uint32_t address;
    bool holds;
    ActionType action;
  };
  auto check = [&](std::initializer_list<Expect> expects) {
    for (const Expect& e : expects) {
      SCOPED_TRACE(testing::Message() << "at 0x" << std::hex << e.address);
      // A value that none of the expected actions has, so a call that reports a condition but
      // leaves the action unset fails.
      ActionType action = static_cast<ActionType>(-1);
      int hasAction = 0;
      EXPECT_EQ(keeper.IsBPCondition(e.address, kNoAddress, CM_EXECUTE, action, hasAction) != 0, e.holds);
      // Without a condition the action is not checked; the AT_STOP in such rows is only a filler.
      if (e.holds) {
        EXPECT_EQ(action, e.action);
        EXPECT_EQ(hasAction, 1);  // every breakpoint carries an action, stop by default
      }
    }
  };
  check({{0x10, true, AT_STOP}, {0x20, true, AT_TRACEON}, {0x30, true, AT_RECORD}});
  keeper.DisableSoftTrigger();  // recording started: record actions rest
  check({{0x10, true, AT_STOP}, {0x20, true, AT_TRACEON}, {0x30, false, AT_STOP}});
  // The two switches add up: the record action stays at rest while the trace-on action joins it. A
  // plain stop is affected by neither.
  keeper.DisableTraceOnTrigger();
  check({{0x10, true, AT_STOP}, {0x20, false, AT_STOP}, {0x30, false, AT_STOP}});
  // One call brings both back, the trace-on trigger too; there is no separate enable for it in
  // this sequence.
  keeper.EnableSoftTrigger();
  check({{0x10, true, AT_STOP}, {0x20, true, AT_TRACEON}, {0x30, true, AT_RECORD}});
}

TEST(HaltkeeperWalk, IndexMovesToEachBreakpoint) {
  LineProgram program;
  EngineKeeper keeper(program);
  int index = keeper.GetBPLineIndx(BK_TOGGLE);
  EXPECT_EQ(keeper.GetToggleBPAddr(index, BK_TOGGLE), -1);  // none at all
  int lineIndex = keeper.GetBPLineIndx(BK_TOGGLE);
  EXPECT_EQ(keeper.GetLineElements(lineIndex, BK_TOGGLE), nullptr);

  // Takes the first place in the list, so the toggle walk can't simply start at position 0 and has
  // to skip another kind.
  ASSERT_EQ(keeper.AddExecuteBP({0x05, LOC_CODE}), EC_OK);
  for (uint32_t a : {0x10u, 0x20u, 0x30u, 0x40u}) ASSERT_EQ(keeper.AddToggleBP(a), EC_OK);
  ASSERT_EQ(keeper.DeleteToggleBP(0x20), EC_OK);  // a hole in the list

  index = keeper.GetBPLineIndx(BK_TOGGLE);
  std::vector<int> indices;
  std::vector<int32_t> addresses;
  for (int32_t a = keeper.GetToggleBPAddr(index, BK_TOGGLE); a != -1; a = keeper.GetToggleBPAddr(index, BK_TOGGLE)) {
    // Recorded after the call, when the index has already been moved to this breakpoint.
    addresses.push_back(a);
    indices.push_back(index);
    EXPECT_EQ(keeper.GetPrintBPType(index), BK_TOGGLE);  // the index is the breakpoint's position
    ++index;
  }
  EXPECT_EQ(addresses, (std::vector<int32_t>{0x10, 0x30, 0x40}));
  EXPECT_TRUE(std::is_sorted(indices.begin(), indices.end()));
  // Sorted and three distinct values together mean the index rises strictly: no breakpoint is
  // visited twice.
  EXPECT_EQ(std::set<int>(indices.begin(), indices.end()).size(), 3u);
  EXPECT_EQ(WalkAddresses(keeper, BK_EXECUTE), (std::vector<int32_t>{0x05}));
  int negative = -4;
  // Toggles do exist at this point; a negative index ends the walk at once and is not taken as its
  // start.
  EXPECT_EQ(keeper.GetToggleBPAddr(negative, BK_TOGGLE), -1);
  EXPECT_EQ(keeper.GetLineElements(negative, BK_TOGGLE), nullptr);
}

TEST(HaltkeeperWalk, ManyBreakpointsStayFindable) {
  // Adds and removes past the compaction of dead slots: every lookup and the
  // walk still agree with a plain set.
  LineProgram program;
  EngineKeeper keeper(program);
  std::set<int32_t> expected;
  // Only even addresses are used, 0 to 59998, which still fit below the fixture's last address of
  // 0xFFFF.
  for (uint32_t a = 0; a < 30000; ++a) {
    ASSERT_EQ(keeper.AddToggleBP(a * 2), EC_OK);
    expected.insert(static_cast<int32_t>(a * 2));
  }
  // Every third breakpoint dies: 10000 of the 30000, leaving 20000.
  for (uint32_t a = 0; a < 30000; a += 3) {
    ASSERT_EQ(keeper.DeleteToggleBP(a * 2), EC_OK);
    expected.erase(static_cast<int32_t>(a * 2));
  }
  for (uint32_t a = 0; a < 600; a += 3) {  // adds after many deaths compact the list
    ASSERT_EQ(keeper.AddToggleBP(a * 2), EC_OK);      // deleted before
    // With a = 3, address 6 was deleted and can be added again, while address 8 belongs to a = 4,
    // which the deletion skipped, so it must be refused.
    ASSERT_EQ(keeper.AddToggleBP(a * 2 + 2), EC_FAIL);  // there all along
    expected.insert(static_cast<int32_t>(a * 2));
  }
  std::vector<int32_t> walked = WalkAddresses(keeper, BK_TOGGLE);
  // Breakpoints added again need not return to their old places in the list, so the walk is
  // compared by content and not by order.
  std::sort(walked.begin(), walked.end());
  EXPECT_EQ(walked, std::vector<int32_t>(expected.begin(), expected.end()));
  // Goes through the odd addresses and those above 59998 too, where no breakpoint may be found.
  // The assertion stops at the first mismatch and prints its address.
  for (uint32_t a = 0; a < 0x10000; ++a) ASSERT_EQ(Breaks(keeper, a), expected.count(static_cast<int32_t>(a)) == 1) << a;
}

TEST(HaltkeeperDisplay, Texts) {
  LineProgram program;
  program.Load({{"MAIN", 12, 0x62}});
  EngineKeeper keeper(program);
  ASSERT_EQ(keeper.AddToggleBPLine(program.Record(0)), EC_OK);
  ASSERT_EQ(keeper.AddInternalAsmStepBP(0x1234), EC_OK);
  ASSERT_EQ(keeper.AddExecuteBP({0x70, LOC_CODE}), EC_OK);
  // The breakpoint was set by line, but it is reached by its address, 0x62, as well.
  ASSERT_EQ(keeper.SetBPAction(0x62, AT_RECORD), EC_OK);
  struct Case {
    int index;
    int kind;
    const char* brief;
    const char* info;
  };
  const Case cases[] = {
      {0, BK_TOGGLE, "line 12 of MAIN at C:0x0062", "toggle, enabled, record: line 12 of MAIN at C:0x0062"},
      {1, BK_ASMSTEP, "C:0x1234", "assembler step, enabled, stop: C:0x1234"},
      {2, BK_EXECUTE, "C:0x0070", "execute, enabled, stop: C:0x0070"},
  };
  for (const Case& c : cases) {
    std::string brief, info;
    EXPECT_EQ(keeper.GetPrintBPType(c.index), c.kind);
    ASSERT_EQ(keeper.PrintBP(c.index, brief), EC_OK);
    ASSERT_EQ(keeper.PrintBPInfo(c.index, info), EC_OK);
    EXPECT_EQ(brief, c.brief);
    EXPECT_EQ(info, c.info);
  }
  std::string text = "unchanged";
  // Three breakpoints take the indices 0 to 2 in the order they were added, so 3 is the first one
  // past the end.
  EXPECT_EQ(keeper.GetPrintBPType(3), -1);
  EXPECT_EQ(keeper.PrintBP(3, text), EC_FAIL);
  EXPECT_EQ(keeper.PrintBP(-1, text), EC_FAIL);
  // A failed print leaves the caller's string as it was.
  EXPECT_EQ(text, "unchanged");
}

TEST(HaltkeeperSetup, ChipReference) {
  ChipInfo chip{};
  Set_HALTKEEPER_Ref(&chip);
  EXPECT_EQ(HaltkeeperRegisteredChip(), &chip);
  // The registration is global and holds the address of a local variable, so it has to be cleared
  // before the test returns.
  ResetHaltkeeper();
  EXPECT_EQ(HaltkeeperRegisteredChip(), nullptr);
}

}  // namespace
