// The one table of the 256 opcodes of the standard 8051: mnemonic, operand
// kinds in the order they are written, instruction length, machine cycles,
// branch class and the memory that the instruction reaches besides its
// operands. The disassembler, the one-line assembler and the simulator's flat
// test host all read it, so they can never disagree.
//
// The table is built at compile time from rows of opcode groups: a row names
// its first opcode and how many follow it (8 for the Rn forms, 2 for @Ri,
// the eight AJMP/ACALL pages). Operand bytes follow the opcode in the order
// of the operands, except MOV direct,direct (0x85), whose source byte comes
// first (`sourceFirst`).
#pragma once

#include <array>
#include <cstdint>

namespace i8051 {

enum class Operand : uint8_t {
  None,
  A,           // accumulator
  AB,          // the A:B pair of MUL and DIV
  C,           // carry flag
  DPTR,
  AtDPTR,      // @DPTR
  AtA_DPTR,    // @A+DPTR
  AtA_PC,      // @A+PC
  Rn,          // R0..R7, register number in opcode bits 0-2
  AtRi,        // @R0 or @R1, register number in opcode bit 0
  Direct,      // direct address byte
  Immediate,   // #data8
  Immediate16, // #data16, high byte first
  Bit,         // bit address byte
  NotBit,      // /bit
  Rel,         // signed offset from the next instruction
  Addr11,      // page address: opcode bits 5-7 and one byte
  Addr16,      // absolute address, high byte first
};

enum class Branch : uint8_t {
  None,
  Jump,             // AJMP, LJMP, SJMP
  IndirectJump,     // JMP @A+DPTR
  CondJump,         // JC, JNC, JZ, JNZ, JB, JNB, JBC, CJNE, DJNZ
  Call,             // ACALL, LCALL
  Return,           // RET
  ReturnInterrupt,  // RETI
};

enum MemoryAccess : uint8_t {
  kNoMemory = 0,
  kReadsCode = 1,    // MOVC
  kReadsXdata = 2,   // MOVX A,...
  kWritesXdata = 4,  // MOVX ...,A
  kPushes = 8,       // PUSH and calls
  kPops = 16,        // POP and returns
};

struct Opcode {
  const char* mnemonic;          // "MOV", "LJMP"; "???" for the reserved opcode
  Operand operand[3];            // in written order, None when absent
  uint8_t length;                // bytes, 1 to 3
  uint8_t cycles;                // machine cycles of a standard 12-clock 8051
  Branch branch;
  uint8_t memory;                // MemoryAccess bits
  bool exists;                   // false only for 0xA5
  bool sourceFirst;              // operand bytes are in reverse order (0x85)
};

namespace detail {

struct Row {
  uint8_t first;
  uint8_t count;
  uint8_t step;
  Opcode opcode;
};

constexpr Opcode Op(const char* mnemonic, uint8_t length, uint8_t cycles, Operand a = Operand::None,
                    Operand b = Operand::None, Operand c = Operand::None, Branch branch = Branch::None,
                    uint8_t memory = kNoMemory) {
  return Opcode{mnemonic, {a, b, c}, length, cycles, branch, memory, true, false};
}

using O = Operand;
using B = Branch;

// clang-format off
constexpr Row kRows[] = {
  // opcode  n  step
  {0x00, 1, 1, Op("NOP", 1, 1)},
  {0x01, 8, 0x20, Op("AJMP", 2, 2, O::Addr11, O::None, O::None, B::Jump)},
  {0x11, 8, 0x20, Op("ACALL", 2, 2, O::Addr11, O::None, O::None, B::Call, kPushes)},
  {0x02, 1, 1, Op("LJMP", 3, 2, O::Addr16, O::None, O::None, B::Jump)},
  {0x03, 1, 1, Op("RR", 1, 1, O::A)},
  {0x04, 1, 1, Op("INC", 1, 1, O::A)},
  {0x05, 1, 1, Op("INC", 2, 1, O::Direct)},
  {0x06, 2, 1, Op("INC", 1, 1, O::AtRi)},
  {0x08, 8, 1, Op("INC", 1, 1, O::Rn)},
  {0x10, 1, 1, Op("JBC", 3, 2, O::Bit, O::Rel, O::None, B::CondJump)},
  {0x12, 1, 1, Op("LCALL", 3, 2, O::Addr16, O::None, O::None, B::Call, kPushes)},
  {0x13, 1, 1, Op("RRC", 1, 1, O::A)},
  {0x14, 1, 1, Op("DEC", 1, 1, O::A)},
  {0x15, 1, 1, Op("DEC", 2, 1, O::Direct)},
  {0x16, 2, 1, Op("DEC", 1, 1, O::AtRi)},
  {0x18, 8, 1, Op("DEC", 1, 1, O::Rn)},
  {0x20, 1, 1, Op("JB", 3, 2, O::Bit, O::Rel, O::None, B::CondJump)},
  {0x22, 1, 1, Op("RET", 1, 2, O::None, O::None, O::None, B::Return, kPops)},
  {0x23, 1, 1, Op("RL", 1, 1, O::A)},
  {0x24, 1, 1, Op("ADD", 2, 1, O::A, O::Immediate)},
  {0x25, 1, 1, Op("ADD", 2, 1, O::A, O::Direct)},
  {0x26, 2, 1, Op("ADD", 1, 1, O::A, O::AtRi)},
  {0x28, 8, 1, Op("ADD", 1, 1, O::A, O::Rn)},
  {0x30, 1, 1, Op("JNB", 3, 2, O::Bit, O::Rel, O::None, B::CondJump)},
  {0x32, 1, 1, Op("RETI", 1, 2, O::None, O::None, O::None, B::ReturnInterrupt, kPops)},
  {0x33, 1, 1, Op("RLC", 1, 1, O::A)},
  {0x34, 1, 1, Op("ADDC", 2, 1, O::A, O::Immediate)},
  {0x35, 1, 1, Op("ADDC", 2, 1, O::A, O::Direct)},
  {0x36, 2, 1, Op("ADDC", 1, 1, O::A, O::AtRi)},
  {0x38, 8, 1, Op("ADDC", 1, 1, O::A, O::Rn)},
  {0x40, 1, 1, Op("JC", 2, 2, O::Rel, O::None, O::None, B::CondJump)},
  {0x42, 1, 1, Op("ORL", 2, 1, O::Direct, O::A)},
  {0x43, 1, 1, Op("ORL", 3, 2, O::Direct, O::Immediate)},
  {0x44, 1, 1, Op("ORL", 2, 1, O::A, O::Immediate)},
  {0x45, 1, 1, Op("ORL", 2, 1, O::A, O::Direct)},
  {0x46, 2, 1, Op("ORL", 1, 1, O::A, O::AtRi)},
  {0x48, 8, 1, Op("ORL", 1, 1, O::A, O::Rn)},
  {0x50, 1, 1, Op("JNC", 2, 2, O::Rel, O::None, O::None, B::CondJump)},
  {0x52, 1, 1, Op("ANL", 2, 1, O::Direct, O::A)},
  {0x53, 1, 1, Op("ANL", 3, 2, O::Direct, O::Immediate)},
  {0x54, 1, 1, Op("ANL", 2, 1, O::A, O::Immediate)},
  {0x55, 1, 1, Op("ANL", 2, 1, O::A, O::Direct)},
  {0x56, 2, 1, Op("ANL", 1, 1, O::A, O::AtRi)},
  {0x58, 8, 1, Op("ANL", 1, 1, O::A, O::Rn)},
  {0x60, 1, 1, Op("JZ", 2, 2, O::Rel, O::None, O::None, B::CondJump)},
  {0x62, 1, 1, Op("XRL", 2, 1, O::Direct, O::A)},
  {0x63, 1, 1, Op("XRL", 3, 2, O::Direct, O::Immediate)},
  {0x64, 1, 1, Op("XRL", 2, 1, O::A, O::Immediate)},
  {0x65, 1, 1, Op("XRL", 2, 1, O::A, O::Direct)},
  {0x66, 2, 1, Op("XRL", 1, 1, O::A, O::AtRi)},
  {0x68, 8, 1, Op("XRL", 1, 1, O::A, O::Rn)},
  {0x70, 1, 1, Op("JNZ", 2, 2, O::Rel, O::None, O::None, B::CondJump)},
  {0x72, 1, 1, Op("ORL", 2, 2, O::C, O::Bit)},
  {0x73, 1, 1, Op("JMP", 1, 2, O::AtA_DPTR, O::None, O::None, B::IndirectJump)},
  {0x74, 1, 1, Op("MOV", 2, 1, O::A, O::Immediate)},
  {0x75, 1, 1, Op("MOV", 3, 2, O::Direct, O::Immediate)},
  {0x76, 2, 1, Op("MOV", 2, 1, O::AtRi, O::Immediate)},
  {0x78, 8, 1, Op("MOV", 2, 1, O::Rn, O::Immediate)},
  {0x80, 1, 1, Op("SJMP", 2, 2, O::Rel, O::None, O::None, B::Jump)},
  {0x82, 1, 1, Op("ANL", 2, 2, O::C, O::Bit)},
  {0x83, 1, 1, Op("MOVC", 1, 2, O::A, O::AtA_PC, O::None, B::None, kReadsCode)},
  {0x84, 1, 1, Op("DIV", 1, 4, O::AB)},
  {0x85, 1, 1, Op("MOV", 3, 2, O::Direct, O::Direct)},
  {0x86, 2, 1, Op("MOV", 2, 2, O::Direct, O::AtRi)},
  {0x88, 8, 1, Op("MOV", 2, 2, O::Direct, O::Rn)},
  {0x90, 1, 1, Op("MOV", 3, 2, O::DPTR, O::Immediate16)},
  {0x92, 1, 1, Op("MOV", 2, 2, O::Bit, O::C)},
  {0x93, 1, 1, Op("MOVC", 1, 2, O::A, O::AtA_DPTR, O::None, B::None, kReadsCode)},
  {0x94, 1, 1, Op("SUBB", 2, 1, O::A, O::Immediate)},
  {0x95, 1, 1, Op("SUBB", 2, 1, O::A, O::Direct)},
  {0x96, 2, 1, Op("SUBB", 1, 1, O::A, O::AtRi)},
  {0x98, 8, 1, Op("SUBB", 1, 1, O::A, O::Rn)},
  {0xA0, 1, 1, Op("ORL", 2, 2, O::C, O::NotBit)},
  {0xA2, 1, 1, Op("MOV", 2, 1, O::C, O::Bit)},
  {0xA3, 1, 1, Op("INC", 1, 2, O::DPTR)},
  {0xA4, 1, 1, Op("MUL", 1, 4, O::AB)},
  {0xA5, 1, 1, Opcode{"???", {O::None, O::None, O::None}, 1, 1, B::None, kNoMemory, false, false}},
  {0xA6, 2, 1, Op("MOV", 2, 2, O::AtRi, O::Direct)},
  {0xA8, 8, 1, Op("MOV", 2, 2, O::Rn, O::Direct)},
  {0xB0, 1, 1, Op("ANL", 2, 2, O::C, O::NotBit)},
  {0xB2, 1, 1, Op("CPL", 2, 1, O::Bit)},
  {0xB3, 1, 1, Op("CPL", 1, 1, O::C)},
  {0xB4, 1, 1, Op("CJNE", 3, 2, O::A, O::Immediate, O::Rel, B::CondJump)},
  {0xB5, 1, 1, Op("CJNE", 3, 2, O::A, O::Direct, O::Rel, B::CondJump)},
  {0xB6, 2, 1, Op("CJNE", 3, 2, O::AtRi, O::Immediate, O::Rel, B::CondJump)},
  {0xB8, 8, 1, Op("CJNE", 3, 2, O::Rn, O::Immediate, O::Rel, B::CondJump)},
  {0xC0, 1, 1, Op("PUSH", 2, 2, O::Direct, O::None, O::None, B::None, kPushes)},
  {0xC2, 1, 1, Op("CLR", 2, 1, O::Bit)},
  {0xC3, 1, 1, Op("CLR", 1, 1, O::C)},
  {0xC4, 1, 1, Op("SWAP", 1, 1, O::A)},
  {0xC5, 1, 1, Op("XCH", 2, 1, O::A, O::Direct)},
  {0xC6, 2, 1, Op("XCH", 1, 1, O::A, O::AtRi)},
  {0xC8, 8, 1, Op("XCH", 1, 1, O::A, O::Rn)},
  {0xD0, 1, 1, Op("POP", 2, 2, O::Direct, O::None, O::None, B::None, kPops)},
  {0xD2, 1, 1, Op("SETB", 2, 1, O::Bit)},
  {0xD3, 1, 1, Op("SETB", 1, 1, O::C)},
  {0xD4, 1, 1, Op("DA", 1, 1, O::A)},
  {0xD5, 1, 1, Op("DJNZ", 3, 2, O::Direct, O::Rel, O::None, B::CondJump)},
  {0xD6, 2, 1, Op("XCHD", 1, 1, O::A, O::AtRi)},
  {0xD8, 8, 1, Op("DJNZ", 2, 2, O::Rn, O::Rel, O::None, B::CondJump)},
  {0xE0, 1, 1, Op("MOVX", 1, 2, O::A, O::AtDPTR, O::None, B::None, kReadsXdata)},
  {0xE2, 2, 1, Op("MOVX", 1, 2, O::A, O::AtRi, O::None, B::None, kReadsXdata)},
  {0xE4, 1, 1, Op("CLR", 1, 1, O::A)},
  {0xE5, 1, 1, Op("MOV", 2, 1, O::A, O::Direct)},
  {0xE6, 2, 1, Op("MOV", 1, 1, O::A, O::AtRi)},
  {0xE8, 8, 1, Op("MOV", 1, 1, O::A, O::Rn)},
  {0xF0, 1, 1, Op("MOVX", 1, 2, O::AtDPTR, O::A, O::None, B::None, kWritesXdata)},
  {0xF2, 2, 1, Op("MOVX", 1, 2, O::AtRi, O::A, O::None, B::None, kWritesXdata)},
  {0xF4, 1, 1, Op("CPL", 1, 1, O::A)},
  {0xF5, 1, 1, Op("MOV", 2, 1, O::Direct, O::A)},
  {0xF6, 2, 1, Op("MOV", 1, 1, O::AtRi, O::A)},
  {0xF8, 8, 1, Op("MOV", 1, 1, O::Rn, O::A)},
};
// clang-format on

constexpr std::array<Opcode, 256> Build() {
  std::array<Opcode, 256> table{};
  for (const Row& row : kRows) {
    for (unsigned i = 0; i < row.count; ++i) {
      Opcode op = row.opcode;
      op.sourceFirst = row.first == 0x85;
      table[static_cast<uint8_t>(row.first + i * row.step)] = op;
    }
  }
  return table;
}

constexpr bool EveryOpcodeDefined(const std::array<Opcode, 256>& table) {
  for (const Opcode& op : table)
    if (op.mnemonic == nullptr || op.length == 0) return false;
  return true;
}

}  // namespace detail

inline constexpr std::array<Opcode, 256> kOpcodes = detail::Build();
static_assert(detail::EveryOpcodeDefined(kOpcodes), "every opcode has a row");

// Register number of an Rn or @Ri operand.
constexpr unsigned RegisterOf(uint8_t opcode, Operand kind) {
  return kind == Operand::AtRi ? (opcode & 1u) : (opcode & 7u);
}

// Target of an AJMP/ACALL at `address`: the page of the next instruction.
constexpr uint16_t Addr11Target(uint16_t address, uint8_t opcode, uint8_t low) {
  return static_cast<uint16_t>(((address + 2) & 0xF800) | ((opcode & 0xE0u) << 3) | low);
}

// Target of a relative jump: the next instruction plus the signed offset.
constexpr uint16_t RelTarget(uint16_t address, uint8_t length, uint8_t offset) {
  return static_cast<uint16_t>(address + length + static_cast<int8_t>(offset));
}

}  // namespace i8051
