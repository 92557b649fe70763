// TDebugClass: the run state, the step breakpoints and the breakpoint
// commands. A source-line step, and a step over a call, become a run that
// stops at internal breakpoints placed at the end of the line or
// instruction and at the first branch that leaves it.
#include <algorithm>
#include <vector>

#include "debug/engine/DebugClass.h"

namespace {

bool HardwareRuns(EMUMODE mode) { return mode == EM_EMULATOR || mode == EM_ANIMATE; }

constexpr unsigned char kRetOpcode = 0x22, kRetiOpcode = 0x32;  // RET, RETI

}  // namespace

ERRORCODE TDebugClass::ProgramGo() {
  ResetHaltInfo();
  SetGoMode(0);
  trapStep = 0;
  internalBP = 0;
  notPlainGo = runState != ST_GO ? 1 : 0;
  goWarning_ = EC_OK;

  bool run = false;
  switch (runState) {
    case ST_GO: run = true; break;
    case ST_INSTR:
    case ST_STEP_INSTR: run = false; break;
    case ST_LINE_INTO: run = SetInternalBP(ST_STEP_INTO) != 0; break;
    case ST_STEP_INTO:
    case ST_STEP_OVER:
    case ST_STEP_ASM_OVER: run = SetInternalBP(runState) != 0; break;
    default:
      // No message box in the library: the caller shows the report.
      messageText_ = "Unknown state value";
      messageTitle_ = "Internal error";
      return static_cast<ERRORCODE>(3);
  }
  if (clearTraceBeforeRun != 0) ClearTrace();

  // A run that starts on a breakpoint first steps one instruction off it.
  if (run && HardwareRuns(GetEMUMode()) && IsPCCounterInBP() != 0) {
    trapStep = 1;
    SetAsmStep();
    run = false;
  }
  const int type = GetDevice();
  if (!run && type == 6 && HardwareRuns(GetEMUMode())) {
    if (SetAsmInternalBP() == 1) {
      SetAsmStep();
      run = true;
    }
  }
  const EMUMODE mode = GetEMUMode();
  if (run && (type == 10 || type == 6) && mode == EM_SIM_STEP) {
    SetEMUMode(EM_EMULATOR);
    if (ERRORCODE e = PrepareSimFastMode(); e != EC_OK) return e;
  } else if (!run && type == 10 && mode == EM_EMULATOR) {
    // The one instruction is simulated over the emulator's memory.
    SetEMUMode(EM_SIM_STEP);
    if (ERRORCODE e = PrepareSimFastMode(); e != EC_OK) return e;
  }

  ERRORCODE prepared = PrepareGo(run ? 1 : 0);
  if (run && prepared == EC_FAIL && type == 10 && mode == EM_EMULATOR) {
    // A step's breakpoint the manager cannot patch (it would cross another
    // patch): the run becomes one simulated instruction, as off a
    // breakpoint, and the command goes on from there until the PC meets a
    // breakpoint it can stop at, so it steps as in simulation.
    trapStep = 1;
    SetAsmStep();
    run = false;
    SetEMUMode(EM_SIM_STEP);
    if (ERRORCODE e = PrepareSimFastMode(); e != EC_OK) return e;
    prepared = PrepareGo(0);
  }
  if (type == 10 && tarveldevice::VectorCheck(prepared)) goWarning_ = prepared;
  if (type == 10 && tarveldevice::VectorCheck(prepared) && !tarveldevice::RefusesRun(prepared)) {
    // A handler missing or an exclusive vector in use only warns.
  } else if (prepared != EC_OK) {
    // No run starts: the vectors and the breakpoints get the program's
    // bytes back, so nothing of the run's patches stays in its code.
    if (HardwareRuns(GetEMUMode())) {
      FixupMonitor(0);
      BPHaltOperation();
    }
    return prepared;
  }

  SetGoMode(1);
  ERRORCODE result = run ? Go() : Step();
  ClearTraceFlags();
  return result;
}

