// The flat test host over plain arrays; see FlatHost.h.
#include "debug/simulator/tests/FlatHost.h"

#include <cstring>
#include <fstream>
#include <sstream>

#include "common/Opcodes8051.h"

namespace {

// Offset in the internal memory block of the byte that holds each bit
// address: bits 0x00-0x7F in RAM 0x20-0x2F, 0x80-0xFF in the SFR whose
// address is the bit address with its low three bits cleared.
struct BitBytes {
  // Sixteen bits wide, because the SFR entries run from 0x100 to 0x178 and would not fit in a
  // byte.
  uint16_t offset[256];
};

// Bit 0x0F lies in RAM: 0x20 + (0x0F >> 3) = 0x21. Bit 0xD7 lies in an SFR: its base 0xD0 gives
// 0x100 + 0xD0 - 0x80 = 0x150.
constexpr BitBytes BuildBitBytes() {
  BitBytes t{};
  for (unsigned bit = 0; bit < 256; ++bit)
    t.offset[bit] = static_cast<uint16_t>(bit < 0x80 ? 0x20 + (bit >> 3) : 0x100 + (bit & 0xF8u) - 0x80);
  return t;
}

// Built at compile time and used by the bit reads, the bit writes and DirectView, so all three
// agree on which byte holds a bit.
constexpr BitBytes kBitBytes = BuildBitBytes();

}  // namespace

// Everything starts at zero, SFRs included; the nonzero reset values come only through
// HereGetResetValue. The two vectors get their full size here and are not resized later, so the
// pointers DirectView hands out stay valid.
FlatHost::FlatHost() : internal_{}, xdata_(0x10000, 0), code_(0x10000, 0) {}

// The 16-bit address wraps from 0xFFFF to 0 when incremented, which keeps the index inside code_.
void FlatHost::Poke(uint16_t address, std::initializer_list<uint8_t> bytes) {
  for (uint8_t b : bytes) code_[address++] = b;
}

// Offset in internal_ of a byte address in an internal space, or -1.
// Direct addresses reach RAM below 0x80 and the SFRs from 0x80: adding bit 7
// of the address once more moves 0x80-0xFF onto the SFR block at 0x100.
inline int32_t FlatHost::InternalOffset(LOCATE space, uint32_t address) {
  // Must come before the additions below: with at most 0xFF, the highest result is 0xFF + 0x80 =
  // 0x17F, the last byte of internal_.
  if (address > 0xFFu) return -1;
  switch (space) {
    case LOC_DATA: return static_cast<int32_t>(address + (address & 0x80u));
    // The address is used unchanged, so 0x90 means upper RAM here, while LOC_DATA turns it into
    // 0x110, the SFR.
    case LOC_DEFDATA: case LOC_IDATA: return static_cast<int32_t>(address);
    case LOC_SFR: return address >= 0x80u ? static_cast<int32_t>(address + 0x80u) : -1;
    default: return -1;
  }
}

