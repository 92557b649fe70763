// Stand-in for the maker's CPU memory-model library. The loader calls it only
// to hand over the bank layout of a loaded program; the library keeps its own
// copy of the block, which its callers (and tests) can read back.
#pragma once

#include "common/BankInfo.h"

// Takes a copy of the bank layout; the caller's block may go away afterwards.
void SetUserBankInfo(BankInfoStruct& info);

// The copy taken by the last SetUserBankInfo (all zero before the first).
const BankInfoStruct& UserBankInfo();
// How many times SetUserBankInfo was called since the last reset.
int UserBankInfoCalls();
// Forgets the copy (tests, and the end of a debug session).
void ResetUserBankInfo();