int TDebugClass::SetInternalBP(STATE state) {
  internalBP = 1;
  stepReturn = {};
  const uint32_t pc = DebugPC();
  const bool banked = IsBankEnable() != 0;

  // The end of the range: the next line record of a source procedure, or
  // the next instruction.
  uint32_t rangeEnd = 0;
  bool lineRange = false;
  if ((state == ST_STEP_INTO || state == ST_STEP_OVER) && sld_ != nullptr && sld_->IsSLDExist() &&
      sld_->IsInSourceModule(pc) == 0) {
    TLineElement* next = sld_->FindNearestLineAddress(pc);
    if (next != nullptr && (!banked || IsEqualBank(next->address, pc) != 0)) {
      unsigned char opcode = 0;
      if (ReadBlock(LOC_CODE, next->address, 1, &opcode, -1) != EC_OK) return 0;
      rangeEnd = next->address;
      stepRangeEnd = next->address + static_cast<unsigned long>(AsmCommandSize(&opcode));
      stepRangeStart = next->prevAddress != nullptr ? next->prevAddress->address : 0;
      lineRange = true;
    }
  }
  if (!lineRange) {
    unsigned char opcode = 0;
    if (ReadBlock(LOC_CODE, pc, 1, &opcode, -1) != EC_OK) return 0;
    rangeEnd = GetFullWrapAddr(pc, AsmCommandSize(&opcode), LOC_CODE);
    stepRangeStart = stepRangeEnd = 0;
  }

  const uint32_t n = rangeEnd - pc;
  if (rangeEnd < pc || n >= 0x7FFF) return 0;
  std::vector<unsigned char> code(n + static_cast<uint32_t>(GetMaxAsmSize()), 0);
  if (n != 0 && ReadBlock(LOC_CODE, pc, static_cast<int32_t>(n), code.data(), -1) != EC_OK) return 0;

  const int classification = state == ST_LINE_INTO || state == ST_STEP_INTO ? 1 : 0;
  // The scan for the first branch that leaves the range.
  unsigned long offset = 0;
  bool follow = false;
  bool branchFound = false;
  while (offset < n) {
    unsigned long found = offset;
    if (FindJmpCommand(code.data() + offset, static_cast<unsigned short>(n - offset), found, classification) == 0) {
      offset = n;
      break;
    }
    offset = found;
    unsigned char* at = code.data() + offset;
    const int length = AsmCommandSize(at);
    if (length == 1) {
      rangeStep = 0;
      branchFound = true;
      break;
    }
    const uint32_t physical = pc + static_cast<uint32_t>(offset);
    if (FindRetCommand(at) != 0) {
      uint32_t target = 0;
      if (ExtractCallAddr(at, physical, target, static_cast<unsigned short>(n - offset)) != 0) {
        if (banked) target = GetDebugInfoAddr(target);
        if (sld_ != nullptr && sld_->Loader().IsBankSwitchCall(target) != 0) {
          follow = true;
          break;
        }
        if (sld_ == nullptr || sld_->IsInSourceModule(target) != 0) {
          offset += static_cast<unsigned long>(length);  // a call without source is stepped over
          continue;
        }
        follow = true;
        break;
      }
      uint32_t target2 = 0;
      rangeStep = JumpBackAddr(at, n - static_cast<uint32_t>(offset), target2, physical) != 0 ? 1 : 0;
      branchFound = true;
      break;
    }
    rangeStep = 0;
    branchFound = true;
    break;
  }

  // On the emulator each stop of a step is a halt, a restore of the patches
  // and a go over the link: a line whose every way out is a line start
  // runs to those in one go, its loops on the chip (a line looping 600
  // times made 1 200 go orders, with a simulated instruction at each
  // branch). The stops are the ones the scan's breakpoints lead to, and the
  // range-step flag stays as the scan set it.
  if (lineRange && !banked && HardwareRuns(GetEMUMode()) && GetBPStyle() == 1) {
    std::vector<uint32_t> exits;
    if (LineExits(pc, stepRangeStart, rangeEnd, classification, exits)) {
      bool placed = true;
      for (const uint32_t exit : exits) placed = AddInternalBP(exit, GetAddressBPStyle(exit, 1)) == EC_OK && placed;
      if (placed) {
        internalBP = 0;
        return 1;
      }
    }
  }

  uint32_t place = GetFullWrapAddr(pc, static_cast<int32_t>(offset), LOC_CODE);
  if (place == pc) {
    internalBP = 0;
    return 0;
  }
  // A patch there would cover code the program enters on its own (an
  // interrupt handler after the RETI that ends the line): the step stops
  // before it, where the program can only fall through to it, and goes on
  // from there by simulated instructions (one when that is the PC). The
  // range end is then no breakpoint of its own: the program meets the
  // place first. Without such a place the manager refuses the patch, and
  // the step goes on by simulated instructions from the PC.
  bool rangeEndPlaced = true;
  if (HardwareRuns(GetEMUMode()) && GetBPStyle() == 1) {
    if (PatchUnsafe(place)) {
      const uint32_t before = SafeStepPlace(code, pc, place);
      uint32_t back = 0;
      if (before != place) {
        place = before;
        follow = branchFound = false;
        rangeEndPlaced = false;
        if (place == pc) {
          internalBP = 0;
          return 0;
        }
      } else if ((state == ST_STEP_INTO || state == ST_STEP_OVER) && ReturnStopPlace(code, pc, place, back)) {
        // The return runs on the chip: a line step stops where it returns
        // to, as in simulation one instruction after its stop at the return.
        // The range end, the code after the return, takes no breakpoint: the
        // straight code meets the return first, and an interrupt that comes
        // in at the breakpoint's call would stop there nested in it.
        place = back;
        follow = branchFound = false;
        rangeEndPlaced = false;
      }
    } else if (rangeEnd != place && PatchUnsafe(rangeEnd)) {
      rangeEndPlaced = false;
    }
  }
  if (GetBPStyle() == 1) {
    internalBP = follow || branchFound ? 1 : 0;
  } else if (GetAddressBPStyle(place, 1) != 0 && follow) {
    internalBP = 1;
  } else {
    if (place == rangeEnd && GetAddressBPStyle(place, 1) == 0 && n > 0) {
      const unsigned short back = FindAddressBack(static_cast<unsigned short>(n), 1, code.data());
      if (IsCall(code.data() + back) == 0) place = pc + back;
    }
    internalBP = 0;
  }
  if (place == pc) return 0;
  ERRORCODE first = AddInternalBP(place, GetAddressBPStyle(place, 1));
  ERRORCODE second = first;
  if (rangeEnd != place && rangeEndPlaced) second = AddInternalBP(rangeEnd, GetAddressBPStyle(rangeEnd, 1));
  return first != EC_OK && second != EC_OK ? 0 : 1;
}

