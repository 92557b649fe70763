// Software breakpoints over a code buffer. The emulator cannot run here, so
// a test double stands for the device: it answers the manager's memory
// slots from a buffer of code, as the device's physical code space, and like
// the device it reports every code write it did not get from the manager
// back through ValidateBPCode. Writes and reads can be made to fail, as on a
// lost link. The patches themselves are written by the base slots
// (SendBPMap, WriteBPVector, CalculateChangeCode), so the double holds no
// patch logic of its own.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "libs/haltkeeper/Haltkeeper.h"

namespace {

class CodeDevice : public THaltkeeper {
 public:
  explicit CodeDevice(size_t size = 0x1000) : code(size) {
    for (size_t i = 0; i < size; ++i) code[i] = static_cast<uint8_t>(i * 7 + 3);
    const uint8_t program[] = {
        0x74, 0x05,        // 0030 MOV A,#05
        0x04,              // 0032 INC A
        0x04,              // 0033 INC A
        0x75, 0xF0, 0x07,  // 0034 MOV B,#07
        0x00,              // 0037 NOP
        0x80, 0xFE,        // 0038 SJMP 0038
        0x12, 0x00, 0x40,  // 003A LCALL 0040
    };
    std::copy(std::begin(program), std::end(program), code.begin() + 0x30);
  }

  EMUMODE GetEMUMode() override { return mode; }
  uint32_t BP_LastMemAddr(LOCATE) override { return static_cast<uint32_t>(code.size() - 1); }
  Addr_Vector GetMonitorVector() override { return monitor; }

  ERRORCODE HereReadBlock(LOCATE space, uint32_t address, int32_t length, uint8_t* buffer) override {
    if (space != kPhysicalCode || failReads || length <= 0 || address + length > code.size()) return EC_FAIL;
    std::copy_n(code.begin() + address, length, buffer);
    return EC_OK;
  }
  ERRORCODE HereWriteBlock(LOCATE space, uint32_t address, int32_t length, uint8_t* buffer) override {
    if (space != kPhysicalCode || length <= 0 || address + length > code.size()) return EC_FAIL;
    if (writesLeft && (*writesLeft)-- == 0) return EC_COMMFAIL;
    if (duringWrite) std::exchange(duringWrite, nullptr)();
    std::copy_n(buffer, length, code.begin() + address);
    ++writes;
    // The device re-checks the breakpoints under every code write.
    return ValidateBPCode(address, static_cast<uint32_t>(length));
  }

  // A write of the user's (a memory window, a load) through the device.
  ERRORCODE UserWrite(uint32_t address, std::vector<uint8_t> bytes) {
    return HereWriteBlock(kPhysicalCode, address, static_cast<int32_t>(bytes.size()), bytes.data());
  }
  std::vector<uint8_t> At(uint32_t address, size_t n) const {
    return std::vector<uint8_t>(code.begin() + address, code.begin() + address + n);
  }
  std::vector<BPMapInfo> Blocks() {
    std::vector<BPMapInfo> blocks;
    BPMapInfo b{};
    for (int more = FirstBPBlock(b); more; more = NextBPBlock(b)) blocks.push_back(b);
    return blocks;
  }

  // The program enters only the addresses in entries other than from the
  // instruction before (all of them when it is empty).
  int IsEntry(uint32_t address) override {
    return entries.empty() || std::find(entries.begin(), entries.end(), address) != entries.end() ? 1 : 0;
  }

  // The device's answer for a step's patch: unsafe at the addresses in unsafe.
  int IsStepPatchSafe(uint32_t address, uint32_t) override {
    return std::find(unsafe.begin(), unsafe.end(), address) == unsafe.end() ? 1 : 0;
  }

