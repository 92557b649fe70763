// Arithmetic family: ADD, ADDC, SUBB with the MCS-51 flags, INC and DEC in
// every addressing form, INC DPTR, MUL, DIV and DA. The parity flag is left
// to the step, which recomputes it from A after every instruction.
#include "debug/simulator/SimAsm.h"
#include "debug/simulator/SimRegs.h"

using namespace sim;

namespace {

struct Flags {
  uint8_t result;
  bool cy, ac, ov;
};

Flags Add8(unsigned a, unsigned b, unsigned carry) {
  const unsigned sum = a + b + carry;
  const unsigned low = (a & 0x0Fu) + (b & 0x0Fu) + carry;
  const unsigned seven = (a & 0x7Fu) + (b & 0x7Fu) + carry;  // carry into bit 7
  const bool cy = sum > 0xFFu;
  return Flags{static_cast<uint8_t>(sum), cy, low > 0x0Fu, cy != (seven > 0x7Fu)};
}

Flags Sub8(unsigned a, unsigned b, unsigned borrow) {
  const int diff = static_cast<int>(a) - static_cast<int>(b) - static_cast<int>(borrow);
  const int low = static_cast<int>(a & 0x0Fu) - static_cast<int>(b & 0x0Fu) - static_cast<int>(borrow);
  const int seven = static_cast<int>(a & 0x7Fu) - static_cast<int>(b & 0x7Fu) - static_cast<int>(borrow);
  const bool cy = diff < 0;
  return Flags{static_cast<uint8_t>(diff), cy, low < 0, cy != (seven < 0)};
}

void WriteArithFlags(TMemoryAcc& m, const Flags& f) {
  m.WriteRBitMem(kBitAC, f.ac);
  m.WriteRBitMem(kBitCY, f.cy);
  m.WriteRBitMem(kBitOV, f.ov);
}

}  // namespace

uint32_t TSimAsmCalc::Arithmetic(uint32_t next, uint8_t opcode, uint8_t op1, bool useCarry, bool subtract) {
  const unsigned carry = useCarry ? CarryOf(*this) : 0u;
  const uint8_t a = ReadA(*this);
  const uint8_t b = ReadSourceOperand(*this, opcode, op1);
  const Flags f = subtract ? Sub8(a, b, carry) : Add8(a, b, carry);
  WriteA(*this, f.result);
  WriteArithFlags(*this, f);
  return next;
}

// ADD A,#data 24 / A,direct 25 / A,@Ri 0010 011i / A,Rn 0010 1rrr
uint32_t TSimAsmCalc::DoAdd(uint32_t next, uint8_t opcode, uint8_t op1) {
  return Arithmetic(next, opcode, op1, false, false);
}

// ADDC A,#data 34 / A,direct 35 / A,@Ri 0011 011i / A,Rn 0011 1rrr
uint32_t TSimAsmCalc::DoAddC(uint32_t next, uint8_t opcode, uint8_t op1) {
  return Arithmetic(next, opcode, op1, true, false);
}

// SUBB A,#data 94 / A,direct 95 / A,@Ri 1001 011i / A,Rn 1001 1rrr
uint32_t TSimAsmCalc::DoSubb(uint32_t next, uint8_t opcode, uint8_t op1) {
  return Arithmetic(next, opcode, op1, true, true);
}

namespace {

// INC and DEC share their addressing: 04 A (direct 0xE0), 05 direct,
// 06-07 @Ri through the data space, 08-0F Rn through the direct accessors.
void Step(TMemoryAcc& m, uint8_t opcode, uint8_t op1, int delta) {
  const unsigned form = opcode & 0x0Fu;
  if (form == 6 || form == 7) {
    const uint8_t target = IndirectAddress(m, opcode);
    m.WriteByteMem(target, static_cast<uint8_t>(m.ReadByteMem(target) + delta));
    return;
  }
  const uint8_t address = form == 4 ? kACC : form == 5 ? op1 : RegisterAddress(m, opcode);
  m.WriteDirectByteMem(address, static_cast<uint8_t>(m.ReadDirectByteMem(address) + delta));
}

}  // namespace

// INC A 04 / direct 05 / @Ri 0000 011i / Rn 0000 1rrr
uint32_t TSimAsmCalc::DoInc(uint32_t next, uint8_t opcode, uint8_t op1) {
  Step(*this, opcode, op1, +1);
  return next;
}

// DEC A 14 / direct 15 / @Ri 0001 011i / Rn 0001 1rrr
uint32_t TSimAsmCalc::DoDec(uint32_t next, uint8_t opcode, uint8_t op1) {
  Step(*this, opcode, op1, -1);
  return next;
}

// INC DPTR   A3
uint32_t TSimAsmCalc::DoIncD(uint32_t next) {
  const DptrAddresses d = SelectedDptr(*this);
  const uint8_t low = ReadRByteMem(d.low);
  const uint8_t high = ReadRByteMem(d.high);
  const uint16_t value = static_cast<uint16_t>((high << 8 | low) + 1);
  WriteRByteMem(d.low, static_cast<uint8_t>(value));
  WriteRByteMem(d.high, static_cast<uint8_t>(value >> 8));
  return next;
}

// MUL AB   A4
uint32_t TSimAsmCalc::DoMul(uint32_t next) {
  const unsigned product = ReadA(*this) * static_cast<unsigned>(ReadRByteMem(kB));
  WriteA(*this, static_cast<uint8_t>(product));
  WriteRByteMem(kB, static_cast<uint8_t>(product >> 8));
  WriteRBitMem(kBitOV, product > 0xFFu);
  WriteRBitMem(kBitCY, 0);
  return next;
}

// DIV AB   84
uint32_t TSimAsmCalc::DoDiv(uint32_t next) {
  const uint8_t a = ReadA(*this);
  const uint8_t b = ReadRByteMem(kB);
  if (b != 0) {
    WriteRBitMem(kBitOV, 0);
    WriteA(*this, static_cast<uint8_t>(a / b));
    WriteRByteMem(kB, static_cast<uint8_t>(a % b));
  } else {
    WriteRBitMem(kBitOV, 1);
  }
  WriteRBitMem(kBitCY, 0);
  return next;
}

// DA A   D4: adjusts each nibble above 9 (or with its carry) by 6; CY is
// only ever set. The second test uses the carry as the first step left it,
// so PSW is not read again.
uint32_t TSimAsmCalc::DoDa(uint32_t next) {
  unsigned value = ReadA(*this);
  const uint8_t psw = ReadRByteMem(kPSW);
  bool carry = (psw & 0x80u) != 0;
  if ((psw & 0x40u) != 0 || (value & 0x0Fu) > 9) {
    value += 6;
    if (value > 0xFFu) {
      WriteRBitMem(kBitCY, 1);
      carry = true;
    }
  }
  if (carry || (value & 0xF0u) > 0x90u) {
    value += 0x60;
    if (value > 0xFFu) WriteRBitMem(kBitCY, 1);
  }
  WriteA(*this, static_cast<uint8_t>(value));
  return next;
}
