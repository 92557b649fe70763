// TDebugClass: what happens when the target stops (the device restored,
// the halt record filled, the stop kept or the program resumed for a
// breakpoint action), the lines of the trace window and the programming of
// the loaded code into the chip through the emulator's boot loader.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "debug/engine/DebugClass.h"

namespace {

// Set by a breakpoint whose action switches the trace on.
int gTraceOn = 0;

constexpr uint16_t kRecordSize = 16;

}  // namespace

void glSetTraceOn() { gTraceOn = 1; }
void glClearTraceOn() { gTraceOn = 0; }
int glGetTraceOn() { return gTraceOn; }

ERRORCODE TDebugClass::HaltOperation() {
  if (GetGoMode() != 0) return static_cast<ERRORCODE>(3);
  // Every step runs, so the session's own state is cleared; a restore that
  // failed (the program's code still patched, a lost link) is the result.
  const ERRORCODE fixed = FixupMonitor(0);
  ClearBufferFlags();
  const ERRORCODE restored = BPHaltOperation();
  if (recording != 0 || glGetTraceOn() != 0) ReturnSoftTrigger();
  ClearTraceFlags();
  return fixed != EC_OK ? fixed : restored;
}

void TDebugClass::FillHaltInfo(unsigned long pc) {
  if (IsAsmStep() != 0) {
    BreakpointHalt(0, BK_ASMSTEP, CM_EXECUTE, 0);
    return;
  }
  const bool banked = IsBankEnable() != 0;
  uint32_t address = static_cast<uint32_t>(pc);
  if (GetBPStyle() == 0 && IsTraceInfoValid() == 1) address = static_cast<uint32_t>(TraceLastInst());
  if (banked) address = GetFullBankAddr(address, 1);
  if (banked && GetBPStyle() == 0 && IsTraceFiltered() == 0 && traceAddress == 0 && recording == 0 &&
      IsTPInfo() == 0)
    address = GetFullBankAddr(GetFullBankAddr(static_cast<uint32_t>(TraceLastInst()), 0), 1);

  std::vector<unsigned char> code(static_cast<size_t>(GetMaxAsmSize()), 0);
  if (ReadBlock(LOC_CODE, static_cast<uint32_t>(LastInst(address)), GetMaxAsmSize(), code.data(), -1) != EC_OK)
    return;
  uint32_t memoryAddress = 0;
  const CYCLEMATCH cycle = GetCycleType(AccessMemoryOpcode(code.data(), &memoryAddress));
  IsBPOcurred(address, memoryAddress, cycle, GetHaltInfo(), static_cast<uint32_t>(pc));
}

unsigned long TDebugClass::LastInst(unsigned long address) {
  const EMUMODE mode = GetEMUMode();
  if (mode == EM_SIM_ATTACHED || mode == EM_SIMULATOR || mode == EM_SIM_STEP) return SimPredInst();
  return address;
}

unsigned long TDebugClass::TraceLastInst() {
  // The newest trace point is the instruction executed last; without one
  // the PC stands for it.
  const unsigned short count = GetTracePointsNumber();
  unsigned char point[4] = {};
  if (count == 0 || ReadTracePoint(static_cast<unsigned short>(count - 1), point) == nullptr) return RetPCCounter();
  unsigned long address = static_cast<unsigned long>(point[0]) << 8 | point[1];
  if (GetTracePointSize() == 3 && point[2] != 0) address |= static_cast<unsigned long>(point[2]) << 16;
  return address;
}

int TDebugClass::CleanBP(unsigned long /*unused*/) {
  const EMUMODE mode = GetEMUMode();
  if (mode != EM_EMULATOR && mode != EM_ANIMATE) return 1;
  ActionType action = AT_STOP;
  int hasAction = 0;
  if (IsBPHalt() != 0 && IsBPCondition(action, hasAction, GetHaltInfo()) != 0) {
    bool stop = false;
    if (hasAction == 0) {
    } else if (action == AT_TRACEON) {
      glSetTraceOn();
    } else if (action == AT_RECORD) {
      recording = 1;
    } else {
      stop = true;
    }
    if ((RetRunMask() & 1) != 0) {
      SetCFGTraceMode(1);
      ChangeTraceMode();
    }
    if (stop) return 1;
    if (hasAction != 0 && action == AT_TRACEON) ClearTrace();
  } else if (IsBPHaltBanked() == 0) {
    if (IsUserHalt() == 0 && IsBPHalt() == 0 && IsTraceInfoValid() == 0) DeleteAllBPType(BK_EXECUTE);
    return 1;
  }
  // The program is resumed: the action's trigger rests until the next run.
  if (recording != 0 || GetCFGTraceMode() == 1) {
    DisableSoftTrigger();
    if (recording != 0) SetTraceMode(0);
  }
  if (glGetTraceOn() != 0) DisableTraceOnTrigger();
  return 0;
}