  std::vector<uint8_t> code;
  std::vector<uint32_t> entries;
  std::vector<uint32_t> unsafe;
  EMUMODE mode = EM_EMULATOR;
  Addr_Vector monitor{0, 0};
  bool failReads = false;
  std::optional<int> writesLeft;  // writes that still succeed; none: all do
  std::function<void()> duringWrite;  // once, inside the next write before its bytes are taken
  int writes = 0;
};

TEST(HaltkeeperSoftware, PatchCoversWholeInstructionsAndRestoresExactly) {
  struct Case {
    uint32_t address;
    std::vector<uint8_t> patch;  // what the code holds while patched
  };
  const Case cases[] = {
      {0x30, {0x12, 0x00, 0x00}},              // MOV A,#05 and INC A: three bytes
      {0x32, {0x12, 0x00, 0x00, 0x00, 0x00}},  // INC, INC and MOV B: five
      {0x33, {0x12, 0x00, 0x00, 0x00}},        // INC and MOV B: four
      {0x37, {0x12, 0x00, 0x00}},              // NOP and SJMP
      {0x3A, {0x12, 0x00, 0x00}},              // an LCALL is covered by itself
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "at 0x" << std::hex << c.address);
    CodeDevice device;
    const std::vector<uint8_t> original = device.code;
    ASSERT_EQ(device.AddToggleBP(c.address), EC_OK);
    ASSERT_EQ(device.FastBPUpdate(), EC_OK);
    std::vector<BPMapInfo> blocks = device.Blocks();
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].address, c.address);
    EXPECT_EQ(blocks[0].cycleMask, 0xFE);  // an execution block
    EXPECT_EQ(device.At(c.address, c.patch.size()), c.patch);
    EXPECT_EQ(device.At(c.address + c.patch.size(), 1)[0], original[c.address + c.patch.size()]);
    for (uint32_t a = c.address; a < c.address + c.patch.size(); ++a) EXPECT_EQ(device.IsAddrInSoftBPArea(a), 1);
    EXPECT_EQ(device.IsAddrInSoftBPArea(c.address + static_cast<uint32_t>(c.patch.size())), 0);
    EXPECT_EQ(device.IsAddrInBPArea(c.address + 1), 1);

    ASSERT_EQ(device.BPHaltOperation(), EC_OK);
    EXPECT_EQ(device.code, original);
    EXPECT_EQ(device.IsAddrInSoftBPArea(c.address), 0);
    // Still the breakpoint's area: a PC stepped to the next instruction under
    // it must step on before the patch is written again.
    EXPECT_EQ(device.IsAddrInBPArea(c.address + static_cast<uint32_t>(c.patch.size()) - 1), 1);
    EXPECT_EQ(device.IsAddrInBPArea(c.address + static_cast<uint32_t>(c.patch.size())), 0);
    const int writes = device.writes;
    ASSERT_EQ(device.BPHaltOperation(), EC_OK);  // restored once only
    EXPECT_EQ(device.writes, writes);
    EXPECT_EQ(device.IsAddrInBP(c.address), 1);  // the breakpoint itself stays
  }
}

TEST(HaltkeeperSoftware, UpdatesWithoutAHaltKeepTheProgramsBytes) {
  CodeDevice device;
  const std::vector<uint8_t> original = device.code;
  for (uint32_t a : {0x30u, 0x37u, 0x3Au}) ASSERT_EQ(device.AddToggleBP(a), EC_OK);
  ASSERT_EQ(device.FastBPUpdate(), EC_OK);
  ASSERT_EQ(device.FastBPUpdate(), EC_OK);  // a second update must not keep the patches as code
  ASSERT_EQ(device.DeleteToggleBP(0x37), EC_OK);
  ASSERT_EQ(device.FastBPUpdate(), EC_OK);  // the deleted one's code comes back at once
  EXPECT_EQ(device.At(0x37, 3), (std::vector<uint8_t>{0x00, 0x80, 0xFE}));
  EXPECT_EQ(device.At(0x30, 3), (std::vector<uint8_t>{0x12, 0x00, 0x00}));
  ASSERT_EQ(device.Blocks().size(), 2u);
  ASSERT_EQ(device.BPHaltOperation(), EC_OK);
  EXPECT_EQ(device.code, original);
}