uint32_t TDebugClass::ImagePatchLength(uint32_t address) {
  unsigned char bytes[8] = {};
  const int32_t longest = std::min<int32_t>(GetMaxAsmSize(), 4);
  if (ReadCodeBlock(LOC_CODE, address, 3 + longest, bytes, DIRECT_IMAGE) != EC_OK) return 0;
  uint32_t length = 0;
  while (length < 3) length += static_cast<uint32_t>(std::max(AsmCommandSize(bytes + length), 1));
  return length;
}

bool TDebugClass::PatchUnsafe(uint32_t address) {
  const uint32_t n = ImagePatchLength(address);
  return n >= 3 && IsStepPatchSafe(address, n) == 0;
}

uint32_t TDebugClass::SafeStepPlace(const std::vector<unsigned char>& code, uint32_t pc, uint32_t at) {
  // The instruction starts from pc up to at, as the line's code runs.
  std::vector<uint32_t> starts;
  uint32_t offset = 0;
  const uint32_t n = at - pc;
  unsigned char* bytes = const_cast<unsigned char*>(code.data());
  while (offset < n) {
    starts.push_back(offset);
    offset += static_cast<uint32_t>(std::max(AsmCommandSize(bytes + offset), 1));
  }
  if (offset != n || IsEntry(at) != 0) return at;
  unsigned char atCode[4] = {};
  if (ReadCodeBlock(LOC_CODE, at, 1, atCode, DIRECT_IMAGE) != EC_OK) return at;
  const uint32_t atEnd = at + static_cast<uint32_t>(AsmCommandSize(atCode));
  for (auto k = starts.rbegin(); k != starts.rend(); ++k) {
    // A jump or a call: the program leaves the straight way to at (a call
    // simulated alone would stop the step in the function it calls).
    if (IsBranchCommand(bytes + *k, 1) != 0) return at;
    if (*k == 0) return pc;
    const uint32_t q = pc + *k;
    const uint32_t length = ImagePatchLength(q);
    if (length >= 3 && q + length <= atEnd && IsPatchSafe(q, length) != 0) return q;
    // Entered on its own, a place before it would miss that way in.
    if (IsEntry(q) != 0) return at;
  }
  return at;
}

