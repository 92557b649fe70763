// A minimal 8051 interpreter for the benchmarks: every opcode in one switch
// over plain arrays, with the bookkeeping of a step (the cycle count from
// the shared opcode table and the parity flag after every instruction) and
// nothing else: no peripherals, no interrupts, no host, no checks. It is
// the bound a simulator of the same instruction mix is measured against,
// not a simulator (SFR writes have no effects, @Ri reaches all 256 bytes).
#pragma once

#include <cstdint>
#include <cstring>

#include "common/Opcodes8051.h"

// Executes 8051 machine code held in its own arrays, one instruction per pass. Run calls Step
// until a stop condition is met; Step fetches three bytes, picks a case by opcode, then commits
// the PC, the cycles and the parity. The accumulator, PSW, stack pointer and B have no fields of
// their own: the accessors return references into sfr, so a direct write to 0xE0 or 0xD0 changes
// the same byte the register instructions use. A caller fills code and calls Reset before Run,
// since the field defaults leave the stack pointer and the ports at zero.
class MinimalInterpreter {
 public:
  uint8_t code[0x10000] = {};
  uint8_t xdata[0x10000] = {};
  uint8_t iram[256] = {};
  uint8_t sfr[128] = {};
  uint16_t pc = 0;
  uint64_t cycles = 0;

  // Clears the registers and both internal memories but leaves code and xdata as they are, so a
  // loaded program can be run again without copying it back.
  void Reset() {
    std::memset(iram, 0, sizeof iram);
    std::memset(sfr, 0, sizeof sfr);
    // Push increments first, so with 7 here the first byte pushed lands at 0x08, just above
    // register bank 0.
    S(0x81) = 7;
    S(0x80) = S(0x90) = S(0xA0) = S(0xB0) = 0xFF;
    pc = 0;
    cycles = 0;
  }

  // Runs until the PC reaches `halt` or `limit` instructions ran; returns them.
  uint64_t Run(uint16_t halt, uint64_t limit) {
    uint64_t n = 0;
    // The halt address is tested before the fetch, so the instruction there is not executed, and a
    // PC already at halt gives 0. State carries over between calls, which lets a later call
    // continue where this one stopped.
    while (pc != halt && n < limit) {
      Step();
      ++n;
    }
    return n;
  }

