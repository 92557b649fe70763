// The emulator's halt mechanism and software breakpoints: the reset vector
// and the chosen interrupt vector become jumps into the monitor, the
// program's instructions they cover move into the monitor's trampolines,
// and each breakpoint is a long call to address 0. Every patch of the
// program's code is registered with the memory model, so reads see the
// program and FixupMonitor(0) at a halt puts its bytes back.
//
// In simulation the device answers the simulator's breakpoint test.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "debug/emulator/TarvelDevice.h"

using namespace tarveldevice;

namespace {

// The operation the vector writers work for; one per process, as the
// breakpoint manager and the device share it.
HaltMechOp gCurrentOp = HM_NONE;

struct OpInfo {
  uint32_t vector;       // 0: the op has no vector
  unsigned char config;  // system-configuration code
  unsigned char run, enable;  // type or run bit and enable bit of the interrupt (0: none)
};

OpInfo InfoOf(HaltMechOp op) {
  switch (op) {
    case HM_TIMER0_EMPTY: return {0x0B, 0x02, 0x8C, 0xA9};
    case HM_TIMER0_CHAINED: return {0x0B, 0x82, 0x8C, 0xA9};
    case HM_TIMER1_EMPTY: return {0x1B, 0x03, 0x8E, 0xAB};
    case HM_TIMER1_CHAINED: return {0x1B, 0x83, 0x8E, 0xAB};
    case HM_EXT0_EMPTY: return {0x03, 0x00, 0x88, 0xA8};
    case HM_EXT0_CHAINED: return {0x03, 0x80, 0x88, 0xA8};
    case HM_EXT1_EMPTY: return {0x13, 0x01, 0x8A, 0xAA};
    case HM_EXT1_CHAINED: return {0x13, 0x81, 0x8A, 0xAA};
    case HM_NOVECTOR9:
    case HM_NOVECTOR10: return {0, 0x04, 0, 0};
    case HM_SERIAL: return {0x23, 0x05, 0, 0};
    case HM_NONE: return {0, 0x07, 0, 0};
  }
  return {0, 0, 0, 0};
}

bool EmptyOp(HaltMechOp op) { return op == 1 || op == 3 || op == 5 || op == 7; }
bool ChainedOp(HaltMechOp op) { return op == 2 || op == 4 || op == 6 || op == 8; }

constexpr uint32_t kHaltEntry = 6, kSerialEntry = 10, kResetEntry = 12, kResetTrampoline = 16,
                   kIntTrampoline = 58, kMonitorLength = 0xC00;
constexpr unsigned char kLjmp = 0x02, kLcall = 0x12, kRet = 0x22, kReti = 0x32, kSetb = 0xD2, kEA = 0xAF;
constexpr unsigned char kSjmp = 0x80, kJmpADptr = 0x73, kMovDptr = 0x90;  // SJMP, JMP @A+DPTR, MOV DPTR,#data16

// Where control goes after the instruction at address (length bytes):
// targets it names go to `to`; the result is whether it falls through.
bool FlowOf(const unsigned char* code, uint32_t address, uint32_t length, std::vector<uint32_t>& to) {
  const unsigned char op = code[0];
  const uint32_t next = address + length;
  auto relative = [&](unsigned char offset) { to.push_back((next + static_cast<uint32_t>(static_cast<signed char>(offset))) & 0xFFFF); };
  if ((op & 0x1F) == 0x01 || (op & 0x1F) == 0x11) {  // AJMP, ACALL: in the 2 KB page of the next instruction
    to.push_back((next & 0xF800) | (uint32_t{op} & 0xE0u) << 3 | code[1]);
    return (op & 0x1F) == 0x11;
  }
  switch (op) {
    case 0x02: to.push_back(uint32_t{code[1]} << 8 | code[2]); return false;  // LJMP
    case 0x12: to.push_back(uint32_t{code[1]} << 8 | code[2]); return true;   // LCALL
    case 0x80: relative(code[1]); return false;                                // SJMP
    case 0x22: case 0x32: case 0x73: case 0xA5: return false;                  // RET, RETI, JMP @A+DPTR, undefined
    case 0x40: case 0x50: case 0x60: case 0x70: relative(code[1]); return true;  // JC, JNC, JZ, JNZ
    case 0x10: case 0x20: case 0x30: case 0xD5: relative(code[2]); return true;  // JBC, JB, JNB, DJNZ direct
    default: break;
  }
  if (op >= 0xB4 && op <= 0xBF) relative(code[2]);       // CJNE
  else if (op >= 0xD8 && op <= 0xDF) relative(code[1]);  // DJNZ Rn
  return true;
}

// A jump table: JMP @A+DPTR right after MOV DPTR,#table (a compiler's
// switch) goes to the jumps at the table, LJMP, AJMP or SJMP one after the
// other; A reaches 255 bytes past it at most. Each of them is jumped to.
void JumpTable(const std::vector<unsigned char>& code, uint32_t table, uint32_t size, std::vector<uint32_t>& to) {
  for (uint32_t at = table; at < size && at <= table + 0xFF;) {
    const unsigned char op = code[at];
    const uint32_t length = op == kLjmp ? 3 : (op & 0x1F) == 0x01 || op == kSjmp ? 2 : 0;
    if (length == 0) break;
    to.push_back(at);
    at += length;
  }
}

void PushAddress(std::vector<unsigned char>& bytes, uint32_t address) {
  bytes.push_back(static_cast<unsigned char>(address >> 8));
  bytes.push_back(static_cast<unsigned char>(address));
}

}  // namespace

