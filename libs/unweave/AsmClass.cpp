// The queries of TAsmClass: opcode facts from the shared table, branch
// classes, branch and call destinations, external memory cycles, the backward
// search for instruction boundaries, the base call-backs and the library's
// one piece of module state, the registered chip record.
#include <cstdio>
#include <cstring>
#include <vector>

#include "libs/unweave/Unweave.h"

using i8051::Branch;
using i8051::kOpcodes;
using i8051::Operand;

namespace {

ChipInfo* g_chip = nullptr;  // Set_UNWEAVE_Ref

// SFRs and the stack as the simulator's host reads them.
constexpr uint32_t kSP = 0x81, kDPL = 0x82, kDPH = 0x83, kPSW = 0xD0, kACC = 0xE0;

const i8051::Opcode* RowOf(const unsigned char* code) { return code ? &kOpcodes[code[0]] : nullptr; }

}  // namespace

void Set_UNWEAVE_Ref(ChipInfo* chip) { g_chip = chip; }
ChipInfo* UnweaveRegisteredChip() { return g_chip; }
void ResetUnweave() { g_chip = nullptr; }

int TAsmClass::LoadASMCharacteristics() {
  withTimer2_ = g_chip == nullptr || g_chip->timerCount > 2;
  return 1;
}

int TAsmClass::IsBranchCommand(unsigned char* code, int classification) const {
  const i8051::Opcode* row = RowOf(code);
  if (!row || !row->exists) return 0;
  switch (row->branch) {
    case Branch::None:
      return 0;
    case Branch::Call:
      return classification == 1 ? 1 : 0;
    default:
      return 1;
  }
}

int TAsmClass::FindRetCommand(unsigned char* code) const {
  const i8051::Opcode* row = RowOf(code);
  if (!row) return 0;
  return row->branch == Branch::Call || row->branch == Branch::Jump || row->branch == Branch::CondJump ? 1 : 0;
}

int TAsmClass::IsCall(unsigned char* code) const {
  const i8051::Opcode* row = RowOf(code);
  return row && row->branch == Branch::Call ? 1 : 0;
}

int TAsmClass::IsRelJump(unsigned char* code) const {
  const i8051::Opcode* row = RowOf(code);
  if (!row) return 0;
  for (Operand kind : row->operand)
    if (kind == Operand::Rel || kind == Operand::Addr11) return 1;
  return 0;
}

int TAsmClass::ExtractCallAddr(unsigned char* code, uint32_t address, uint32_t& target,
                               unsigned short available) const {
  unweave::Instruction in = unweave::Decode(code, available, address);
  if (!in.complete() || in.info->branch != Branch::Call) return 0;
  return unweave::DirectTarget(in, target) ? 1 : 0;
}

int TAsmClass::JumpBackAddr(unsigned char* code, uint32_t bytesLeft, uint32_t& target, uint32_t address) const {
  const std::size_t available = bytesLeft < unweave::kMaxInstructionLength ? bytesLeft : unweave::kMaxInstructionLength;
  unweave::Instruction in = unweave::Decode(code, available, address);
  uint32_t destination = 0;
  if (!unweave::DirectTarget(in, destination)) return 0;
  target = destination;
  // Compared as offsets in the bank: before the end of the range means the
  // jump can come back into it (a loop within the stepped line).
  return uint64_t{destination & 0xFFFFu} < uint64_t{address & 0xFFFFu} + bytesLeft ? 1 : 0;
}

bool TAsmClass::ReadByte(LOCATE space, uint32_t address, uint8_t& value) {
  unsigned char byte = 0;
  if (HereReadBlock(space, address, 1, &byte) != EC_OK) return false;
  value = byte;
  return true;
}

int TAsmClass::GetBranchAddr(unsigned char* code, uint32_t address, uint32_t& target, unsigned short available) {
  unweave::Instruction in = unweave::Decode(code, available, address);
  if (!in.complete() || !in.info->exists) return 0;
  const uint32_t bank = address & 0xFFFF0000u;
  switch (in.info->branch) {
    case Branch::Jump:
    case Branch::CondJump:
    case Branch::Call:
      return unweave::DirectTarget(in, target) ? 1 : 0;
    case Branch::Return:
    case Branch::ReturnInterrupt: {
      // The return address lies on the stack, high byte at SP.
      uint8_t sp = 0, high = 0, low = 0;
      if (!ReadByte(LOC_SFR, kSP, sp) || !ReadByte(LOC_DEFDATA, sp, high) ||
          !ReadByte(LOC_DEFDATA, static_cast<uint8_t>(sp - 1), low))
        return 0;
      target = bank | (uint32_t{high} << 8) | low;
      return 1;
    }
    case Branch::IndirectJump: {
      uint8_t a = 0, dpl = 0, dph = 0;
      if (!ReadByte(LOC_SFR, kACC, a) || !ReadByte(LOC_SFR, kDPL, dpl) || !ReadByte(LOC_SFR, kDPH, dph)) return 0;
      target = bank | ((((uint32_t{dph} << 8) | dpl) + a) & 0xFFFFu);
      return 1;
    }
    case Branch::None:
      break;
  }
  return 0;
}

