// ADD, ADDC, SUBB and DA A over every operand, carry and auxiliary carry,
// through the step, against a reference written from the data sheet with
// wide signed integers.
#include "debug/simulator/tests/SimFixture.h"

namespace {

// Each instruction is run through the simulator's own step and compared with arithmetic worked out
// separately in plain ints, so an error in the step is not repeated in the expectation. The loops
// set A, PSW and, where needed, B, then Step places the opcode at the PC and executes it. The
// reference functions return the result byte with the carry, auxiliary carry and overflow as 0 or
// 1. MUL and DIV are checked inline instead, against C++'s own product, quotient and remainder.
struct Reference {
  int result, cy, ac, ov;
};

// Auxiliary carry comes from the low digits alone, overflow from the operands read as signed
// bytes. For 0x7F + 0x01 the sum is 0x80: no carry, but AC is set (15 + 1 > 15) and OV too (128 >
// 127).
Reference AddReference(int a, int b, int carry) {
  const int sum = a + b + carry;
  const int signedSum = static_cast<int8_t>(a) + static_cast<int8_t>(b) + carry;
  return {sum & 0xFF, sum > 255, (a % 16) + (b % 16) + carry > 15, signedSum < -128 || signedSum > 127};
}

// Both borrows show as negative differences. 0x80 - 0x01 gives 0x7F without CY, but with AC (0 - 1
// < 0) and OV (-129 < -128).
Reference SubbReference(int a, int b, int borrow) {
  const int diff = a - b - borrow;
  const int signedDiff = static_cast<int8_t>(a) - static_cast<int8_t>(b) - borrow;
  return {diff & 0xFF, diff < 0, (a % 16) - (b % 16) - borrow < 0, signedDiff < -128 || signedDiff > 127};
}

// DA A from the data sheet: decimal digits of A, corrected by the carries.
Reference DaReference(int a, int ac, int cy) {
  int value = a;
  int carry = cy;
  if ((value & 0x0F) > 9 || ac) {
    value += 0x06;
    // The low correction can itself overflow the byte, and the mask below would lose that. From
    // 0xFA, adding 6 leaves 0x00 with carry 1, so the high step still adds 0x60. Carry is only
    // ever set here, so an incoming CY survives.
    if (value > 0xFF) carry = 1;
    value &= 0xFF;
  }
  if ((value >> 4) > 9 || carry) {
    value += 0x60;
    if (value > 0xFF) carry = 1;
    value &= 0xFF;
  }
  return {value, carry, ac, 0};
}

using Arithmetic = SimFixture;

void ExpectFlags(uint8_t a, uint8_t psw, const Reference& r, int a0, int b0, int c0) {
  ASSERT_EQ(a, r.result) << a0 << " " << b0 << " " << c0;
  ASSERT_EQ((psw >> 7) & 1, r.cy) << a0 << " " << b0 << " " << c0;
  ASSERT_EQ((psw >> 6) & 1, r.ac) << a0 << " " << b0 << " " << c0;
  ASSERT_EQ((psw >> 2) & 1, r.ov) << a0 << " " << b0 << " " << c0;
}

TEST_F(Arithmetic, AddAddcSubbEveryOperandAndCarry) {
  struct Op {
    const char* name;
    uint8_t opcode;
    bool usesCarry;
    Reference (*reference)(int, int, int);
  };
  const Op ops[] = {{"ADD", 0x24, false, AddReference},
                    {"ADDC", 0x34, true, AddReference},
                    {"SUBB", 0x94, true, SubbReference}};
  for (const Op& op : ops) {
    SCOPED_TRACE(op.name);
    for (int carry = 0; carry < 2; ++carry) {
      for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; ++b) {
          // The step moves the PC on, so it goes back to 0 for the code to be placed at the same
          // address each time.
          host->pc = 0;
          A() = static_cast<uint8_t>(a);
          Psw() = carry ? 0xC4 : 0x44;  // CY as given; AC and OV set to see them change
          Step({op.opcode, static_cast<uint8_t>(b)});
          // ADD gets a reference carry of 0 even when CY was set, which proves that it ignores CY.
          ExpectFlags(A(), Psw(), op.reference(a, b, op.usesCarry ? carry : 0), a, b, carry);
        }
      }
    }
  }
}

TEST_F(Arithmetic, DaEveryAccumulatorAndCarryPair) {
  for (int flags = 0; flags < 4; ++flags) {
    const int ac = flags & 1, cy = flags >> 1;
    for (int a = 0; a < 256; ++a) {
      host->pc = 0;
      A() = static_cast<uint8_t>(a);
      Psw() = static_cast<uint8_t>((cy << 7) | (ac << 6));
      Step({0xD4});
      const Reference r = DaReference(a, ac, cy);
      ASSERT_EQ(A(), r.result) << a << " ac " << ac << " cy " << cy;
      ASSERT_EQ(Cy(), r.cy != 0) << a << " ac " << ac << " cy " << cy;
      ASSERT_EQ(Ac(), ac != 0) << "DA leaves AC";
    }
  }
}

TEST_F(Arithmetic, MulAndDivEveryOperandPair) {
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) {
      host->pc = 0;
      A() = static_cast<uint8_t>(a);
      B() = static_cast<uint8_t>(b);
      // CY starts set so that the check below sees the instruction clear it; it is set again
      // before DIV because MUL has cleared it.
      Psw() = 0x80;
      Step({0xA4});
      // B holds the high byte: 255 * 255 = 0xFE01 leaves 0xFE in B and 0x01 in A.
      ASSERT_EQ(B() << 8 | A(), a * b);
      ASSERT_EQ(Ov(), a * b > 255);
      ASSERT_FALSE(Cy());
      host->pc = 0;
      A() = static_cast<uint8_t>(a);
      B() = static_cast<uint8_t>(b);
      Psw() = 0x80;
      Step({0x84});
      ASSERT_FALSE(Cy());
      ASSERT_EQ(Ov(), b == 0);
      // Division by zero must leave A and B as they were, and the conditional also keeps the test
      // itself from dividing by zero.
      ASSERT_EQ(A(), b ? a / b : a);
      ASSERT_EQ(B(), b ? a % b : b);
    }
  }
}

}  // namespace