TEST(HaltkeeperSoftware, StepBreakpointsArePatchedAndGoAtTheHalt) {
  CodeDevice device;
  const std::vector<uint8_t> original = device.code;
  ASSERT_EQ(device.AddToggleBP(0x30), EC_OK);
  ASSERT_EQ(device.AddInternalBP(0x37, 1), EC_OK);
  ASSERT_EQ(device.AddInternalAsmStepBP(0x3A), EC_OK);
  ASSERT_EQ(device.FastBPUpdate(), EC_OK);
  EXPECT_EQ(device.Blocks().size(), 3u);
  ASSERT_EQ(device.IsBPOcurred(0x37, kNoAddress, CM_EXECUTE, device.GetHaltInfo(), 0x37), 1);
  EXPECT_EQ(device.IsHaltSoftBP(), 1);
  EXPECT_EQ(device.IsHaltInternalBP(), 1);
  ASSERT_EQ(device.BPHaltOperation(), EC_OK);
  EXPECT_EQ(device.code, original);
  ASSERT_EQ(device.FastBPUpdate(), EC_OK);
  ASSERT_EQ(device.Blocks().size(), 1u);  // only the user's breakpoint again
  EXPECT_EQ(device.At(0x37, 3), (std::vector<uint8_t>{0x00, 0x80, 0xFE}));
}

TEST(HaltkeeperSoftware, WriteUnderAPlacedBreakpointSurvivesTheRestore) {
  CodeDevice device;
  std::vector<uint8_t> expected = device.code;
  ASSERT_EQ(device.AddToggleBP(0x32), EC_OK);  // covers 0x32-0x36
  ASSERT_EQ(device.FastBPUpdate(), EC_OK);
  // The user changes MOV B,#07 into MOV B,#09 and the byte after the patch.
  ASSERT_EQ(device.UserWrite(0x36, {0x09, 0x01}), EC_OK);
  expected[0x36] = 0x09;
  expected[0x37] = 0x01;
  EXPECT_EQ(device.At(0x32, 6), (std::vector<uint8_t>{0x12, 0x00, 0x00, 0x00, 0x00, 0x01}));  // still patched
  ASSERT_EQ(device.BPHaltOperation(), EC_OK);
  EXPECT_EQ(device.code, expected);
}