int TAsmClass::AccessMemoryOpcode(unsigned char* code, uint32_t* memoryAddress, unsigned short available) {
  if (memoryAddress) *memoryAddress = kNoAddress;
  unweave::Instruction in = unweave::Decode(code, available, 0);
  if (!in.complete()) return 0;
  const uint8_t memory = in.info->memory;
  const int kind = (memory & i8051::kReadsXdata) ? 1 : (memory & i8051::kWritesXdata) ? 2 : 0;
  if (kind == 0 || memoryAddress == nullptr) return kind;
  // MOVX A,@DPTR (E0) and MOVX @DPTR,A (F0) use DPTR; the others @R0/@R1 of
  // the current bank, as an address in the first 256 bytes (as the simulator).
  const uint8_t op = in.opcode();
  if (op == 0xE0 || op == 0xF0) {
    uint8_t dpl = 0, dph = 0;
    if (ReadByte(LOC_SFR, kDPL, dpl) && ReadByte(LOC_SFR, kDPH, dph)) *memoryAddress = (uint32_t{dph} << 8) | dpl;
  } else {
    uint8_t psw = 0, ri = 0;
    if (ReadByte(LOC_SFR, kPSW, psw) && ReadByte(LOC_DEFDATA, (psw & 0x18u) + (op & 1u), ri)) *memoryAddress = ri;
  }
  return kind;
}

unsigned short TAsmClass::FindAddressBack(unsigned short blockLength, int count, unsigned char* block) const {
  if (block == nullptr || blockLength == 0 || count <= 0) return blockLength;
  // chain[i]: the number of instructions from i that end exactly at the end
  // of the block, -1 when the chain from i runs past it. The reserved 0xA5
  // is a one-byte line, as AsmCommand shows it, so chains run through it.
  std::vector<int> chain(blockLength + 1, -1);
  chain[blockLength] = 0;
  for (int i = blockLength - 1; i >= 0; --i) {
    const i8051::Opcode& row = kOpcodes[block[i]];
    const int next = i + row.length;
    if (next <= blockLength && chain[next] >= 0) chain[i] = chain[next] + 1;
  }
  int start = -1;
  for (int i = 0; i < blockLength; ++i)
    if (chain[i] > 0 && (start < 0 || chain[i] > chain[start])) start = i;
  if (start < 0) return static_cast<unsigned short>(blockLength > count ? blockLength - count : 0);
  int position = start;
  for (int skip = chain[start] - count; skip > 0; --skip) position += kOpcodes[block[position]].length;
  return static_cast<unsigned short>(position);
}

int TAsmClass::FindLineNumbered(uint32_t, Info_Union&, char*, int) { return 0; }

int TAsmClass::FindReplaceSymbolAddr(LOCATE, uint32_t, uint32_t, Info_Union&) { return 0; }

int TAsmClass::ReplaceFindNearestSymbolAddr(uint32_t, uint32_t, Info_Union&, LOCATE) { return 0; }

int TAsmClass::RetFindRegister(uint32_t address, char* name, int length) {
  if (name == nullptr || length <= 0 || address < 0x80 || address > 0xFF) return 0;
  const char* sfr = unweave::SfrName(static_cast<uint8_t>(address), withTimer2_);
  if (sfr == nullptr) return 0;
  std::snprintf(name, static_cast<std::size_t>(length), "%s", sfr);
  return 1;
}

int TAsmClass::RetFindBitRegister(uint32_t bitAddress, char* name, int length) {
  if (name == nullptr || length <= 0 || bitAddress < 0x80 || bitAddress > 0xFF) return 0;
  const uint8_t bit = static_cast<uint8_t>(bitAddress);
  if (const char* named = unweave::BitName(bit, withTimer2_)) {
    std::snprintf(name, static_cast<std::size_t>(length), "%s", named);
    return 1;
  }
  const char* sfr = unweave::SfrName(bit & 0xF8u, withTimer2_);  // bit n of a bit-addressable SFR
  if (sfr == nullptr) return 0;
  std::snprintf(name, static_cast<std::size_t>(length), "%s.%u", sfr, bit & 7u);
  return 1;
}

ERRORCODE TAsmClass::ReadCodeBlock(LOCATE, uint32_t, int32_t, unsigned char*) { return EC_INCONSISTENT; }

ERRORCODE TAsmClass::HereReadBlock(LOCATE, uint32_t, int32_t, unsigned char*) { return EC_INCONSISTENT; }