bool CTarvelDevice::InstructionFlow(const unsigned char* code, uint32_t address, uint32_t length,
                                    std::vector<uint32_t>& to) {
  return FlowOf(code, address, length, to);
}

HaltMechOp CTarvelDevice::CurrentHaltOp() { return gCurrentOp; }

HaltMechOp CTarvelDevice::GetHaltMechEnum() {
  const bool first = haltPolarity_ == 1;
  switch (static_cast<int>(haltMech_)) {
    case 0: return HM_SERIAL;
    case 1: return first ? HM_EXT0_EMPTY : HM_EXT0_CHAINED;
    case 2: return first ? HM_EXT1_EMPTY : HM_EXT1_CHAINED;
    case 3: return first ? HM_TIMER0_EMPTY : HM_TIMER0_CHAINED;
    case 4: return first ? HM_TIMER1_EMPTY : HM_TIMER1_CHAINED;
    case 5: return HM_NOVECTOR9;
    case 6: return HM_NOVECTOR10;
    default: return HM_EXT0_EMPTY;
  }
}

ERRORCODE CTarvelDevice::ChangeHaltMech(int arg) {
  EMUMODE mode = GetEmuMode();
  if (mode != EM_EMULATOR && mode != EM_SIM_ATTACHED) return EC_OK;
  if (CheckMachineState() != MS_READY) return EC_COMMFAIL;
  unsigned char link = 0;
  // A mechanism picked at an earlier set-up stays the device's pick while it
  // passes the checks (picked again, it would differ: its own patch now
  // stands at its vector); one the user set is no pick.
  if (haltMechSet_) haltMechPicked_ = false;
  // The program's IE writes are read once for the whole pick.
  const IeChanges ie = haltMechSet_ ? IeChanges{} : ProgramIeChanges();
  if (!haltMechSet_ && (RefusesRun(CheckHaltOp(GetHaltMechEnum())) || !CanHaltProgram(GetHaltMechEnum(), ie))) {
    // No mechanism chosen and the default one would refuse the run (sdcc's
    // start-up code runs through the serial vector) or could not halt it
    // (the program never sets EA): take a free one that can.
    int mech = 0, variant = 0;
    FreeHaltMech(mech, variant, ie);
    haltMech_ = static_cast<HaltMechOp>(mech);
    haltPolarity_ = variant;
    haltMechPicked_ = true;
  }
  return SetHaltMechanism(GetHaltMechEnum(), link, arg);
}

ERRORCODE CTarvelDevice::CheckHaltOp(HaltMechOp op) {
  const HaltMechOp previous = gCurrentOp;
  gCurrentOp = op;
  ERRORCODE result = CheckValidResetVector(0);
  const uint32_t vector = InfoOf(op).vector;
  if (result == EC_OK && vector != 0) result = CheckValidIntVector(vector);
  gCurrentOp = previous;
  return result;
}

void CTarvelDevice::FreeHaltMech(int& mech, int& variant) { FreeHaltMech(mech, variant, ProgramIeChanges()); }

void CTarvelDevice::FreeHaltMech(int& mech, int& variant, const IeChanges& ie) {
  const HaltMechOp kept = haltMech_;
  const int keptVariant = haltPolarity_;
  mech = 5, variant = 0;
  bool found = false;
  for (int m = 0; m <= 4 && !found; ++m)
    for (int v : {1, 0}) {
      if (m == 0 && v == 0) continue;  // the serial mechanism has one form
      haltMech_ = static_cast<HaltMechOp>(m);
      haltPolarity_ = v;
      if (CheckHaltOp(GetHaltMechEnum()) == EC_OK && CanHaltProgram(GetHaltMechEnum(), ie)) {
        mech = m, variant = m == 0 ? 0 : v, found = true;
        break;
      }
    }
  haltMech_ = kept;
  haltPolarity_ = keptVariant;
}