TEST(HaltkeeperSoftware, BreakpointsThatCannotBePatchedAreRefused) {
  struct Case {
    const char* name;
    uint32_t address;
    Addr_Vector monitor;
  };
  const Case cases[] = {
      {"last two bytes of code space", 0xFFE, {0, 0}},
      {"last byte of code space", 0xFFF, {0, 0}},
      {"patch would reach the monitor", 0xDFF, {0xE00, 0x100}},
      {"inside another patch", 0x31, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CodeDevice device;
    device.code[0xDFF] = 0x04;  // a one-byte instruction before the monitor
    device.code[0xFFE] = 0x04;
    device.monitor = c.monitor;
    device.DefineGuardedBP();
    const std::vector<uint8_t> original = device.code;
    ASSERT_EQ(device.AddToggleBP(0x30), EC_OK);
    // Refused when it is added, so the runs start with the others placed.
    EXPECT_EQ(device.AddToggleBP(c.address), EC_FAIL);
    EXPECT_EQ(device.AddExecuteBP({c.address, LOC_CODE}), EC_FAIL);
    EXPECT_EQ(device.IsAddrInBP(c.address), 0);
    EXPECT_EQ(device.FastBPUpdate(), EC_OK);
    std::vector<BPMapInfo> blocks = device.Blocks();
    ASSERT_EQ(blocks.size(), 1u);  // the other one is placed
    EXPECT_EQ(blocks[0].address, 0x30u);
    EXPECT_EQ(device.At(c.address, 1)[0], c.address == 0x31 ? 0x00 : original[c.address]);
    for (uint32_t a = 0x38; a < device.code.size(); ++a) ASSERT_EQ(device.code[a], original[a]) << a;
    ASSERT_EQ(device.BPHaltOperation(), EC_OK);
    EXPECT_EQ(device.code, original);
  }
}

TEST(HaltkeeperSoftware, ReservedAreas) {
  CodeDevice device;
  device.monitor = {0xE00, 0x100};
  device.code[0x00] = 0x02;  // LJMP 0030: the reset vector covers three bytes
  device.code[0x01] = 0x00;
  device.code[0x02] = 0x30;
  device.DefineGuardedBP();
  struct Case {
    uint32_t address;
    bool reserved;
  };
  // (0xDFF is free, but a patch there would reach the monitor.)
  for (const Case& c : {Case{0x000, true}, Case{0x002, true}, Case{0x003, false}, Case{0xE00, true},
                        Case{0xEFF, true}, Case{0xF00, false}}) {
    SCOPED_TRACE(testing::Message() << "at 0x" << std::hex << c.address);
    EXPECT_EQ(device.IsAddrInReserved(c.address), c.reserved ? 1 : 0);
    EXPECT_EQ(device.AddToggleBP(c.address) == EC_OK, !c.reserved);
    EXPECT_EQ(device.AddInternalBP(c.address, 1) == EC_OK, !c.reserved);
  }
}

TEST(HaltkeeperSoftware, LostLinkDuringTheRestore) {
  CodeDevice device;
  const std::vector<uint8_t> original = device.code;
  for (uint32_t a : {0x30u, 0x37u, 0x3Au}) ASSERT_EQ(device.AddToggleBP(a), EC_OK);
  ASSERT_EQ(device.FastBPUpdate(), EC_OK);
  device.writesLeft = 1;  // the first restore write gets through, then the link is gone
  EXPECT_EQ(device.BPHaltOperation(), EC_COMMFAIL);
  EXPECT_EQ(device.At(0x30, 3), (std::vector<uint8_t>{0x74, 0x05, 0x04}));
  EXPECT_EQ(device.At(0x37, 3), (std::vector<uint8_t>{0x12, 0x00, 0x00}));
  EXPECT_EQ(device.IsAddrInSoftBPArea(0x30), 0);
  EXPECT_EQ(device.IsAddrInSoftBPArea(0x37), 1);  // kept for the next restore
  device.writesLeft.reset();
  ASSERT_EQ(device.BPHaltOperation(), EC_OK);
  EXPECT_EQ(device.code, original);
}

TEST(HaltkeeperSoftware, LogInInsideARestoreWriteEndsTheRestore) {
  // The device logs in afresh inside a write when the link fails (its
  // InitBP drops the patch list) and then sends the bytes it was given:
  // they must still be the patch's, and the restore ends with a failure.
  CodeDevice device;
  for (uint32_t a : {0x30u, 0x37u, 0x3Au}) ASSERT_EQ(device.AddToggleBP(a), EC_OK);
  ASSERT_EQ(device.FastBPUpdate(), EC_OK);
  const int placed = device.writes;
  device.duringWrite = [&device] { device.InitBP(); };
  EXPECT_EQ(device.BPHaltOperation(), EC_COMMFAIL);
  EXPECT_EQ(device.At(0x30, 3), (std::vector<uint8_t>{0x74, 0x05, 0x04}));
  EXPECT_EQ(device.writes, placed + 1);  // nothing after the log-in
  EXPECT_TRUE(device.Blocks().empty());
  EXPECT_EQ(device.IsAddrInSoftBPArea(0x37), 0);
}

TEST(HaltkeeperSoftware, FailingSlotsDuringTheUpdate) {
  // A patch write that fails: the update ends with it, every patch counts
  // as placed, and the next restore leaves the program as it was.
  {
    CodeDevice device;
    const std::vector<uint8_t> original = device.code;
    for (uint32_t a : {0x30u, 0x37u, 0x3Au}) ASSERT_EQ(device.AddToggleBP(a), EC_OK);
    device.writesLeft = 1;
    EXPECT_EQ(device.FastBPUpdate(), EC_COMMFAIL);
    EXPECT_EQ(device.Blocks().size(), 3u);
    device.writesLeft.reset();
    ASSERT_EQ(device.BPHaltOperation(), EC_OK);
    EXPECT_EQ(device.code, original);
  }
  // Code that cannot be read: nothing is written and nothing is placed.
  {
    CodeDevice device;
    const std::vector<uint8_t> original = device.code;
    ASSERT_EQ(device.AddToggleBP(0x30), EC_OK);
    device.failReads = true;
    EXPECT_NE(device.FastBPUpdate(), EC_OK);
    EXPECT_EQ(device.writes, 0);
    EXPECT_TRUE(device.Blocks().empty());
    EXPECT_EQ(device.IsAddrInSoftBPArea(0x30), 0);
    EXPECT_EQ(device.code, original);
    device.failReads = false;
    ASSERT_EQ(device.FastBPUpdate(), EC_OK);  // placed once the code can be read
    EXPECT_EQ(device.Blocks().size(), 1u);
  }
}

TEST(HaltkeeperSoftware, ModesWithoutPatches) {
  for (EMUMODE mode : {EM_SIM_ATTACHED, EM_SIMULATOR, EM_SIM_STEP}) {
    SCOPED_TRACE(mode);
    CodeDevice device;
    device.mode = mode;
    ASSERT_EQ(device.AddToggleBP(0x30), EC_OK);
    ASSERT_EQ(device.FastBPUpdate(), EC_OK);
    EXPECT_EQ(device.writes, 0);
    EXPECT_TRUE(device.Blocks().empty());
    EXPECT_EQ(device.IsAddrInBPArea(0x30), 1);  // the simulator's breakpoint is its address
    EXPECT_EQ(device.IsAddrInBPArea(0x31), 0);
  }
}

TEST(HaltkeeperSoftware, InitBPForgetsWhatIsOnTheTarget) {
  CodeDevice device;
  ASSERT_EQ(device.AddToggleBP(0x30), EC_OK);
  ASSERT_EQ(device.FastBPUpdate(), EC_OK);
  // A log-in reset the emulator's code: what was placed is no longer there.
  std::copy_n(std::vector<uint8_t>{0x74, 0x05, 0x04}.begin(), 3, device.code.begin() + 0x30);
  const int writes = device.writes;
  ASSERT_EQ(device.InitBP(), EC_OK);
  ASSERT_EQ(device.BPHaltOperation(), EC_OK);
  EXPECT_EQ(device.writes, writes);
  EXPECT_EQ(device.IsAddrInSoftBPArea(0x30), 0);
  EXPECT_EQ(device.IsAddrInBP(0x30), 1);
  ASSERT_EQ(device.FastBPUpdate(), EC_OK);  // placed again from the real code
  ASSERT_EQ(device.BPHaltOperation(), EC_OK);
  EXPECT_EQ(device.At(0x30, 3), (std::vector<uint8_t>{0x74, 0x05, 0x04}));
}

TEST(HaltkeeperSoftware, BaseAnswersOfTheSlots) {
  CodeDevice device;
  EXPECT_EQ(device.CalculateChangeCode(0x32, 3), 5u);
  EXPECT_EQ(device.CalculateChangeCode(0xFFE, 3), 0u);  // cannot read past the end
  EXPECT_EQ(device.CalculateChangeCode(0x30, 254), 0u);
  EXPECT_EQ(device.WriteBPVector(0xFFE), EC_FAIL);
  EXPECT_EQ(device.writes, 0);
  ASSERT_EQ(device.WriteBPVector(0x33), EC_OK);
  EXPECT_EQ(device.At(0x33, 4), (std::vector<uint8_t>{0x12, 0x00, 0x00, 0x00}));
  BPDEVINFO info{};
  device.SetBPStruct(info);
  EXPECT_EQ(info.style, 1);
  EXPECT_EQ(info.cycleMask[3], 8);
  EXPECT_EQ(device.CycleMask(CM_EXECUTE), 1);
  EXPECT_EQ(device.IsSWBPEnable(), 1);
  device.mode = EM_ANIMATE;
  EXPECT_EQ(device.IsSWBPEnable(), 1);
  THaltkeeper bare;
  EXPECT_EQ(bare.IsSWBPEnable(), 0);
  EXPECT_EQ(bare.GetResetVector().length, 0u);  // no target, no code to cover
  device.code[0] = 0x02;  // LJMP 0030
  device.code[1] = 0x00;
  device.code[2] = 0x30;
  EXPECT_EQ(device.GetResetVector().length, 3u);
  EXPECT_EQ(device.GetHaltMechIntVector(HM_SERIAL).address, 0x23u);
  EXPECT_EQ(device.GetHaltMechIntVector(HM_NOVECTOR9).length, 0u);
}

}  // namespace

