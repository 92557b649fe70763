// Code banks: the check against the debugger's controls, bank-switch calls,
// the mapping of banked addresses, and the IAR run-time symbol layout.
#include <gtest/gtest.h>

#include "debug/loader/tests/TableBuilders.h"
#include "libs/vaultcell/Vaultcell.h"

namespace {

// The last field is the whole control word expected afterwards, so it also shows what happens to
// the bits above the bank count.
struct ControlsCase {
  int32_t enabled;
  int32_t targetBanks;
  uint8_t programBanks;
  int32_t targetBanksAfter;
};

TEST(ValidateBankInfo, ControlsFollowTheProgramUnlessTheyAlreadyCoverIt) {
  // When banking is enabled the larger count wins: 8 stays for a program with 4 banks and becomes
  // 16 for one with 16. When it is disabled the program's count is taken even if smaller, so 8
  // becomes 4. The last case keeps the upper part of the word: 0x1208 with 2 banks becomes 0x1202.
  const ControlsCase cases[] = {
      {1, 8, 4, 8}, {1, 8, 16, 16}, {0, 8, 4, 4}, {1, 4, 4, 4}, {0, 0x1208, 2, 0x1202},
  };
  for (const ControlsCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.enabled << " " << c.targetBanks << " " << int{c.programBanks});
    DebugControls controls{};
    controls.word[6] = c.enabled;
    controls.word[7] = c.targetBanks;
    // The registered object is local to this pass, so each pass has to register its own before the
    // check runs.
    Set_SYMB_Ref(&controls);
    TLoader loader(nullptr);
    loader.holder.bankInfo.userBankCount = c.programBanks;
    EXPECT_EQ(loader.holder.ValidateBankInfo(), EC_OK);
    EXPECT_EQ(controls.word[7], c.targetBanksAfter);
    EXPECT_EQ(loader.holder.IsBank(), 1);
  }
  // The controls registered in the loop no longer exist here, so the registrations are reset
  // before another test runs.
  ResetLoaderRegistrations();
}