// Every path is a few loads and stores without a call, so the host needs no
// stack frame for the single bytes most accesses are: with callgrind on the
// benchmark's program this took a whole step from 1076 to 891 instructions.
ERRORCODE FlatHost::HereReadBlock(LOCATE space, uint32_t address, int32_t length, uint8_t* buffer) {
  // A success therefore means at least one byte was read, which RecordingFlatHost relies on when
  // it logs buffer[0].
  if (length <= 0) return EC_FAIL;
  switch (space) {
    case LOC_CODE:  // code and external data wrap at 64 KB, as on a 16-bit bus
      // The mask is applied to each byte, not just the start: four bytes from 0xFFFE come from
      // 0xFFFE, 0xFFFF, 0 and 1.
      for (int32_t i = 0; i < length; ++i) buffer[i] = code_[(address + static_cast<uint32_t>(i)) & 0xFFFFu];
      return EC_OK;
    // Both spaces use the full address as given; no page is added for LOC_PDATA.
    case LOC_XDATA: case LOC_PDATA:
      for (int32_t i = 0; i < length; ++i) buffer[i] = xdata_[(address + static_cast<uint32_t>(i)) & 0xFFFFu];
      return EC_OK;
    case LOC_BIT: case LOC_SFRBIT:
      // Bits are read one at a time, and the range check also keeps the index inside the 256
      // entries of kBitBytes.
      if (length != 1 || address > 0xFFu) return EC_NOACCESS;
      *buffer = static_cast<uint8_t>(internal_[kBitBytes.offset[address]] >> (address & 7u) & 1u);
      return EC_OK;
    case LOC_SFR:
      // One unsigned comparison tests both ends: an address below 0x80 wraps to a huge value and
      // fails like one above 0xFF.
      if (length == 1 && address - 0x80u < 0x80u) {
        *buffer = internal_[address + 0x80u];
        return EC_OK;
      }
      // Blocks and bad addresses go on to the loop at the end, which checks every byte through
      // InternalOffset.
      break;
    case LOC_DATA:
      if (length == 1 && address <= 0xFFu) {
        *buffer = internal_[address + (address & 0x80u)];
        return EC_OK;
      }
      break;
    case LOC_DEFDATA:
      if (length == 1 && address <= 0xFFu) {
        *buffer = internal_[address];
        return EC_OK;
      }
      break;
    // LOC_IDATA has no short path and arrives here too; the loop serves it with the same offsets
    // as LOC_DEFDATA.
    default:
      break;
  }
  for (int32_t i = 0; i < length; ++i) {  // blocks of internal spaces; other spaces are refused
    const int32_t offset = InternalOffset(space, address + static_cast<uint32_t>(i));
    // A block that runs off the end fails only there: four bytes of LOC_IDATA from 0xFE fill
    // buffer[0] and buffer[1], then the call is refused.
    if (offset < 0) return EC_NOACCESS;
    buffer[i] = internal_[offset];
  }
  return EC_OK;
}

// Follows HereReadBlock case by case, with the same wrapping, offsets and refusals; a change to
// the address rules of one belongs in the other as well.
ERRORCODE FlatHost::HereWriteBlock(LOCATE space, uint32_t address, int32_t length, uint8_t* buffer) {
  if (length <= 0) return EC_FAIL;
  switch (space) {
    // Code space accepts writes, which is what DirectView reports with codeWritable.
    case LOC_CODE:
      for (int32_t i = 0; i < length; ++i) code_[(address + static_cast<uint32_t>(i)) & 0xFFFFu] = buffer[i];
      return EC_OK;
    case LOC_XDATA: case LOC_PDATA:
      for (int32_t i = 0; i < length; ++i) xdata_[(address + static_cast<uint32_t>(i)) & 0xFFFFu] = buffer[i];
      return EC_OK;
    case LOC_BIT: case LOC_SFRBIT: {
      if (length != 1 || address > 0xFFu) return EC_NOACCESS;
      uint8_t& byte = internal_[kBitBytes.offset[address]];
      const uint8_t mask = static_cast<uint8_t>(1u << (address & 7u));
      // Any nonzero value sets the bit, as DirectView's bitWriteNonzero states, and the other
      // seven bits are kept. For bit 0xD7 the mask is 1 << 7 = 0x80.
      byte = *buffer != 0 ? static_cast<uint8_t>(byte | mask) : static_cast<uint8_t>(byte & ~mask);
      return EC_OK;
    }
    case LOC_SFR:
      if (length == 1 && address - 0x80u < 0x80u) {
        internal_[address + 0x80u] = *buffer;
        return EC_OK;
      }
      break;
    case LOC_DATA:
      if (length == 1 && address <= 0xFFu) {
        internal_[address + (address & 0x80u)] = *buffer;
        return EC_OK;
      }
      break;
    case LOC_DEFDATA:
      if (length == 1 && address <= 0xFFu) {
        internal_[address] = *buffer;
        return EC_OK;
      }
      break;
    default:
      break;
  }
  for (int32_t i = 0; i < length; ++i) {
    const int32_t offset = InternalOffset(space, address + static_cast<uint32_t>(i));
    // The bytes before the refused one have already been stored and are not rolled back.
    if (offset < 0) return EC_NOACCESS;
    internal_[offset] = buffer[i];
  }
  return EC_OK;
}

