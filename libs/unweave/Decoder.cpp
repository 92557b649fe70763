// Decoding of one instruction: table lookup by the first byte, bounded copy
// of the instruction's bytes, operand positions in written order (MOV
// direct,direct stores its source byte first) and direct branch targets.
#include "libs/unweave/Decoder.h"

namespace unweave {

using i8051::Operand;

namespace {

// Gives how many instruction bytes an operand kind takes up. Addr11 counts one because its three
// high bits sit in the opcode byte. A kind left to the default counts zero, which would shift the
// offset of each byte operand after it.
int BytesOf(Operand kind) {
  switch (kind) {
    case Operand::Direct:
    case Operand::Immediate:
    case Operand::Bit:
    case Operand::NotBit:
    case Operand::Rel:
    case Operand::Addr11:
      return 1;
    case Operand::Immediate16:
    case Operand::Addr16:
      return 2;
    default:
      return 0;
  }
}

}  // namespace

Instruction Decode(const uint8_t* code, std::size_t available, uint32_t address) {
  Instruction out;
  out.address = address;
  if (code == nullptr || available == 0) return out;
  const i8051::Opcode& info = i8051::kOpcodes[code[0]];
  out.info = &info;
  out.length = info.length;
  // Capped at the instruction length, so a longer buffer still gives Ok. An LJMP with two bytes
  // left gets available 2, Truncated, and bytes[2] stays 0.
  out.available = static_cast<uint8_t>(available < info.length ? available : info.length);
  for (int i = 0; i < out.available; ++i) out.bytes[i] = code[i];
  out.status = out.available == out.length ? DecodeStatus::Ok : DecodeStatus::Truncated;
  return out;
}

int OperandOffset(const i8051::Opcode& opcode, int index) {
  if (index < 0 || index > 2 || BytesOf(opcode.operand[index]) == 0) return 0;
  // MOV 30H,40H is stored as 85 40 30: index 0 finds 30H at offset 2, index 1 finds 40H at offset
  // 1.
  if (opcode.sourceFirst) return index == 0 ? 2 : 1;  // MOV direct,direct: source, then destination
  // Starts behind the opcode. In CJNE A,#12H,rel the A adds nothing, so the immediate is at 1 and
  // rel at 2.
  int offset = 1;
  for (int i = 0; i < index; ++i) offset += BytesOf(opcode.operand[i]);
  return offset;
}

uint8_t OperandByte(const Instruction& instruction, int index) {
  if (!instruction.complete()) return 0;
  int offset = OperandOffset(*instruction.info, index);
  // Offset 0 is the opcode's own place, so it can stand for "no byte".
  return offset == 0 ? 0 : instruction.bytes[offset];
}

bool DirectTarget(const Instruction& instruction, uint32_t& target) {
  if (!instruction.complete()) return false;
  const i8051::Opcode& info = *instruction.info;
  if (info.branch != i8051::Branch::Jump && info.branch != i8051::Branch::CondJump &&
      info.branch != i8051::Branch::Call)
    return false;
  // The target is worked out in 16 bits and the bank put back: SJMP with offset 03 at 10100H gives
  // 0105H, then 10105H.
  const uint32_t bank = instruction.address & 0xFFFF0000u;
  const uint16_t here = static_cast<uint16_t>(instruction.address);
  // The destination has no fixed operand position: first in LJMP, third in CJNE.
  for (int i = 0; i < 3; ++i) {
    const int offset = OperandOffset(info, i);
    switch (info.operand[i]) {
      case Operand::Addr16:
        target = bank | (uint32_t{instruction.bytes[offset]} << 8) | instruction.bytes[offset + 1];
        return true;
      case Operand::Addr11:
        target = bank | i8051::Addr11Target(here, instruction.opcode(), instruction.bytes[offset]);
        return true;
      case Operand::Rel:
        target = bank | i8051::RelTarget(here, info.length, instruction.bytes[offset]);
        return true;
      default:
        break;
    }
  }
  return false;
}

}  // namespace unweave
