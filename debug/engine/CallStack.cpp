// The call-stack walk over internal RAM.
#include "debug/engine/CallStack.h"

#include "debug/engine/DebugClass.h"

namespace {

constexpr unsigned char kLcall = 0x12;
constexpr uint32_t kSpAddress = 0x81;

// 1 when the instruction before address is a call that returns there.
bool FollowsCall(TDebugClass& debug, uint32_t address) {
  unsigned char code[3] = {};
  if (address >= 3 && debug.ReadBlock(LOC_CODE, address - 3, 3, code, -1) == EC_OK && code[0] == kLcall) return true;
  // ACALL: aaa10001, the target in the same 2 KB page as the next address.
  return address >= 2 && debug.ReadBlock(LOC_CODE, address - 2, 2, code, -1) == EC_OK && (code[0] & 0x1F) == 0x11;
}

CallFrame MakeFrame(TDebugClass& debug, uint32_t address, unsigned index) {
  CallFrame frame;
  frame.address = address;
  frame.stackIndex = index;
  frame.procedure = ProcedureAt(debug, address);
  frame.line = debug.IsSLDExist() != 0 ? debug.FindNearestLine(address) : nullptr;
  return frame;
}

}  // namespace

std::string ProcedureAt(TDebugClass& debug, uint32_t address) {
  TSLDClass* sld = debug.RetSLDPtr();
  TSymbolTable* symbols = sld != nullptr ? sld->Symbols() : nullptr;
  if (symbols == nullptr || symbols->FindModuleProcRange(address, nullptr) != EC_OK) return "-";
  for (const TModuleElement* scope = symbols->SearchCursor(); scope != nullptr; scope = scope->parent)
    if (scope->scopeKind == SK_PROCEDURE && !scope->name.empty()) return scope->name;
  return "-";
}

std::vector<CallFrame> WalkCallStack(TDebugClass& debug) {
  std::vector<CallFrame> frames;
  unsigned char sp = 0;
  unsigned char ram[256] = {};
  if (debug.ReadBlock(LOC_SFR, kSpAddress, 1, &sp, -1) != EC_OK) return frames;
  if (debug.ReadBlock(LOC_IDATA, 0, sp + 1, ram, -1) != EC_OK) return frames;
  frames.push_back(MakeFrame(debug, debug.RetPCCounter(), 0xFFFF));
  for (unsigned i = sp; i >= 1;) {
    const uint32_t address = uint32_t{ram[i]} << 8 | ram[i - 1];
    if (address != 0 && FollowsCall(debug, address)) {
      frames.push_back(MakeFrame(debug, address, i));
      if (i < 2) break;
      i -= 2;
    } else {
      --i;
    }
  }
  return frames;
}