bool CTarvelDevice::CanHaltProgram(HaltMechOp op, const IeChanges& ie) {
  const bool serial = op == HM_SERIAL;
  if (!serial && !ChainedOp(op) && !EmptyOp(op)) return true;  // no vector: no interrupt to keep enabled
  // Code that cannot be read says nothing against the mechanism.
  if (!ie.known) return true;
  const unsigned char maySet = ie.maySet, mayClear = ie.mayClear;
  // The reset trampoline of a mechanism on an interrupt vector sets EA and
  // the interrupt's enable; the serial mechanism's set-up sets ES alone and
  // leaves EA to the program.
  const unsigned char enable = static_cast<unsigned char>(1u << ((serial ? 0xAC : InfoOf(op).enable) - 0xA8));
  const unsigned char ea = 0x80;
  if ((mayClear & (ea | enable)) != 0) return false;
  return !serial || (maySet & ea) != 0;
}

CTarvelDevice::IeChanges CTarvelDevice::ProgramIeChanges() {
  IeChanges result;
  std::vector<unsigned char> code;
  std::vector<bool> seen, targets;
  if (!LoadedFlow(code, seen, targets, true)) return result;
  result.known = true;
  unsigned char& maySet = result.maySet;
  unsigned char& mayClear = result.mayClear;
  constexpr unsigned char kIe = 0xA8;
  auto bit = [](unsigned char address) {
    return (address & 0xF8) == kIe ? static_cast<unsigned char>(1u << (address - kIe)) : static_cast<unsigned char>(0);
  };
  for (uint32_t at = 0; at < seen.size(); ++at) {
    if (!seen[at]) continue;
    const unsigned char* c = &code[at];
    const bool ie = c[1] == kIe;
    unsigned char sets = 0, clears = 0;
    switch (c[0]) {
      case 0xD2: sets = bit(c[1]); break;                                   // SETB bit
      case 0xC2: case 0x10: clears = bit(c[1]); break;                      // CLR bit, JBC bit,rel
      case 0xB2: case 0x92: sets = clears = bit(c[1]); break;               // CPL bit, MOV bit,C
      case 0x75: if (ie) sets = c[2], clears = static_cast<unsigned char>(~c[2]); break;  // MOV direct,#data
      case 0x43: if (ie) sets = c[2]; break;                                 // ORL direct,#data
      case 0x53: if (ie) clears = static_cast<unsigned char>(~c[2]); break;  // ANL direct,#data
      case 0x63: if (ie) sets = clears = c[2]; break;                        // XRL direct,#data
      case 0x42: if (ie) sets = 0xFF; break;                                 // ORL direct,A
      case 0x52: if (ie) clears = 0xFF; break;                               // ANL direct,A
      case 0x85: if (c[2] == kIe) sets = clears = 0xFF; break;  // MOV direct,direct: the destination second
      case 0xF5: case 0x86: case 0x87: case 0x62:               // MOV direct,A / @Ri; XRL direct,A
      case 0xC5: case 0xD0: case 0x05: case 0x15: case 0xD5:    // XCH, POP, INC, DEC, DJNZ direct
        if (ie) sets = clears = 0xFF;
        break;
      default:
        if (c[0] >= 0x88 && c[0] <= 0x8F && ie) sets = clears = 0xFF;  // MOV direct,Rn
        break;
    }
    maySet |= sets;
    mayClear |= clears;
  }
  return result;
}

std::string CTarvelDevice::HaltMechName(int mech, int variant) {
  static const char* const kNames[] = {"serial interrupt", "external interrupt 0", "external interrupt 1",
                                       "timer 0", "timer 1"};
  if (mech < 0 || mech > 4) return "no vector";
  if (mech == 0) return kNames[0];
  return std::string(kNames[mech]) + (variant == 1 ? " on its own vector" : " chained to the program's handler");
}

Addr_Vector CTarvelDevice::GetHaltMechIntVector(HaltMechOp op) {
  uint32_t vector = InfoOf(op).vector;
  if (vector == 0) return {0, 0};
  return {vector, CalculateChangeCode(vector, 3)};
}

