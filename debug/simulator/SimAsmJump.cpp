// Jump family: absolute, long, short and indirect jumps, the conditional
// relative jumps, CJNE, DJNZ, calls and returns. Calls and returns keep the
// call trace of at most 20 open calls: a deeper call is not recorded and a
// return at depth 0 leaves the depth at 0. RETI ends the highest level in
// service and holds interrupts for one instruction.
#include "debug/simulator/SimAsm.h"
#include "debug/simulator/SimRegs.h"

using namespace sim;

namespace {
constexpr uint32_t Relative(uint32_t next, uint8_t rel) {
  return next + static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(rel)));
}
constexpr unsigned char kRetiControl = 0x32;
}  // namespace

TSimAsmJump::TSimAsmJump() : callers{}, callees{}, callDepth(0) {}

// ACALL addr11 aaa1 0001 / LCALL addr16 12
uint32_t TSimAsmJump::DoCall(uint32_t next, uint8_t opcode, uint8_t op1, uint8_t op2) {
  const bool isLong = opcode == 0x12;
  const uint32_t target = isLong ? (static_cast<uint32_t>(op1) << 8 | op2)
                                 : ((next & 0xF800u) | ((opcode & 0xE0u) << 3) | op1);
  const bool recorded = callDepth < kCallTraceSize;
  if (recorded) callers[callDepth] = static_cast<uint16_t>(next - (isLong ? 3 : 2));
  const uint32_t size = StackSpace(*this);
  const uint8_t sp = ReadRByteMem(kSP);
  WriteRByteMem(kSP, static_cast<uint8_t>((sp + 2u) % size));
  const uint32_t low = (sp + 1u) % size;
  WriteByteMem(static_cast<uint8_t>(low), static_cast<uint8_t>(next));
  WriteByteMem(static_cast<uint8_t>((low + 1u) % size), static_cast<uint8_t>(next >> 8));
  if (recorded) {
    callees[callDepth] = static_cast<uint16_t>(target);
    ++callDepth;
  }
  return target & 0xFFFFu;
}

// RET 22 / RETI 32
uint32_t TSimAsmJump::DoRet(uint32_t, uint8_t opcode) {
  const uint32_t size = StackSpace(*this);
  const uint8_t sp = ReadRByteMem(kSP);
  const uint8_t high = ReadByteMem(sp);
  const uint8_t sp1 = static_cast<uint8_t>(((sp - 1u) & 0xFFu) % size);
  const uint8_t low = ReadByteMem(sp1);
  WriteRByteMem(kSP, static_cast<uint8_t>(((sp1 - 1u) & 0xFFu) % size));
  if (opcode == 0x32) {
    for (int level = 3; level >= 0; --level) {
      if (levelInService[level] > 0) {
        SetExecutionControl(kRetiControl, levelInService[level]);
        levelInService[level] = 0;
        break;
      }
    }
    interruptHold = 1;
  }
  if (callDepth > 0) --callDepth;
  return static_cast<uint32_t>(high) << 8 | low;
}

// AJMP addr11   aaa0 0001
uint32_t TSimAsmJump::DoAjmp(uint32_t next, uint8_t opcode, uint8_t op1) {
  return (next & 0xF800u) | ((opcode & 0xE0u) << 3) | op1;
}

// LJMP addr16   02
uint32_t TSimAsmJump::DoLjmp(uint32_t, uint8_t high, uint8_t low) {
  return static_cast<uint32_t>(high) << 8 | low;
}

// SJMP rel   80
uint32_t TSimAsmJump::DoSjmp(uint32_t next, uint8_t rel) { return Relative(next, rel); }

// JMP @A+DPTR   73
uint32_t TSimAsmJump::DoJmp(uint32_t) {
  const uint32_t a = ReadA(*this);
  return (a + ReadDptr(*this)) & 0xFFFFu;
}

// JZ rel 60 / JNZ rel 70
uint32_t TSimAsmJump::DoJz(uint32_t next, uint8_t rel) { return ReadA(*this) == 0 ? Relative(next, rel) : next; }
uint32_t TSimAsmJump::DoJnz(uint32_t next, uint8_t rel) { return ReadA(*this) != 0 ? Relative(next, rel) : next; }

// JC rel 40 / JNC rel 50
uint32_t TSimAsmJump::DoJc(uint32_t next, uint8_t rel) { return CarryOf(*this) ? Relative(next, rel) : next; }
uint32_t TSimAsmJump::DoJnc(uint32_t next, uint8_t rel) { return CarryOf(*this) ? next : Relative(next, rel); }

// JB bit,rel 20 / JNB bit,rel 30 / JBC bit,rel 10
uint32_t TSimAsmJump::DoJb(uint32_t next, uint8_t bit, uint8_t rel) {
  return ReadDirectBitMem(bit) ? Relative(next, rel) : next;
}
uint32_t TSimAsmJump::DoJnb(uint32_t next, uint8_t bit, uint8_t rel) {
  return ReadDirectBitMem(bit) ? next : Relative(next, rel);
}
uint32_t TSimAsmJump::DoJbc(uint32_t next, uint8_t bit, uint8_t rel) {
  if (!ReadDirectBitMem(bit)) return next;
  WriteDirectBitMem(bit, 0);
  return Relative(next, rel);
}

// CJNE A,#data,rel B4 / A,direct,rel B5 / @Ri,#data,rel 1011 011i / Rn,#data,rel 1011 1rrr
uint32_t TSimAsmJump::DoCjne(uint32_t next, uint8_t opcode, uint8_t op1, uint8_t op2) {
  uint8_t first;
  uint8_t second = op1;
  if (opcode == 0xB4 || opcode == 0xB5) {
    first = ReadA(*this);
    if (opcode == 0xB5) second = ReadDirectByteMem(op1);
  } else if (opcode <= 0xB7) {
    first = ReadByteMem(IndirectAddress(*this, opcode));
  } else {
    first = ReadByteMem(RegisterAddress(*this, opcode));
  }
  WriteRBitMem(kBitCY, first < second);
  return first != second ? Relative(next, op2) : next;
}

// DJNZ direct,rel D5 / Rn,rel 1101 1rrr (Rn through the direct accessors)
uint32_t TSimAsmJump::DoDjnz(uint32_t next, uint8_t opcode, uint8_t op1, uint8_t op2) {
  const bool isDirect = opcode == 0xD5;
  const uint8_t address = isDirect ? op1 : RegisterAddress(*this, opcode);
  const uint8_t value = ReadDirectByteMem(address);
  WriteDirectByteMem(address, static_cast<uint8_t>(value - 1));
  return value != 1 ? Relative(next, isDirect ? op2 : op1) : next;
}
