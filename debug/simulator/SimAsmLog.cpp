// Logic family: the carry and bit operations, ANL/ORL/XRL to A and to a
// direct byte, CLR A, CPL A, the rotates and SWAP. A port operand is read
// through the direct accessor like any other byte; the host decides whether
// that is the latch or the pins.
#include "debug/simulator/SimAsm.h"
#include "debug/simulator/SimRegs.h"

using namespace sim;

namespace {
uint8_t Combine(uint8_t a, uint8_t b, int op) {
  return op == 0 ? static_cast<uint8_t>(a & b) : op == 1 ? static_cast<uint8_t>(a | b) : static_cast<uint8_t>(a ^ b);
}
}  // namespace

// CLR C C3 / SETB C D3 / CPL C B3
uint32_t TSimAsmLog::DoClrC(uint32_t next) {
  WriteRBitMem(kBitCY, 0);
  return next;
}
uint32_t TSimAsmLog::DoSetBC(uint32_t next) {
  WriteRBitMem(kBitCY, 1);
  return next;
}
uint32_t TSimAsmLog::DoCplC(uint32_t next) {
  WriteRBitMem(kBitCY, CarryOf(*this) ^ 1u);
  return next;
}

// CLR bit C2 / SETB bit D2 / CPL bit B2
uint32_t TSimAsmLog::DoClrB(uint32_t next, uint8_t bit) {
  WriteDirectBitMem(bit, 0);
  return next;
}
uint32_t TSimAsmLog::DoSetB(uint32_t next, uint8_t bit) {
  WriteDirectBitMem(bit, 1);
  return next;
}
uint32_t TSimAsmLog::DoCplB(uint32_t next, uint8_t bit) {
  WriteDirectBitMem(bit, ReadDirectBitMem(bit) ^ 1);
  return next;
}

// ANL C,bit 82 / ANL C,/bit B0 / ORL C,bit 72 / ORL C,/bit A0: CY is
// written only when the bit changes it.
uint32_t TSimAsmLog::DoAnlC(uint32_t next, uint8_t bit) {
  if (ReadDirectBitMem(bit) == 0) WriteRBitMem(kBitCY, 0);
  return next;
}
uint32_t TSimAsmLog::DoAnlNC(uint32_t next, uint8_t bit) {
  if (ReadDirectBitMem(bit) == 1) WriteRBitMem(kBitCY, 0);
  return next;
}
uint32_t TSimAsmLog::DoOrlC(uint32_t next, uint8_t bit) {
  if (ReadDirectBitMem(bit) == 1) WriteRBitMem(kBitCY, 1);
  return next;
}
uint32_t TSimAsmLog::DoOrlNC(uint32_t next, uint8_t bit) {
  if (ReadDirectBitMem(bit) == 0) WriteRBitMem(kBitCY, 1);
  return next;
}

uint32_t TSimAsmLog::LogicToA(uint32_t next, uint8_t opcode, uint8_t op1, LogicOp op) {
  const uint8_t a = ReadA(*this);
  WriteA(*this, Combine(a, ReadSourceOperand(*this, opcode, op1), static_cast<int>(op)));
  return next;
}

uint32_t TSimAsmLog::LogicToDirect(uint32_t next, uint8_t opcode, uint8_t direct, uint8_t data, LogicOp op) {
  const uint8_t value = ReadDirectByteMem(direct);
  const uint8_t operand = (opcode & 0x0Fu) == 2 ? ReadA(*this) : data;
  WriteDirectByteMem(direct, Combine(value, operand, static_cast<int>(op)));
  return next;
}

// ANL A,#data 54 / A,direct 55 / A,@Ri 0101 011i / A,Rn 0101 1rrr
uint32_t TSimAsmLog::DoAnl1(uint32_t next, uint8_t opcode, uint8_t op1) {
  return LogicToA(next, opcode, op1, LogicOp::And);
}
// ORL A,#data 44 / A,direct 45 / A,@Ri 0100 011i / A,Rn 0100 1rrr
uint32_t TSimAsmLog::DoOrl1(uint32_t next, uint8_t opcode, uint8_t op1) {
  return LogicToA(next, opcode, op1, LogicOp::Or);
}
// XRL A,#data 64 / A,direct 65 / A,@Ri 0110 011i / A,Rn 0110 1rrr
uint32_t TSimAsmLog::DoXrl1(uint32_t next, uint8_t opcode, uint8_t op1) {
  return LogicToA(next, opcode, op1, LogicOp::Xor);
}
// ANL direct,A 52 / direct,#data 53
uint32_t TSimAsmLog::DoAnl2(uint32_t next, uint8_t opcode, uint8_t direct, uint8_t data) {
  return LogicToDirect(next, opcode, direct, data, LogicOp::And);
}
// ORL direct,A 42 / direct,#data 43
uint32_t TSimAsmLog::DoOrl2(uint32_t next, uint8_t opcode, uint8_t direct, uint8_t data) {
  return LogicToDirect(next, opcode, direct, data, LogicOp::Or);
}
// XRL direct,A 62 / direct,#data 63
uint32_t TSimAsmLog::DoXrl2(uint32_t next, uint8_t opcode, uint8_t direct, uint8_t data) {
  return LogicToDirect(next, opcode, direct, data, LogicOp::Xor);
}

// CLR A E4 / CPL A F4
uint32_t TSimAsmLog::DoClr(uint32_t next) {
  WriteA(*this, 0);
  return next;
}
uint32_t TSimAsmLog::DoCpl(uint32_t next) {
  WriteA(*this, static_cast<uint8_t>(~ReadA(*this)));
  return next;
}

// RL A 23 / RR A 03 / SWAP A C4
uint32_t TSimAsmLog::DoRl(uint32_t next) {
  const uint8_t a = ReadA(*this);
  WriteA(*this, static_cast<uint8_t>(a << 1 | a >> 7));
  return next;
}
uint32_t TSimAsmLog::DoRr(uint32_t next) {
  const uint8_t a = ReadA(*this);
  WriteA(*this, static_cast<uint8_t>(a >> 1 | a << 7));
  return next;
}
uint32_t TSimAsmLog::DoSwap(uint32_t next) {
  const uint8_t a = ReadA(*this);
  WriteA(*this, static_cast<uint8_t>(a << 4 | a >> 4));
  return next;
}

// RLC A 33 / RRC A 13: through the carry.
uint32_t TSimAsmLog::DoRlc(uint32_t next) {
  const unsigned carry = CarryOf(*this);
  const uint8_t a = ReadA(*this);
  WriteA(*this, static_cast<uint8_t>(a << 1 | carry));
  WriteRBitMem(kBitCY, a >> 7);
  return next;
}
uint32_t TSimAsmLog::DoRrc(uint32_t next) {
  const unsigned carry = CarryOf(*this);
  const uint8_t a = ReadA(*this);
  WriteA(*this, static_cast<uint8_t>(a >> 1 | carry << 7));
  WriteRBitMem(kBitCY, a & 1u);
  return next;
}