ERRORCODE CTarvelDevice::SetHaltMechanism(HaltMechOp op, unsigned char& linkResult, int) {
  linkResult = Record(SystemConfig(0x05, op > HM_SERIAL ? 0 : InfoOf(op).config, 0xFF));
  if (LinkFailed(linkResult)) return EC_COMMFAIL;
  // The vectors are patched afresh on every run: the program's bytes go
  // back first, so the covered instructions are read as the program has them.
  if (ERRORCODE e = FixupMonitor(0); e != EC_OK) return e;
  ClearMonitorPatches();
  const HaltMechOp previous = gCurrentOp;
  gCurrentOp = op;
  if (ERRORCODE e = WriteIntVector(GetHaltMechIntVector(op)); e != EC_OK) return e;
  ERRORCODE reset = WriteResetVector(0);
  gCurrentOp = previous;
  if (reset != EC_OK) return reset;

  std::vector<unsigned char> bits;
  const OpInfo info = InfoOf(op);
  if (EmptyOp(op)) bits = {kEA, info.run, info.enable, static_cast<unsigned char>(info.enable + 0x10)};
  else if (op == HM_SERIAL) bits = {0xAC, 0xBC};
  for (unsigned char bit : bits) {
    unsigned char one = 1;
    if (ERRORCODE e = WriteBlock(LOC_SFRBIT, bit, 1, &one, -1); e != EC_OK) return e;
  }
  unsigned char mask = op == HM_EXT0_EMPTY ? 0x01 : op == HM_EXT1_EMPTY ? 0x04 : op == HM_SERIAL ? 0x10 : 0;
  unsigned char sfr = 0;
  if (ERRORCODE e = ReadBlockPtr(vaultcell::LOC_EMU_SFR, 0xB7, 1, &sfr); e != EC_OK) return e;
  sfr |= mask;
  if (ERRORCODE e = WriteBlockPtr(vaultcell::LOC_EMU_SFR, 0xB7, 1, &sfr); e != EC_OK) return e;

  gCurrentOp = op;
  if (ERRORCODE e = CheckValidResetVector(0); e != EC_OK) return e;
  return info.vector != 0 ? CheckValidIntVector(info.vector) : EC_OK;
}

ERRORCODE CTarvelDevice::WriteIntVector(Addr_Vector vector) {
  const HaltMechOp op = gCurrentOp;
  // A vector whose covered instructions could not be measured (fewer than
  // the jump's three bytes) gets no jump, and no trampoline that would jump
  // back into it.
  if (vector.address != 0 && vector.length < 3) return MeasureFailure(vector.address);
  std::vector<unsigned char> program(vector.length);
  if (vector.length != 0) {
    // The program's own instructions, read before the jump covers them.
    if (ERRORCODE e = ReadBlock(LOC_CODE, vector.address, static_cast<int32_t>(vector.length), program.data(), -1);
        e != EC_OK)
      return e;
    std::vector<unsigned char> jump{kLjmp};
    PushAddress(jump, newMonitor_ + (op == HM_SERIAL ? kSerialEntry : kHaltEntry));
    jump.resize(vector.length, 0);
    if (ERRORCODE e = AddMonitorPatch(vector.address, jump.data(), static_cast<int32_t>(jump.size())); e != EC_OK)
      return e;
  }
  std::vector<unsigned char> trampoline;
  vectorTrampoline_ = {};
  if (EmptyOp(op)) {
    trampoline = {kReti};
  } else if (ChainedOp(op) || op == HM_SERIAL) {
    trampoline = program;
    trampoline.push_back(kLjmp);
    PushAddress(trampoline, vector.address + vector.length);
    const uint32_t at = static_cast<uint32_t>(newMonitor_ + kIntTrampoline);
    vectorTrampoline_ = {at, at, vector.address, vector.length, true};
  } else {
    trampoline.assign(8, 0);
  }
  return WriteBlockPtr(vaultcell::LOC_EMU_CODE, newMonitor_ + kIntTrampoline,
                       static_cast<int32_t>(trampoline.size()), trampoline.data());
}

ERRORCODE CTarvelDevice::WriteResetVector(unsigned long address) {
  const uint32_t n = CalculateChangeCode(static_cast<uint32_t>(address), 3);
  if (n < 3) return MeasureFailure(static_cast<uint32_t>(address));
  std::vector<unsigned char> program(n);
  if (ERRORCODE e = ReadBlock(LOC_CODE, static_cast<uint32_t>(address), static_cast<int32_t>(n), program.data(), -1);
      e != EC_OK)
    return e;
  std::vector<unsigned char> jump{kLjmp};
  PushAddress(jump, newMonitor_ + kResetEntry);
  jump.resize(n, 0);
  if (ERRORCODE e = AddMonitorPatch(static_cast<uint32_t>(address), jump.data(), static_cast<int32_t>(n)); e != EC_OK)
    return e;

  std::vector<unsigned char> trampoline;
  const HaltMechOp op = gCurrentOp;
  if (op >= HM_TIMER0_EMPTY && op <= HM_EXT1_CHAINED) {
    const OpInfo info = InfoOf(op);
    trampoline = {kSetb, kEA, kSetb, info.run, kSetb, info.enable, kSetb, static_cast<unsigned char>(info.enable + 0x10)};
  }
  const uint32_t setup = static_cast<uint32_t>(newMonitor_ + kResetTrampoline);
  resetTrampoline_ = {setup, setup + static_cast<uint32_t>(trampoline.size()), static_cast<uint32_t>(address), n, true};
  trampoline.insert(trampoline.end(), program.begin(), program.end());
  trampoline.push_back(kLjmp);
  PushAddress(trampoline, static_cast<uint32_t>(address) + n);
  return WriteBlockPtr(vaultcell::LOC_EMU_CODE, newMonitor_ + kResetTrampoline,
                       static_cast<int32_t>(trampoline.size()), trampoline.data());
}

