/*
 * Checks the 8051 opcode table against itself and against known values. Lengths are recomputed
 * from the operand kinds, selected entries are compared with literal figures, and cycle counts are
 * tallied over the whole table. The last test covers the helpers that turn instruction bytes into
 * branch targets and register numbers.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "common/Opcodes8051.h"

namespace {

using i8051::kOpcodes;
using i8051::Operand;

// Operand bytes each kind takes in the instruction.
int BytesOf(Operand kind) {
  switch (kind) {
    case Operand::Direct: case Operand::Immediate: case Operand::Bit: case Operand::NotBit:
    case Operand::Rel: case Operand::Addr11:
      return 1;
    case Operand::Immediate16: case Operand::Addr16:
      return 2;
    // Registers and other operands implied by the opcode add no bytes. A new kind that does occupy
    // bytes needs its own case, or the length check counts it as zero.
    default:
      return 0;
  }
}

TEST(OpcodeTable, LengthEqualsOpcodePlusOperandBytes) {
  for (int op = 0; op < 256; ++op) {
    if (!kOpcodes[op].exists) continue;
    int bytes = 1;
    for (Operand kind : kOpcodes[op].operand) bytes += BytesOf(kind);
    EXPECT_EQ(kOpcodes[op].length, bytes) << std::hex << op << " " << kOpcodes[op].mnemonic;
  }
}

TEST(OpcodeTable, KnownEntriesFromTheDataSheet) {
  struct Case {
    int opcode;
    const char* mnemonic;
    int length;
    int cycles;
  } cases[] = {{0x00, "NOP", 1, 1},  {0x02, "LJMP", 3, 2},  {0x12, "LCALL", 3, 2}, {0xF1, "ACALL", 2, 2},
               {0xE1, "AJMP", 2, 2}, {0x84, "DIV", 1, 4},   {0xA4, "MUL", 1, 4},   {0x85, "MOV", 3, 2},
               {0x90, "MOV", 3, 2},  {0xA3, "INC", 1, 2},   {0xD5, "DJNZ", 3, 2},  {0xDF, "DJNZ", 2, 2},
               {0xB7, "CJNE", 3, 2}, {0xE3, "MOVX", 1, 2},  {0x93, "MOVC", 1, 2},  {0xA2, "MOV", 2, 1},
               {0x92, "MOV", 2, 2},  {0x72, "ORL", 2, 2},   {0x43, "ORL", 3, 2},   {0x8F, "MOV", 2, 2},
               {0xAF, "MOV", 2, 2},  {0x32, "RETI", 1, 2},  {0xFF, "MOV", 1, 1},   {0xD4, "DA", 1, 1}};
  for (const Case& c : cases) {
    EXPECT_STREQ(kOpcodes[c.opcode].mnemonic, c.mnemonic) << std::hex << c.opcode;
    EXPECT_EQ(kOpcodes[c.opcode].length, c.length) << std::hex << c.opcode;
    EXPECT_EQ(kOpcodes[c.opcode].cycles, c.cycles) << std::hex << c.opcode;
  }
  EXPECT_FALSE(kOpcodes[0xA5].exists);
  // MOV direct,direct (0x85) stores its source address before the destination, the reverse of the
  // written order; 0x75 keeps the destination first.
  EXPECT_TRUE(kOpcodes[0x85].sourceFirst);
  EXPECT_FALSE(kOpcodes[0x75].sourceFirst);
}

TEST(OpcodeTable, CyclesPerMnemonicGroupAreConsistent) {
  // The standard 8051 has 255 opcodes: 1-cycle, 2-cycle and the two 4-cycle ones.
  std::map<int, int> byCycles;
  for (const auto& op : kOpcodes)
    if (op.exists) ++byCycles[op.cycles];
  EXPECT_EQ(byCycles[4], 2);
  // Reading a missing map key yields 0, so an entry with any other cycle count makes this sum fall
  // short of 255.
  EXPECT_EQ(byCycles[1] + byCycles[2] + byCycles[4], 255);
}

TEST(OpcodeTable, BranchTargets) {
  // The next instruction is at 0x0800, which supplies the upper five bits; the top three opcode
  // bits (7) and 0x23 give 0x723.
  EXPECT_EQ(i8051::Addr11Target(0x07FE, 0xE1, 0x23), 0x0F23) << "page of the next instruction";
  EXPECT_EQ(i8051::Addr11Target(0x1234, 0x01, 0x00), 0x1000);
  EXPECT_EQ(i8051::RelTarget(0x0100, 2, 0xFE), 0x0100) << "SJMP $";
  EXPECT_EQ(i8051::RelTarget(0xFFFE, 2, 0x05), 0x0005) << "wraps at 64 KB";
  // Rn is the low three opcode bits, AtRi only the lowest.
  EXPECT_EQ(i8051::RegisterOf(0xEF, Operand::Rn), 7u);
  EXPECT_EQ(i8051::RegisterOf(0xE7, Operand::AtRi), 1u);
}

}  // namespace