// Two step breakpoints whose patches would cross: the later one, inside the
// earlier's patch, needs none when the program only reaches it through the
// instructions before it (the earlier patch stops it first), and the run
// starts with the one patch; when it is entered on its own (a jump's
// destination) the run is refused and nothing is written.
TEST(HaltkeeperSoftware, AStepBreakpointInsideAnotherPatch) {
  struct Case {
    const char* what;
    std::vector<uint32_t> entries;
    ERRORCODE update;
    std::size_t blocks;
  } cases[] = {{"reached only through the instructions before", {0x30}, EC_OK, 1},
               {"a jump's destination", {0x30, 0x32}, EC_FAIL, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CodeDevice device;
    device.entries = c.entries;
    const std::vector<uint8_t> original = device.code;
    ASSERT_EQ(device.AddInternalBP(0x30, 1), EC_OK);
    ASSERT_EQ(device.AddInternalBP(0x32, 1), EC_OK);  // inside 0x30's patch (0x30-0x32)
    EXPECT_EQ(device.FastBPUpdate(), c.update);
    EXPECT_EQ(device.Blocks().size(), c.blocks);
    if (c.blocks == 0) {
      EXPECT_EQ(device.code, original) << "no patch written";
    }
    ASSERT_EQ(device.BPHaltOperation(), EC_OK);
    EXPECT_EQ(device.code, original);
  }
}

TEST(HaltkeeperSoftware, AStepBreakpointWhosePatchWouldCoverOtherCodeRefusesTheRun) {
  // A step's breakpoint is checked when the run places it: a patch the
  // device calls unsafe (over the SJMP $ at 0x38 it covers the first bytes
  // of the LCALL after it, code the program enters on its own) is not
  // written, and no other patch of the run either: the engine steps instead.
  CodeDevice device;
  device.unsafe = {0x38};
  const std::vector<uint8_t> original = device.code;
  ASSERT_EQ(device.AddToggleBP(0x30), EC_OK);
  ASSERT_EQ(device.AddInternalBP(0x38, 1), EC_OK);
  EXPECT_EQ(device.FastBPUpdate(), EC_FAIL);
  EXPECT_TRUE(device.Blocks().empty());
  EXPECT_EQ(device.code, original);
  // The step's breakpoint gone, the user's is placed.
  ASSERT_EQ(device.BPHaltOperation(), EC_OK);
  ASSERT_EQ(device.FastBPUpdate(), EC_OK);
  ASSERT_EQ(device.Blocks().size(), 1u);
  EXPECT_EQ(device.Blocks()[0].address, 0x30u);
  ASSERT_EQ(device.BPHaltOperation(), EC_OK);
  EXPECT_EQ(device.code, original);
}