bool CTarvelDevice::InMonitor(uint32_t pc) const { return pc >= newMonitor_ && pc < newMonitor_ + kMonitorLength; }

std::optional<uint16_t> CTarvelDevice::TrampolineProgramAddress(uint32_t pc) const {
  for (const Trampoline* t : {&resetTrampoline_, &vectorTrampoline_}) {
    if (!t->written || pc < t->setup) continue;
    // The set-up stands before the program's first instruction; the jump
    // back after the copy for the instruction after the covered ones.
    if (pc < t->copy) return static_cast<uint16_t>(t->program);
    if (pc <= t->copy + t->length) return static_cast<uint16_t>(t->program + (pc - t->copy));
  }
  return std::nullopt;
}

// Walks the whole instructions of the n bytes at address that a patch
// covers; the first byte of each goes to visit, which answers non-zero to stop.
template <typename Visit>
ERRORCODE CTarvelDevice::WalkCovered(unsigned long address, Visit visit) {
  const uint32_t n = CalculateChangeCode(static_cast<uint32_t>(address), 3);
  if (n == 0) return MeasureFailure(static_cast<uint32_t>(address));
  std::vector<unsigned char> bytes(n + static_cast<uint32_t>(GetMaxAsmSize()), 0);
  if (ERRORCODE e = ReadBlock(LOC_CODE, static_cast<uint32_t>(address), static_cast<int32_t>(n), bytes.data(), -1);
      e != EC_OK)
    return e;
  for (uint32_t at = 0; at < n; at += static_cast<uint32_t>(AsmCommandSize(&bytes[at])))
    if (ERRORCODE e = visit(&bytes[at]); e != EC_OK) return e;
  return EC_OK;
}

ERRORCODE CTarvelDevice::CheckValidResetVector(unsigned long address) {
  return WalkCovered(address, [this](unsigned char* code) { return IsRelJump(code) ? kMovedRelJump : EC_OK; });
}

bool CTarvelDevice::LoadedFlow(std::vector<unsigned char>& code, std::vector<bool>& seen, std::vector<bool>& targets,
                              bool fromVectors, std::vector<bool>* byLines, bool* throughPointers) {
  const uint32_t size = std::min<uint32_t>(TLogicView::LastMemAddr(LOC_CODE) + 1, 0x10000);
  code.assign(size + static_cast<uint32_t>(GetMaxAsmSize()), 0);
  // The program as loaded (the image), not the target's patched bytes.
  if (ReadCodeBlock(LOC_CODE, 0, static_cast<int32_t>(size), code.data(), DIRECT_IMAGE) != EC_OK) return false;
  seen.assign(size, false);
  targets.assign(size, false);
  std::vector<uint32_t> work{static_cast<uint32_t>(ResetPCCounter()) & 0xFFFF}, to;
  // Then from each interrupt vector the walk has not met inside an
  // instruction (the program's handlers are entered from there), then from
  // the functions the debugger knows (entered through pointers, so they are
  // destinations too), and last from its line records: a line's code may
  // never run (a RET after an endless loop), so what only they reach goes
  // to byLines.
  std::vector<uint32_t> vectors, functions, lines;
  std::size_t fromLines = 0;  // vectors[0, fromLines) come from line records
  if (fromVectors) {
    KnownInstructionStarts(functions, lines);
    for (std::vector<uint32_t>* starts : {&lines, &functions}) {
      std::reverse(starts->begin(), starts->end());
      for (uint32_t a : *starts)
        if (a < size) vectors.push_back(a);
      if (starts == &lines) fromLines = vectors.size();
    }
    for (uint32_t a : functions)
      if (a < size) targets[a] = true;
  }
  for (uint32_t v = 0x2B + 1; fromVectors && v-- > 3;)
    if (v % 8 == 3 && v < size) vectors.push_back(v);
  bool walkingLines = false;
  if (byLines != nullptr) byLines->assign(size, false);
  if (throughPointers != nullptr) *throughPointers = false;
  while (!work.empty() || !vectors.empty()) {
    if (work.empty()) {
      walkingLines = vectors.size() <= fromLines;
      const uint32_t v = vectors.back();
      vectors.pop_back();
      bool inside = seen[v];
      for (uint32_t at = v > 2 ? v - 2 : 0; at < v && !inside; ++at)
        inside = seen[at] && at + static_cast<uint32_t>(AsmCommandSize(&code[at])) > v;
      if (!inside) work.push_back(v);
      continue;
    }
    uint32_t at = work.back();
    work.pop_back();
    // Straight on from at until the flow ends or meets code already walked.
    uint32_t previous = size;  // the instruction before at on this stretch
    while (at < size && !seen[at]) {
      seen[at] = true;
      if (walkingLines && byLines != nullptr) (*byLines)[at] = true;
      const uint32_t length = static_cast<uint32_t>(AsmCommandSize(&code[at]));
      to.clear();
      const bool falls = FlowOf(&code[at], at, length, to);
      if (code[at] == kJmpADptr && previous + 3 == at && code[previous] == kMovDptr)
        JumpTable(code, uint32_t{code[previous + 1]} << 8 | code[previous + 2], size, to);
      else if (code[at] == kJmpADptr && throughPointers != nullptr)
        *throughPointers = true;
      previous = at;
      for (uint32_t target : to)
        if (target < size) {
          targets[target] = true;
          if (!seen[target]) work.push_back(target);
        }
      if (!falls) break;
      at += length;
    }
  }
  return true;
}

