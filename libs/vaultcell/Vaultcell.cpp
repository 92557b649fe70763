// The memory model's process-wide state: the chip registered with
// Set_VAULTCELL_Ref and the loader's bank block. One copy per process, as
// the memory model serves one debug session at a time.
#include "libs/vaultcell/Vaultcell.h"

namespace {

struct ModuleState {
  ChipInfo* chip = nullptr;
  BankInfoStruct info{};
  int calls = 0;
};

ModuleState& State() {
  static ModuleState state;
  return state;
}

}  // namespace

void Set_VAULTCELL_Ref(ChipInfo* chip) { State().chip = chip; }
ChipInfo* VaultcellChip() { return State().chip; }

void SetUserBankInfo(BankInfoStruct& info) {
  State().info = info;
  ++State().calls;
}

const BankInfoStruct& UserBankInfo() { return State().info; }
int UserBankInfoCalls() { return State().calls; }
void ResetUserBankInfo() {
  State().info = BankInfoStruct{};
  State().calls = 0;
}
void ResetVaultcell() { State() = ModuleState{}; }
