// The memory model's bank block: one copy per process, as the memory model
// serves one debug session at a time.
#include "libs/vaultcell/Vaultcell.h"

namespace {

struct BankState {
  BankInfoStruct info{};
  int calls = 0;
};

BankState& State() {
  static BankState state;
  return state;
}

}  // namespace

void SetUserBankInfo(BankInfoStruct& info) {
  State().info = info;
  ++State().calls;
}

const BankInfoStruct& UserBankInfo() { return State().info; }
int UserBankInfoCalls() { return State().calls; }
void ResetUserBankInfo() { State() = BankState{}; }
