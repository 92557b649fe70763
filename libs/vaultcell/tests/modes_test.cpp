// The EMUMODE paths against a recording double of the device's physical
// slots: host buffers in modes 1 and 2, every target access passed to the
// device in modes 0 and 4, and the mode-3 cache.
#include <gtest/gtest.h>

#include <cstdio>

#include "libs/vaultcell/tests/RecordingDevice.h"

namespace {

using namespace vaultcell;

const int kTargetSpaces[] = {4, 5, 7, 10, 13, 16, 17, 18, 19, 20, 21, 22, 23, 24, 33};

ChipInfo Chip52() { return TestChip(5, 0xFF, 0x1FFF); }

TEST(EmuModes, HostModesNeverCallTheDevice) {
  for (EMUMODE mode : {EM_SIM_ATTACHED, EM_SIMULATOR}) {
    RecordingDevice m;
    ChipInfo chip = Chip52();
    m.InitChart(&chip);
    m.SetEmuMode(mode);
    for (int s : {2, 3, 4, 5, 6, 7, 8, 10, 11, 13, 16, 30, 33}) {
      LOCATE space = static_cast<LOCATE>(s);
      uint32_t a = m.SpaceStart(space);
      unsigned char b[2] = {0x5A, 0x01};
      EXPECT_EQ(m.WriteLogicBlock(space, a, 1, b, -1, DIRECT_TARGET), EC_OK) << s;
      EXPECT_EQ(m.ReadLogicBlock(space, a, 1, b, -1, DIRECT_TARGET), EC_OK) << s;
      EXPECT_EQ(m.FillLogicBlock(space, a, 1, 0, -1, DIRECT_TARGET), EC_OK) << s;
    }
    // The emulator's own memories are not there in these modes.
    for (int s : {17, 18, 19, 20, 21, 22, 23, 24, 34}) {
      LOCATE space = static_cast<LOCATE>(s);
      unsigned char b = 0;
      EXPECT_EQ(m.WriteLogicBlock(space, m.SpaceStart(space), 1, &b, -1, DIRECT_TARGET), EC_NOACCESS) << s;
      EXPECT_EQ(m.FillLogicBlock(space, m.SpaceStart(space), 1, 0, -1, DIRECT_TARGET), EC_NOACCESS) << s;
    }
    unsigned char patch[3] = {2, 0, 0};
    EXPECT_EQ(m.AddMonitorPatch(0, patch, 3), EC_NOACCESS);
    EXPECT_EQ(m.FixupMonitor(0), EC_OK);
    EXPECT_TRUE(m.calls.empty()) << mode;
  }
}

// The simulator's host reads and writes bits in the byte these give; they
// give one exactly where the logical path would serve the bit from the
// host buffers without marking anything (reads in modes 1 and 2, writes in
// mode 2), and it is the byte that holds the bit.
TEST(EmuModes, HostBitBytesWhereTheLogicalPathUsesTheHostBuffers) {
  for (EMUMODE mode : {EM_EMULATOR, EM_SIM_ATTACHED, EM_SIMULATOR, EM_SIM_STEP, EM_ANIMATE}) {
    RecordingDevice m;
    ChipInfo chip = Chip52();
    m.InitChart(&chip);
    m.SetEmuMode(mode);
    const bool reads = mode == EM_SIM_ATTACHED || mode == EM_SIMULATOR;
    const bool writes = mode == EM_SIMULATOR;
    for (LOCATE space : {LOC_BIT, LOC_SFRBIT}) {
      for (uint32_t bit : {0x00u, 0x07u, 0x3Cu, 0x7Fu, 0x80u, 0xD7u, 0xFFu}) {
        SCOPED_TRACE("mode " + std::to_string(mode) + " space " + std::to_string(space) + " bit " +
                     std::to_string(bit));
        EXPECT_EQ(m.HostBitByteToRead(space, bit) != nullptr, reads);
        EXPECT_EQ(m.HostBitByteToWrite(space, bit) != nullptr, writes);
        if (!writes) continue;
        const unsigned mask = 1u << (bit & 7);
        for (unsigned char value : {1, 0}) {
          // A bit written by the logical path shows in the byte, and one set
          // in the byte is what the logical path reads.
          ASSERT_EQ(m.WriteLogicBlock(space, bit, 1, &value, -1, DIRECT_TARGET), EC_OK);
          unsigned char* byte = m.HostBitByteToWrite(space, bit);
          EXPECT_EQ((*byte & mask) != 0, value == 1);
          *byte = static_cast<unsigned char>(value == 1 ? *byte & ~mask : *byte | mask);
          unsigned char read = 0xEE;
          ASSERT_EQ(m.ReadLogicBlock(space, bit, 1, &read, -1, DIRECT_TARGET), EC_OK);
          EXPECT_EQ(read, value == 1 ? 0 : 1);
          EXPECT_EQ(m.HostBitByteToRead(space, bit), byte);
        }
      }
      EXPECT_EQ(m.HostBitByteToRead(space, 0x100), nullptr) << "past the bit addresses";
    }
    for (LOCATE space : {LOC_DATA, LOC_SFR, LOC_IDATA, LOC_CODE})
      EXPECT_EQ(m.HostBitByteToRead(space, 0x20), nullptr) << "a byte space, mode " << mode;
  }
}

TEST(EmuModes, EmulatorModesPassEveryTargetAccessToTheDevice) {
  for (EMUMODE mode : {EM_EMULATOR, EM_ANIMATE}) {
    for (int s : kTargetSpaces) {
      SCOPED_TRACE(std::to_string(mode) + " space " + std::to_string(s));
      RecordingDevice m;
      ChipInfo chip = Chip52();
      m.InitChart(&chip);
      m.SetEmuMode(mode);
      LOCATE space = static_cast<LOCATE>(s);
      uint32_t a = m.SpaceStart(space) + 0x10;
      unsigned char data[3] = {1, 2, 3};
      ASSERT_EQ(m.WriteLogicBlock(space, a, 3, data, -1, DIRECT_TARGET), EC_OK);
      unsigned char back[3] = {};
      ASSERT_EQ(m.ReadLogicBlock(space, a, 3, back, -1, DIRECT_TARGET), EC_OK);
      EXPECT_EQ(back[2], 3);
      ASSERT_EQ(m.FillLogicBlock(space, a, 3, 0xFF, -1, DIRECT_TARGET), EC_OK);
      std::vector<PhysicalCall> expected = {{'W', space, a, 3}, {'R', space, a, 3}, {'F', space, a, 3}};
      EXPECT_EQ(m.calls, expected);
      // The device's result comes back unchanged.
      m.failWith = static_cast<ERRORCODE>(17);
      EXPECT_EQ(m.ReadLogicBlock(space, a, 1, back, -1, DIRECT_TARGET), 17);
      EXPECT_EQ(m.WriteLogicBlock(space, a, 1, back, -1, DIRECT_TARGET), 17);
      m.failWith = static_cast<ERRORCODE>(22);
      EXPECT_EQ(m.FillLogicBlock(space, a, 1, 0, -1, DIRECT_TARGET), 22);
    }
  }
}

TEST(EmuModes, StepModeReadsEachBlockOncePerClearAndWritesThrough) {
  RecordingDevice m;
  ChipInfo chip = Chip52();
  m.InitChart(&chip);
  m.SetEmuMode(EM_SIM_STEP);
  m.Memory(LOC_IDATA)[0x31] = 0x77;
  unsigned char b = 0;
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(m.ReadLogicBlock(LOC_DEFDATA, 0x30 + i, 1, &b, -1, DIRECT_TARGET), EC_OK);
  }
  ASSERT_EQ(m.ReadLogicBlock(LOC_IDATA, 0x31, 1, &b, -1, DIRECT_TARGET), EC_OK);
  EXPECT_EQ(b, 0x77);
  std::vector<PhysicalCall> expected = {{'R', LOC_DEFDATA, 0x00, 64}};
  EXPECT_EQ(m.calls, expected);
  unsigned char v = 0x42;
  ASSERT_EQ(m.WriteLogicBlock(LOC_DEFDATA, 0x05, 1, &v, -1, DIRECT_TARGET), EC_OK);
  EXPECT_EQ(m.calls.back(), (PhysicalCall{'W', LOC_DEFDATA, 0x05, 1}));
  EXPECT_EQ(m.Memory(LOC_IDATA)[0x05], 0x42);
  m.calls.clear();
  ASSERT_EQ(m.ReadLogicBlock(LOC_DEFDATA, 0x05, 1, &b, -1, DIRECT_TARGET), EC_OK);
  EXPECT_TRUE(m.calls.empty());
  // A change on the target is seen only after ClearBufferFlags.
  m.Memory(LOC_IDATA)[0x05] = 0x43;
  m.ReadLogicBlock(LOC_DEFDATA, 0x05, 1, &b, -1, DIRECT_TARGET);
  EXPECT_EQ(b, 0x42);
  m.ClearBufferFlags();
  m.ReadLogicBlock(LOC_DEFDATA, 0x05, 1, &b, -1, DIRECT_TARGET);
  EXPECT_EQ(b, 0x43);
  EXPECT_EQ(m.calls.size(), 1u);
  // The fast registers arrive in one request.
  m.calls.clear();
  m.Memory(LOC_SFR)[0xE0] = 0x99;
  ASSERT_EQ(m.CopyFastBlock(), EC_OK);
  m.ReadLogicBlock(LOC_SFR, 0xE0, 1, &b, -1, DIRECT_TARGET);
  EXPECT_EQ(b, 0x99);
  EXPECT_EQ(m.calls.size(), 1u);
}