bool TDebugClass::ReturnStopPlace(const std::vector<unsigned char>& code, uint32_t pc, uint32_t at,
                                  uint32_t& back) {
  constexpr unsigned char kSp = 0x81, kPush = 0xC0, kPop = 0xD0;
  unsigned char opcode = 0;  // the scan's code may end before it (the range end)
  if (at < pc || at - pc >= code.size() || ReadCodeBlock(LOC_CODE, at, 1, &opcode, DIRECT_IMAGE) != EC_OK)
    return false;
  if (opcode != kRetOpcode && opcode != kRetiOpcode) return false;
  unsigned char sp = 0;
  if (ReadBlock(LOC_SFR, kSp, 1, &sp, -1) != EC_OK) return false;
  int depth = sp;
  unsigned char* bytes = const_cast<unsigned char*>(code.data());
  for (uint32_t offset = 0; offset < at - pc;) {
    const unsigned char* c = bytes + offset;
    const uint32_t length = static_cast<uint32_t>(std::max(AsmCommandSize(bytes + offset), 1));
    if (c[0] == kPush) {
      ++depth;
    } else if (c[0] == kPop) {
      if (c[1] == kSp) return false;
      --depth;
    } else if (IsCall(bytes + offset) != 0) {
      // The callee returns with SP as it found it.
    } else if (IsBranchCommand(bytes + offset, 1) != 0) {
      return false;  // not the straight way the scan stopped at
    } else if (length >= 2 && (c[0] == 0x85 ? length == 3 && c[2] == kSp : c[1] == kSp)) {
      // A write of SP (or an instruction with SP as its direct operand,
      // which is read alike): the SP at the return is not known.
      return false;
    }
    offset += length;
    if (offset > at - pc) return false;
  }
  if (depth < 1 || depth > 0xFF) return false;
  unsigned char address[2] = {};  // the low byte below the high one
  if (ReadBlock(LOC_IDATA, static_cast<uint32_t>(depth - 1), 2, address, -1) != EC_OK) return false;
  back = uint32_t{address[1]} << 8 | address[0];
  if (back == pc || back >= static_cast<uint32_t>(TLogicView::SizeMem(LOC_CODE)) || PatchUnsafe(back)) return false;
  stepReturn = {back, depth - 2};
  return true;
}

bool TDebugClass::StepReturnOfAnotherActivation() {
  if (stepReturn.sp < 0 || RetPCCounter() != stepReturn.address) return false;
  unsigned char sp = 0;
  if (ReadBlock(LOC_SFR, 0x81, 1, &sp, -1) != EC_OK) return false;
  return sp != static_cast<unsigned char>(stepReturn.sp);
}

bool TDebugClass::IsLineStart(uint32_t address) {
  const TLineElement* line = sld_ != nullptr ? sld_->FindLineAddress(address) : nullptr;
  return line != nullptr && line->address == address;
}

