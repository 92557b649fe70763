// Instruction texts of TAsmClass: the mnemonic, one blank and the operands in
// written order, each formed by its operand kind. Registers and bits get the
// host's register names, code and data addresses the host's symbols; with
// the mixed flag, a code destination without a symbol gets the source line
// that begins there, as a trailing comment. Texts are built in a std::string and
// copied out cut to kTextLimit characters.
#include <cstdio>
#include <cstring>

#include "libs/unweave/Unweave.h"

using i8051::Operand;

namespace {

constexpr std::size_t kTextLimit = 254;  // callers pass buffers of 255 bytes

// Hexadecimal in the assembler's form: a leading 0 when the first digit is a
// letter, then the H suffix ("0FFH", "12H", "0ABCDH").
std::string Hex(uint32_t value, int digits) {
  char digitsText[16], text[20];
  std::snprintf(digitsText, sizeof digitsText, "%0*X", digits, value);
  std::snprintf(text, sizeof text, "%s%sH", digitsText[0] >= 'A' ? "0" : "", digitsText);
  return text;
}

// prefix + text, appended rather than inserted (GCC 12 warns falsely about
// the insertion that operator+(const char*, std::string&&) does).
std::string Prefixed(const char* prefix, const std::string& text) {
  std::string out = prefix;
  out += text;
  return out;
}

void CopyOut(const std::string& text, char* out) {
  const std::size_t n = text.size() < kTextLimit ? text.size() : kTextLimit;
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

std::string DataBytes(const uint8_t* bytes, int count) {
  std::string text = "DB ";
  for (int i = 0; i < count; ++i) {
    if (i) text += ",";
    text += Hex(bytes[i], 2);
  }
  return text;
}

}  // namespace

bool TAsmClass::SymbolAt(LOCATE space, uint32_t address, std::string& name) {
  Info_Union info;
  std::memset(&info, 0, sizeof info);
  if (FindReplaceSymbolAddr(space, address, 1, info) != 1) return false;
  info.symbol.name[kNameLength - 1] = '\0';
  if (info.symbol.name[0] == '\0') return false;
  name = info.symbol.name;
  return true;
}

std::string TAsmClass::DirectText(uint8_t address) {
  char name[kNameLength] = {};
  if (address >= 0x80 && RetFindRegister(address, name, sizeof name) == 1 && name[0] != '\0') return name;
  std::string symbol;
  if (address < 0x80 && SymbolAt(LOC_DATA, address, symbol)) return symbol;
  return Hex(address, 2);
}

std::string TAsmClass::BitText(uint8_t bit) {
  char name[kNameLength] = {};
  if (bit >= 0x80) {
    if (RetFindBitRegister(bit, name, sizeof name) == 1 && name[0] != '\0') return name;
    return Hex(bit & 0xF8u, 2) + "." + std::to_string(bit & 7u);
  }
  std::string symbol;
  if (SymbolAt(LOC_BIT, bit, symbol)) return symbol;
  return Hex(0x20u + bit / 8u, 2) + "." + std::to_string(bit & 7u);  // bit-addressable RAM 20H-2FH
}

std::string TAsmClass::CodeText(uint32_t target, bool mixed, std::string& comment) {
  std::string symbol;
  if (SymbolAt(LOC_CODE, target, symbol)) return symbol;
  if (mixed) {
    Info_Union line;
    std::memset(&line, 0, sizeof line);
    char module[kNameLength] = {};
    if (FindLineNumbered(target, line, module, sizeof module - 1) == 1) {
      module[sizeof module - 1] = '\0';
      comment = Prefixed(" ; #", module) + "#" + std::to_string(line.line.line);
    }
  }
  return Hex(target & 0xFFFFu, 4);
}

std::string TAsmClass::OperandText(const unweave::Instruction& in, int index, bool mixed, std::string& comment) {
  const Operand kind = in.info->operand[index];
  const uint8_t byte = unweave::OperandByte(in, index);
  const int offset = unweave::OperandOffset(*in.info, index);
  switch (kind) {
    case Operand::None: return "";
    case Operand::A: return "A";
    case Operand::AB: return "AB";
    case Operand::C: return "C";
    case Operand::DPTR: return "DPTR";
    case Operand::AtDPTR: return "@DPTR";
    case Operand::AtA_DPTR: return "@A+DPTR";
    case Operand::AtA_PC: return "@A+PC";
    case Operand::Rn: return Prefixed("R", std::to_string(i8051::RegisterOf(in.opcode(), kind)));
    case Operand::AtRi: return Prefixed("@R", std::to_string(i8051::RegisterOf(in.opcode(), kind)));
    case Operand::Direct: return DirectText(byte);
    case Operand::Immediate: return Prefixed("#", Hex(byte, 2));
    case Operand::Immediate16: return Prefixed("#", Hex((uint32_t{in.bytes[offset]} << 8) | in.bytes[offset + 1], 4));
    case Operand::Bit: return BitText(byte);
    case Operand::NotBit: return Prefixed("/", BitText(byte));
    case Operand::Rel:
    case Operand::Addr11:
    case Operand::Addr16: {
      uint32_t target = 0;
      unweave::DirectTarget(in, target);
      return CodeText(target, mixed, comment);
    }
  }
  return "";
}

int TAsmClass::AsmCommand(uint32_t position, unsigned char* code, char* text, int mixed, uint32_t address,
                          unsigned short length) {
  if (text == nullptr) return 0;
  text[0] = '\0';
  if (code == nullptr || position >= length) return 0;
  const unweave::Instruction in = unweave::Decode(code + position, length - position, address);
  if (!in.info->exists) {  // 0xA5
    CopyOut(DataBytes(in.bytes, 1), text);
    return 1;
  }
  if (!in.complete()) {  // the block ends inside the instruction: show what is there as data
    CopyOut(DataBytes(in.bytes, in.available), text);
    return in.available;
  }
  std::string line = in.info->mnemonic;
  std::string comment;
  for (int i = 0; i < 3 && in.info->operand[i] != Operand::None; ++i) {
    line += i ? "," : " ";
    line += OperandText(in, i, mixed != 0, comment);
  }
  CopyOut(line + comment, text);
  return in.length;
}

int TAsmClass::AsmCommandAt(uint32_t address, char* text, int mixed) {
  if (text == nullptr) return 0;
  text[0] = '\0';
  unsigned char bytes[unweave::kMaxInstructionLength] = {};
  if (ReadCodeBlock(LOC_CODE, address, 1, bytes) != EC_OK) return 0;
  const int length = i8051::kOpcodes[bytes[0]].length;
  if (length > 1 && ReadCodeBlock(LOC_CODE, address, length, bytes) != EC_OK) return 0;
  return AsmCommand(0, bytes, text, mixed, address, static_cast<unsigned short>(length));
}
