// Decoding of one 8051 instruction from a byte buffer of known length, on top
// of the shared opcode table: the instruction's bytes, the operand byte that
// belongs to each written operand, and the destination of a direct branch.
//
// Decoding never reads past the buffer: an instruction whose bytes run past
// the end comes back as `Truncated` with the bytes that are there. Code
// addresses keep their bits above 16 (the bank of a banked program); a branch
// destination stays in the bank of the instruction.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/Opcodes8051.h"

namespace unweave {

inline constexpr int kMaxInstructionLength = 3;

enum class DecodeStatus : uint8_t {
  Ok,         // the whole instruction is in the buffer
  Truncated,  // the buffer ends inside the instruction
  Empty,      // no byte to decode
};

struct Instruction {
  uint32_t address = 0;           // code address of the first byte
  uint8_t bytes[kMaxInstructionLength] = {};  // the bytes present; the rest 0
  uint8_t length = 0;             // length by the opcode table (1 to 3)
  uint8_t available = 0;          // bytes present in the buffer (<= length)
  DecodeStatus status = DecodeStatus::Empty;
  const i8051::Opcode* info = nullptr;  // the table row; null when Empty

  uint8_t opcode() const { return bytes[0]; }
  bool complete() const { return status == DecodeStatus::Ok; }
};

// Decodes the instruction at code[0] (`available` bytes readable) at address.
Instruction Decode(const uint8_t* code, std::size_t available, uint32_t address);

// The byte that encodes written operand `index` (0-based) of a complete
// instruction; 0 for operands without a byte (A, Rn, @Ri, ...).
uint8_t OperandByte(const Instruction& instruction, int index);

// Position (1 or 2) of written operand `index` in the instruction's bytes,
// 0 when the operand has no byte. Immediate16 and Addr16 start there.
int OperandOffset(const i8051::Opcode& opcode, int index);

// The destination of a jump or call that carries it in the instruction
// (LJMP, AJMP, SJMP, the conditional jumps, LCALL, ACALL); false for every
// other instruction and for an incomplete one.
bool DirectTarget(const Instruction& instruction, uint32_t& target);

}  // namespace unweave