bool TDebugClass::LineExits(uint32_t pc, uint32_t lineStart, uint32_t rangeEnd, int classification,
                            std::vector<uint32_t>& exits) {
  exits.clear();
  if (sld_ == nullptr || lineStart > pc || pc >= rangeEnd || rangeEnd - lineStart >= 0x7FFF) return false;
  const uint32_t n = rangeEnd - lineStart;
  std::vector<unsigned char> code(n + static_cast<uint32_t>(GetMaxAsmSize()), 0);
  if (ReadCodeBlock(LOC_CODE, lineStart, static_cast<int32_t>(n), code.data(), DIRECT_IMAGE) != EC_OK) return false;
  // The walk of the code the step can run from pc, each instruction once;
  // every place control can go to next is kept to check it against the
  // exits' patches.
  std::vector<bool> seen(n, false);
  std::vector<uint32_t> work{pc}, to, reached;
  while (!work.empty()) {
    const uint32_t at = work.back();
    work.pop_back();
    if (seen[at - lineStart]) continue;
    seen[at - lineStart] = true;
    unsigned char* bytes = code.data() + (at - lineStart);
    const uint32_t length = static_cast<uint32_t>(AsmCommandSize(bytes));
    if (at + length > rangeEnd) return false;  // an instruction across the line's end
    to.clear();
    const bool falls = InstructionFlow(bytes, at, length, to);
    if (IsCall(bytes) != 0) {
      // The call returns to the next instruction; a step into stops in a
      // callee with source, which this run would not do.
      if (classification == 1 && (to.empty() || sld_->Loader().IsBankSwitchCall(to[0]) != 0 ||
                                  sld_->IsInSourceModule(to[0]) == 0))
        return false;
      to.clear();
    } else if (!falls && to.empty()) {
      return false;  // RET, RETI, JMP @A+DPTR: where it goes is not in the code
    }
    if (falls) to.push_back(at + length);
    for (const uint32_t next : to) {
      reached.push_back(next);
      if (IsLineStart(next)) {
        exits.push_back(next);
      } else if (next >= lineStart && next < rangeEnd) {
        if (!seen[next - lineStart]) work.push_back(next);
      } else {
        return false;  // out of the line to the middle of another: the step goes on from there
      }
    }
  }
  std::sort(exits.begin(), exits.end());
  exits.erase(std::unique(exits.begin(), exits.end()), exits.end());
  // Each exit's patch: safe, apart from the others, and entered by the
  // step's code only at its start.
  uint32_t patchedUpTo = 0;
  for (const uint32_t exit : exits) {
    const uint32_t length = ImagePatchLength(exit);
    if (length < 3 || exit < patchedUpTo || PatchUnsafe(exit)) return false;
    patchedUpTo = exit + length;
    for (const uint32_t next : reached)
      if (next > exit && next < exit + length) return false;
  }
  return !exits.empty();
}

bool TDebugClass::OutPlaces(uint32_t back, std::vector<uint32_t>& places) {
  places.clear();
  if (!HardwareRuns(GetEMUMode()) || GetBPStyle() != 1 || IsBankEnable() != 0 || !PatchUnsafe(back)) return false;
  const uint32_t size = std::min<uint32_t>(TLogicView::LastMemAddr(LOC_CODE) + 1, 0x10000);
  std::vector<unsigned char> code(size + static_cast<uint32_t>(GetMaxAsmSize()), 0);
  if (ReadCodeBlock(LOC_CODE, 0, static_cast<int32_t>(size), code.data(), DIRECT_IMAGE) != EC_OK) return false;
  const uint32_t pc = DebugPC();
  // The code the function runs from the PC to its returns, each
  // instruction once.
  std::vector<bool> seen(size, false);
  std::vector<uint32_t> work{pc}, to, returns;
  while (!work.empty()) {
    const uint32_t at = work.back();
    work.pop_back();
    if (at >= size || seen[at]) continue;
    seen[at] = true;
    unsigned char* bytes = &code[at];
    const uint32_t length = static_cast<uint32_t>(AsmCommandSize(bytes));
    to.clear();
    const bool falls = InstructionFlow(bytes, at, length, to);
    if (IsCall(bytes) != 0) {
      to.clear();  // the callee returns after the call
    } else if (!falls && to.empty()) {
      if (*bytes != kRetOpcode && *bytes != kRetiOpcode) return false;  // JMP @A+DPTR: not in the code
      returns.push_back(at);
      continue;
    }
    if (falls) to.push_back(at + length);
    for (const uint32_t next : to)
      if (next < size && !seen[next]) work.push_back(next);
  }
  // The instruction the walk met that ends at `at`, or size when none.
  auto before = [&](uint32_t at) {
    for (uint32_t k = 1; k <= 3 && k <= at; ++k)
      if (seen[at - k] && at - k + static_cast<uint32_t>(AsmCommandSize(&code[at - k])) == at) return at - k;
    return size;
  };
  for (const uint32_t r : returns) {
    if (!PatchUnsafe(r)) {
      places.push_back(r);
      continue;
    }
    // Back over the instructions that only fall through to the return; it
    // and they are entered no other way.
    if (r != pc && IsEntry(r) != 0) return false;
    uint32_t place = r;
    while (place != pc) {
      const uint32_t q = before(place);
      if (q == size || IsBranchCommand(&code[q], 1) != 0) return false;
      if (q == pc) {
        place = pc;
        break;
      }
      const uint32_t length = ImagePatchLength(q);
      if (length >= 3 && q + length <= r + 1 && IsPatchSafe(q, length) != 0) {
        place = q;
        break;
      }
      if (IsEntry(q) != 0) return false;
      place = q;
    }
    places.push_back(place);
  }
  std::sort(places.begin(), places.end());
  places.erase(std::unique(places.begin(), places.end()), places.end());
  // The patches may not cross (the PC, stepped from, takes none).
  uint32_t patchedUpTo = 0;
  for (const uint32_t place : places) {
    if (place == pc) continue;
    if (place < patchedUpTo) return false;
    patchedUpTo = place + ImagePatchLength(place);
  }
  return !places.empty();
}