bool CTarvelDevice::CodeRunsThrough(uint32_t first, bool& split) {
  split = false;
  std::vector<unsigned char> code;
  std::vector<bool> seen, targets;
  if (!LoadedFlow(code, seen, targets) || first >= seen.size()) return false;
  // The instructions a patch at first covers, measured in the image.
  uint32_t end = first;
  while (end < first + 3) end += static_cast<uint32_t>(AsmCommandSize(&code[end]));
  // An instruction of the flow over the range: the walk's starts from
  // kMaxInstructionLength before it.
  const uint32_t from = first > 3 ? first - 3 : 0;
  for (uint32_t at = from; at < end && at < seen.size(); ++at) {
    if (!seen[at]) continue;
    const uint32_t length = static_cast<uint32_t>(AsmCommandSize(&code[at]));
    if (at + length <= first) continue;
    // An instruction of the flow that begins before the covered bytes or
    // ends after them: the patch would cut it.
    split = at < first || at + length > end;
    return true;
  }
  return false;
}

int CTarvelDevice::IsEntry(uint32_t address) {
  // The reset address and the interrupt vectors, and what the program's
  // jumps, branches and calls name.
  if (address <= 0x2B && (address == 0 || address % 8 == 3)) return 1;
  std::vector<unsigned char> code;
  std::vector<bool> seen, targets;
  if ((address >> 16) != 0 || !LoadedFlow(code, seen, targets, true) || address >= targets.size()) return 1;
  return targets[address] ? 1 : 0;
}

int CTarvelDevice::IsPatchSafe(uint32_t address, uint32_t length) { return PatchRefusal(address, length).empty() ? 1 : 0; }

std::string CTarvelDevice::PatchRefusal(uint32_t address, uint32_t length) {
  std::vector<unsigned char> code;
  std::vector<bool> seen, targets, byLines;
  bool throughPointers = false;
  if ((address >> 16) != 0 || !LoadedFlow(code, seen, targets, true, &byLines, &throughPointers) ||
      address >= seen.size())
    return "";
  // An operand byte of an instruction the program runs: the patch there
  // would change that instruction, and the program never reaches the place.
  for (uint32_t at = address > 2 ? address - 2 : 0; at < address; ++at)
    if (seen[at] && at + static_cast<uint32_t>(AsmCommandSize(&code[at])) > address) {
      char text[64];
      std::snprintf(text, sizeof text, "inside the instruction at 0x%04X", static_cast<unsigned>(at));
      return text;
    }
  // Without the program's function records the walk does not know the
  // functions reached only through pointers: a place it never met as an
  // instruction start may be an operand byte of theirs, so it takes no patch.
  std::vector<uint32_t> functions, lines;
  KnownInstructionStarts(functions, lines);
  if (!seen[address] && functions.empty())
    return "no instruction the program runs from reset or its vectors starts there (loading the object file with "
           "its symbols lets the functions it calls through pointers be checked)";
  const uint32_t end = std::min<uint32_t>(address + length, static_cast<uint32_t>(seen.size()));
  // The program jumps, branches or calls into the bytes the patch covers
  // after its first instruction: it would land inside the patch.
  for (uint32_t at = address + 1; at < end; ++at)
    if (targets[at]) {
      char text[80];
      std::snprintf(text, sizeof text, "its patch covers 0x%04X, which the program jumps to", static_cast<unsigned>(at));
      return text;
    }
  // After a covered instruction that does not go on (a RET, a jump) the
  // covered bytes are only entered on their own: unsafe when the program's
  // code reaches them (a call's or jump's destination, the next function).
  // The debugger engine adds the functions it knows by name.
  uint32_t stop = 0, after = 0;
  if (!CoveredStop(code, address, end, stop, after)) return "";
  if (EnteredOnItsOwn(targets, seen, byLines, after, end)) return "its patch covers the code after a jump or return";
  // After a RET or RETI a compiler places the next function. A program
  // that jumps through pointers may call it that way, which the walk does
  // not follow; only the function records tell.
  if (functions.empty() && throughPointers && (code[stop] == kRet || code[stop] == kReti)) {
    char text[224];
    std::snprintf(text, sizeof text,
                  "its patch covers 0x%04X after the return at 0x%04X, which may be a function the program calls "
                  "through a pointer (loading the object file with its symbols lets that be checked)",
                  static_cast<unsigned>(after), static_cast<unsigned>(stop));
    return text;
  }
  return "";
}