 private:
  uint8_t& S(uint8_t a) { return sfr[a - 0x80]; }
  uint8_t& A() { return sfr[0x60]; }
  uint8_t& Psw() { return sfr[0x50]; }
  uint8_t& Sp() { return sfr[0x01]; }
  // PSW bits 3 and 4 are the bank number already multiplied by 8: with PSW at 0x08, R3 is
  // iram[0x0B]. The bank is looked up on each access, so a write to PSW takes effect at the next
  // one.
  uint8_t& R(unsigned n) { return iram[(Psw() & 0x18u) + n]; }
  uint8_t& Direct(uint8_t a) { return a < 0x80 ? iram[a] : sfr[a - 0x80]; }
  uint8_t& Indirect(unsigned i) { return iram[R(i)]; }
  uint16_t Dptr() { return static_cast<uint16_t>(S(0x83) << 8 | S(0x82)); }
  void SetDptr(uint16_t v) {
    S(0x83) = static_cast<uint8_t>(v >> 8);
    S(0x82) = static_cast<uint8_t>(v);
  }
  // Bit addresses below 0x80 map to iram 0x20 to 0x2F, eight to a byte: 0x0A is bit 2 of
  // iram[0x21]. Higher ones name an SFR by their upper five bits: 0xD7 is bit 7 of 0xD0, the
  // carry.
  bool Bit(uint8_t b) {
    const uint8_t byte = b < 0x80 ? iram[0x20 + (b >> 3)] : sfr[(b & 0xF8u) - 0x80];
    return (byte >> (b & 7)) & 1;
  }
  void SetBit(uint8_t b, bool v) {
    uint8_t& byte = b < 0x80 ? iram[0x20 + (b >> 3)] : sfr[(b & 0xF8u) - 0x80];
    byte = v ? static_cast<uint8_t>(byte | 1u << (b & 7)) : static_cast<uint8_t>(byte & ~(1u << (b & 7)));
  }
  bool Cy() { return Psw() >> 7; }
  void SetCy(bool c) { Psw() = static_cast<uint8_t>((Psw() & 0x7Fu) | (c ? 0x80u : 0)); }
  // The pointer is a byte, so it wraps from 0xFF to 0 and the index stays inside iram.
  void Push(uint8_t v) { iram[++Sp()] = v; }
  uint8_t Pop() { return iram[Sp()--]; }
  // The operand of the "A, operand" forms by the low nibble of the opcode.
  uint8_t Source(uint8_t op, uint8_t d) {
    const unsigned f = op & 0x0Fu;
    // Low nibbles 4 and below fall through to d, the immediate byte; callers pass the first
    // operand byte for both the immediate and the direct form.
    return f >= 8 ? R(f - 8) : f >= 6 ? Indirect(f - 6) : f == 5 ? Direct(d) : d;
  }
  uint8_t& Target(uint8_t op, uint8_t d) {  // INC/DEC/XCH/MOV forms: 5 direct, 6-7 @Ri, 8-F Rn
    const unsigned f = op & 0x0Fu;
    // Nibble 4 selects the accumulator, which INC A (0x04) and DEC A (0x14) rely on.
    return f >= 8 ? R(f - 8) : f >= 6 ? Indirect(f - 6) : f == 4 ? A() : Direct(d);
  }
  // Adds or subtracts b and a carry of 0 or 1, leaving the result in A and setting CY, AC and OV.
  void Arith(uint8_t b, unsigned carry, bool sub) {
    const unsigned a = A();
    unsigned result, cy, ac, ov;
    if (!sub) {
      result = a + b + carry;
      cy = result > 0xFF;
      ac = ((a & 0xF) + (b & 0xF) + carry) > 0xF;
      // Signed overflow is a carry out of bit 7 that differs from the carry into it. For 0x7F +
      // 0x01 the result is 0x80 with CY 0 but a carry into bit 7, so OV and AC are set.
      ov = cy != (((a & 0x7F) + (b & 0x7F) + carry) > 0x7F);
    } else {
      // Signed arithmetic lets a borrow show as a negative value: 0x10 - 0x20 gives -16, stored as
      // 0xF0 with CY set.
      const int d = static_cast<int>(a) - b - static_cast<int>(carry);
      result = static_cast<unsigned>(d);
      cy = d < 0;
      ac = static_cast<int>(a & 0xF) - static_cast<int>(b & 0xF) - static_cast<int>(carry) < 0;
      ov = cy != (static_cast<int>(a & 0x7F) - static_cast<int>(b & 0x7F) - static_cast<int>(carry) < 0);
    }
    A() = static_cast<uint8_t>(result);
    // The mask 0x3B clears just CY, AC and OV, so the bank selection survives.
    Psw() = static_cast<uint8_t>((Psw() & 0x3Bu) | cy << 7 | ac << 6 | ov << 2);
  }
  // The offset is signed and counts from the following instruction: 0xFE with next at 0x0102 gives
  // 0x0100, a two-byte jump to itself.
  static uint16_t Rel(uint16_t next, uint8_t r) { return static_cast<uint16_t>(next + static_cast<int8_t>(r)); }