// One simulated instruction over the emulator's memory, as the simulator
// performs it: ADD A,30H at 0x0100 reads the opcode and operand, A, the
// operand and PSW, and writes A and PSW.
TEST(EmuModes, StepModeRequestsOfOneInstruction) {
  RecordingDevice m;
  ChipInfo chip = Chip52();
  m.InitChart(&chip);
  unsigned char program[2] = {0x25, 0x30};
  m.SetEmuMode(EM_EMULATOR);
  ASSERT_EQ(m.WriteLogicBlock(LOC_CODE, 0x100, 2, program, -1, DIRECT_IMAGE), EC_OK);
  m.SetEmuMode(EM_SIM_STEP);
  m.ClearBufferFlags();
  m.calls.clear();
  unsigned char code[3], a = 0, x = 0, psw = 0;
  ASSERT_EQ(m.ReadLogicBlock(LOC_CODE, 0x100, 3, code, -1, DIRECT_TARGET), EC_OK);
  ASSERT_EQ(m.ReadLogicBlock(LOC_SFR, 0xE0, 1, &a, -1, DIRECT_TARGET), EC_OK);
  ASSERT_EQ(m.ReadLogicBlock(LOC_DATA, code[1], 1, &x, -1, DIRECT_TARGET), EC_OK);
  ASSERT_EQ(m.ReadLogicBlock(LOC_SFR, 0xD0, 1, &psw, -1, DIRECT_TARGET), EC_OK);
  a = static_cast<unsigned char>(a + x);
  ASSERT_EQ(m.WriteLogicBlock(LOC_SFR, 0xE0, 1, &a, -1, DIRECT_TARGET), EC_OK);
  ASSERT_EQ(m.WriteLogicBlock(LOC_SFR, 0xD0, 1, &psw, -1, DIRECT_TARGET), EC_OK);
  EXPECT_EQ(code[0], 0x25) << "code comes from the program image";
  std::printf("physical calls of one simulated instruction in mode 3: %zu\n", m.calls.size());
  // SFR block 0xC0-0xFF once, data block 0x00-0x3F once, two writes through.
  EXPECT_EQ(m.calls.size(), 4u);
}