TEST(BankSwitchCall, RoutineAreaAndBankEntries) {
  TLoader loader(nullptr);
  BankInfoStruct& bank = loader.holder.bankInfo;
  // The area covers 0x0100 + 2 * 8 bytes, so 0x010F is its last address and 0x0110 is already
  // outside.
  bank.routineStart = 0x0100;
  bank.routineEntrySize = 8;
  bank.routineEntryCount = 2;
  bank.banks[3] = {1, 0x0400};
  bank.banks[4] = {0, 0x0500};  // not present
  // The two kinds of match treat the bank part differently. 0x20108 counts because its low 16
  // bits, 0x0108, lie in the routine area, while 0x10400 does not match the bank entry at 0x0400.
  struct Case {
    uint32_t address;
    int expected;
  } cases[] = {{0x00FF, 0}, {0x0100, 1}, {0x010F, 1}, {0x0110, 0}, {0x20108, 1},
               {0x0400, 1}, {0x0500, 0}, {0x10400, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(loader.IsBankSwitchCall(c.address), c.expected);
  }
}

TEST(DebugInfoAddress, BankedWindowCommonCodeAndFrames) {
  TLoader loader(nullptr);
  BankInfoStruct& bank = loader.holder.bankInfo;
  EXPECT_EQ(loader.GetDebugInfoAddr(0x12345), 0x12345u);  // no banking
  bank.banking = 1;
  bank.areaStart = 0x8000;
  bank.areaStop = 0xFFFF;
  // The low 16 bits, 0x1234, lie below the window start 0x8000, so the upper part is dropped.
  EXPECT_EQ(loader.GetDebugInfoAddr(0x21234), 0x1234u);   // common code has no bank part
  EXPECT_EQ(loader.GetDebugInfoAddr(0x28100), 0x28100u);  // no frames yet
  TFrameTable& frames = *loader.holder.frameTable;
  ASSERT_EQ(frames.Add_New_Element(FrameInfo{0, 0x8100, 0x81FF}), EC_OK);
  EXPECT_EQ(loader.GetDebugInfoAddr(0x28100), 0x8100u);   // only the 16-bit form is recorded
  // The order of the two frames matters: the 16-bit form stays recorded, so the next check proves
  // that the full address is preferred when both match.
  ASSERT_EQ(frames.Add_New_Element(FrameInfo{0, 0x28000, 0x28FFF}), EC_OK);
  EXPECT_EQ(loader.GetDebugInfoAddr(0x28100), 0x28100u);  // the full address is recorded
  EXPECT_EQ(loader.GetDebugInfoAddr(0x39000), 0x39000u);  // neither
}

TEST(BankCounts, EightFourAndSixteenBanksThroughTheQueries) {
  for (uint8_t banks : {8, 4, 16}) {
    SCOPED_TRACE(int{banks});
    TLoader loader(nullptr);
    BankInfoStruct& bank = loader.holder.bankInfo;
    bank.userBankCount = banks;
    bank.mode = 1;
    bank.areaStart = 0x8000;
    bank.areaStop = 0xFFFF;
    bank.switchAddress = 0xF000;
    // Entries lie 8 bytes apart. With 4 banks the last one is 0x0118 and 0x0120 must miss; with 16
    // banks these are 0x0178 and 0x0180.
    for (uint8_t b = 0; b < banks; ++b) bank.banks[b] = {1, 0x0100u + b * 8u};
    EXPECT_EQ(loader.GetUserBankCount(), banks);
    EXPECT_EQ(loader.GetBankMode(), 1);
    EXPECT_EQ(loader.GetBankAreaStart(), 0x8000u);
    EXPECT_EQ(loader.GetBankAreaStop(), 0xFFFFu);
    EXPECT_EQ(loader.GetBankSwitchAddr(), 0xF000u);
    EXPECT_EQ(loader.IsBankSwitchCall(0x0100u + (banks - 1) * 8u), 1);
    EXPECT_EQ(loader.IsBankSwitchCall(0x0100u + banks * 8u), 0);
  }
}

TEST(IarRuntimeSymbols, RoutineAreaAndCurrentBankVariable) {
  ResetUserBankInfo();
  TLoader loader(nullptr);
  TSymbolTable& symbols = *loader.holder.symbolTable;
  ASSERT_EQ(symbols.Add_New_Element(GlobalScope()), EC_OK);
  // The two routine symbols bound one entry: 0x0215 - 0x0200 + 1 gives the size 0x16, with the
  // last address included.
  ASSERT_EQ(symbols.Add_New_Element(SymbolEntry("?X_CALL_L18", 0, LOC_CODE, 0x0200)), EC_OK);
  ASSERT_EQ(symbols.Add_New_Element(SymbolEntry("?X_RET_L18", 0, LOC_CODE, 0x0215)), EC_OK);
  ASSERT_EQ(symbols.Add_New_Element(SymbolEntry("?X_CURBNK_L18", 0, LOC_DATA, 0x3A)), EC_OK);
  // The mode has to be set before the symbols are evaluated, since it decides whether the bank
  // variable is used.
  loader.holder.bankInfo.mode = 1;
  loader.BankInfoFromRuntimeSymbols();
  const BankInfoStruct& bank = loader.holder.bankInfo;
  EXPECT_EQ(bank.routineStart, 0x0200u);
  EXPECT_EQ(bank.routineEntryCount, 1);
  EXPECT_EQ(bank.routineEntrySize, 0x16);
  EXPECT_EQ(bank.registerAddress, 0x3Au);
  EXPECT_EQ(bank.registerSpace, LOC_DATA);
  EXPECT_EQ(UserBankInfoCalls(), 1);
  EXPECT_EQ(UserBankInfo().registerAddress, 0x3Au);
  EXPECT_EQ(loader.IsBankSwitchCall(0x0215), 1);
  EXPECT_EQ(loader.IsBankSwitchCall(0x0216), 0);

  // Mode 0 switches through an SFR: the variable is not taken.
  TLoader sfr(nullptr);
  ASSERT_EQ(sfr.holder.symbolTable->Add_New_Element(GlobalScope()), EC_OK);
  ASSERT_EQ(sfr.holder.symbolTable->Add_New_Element(SymbolEntry("?X_CURBNK_L18", 0, LOC_DATA, 0x3A)), EC_OK);
  sfr.BankInfoFromRuntimeSymbols();
  EXPECT_EQ(sfr.holder.bankInfo.registerAddress, 0u);
  EXPECT_EQ(sfr.holder.bankInfo.routineEntryCount, 0);
  // The count is still the 1 from the first loader, so a variable that is not taken is not
  // reported either.
  EXPECT_EQ(UserBankInfoCalls(), 1);
  ResetUserBankInfo();
}

}  // namespace