bool CTarvelDevice::CoveredStop(std::vector<unsigned char>& code, uint32_t address, uint32_t end, uint32_t& stop,
                                uint32_t& after) {
  std::vector<uint32_t> to;
  for (uint32_t at = address; at < end;) {
    const uint32_t size = static_cast<uint32_t>(std::max(AsmCommandSize(&code[at]), 1));
    if (!FlowOf(&code[at], at, size, to)) {
      stop = at;
      after = at + size;
      return after < end;
    }
    at += size;
  }
  return false;
}

bool CTarvelDevice::EnteredOnItsOwn(const std::vector<bool>& targets, const std::vector<bool>& seen,
                                    const std::vector<bool>& byLines, uint32_t from, uint32_t end) {
  for (uint32_t at = from; at < end; ++at)
    if (targets[at] || (seen[at] && !byLines[at])) return true;
  return false;
}

int CTarvelDevice::IsStepPatchSafe(uint32_t address, uint32_t length) {
  std::vector<unsigned char> code;
  std::vector<bool> seen, targets, byLines;
  if ((address >> 16) != 0 || !LoadedFlow(code, seen, targets, true, &byLines) || address >= seen.size()) return 1;
  const uint32_t end = std::min<uint32_t>(address + length, static_cast<uint32_t>(seen.size()));
  uint32_t stop = 0, after = 0;
  return CoveredStop(code, address, end, stop, after) && EnteredOnItsOwn(targets, seen, byLines, after, end) ? 0 : 1;
}

std::string CTarvelDevice::BreakRefusal(uint32_t address) {
  const uint32_t n = CalculateChangeCode(address, 3);
  if (n < 3) return "its patch cannot be measured";
  if (address > TLogicView::LastMemAddr(LOC_CODE) || n - 1 > TLogicView::LastMemAddr(LOC_CODE) - address)
    return "its patch would run past the code space";
  if (address + n > newMonitor_ && address < newMonitor_ + kMonitorLength) return "its patch would cover the monitor";
  for (const Addr_Vector& area : {GetResetVector(), GetHaltMechIntVector(GetHaltMechEnum())})
    if (area.length != 0 && address < area.address + area.length && area.address < address + n)
      return "its patch would cover a vector the halt mechanism patches";
  if (std::string why = PatchRefusal(address, n); !why.empty()) return why;
  return "its patch would cross another breakpoint's";
}

ERRORCODE CTarvelDevice::CheckValidIntVector(unsigned long address) {
  const HaltMechOp op = gCurrentOp;
  bool split = false;
  const bool runsThrough = CodeRunsThrough(static_cast<uint32_t>(address), split);
  bool code = false, relJump = false, handler = false, first = true;
  ERRORCODE walked = WalkCovered(address, [&](unsigned char* at) {
    if (*at != 0) code = true;
    if (IsRelJump(at)) relJump = true;
    // More than an unused vector's lone RETI (sdcc's filling, or erased or
    // cleared bytes after it): the program's own handler.
    if (!(first && *at == kReti) && *at != 0 && *at != 0xFF) handler = true;
    first = false;
    return EC_OK;
  });
  if (walked != EC_OK) return walked;
  // The program's code runs through the vector: its jump into the monitor
  // is then executed as code and, with no halt asked for, goes on through
  // the trampoline. That only holds when the trampoline runs the covered
  // instructions as they are: none of them cut by the patch, none whose
  // destination follows its place; and an exclusive mechanism has no
  // trampoline at all.
  if (runsThrough) return split || relJump || EmptyOp(op) ? kVectorInCode : kVectorInUse;
  // An exclusive mechanism would take the vector of the program's handler
  // from it: the program would run without its interrupt.
  if (EmptyOp(op)) return handler ? kVectorInCode : code ? kVectorInUse : EC_OK;
  if (ChainedOp(op)) {
    if (!code) return kHandlerMissing;
    if (relJump) return kMovedRelJump;
  }
  // The serial mechanism chains the program's instructions too.
  if (op == HM_SERIAL && relJump) return kMovedRelJump;
  return EC_OK;
}