// The view points into the host's own arrays, so accesses through it and through HereReadBlock or
// HereWriteBlock see the same bytes. It is refilled in place and stays owned by the host.
TDirectView* FlatHost::DirectView() {
  view_.data = {internal_, 0, 0x100};
  // The pointer already stands at the byte for SFR 0x80, hence the start address 0x80 beside it.
  view_.sfr = {internal_ + 0x100, 0x80, 0x80};
  view_.xdata = {xdata_.data(), 0, 0x10000};
  view_.code = {code_.data(), 0, 0x10000};
  view_.codeWritable = true;
  view_.bitWriteNonzero = true;
  for (unsigned bit = 0; bit < 256; ++bit) view_.bitByte[bit] = &internal_[kBitBytes.offset[bit]];
  // Copied by value: a later change of dataSize reaches the view only at the next call.
  view_.dataSize = dataSize;
  return &view_;
}

const uint64_t* FlatHost::BreakStops() {
  // The bitmap covers 0 to 0xFFFF only, so a higher address would index past its 1024 words.
  if (!breakAddress || *breakAddress > 0xFFFFu) return nullptr;
  // Clears the bit of an earlier breakpoint. The returned pointer refers to this same vector, so
  // the next call overwrites what it shows.
  stops_.assign(0x10000 / 64, 0);
  // Address 0x0123 sets bit 0x23 (35) of word 4, as 4 * 64 + 35 = 0x123.
  stops_[*breakAddress >> 6] |= uint64_t{1} << (*breakAddress & 63u);
  return stops_.data();
}

int FlatHost::HereInstExist(unsigned char* code) { return i8051::kOpcodes[code[0]].exists ? 1 : 0; }

// Gives the address just after the instruction and follows no jump. The mask wraps it: a
// three-byte instruction at 0xFFFE yields 0x0001.
uint32_t FlatHost::HereNewAddress(uint32_t address, unsigned char opcode) {
  return (address + i8051::kOpcodes[opcode].length) & 0xFFFFu;
}

int32_t FlatHost::HereSizeMem(LOCATE space) {
  switch (space) {
    // dataSize changes only this answer; the read and write calls still reach all 256 bytes.
    case LOC_DEFDATA: return dataSize;
    case LOC_XDATA: case LOC_CODE: return 0x10000;
    case LOC_SFR: return 0x80;
    default: return -1;
  }
}

ERRORCODE FlatHost::SetExecutionControl(unsigned char code, int value) {
  // Drops the oldest entry once 64 are kept. The counter below keeps rising, so it still shows how
  // many calls there were.
  if (executionControls.size() == kKeptControls) executionControls.erase(executionControls.begin());
  executionControls.emplace_back(code, value);
  ++executionControlCount;
  return EC_OK;
}

// Succeeds for any address; an SFR not listed has the reset value 0.
ERRORCODE FlatHost::HereGetResetValue(uint32_t sfrAddress, uint32_t& value) {
  switch (sfrAddress) {
    case 0x81: value = 0x07; break;                               // SP
    case 0x80: case 0x90: case 0xA0: case 0xB0: value = 0xFF; break;  // P0-P3
    default: value = 0; break;
  }
  return EC_OK;
}

unsigned char FlatHost::GetOpCycle(unsigned char* code) { return i8051::kOpcodes[code[0]].cycles; }

// The previous PC plays no part in the answer, and without a breakpoint the answer is 0.
int FlatHost::IsBPSim(uint32_t pc, uint32_t) { return breakAddress && *breakAddress == pc ? 1 : 0; }

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

bool FlatHost::LoadIntelHex(const std::string& path, std::string& error) {
  // Binary mode passes line ends and 0x1A on unchanged, for the text parser to deal with.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open " + path;
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return LoadIntelHexText(text.str(), error);
}

