// The four instruction families of the MCS-51 instruction set. Each member
// executes one instruction that the step has fetched and decoded: it takes
// the fall-through address `next` and the instruction bytes it needs, works
// only through the accessors of TMemoryAcc, and returns the address of the
// next instruction. Relative targets are computed in 32 bits without
// reduction to 16 bits; the host's address space decides what lies there.
#pragma once

#include <cstdint>

#include "debug/simulator/MemoryAcc.h"

// Arithmetic: ADD, ADDC, SUBB, INC, DEC, MUL, DIV, DA.
class TSimAsmCalc : public virtual TMemoryAcc {
 public:
  uint32_t DoAdd(uint32_t next, uint8_t opcode, uint8_t op1);
  uint32_t DoAddC(uint32_t next, uint8_t opcode, uint8_t op1);
  uint32_t DoSubb(uint32_t next, uint8_t opcode, uint8_t op1);
  uint32_t DoInc(uint32_t next, uint8_t opcode, uint8_t op1);
  uint32_t DoDec(uint32_t next, uint8_t opcode, uint8_t op1);
  uint32_t DoIncD(uint32_t next);
  uint32_t DoMul(uint32_t next);
  uint32_t DoDiv(uint32_t next);
  uint32_t DoDa(uint32_t next);

 private:
  // ADD, ADDC and SUBB share the operand fetch and the flag writes.
  uint32_t Arithmetic(uint32_t next, uint8_t opcode, uint8_t op1, bool useCarry, bool subtract);
};

// Data transfer: MOV, MOVC, MOVX, PUSH, POP, XCH, XCHD.
class TSimAsmMov : public virtual TMemoryAcc {
 public:
  uint32_t DoMov1(uint32_t next, uint8_t opcode, uint8_t op1);
  uint32_t DoMov2(uint32_t next, uint8_t opcode, uint8_t op1);
  uint32_t DoMov3(uint32_t next, uint8_t bit);
  uint32_t DoMov4(uint32_t next, uint8_t high, uint8_t low);
  uint32_t DoMov5(uint32_t next, uint8_t opcode, uint8_t op1);
  uint32_t DoMov6(uint32_t next, uint8_t bit);
  uint32_t DoMov7(uint32_t next, uint8_t opcode, uint8_t op1, uint8_t op2);
  uint32_t DoMovC(uint32_t next, uint8_t opcode);
  uint32_t DoMovX1(uint32_t next, uint8_t opcode);
  uint32_t DoMovX2(uint32_t next, uint8_t opcode);
  uint32_t DoPush(uint32_t next, uint8_t direct);
  uint32_t DoPop(uint32_t next, uint8_t direct);
  uint32_t DoXch(uint32_t next, uint8_t opcode, uint8_t op1);
  uint32_t DoXchD(uint32_t next, uint8_t opcode);
};

// Logic, bit and rotate operations.
class TSimAsmLog : public virtual TMemoryAcc {
 public:
  uint32_t DoClrC(uint32_t next);
  uint32_t DoSetBC(uint32_t next);
  uint32_t DoCplC(uint32_t next);
  uint32_t DoClrB(uint32_t next, uint8_t bit);
  uint32_t DoSetB(uint32_t next, uint8_t bit);
  uint32_t DoCplB(uint32_t next, uint8_t bit);
  uint32_t DoAnlC(uint32_t next, uint8_t bit);
  uint32_t DoAnlNC(uint32_t next, uint8_t bit);
  uint32_t DoOrlC(uint32_t next, uint8_t bit);
  uint32_t DoOrlNC(uint32_t next, uint8_t bit);
  uint32_t DoAnl1(uint32_t next, uint8_t opcode, uint8_t op1);
  uint32_t DoOrl1(uint32_t next, uint8_t opcode, uint8_t op1);
  uint32_t DoXrl1(uint32_t next, uint8_t opcode, uint8_t op1);
  uint32_t DoAnl2(uint32_t next, uint8_t opcode, uint8_t direct, uint8_t data);
  uint32_t DoOrl2(uint32_t next, uint8_t opcode, uint8_t direct, uint8_t data);
  uint32_t DoXrl2(uint32_t next, uint8_t opcode, uint8_t direct, uint8_t data);
  uint32_t DoClr(uint32_t next);
  uint32_t DoCpl(uint32_t next);
  uint32_t DoRl(uint32_t next);
  uint32_t DoRlc(uint32_t next);
  uint32_t DoRr(uint32_t next);
  uint32_t DoRrc(uint32_t next);
  uint32_t DoSwap(uint32_t next);

 private:
  enum class LogicOp { And, Or, Xor };
  uint32_t LogicToA(uint32_t next, uint8_t opcode, uint8_t op1, LogicOp op);
  uint32_t LogicToDirect(uint32_t next, uint8_t opcode, uint8_t direct, uint8_t data, LogicOp op);
};

// Jumps, calls and returns, with the call trace the host shows as the call chain.
class TSimAsmJump : public virtual TMemoryAcc {
 public:
  static constexpr unsigned kCallTraceSize = 20;

  TSimAsmJump();

  uint32_t DoCall(uint32_t next, uint8_t opcode, uint8_t op1, uint8_t op2);
  uint32_t DoRet(uint32_t next, uint8_t opcode);
  uint32_t DoAjmp(uint32_t next, uint8_t opcode, uint8_t op1);
  uint32_t DoLjmp(uint32_t next, uint8_t high, uint8_t low);
  uint32_t DoSjmp(uint32_t next, uint8_t rel);
  uint32_t DoJmp(uint32_t next);
  uint32_t DoJz(uint32_t next, uint8_t rel);
  uint32_t DoJnz(uint32_t next, uint8_t rel);
  uint32_t DoJc(uint32_t next, uint8_t rel);
  uint32_t DoJnc(uint32_t next, uint8_t rel);
  uint32_t DoJb(uint32_t next, uint8_t bit, uint8_t rel);
  uint32_t DoJnb(uint32_t next, uint8_t bit, uint8_t rel);
  uint32_t DoJbc(uint32_t next, uint8_t bit, uint8_t rel);
  uint32_t DoCjne(uint32_t next, uint8_t opcode, uint8_t op1, uint8_t op2);
  uint32_t DoDjnz(uint32_t next, uint8_t opcode, uint8_t op1, uint8_t op2);

  uint16_t callers[kCallTraceSize];  // address of each open call (interrupt: interrupted address - 3)
  uint16_t callees[kCallTraceSize];  // target of each open call
  uint8_t callDepth;                 // open calls, 0 to 20; deeper calls are not recorded
};