ERRORCODE CTarvelDevice::MeasureFailure(uint32_t address) {
  // The covered instructions could not be measured: a code read that fails
  // now is the link's failure; otherwise the place takes no patch.
  unsigned char probe = 0;
  ERRORCODE read = ReadBlock(LOC_CODE, address, 1, &probe, -1);
  return read != EC_OK ? read : EC_FAIL;
}

uint32_t CTarvelDevice::CalculateChangeCode(uint32_t address, int n) {
  const int longest = GetMaxAsmSize();
  if (n <= 0 || 255 - longest < n) return 0;
  std::vector<unsigned char> bytes(static_cast<std::size_t>(n + longest), 0);
  // A read the line spoilt is asked again: a failed measure refuses a patch.
  bool read = false;
  for (int attempt = 0; attempt < 3 && !read; ++attempt)
    read = ReadBlock(LOC_CODE, address, n + longest, bytes.data(), -1) == EC_OK;
  if (!read) return 0;
  uint32_t length = 0;
  while (length < static_cast<uint32_t>(n)) length += static_cast<uint32_t>(AsmCommandSize(&bytes[length]));
  return length;
}

ERRORCODE CTarvelDevice::SendBPMap() {
  EMUMODE mode = GetEmuMode();
  if (mode != EM_EMULATOR && mode != EM_ANIMATE) return EC_OK;
  BPMapInfo block{};
  for (int more = FirstBPBlock(block); more; more = NextBPBlock(block))
    if (ERRORCODE e = SendEBBP(block); e != EC_OK) return e;
  return EC_OK;
}

ERRORCODE CTarvelDevice::SendEBBP(BPMapInfo& block) {
  if (GetEmuMode() != EM_EMULATOR) return EC_OK;
  if (block.cycleMask != static_cast<unsigned char>(~Cycle(CM_EXECUTE))) return EC_OK;
  return WriteBPVector(block.address);
}

ERRORCODE CTarvelDevice::WriteBPVector(uint32_t address) {
  const uint32_t n = CalculateChangeCode(address, 3);
  if (n < 3) return MeasureFailure(address);
  const uint32_t last = TLogicView::LastMemAddr(LOC_CODE);
  if (address > last || n - 1 > last - address) return EC_FAIL;
  if (address + n > newMonitor_ && address < newMonitor_ + kMonitorLength) return EC_FAIL;
  for (const MonitorPatch& patch : MonitorPatches())
    if (address < patch.address + patch.patch.size() && patch.address < address + n) return EC_FAIL;
  std::vector<unsigned char> call(n, 0);
  call[0] = kLcall;
  return WriteBlockPtr(vaultcell::LOC_EMU_CODE, address, static_cast<int32_t>(n), call.data());
}

int CTarvelDevice::IsBPSim(uint32_t address, uint32_t instructionAddress) {
  // Cheapest first: no breakpoint at the address and no condition on
  // memory cycles means no decode of the instruction is needed.
  if (IsBankEnable() == 0 && HasMemoryConditions() == 0 && MayBreakAt(address) == 0) return 0;
  if (IsBankEnable() != 0) address = GetFullBankAddr(address, 0);
  unsigned char code[4] = {};
  // The instruction's bytes as the 16-bit program counter fetches them: one
  // at 0xFFFE or 0xFFFF goes on at 0x0000.
  const int32_t size = GetMaxAsmSize();
  const uint32_t page = instructionAddress & ~0xFFFFu;  // a code bank's bits stay
  const int32_t top =
      static_cast<int32_t>(std::min<uint32_t>(static_cast<uint32_t>(size), 0x10000 - (instructionAddress & 0xFFFF)));
  if (ReadLogicBlock(LOC_CODE, instructionAddress, top, code, -1, DIRECT_TARGET) != EC_OK) return 0;
  if (top < size && ReadLogicBlock(LOC_CODE, page, size - top, code + top, -1, DIRECT_TARGET) != EC_OK) return 0;
  uint32_t memoryAddress = 0;
  const CYCLEMATCH cycle = GetCycleType(AccessMemoryOpcode(code, &memoryAddress, static_cast<unsigned short>(GetMaxAsmSize())));
  const int goMode = goMode_;
  goMode_ = 0;
  ActionType action = AT_STOP;
  int hasAction = 0;
  const int holds = IsBPCondition(address, memoryAddress, cycle, action, hasAction);
  goMode_ = goMode;
  if (!holds) return 0;
  if (hasAction) {
    if (action == AT_TRACEON) ClearTrace();
    else if (action == AT_RECORD) recording_ = 1;
    else return 1;
  }
  if (recording_ != 0 || cfgTraceMode_ == 1) {
    DisableSoftTrigger();
    if (recording_ != 0) SetTraceMode(0);
  }
  return 0;
}