ERRORCODE TDebugClass::GoOnAfterTrapStep() {
  const STATE state = runState;
  const int placed = internalBP;
  const int range = rangeStep;
  std::vector<uint32_t> internal;
  for (int index = GetBPLineIndx(BK_INTERNAL);; ++index) {
    const int32_t address = GetToggleBPAddr(index, BK_INTERNAL);
    if (address < 0) break;
    internal.push_back(static_cast<uint32_t>(address));
  }
  BPFastHaltOperation();
  for (uint32_t address : internal)
    if (ERRORCODE e = AddInternalBP(address, GetAddressBPStyle(address, 1)); e != EC_OK) return e;
  runState = ST_GO;
  ERRORCODE result = ProgramGo();
  runState = state;
  if (state != ST_GO) {
    internalBP = placed;
    rangeStep = range;
    notPlainGo = 1;
  }
  return result;
}

int TDebugClass::FindJmpCommand(unsigned char* code, unsigned short length, unsigned long& offset,
                                int classification) {
  unsigned short position = 0;
  while (position < length) {
    if (IsBranchCommand(code + position, classification) != 0) {
      offset += position;
      return 1;
    }
    position = static_cast<unsigned short>(position + AsmCommandSize(code + position));
  }
  offset += length;
  return 0;
}

int TDebugClass::SetAsmInternalBP() {
  const uint32_t pc = RetPCCounter();
  unsigned char code[4] = {};
  if (ReadBlock(LOC_CODE, pc, GetMaxAsmSize(), code, -1) != EC_OK) return 1;
  const int32_t size = std::max<int32_t>(TLogicView::SizeMem(LOC_CODE), 1);
  AddInternalAsmStepBP((pc + static_cast<uint32_t>(AsmCommandSize(code))) % static_cast<uint32_t>(size));
  if (IsBranchCommand(code, 1) != 0) {
    uint32_t target = 0;
    if (GetBranchAddr(code, pc, target) != 0) AddInternalAsmStepBP(target);
  }
  return 1;
}

int TDebugClass::IsPCCounterInBP() {
  const uint32_t pc = RetPCCounter();
  if (GetDevice() == 1) return IsAddrInSoftBPArea(GetDebugInfoAddr(pc));
  if (pc == ResetPCCounter()) return 0;
  if (pc == GetResetVector().address) return 1;
  return IsAddrInBPArea(pc);
}

ERRORCODE TDebugClass::PrepareGo(int run) {
  if (run != 0) {
    if (ERRORCODE e = FastBPUpdate(); e != EC_OK) return e;
    return PrepareGoMode();
  }
  if (HardwareRuns(GetEMUMode())) {
    if (ERRORCODE e = WritePCCounter(RetPCCounter()); e != EC_OK) return e;
    if (PrepareSingleStep() != EC_OK) return EC_COMMFAIL;
  }
  return EC_OK;
}

ERRORCODE TDebugClass::GoAnimateMode() {
  if (GetBPStyle() != 0 && internalBP != 0) {
    ERRORCODE result = EC_OK;
    if (runState != ST_GO && GetGoMode() == 0) {
      SetGoMode(1);
      result = AdditionalStep();
    }
    internalBP = 0;
    return result;
  }
  return ProgramGo();
}

