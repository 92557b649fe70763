// The chip configuration and the device identity: probes, chip selection
// and substitution, the sizes that follow every chip record, the cycle
// masks, and the banked code-address arithmetic.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "debug/emulator/Emulator.h"
#include "debug/loader/TargetAccess.h"
#include "debug/loader/TypeTable.h"

namespace {

// Checks TChipConfig and its deviceInfo against known chips, probes and identities. Most tests
// follow one order: InitProbe decides which chips can be chosen, a type code is written through
// GetChip, and InitChip loads the record that names, sizes and reset values are then read from.
// The fixture gives each test a fresh configuration joined to its own type table. The DeviceInfo
// tests need no probe or chip and start from an identity record instead.
class ChipConfigTest : public ::testing::Test {
 protected:
  void SetUp() override { config.SetTypeTablePtr(&types); }
  TBufferClass access;
  // Must stay between access and config: it takes the address of access, and config is handed its
  // address, so config has to be destroyed first.
  TTypeTable types{&access, VF_KEIL, LS_C};
  TChipConfig config;
};

TEST_F(ChipConfigTest, ConstructionDefaults) {
  EXPECT_EQ(*config.GetChip(), 1);
  EXPECT_EQ(config.ProbeCode(), 255);
  EXPECT_EQ(config.IsIntMapData(), 1);
  // Groups are counted only once a probe is set; the next test sees 6 after InitProbe(255).
  EXPECT_EQ(config.GroupCount(), 0);
  EXPECT_EQ(config.deviceInfo.GetDevice(), DT_EMULATOR);
  EXPECT_EQ(config.deviceInfo.GetVersionNum(), 101);
}

TEST_F(ChipConfigTest, NoProbeOnTheEmulatorDevice) {
  ASSERT_EQ(config.InitProbe(255), 1);
  EXPECT_EQ(config.IsOnChipXData(), 1);
  EXPECT_STREQ(config.ProbeRecord().name, "No Probe");
  EXPECT_EQ(config.ProbeIndex(), 255);
  EXPECT_EQ(config.GroupCount(), 6);
  char name[32];
  ASSERT_NE(config.GroupName(name, 1), nullptr);
  EXPECT_STREQ(name, "Intel");
  EXPECT_EQ(config.GroupName(name, 40), nullptr);
}

TEST_F(ChipConfigTest, ARealProbeAndAnUnknownOne) {
  ASSERT_EQ(config.InitProbe(2), 1);
  EXPECT_STREQ(config.ProbeRecord().name, "P52");
  EXPECT_EQ(config.ProbeIndex(), 2);
  EXPECT_EQ(config.InitProbe(200), 0);
}

TEST_F(ChipConfigTest, ChipSelectionAndSubstitution) {
  ASSERT_EQ(config.InitProbe(255), 1);
  *config.GetChip() = 5;
  // Writing through GetChip only stores the code; the name, sizes and reset values change here.
  ASSERT_EQ(config.InitChip(), EC_OK);
  EXPECT_STREQ(config.ChipName(), "80C52");
  EXPECT_EQ(config.IsChipSubstituted(), 0);
  EXPECT_EQ(config.SizeMem(LOC_IDATA), 256);
  uint32_t sp = 0;
  ASSERT_EQ(config.HereGetResetValue(0x81, sp), EC_OK);
  EXPECT_EQ(sp, 7u);
  // An unknown code selects the first chip the probe carries.
  *config.GetChip() = 0x7777;
  ASSERT_EQ(config.InitChip(), EC_OK);
  EXPECT_EQ(config.IsChipSubstituted(), 1);
  // The requested code stays readable after the substitution, so a caller can tell what was asked
  // for from what was loaded.
  EXPECT_EQ(config.RequestedChip(), 0x7777);
  EXPECT_STREQ(config.ChipName(), "C515C");
  // A chip the probe does not carry becomes the probe's first chip.
  ASSERT_EQ(config.InitProbe(2), 1);
  *config.GetChip() = 0xAE;
  ASSERT_EQ(config.InitChip(), EC_OK);
  EXPECT_EQ(config.IsChipSubstituted(), 1);
  // Checks only that the code was replaced, so the test does not depend on which chip comes first
  // for this probe.
  EXPECT_NE(*config.GetChip(), 0xAE);
}

TEST_F(ChipConfigTest, AFailingDatabaseLeavesThePreviousChip) {
  ASSERT_EQ(config.InitProbe(255), 1);
  *config.GetChip() = 4;
  ASSERT_EQ(config.InitChip(), EC_OK);
  // A table without entries makes the next InitChip fail, after chip 4 has been loaded from the
  // normal database.
  platform::StringTable empty{nullptr, 0};
  ledgerly::ChipDatabase broken(empty);
  config.SetChipDatabase(&broken);
  *config.GetChip() = 5;
  EXPECT_EQ(config.InitChip(), EC_INCONSISTENT);
  EXPECT_STREQ(config.ChipName(), "80C51");
  // The code written was 5, yet the record, name, size and registers must all still be those of
  // chip 4, with no mix of the two.
  EXPECT_EQ(config.ChipRecord().chipType, 4);
  EXPECT_EQ(config.SizeMem(LOC_IDATA), 128);
  char sp[] = "SP";
  EXPECT_EQ(config.registers.FindRegister(sp, 0), EC_OK);
  // config is a fixture member and outlives broken, so the pointer to this local must be dropped
  // before the test returns.
  config.SetChipDatabase(nullptr);
}

TEST_F(ChipConfigTest, SpaceSizesFollowEveryChipRecord) {
  ledgerly::ChipDatabase database(ledgerly::BuiltInTable());
  ASSERT_EQ(config.InitProbe(255), 1);
  int chips = 0;
  // The index is a position in the database, starting at 1, and not a type code; the code comes
  // from the record found there.
  for (unsigned short index = 1;; ++index) {
    ChipInfo record{};
    if (!database.BuildChipInfo(index, record)) break;
    ++chips;
    SCOPED_TRACE(record.chipType);
    *config.GetChip() = record.chipType;
    ASSERT_EQ(config.InitChip(), EC_OK);
    // With a substituted chip, the sizes below would be compared with the wrong record.
    ASSERT_EQ(config.IsChipSubstituted(), 0);
    // value3to5 is a last address, hence the + 1. With 0xFF there and 0 in value26to28, internal
    // is 256, and LOC_DEFDATA is capped at 128.
    uint32_t internal = record.value3to5 + 1 - record.value26to28;
    EXPECT_EQ(config.SizeMem(LOC_IDATA), static_cast<int32_t>(internal));
    EXPECT_EQ(config.SizeMem(LOC_DEFDATA), static_cast<int32_t>(internal < 128 ? internal : 128));
    EXPECT_EQ(config.SizeMem(LOC_XDATA), record.descriptor15 ? static_cast<int32_t>(record.value26to28) : 0x10000);
    // codeTop is a last address too: 0x1FFF gives a size of 0x2000. When the descriptor is zero,
    // the full 64 KB is expected.
    EXPECT_EQ(config.SizeMem(LOC_CODE), record.descriptor16 ? static_cast<int32_t>(record.codeTop + 1) : 0x10000);
    EXPECT_EQ(config.GetChipLastCode(), record.codeTop);
    EXPECT_EQ(config.RomedChip(), record.descriptor18 == 0);
  }
  // Guards against a loop that ends early and passes having checked next to nothing.
  EXPECT_GT(chips, 100);
}

// A device whose own type is 7: the identity takes its type from it.
struct SegmentedDevice : TChipConfig {
  DEVTYPE GetDeviceID() override { return DT_SEGMENTED; }
};

INFOINFO Identity(const char* name, const char* version) {
  INFOINFO info{};
  std::memcpy(info.name, name, std::min<std::size_t>(std::strlen(name), sizeof info.name));
  // Reads the full field width whatever the string's length, so version with its terminator must
  // be at least that long. The name is cut to its field instead, and the zeroed record pads a
  // short one.
  std::memcpy(info.version, version, sizeof info.version);
  return info;
}

TEST(DeviceInfo, IdentityVersionAndTheOwnersType) {
  struct Case { const char* name; const char* version; EMUMODE mode; int type; int number; } cases[] = {
      {"SIMULATOR", "V1.02", EM_SIMULATOR, 3, 102},  // the simulator keeps the type it had
      {"EMU51", "V2.17", EM_EMULATOR, 7, 217},       // the emulator takes its owner's type
      {"EMU51", "V0.00", EM_SIM_ATTACHED, 7, 0},
  };
  for (const auto& c : cases) {
    SegmentedDevice device;
    // The preset 3 differs from the owner's 7, so a kept type and a replaced one can be told
    // apart.
    device.deviceInfo.SetDeviceID(3);
    INFOINFO info = Identity(c.name, c.version);
    ASSERT_EQ(device.deviceInfo.InitDevice(&info, c.mode), EC_OK);
    EXPECT_STREQ(device.deviceInfo.Name(), c.name);
    // The number is the version's digits without the dot: "V2.17" gives 217.
    EXPECT_EQ(device.deviceInfo.GetVersionNum(), c.number) << c.version;
    EXPECT_EQ(device.deviceInfo.GetDevice(), c.type) << c.name;
    EXPECT_EQ(device.deviceInfo.GetBPStyle(), 1);
    EXPECT_EQ(device.deviceInfo.Cycle(CM_DATAANY), 14);
  }
}

TEST(DeviceInfo, EveryCycleKindAndAccess) {
  TChipConfig device;
  INFOINFO info = Identity("SIMULATOR", "V1.02");
  device.deviceInfo.InitDevice(&info, EM_SIMULATOR);
  // Indexed by the numeric value of CYCLEMATCH, so reordering that enum means reordering this
  // list.
  const unsigned char expected[] = {7, 2, 4, 6, 1, 1, 8, 1, 14, 0, 0};
  for (int kind = 0; kind <= 10; ++kind)
    EXPECT_EQ(device.deviceInfo.Cycle(static_cast<CYCLEMATCH>(kind)), expected[kind]) << kind;
  // Kinds just outside 0 to 10, on either side, give 1.
  EXPECT_EQ(device.deviceInfo.Cycle(static_cast<CYCLEMATCH>(11)), 1);
  EXPECT_EQ(device.deviceInfo.Cycle(static_cast<CYCLEMATCH>(-1)), 1);
  // Access 7 stands for an unknown code, which is treated as an execution.
  struct Access { int access; CYCLEMATCH kind; } accesses[] = {{2, CM_WRITE}, {1, CM_READ}, {0, CM_EXECUTE}, {7, CM_EXECUTE}};
  for (auto a : accesses) EXPECT_EQ(device.deviceInfo.GetCycleType(a.access), a.kind) << a.access;
  EXPECT_EQ(device.deviceInfo.Cycle(device.deviceInfo.GetCycleType(0)), 1) << "an execution breakpoint";
}

TEST_F(ChipConfigTest, NewAddressWrapsInsideItsBank) {
  ASSERT_EQ(config.InitProbe(255), 1);
  *config.GetChip() = 5;
  ASSERT_EQ(config.InitChip(), EC_OK);
  EXPECT_EQ(config.NewAddress(0x1234, 0x12), 0x1237u);  // LCALL: 3 bytes
  EXPECT_EQ(config.NewAddress(0x1234, 0x00), 0x1235u);  // NOP
  // 0xFFFE + 3 is 0x10001, and only the low 16 bits are kept, giving 0x0001.
  EXPECT_EQ(config.NewAddress(0xFFFE, 0x02), 0x0001u);  // LJMP wraps in 64 KB
  unsigned char banks = 4;
  // From here addresses carry a bank above their low 16 bits. 0x2FFFF + 2 would be 0x30001, but
  // the sum wraps in the low 16 bits and the upper part stays, giving 0x20001.
  ASSERT_EQ(config.InitBankMemory(&banks, 0), EC_OK);
  EXPECT_EQ(config.NewAddress(0x2FFFF, 0x80), 0x20001u);  // SJMP stays in bank 1
  EXPECT_EQ(config.NewAddress(0x41000, 0xE4), 0x41001u);
  config.FreeBankMemory();
}

}  // namespace
