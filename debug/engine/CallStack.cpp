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

// The walk's reads of the target. The first that fails ends the walk: a
// byte it could not read would make it skip or invent a frame, and on an
// emulator whose link is lost every further read costs a log-in attempt.
struct Reader {
  TDebugClass& debug;
  ERRORCODE failure = EC_OK;  // the first failed read's result

  bool Read(LOCATE space, uint32_t address, int32_t n, unsigned char* out) {
    if (failure != EC_OK) return false;
    failure = debug.ReadBlock(space, address, n, out, -1);
    return failure == EC_OK;
  }
};

// 1 when the instruction before address is a call that returns there.
bool FollowsCall(Reader& reader, uint32_t address) {
  unsigned char code[3] = {};
  if (address >= 3 && reader.Read(LOC_CODE, address - 3, 3, code) && code[0] == kLcall) return true;
  // ACALL: aaa10001, the target in the same 2 KB page as the next address.
  return address >= 2 && reader.Read(LOC_CODE, address - 2, 2, code) && (code[0] & 0x1F) == 0x11;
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
bool IsInterruptEntry(Reader& reader, uint32_t start) {
  for (unsigned n = 0; n < kVectors; ++n) {
    const uint32_t vector = kFirstVector + n * kVectorStep;
    if (vector == start) return true;
    unsigned char code[3] = {};
    if (!reader.Read(LOC_CODE, vector, 3, code)) return false;
    if (code[0] == kLjmp && (uint32_t{code[1]} << 8 | code[2]) == start) return true;
    if ((code[0] & 0x1F) == 0x01 && (((vector + 2) & 0xF800u) | (uint32_t{code[0]} & 0xE0u) << 3 | code[1]) == start)
      return true;
  }
  return false;
}

// true when address starts an instruction of its procedure, counted from
// the procedure's first instruction.
bool OnInstruction(Reader& reader, const TModuleElement& procedure, uint32_t address) {
  for (uint32_t at = procedure.start; at <= address && at <= procedure.end;) {
    if (at == address) return true;
    unsigned char opcode = 0;
    if (!reader.Read(LOC_CODE, at, 1, &opcode)) return false;
    at += static_cast<uint32_t>(std::max(reader.debug.AsmCommandSize(&opcode), 1));
  }
  return false;
}

// The bytes an interrupt handler holds on the stack above its return
// address when it is at `until`: its PUSH instructions less its POPs, in
// address order from its start (sdcc's handlers push in their prologue,
// around the calls in their body and pop before their RETI).
unsigned HandlerPushes(Reader& reader, const TModuleElement& handler, uint32_t until) {
  unsigned pushes = 0;
  for (uint32_t at = handler.start; at < until && at <= handler.end;) {
    unsigned char opcode = 0;
    if (!reader.Read(LOC_CODE, at, 1, &opcode)) break;
    if (opcode == kPush) ++pushes;
    else if (opcode == kPop && pushes > 0) --pushes;
    at += static_cast<uint32_t>(std::max(reader.debug.AsmCommandSize(&opcode), 1));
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

std::vector<CallFrame> Walk(Reader& reader) {
  TDebugClass& debug = reader.debug;
  std::vector<CallFrame> frames;
  unsigned char sp = 0;
  unsigned char ram[256] = {};
  if (!reader.Read(LOC_SFR, kSpAddress, 1, &sp)) return frames;
  if (!reader.Read(LOC_IDATA, 0, sp + 1, ram)) return frames;
  // main is the outermost frame: what lies below its stack is left over
  // from the start-up code.
  const TModuleElement* mainScope = ProcedureScope(debug, static_cast<uint32_t>(debug.FindStartupSkip()));
  frames.push_back(MakeFrame(debug, debug.RetPCCounter(), 0xFFFF, false));
  for (unsigned i = sp; i >= 1 && reader.failure == EC_OK;) {
    const CallFrame& inner = frames.back();
    const TModuleElement* innerScope = ProcedureScope(debug, inner.address);
    if (innerScope != nullptr && innerScope == mainScope) break;
    if (innerScope != nullptr && IsInterruptEntry(reader, innerScope->start)) {
      // The handler's return address is the interrupted instruction, below
      // what the handler pushed up to where it is; it follows no call.
      const unsigned top = inner.stackIndex == 0xFFFF ? sp : inner.stackIndex - 2;
      const unsigned pushes = HandlerPushes(reader, *innerScope, inner.address);
      if (top >= pushes + 1 && top - pushes <= i) {
        const unsigned at = top - pushes;
        const uint32_t address = uint32_t{ram[at]} << 8 | ram[at - 1];
        const TModuleElement* outer = ProcedureScope(debug, address);
        if (outer != nullptr && outer != innerScope && OnInstruction(reader, *outer, address)) {
          // A return address after a call is a call's, whatever the vectors hold.
          const bool called = FollowsCall(reader, address);
          if (reader.failure != EC_OK) break;
          frames.push_back(MakeFrame(debug, address, at, !called));
          if (at < 2) break;
          i = at - 2;
          continue;
        }
      }
    }
    const uint32_t address = uint32_t{ram[i]} << 8 | ram[i - 1];
    if (reader.failure != EC_OK) break;
    if (address != 0 && FollowsCall(reader, address)) {
      frames.push_back(MakeFrame(debug, address, i, false));
      if (i < 2) break;
      i -= 2;
    } else {
      --i;
    }
  }
  return frames;
}

}  // namespace

std::string ProcedureAt(TDebugClass& debug, uint32_t address) {
  const TModuleElement* scope = ProcedureScope(debug, address);
  return scope != nullptr && !scope->name.empty() ? scope->name : "-";
}

std::vector<CallFrame> WalkCallStack(TDebugClass& debug, ERRORCODE* failure) {
  Reader reader{debug};
  std::vector<CallFrame> frames = Walk(reader);
  if (failure != nullptr) *failure = reader.failure;
  return frames;
}
