// The register tables: loading from the register database, the record
// conversions, look-ups, iterations and counts, and freeing every block.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "debug/emulator/Emulator.h"
#include "debug/loader/TargetAccess.h"
#include "debug/loader/TypeTable.h"

namespace {

// Checks register look-ups and tables against the well-known 8051 layout, such as SP at 0x81
// resetting to 0x07. Apart from the plain code conversions, the tests share a fixture and one
// order of calls: LoadRegisters fills the list for a chip number, a Find or Next call places the
// cursor, and Cursor() or Return_register reads the node there. Type checks compare pointers into
// the fixture's type table, not type contents.
TEST(RegisterRecords, SizeAndSpaceCodesWithTheirDefaults) {
  struct SizeCase { uint8_t code; TYPE type; } sizes[] = {{2, T_WORD}, {4, T_DWORD}, {1, T_BYTE}, {0, T_BYTE}, {3, T_BYTE}};
  // The cast to int makes a failure print the code as a number; a uint8_t would stream as a
  // character.
  for (auto c : sizes) EXPECT_EQ(RegisterTypeOf(c.code), c.type) << int{c.code};
  // Code 0 gives the same pair as code 9, 10 and 11.
  struct SpaceCase { uint8_t code; int reg, bit; } spaces[] = {
      {2, 8, 11}, {3, 11, 11}, {4, 3, 3}, {5, 4, 11}, {6, 29, 11}, {7, 31, 31}, {8, 30, 11}, {9, 10, 11}, {0, 10, 11}};
  for (auto c : spaces) {
    EXPECT_EQ(RegisterSpaceOf(c.code), c.reg) << int{c.code};
    EXPECT_EQ(BitSpaceOf(c.code), c.bit) << int{c.code};
  }
}

class RegisterTest : public ::testing::Test {
 protected:
  // Declaration order matters: types is built with the address of access, and the members are
  // destroyed in reverse, so regs goes before the table its nodes point into.
  TBufferClass access;
  TTypeTable types{&access, VF_KEIL, LS_C};
  TRegister regs;
};

TEST_F(RegisterTest, EmptyListAndMissingNames) {
  char name[] = "SP";
  // An unloaded list answers EC_NOMEMORY, while a loaded one without the name answers EC_FAIL, so
  // callers can tell the two apart.
  EXPECT_EQ(regs.FindRegister(name, 0), EC_NOMEMORY);
  Info_Union out{};
  EXPECT_EQ(regs.Return_register(out), EC_FAIL);
  ASSERT_EQ(regs.LoadRegisters(&types, 5), EC_OK);
  char missing[] = "NOSUCH";
  EXPECT_EQ(regs.FindRegister(missing, 0), EC_FAIL);
  ASSERT_EQ(regs.FindRegister(name, 0), EC_OK);
  ASSERT_EQ(regs.Return_register(out), EC_OK);
  EXPECT_STREQ(out.symbol.name, "SP");
  EXPECT_EQ(out.symbol.space, LOC_SFR);
  EXPECT_EQ(out.symbol.address, 0x81u);
  EXPECT_EQ(out.symbol.type, types.Pred_type_pointer(T_BYTE));
  // A failed load does not keep the previous chip's registers: SP, found above, gives EC_NOMEMORY
  // afterwards.
  EXPECT_EQ(regs.LoadRegisters(&types, 0x7777), EC_FAIL) << "a chip the database does not know";
  EXPECT_EQ(regs.FindRegister(name, 0), EC_NOMEMORY);
}

TEST_F(RegisterTest, ResetValuesTypesAndAddressLookups) {
  ASSERT_EQ(regs.LoadRegisters(&types, 5), EC_OK);
  struct Case { uint32_t address; uint32_t reset; } cases[] = {{0x81, 0x07}, {0x80, 0xFF}, {0xB0, 0xFF}, {0xD0, 0}, {0xC8, 0}};
  for (auto c : cases) {
    // The odd start value shows that a reset of 0, as at 0xD0 and 0xC8, was really written.
    uint32_t value = 0xDEAD;
    ASSERT_EQ(regs.GetResetValue(c.address, value), EC_OK) << c.address;
    EXPECT_EQ(value, c.reset);
  }
  uint32_t value = 0;
  EXPECT_EQ(regs.GetResetValue(0x84, value), EC_FAIL);
  ASSERT_EQ(regs.FindRegisterAddr(0xE0), EC_OK);
  EXPECT_STREQ(regs.Cursor()->name, "ACC");
  ASSERT_EQ(regs.FindBitRegisterAddr(0xD7), EC_OK);
  EXPECT_STREQ(regs.Cursor()->name, "CY");
  EXPECT_EQ(regs.Cursor()->type, types.Pred_type_pointer(T_BIT));
  EXPECT_EQ(regs.Cursor()->reset, 0u);
  ASSERT_EQ(regs.FindRegisterAddrWithType(0, T_WORD), EC_OK);
  EXPECT_STREQ(regs.Cursor()->name, "DPTR");
  // 0x81 is SP, a byte register, so the bit look-up must not match it.
  EXPECT_EQ(regs.FindBitRegisterAddr(0x81), EC_FAIL);
  // After a type-table change every typed node points into the new table.
  TTypeTable other(&access, VF_KEIL, LS_C);
  regs.FixupRegisterType(&other);
  ASSERT_EQ(regs.FindBitRegisterAddr(0xD7), EC_OK);
  EXPECT_EQ(regs.Cursor()->type, other.Pred_type_pointer(T_BIT));
}

// Collects the names from first until next stops returning EC_OK. Both calls move the list's one
// cursor, so walks cannot be nested.
std::vector<std::string> Names(TRegister& r, ERRORCODE (TRegister::*first)(), ERRORCODE (TRegister::*next)()) {
  std::vector<std::string> out;
  for (ERRORCODE e = (r.*first)(); e == EC_OK; e = (r.*next)()) out.push_back(r.Cursor()->name);
  return out;
}

TEST_F(RegisterTest, CpuRegistersFlagsAndCategories) {
  ASSERT_EQ(regs.LoadRegisters(&types, 4), EC_OK);
  std::vector<std::string> cpu = {"A", "B", "SP", "PSW", "DPTR", "PC", "R0", "R1", "R2", "R3", "R4", "R5", "R6", "R7"};
  EXPECT_EQ(Names(regs, &TRegister::FindCpuReg, &TRegister::NextCpuReg), cpu);
  EXPECT_EQ(regs.GetCpuRegNumber(), cpu.size());
  // PSW's bits from 7 down to 0, without bit 1.
  std::vector<std::string> flags = {"CY", "AC", "F0", "RS1", "RS0", "OV", "P"};
  EXPECT_EQ(Names(regs, &TRegister::FindCpuFlagReg, &TRegister::NextCpuFlagReg), flags);
  EXPECT_EQ(regs.GetCpuFlagNumber(), flags.size());
  std::vector<std::string> ports;
  for (ERRORCODE e = regs.FindPurReg(1); e == EC_OK; e = regs.NextPurReg(1)) ports.push_back(regs.Cursor()->name);
  EXPECT_EQ(ports, (std::vector<std::string>{"P0", "P1", "P2", "P3"}));
  EXPECT_EQ(regs.CategRegNumber(0), 4);
  // The walk above shows 14 names; without A that leaves 13.
  EXPECT_EQ(regs.CategRegNumber(5), 13) << "A is shown but not counted";
  EXPECT_TRUE(regs.IsCategExist(5));
  EXPECT_FALSE(regs.IsCategExist(7)) << "no timer 2 on the 80C51";
  char name[sigilbook::kCategoryNameSize];
  ASSERT_NE(regs.CategoryName(name, 5), nullptr);
  EXPECT_STREQ(name, "CPU");
  EXPECT_EQ(regs.CategoryName(name, 7), nullptr);
  EXPECT_EQ(regs.CategRegNumber(40), 0);
}

// Run under LeakSanitizer: every node and every movable block is freed.
TEST_F(RegisterTest, RepeatedLoadsAndFreesLeaveNothingBehind) {
  for (int i = 0; i < 50; ++i) {
    ASSERT_EQ(regs.LoadRegisters(&types, i % 2 ? 0xAE : 27), EC_OK);
    // Frees after rounds 0, 3, 6 and so on, so round 1 loads into an empty list and round 2 over a
    // live one. Round 49 is not freed here, which leaves the call after the loop a full table.
    if (i % 3 == 0) regs.FreeRegTable();
  }
  regs.FreeRegTable();
  EXPECT_EQ(regs.Head(), nullptr);
  EXPECT_EQ(regs.CategoryCount(), 0);
  EXPECT_EQ(regs.GetCpuRegNumber(), 0);
}

}  // namespace