TEST(EmuModes, SimulatorWithEmulatorCopiesChangedBlocksOnRequest) {
  RecordingDevice m;
  ChipInfo chip = Chip52();
  m.InitChart(&chip);
  m.SetEmuMode(EM_SIM_ATTACHED);
  unsigned char v = 0x12;
  m.WriteLogicBlock(LOC_IDATA, 0x85, 1, &v, -1, DIRECT_TARGET);
  m.WriteLogicBlock(LOC_XDATA, 0x4000, 1, &v, -1, DIRECT_TARGET);
  EXPECT_TRUE(m.calls.empty());
  ASSERT_EQ(m.CopyUpdatesBlock(), EC_OK);
  std::vector<PhysicalCall> expected = {{'W', LOC_IDATA, 0x80, 64}, {'W', LOC_XDATA, 0x4000, 64}};
  EXPECT_EQ(m.calls, expected);
  EXPECT_EQ(m.Memory(LOC_XDATA)[0x4000], 0x12);
  m.calls.clear();
  ASSERT_EQ(m.CopyUpdatesBlock(), EC_OK);
  EXPECT_TRUE(m.calls.empty());
}

TEST(EmuModes, ChangeEmuBufferSwitchesPathsAndForgetsTheCache) {
  RecordingDevice m;
  ChipInfo chip = Chip52();
  m.InitChart(&chip);
  ASSERT_EQ(m.ChangeEmuBuffer(EM_SIM_STEP), EC_OK);
  unsigned char b = 0;
  m.ReadLogicBlock(LOC_XDATA, 0, 1, &b, -1, DIRECT_TARGET);
  ASSERT_EQ(m.ChangeEmuBuffer(EM_SIM_STEP), EC_OK);
  m.ReadLogicBlock(LOC_XDATA, 0, 1, &b, -1, DIRECT_TARGET);
  EXPECT_EQ(m.calls.size(), 2u);
  ASSERT_EQ(m.ChangeEmuBuffer(EM_SIMULATOR), EC_OK);
  EXPECT_EQ(m.GetEmuMode(), EM_SIMULATOR);
  m.ReadLogicBlock(LOC_XDATA, 0, 1, &b, -1, DIRECT_TARGET);
  EXPECT_EQ(m.calls.size(), 2u);
  EXPECT_EQ(m.ChangeEmuBuffer(static_cast<EMUMODE>(7)), EC_FAIL);
  EXPECT_EQ(m.GetEmuMode(), EM_SIMULATOR);
  EXPECT_EQ(m.IsICE(), 0);
}