// Data bytes go into code_ as soon as their record has been checked, so a failure leaves the
// earlier records loaded. Code space is not cleared first, and bytes no record covers keep their
// value.
bool FlatHost::LoadIntelHexText(const std::string& text, std::string& error) {
  std::istringstream lines(text);
  std::string line;
  unsigned lineNumber = 0;
  uint32_t upper = 0;  // extended segment or linear base
  while (std::getline(lines, line)) {
    ++lineNumber;
    // Line ends, blanks and the end-of-file character 0x1A around a record
    // are skipped, as the loader's HEX reader skips them.
    auto blank = [](char c) { return c == '\r' || c == ' ' || c == '\t' || c == '\x1A'; };
    while (!line.empty() && blank(line.back())) line.pop_back();
    std::size_t first = 0;
    while (first < line.size() && blank(line[first])) ++first;
    line.erase(0, first);
    // Empty lines are skipped but still counted, so an error names the line as an editor shows it.
    if (line.empty()) continue;
    const std::string where = "line " + std::to_string(lineNumber) + ": ";
    // The shortest record has a colon and ten digits: count, two address bytes, type and checksum.
    // An odd number of digits is refused here, so the loop below reads whole pairs.
    if (line[0] != ':' || line.size() < 11 || (line.size() - 1) % 2 != 0) {
      error = where + "not an Intel HEX record";
      return false;
    }
    std::vector<uint8_t> bytes;
    for (size_t i = 1; i + 1 < line.size(); i += 2) {
      const int high = HexDigit(line[i]), low = HexDigit(line[i + 1]);
      if (high < 0 || low < 0) {
        error = where + "bad hexadecimal digit";
        return false;
      }
      bytes.push_back(static_cast<uint8_t>(high << 4 | low));
    }
    const unsigned count = bytes[0];
    // The five extra bytes are count, address, type and checksum. This check must precede the
    // switch, which reads bytes[4] onwards on the strength of it.
    if (bytes.size() != count + 5u) {
      error = where + "record length does not match its byte count";
      return false;
    }
    // The checksum makes all bytes add up to 0 modulo 256: the end record 00 00 00 01 FF sums to
    // 0x100, which leaves 0 in eight bits.
    uint8_t sum = 0;
    for (uint8_t b : bytes) sum = static_cast<uint8_t>(sum + b);
    if (sum != 0) {
      error = where + "checksum error";
      return false;
    }
    const uint32_t offset = static_cast<uint32_t>(bytes[1] << 8 | bytes[2]);
    switch (bytes[3]) {
      case 0x00:
        for (unsigned i = 0; i < count; ++i) {
          const uint32_t address = upper + offset + i;
          // Unlike HereWriteBlock, loading does not wrap: base 0xFFF0 with offset 0x10 is 0x10000
          // and is refused.
          if (address > 0xFFFF) {
            error = where + "address beyond 0xFFFF";
            return false;
          }
          code_[address] = bytes[4 + i];
        }
        break;
      // Loading ends here; text after this record is not looked at.
      case 0x01:
        return true;
      case 0x02:
        if (count != 2) { error = where + "bad segment record"; return false; }
        // Segment 0x0100 gives base 0x1000. The base holds until the next record of type 2 or 4
        // replaces it.
        upper = static_cast<uint32_t>(bytes[4] << 8 | bytes[5]) << 4;
        break;
      case 0x04:
        if (count != 2) { error = where + "bad linear address record"; return false; }
        // An upper half of 0x0001 gives base 0x10000, so the first data byte after it is refused;
        // 0 returns to the plain 64 KB.
        upper = static_cast<uint32_t>(bytes[4] << 8 | bytes[5]) << 16;
        break;
      default:  // start addresses (3, 5) too: the loader refuses them as well
        error = where + "unknown record type";
        return false;
    }
  }
  error = "missing end-of-file record";
  return false;
}

// --- RecordingFlatHost ---

ERRORCODE RecordingFlatHost::HereReadBlock(LOCATE space, uint32_t address, int32_t length, uint8_t* buffer) {
  // With failSpace set for this space the arrays are not consulted and buffer is left untouched.
  ERRORCODE result = failSpace && failSpace->first == space ? failSpace->second
                                                            : FlatHost::HereReadBlock(space, address, length, buffer);
  // Logged after the read, because the entry holds the byte that was read; a failed read is logged
  // with 0.
  calls.push_back({HostCall::Read, space, address, length, result == EC_OK ? buffer[0] : uint8_t(0)});
  return result;
}

