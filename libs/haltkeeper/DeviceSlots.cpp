// The base answers of the device's call-back slots: a device without a
// target. The answers that follow from other slots (the length of covered
// instructions, the patch write, the walk of the breakpoint map, the
// vectors) are computed from them, so a device that answers memory access
// and its mode gets them right without overriding them.
#include <vector>

#include "common/Opcodes8051.h"
#include "libs/haltkeeper/Haltkeeper.h"

int THaltkeeper::IsBankEnable() { return 0; }
uint32_t THaltkeeper::GetPhAddr(uint32_t address) { return address & 0xFFFFu; }

int THaltkeeper::IsSWBPEnable() {
  const EMUMODE mode = GetEMUMode();
  return mode == EM_EMULATOR || mode == EM_ANIMATE ? 1 : 0;
}

EMUMODE THaltkeeper::GetEMUMode() { return EM_SIMULATOR; }
DEVTYPE THaltkeeper::GetDeviceType() { return DT_NONE; }
ERRORCODE THaltkeeper::HereWriteBlock(LOCATE, uint32_t, int32_t, uint8_t*) { return EC_FAIL; }
ERRORCODE THaltkeeper::HereReadBlock(LOCATE, uint32_t, int32_t, uint8_t*) { return EC_FAIL; }

// Execution blocks become patches, in EMUMODE 0 only; the walk itself runs
// in EMUMODE 0 and 4. The first failure ends it.
ERRORCODE THaltkeeper::SendBPMap() {
  const EMUMODE mode = GetEMUMode();
  if (mode != EM_EMULATOR && mode != EM_ANIMATE) return EC_OK;
  const unsigned char execution = static_cast<unsigned char>(~CycleMask(CM_EXECUTE));
  BPMapInfo block{};
  for (int more = FirstBPBlock(block); more; more = NextBPBlock(block)) {
    if (mode != EM_EMULATOR || block.cycleMask != execution) continue;
    const ERRORCODE result = WriteBPVector(block.address);
    if (result != EC_OK) return result;
  }
  return EC_OK;
}

HaltMechOp THaltkeeper::GetHaltMechEnum() { return HM_NONE; }
std::string THaltkeeper::GetModuleName(unsigned short) { return std::string(); }

unsigned char THaltkeeper::CycleMask(CYCLEMATCH kind) {
  // Fetch 1, read 2, write 4, the fourth kind 8.
  static constexpr unsigned char kMasks[] = {7, 2, 4, 6, 1, 1, 8, 1, 14, 0, 0};
  return kind >= 0 && kind < static_cast<int>(sizeof kMasks) ? kMasks[kind] : 0;
}

int THaltkeeper::GetMaxAsmSize() { return 3; }
int THaltkeeper::ReturnTraceTrigger() { return 0; }
int THaltkeeper::IsAnimate() { return 0; }
TLineElement* THaltkeeper::FindBPLine(uint32_t) { return nullptr; }
void THaltkeeper::ToggleBPExecuteMode(EMUMODE) {}
uint32_t THaltkeeper::BP_LastMemAddr(LOCATE) { return 0xFFFF; }
int THaltkeeper::IsTPInfo() { return 0; }
int THaltkeeper::GetVersionNum() { return 0; }
int THaltkeeper::GetCodeSplitBlock(uint32_t, uint32_t) { return 0; }

// Whole instructions from address until they cover n bytes; 0 when the
// code cannot be read.
uint32_t THaltkeeper::CalculateChangeCode(uint32_t address, int n) {
  const int longest = GetMaxAsmSize();
  if (n <= 0 || longest <= 0 || 255 - longest < n) return 0;
  std::vector<uint8_t> code(static_cast<size_t>(n + longest));
  if (HereReadBlock(kPhysicalCode, address, static_cast<int32_t>(code.size()), code.data()) != EC_OK) return 0;
  uint32_t covered = 0;
  while (covered < static_cast<uint32_t>(n)) covered += i8051::kOpcodes[code[covered]].length;
  return covered;
}

int THaltkeeper::GetDeviceID() { return DT_EMULATOR; }
int THaltkeeper::GetSWBPLen() { return 3; }
int THaltkeeper::GetMaxSWBPLen() { return 3; }

void THaltkeeper::SetBPStruct(BPDEVINFO& info) {
  info.style = 1;
  info.cycleMask[0] = 1;
  info.cycleMask[1] = 2;
  info.cycleMask[2] = 4;
  info.cycleMask[3] = 8;
}

Addr_Vector THaltkeeper::GetHaltMechIntVector(HaltMechOp op) {
  uint32_t vector;
  switch (op) {
    case HM_TIMER0_EMPTY: case HM_TIMER0_CHAINED: vector = 0x0B; break;
    case HM_TIMER1_EMPTY: case HM_TIMER1_CHAINED: vector = 0x1B; break;
    case HM_EXT0_EMPTY: case HM_EXT0_CHAINED: vector = 0x03; break;
    case HM_EXT1_EMPTY: case HM_EXT1_CHAINED: vector = 0x13; break;
    case HM_SERIAL: vector = 0x23; break;
    default: return {0, 0};
  }
  return {vector, CalculateChangeCode(vector, 3)};
}

Addr_Vector THaltkeeper::GetBPIntVector() { return {0, 0}; }
Addr_Vector THaltkeeper::GetMonitorVector() { return {0, 0}; }
Addr_Vector THaltkeeper::GetReservedData() { return {0, 0}; }
Addr_Vector THaltkeeper::GetResetVector() { return {0, CalculateChangeCode(0, 3)}; }

// LCALL 0000 over the first three bytes, zeros over the rest of the covered
// instructions. Fewer than three covered bytes writes nothing.
ERRORCODE THaltkeeper::WriteBPVector(uint32_t address) {
  const uint32_t n = CalculateChangeCode(address, 3);
  if (n < 3) return EC_FAIL;
  std::vector<uint8_t> patch(n, 0);
  patch[0] = 0x12;
  return HereWriteBlock(kPhysicalCode, address, static_cast<int32_t>(n), patch.data());
}

int THaltkeeper::IsTraceInfoValid() { return 0; }
int THaltkeeper::GetUserBankNumber() { return 0; }

uint32_t THaltkeeper::GetLineTablesGeneration() { return 0; }
int THaltkeeper::IsLineOfProgram(const TLineElement*) { return 0; }
TLineElement* THaltkeeper::FindModuleLine(const std::string&, unsigned short) { return nullptr; }
int THaltkeeper::IsPatchSafe(uint32_t, uint32_t) { return 1; }
int THaltkeeper::IsStepPatchSafe(uint32_t, uint32_t) { return 1; }
int THaltkeeper::IsEntry(uint32_t) { return 1; }
