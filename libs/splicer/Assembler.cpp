// The back half of the one-line assembler: picks the opcode whose mnemonic
// and operand kinds match the parsed operands from the shared opcode table,
// checks each value against its operand kind and writes the bytes (MOV
// direct,direct puts its source byte first, as the table says). Also the
// exported C entry point and the error texts.
#include <algorithm>
#include <cstring>

#include "libs/splicer/Operands.h"
#include "libs/unweave/Decoder.h"

namespace splicer {

namespace {

using i8051::Operand;

// An error and the text position it is blamed on. Destination and Encode fill it just before they
// return false, and AssembleLine turns it into the result.
struct Failure {
  AsmError error;
  uint16_t position;
};

// Compares the written form of an operand with the kind a table row wants, not its value or symbol
// kind. A value that is too large therefore still selects its opcode, and Encode then reports the
// precise reason instead of "no such form".
bool Accepts(Operand kind, const ParsedOperand& p, uint8_t opcode) {
  switch (kind) {
    case Operand::A: return p.cls == OperandClass::A;
    case Operand::AB: return p.cls == OperandClass::AB;
    case Operand::C: return p.cls == OperandClass::C;
    case Operand::DPTR: return p.cls == OperandClass::DPTR;
    case Operand::AtDPTR: return p.cls == OperandClass::AtDPTR;
    case Operand::AtA_DPTR: return p.cls == OperandClass::AtA_DPTR;
    case Operand::AtA_PC: return p.cls == OperandClass::AtA_PC;
    // The register number is part of the opcode, so the form alone is not enough: R3 is refused on
    // the row for R2 and the search goes on to the row for R3.
    case Operand::Rn:
    case Operand::AtRi:
      return p.cls == (kind == Operand::Rn ? OperandClass::Rn : OperandClass::AtRi) &&
             static_cast<unsigned>(p.reg) == i8051::RegisterOf(opcode, kind);
    case Operand::Immediate:
    case Operand::Immediate16: return p.cls == OperandClass::Immediate;
    case Operand::NotBit: return p.cls == OperandClass::NotBit;
    // These kinds look alike in the source text, a plain expression. Whether the value suits a
    // data address, a bit or a jump target is decided later in Encode.
    case Operand::Direct:
    case Operand::Bit:
    case Operand::Rel:
    case Operand::Addr11:
    case Operand::Addr16: return p.cls == OperandClass::Expression;
    case Operand::None: return false;
  }
  return false;
}

// Operand::None ends a shorter list. The limit of 3 stops the scan on rows such as CJNE that use
// all three places.
int OperandCount(const i8051::Opcode& op) {
  int n = 0;
  while (n < 3 && op.operand[n] != Operand::None) ++n;
  return n;
}

bool Matches(int opcode, const std::string& mnemonic, const std::vector<ParsedOperand>& operands) {
  const i8051::Opcode& row = i8051::kOpcodes[opcode];
  // The count must be compared before the loop: a line may hold more operands than the three
  // places of a row, and equality keeps row.operand[i] in range.
  if (!row.exists || mnemonic != row.mnemonic || OperandCount(row) != static_cast<int>(operands.size())) return false;
  for (std::size_t i = 0; i < operands.size(); ++i)
    if (!Accepts(row.operand[i], operands[i], static_cast<uint8_t>(opcode))) return false;
  return true;
}

bool KindIs(unsigned char kind, std::initializer_list<unsigned char> allowed) {
  for (unsigned char k : allowed)
    if (kind == k) return true;
  return false;
}

// A code destination: 16 bits, or bits above 16 equal to the instruction's bank.
bool Destination(const Value& v, uint32_t address, uint16_t& target, Failure& failure) {
  // A symbol in data, idata, xdata or bit memory is no jump target. A byte.bit operand is reported
  // as a bad operand, whatever its kind.
  if (v.hasBit || !KindIs(v.kind, {AOK_NUMBER, AOK_CODE})) {
    failure = {v.hasBit ? AsmError::BadOperand : AsmError::WrongSymbolKind, v.position};
    return false;
  }
  // With the instruction at 0x10000, a target of 0x12345 passes because both have 1 above bit 15,
  // while 0x22345 fails. A value up to 0xFFFF passes in any bank. Negative values are refused
  // first, so the cast to unsigned sees none.
  if (v.value < 0 || (v.value > 0xFFFF && (static_cast<uint64_t>(v.value) >> 16) != (address >> 16))) {
    failure = {AsmError::OutOfRange, v.position};
    return false;
  }
  // Dropping the upper bits loses nothing here, as they were just found to be zero or equal to the
  // instruction's bank.
  target = static_cast<uint16_t>(v.value);
  return true;
}

// Writes one operand into bytes[offset...]; the opcode may take page bits.
bool Encode(Operand kind, const ParsedOperand& p, uint32_t address, uint8_t length, uint8_t* bytes, int offset,
            Failure& failure) {
  const Value& v = p.value;
  // The program counter has 16 bits, so jump arithmetic leaves out the bank bits of the address.
  const uint16_t here = static_cast<uint16_t>(address);
  auto fail = [&](AsmError e) {
    failure = {e, v.position};
    return false;
  };
  switch (kind) {
    case Operand::Direct:
      if (v.hasBit) return fail(AsmError::BadOperand);
      if (!KindIs(v.kind, {AOK_NUMBER, AOK_DATA, AOK_IDATA})) return fail(AsmError::WrongSymbolKind);
      // A direct address above 0x7F reaches the SFRs, while idata above 0x7F can be reached only
      // through a register. An idata symbol at 0x90 is therefore refused, though the plain number
      // 0x90 is accepted as an SFR address.
      if (v.value < 0 || v.value > 0xFF || (v.kind == AOK_IDATA && v.value > 0x7F)) return fail(AsmError::OutOfRange);
      bytes[offset] = static_cast<uint8_t>(v.value);
      return true;
    case Operand::Bit:
    case Operand::NotBit:
      if (v.hasBit) {
        // byte.bit: a byte of the bit-addressable RAM or an SFR at a multiple of 8
        if (!KindIs(v.kind, {AOK_NUMBER, AOK_DATA, AOK_IDATA})) return fail(AsmError::WrongSymbolKind);
        // The 16 bytes 0x20-0x2F hold bit addresses 0x00-0x7F: 2FH.7 gives 15 * 8 + 7 = 0x7F. For
        // an SFR the bit number is added to the byte address, so 90H.3 gives 0x93; the multiple of
        // 8 leaves the low three bits free for it.
        if (v.value >= 0x20 && v.value <= 0x2F) bytes[offset] = static_cast<uint8_t>((v.value - 0x20) * 8 + v.bit);
        else if (v.value >= 0x80 && v.value <= 0xFF && v.value % 8 == 0) bytes[offset] = static_cast<uint8_t>(v.value + v.bit);
        else return fail(AsmError::OutOfRange);
        return true;
      }
      // Without a ".n" suffix the value already is a bit address. A data symbol is refused, since
      // its byte address would otherwise be taken for a bit.
      if (!KindIs(v.kind, {AOK_NUMBER, AOK_BIT})) return fail(AsmError::WrongSymbolKind);
      if (v.value < 0 || v.value > 0xFF) return fail(AsmError::OutOfRange);
      bytes[offset] = static_cast<uint8_t>(v.value);
      return true;
    case Operand::Immediate:
      if (v.hasBit) return fail(AsmError::BadOperand);
      // Both signed and unsigned bytes are allowed, so -1 and 0xFF each give the byte FF. The
      // symbol kind is not checked: the address of any symbol may be loaded as a constant.
      if (v.value < -128 || v.value > 0xFF) return fail(AsmError::OutOfRange);
      bytes[offset] = static_cast<uint8_t>(v.value);
      return true;
    case Operand::Immediate16:
      if (v.hasBit) return fail(AsmError::BadOperand);
      if (v.value < -32768 || v.value > 0xFFFF) return fail(AsmError::OutOfRange);
      // The high byte goes first, as the 8051 expects: 0x1234 is stored as 12 34.
      bytes[offset] = static_cast<uint8_t>(v.value >> 8);
      bytes[offset + 1] = static_cast<uint8_t>(v.value);
      return true;
    case Operand::Rel: {
      uint16_t target = 0;
      if (!Destination(v, address, target, failure)) return false;
      // The distance counts from the next instruction, whose address is cut to 16 bits. A two-byte
      // jump to itself has distance -2 and the byte FE.
      const int distance = static_cast<int>(target) - static_cast<int>(static_cast<uint16_t>(here + length));
      // A jump across the end of the 64 KB space wraps as the program counter does.
      const int wrapped = distance > 0x7FFF ? distance - 0x10000 : distance < -0x8000 ? distance + 0x10000 : distance;
      // Checked after wrapping: a two-byte jump at 0xFFF0 to 0x0005 has distance 5 - 65522 =
      // -65517, which wraps to 19 and is in reach.
      if (wrapped < -128 || wrapped > 127) return fail(AsmError::TargetOutOfReach);
      bytes[offset] = static_cast<uint8_t>(wrapped);
      return true;
    }
    case Operand::Addr11: {
      uint16_t target = 0;
      if (!Destination(v, address, target, failure)) return false;
      // The target must share the 2 KB page of the following instruction, not of the jump itself.
      // At 0x07FE the next address is 0x0800, so 0x0900 is in reach and 0x0700 is not. At 0xFFFE
      // the sum is 0x10000, and the mask turns that into page 0.
      if ((target & 0xF800) != ((here + 2) & 0xF800)) return fail(AsmError::TargetOutOfReach);
      // Target bits 8-10 go into the top three bits of the opcode. For AJMP to 0x0523 they give
      // 0xA0, so opcode 01 becomes A1 and the next byte is 23. The mask 0x1F clears the page bits
      // of whichever row was matched.
      bytes[0] = static_cast<uint8_t>((bytes[0] & 0x1F) | ((target >> 3) & 0xE0));
      bytes[offset] = static_cast<uint8_t>(target);
      return true;
    }
    case Operand::Addr16: {
      uint16_t target = 0;
      if (!Destination(v, address, target, failure)) return false;
      bytes[offset] = static_cast<uint8_t>(target >> 8);
      bytes[offset + 1] = static_cast<uint8_t>(target);
      return true;
    }
    default:
      return true;  // registers and fixed operands have no byte
  }
}

AsmResult Failed(AsmError error, uint16_t position) {
  AsmResult r;
  r.error = error;
  r.errorPosition = position;
  return r;
}

// Handles DB, whose operands must be plain expressions; "#5" and register names are refused.
// Operands are checked from left to right, so an error in an early one is reported before a
// surplus one.
AsmResult DataBytes(const ParsedLine& line) {
  if (line.operands.empty()) return Failed(AsmError::OperandCount, line.end);
  AsmResult r;
  for (std::size_t i = 0; i < line.operands.size(); ++i) {
    const ParsedOperand& p = line.operands[i];
    // Tested before the write, so that a fourth byte is never stored.
    if (i >= 3) return Failed(AsmError::TooManyBytes, p.position);
    if (p.cls != OperandClass::Expression || p.value.hasBit) return Failed(AsmError::BadOperand, p.position);
    if (p.value.value < -128 || p.value.value > 0xFF) return Failed(AsmError::OutOfRange, p.value.position);
    r.bytes[r.length++] = static_cast<uint8_t>(p.value.value);
  }
  r.ok = true;
  return r;
}

// The error of a line that no opcode takes: a wrong operand count, or the
// first operand that no form of the mnemonic accepts after the ones before.
AsmResult NoForm(const ParsedLine& line, const std::string& mnemonic) {
  bool countSeen = false;
  int maxCount = 0;
  for (int op = 0; op < 256; ++op) {
    const i8051::Opcode& row = i8051::kOpcodes[op];
    if (!row.exists || mnemonic != row.mnemonic) continue;
    // The highest count of the mnemonic separates too many operands from too few in the error
    // position below.
    maxCount = std::max(maxCount, OperandCount(row));
    countSeen |= OperandCount(row) == static_cast<int>(line.operands.size());
  }
  if (!countSeen) {
    const std::size_t n = line.operands.size();
    // With too many operands the first surplus one is blamed, which exists because n is above
    // maxCount. Otherwise something is missing and the end of the line is blamed.
    return Failed(AsmError::OperandCount,
                  n > static_cast<std::size_t>(maxCount) ? line.operands[maxCount].position : line.end);
  }
  // The first operand that no form taking all operands before it accepts.
  for (std::size_t i = 0; i < line.operands.size(); ++i) {
    bool accepted = false;
    for (int op = 0; op < 256 && !accepted; ++op) {
      const i8051::Opcode& row = i8051::kOpcodes[op];
      if (!row.exists || mnemonic != row.mnemonic || OperandCount(row) != static_cast<int>(line.operands.size()))
        continue;
      // One row must accept operands 0 to i together. In "MOV DPTR,A" some rows take DPTR first
      // and others take A second, but none does both, so the error points at A.
      accepted = true;
      for (std::size_t j = 0; j <= i && accepted; ++j)
        accepted = Accepts(row.operand[j], line.operands[j], static_cast<uint8_t>(op));
    }
    if (!accepted) return Failed(AsmError::NoSuchForm, line.operands[i].position);
  }
  return Failed(AsmError::NoSuchForm, line.operands.empty() ? line.mnemonicPosition : line.operands[0].position);
}

bool KnownMnemonic(const std::string& mnemonic) {
  for (const i8051::Opcode& row : i8051::kOpcodes)
    if (row.exists && mnemonic == row.mnemonic) return true;
  return false;
}

}  // namespace

// The texts are string literals, which the caller must not free or change.
const char* AsmErrorText(AsmError error) {
  switch (error) {
    case AsmError::None: return "no error";
    case AsmError::Empty: return "nothing to assemble";
    case AsmError::UnknownMnemonic: return "unknown mnemonic";
    case AsmError::BadOperand: return "operand not understood";
    case AsmError::BadNumber: return "malformed number";
    case AsmError::UnknownSymbol: return "unknown symbol";
    case AsmError::WrongSymbolKind: return "symbol of the wrong memory kind";
    case AsmError::OperandCount: return "wrong number of operands";
    case AsmError::NoSuchForm: return "no such form of the instruction";
    case AsmError::OutOfRange: return "value out of range";
    case AsmError::TargetOutOfReach: return "destination out of reach";
    case AsmError::TooManyBytes: return "more bytes than one instruction holds";
  }
  // Reached for a number outside the enumerators above, such as one cast from an integer.
  return "unknown error";
}

// Parses the line, replaces aliases, selects an opcode and then encodes each operand; the first
// error ends the work. ParseLine evaluates the operands before the mnemonic is looked up, so an
// unknown symbol is reported ahead of an unknown mnemonic.
AsmResult AssembleLine(std::string_view text, uint32_t address, const SymbolResolver& symbols) {
  ParsedLine line;
  AsmError error = AsmError::None;
  uint16_t position = 0;
  if (!ParseLine(text, address, symbols, line, error, position)) return Failed(error, position);
  // DB is a directive and not an instruction, so it must leave before the opcode lookup.
  if (line.mnemonic == "DB") return DataBytes(line);

  std::string mnemonic = line.mnemonic;
  // The short form is not tried: CALL takes the three-byte instruction even for a near target.
  if (mnemonic == "CALL") mnemonic = "LCALL";
  // JMP @A+DPTR is an instruction of its own and keeps its name; any other JMP becomes the long
  // jump.
  if (mnemonic == "JMP" && !(line.operands.size() == 1 && line.operands[0].cls == OperandClass::AtA_DPTR))
    mnemonic = "LJMP";
  if (!KnownMnemonic(mnemonic)) return Failed(AsmError::UnknownMnemonic, line.mnemonicPosition);

  // PUSH A and POP A mean the accumulator's SFR address.
  if ((mnemonic == "PUSH" || mnemonic == "POP") && line.operands.size() == 1 &&
      line.operands[0].cls == OperandClass::A) {
    // Must happen before the search, because Accepts refuses class A where a direct address is
    // wanted. The original position is kept for error reports.
    line.operands[0].cls = OperandClass::Expression;
    line.operands[0].value = Value{0xE0, AOK_DATA, false, 0, line.operands[0].position};
  }

  int opcode = -1;
  // The lowest matching opcode wins. The eight page variants of AJMP or ACALL match alike, and
  // Encode puts in the right page bits afterwards.
  for (int op = 0; op < 256 && opcode < 0; ++op)
    if (Matches(op, mnemonic, line.operands)) opcode = op;
  if (opcode < 0) return NoForm(line, mnemonic);

  const i8051::Opcode& row = i8051::kOpcodes[opcode];
  AsmResult r;
  // Must be set before the loop, since an 11-bit target merges its page bits into this byte.
  r.bytes[0] = static_cast<uint8_t>(opcode);
  r.length = row.length;
  for (std::size_t i = 0; i < line.operands.size(); ++i) {
    Failure failure{AsmError::None, 0};
    const int offset = unweave::OperandOffset(row, static_cast<int>(i));
    if (!Encode(row.operand[i], line.operands[i], address, row.length, r.bytes, offset, failure))
      return Failed(failure.error, failure.position);
  }
  r.ok = true;
  return r;
}

}  // namespace splicer

// Returns 1 on success and 0 on failure. The length and errorPosition pointers may be null. The
// buffer is written only on success and must have room for a whole instruction of up to three
// bytes.
int TranslateStringToAsm(char* text, unsigned char* buffer, unsigned short* length, unsigned short* errorPosition,
                         AsmSymbolCallback symbols, uint32_t* address) {
  if (length) *length = 0;
  if (errorPosition) *errorPosition = 0;
  if (text == nullptr || buffer == nullptr) return 0;
  // Without a call-back the resolver stays empty, and Name then reports any name it does not know
  // itself as an unknown symbol.
  splicer::SymbolResolver resolver;
  if (symbols) {
    resolver = [symbols](const std::string& name, uint32_t& value) {
      std::string copy = name;  // the call-back takes a writable text
      return symbols(copy.data(), value);
    };
  }
  // A null address means the line is assembled for address 0. The caller's address is read and not
  // advanced.
  const splicer::AsmResult result = splicer::AssembleLine(text, address ? *address : 0, resolver);
  if (!result.ok) {
    if (errorPosition) *errorPosition = result.errorPosition;
    return 0;
  }
  std::memcpy(buffer, result.bytes, result.length);
  if (length) *length = result.length;
  return 1;
}
