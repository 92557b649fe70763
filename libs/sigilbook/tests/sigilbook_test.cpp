// The register database: queries and records against the generated tables,
// the chip database's chips, and the refusals of bad indexes.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "debug/chipdb/Ledgerly.h"
#include "libs/sigilbook/Sigilbook.h"
#include "platform/MovableMemory.h"

namespace {

// Takes over the block and frees it, so a caller must not use the handle again. `bytes` is a size,
// two per index: 40 bytes are 20 indexes.
std::vector<uint16_t> TakeIndexes(void* block, unsigned short bytes) {
  std::vector<uint16_t> out(bytes / 2);
  void* data = platform::GlobalLock(block);
  std::memcpy(out.data(), data, bytes);
  platform::GlobalUnlock(block);
  EXPECT_EQ(platform::GlobalFree(block), nullptr);
  return out;
}

// Goes the way a client does, from the index list to one FillRegs per index. An unknown chip gives
// an empty map. As the name is the key, a second register of the same name would replace the
// first.
std::map<std::string, sigilbook::RegisterRecord> RegistersOf(unsigned short chip) {
  void* block = nullptr;
  unsigned short bytes = 0;
  std::map<std::string, sigilbook::RegisterRecord> out;
  if (!QueryRegsIndex(chip, &block, &bytes)) return out;
  for (uint16_t index : TakeIndexes(block, bytes)) {
    sigilbook::RegisterRecord r{};
    EXPECT_EQ(FillRegs(index, &r), 1);
    out[r.name] = r;
  }
  return out;
}

std::map<std::string, sigilbook::BitRecord> BitsOf(unsigned short chip) {
  void* block = nullptr;
  unsigned short bytes = 0;
  std::map<std::string, sigilbook::BitRecord> out;
  // QueryBitsIndex also gives 0 for an empty list, so a chip without bits and an unknown chip both
  // end here with an empty map.
  if (!QueryBitsIndex(chip, &block, &bytes)) return out;
  for (uint16_t index : TakeIndexes(block, bytes)) {
    sigilbook::BitRecord b{};
    EXPECT_EQ(FillBits(index, &b), 1);
    out[b.name] = b;
  }
  return out;
}

class SigilbookTest : public ::testing::Test {
 protected:
  // The remembered chip outlives a test, so without this the result of FillCatts would depend on
  // which test ran before.
  void SetUp() override { ResetSigilbook(); }
};

TEST_F(SigilbookTest, EveryChipOfTheChipDatabaseHasTheCoreAndItsTimer2) {
  for (unsigned short index = 1;; ++index) {
    ChipInfo info{};
    // Chip indexes run from 1, and the first one BuildChipInfo refuses ends the walk.
    if (!ledgerly::ChipDatabase(ledgerly::BuiltInTable()).BuildChipInfo(index, info)) break;
    SCOPED_TRACE(info.chipType);
    auto regs = RegistersOf(info.chipType);
    for (const char* name : {"ACC", "B", "PSW", "SP", "DPL", "DPH", "P0", "P1", "P2", "P3", "TCON", "TMOD",
                             "SCON", "SBUF", "IE", "IP", "PCON", "R0", "R7", "PC", "DPTR"})
      EXPECT_EQ(regs.count(name), 1u) << name;
    // The 80C552 family's third timer is its compare unit's, not the 8052's.
    bool compareUnit = regs.count("CTCON") != 0;
    EXPECT_EQ(regs.count("T2CON"), info.timerCount == 3 && !compareUnit ? 1u : 0u);
    unsigned short mask = 0;
    ASSERT_EQ(QueryCategories(info.chipType, &mask, 8), 1);
    // Bit 5 is the CPU category, which each chip has through its core registers.
    EXPECT_NE(mask & (1u << 5), 0u);
  }
}

TEST_F(SigilbookTest, CoreRecordsCarryTheDataSheetsResetValuesAndSpaces) {
  auto regs = RegistersOf(4);  // 80C51
  // For R3 the address is the register number, 3; DPTR and PC have none and carry 0. Their size
  // code 2 marks them as two bytes wide.
  struct Case { const char* name; uint16_t address; uint32_t reset; uint8_t space; uint8_t size; };
  const Case cases[] = {
      {"SP", 0x81, 0x07, sigilbook::kSpaceSfr, 1},  {"P0", 0x80, 0xFF, sigilbook::kSpaceSfr, 1},
      {"P3", 0xB0, 0xFF, sigilbook::kSpaceSfr, 1},  {"PSW", 0xD0, 0x00, sigilbook::kSpaceSfr, 1},
      {"R3", 3, 0, sigilbook::kSpaceBank, 1},       {"DPTR", 0, 0, sigilbook::kSpaceDptr, 2},
      {"PC", 0, 0, sigilbook::kSpacePc, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Must stop the case when the name is missing: regs[...] below would insert a zeroed record,
    // and expected zeros would then match by accident.
    ASSERT_EQ(regs.count(c.name), 1u);
    EXPECT_EQ(regs[c.name].address, c.address);
    EXPECT_EQ(regs[c.name].reset, c.reset);
    EXPECT_EQ(regs[c.name].spaceCode, c.space);
    EXPECT_EQ(regs[c.name].sizeCode, c.size);
  }
  EXPECT_EQ(regs.count("T2CON"), 0u);
}

TEST_F(SigilbookTest, CpuCategoryHoldsTheRegisterWindowAndThePswFlags) {
  auto regs = RegistersOf(5);
  // 0x20 is bit 5, the CPU category. Hidden registers share it but are filtered out, so the list
  // holds just what a CPU window shows.
  std::vector<std::string> cpu;
  for (auto& [name, r] : regs)
    if ((r.categories & 0x20) && !(r.flags & sigilbook::kHidden)) cpu.push_back(name);
  // std::map walks its keys in sorted order, so these names have to be in that order too, DPTR
  // before PC and PSW before R0. The flag list below follows the same rule.
  std::vector<std::string> expected = {"A", "B", "DPTR", "PC", "PSW", "R0", "R1", "R2", "R3",
                                       "R4", "R5", "R6", "R7", "SP"};
  EXPECT_EQ(cpu, expected);
  auto bits = BitsOf(5);
  std::vector<std::string> flags;
  for (auto& [name, b] : bits)
    if ((b.categories & 0x20) && !(b.flags & sigilbook::kHidden)) flags.push_back(name);
  std::vector<std::string> expectedFlags = {"AC", "CY", "F0", "OV", "P", "RS0", "RS1"};
  EXPECT_EQ(flags, expectedFlags);
  // CY is bit 7 of PSW at 0xD0, so its bit address is 0xD0 + 7 = 0xD7.
  EXPECT_EQ(bits["CY"].address, 0xD7);
  EXPECT_EQ(bits["CY"].spaceCode, sigilbook::kBitSpaceSfr);
}

TEST_F(SigilbookTest, PeripheralSetsFollowTheFamily) {
  // Each row pairs a register the chip must have with one it must lack, so a peripheral set given
  // to too many chips fails as well as a missing one.
  struct Case { unsigned short chip; const char* present; const char* absent; };
  const Case cases[] = {
      {27, "CCAPM0", "ADCON"},    // a PCA chip
      {45, "ADCON", "CCAPM0"},    // 80C552 family: converter and compare unit
      {45, "CTCON", "WDTRST"},
      {0xAE, "DPSEL", "CCON"},    // C515C: second data pointer at 0x92
      {4, "TCON", "DPSEL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chip);
    auto regs = RegistersOf(c.chip);
    EXPECT_EQ(regs.count(c.present), 1u) << c.present;
    EXPECT_EQ(regs.count(c.absent), 0u) << c.absent;
  }
  // Checks the address too, since the presence test above would accept a DPSEL at any place.
  EXPECT_EQ(RegistersOf(0xAE)["DPSEL"].address, 0x92);
}

TEST_F(SigilbookTest, CategoryNamesFollowTheLastQueriedChip) {
  char buffer[sigilbook::kCategoryNameSize];
  // The filling shows whether a refused call wrote anything: buffer[0] must still be 'x'
  // afterwards.
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(FillCatts(6, buffer), 0) << "no chip queried yet";
  EXPECT_EQ(buffer[0], 'x');
  unsigned short mask = 0;
  ASSERT_EQ(QueryCategories(4, &mask, 8), 1);
  ASSERT_EQ(FillCatts(6, buffer), 1);
  EXPECT_STREQ(buffer, "CPU");
  // Mask bit 8 belongs to FillCatts(9), because the names are asked for with numbers from 1.
  EXPECT_EQ(mask & (1u << 8), 0u);
  // The buffer holds "CPU" from the successful call, so it is filled again before the next refusal
  // is checked.
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(FillCatts(9, buffer), 0) << "80C51 has no PCA";
  EXPECT_EQ(buffer[0], 'x');
  ASSERT_EQ(QueryCategories(27, &mask, 8), 1);
  ASSERT_EQ(FillCatts(9, buffer), 1);
  EXPECT_STREQ(buffer, "PCA");
}

TEST_F(SigilbookTest, BadIndexesAndUnknownChipsAreRefusedWithoutWriting) {
  // 28 bytes are the size of a register record and leave room for the 22-byte bit record, so one
  // buffer serves both calls.
  unsigned char record[28];
  std::memset(record, 0xEE, sizeof record);
  char name[sigilbook::kCategoryNameSize];
  std::memset(name, 0xEE, sizeof name);
  unsigned short mask = 0;
  // Chip 4 is remembered first, so the refusals of FillCatts below come from the bad numbers and
  // not from a missing chip.
  ASSERT_EQ(QueryCategories(4, &mask, 8), 1);
  // The tables are indexed from 1, so the count itself is still valid and count + 1 is the first
  // index past the end.
  const unsigned short badRegs[] = {0, static_cast<unsigned short>(sigilbook::kRegisterCount + 1), 0xFFFF};
  for (unsigned short i : badRegs) EXPECT_EQ(FillRegs(i, record), 0) << i;
  const unsigned short badBits[] = {0, static_cast<unsigned short>(sigilbook::kBitCount + 1)};
  for (unsigned short i : badBits) EXPECT_EQ(FillBits(i, record), 0) << i;
  // With 16 categories numbered from 1, 17 is the first number out of range.
  for (unsigned short i : {0, 17, 100}) EXPECT_EQ(FillCatts(i, name), 0) << i;
  // Checked after both loops, so a write by either FillRegs or FillBits would show.
  for (unsigned char b : record) ASSERT_EQ(b, 0xEE);
  EXPECT_EQ(static_cast<unsigned char>(name[0]), 0xEE);
  EXPECT_EQ(FillRegs(1, nullptr), 0);
  EXPECT_EQ(QueryCategories(4, &mask, 4), 0) << "a mask narrower than 8 bits";
  void* block = nullptr;
  unsigned short bytes = 0;
  EXPECT_EQ(QueryCategories(0x7777, &mask, 8), 0);
  EXPECT_EQ(QueryRegsIndex(0x7777, &block, &bytes), 0);
  EXPECT_EQ(QueryBitsIndex(0x7777, &block, &bytes), 0);
  // The refused queries must leave the handle alone, so a caller that starts with null has nothing
  // to free.
  EXPECT_EQ(block, nullptr);
  // The same call would succeed after the query for chip 4. The three failed queries for 0x7777
  // have replaced that chip with null.
  EXPECT_EQ(FillCatts(6, name), 0) << "the unknown chip is now the last queried one";
}

}  // namespace
