// The table compiled into libledgerly.so, read through the exported
// functions as the emulator device and the IDE read it.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "debug/chipdb/Ledgerly.h"
#include "platform/MovableMemory.h"

namespace {

// Runs one chip query and returns the indexes by value. A failed call, which is also how a query
// without matches reports, becomes an empty vector. The size counts bytes, two per index, so the
// full list of 167 chips is 334 bytes. The block belongs to the caller, so it is unlocked and
// freed once copied.
std::vector<uint16_t> ChipList(unsigned short group, unsigned char probe) {
  void* block = nullptr;
  unsigned short size = 0;
  if (!QueryChipIndex(group, probe, &block, size)) return {};
  std::vector<uint16_t> list(size / 2);
  std::memcpy(list.data(), platform::GlobalLock(block), size);
  platform::GlobalUnlock(block);
  platform::GlobalFree(block);
  return list;
}

// Fetches one chip record by value. A gtest ASSERT can only be used in a function returning void,
// so a failure is recorded with EXPECT and the null check hands back a zeroed record, which lets a
// loop over the chips go on to the next index.
ChipInfo Chip(unsigned short index) {
  ChipInfo info{};
  void* block = nullptr;
  unsigned short size = 0;
  EXPECT_EQ(FillChipInfo(index, &block, size), 1) << index;
  if (block == nullptr) return info;
  EXPECT_EQ(size, 100);
  std::memcpy(&info, platform::GlobalLock(block), sizeof info);
  platform::GlobalUnlock(block);
  platform::GlobalFree(block);
  return info;
}

TEST(BuiltInTable, HoldsAllChipsWithUniqueNamesAndCodes) {
  std::vector<uint16_t> all = ChipList(1, 255);
  ASSERT_EQ(all.size(), 167u);
  // Chip indexes start at 1 and have no gaps, so entry i must hold i + 1. Group 0 and group 1 both
  // select every chip, hence the same list from both queries.
  for (uint16_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i], i + 1);
  EXPECT_EQ(ChipList(0, 255), all);
  std::set<std::string> names;
  std::set<uint16_t> codes;
  for (uint16_t index : all) {
    ChipInfo info = Chip(index);
    // The name field has 16 bytes and need not be terminated, so its length is taken with a bound;
    // a result of 16 would mean that no zero byte was found.
    std::string name(info.name, strnlen(info.name, 16));
    EXPECT_LE(name.size(), 15u) << "names are terminated";
    // The set's insert reports false for a value it already holds. Codes must be unique because
    // ReturnChipIndex turns a code into a single index.
    EXPECT_TRUE(names.insert(name).second) << name;
    EXPECT_TRUE(codes.insert(info.chipType).second) << name;
    EXPECT_GE(info.timerCount, 1);
    EXPECT_LE(info.timerCount, 3);
    // Both sides are truth values, so the equality checks both directions: a ROM-less chip has
    // last code address 0, and a chip with ROM has a non-zero one, such as 0xFFF for 4 KB. The
    // xdata flag and size are paired the same way.
    EXPECT_EQ(info.descriptor18 != 0, info.codeTop == 0) << name << ": ROM-less flag and last code address";
    EXPECT_EQ(info.descriptor11 != 0, info.value26to28 != 0) << name << ": on-chip xdata flag and size";
  }
  void* block = nullptr;
  unsigned short size = 0;
  EXPECT_EQ(FillChipInfo(0, &block, size), 0);
  EXPECT_EQ(FillChipInfo(168, &block, size), 0);
  char name[16];
  EXPECT_EQ(FillChipName(168, name), 0);
}

TEST(BuiltInTable, C515CIsChipOne) {
  ChipInfo info = Chip(1);
  EXPECT_STREQ(info.name, "C515C");
  EXPECT_EQ(info.chipType, 0x00AE);
  EXPECT_EQ(info.timerCount, 3);
  // Entry k - 1 of kindRecords holds kind k. The first two bytes are the start address, low byte
  // first: 0x00, 0xF8 is 0xF800.
  const uint8_t kind1[3] = {0x00, 0xF8, 0x08};  // 2 KB of XRAM at 0xF800
  EXPECT_EQ(std::memcmp(info.kindRecords[0], kind1, 3), 0);
  unsigned short index = 0;
  ASSERT_EQ(ReturnChipIndex(0x00AE, index), 1);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(ReturnChipIndex(0x7777, index), 0);
}

