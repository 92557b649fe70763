/*
 * Checks that the stored bank description is independent of the block passed in, and that a reset
 * clears both its values and the call counter.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "libs/vaultcell/Vaultcell.h"

namespace {

TEST(Vaultcell, KeepsACopyOfTheBlockItWasGiven) {
  ResetUserBankInfo();
  EXPECT_EQ(UserBankInfoCalls(), 0);
  EXPECT_EQ(UserBankInfo().userBankCount, 0);
  {
    BankInfoStruct info{};
    info.banking = 1;
    info.userBankCount = 4;
    info.areaStart = 0x8000;
    info.areaStop = 0xFFFF;
    info.banks[15] = {1, 0x0123};
    SetUserBankInfo(info);
    // Overwriting the source before it goes out of scope would expose a kept pointer through wrong
    // values below.
    std::memset(&info, 0xAA, sizeof info);  // the caller's block changes afterwards
  }
  EXPECT_EQ(UserBankInfoCalls(), 1);
  EXPECT_EQ(UserBankInfo().banking, 1);
  EXPECT_EQ(UserBankInfo().userBankCount, 4);
  EXPECT_EQ(UserBankInfo().areaStart, 0x8000u);
  EXPECT_EQ(UserBankInfo().areaStop, 0xFFFFu);
  EXPECT_EQ(UserBankInfo().banks[15].switchAddress, 0x0123u);
  ResetUserBankInfo();
  EXPECT_EQ(UserBankInfo().banking, 0);
  EXPECT_EQ(UserBankInfoCalls(), 0);
}

}  // namespace