ERRORCODE TDebugClass::PrepareAnimateMode(int on) {
  const int type = GetDevice();
  const EMUMODE mode = GetEMUMode();
  if (type != 10 && type != 6 && ((on == 0 && mode == EM_ANIMATE) || (on != 0 && mode == EM_EMULATOR)))
    SetEMUMode(on != 0 ? EM_ANIMATE : EM_EMULATOR);
  animateMode = on;
  SetAnimate(on);
  PrepareAnimate(on);
  return EC_OK;
}

ERRORCODE TDebugClass::ToggleBP(unsigned long where, int byAddress) {
  if (IsSLDExist() != 0) {
    TLineElement* line = nullptr;
    if (byAddress != 0) {
      if (IsBankEnable() != 0) where = GetFullBankAddr(static_cast<uint32_t>(where), 1);
      line = FindBPLine(static_cast<uint32_t>(where));
      if (line != nullptr && line->address != where) line = nullptr;  // a record at the address only
    } else {
      line = CheckModuleBP(static_cast<unsigned short>(where));
    }
    if (line != nullptr) {
      if (DeleteToggleBPLine(line) == EC_OK) return static_cast<ERRORCODE>(8);
      return AddToggleBPLine(line);
    }
  }
  if (byAddress == 0) return EC_OK;
  if (DeleteToggleBP(static_cast<uint32_t>(where)) == EC_OK) return EC_OK;
  return AddToggleBP(static_cast<uint32_t>(where));
}

ERRORCODE TDebugClass::SetExecuteBP(unsigned long where, int byAddress) {
  ERRORCODE result = EC_OK;
  if (byAddress != 0) {
    result = AddExecuteBP({static_cast<uint32_t>(where), LOC_CODE});
  } else {
    TLineElement* line = CheckModuleBP(static_cast<unsigned short>(where));
    if (line == nullptr) return EC_FAIL;
    result = AddExecuteBPLine(line);
  }
  if (result == EC_OK && GetBPStyle() == 0) result = ResetTraceTrigger();
  return result;
}

TLineElement* TDebugClass::CheckModuleBP(unsigned short line) {
  if (sld_ == nullptr || !sld_->IsSLDExist() || sld_->SetCurrentModule() == nullptr) return nullptr;
  const unsigned short listLine = sld_->ConvertSource2List(line);
  if (listLine == 0) return nullptr;
  // Only the line itself: a line without code names no record (the nearest
  // line below would set the breakpoint on another line).
  TLineElement* first = sld_->FindLineInModule(listLine, 1);
  if (first == nullptr) return nullptr;
  return sld_->FindLineWithSameAddress(first);
}

ERRORCODE TDebugClass::EnableAllBP() {
  EnableUserBP();
  return EC_OK;
}

ERRORCODE TDebugClass::FreeUserBP_Filters() {
  FreeUserBP();
  return EC_OK;
}

ERRORCODE TDebugClass::FastHalt() { return Halt(); }

unsigned long TDebugClass::NextAddress(unsigned long address, ERRORCODE* error) {
  unsigned char opcode = 0;
  ERRORCODE read = ReadBlock(LOC_CODE, static_cast<uint32_t>(address), 1, &opcode, -1);
  if (error != nullptr) *error = read;
  return NewAddress(static_cast<uint32_t>(address), opcode);
}

int TDebugClass::IsStopCondition() {
  if (IsSLDExist() == 0) return 0;
  if (IsOriginSource() != 0) return 1;
  // A range step that jumped back into its line goes on; one that left the
  // range has come to its end.
  if (rangeStep == 0) return 0;
  const uint32_t pc = DebugPC();
  return pc >= stepRangeStart && pc <= stepRangeEnd ? 0 : 1;
}

int TDebugClass::IsOriginSource() {
  if (IsSLDExist() == 0) return 0;
  const uint32_t pc = IsBankEnable() != 0 ? DebugPC() : RetPCCounter();
  const TLineElement* line = sld_->FindLineAddress(pc);
  return line != nullptr && line->address == pc ? 1 : 0;
}