  void Step() {
    // The casts wrap operand fetches from 0xFFFF to 0, keeping them inside the array.
    const uint8_t op = code[pc], o1 = code[static_cast<uint16_t>(pc + 1)], o2 = code[static_cast<uint16_t>(pc + 2)];
    const uint16_t next = static_cast<uint16_t>(pc + i8051::kOpcodes[op].length);
    uint16_t to = next;
    switch (op) {
      case 0x00: break;
      case 0x01: case 0x21: case 0x41: case 0x61: case 0x81: case 0xA1: case 0xC1: case 0xE1:
        // The top five bits come from next, not pc, so a jump at 0x07FE lands in the page at
        // 0x0800. Opcode bits 5 to 7 become address bits 8 to 10: 0x21 with operand 0x34 gives
        // offset 0x134.
        to = static_cast<uint16_t>((next & 0xF800u) | (op & 0xE0u) << 3 | o1);
        break;
      case 0x11: case 0x31: case 0x51: case 0x71: case 0x91: case 0xB1: case 0xD1: case 0xF1:
        Push(static_cast<uint8_t>(next));
        Push(static_cast<uint8_t>(next >> 8));
        to = static_cast<uint16_t>((next & 0xF800u) | (op & 0xE0u) << 3 | o1);
        break;
      case 0x12:
        Push(static_cast<uint8_t>(next));
        Push(static_cast<uint8_t>(next >> 8));
        to = static_cast<uint16_t>(o1 << 8 | o2);
        break;
      case 0x02: to = static_cast<uint16_t>(o1 << 8 | o2); break;
      case 0x03: A() = static_cast<uint8_t>(A() >> 1 | A() << 7); break;
      case 0x04 ... 0x0F: ++Target(op, o1); break;
      case 0x10: if (Bit(o1)) { SetBit(o1, false); to = Rel(next, o2); } break;
      // The outgoing bit is saved first because A is overwritten, and the old carry must be read
      // before SetCy replaces it.
      case 0x13: { const bool c = A() & 1; A() = static_cast<uint8_t>(A() >> 1 | Cy() << 7); SetCy(c); break; }
      case 0x14 ... 0x1F: --Target(op, o1); break;
      case 0x20: if (Bit(o1)) to = Rel(next, o2); break;
      // Calls push the low byte first, so the high byte comes off first. It is popped in its own
      // statement because the operands of | have no fixed evaluation order.
      case 0x22: case 0x32: { const uint8_t high = Pop(); to = static_cast<uint16_t>(high << 8 | Pop()); break; }
      case 0x23: A() = static_cast<uint8_t>(A() << 1 | A() >> 7); break;
      case 0x24 ... 0x2F: Arith(Source(op, o1), 0, false); break;
      case 0x30: if (!Bit(o1)) to = Rel(next, o2); break;
      case 0x33: { const bool c = A() >> 7; A() = static_cast<uint8_t>(A() << 1 | Cy()); SetCy(c); break; }
      case 0x34 ... 0x3F: Arith(Source(op, o1), Cy(), false); break;
      case 0x40: if (Cy()) to = Rel(next, o1); break;
      case 0x42: Direct(o1) |= A(); break;
      case 0x43: Direct(o1) |= o2; break;
      case 0x44 ... 0x4F: A() |= Source(op, o1); break;
      case 0x50: if (!Cy()) to = Rel(next, o1); break;
      case 0x52: Direct(o1) &= A(); break;
      case 0x53: Direct(o1) &= o2; break;
      case 0x54 ... 0x5F: A() &= Source(op, o1); break;
      case 0x60: if (A() == 0) to = Rel(next, o1); break;
      case 0x62: Direct(o1) ^= A(); break;
      case 0x63: Direct(o1) ^= o2; break;
      case 0x64 ... 0x6F: A() ^= Source(op, o1); break;
      case 0x70: if (A() != 0) to = Rel(next, o1); break;
      case 0x72: if (Bit(o1)) SetCy(true); break;
      case 0x73: to = static_cast<uint16_t>(A() + Dptr()); break;
      case 0x74: A() = o1; break;
      case 0x75: Direct(o1) = o2; break;
      case 0x76: case 0x77: Indirect(op & 1u) = o1; break;
      case 0x78 ... 0x7F: R(op & 7u) = o1; break;
      case 0x80: to = Rel(next, o1); break;
      case 0x82: if (!Bit(o1)) SetCy(false); break;
      case 0x83: A() = code[static_cast<uint16_t>(A() + next)]; break;
      case 0x84: {
        const uint8_t b = S(0xF0);
        Psw() &= 0x7Bu;
        // Division by zero sets OV and leaves A and B unchanged; CY is cleared either way.
        if (b == 0) { Psw() |= 0x04u; break; }
        const uint8_t a = A();
        A() = static_cast<uint8_t>(a / b);
        S(0xF0) = static_cast<uint8_t>(a % b);
        break;
      }
      case 0x85: Direct(o2) = Direct(o1); break;
      case 0x86: case 0x87: Direct(o1) = Indirect(op & 1u); break;
      case 0x88 ... 0x8F: Direct(o1) = R(op & 7u); break;
      case 0x90: SetDptr(static_cast<uint16_t>(o1 << 8 | o2)); break;
      case 0x92: SetBit(o1, Cy()); break;
      case 0x93: A() = code[static_cast<uint16_t>(A() + Dptr())]; break;
      case 0x94 ... 0x9F: Arith(Source(op, o1), Cy(), true); break;
      case 0xA0: if (!Bit(o1)) SetCy(true); break;
      case 0xA2: SetCy(Bit(o1)); break;
      case 0xA3: SetDptr(static_cast<uint16_t>(Dptr() + 1)); break;
      case 0xA4: {
        // The product's high byte goes to B, and OV tells that it is not zero: 100 * 3 = 0x012C
        // gives A 0x2C, B 0x01 and OV set.
        const unsigned p = A() * static_cast<unsigned>(S(0xF0));
        A() = static_cast<uint8_t>(p);
        S(0xF0) = static_cast<uint8_t>(p >> 8);
        Psw() = static_cast<uint8_t>((Psw() & 0x7Bu) | (p > 0xFF ? 0x04u : 0));
        break;
      }
      // The PC stays put, so unless halt is this address, Run repeats the opcode until the limit,
      // counting each pass.
      case 0xA5: to = pc; break;
      case 0xA6: case 0xA7: Indirect(op & 1u) = Direct(o1); break;
      case 0xA8 ... 0xAF: R(op & 7u) = Direct(o1); break;
      case 0xB0: if (Bit(o1)) SetCy(false); break;
      case 0xB2: SetBit(o1, !Bit(o1)); break;
      case 0xB3: SetCy(!Cy()); break;
      case 0xB4 ... 0xBF: {
        const uint8_t first = op <= 0xB5 ? A() : op <= 0xB7 ? Indirect(op & 1u) : R(op & 7u);
        const uint8_t second = op == 0xB5 ? Direct(o1) : o1;
        // The comparison is unsigned, and the carry is updated whether or not the branch is taken.
        SetCy(first < second);
        if (first != second) to = Rel(next, o2);
        break;
      }
      case 0xC0: { const uint8_t v = Direct(o1); Push(v); break; }
      case 0xC2: SetBit(o1, false); break;
      case 0xC3: SetCy(false); break;
      case 0xC4: A() = static_cast<uint8_t>(A() << 4 | A() >> 4); break;
      case 0xC5 ... 0xCF: {
        uint8_t& t = Target(op == 0xC5 ? 0x05 : op, o1);
        const uint8_t v = t;
        t = A();
        A() = v;
        break;
      }
      // The value is popped before the store, so a POP into 0x81 leaves the popped byte as the
      // stack pointer.
      case 0xD0: { const uint8_t v = Pop(); Direct(o1) = v; break; }
      case 0xD2: SetBit(o1, true); break;
      case 0xD3: SetCy(true); break;
      case 0xD4: {
        unsigned v = A();
        bool c = Cy();
        // Decimal adjust after an addition: 0x56 + 0x67 leaves 0xBD, adding 6 gives 0xC3, and
        // adding 0x60 gives 0x123, so A is 0x23 with the carry set. A carry that was already set
        // is kept.
        if ((Psw() & 0x40u) || (v & 0xF) > 9) { v += 6; c = c || v > 0xFF; }
        if (c || (v & 0xF0u) > 0x90u) { v += 0x60; c = c || v > 0xFF; }
        A() = static_cast<uint8_t>(v);
        if (c) SetCy(true);
        break;
      }
      // The decrement comes before the test, so a counter starting at 0 wraps to 0xFF and loops
      // 256 times.
      case 0xD5: if (--Direct(o1) != 0) to = Rel(next, o2); break;
      case 0xD6: case 0xD7: {
        uint8_t& t = Indirect(op & 1u);
        const uint8_t a = A();
        A() = static_cast<uint8_t>((a & 0xF0u) | (t & 0x0Fu));
        t = static_cast<uint8_t>((t & 0xF0u) | (a & 0x0Fu));
        break;
      }
      case 0xD8 ... 0xDF: if (--R(op & 7u) != 0) to = Rel(next, o1); break;
      case 0xE0: A() = xdata[Dptr()]; break;
      // The high address byte comes from SFR 0xA0 (port 2): 0x12 there and 0x34 in R0 address
      // 0x1234.
      case 0xE2: case 0xE3: A() = xdata[static_cast<uint16_t>(S(0xA0) << 8 | R(op & 1u))]; break;
      case 0xE4: A() = 0; break;
      case 0xE5 ... 0xEF: A() = Source(op, o1); break;
      case 0xF0: xdata[Dptr()] = A(); break;
      case 0xF2: case 0xF3: xdata[static_cast<uint16_t>(S(0xA0) << 8 | R(op & 1u))] = A(); break;
      case 0xF4: A() = static_cast<uint8_t>(~A()); break;
      case 0xF5: Direct(o1) = A(); break;
      case 0xF6: case 0xF7: Indirect(op & 1u) = A(); break;
      case 0xF8 ... 0xFF: R(op & 7u) = A(); break;
      default: break;
    }
    pc = to;
    cycles += i8051::kOpcodes[op].cycles;
    // Runs last so that it sees the final A; it also replaces bit 0 of whatever the instruction
    // itself wrote to PSW.
    Psw() = static_cast<uint8_t>((Psw() & 0xFEu) | __builtin_parity(A()));
  }
};