TEST(BuiltInTable, GroupsAndTheirChips) {
  unsigned short mask = 0;
  ASSERT_EQ(QueryGroups(255, mask), 1);
  // Group g is bit g - 1 of the mask, so six groups give 0x3F.
  EXPECT_EQ(mask, 0x3F);
  const char* names[] = {"All", "Intel", "Philips", "Siemens", "Dallas", "Atmel"};
  char buffer[16];
  for (unsigned short g = 1; g <= 6; ++g) {
    ASSERT_EQ(FillGroup(g, buffer), 1);
    EXPECT_STREQ(buffer, names[g - 1]);
  }
  EXPECT_EQ(FillGroup(0, buffer), 0);
  EXPECT_EQ(FillGroup(7, buffer), 0);
  EXPECT_TRUE(ChipList(7, 255).empty());
  std::size_t sum = 0;
  for (unsigned short g = 2; g <= 6; ++g) {
    std::vector<uint16_t> list = ChipList(g, 255);
    EXPECT_FALSE(list.empty()) << names[g - 1];
    sum += list.size();
  }
  EXPECT_GE(sum, 167u) << "every chip belongs to at least one maker";
  // A chip that only Intel makes is not in Philips' list.
  unsigned short i8051 = 0;
  // Type codes and chip indexes are separate numberings (C515C is index 1 but code 0xAE), so the
  // code has to be turned into an index before it can be looked for in the lists.
  ASSERT_EQ(ReturnChipIndex(6, i8051), 1);  // 8051
  std::vector<uint16_t> philips = ChipList(3, 255);
  EXPECT_EQ(std::count(philips.begin(), philips.end(), i8051), 0);
  std::vector<uint16_t> intel = ChipList(2, 255);
  EXPECT_EQ(std::count(intel.begin(), intel.end(), i8051), 1);
}

TEST(BuiltInTable, EveryProbeFindsItsChipsByIndex) {
  unsigned probes = 0;
  // The loop has no fixed bound and ends at the first index FillProbeInfo refuses; the count of 13
  // checked after it catches a table that ends too early or too late.
  for (unsigned short p = 1;; ++p) {
    void* block = nullptr;
    unsigned short size = 0;
    if (!FillProbeInfo(p, &block, size)) break;
    ++probes;
    ProbeInfo info;
    std::memcpy(&info, platform::GlobalLock(block), sizeof info);
    platform::GlobalUnlock(block);
    platform::GlobalFree(block);
    EXPECT_EQ(info.probeId, p) << "probe ids are the probe indexes";
    EXPECT_LT(strnlen(info.name, sizeof info.name), sizeof info.name);
    unsigned short index = 0;
    ASSERT_EQ(ReturnProbeIndex(info.probeId, index), 1);
    EXPECT_EQ(index, p);
    // The emulator device passes the index where a probe id is expected.
    EXPECT_FALSE(ChipList(0, static_cast<unsigned char>(index)).empty()) << info.name;
    unsigned short mask = 0;
    ASSERT_EQ(QueryGroups(static_cast<unsigned char>(index), mask), 1);
    // Bit 0 is the group All, and 0x3E covers bits 1 to 5, the five makers.
    EXPECT_EQ(mask & 1, 1) << info.name;
    EXPECT_NE(mask & 0x3E, 0) << info.name;
  }
  EXPECT_EQ(probes, 13u);
  unsigned short index = 0;
  // 255 stands for no probe filter, so it must not be found as the id of a probe.
  EXPECT_EQ(ReturnProbeIndex(0, index), 0);
  EXPECT_EQ(ReturnProbeIndex(255, index), 0);
  EXPECT_TRUE(ChipList(0, 14).empty());
  EXPECT_EQ(ChipList(0, 255).size(), 167u) << "probe 255: no probe filter";
}

