// Fuzz target of the breakpoint manager: the first 256 bytes of the input
// are the code of a small target (the instructions the patches measure),
// the rest a script of operations, two bytes each: add, delete and toggle
// breakpoints of every kind, updates, halts, the user's code writes, a link
// that fails, InitBP, the walks. Beside the target the script keeps what
// the program's code should be; after every restore that succeeds the
// target must hold exactly that, and a failed restore must be completed by
// the next one (the final restore checks it). A fault is a crash, a sanitizer report or an abort here.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "libs/haltkeeper/Haltkeeper.h"

namespace {

constexpr uint32_t kCodeSize = 256;

class Target : public THaltkeeper {
 public:
  EMUMODE GetEMUMode() override { return mode; }
  uint32_t BP_LastMemAddr(LOCATE) override { return kCodeSize - 1; }
  Addr_Vector GetMonitorVector() override { return {0xF0, 0x10}; }
  ERRORCODE HereReadBlock(LOCATE, uint32_t address, int32_t length, uint8_t* buffer) override {
    if (length <= 0 || address >= kCodeSize || kCodeSize - address < static_cast<uint32_t>(length)) return EC_FAIL;
    std::memcpy(buffer, code + address, static_cast<size_t>(length));
    return EC_OK;
  }
  ERRORCODE HereWriteBlock(LOCATE, uint32_t address, int32_t length, uint8_t* buffer) override {
    if (length <= 0 || address >= kCodeSize || kCodeSize - address < static_cast<uint32_t>(length)) return EC_FAIL;
    if (linkDown) return EC_COMMFAIL;
    std::memcpy(code + address, buffer, static_cast<size_t>(length));
    return ValidateBPCode(address, static_cast<uint32_t>(length));
  }
  uint8_t code[kCodeSize] = {};
  EMUMODE mode = EM_EMULATOR;
  bool linkDown = false;
};

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kCodeSize) return 0;
  Target target;
  std::memcpy(target.code, data, kCodeSize);
  uint8_t program[kCodeSize];  // what the code is without patches
  std::memcpy(program, data, kCodeSize);
  target.DefineGuardedBP();
  for (size_t i = kCodeSize; i + 1 < size; i += 2) {
    const uint8_t op = data[i] & 0x1F;
    const uint8_t arg = data[i + 1];
    // Addresses slightly beyond the code space too, and into bank 1.
    const uint32_t address = (data[i] & 0x20) ? 0x10000u + arg : static_cast<uint32_t>(arg) + ((data[i] & 0x40) ? 0x100u : 0u);
    switch (op) {
      case 0: target.AddToggleBP(address); break;
      case 1: target.DeleteToggleBP(address); break;
      case 2: target.AddExecuteBP({address, (data[i] & 0x80) ? LOC_XDATA : LOC_CODE}); break;
      case 3: target.AddInternalBP(address, data[i] >> 7); break;
      case 4: target.AddInternalAsmStepBP(address); break;
      case 5: target.FastBPUpdate(); break;
      case 6: case 7: {
        const ERRORCODE r = op == 6 ? target.BPHaltOperation() : target.BPFastHaltOperation();
        if (r == EC_OK) Check(std::memcmp(target.code, program, kCodeSize) == 0);
        break;
      }
      case 8:  // the user writes a code byte through the device
        if (!target.linkDown && address < kCodeSize && target.HereWriteBlock(kPhysicalCode, address, 1, const_cast<uint8_t*>(&data[i])) == EC_OK)
          program[address] = data[i];
        break;
      case 9: target.linkDown = (arg & 1) != 0; break;
      case 10:
        // Forgets the target's patches: only sound when the target lost them, so
        // the code is put back as the program first (a log-in reloads it).
        if (!target.linkDown) {
          std::memcpy(target.code, program, kCodeSize);
          target.InitBP();
        }
        break;
      case 11: target.DeleteAllBPType(static_cast<BPKIND>(arg % 14)); break;
      case 12: target.DeleteNonVisibleBP(); break;
      case 13: target.FreeUserBP(); break;
      case 14: (arg & 1) ? target.EnableUserBP() : target.DisableUserBP(); break;
      case 15: target.SetBPAction(address, static_cast<ActionType>(arg % 4)); break;
      case 16: {
        ActionType action = AT_STOP;
        int hasAction = 0;
        if (target.IsBPCondition(address, kNoAddress, CM_EXECUTE, action, hasAction)) Check(hasAction == 1);
        if (target.IsBPOcurred(address, kNoAddress, CM_EXECUTE, target.GetHaltInfo(), address))
          Check(target.IsBPCondition(action, hasAction, target.GetHaltInfo()) == 1);
        break;
      }
      case 17: {
        int index = target.GetBPLineIndx(static_cast<BPKIND>(arg % 3));
        int seen = 0;
        for (int32_t a = target.GetToggleBPAddr(index, static_cast<BPKIND>(arg % 3)); a != -1;
             a = target.GetToggleBPAddr(index, static_cast<BPKIND>(arg % 3))) {
          Check(target.IsAddrInBPArea(static_cast<uint32_t>(a)) || target.GetPrintBPType(index) >= 0);
          ++index;
          Check(++seen <= target.BreakpointCount());
        }
        break;
      }
      case 18: target.mode = static_cast<EMUMODE>(arg % 5); break;
      case 19: target.ValidateBPList(); break;
      default: {
        Check(target.IsAddrInSoftBPArea(address) == 0 || target.IsAddrInBPArea(address) == 1);
        break;
      }
    }
  }
  // Whatever happened, a restore over a working link leaves the program.
  target.linkDown = false;
  Check(target.BPHaltOperation() == EC_OK);
  Check(std::memcmp(target.code, program, kCodeSize) == 0);
  return 0;
}
