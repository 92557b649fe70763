// The call-stack walk over internal RAM.
#include "debug/engine/CallStack.h"

#include <algorithm>

#include "debug/engine/DebugClass.h"

namespace {

constexpr unsigned char kLcall = 0x12;
constexpr unsigned char kLjmp = 0x02;
constexpr unsigned char kPush = 0xC0;
constexpr unsigned char kPop = 0xD0;
constexpr uint32_t kSpAddress = 0x81;
// The interrupt vectors: 0x03, 0x0B, ... up to the 16th source.
constexpr uint32_t kFirstVector = 0x03;
constexpr uint32_t kVectorStep = 8;
constexpr unsigned kVectors = 16;

// 1 when the instruction before address is a call that returns there.
bool FollowsCall(TDebugClass& debug, uint32_t address) {
  unsigned char code[3] = {};
  if (address >= 3 && debug.ReadBlock(LOC_CODE, address - 3, 3, code, -1) == EC_OK && code[0] == kLcall) return true;
  // ACALL: aaa10001, the target in the same 2 KB page as the next address.
  return address >= 2 && debug.ReadBlock(LOC_CODE, address - 2, 2, code, -1) == EC_OK && (code[0] & 0x1F) == 0x11;
}

// The procedure scope holding address, null when none.
const TModuleElement* ProcedureScope(TDebugClass& debug, uint32_t address) {
  TSLDClass* sld = debug.RetSLDPtr();
  TSymbolTable* symbols = sld != nullptr ? sld->Symbols() : nullptr;
  if (symbols == nullptr || symbols->FindModuleProcRange(address, nullptr) != EC_OK) return nullptr;
  for (const TModuleElement* scope = symbols->SearchCursor(); scope != nullptr; scope = scope->parent)
    if (scope->scopeKind == SK_PROCEDURE && scope->start != kNoAddress) return scope;
  return nullptr;
}

// true when an interrupt vector jumps to start (LJMP or AJMP) or is start.
bool IsInterruptEntry(TDebugClass& debug, uint32_t start) {
  for (unsigned n = 0; n < kVectors; ++n) {
    const uint32_t vector = kFirstVector + n * kVectorStep;
    if (vector == start) return true;
    unsigned char code[3] = {};
    if (debug.ReadBlock(LOC_CODE, vector, 3, code, -1) != EC_OK) continue;
    if (code[0] == kLjmp && (uint32_t{code[1]} << 8 | code[2]) == start) return true;
    if ((code[0] & 0x1F) == 0x01 && (((vector + 2) & 0xF800u) | (uint32_t{code[0]} & 0xE0u) << 3 | code[1]) == start)
      return true;
  }
  return false;
}

// true when address starts an instruction of its procedure, counted from
// the procedure's first instruction.
bool OnInstruction(TDebugClass& debug, const TModuleElement& procedure, uint32_t address) {
  for (uint32_t at = procedure.start; at <= address && at <= procedure.end;) {
    if (at == address) return true;
    unsigned char opcode = 0;
    if (debug.ReadBlock(LOC_CODE, at, 1, &opcode, -1) != EC_OK) return false;
    at += static_cast<uint32_t>(std::max(debug.AsmCommandSize(&opcode), 1));
  }
  return false;
}

// The bytes an interrupt handler holds on the stack above its return
// address when it is at `until`: its PUSH instructions less its POPs, in
// address order from its start (sdcc's handlers push in their prologue,
// around the calls in their body and pop before their RETI).
unsigned HandlerPushes(TDebugClass& debug, const TModuleElement& handler, uint32_t until) {
  unsigned pushes = 0;
  for (uint32_t at = handler.start; at < until && at <= handler.end;) {
    unsigned char opcode = 0;
    if (debug.ReadBlock(LOC_CODE, at, 1, &opcode, -1) != EC_OK) break;
    if (opcode == kPush) ++pushes;
    else if (opcode == kPop && pushes > 0) --pushes;
    at += static_cast<uint32_t>(std::max(debug.AsmCommandSize(&opcode), 1));
  }
  return pushes;
}

CallFrame MakeFrame(TDebugClass& debug, uint32_t address, unsigned index, bool interrupted) {
  CallFrame frame;
  frame.address = address;
  frame.stackIndex = index;
  frame.interrupted = interrupted;
  frame.procedure = ProcedureAt(debug, address);
  frame.line = debug.IsSLDExist() != 0 ? debug.FindNearestLine(address) : nullptr;
  return frame;
}

}  // namespace

std::string ProcedureAt(TDebugClass& debug, uint32_t address) {
  const TModuleElement* scope = ProcedureScope(debug, address);
  return scope != nullptr && !scope->name.empty() ? scope->name : "-";
}

std::vector<CallFrame> WalkCallStack(TDebugClass& debug) {
  std::vector<CallFrame> frames;
  unsigned char sp = 0;
  unsigned char ram[256] = {};
  if (debug.ReadBlock(LOC_SFR, kSpAddress, 1, &sp, -1) != EC_OK) return frames;
  if (debug.ReadBlock(LOC_IDATA, 0, sp + 1, ram, -1) != EC_OK) return frames;
  // main is the outermost frame: what lies below its stack is left over
  // from the start-up code.
  const TModuleElement* mainScope = ProcedureScope(debug, static_cast<uint32_t>(debug.FindStartupSkip()));
  frames.push_back(MakeFrame(debug, debug.RetPCCounter(), 0xFFFF, false));
  for (unsigned i = sp; i >= 1;) {
    const CallFrame& inner = frames.back();
    const TModuleElement* innerScope = ProcedureScope(debug, inner.address);
    if (innerScope != nullptr && innerScope == mainScope) break;
    if (innerScope != nullptr && IsInterruptEntry(debug, innerScope->start)) {
      // The handler's return address is the interrupted instruction, below
      // what the handler pushed up to where it is; it follows no call.
      const unsigned top = inner.stackIndex == 0xFFFF ? sp : inner.stackIndex - 2;
      const unsigned pushes = HandlerPushes(debug, *innerScope, inner.address);
      if (top >= pushes + 1 && top - pushes <= i) {
        const unsigned at = top - pushes;
        const uint32_t address = uint32_t{ram[at]} << 8 | ram[at - 1];
        const TModuleElement* outer = ProcedureScope(debug, address);
        if (outer != nullptr && outer != innerScope && OnInstruction(debug, *outer, address)) {
          // A return address after a call is a call's, whatever the vectors hold.
          frames.push_back(MakeFrame(debug, address, at, !FollowsCall(debug, address)));
          if (at < 2) break;
          i = at - 2;
          continue;
        }
      }
    }
    const uint32_t address = uint32_t{ram[i]} << 8 | ram[i - 1];
    if (address != 0 && FollowsCall(debug, address)) {
      frames.push_back(MakeFrame(debug, address, i, false));
      if (i < 2) break;
      i -= 2;
    } else {
      --i;
    }
  }
  return frames;
}
