// Data transfer family: MOV in its many forms, MOVC, MOVX, PUSH, POP, XCH
// and XCHD. MOVX through @Ri takes the low byte of the external address from
// the register and the high byte from P2's latch, as the chip drives the
// bus (sdcc's start-up pages through xdata this way); MOVC passes the sum
// to the host unreduced.
#include "debug/simulator/SimAsm.h"
#include "debug/simulator/SimRegs.h"

using namespace sim;

namespace {
constexpr ERRORCODE kIndirectWriteRefused = static_cast<ERRORCODE>(15);

// External address of MOVX @Ri: P2's latch above the register's byte.
uint32_t PagedAddress(TMemoryAcc& m, uint8_t opcode) {
  const uint8_t low = IndirectAddress(m, opcode);
  return static_cast<uint32_t>(m.ReadRByteMem(kP2)) << 8 | low;
}
}  // namespace

// MOV @Ri,#data 0111 011i / @Ri,direct 1010 011i / @Ri,A 1111 011i
uint32_t TSimAsmMov::DoMov1(uint32_t next, uint8_t opcode, uint8_t op1) {
  const uint8_t target = IndirectAddress(*this, opcode);
  uint8_t value;
  switch (opcode & 0xF0u) {
    case 0x70: value = op1; break;
    case 0xA0: value = ReadDirectByteMem(op1); break;
    default: value = ReadA(*this); break;
  }
  WriteByteMem(target, value);
  // A host that refuses an indirect write with code 15 does not stop the run.
  if (accessError == kIndirectWriteRefused) accessError = EC_OK;
  return next;
}

// MOV A,#data 74 / A,direct E5 / A,@Ri 1110 011i / A,Rn 1110 1rrr
uint32_t TSimAsmMov::DoMov2(uint32_t next, uint8_t opcode, uint8_t op1) {
  WriteA(*this, ReadSourceOperand(*this, opcode, op1));
  return next;
}

// MOV C,bit   A2
uint32_t TSimAsmMov::DoMov3(uint32_t next, uint8_t bit) {
  WriteDirectBitMem(kBitCY, ReadDirectBitMem(bit));
  return next;
}

// MOV DPTR,#data16   90: DPH first.
uint32_t TSimAsmMov::DoMov4(uint32_t next, uint8_t high, uint8_t low) {
  const DptrAddresses d = SelectedDptr(*this);
  WriteRByteMem(d.high, high);
  WriteRByteMem(d.low, low);
  return next;
}

// MOV Rn,#data 0111 1rrr / Rn,direct 1010 1rrr / Rn,A 1111 1rrr
uint32_t TSimAsmMov::DoMov5(uint32_t next, uint8_t opcode, uint8_t op1) {
  uint8_t value;
  switch (opcode & 0xF0u) {
    case 0x70: value = op1; break;
    case 0xA0: value = ReadDirectByteMem(op1); break;
    default: value = ReadA(*this); break;
  }
  WriteByteMem(RegisterAddress(*this, opcode), value);
  return next;
}

// MOV bit,C   92
uint32_t TSimAsmMov::DoMov6(uint32_t next, uint8_t bit) {
  WriteDirectBitMem(bit, ReadDirectBitMem(kBitCY));
  return next;
}

// MOV direct,#data 75 / direct,direct 85 (source first) / direct,@Ri 1000 011i /
// direct,Rn 1000 1rrr / direct,A F5
uint32_t TSimAsmMov::DoMov7(uint32_t next, uint8_t opcode, uint8_t op1, uint8_t op2) {
  switch (opcode) {
    case 0x75: WriteDirectByteMem(op1, op2); break;
    case 0x85: WriteDirectByteMem(op2, ReadDirectByteMem(op1)); break;
    case 0x86:
    case 0x87: WriteDirectByteMem(op1, ReadByteMem(IndirectAddress(*this, opcode))); break;
    case 0xF5: WriteDirectByteMem(op1, ReadA(*this)); break;
    default: WriteDirectByteMem(op1, ReadByteMem(RegisterAddress(*this, opcode))); break;
  }
  return next;
}

// MOVC A,@A+PC 83 / A,@A+DPTR 93
uint32_t TSimAsmMov::DoMovC(uint32_t next, uint8_t opcode) {
  const uint32_t a = ReadA(*this);
  const uint32_t base = opcode == 0x83 ? next : ReadDptr(*this);
  WriteA(*this, ReadCode(a + base));
  return next;
}

// MOVX @DPTR,A F0 / @Ri,A 1111 001i
uint32_t TSimAsmMov::DoMovX1(uint32_t next, uint8_t opcode) {
  const uint32_t address = opcode == 0xF0 ? ReadDptr(*this) : PagedAddress(*this, opcode);
  WriteXData(address, ReadA(*this));
  return next;
}

// MOVX A,@DPTR E0 / A,@Ri 1110 001i
uint32_t TSimAsmMov::DoMovX2(uint32_t next, uint8_t opcode) {
  const uint32_t address = opcode == 0xE0 ? ReadDptr(*this) : PagedAddress(*this, opcode);
  WriteA(*this, ReadXData(address));
  return next;
}

// PUSH direct   C0: the value is read first, so PUSH SP pushes the old SP.
uint32_t TSimAsmMov::DoPush(uint32_t next, uint8_t direct) {
  const uint8_t value = ReadDirectByteMem(direct);
  const uint32_t size = StackSpace(*this);
  const uint8_t sp = static_cast<uint8_t>((ReadRByteMem(kSP) + 1u) % size);
  WriteRByteMem(kSP, sp);
  WriteByteMem(sp, value);
  return next;
}

// POP direct   D0: POP SP leaves the popped value in SP.
uint32_t TSimAsmMov::DoPop(uint32_t next, uint8_t direct) {
  const uint8_t sp = ReadRByteMem(kSP);
  WriteDirectByteMem(direct, ReadByteMem(sp));
  if (direct != kSP) {
    const uint32_t size = StackSpace(*this);
    WriteRByteMem(kSP, static_cast<uint8_t>(((sp - 1u) & 0xFFu) % size));
  }
  return next;
}

// XCH A,direct C5 / A,@Ri 1100 011i / A,Rn 1100 1rrr: memory first, then A.
uint32_t TSimAsmMov::DoXch(uint32_t next, uint8_t opcode, uint8_t op1) {
  const uint8_t a = ReadA(*this);
  if (opcode == 0xC5) {
    const uint8_t value = ReadDirectByteMem(op1);
    WriteDirectByteMem(op1, a);
    WriteA(*this, value);
    return next;
  }
  const uint8_t address = opcode >= 0xC8 ? RegisterAddress(*this, opcode) : IndirectAddress(*this, opcode);
  const uint8_t value = ReadByteMem(address);
  WriteByteMem(address, a);
  WriteA(*this, value);
  return next;
}

// XCHD A,@Ri   1101 011i: the low nibbles change places; memory first.
uint32_t TSimAsmMov::DoXchD(uint32_t next, uint8_t opcode) {
  const uint8_t a = ReadA(*this);
  const uint8_t address = IndirectAddress(*this, opcode);
  const uint8_t value = ReadByteMem(address);
  WriteByteMem(address, static_cast<uint8_t>((value & 0xF0u) | (a & 0x0Fu)));
  WriteA(*this, static_cast<uint8_t>((a & 0xF0u) | (value & 0x0Fu)));
  return next;
}
