// The device object without an emulator: its state after construction and
// Init, the registration with the loader, the simulator identity, the
// questions answered from the configuration, and the simulator's memory
// slots against the memory model's checked path.
#include <cstring>

#include "debug/emulator/tests/DeviceFixture.h"
#include "debug/loader/Loader.h"
#include "debug/simulator/tests/FlatHost.h"

namespace {

using devicetest::DeviceTest;

// The device is built directly here, not through MakeDevice, so these are the values the
// constructor alone leaves behind. The part after Init checks only the debug control words.
TEST_F(DeviceTest, StateAfterConstructionAndInit) {
  CTarvelDevice device(dir_);
  EXPECT_EQ(device.LoginState(), 0);
  EXPECT_EQ(device.SavedPort(), 1);
  EXPECT_EQ(device.SearchAllPorts(), 1);
  EXPECT_EQ(device.GetErrorState(), EC_OK);
  EXPECT_EQ(device.GetLoadCode(), 0);
  EXPECT_EQ(device.GetGoMode(), 0);
  EXPECT_EQ(device.GetHaltMech(), HM_NONE);
  EXPECT_EQ(device.GetNewMonitor(), 0u);
  EXPECT_EQ(device.GetEraseForce(), 0);
  EXPECT_EQ(device.IsAnimate(), 0);
  EXPECT_EQ(device.IsTPInfo(), 0);
  INFOINFO zero{};
  INFOINFO identity = device.GetInfoVer();
  // The records are compared as raw bytes, so one nonzero field anywhere in the identity fails the
  // check.
  EXPECT_EQ(std::memcmp(&identity, &zero, sizeof zero), 0);
  EXPECT_EQ(device.GetDeviceType(), DT_EMULATOR);
  EXPECT_EQ(device.GetSWBPLen(), 3);
  // The cast names the TBufferClass base inside the device. With several bases its address can
  // differ from that of the device itself, so a pointer made without the conversion would not do.
  EXPECT_EQ(device.GetBufferClassPtr(), static_cast<TBufferClass*>(&device));

  device.Init();
  DebugControls controls = device.GetDebugControl();
  // Words 4, 5 and 9 are the ones Init leaves nonzero. The bank test below changes words 6 to 8,
  // which start at 0 here.
  const int32_t expected[11] = {0, 0, 0, 0, 2, 1, 0, 0, 0, 1, 0};
  for (int i = 0; i < 11; ++i) EXPECT_EQ(controls.word[i], expected[i]) << "word " << i;
}

TEST_F(DeviceTest, TheContentSinkReachesTheRegisteredDeviceOnly) {
  unsigned char bytes[] = {0x02, 0x00, 0x30};
  // This expects a process with no device registered, so every earlier test must have destroyed
  // its own. The sink then refuses the bytes with EC_FAIL.
  EXPECT_EQ(LoadDumpFunc(LOC_CODE, 0, 3, bytes), EC_FAIL) << "no device registered";
  {
    // The inner block bounds the life of the second device: it is destroyed while the registered
    // one still exists, and only then is device_ reset.
    CTarvelDevice& device = MakeDevice(EM_SIMULATOR);
    EXPECT_EQ(RegisteredContentSink(), &LoadDumpFunc);
    EXPECT_EQ(RegisteredDebugControls()->word[4], 2);
    ASSERT_EQ(LoadDumpFunc(LOC_CODE, 0x100, 3, bytes), EC_OK);
    unsigned char back[3] = {};
    // The sink takes no device argument, so reading the bytes back through this device is what
    // shows where they went.
    ASSERT_EQ(device.ReadBlock(LOC_CODE, 0x100, 3, back, -1), EC_OK);
    EXPECT_EQ(std::memcmp(back, bytes, 3), 0);
    // A second device constructed later does not take the sink over.
    CTarvelDevice other(dir_);
    ASSERT_EQ(LoadDumpFunc(LOC_CODE, 0x200, 3, bytes), EC_OK);
    ASSERT_EQ(device.ReadBlock(LOC_CODE, 0x200, 3, back, -1), EC_OK);
    EXPECT_EQ(back[2], 0x30);
  }
  // Destroying the fixture's device must also end its registration. If the sink kept the old
  // pointer, the next call would reach a dead object.
  device_.reset();
  EXPECT_EQ(LoadDumpFunc(LOC_CODE, 0, 3, bytes), EC_FAIL) << "the registered device is gone";
}

// InitICE succeeds with no link in simulator mode, and the driver is still unconnected afterwards.
// MakeDevice without a chip argument ends up with the 80C52 and its 256 bytes of internal RAM.
TEST_F(DeviceTest, SimulatorIdentityAndChip) {
  CTarvelDevice& device = MakeDevice(EM_SIMULATOR);
  ASSERT_EQ(device.InitICE(), EC_OK);
  EXPECT_STREQ(device.deviceInfo.Name(), "SIMULATOR");
  EXPECT_EQ(device.ProbeCode(), 255);
  EXPECT_EQ(device.GetSimLink(), 0);
  EXPECT_STREQ(device.ChipName(), "80C52");
  EXPECT_EQ(device.SizeMem(LOC_IDATA), 256);
  EXPECT_FALSE(device.Driver().Connected());
}

// An unknown chip number does not make InitICE fail. The device takes another chip and remembers
// both the fact and the number asked for. Which chip steps in is left open: it must only differ
// from 999 and have a name.
TEST_F(DeviceTest, AChipOutsideTheDatabaseIsReplacedAndRecorded) {
  CTarvelDevice& device = MakeDevice(EM_SIMULATOR, 999);
  ASSERT_EQ(device.InitICE(), EC_OK);
  EXPECT_EQ(device.IsChipSubstituted(), 1);
  EXPECT_EQ(device.RequestedChip(), 999);
  EXPECT_NE(*device.GetChip(), 999);
  EXPECT_NE(device.ChipName()[0], '\0');
}

// The answer is 1 only when the mode is EM_SIM_ATTACHED, word 2 is set and the map is MAP_TARGET.
// The first row meets all three conditions, and each later row breaks exactly one of them.
TEST_F(DeviceTest, ExternalDataSimulatedOnlyWithTheEmulatorAttached) {
  struct Case {
    EMUMODE mode;
    int word2;
    MAPXDATA map;
    int expected;
  } cases[] = {
      {EM_SIM_ATTACHED, 1, MAP_TARGET, 1},  {EM_SIM_ATTACHED, 0, MAP_TARGET, 0},
      {EM_SIM_ATTACHED, 1, MAP_HOST, 0},    {EM_SIMULATOR, 1, MAP_TARGET, 0},
      {EM_EMULATOR, 1, MAP_TARGET, 0},
  };
  CTarvelDevice& asmStep = MakeDevice(EM_SIMULATOR);
  asmStep.SetDeviceID(DT_ASMSTEP);
  asmStep.InitProbe(255);  // no probe on an assembler-step device: no internal mapped data
  // The table counts on there being no internal mapped data, so this is asserted before the rows
  // run.
  ASSERT_EQ(asmStep.IsIntMapData(), 0);
  for (const Case& c : cases) {
    // The words are fetched, changed and stored as a whole, so the other control words keep their
    // values from row to row.
    DebugControls controls = asmStep.GetDebugControl();
    controls.word[2] = c.word2;
    asmStep.SetDebugControl(&controls);
    asmStep.SetEmuMode(c.mode);
    // The qualified name calls the logic view's own SetMapData, whatever the device or its other
    // bases declare under that name.
    asmStep.TLogicView::SetMapData(c.map);
    EXPECT_EQ(asmStep.IsXDATASim(), c.expected) << c.mode << " " << c.word2 << " " << c.map;
  }
}

// A stopped target lets every listed space be read. While it runs, LOC_CODE stays readable in
// modes 0 and 1 but not in mode 2, and LOC_CODEDUMP and LOC_CODE2 are readable in mode 1. The
// data, external data and trace rows answer 0.
TEST_F(DeviceTest, SpacesReadableWhileTheTargetRuns) {
  struct Case {
    LOCATE space;
    int mode;
    int whileRunning;
  } cases[] = {
      {LOC_DEFDATA, 1, 0}, {LOC_CODE, 1, 1},     {LOC_CODE, 2, 0},  {LOC_CODE, 0, 1},
      {LOC_CODEDUMP, 1, 1}, {LOC_CODE2, 1, 1}, {LOC_XDATA, 1, 0}, {vaultcell::LOC_TRACE, 1, 0},
  };
  CTarvelDevice& device = MakeDevice(EM_EMULATOR);
  for (const Case& c : cases) {
    // Each row ends with the run state set, so it has to be cleared again before the stopped
    // answer is asked for.
    device.SetRun(0);
    EXPECT_EQ(device.IsSpaceOnTheFly(c.space, c.mode), 1) << "stopped: space " << c.space;
    device.SetRun(1);
    EXPECT_EQ(device.IsSpaceOnTheFly(c.space, c.mode), c.whileRunning) << "running: space " << c.space;
  }
}

TEST_F(DeviceTest, FixedAnswersOfTheTargetAccessView) {
  CTarvelDevice& device = MakeDevice(EM_SIMULATOR);
  // The calls go through the base reference, as a caller that knows only TBufferClass would make
  // them.
  TBufferClass& access = device;
  // The letter makes no difference to the answer: four plausible space letters and the meaningless
  // 'q' all give LOC_DEFDATA. Code that needs the space for a letter cannot get it from this
  // method.
  for (char letter : {'C', 'D', 'X', 'I', 'q'}) EXPECT_EQ(access.RetMemorySpaceType(letter), LOC_DEFDATA);
  EXPECT_EQ(access.RetMemorySpaceCh(LOC_XDATA), 'X');
  EXPECT_EQ(access.GetCommErr(), 0);
  EXPECT_EQ(access.IsBankEnable(), 0);
  EXPECT_EQ(access.HereSizeMem(LOC_SFR), 0x80);
  unsigned char byte = 0;
  EXPECT_EQ(access.FillBlock(LOC_XDATA, 0, 1, byte), EC_FAIL) << "the base fill: nothing filled";
}

TEST_F(DeviceTest, BankingFollowsTheDebugControls) {
  CTarvelDevice& device = MakeDevice(EM_SIMULATOR);
  ASSERT_EQ(device.InitICE(), EC_OK);
  DebugControls controls = device.GetDebugControl();
  controls.word[6] = 1;
  // The low byte 0x14 is 20. The count is cut to 16, which is 0x10, and written back into the
  // word, so 0x1F14 becomes 0x1F10.
  controls.word[7] = 0x1F14;  // low byte: 20 banks asked for, the model keeps 16
  controls.word[8] = 3;
  device.SetDebugControl(&controls);
  // BankSwitch is called after each change of the words, and the banking results are read only
  // after it.
  device.BankSwitch();
  EXPECT_EQ(device.BankCount(), 16);
  EXPECT_EQ(device.TLogicView::GetCurBank(), 3);
  EXPECT_EQ(device.GetDebugControl().word[7], 0x1F10) << "the count the model kept, the high bytes untouched";
  // The bank number sits above the 16-bit offset: 16 * 0x10000 + 0xFFFF = 0x10FFFF. With banking
  // off the last address falls back to 0xFFFF.
  EXPECT_EQ(device.LastMemAddr(LOC_CODE), 0x10FFFFu);
  // The words are fetched afresh because BankSwitch changed word 7. Storing the old copy would
  // bring back the count of 20.
  controls = device.GetDebugControl();
  controls.word[6] = 0;
  device.SetDebugControl(&controls);
  device.BankSwitch();
  EXPECT_EQ(device.BankCount(), 0);
  EXPECT_EQ(device.LastMemAddr(LOC_CODE), 0xFFFFu);
}

// Unloaded code reads 0xFF, an erased EPROM, as the peer simulator and
// loaddump --image show it.
TEST_F(DeviceTest, ClearCodeErasesTheWholeCodeSpace) {
  CTarvelDevice& device = MakeDevice(EM_SIMULATOR);
  ASSERT_EQ(device.InitICE(), EC_OK);
  // The space is first filled with 0xA5, which is neither 0x00 nor the erased value, so a byte
  // that ClearCode misses stands out.
  std::vector<unsigned char> ones(static_cast<std::size_t>(device.SizeMem(LOC_CODE)), 0xA5);
  ASSERT_EQ(device.WriteBlock(LOC_CODE, 0, static_cast<int32_t>(ones.size()), ones.data(), -1), EC_OK);
  ASSERT_EQ(device.ClearCode(), EC_OK);
  // The read buffer starts at zero, so a read that reports success without delivering bytes cannot
  // pass for erased code.
  std::vector<unsigned char> back(ones.size(), 0);
  ASSERT_EQ(device.ReadBlock(LOC_CODE, 0, static_cast<int32_t>(back.size()), back.data(), -1), EC_OK);
  EXPECT_EQ(back, std::vector<unsigned char>(back.size(), 0xFF));
}

// The simulator's single-byte slots take the memory model's fast path; they
// must answer exactly as its checked path does, errors included.
TEST_F(DeviceTest, SimulatorSlotsAnswerAsTheCheckedPath) {
  // The addresses sit at the edges where a fast path could go wrong: 0x7F and 0x80 around the SFR
  // border, 0xFFFF as the last external address, and 0x10000 one past the end of external data and
  // code.
  struct Case {
    LOCATE space;
    uint32_t address;
  } cases[] = {
      {LOC_DATA, 0x30},    {LOC_DATA, 0x90},   {LOC_DEFDATA, 0x7F}, {LOC_DEFDATA, 0x80}, {LOC_IDATA, 0xFF},
      {LOC_SFR, 0x7F},     {LOC_SFR, 0x80},    {LOC_SFR, 0xFF},     {LOC_BIT, 0x07},     {LOC_BIT, 0x93},
      {LOC_SFRBIT, 0x90},  {LOC_XDATA, 0xFFFF}, {LOC_XDATA, 0x10000}, {LOC_CODE, 0x1234}, {LOC_CODE, 0x10000},
      {vaultcell::LOC_EMU_DATA, 0x10},
  };
  for (EMUMODE mode : {EM_SIMULATOR, EM_SIM_ATTACHED}) {
    CTarvelDevice& device = MakeDevice(EM_SIMULATOR);
    ASSERT_EQ(device.InitICE(), EC_OK);
    // InitICE has already run in plain simulator mode, which needs no link. The attached mode is
    // switched on only afterwards.
    device.SetEmuMode(mode);
    for (const Case& c : cases) {
      // The byte depends on the address, cut to eight bits. Address 0x30 gives 48 * 7 + 1 = 337,
      // stored as 0x51.
      unsigned char value = static_cast<unsigned char>(c.address * 7 + 1);
      // Calls through TMemoryAcc take the simulator's slots, while the Checked methods called on
      // the device are the reference.
      TMemoryAcc& sim = device;
      ERRORCODE written = sim.HereWriteBlock(c.space, c.address, 1, &value);
      // Both buffers start with the same filler, so when both paths refuse a read and leave the
      // buffer alone, the contents still compare equal.
      unsigned char viaSlot = 0xEE, viaModel = 0xEE;
      ERRORCODE slot = sim.HereReadBlock(c.space, c.address, 1, &viaSlot);
      ERRORCODE model = device.ReadLogicBlockChecked(c.space, c.address, 1, &viaModel, -1, DIRECT_TARGET);
      EXPECT_EQ(slot, model) << "mode " << mode << " space " << c.space << " at " << c.address;
      EXPECT_EQ(viaSlot, viaModel) << "mode " << mode << " space " << c.space << " at " << c.address;
      unsigned char again = value;
      // The checked write comes last, so both reads above see only what the slot wrote. Its result
      // must match the one the slot returned for the same byte.
      EXPECT_EQ(written, device.WriteLogicBlockChecked(c.space, c.address, 1, &again, -1, DIRECT_TARGET))
          << "mode " << mode << " space " << c.space << " at " << c.address;
    }
  }
}

// The instruction fetches read blocks; the blocks too answer as the checked
// path, at the end of a space and past it.
TEST_F(DeviceTest, SimulatorBlockReadsAnswerAsTheCheckedPath) {
  // The rows pair blocks that just fit with blocks that do not. Three bytes at 0xFFFD end at
  // 0xFFFF, while three at 0xFFFE run one byte past it. The LOC_DEFDATA row covers 0x70 to 0x8F
  // and so crosses 0x80.
  struct Case {
    LOCATE space;
    uint32_t address;
    int32_t length;
  } cases[] = {
      {LOC_CODE, 0x0100, 3}, {LOC_CODE, 0xFFFD, 3}, {LOC_CODE, 0xFFFE, 3}, {LOC_XDATA, 0xFFF0, 16},
      {LOC_XDATA, 0xFFF8, 16}, {LOC_SFR, 0xF0, 16}, {LOC_DEFDATA, 0x70, 32}, {LOC_IDATA, 0xF8, 8},
  };
  CTarvelDevice& device = MakeDevice(EM_SIMULATOR);
  ASSERT_EQ(device.InitICE(), EC_OK);
  std::vector<unsigned char> pattern(0x10000);
  // As 13 is odd, any 256 neighbouring addresses hold different bytes, so a block read from a
  // slightly wrong place shows. Address 0x100 starts 05 12 1F.
  for (std::size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<unsigned char>(i * 13 + 5);
  ASSERT_EQ(device.WriteBlock(LOC_CODE, 0, 0x10000, pattern.data(), -1), EC_OK);
  ASSERT_EQ(device.WriteBlock(LOC_XDATA, 0, 0x10000, pattern.data(), -1), EC_OK);
  for (const Case& c : cases) {
    unsigned char viaSlot[32] = {}, viaModel[32] = {};
    TMemoryAcc& sim = device;
    ERRORCODE slot = sim.HereReadBlock(c.space, c.address, c.length, viaSlot);
    ERRORCODE model = device.ReadLogicBlockChecked(c.space, c.address, c.length, viaModel, -1, DIRECT_TARGET);
    EXPECT_EQ(slot, model) << "space " << c.space << " at " << c.address;
    // All 32 bytes are compared, not just the length asked for, so the two paths must also agree
    // on what a failed read leaves and on the bytes after the block.
    EXPECT_EQ(std::memcmp(viaSlot, viaModel, sizeof viaSlot), 0) << "space " << c.space << " at " << c.address;
  }
}

// The simulator's next-address slot gives what the banked arithmetic gives,
// on a chip with the full 64 KB code space and on one with less.
TEST_F(DeviceTest, NextAddressAsTheBankedArithmeticGivesIt) {
  const unsigned char opcodes[] = {0x00, 0x02, 0x12, 0x75, 0x80, 0xA5, 0xE4};
  // The last addresses make a three-byte instruction such as 0x02 run over the top of the 64 KB
  // space. The test does not say what the next address should be there, only that both
  // calculations agree.
  const uint32_t addresses[] = {0x0000, 0x0100, 0x1FFE, 0x7FFF, 0xFFFE, 0xFFFF};
  for (unsigned short chip : {5, 1, 0xAE, 0x15, 0x19}) {  // 64 KB of code, and 2 KB and 1 KB without a bus
    CTarvelDevice& device = MakeDevice(EM_SIMULATOR, chip);
    ASSERT_EQ(device.InitICE(), EC_OK);
    for (uint32_t address : addresses)
      for (unsigned char opcode : opcodes) {
        TMemoryAcc& sim = device;
        EXPECT_EQ(sim.HereNewAddress(address, opcode), device.NewAddress(address, opcode))
            << device.ChipName() << " at " << address << " opcode " << unsigned(opcode);
      }
  }
}

// A program run on the simulator through the device ends as on the flat
// host of the simulator tests: the same PC, internal RAM and external data.
TEST_F(DeviceTest, BlinkyRunsOnTheSimulatorThroughTheDeviceAsOnTheFlatHost) {
  CTarvelDevice& device = MakeDevice(EM_SIMULATOR);
  ASSERT_EQ(device.InitICE(), EC_OK);
  TTypeTable types(&device, VF_KEIL, LS_C);
  TLoader loader(&types);
  std::string ihx = devicetest::SourceDir() + "/samples/blinky/blinky.ihx";
  // The loader reports a loaded hex file with EC_HEXLOADED, not EC_OK.
  ASSERT_EQ(loader.LoadPGM(ihx.c_str(), nullptr, VF_INTELHEX, 0, LS_C), EC_HEXLOADED);
  // The flat host reads the same file with its own hex loader, so the comparison covers the
  // device's loading path as well as the execution.
  FlatHost flat;
  std::string error;
  ASSERT_TRUE(flat.LoadIntelHex(ihx, error)) << error;
  device.SimReset();
  flat.SimReset();
  for (uint32_t sp : {0x81u}) {
    unsigned char value = 0;
    ASSERT_EQ(device.ReadBlock(LOC_SFR, sp, 1, &value, -1), EC_OK);
    EXPECT_EQ(value, flat.Sfr(static_cast<uint8_t>(sp)));
  }
  for (int i = 0; i < 20000; ++i) {
    device.SimStep();
    flat.SimStep();
    // Both simulators advance in lockstep, and the first differing PC ends the test. The step
    // number then points at the instruction that went wrong.
    ASSERT_EQ(device.pc, flat.pc) << "step " << i;
  }
  // An access refused during the 20000 steps would show here even if both program counters had
  // stayed equal.
  EXPECT_EQ(device.accessError, EC_OK);
  for (uint32_t a = 0; a < 0x100; ++a) {
    unsigned char value = 0;
    ASSERT_EQ(device.ReadBlock(LOC_IDATA, a, 1, &value, -1), EC_OK);
    EXPECT_EQ(value, flat.Data(static_cast<uint8_t>(a))) << "idata " << a;
  }
  unsigned char state[16] = {};
  ASSERT_EQ(device.ReadBlock(LOC_XDATA, 0, 16, state, -1), EC_OK);
  for (uint16_t a = 0; a < 16; ++a) EXPECT_EQ(state[a], flat.XData(a)) << "xdata " << a;
}

}  // namespace