// The chip type codes that the simulator's peripheral and interrupt models
// name, with the names those models give them.
TEST(BuiltInTable, HoldsEveryCodeTheSimulatorNames) {
  struct Named {
    uint16_t code;
    const char* name;  // null: the models give no name
  };
  const Named named[] = {
      {1, "80C31"}, {4, "80C51"}, {53, "87C51"}, {10, "80C528"}, {11, "83C528"}, {14, "80C552"},
      {15, "83C552"}, {16, "80C562"}, {17, "83C562"}, {27, "80C51FA"}, {33, "83C515A"}, {34, "80C515A"},
      {35, "80C515"}, {37, "80C517"}, {39, "80C517A"}, {40, "83C517A"}, {42, "83C752"}, {43, "80CE558"},
      {44, "83CE558"}, {45, "80C592"}, {46, "83C592"}, {50, "83C51FA"}, {51, "83C51FB"}, {52, "83C51FC"},
      {54, "87C51FA"}, {55, "87C51FB"}, {56, "87C51FC"}, {63, "83C504"}, {64, "87C504"}, {65, "83C524"},
      {66, "87C524"}, {67, "87C528"}, {71, "87C550"}, {72, "87C552"}, {73, "89CE558"}, {74, "83CE559"},
      {75, "80CE559"}, {76, "80C575"}, {77, "83C575"}, {78, "87C575"}, {81, "87C592"}, {82, "80CE598"},
      {83, "83CE598"}, {84, "87CE598"}, {96, "87C752"}, {102, "SAB-C502-2R"}, {107, "DS80C320"},
      {108, "DS87C520"}, {109, "DS87C530"}, {114, "83CL168"}, {120, "83C508"}, {121, "87C508"},
      {123, "DS80C520"}, {124, "DS80C530"}, {125, "DS87C550"}, {136, "80C51RA+"}, {148, "89C51RD+"},
      {153, "80C554"}, {154, "83C554"}, {155, "87C554"}, {157, "89C51RB2"}, {158, "89C51RC2"},
      {159, "89C51RD2"}, {160, "80C591"}, {161, "83C591"}, {162, "87C591"}, {163, "89C660"},
      {164, "89C662"}, {165, "89C664"}, {166, "89C668"}, {170, "SAB-C505A-4E"}, {171, "SAB-C505CA-4E"},
      {172, "SAB-C505CA-4R"}, {173, "SAB-C505CA-2R"}, {174, "C515C"}, {176, "TS80C31X2"},
      {181, "TS8xC51RB2"}, {182, "TS8xC51RC2"}, {183, "TS8xC51RD2"},
      {2, nullptr}, {5, nullptr}, {8, nullptr}, {9, nullptr}, {21, nullptr}, {57, nullptr}, {58, nullptr},
      {59, nullptr}, {60, nullptr}, {61, nullptr}, {62, nullptr}, {93, nullptr}, {94, nullptr},
      {95, nullptr}, {103, nullptr}, {104, nullptr}, {117, nullptr}, {118, nullptr}, {119, nullptr},
      {127, nullptr}, {128, nullptr}, {137, nullptr}, {138, nullptr}, {139, nullptr}, {140, nullptr},
      {141, nullptr}, {142, nullptr}, {143, nullptr}, {144, nullptr}, {145, nullptr}, {146, nullptr},
      {147, nullptr}, {149, nullptr}, {150, nullptr}, {151, nullptr}, {152, nullptr}, {169, nullptr},
      {177, nullptr}, {178, nullptr}, {179, nullptr}, {180, nullptr},
  };
  for (const Named& n : named) {
    unsigned short index = 0;
    ASSERT_EQ(ReturnChipIndex(n.code, index), 1) << "code " << n.code;
    if (n.name == nullptr) continue;
    // Zeroed first, because FillQuickChipInfo succeeds without touching the name when the name
    // string is missing; the comparison then fails on an empty string.
    QuickChipInfo quick{};
    ASSERT_EQ(FillQuickChipInfo(index, &quick), 1);
    EXPECT_STREQ(quick.name, n.name) << "code " << n.code;
    EXPECT_EQ(quick.chipType, n.code);
  }
}

TEST(BuiltInTable, SizesTheChipDialogShows) {
  // The RAM and code figures are last addresses, not sizes: 256 bytes plus 2 KB is 2304 bytes, so
  // the last one is 0x8FF. A ROM-less chip has 0 as its last code address.
  struct Sizes {
    uint16_t code;
    uint32_t lastRam, lastCode;
    bool romless;
    uint8_t timers;
  };
  const Sizes sizes[] = {
      {1, 0x7F, 0, true, 2},         // 80C31: 128 bytes, no ROM
      {4, 0x7F, 0xFFF, false, 2},    // 80C51: 4 KB ROM
      {5, 0xFF, 0x1FFF, false, 3},   // 80C52: 8 KB, 256 bytes, timer 2
      {21, 0x3F, 0x7FF, false, 1},   // 83C751: 64 bytes, 2 KB, one timer
      {174, 0x8FF, 0xFFFF, false, 3},// C515C: 256 + 2 KB XRAM, 64 KB ROM
      {107, 0xFF, 0, true, 3},       // DS80C320
      {183, 0x3FF, 0xFFFF, false, 3},// TS8xC51RD2: 256 + 768 bytes XRAM
  };
  for (const Sizes& s : sizes) {
    unsigned short index = 0;
    ASSERT_EQ(ReturnChipIndex(s.code, index), 1);
    ChipInfo info = Chip(index);
    EXPECT_EQ(info.value3to5, s.lastRam) << s.code;
    EXPECT_EQ(info.codeTop, s.lastCode) << s.code;
    EXPECT_EQ(info.descriptor18 != 0, s.romless) << s.code;
    EXPECT_EQ(info.timerCount, s.timers) << s.code;
  }
}

}  // namespace