void TDebugClass::ReturnSoftTrigger() {
  EnableSoftTrigger();
  SetTraceMode(1);
  recording = 0;
  glClearTraceOn();
}

ERRORCODE TDebugClass::FormatAsmTraceBuffer(std::string& line, unsigned long address) {
  const int size = GetMaxAsmSize();
  std::vector<unsigned char> code(static_cast<size_t>(size), 0);
  bool read = false;
  if (!(IsSpaceOnTheFly(LOC_CODE, 1) == 0 && GetGoMode() != 0)) {
    ERRORCODE e = ReadBlock(LOC_CODE, static_cast<uint32_t>(address), size, code.data(), -1);
    if (e != EC_OK && e != static_cast<ERRORCODE>(24)) return e;
    read = e == EC_OK;
  }
  line += ' ';
  unsigned long shown = address;
  char digits[16];
  if (GetDevice() == 7) {
    TAddressExtend extend(TLogicView::LastMemAddr(LOC_CODE), GetChipLastCode(), static_cast<uint32_t>(address));
    std::snprintf(digits, sizeof digits, "%02X:", static_cast<unsigned>(extend.Segment()) & 0xFF);
    line += digits;
    shown = extend.RetOffset();
  }
  std::snprintf(digits, sizeof digits, "%04lX", shown);
  line += digits;
  line += "  ";
  if (read) {
    char text[256] = {};
    AsmCommand(0, code.data(), text, 1, static_cast<uint32_t>(address), static_cast<unsigned short>(size));
    line += text;
  }
  return EC_OK;
}

ERRORCODE TDebugClass::FormatIntAckTraceBuffer(std::string& line) {
  line += " ---- Interrupt Ack";
  return EC_OK;
}

ERRORCODE TDebugClass::WriteDataToChip(void* /*progress*/, void* /*status*/) {
  const int32_t end = CodeEndAdrs();
  const bool erase = GetEraseForce() != 0;
  // The records are read before the boot loader starts: from then on the
  // link relays to the chip's boot loader and the emulator's memory cannot
  // be read. They are the loaded program's bytes; the erase writes a blank
  // record before each, so the chip ends up holding the program.
  const int32_t records = end / kRecordSize + 1;
  std::vector<unsigned char> code(static_cast<std::size_t>(records) * kRecordSize, 0xFF);
  for (int32_t i = 0; i < records; ++i)
    if (ERRORCODE e = HereReadBlock(kPhysicalCode, static_cast<uint32_t>(i * kRecordSize), kRecordSize,
                                    code.data() + static_cast<std::size_t>(i) * kRecordSize);
        e != EC_OK)
      return e;
  // The reset jumps into the monitor page at offset 0x0C.
  code[0] = 0x02;
  code[1] = static_cast<unsigned char>(GetMonAddr() >> 8);
  code[2] = 0x0C;

  if (StartISPSequence() != 0) return EC_COMMFAIL;
  const unsigned char blank[kRecordSize] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                            0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  for (int32_t i = 0; i < records; ++i) {
    const uint16_t at = static_cast<uint16_t>(i * kRecordSize);
    const unsigned char* record = code.data() + static_cast<std::size_t>(i) * kRecordSize;
    int written = erase ? ISP_WriteData(at, blank, kRecordSize, 1) : 0;
    if (written == 0) written = ISP_WriteData(at, record, kRecordSize, 1);
    if (written != 0) {
      // The emulator goes back to its firmware. A record the boot loader
      // refused at every try is its refusal; one the line never let it
      // answer soundly is the link's failure.
      TerminateSlaveISP();
      return written == kRecordRefused ? EC_FAIL : EC_COMMFAIL;
    }
  }
  TerminateSlaveISP();
  return EC_OK;
}