TEST(ProgramImage, MonitorPatchesNeverShowAndComeBackAfterReset) {
  RecordingDevice m;
  ChipInfo chip = Chip52();
  m.InitChart(&chip);
  m.SetEmuMode(EM_EMULATOR);
  unsigned char program[3] = {0x02, 0x01, 0x00};  // LJMP 0100H at the reset vector
  ASSERT_EQ(m.WriteLogicBlock(LOC_CODE, 0, 3, program, -1, DIRECT_IMAGE), EC_OK);
  unsigned char patch[3] = {0x02, 0xF8, 0x00};  // the monitor's trampoline
  ASSERT_EQ(m.AddMonitorPatch(0, patch, 3), EC_OK);
  EXPECT_EQ(m.Memory(LOC_CODE)[1], 0xF8);
  unsigned char seen[3] = {};
  ASSERT_EQ(m.ReadLogicBlock(LOC_CODE, 0, 3, seen, -1, DIRECT_TARGET), EC_OK);
  EXPECT_EQ(seen[1], 0x01) << "a read shows the program, not the patch";
  ASSERT_EQ(m.ReadLogicBlock(LOC_CODE, 0, 3, seen, -1, DIRECT_IMAGE), EC_OK);
  EXPECT_EQ(seen[1], 0x01);
  ASSERT_EQ(m.FixupMonitor(0), EC_OK);  // halt: the program back on the target
  EXPECT_EQ(m.Memory(LOC_CODE)[1], 0x01);
  ASSERT_EQ(m.FixupMonitor(1), EC_OK);  // reset: the patches again
  EXPECT_EQ(m.Memory(LOC_CODE)[1], 0xF8);
  EXPECT_EQ(m.FixupMonitor(2), EC_FAIL);
  // ClearCode zeroes the image and the target in every mode.
  for (EMUMODE mode : {EM_EMULATOR, EM_SIMULATOR}) {
    m.SetEmuMode(mode);
    ASSERT_EQ(m.FillLogicBlock(LOC_CODE, 0, m.SizeMem(LOC_CODE), 0, -1, DIRECT_IMAGE), EC_OK);
    ASSERT_EQ(m.ReadLogicBlock(LOC_CODE, 0, 3, seen, -1, DIRECT_IMAGE), EC_OK);
    EXPECT_EQ(seen[0], 0);
  }
  EXPECT_EQ(m.Memory(LOC_CODE)[0], 0);
  m.SetEmuMode(EM_SIMULATOR);
  EXPECT_EQ(m.AddMonitorPatch(0, patch, 3), EC_NOACCESS);
}

TEST(OnTheFly, OnlyCodeWhileRunning) {
  RecordingDevice m;
  EXPECT_EQ(m.IsSpaceOnTheFly(LOC_DEFDATA, 1), 1);
  m.SetRun(1);
  EXPECT_EQ(m.IsSpaceOnTheFly(LOC_DEFDATA, 1), 0);
  EXPECT_EQ(m.IsSpaceOnTheFly(LOC_CODE, 1), 1);
  EXPECT_EQ(m.IsSpaceOnTheFly(LOC_CODE, 2), 0);
}

}  // namespace