ERRORCODE RecordingFlatHost::HereWriteBlock(LOCATE space, uint32_t address, int32_t length, uint8_t* buffer) {
  // Logged before the failure test, so a write that failSpace refuses still appears in the list.
  calls.push_back({HostCall::Write, space, address, length, buffer[0]});
  if (failSpace && failSpace->first == space) return failSpace->second;
  return FlatHost::HereWriteBlock(space, address, length, buffer);
}

int RecordingFlatHost::HereInstExist(unsigned char* code) {
  // Calls without a memory space use LOC_NONE, and the opcode goes into the address field.
  calls.push_back({HostCall::InstExist, LOC_NONE, code[0], 0, 0});
  return FlatHost::HereInstExist(code);
}

uint32_t RecordingFlatHost::HereNewAddress(uint32_t address, unsigned char opcode) {
  calls.push_back({HostCall::NewAddress, LOC_NONE, address, 0, opcode});
  return FlatHost::HereNewAddress(address, opcode);
}

int32_t RecordingFlatHost::HereSizeMem(LOCATE space) {
  calls.push_back({HostCall::SizeMem, space, 0, 0, 0});
  return FlatHost::HereSizeMem(space);
}

void RecordingFlatHost::SetPC(uint32_t value) {
  calls.push_back({HostCall::SetPc, LOC_NONE, value, 0, 0});
  FlatHost::SetPC(value);
}

unsigned char RecordingFlatHost::GetOpCycle(unsigned char* code) {
  calls.push_back({HostCall::OpCycle, LOC_NONE, code[0], 0, 0});
  return FlatHost::GetOpCycle(code);
}

ERRORCODE RecordingFlatHost::SetExecutionControl(unsigned char code, int value) {
  // The control value travels in the length field, the signed one of HostCall.
  calls.push_back({HostCall::ExecControl, LOC_NONE, code, value, 0});
  return FlatHost::SetExecutionControl(code, value);
}

// --- CountingFlatHost ---

ERRORCODE CountingFlatHost::HereReadBlock(LOCATE space, uint32_t address, int32_t length, uint8_t* buffer) {
  // Counts calls, not bytes, and counts refused ones too. The qualified call below goes to the
  // base version; an unqualified one would come back here without end.
  ++hostCalls;
  return FlatHost::HereReadBlock(space, address, length, buffer);
}
ERRORCODE CountingFlatHost::HereWriteBlock(LOCATE space, uint32_t address, int32_t length, uint8_t* buffer) {
  ++hostCalls;
  return FlatHost::HereWriteBlock(space, address, length, buffer);
}
int CountingFlatHost::HereInstExist(unsigned char* code) {
  ++hostCalls;
  return FlatHost::HereInstExist(code);
}
uint32_t CountingFlatHost::HereNewAddress(uint32_t address, unsigned char opcode) {
  ++hostCalls;
  return FlatHost::HereNewAddress(address, opcode);
}
int32_t CountingFlatHost::HereSizeMem(LOCATE space) {
  ++hostCalls;
  return FlatHost::HereSizeMem(space);
}
void CountingFlatHost::SetPC(uint32_t value) {
  ++hostCalls;
  FlatHost::SetPC(value);
}
uint32_t CountingFlatHost::RetPC() {
  ++hostCalls;
  return FlatHost::RetPC();
}
unsigned char CountingFlatHost::GetOpCycle(unsigned char* code) {
  ++hostCalls;
  return FlatHost::GetOpCycle(code);
}
int CountingFlatHost::IsBPSim(uint32_t pc, uint32_t prevPc) {
  ++hostCalls;
  return FlatHost::IsBPSim(pc, prevPc);
}
void CountingFlatHost::NewTracePointSim(unsigned char* point) {
  ++hostCalls;
  FlatHost::NewTracePointSim(point);
}
void CountingFlatHost::SetSimCurrentBank() {
  ++hostCalls;
  FlatHost::SetSimCurrentBank();
}

ChipInfo MakeChip(uint16_t chipType, uint8_t timerCount, uint16_t featureFlags) {
  ChipInfo chip{};
  // Copies the four letters without a terminator; chip{} has already initialised the rest of the
  // record.
  std::memcpy(chip.name, "TEST", 4);
  chip.chipType = chipType;
  chip.timerCount = timerCount;
  chip.featureFlags = featureFlags;
  return chip;
}
